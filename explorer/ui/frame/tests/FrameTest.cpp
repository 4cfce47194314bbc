// The main frame and the folder tree on the offscreen platform: the tree
// model's consistency, the tree's edit rules, the command table's enable
// rules, the layout kept between runs, the Qt prompt, and one start of the
// real program under a virtual X server.
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTable.h"
#include "explorer/ui/frame/DropMenu.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/ui/frame/FileKindDialog.h"
#include "explorer/ui/frame/FrameIcons.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/QtPrompt.h"
#include "explorer/ui/frame/SiteTreeModel.h"
#include "explorer/ui/frame/tests/StartedExplorer.h"

#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "platform/Strings.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSplitter>
#include <QStandardPaths>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace keys = explorer::keys;

namespace {

using explorertest::Sjis;

// Gives each test a started program of its own, with document and settings, and a main frame that
// the test makes itself through MakeFrame. Tests compare two views of the same data: Names reads
// what the tree shows, FileNames what the document reads from the file. Item indices come from the
// document and are looked up by name, because they do not outlast a reopening of the files.
class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        explorer_ = std::make_unique<explorertest::StartedExplorer>("frame");
        // A failed ASSERT in SetUp keeps gtest from running the test body, so no test works with
        // the null app_ and doc_.
        ASSERT_TRUE(explorer_->Started());
        root_ = explorer_->Root();
        app_ = explorer_->App();
        doc_ = explorer_->Doc();
    }
    void TearDown() override
    {
        // The frame goes first: it was built on doc_, which belongs to the program that explorer_
        // holds.
        frame_.reset();
        explorer_.reset();
    }

    // Adds an entry under folder straight through the document.
    int Add(int folder, bool isFolder, const std::string& name, const std::string& url = {})
    {
        // The new entry gets its index first, then its fields, and UpdateItem stores them. Nothing
        // set on the item below would reach the file without that last call, whose result must be
        // 1.
        const int item = doc_->AddItem(isFolder ? 1 : 0, folder, -1, -1);
        EXPECT_GE(item, 0);
        CSiteItem* it = doc_->GetItem(item);
        it->m_Data.m_strName1 = Sjis(name);
        it->m_Data.m_strUrl = url;
        // These numbers come back in the status panes test: 138, 43, 39 as the eastern longitude,
        // 35, 21, 38 as the northern latitude and 3776 as the height in metres. The time
        // difference of plus 9 hours set below appears there as +9.0.
        if (!isFolder) it->m_Data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, 3776);
        it->m_Data.m_iTimeDifferencePlus = 1;
        it->m_Data.m_iTimeDifferenceH = 9;
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }

    // Favourites: A (folder: a1, a2, a3), B (site with a link), C (empty folder).
    void Fill()
    {
        // Adds the entries in the order in which the tests later expect them. The item index of A
        // is good just for adding its three children, as the reopening at the end makes the
        // document read everything anew.
        const int a = Add(CMarivaneDoc::kFavoriteRoot, true, "A");
        Add(a, false, "a1");
        Add(a, false, "a2");
        Add(a, false, "a3");
        Add(CMarivaneDoc::kFavoriteRoot, false, "B", "http://example.org/");
        Add(CMarivaneDoc::kFavoriteRoot, true, "C");
        Add(CMarivaneDoc::kStandardRoot, false, "S");
        // Shown afresh, as the files would be when the program opens them.
        doc_->OnFileSaveAll();
        // After this the indices that Add returned must not be used any more, which is why tests
        // call Child for each entry they need. The save before it also leaves no unsaved change,
        // so the save commands start disabled.
        doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
    }

    CMainFrame& MakeFrame(bool shift = false)
    {
        // The third argument plays the Shift key held at the start, which makes the frame skip the
        // stored layout. The assignment builds the new frame before it destroys an old one, so a
        // test that needs a second frame calls frame_.reset() first.
        frame_ = std::make_unique<CMainFrame>(doc_, nullptr, shift);
        return *frame_;
    }

    // Tree and Model dereference frame_ and so need MakeFrame to have run.
    CLeftView& Tree() { return *frame_->LeftView(); }
    SiteTreeModel& Model() { return *Tree().Model(); }

    // The tree item named name (UTF-8) among the children of parent, read on demand.
    int Child(int parent, const std::string& name)
    {
        // The model reads children on demand, so a folder that was not opened yet has to be read
        // here before its children can be searched. With equal names the first in tree order wins,
        // and -1 means that there is none.
        Model().EnsureChildren(parent);
        for (int c : Model().ChildrenOf(parent))
            if (platform::Cp932ToUtf8Lossy(doc_->GetItem(c)->m_Data.m_strName1) == name) return c;
        return -1;
    }
    std::vector<std::string> Names(int parent)
    {
        // Unlike Child, this reads nothing from the document. It shows the tree as it stands, so
        // the folder must have been expanded or searched with Child before.
        std::vector<std::string> names;
        for (int c : Model().ChildrenOf(parent)) names.push_back(platform::Cp932ToUtf8Lossy(doc_->GetItem(c)->m_Data.m_strName1));
        return names;
    }
    // The names in the file itself, read afresh.
    std::vector<std::string> FileNames(int folder)
    {
        std::vector<std::string> names;
        // Walks the file through the document, past the tree model. The items read here may have
        // other indices than the tree's items for the same records, so results are compared by
        // name. A negative index ends the walk.
        for (int c = doc_->ReadFirstChild(folder); c >= 0; c = doc_->ReadNextSibling(c))
            names.push_back(platform::Cp932ToUtf8Lossy(doc_->GetItem(c)->m_Data.m_strName1));
        return names;
    }
    bool Enabled(unsigned id) { return frame_->Action(id)->isEnabled(); }

    fs::path root_;
    // The declaration order matters: members are destroyed in reverse, so the scripted prompt
    // stays in place until the frame and the program are gone. Messages they show land in
    // prompt_.messages, where tests read them, instead of opening a box.
    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    std::unique_ptr<explorertest::StartedExplorer> explorer_;
    CMarivaneApp* app_ = nullptr;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
};

constexpr int kFav = CMarivaneDoc::kFavoriteRoot;
constexpr int kStd = CMarivaneDoc::kStandardRoot;

} // namespace

// Runs the tree through creating, copying, cutting, pasting, deleting, renaming and a rebuild
// while Qt's model tester listens to the model's signals. In Fatal mode the tester ends the
// program at the first broken rule. After the edits the tree's names are also held against the
// file's.
TEST_F(Frame, TreeModelStaysConsistentThroughEveryChange)
{
    Fill();
    MakeFrame();
    // At start the favourites root is current and open; the standard root can open.
    EXPECT_EQ(Tree().CurrentItem(), kFav);
    EXPECT_TRUE(Tree().isExpanded(Model().IndexOf(kFav)));
    EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(Model().hasChildren(Model().IndexOf(kStd)));
    // The standard root has not been opened, so its children are still to be read, yet it already
    // reports that it has some. This must be checked before the tester exists, because the tester
    // fetches rows itself.
    EXPECT_TRUE(Model().canFetchMore(Model().IndexOf(kStd)));
    // C is a folder without entries, so it must not offer an expand button although it has not
    // been opened either.
    EXPECT_FALSE(Model().hasChildren(Model().IndexOf(Child(kFav, "C"))));
    auto tester = std::make_unique<QAbstractItemModelTester>(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    const int a = Child(kFav, "A");
    Tree().expandAll();
    EXPECT_EQ(Names(a), (std::vector<std::string>{"a1", "a2", "a3"}));
    Tree().SelectItem(Child(a, "a2"));
    // With the site a2 selected, the new site goes into a2's folder, and behind a3 rather than
    // right after a2. The new folder follows it there, which gives the five names below.
    Tree().OnNewSite();
    Tree().OnNewFolder();
    EXPECT_EQ(Names(a), (std::vector<std::string>{"a1", "a2", "a3", "新規観測地データ", "新規フォルダ"}));
    EXPECT_EQ(FileNames(a), Names(a));
    Tree().SelectItem(Child(a, "a1"));
    Tree().OnCopy();
    Tree().SelectItem(Child(kFav, "C"));
    Tree().OnPaste();
    // After the paste C is still the selected entry, so this deletes C together with the copy of
    // a1 in it. That is why C is missing from the names expected below.
    Tree().OnDelete();
    Tree().SelectItem(Child(a, "a3"));
    Tree().OnCut();
    Tree().SelectItem(Child(kFav, "B"));
    // B is a site and cannot hold entries, so the cut a3 lands behind it in the same folder: A, B,
    // a3.
    Tree().OnPaste();
    EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "B", "a3"}));
    EXPECT_EQ(FileNames(kFav), Names(kFav));
    // Renames through the model as an editor would. The new name is checked after the reopening
    // below, which proves that it reached the file and not just the label.
    Model().setData(Model().IndexOf(Child(kFav, "B")), QStringLiteral("B2"));
    // This Qt's tester fetches inside its own reset handler and then
    // mistakes the rows read for a second change: a fresh one checks the rebuilt tree.
    tester.reset();
    doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen); // notice 1: rebuilt
    tester = std::make_unique<QAbstractItemModelTester>(&Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Tree().expandAll();
    EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "B2", "a3"}));
    // A rebuild drops the old selection and starts again at the favourites root, as at the
    // program's start.
    EXPECT_EQ(Tree().CurrentItem(), kFav);
}

TEST_F(Frame, DeletingSelectsThePreviousSiblingOrTheFolderAndNeverTouchesARoot)
{
    Fill();
    MakeFrame();
    const int a = Child(kFav, "A");
    // Deleting the first child selects its folder; a later child selects the previous sibling.
    EXPECT_TRUE(Tree().DeleteEntry(Child(a, "a1")));
    EXPECT_EQ(Tree().CurrentItem(), a);
    // The document keeps its own note of the current item, which must follow the tree's selection.
    EXPECT_EQ(doc_->m_iCurrentItem, a);
    const int a2 = Child(a, "a2");
    // A holds a2 and a3 now. Deleting a3 selects a2, and deleting a2 next leaves the folder empty.
    EXPECT_TRUE(Tree().DeleteEntry(Child(a, "a3")));
    EXPECT_EQ(Tree().CurrentItem(), a2);
    // Deleting the last child leaves the folder without an expand button.
    EXPECT_TRUE(Tree().DeleteEntry(a2));
    EXPECT_FALSE(Model().hasChildren(Model().IndexOf(a)));
    EXPECT_TRUE(FileNames(a).empty());

    // The roots: no rename, no delete, no cut or copy, however asked.
    for (int rootItem : {kStd, kFav}) {
        SCOPED_TRACE(rootItem);
        Tree().SelectItem(rootItem);
        // Called directly because no events are processed between the selection and the reading of
        // the enable states below.
        frame_->UpdateActions();
        EXPECT_FALSE(Model().flags(Model().IndexOf(rootItem)) & Qt::ItemIsEditable);
        // The model must refuse by itself: a caller may use setData without asking flags first.
        // The name check at the end of the test shows that X was not stored.
        EXPECT_FALSE(Model().setData(Model().IndexOf(rootItem), QStringLiteral("X")));
        EXPECT_FALSE(Tree().DeleteEntry(rootItem));
        for (unsigned id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_EDIT_RENAME}) EXPECT_FALSE(Enabled(id)) << id;
        // Calls the handlers directly, past the disabled actions, so the rule is tested in the
        // handlers as well as in the command table.
        Tree().OnDelete();
        Tree().OnCut();
        EXPECT_TRUE(Model().Contains(rootItem));
    }
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc_->GetItem(kFav)->m_Data.m_strName1), "よく行く観測地");
}

// Checks the limit of 59 bytes in two places: setData cuts or refuses a finished text, and the
// edit field stops the typing. Bytes are counted in Shift-JIS, not in characters.
TEST_F(Frame, RenameKeepsToFiftyNineShiftJisBytes)
{
    Fill();
    MakeFrame();
    const int b = Child(kFav, "B");
    const QModelIndex index = Model().IndexOf(b);
    // The kanji takes two bytes in Shift-JIS, so k29 has 58 bytes and k30 has 60. Cutting k30 to
    // 59 bytes would split the last kanji, so 58 bytes remain. With an x in front, 61 bytes are
    // cut to 1 + 58 = 59, which fits exactly.
    std::string k29, k30;
    for (int i = 0; i < 29; ++i) k29 += "星";
    k30 = k29 + "星";
    struct Case {
        std::string typed, stored;
        bool accepted;
        unsigned message;
    } cases[] = {
        {std::string(59, 'x'), std::string(59, 'x'), true, 0},
        {std::string(60, 'y'), std::string(59, 'y'), true, IDS_RENAME_CUT},
        {k30, k29, true, IDS_RENAME_CUT},                     // 60 bytes: the last kanji would not fit
        {"x" + k30, "x" + k29, true, IDS_RENAME_CUT},        // never half a character
        {"星😀", "x" + k29, false, IDS_RENAME_NOT_SJIS},     // refused, the name stays
    };
    // The cases run in order on the same entry, and the order matters: the refused text of the
    // last case must leave the name stored by the case before it. Messages are cleared each time
    // so that one round's message is not counted in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt_.messages.clear();
        EXPECT_EQ(Model().setData(index, QString::fromStdString(c.typed)), c.accepted);
        // Lets queued work run before the messages are counted, so the message need not be shown
        // from inside setData.
        QCoreApplication::processEvents();
        const std::string stored = platform::Cp932ToUtf8Lossy(doc_->GetItem(b)->m_Data.m_strName1);
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(doc_->GetItem(b)->m_Data.m_strName1.size(), 59u);
        if (c.message) {
            // Exactly one message per cut or refused name; a second one would mean that the
            // problem was reported twice.
            ASSERT_EQ(prompt_.messages.size(), 1u);
            EXPECT_EQ(prompt_.messages[0].text, platform::LoadString(c.message));
        } else {
            EXPECT_TRUE(prompt_.messages.empty());
        }
    }
    // The file holds the last accepted name.
    doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
    // Position 1 is B's place among the favourites. The name is looked up by position because the
    // index b belongs to the files as they were before the reopening.
    EXPECT_EQ(Names(kFav)[1], "x" + k29);

    // The edit field refuses the 60th byte as it is typed.
    Tree().SelectItem(Child(kFav, "A"));
    frame_->show();
    Tree().OnRename();
    auto* editor = Tree().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Types key by key, as a user would, over the selected old name. Of the 70 letters the first
    // 59 stay and the rest are refused.
    QTest::keyClicks(editor, QString(70, QLatin1Char('z')));
    EXPECT_EQ(editor->text(), QString(59, QLatin1Char('z')));
}

// Walks the frame through a chain of states and checks after each which commands can be used. The
// steps build on one another: paste is possible in the third because B was copied there, and
// saving works in the fourth because a site was added.
TEST_F(Frame, CommandsFollowTheirEnableRulesAfterNotices)
{
    Fill();
    MakeFrame();
    const int a = Child(kFav, "A");
    const int b = Child(kFav, "B");
    // The two sets name the commands whose state matters in that step; commands in neither set are
    // not checked. An empty set, as after saving, means there is nothing to check on that side.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::set<unsigned> enabled, disabled;
    } steps[] = {
        {"start: the favourites root",
         [] {},
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_NEW_FOLDER, ID_NEW_SITE, ID_UP_FOLDER, ID_APP_EXIT,
          ID_VIEW_LARGE_ICONS, ID_VIEW_STYLE_TOGGLE},
         {ID_FILE_SAVE, ID_FILE_SAVE_ALL, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_EDIT_RENAME, ID_EDIT_PASTE,
          ID_EDIT_HYPERLINK, ID_MAP_ZOOM_IN, ID_MAP_CONTOURS, ID_MAP_MAGNIFY_1, ID_VIEW_PROPERTY_BAR}},
        {"a site with a link: the map pane",
         [&] { Tree().SelectItem(b); },
         {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_EDIT_RENAME, ID_EDIT_HYPERLINK},
         {ID_EDIT_PASTE, ID_VIEW_LARGE_ICONS, ID_VIEW_STYLE_TOGGLE, ID_MAP_ZOOM_IN}},
        {"a folder after a copy",
         [&] { Tree().OnCopy(); Tree().SelectItem(a); },
         {ID_EDIT_PASTE, ID_VIEW_DETAILS},
         {ID_EDIT_HYPERLINK, ID_FILE_SAVE}},
        {"a change makes the files savable",
         [&] { Tree().OnNewSite(); },
         {ID_FILE_SAVE, ID_FILE_SAVE_ALL},
         {}},
        {"saved again",
         [&] { frame_->Action(ID_FILE_SAVE_ALL)->trigger(); },
         {},
         {ID_FILE_SAVE, ID_FILE_SAVE_ALL}},
        {"the clipboard taken by another program",
         [] { QGuiApplication::clipboard()->setText(QStringLiteral("other")); },
         {},
         {ID_EDIT_PASTE}},
        {"all bars hidden",
         [&] { frame_->Action(ID_BARS_HIDE_ALL)->trigger(); },
         {ID_BARS_SHOW_ALL},
         {ID_BARS_HIDE_ALL, ID_BARS_SIZE, ID_BARS_CAPTIONS, ID_BARS_STYLE}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // The enable states are brought up to date while events are processed, so they are read
        // after this. The clipboard step depends on it too, as the tree has to hear that the
        // clipboard now holds something else.
        QCoreApplication::processEvents();
        for (unsigned id : s.enabled) EXPECT_TRUE(Enabled(id)) << id;
        for (unsigned id : s.disabled) EXPECT_FALSE(Enabled(id)) << id;
    }
    // Every command of the table is in the window, with its texts.
    for (const CMainFrame::Command& c : frame_->Commands()) {
        // A command that is in the table but has no action, text or status line would fail here,
        // so a new table entry needs its texts as well.
        QAction* action = frame_->Action(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->text().isEmpty()) << c.id;
        EXPECT_FALSE(action->statusTip().isEmpty()) << c.id;
    }
    // The caption under a tool bar button is the action's short iconText, separate from the longer
    // status line.
    EXPECT_EQ(frame_->Action(ID_UP_FOLDER)->iconText(), QStringLiteral("上へ"));
    EXPECT_EQ(frame_->Action(ID_UP_FOLDER)->statusTip(), QStringLiteral("ひとつ上のフォルダへ移動します。"));
}

// A right click works on the entry under the mouse without selecting it. The test selects A,
// right-clicks B and deletes: B must go and A must stay.
TEST_F(Frame, ContextCommandWorksOnTheRightClickedEntry)
{
    Fill();
    MakeFrame();
    const int a = Child(kFav, "A");
    const int b = Child(kFav, "B");
    frame_->show();
    Tree().SelectItem(a);
    // Delete chosen from the menu of a right click on B, while A stays selected.
    QTimer::singleShot(0, [&] {
        // Runs inside the open menu. The timer is started beforehand because the mouse release
        // below opens the menu and does not return until it closes; the popup is closed here for
        // the same reason.
        frame_->Action(ID_EDIT_DELETE)->trigger();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    const QPoint onB = Tree().visualRect(Model().IndexOf(b)).center();
    QTest::mousePress(Tree().viewport(), Qt::RightButton, {}, onB);
    // The press alone must not move the selection to B.
    EXPECT_EQ(Tree().CurrentItem(), a);
    QTest::mouseRelease(Tree().viewport(), Qt::RightButton, {}, onB);
    EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(FileNames(kFav), (std::vector<std::string>{"A", "C"}));
    // On a root the context menu's edit commands are off, up one folder too.
    bool checked = false;
    // The states are read while the menu is open, since the right-clicked root counts as the
    // target just for that time. Afterwards the rules go by the current entry again, and the
    // command for going up is back on.
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
        EXPECT_FALSE(Enabled(ID_UP_FOLDER));
        checked = true;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    Tree().ShowContextMenu(kStd, QPoint(10, 10));
    // Without this the test would pass even if the timer had not fired during the menu and the
    // checks inside it had not run.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Enabled(ID_UP_FOLDER));
}

// Selecting a site puts the map, pane 5, on the right; selecting a folder brings back the list.
// Panes 0 to 3 are the list styles, and the last one used is remembered while the map is shown.
TEST_F(Frame, SelectionSwitchesTheRightPaneAndFillsTheStatusPanes)
{
    Fill();
    MakeFrame();
    frame_->SetRightPane(2);
    Tree().SelectItem(Child(kFav, "B"));
    EXPECT_EQ(frame_->RightPaneMode(), 5);
    EXPECT_EQ(frame_->PropertyBarRecord(), Child(kFav, "B"));
    // The texts come from the values that Add gives to every site.
    EXPECT_EQ(frame_->StatusPaneText(1), QStringLiteral("東経138°43’39”北緯35°21’38”"));
    EXPECT_EQ(frame_->StatusPaneText(2), QStringLiteral("時差+9.0ｈ"));
    EXPECT_EQ(frame_->StatusPaneText(3), QStringLiteral("標高+3776ｍ"));
    // The style toggle does nothing while the map is shown.
    frame_->Action(ID_VIEW_STYLE_TOGGLE)->trigger();
    EXPECT_EQ(frame_->RightPaneMode(), 5);
    // A folder brings back the list in its last style; the panes empty.
    Tree().SelectItem(Child(kFav, "A"));
    // The list returns in style 2, set before B was selected, which shows that the toggle pressed
    // during the map did not move it on.
    EXPECT_EQ(frame_->RightPaneMode(), 2);
    EXPECT_EQ(frame_->StatusPaneText(1), QString());
    // The toggle steps through the list styles and wraps round: from 2 to 3, then to 0, the large
    // icons.
    frame_->Action(ID_VIEW_STYLE_TOGGLE)->trigger();
    EXPECT_EQ(frame_->RightPaneMode(), 3);
    frame_->Action(ID_VIEW_STYLE_TOGGLE)->trigger();
    EXPECT_EQ(frame_->RightPaneMode(), 0);
    EXPECT_TRUE(frame_->Action(ID_VIEW_LARGE_ICONS)->isChecked());
}

// Stores a changed layout, then starts the frame again and again under different conditions.
// RestoreSkipped tells whether a frame left the stored layout alone, and the other checks tell
// what it applied. The starts share one settings store, so their order matters.
TEST_F(Frame, LayoutIsRestoredExceptAfterShiftOrAnUnfinishedRestore)
{
    // First start: nothing stored, so nothing restored.
    MakeFrame();
    EXPECT_TRUE(frame_->RestoreSkipped());
    EXPECT_FALSE(frame_->SmallButtons());
    EXPECT_TRUE(frame_->Captions());
    frame_->Action(ID_BARS_SIZE)->trigger();
    // Hides the map bar, which is number 3 in the checks below.
    frame_->Action(ID_BAR_MAP)->trigger();
    frame_->SetRightPane(2);
    frame_->setGeometry(40, 50, 700, 500);
    frame_->show();
    QApplication::processEvents();
    frame_->findChild<QSplitter*>()->setSizes({300, 400});
    // Read back rather than assumed: the splitter fits the requested 300 and 400 to the room it
    // really has.
    const QList<int> sizes = frame_->findChild<QSplitter*>()->sizes();
    frame_->close();
    frame_.reset();

    // Used twice: after the normal restart, and after the Shift start to prove that it left the
    // stored layout unchanged. The splitter sizes are compared after showing, when the window has
    // been laid out.
    auto expectRestored = [&] {
        EXPECT_FALSE(frame_->RestoreSkipped());
        EXPECT_TRUE(frame_->SmallButtons());
        EXPECT_EQ(frame_->ToolBar(0)->iconSize(), QSize(16, 16));
        EXPECT_TRUE(frame_->ToolBar(3)->isHidden());
        EXPECT_FALSE(frame_->ToolBar(2)->isHidden());
        EXPECT_EQ(frame_->LastListStyle(), 2);
        EXPECT_EQ(frame_->geometry().size(), QSize(700, 500));
        frame_->show();
        QApplication::processEvents();
        EXPECT_EQ(frame_->findChild<QSplitter*>()->sizes(), sizes);
    };
    MakeFrame();
    expectRestored();
    frame_.reset();

    // Shift: the defaults this run; the stored layout stays for the next.
    MakeFrame(true);
    EXPECT_TRUE(frame_->RestoreSkipped());
    EXPECT_FALSE(frame_->SmallButtons());
    EXPECT_FALSE(frame_->ToolBar(3)->isHidden());
    EXPECT_EQ(frame_->LastListStyle(), 0);
    frame_.reset();
    MakeFrame();
    expectRestored();
    frame_.reset();

    // A restore that never finished: the next start restores nothing.
    platform::WriteSetting(keys::kStateFailed, 1);
    MakeFrame();
    EXPECT_TRUE(frame_->RestoreSkipped());
    EXPECT_FALSE(frame_->SmallButtons());
    frame_.reset();

    // A place on no screen is not taken.
    platform::WriteSetting(keys::kStateWindowPos, "0:1:-1:-1:-1:-1:-90000:-90000:-89300:-89500");
    MakeFrame();
    EXPECT_GT(frame_->geometry().left(), -90000);
    frame_.reset();

    // Damaged values are ignored, not applied.
    platform::WriteSetting(keys::kStateWindowPos, "1:2:3");
    platform::WriteSetting(keys::kSplitterColInfo, "garbage", {}, 1);
    platform::WriteSetting(keys::kStateListViewStyle, 77);
    platform::WriteSetting(keys::kBarsToolBarState, "not base64 state");
    MakeFrame();
    // Damaged values do not count as a skipped restore. Each bad value falls back to its default
    // instead, so the list style 77 becomes 0.
    EXPECT_FALSE(frame_->RestoreSkipped());
    EXPECT_EQ(frame_->LastListStyle(), 0);
    // The first-start size: nine tenths of the screen, centred.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frame_->geometry().size(), QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    // The distance is the sum of the horizontal and vertical offsets, with 40 pixels allowed for
    // the window's frame and rounding.
    EXPECT_LE((frame_->frameGeometry().center() - area.center()).manhattanLength(), 40);
}

// Operations 0 and 2 offer a third row, operations 1 and 3 do not. Kind is 0 until a row is
// chosen, and for the last row it is the row's index plus one: with two rows, row 1 gives 2.
TEST_F(Frame, FileKindChooserOffersBothOnlyForNewAndSave)
{
    const int rows[] = {3, 2, 3, 2};
    for (int op = 0; op < 4; ++op) {
        CFileKindDialog dialog(op);
        EXPECT_EQ(dialog.List()->count(), rows[op]);
        EXPECT_EQ(dialog.Kind(), 0);
        dialog.List()->setCurrentRow(rows[op] - 1);
        EXPECT_EQ(dialog.Kind(), rows[op]);
    }
}

TEST(FrameQtPrompt, FiltersAndCallsFromOtherThreads)
{
    // Static because QApplication keeps references to argc and argv for as long as it lives, and
    // this one is left alive for the tests that follow. It is made just when no earlier test has
    // made one.
    static int argc = 1;
    static char name[] = "ui_frame_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    // The input is a Windows filter: label and pattern in turn, split by bars and closed by two.
    // Qt wants the patterns in brackets after the label. A label that already ends with its
    // pattern stays as it is, without the trailing space; otherwise the pattern is added with
    // blanks for semicolons, so *.txt;*.csv becomes (*.txt *.csv).
    EXPECT_EQ(CQtPrompt::QtFilter("観測地情報ファイル (*.obs) |*.obs||"), QStringLiteral("観測地情報ファイル (*.obs)"));
    EXPECT_EQ(CQtPrompt::QtFilter("Text|*.txt;*.csv|All (*.*)|*.*||"),
              QStringLiteral("Text (*.txt *.csv);;All (*.*)"));
    EXPECT_EQ(CQtPrompt::QtFilter(""), QString());

    // A library on a worker thread asks a question: the box opens on the
    // user-interface thread and the worker gets the answer clicked there.
    CQtPrompt prompt;
    prompt.Install();
    // -1 stands for no answer yet; the loop below waits for it to change. It is atomic because the
    // worker writes it while this thread reads it.
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = int(platform::MessageBox("question?", platform::Icon::Question, platform::Buttons::YesNo));
    });
    // Plays the user. The box runs its own event loop inside processEvents, so the code after the
    // wait cannot press the button; a repeating timer still fires there and clicks Yes as soon as
    // a message box is the active modal window.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    clicker.start(20);
    QElapsedTimer deadline;
    deadline.start();
    while (answer == -1 && deadline.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Joined after the loop, not before: the worker waits for this thread to show the box, so
    // joining first would leave both waiting for each other.
    worker.join();
    // The prompt is a local object, so it must be taken out of use before the test returns.
    CQtPrompt::Uninstall();
    EXPECT_EQ(answer, int(platform::Answer::Yes));
}

// Starts the built program under a virtual X server with its folders redirected to a sandbox, lets
// it take a picture of its own window, and examines the picture and the files left behind. It
// covers what the offscreen tests cannot: the real start, main's shutdown and the window on an X
// screen.
TEST(FrameXvfbSmoke, TheRealProgramShowsItsWindow)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): the real window is not tried";
    // The process id in the name keeps runs at the same time apart.
    const fs::path sandbox = fs::path(std::getenv("TEST_TMPDIR")) / ("smoke-" + std::to_string(::getpid()));
    fs::remove_all(sandbox);
    for (const char* sub : {"config", "home", "run", "tmp"}) fs::create_directories(sandbox / sub);
    // A runtime folder must belong to the user alone, as the XDG rules demand, so the access of
    // group and others is taken away.
    fs::permissions(sandbox / "run", fs::perms::owner_all);
    const std::string shot = (sandbox / "window.png").string();
    // A working copy that a killed run left (its process is gone) goes at the start.
    fs::create_directories(sandbox / "run" / "marivane");
    fs::permissions(sandbox / "run" / "marivane", fs::perms::owner_all);
    // Linux process ids do not go beyond 4194304, so 999999999 cannot be the id of a running
    // process, and the file counts as left behind.
    const fs::path leftover = sandbox / "run" / "marivane" / "OBS999999999-AbCdEf.tmp";
    { std::ofstream(leftover) << "left by a killed run"; }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these three the program cannot open on the tester's own desktop or inherit the
    // offscreen platform; it uses the display that xvfb-run sets up.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((sandbox / "config").string()));
    env.insert(QStringLiteral("HOME"), QString::fromStdString((sandbox / "home").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((sandbox / "run").string()));
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString((sandbox / "tmp").string()));
    // Also makes the program end by itself: it saves the picture and then closes its window. The
    // wait below depends on that.
    env.insert(QStringLiteral("MARIVANE_SCREENSHOT"), QString::fromStdString(shot));
    QProcess process;
    process.setProcessEnvironment(env);
    const QString program = QString::fromLocal8Bit(std::getenv("MARIVANE_BUILD_DIR")) + QStringLiteral("/bin/marivane");
    // The option -a lets xvfb-run pick a free display number, so a server already running does not
    // get in the way.
    process.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"), program});
    ASSERT_TRUE(process.waitForStarted(10000));
    if (!process.waitForFinished(90000)) {
        process.kill();
        FAIL() << "the program did not end";
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
    // Not blank: menus, bars, the tree and the panes give many colours.
    std::set<QRgb> colours;
    // Every third pixel in both directions is enough to tell a drawn window from an empty one.
    // More than 20 different colours are asked for.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);
    EXPECT_FALSE(fs::exists(leftover));
    // Both default site files were made and kept.
    EXPECT_TRUE(fs::exists(sandbox / "home" / "Documents" / "Marivane" / "Favorite.obs"));
    fs::remove_all(sandbox);
}

// Drops a folder, a pipe, an endless device and a text file on the frame in place of a site file.
// Each drop must return, leave the favourites file open and keep the tree as it was.
TEST_F(Frame, DroppingDamagedOrSpecialFilesLosesNothing)
{
    Fill();
    MakeFrame();
    // Answers the question for the file kind at once with favourites, so the drop aims at the file
    // being checked and no dialog waits for a user.
    doc_->m_chooseFileKind = [](int) { return int(CMarivaneDoc::kFavorite); };
    const std::string favourites = doc_->Path(CLocationFile::typeFavorite);
    const fs::path dir = root_ / "a-folder.obs";
    const fs::path fifo = root_ / "a-pipe.obs";
    const fs::path text = root_ / "text.obs";
    fs::create_directories(dir);
    // Opening a pipe for reading normally blocks until someone writes to it, and /dev/zero has no
    // end. Reading either like an ordinary file would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    { std::ofstream(text) << "not a site file\n"; }
    for (const std::string& path : {dir.string(), fifo.string(), std::string("/dev/zero"), text.string()}) {
        SCOPED_TRACE(path);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &drop);
        QCoreApplication::processEvents();
        // The favourites file stays open, and the tree still shows it.
        EXPECT_EQ(doc_->Path(CLocationFile::typeFavorite), favourites);
        // Two rows at the top level are the two roots; the tree must not lose or double them.
        EXPECT_EQ(Model().rowCount(), 2);
        EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "B", "C"}));
    }
}

// Drops B before, after and into other entries, then tries drops that must be refused. B itself
// stays where it was, so the accepted drops add copies, as the last check on the favourites shows.
TEST_F(Frame, DropsLandBeforeAfterOrIntoAndNeverIntoTheDraggedSubtree)
{
    Fill();
    MakeFrame();
    const int a = Child(kFav, "A");
    const int b = Child(kFav, "B");
    using Place = CLeftView::Place;
    // Each drop takes a fresh drag of B, as the program makes one per drag.
    auto drop = [&](int dragged, int target, Place place) {
        QMimeData data;
        EXPECT_TRUE(doc_->PutOnTransfer(0, {dragged}, nullptr, &data, nullptr, nullptr));
        // Tells the tree what is being dragged, so that it can refuse a drop inside the dragged
        // folder. It is set back to -1 afterwards so that the next drop does not inherit it.
        Tree().SetDraggedItem(dragged);
        const bool ok = Tree().DropTransfer(target, place, &data);
        Tree().SetDraggedItem(-1);
        return ok;
    };
    EXPECT_TRUE(drop(b, kStd, Place::After)); // a root takes it into itself
    // A root has no siblings, so dropping after it means into it, at the end: S, then B.
    EXPECT_EQ(FileNames(kStd), (std::vector<std::string>{"S", "B"}));
    EXPECT_TRUE(drop(b, Child(a, "a1"), Place::Before));
    EXPECT_TRUE(drop(b, Child(a, "a3"), Place::After));
    EXPECT_TRUE(drop(b, Child(kFav, "C"), Place::Into));
    // The B in front came from the drop before a1, the one at the end from the drop after a3.
    EXPECT_EQ(Names(a), (std::vector<std::string>{"B", "a1", "a2", "a3", "B"}));
    EXPECT_EQ(FileNames(a), Names(a));
    EXPECT_EQ(FileNames(Child(kFav, "C")), (std::vector<std::string>{"B"}));
    // Refused: into a site, and a folder into itself or below itself.
    EXPECT_FALSE(drop(b, b, Place::Into));
    EXPECT_FALSE(drop(a, a, Place::Into));
    // The target is a2, but the new place would be in A itself, so moving A there would put it
    // inside itself.
    EXPECT_FALSE(drop(a, Child(a, "a2"), Place::After));
    // Still the five entries from above: the refused drops added nothing.
    EXPECT_EQ(Names(a).size(), 5u);
    EXPECT_EQ(FileNames(kFav), (std::vector<std::string>{"A", "B", "C"}));
}

// HotEdges works on a rectangle and a point alone, so no window is needed. In a view 100 pixels
// high the top zone covers y = 0 to 9 and the bottom zone 90 to 99.
TEST(FrameDragTimer, HotZonesAreTenPixelsAlongEachEdge)
{
    const QRect view(0, 0, 200, 100);
    struct Case {
        QPoint pos;
        Qt::Edges edges;
    };
    // The points at y = 10 and y = 89 are the first ones outside the two zones and fix their
    // width. A corner belongs to two edges at once, and a point outside the view to none.
    const Case cases[] = {
        {{100, 50}, {}},
        {{100, 5}, Qt::TopEdge},
        {{100, 95}, Qt::BottomEdge},
        {{3, 50}, Qt::LeftEdge},
        {{195, 50}, Qt::RightEdge},
        {{2, 2}, Qt::TopEdge | Qt::LeftEdge},
        {{100, 10}, {}},
        {{100, 89}, {}},
        {{100, 150}, {}}, // outside: no scrolling
    };
    for (const auto& c : cases) EXPECT_EQ(CLeftView::HotEdges(view, c.pos), c.edges) << c.pos.x() << "," << c.pos.y();
}

// Sends drag events by hand, since a real drag would need the window system. Holding still over
// the closed folder A must start the timer, and the folder must open when it runs out, without a
// drop.
TEST_F(Frame, AHoveringDragOpensAClosedFolderAfterItsDelay)
{
    Fill();
    MakeFrame();
    frame_->resize(800, 600);
    frame_->show();
    CLeftView& tree = Tree();
    const int a = Child(kFav, "A");
    // Closes the folder in case it is open; the events processed next let the view settle before
    // the row's rectangle is read.
    tree.collapse(Model().IndexOf(a));
    QCoreApplication::processEvents();
    const QRect rect = tree.visualRect(Model().IndexOf(a));
    ASSERT_TRUE(rect.isValid());
    QMimeData data;
    // The drag has to carry real transfer data, made by the document as for a copy of B, so that
    // the tree takes it as one of its own.
    ASSERT_TRUE(doc_->PutOnTransfer(0, {Child(kFav, "B")}, nullptr, &data, nullptr, nullptr));
    QDragEnterEvent enter(rect.center(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views receive drag events on the viewport, not on the view itself, and the enter event
    // has to come before the move.
    QApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(rect.center(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    EXPECT_TRUE(tree.DragTimerActive());
    EXPECT_FALSE(tree.isExpanded(Model().IndexOf(a))); // not before the delay
    // Keeps events running until the folder is open, for at most three seconds. A plain wait would
    // not let the timer fire.
    QTRY_VERIFY_WITH_TIMEOUT(tree.isExpanded(Model().IndexOf(a)), 3000);
    EXPECT_FALSE(tree.DragTimerActive());
    // Leaving ends the hover; nothing was dropped.
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree.viewport(), &leave);
    EXPECT_EQ(Names(kFav), (std::vector<std::string>{"A", "B", "C"}));
}

// Checks which drop choices the menu offers for each kind of target, and what the number of a
// choice means once it is picked.
TEST(FrameDropMenu, ChoicesAndWhatIsOfferedWhere)
{
    static int argc = 1;
    static char name[] = "ui_frame_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    // No program is started in this test, so the menu's texts have to be registered here.
    RegisterFrameStrings();
    struct Case {
        bool root, folder;
        // Choices 2 and 5 put the entry into the target and the others beside it. A root therefore
        // allows just 2 and 5, a site everything except 2 and 5, and an ordinary folder all six.
        std::vector<bool> enabled; // the six tree choices
    } cases[] = {
        {true, true, {false, false, true, false, false, true}},
        {false, true, {true, true, true, true, true, true}},
        {false, false, {true, true, false, true, true, false}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMenu> menu(BuildDropMenu(true, c.root, c.folder, nullptr));
        std::vector<bool> enabled;
        // Separators and actions with negative data are left out, so the Cancel item at the end is
        // not counted among the choices.
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() >= 0) enabled.push_back(a->isEnabled());
        EXPECT_EQ(enabled, c.enabled) << c.root << c.folder;
        EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("キャンセル"));
    }
    DropChoice choice;
    // Numbers 0 to 2 copy and 3 to 5 move in the tree's menu, with 4 as move after and 2 as copy
    // into. The other menu has just two choices, so 2 is refused there, and -1, the number for no
    // choice, is refused too.
    ASSERT_TRUE(DropChoiceOf(true, 4, choice)); // 次位置に移動
    EXPECT_TRUE(choice.move && choice.after && !choice.into);
    ASSERT_TRUE(DropChoiceOf(true, 2, choice)); // フォルダ内にコピー
    EXPECT_TRUE(!choice.move && !choice.after && choice.into);
    ASSERT_TRUE(DropChoiceOf(false, 1, choice)); // ここに移動
    EXPECT_TRUE(choice.move);
    EXPECT_FALSE(DropChoiceOf(true, -1, choice));
    EXPECT_FALSE(DropChoiceOf(false, 2, choice));
}

// The splash window filters events for the whole program, so a key or click sent to the main frame
// must end it. Its end leads to the tip of the day unless the user has switched the tip off.
TEST_F(Frame, StartupPictureEndsAtAKeyAndThenOffersTheTip)
{
    // A switch for the whole program, read while the frame is built. It is turned off again right
    // afterwards so that frames in later tests start without a picture.
    CMainFrame::EnableSplash(true);
    int tips = 0;
    MakeFrame();
    CMainFrame::EnableSplash(false);
    frame_->m_showTipOfTheDay = [&] { ++tips; };
    frame_->show();
    // Found by its class name among the top-level windows, as the frame hands out no pointer to
    // it.
    QWidget* splash = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("CSplashWnd") && w->isVisible()) splash = w;
    ASSERT_NE(splash, nullptr);
    QTest::keyClick(frame_.get(), Qt::Key_Shift);
    // The filter ends the picture through a zero timer, and the tip and the deletion may need
    // further turns of the event loop, hence several rounds.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(tips, 1);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->inherits("CSplashWnd") && w->isVisible());

    // With the tip switched off nothing follows the picture.
    platform::WriteSetting(platform::keys::kTipStartUp, 0);
    CMainFrame::EnableSplash(true);
    // Destroys the first frame before the second is built, so that the two do not exist side by
    // side.
    frame_.reset();
    MakeFrame();
    CMainFrame::EnableSplash(false);
    frame_->m_showTipOfTheDay = [&] { ++tips; };
    QTest::mouseClick(frame_.get(), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Still 1 from the first half: the click ended the picture, but no second tip followed.
    EXPECT_EQ(tips, 1);
}

// The same record can have several item indices, one for each view that read it. The test asks for
// an entry under an index the tree does not know, and the tree must open the folders above it and
// select its own item for that record.
TEST_F(Frame, ShowItemOpensTheFoldersDownToAnEntryReadElsewhere)
{
    Fill();
    const int a = Add(CMarivaneDoc::kFavoriteRoot, true, "D");
    const int inner = Add(a, true, "E");
    Add(inner, false, "deep");
    // Saved and reopened before the frame is made, so the tree begins with D and E unread and has
    // to open them itself.
    doc_->OnFileSaveAll();
    doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
    MakeFrame();
    // Another view reads the entry under its own index, then asks to show it.
    int d = -1, e = -1, deep = -1;
    // Reads D, E and the entry anew, as a list or search would, which gives them indices of their
    // own. Column 0 of an item's text is its name.
    for (int c = doc_->ReadFirstChild(kFav); c >= 0; c = doc_->ReadNextSibling(c))
        if (doc_->FormatItemText(c, 0) == QStringLiteral("D")) d = c;
    e = doc_->ReadFirstChild(d);
    deep = doc_->ReadFirstChild(e);
    ASSERT_GE(deep, 0);
    // Confirms the starting point: if the tree already knew this index, the search by record would
    // not be tested.
    EXPECT_FALSE(Model().Contains(deep));
    Q_EMIT doc_->notice(CMarivaneDoc::kShowItem, deep);
    const int shown = Tree().CurrentItem();
    ASSERT_GE(shown, 0);
    EXPECT_EQ(doc_->FormatItemText(shown, 0), QStringLiteral("deep"));
    // The parent is checked in the tree's own terms, which shows that the folders were really read
    // down to E.
    EXPECT_EQ(doc_->FormatItemText(Model().ParentOf(shown), 0), QStringLiteral("E"));
    EXPECT_EQ(frame_->RightPaneMode(), 5);
    // A rename through that other index reaches the tree's label.
    doc_->GetItem(deep)->m_Data.m_strName1 = Sjis("deeper");
    doc_->UpdateItem(deep);
    // The change was made under the other index, but the label is read under the tree's. It is
    // right when the tree follows updates by record rather than by index.
    EXPECT_EQ(Model().data(Model().IndexOf(shown)).toString(), QStringLiteral("deeper"));
}

// The bar is handed to the frame after the frame is built, so its stored place is applied in
// SetPropertyBar. The first half checks the default place, the second that a floating, hidden bar
// comes back that way.
TEST_F(Frame, PropertyBarDocksBelowTheRightPaneAtFirstStartAndComesBackWhereItWasLeft)
{
    MakeFrame();
    auto* bar = new QDockWidget;
    bar->setWidget(new QLabel(QStringLiteral("property")));
    frame_->SetPropertyBar(bar);
    EXPECT_FALSE(bar->isFloating());
    // The bar was made without a title, so this text was set by the frame. The command for showing
    // the bar is likewise disabled until there is a bar.
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("プロパティバー"));
    EXPECT_TRUE(Enabled(ID_VIEW_PROPERTY_BAR));
    frame_->resize(1000, 700);
    frame_->show();
    QApplication::processEvents();
    // Below the right pane, beside the tree, which keeps the whole height.
    const QWidget* right = frame_->RightPaneWidget();
    // The three widgets have different parents, so their positions are turned into the frame's
    // coordinates before they are compared.
    const QRect barRect(bar->mapTo(frame_.get(), QPoint(0, 0)), bar->size());
    const QRect rightRect(right->mapTo(frame_.get(), QPoint(0, 0)), right->size());
    const QRect treeRect(frame_->LeftView()->mapTo(frame_.get(), QPoint(0, 0)), frame_->LeftView()->size());
    EXPECT_GE(barRect.top(), rightRect.bottom()) << barRect.top() << " " << rightRect.bottom();
    EXPECT_GE(barRect.left(), treeRect.right());
    // Two pixels are allowed between the lower edges, for borders.
    EXPECT_GE(treeRect.bottom(), barRect.bottom() - 2);
    // The user floats it and hides it: both come back.
    bar->setFloating(true);
    frame_->Action(ID_VIEW_PROPERTY_BAR)->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(frame_->Action(ID_VIEW_PROPERTY_BAR)->isChecked());
    frame_->close();
    frame_.reset();

    MakeFrame();
    auto* again = new QDockWidget;
    frame_->SetPropertyBar(again);
    EXPECT_TRUE(again->isFloating());
    EXPECT_TRUE(again->isHidden());
}

// Changing an option builds the tool bars anew and spreads them over rows. After each change the
// test checks that order, widths and rows still follow the rules and that the new option was
// taken.
TEST_F(Frame, RebuiltBarsTakeTheNewOptionsAndShareRowsAsTheWidthAllows)
{
    MakeFrame();
    frame_->show();
    // The bars by rows, top to bottom and left to right.
    auto rows = [&] {
        QApplication::processEvents();
        // Sorted maps give the order by themselves: the outer key is the top edge, which makes a
        // row, and the inner key the left edge. Hidden bars are left out.
        std::map<int, std::map<int, int>> byTop;
        for (int i = 0; i < 5; ++i)
            if (frame_->ToolBar(i)->isVisible())
                byTop[frame_->ToolBar(i)->geometry().top()][frame_->ToolBar(i)->geometry().left()] = i;
        std::vector<std::vector<int>> out;
        for (const auto& [top, row] : byTop) {
            out.emplace_back();
            for (const auto& [left, bar] : row) out.back().push_back(bar);
        }
        return out;
    };
    // Every bar whole and in its fixed order; no row could have taken the
    // first bar of the next one.
    auto checkRows = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const auto r = rows();
        std::vector<int> order;
        for (const auto& row : r) order.insert(order.end(), row.begin(), row.end());
        // Read row after row, the bars must give 0 to 4, so a bar may move to the next row but not
        // past another.
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
        // A bar that would fit into the window must have at least its preferred width. Wider bars
        // are excused, since no row could show them whole.
        for (int i = 0; i < 5; ++i)
            if (frame_->ToolBar(i)->sizeHint().width() <= frame_->width()) {
                EXPECT_GE(frame_->ToolBar(i)->width(), frame_->ToolBar(i)->sizeHint().width()) << i;
            }
        // Adds the first bar of a row to everything in the row above. The sum must be wider than
        // the window; otherwise the bar should have stayed in the row above.
        for (size_t k = 1; k < r.size(); ++k) {
            int used = frame_->ToolBar(r[k][0])->sizeHint().width();
            for (int b : r[k - 1]) used += frame_->ToolBar(b)->sizeHint().width();
            EXPECT_GT(used, frame_->width()) << "row " << k;
        }
        return r.size();
    };
    checkRows("first start");
    // At the first start's width on a 1280-pixel screen, large buttons with
    // captions take fewer rows than there are bars.
    frame_->resize(1152, 800);
    // Captions are on at the start, so two switches end with captions again, after two rebuilds at
    // the new width.
    frame_->Action(ID_BARS_CAPTIONS)->trigger();
    frame_->Action(ID_BARS_CAPTIONS)->trigger();
    EXPECT_LE(checkRows("captions"), 3u);
    // Now the captions are off. The buttons get narrower, and two rows have to be enough.
    frame_->Action(ID_BARS_CAPTIONS)->trigger();
    EXPECT_EQ(frame_->ToolBar(0)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_LE(checkRows("no captions"), 2u);
    // Small buttons, every bar hidden, then all shown: five small bars.
    frame_->Action(ID_BARS_SIZE)->trigger();
    frame_->Action(ID_BARS_HIDE_ALL)->trigger();
    // With every bar hidden there is nothing to resize, so the command is off until the bars are
    // shown again.
    EXPECT_FALSE(Enabled(ID_BARS_SIZE));
    frame_->Action(ID_BARS_SHOW_ALL)->trigger();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(frame_->ToolBar(i)->isVisible()) << i;
        EXPECT_EQ(frame_->ToolBar(i)->iconSize(), QSize(16, 16)) << i;
    }
    // The command's text names what it would do next: with small buttons shown it offers the large
    // ones.
    EXPECT_EQ(frame_->Action(ID_BARS_SIZE)->text(), QStringLiteral("大きいボタンに変更(&Z)"));
    checkRows("small");
    // The docking style: bars may float; the item names the other style.
    frame_->Action(ID_BARS_STYLE)->trigger();
    EXPECT_TRUE(frame_->ToolBar(0)->isFloatable());
    EXPECT_EQ(frame_->Action(ID_BARS_STYLE)->text(), QStringLiteral("エクスプローラスタイルに変更(&Y)"));
    checkRows("docking");
    // A narrow window takes more rows, still with every bar whole where it fits.
    frame_->resize(700, 600);
    // Brings the captions back, so the bars are wide again while the window is just 700 pixels
    // across.
    frame_->Action(ID_BARS_CAPTIONS)->trigger();
    EXPECT_GE(checkRows("narrow"), 2u);
    // Drop-down buttons keep their popups through every rebuild.
    auto* style = qobject_cast<QToolButton*>(frame_->ToolBar(2)->widgetForAction(frame_->Action(ID_VIEW_STYLE_TOGGLE)));
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->menu(), nullptr);
    // One menu entry for each of the four list styles.
    EXPECT_EQ(style->menu()->actions().size(), 4);
}

namespace {

// The picture at size x size, or a null image when nothing was drawn.
QImage Drawn(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    // The ratio 1.0 keeps the result in plain pixels whatever the screen. An icon may return a
    // smaller picture than asked for, and the size check below treats that as not drawn.
    const QImage image = icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(size, size)) return {};
    int opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
    // At least an eighth of the pixels must be more than half opaque: 32 of the 256 at size 16,
    // 128 of the 1024 at size 32. An empty or nearly empty picture counts as missing.
    return opaque >= size * size / 8 ? image : QImage();
}

} // namespace

// Collects the commands that carry a picture and checks that each is drawn in both sizes and
// differs from the others.
TEST_F(Frame, EveryButtonAndMenuPictureIsDrawnAndItsOwn)
{
    MakeFrame();
    // Every tool bar button, and the menu items that carry a picture too.
    std::vector<unsigned> ids{ID_APP_EXIT,  ID_EDIT_RENAME, ID_VIEW_LARGE_ICONS,
                              ID_VIEW_SMALL_ICONS, ID_VIEW_LIST, ID_VIEW_DETAILS};
    // Each tool bar action keeps its command number as its data, which is how the list grows
    // beyond the six menu commands above.
    for (int b = 0; b < 5; ++b)
        for (QAction* a : frame_->ToolBar(b)->actions())
            if (!a->isSeparator()) ids.push_back(a->data().toUInt());
    // Guards against empty tool bars, with which the loop below would have too little to compare.
    ASSERT_GE(ids.size(), 46u);
    // Holds the large pictures checked so far. A command listed twice would be compared with
    // itself and fail, so a menu command that is also on a tool bar must not be added to the list
    // above.
    std::map<unsigned, QImage> seen;
    for (unsigned id : ids) {
        SCOPED_TRACE(id);
        const QIcon icon = frame_->Action(id)->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(Drawn(icon, 16).isNull());
        const QImage large = Drawn(icon, 32);
        ASSERT_FALSE(large.isNull());
        // No two commands share a picture (a wrong file name would).
        for (const auto& [other, image] : seen) EXPECT_NE(image, large) << "same picture as " << other;
        seen.emplace(id, large);
    }
    // A command without a picture gives a null icon rather than some default picture.
    EXPECT_TRUE(FrameIcons::ForCommand(ID_BARS_SHOW_ALL).isNull());
}

// The view asks an icon for its Selected mode when the entry is selected. Folder and site must
// both have a drawn picture for it in either size, different from the normal one.
TEST_F(Frame, SelectedEntriesShowTheirOwnPicture)
{
    Fill();
    MakeFrame();
    const QIcon folder = qvariant_cast<QIcon>(Model().data(Model().IndexOf(Child(kFav, "A")), Qt::DecorationRole));
    const QIcon site = qvariant_cast<QIcon>(Model().data(Model().IndexOf(Child(kFav, "B")), Qt::DecorationRole));
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const QImage folderNormal = Drawn(folder, size), siteNormal = Drawn(site, size);
        const QImage folderSelected = Drawn(folder, size, QIcon::Selected);
        const QImage siteSelected = Drawn(site, size, QIcon::Selected);
        // A null picture would differ from any drawn one and let the comparisons below pass, so
        // all four are checked first.
        for (const QImage* image : {&folderNormal, &siteNormal, &folderSelected, &siteSelected})
            ASSERT_FALSE(image->isNull());
        EXPECT_NE(folderNormal, folderSelected);
        EXPECT_NE(siteNormal, siteSelected);
        EXPECT_NE(folderNormal, siteNormal);
    }
}
