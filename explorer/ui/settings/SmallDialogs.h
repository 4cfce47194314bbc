// The tip of the day, the about box and the help menu's shortcuts to the
// home page, the author's mail and the internet call.
#pragma once

#include "common/TipFile.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CStartupTipDialog : public QDialog {
    Q_OBJECT
public:
    // path: the tips file; empty: the tips of the user's language in the
    // program's data folder (tips.en.txt for English, tips.txt otherwise).
    explicit CStartupTipDialog(QWidget* parent = nullptr, const std::string& path = {});
    ~CStartupTipDialog() override;
    static std::string DefaultTipsPath();

    QString TipText() const { return m_tip; }
    QCheckBox* StartupBox() const { return m_startup; }
    QPushButton* NextButton() const { return m_next; }
    void ShowNextTip();
    // The close button: keeps the start option.
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CTipFile> m_file;
    QString m_tip;
    QCheckBox* m_startup;
    QPushButton* m_next;
    QWidget* m_tipArea;
    QFont m_headingFont;
    QFont m_tipFont;
};

class CVersionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CVersionDialog(QWidget* parent = nullptr);
    QString VersionText() const;
    QString SystemText() const;
    // The system information, lines ended by "\r\n" (see the sections below).
    static QString BuildSystemText(QString* versionText = nullptr);
    // Module paths of the converters for a direction (1 import, 2 export), each once, in the order met.
    static std::vector<std::string> ConverterModules(unsigned capability);
    static QString FreeMemoryText();
    static QString FreeDiskText(const std::string& folder);
    void CopyToClipboard();

private:
    QLineEdit* m_version;
    QPlainTextEdit* m_system;
};

// The help menu's three shortcuts: the address in the program's shortcut
// file, opened with the desktop's program for it (never through a shell).
namespace helpshortcuts {

enum Shortcut { kHomePage = 0, kMail = 1, kCall = 2 };
// "Nightfold.URL", "Mail.URL", "NetMeeting.URL".
const char* FileName(Shortcut shortcut);
// The address a shortcut file holds (its "URL=" line); invalid when the file
// is missing or names a kind of address the program does not open.
QUrl ReadShortcut(const std::string& path);
// Opens the shortcut of the program's data folder; the failure message when it cannot.
bool Open(Shortcut shortcut, const std::function<bool(const QUrl&)>& opener = {});

} // namespace helpshortcuts
