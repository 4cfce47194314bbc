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

// True when a text would break a line of a line format.
bool HasLineBreak(std::string_view text);

} // namespace convart
