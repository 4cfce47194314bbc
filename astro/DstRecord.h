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

} // namespace dstrecord
