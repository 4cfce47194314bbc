#include "explorer/bus/BusAttach.h"

#include "explorer/bus/BusCommands.h"
#include "explorer/bus/MarivaneAutomation.h"
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/MainFrame.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <cstring>

CMarivaneAutomation* AttachBus(CMainFrame& frame, CMarivaneApp& app, std::string& error)
{
    CMarivaneDoc* doc = frame.Document();
    auto* automation = new CMarivaneAutomation(doc, &frame, &frame);
    if (!automation->Attach(error)) {
        delete automation;
        return nullptr;
    }
    CMainFrame* f = &frame;
    automation->m_shownItem = [f] { return f->PropertyBarRecord(); };
    automation->m_endProgram = [] { QCoreApplication::exit(0); };
    QObject::connect(automation, &CMarivaneAutomation::stateChanged, f, &CMainFrame::UpdateActions,
                     Qt::QueuedConnection);

    // The two notify commands: enabled by a rebuild of their submenu from the
    // client list the automation object keeps (no bus call on this thread).
    frame.SetCommandHandler(
        ID_NOTIFY_ONLY, [automation] { automation->NotifyClients(0); },
        [automation, f] { return automation->BuildNotifyMenu(0, f->PropertyBarRecord()); });
    frame.SetCommandHandler(
        ID_NOTIFY_AND_EXIT, [automation] { automation->NotifyClientsAndClose(0); },
        [automation, f] { return automation->BuildNotifyMenu(1, f->PropertyBarRecord()); });
    for (int which : {0, 1}) {
        QMenu* menu = frame.NotifyMenu(which);
        menu->setEnabled(true);
        // Shown from the list at hand; the clients are asked again meanwhile
        // and an open menu is rebuilt when their answers change it.
        QObject::connect(menu, &QMenu::aboutToShow, automation, [automation, f, which] {
            automation->BuildNotifyMenu(which, f->PropertyBarRecord());
            automation->RefreshClientNames();
        });
    }
    if (auto* top = qobject_cast<QMenu*>(frame.NotifyMenu(0)->parent()))
        QObject::connect(top, &QMenu::aboutToShow, automation, [automation, f] {
            automation->BuildNotifyMenu(1, f->PropertyBarRecord());
            automation->BuildNotifyMenu(0, f->PropertyBarRecord());
            automation->RefreshClientNames();
        });
    QObject::connect(automation, &CMarivaneAutomation::clientsChanged, f, [automation, f] {
        for (int which : {0, 1})
            if (f->NotifyMenu(which)->isVisible()) automation->BuildNotifyMenu(which, f->PropertyBarRecord());
    });
    automation->RefreshClientNames();

    if (!app.IsInteractive()) {
        // File > Exit: the clients are told and the one that started this
        // program closes it.
        frame.SetCommandHandler(ID_APP_EXIT, [automation, f] {
            if (!automation->CancelByClients()) f->close();
        });
        // Closing the window: with clients connected the files are closed,
        // the clients are told and the window stays until they let it go.
        // After a fatal error the program ends whoever is connected.
        auto fatal = std::make_shared<bool>(false);
        QObject::connect(doc, &CMarivaneDoc::fatalError, automation, [fatal] { *fatal = true; });
        auto check = frame.m_closeCheck;
        frame.m_closeCheck = [check, automation, f, fatal] {
            if (check && !check() && !*fatal) return false;
            f->SaveLayout();
            if (automation->DestroyForClients() && !*fatal) return false;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            return true;
        };
        // Without the bus no client can ever reach or end this program: it
        // closes as if the user closed it.
        auto* busWatch = new QTimer(automation);
        QObject::connect(busWatch, &QTimer::timeout, automation, [busWatch, f] {
            if (QDBusConnection::sessionBus().isConnected()) return;
            busWatch->stop();
            f->close();
        });
        busWatch->start(2000);
    }

    const char* commands = std::getenv("MARIVANE_BUS_COMMANDS");
    if (commands && std::strcmp(commands, "1") == 0) {
        auto* driver = new CBusCommands(f, automation);
        QDBusConnection::sessionBus().registerObject(QStringLiteral("/Commands"), driver,
                                                     QDBusConnection::ExportAllSlots);
    }
    frame.UpdateActions();
    return automation;
}
