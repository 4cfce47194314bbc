// Byte layout of a site file: header fields and the offsets inside a record.
// Everything that reads or writes raw bytes takes its offsets from here.
#pragma once

#include <cstdint>
#include <cstring>

namespace sitefile {

inline constexpr const char* kSignature =
    "This File is an Observation Point Data File Version1.0 (C)Quorvel Dashlen Software";

// Header
inline constexpr int kHeaderLengthAt = 0;  // u16
inline constexpr int kFirstFreeAt = 2;     // i32
inline constexpr int kSlotCountAt = 6;     // i32
inline constexpr int kRecordSizeAt = 10;   // u16
inline constexpr int kLabelLengthAt = 12;  // u16
inline constexpr int kNoteSizeAt = 14;     // u16
inline constexpr int kSignatureSizeAt = 16; // u8, S + 1
inline constexpr int kAppNameSizeAt = 17;   // u8, A + 1
inline constexpr int kSignatureAt = 18;

// Record: link block, then the data area
inline constexpr int kLinkBlockSize = 16;
inline constexpr int kBackAt = 0;
inline constexpr int kNextAt = 4;
inline constexpr int kChildAt = 8;
inline constexpr int kUrlAt = 12;
inline constexpr int kKindAt = 16;
inline constexpr int kLongitudeEastAt = 17;
inline constexpr int kLongitudeDAt = 18;
inline constexpr int kLongitudeMAt = 19;
inline constexpr int kLongitudeSAt = 20;
inline constexpr int kLatitudeNorthAt = 21;
inline constexpr int kLatitudeDAt = 22;
inline constexpr int kLatitudeMAt = 23;
inline constexpr int kLatitudeSAt = 24;
inline constexpr int kTimePlusAt = 25;
inline constexpr int kTimeHAt = 26;
inline constexpr int kTimeMAt = 27;
inline constexpr int kElevationSignAt = 28;
inline constexpr int kElevationAt = 29; // u16
inline constexpr int kDstCodeAt = 31;   // u16
inline constexpr int kName1At = 33;
inline int Name2At(int labelLength) { return 34 + labelLength; }
inline int NotesAt(int labelLength) { return 35 + 2 * labelLength; }

inline int HeaderLength(int appNameLength, int signatureLength) { return appNameLength + signatureLength + 20; }
inline int RecordSize(int labelLength, int noteSize) { return 2 * labelLength + noteSize + 35; }

inline uint16_t GetU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int32_t GetI32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
inline void PutU16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutI32(unsigned char* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

} // namespace sitefile
