#include "explorer/ui/frame/ExplorerViews.h"

#include "explorer/core/HelpPages.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableViews.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/SearchDialog.h"
#include "explorer/ui/views/SiteListModel.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QUrl>

#include <string>

namespace {

// Opens a help page ("windows#tree") in the desktop's browser. xdg-open
// is run (no shell) and watched, so that a desktop without a browser says
// so in a message with the page's path instead of only on stderr.
void OpenHelp(const std::string& page)
{
    const std::string path = HelpPagePath(page);
    const auto hash = path.find('#');
    const QString file = QString::fromStdString(path.substr(0, hash));
    QUrl url = QUrl::fromLocalFile(file);
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(path.substr(hash + 1)));
    auto failed = [file] {
        const QString text = QString::fromStdString(platform::LoadString(IDS_HELP_PAGE_FAILED)).arg(file);
        platform::MessageBox(text.toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
    };
    // Not owned by a window: a browser that xdg-open waits for may outlive
    // the program, and closing the program must not kill it.
    auto* opener = new QProcess;
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        failed();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status != QProcess::NormalExit || code != 0) failed();
    });
    opener->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

// The help section of the window part that has the focus.
std::string HelpSectionFor(const QWidget* focus)
{
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const CLeftView*>(w)) return "windows#tree";
        if (qobject_cast<const CMarivaneView*>(w)) return "windows#list";
        if (qobject_cast<const CPropertyBar*>(w)) return "windows#property";
    }
    return "index";
}

} // namespace

void AttachViews(CMainFrame& frame, CMarivaneDoc* doc)
{
    frame.SetCommandHandler(ID_HELP_CONTENTS, [] { OpenHelp("index"); });
    frame.SetCommandHandler(ID_HELP_F1, [] { OpenHelp(HelpSectionFor(QApplication::focusWidget())); });
    RegisterViewStrings();
    auto* list = new CMarivaneView(doc);
    frame.SetListWidget(list);
    auto* bar = new CPropertyBar(doc);
    frame.SetPropertyBar(bar);
    QObject::connect(list, &CMarivaneView::showRecord, &frame, [&frame](int item) { frame.ShowRecord(true, item); });
    QObject::connect(&frame, &CMainFrame::propertyRecordChanged, bar, &CPropertyBar::ShowRecord);
    QObject::connect(&frame, &CMainFrame::listStyleChanged, list, &CMarivaneView::SetStyle);
    // The bar's own buttons: Exit is the File menu's, the two Notify buttons
    // open the frame's Notify submenus and follow those commands' states.
    QObject::connect(bar, &CPropertyBar::exitRequested, &frame, [&frame] {
        if (QAction* exit = frame.Action(ID_APP_EXIT)) exit->trigger();
    });
    bar->SetNotifyMenus(frame.NotifyMenu(1), frame.NotifyMenu(0));
    auto notifyState = [&frame, bar] {
        QAction* only = frame.Action(ID_NOTIFY_ONLY);
        QAction* andExit = frame.Action(ID_NOTIFY_AND_EXIT);
        bar->SetNotifyEnabled(only && only->isEnabled(), andExit && andExit->isEnabled());
    };
    for (unsigned id : {unsigned(ID_NOTIFY_ONLY), unsigned(ID_NOTIFY_AND_EXIT)})
        if (QAction* action = frame.Action(id)) QObject::connect(action, &QAction::changed, bar, notifyState);
    notifyState();
    // The list is the active view while it has the focus or shows its menu.
    QObject::connect(list, &CMarivaneView::activated, &frame, [&frame, list] {
        frame.SetActiveView(list);
        frame.UpdateActions();
    });
    list->SetContextMenu(frame.ListContextMenu());
    frame.SetCommandHandler(
        ID_EDIT_SEARCH,
        [doc, &frame] {
            CSearchDialog dialog(doc, &frame);
            dialog.exec();
        },
        [doc] { return doc->IsReady(); });
    const unsigned sorts[] = {ID_SORT_NAME1, ID_SORT_NAME2, ID_SORT_LONGITUDE, ID_SORT_LATITUDE,
                              ID_SORT_ELEVATION, ID_SORT_TIME_DIFFERENCE, ID_SORT_DST, ID_SORT_REGISTRATION};
    for (int kind = 0; kind < 8; ++kind)
        frame.SetCommandHandler(sorts[kind], [list, kind] { list->SortBy(kind); }, [doc] { return doc->IsReady(); });
    // The view bar's sort button names the order the list is in.
    QObject::connect(list->Model(), &SiteListModel::sortKindChanged, &frame, [&frame, sorts](int kind) {
        if (kind >= 0 && kind < 8) frame.ShowSortOrder(sorts[kind]);
    });
    auto listShown = [&frame, doc] { return doc->IsReady() && frame.RightPaneMode() != 5; };
    frame.SetCommandHandler(
        ID_VIEW_AUTO_ARRANGE, [list] { list->SetAutoArrange(!list->AutoArrange()); }, listShown,
        [list] { return list->AutoArrange(); });
    frame.SetCommandHandler(
        ID_VIEW_LINE_UP, [list] { list->LineUp(); },
        [listShown, list] { return listShown() && list->IconStyle(); });
    // The tree chose its folder while the frame was built, before the list listened.
    list->ShowFolder(doc->m_iCurrentFolder);
    frame.ShowSortOrder(sorts[list->Model()->SortKind()]);
}

