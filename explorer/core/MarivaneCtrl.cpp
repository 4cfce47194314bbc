/*
 * Moves the search and map settings between the object's members and the settings store. Three
 * tables pair a setting key with a member pointer, and loading and saving both walk them, so an
 * entry added to a table is handled in both directions. Settings that need a fallback or a special
 * rule are treated one by one outside the tables. The base class loads and saves its own part
 * first. The search history is separate: it has no member here and passes straight between the
 * caller and the store.
 */
#include "explorer/core/MarivaneCtrl.h"

#include "explorer/core/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace k = explorer::keys;
using platform::ReadSettingInt;
using platform::ReadSettingString;
using platform::WriteSetting;

namespace {

// Fonts are stored as font text with their Shift-JIS face name; the store
// itself holds UTF-8.
LOGFONT ReadFont(const platform::SettingKey& key)
{
    LOGFONT font;
    std::string text;
    // Stored text that can't be converted to Shift-JIS is replaced by the key's default, so the
    // font is not built from a failed conversion.
    if (!platform::Utf8ToCp932(ReadSettingString(key), text)) platform::Utf8ToCp932(key.defaultString, text);
    CCmnLib().StringToLogfont(text, font);
    return font;
}

void WriteFont(const platform::SettingKey& key, const LOGFONT& font)
{
    WriteSetting(key, platform::Cp932ToUtf8Lossy(CCmnLib().LogfontToString(font)));
}

// The members that are plain numbers, each with its declaration: one table
// for loading and saving.
struct IntBinding {
    // A reference, not a copy: SaveTarvoCtrlToRegistory recognises a setting by the address of its
    // key.
    const platform::SettingKey& key;
    int CMarivaneCtrl::*member;
};
struct ColorBinding {
    const platform::SettingKey& key;
    COLORREF CMarivaneCtrl::*member;
};
struct FontBinding {
    const platform::SettingKey& key;
    LOGFONT CMarivaneCtrl::*member;
};

const IntBinding kInts[] = {
    {k::kSearchText, &CMarivaneCtrl::m_iSearchText},
    {k::kSearchTextCondition, &CMarivaneCtrl::m_iSearchTextCondition},
    {k::kSearchHeight, &CMarivaneCtrl::m_iSearchHeight},
    {k::kSearchHeightValue, &CMarivaneCtrl::m_iSearchHeightValue},
    {k::kSearchNear, &CMarivaneCtrl::m_iSearchNear},
    {k::kSearchNearValue, &CMarivaneCtrl::m_iSearchNearValue},
    {k::kSearchCondition, &CMarivaneCtrl::m_iSearchCondition},
    {k::kSearchDirection, &CMarivaneCtrl::m_iSearchDirection},
    {k::kMapContour, &CMarivaneCtrl::m_iContour},
    {k::kMapState, &CMarivaneCtrl::m_iState},
    {k::kMapBorder, &CMarivaneCtrl::m_iBorder},
    {k::kMapPrefecture, &CMarivaneCtrl::m_iPrefecture},
    {k::kMapGrid, &CMarivaneCtrl::m_iGrid},
    {k::kMapPosition, &CMarivaneCtrl::m_iPosition},
    {k::kMapPositionLabel, &CMarivaneCtrl::m_iPositionLabel},
    {k::kMapFolderMarks, &CMarivaneCtrl::m_iFolderMarks},
    {k::kMapFolderLabels, &CMarivaneCtrl::m_iFolderLabels},
    {k::kMapLabel, &CMarivaneCtrl::m_iLabel},
    {k::kMapLabelJapanese, &CMarivaneCtrl::m_iLabelJapanese},
    {k::kMapPositionImage, &CMarivaneCtrl::m_iPositionImage},
    {k::kMapFolderImage, &CMarivaneCtrl::m_iFolderImage},
};
const ColorBinding kColors[] = {
    {k::kMapPositionLabelColor, &CMarivaneCtrl::m_uiPositionLabelColor},
    {k::kMapLabelColor, &CMarivaneCtrl::m_uiLabelColor},
    {k::kMapFolderLabelColor, &CMarivaneCtrl::m_uiFolderLabelColor},
    {k::kMapFrameColor, &CMarivaneCtrl::m_uiFrameColor},
    {k::kMapLandColor, &CMarivaneCtrl::m_uiLandColor},
    {k::kMapSeaColor, &CMarivaneCtrl::m_uiSeaColor},
    {k::kMapBorderColor, &CMarivaneCtrl::m_uiBorderColor},
    {k::kMapPrefectureColor, &CMarivaneCtrl::m_uiPrefectureColor},
    {k::kMapStateColor, &CMarivaneCtrl::m_uiStateColor},
    {k::kMapGridColor, &CMarivaneCtrl::m_uiGridColor},
};
const FontBinding kFonts[] = {
    {k::kMapPositionLabelFont, &CMarivaneCtrl::m_fontPositionLabel},
    {k::kMapLabelFont, &CMarivaneCtrl::m_fontLabel},
    {k::kMapFolderLabelFont, &CMarivaneCtrl::m_fontFolderLabel},
};

} // namespace

CMarivaneCtrl::CMarivaneCtrl()
{
    // Contour colours and fonts get their declared defaults here, so they have values before any
    // load. kContourCount must not exceed the nine elements of m_auiContour, since the index is
    // not checked.
    for (int i = 0; i < k::kContourCount; ++i) m_auiContour[size_t(i)] = COLORREF(k::kMapContourColors[i].defaultInt);
    std::string text;
    platform::Utf8ToCp932(k::kMapLabelFont.defaultString, text);
    CCmnLib().StringToLogfont(text, m_fontLabel);
    m_fontFolderLabel = m_fontLabel;
    platform::Utf8ToCp932(k::kMapPositionLabelFont.defaultString, text);
    CCmnLib().StringToLogfont(text, m_fontPositionLabel);
}

void CMarivaneCtrl::LoadTarvoCtrlFromRegistory()
{
    platform::SettingsBatch batch; // one read of the settings file

    CAstroAppCtrl::LoadTarvoCtrlFromRegistory();
    // The table also reads kMapLabelJapanese; when the store has no value for it, the result is
    // replaced just below.
    for (const auto& b : kInts) this->*b.member = int(ReadSettingInt(b.key));
    // Place names follow the user's language until the user chooses them.
    if (!platform::HasSetting(k::kMapLabelJapanese))
        m_iLabelJapanese = platform::CurrentLanguage() == platform::kLanguageJapanese ? 1 : 0;
    for (const auto& b : kColors) this->*b.member = COLORREF(ReadSettingInt(b.key));
    for (const auto& b : kFonts) this->*b.member = ReadFont(b.key);
    for (int i = 0; i < k::kContourCount; ++i) m_auiContour[size_t(i)] = COLORREF(ReadSettingInt(k::kMapContourColors[i]));
    m_strSearchText = ReadSettingString(k::kSearchTextEdit);
    // The program folder is taken afresh at each load; the kMapDataPath written by the save is not
    // read back here.
    m_strDataPath = GetExePath();
    m_strHeightDataPath = ReadSettingString(k::kMapHeightDataPath);
    // Elevation tiles the user installed live in the user's data folder.
    if (m_strHeightDataPath.empty()) m_strHeightDataPath = platform::JoinPath(platform::UserDataFolder(), "elevation");
    m_dMagnify = double(ReadSettingInt(k::kMapMagnify));
}

void CMarivaneCtrl::SaveTarvoCtrlToRegistory()
{
    CAstroAppCtrl::SaveTarvoCtrlToRegistory();
    // Example: an English user who never touched the option has 0 in the member and 0 here, with
    // no key stored, so the loop skips it and a later start in Japanese gives 1. Once the key
    // exists it is written at each save, even when it equals the language's choice.
    const int languageLabels = platform::CurrentLanguage() == platform::kLanguageJapanese ? 1 : 0;
    for (const auto& b : kInts) {
        // The language's own choice of place names is not fixed in the store.
        if (&b.key == &k::kMapLabelJapanese && m_iLabelJapanese == languageLabels &&
            !platform::HasSetting(k::kMapLabelJapanese))
            continue;
        WriteSetting(b.key, (long long)(this->*b.member));
    }
    for (const auto& b : kColors) WriteSetting(b.key, (long long)(this->*b.member));
    for (const auto& b : kFonts) WriteFont(b.key, this->*b.member);
    for (int i = 0; i < k::kContourCount; ++i) WriteSetting(k::kMapContourColors[i], (long long)m_auiContour[size_t(i)]);
    // Written without conversion, unlike the font text, because the member is already UTF-8.
    WriteSetting(k::kSearchTextEdit, m_strSearchText);
    WriteSetting(k::kMapDataPath, m_strDataPath);
    WriteSetting(k::kMapHeightDataPath, m_strHeightDataPath);
    // The magnification is kept as a whole number.
    WriteSetting(k::kMapMagnify, (long long)m_dMagnify);
}

std::vector<std::string> CMarivaneCtrl::LoadSearchHistory()
{
    std::vector<std::string> texts;
    // Reading ends at the first empty entry, so anything stored after a gap is not returned.
    for (int i = 0; i < k::kSearchHistoryCount; ++i) {
        std::string text = ReadSettingString(k::kSearchHistory, {}, i);
        if (text.empty()) break;
        texts.push_back(std::move(text));
    }
    return texts;
}

void CMarivaneCtrl::SaveSearchHistory(const std::vector<std::string>& texts)
{
    // Every slot is written. With 3 texts, slots 0 to 2 take them and the rest become empty, which
    // wipes older entries and marks the end for LoadSearchHistory. Texts beyond
    // kSearchHistoryCount are dropped.
    for (int i = 0; i < k::kSearchHistoryCount; ++i)
        WriteSetting(k::kSearchHistory, size_t(i) < texts.size() ? texts[size_t(i)] : std::string(), {}, i);
}
