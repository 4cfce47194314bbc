// Which of a record's two names the window shows. A site or folder keeps its
// names as they are stored (Shift-JIS); a reader of English sees the English
// one: name 2 when name 1 is Japanese and name 2 is not. The tree, the list,
// the map's labels and the questions that name an entry all ask here.
#pragma once

#include <string>
#include <string_view>

namespace displayname {

// Shift-JIS text with a character outside ASCII: kana, kanji, full-width forms.
bool IsJapanese(const std::string& sjis);

// 1 when the reader of the language sees name 2 first, otherwise 0.
int ShownField(const std::string& name1, const std::string& name2, std::string_view language);

// The name shown first and the other one, by ShownField.
inline const std::string& ShownName(const std::string& name1, const std::string& name2, std::string_view language)
{
    return ShownField(name1, name2, language) ? name2 : name1;
}
inline const std::string& OtherName(const std::string& name1, const std::string& name2, std::string_view language)
{
    return ShownField(name1, name2, language) ? name1 : name2;
}

} // namespace displayname
