// The dockable bar in which the user reads and edits the entry the tree or
// the list selected: its two names and, on three pages, the site's position,
// elevation, time difference and daylight-saving rule, its hyperlink and the
// Tarvo display option. Edits stay in the bar until confirmed or taken back;
// a confirmed edit goes back through the document.
#pragma once

#include <QDockWidget>
#include <QElapsedTimer>

#include <utility>
#include <vector>

class CMarivaneDoc;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// An integer edit with up/down buttons whose range may be narrower than what
// the field accepts by typing; held buttons speed up (by default steps of 5
// after 6 seconds).
class CSpinEdit : public QWidget {
    Q_OBJECT
public:
    // (milliseconds held, step from then on), in rising order.
    using Accelerations = std::vector<std::pair<int, int>>;
    CSpinEdit(int spinMin, int spinMax, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void SetValue(int value);
    void Step(int direction);
    void SetAccelerations(Accelerations steps) { m_steps = std::move(steps); }
    // The step after a button has been held for heldMs.
    static int StepFor(qint64 heldMs, const Accelerations& steps);

Q_SIGNALS:
    void edited();

protected:
    // The arrow keys in the field step as the buttons do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    int m_min, m_max;
    QElapsedTimer m_held;
    Accelerations m_steps{{6000, 5}};
};

class CPropertyBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kNoRecord = -1;
    static constexpr int kSeveralRecords = -2;
    // Fields of the site page in the order they are checked.
    enum Field { kLonD, kLonM, kLonS, kLatD, kLatM, kLatS, kTdH, kTdM, kHeight, kFieldCount };

    explicit CPropertyBar(CMarivaneDoc* doc, QWidget* parent = nullptr);

    int Shown() const { return m_shown; }
    bool IsModified() const { return m_modified; }

    // Controls, for the frame and the tests.
    QLineEdit* Name1() const { return m_name1; }
    QLineEdit* Name2() const { return m_name2; }
    QTabWidget* Tabs() const { return m_tabs; }
    CSpinEdit* FieldEdit(Field f) const { return m_fields[f]; }
    QRadioButton* East() const { return m_east; }
    QRadioButton* West() const { return m_west; }
    QRadioButton* North() const { return m_north; }
    QRadioButton* South() const { return m_south; }
    QComboBox* DstList() const { return m_dst; }
    QLineEdit* Url() const { return m_url; }
    QPushButton* BrowseButton() const { return m_browse; }
    QRadioButton* PoleNorth() const { return m_poleNorth; }
    QRadioButton* PoleSouth() const { return m_poleSouth; }
    QPushButton* TextCopyButton() const { return m_textCopy; }
    QPushButton* UndoButton() const { return m_undo; }
    QPushButton* ConfirmButton() const { return m_confirm; }
    QToolButton* NotifyExitButton() const { return m_notifyExit; }
    QToolButton* NotifyButton() const { return m_notify; }
    QPushButton* ExitButton() const { return m_exit; }
    // The send button: hidden until the window gives it its menu.
    QToolButton* SendButton() const { return m_send; }

    // The Notify submenus (the frame owns them) and what enables them.
    void SetNotifyMenus(QMenu* notifyAndExit, QMenu* notifyOnly);
    void SetNotifyState(bool clientsConnected, bool startedByClient);
    // The two Notify buttons as the frame's Notify commands are enabled (they
    // know the clients and the shown site).
    void SetNotifyEnabled(bool notify, bool notifyAndExit);
    // The menu of the send targets, with the button's text and tooltip; the
    // button is enabled while a site is shown.
    void SetSendMenu(QMenu* menu, const QString& text, const QString& toolTip);

public Q_SLOTS:
    // An item, kNoRecord or kSeveralRecords; unconfirmed edits are dropped.
    void ShowRecord(int handle);
    // Checks and writes the edits; false (bar unchanged, focus in the field
    // at fault) when a value is refused.
    bool Confirm();
    void TakeBack();
    void TextCopy();
    void Browse();
    // Re-reads the rules table into the drop-down list.
    void ReloadRules();

    // The control whose mnemonic is key (Alt+letter) among the bar's shown
    // and enabled labels and buttons; nullptr when none.
    QWidget* MnemonicTarget(const QKeySequence& key) const;

Q_SIGNALS:
    void exitRequested();

protected:
    // While the focus is in the bar, its own mnemonics come before the menu
    // bar's (Alt+F confirms, as in a dialog, instead of opening the menu).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnNotice(int code, int item);
    QWidget* BuildSitePage();
    QWidget* BuildLinkPage();
    QWidget* BuildTarvoPage();
    void SetModified();
    void UpdateButtons();
    bool ReadField(Field f, int& value);
    bool CheckName(QLineEdit* edit, std::string& bytes);

    CMarivaneDoc* m_doc;
    int m_shown = kNoRecord;
    bool m_modified = false;
    bool m_showing = false;
    bool m_namesEditable = false;
    bool m_site = false;
    bool m_clients = false, m_byClient = false;
    // The texts as shown: a field the user left alone keeps the record's own
    // bytes, even those the display could not convert.
    QString m_shownName1, m_shownName2, m_shownUrl;

    QLineEdit* m_name1;
    QLineEdit* m_name2;
    QTabWidget* m_tabs;
    QWidget* m_pages[3]{};
    CSpinEdit* m_fields[kFieldCount]{};
    QRadioButton *m_east, *m_west, *m_north, *m_south;
    QButtonGroup *m_lonGroup, *m_latGroup, *m_poleGroup;
    QComboBox* m_dst;
    QLineEdit* m_url;
    QPushButton* m_browse;
    QRadioButton *m_poleNorth, *m_poleSouth;
    QPushButton *m_textCopy, *m_undo, *m_confirm, *m_exit;
    QToolButton *m_notifyExit, *m_notify;
    QToolButton* m_send = nullptr;
    int m_notifyEnabled = -1; // bit 0 notify, bit 1 notify and exit; -1: from SetNotifyState
};
