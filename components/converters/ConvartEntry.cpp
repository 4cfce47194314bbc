/*
 * Prepares, checks and converts the values that pass between the text formats and the site file.
 * An import starts each entry with ResetEntry, fills it, and has CheckSiteValues look at the
 * numbers; the CSV export uses the same check before it writes. The conversions skip the platform
 * converter for plain ASCII, and ToCp932Text adds the replacement of characters on top of ToCp932.
 */
#include "components/converters/ConvartEntry.h"

#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cstring>

namespace convart {
namespace {

// Checks that each lead byte is followed by as many bytes of the form 10xxxxxx as it announces.
// ToCp932Text relies on this when it steps through a text by lead byte alone.
bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3
                                                        : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

void ResetEntry(CLocationData& data, int kind)
{
    data.m_iKind = kind;
    data.m_strName1.clear();
    data.m_strName2.clear();
    data.m_Position.Set(1, 0, 0, 0, 1, 0, 0, 0, 0); // 0° east, 0° north, 0 m
    data.m_iTimeDifferencePlus = 1;
    data.m_iTimeDifferenceH = 0;
    data.m_iTimeDifferenceM = 0;
    data.m_iDstCode = 0;
    data.m_strUrl.clear();
    const size_t notes = size_t(std::max(CLocationFile::GetNoteSize(), 0));
    // Importers reset the same entry for row after row, so a buffer of the right size is zeroed in
    // place.
    if (data.m_Notes.size() == notes) std::fill(data.m_Notes.begin(), data.m_Notes.end(), 0);
    else data.m_Notes.assign(notes, 0);
}

void SetName(std::string& name, std::string_view text)
{
    name.assign(CutText(text, size_t(std::max(CLocationFile::GetLabelLength(), 0))));
}

unsigned CheckSiteValues(const CLocationData& data)
{
    const CLocationOnEarth& p = data.m_Position;
    auto angleFits = [](unsigned d, unsigned m, unsigned s, unsigned limit) {
        // The total is compared as well, because the parts alone would let 90°00'01" through:
        // 324001 seconds against 90 * 3600 = 324000.
        return d <= limit && m <= 59 && s <= 59 && (d * 3600ull + m * 60ull + s) <= limit * 3600ull;
    };
    if (!angleFits(p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS, 180)) return IDS_FIELD_LONGITUDE;
    if (!angleFits(p.m_uiLatitudeD, p.m_uiLatitudeM, p.m_uiLatitudeS, 90)) return IDS_FIELD_LATITUDE;
    if (p.m_iLandHeight < kMinElevation || p.m_iLandHeight > kMaxElevation) return IDS_FIELD_ELEVATION;
    if (data.m_iTimeDifferenceH < 0 || data.m_iTimeDifferenceH > kMaxHours || data.m_iTimeDifferenceM < 0 ||
        data.m_iTimeDifferenceM > 59)
        return IDS_FIELD_TIME_DIFFERENCE;
    if (data.m_iDstCode < 0 || data.m_iDstCode > kMaxDstCode) return IDS_FIELD_DST_CODE;
    return 0;
}

bool NameFits(std::string_view text) { return text.size() <= size_t(std::max(CLocationFile::GetLabelLength(), 0)); }

bool IsGarbledText(std::string_view text)
{
    // Control bytes are looked for separately because they are valid Shift-JIS and the conversion
    // below would not reject them for that reason.
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F) return true;
    }
    std::string utf8;
    return !platform::Cp932ToUtf8(text, utf8);
}

namespace {
bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
} // namespace

bool ToCp932(std::string_view utf8, std::string& out)
{
    if (!IsAscii(utf8)) return platform::Utf8ToCp932(utf8, out);
    out.assign(utf8);
    return true;
}

// Tries the whole text first and goes character by character only if that fails and replacement is
// switched on. The text is counted once, however many "?" it received.
bool ToCp932Text(std::string_view utf8, std::string& out)
{
    if (ToCp932(utf8, out)) return true;
    if (!ReplaceUnknown()) return false;
    // Only characters are replaced: a text that is not UTF-8 at all stays refused.
    if (!IsUtf8(utf8)) return false;
    // One "?" for each character that has no Shift-JIS form.
    out.clear();
    std::string one;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Sound only after IsUtf8: the lead byte alone gives the length, and the bytes are known
        // to be there. In "A", a four-byte character and "B", i moves 0, 1, 5, 6.
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (platform::Utf8ToCp932(utf8.substr(i, n), one)) out += one;
        else out.push_back('?');
        i += n;
    }
    CountReplaced();
    return true;
}

bool ToUtf8(std::string_view cp932, std::string& out)
{
    if (!IsAscii(cp932)) return platform::Cp932ToUtf8(cp932, out);
    out.assign(cp932);
    return true;
}

bool HasLineBreak(std::string_view text)
{
    return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

} // namespace convart
