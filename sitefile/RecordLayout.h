// Byte layout of a site file: header fields and the offsets inside a record.
// Everything that reads or writes raw bytes takes its offsets from here.
#pragma once

#include "platform/ByteCodec.h"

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

// The application name follows the zero-terminated signature.
inline int AppNameAt(int signatureLength) { return kSignatureAt + signatureLength + 1; }
// A record's data area, and the URL text one URL record carries (the data
// area less the text's terminating zero and one spare byte).
inline int DataAreaSize(int recordSize) { return recordSize - kLinkBlockSize; }
inline int UrlPieceSize(int recordSize) { return recordSize - 18; }
// Byte offset of record k.
inline int64_t RecordOffsetOf(int headerLength, int recordSize, int record)
{
    return int64_t(headerLength) + int64_t(record) * recordSize;
}

inline uint16_t GetU16(const unsigned char* p) { return platform::DecodeFixed16(p); }
inline int32_t GetI32(const unsigned char* p) { return platform::DecodeFixedI32(p); }
inline void PutU16(unsigned char* p, uint16_t v) { platform::EncodeFixed16(p, v); }
inline void PutI32(unsigned char* p, int32_t v) { platform::EncodeFixed32(p, uint32_t(v)); }

} // namespace sitefile
