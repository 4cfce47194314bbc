// The file-kind chooser the document's file commands ask: the standard file,
// the favourites file or (for new and save) both.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QListWidget;

class CFileKindDialog : public QDialog {
    Q_OBJECT
public:
    // operation: CMarivaneDoc::ChooserOperation.
    explicit CFileKindDialog(int operation, QWidget* parent = nullptr);
    // CMarivaneDoc::FileKind: 0 none, 1 standard, 2 favourites, 3 both.
    int Kind() const { return m_kind; }
    QListWidget* List() const { return m_list; }

    // Runs the dialog; the kind chosen, 0 when cancelled.
    static int Choose(int operation, QWidget* parent);

private:
    QListWidget* m_list;
    QDialogButtonBox* m_buttons;
    int m_kind = 0;
};
