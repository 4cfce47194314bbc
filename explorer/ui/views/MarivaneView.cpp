/*
 * Shows the entries of one document folder either in a list view or in a tree view with columns,
 * both stacked in one widget over a shared model and a shared selection. A change of style
 * therefore swaps the visible widget and keeps the rows and the selection. Edit commands and drops
 * work on the document, and the rows follow what it announces; selection, focus and double clicks
 * go the other way, as signals and as the document's current item. A drag starts in one of the two
 * widgets, which passes it to the view to pack the selected entries; the receiving widget asks its
 * view for folder and action on each move and again at the drop.
 */
#include "explorer/ui/views/MarivaneView.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/ResourceViews.h"
#include "explorer/ui/views/SiteListModel.h"
#include "explorer/ui/views/ViewText.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <QStyle>
#include <QToolTip>
#include <QHelpEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <type_traits>

namespace {

namespace k = explorer::keys;

// Initial column widths in widths of "T".
constexpr int kInitialWidthInT[SiteListModel::kColumnCount] = {15, 15, 14, 14, 7, 7, 15};

// Name editing: at most the bytes a name holds, Shift-JIS only.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class picks the editor for the value, so the validator goes on when that is a
        // line edit and any other editor passes unchanged. The line edit is the validator's parent
        // and deletes it.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new views::SjisLengthValidator(views::kNameMaxBytes, line));
        return editor;
    }
    // The three icon and list styles: every entry gets the same cell (in
    // large icons the icon over at most two lines of its name), so laying out
    // a folder of thousands of entries measures no text, and no entry takes
    // the size of the first one's name.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The delegate's parent is the view it was made for. For the tree view the cast gives
        // null, and the base class measures the cell.
        const auto* list = qobject_cast<const QListView*>(parent());
        // Four pixels less than the grid each way: the large icons' grid of 100 x 72 gives cells
        // of 96 x 68, the grid of 160 x 20 gives 156 x 16.
        if (list && list->gridSize().isValid()) return list->gridSize() - QSize(4, 4);
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // A name cut short in its cell shows whole as the entry's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event && event->type() == QEvent::ToolTip && index.isValid()) {
            QStyleOptionViewItem item = option;
            // The option comes in without the entry's text and features; they are filled in here,
            // and the measuring below depends on them.
            initStyleOption(&item, index);
            const QStyle* style = view->style();
            const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
            const int lines = item.features & QStyleOptionViewItem::WrapText ? 2 : 1;
            // A wrapped label has room for two lines: a text area 96 pixels wide gives (96 - 4) *
            // 2 = 184, so a name of 190 pixels gets the tooltip and one of 180 does not.
            if (item.fontMetrics.horizontalAdvance(item.text) > (text.width() - 4) * lines) {
                QToolTip::showText(event->globalPos(), item.text, view);
                return true;
            }
            // The name fits, so a tooltip still open from a neighbouring entry is closed.
            // Returning true keeps the base class from showing one of its own.
            QToolTip::hideText();
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

// The list's two widgets hand drags and drops to the view.
template <class Base>
class DragView : public Base {
public:
    DragView(CMarivaneView* owner, QWidget* parent) : Base(parent), m_owner(owner)
    {
        // The base depends on the template parameter, so its members are found only through
        // this->.
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->setDropIndicatorShown(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        this->setAutoScrollMargin(10);
    }

    // Puts an item at a place of its own (icon styles).
    void PlaceAt(const QModelIndex& index, const QPoint& contentsPos)
    {
        // Decided at compile time, because the tree view has no setPositionForIndex; for it the
        // call does nothing. The position is in contents coordinates, which include the scroll
        // offset.
        if constexpr (std::is_base_of_v<QListView, Base>) this->setPositionForIndex(contentsPos, index);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Kept because startDrag runs after the pointer has already moved away from the press,
        // while the hot spot and the entries' relative places are counted from the press itself.
        m_press = event->position().toPoint();
        Base::mousePressEvent(event);
    }
    // Replaces the base class's drag, which would pack the model's rows; the actions it is given
    // are not used, since the view's StartDrag names its own.
    void startDrag(Qt::DropActions) override { m_owner->StartDrag(this, m_press); }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Entering is decided by the data format alone. Whether the place under the pointer takes
        // the drop is settled on each move.
        if (!event->mimeData()->hasFormat(QString::fromLatin1(CMarivaneDoc::kMimeType))) {
            event->ignore();
            return;
        }
        // Noted while the button is still held, because the drop comes with its release. Drop
        // reads it to decide whether to ask for copy or move.
        m_owner->SetRightButtonDrag(event->buttons() & Qt::RightButton);
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The base class accepts or refuses the event by its own rules, so it has to run first;
        // the answer from DropActionAt then overrides it.
        Base::dragMoveEvent(event); // auto-scroll near the edges
        const Qt::DropAction action = m_owner->DropActionAt(this, event->mimeData(), event->position().toPoint(),
                                                            event->modifiers());
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The base class's dropEvent is not called, so the document takes the data and the model
        // does not. The action set on the event is what a waiting drag gets back as its result,
        // and that decides whether the originals are deleted.
        const Qt::DropAction action =
            m_owner->Drop(this, event->mimeData(), event->position().toPoint(), event->modifiers());
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
        event->setDropAction(action);
        event->accept();
        this->stopAutoScroll();
    }

private:
    // Not owned: the widget sits in the owner's stack and is destroyed with it.
    CMarivaneView* m_owner;
    // Last press, in viewport coordinates.
    QPoint m_press;
};

} // namespace

CMarivaneView::CMarivaneView(CMarivaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_model(new SiteListModel(doc, this)),
      m_selection(new QItemSelectionModel(m_model, this)), m_stack(new QStackedWidget(this)),
      m_list(new DragView<QListView>(this, m_stack)), m_details(new DragView<QTreeView>(this, m_stack))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)}) {
        view->setModel(m_model);
        // Must follow setModel, which gives the view a new selection model of its own and would
        // replace the shared one.
        view->setSelectionModel(m_selection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // An entry is a row of seven fields: a click or a key selects all of
        // them, in the icon styles too, where only the first shows.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // The view has to be the parent, since sizeHint looks there for the grid size.
        view->setItemDelegate(new NameDelegate(view));
        // Keys and focus arrive at the view itself, mouse requests at its viewport, so the filter
        // goes on both.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, &CMarivaneView::OnDoubleClicked);

        m_stack->addWidget(view);
    }
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    // Lays out 500 entries at a time and returns to the event loop in between, so a large folder
    // does not block the window.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(500);
    m_details->setRootIsDecorated(false);
    // One row height serves for all rows, which spares measuring each of them.
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_details->header()->setSectionsClickable(true);
    m_details->header()->setSortIndicatorShown(false);
    m_details->header()->setStretchLastSection(false);
    connect(m_details->header(), &QHeaderView::sectionClicked, this, &CMarivaneView::SortBy);
    // Resizes made by this class run with m_sizingColumns set. One that arrives without it counts
    // as the user's: from then on FitColumns leaves the widths alone and SaveColumnWidths stores
    // them.
    connect(m_details->header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sizingColumns) m_columnsByUser = true;
    });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &CMarivaneView::OnSelectionChanged);
    LoadColumnWidths();
    SetStyle(kLargeIcons);
}

// The widths are read here because the header still exists; child widgets are deleted later, in
// the base class's destructor.
CMarivaneView::~CMarivaneView() { SaveColumnWidths(); }

QAbstractItemView* CMarivaneView::ActiveView() const
{
    return m_style == kDetails ? static_cast<QAbstractItemView*>(m_details) : static_cast<QAbstractItemView*>(m_list);
}

int CMarivaneView::InitialColumnWidth(int column) const
{
    if (column < 0 || column >= SiteListModel::kColumnCount) return 100;
    const QFontMetrics metrics = m_details->fontMetrics();
    const int width = kInitialWidthInT[column] * metrics.horizontalAdvance(QLatin1Char('T'));
    // Fonts whose "T" is narrow for the digits and signs still show a whole
    // longitude, latitude, elevation and time difference.
    static const char* const samples[SiteListModel::kColumnCount] = {"", "", "東経180°00’00”", "北緯90°00’00”",
                                                                     "+9999", "+00：00", ""};
    // With a "T" of 7 pixels the third column starts at 14 * 7 = 98; a sample 110 pixels wide asks
    // for 110 + 16 = 126, and the larger value is taken.
    const int sample = *samples[column] ? metrics.horizontalAdvance(QString::fromUtf8(samples[column])) + 16 : 0;
    return std::max(width, sample);
}

void CMarivaneView::LoadColumnWidths()
{
    // A negative count stands for nothing stored.
    const long long count = platform::ReadSettingInt(k::kStateColumnCount);
    // Stored widths are the user's; without them the columns fit their contents.
    m_columnsByUser = count >= 0;
    // Marks the resizes below as the program's own; otherwise the sectionResized handler would set
    // m_columnsByUser. The old value comes back when the method ends.
    const QScopedValueRollback sizing(m_sizingColumns, true);
    for (int i = 0; i < SiteListModel::kColumnCount; ++i) {
        int width = InitialColumnWidth(i);
        // Columns past the stored count keep their initial width: with a count of 5, the sixth and
        // seventh do.
        if (count >= 0 && i < count) {
            // The default of the declared key is the width of a lost entry.
            const long long stored = platform::ReadSettingInt(k::kStateColumnWidth, {}, i);
            // Accepts 1 to 9999; a stored 0 or 10000 gives way to the key's default.
            width = stored > 0 && stored < 10000 ? int(stored) : int(k::kStateColumnWidth.defaultInt);
        }
        m_details->header()->resizeSection(i, width);
    }
}

void CMarivaneView::SaveColumnWidths() const
{
    // Fitted widths are not stored, as a stored count would make the next start take them for the
    // user's and stop fitting.
    if (!m_columnsByUser) return;
    platform::WriteSetting(k::kStateColumnCount, SiteListModel::kColumnCount);
    for (int i = 0; i < SiteListModel::kColumnCount; ++i)
        platform::WriteSetting(k::kStateColumnWidth, m_details->header()->sectionSize(i), {}, i);
}

void CMarivaneView::SetStyle(int style)
{
    // A style out of range changes nothing. The test and the table index below need the style
    // values to run without gaps from kLargeIcons, with kDetails right after the three list
    // styles.
    if (style < kLargeIcons || style > kDetails) return;
    // Asked before m_style changes, because ActiveView then already names the new widget. Without
    // handing the focus over, it would stay with a widget that is being hidden.
    const bool hadFocus = ActiveView()->hasFocus();
    m_style = style;
    // The three list styles differ in a few settings of the one list view;
    // details is the tree view.
    struct ListStyle {
        QListView::ViewMode mode;
        QListView::Movement movement;
        QListView::Flow flow;
        int icon;
        QSize grid;
        bool wordWrap;
    };
    // Ordered by style value, counted from kLargeIcons; a new list style needs its row at the
    // matching place.
    static const ListStyle kStyles[] = {
        {QListView::IconMode, QListView::Free, QListView::LeftToRight, 32, QSize(100, 72), true},
        {QListView::ListMode, QListView::Static, QListView::LeftToRight, 16, QSize(160, 20), false},
        {QListView::ListMode, QListView::Static, QListView::TopToBottom, 16, QSize(160, 20), false},
    };
    if (style != kDetails) {
        const ListStyle& l = kStyles[style - kLargeIcons];
        m_list->setViewMode(l.mode);
        // Auto-arrange pins the icons in icon mode; without it the large icons can be moved
        // freely. The list modes stay static either way.
        m_list->setMovement(m_autoArrange && l.mode == QListView::IconMode ? QListView::Static : l.movement);
        // A static list turns dragging off: entries still drag out and drops still land.
        m_list->setDragDropMode(QAbstractItemView::DragDrop);
        m_list->setFlow(l.flow);
        m_list->setWrapping(true);
        m_list->setIconSize(QSize(l.icon, l.icon));
        m_list->setGridSize(l.grid);
        m_list->setWordWrap(l.wordWrap);
        // Only the large icons' labels wrap and differ in size.
        m_list->setUniformItemSizes(!l.wordWrap);
    }
    m_stack->setCurrentWidget(ActiveView());
    if (hadFocus) ActiveView()->setFocus();
    // FitColumns does nothing in the other styles, so rows that came in meanwhile are measured on
    // entering details.
    if (style == kDetails) FitColumns();
}

void CMarivaneView::FitColumns()
{
    if (m_columnsByUser || m_style != kDetails) return;
    // Without this mark the first fit would pass for a resize by the user and turn off all later
    // ones.
    const QScopedValueRollback sizing(m_sizingColumns, true);
    for (int i = 0; i < SiteListModel::kColumnCount; ++i) m_details->resizeColumnToContents(i);
}

// The number of the clicked column serves directly as the sort kind.
void CMarivaneView::SortBy(int kind) { m_model->Sort(kind); }

void CMarivaneView::SetAutoArrange(bool on)
{
    m_autoArrange = on;
    // Applies the style again because the icons' movement mode is chosen there from m_autoArrange.
    // Lining up comes after, under the new mode.
    SetStyle(m_style);
    if (on) LineUp();
}

void CMarivaneView::LineUp()
{
    // A fresh layout forgets the places icons were dragged to.
    if (IconStyle()) m_list->doItemsLayout();
}

void CMarivaneView::Refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->Refill();
    QApplication::restoreOverrideCursor();
    // Comes after the refill, since the widths are measured from the new rows.
    FitColumns();
}

void CMarivaneView::ShowFolder(int folder)
{
    // A number that is not an existing folder leaves the view as it is. Refresh takes no folder,
    // so the document's current folder is set before the call.
    if (!m_doc || !m_doc->GetItem(folder) || !m_doc->GetItem(folder)->m_Data.IsFolder()) return;
    m_doc->m_iCurrentFolder = folder;
    Refresh();
}

void CMarivaneView::AddRecordItem(int item, bool startEditing)
{
    const QModelIndex index = m_model->AppendItem(item);
    // An invalid index means the model has no row for the entry, so there is nothing to select or
    // edit.
    if (!index.isValid() || !startEditing) return;
    QAbstractItemView* view = ActiveView();
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
    view->edit(index);
}

void CMarivaneView::RenameSelected()
{
    const QModelIndexList rows = m_selection->selectedRows();
    if (rows.size() != 1) return;
    QAbstractItemView* view = ActiveView();
    view->scrollTo(rows.first());
    // Moves the current entry without touching the selection, so no selectionChanged follows and
    // the shown record stays.
    m_selection->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    view->edit(rows.first());
}

void CMarivaneView::SelectItem(int item)
{
    const int row = m_model->RowOf(item);
    // An entry that has no row here leaves the selection unchanged.
    if (row < 0) return;
    const QModelIndex index = m_model->index(row, 0);
    m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ActiveView()->scrollTo(index);
}

std::vector<int> CMarivaneView::SelectedItems() const
{
    // Selected rows come in no dependable order, so they are sorted by row before being turned
    // into items: rows 5, 2, 9 yield the items of 2, 5, 9. Copying, deleting and dragging thus
    // follow the order on screen.
    std::vector<int> rows;
    for (const QModelIndex& i : m_selection->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    std::vector<int> items;
    items.reserve(rows.size());
    for (int row : rows) items.push_back(m_model->ItemAt(row));
    return items;
}

int CMarivaneView::SelectedRecord() const
{
    const QModelIndexList rows = m_selection->selectedRows();
    if (rows.isEmpty()) return kNoRecord;
    if (rows.size() > 1) return kSeveralRecords;
    return m_model->ItemAt(rows.first().row());
}

void CMarivaneView::OnSelectionChanged()
{
    const int handle = SelectedRecord();
    // A negative handle is stored as plain -1, while showRecord passes it on unchanged, so
    // receivers can still tell no selection from several entries.
    if (m_doc) m_doc->m_iCurrentItem = handle >= 0 ? handle : -1;
    Q_EMIT activated();
    Q_EMIT showRecord(handle);
}

void CMarivaneView::OnDoubleClicked(const QModelIndex& index)
{
    const int item = m_model->ItemAt(index.row());
    if (!m_doc || item < 0) return;
    // Set before the two signals, so that whoever handles them already finds the opened entry as
    // the current one.
    m_doc->m_iCurrentItem = item;
    Q_EMIT itemOpened(item);
    Q_EMIT m_doc->notice(CMarivaneDoc::kShowItem, item);
}

bool CMarivaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && m_contextMenu) {
        // The mouse asks on the viewport, the keyboard (Menu, Shift+F10) on the view itself.
        QWidget* view = watched == m_list->viewport() || watched == m_list         ? static_cast<QWidget*>(m_list)
                        : watched == m_details->viewport() || watched == m_details ? static_cast<QWidget*>(m_details)
                                                                                   : nullptr;
        if (view) {
            // The event's position counts from the watched widget; mapFrom turns it into viewport
            // coordinates, which ShowContextMenu expects.
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // From the keyboard the menu opens near the top-left corner.
            const QPoint pos = menuEvent->reason() == QContextMenuEvent::Keyboard
                                   ? QPoint(5, 5)
                                   : static_cast<QAbstractItemView*>(view)->viewport()->mapFrom(
                                         static_cast<QWidget*>(watched), menuEvent->pos());
            ShowContextMenu(view, pos);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_contextMenu && (watched == m_list || watched == m_details)) {
        // The keyboard's menu requests: the Menu key and Shift+F10.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers are compared for equality, so F10 with Ctrl and Shift together does not
        // open the menu.
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            ShowContextMenu(static_cast<QWidget*>(watched), QPoint(5, 5));
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == m_list || watched == m_details)) {
        // Coming in by Tab with nothing selected, the entry with the focus
        // frame is the selected one too: what the keys act on is what shows.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !m_selection->hasSelection() &&
            m_model->rowCount() > 0) {
            const QModelIndex current = m_selection->currentIndex();
            // Keeps an existing current entry and falls back to the first row when there is none.
            m_selection->setCurrentIndex(current.isValid() ? current : m_model->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // Sent even if the selection is unchanged, because selectionChanged stays silent when the
        // focus merely returns.
        Q_EMIT activated();
        Q_EMIT showRecord(SelectedRecord());
    }
    return QWidget::eventFilter(watched, event);
}

void CMarivaneView::ShowContextMenu(QWidget* view, const QPoint& pos)
{
    auto* itemView = qobject_cast<QAbstractItemView*>(view);
    if (!m_contextMenu || !itemView) return;
    Q_EMIT activated();
    // popup returns at once, so the event filter is not held up while the menu is open.
    m_contextMenu->popup(itemView->viewport()->mapToGlobal(pos));
}

// ---- edit commands ----

bool CMarivaneView::CanRename() const { return m_selection->selectedRows().size() == 1; }

bool CMarivaneView::CanCopy() const { return m_selection->hasSelection(); }

bool CMarivaneView::CanPaste() const
{
    if (!m_doc || !m_doc->GetItem(m_model->Folder()) || !CMarivaneDoc::IsTransferOnClipboard()) return false;
    // With nothing selected the target is the shown folder, with one folder selected it is that
    // folder. Several entries or a single site refuse the paste. OnEditPaste chooses its target by
    // the same rule.
    const std::vector<int> items = SelectedItems();
    if (items.empty()) return true;
    const CSiteItem* it = items.size() == 1 ? m_doc->GetItem(items.front()) : nullptr;
    return it && it->m_Data.IsFolder();
}

bool CMarivaneView::OnEditCopy()
{
    const std::vector<int> items = SelectedItems();
    // Points, image and hot spot belong to a drag, so a plain copy passes none.
    return m_doc && !items.empty() && m_doc->PutOnTransfer(0, items, nullptr, nullptr, nullptr, nullptr);
}

bool CMarivaneView::OnEditCut()
{
    // Deletes only after the copy has succeeded, or the entries would be lost. The deletion skips
    // the question that Delete asks.
    if (!OnEditCopy()) return false;
    OnEditDelete();
    return true;
}

void CMarivaneView::Delete()
{
    const std::vector<int> items = SelectedItems();
    if (items.empty() || !m_doc) return;
    bool yes;
    // A callback that is set takes the place of the message box and gets the whole list of
    // entries.
    if (m_confirmDelete) {
        yes = m_confirmDelete(items);
    } else {
        const QString text =
            items.size() == 1 ? views::Text(IDS_LIST_CONFIRM_DELETE_ONE).arg(m_doc->FormatItemText(items.front(), 0))
                              : views::Text(IDS_LIST_CONFIRM_DELETE_SEVERAL).arg(items.size());
        yes = platform::MessageBox(text.toStdString(), platform::Icon::Question, platform::Buttons::YesNo) ==
              platform::Answer::Yes;
    }
    if (yes) OnEditDelete();
}

void CMarivaneView::OnEditDelete()
{
    // SelectedItems returns a list of its own, so the loop is not disturbed by rows and selection
    // shrinking with each deletion. Root entries are left out.
    if (!m_doc) return;
    // The rows go as the document announces each deletion.
    for (int item : SelectedItems())
        if (!m_doc->IsRootItem(item)) m_doc->DeleteEntry(item);
}

void CMarivaneView::SelectAll() { ActiveView()->selectAll(); }

bool CMarivaneView::CanSelectAll() const { return m_model->rowCount() > 0; }

// The check for a negative number keeps "no folder" from matching a model that has none either.
bool CMarivaneView::ShowsFolder(int folder) const { return isVisible() && folder >= 0 && m_model->Folder() == folder; }

void CMarivaneView::EditNewEntry(int item)
{
    // The focus is set before editing starts; set afterwards it would be taken from the open name
    // editor.
    ActiveView()->setFocus();
    AddRecordItem(item, true);
}

bool CMarivaneView::OnEditPaste()
{
    // Also guarantees what follows: the document exists, and the selection is either empty or a
    // single folder, so its first item is the target.
    if (!CanPaste()) return false;
    const std::vector<int> selected = SelectedItems();
    const int folder = selected.empty() ? m_model->Folder() : selected.front();
    // After the folder's last child, or as its first child when it has none;
    // the document announces the new entries to every view.
    std::vector<int> added;
    return m_doc->InsertTransferInto(folder, -1, QApplication::clipboard()->mimeData(), true, added);
}

// ---- drag and drop ----

void CMarivaneView::StartDrag(QAbstractItemView* view, const QPoint& pressPos)
{
    if (!m_doc) return;
    const QModelIndex pressed = view->indexAt(pressPos);
    // If the press left its entry unselected, the entry joins the selection, so the drag includes
    // what is under the pointer.
    if (pressed.isValid() && !m_selection->isRowSelected(pressed.row()))
        m_selection->select(pressed, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::vector<int> items = SelectedItems();
    if (items.empty()) return;
    // The image: the selected items as they are drawn, inside their union.
    QRect bounds;
    std::vector<QRect> rects;
    for (int item : items) {
        QRect r = view->visualRect(m_model->index(m_model->RowOf(item), 0));
        // In details the image also covers the second column; the others are left out.
        if (m_style == kDetails) r = r.united(view->visualRect(m_model->index(m_model->RowOf(item), 1)));
        rects.push_back(r);
        bounds = bounds.united(r);
    }
    // Entries scrolled out of sight cannot be grabbed. If none is visible the bounds are empty and
    // the drag runs without an image.
    bounds = bounds.intersected(view->viewport()->rect());
    QImage image;
    // The pointer's place inside the image: a press at (130, 50) with bounds starting at (100, 40)
    // gives (30, 10).
    QPoint hotSpot = pressPos - bounds.topLeft();
    if (!bounds.isEmpty()) image = view->viewport()->grab(bounds).toImage();
    // In the icon styles each item carries its place relative to the drag start.
    const bool icons = m_style == kLargeIcons || m_style == kSmallIcons;
    std::vector<QPoint> points;
    if (icons) {
        const QPoint origin(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        for (const QRect& r : rects) points.push_back(r.topLeft() - pressPos + origin);
    }
    auto* data = new QMimeData;
    if (!m_doc->PutOnTransfer(icons ? quint32(CMarivaneDoc::kPointsRelative) : quint32(0), items, icons ? &points : nullptr, data,
                              image.isNull() ? nullptr : &image, &hotSpot)) {
        // The data belongs to this method until setMimeData hands it to the drag, so a failure has
        // to delete it here.
        delete data;
        return;
    }
    auto* drag = new QDrag(view);
    drag->setMimeData(data);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(hotSpot);
    }
    // exec runs its own event loop, and moves over this view reach DropFolderAt meanwhile, which
    // reads this list. It is emptied right after, whatever the result, so that later drags from
    // elsewhere are not held against it.
    m_dragItems = items;
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    const std::vector<int> dragged = std::move(m_dragItems);
    m_dragItems.clear();
    // Drop reports a copy when only part of the entries arrived, so they stay. The document may
    // have changed during the drag, hence the test for live items before each deletion.
    if (result != Qt::MoveAction) return;
    // Moved: the originals go as with the delete command.
    for (int item : dragged)
        if (m_doc->IsLiveItem(item) && !m_doc->IsRootItem(item)) m_doc->DeleteEntry(item);
}

int CMarivaneView::DropFolderAt(QAbstractItemView* view, const QPoint& pos) const
{
    if (!m_doc) return -1;
    const QModelIndex index = view->indexAt(pos);
    const int item = index.isValid() ? m_model->ItemAt(index.row()) : -1;
    const CSiteItem* it = m_doc->GetItem(item);
    // Entries never go into themselves: a folder of this list's own drag takes none.
    if (it && std::find(m_dragItems.begin(), m_dragItems.end(), item) != m_dragItems.end()) return -1;
    // Must come after the test above, or a dragged folder under the pointer would be accepted as
    // its own target.
    if (it && it->m_Data.IsFolder()) return item;
    // A site under the pointer: no drop in the list and details styles; in the
    // icon styles the drop lands in the shown folder, as on empty space.
    if (it && (m_style == kList || m_style == kDetails)) return -1;
    return m_doc->GetItem(m_model->Folder()) ? m_model->Folder() : -1;
}

// Changes nothing, so it can be asked on every move; Drop asks it again for the final place and
// keys.
Qt::DropAction CMarivaneView::DropActionAt(QAbstractItemView* view, const QMimeData* data, const QPoint& pos,
                                           Qt::KeyboardModifiers keys) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(CMarivaneDoc::kMimeType))) return Qt::IgnoreAction;
    if (DropFolderAt(view, pos) < 0) return Qt::IgnoreAction;
    // Ctrl copies, anything else moves.
    return keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

Qt::DropAction CMarivaneView::Drop(QAbstractItemView* view, const QMimeData* data, const QPoint& pos,
                                   Qt::KeyboardModifiers keys)
{
    Qt::DropAction action = DropActionAt(view, data, pos, keys);
    if (action == Qt::IgnoreAction) return action;
    if (m_rightDrag) {
        // Cleared before the choice, so that it does not carry over when the user cancels.
        m_rightDrag = false;
        const QPoint global = view->viewport()->mapToGlobal(pos);
        if (m_chooseDropAction) {
            action = m_chooseDropAction(global);
        } else {
            QMenu menu;
            QAction* copy = menu.addAction(views::Text(IDS_DROP_COPY_HERE));
            QAction* move = menu.addAction(views::Text(IDS_DROP_MOVE_HERE));
            menu.addSeparator();
            menu.addAction(views::Text(IDS_DROP_CANCEL));
            QAction* chosen = menu.exec(global);
            // A menu closed without a choice returns null, which matches neither action and ends
            // as IgnoreAction, just like the cancel entry.
            action = chosen == copy ? Qt::CopyAction : chosen == move ? Qt::MoveAction : Qt::IgnoreAction;
        }
        if (action != Qt::CopyAction && action != Qt::MoveAction) return Qt::IgnoreAction;
    }
    const int folder = DropFolderAt(view, pos);
    std::vector<int> added;
    quint32 flags = 0;
    std::vector<QPoint> points;
    // The document announces the new entries; the model shows those of this folder.
    const bool whole = m_doc->InsertTransferInto(folder, -1, data, false, added, &flags, &points);
    // Nothing was added, so the drop is refused and the source deletes nothing.
    if (added.empty()) return Qt::IgnoreAction;
    // Entries dropped into a subfolder get no rows here.
    if (folder == m_model->Folder()) {
        // Icons keep their places relative to each other, moved to the drop point.
        const bool place = m_style == kLargeIcons && (flags & CMarivaneDoc::kPointsRelative) &&
                           points.size() == added.size() && view == m_list;
        // The drop point is in viewport coordinates and PlaceAt wants contents coordinates:
        // scrolled down by 200, a drop at (50, 30) lies at (50, 230).
        const QPoint origin(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        std::vector<QModelIndex> indexes;
        // An entry without a row still adds its invalid index, so the list stays parallel to the
        // points; the placing loop skips it.
        for (int item : added) indexes.push_back(m_model->AppendItem(item));
        if (place) {
            // Lay the new rows out first, or the pending layout moves them again.
            m_list->doItemsLayout();
            for (size_t i = 0; i < indexes.size(); ++i)
                if (indexes[i].isValid())
                    static_cast<DragView<QListView>*>(m_list)->PlaceAt(indexes[i], pos + points[i] + origin);
        }
    }
    // Only part arrived: the source must keep its entries.
    return whole ? action : Qt::CopyAction;
}
