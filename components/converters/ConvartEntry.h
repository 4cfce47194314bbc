// Filling and checking the site entries that the converters exchange with
// the site file.
#pragma once

#include <string>
#include <string_view>

class CLocationData;

namespace convart {

// An entry as every import starts it: the kind, empty names and URL, the
// default position, +00:00, daylight-saving code 0, all note bytes 0.
void ResetEntry(CLocationData& data, int kind);

// Sets name 1 or name 2, cut to the site file's label length on a
// character boundary.
void SetName(std::string& name, std::string_view text);

// The values a site may hold, as the site editor accepts them: longitude up
// to 180 degrees and latitude up to 90 with minutes and seconds 0-59, time
// difference up to 14 hours with minutes 0-59, elevation -500 to 9999 m,
// daylight-saving code 0-65535 (what a record holds). Returns 0 when every value is in range,
// otherwise the string id of the first field that is not.
unsigned CheckSiteValues(const CLocationData& data);
inline constexpr int kMinElevation = -500;
inline constexpr int kMaxElevation = 9999;
inline constexpr int kMaxHours = 14;
inline constexpr int kMaxDstCode = 65535;

// True when a name fits the site file's label length without being cut.
bool NameFits(std::string_view text);
// True when a text holds a control byte (tab aside) or is no valid Shift-JIS.
bool IsGarbledText(std::string_view text);

// The code page conversions of the text formats, with plain ASCII (the same
// bytes in both) passed through without a converter.
bool ToCp932(std::string_view utf8, std::string& out);
bool ToUtf8(std::string_view cp932, std::string& out);

// ToCp932 for a text read from a foreign file: when the host asked for it,
// characters Shift-JIS cannot hold become "?" and the text is counted
// (convart::CountReplaced) instead of failing.
bool ToCp932Text(std::string_view utf8, std::string& out);

// True when a text would break a line of a line format.
bool HasLineBreak(std::string_view text);

} // namespace convart
