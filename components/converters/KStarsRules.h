// KStars names its daylight-saving rules by short codes (its TZrules.dat:
// "--" none, "EU", "US", "AU", ...); a rule there holds for any standard
// offset, while a rule code of DstData.dst belongs to one offset. One table
// maps the two ways.
#pragma once

#include <string_view>

namespace convart::kstars {

// "--": no daylight-saving time.
inline constexpr const char* kNoRule = "--";

// The daylight-saving code for a KStars rule at a standard offset (minutes
// east); 0 for "--" or an empty rule, -1 when the table has no counterpart.
int DstCodeFor(std::string_view rule, int offsetMinutes);
// The KStars rule for a daylight-saving code: "--" for code 0, null when
// KStars has no such rule (the computer's own zone, all-year summer time,
// rules KStars does not know).
const char* RuleFor(int dstCode);

} // namespace convart::kstars
