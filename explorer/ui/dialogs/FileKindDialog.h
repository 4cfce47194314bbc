// The file-kind chooser that the document's file commands ask: which of the
// two site files (or both) a new, open, save or save-as command is about.
#pragma once

#include <QDialog>

class QListWidget;
class QDialogButtonBox;

class CFileKindDialog : public QDialog {
    Q_OBJECT
public:
    // operation: 0 new, 1 open, 2 save, 3 save as.
    explicit CFileKindDialog(int operation, QWidget* parent = nullptr);
    // 1 standard, 2 favourites, 3 both, 0 none.
    int ChosenKind() const { return m_iKind; }

    // Shows the chooser modally: the chosen kind, or 0 when cancelled.
    static int Choose(int operation, QWidget* parent = nullptr);

private:
    QListWidget* m_list;
    QDialogButtonBox* m_buttons;
    int m_iKind = 0;
};
