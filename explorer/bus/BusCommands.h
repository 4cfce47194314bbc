// The window's Notify and close commands driven over the bus, for scripts
// and end-to-end tests (exported only with MARIVANE_BUS_COMMANDS=1, because
// they act for the user at the keyboard).
#pragma once

#include <QObject>
#include <QStringList>

class CMainFrame;
class CMarivaneAutomation;

class CBusCommands : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Marivane.Commands")
public:
    CBusCommands(CMainFrame* frame, CMarivaneAutomation* automation);

public Q_SLOTS:
    // Shows a record of the standard (0) or favourites (1) file as the
    // window's current entry; false when there is no such entry.
    bool ShowRecord(int fileType, int record);
    // 33000-33099: a Notify submenu item; 1: close the window; 2: File > Exit.
    bool RunCommand(uint id);
    // The items of submenu which as "<enabled 0|1><checked 0|1> text".
    QStringList NotifyMenuItems(int which);
    int AnswersOutstanding();
    QString WindowTitle();

private:
    CMainFrame* m_frame;
    CMarivaneAutomation* m_automation;
};
