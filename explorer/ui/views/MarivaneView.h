// The right pane while a folder is current: the entries of the current folder
// in one of four styles (large icons, small icons, list, details) over one
// SiteListModel and one selection. The frame hosts it and connects its
// signals; the view talks only to the document.
#pragma once

#include "explorer/ui/frame/EditTarget.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class CMarivaneDoc;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QMenu;
class QMimeData;
class QStackedWidget;
class QTreeView;
class SiteListModel;

class CMarivaneView : public QWidget, public IEditTarget {
    Q_OBJECT
public:
    enum ViewStyle { kLargeIcons = 0, kSmallIcons = 1, kList = 2, kDetails = 3 };
    // The record handles the view reports: none or several selected.
    static constexpr int kNoRecord = -1;
    static constexpr int kSeveralRecords = -2;

    explicit CMarivaneView(CMarivaneDoc* doc, QWidget* parent = nullptr);
    // Stores the column widths.
    ~CMarivaneView() override;

    SiteListModel* Model() const { return m_model; }
    QItemSelectionModel* SelectionModel() const { return m_selection; }
    int Style() const { return m_style; }
    // The widget of the current style (a QListView, or the QTreeView in details).
    QAbstractItemView* ActiveView() const;
    QTreeView* DetailsView() const { return m_details; }

    // The selected items in list order.
    std::vector<int> SelectedItems() const;
    // -1 none, -2 several, else the one selected item.
    int SelectedRecord() const;

    // Column widths through the "State" settings.
    void LoadColumnWidths();
    void SaveColumnWidths() const;
    // Width of column i before any stored value: a multiple of the width of "T".
    int InitialColumnWidth(int column) const;

    // Edit commands while the list is the active view, and their enable rules.
    bool CanRename() const override;
    bool CanCopy() const override; // also cut and delete: at least one item selected
    bool CanCut() const override { return CanCopy(); }
    bool CanDelete() const override { return CanCopy(); }
    bool CanPaste() const override;
    bool CanSelectAll() const override;
    void Rename() override { RenameSelected(); }
    void Cut() override { OnEditCut(); }
    void Copy() override { OnEditCopy(); }
    void Paste() override { OnEditPaste(); }
    void Delete() override;
    void SelectAll() override;
    bool ShowsFolder(int folder) const override;
    void EditNewEntry(int item) override;
    bool OnEditCopy();
    bool OnEditCut();
    // Deletes the selected entries (no question: cut and a moving drag).
    void OnEditDelete();
    bool OnEditPaste();
    // The question the delete command asks; the default shows a message box.
    std::function<bool(const std::vector<int>& items)> m_confirmDelete;

    // Drag and drop, called by the list's two widgets.
    void StartDrag(QAbstractItemView* view, const QPoint& pressPos);
    // The effect a drop at pos would have (Qt::IgnoreAction: no drop).
    Qt::DropAction DropActionAt(QAbstractItemView* view, const QMimeData* data, const QPoint& pos,
                                Qt::KeyboardModifiers keys) const;
    // Inserts the dropped entries; the effect, or Qt::IgnoreAction.
    Qt::DropAction Drop(QAbstractItemView* view, const QMimeData* data, const QPoint& pos, Qt::KeyboardModifiers keys);
    // After a drag with the right button: the choice of the drop menu at a
    // global point (copy, move, or Qt::IgnoreAction to cancel). The default
    // shows the menu; tests replace it.
    std::function<Qt::DropAction(const QPoint& globalPos)> m_chooseDropAction;
    // Whether the drag over the list was started with the right button.
    void SetRightButtonDrag(bool right) { m_rightDrag = right; }

    // The folder a drop at pos goes into, -1 for none.
    int DropFolderAt(QAbstractItemView* view, const QPoint& pos) const;

    // The full context menu; the frame owns it.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Icon placement in the two icon styles: auto-arrange keeps the icons in
    // the grid's order (they cannot be moved by hand); line-up puts icons
    // moved by hand back on the grid.
    bool AutoArrange() const { return m_autoArrange; }
    void SetAutoArrange(bool on);
    void LineUp();
    bool IconStyle() const { return m_style == kLargeIcons || m_style == kSmallIcons; }

public Q_SLOTS:
    void SetStyle(int style);
    // Sorts by a kind (0-6 a column, 7 file order).
    void SortBy(int kind);
    // Shows the document's current folder again.
    void Refresh();
    // Makes folder the document's current folder and shows it.
    void ShowFolder(int folder);
    // Adds an entry of the shown folder at the end, optionally editing its name.
    void AddRecordItem(int item, bool startEditing);
    // Starts editing the first selected item's name (one item selected).
    void RenameSelected();
    void SelectItem(int item);

Q_SIGNALS:
    // What the property bar should show: an item, kNoRecord or kSeveralRecords.
    void showRecord(int handle);
    // The list became the frame's active view (focus or selection).
    void activated();
    // An item was double-clicked: the document made it current (notice 8 sent).
    void itemOpened(int item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectionChanged();
    void OnDoubleClicked(const QModelIndex& index);
    void ShowContextMenu(QWidget* view, const QPoint& pos);
    // Details: each column as wide as its heading and the values in sight,
    // until the user sizes one (those widths are kept from then on).
    void FitColumns();

    CMarivaneDoc* m_doc;
    SiteListModel* m_model;
    QItemSelectionModel* m_selection;
    QStackedWidget* m_stack;
    QListView* m_list;
    QTreeView* m_details;
    int m_style = kLargeIcons;
    bool m_autoArrange = false;
    bool m_columnsByUser = false;
    bool m_sizingColumns = false;
    QMenu* m_contextMenu = nullptr;
    std::vector<int> m_dragItems; // the entries of this list's own drag
    bool m_rightDrag = false;
};
