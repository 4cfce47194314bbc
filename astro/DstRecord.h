// The 200-byte record of the daylight-saving rules file, in one place for the
// table's reader and the rules file builder. Little-endian; names are
// Shift-JIS, ending with a 0 byte inside their 80-byte fields.
#pragma once

#include "astro/DaylightSavingTimeData.h"

#include <string>

namespace dstrecord {

constexpr size_t kSize = 200;
constexpr size_t kFullName = 0;
constexpr size_t kShortName = 80;
constexpr size_t kNameSize = 80;
constexpr size_t kHasTimeDifference = 160;
constexpr size_t kHasBias = 161;
constexpr size_t kTimeDifference = 162; // minutes, east positive
constexpr size_t kBias = 170;           // minutes
constexpr size_t kDstStart = 174;
constexpr size_t kStdStart = 186;
constexpr size_t kDateSize = 12;

// record points at kSize readable bytes.
CDaylightSavingTimeData Decode(const char* record);
// date points at kDateSize readable bytes.
SYSTEMTIME DecodeDate(const char* date);
// kSize bytes; names longer than 79 bytes are cut (never inside a
// two-byte character). A time difference or bias of
// CDaylightSavingTimeData::m_ciNotGiven is written as not given.
std::string Encode(const CDaylightSavingTimeData& rule);

// The rules file's name, and the one that ships with the program (in the
// program's data folder).
inline constexpr const char* kFileName = "DstData.dst";
std::string ShippedRulesFile();

// A rules file is small: 65,536 codes of 200 bytes at most.
constexpr size_t kMaxFileSize = 65536 * kSize;

// Empty when record (kSize readable bytes) can be a rule: both names end
// inside their fields, the minute fields and the dates hold values a rule can
// have. Otherwise what is wrong, in English.
std::string Implausible(const char* record);

// The records of a rules file: up to the first whose first byte is 0; a
// trailing piece shorter than a record is not one.
size_t CountRecords(const std::string& bytes);

// Reads a whole rules file into bytes. Empty on success, otherwise why it
// cannot be one (a folder, a device or pipe, too large, unreadable).
std::string ReadRulesFile(const std::string& path, std::string& bytes);

// Empty when every record up to the end marker is plausible, otherwise which
// one is not. The table loads what it is given; tools that take a rules file
// from the user check it first.
std::string CheckRecords(const std::string& bytes);

} // namespace dstrecord
