// The values a site may hold, as the property bar accepts them: one rule for
// every importer (JSON, converters) so that no path writes a site the editor
// would refuse.
#pragma once

#include <string>

class CLocationData;

namespace sitefile {

inline constexpr int kMinElevation = -500;
inline constexpr int kMaxElevation = 9999;
inline constexpr int kMaxTimeDifferenceHours = 14;

// Empty when data (a site; folders always pass) holds values in range,
// otherwise the first value out of range, in English, e.g.
// "latitude 95°00'00\" is outside 0°..90°". ruleCount > 0 also bounds the
// daylight-saving code by the number of rules in the rules table.
std::string SiteValueFault(const CLocationData& data, int ruleCount = 0);

} // namespace sitefile
