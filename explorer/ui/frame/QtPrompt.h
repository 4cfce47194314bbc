// The explorer's prompt: message boxes and file dialogs of the libraries shown
// as Qt dialogs over the main window. Calls from other threads are carried to
// the user-interface thread, which runs them while the caller waits.
#pragma once

#include "platform/Prompt.h"

#include <QPointer>
#include <QWidget>

class CQtPrompt : public platform::Prompt {
public:
    platform::Answer Message(const std::string& text, platform::Icon icon, platform::Buttons buttons,
                             const std::string& caption) override;
    bool SavePath(const platform::FileDialogRequest& request, std::string& chosen) override;
    bool OpenPath(const platform::FileDialogRequest& request, std::string& chosen) override;
    void Beep() override;

    // The window the dialogs belong to (none: top level).
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // Installs this prompt for the process and the forwarder that brings calls
    // from other threads onto the thread of the running QApplication.
    void Install();
    // Removes it again (the default prompt answers from then on).
    static void Uninstall();

    // "Text (*.obs) |*.obs||" into Qt's "Text (*.obs)" filter list.
    static QString QtFilter(const std::string& filter);

private:
    QPointer<QWidget> m_owner;
};
