/*
 * Picks which of two Shift-JIS names to show by looking for bytes of 0x80 and above, with no
 * decoding of the characters.
 */
#include "explorer/core/DisplayName.h"

#include "platform/Strings.h"

namespace displayname {

bool IsJapanese(const std::string& sjis)
{
    for (const char c : sjis)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

int ShownField(const std::string& name1, const std::string& name2, std::string_view language)
{
    if (language == platform::kLanguageJapanese) return 0;
    // A blank name 2 is never chosen, so an entry named only in Japanese still shows its name.
    return IsJapanese(name1) && !Blank(name2) && !IsJapanese(name2) ? 1 : 0;
}

} // namespace displayname
