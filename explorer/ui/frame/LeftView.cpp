/*
 * Shows the document's folders and sites as a tree and turns keys, menus, drags and drops into
 * edits of the document. A selection passes through currentChanged, which records the document's
 * current item and folder before it signals the others. Edits run the other way: the document
 * changes its file first, and the tree follows its notices and the model. Paste and drop meet in
 * InsertTransfer. While m_suppress is set, currentChanged leaves the document alone, so rows can
 * be replaced or removed without stray selections reaching it.
 */
#include "explorer/ui/frame/LeftView.h"

#include "explorer/ui/frame/DropMenu.h"

#include "common/Shell.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/search/SiteSearch.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QPainter>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {

// Refuses input that would make name 1 longer than the file holds.
class SiteNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The limit counts CP932 bytes, not characters: three kanji take six bytes. Returning Invalid
    // makes the line edit refuse the change at once, so an overlong name cannot be typed or
    // pasted.
    State validate(QString& input, int&) const override
    {
        // Characters Shift-JIS cannot hold count as one byte here; the
        // rename itself refuses them with a message.
        const std::string bytes = platform::Utf8ToCp932Lossy(input.toStdString());
        return int(bytes.size()) <= SiteTreeModel::kMaxNameBytes ? Acceptable : Invalid;
    }
};

class SiteNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The validator is a child of the line edit and is deleted with it, so each editing
        // session gets its own.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setValidator(new SiteNameValidator(line));
        return editor;
    }
};

} // namespace

CLeftView::CLeftView(CMarivaneDoc* doc, QWidget* parent)
    : QTreeView(parent), m_doc(doc), m_model(new SiteTreeModel(doc, this))
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setItemDelegate(new SiteNameDelegate(this));
    setModel(m_model);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Scrolling and opening folders under a hovering drag follow the tree's
    // own timer (OnDragTimer), not the view's built-in ones.
    setAutoScroll(false);
    setAutoExpandDelay(-1);
    m_dragTimer = new QTimer(this);
    connect(m_dragTimer, &QTimer::timeout, this, &CLeftView::OnDragTimer);
    // The right button opens the context menu on release, so that it can
    // also drag; the keyboard's menu key is handled in keyPressEvent.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(m_doc, &CMarivaneDoc::notice, this, &CLeftView::OnNotice);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CLeftView::OnRowsAboutToBeRemoved);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CLeftView::OnRowsRemoved);
    connect(m_model, &SiteTreeModel::renameProblem, this, [this](SiteTreeModel::NameCheck problem) {
        // The message box is modal and runs its own event loop, so it is queued until the code
        // that emitted the signal has returned.
        QMetaObject::invokeMethod(this, [this, problem] { ReportRenameProblem(problem); }, Qt::QueuedConnection);
    });
    // The document may have opened its files before this view existed.
    if (m_doc->ItemCount() >= 2) OnRebuild();
}

int CLeftView::CurrentItem() const { return m_model->ItemOf(currentIndex()); }

// While the context menu is open, the commands work on the entry it was opened for, which need not
// be the selected one: with A selected and B right-clicked, Delete removes B.
int CLeftView::TargetItem() const { return m_contextTarget ? m_contextItem : CurrentItem(); }

// Makes the tree hold a row for the item, loading and expanding the folders above it as needed,
// because folders read their entries only on demand. Returns false when the item or one of its
// folders cannot be found.
bool CLeftView::RevealItem(int item)
{
    if (m_model->TreeItemForRecord(item) >= 0) return true;
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it) return false;
    const int type = it->m_iFileType;
    // The folders above the entry, found from the file's links.
    CSiteSearchWalk walk(m_doc->File(CLocationFile::typeStandard), m_doc->File(CLocationFile::typeFavorite));
    if (!walk.Locate({type, it->m_Ptr.m_iRecord})) return false;
    // Each folder's entries are loaded before the next record is looked up, so the walk has to
    // list the outer folders first.
    for (int record : walk.Ancestors()) {
        const int folder = m_model->TreeItemFor(type, record);
        if (folder < 0) return false;
        m_model->EnsureChildren(folder);
        expand(m_model->IndexOf(folder));
    }
    return m_model->TreeItemForRecord(item) >= 0;
}

void CLeftView::SelectItem(int item)
{
    RevealItem(item);
    // The row is found through the record, so the tree's own item number may differ from the one
    // passed in. If revealing failed, the index check below ends the call.
    const int shown = m_model->TreeItemForRecord(item);
    const QModelIndex index = m_model->IndexOf(shown);
    if (!index.isValid()) return;
    // Qt reports no change when the same index is set again, so the handler is called by hand;
    // otherwise a document that had moved to another item would stay there.
    if (index == currentIndex()) {
        // Already the tree's current entry: make sure the document agrees.
        currentChanged(index, index);
    } else {
        setCurrentIndex(index);
    }
    scrollTo(index);
}

void CLeftView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // The view's own auto-scroll is off (the drag timer scrolls during a
    // drag), and with it the view's scrolling to the current entry: the keys
    // and a search still bring it into sight.
    if (current.isValid()) scrollTo(current);
    // Set during a rebuild or a removal, when the current index may move for reasons that are not
    // the user's choice.
    if (m_suppress) return;
    const int item = m_model->ItemOf(current);
    if (item < 0) return;
    m_model->EnsureChildren(item);
    m_doc->m_iCurrentItem = item;
    const bool folder = m_model->IsFolder(item);
    // The current folder is the entry itself when it is a folder, else the folder that holds the
    // site. Both document fields are written before the signals below, since listeners read them.
    m_doc->m_iCurrentFolder = folder ? item : m_model->ParentOf(item);
    Q_EMIT showRecord(true, item);
    // A folder asks for pane mode 4 and a site for mode 5, the mode in which the list commands
    // count the list as not shown.
    Q_EMIT setRightPane(folder ? 4 : 5);
    // This notice also comes back to OnNotice, which has no case for it and only emits
    // stateChanged, so no second selection follows.
    Q_EMIT m_doc->notice(CMarivaneDoc::kRefresh, item);
    Q_EMIT stateChanged();
}

void CLeftView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    Q_EMIT showRecord(false, m_doc->m_iCurrentItem);
}

void CLeftView::OnRebuild()
{
    // The model's reset may move the current index; the flag keeps that out of the document until
    // the favourites root is selected below through the normal path.
    m_suppress = true;
    m_model->Rebuild();
    m_suppress = false;
    Q_EMIT showRecord(false, -1);
    m_model->EnsureChildren(CMarivaneDoc::kFavoriteRoot);
    const QModelIndex favourites = m_model->IndexOf(CMarivaneDoc::kFavoriteRoot);
    if (!favourites.isValid()) return;
    expand(favourites);
    SelectItem(CMarivaneDoc::kFavoriteRoot);
}

void CLeftView::OnNotice(int code, int item)
{
    switch (code) {
    case CMarivaneDoc::kReopened: OnRebuild(); break;
    case CMarivaneDoc::kItemChanged:
        m_model->ItemChanged(item);
        Q_EMIT showRecord(true, m_doc->m_iCurrentItem);
        break;
    case CMarivaneDoc::kUpFolder: {
        // On a root there is no parent, so the selection stays where it is.
        const int parent = m_model->ParentOf(m_model->TreeItemForRecord(item));
        if (parent >= 0) SelectItem(parent);
        break;
    }
    case CMarivaneDoc::kShowItem: SelectItem(item); break;
    default: break;
    }
    Q_EMIT stateChanged();
}

void CLeftView::EditNewEntry(int item)
{
    const int parent = m_model->ParentOf(item);
    // The editor can only open on a visible row, so the parent is expanded and the entry selected
    // and scrolled to before editing starts.
    if (parent >= 0) expand(m_model->IndexOf(parent));
    SelectItem(item);
    const QModelIndex index = m_model->IndexOf(item);
    if (!index.isValid()) return;
    setFocus();
    edit(index);
}

void CLeftView::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Is the current entry, or a folder above it, among the rows that go?
    for (QModelIndex at = currentIndex(); at.isValid(); at = at.parent()) {
        if (at.parent() != parent || at.row() < first || at.row() > last) continue;
        // The replacement is the row just above the removed block, or the parent folder when the
        // block starts at row 0: removing rows 3 to 4 picks row 2.
        const QModelIndex previous = first > 0 ? m_model->index(first - 1, 0, parent) : parent;
        m_removalFallback = m_model->ItemOf(previous);
        m_suppress = true;
        return;
    }
}

void CLeftView::OnRowsRemoved()
{
    // OnRebuild sets m_suppress too, so the fallback item is what shows that a removal took the
    // current entry.
    if (!m_suppress || m_removalFallback < 0) return;
    // Cleared before the queued call runs, or the selection made there would not reach the
    // document.
    m_suppress = false;
    const int fallback = m_removalFallback;
    m_removalFallback = -1;
    // Deferred: the model is still inside its own change.
    QMetaObject::invokeMethod(
        this,
        [this, fallback] {
            // Unless someone chose a new current entry meanwhile.
            if (m_model->Contains(fallback) && !m_doc->IsLiveItem(m_doc->m_iCurrentItem)) SelectItem(fallback);
        },
        Qt::QueuedConnection);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    // Reached only if the policy is changed back; the mouse handlers do it.
    int item = m_model->ItemOf(indexAt(viewport()->mapFrom(this, event->pos())));
    if (item < 0) item = CurrentItem();
    if (item < 0) return;
    ShowContextMenu(item, event->globalPos());
}

void CLeftView::ShowContextMenu(int item, const QPoint& globalPos)
{
    if (!m_contextMenu || !m_model->Contains(item)) return;
    // Announced first, so that this tree is the active view by the time a menu command runs.
    Q_EMIT activated();
    m_contextTarget = true;
    m_contextItem = item;
    // The actions are refreshed twice: here for the context entry, and after the menu closes for
    // the current entry again.
    Q_EMIT stateChanged();
    // The chosen command runs inside exec() and finds the context entry.
    m_contextMenu->exec(globalPos);
    m_contextTarget = false;
    m_contextItem = -1;
    Q_EMIT stateChanged();
}

// ---- commands ----

bool CLeftView::CanUpFolder() const
{
    if (!m_doc->CanEditFolders()) return false;
    // Only a context menu opened on a root turns the command off here; without one the document's
    // answer stands.
    return !(m_contextTarget && m_doc->IsRootItem(m_contextItem));
}

bool CLeftView::CanEditTarget() const
{
    // Roots cannot be renamed, cut, copied or deleted; the matching commands all pass through this
    // test.
    const int item = TargetItem();
    return m_model->Contains(item) && !m_doc->IsRootItem(item);
}

bool CLeftView::CanPaste() const { return m_model->Contains(TargetItem()) && CMarivaneDoc::IsTransferOnClipboard(); }

bool CLeftView::CanHyperlink() const
{
    if (!m_contextTarget) return m_doc->CanHyperlink();
    const CSiteItem* it = m_doc->GetItem(m_contextItem);
    return it && !it->m_Data.m_strUrl.empty();
}

void CLeftView::OnUpFolder()
{
    if (!CanUpFolder()) return;
    // From the context menu the command goes to the parent of the clicked entry, not to that of
    // the current one.
    if (m_contextTarget) {
        const int parent = m_model->ParentOf(m_contextItem);
        if (parent >= 0) SelectItem(parent);
        return;
    }
    m_doc->OnUpFolder();
}

void CLeftView::OnNewFolder()
{
    // The tree inserts nothing itself; it announces where the new folder is wanted, naming the
    // context entry if there is one and the current folder otherwise.
    if (m_doc->CanEditFolders()) Q_EMIT m_doc->notice(CMarivaneDoc::kNewFolder, m_contextTarget ? m_contextItem : m_doc->m_iCurrentFolder);
}

void CLeftView::OnNewSite()
{
    if (m_doc->CanEditFolders()) Q_EMIT m_doc->notice(CMarivaneDoc::kNewSite, m_contextTarget ? m_contextItem : m_doc->m_iCurrentFolder);
}

void CLeftView::OnRename()
{
    if (!CanEditTarget()) return;
    const QModelIndex index = m_model->IndexOf(TargetItem());
    scrollTo(index);
    edit(index);
}

void CLeftView::ReportRenameProblem(SiteTreeModel::NameCheck problem)
{
    const unsigned id = problem == SiteTreeModel::NameCheck::Cut ? IDS_RENAME_CUT : IDS_RENAME_NOT_SJIS;
    platform::MessageBox(platform::LoadString(id), platform::Icon::Exclamation, platform::Buttons::Ok);
}

void CLeftView::OnCopy()
{
    if (!CanEditTarget()) return;
    m_doc->PutOnTransfer(0, {TargetItem()}, nullptr, nullptr, nullptr, nullptr);
    Q_EMIT stateChanged();
}

void CLeftView::OnCut()
{
    if (!CanEditTarget()) return;
    const int item = TargetItem();
    // The entry is deleted only once its copy is on the clipboard, so a failed transfer loses
    // nothing.
    if (m_doc->PutOnTransfer(0, {item}, nullptr, nullptr, nullptr, nullptr)) DeleteEntry(item);
    Q_EMIT stateChanged();
}

void CLeftView::OnPaste()
{
    if (!CanPaste()) return;
    // A folder takes the pasted entries inside it, while a site gets them after itself in its own
    // folder.
    const int target = TargetItem();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The clipboard's file stays for further pastes until the clipboard changes.
    InsertTransfer(target, m_model->IsFolder(target) ? Place::Into : Place::After, data, true);
    Q_EMIT stateChanged();
}

void CLeftView::OnDelete()
{
    if (CanEditTarget()) DeleteEntry(TargetItem());
}

void CLeftView::OnHyperlink()
{
    if (!m_contextTarget) {
        m_doc->OnHyperlink();
        return;
    }
    const CSiteItem* it = m_doc->GetItem(m_contextItem);
    if (!it || it->m_Data.m_strUrl.empty()) return;
    if (!CShell::ShellExecuteFileOpen(platform::Cp932ToUtf8Lossy(it->m_Data.m_strUrl), true))
        platform::MessageBox(platform::LoadString(IDS_HYPERLINK_FAILED), platform::Icon::Error, platform::Buttons::Ok);
}

bool CLeftView::DeleteEntry(int item)
{
    if (!m_doc->IsLiveItem(item) || m_doc->IsRootItem(item)) return false;
    // The tree's own delete shows the previous sibling, or the folder when
    // the entry was its first.
    int fallback = m_doc->PreviousItem(item);
    if (fallback < 0) fallback = m_doc->ParentItem(item);
    // The file first; the tree follows the document's announcement.
    if (!m_doc->DeleteEntry(item)) return false;
    // Undoes what the removal handlers may have left set, so that the selection below reaches the
    // document. A selection they queued finds the document's current item live again and does
    // nothing.
    m_removalFallback = -1;
    m_suppress = false;
    if (fallback >= 0) SelectItem(fallback);
    return true;
}

// Turns a target and a place into a folder and the entry to insert after, then leaves the
// insertion to the document. Nothing can go beside a root, and only a folder can be inserted into.
bool CLeftView::InsertTransfer(int target, Place place, const QMimeData* data, bool keepFile)
{
    if (!m_model->Contains(target) || !data || !data->hasFormat(CMarivaneDoc::kMimeType)) return false;
    if (m_doc->IsRootItem(target) && place != Place::Into) return false;
    int folder, after;
    if (place == Place::Into) {
        if (!m_model->IsFolder(target)) return false;
        folder = target;
        after = -1; // after its last entry
    } else {
        folder = m_model->ParentOf(target);
        if (folder < 0) return false;
        after = place == Place::After ? target : m_doc->PreviousItem(target);
        // The value -1 already stands for the end of the folder, so a missing previous entry needs
        // its own code. Before an entry that follows item 7 gives 7; before the first entry gives
        // -2.
        if (after < 0) after = -2; // before the first entry
    }
    m_model->EnsureChildren(folder);
    std::vector<int> created;
    // The document announces what reached the file; the tree shows it from there.
    const bool ok = m_doc->InsertTransferInto(folder, after, data, keepFile, created);
    // Tested apart from the result, so entries that were created are shown even if the transfer as
    // a whole failed.
    if (!created.empty()) expand(m_model->IndexOf(folder));
    return ok;
}

void CLeftView::startDrag(Qt::DropActions)
{
    // A right-button drag carries the pressed entry, which was never selected; a left-button drag
    // carries the current one.
    const int item = m_rightPressItem >= 0 ? m_rightPressItem : CurrentItem();
    if (!m_model->Contains(item) || m_doc->IsRootItem(item)) return;
    const QModelIndex index = m_model->IndexOf(item);
    const QRect rect = visualRect(index);
    // The drag image: the entry's picture and name as the tree shows them.
    const QString text = index.data().toString();
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // The text starts at 24, after a 4 pixel margin, the 16 pixel picture and a 4 pixel gap, with
    // 4 more pixels at the end: a 60 pixel name makes an image 88 wide.
    const int width = 24 + fontMetrics().horizontalAdvance(text) + 4;
    QImage image(width, std::max(rect.height(), 16), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        icon.paint(&p, QRect(4, (image.height() - 16) / 2, 16, 16));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(24, 0, width - 24, image.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    const QPoint hotSpot(std::clamp(pointer.x() - rect.left() + 24, 0, width - 1),
                         std::clamp(pointer.y() - rect.top(), 0, image.height() - 1));
    auto* data = new QMimeData;
    // The mime data is still ours when this fails and has to be deleted here; after setMimeData it
    // belongs to the drag.
    if (!m_doc->PutOnTransfer(0, {item}, nullptr, data, &image, &hotSpot)) {
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(hotSpot);
    // Set while exec blocks, so that a drop back onto this tree can recognise the dragged entry
    // and refuse a target inside it.
    m_dragItem = item;
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move ends with the source's entry deleted, as a cut would.
    if (result == Qt::MoveAction && m_model->Contains(item)) DeleteEntry(item);
    m_dragItem = -1;
    Q_EMIT stateChanged();
}

bool CLeftView::DropTransfer(int target, Place place, const QMimeData* data)
{
    if (!m_model->Contains(target) || !data || !data->hasFormat(CMarivaneDoc::kMimeType)) return false;
    // A root has no neighbours, so a drop before or after it becomes a drop into it instead of
    // being refused.
    if (m_doc->IsRootItem(target)) place = Place::Into;
    if (place == Place::Into && !m_model->IsFolder(target)) return false;
    // Never into what is being dragged: a move would delete the copy with it.
    if (m_dragItem >= 0)
        for (int at = target; at >= 0; at = m_model->ParentOf(at))
            if (at == m_dragItem) return false;
    // The drag's file belongs to the receiver, which deletes it when done.
    return InsertTransfer(target, place, data, false);
}

void CLeftView::dragEnterEvent(QDragEnterEvent* event)
{
    // Remembered here and in dragMoveEvent because the button is already up when the drop arrives.
    m_dropWithRightButton = event->buttons() & Qt::RightButton;
    QTreeView::dragEnterEvent(event);
}

// Tells which borders of the viewport the point is close to; a corner gives two. With a zone of 10
// in a rectangle 100 high from 0, y 0 to 9 is the top zone and y 90 to 99 the bottom one.
Qt::Edges CLeftView::HotEdges(const QRect& viewport, const QPoint& pos)
{
    Qt::Edges edges;
    if (!viewport.contains(pos)) return edges;
    if (pos.y() < viewport.top() + kHotZone) edges |= Qt::TopEdge;
    if (pos.y() > viewport.bottom() - kHotZone) edges |= Qt::BottomEdge;
    if (pos.x() < viewport.left() + kHotZone) edges |= Qt::LeftEdge;
    if (pos.x() > viewport.right() - kHotZone) edges |= Qt::RightEdge;
    return edges;
}

bool CLeftView::DragTimerActive() const { return m_dragTimer->isActive(); }

// Alt wins over Shift, and a root is always entered. The result is false when there is no entry
// under the pointer or when Alt is held over a site; the place is meant for use only when it is
// true.
bool CLeftView::DropPlace(int target, Qt::KeyboardModifiers keys, Place& place) const
{
    if (!m_model->Contains(target)) return false;
    if (m_doc->IsRootItem(target) || (keys & Qt::AltModifier)) {
        place = Place::Into;
        return m_model->IsFolder(target);
    }
    place = (keys & Qt::ShiftModifier) ? Place::Before : Place::After;
    return true;
}

void CLeftView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->buttons() & Qt::RightButton) m_dropWithRightButton = true;
    // The base class runs first because it sets its own answer on the event, which the rule below
    // then replaces.
    QTreeView::dragMoveEvent(event);
    // The tree's own rule decides, not the row's edges: into a root, into a
    // folder with Alt, else after the entry (before it with Shift).
    Place place;
    // With the right button any entry is acceptable, since the menu settles the place after the
    // drop.
    const int hovered = m_model->ItemOf(indexAt(event->position().toPoint()));
    if (event->mimeData()->hasFormat(CMarivaneDoc::kMimeType) &&
        (m_dropWithRightButton ? hovered >= 0 : DropPlace(hovered, event->modifiers(), place))) {
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Every move restarts the wait when the pointer is in a hot zone or over
    // a closed folder that has entries.
    m_dragPos = event->position().toPoint();
    const QModelIndex target = indexAt(m_dragPos);
    const bool closedFolder = target.isValid() && !isExpanded(target) && m_model->hasChildren(target);
    if (HotEdges(viewport()->rect(), m_dragPos) || closedFolder) {
        m_dragTimer->start(kFirstDelayMs);
    } else {
        m_dragTimer->stop();
    }
}

void CLeftView::dragLeaveEvent(QDragLeaveEvent* event)
{
    StopDragTimer();
    QTreeView::dragLeaveEvent(event);
}

void CLeftView::StopDragTimer()
{
    m_dragTimer->stop();
    m_dragPos = QPoint();
}

void CLeftView::OnDragTimer()
{
    // The first tick comes after kFirstDelayMs and later ones every kRepeatMs, until another move
    // restarts the timer with the first delay.
    m_dragTimer->setInterval(kRepeatMs);
    const QModelIndex firstBefore = indexAt(QPoint(1, 1));
    const int xBefore = horizontalScrollBar()->value();
    const Qt::Edges edges = HotEdges(viewport()->rect(), m_dragPos);
    if (edges & Qt::TopEdge) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (edges & Qt::BottomEdge) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (edges & Qt::LeftEdge) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (edges & Qt::RightEdge) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A scroll step counts only if the entry at the top left corner or the horizontal position
    // changed. At the end of the range neither does, and the timer stops instead of ticking idly.
    const bool moved = indexAt(QPoint(1, 1)) != firstBefore || horizontalScrollBar()->value() != xBefore;
    if (!edges || !moved) m_dragTimer->stop();
    // A closed folder under the pointer opens, its entries read first.
    const QModelIndex target = indexAt(m_dragPos);
    if (target.isValid() && !isExpanded(target) && m_model->hasChildren(target)) {
        if (m_model->canFetchMore(target)) m_model->fetchMore(target);
        expand(target);
        viewport()->update();
        m_dragTimer->stop();
    }
}

void CLeftView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const int target = m_model->ItemOf(indexAt(event->position().toPoint()));
    Place place = Place::After;
    bool chosen = DropPlace(target, event->modifiers(), place);
    Qt::DropAction action = (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    if (m_dropWithRightButton && target >= 0) {
        // A right-button drop asks what to do and where.
        DropChoice choice;
        // Cancelling leaves chosen false, so the place and action derived from the untouched
        // choice are never used. A picked row with move and after set gives Place::After and a
        // move action.
        chosen = ChooseDropAction(true, m_doc->IsRootItem(target), m_model->IsFolder(target), this,
                                  viewport()->mapToGlobal(event->position().toPoint()), choice);
        place = choice.into ? Place::Into : choice.after ? Place::After : Place::Before;
        action = choice.move ? Qt::MoveAction : Qt::CopyAction;
    }
    m_dropWithRightButton = false;
    const bool dropped = chosen && target >= 0 && DropTransfer(target, place, data);
    StopDragTimer();
    // QTreeView::dropEvent is not called, so the view's drag state is ended by hand and the
    // repaint removes the drop indicator.
    setState(NoState);
    viewport()->update();
    if (!dropped) {
        event->ignore();
        return;
    }
    // This action becomes the result of the source's exec: startDrag deletes the original on a
    // move, so the user's pick of copy or move must be passed on here.
    event->setDropAction(action);
    event->accept();
    Q_EMIT stateChanged();
}

void CLeftView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // A right press marks the entry without selecting it: the context menu
    // and a right-button drag work on it.
    m_rightPressItem = m_model->ItemOf(indexAt(event->position().toPoint()));
    m_rightPressPos = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void CLeftView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::RightButton) && m_rightPressItem >= 0) {
        // The distance is the sum of both axes, so 6 pixels right and 4 down count as 10.
        if ((event->position().toPoint() - m_rightPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag(Qt::CopyAction | Qt::MoveAction);
            // Cleared only after the drag, because startDrag reads it to find the entry.
            m_rightPressItem = -1;
        }
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CLeftView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    // A right click on empty space falls back to the current entry. The pressed item is forgotten
    // before the menu opens, since the menu blocks until it closes.
    const int item = m_rightPressItem >= 0 ? m_rightPressItem : CurrentItem();
    m_rightPressItem = -1;
    if (item >= 0) ShowContextMenu(item, viewport()->mapToGlobal(event->position().toPoint()));
}

void CLeftView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        const int item = CurrentItem();
        if (item >= 0) {
            // The keyboard gives no pointer position, so the menu opens at the middle of the
            // current entry's row.
            const QRect rect = visualRect(m_model->IndexOf(item));
            ShowContextMenu(item, viewport()->mapToGlobal(rect.center()));
        }
        return;
    }
    QTreeView::keyPressEvent(event);
}
