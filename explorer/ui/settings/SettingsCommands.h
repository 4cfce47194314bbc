// Hooks the settings sheet, the colour and font dialogs, the tip of the day,
// the about box and the help shortcuts into the frame's command table.
#pragma once

class CMainFrame;
class CMapView;
class CMarivaneDoc;

// map: the map view whose tiles the contour page releases (may be null).
void AttachSettings(CMainFrame& frame, CMarivaneDoc* doc, CMapView* map);
// Shows the settings sheet on page (0 general ... 3 send targets).
void OpenSettingsSheet(CMainFrame& frame, CMarivaneDoc* doc, CMapView* map, int page);
