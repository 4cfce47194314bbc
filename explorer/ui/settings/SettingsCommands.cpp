/*
 * Fills the frame's command table with handlers that each build their dialog or sheet on the stack
 * and run it modally, so the window is gone when the command returns. The handlers keep the frame
 * by reference and the document as a plain pointer, so both must outlive the table's use. The map
 * view is held through a QPointer instead.
 */
#include "explorer/ui/settings/SettingsCommands.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableMap.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/settings/ColorSettingDialog.h"
#include "explorer/ui/settings/FontSettingDialog.h"
#include "explorer/ui/settings/PropertySheetSetting.h"
#include "explorer/ui/settings/SmallDialogs.h"

#include <QPointer>

void OpenSettingsSheet(CMainFrame& frame, CMarivaneDoc* doc, CMapView* map, int page)
{
    // QPointer turns null when the view is destroyed, so the release below then does nothing
    // instead of calling through a dead pointer.
    QPointer<CMapView> view(map);
    CPropertySheetSetting sheet(page, doc, &frame);
    sheet.m_releaseTiles = [view] {
        if (view) view->ReleaseTiles();
    };
    sheet.exec();
}

void AttachSettings(CMainFrame& frame, CMarivaneDoc* doc, CMapView* map)
{
    RegisterMapStrings();
    QPointer<CMapView> view(map);
    frame.SetCommandHandler(
        ID_SETTINGS,
        [&frame, doc, view] { OpenSettingsSheet(frame, doc, view, 0); },
        [doc] { return doc->IsReady(); });
    frame.SetCommandHandler(ID_COLOR_SETTINGS, [&frame, doc] {
        CColorSettingDialog dialog(&frame, doc, 0);
        dialog.exec();
    });
    frame.SetCommandHandler(ID_FONT_SETTINGS, [&frame, doc] {
        CFontSettingDialog dialog(&frame, doc, 0);
        dialog.exec();
    });
    auto showTip = [&frame] {
        CStartupTipDialog dialog(&frame);
        dialog.exec();
    };
    // One callable serves both the menu command and the frame's own hook.
    frame.SetCommandHandler(ID_HELP_TIP, showTip);
    frame.m_showTipOfTheDay = showTip;
    frame.SetCommandHandler(ID_APP_ABOUT, [&frame] {
        CVersionDialog dialog(&frame);
        dialog.exec();
    });
    frame.SetCommandHandler(ID_HELP_HOME_PAGE, [] { helpshortcuts::Open(helpshortcuts::kHomePage); });
    frame.SetCommandHandler(ID_HELP_MAIL, [] { helpshortcuts::Open(helpshortcuts::kMail); });
    frame.SetCommandHandler(ID_HELP_CALL, [] { helpshortcuts::Open(helpshortcuts::kCall); });
}
