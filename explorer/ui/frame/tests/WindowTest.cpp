// The frame with its views as the program assembles them: what the list does
// to the files shows in the tree too.
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTable.h"
#include "explorer/ui/frame/ExplorerViews.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/tests/StartedExplorer.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/SiteListModel.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/checks/AttachChecks.h"
#include "explorer/ui/settings/SettingsCommands.h"
#include "explorer/ui/settings/SmallDialogs.h"
#include "explorer/ui/wizard/AttachWizard.h"
#include "explorer/core/DisplayName.h"
#include "platform/Prompt.h"
#include "sitefile/LocationFile.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QUrl>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>
#include <QListView>
#include <QSplitter>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWizardPage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using explorertest::Sjis;

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        explorer_ = std::make_unique<explorertest::StartedExplorer>("window");
        ASSERT_TRUE(explorer_->Started());
        doc_ = explorer_->Doc();
        folder_ = Add(CMarivaneDoc::kFavoriteRoot, true, "A");
        for (const char* site : {"a1", "a2", "a3"}) Add(folder_, false, site);
        doc_->OnFileSaveAll();
        doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
        frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
        AttachViews(*frame_, doc_);
        list_ = qobject_cast<CMarivaneView*>(frame_->RightPaneWidget());
        ASSERT_NE(list_, nullptr);
        // The folder opens in the tree, and so in the list.
        folder_ = TreeChild(CMarivaneDoc::kFavoriteRoot, "A");
        ASSERT_GE(folder_, 0);
        frame_->LeftView()->SelectItem(folder_);
        QCoreApplication::processEvents();
        ASSERT_EQ(ListNames(), (std::vector<std::string>{"a1", "a2", "a3"}));
    }
    void TearDown() override
    {
        frame_.reset();
        explorer_.reset();
    }

    int Add(int folder, bool isFolder, const std::string& name)
    {
        const int item = doc_->AddItem(isFolder ? 1 : 0, folder, -1, -1);
        doc_->GetItem(item)->m_Data.m_strName1 = Sjis(name);
        if (!isFolder) doc_->GetItem(item)->m_Data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, 3776);
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }
    std::string Name(int item) { return platform::Cp932ToUtf8Lossy(doc_->GetItem(item)->m_Data.m_strName1); }
    int TreeChild(int parent, const std::string& name)
    {
        auto* model = frame_->LeftView()->Model();
        model->EnsureChildren(parent);
        for (int c : model->ChildrenOf(parent))
            if (Name(c) == name) return c;
        return -1;
    }
    std::vector<std::string> TreeNames()
    {
        std::vector<std::string> names;
        for (int c : frame_->LeftView()->Model()->ChildrenOf(folder_)) names.push_back(Name(c));
        return names;
    }
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (int row = 0; row < list_->Model()->rowCount(); ++row) names.push_back(Name(list_->Model()->ItemAt(row)));
        return names;
    }
    void SelectInList(const std::vector<std::string>& names)
    {
        list_->SelectionModel()->clearSelection();
        for (int row = 0; row < list_->Model()->rowCount(); ++row)
            for (const auto& n : names)
                if (Name(list_->Model()->ItemAt(row)) == n)
                    list_->SelectionModel()->select(list_->Model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<explorertest::StartedExplorer> explorer_;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    CMarivaneView* list_ = nullptr;
    int folder_ = -1;
};

TEST_F(Window, DeletingInTheListTakesTheEntriesOutOfTheTreeAndKeepsItsSelection)
{
    SelectInList({"a1", "a3"});
    list_->OnEditDelete();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(frame_->LeftView()->CurrentItem(), folder_);
}

TEST_F(Window, PastingInTheListShowsTheNewEntriesInTheTree)
{
    SelectInList({"a2"});
    ASSERT_TRUE(list_->OnEditCopy());
    list_->SelectionModel()->clearSelection();
    ASSERT_TRUE(list_->OnEditPaste());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"a1", "a2", "a3", "a2"}));
    EXPECT_EQ(TreeNames(), ListNames());
    // Cut and paste into the same folder: the tree follows both halves.
    SelectInList({"a1"});
    ASSERT_TRUE(list_->OnEditCut());
    list_->SelectionModel()->clearSelection();
    ASSERT_TRUE(list_->OnEditPaste());
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"a2", "a3", "a2", "a1"}));
    EXPECT_EQ(TreeNames(), ListNames());
}

TEST_F(Window, InThePropertyBarItsOwnMnemonicsComeBeforeTheMenus)
{
    frame_->resize(1000, 700);
    frame_->show();
    auto* bar = frame_->findChild<CPropertyBar*>();
    ASSERT_NE(bar, nullptr);
    const int site = TreeChild(folder_, "a1");
    frame_->LeftView()->SelectItem(site);
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->Shown(), site);
    QLineEdit* height = bar->FieldEdit(CPropertyBar::kHeight)->Edit();
    // The floating bar's window takes the keys, as when the user clicks in it.
    QApplication::setActiveWindow(bar);
    height->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), height);
    height->setText(QStringLiteral("2345"));
    Q_EMIT bar->FieldEdit(CPropertyBar::kHeight)->edited();
    ASSERT_TRUE(bar->IsModified());
    // Alt and the confirm button's letter, as the window system delivers it.
    const QKeySequence confirm = QKeySequence::mnemonic(bar->ConfirmButton()->text());
    ASSERT_FALSE(confirm.isEmpty());
    EXPECT_EQ(bar->MnemonicTarget(confirm), bar->ConfirmButton());
    QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), Qt::Key(confirm[0].key()), Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->IsModified());
    EXPECT_EQ(doc_->GetItem(site)->m_Data.m_Position.m_iLandHeight, 2345);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // no menu opened
    // A label's letter moves the focus to its field.
    bar->Name1()->setFocus();
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->buddy() == height) {
            QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), Qt::Key(QKeySequence::mnemonic(label->text())[0].key()),
                            Qt::AltModifier);
            break;
        }
    EXPECT_EQ(QApplication::focusWidget(), height);
}

// A first start lays out names whole: the details columns fit their headings
// and values until the user sizes one, the small icons give every entry the
// same cell (a short first name does not make all the others "..."), and
// the tree widens for its longest visible name, up to a third of the window.
TEST_F(Window, AFirstStartLaysOutWholeNamesInTheTreeTheColumnsAndTheSmallIcons)
{
    const std::string longName = "Observatorio del Roque de los Muchachos, La Palma";
    const int big = Add(CMarivaneDoc::kFavoriteRoot, true, longName);
    Add(big, false, "x");
    for (int i = 0; i < 400; ++i) Add(big, false, "Site number " + std::to_string(i));
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
    AttachViews(*frame_, doc_);
    list_ = frame_->findChild<CMarivaneView*>();
    frame_->resize(1200, 800);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    const int folder = TreeChild(CMarivaneDoc::kFavoriteRoot, longName);
    frame_->LeftView()->SelectItem(folder);
    QTest::qWait(50);

    // The tree.
    auto* splitter = frame_->findChild<QSplitter*>();
    const int nameWidth = frame_->LeftView()->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
    EXPECT_GE(splitter->sizes()[0], nameWidth) << splitter->sizes()[0];
    EXPECT_LE(splitter->sizes()[0], frame_->width() / 3 + 1);

    // Small icons: every cell as wide as the grid allows.
    frame_->SetRightPane(CMarivaneView::kSmallIcons);
    QTest::qWait(50);
    auto* icons = qobject_cast<QListView*>(list_->ActiveView());
    ASSERT_NE(icons, nullptr);
    for (int row : {0, 1, 200}) {
        const QRect cell = icons->visualRect(list_->Model()->index(row, 0));
        EXPECT_GE(cell.width(), icons->gridSize().width() - 4) << row;
    }

    // Details: no heading or value cut; a width the user sets stays.
    frame_->SetRightPane(CMarivaneView::kDetails);
    QTest::qWait(50);
    auto* details = qobject_cast<QTreeView*>(list_->ActiveView());
    ASSERT_NE(details, nullptr);
    const QAbstractItemView* view = details;
    for (int c = 0; c < list_->Model()->columnCount(); ++c) {
        EXPECT_GE(details->header()->sectionSize(c), details->header()->sectionSizeHint(c)) << c;
        EXPECT_GE(details->header()->sectionSize(c), view->sizeHintForColumn(c)) << c;
    }
    details->header()->resizeSection(0, 77); // as a drag on the heading's edge does
    frame_->LeftView()->SelectItem(folder_);
    QTest::qWait(50);
    EXPECT_EQ(details->header()->sectionSize(0), 77);
    frame_.reset(); // the widths are stored
    frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
    AttachViews(*frame_, doc_);
    list_ = frame_->findChild<CMarivaneView*>();
    frame_->SetRightPane(CMarivaneView::kDetails);
    EXPECT_EQ(qobject_cast<QTreeView*>(list_->ActiveView())->header()->sectionSize(0), 77);
}

TEST_F(Window, AnEnglishLocaleGetsEnglishMenusBarsAndViews)
{
    platform::SetLanguage(platform::kLanguageEnglish);
    CMainFrame english(doc_, nullptr, false);
    AttachViews(english, doc_);
    platform::SetLanguage(platform::kLanguageJapanese);
    QStringList menus;
    for (QAction* action : english.menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus.join(QLatin1Char(' ')),
              QStringLiteral("&File &Notify &Settings &Edit &View &Map &Help"));
    EXPECT_EQ(english.Action(ID_FILE_SAVE_ALL)->text(), QStringLiteral("&Save All"));
    EXPECT_EQ(english.Action(ID_FILE_SAVE_ALL)->statusTip(), QStringLiteral("Saves every changed site file."));
    auto* bar = english.findChild<CPropertyBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ConfirmButton()->text(), QStringLiteral("Con&firm"));
}

// Kana, CJK ideographs, full-width forms and Japanese punctuation.
bool HasJapanese(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF) || u == 0x2019 || u == 0x201D) return true;
    }
    return false;
}

// The language for one test, back to Japanese whatever happens.
struct LanguageScope {
    explicit LanguageScope(std::string_view language) { platform::SetLanguage(language); }
    ~LanguageScope() { platform::SetLanguage(platform::kLanguageJapanese); }
};

// Under English every text of the window reads English: the menus (with the
// mnemonic in the word, each letter once in a menu), the tool bars, the
// property bar, the list's headings and values, the tree's roots, and each
// dialog the menus open, as the user opens it.
TEST_F(Window, UnderEnglishNoTextOfTheWindowOrItsDialogsIsJapanese)
{
    const int tokyo = Add(folder_, false, "東京");
    doc_->GetItem(tokyo)->m_Data.m_strName2 = "Tokyo";
    doc_->GetItem(tokyo)->m_Data.m_iTimeDifferencePlus = 1;
    doc_->GetItem(tokyo)->m_Data.m_iTimeDifferenceH = 9;
    ASSERT_EQ(doc_->UpdateItem(tokyo), 1);

    LanguageScope english(platform::kLanguageEnglish);
    CMainFrame frame(doc_, nullptr, false);
    AttachViews(frame, doc_);
    AttachWizard(frame, doc_);
    AttachChecks(frame, doc_);
    AttachSettings(frame, doc_, AttachMap(frame, doc_));
    frame.resize(1000, 700);
    frame.show();
    frame.LeftView()->SelectItem(folder_);
    QCoreApplication::processEvents();

    std::vector<std::string> found;
    auto check = [&](const QString& where, const QString& text) {
        // Names in quotes are data (a font's family, a file's name).
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
        if (HasJapanese(QString(text).remove(quoted))) found.push_back(where.toStdString() + ": " + text.toStdString());
        // Japanese places the letter after the text: "Exit (&X)".
        static const QRegularExpression japaneseMnemonic(QStringLiteral("\\(&.\\)"));
        if (text.contains(japaneseMnemonic)) found.push_back(where.toStdString() + " mnemonic: " + text.toStdString());
    };
    auto checkWidgets = [&](QWidget* top, const QString& where) {
        check(where, top->windowTitle());
        for (QWidget* w : top->findChildren<QWidget*>()) {
            check(where, w->toolTip());
            if (auto* label = qobject_cast<QLabel*>(w)) check(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w)) check(where, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w)) check(where, group->title());
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i) check(where, tabs->tabText(i));
            if (auto* combo = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < combo->count(); ++i) check(where, combo->itemText(i));
            if (auto* page = qobject_cast<QWizardPage*>(w)) check(where, page->title() + page->subTitle());
        }
    };
    // The menus, each letter once in a menu.
    // A context menu gathers commands of several menus: its letters may repeat.
    std::function<void(QMenu*, const QString&, bool)> walk = [&](QMenu* menu, const QString& path, bool unique) {
        std::map<QChar, QString> letters;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString where = path + QLatin1Char('/') + a->text();
            check(where, a->text());
            check(where, a->statusTip());
            check(where, a->toolTip());
            const QKeySequence letter = QKeySequence::mnemonic(a->text());
            if (!letter.isEmpty()) {
                const QChar c = QChar(letter[0].key());
                if (unique && letters.count(c)) found.push_back("letter " + QString(c).toStdString() + " twice in " +
                                                      path.toStdString() + ": " + letters[c].toStdString() + ", " +
                                                      a->text().toStdString());
                letters[c] = a->text();
            } else {
                found.push_back(where.toStdString() + ": no mnemonic");
            }
            if (a->menu()) walk(a->menu(), where, unique);
        }
    };
    QMenu top;
    for (QAction* a : frame.menuBar()->actions()) top.addAction(a);
    walk(&top, QString(), true);
    walk(frame.ListContextMenu(), QStringLiteral("list menu"), false);
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) check(bar->windowTitle(), a->text() + a->toolTip() + a->statusTip());
        checkWidgets(bar, bar->windowTitle());
    }
    checkWidgets(&frame, QStringLiteral("window"));

    // The list and the tree: the roots' English names, the site's English name,
    // its offset with an ASCII colon.
    auto* list = qobject_cast<CMarivaneView*>(frame.RightPaneWidget());
    ASSERT_NE(list, nullptr);
    for (int column = 0; column < list->Model()->columnCount(); ++column)
        check(QStringLiteral("heading"), list->Model()->headerData(column, Qt::Horizontal).toString());
    const int row = list->Model()->RowOf(tokyo);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->Model()->index(row, 0).data().toString(), QStringLiteral("Tokyo"));
    EXPECT_EQ(list->Model()->index(row, 5).data().toString(), QStringLiteral("+09:00"));
    for (int column = 2; column < list->Model()->columnCount(); ++column)
        check(QStringLiteral("list"), list->Model()->index(row, column).data().toString());
    auto* tree = frame.LeftView()->Model();
    EXPECT_EQ(tree->IndexOf(CMarivaneDoc::kStandardRoot).data().toString(), QStringLiteral("Sites"));
    EXPECT_EQ(tree->IndexOf(CMarivaneDoc::kFavoriteRoot).data().toString(), QStringLiteral("Favourite sites"));
    EXPECT_EQ(tree->IndexOf(tokyo).data().toString(), QStringLiteral("Tokyo"));
    // The stored names stay as they were.
    EXPECT_EQ(Name(tokyo), "東京");
    EXPECT_EQ(Name(CMarivaneDoc::kFavoriteRoot), "よく行く観測地");

    // Each dialog as the menu command opens it.
    for (unsigned id : {ID_SETTINGS, ID_COLOR_SETTINGS, ID_FONT_SETTINGS, ID_HELP_TIP, ID_APP_ABOUT, ID_EDIT_SEARCH, ID_EDIT_CHECK_SITES,
                        ID_FILE_IMPORT, ID_FILE_EXPORT}) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            seen = true;
            checkWidgets(dialog, dialog->windowTitle());
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
            else dialog->close();
        });
        QAction* action = frame.Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents(); // the look above is done with, whatever opened
        // A dialog that does not hold the window up (the site checks) stays open.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (seen || !dialog || !dialog->isVisible()) continue;
            seen = true;
            checkWidgets(dialog, dialog->windowTitle());
            dialog->reject();
        }
        EXPECT_TRUE(seen) << action->text().toStdString() << " opened no dialog";
    }
    // The tip of the day comes from the English tips.
    QFile tips(QString::fromStdString(CStartupTipDialog::DefaultTipsPath()));
    EXPECT_TRUE(tips.fileName().endsWith(QStringLiteral("/tips.en.txt"))) << tips.fileName().toStdString();
    ASSERT_TRUE(tips.open(QIODevice::ReadOnly));
    const QByteArray tipText = tips.readAll();
    EXPECT_FALSE(tipText.isEmpty());
    EXPECT_TRUE(std::all_of(tipText.begin(), tipText.end(), [](char c) { return (c & 0x80) == 0; }))
        << "the English tips are plain ASCII";

    std::string all;
    for (const auto& f : found) all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " texts:" << all;
}

// Which name the window shows: name 2 under English where name 1 is
// Japanese and name 2 is not; name 1 otherwise and always under Japanese.
TEST(DisplayName, TheEnglishNameWhereNameOneIsJapanese)
{
    const struct {
        const char* name1;
        const char* name2;
        const char* language;
        int shown;
    } cases[] = {
        {"東京", "Tokyo", "en", 1},
        {"東京", "Tokyo", "ja", 0},
        {"Paranal", "Cerro Paranal", "en", 0},
        {"東京", "", "en", 0},           // nothing else to show
        {"東京", "   ", "en", 0},        // nor in blanks
        {"東京", "とうきょう", "en", 0}, // both Japanese
        {"ﾄｳｷｮｳ", "Tokyo", "en", 1},     // half-width kana are Japanese too
        {"Ｔｏｋｙｏ", "Tokyo", "en", 1}, // as are full-width letters
        {"Tokyo", "東京", "en", 0},
        {"", "Tokyo", "en", 0},
    };
    for (const auto& c : cases) {
        const std::string name1 = Sjis(c.name1), name2 = Sjis(c.name2);
        EXPECT_EQ(displayname::ShownField(name1, name2, c.language), c.shown) << c.name1 << " / " << c.name2;
        EXPECT_EQ(&displayname::ShownName(name1, name2, c.language), c.shown ? &name2 : &name1);
        EXPECT_EQ(&displayname::OtherName(name1, name2, c.language), c.shown ? &name1 : &name2);
    }
}

// Under English a rename in the list changes the name shown, and sorting by
// name follows what the column shows.
TEST_F(Window, UnderEnglishTheListRenamesAndSortsTheNameItShows)
{
    const int tokyo = Add(folder_, false, "東京");
    doc_->GetItem(tokyo)->m_Data.m_strName2 = "Tokyo";
    ASSERT_EQ(doc_->UpdateItem(tokyo), 1);
    const int osaka = Add(folder_, false, "大阪");
    doc_->GetItem(osaka)->m_Data.m_strName2 = "Osaka";
    ASSERT_EQ(doc_->UpdateItem(osaka), 1);
    frame_->LeftView()->SelectItem(CMarivaneDoc::kFavoriteRoot);
    frame_->LeftView()->SelectItem(folder_);
    QCoreApplication::processEvents();
    LanguageScope english(platform::kLanguageEnglish);
    SiteListModel* model = list_->Model();
    frame_->Action(ID_SORT_NAME1)->trigger();
    std::vector<QString> shown;
    for (int row = 0; row < model->rowCount(); ++row) shown.push_back(model->index(row, 0).data().toString());
    EXPECT_EQ(shown, (std::vector<QString>{"Osaka", "Tokyo", "a1", "a2", "a3"}));
    EXPECT_EQ(frame_->SortOrderShown(), unsigned(ID_SORT_NAME1));
    EXPECT_TRUE(model->setData(model->index(model->RowOf(tokyo), 0), QStringLiteral("Tokyo-to")));
    EXPECT_EQ(doc_->GetItem(tokyo)->m_Data.m_strName2, "Tokyo-to");
    EXPECT_EQ(Name(tokyo), "東京");
}

// The view bar's sort button names the order the list is in: file order
// when a folder opens, the chosen sort after a sort, file order again when
// another folder opens.
TEST_F(Window, TheSortButtonNamesTheOrderTheListShows)
{
    auto* button = qobject_cast<QToolButton*>(frame_->ToolBar(2)->widgetForAction(frame_->Action(ID_SORT_NAME1)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), frame_->Action(ID_SORT_REGISTRATION));
    EXPECT_EQ(button->text(), QStringLiteral("登録順"));
    frame_->Action(ID_SORT_ELEVATION)->trigger();
    EXPECT_EQ(button->defaultAction(), frame_->Action(ID_SORT_ELEVATION));
    EXPECT_EQ(button->text(), QStringLiteral("標高順"));
    ASSERT_NE(button->menu(), nullptr); // the sorts stay one click away
    frame_->LeftView()->SelectItem(CMarivaneDoc::kFavoriteRoot);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->defaultAction(), frame_->Action(ID_SORT_REGISTRATION));
    // Clicking the button repeats the order it names.
    frame_->Action(ID_SORT_NAME2)->trigger();
    button->click();
    EXPECT_EQ(list_->Model()->SortKind(), int(SiteListModel::kSortName2));
}

// The desktop's opener, replaced for a test by a script in PATH that notes
// its argument and ends with the given code (there is no browser here).
class FakeOpener {
public:
    FakeOpener(const std::filesystem::path& folder, int exitCode, bool present = true)
        : folder_(folder), log_(folder / "opened.txt"), path_(qgetenv("PATH"))
    {
        std::filesystem::create_directories(folder);
        if (present) {
            std::ofstream script(folder / "xdg-open");
            script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\nexit " << exitCode << "\n";
            script.close();
            std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
        }
        // Only the script's folder and the shell's: no real opener is found.
        qputenv("PATH", QByteArray::fromStdString(folder.string()) + ":/bin:/usr/bin");
        if (!present) qputenv("PATH", QByteArray::fromStdString(folder.string()));
    }
    ~FakeOpener() { qputenv("PATH", path_); }
    QStringList Opened() const
    {
        QFile file(QString::fromStdString(log_.string()));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    std::filesystem::path folder_, log_;
    QByteArray path_;
};

TEST_F(Window, HelpOpensThePageOfThePartWithTheFocusOrSaysWhereThePageIs)
{
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    frame_->show();
    frame_->LeftView()->setFocus();
    QApplication::setActiveWindow(frame_.get());
    frame_->LeftView()->setFocus();
    frame_->UpdateActions();
    ASSERT_TRUE(frame_->Action(ID_HELP_F1)->isEnabled());
    {
        FakeOpener opener(explorer_->Root() / "opener-ok", 0);
        QTest::keyClick(frame_->LeftView(), Qt::Key_F1);
        frame_->Action(ID_HELP_CONTENTS)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Opened().size() == 2; }, 10000)) << opener.Opened().size();
        // The two openers run side by side: their lines come in either order.
        QStringList opened = opener.Opened();
        opened.sort();
        const QUrl index(opened[0]), page(opened[1]);
        EXPECT_TRUE(page.toLocalFile().endsWith(QStringLiteral("/help/ja/windows.html"))) << page.toString().toStdString();
        EXPECT_EQ(page.fragment(), QStringLiteral("tree"));
        EXPECT_TRUE(index.toLocalFile().endsWith(QStringLiteral("/help/ja/index.html")));
        QTest::qWait(200);
        EXPECT_TRUE(prompt.messages.empty());
    }
    // An opener that finds no browser, and no opener at all: a message names the page.
    for (bool present : {true, false}) {
        FakeOpener opener(explorer_->Root() / (present ? "opener-fails" : "no-opener"), 3, present);
        prompt.messages.clear();
        frame_->Action(ID_HELP_CONTENTS)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.empty(); }, 10000)) << present;
        EXPECT_NE(prompt.messages[0].text.find("/help/ja/index.html"), std::string::npos) << prompt.messages[0].text;
        EXPECT_EQ(prompt.messages[0].text.rfind(platform::LoadString(IDS_HELP_PAGE_FAILED).substr(0, 20), 0), 0u);
    }
}

// ---- the edit commands as the user gives them ----

// The focus where the user puts it, the command from a key or the Edit menu,
// and what the saved favourites file holds afterwards: the entries that
// change are the ones the command was given on, and nothing else.
class WindowEdit : public ::testing::Test {
protected:
    enum View { kTree, kLargeIcons, kSmallIcons, kList, kDetails, kMap };
    enum Command { kDeleteKey, kCutMenu, kCopyPaste, kRenameKey };

    void Start()
    {
        explorer_ = std::make_unique<explorertest::StartedExplorer>("window-edit");
        ASSERT_TRUE(explorer_->Started());
        doc_ = explorer_->Doc();
        const int a = Add(CMarivaneDoc::kFavoriteRoot, true, "A");
        for (const char* site : {"a1", "a2", "a3"}) Add(a, false, site);
        Add(Add(a, true, "B"), false, "b1");
        Add(Add(CMarivaneDoc::kFavoriteRoot, true, "C"), false, "c1");
        doc_->OnFileSaveAll();
        doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
        frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
        AttachViews(*frame_, doc_);
        AttachMap(*frame_, doc_);
        list_ = frame_->findChild<CMarivaneView*>();
        ASSERT_NE(list_, nullptr);
        frame_->resize(1000, 700);
        frame_->show();
        frame_->activateWindow();
        QApplication::setActiveWindow(frame_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    }
    void TearDown() override
    {
        frame_.reset();
        explorer_.reset();
    }

    int Add(int folder, bool isFolder, const std::string& name)
    {
        const int item = doc_->InsertNewItem(isFolder, folder);
        CLocationData data = doc_->GetItem(item)->m_Data;
        data.m_strName1 = Sjis(name);
        if (!isFolder) data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, 3776);
        EXPECT_TRUE(doc_->SetItemData(item, data));
        return item;
    }
    // The item at a path of names below the favourites root ("A/a2").
    int ItemAt(const std::string& path)
    {
        int item = CMarivaneDoc::kFavoriteRoot;
        size_t from = 0;
        while (item >= 0 && from <= path.size()) {
            const size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            int next = -1;
            for (int c : doc_->ChildItems(item))
                if (platform::Cp932ToUtf8Lossy(doc_->GetItem(c)->m_Data.m_strName1) == name) next = c;
            item = next;
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        return item;
    }
    // Saves, then reads the favourites file through the site-file library:
    // every entry's path in file order.
    std::vector<std::string> Saved()
    {
        doc_->OnFileSaveAll();
        std::vector<std::string> paths;
        CLocationFile file;
        std::string name = doc_->Path(CLocationFile::typeFavorite);
        if (!(file.Open(name, CLocationFile::typeFavorite, CLocationFile::modeReadCopy) & CLocationFile::resultOpen)) {
            ADD_FAILURE() << "cannot read " << name;
            return paths;
        }
        std::unordered_set<int> seen;
        std::function<void(int, const std::string&)> walk = [&](int record, const std::string& prefix) {
            CLocationData data(CLocationFile::GetNoteSize());
            CLocationDataPtr ptr;
            for (; record >= 0 && seen.insert(record).second; record = ptr.m_iNext) {
                if (!file.ReadData(record, &data, &ptr)) return;
                const std::string path = prefix + platform::Cp932ToUtf8Lossy(data.m_strName1);
                paths.push_back(path);
                if (data.IsFolder()) walk(ptr.m_iChild, path + "/");
            }
        };
        CLocationData root(CLocationFile::GetNoteSize());
        CLocationDataPtr rootPtr;
        if (file.ReadData(0, &root, &rootPtr)) walk(rootPtr.m_iChild, "");
        file.Close(0, 0);
        return paths;
    }

    // Puts the focus in a view with the entry at path selected there.
    void Focus(View view, const std::string& path)
    {
        CLeftView* tree = frame_->LeftView();
        const int item = ItemAt(path);
        ASSERT_GE(item, 0) << path;
        if (view == kTree || view == kMap) {
            tree->SelectItem(item);
        } else {
            const std::string folder = path.substr(0, path.rfind('/'));
            tree->SelectItem(ItemAt(folder));
            QCoreApplication::processEvents();
            frame_->SetRightPane(int(view) - int(kLargeIcons));
            list_->SelectItem(item);
        }
        QCoreApplication::processEvents();
        // The guide map's tool window may have taken the activation here (a
        // window manager leaves it with the frame).
        QApplication::setActiveWindow(frame_.get());
        if (view == kMap) {
            ASSERT_EQ(frame_->RightPaneMode(), 5);
        }
        QWidget* target = view == kTree ? static_cast<QWidget*>(tree)
                          : view == kMap ? frame_->RightPaneWidget()
                                         : static_cast<QWidget*>(list_->ActiveView());
        target->setFocus();
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr)
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no active window");
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    void Menu(unsigned id)
    {
        frame_->UpdateActions();
        QAction* action = frame_->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    std::unique_ptr<explorertest::StartedExplorer> explorer_;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    CMarivaneView* list_ = nullptr;
};

TEST_F(WindowEdit, EachCommandChangesTheEntriesOfTheFocusedViewAndNothingElse)
{
    using Paths = std::vector<std::string>;
    auto without = [](Paths p, const std::string& gone) {
        p.erase(std::remove_if(p.begin(), p.end(), [&](const std::string& x) { return x == gone || x.rfind(gone + "/", 0) == 0; }),
                p.end());
        return p;
    };
    auto renamed = [](Paths p, const std::string& from, const std::string& to) {
        for (auto& x : p)
            if (x == from) x = to;
        return p;
    };
    auto insertedAfter = [](Paths p, const std::string& after, const std::string& added) {
        p.insert(std::find(p.begin(), p.end(), after) + 1, added);
        return p;
    };
    const Paths start = {"A", "A/a1", "A/a2", "A/a3", "A/B", "A/B/b1", "C", "C/c1"};
    struct Row {
        View view;
        const char* target;
        Command command;
        const char* pasteInto; // copy and paste: the entry selected for the paste, in the same view
        Paths expected;
    };
    const Row rows[] = {
        {kTree, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kTree, "A/B", kDeleteKey, "", without(start, "A/B")},
        {kLargeIcons, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kSmallIcons, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kList, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kDetails, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kDetails, "A/B", kDeleteKey, "", without(start, "A/B")},
        {kMap, "A/a2", kDeleteKey, "", without(start, "A/a2")},
        {kTree, "A/a1", kCutMenu, "", without(start, "A/a1")},
        {kDetails, "A/a3", kCutMenu, "", without(start, "A/a3")},
        {kMap, "A/a3", kCutMenu, "", without(start, "A/a3")},
        {kTree, "A/a1", kCopyPaste, "C", insertedAfter(start, "C/c1", "C/a1")},
        {kTree, "A/a1", kCopyPaste, "A/a3", insertedAfter(start, "A/a3", "A/a1")},
        {kLargeIcons, "A/a1", kCopyPaste, "A/B", insertedAfter(start, "A/B/b1", "A/B/a1")},
        {kList, "A/a2", kCopyPaste, "A/B", insertedAfter(start, "A/B/b1", "A/B/a2")},
        {kMap, "A/a2", kCopyPaste, "A/a2", insertedAfter(start, "A/a2", "A/a2")},
        {kTree, "A/a3", kRenameKey, "", renamed(start, "A/a3", "A/Zed")},
        {kSmallIcons, "A/a3", kRenameKey, "", renamed(start, "A/a3", "A/Zed")},
        {kDetails, "A/a3", kRenameKey, "", renamed(start, "A/a3", "A/Zed")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.target) + " view " + std::to_string(row.view) + " command " +
                     std::to_string(row.command));
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Saved(), start);
        prompt_.answers.assign(4, platform::Answer::Yes);
        prompt_.messages.clear();
        Focus(row.view, row.target);
        switch (row.command) {
        case kDeleteKey:
            Key(Qt::Key_Delete);
            // The list and the map ask first; the tree deletes as it always did.
            EXPECT_EQ(prompt_.messages.size(), row.view == kTree ? 0u : 1u);
            break;
        case kCutMenu: Menu(ID_EDIT_CUT); break;
        case kCopyPaste:
            Menu(ID_EDIT_COPY);
            Focus(row.view, row.pasteInto);
            Menu(ID_EDIT_PASTE);
            break;
        case kRenameKey:
            Key(Qt::Key_F2);
            ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zed"));
            Key(Qt::Key_Return);
            break;
        }
        EXPECT_EQ(Saved(), row.expected);
        frame_.reset();
        explorer_.reset();
    }
}

// A folder of a thousand entries opens in the tree and the list and takes a
// paste while the map is still drawing the site shown a moment before.
TEST_F(WindowEdit, AThousandEntriesOpenAndTakeAPasteWhileTheMapDraws)
{
    Start();
    const int big = Add(CMarivaneDoc::kFavoriteRoot, true, "Big");
    for (int i = 0; i < 1000; ++i) Add(big, false, "s" + std::to_string(i));
    Focus(kMap, "A/a1");
    Menu(ID_EDIT_COPY);
    // Straight to the big folder: the map's thread may be in its pass.
    Focus(kTree, "Big");
    frame_->LeftView()->expand(frame_->LeftView()->Model()->IndexOf(ItemAt("Big")));
    QCoreApplication::processEvents();
    EXPECT_EQ(list_->Model()->rowCount(), 1000);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(list_->Model()->rowCount(), 1001);
    EXPECT_EQ(int(frame_->LeftView()->Model()->ChildrenOf(ItemAt("Big")).size()), 1001);
    const auto saved = Saved();
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const std::string& p) { return p.rfind("Big/", 0) == 0; }), 1001);
    EXPECT_EQ(saved.back(), "Big/a1");
    // The keys move the tree's current entry out of sight; the tree follows it.
    Focus(kTree, "Big");
    CLeftView* tree = frame_->LeftView();
    for (int key : {int(Qt::Key_End), int(Qt::Key_Home), int(Qt::Key_End)}) {
        Key(key);
        const QRect shown = tree->visualRect(tree->currentIndex());
        EXPECT_TRUE(tree->viewport()->rect().contains(shown)) << key;
    }
    EXPECT_EQ(tree->CurrentItem(), ItemAt("Big/a1"));
}

// Declining the list's question deletes nothing.
TEST_F(WindowEdit, NoToTheDeleteQuestionKeepsEverything)
{
    Start();
    const auto before = Saved();
    Focus(kDetails, "A/a1");
    prompt_.answers = {platform::Answer::No};
    Key(Qt::Key_Delete);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(Saved(), before);
}

// The list's menu: right-click, the Menu key and Shift+F10 open it.
TEST_F(WindowEdit, TheListHasItsContextMenu)
{
    Start();
    Focus(kDetails, "A/a1");
    auto* menu = frame_->ListContextMenu();
    ASSERT_NE(menu, nullptr);
    auto closeWhenShown = [menu] {
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
    };
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        int shown = 0;
        auto connection = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] { ++shown; });
        closeWhenShown();
        QWidget* view = list_->ActiveView();
        if (how == 0) {
            const QPoint at = list_->DetailsView()->visualRect(list_->Model()->index(0, 0)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list_->DetailsView()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list_->DetailsView()->viewport(), &event);
        } else {
            QApplication::setActiveWindow(frame_.get());
            view->setFocus();
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), view);
            Key(how == 1 ? Qt::Key_Menu : Qt::Key_F10, how == 1 ? Qt::NoModifier : Qt::ShiftModifier);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 1);
        QObject::disconnect(connection);
    }
}

} // namespace

