// Little-endian fixed-width numbers in byte buffers: the one codec that every
// file layout of the program (site files, rules records, map files, elevation
// tiles, foreign formats, archives) reads and writes with.
//
// Encode*/Decode* work on raw pointers the caller has already bounds-checked.
// ByteReader walks a span and refuses to read past its end: every Get returns
// false once the span is exhausted, and the reader stays failed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace platform {

inline void EncodeFixed16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void EncodeFixed32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline void EncodeFloat(unsigned char* p, float v) { EncodeFixed32(p, std::bit_cast<uint32_t>(v)); }

inline uint16_t DecodeFixed16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t DecodeFixed32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline int16_t DecodeFixedI16(const unsigned char* p) { return int16_t(DecodeFixed16(p)); }
inline int32_t DecodeFixedI32(const unsigned char* p) { return int32_t(DecodeFixed32(p)); }
inline float DecodeFloat(const unsigned char* p) { return std::bit_cast<float>(DecodeFixed32(p)); }

// Appending forms for writers that build a buffer.
inline void PutFixed16(std::string& out, uint16_t v)
{
    unsigned char b[2];
    EncodeFixed16(b, v);
    out.append(reinterpret_cast<const char*>(b), 2);
}

inline void PutFixed32(std::string& out, uint32_t v)
{
    unsigned char b[4];
    EncodeFixed32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline void PutFloat(std::string& out, float v) { PutFixed32(out, std::bit_cast<uint32_t>(v)); }

// Bounds-checked sequential reader over a byte span.
class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    ByteReader(const void* data, size_t size) : bytes_(static_cast<const unsigned char*>(data), size) {}

    size_t Position() const { return pos_; }
    size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
    bool Ok() const { return ok_; }

    bool Skip(size_t n) { return Take(n) != nullptr; }
    bool GetU8(uint8_t& v)
    {
        const unsigned char* p = Take(1);
        if (p) v = p[0];
        return p != nullptr;
    }
    bool GetU16(uint16_t& v)
    {
        const unsigned char* p = Take(2);
        if (p) v = DecodeFixed16(p);
        return p != nullptr;
    }
    bool GetI16(int16_t& v)
    {
        const unsigned char* p = Take(2);
        if (p) v = DecodeFixedI16(p);
        return p != nullptr;
    }
    bool GetU32(uint32_t& v)
    {
        const unsigned char* p = Take(4);
        if (p) v = DecodeFixed32(p);
        return p != nullptr;
    }
    bool GetI32(int32_t& v)
    {
        const unsigned char* p = Take(4);
        if (p) v = DecodeFixedI32(p);
        return p != nullptr;
    }
    bool GetFloat(float& v)
    {
        const unsigned char* p = Take(4);
        if (p) v = DecodeFloat(p);
        return p != nullptr;
    }
    bool GetBytes(void* out, size_t n)
    {
        const unsigned char* p = Take(n);
        if (p && n) std::memcpy(out, p, n);
        return p != nullptr;
    }

private:
    const unsigned char* Take(size_t n)
    {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return nullptr;
        }
        const unsigned char* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const unsigned char> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace platform
