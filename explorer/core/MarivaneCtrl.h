// The explorer's settings object: the search criteria and every map option,
// loaded once when the document is built and saved once when it goes.
#pragma once

#include "clientsupport/AstroAppCtrl.h"
#include "common/CmnLib.h"

#include <array>
#include <cstdint>
#include <string>

class CMarivaneCtrl : public CAstroAppCtrl {
public:
    CMarivaneCtrl();
    void LoadTarvoCtrlFromRegistory() override;
    void SaveTarvoCtrlToRegistory() override;

    // Search.
    int m_iSearchText = 1;
    std::string m_strSearchText; // UTF-8, as the dialog edits it
    int m_iSearchTextCondition = 0; // 0 whole name, 1 part of a name
    int m_iSearchHeight = 0;
    int m_iSearchHeightValue = 2000;
    int m_iSearchNear = 0;
    int m_iSearchNearValue = 10;
    int m_iSearchCondition = 0; // 0 AND, 1 OR
    int m_iSearchDirection = 1; // 0 previous, 1 next

    // Map.
    std::string m_strDataPath;       // the program folder
    std::string m_strHeightDataPath; // installed elevation tiles
    double m_dMagnify = 16.0;
    int m_iContour = 0;
    int m_iState = 1;
    int m_iBorder = 1;
    int m_iPrefecture = 1;
    int m_iGrid = 1;
    int m_iPosition = 1;
    int m_iPositionLabel = 0;
    int m_iFolderMarks = 1;
    int m_iFolderLabels = 0;
    int m_iLabel = 1;
    int m_iLabelJapanese = 1;
    COLORREF m_uiPositionLabelColor = 0xFFFFFF;
    LOGFONT m_fontPositionLabel;
    int m_iPositionImage = 0;
    COLORREF m_uiLabelColor = 0xFFFF00;
    LOGFONT m_fontLabel;
    COLORREF m_uiFolderLabelColor = 0xFFFFFF;
    LOGFONT m_fontFolderLabel;
    int m_iFolderImage = 3;
    COLORREF m_uiFrameColor = 0x0000FF;
    COLORREF m_uiLandColor = 0x40FF00;
    COLORREF m_uiSeaColor = 0xFF6B24;
    COLORREF m_uiBorderColor = 0xA8A8A8;
    COLORREF m_uiPrefectureColor = 0xA8C8A8;
    COLORREF m_uiStateColor = 0xA8C8A8;
    COLORREF m_uiGridColor = 0xFF0000;
    std::array<COLORREF, 9> m_auiContour{};

    // The search dialog's history (UTF-8), newest first; at most 20 kept.
    static std::vector<std::string> LoadSearchHistory();
    static void SaveSearchHistory(const std::vector<std::string>& texts);
};
