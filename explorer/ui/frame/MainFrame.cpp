/*
 * Builds the main window and runs it from one command table. Each row becomes a QAction that the
 * menus, tool bars, context menus and shortcuts share, so UpdateActions needs to set a command's
 * state in one place only. Clicks run the row's handler; document notices, clipboard changes and
 * changes of view run the enable rules again. The constructor's order matters: views, table,
 * menus, status bar, window size, tool bars, then the stored layout. That layout is read once at
 * the start and written when a close is accepted.
 */
#include "explorer/ui/frame/MainFrame.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/ui/frame/FrameIcons.h"
#include "explorer/ui/frame/EditTarget.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/SplashWnd.h"
#include "platform/Settings.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"

#include <QAction>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>

#include <cstdio>

namespace keys = explorer::keys;

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// The three parts of a command's string: status prompt, tooltip, caption.
QString PromptPart(unsigned id, int part)
{
    // A string "Saves the file\nSave\nSave" gives part 0 "Saves the file" and part 2 "Save". A
    // string with fewer line breaks gives an empty text for the parts it lacks.
    const QStringList parts = Text(id).split(QLatin1Char('\n'));
    return part < parts.size() ? parts[part] : QString();
}

// One bar number indexes these tables, kBarButtons, m_bars and m_barVisible alike: 0 file, 1
// operation, 2 view, 3 map, 4 help. The command table's bar(0) to bar(4) use the same order, so a
// new or moved bar has to change in all of them.
constexpr int kBarCount = 5;
constexpr unsigned kBarIds[kBarCount] = {IDS_BAR_FILE, IDS_BAR_OPERATION, IDS_BAR_VIEW, IDS_BAR_MAP, IDS_BAR_HELP};
constexpr unsigned kBarCommands[kBarCount] = {ID_BAR_FILE, ID_BAR_OPERATION, ID_BAR_VIEW, ID_BAR_MAP, ID_BAR_HELP};
// The bars' control ids, also their object names (the saved bar state finds them by name).
constexpr int kFirstBarControlId = 59423;

// The buttons of each bar; 0 is a separator.
const std::vector<unsigned> kBarButtons[kBarCount] = {
    {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_FILE_SAVE_ALL, ID_FILE_SAVE_AS, 0, ID_FILE_EXPORT, ID_FILE_IMPORT},
    {ID_NOTIFY_ONLY, ID_NOTIFY_AND_EXIT, 0, ID_SETTINGS, 0, ID_UP_FOLDER, ID_NEW_FOLDER, ID_NEW_SITE, 0, ID_EDIT_CUT,
     ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_EDIT_SEARCH, ID_EDIT_HYPERLINK},
    {ID_VIEW_STYLE_TOGGLE, ID_VIEW_AUTO_ARRANGE, ID_SORT_NAME1, ID_VIEW_LINE_UP, 0, ID_VIEW_PROPERTY_BAR},
    {ID_MAP_ZOOM_IN, ID_MAP_ZOOM_OUT, 0, ID_MAP_CONTOURS, 0, ID_MAP_BORDERS, ID_MAP_PREFECTURES, ID_MAP_STATES,
     ID_MAP_GRID, 0, ID_MAP_PLACE_NAMES, ID_MAP_SAME_FOLDER},
    {ID_HELP_CONTENTS, ID_HELP_CONTEXT, ID_HELP_TIP, 0, ID_HELP_HOME_PAGE, ID_HELP_MAIL, ID_HELP_CALL, 0, ID_APP_ABOUT},
};

// Read once, in the frame's constructor: EnableSplash has an effect only when it is called before
// the frame is created.
bool g_splashEnabled = false;
constexpr int kSplashMilliseconds = 4000;

// Counts on the map ids from ID_MAP_ZOOM_IN to ID_MAP_SAME_FOLDER being one unbroken range, as the
// loop at the end of the command table does.
bool IsMapCommand(unsigned id) { return id >= ID_MAP_ZOOM_IN && id <= ID_MAP_SAME_FOLDER; }

} // namespace

// Asks the window system for the keys held at this moment, not for the state at the last event, so
// it also answers before any event was handled. Without a GUI application object the cast gives
// null and the answer is false.
bool CMainFrame::ShiftHeldNow()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

CMainFrame::CMainFrame(CMarivaneDoc* doc, QWidget* parent, bool shiftHeld) : QMainWindow(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("MainFrame"));
    // A start with Shift held, or after a restore that never finished (or the
    // very first start), restores nothing; the guard is cleared at once.
    // (A guard already clear is not written again: each write rewrites the
    // settings file.)
    const bool restoreFailed = platform::ReadSettingInt(keys::kStateFailed) == 1;
    // Kept in a member because SetPropertyBar, called after construction, has to skip its own
    // restore in the same start.
    m_skipRestore = shiftHeld || restoreFailed;
    if (restoreFailed) platform::WriteSetting(keys::kStateFailed, 0);
    // Read before BuildToolBars, which fixes icon size, captions and docking style when it creates
    // the bars; a later change needs RebuildToolBars.
    if (!m_skipRestore) {
        m_smallSize = platform::ReadSettingInt(keys::kBarsSmallSize) != 0;
        m_captions = platform::ReadSettingInt(keys::kBarsText) != 0;
        m_rebar = platform::ReadSettingInt(keys::kBarsRebar) != 0;
    }

    if (g_splashEnabled) {
        auto* splash = new CSplashWnd(CSplashWnd::StartupPicture(), kSplashMilliseconds);
        // Queued, so OnSplashClosed runs from the event loop and not inside the splash's own
        // closing code.
        connect(splash, &CSplashWnd::closed, this, &CMainFrame::OnSplashClosed, Qt::QueuedConnection);
        splash->show();
    }

    // Client area: the tree on the left, the list or the map on the right.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    // Creating the tree as a child of the splitter already inserts it as pane 0; the right host
    // added below becomes pane 1. The stretch factor, FitTreeWidth and the stored column widths
    // all count on this order.
    m_leftView = new CLeftView(doc, m_splitter);
    m_leftView->setMinimumWidth(20);
    // The right pane sits in a window of its own inside the splitter, so the
    // property bar docks below it (or above it) and the tree keeps its height.
    m_rightHost = new QMainWindow;
    m_rightHost->setWindowFlags(Qt::Widget); // a QMainWindow is made a window: this one is a pane
    m_splitter->addWidget(m_rightHost);
    m_rightHost->setObjectName(QStringLiteral("RightPane"));
    m_rightHost->setDockOptions(QMainWindow::AnimatedDocks);
    m_rightHost->setMinimumWidth(20);
    m_right = new QStackedWidget(m_rightHost);
    m_right->setMinimumWidth(20);
    m_rightHost->setCentralWidget(m_right);
    // A greyed label fills a pane until SetListWidget or SetMapWidget receives the real view and
    // deletes it. A label is no IEditTarget, so the edit commands find nothing to work on in it.
    auto placeholder = [this](unsigned id) {
        auto* label = new QLabel(Text(id), m_right);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Base);
        label->setEnabled(false);
        return label;
    };
    // Both calls go through SetRightPane and UpdateActions while the command table is still empty,
    // so they only fill the stack and choose its page.
    SetListWidget(placeholder(IDS_LIST_PLACEHOLDER));
    SetMapWidget(placeholder(IDS_MAP_PLACEHOLDER));
    m_splitter->setChildrenCollapsible(false);
    // The right pane takes the width gained or lost when the window is resized; the tree keeps its
    // own.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 580});
    setCentralWidget(m_splitter);

    // The table must come before the menus: AddCommands passes over an id that has no action yet,
    // so menus built first would come out empty without any error.
    BuildCommandTable();
    BuildMenus();
    BuildStatusBar();
    // A first start: most of the screen, centred (a stored placement wins).
    // The size comes first: it decides how many bars share a row.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Nine tenths of the free screen area: 1920 by 1040 gives a window of 1728 by 936.
        const QRect area = screen->availableGeometry();
        QRect first(0, 0, area.width() * 9 / 10, area.height() * 9 / 10);
        first.moveCenter(area.center());
        resize(first.size());
        move(first.topLeft());
    } else {
        resize(900, 620);
    }
    // Needs the menus, because several buttons open them as drop-downs, and must precede
    // LoadLayout, because restoreState only places bars that already exist under their object
    // names.
    BuildToolBars();
    ArrangeToolBars();
    LoadLayout();

    // Until the user moves the splitter (or a stored width came back), the
    // tree is as wide as the names it shows, up to a third of the window.
    if (m_skipRestore) m_fitTree = true;
    // The splitter sends this signal when its handle is dragged, not for setSizes, so
    // FitTreeWidth's own changes do not end the fitting.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_fitTree = false; });
    // Queued, so the width is measured after the tree has finished laying out the rows that were
    // just opened.
    connect(m_leftView, &QTreeView::expanded, this, [this] {
        QMetaObject::invokeMethod(this, &CMainFrame::FitTreeWidth, Qt::QueuedConnection);
    });
    connect(m_leftView, &CLeftView::showRecord, this, &CMainFrame::ShowRecord);
    connect(m_leftView, &CLeftView::setRightPane, this, &CMainFrame::SetRightPane);
    connect(m_leftView, &CLeftView::stateChanged, this, &CMainFrame::UpdateActions);
    connect(m_leftView, &CLeftView::activated, this, [this] { SetActiveView(m_leftView); });
    // The edit commands need a target before any widget has had the focus.
    m_activeView = m_leftView;
    // The connection is kept because qApp outlives the frame and the destructor has to cut it by
    // hand.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    // The document asks for a new entry by notice and the frame decides which view edits its name.
    // This connection is made before the general one below, so UpdateActions runs there after the
    // entry exists.
    connect(m_doc, &CMarivaneDoc::notice, this, [this](int code, int item) {
        if (code == CMarivaneDoc::kNewSite || code == CMarivaneDoc::kNewFolder)
            OnNewEntry(code == CMarivaneDoc::kNewFolder, item);
    });
    connect(m_doc, &CMarivaneDoc::notice, this, [this](int, int) { UpdateActions(); });
    connect(m_doc, &CMarivaneDoc::titleChanged, this, &QWidget::setWindowTitle);
    // Whether Paste is possible can depend on the clipboard, which other programs change too.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CMainFrame::UpdateActions);
    setWindowTitle(m_doc->Title().isEmpty() ? QStringLiteral("Marivane") : m_doc->Title());
    setAcceptDrops(true);
    // The tree made its first selection before the frame listened: show it now.
    ShowRecord(true, m_doc->m_iCurrentItem);
    // LoadLayout only set the mode's number; this call brings the matching page to the front and
    // announces the list style.
    SetRightPane(m_rightPaneMode);
    UpdateActions();
}

CMainFrame::~CMainFrame()
{
    // Closing the window moves the focus while its parts are going: no
    // enable rule may run from here on.
    m_destroying = true;
    // The base class deletes the child widgets after this body has run and the members are gone. A
    // focus change at that point would run the lambda on a frame that is half destroyed.
    disconnect(m_focusWatch);
}

void CMainFrame::EnableSplash(bool enable) { g_splashEnabled = enable; }

// The hook may be empty and is then skipped. As the splash's signal arrives queued, the code that
// creates the frame can still install the hook after the constructor returns.
void CMainFrame::OnSplashClosed()
{
    if (platform::ReadSettingInt(platform::keys::kTipStartUp) == 1 && m_showTipOfTheDay) m_showTipOfTheDay();
}

// Calls do not nest: after two calls with true, a single call with false brings the normal cursor
// back.
void CMainFrame::SetBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ---- the command table ----

void CMainFrame::BuildCommandTable()
{
    // The handlers below keep copies of these pointers, so the tree and the document must live as
    // long as a command can run.
    CLeftView* tree = m_leftView;
    CMarivaneDoc* doc = m_doc;
    // These small factories return closures that hold their number by value; style(2), for
    // example, gives a handler that calls SetRightPane(2).
    auto style = [this](int s) { return [this, s] { SetRightPane(s); }; };
    auto styleChecked = [this](int s) { return [this, s] { return m_rightPaneMode == s; }; };
    auto listShown = [this] { return m_rightPaneMode != 5; };
    auto anyBarVisible = [this] { return VisibleBarCount() > 0; };
    auto bar = [this](int b) { return [this, b] { ToggleBar(b); }; };
    // Tests the frame's own flag and not the widget's isVisible(), which is false for a bar as
    // long as the window itself is not shown.
    auto barChecked = [this](int b) { return [this, b] { return m_bars[size_t(b)] && m_barVisible[size_t(b)]; }; };
    // The edit commands run on the active view, enabled by its own rules.
    auto edit = [this](void (IEditTarget::*run)()) {
        // The target is looked up when the command runs, so one Cut action serves the tree and the
        // list, whichever is active by then. Without a target the command does nothing.
        return [this, run] {
            if (IEditTarget* target = ActiveEditTarget()) (target->*run)();
        };
    };
    // The counterpart of edit: no target means disabled, otherwise the target's own rule decides.
    auto can = [this](bool (IEditTarget::*rule)() const) {
        return [this, rule] {
            const IEditTarget* target = ActiveEditTarget();
            return target && (target->*rule)();
        };
    };
    // Work of other windows (the list, the dialogs, the map, the notification
    // menus) has no handler until those windows hook in: disabled.
    const std::function<void()> none;

    // A row holds id, shortcut, handler, enable rule, check rule and, for the four list styles,
    // the radio mark. A row without a handler stays disabled until SetCommandHandler supplies one.
    // An empty enable rule means enabled as soon as there is a handler, and an empty check rule
    // means the action has no check mark. The style toggle steps 0, 1, 2, 3 and back to 0, since
    // (3 + 1) % 4 is 0; the map, mode 5, is outside that cycle.
    m_commands = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N), [doc] { doc->OnFileNew(); }, [doc] { return doc->CanNew(); }, {}},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O), [doc] { doc->OnFileOpen(); }, [doc] { return doc->CanOpen(); }, {}},
        {ID_FILE_SAVE, {}, [doc] { doc->OnFileSave(); }, [doc] { return doc->CanSave(); }, {}},
        {ID_FILE_SAVE_ALL, QKeySequence(Qt::CTRL | Qt::Key_S), [doc] { doc->OnFileSaveAll(); }, [doc] { return doc->CanSave(); }, {}},
        {ID_FILE_SAVE_AS, QKeySequence(Qt::CTRL | Qt::Key_A), [doc] { doc->OnFileSaveAs(); }, [doc] { return doc->CanSaveAs(); }, {}},
        {ID_FILE_EXPORT, {}, none, {}, {}},
        {ID_FILE_IMPORT, {}, none, {}, {}},
        {ID_APP_EXIT, {}, [this] { close(); }, {}, {}},
        {ID_NOTIFY_ONLY, {}, none, {}, {}},
        {ID_NOTIFY_AND_EXIT, {}, none, {}, {}},
        {ID_SETTINGS, QKeySequence(Qt::CTRL | Qt::Key_E), none, {}, {}},
        {ID_UP_FOLDER, QKeySequence(Qt::Key_PageUp), [tree] { tree->OnUpFolder(); }, [tree] { return tree->CanUpFolder(); }, {}},
        {ID_NEW_FOLDER, QKeySequence(Qt::CTRL | Qt::Key_R), [tree] { tree->OnNewFolder(); }, [doc] { return doc->CanEditFolders(); }, {}},
        {ID_NEW_SITE, QKeySequence(Qt::CTRL | Qt::Key_B), [tree] { tree->OnNewSite(); }, [doc] { return doc->CanEditFolders(); }, {}},
        {ID_EDIT_RENAME, QKeySequence(Qt::Key_F2), edit(&IEditTarget::Rename), can(&IEditTarget::CanRename), {}},
        {ID_EDIT_CUT, {}, edit(&IEditTarget::Cut), can(&IEditTarget::CanCut), {}},
        {ID_EDIT_COPY, {}, edit(&IEditTarget::Copy), can(&IEditTarget::CanCopy), {}},
        {ID_EDIT_PASTE, {}, edit(&IEditTarget::Paste), can(&IEditTarget::CanPaste), {}},
        {ID_EDIT_DELETE, QKeySequence(Qt::Key_Delete), edit(&IEditTarget::Delete), can(&IEditTarget::CanDelete), {}},
        {ID_EDIT_SEARCH, QKeySequence(Qt::CTRL | Qt::Key_F), none, {}, {}},
        {ID_EDIT_HYPERLINK, {}, [tree] { tree->OnHyperlink(); }, [tree] { return tree->CanHyperlink(); }, {}},
        {ID_VIEW_LARGE_ICONS, {}, style(0), listShown, styleChecked(0), true},
        {ID_VIEW_SMALL_ICONS, {}, style(1), listShown, styleChecked(1), true},
        {ID_VIEW_LIST, {}, style(2), listShown, styleChecked(2), true},
        {ID_VIEW_DETAILS, {}, style(3), listShown, styleChecked(3), true},
        {ID_VIEW_STYLE_TOGGLE, QKeySequence(Qt::CTRL | Qt::Key_L),
         [this] { if (m_rightPaneMode != 5) SetRightPane((m_rightPaneMode + 1) % 4); }, listShown, {}},
        {ID_SORT_REGISTRATION, {}, none, {}, {}},
        {ID_SORT_NAME1, {}, none, {}, {}},
        {ID_SORT_NAME2, {}, none, {}, {}},
        {ID_SORT_LONGITUDE, {}, none, {}, {}},
        {ID_SORT_LATITUDE, {}, none, {}, {}},
        {ID_SORT_ELEVATION, {}, none, {}, {}},
        {ID_SORT_TIME_DIFFERENCE, {}, none, {}, {}},
        {ID_SORT_DST, {}, none, {}, {}},
        {ID_VIEW_AUTO_ARRANGE, {}, none, {}, {}},
        {ID_VIEW_LINE_UP, {}, none, {}, {}},
        {ID_BARS_SHOW_ALL, {}, [this] { for (int b = 0; b < kBarCount; ++b) if (!m_barVisible[size_t(b)]) ToggleBar(b); },
         [this] { return VisibleBarCount() < kBarCount; }, {}},
        {ID_BARS_HIDE_ALL, {}, [this] { for (int b = 0; b < kBarCount; ++b) if (m_barVisible[size_t(b)]) ToggleBar(b); },
         anyBarVisible, {}},
        {ID_BAR_FILE, {}, bar(0), {}, barChecked(0)},
        {ID_BAR_OPERATION, {}, bar(1), {}, barChecked(1)},
        {ID_BAR_VIEW, {}, bar(2), {}, barChecked(2)},
        {ID_BAR_MAP, {}, bar(3), {}, barChecked(3)},
        {ID_BAR_HELP, {}, bar(4), {}, barChecked(4)},
        {ID_BARS_CAPTIONS, {}, [this] { m_captions = !m_captions; RebuildToolBars(); }, anyBarVisible,
         [this] { return m_captions; }},
        {ID_BARS_STYLE, {}, [this] { m_rebar = !m_rebar; RebuildToolBars(); }, anyBarVisible, {}},
        {ID_BARS_SIZE, {}, [this] { m_smallSize = !m_smallSize; RebuildToolBars(); }, anyBarVisible, {}},
        {ID_VIEW_STATUS_BAR, {}, [this] { statusBar()->setVisible(!statusBar()->isVisible()); }, {},
         [this] { return statusBar()->isVisible(); }},
        {ID_VIEW_PROPERTY_BAR, QKeySequence(Qt::CTRL | Qt::Key_P),
         [this] { if (m_propertyBar) m_propertyBar->setVisible(!m_propertyBar->isVisible()); },
         [this] { return !m_propertyBar.isNull(); }, [this] { return m_propertyBar && m_propertyBar->isVisible(); }},
        {ID_FONT_SETTINGS, {}, none, {}, {}},
        {ID_COLOR_SETTINGS, {}, none, {}, {}},
        {ID_HELP_CONTENTS, {}, none, {}, {}},
        {ID_HELP_CONTEXT, QKeySequence(Qt::SHIFT | Qt::Key_F1), [] { QWhatsThis::enterWhatsThisMode(); }, {}, {}},
        {ID_HELP_TIP, {}, none, {}, {}},
        {ID_HELP_HOME_PAGE, {}, none, {}, {}},
        {ID_HELP_MAIL, {}, none, {}, {}},
        {ID_HELP_CALL, {}, none, {}, {}},
        {ID_APP_ABOUT, {}, none, {}, {}},
        {ID_HELP_F1, QKeySequence(Qt::Key_F1), none, {}, {}},
        {ID_EDIT_CHECK_SITES, {}, none, {}, {}},
        {ID_NEW_SITE_FROM_GPS, {}, none, {}, {}},
    };
    // The map's commands: present, disabled until the map windows exist.
    const QKeySequence mapKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence(Qt::CTRL | Qt::Key_D)};
    // The rows are needed even without handlers: the map tool bar adds their actions, and
    // SetCommandHandler can only fill a row that is there.
    for (unsigned id = ID_MAP_ZOOM_IN; id <= ID_MAP_SAME_FOLDER; ++id) {
        QKeySequence key = id == ID_MAP_ZOOM_IN ? mapKeys[0] : id == ID_MAP_ZOOM_OUT ? mapKeys[1] : QKeySequence();
        if (id == ID_MAP_CONTOURS) key = QKeySequence(Qt::CTRL | Qt::Key_H);
        if (id == ID_MAP_PLACE_NAMES) key = QKeySequence(Qt::CTRL | Qt::Key_G);
        m_commands.push_back({id, key, none, {}, {}});
    }

    // The group is exclusive, so the four list styles show as radio marks of which at most one is
    // set.
    auto* styleGroup = new QActionGroup(this);
    for (Command& c : m_commands) {
        // The menu text is a string of its own, found at a fixed offset from the command id; the
        // command's own string supplies prompt, tooltip and caption.
        auto* action = new QAction(Text(c.id + kMenuTextOffset), this);
        action->setObjectName(QStringLiteral("command%1").arg(c.id));
        action->setData(c.id);
        action->setStatusTip(PromptPart(c.id, 0));
        action->setToolTip(PromptPart(c.id, 1));
        action->setIconText(PromptPart(c.id, 2));
        action->setWhatsThis(PromptPart(c.id, 0));
        action->setIcon(FrameIcons::ForCommand(c.id));
        if (!c.key.isEmpty()) action->setShortcut(c.key);
        // Cut, copy and paste also on the desktop's own keys (Ctrl+X, C, V);
        // a text field with the focus keeps them for its text.
        const QKeySequence::StandardKey standard = c.id == ID_EDIT_CUT     ? QKeySequence::Cut
                                                   : c.id == ID_EDIT_COPY  ? QKeySequence::Copy
                                                   : c.id == ID_EDIT_PASTE ? QKeySequence::Paste
                                                                           : QKeySequence::UnknownKey;
        if (standard != QKeySequence::UnknownKey) {
            // setShortcuts replaces the whole list, so a key from the table is put in front here
            // or it would be lost. keyBindings may return several keys, depending on the platform.
            QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
            if (!c.key.isEmpty()) keys.prepend(c.key);
            action->setShortcuts(keys);
        }
        if (c.checked) action->setCheckable(true);
        if (c.radio) styleGroup->addAction(action);
        // The action remembers the id, not the row. The row is searched when the command is
        // triggered, so a handler installed later by SetCommandHandler is the one that runs.
        const unsigned id = c.id;
        connect(action, &QAction::triggered, this, [this, id] {
            for (const Command& command : m_commands)
                if (command.id == id && command.handler) {
                    command.handler();
                    break;
                }
            // A click on a checkable action flips its mark before the handler runs; this sets the
            // mark back to what the check rule says.
            UpdateActions();
        });
        // Shortcuts work wherever the focus is in the window.
        addAction(action);
        m_actions[c.id] = action;
    }
}

// Gives null for an id without a row in the table; callers that take ids from elsewhere have to
// test for it.
QAction* CMainFrame::Action(unsigned id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// An empty handler disables the command again. The enable rule is replaced in any case, so passing
// an empty one drops the old rule, whereas an empty check rule leaves the old rule and its check
// mark in force.
void CMainFrame::SetCommandHandler(unsigned id, std::function<void()> handler, std::function<bool()> enabled,
                                   std::function<bool()> checked)
{
    for (Command& c : m_commands) {
        if (c.id != id) continue;
        c.handler = std::move(handler);
        c.enabled = std::move(enabled);
        if (checked) {
            c.checked = std::move(checked);
            if (QAction* a = Action(id)) a->setCheckable(true);
        }
    }
    UpdateActions();
}

void CMainFrame::UpdateActions()
{
    if (m_destroying) return;
    for (const Command& c : m_commands) {
        QAction* action = Action(c.id);
        if (!action) continue;
        // The handler is tested first, so the enable rule of a command that cannot run is not
        // called. A disabled action does not answer to its shortcut either.
        bool enabled = c.handler != nullptr && (!c.enabled || c.enabled());
        if (IsMapCommand(c.id) && !c.handler) enabled = false;
        action->setEnabled(enabled);
        // setChecked does not send triggered, so refreshing the marks cannot start a command.
        if (c.checked) action->setChecked(c.checked());
    }
    // These two texts name what the command would switch to, not the present state: with small
    // bars shown, the entry offers the large ones.
    if (QAction* size = Action(ID_BARS_SIZE)) size->setText(Text(m_smallSize ? IDS_BARS_SIZE_LARGE : IDS_BARS_SIZE_SMALL));
    if (QAction* style = Action(ID_BARS_STYLE))
        style->setText(Text(m_rebar ? IDS_BARS_STYLE_DOCKING : IDS_BARS_STYLE_EXPLORER));
}

// ---- menus ----

QMenu* CMainFrame::NewMenu(unsigned titleId, QWidget* parent)
{
    auto* menu = new QMenu(Text(titleId), parent);
    // Refreshes the rules just before the menu opens, which also catches changes that send no
    // signal to the frame.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
    return menu;
}

void CMainFrame::AddCommands(QMenu* menu, std::initializer_list<unsigned> ids)
{
    // 0 makes a separator; an id without an action is passed over.
    for (unsigned id : ids) {
        if (id == 0)
            menu->addSeparator();
        else if (QAction* a = Action(id))
            menu->addAction(a);
    }
}

// Menus that tool bar buttons also open are kept in members, so this has to run before
// BuildToolBars. They belong to their parent menus and outlive each rebuild of the bars.
void CMainFrame::BuildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = NewMenu(IDS_MENU_FILE, bar);
    AddCommands(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_ALL, ID_FILE_SAVE_AS, 0, ID_FILE_EXPORT,
                       ID_FILE_IMPORT, 0, ID_APP_EXIT});
    bar->addMenu(file);

    QMenu* notify = NewMenu(IDS_MENU_NOTIFY, bar);
    m_notifyMenu = NewMenu(ID_NOTIFY_ONLY + kMenuTextOffset, notify);
    m_notifyExitMenu = NewMenu(ID_NOTIFY_AND_EXIT + kMenuTextOffset, notify);
    // The connected applications fill these; none are connected yet.
    m_notifyMenu->setEnabled(false);
    m_notifyExitMenu->setEnabled(false);
    notify->addMenu(m_notifyMenu);
    notify->addMenu(m_notifyExitMenu);
    bar->addMenu(notify);

    QMenu* settings = NewMenu(IDS_MENU_SETTINGS, bar);
    AddCommands(settings, {ID_SETTINGS});
    bar->addMenu(settings);

    QMenu* edit = NewMenu(IDS_MENU_EDIT, bar);
    AddCommands(edit, {ID_UP_FOLDER, ID_NEW_FOLDER, ID_NEW_SITE, ID_NEW_SITE_FROM_GPS, 0, ID_EDIT_RENAME, 0,
                       ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_EDIT_SEARCH, ID_EDIT_HYPERLINK, 0,
                       ID_EDIT_CHECK_SITES});
    bar->addMenu(edit);

    QMenu* view = NewMenu(IDS_MENU_VIEW, bar);
    m_viewStyleMenu = NewMenu(IDS_MENU_VIEW_STYLE, view);
    AddCommands(m_viewStyleMenu, {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS});
    view->addMenu(m_viewStyleMenu);
    m_sortMenu = NewMenu(IDS_MENU_ARRANGE, view);
    AddCommands(m_sortMenu, {ID_SORT_REGISTRATION, ID_SORT_NAME1, ID_SORT_NAME2, ID_SORT_LONGITUDE, ID_SORT_LATITUDE,
                             ID_SORT_ELEVATION, ID_SORT_TIME_DIFFERENCE, ID_SORT_DST, 0, ID_VIEW_AUTO_ARRANGE});
    view->addMenu(m_sortMenu);
    AddCommands(view, {ID_VIEW_LINE_UP, 0});
    m_customizeMenu = NewMenu(IDS_MENU_CUSTOMIZE, view);
    AddCommands(m_customizeMenu,
                {ID_BARS_SHOW_ALL, ID_BARS_HIDE_ALL, 0, ID_BAR_FILE, ID_BAR_OPERATION, ID_BAR_VIEW, ID_BAR_MAP,
                 ID_BAR_HELP, 0, ID_BARS_CAPTIONS, ID_BARS_STYLE, ID_BARS_SIZE, 0, ID_VIEW_STATUS_BAR,
                 ID_VIEW_PROPERTY_BAR, 0, ID_FONT_SETTINGS, ID_COLOR_SETTINGS});
    view->addMenu(m_customizeMenu);
    bar->addMenu(view);

    QMenu* map = NewMenu(IDS_MENU_MAP, bar);
    AddCommands(map, {ID_MAP_ZOOM_IN, ID_MAP_ZOOM_OUT});
    m_magnifyMenu = NewMenu(IDS_MENU_MAGNIFY, map);
    for (unsigned id = ID_MAP_MAGNIFY_1; id < ID_MAP_MAGNIFY_1 + 7; ++id) AddCommands(m_magnifyMenu, {id});
    map->addMenu(m_magnifyMenu);
    AddCommands(map, {0, ID_MAP_CONTOURS, 0, ID_MAP_BORDERS, ID_MAP_PREFECTURES, ID_MAP_STATES, ID_MAP_GRID, 0,
                      ID_MAP_PLACE_NAMES, ID_MAP_SAME_FOLDER});
    bar->addMenu(map);

    QMenu* help = NewMenu(IDS_MENU_HELP, bar);
    AddCommands(help, {ID_HELP_CONTENTS, ID_HELP_CONTEXT, 0, ID_HELP_TIP, 0, ID_HELP_HOME_PAGE, ID_HELP_MAIL,
                       ID_HELP_CALL, 0, ID_APP_ABOUT});
    bar->addMenu(help);

    // The tree's short context menu: settings, edit commands, file commands, property bar.
    m_treeContextMenu = NewMenu(IDS_MENU_EDIT, this);
    AddCommands(m_treeContextMenu,
                {ID_SETTINGS, 0, ID_UP_FOLDER, ID_NEW_FOLDER, ID_NEW_SITE, ID_NEW_SITE_FROM_GPS, 0, ID_EDIT_RENAME, 0,
                 ID_EDIT_CUT,
                 ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_EDIT_HYPERLINK, 0, ID_FILE_NEW, ID_FILE_OPEN,
                 ID_FILE_SAVE, ID_FILE_SAVE_ALL, ID_FILE_SAVE_AS, 0, ID_VIEW_PROPERTY_BAR});
    // The frame owns the menu and the tree only refers to it. Its entries are the very actions of
    // the menu bar, so UpdateActions covers them without further work.
    m_leftView->SetContextMenu(m_treeContextMenu);

    // The list's full context menu: view styles, sorting, line-up, then the tree's.
    m_listContextMenu = NewMenu(IDS_MENU_EDIT, this);
    // The list's submenus are menus of their own, but they hold the same actions, so their marks
    // agree with those in the View menu.
    QMenu* styles = NewMenu(IDS_MENU_VIEW_STYLE, m_listContextMenu);
    AddCommands(styles, {ID_VIEW_LARGE_ICONS, ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS});
    m_listContextMenu->addMenu(styles);
    QMenu* sorts = NewMenu(IDS_MENU_ARRANGE, m_listContextMenu);
    AddCommands(sorts, {ID_SORT_REGISTRATION, ID_SORT_NAME1, ID_SORT_NAME2, ID_SORT_LONGITUDE, ID_SORT_LATITUDE,
                        ID_SORT_ELEVATION, ID_SORT_TIME_DIFFERENCE, ID_SORT_DST, 0, ID_VIEW_AUTO_ARRANGE});
    m_listContextMenu->addMenu(sorts);
    AddCommands(m_listContextMenu,
                {ID_VIEW_LINE_UP, 0, ID_SETTINGS, 0, ID_UP_FOLDER, ID_NEW_FOLDER, ID_NEW_SITE, ID_NEW_SITE_FROM_GPS, 0,
                 ID_EDIT_RENAME, 0,
                 ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_EDIT_HYPERLINK, 0, ID_FILE_NEW,
                 ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_ALL, ID_FILE_SAVE_AS, 0, ID_VIEW_PROPERTY_BAR});
}

// ---- tool bars ----

void CMainFrame::BuildToolBars()
{
    // Square images keep the drawings on their pixel grid.
    const QSize iconSize = m_smallSize ? QSize(16, 16) : QSize(20, 20);
    // Only creates and fills the bars; ArrangeToolBars must follow to place them in the window and
    // to apply m_barVisible.
    for (int b = 0; b < kBarCount; ++b) {
        auto* bar = new QToolBar(Text(kBarIds[b]), this);
        // The names must stay the same from one run to the next and across rebuilds, or a saved
        // state no longer finds its bar. Bar 3, for example, is ToolBar59426.
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(kFirstBarControlId + b));
        bar->setIconSize(iconSize);
        bar->setToolButtonStyle(m_captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        // Explorer style keeps the bars as bands at the top; the docking style
        // lets them float and dock on every side.
        bar->setFloatable(!m_rebar);
        bar->setAllowedAreas(m_rebar ? Qt::TopToolBarArea : Qt::AllToolBarAreas);
        const std::vector<unsigned>& buttons = kBarButtons[b];
        for (size_t i = 0; i < buttons.size(); ++i) {
            // The small file bar has no separator between Save and Save all.
            if (buttons[i] == 0) {
                // Index 3 is the first 0 in the file bar's list, after New (0), Open (1) and Save
                // (2). The number has to follow if buttons are added before it.
                if (!(b == 0 && m_smallSize && i == 3)) bar->addSeparator();
                continue;
            }
            // The bar shares the frame's action and does not own it, so deleting a bar leaves the
            // command intact. Every id in kBarButtons therefore needs a row in the command table.
            bar->addAction(Action(buttons[i]));
        }
        // Buttons with a drop-down arrow and the popup they open.
        const std::pair<unsigned, QMenu*> dropDowns[] = {
            {ID_NOTIFY_ONLY, m_notifyMenu},        {ID_NOTIFY_AND_EXIT, m_notifyExitMenu},
            {ID_VIEW_STYLE_TOGGLE, m_viewStyleMenu}, {ID_SORT_NAME1, m_sortMenu},
            {ID_VIEW_PROPERTY_BAR, m_customizeMenu}, {ID_MAP_ZOOM_IN, m_magnifyMenu},
            {ID_MAP_ZOOM_OUT, m_magnifyMenu},
        };
        for (const auto& [id, menu] : dropDowns) {
            // Each pair is tried on each bar; widgetForAction gives null where the bar does not
            // hold the action, so the menu lands only on the bar that has the button.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Action(id)))) {
                button->setMenu(menu);
                // A click on the button itself still runs its command; only the arrow opens the
                // menu.
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
        m_bars[size_t(b)] = bar;
    }
    // A freshly built button shows ID_SORT_NAME1, so the order in force has to be put on it again
    // after a rebuild.
    ShowSortOrder(m_sortShown);
}

void CMainFrame::ShowSortOrder(unsigned command)
{
    // The range test relies on the sort ids being consecutive. Other values leave the button and
    // the remembered order as they were.
    if (command < ID_SORT_REGISTRATION || command > ID_SORT_DST || !Action(command)) return;
    // Stored before the button is looked for, so the choice is kept even while there is no bar and
    // shows at the next build.
    m_sortShown = command;
    // The button stands for the sort commands; it shows and repeats the one in force.
    QToolBar* bar = m_bars[2];
    // The bar still knows the button by the action it was added with, whatever default action it
    // shows now, so ID_SORT_NAME1 finds it each time.
    auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(Action(ID_SORT_NAME1))) : nullptr;
    if (!button) return;
    button->setDefaultAction(Action(command));
    button->setMenu(m_sortMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void CMainFrame::ArrangeToolBars()
{
    // The bars in their fixed order, each row holding as many as the window's
    // width takes in full; a saved layout restored later still wins.
    const int available = width();
    int used = 0;
    for (int b = 0; b < kBarCount; ++b) {
        QToolBar* bar = m_bars[size_t(b)];
        const int need = bar->sizeHint().width();
        // In a window 900 wide, bars needing 300, 400 and 250 put the first two in one row; 700 +
        // 250 is more than 900, so the third starts a new row with used at 0. The test on b keeps
        // a first bar that is wider than the window from leaving an empty row above it. Hidden
        // bars count as well, so they have room when they are shown.
        if (b > 0 && used + need > available) {
            addToolBarBreak(Qt::TopToolBarArea);
            used = 0;
        }
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(m_barVisible[size_t(b)]);
        used += need;
    }
}

void CMainFrame::DestroyToolBars()
{
    // The loop takes the pointers by reference so that the entries in m_bars become null;
    // ToggleBar, VisibleBarCount and ShowSortOrder test for that.
    for (QToolBar*& bar : m_bars) {
        if (!bar) continue;
        removeToolBar(bar);
        delete bar;
        bar = nullptr;
    }
    // Breaks between the old rows go with them.
    for (QToolBar* bar : findChildren<QToolBar*>()) removeToolBarBreak(bar);
}

// Captions, icon size and docking style are set when a bar is built, so a change to one of them
// replaces all the bars. They return to the fixed order, and m_barVisible carries over which ones
// are hidden. Painting is off meanwhile, so the steps in between do not show.
void CMainFrame::RebuildToolBars()
{
    setUpdatesEnabled(false);
    DestroyToolBars();
    BuildToolBars();
    ArrangeToolBars();
    setUpdatesEnabled(true);
    UpdateActions();
}

int CMainFrame::VisibleBarCount() const
{
    int n = 0;
    for (int b = 0; b < kBarCount; ++b) n += m_bars[size_t(b)] && m_barVisible[size_t(b)] ? 1 : 0;
    return n;
}

void CMainFrame::ToggleBar(int bar)
{
    // The flag is the lasting state and the widget follows it; a flag changed while the bar does
    // not exist takes effect in ArrangeToolBars.
    m_barVisible[size_t(bar)] = !m_barVisible[size_t(bar)];
    if (m_bars[size_t(bar)]) m_bars[size_t(bar)]->setVisible(m_barVisible[size_t(bar)]);
}

// ---- status bar ----

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    // These texts are only measured, never shown: they give each pane a width that stays steady
    // for usual values, and a longer text can still widen it. The arguments must match the formats
    // in the string table in type and order, here and in SetStatusPanes.
    const QString samples[3] = {
        QString::asprintf(platform::LoadString(IDS_PANE_POSITION).c_str(), platform::LoadString(IDS_EAST).c_str(), 139,
                          59, 59, platform::LoadString(IDS_NORTH).c_str(), 35, 59, 59),
        QString::asprintf(platform::LoadString(IDS_PANE_TIME_DIFFERENCE).c_str(), 9.0),
        QString::asprintf(platform::LoadString(IDS_PANE_ELEVATION).c_str(), 3776),
    };
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("StatusPane%1").arg(i + 1));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(samples[i]) + 8);
        // Permanent widgets sit at the right end, where the commands' status prompts do not cover
        // them.
        bar->addPermanentWidget(pane);
        m_panes[size_t(i)] = pane;
    }
}

QString CMainFrame::StatusPaneText(int pane) const
{
    // Panes count from 1 here, as in their object names; any other number gives an empty text.
    return pane >= 1 && pane <= 3 ? m_panes[size_t(pane - 1)]->text() : QString();
}

void CMainFrame::SetStatusPanes(int item)
{
    // An unknown item or a folder leaves the three texts empty, which clears the panes instead of
    // keeping the values of the record shown before.
    const CSiteItem* it = m_doc->GetItem(item);
    QString texts[3];
    if (it && !it->m_Data.IsFolder()) {
        const CLocationOnEarth& p = it->m_Data.m_Position;
        texts[0] = QString::asprintf(platform::LoadString(IDS_PANE_POSITION).c_str(),
                                     platform::LoadString(p.m_iLongitudeE ? IDS_EAST : IDS_WEST).c_str(),
                                     int(p.m_uiLongitudeD), int(p.m_uiLongitudeM), int(p.m_uiLongitudeS),
                                     platform::LoadString(p.m_iLatitudeN ? IDS_NORTH : IDS_SOUTH).c_str(),
                                     int(p.m_uiLatitudeD), int(p.m_uiLatitudeM), int(p.m_uiLatitudeS));
        // The sign is stored apart from the hours and minutes: 3 and 30 without the plus flag give
        // -3.5, 5 and 45 with it give 5.75. Dividing by 60.0 keeps the fraction that a
        // whole-number division would drop.
        const double hours = (it->m_Data.m_iTimeDifferencePlus ? 1 : -1) *
                             (it->m_Data.m_iTimeDifferenceH + it->m_Data.m_iTimeDifferenceM / 60.0);
        texts[1] = QString::asprintf(platform::LoadString(IDS_PANE_TIME_DIFFERENCE).c_str(), hours);
        texts[2] = QString::asprintf(platform::LoadString(IDS_PANE_ELEVATION).c_str(), int(p.m_iLandHeight));
    }
    for (int i = 0; i < 3; ++i) m_panes[size_t(i)]->setText(texts[i]);
}

void CMainFrame::ShowRecord(bool force, int item)
{
    // Repeated requests for the same record are dropped; force is for a record whose contents
    // changed. Negative items pass each time.
    if (item >= 0 && !force && item == m_propertyRecord) return;
    // A number the document does not know becomes -1, so m_propertyRecord is a record that exists
    // or -1.
    m_propertyRecord = item >= 0 && m_doc->GetItem(item) ? item : -1;
    SetStatusPanes(m_propertyRecord);
    // Listeners get the negative codes unchanged: for -2 the member holds -1, but the signal still
    // says -2, so they can tell several from none.
    Q_EMIT propertyRecordChanged(item >= 0 ? m_propertyRecord : item);
}

// ---- right pane ----

void CMainFrame::SetListWidget(QWidget* list)
{
    if (m_listWidget) {
        m_right->removeWidget(m_listWidget);
        // Deleted later and not at once, because the old view may still have events under way. If
        // it was the active view, m_activeView becomes null and ActiveEditTarget falls back to the
        // tree.
        m_listWidget->deleteLater();
    }
    m_listWidget = list;
    m_right->addWidget(list);
    // Brings the new widget to the front when the list is the pane shown, and announces the list
    // style again.
    SetRightPane(m_rightPaneMode);
}

void CMainFrame::SetMapWidget(QWidget* map)
{
    if (m_mapWidget) {
        m_right->removeWidget(m_mapWidget);
        m_mapWidget->deleteLater();
    }
    m_mapWidget = map;
    m_right->addWidget(map);
    // While a list style is in force this puts the list back in front, so adding a map does not
    // switch the pane.
    SetRightPane(m_rightPaneMode);
}

QWidget* CMainFrame::RightPaneWidget() const { return m_right->currentWidget(); }

void CMainFrame::SetActiveView(QWidget* view)
{
    if (!view || view == m_activeView) return;
    // Only the tree and the two right-hand views can become active; any other widget is ignored
    // and the edit commands keep their target.
    if (view != m_leftView && view != m_listWidget && view != m_mapWidget) return;
    m_activeView = view;
    UpdateActions();
}

IEditTarget* CMainFrame::ActiveEditTarget() const
{
    // m_activeView turns null by itself when its widget is deleted, and the tree takes over.
    QWidget* view = m_activeView ? m_activeView.data() : m_leftView;
    // The right pane's view counts only while the pane shows it.
    if (view != m_leftView && view != m_right->currentWidget()) view = m_leftView;
    // A cast sideways from the widget to its second base class. It gives null for a view that does
    // not implement the edit commands, and edit and can accept that.
    return dynamic_cast<IEditTarget*>(view);
}

void CMainFrame::OnFocusChanged(QWidget* now)
{
    // Focus in a view (or a widget inside it) makes it the active one; focus
    // in the property bar, a dialog or elsewhere leaves the active view as it is.
    for (QWidget* w = now; w; w = w->parentWidget()) {
        // The walk goes up from the focused widget, so an editor open inside the list arrives at
        // m_listWidget and makes the list active. When the focus leaves the program, now is null
        // and the loop does not run.
        if (w == m_leftView || (w == m_listWidget && m_listWidget) || (w == m_mapWidget && m_mapWidget)) {
            SetActiveView(w);
            return;
        }
        if (w == this) return;
    }
}

void CMainFrame::OnNewEntry(bool isFolder, int at)
{
    // The notice carries a record number, which may no longer stand for a live entry.
    if (!m_doc->IsLiveItem(at)) return;
    // A new entry goes into the folder at hand or beside the site at hand: for a site 12 in folder
    // 5 the folder is 5.
    const int folder = m_doc->GetItem(at)->m_Data.IsFolder() ? at : m_doc->ParentItem(at);
    if (folder < 0) return;
    const int created = m_doc->InsertNewItem(isFolder, folder);
    if (created < 0) return;
    // The list takes the new entry when it shows that folder; else the tree.
    auto* list = dynamic_cast<IEditTarget*>(m_listWidget.data());
    if (m_rightPaneMode != 5 && list && m_right->currentWidget() == m_listWidget && list->ShowsFolder(folder)) {
        // Made active before the name is edited, so the edit commands that follow work on the view
        // that holds the new entry.
        SetActiveView(m_listWidget);
        list->EditNewEntry(created);
    } else {
        m_leftView->EditNewEntry(created);
    }
    UpdateActions();
}

void CMainFrame::SetPropertyBar(QDockWidget* bar)
{
    m_propertyBar = bar;
    if (!bar) return;
    bar->setWindowTitle(Text(IDS_PROPERTY_BAR));
    // The saved state finds the dock by its name, so it needs one before restoreState below.
    if (bar->objectName().isEmpty()) bar->setObjectName(QStringLiteral("PropertyBar"));
    bar->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // Docked below the right pane; the place the user left it in (above it,
    // or floating, or hidden) comes back.
    m_rightHost->addDockWidget(Qt::BottomDockWidgetArea, bar);
    // The restore has to come after addDockWidget, since it only places docks the window already
    // holds. The state is that of m_rightHost, which SaveLayout writes apart from the tool bars'
    // state.
    if (!m_skipRestore) {
        const QByteArray state = QByteArray::fromBase64(
            QByteArray::fromStdString(platform::ReadSettingString(keys::kBarsPropertyBarState)));
        if (!state.isEmpty()) m_rightHost->restoreState(state);
    }
    UpdateActions();
}

void CMainFrame::SetRightPane(int mode)
{
    if (mode == 5) {
        // m_lastListStyle is left alone, which is what lets mode 4 return to it: details (3), then
        // the map (5), then 4 gives 3 again.
        m_rightPaneMode = 5;
        if (m_mapWidget) m_right->setCurrentWidget(m_mapWidget);
    } else {
        if (mode < 0 || mode > 4) return;
        const int style = mode == 4 ? m_lastListStyle : mode;
        // Mode 4 is translated before it is stored, so m_rightPaneMode holds 0 to 3 or 5 and the
        // check rules can compare it directly.
        m_rightPaneMode = m_lastListStyle = style;
        if (m_listWidget) m_right->setCurrentWidget(m_listWidget);
        Q_EMIT listStyleChanged(style);
    }
    UpdateActions();
}

// ---- layout ----

void CMainFrame::LoadLayout()
{
    if (m_skipRestore) return;
    // The bars' own state; a restore that never returns leaves the guard set.
    const QByteArray state =
        QByteArray::fromBase64(QByteArray::fromStdString(platform::ReadSettingString(keys::kBarsToolBarState)));
    if (!state.isEmpty()) {
        platform::WriteSetting(keys::kStateFailed, 1);
        restoreState(state);
        platform::WriteSetting(keys::kStateFailed, 0);
        // Takes over what the restore showed or hid. isHidden() is the right question here,
        // because isVisible() is false for every bar until the frame itself is shown.
        for (int b = 0; b < kBarCount; ++b) m_barVisible[size_t(b)] = !m_bars[size_t(b)]->isHidden();
    }
    // The placement applies only when all ten numbers are there.
    const std::string pos = platform::ReadSettingString(keys::kStateWindowPos);
    int v[10];
    char tail;
    // The extra %c catches anything after the tenth number: the count is then 11 and the text is
    // refused, as it is when fewer than ten numbers are found.
    if (std::sscanf(pos.c_str(), "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9], &tail) == 10) {
        // The last four numbers are left, top, right and bottom, the latter two just outside the
        // window, while QRect counts its last pixel as inside. So 100, 50, 1100, 750 gives a size
        // of 1000 by 700.
        const QRect normal(QPoint(v[6], v[7]), QPoint(v[8] - 1, v[9] - 1));
        // A place on no screen (a monitor since removed) would hide the window.
        bool onScreen = false;
        // Only a strip 40 pixels high along the window's top edge is tested: a window whose lower
        // part alone reaches a screen could not be taken by its title bar.
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableVirtualGeometry().intersects(normal.adjusted(0, 0, 0, -normal.height() + 40));
        // Refuses empty, inverted or absurdly large rectangles from a damaged setting; the
        // first-start placement then stays.
        if (normal.width() > 0 && normal.height() > 0 && normal.width() < 100000 && normal.height() < 100000 &&
            onScreen) {
            setGeometry(normal);
            // The normal rectangle is set before the window is maximized, so leaving the maximized
            // state returns to it.
            if ((v[0] & 2) || v[1] == 3) setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    // The automatic tree width applies only when no stored widths were taken over.
    m_fitTree = !LoadSplitterState();
    const long long style = platform::ReadSettingInt(keys::kStateListViewStyle);
    // Only list styles are stored, so a start shows the list, never the map; a value out of range
    // becomes style 0.
    m_rightPaneMode = m_lastListStyle = style >= 0 && style <= 3 ? int(style) : 0;
}

void CMainFrame::FitTreeWidth()
{
    if (!m_fitTree) return;
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0) return;
    // The cast is for access only: sizeHintForColumn is public in QAbstractItemView but protected
    // in QTreeView, and the virtual call still runs the tree's version. It can return -1 when
    // there are no rows, hence the max.
    const int names = std::max(0, static_cast<const QAbstractItemView*>(m_leftView)->sizeHintForColumn(0));
    // What the tree needs beside the names: both frame edges, a vertical scroll bar and 8 pixels
    // to spare.
    const int chrome = 2 * m_leftView->frameWidth() + m_leftView->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // With 1200 to share in a window 1210 wide the limits are 220 and 403, so a need of 500 gives
    // 403 and one of 150 gives 220. In a narrow window total / 3 lowers the first limit, because
    // std::clamp requires that it does not exceed the second.
    const int want = std::clamp(names + chrome, std::min(220, total / 3), std::max(20, width() / 3));
    if (want == sizes[0]) return;
    m_splitter->setSizes({want, total - want});
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued, so the splitter has its real size by the time the width is worked out.
    QMetaObject::invokeMethod(this, &CMainFrame::FitTreeWidth, Qt::QueuedConnection);
}

// Returns true only when the stored description was read in full, and LoadLayout then stops
// fitting the tree's width. Nothing is applied before the last entry has been checked, so a
// damaged setting does not leave a half-changed splitter.
bool CMainFrame::LoadSplitterState()
{
    const long long rows = platform::ReadSettingInt(keys::kSplitterRow);
    const long long cols = platform::ReadSettingInt(keys::kSplitterCol);
    if (rows < 0 || cols < 0) return false;
    std::vector<int> current;
    for (long long r = 0; r < rows; ++r)
        if (platform::ReadSettingString(keys::kSplitterRowInfo, {}, int(r)).empty()) return false;
    // The limit of 1000 bounds the loop when the stored count is damaged.
    for (long long c = 0; c < cols && c < 1000; ++c) {
        const std::string info = platform::ReadSettingString(keys::kSplitterColInfo, {}, int(c));
        int cur = 0, min = 0;
        // Both numbers must be there, but only Cur is used: "Cur:260 Min:20" gives a width of 260.
        if (info.empty() || std::sscanf(info.c_str(), "Cur:%d Min:%d", &cur, &min) != 2) return false;
        current.push_back(cur);
    }
    // Columns beyond the splitter's own two are not applied.
    QList<int> sizes = m_splitter->sizes();
    // Not below 20, the minimum width the constructor gives both panes.
    for (int c = 0; c < sizes.size() && c < int(current.size()); ++c) sizes[c] = std::max(20, current[size_t(c)]);
    m_splitter->setSizes(sizes);
    return true;
}

void CMainFrame::SaveSplitterState()
{
    platform::WriteSetting(keys::kSplitterRow, 1);
    platform::WriteSetting(keys::kSplitterCol, 2);
    // LoadSplitterState only checks that the row's entry is not empty; the height in it is not
    // applied.
    platform::WriteSetting(keys::kSplitterRowInfo, QString::asprintf("Cur:%d Min:%d", m_splitter->height(), 20).toStdString(),
                           {}, 0);
    const QList<int> sizes = m_splitter->sizes();
    for (int c = 0; c < sizes.size(); ++c)
        platform::WriteSetting(keys::kSplitterColInfo, QString::asprintf("Cur:%d Min:%d", sizes[c], 20).toStdString(),
                               {}, c);
}

void CMainFrame::SaveLayout()
{
    platform::SettingsBatch batch;
    // For a maximized window this is the rectangle it returns to; geometry() would store the
    // full-screen size as the normal one. It is the fallback when there is no valid normal
    // rectangle.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const bool maximized = isMaximized();
    // The order LoadLayout reads: a flag, the show state (1 normal, 2 minimized, 3 maximized),
    // four numbers it ignores, then the rectangle. A normal window gives, for example,
    // 0:1:-1:-1:-1:-1:100:50:1100:750. A window closed while minimized comes back normal, since
    // LoadLayout acts only on the maximized marks.
    const std::string pos = QString::asprintf("%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", maximized ? 2 : 0,
                                              maximized ? 3 : isMinimized() ? 2 : 1, -1, -1, -1, -1, normal.left(),
                                              normal.top(), normal.left() + normal.width(),
                                              normal.top() + normal.height())
                                .toStdString();
    platform::WriteSetting(keys::kStateWindowPos, pos);
    platform::WriteSetting(keys::kBarsSmallSize, m_smallSize ? 1 : 0);
    platform::WriteSetting(keys::kBarsText, m_captions ? 1 : 0);
    platform::WriteSetting(keys::kBarsRebar, m_rebar ? 1 : 0);
    platform::WriteSetting(keys::kBarsToolBarState, saveState().toBase64().toStdString());
    // Without a property bar the stored state is left as it is, so a run that has none does not
    // wipe the user's placement.
    if (m_propertyBar)
        platform::WriteSetting(keys::kBarsPropertyBarState, m_rightHost->saveState().toBase64().toStdString());
    SaveSplitterState();
    // The list style is stored, not the pane's mode, so closing with the map shown still keeps the
    // style.
    platform::WriteSetting(keys::kStateListViewStyle, m_lastListStyle);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The shutdown's settings go to the file in one write.
    platform::SettingsBatch batch;
    // The hook can refuse the close, for instance when the user cancels. The layout is then not
    // saved and the window stays open; without a hook the close goes through.
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    SaveLayout();
    event->accept();
}

// ---- files dropped on the window ----

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Qt sends the drop only to a widget that accepted the drag when it entered.
    if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) return;
    event->acceptProposedAction();
    // The first local file opens, as a double-click on it would.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const std::string path = url.toLocalFile().toStdString();
        // Queued, so the drop is finished, and the program the file came from released, before the
        // opening starts. The path is captured by value because the event's data does not outlast
        // this call.
        QMetaObject::invokeMethod(this, [this, path] { m_doc->OpenFromShell(path); UpdateActions(); },
                                  Qt::QueuedConnection);
        break;
    }
}
