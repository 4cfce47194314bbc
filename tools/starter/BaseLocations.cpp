/*
 * Decodes a big-endian byte stream into BaseLocation records. Stream is a cursor over the caller's
 * bytes: its typed readers go through Bytes, which does the bounds check, and they return false
 * once something does not fit. ReadBaseLocations reads the count, checks it against the bytes
 * present, then reads the fields strictly in stream order and adds a location when all of them
 * were read. The first fault ends the reading and its text reaches the caller with the number of
 * the location.
 */
#include "tools/starter/BaseLocations.h"

#include <cstring>

namespace starter {
namespace {

class Stream {
public:
    explicit Stream(std::string_view bytes) : bytes_(bytes) {}

    // Hands out a pointer into the caller's buffer instead of a copy. pos_ moves only on success
    // and so never passes the end, which keeps the unsigned subtraction in the check from
    // wrapping.
    bool Bytes(size_t n, const char** at)
    {
        if (bytes_.size() - pos_ < n) return Fault("cut short");
        *at = bytes_.data() + pos_;
        pos_ += n;
        return true;
    }
    bool U32(uint32_t& v)
    {
        const char* p = nullptr;
        if (!Bytes(4, &p)) return false;
        // The casts through uint8_t matter where char is signed: a byte such as 0x80 would
        // otherwise widen to a negative number and set all the higher bits.
        v = uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 |
            uint32_t(uint8_t(p[3]));
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u;
        if (!U32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool Double(double& v)
    {
        uint32_t hi, lo;
        if (!U32(hi) || !U32(lo)) return false;
        // Joining the halves by value gives the same bits on any host byte order; memcpy then
        // reinterprets them without breaking the aliasing rules.
        const uint64_t bits = uint64_t(hi) << 32 | lo;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool Unit(char16_t& c)
    {
        const char* p = nullptr;
        if (!Bytes(2, &p)) return false;
        c = char16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
        return true;
    }
    // UTF-16BE to UTF-8; a lone surrogate is a fault, not a guess.
    bool Text(std::string& out)
    {
        out.clear();
        uint32_t length;
        if (!U32(length)) return false;
        // Must come before the parity test, because 0xFFFFFFFF is odd and would be refused there.
        // An absent text and an empty one both leave out empty.
        if (length == 0xFFFFFFFFu) return true;
        if (length % 2) return Fault("a text of odd length");
        const char* p = nullptr;
        if (!Bytes(length, &p)) return false;
        for (uint32_t i = 0; i < length; i += 2) {
            uint32_t c = uint32_t(uint8_t(p[i])) << 8 | uint8_t(p[i + 1]);
            if (c >= 0xD800 && c < 0xDC00) {
                // The low half needs the bytes i + 2 and i + 3. In a text of 4 bytes a high
                // surrogate at 0 passes (3 < 4), while one at 2 has no partner (5 >= 4).
                if (i + 3 >= length) return Fault("a broken surrogate pair");
                const uint32_t low = uint32_t(uint8_t(p[i + 2])) << 8 | uint8_t(p[i + 3]);
                if (low < 0xDC00 || low >= 0xE000) return Fault("a broken surrogate pair");
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
                // leaves below as the four bytes F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else if (c >= 0xDC00 && c < 0xE000) {
                return Fault("a broken surrogate pair");
            }
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                // The shift binds tighter than the bitwise or, so this is 0xC0 | (c >> 6): U+00E9
                // becomes C3 A9.
                out += char(0xC0 | c >> 6);
                out += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += char(0xE0 | c >> 12);
                out += char(0x80 | (c >> 6 & 0x3F));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xF0 | c >> 18);
                out += char(0x80 | (c >> 12 & 0x3F));
                out += char(0x80 | (c >> 6 & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return true;
    }
    // Keeps the first message and returns false, so a reader can end with "return Fault(...)". The
    // offset is the current position; for a broken surrogate that is the end of the text, as Bytes
    // has already stepped over it.
    bool Fault(const char* what)
    {
        if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
        return false;
    }
    size_t Left() const { return bytes_.size() - pos_; }
    const std::string& Error() const { return error_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    std::string error_;
};

// The fewest bytes a location takes: seven empty texts, the role, the
// population, two doubles, altitude, light pollution and the flag.
constexpr size_t kMinLocationBytes = 7 * 4 + 2 + 4 + 2 * 8 + 4 + 4 + 1;

} // namespace

bool ReadBaseLocations(std::string_view bytes, std::vector<BaseLocation>& out, std::string& error)
{
    out.clear();
    Stream in(bytes);
    uint32_t count;
    if (!in.U32(count)) {
        error = in.Error();
        return false;
    }
    // A damaged count cannot make us reserve more than the stream can hold.
    if (count > in.Left() / kMinLocationBytes) {
        error = "a count of " + std::to_string(count) + " locations that the data cannot hold";
        return false;
    }
    // The check above divides rather than multiplies, so a huge count cannot overflow it. With 590
    // bytes left and a minimum of 59, a count of 10 passes and 11 is refused.
    out.reserve(count);
    std::string key, landscape;
    for (uint32_t i = 0; i < count; ++i) {
        BaseLocation loc;
        const char* flag = nullptr;
        // The order of the calls is the layout of the stream, and || stops at the first failure.
        // key, landscape and flag are read just to move past them.
        if (!in.Text(key) || !in.Text(loc.name) || !in.Text(loc.state) || !in.Text(loc.region) ||
            !in.Unit(loc.role) || !in.I32(loc.population) || !in.Double(loc.latitude) ||
            !in.Double(loc.longitude) || !in.I32(loc.altitude) || !in.I32(loc.lightPollution) ||
            !in.Text(loc.timeZone) || !in.Text(loc.planet) || !in.Text(landscape) || !in.Bytes(1, &flag)) {
            error = "location " + std::to_string(i + 1) + ": " + in.Error();
            return false;
        }
        out.push_back(std::move(loc));
    }
    if (in.Left()) {
        error = std::to_string(in.Left()) + " bytes after the last location";
        return false;
    }
    return true;
}

} // namespace starter
