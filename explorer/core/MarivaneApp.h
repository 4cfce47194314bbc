// The explorer program's start-up and shutdown: the order of the start, the
// user's start and the start for a client, the fatal-error exit, and what the
// closing of the main window asks. The window itself is added by the user
// interface through the hooks below; without them the program runs headless.
#pragma once

#include "explorer/core/MarivaneDoc.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class CMarivaneApp : public QObject {
    Q_OBJECT
public:
    explicit CMarivaneApp(QObject* parent = nullptr);
    ~CMarivaneApp() override;

    // The start: false when it ended (a step failed or the user cancelled);
    // the program then ends without a window.
    bool InitInstance(const QStringList& arguments);
    // Releases what the start set up; the program's exit code.
    int ExitInstance();

    // Shutdown steps for a request to close the main window: the document
    // saves or closes both files, then the clipboard question. True when the
    // window may close.
    bool OnCloseMainWindow();
    // A fatal file (or memory) error: the message, then the normal shutdown.
    void FatalError(bool memory);

    CMarivaneDoc* Document() const { return m_doc.get(); }
    bool IsInteractive() const { return m_bInteractive; }
    bool IsShellOpen() const { return m_bShellOpen; }
    const std::string& ShellFile() const { return m_strShellFile; }
    const std::string& DstDataFile() const { return m_strDstFile; }

    // The event source is created once as a test of the installation.
    static bool CreateEventSourceForTest();

    // Hooks of the user interface: showing the main window after a user's
    // start, and ending the program (the default asks the event loop to quit).
    std::function<void()> m_showMainWindow;
    std::function<void()> m_postExit;
    // The window's file-kind chooser, handed to the document when it is made.
    std::function<int(int operation)> m_chooseFileKind;

private:
    bool m_bInteractive = true;
    bool m_bShellOpen = false;
    std::string m_strShellFile;
    std::string m_strDstFile;
    bool m_bRulesLoaded = false;
    std::unique_ptr<CMarivaneDoc> m_doc;
};
