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
#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// Catches what the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(Window, HelpOpensThePageOfThePartWithTheFocusInTheBrowser)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    frame_->show();
    frame_->LeftView()->setFocus();
    QApplication::setActiveWindow(frame_.get());
    frame_->LeftView()->setFocus();
    frame_->UpdateActions();
    ASSERT_TRUE(frame_->Action(ID_HELP_F1)->isEnabled());
    frame_->Action(ID_HELP_F1)->trigger();
    frame_->Action(ID_HELP_CONTENTS)->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_TRUE(catcher.urls[0].toLocalFile().endsWith(QStringLiteral("/help/ja/windows.html")))
        << catcher.urls[0].toString().toStdString();
    EXPECT_EQ(catcher.urls[0].fragment(), QStringLiteral("tree"));
    EXPECT_TRUE(catcher.urls[1].toLocalFile().endsWith(QStringLiteral("/help/ja/index.html")));
}

} // namespace

#include "WindowTest.moc"
