/*
 * Carries out bus calls by passing them to the main window and the automation object, so that a
 * script takes the same paths as the user. ShowRecord sets the entry that the Notify commands then
 * work on. Those commands rebuild their submenu from that entry before they use it.
 */
#include "explorer/bus/BusCommands.h"

#include "explorer/bus/MarivaneAutomation.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/MainFrame.h"

#include <QAction>
#include <QMenu>

CBusCommands::CBusCommands(CMainFrame* frame, CMarivaneAutomation* automation)
    : QObject(automation), m_frame(frame), m_automation(automation)
{
}

bool CBusCommands::ShowRecord(int fileType, int record)
{
    CMarivaneDoc* doc = m_frame->Document();
    if ((fileType != 0 && fileType != 1) || record < 0 || !doc->File(fileType) || !doc->IsReady()) return false;
    const int item = doc->ReadRecordItem(fileType, record);
    if (item < 0) return false;
    // The document's current item is set before the window shows it and refreshes its actions.
    doc->m_iCurrentItem = item;
    m_frame->ShowRecord(true, item);
    m_frame->UpdateActions();
    return true;
}

bool CBusCommands::RunCommand(uint id)
{
    if (id == 1) {
        // Queued, so this call returns before the window starts to close; true means only that the
        // request was posted. File > Exit below works the same way.
        QMetaObject::invokeMethod(m_frame, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    if (id == 2) {
        QAction* exit = m_frame->Action(ID_APP_EXIT);
        if (!exit) return false;
        QMetaObject::invokeMethod(exit, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }
    // Ids from kNotifyExitBase up belong to submenu 1, lower ones to submenu 0.
    const int which = id >= CMarivaneAutomation::kNotifyExitBase ? 1 : 0;
    m_automation->BuildNotifyMenu(which, m_frame->PropertyBarRecord());
    return m_automation->RunNotifyCommand(id);
}

QStringList CBusCommands::NotifyMenuItems(int which)
{
    QStringList items;
    if (which != 0 && which != 1) return items;
    m_automation->BuildNotifyMenu(which, m_frame->PropertyBarRecord());
    for (QAction* a : m_frame->NotifyMenu(which)->actions()) {
        if (a->isSeparator()) continue;
        // An enabled, unchecked item called Foo becomes "10 Foo".
        items << QStringLiteral("%1%2 %3").arg(a->isEnabled() ? 1 : 0).arg(a->isChecked() ? 1 : 0).arg(a->text());
    }
    return items;
}

int CBusCommands::AnswersOutstanding() { return m_automation->AnswersOutstanding(); }
QString CBusCommands::WindowTitle() { return m_frame->windowTitle(); }
