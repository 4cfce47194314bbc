// The folder tree: the left pane of the main frame. It shows both site files,
// makes the selected entry the document's current one, and carries out the
// edit commands on the current entry or on the one right-clicked.
#pragma once

#include "explorer/ui/frame/EditTarget.h"
#include "explorer/ui/frame/SiteTreeModel.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>

class CMarivaneDoc;
#include <QMenu>

class CLeftView : public QTreeView, public IEditTarget {
    Q_OBJECT
public:
    explicit CLeftView(CMarivaneDoc* doc, QWidget* parent = nullptr);

    SiteTreeModel* Model() const { return m_model; }
    CMarivaneDoc* Document() const { return m_doc; }
    // The entry the edit commands work on: the right-clicked one while its
    // context menu runs, else the current one.
    int TargetItem() const;
    int CurrentItem() const;
    void SelectItem(int item);
    // Opens the folders down to the entry item names (read by another view
    // or a search, perhaps not yet shown here); false when it cannot be found.
    bool RevealItem(int item);

    // The short context menu, built by the frame from its command table.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }
    // Shows the context menu for item at a global position (also what a
    // right-click does); the command chosen runs on item.
    void ShowContextMenu(int item, const QPoint& globalPos);

    // --- the edit commands while the tree is the active view ---
    bool CanRename() const override { return CanEditTarget(); }
    bool CanCut() const override { return CanEditTarget(); }
    bool CanCopy() const override { return CanEditTarget(); }
    bool CanPaste() const override;
    bool CanDelete() const override { return CanEditTarget(); }
    void Rename() override { OnRename(); }
    void Cut() override { OnCut(); }
    void Copy() override { OnCopy(); }
    void Paste() override { OnPaste(); }
    void Delete() override { OnDelete(); }

    // The record a new entry command works at: the right-clicked one while
    // the context menu runs, else -1 (the document's current folder).
    int ContextTarget() const { return m_contextTarget ? m_contextItem : -1; }
    // Shows a new entry of the tree and starts editing its name.
    void EditNewEntry(int item) override;

    // --- commands ---
    bool CanUpFolder() const;
    bool CanEditTarget() const; // cut, copy, delete, rename
    bool CanHyperlink() const;
    void OnUpFolder();
    void OnNewFolder();
    void OnNewSite();
    void OnRename();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnDelete();
    void OnHyperlink();

    // Deletes item with its subtree from its file; false for a root. When
    // the tree's current entry goes, the previous sibling or the parent
    // becomes current.
    bool DeleteEntry(int item);
    // Inserts the program's transfer data after, before or into target.
    enum class Place { After, Before, Into };
    bool InsertTransfer(int target, Place place, const QMimeData* data, bool keepFile);
    // A drop of the program's data: refused onto the entry being dragged or
    // into its own subtree; a root only takes entries into itself.
    bool DropTransfer(int target, Place place, const QMimeData* data);
    // Where a left-button drop on target goes with these keys held; false
    // when it goes nowhere.
    bool DropPlace(int target, Qt::KeyboardModifiers keys, Place& place) const;
    // The entry a drag from this tree carries, -1 when none.
    int DraggedItem() const { return m_dragItem; }
    void SetDraggedItem(int item) { m_dragItem = item; }

    // Drag timing: a pointer this close to an edge scrolls the tree; the
    // first step waits, the next ones repeat faster.
    static constexpr int kHotZone = 10;
    static constexpr int kFirstDelayMs = 500;
    static constexpr int kRepeatMs = 200;
    // The edges whose hot zone holds pos (viewport coordinates).
    static Qt::Edges HotEdges(const QRect& viewport, const QPoint& pos);
    bool DragTimerActive() const;

Q_SIGNALS:
    // The property bar should show item (-1 none, -2 several).
    void showRecord(bool force, int item);
    // 0-3 a list style, 4 the last list style, 5 the map.
    void setRightPane(int mode);
    // Something the enable rules read changed.
    void stateChanged();
    // The tree became the view the edit commands work on (its context menu).
    void activated();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnNotice(int code, int item);
    void OnRebuild();
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnRowsRemoved();
    void ReportRenameProblem(SiteTreeModel::NameCheck problem);
    void OnDragTimer();
    void StopDragTimer();

    CMarivaneDoc* m_doc;
    SiteTreeModel* m_model;
    QPointer<QMenu> m_contextMenu;
    bool m_suppress = false;
    bool m_contextTarget = false;
    int m_contextItem = -1;
    int m_dragItem = -1;
    // The entry to show when the current one is removed, -1 when none is.
    int m_removalFallback = -1;
    // A right-button press: the entry under it, for its context menu or a drag.
    int m_rightPressItem = -1;
    QPoint m_rightPressPos;
    bool m_dropWithRightButton = false;
    // The hovering drag: its timer and where the pointer was last.
    QTimer* m_dragTimer = nullptr;
    QPoint m_dragPos;
};
