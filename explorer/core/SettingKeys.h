// The explorer's own settings, declared once: section "Search" and its text
// history, section "Map" and section "State" of the program's key. Every
// reader and writer goes through these declarations.
#pragma once

#include "platform/SettingKeys.h"

namespace explorer::keys {

using platform::SettingKey;
using T = SettingKey::Type;

// Search criteria.
inline constexpr SettingKey kSearchText{nullptr, "Search", "Text", T::Int, 1};
inline constexpr SettingKey kSearchTextEdit{nullptr, "Search", "TextEdit", T::String};
inline constexpr SettingKey kSearchTextCondition{nullptr, "Search", "TextCondition", T::Int, 0};
inline constexpr SettingKey kSearchHeight{nullptr, "Search", "Height", T::Int, 0};
inline constexpr SettingKey kSearchHeightValue{nullptr, "Search", "HeightValue", T::Int, 2000};
inline constexpr SettingKey kSearchNear{nullptr, "Search", "Near", T::Int, 0};
inline constexpr SettingKey kSearchNearValue{nullptr, "Search", "NearValue", T::Int, 10};
inline constexpr SettingKey kSearchCondition{nullptr, "Search", "Condition", T::Int, 0};
inline constexpr SettingKey kSearchDirection{nullptr, "Search", "Direction", T::Int, 1};
// The search dialog's earlier texts: "000" .. "019", newest first.
inline constexpr int kSearchHistoryCount = 20;
inline constexpr SettingKey kSearchHistory{nullptr, "SearchTextHistory", "%03d", T::String};

// Map options.
inline constexpr SettingKey kMapDataPath{nullptr, "Map", "DataPath", T::String};
inline constexpr SettingKey kMapHeightDataPath{nullptr, "Map", "HeightDataPath", T::String};
inline constexpr SettingKey kMapMagnify{nullptr, "Map", "Magnify", T::Int, 16};
inline constexpr SettingKey kMapContour{nullptr, "Map", "ContourMap", T::Int, 0};
inline constexpr SettingKey kMapState{nullptr, "Map", "State", T::Int, 1};
inline constexpr SettingKey kMapBorder{nullptr, "Map", "Borderline", T::Int, 1};
inline constexpr SettingKey kMapPrefecture{nullptr, "Map", "PrefecturalBoundary", T::Int, 1};
inline constexpr SettingKey kMapGrid{nullptr, "Map", "Grid", T::Int, 1};
inline constexpr SettingKey kMapPosition{nullptr, "Map", "Position", T::Int, 1};
inline constexpr SettingKey kMapPositionLabel{nullptr, "Map", "PositionLabel", T::Int, 0};
inline constexpr SettingKey kMapFolderMarks{nullptr, "Map", "LabelInFolder", T::Int, 1};
inline constexpr SettingKey kMapFolderLabels{nullptr, "Map", "LabelInFolderLabel", T::Int, 0};
inline constexpr SettingKey kMapLabel{nullptr, "Map", "Label", T::Int, 1};
inline constexpr SettingKey kMapLabelJapanese{nullptr, "Map", "LabelJapanese", T::Int, 1};
// Colours: red in the lowest byte.
inline constexpr SettingKey kMapPositionLabelColor{nullptr, "Map", "PositionLabelColor", T::Int, 0xFFFFFF};
inline constexpr SettingKey kMapPositionLabelFont{nullptr, "Map", "PositionLabelFont", T::String,
                                                  0, "-16:0:0:0:700:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"};
inline constexpr SettingKey kMapPositionImage{nullptr, "Map", "IndexPositionImage", T::Int, 0};
inline constexpr SettingKey kMapLabelColor{nullptr, "Map", "LabelColor", T::Int, 0xFFFF00};
inline constexpr SettingKey kMapLabelFont{nullptr, "Map", "LabelFont", T::String,
                                          0, "-13:0:0:0:700:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"};
inline constexpr SettingKey kMapFolderLabelColor{nullptr, "Map", "LabelInFolderColor", T::Int, 0xFFFFFF};
inline constexpr SettingKey kMapFolderLabelFont{nullptr, "Map", "LabelInFolderFont", T::String,
                                                0, "-13:0:0:0:700:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"};
inline constexpr SettingKey kMapFolderImage{nullptr, "Map", "IndexLabelInFolderImage", T::Int, 3};
inline constexpr SettingKey kMapFrameColor{nullptr, "Map", "FrameColor", T::Int, 0x0000FF};
inline constexpr SettingKey kMapLandColor{nullptr, "Map", "LandColor", T::Int, 0x40FF00};
inline constexpr SettingKey kMapSeaColor{nullptr, "Map", "SeaColor", T::Int, 0xFF6B24};
inline constexpr SettingKey kMapBorderColor{nullptr, "Map", "BorderlineColor", T::Int, 0xA8A8A8};
inline constexpr SettingKey kMapPrefectureColor{nullptr, "Map", "PrefecturalBoundaryColor", T::Int, 0xA8C8A8};
inline constexpr SettingKey kMapStateColor{nullptr, "Map", "StateColor", T::Int, 0xA8C8A8};
inline constexpr SettingKey kMapGridColor{nullptr, "Map", "GridColor", T::Int, 0xFF0000};
inline constexpr int kContourCount = 9;
inline constexpr SettingKey kMapContourColors[kContourCount] = {
    {nullptr, "Map", "ContourM400", T::Int, 0x008000},  {nullptr, "Map", "Contour0", T::Int, 0x40FF00},
    {nullptr, "Map", "Contour200", T::Int, 0x68FDBE},   {nullptr, "Map", "Contour400", T::Int, 0x78EDDE},
    {nullptr, "Map", "Contour800", T::Int, 0x277BD8},   {nullptr, "Map", "Contour1600", T::Int, 0x1C5596},
    {nullptr, "Map", "Contour3200", T::Int, 0x143F6E},  {nullptr, "Map", "Contour6400", T::Int, 0x11355E},
    {nullptr, "Map", "Contour8720", T::Int, 0xFFFFFF},
};

// Window layout owned by the frame and the site list.
inline constexpr SettingKey kStateListViewStyle{nullptr, "State", "ListViewStyle", T::Int, 0};
inline constexpr SettingKey kStateColumnCount{nullptr, "State", "ColumnCount", T::Int, -1};
inline constexpr SettingKey kStateColumnWidth{nullptr, "State", "ColumnWidth-%03d", T::Int, 100};

// The main frame's layout: placement, the restore guard, the tool bar options
// and the bars' own state, the splitter between the tree and the right pane.
inline constexpr SettingKey kStateWindowPos{nullptr, "State", "WindowPos", T::String};
inline constexpr SettingKey kStateFailed{nullptr, "State", "Failed", T::Int, 1};
inline constexpr SettingKey kBarsSmallSize{nullptr, "State/ControlBar", "SmallSize", T::Int, 0};
inline constexpr SettingKey kBarsText{nullptr, "State/ControlBar", "Text", T::Int, 1};
inline constexpr SettingKey kBarsRebar{nullptr, "State/ControlBar", "Rebar", T::Int, 1};
// The window framework's own bar state (base64 of QMainWindow::saveState).
inline constexpr SettingKey kBarsToolBarState{nullptr, "State/ControlBar/ToolBar", "MainWindowState", T::String};
// The property bar's place below (or above) the right pane, or floating
// (base64 of the right pane's QMainWindow::saveState).
inline constexpr SettingKey kBarsPropertyBarState{nullptr, "State/ControlBar/ToolBar", "PropertyBarState", T::String};
inline constexpr SettingKey kSplitterRow{nullptr, "State", "Row", T::Int, -1};
inline constexpr SettingKey kSplitterCol{nullptr, "State", "Col", T::Int, -1};
inline constexpr SettingKey kSplitterRowInfo{nullptr, "State", "Row Info:%02d", T::String};
inline constexpr SettingKey kSplitterColInfo{nullptr, "State", "Col Info:%02d", T::String};

// The tzdata release whose newer data the window last offered to build the
// rules from (offered once per release).
inline constexpr SettingKey kStateTzdataOffered{nullptr, "State", "TzdataOffered", T::String};

} // namespace explorer::keys
