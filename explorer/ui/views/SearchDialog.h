// The search dialog: edits the criteria kept in the settings object, runs the
// site search walk from the current entry through both site files while the
// window stays responsive, and hands the entry found to the views (notice 8).
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class CMarivaneDoc;
class CSpinEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

class CSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSearchDialog(CMarivaneDoc* doc, QWidget* parent = nullptr);

    bool IsSearching() const { return m_searching; }
    int StartItem() const { return m_startItem; }
    // The item the last run found, -1 when none.
    int FoundItem() const { return m_found; }
    // The texts of the drop-down list, newest first.
    std::vector<std::string> HistoryTexts() const;

    // Controls, for the tests.
    QCheckBox* ByName() const { return m_byName; }
    QComboBox* TextBox() const { return m_text; }
    QRadioButton* Whole() const { return m_whole; }
    QRadioButton* Part() const { return m_part; }
    QCheckBox* ByHeight() const { return m_byHeight; }
    CSpinEdit* Height() const { return m_height; }
    QCheckBox* Near() const { return m_near; }
    CSpinEdit* NearValue() const { return m_nearValue; }
    QRadioButton* OrButton() const { return m_or; }
    QRadioButton* PreviousButton() const { return m_previous; }
    QPushButton* SearchButton() const { return m_search; }
    QPushButton* StopButton() const { return m_stop; }
    QPushButton* CloseButton() const { return m_close; }
    QProgressBar* Progress() const { return m_progress; }
    QGroupBox* ResultBox() const { return m_result; }
    QLabel* ResultLine(int line) const { return line == 0 ? m_line1 : m_line2; }

public Q_SLOTS:
    // Validates, stores the criteria and runs the walk to its end.
    void StartSearch();
    void StopSearch() { m_cancel = true; }
    // Stores the history and closes.
    void CloseDialog();
    void UpdateState();

protected:
    void reject() override;

private:
    void ShowStartItem();
    bool StartIsSite() const;
    bool ReadBounded(CSpinEdit* edit, int min, int max, int& value);

    CMarivaneDoc* m_doc;
    int m_startItem = -1;
    int m_found = -1;
    bool m_searching = false;
    bool m_cancel = false;

    QCheckBox *m_byName, *m_byHeight, *m_near;
    QComboBox* m_text;
    QRadioButton *m_whole, *m_part, *m_and, *m_or, *m_previous, *m_next;
    CSpinEdit *m_height, *m_nearValue;
    QLabel *m_heightUnit, *m_nearUnit, *m_line1, *m_line2;
    QGroupBox *m_result, *m_conditionBox, *m_directionBox;
    QProgressBar* m_progress;
    QPushButton *m_search, *m_stop, *m_close;
};
