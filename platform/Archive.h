// A byte archive in place of the framework's serialisation stream: explicit
// little-endian writers and readers over a byte string.
#pragma once

#include "platform/ByteCodec.h"

#include <cstdint>
#include <cstring>
#include <string>

// One string serves both directions: writers append to its end, readers advance pos_ from its
// start. The mode only answers IsStoring and IsLoading; no reader or writer consults it, so
// callers must branch on it themselves.
class CArchive {
public:
    enum Mode { store, load };

    CArchive() : mode_(store) {}
    explicit CArchive(std::string bytes) : mode_(load), bytes_(std::move(bytes)) {}

    bool IsStoring() const { return mode_ == store; }
    bool IsLoading() const { return mode_ == load; }
    const std::string& Bytes() const { return bytes_; }
    // False once a read ran past the end; the value read is then 0.
    bool Good() const { return good_; }

    void WriteU8(uint8_t v) { bytes_.push_back(char(v)); }
    void WriteU16(uint16_t v) { WriteLE(v, 2); }
    void WriteU32(uint32_t v) { WriteLE(v, 4); }
    void WriteI32(int32_t v) { WriteLE(uint32_t(v), 4); }
    void WriteU64(uint64_t v) { WriteLE(v, 8); }
    void WriteF64(double v)
    {
        // The bit pattern is copied, not converted, so a double comes back exactly; 1.0 is stored
        // as 00 00 00 00 00 00 F0 3F.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        WriteLE(bits, 8);
    }
    void WriteBytes(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }

    uint8_t ReadU8() { return uint8_t(ReadLE(1)); }
    uint16_t ReadU16() { return uint16_t(ReadLE(2)); }
    uint32_t ReadU32() { return uint32_t(ReadLE(4)); }
    int32_t ReadI32() { return int32_t(uint32_t(ReadLE(4))); }
    uint64_t ReadU64() { return ReadLE(8); }
    double ReadF64()
    {
        uint64_t bits = ReadLE(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    bool ReadBytes(void* data, size_t size)
    {
        if (pos_ + size > bytes_.size()) {
            // A short block is all or nothing: the buffer is zeroed and pos_ stays put, unlike in
            // ReadLE.
            good_ = false;
            std::memset(data, 0, size);
            return false;
        }
        std::memcpy(data, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }

private:
    void WriteLE(uint64_t v, int n)
    {
        switch (n) {
        case 1: bytes_.push_back(char(uint8_t(v))); break;
        case 2: platform::PutFixed16(bytes_, uint16_t(v)); break;
        case 4: platform::PutFixed32(bytes_, uint32_t(v)); break;
        // Eight bytes go out as two 32-bit halves, low half first; ReadLE joins them in the same
        // order.
        default:
            platform::PutFixed32(bytes_, uint32_t(v));
            platform::PutFixed32(bytes_, uint32_t(v >> 32));
            break;
        }
    }
    uint64_t ReadLE(int n)
    {
        if (pos_ + size_t(n) > bytes_.size()) {
            good_ = false;
            // Jumping to the end makes later number reads fail too: with 3 bytes left, ReadU32
            // gives 0 and so does a following ReadU8.
            pos_ = bytes_.size();
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
        pos_ += size_t(n);
        switch (n) {
        case 1: return p[0];
        case 2: return platform::DecodeFixed16(p);
        case 4: return platform::DecodeFixed32(p);
        default: return uint64_t(platform::DecodeFixed32(p)) | (uint64_t(platform::DecodeFixed32(p + 4)) << 32);
        }
    }

    Mode mode_;
    std::string bytes_;
    size_t pos_ = 0;
    // Nothing sets this back to true, so a caller can read a whole record and check Good once at
    // the end.
    bool good_ = true;
};
