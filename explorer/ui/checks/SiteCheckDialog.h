// The site check of the Edit menu: checks every site of the chosen entries
// (folders with everything below them) against the zone at its position, the
// elevation tiles, the sea and the longitude's sign, with progress for a long
// run, and lists what it found. The user selects a finding's site in the
// views and applies the ticked fixes through the document, as any edit.
#pragma once

#include "explorer/checks/SiteChecks.h"

#include <QDialog>

#include <vector>

class CMarivaneDoc;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSiteCheckDialog : public QDialog {
    Q_OBJECT
public:
    CSiteCheckDialog(CMarivaneDoc* doc, std::vector<int> entries, QWidget* parent = nullptr);

    // Reads the entries and checks their sites; the progress dialog shows
    // when this takes a while. False when the user stopped it (what was
    // found so far is listed).
    bool Run();

    struct Row {
        int item = -1;
        sitecheck::Finding finding;
        bool applied = false;
    };
    const std::vector<Row>& Rows() const { return m_rows; }
    int SitesChecked() const { return m_sites; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* ShowButton() const { return m_show; }
    QLabel* Summary() const { return m_summary; }

    // Writes the ticked fixes through the document; the number written.
    int ApplyChecked();
    // Selects the current finding's site in the views.
    void ShowSelected();
    // The files were opened again since the check: the findings name
    // entries that are gone, and the dialog closes.
    bool IsStale() const { return m_stale; }

private:
    void Check(int item, const QString& path, const sitecheck::Context& context);
    void AddRow(const Row& row, const QString& path, const CLocationData& site);
    QString Detail(const sitecheck::Finding& f, const CLocationData& site) const;
    QString Fix(const sitecheck::Finding& f) const;
    void UpdateButtons();

    CMarivaneDoc* m_doc;
    std::vector<int> m_entries;
    std::vector<Row> m_rows;
    int m_sites = 0;
    bool m_running = false;
    bool m_stale = false;
    QTreeWidget* m_list;
    QLabel* m_summary;
    QLabel* m_notes;
    QPushButton* m_apply;
    QPushButton* m_show;
};
