// The settings sheet's page of the send targets: the INDI devices, KStars and
// Stellarium that the window sends the selected site to, kept in the same
// settings as marivane-cli targets. The page edits a copy of the list; apply
// or OK stores it. "Test" connects to a target and says what it holds now,
// writing nothing.
#pragma once

#include "explorer/ui/settings/PropertySheetSetting.h"
#include "send/SendTarget.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Adding or changing one target: kind, address and name.
class CSendTargetDialog : public QDialog {
    Q_OBJECT
public:
    // otherNames: the names of the other targets (a name is used once).
    CSendTargetDialog(const sitesend::Target* target, std::vector<std::string> otherNames, QWidget* parent = nullptr);
    const sitesend::Target& Result() const { return m_result; }
    QComboBox* KindList() const { return m_kind; }
    QLineEdit* AddressField() const { return m_address; }
    QLineEdit* NameField() const { return m_name; }
    QLabel* NoteLabel() const { return m_note; }
    // The address field's text as a target; false and why (the user's words) when it is none.
    bool ReadTarget(sitesend::Target& target, std::string& why) const;
    void accept() override;

private:
    void UpdateHint();

    std::vector<std::string> m_otherNames;
    sitesend::Target m_result;
    QComboBox* m_kind;
    QLineEdit* m_address;
    QLineEdit* m_name;
    QLabel* m_hint;
    QLabel* m_note;
};

class CPropertyPageSendTargets : public CPropertyPageExt {
    Q_OBJECT
public:
    CPropertyPageSendTargets(CPropertySheetSetting* sheet, CMarivaneDoc* doc);
    ~CPropertyPageSendTargets() override;
    void OnApply() override;

    QTreeWidget* List() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* TestButton() const { return m_test; }
    const std::vector<sitesend::Target>& Targets() const { return m_targets; }
    // The text of the last test's answer (also shown in a message box).
    QString LastTestMessage() const { return m_lastTest; }
    bool IsTesting() const { return m_testing; }

    void Add();
    void Edit();
    void Remove();
    void Test();

Q_SIGNALS:
    void testFinished();

private:
    void Fill(int select);
    void UpdateButtons();
    int Current() const;
    std::vector<std::string> NamesBut(int index) const;

    std::vector<sitesend::Target> m_targets;
    QTreeWidget* m_list;
    QPushButton *m_add, *m_edit, *m_remove, *m_test;
    QLabel* m_status;
    QString m_lastTest;
    bool m_testing = false;
};

// The kind's name as the window shows it ("INDI 装置", "KStars", "Stellarium").
QString SendTargetKindName(sitesend::Peer kind);
// The address part of a target as the dialog takes it (its text form without the kind).
QString SendTargetAddress(const sitesend::Target& target);
