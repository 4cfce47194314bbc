/*
 * Turns UTF-8 place names into matching keys and into labels for the site file. AsciiName does the
 * folding on which both rest: FoldedKey builds on it, CoreKey shortens such a key further, and
 * ToSiteName falls back on it when a name is not kept as Japanese. ToSiteName then limits the
 * result through CutCp932.
 */
#include "tools/starter/PlaceText.h"

#include "platform/CodePage.h"

#include <QString>

#include <cctype>

namespace starter {

std::string AsciiName(std::string_view utf8)
{
    // Compatibility decomposition splits "é" into "e" and a combining mark, and the mark is
    // dropped by the default case below. It also turns full-width Latin letters into plain ones.
    const QString folded = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).normalized(QString::NormalizationForm_KD);
    std::string out;
    for (QChar c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            out += char(u);
            continue;
        }
        switch (u) {
        case u'ß': out += "ss"; break;
        case u'æ': out += "ae"; break;
        case u'Æ': out += "AE"; break;
        case u'œ': out += "oe"; break;
        case u'Œ': out += "OE"; break;
        case u'ø': out += 'o'; break;
        case u'Ø': out += 'O'; break;
        case u'ł': out += 'l'; break;
        case u'Ł': out += 'L'; break;
        case u'đ': case u'ð': out += 'd'; break;
        case u'Đ': case u'Ð': out += 'D'; break;
        case u'þ': out += "th"; break;
        case u'Þ': out += "Th"; break;
        case u'ı': out += 'i'; break;
        case u'‐': case u'‑': case u'‒': case u'–': case u'—': out += '-'; break;
        case u'‘': case u'’': case u'ʻ': case u'ʼ': out += '\''; break;
        case u'“': case u'”': out += '"'; break;
        default: break; // combining marks and what has no Latin form
        }
    }
    return out;
}

std::string FoldedKey(std::string_view utf8)
{
    std::string key = AsciiName(utf8);
    // The cut starts at the first " (" and needs a closing ")" as the last character, so "a (b) c"
    // stays whole. A successful find means the key is not empty, so back() is valid.
    if (const size_t open = key.find(" ("); open != std::string::npos && key.back() == ')') key.erase(open);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string CoreKey(const std::string& key)
{
    std::string core = key;
    for (const char* ending : {"-shi", " shi", " city", "-ku", "-cho", " cho", "-machi", "-mura"}) {
        const size_t n = std::char_traits<char>::length(ending);
        // At most one ending goes, and at least three characters must remain: "tsu-shi" (7 > 4 +
        // 2) becomes "tsu", but "xx-shi" (6 > 6 fails) keeps its ending and leaves as "xxshi".
        if (core.size() > n + 2 && core.compare(core.size() - n, n, ending) == 0) {
            core.erase(core.size() - n);
            break;
        }
    }
    std::string out;
    for (char c : core)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

bool HasJapaneseScript(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Hiragana, katakana, CJK ideographs and half-width katakana.
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF66 && u <= 0xFF9F)) return true;
    }
    return false;
}

std::string CutCp932(const std::string& text, size_t maxBytes)
{
    size_t at = 0;
    while (at < text.size()) {
        // The walk has to start at the front, since the second byte of a character can have the
        // value of a lead byte. With 59 of 60 bytes used, a two-byte character no longer fits and
        // the cut falls at 59.
        const size_t width = platform::IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        if (at + width > maxBytes) break;
        at += width;
    }
    return text.substr(0, at);
}

SiteName ToSiteName(std::string_view utf8, size_t maxBytes)
{
    SiteName name;
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    bool ascii = true, japanese = false;
    for (QChar c : text) {
        ascii = ascii && c.unicode() < 0x80;
        japanese = japanese || c.unicode() >= 0x3000;
    }
    std::string sjis;
    // Latin letters with accents have no place in Shift-JIS: a Latin name is
    // folded to ASCII, a Japanese one kept when Shift-JIS holds all of it.
    if (!japanese || !platform::Utf8ToCp932(utf8, sjis)) {
        // Replaces whatever the conversion left in sjis. Kana and ideographs have no ASCII form in
        // AsciiName, so a Japanese name that could not be converted may end up empty.
        sjis = AsciiName(utf8);
        name.folded = !ascii;
    }
    name.text = CutCp932(sjis, maxBytes);
    name.cut = name.text.size() < sjis.size();
    return name;
}

} // namespace starter
