#include "explorer/ui/frame/SendMenu.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/MainFrame.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "send/SiteSender.h"
#include "send/SitePosition.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QStatusBar>

#include <ctime>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// Sends the property bar's site to target off the window's thread; the
// status bar says what runs and then what the target holds.
void Send(CMainFrame& frame, CMarivaneDoc* doc, const sitesend::Target& target)
{
    const int item = frame.PropertyBarRecord();
    const CSiteItem* it = doc->IsLiveItem(item) ? doc->GetItem(item) : nullptr;
    if (!it || it->m_Data.IsFolder()) {
        frame.statusBar()->showMessage(Text(IDS_SEND_NO_SITE), 5000);
        return;
    }
    const QString where = QString::fromStdString(sitesend::FormatTarget(target));
    frame.statusBar()->showMessage(Text(IDS_SEND_RUNNING).arg(where));
    auto* watcher = new QFutureWatcher<sitesend::SendResult>(&frame);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &frame, [&frame, watcher, where] {
        const sitesend::SendResult result = watcher->result();
        watcher->deleteLater();
        const QString message = QString::fromStdString(result.message);
        frame.statusBar()->showMessage(where + QStringLiteral(": ") + message.section(QLatin1Char('\n'), 0, 0), 15000);
        if (result.status != sitesend::SendStatus::Done)
            platform::MessageBox((where + QStringLiteral("\n\n") + message).toStdString(),
                                 result.status == sitesend::SendStatus::Slaved ? platform::Icon::Information
                                                                               : platform::Icon::Exclamation,
                                 platform::Buttons::Ok);
    });
    watcher->setFuture(sitesend::SendSiteAsync(target, sitesend::FromLocationData(it->m_Data, std::time(nullptr)), {}));
}

} // namespace

void AttachSendMenu(CMainFrame& frame, CMarivaneDoc* doc)
{
    auto* top = qobject_cast<QMenu*>(frame.NotifyMenu(0)->parent());
    if (!top) return;
    top->addSeparator();
    QMenu* menu = top->addMenu(Text(IDS_SEND_MENU));
    // The targets are read when the menu opens: marivane-cli may have changed them.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&frame, doc, menu] {
        menu->clear();
        const std::vector<sitesend::Target> targets = sitesend::LoadTargets();
        if (targets.empty()) {
            menu->addAction(Text(IDS_SEND_NO_TARGETS))->setEnabled(false);
            return;
        }
        const int item = frame.PropertyBarRecord();
        const bool site = doc->IsLiveItem(item) && !doc->GetItem(item)->m_Data.IsFolder();
        for (const sitesend::Target& target : targets) {
            const QString address = QString::fromStdString(sitesend::FormatTarget(target));
            QAction* action = menu->addAction(target.name.empty() ? address
                                                                  : QString::fromStdString(target.name) +
                                                                        QStringLiteral("\t") + address);
            action->setEnabled(site);
            action->setStatusTip(Text(IDS_SEND_PROMPT).arg(address));
            QObject::connect(action, &QAction::triggered, &frame, [&frame, doc, target] { Send(frame, doc, target); });
        }
    });
}
