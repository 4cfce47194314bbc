#include "explorer/core/MarivaneCtrl.h"

#include "explorer/core/SettingKeys.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

namespace k = explorer::keys;
using platform::ReadSettingInt;
using platform::ReadSettingString;
using platform::WriteSetting;

namespace {

int ReadInt(const platform::SettingKey& key) { return int(ReadSettingInt(key)); }

// Fonts are stored as font text with their Shift-JIS face name; the store
// itself holds UTF-8.
LOGFONT ReadFont(const platform::SettingKey& key)
{
    LOGFONT font;
    std::string text;
    if (!platform::Utf8ToCp932(ReadSettingString(key), text)) platform::Utf8ToCp932(key.defaultString, text);
    CCmnLib().StringToLogfont(text, font);
    return font;
}

void WriteFont(const platform::SettingKey& key, const LOGFONT& font)
{
    WriteSetting(key, platform::Cp932ToUtf8Lossy(CCmnLib().LogfontToString(font)));
}

} // namespace

CMarivaneCtrl::CMarivaneCtrl()
{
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
    CAstroAppCtrl::LoadTarvoCtrlFromRegistory();
    m_iSearchText = ReadInt(k::kSearchText);
    m_strSearchText = ReadSettingString(k::kSearchTextEdit);
    m_iSearchTextCondition = ReadInt(k::kSearchTextCondition);
    m_iSearchHeight = ReadInt(k::kSearchHeight);
    m_iSearchHeightValue = ReadInt(k::kSearchHeightValue);
    m_iSearchNear = ReadInt(k::kSearchNear);
    m_iSearchNearValue = ReadInt(k::kSearchNearValue);
    m_iSearchCondition = ReadInt(k::kSearchCondition);
    m_iSearchDirection = ReadInt(k::kSearchDirection);

    m_strDataPath = GetExePath();
    m_strHeightDataPath = ReadSettingString(k::kMapHeightDataPath);
    // Elevation tiles the user installed live in the user's data folder.
    if (m_strHeightDataPath.empty()) m_strHeightDataPath = platform::JoinPath(platform::UserDataFolder(), "elevation");
    m_dMagnify = double(ReadSettingInt(k::kMapMagnify));
    m_iContour = ReadInt(k::kMapContour);
    m_iState = ReadInt(k::kMapState);
    m_iBorder = ReadInt(k::kMapBorder);
    m_iPrefecture = ReadInt(k::kMapPrefecture);
    m_iGrid = ReadInt(k::kMapGrid);
    m_iPosition = ReadInt(k::kMapPosition);
    m_iPositionLabel = ReadInt(k::kMapPositionLabel);
    m_iFolderMarks = ReadInt(k::kMapFolderMarks);
    m_iFolderLabels = ReadInt(k::kMapFolderLabels);
    m_iLabel = ReadInt(k::kMapLabel);
    m_iLabelJapanese = ReadInt(k::kMapLabelJapanese);
    m_uiPositionLabelColor = COLORREF(ReadSettingInt(k::kMapPositionLabelColor));
    m_fontPositionLabel = ReadFont(k::kMapPositionLabelFont);
    m_iPositionImage = ReadInt(k::kMapPositionImage);
    m_uiLabelColor = COLORREF(ReadSettingInt(k::kMapLabelColor));
    m_fontLabel = ReadFont(k::kMapLabelFont);
    m_uiFolderLabelColor = COLORREF(ReadSettingInt(k::kMapFolderLabelColor));
    m_fontFolderLabel = ReadFont(k::kMapFolderLabelFont);
    m_iFolderImage = ReadInt(k::kMapFolderImage);
    m_uiFrameColor = COLORREF(ReadSettingInt(k::kMapFrameColor));
    m_uiLandColor = COLORREF(ReadSettingInt(k::kMapLandColor));
    m_uiSeaColor = COLORREF(ReadSettingInt(k::kMapSeaColor));
    m_uiBorderColor = COLORREF(ReadSettingInt(k::kMapBorderColor));
    m_uiPrefectureColor = COLORREF(ReadSettingInt(k::kMapPrefectureColor));
    m_uiStateColor = COLORREF(ReadSettingInt(k::kMapStateColor));
    m_uiGridColor = COLORREF(ReadSettingInt(k::kMapGridColor));
    for (int i = 0; i < k::kContourCount; ++i) m_auiContour[size_t(i)] = COLORREF(ReadSettingInt(k::kMapContourColors[i]));
}

void CMarivaneCtrl::SaveTarvoCtrlToRegistory()
{
    CAstroAppCtrl::SaveTarvoCtrlToRegistory();
    WriteSetting(k::kSearchText, (long long)m_iSearchText);
    WriteSetting(k::kSearchTextEdit, m_strSearchText);
    WriteSetting(k::kSearchTextCondition, (long long)m_iSearchTextCondition);
    WriteSetting(k::kSearchHeight, (long long)m_iSearchHeight);
    WriteSetting(k::kSearchHeightValue, (long long)m_iSearchHeightValue);
    WriteSetting(k::kSearchNear, (long long)m_iSearchNear);
    WriteSetting(k::kSearchNearValue, (long long)m_iSearchNearValue);
    WriteSetting(k::kSearchCondition, (long long)m_iSearchCondition);
    WriteSetting(k::kSearchDirection, (long long)m_iSearchDirection);

    WriteSetting(k::kMapDataPath, m_strDataPath);
    WriteSetting(k::kMapHeightDataPath, m_strHeightDataPath);
    WriteSetting(k::kMapMagnify, (long long)m_dMagnify);
    WriteSetting(k::kMapContour, (long long)m_iContour);
    WriteSetting(k::kMapState, (long long)m_iState);
    WriteSetting(k::kMapBorder, (long long)m_iBorder);
    WriteSetting(k::kMapPrefecture, (long long)m_iPrefecture);
    WriteSetting(k::kMapGrid, (long long)m_iGrid);
    WriteSetting(k::kMapPosition, (long long)m_iPosition);
    WriteSetting(k::kMapPositionLabel, (long long)m_iPositionLabel);
    WriteSetting(k::kMapFolderMarks, (long long)m_iFolderMarks);
    WriteSetting(k::kMapFolderLabels, (long long)m_iFolderLabels);
    WriteSetting(k::kMapLabel, (long long)m_iLabel);
    WriteSetting(k::kMapLabelJapanese, (long long)m_iLabelJapanese);
    WriteSetting(k::kMapPositionLabelColor, (long long)m_uiPositionLabelColor);
    WriteFont(k::kMapPositionLabelFont, m_fontPositionLabel);
    WriteSetting(k::kMapPositionImage, (long long)m_iPositionImage);
    WriteSetting(k::kMapLabelColor, (long long)m_uiLabelColor);
    WriteFont(k::kMapLabelFont, m_fontLabel);
    WriteSetting(k::kMapFolderLabelColor, (long long)m_uiFolderLabelColor);
    WriteFont(k::kMapFolderLabelFont, m_fontFolderLabel);
    WriteSetting(k::kMapFolderImage, (long long)m_iFolderImage);
    WriteSetting(k::kMapFrameColor, (long long)m_uiFrameColor);
    WriteSetting(k::kMapLandColor, (long long)m_uiLandColor);
    WriteSetting(k::kMapSeaColor, (long long)m_uiSeaColor);
    WriteSetting(k::kMapBorderColor, (long long)m_uiBorderColor);
    WriteSetting(k::kMapPrefectureColor, (long long)m_uiPrefectureColor);
    WriteSetting(k::kMapStateColor, (long long)m_uiStateColor);
    WriteSetting(k::kMapGridColor, (long long)m_uiGridColor);
    for (int i = 0; i < k::kContourCount; ++i) WriteSetting(k::kMapContourColors[i], (long long)m_auiContour[size_t(i)]);
}

std::vector<std::string> CMarivaneCtrl::LoadSearchHistory()
{
    std::vector<std::string> texts;
    for (int i = 0; i < k::kSearchHistoryCount; ++i) {
        std::string text = ReadSettingString(k::kSearchHistory, {}, i);
        if (text.empty()) break;
        texts.push_back(std::move(text));
    }
    return texts;
}

void CMarivaneCtrl::SaveSearchHistory(const std::vector<std::string>& texts)
{
    for (int i = 0; i < k::kSearchHistoryCount; ++i)
        WriteSetting(k::kSearchHistory, size_t(i) < texts.size() ? texts[size_t(i)] : std::string(), {}, i);
}
