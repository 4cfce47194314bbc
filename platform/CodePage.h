// Conversion between UTF-8 (the user interface, JSON, the terminal) and
// Shift-JIS / code page 932 (site files, foreign lists, the rules file).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns false, leaving out unspecified, when a character cannot be
// represented (or the input is not valid in its encoding).
bool Utf8ToCp932(std::string_view utf8, std::string& out);
bool Cp932ToUtf8(std::string_view cp932, std::string& out);

// Lenient forms for display: undecodable bytes become U+FFFD / '?'.
std::string Cp932ToUtf8Lossy(std::string_view cp932);
std::string Utf8ToCp932Lossy(std::string_view utf8);

// True when the byte is the first byte of a two-byte Shift-JIS character.
inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace platform
