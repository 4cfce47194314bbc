// The explorer's main window: menus, five tool bars and the status bar built
// from one command table, the splitter with the folder tree on the left and
// the site list or the map on the right, and the layout kept between runs.
#pragma once

#include "explorer/resources/ResourceFrame.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <vector>

class CLeftView;
class CMarivaneDoc;
class IEditTarget;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // One row of the command table. The texts come from the string table
    // (the command's id: "prompt\ntooltip\ncaption"; id + 200: the menu text).
    struct Command {
        unsigned id;
        QKeySequence key;
        std::function<void()> handler;      // none: the command is not available
        std::function<bool()> enabled;      // none: enabled when it has a handler
        std::function<bool()> checked;      // none: not checkable
        bool radio = false;
    };

    // shiftHeld: the Shift key at start (restore nothing this run).
    explicit CMainFrame(CMarivaneDoc* doc, QWidget* parent = nullptr, bool shiftHeld = ShiftHeldNow());
    ~CMainFrame() override;
    static bool ShiftHeldNow();

    CMarivaneDoc* Document() const { return m_doc; }
    CLeftView* LeftView() const { return m_leftView; }
    QAction* Action(unsigned id) const;
    const std::vector<Command>& Commands() const { return m_commands; }
    // Gives a command its handler and enable rule (the list view, the dialogs
    // and the map windows hook in here).
    void SetCommandHandler(unsigned id, std::function<void()> handler, std::function<bool()> enabled = {},
                           std::function<bool()> checked = {});

    // Runs every enable and check rule.
    void UpdateActions();

    // --- the active view: the tree, the list or the map, whichever last had
    // the focus; the edit commands work on it ---
    QWidget* ActiveView() const { return m_activeView; }
    void SetActiveView(QWidget* view);
    IEditTarget* ActiveEditTarget() const;

    // --- the right pane ---
    // 0-3 a list style, 4 the last list style, 5 the map.
    void SetRightPane(int mode);
    int RightPaneMode() const { return m_rightPaneMode; }
    int LastListStyle() const { return m_lastListStyle; }
    // The widgets the right pane shows for the list and for the map.
    void SetListWidget(QWidget* list);
    void SetMapWidget(QWidget* map);
    QWidget* RightPaneWidget() const;
    void SetPropertyBar(QDockWidget* bar);

    // --- the record the property bar and the status panes show ---
    // item: an entry, -1 none, -2 several.
    void ShowRecord(bool force, int item);
    int PropertyBarRecord() const { return m_propertyRecord; }
    QString StatusPaneText(int pane) const; // 1 position, 2 time difference, 3 elevation

    // --- tool bars ---
    QToolBar* ToolBar(int bar) const { return m_bars[size_t(bar)]; }
    bool SmallButtons() const { return m_smallSize; }
    bool Captions() const { return m_captions; }
    bool RebarStyle() const { return m_rebar; }
    bool RestoreSkipped() const { return m_skipRestore; }
    // The view bar's sort button shows the order the list is in: one of the
    // sort commands (ID_SORT_REGISTRATION .. ID_SORT_DST).
    void ShowSortOrder(unsigned command);
    unsigned SortOrderShown() const { return m_sortShown; }

    // The start-up picture, shown by frames made after this is switched on
    // (the program's start by the user; never for a client, nor in tests).
    static void EnableSplash(bool enable);
    // Shows the tip of the day (the dialog hooks in here); called after the
    // start-up picture when the tip's start-up option is on.
    std::function<void()> m_showTipOfTheDay;
    // The busy state while the frame waits for client programs to answer.
    void SetBusy(bool busy);
    // The Notify submenus (0 "notify only", 1 "notify and exit"), filled by
    // the bus code with the connected client programs.
    QMenu* NotifyMenu(int which) const { return which == 0 ? m_notifyMenu : m_notifyExitMenu; }
    bool IsBusy() const { return m_busy; }
    // The list's full context menu.
    QMenu* ListContextMenu() const { return m_listContextMenu; }

    // Asked before the window closes (the program's shutdown steps); no hook:
    // the window closes.
    std::function<bool()> m_closeCheck;
    // Saves the layout now (the close does it too).
    void SaveLayout();

Q_SIGNALS:
    // The property bar should show item (-1 none, -2 several).
    void propertyRecordChanged(int item);
    // The list should take this style (0-3).
    void listStyleChanged(int style);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildCommandTable();
    void BuildMenus();
    void BuildToolBars();
    void DestroyToolBars();
    void RebuildToolBars();
    void ArrangeToolBars();
    void BuildStatusBar();
    void LoadLayout();
    bool LoadSplitterState();
    void SaveSplitterState();
    void FitTreeWidth();
    void SetStatusPanes(int item);
    void OnFocusChanged(QWidget* now);
    // A new folder or site at the record `at` (the document's notices 4 and 5).
    void OnNewEntry(bool isFolder, int at);
    void OnSplashClosed();
    int VisibleBarCount() const;
    void ToggleBar(int bar);
    QMenu* NewMenu(unsigned titleId, QWidget* parent);
    void AddCommands(QMenu* menu, std::initializer_list<unsigned> ids);

    CMarivaneDoc* m_doc;
    CLeftView* m_leftView = nullptr;
    QSplitter* m_splitter = nullptr;
    QMainWindow* m_rightHost = nullptr;
    QStackedWidget* m_right = nullptr;
    QPointer<QWidget> m_listWidget, m_mapWidget;
    QPointer<QWidget> m_activeView;
    QMetaObject::Connection m_focusWatch;
    bool m_destroying = false;
    QPointer<QDockWidget> m_propertyBar;
    std::array<QLabel*, 3> m_panes{};
    std::array<QToolBar*, 5> m_bars{};
    unsigned m_sortShown = ID_SORT_REGISTRATION;
    std::array<bool, 5> m_barVisible{true, true, true, true, true};
    std::vector<Command> m_commands;
    std::map<unsigned, QAction*> m_actions;
    QMenu* m_viewStyleMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_customizeMenu = nullptr;
    QMenu* m_magnifyMenu = nullptr;
    QMenu* m_notifyMenu = nullptr;
    QMenu* m_notifyExitMenu = nullptr;
    QMenu* m_treeContextMenu = nullptr;
    QMenu* m_listContextMenu = nullptr;
    int m_rightPaneMode = 0;
    int m_lastListStyle = 0;
    int m_propertyRecord = -1;
    bool m_smallSize = false;
    bool m_captions = true;
    bool m_rebar = true;
    bool m_skipRestore = false;
    bool m_fitTree = false;
    bool m_busy = false;
};
