// Place names for a site file: Shift-JIS of at most the label length.
#pragma once

#include <string>
#include <string_view>

namespace starter {

// Latin text folded to ASCII: accents dropped ("Königstuhl" -> "Konigstuhl"),
// letters without a decomposition spelled out ("ß" -> "ss", "ø" -> "o"),
// dashes and quotes made plain, anything else left out.
std::string AsciiName(std::string_view utf8);
// The name as a matching key: ASCII-folded, lower case, without a trailing
// "(...)" ("Hino (Tokyo)" -> "hino").
std::string FoldedKey(std::string_view utf8);
// The key without the endings romaji names of Japanese places carry after a
// hyphen or a space ("gifu-shi", "gifu city", "kita-ku" -> "gifu", "kita")
// and without the separators ("nishi-tokyo" -> "nishitokyo").
std::string CoreKey(const std::string& key);
// True when the text holds kana or CJK ideographs: a Japanese name, not a
// romaji one.
bool HasJapaneseScript(std::string_view utf8);
// Shift-JIS text cut to at most maxBytes without splitting a character.
std::string CutCp932(const std::string& text, size_t maxBytes);

struct SiteName {
    std::string text;    // Shift-JIS
    bool folded = false; // accents or letters Shift-JIS lacks were folded
    bool cut = false;    // cut to the label length
};
// A name for a site file: Japanese text as it stands when Shift-JIS holds it,
// Latin text folded to ASCII; cut to maxBytes.
SiteName ToSiteName(std::string_view utf8, size_t maxBytes);

} // namespace starter
