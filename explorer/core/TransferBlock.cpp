/*
 * Packs a transfer block into one flat byte string and unpacks it again. Seven 32-bit fields come
 * first, 28 bytes, then the 264-byte path field, which makes the 292-byte header; the entries and
 * the image follow. Encode writes the fields in the order in which Decode reads them, so both must
 * change together. Decode checks each count and position against the bytes at hand before using
 * it.
 */
#include "explorer/core/TransferBlock.h"

#include "platform/ByteCodec.h"

#include <cstring>

namespace transfer {

std::string Encode(const Block& b)
{
    // The longest path is 263 bytes, which leaves one for the terminator. A zero inside the path
    // would cut it short in Decode.
    if (b.path.size() >= kPathSize || b.path.find('\0') != std::string::npos) return {};
    const size_t n = b.entries.size();
    std::string out;
    out.reserve(kHeaderSize + kEntrySize * n + b.image.size());
    platform::PutFixed32(out, b.flags);
    platform::PutFixed32(out, b.window);
    // The image starts right after the entries, counted in 4-byte units.
    platform::PutFixed32(out, b.image.empty() ? 0u : uint32_t(4 * n + kHeaderSize / 4));
    platform::PutFixed32(out, uint32_t(b.image.size()));
    platform::PutFixed32(out, uint32_t(b.hotX));
    platform::PutFixed32(out, uint32_t(b.hotY));
    platform::PutFixed32(out, uint32_t(n));
    out += b.path;
    out.append(kPathSize - b.path.size(), '\0');
    for (const Entry& e : b.entries) {
        platform::PutFixed32(out, uint32_t(e.item));
        platform::PutFixed32(out, uint32_t(e.x));
        platform::PutFixed32(out, uint32_t(e.y));
        platform::PutFixed32(out, uint32_t(e.record));
    }
    out += b.image;
    return out;
}

bool Decode(const std::string& bytes, Block& b)
{
    platform::ByteReader r(bytes.data(), bytes.size());
    uint32_t imageAt = 0, imageLength = 0, count = 0;
    int32_t hotX = 0, hotY = 0;
    if (!r.GetU32(b.flags) || !r.GetU32(b.window) || !r.GetU32(imageAt) || !r.GetU32(imageLength) ||
        !r.GetI32(hotX) || !r.GetI32(hotY) || !r.GetU32(count))
        return false;
    b.hotX = hotX;
    b.hotY = hotY;
    char path[kPathSize];
    if (!r.GetBytes(path, kPathSize)) return false;
    const void* end = std::memchr(path, 0, kPathSize);
    if (!end) return false;
    b.path.assign(path, size_t(static_cast<const char*>(end) - path));
    // Dividing the remaining bytes cannot overflow as count * kEntrySize could, and the check
    // bounds the resize below.
    if (count > r.Remaining() / kEntrySize) return false;
    b.entries.resize(count);
    for (Entry& e : b.entries)
        if (!r.GetI32(e.item) || !r.GetI32(e.x) || !r.GetI32(e.y) || !r.GetI32(e.record)) return false;
    b.image.clear();
    if (imageAt != 0) {
        const uint64_t from = uint64_t(imageAt) * 4;
        // The first test keeps the subtraction in the second from wrapping.
        if (from > bytes.size() || imageLength > bytes.size() - from) return false;
        b.image = bytes.substr(size_t(from), imageLength);
    }
    return true;
}

} // namespace transfer
