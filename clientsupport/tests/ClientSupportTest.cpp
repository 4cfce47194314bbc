// The favourites menu built from a real favourites file, and the night
// colours of the client program.
#include "clientsupport/FavoritesMenu.h"
#include "clientsupport/NightVision.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/StringTable.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace {

using explorertest::Sjis;

// One QApplication serves the tests of this process: the first call creates it, later calls find
// instance() set, and it is not deleted here. QApplication keeps references to argc and argv, so
// both are static and outlive this call.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "clientsupport_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The menu as text: "name=command" for items, "name>" then its items indented.
void Describe(QMenu* menu, std::string& out, int depth = 0)
{
    for (QAction* a : menu->actions()) {
        out += std::string(size_t(depth) * 2, ' ') + a->text().toStdString();
        if (a->menu()) {
            out += ">\n";
            Describe(a->menu(), out, depth + 1);
            continue;
        }
        // toUInt() gives 0 for an action without data, which is why the hand-made "kept" item
        // prints as "kept=0".
        out += a->isEnabled() ? "=" + std::to_string(a->data().toUInt()) : " (disabled)";
        out += "\n";
    }
}

// Each test gets a fresh user, document and menu. Members are destroyed in reverse order, so
// scoped_ goes before the prompt_ it refers to, and the document before the user it was created
// under.
class Favorites : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        user_ = std::make_unique<explorertest::PrivateUser>("fav");
        ASSERT_TRUE(InstallProgramIdentity());
        platform::RegisterStrings("", {{9001, "(empty)"}, {9002, "cannot build"}});
        doc_ = std::make_unique<CMarivaneDoc>(true);
        ASSERT_TRUE(doc_->OnNewDocument());
        path_ = doc_->Path(CLocationFile::typeFavorite);
        menu_.Create(5000, CFavoriteMenuResourceID{9001, 9002});
    }
    // Returns the document's item number, which is not the record number the menu commands are
    // made from; Record() translates. The check is an EXPECT because ASSERT works only in
    // functions returning void.
    int Add(int folder, bool isFolder, const std::string& name)
    {
        const int item = doc_->AddItem(isFolder ? 1 : 0, folder, -1, -1);
        doc_->GetItem(item)->m_Data.m_strName1 = Sjis(name);
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }
    int Record(int item) { return doc_->GetItem(item)->m_Ptr.m_iRecord; }
    void Save() { doc_->OnFileSaveAll(); }
    // Moves the modification time 10 seconds on and leaves the content alone, so the change shows
    // at once, without waiting, even where times are compared in whole seconds.
    void Touch()
    {
        struct stat st {};
        ::stat(path_.c_str(), &st);
        utimbuf times{st.st_atime, st.st_mtime + 10};
        ::utime(path_.c_str(), &times);
    }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::unique_ptr<CMarivaneDoc> doc_;
    std::string path_;
    CFavoritesMenu menu_;
    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scoped_{prompt_};
};

// Runs Build() on an empty, a filled, an unchanged and a touched file. A command is 5000, the
// number given to Create(), plus the site's record number, so a site in record 3 has to print as
// 5003.
TEST_F(Favorites, FoldersBecomeSubmenusAndSitesCommandsFromTheirRecord)
{
    QMenu menu;
    menu.addAction(QStringLiteral("kept"));
    // An empty root: one disabled item.
    Save();
    ASSERT_TRUE(menu_.Build(path_, &menu, 1));
    std::string text;
    Describe(&menu, text);
    EXPECT_EQ(text, "kept=0\n(empty) (disabled)\n");

    const int mountains = Add(CMarivaneDoc::kFavoriteRoot, true, "山");
    const int fuji = Add(mountains, false, "富士山");
    Add(CMarivaneDoc::kFavoriteRoot, true, "空");
    const int valley = Add(CMarivaneDoc::kFavoriteRoot, false, "Valley");
    Save();
    ASSERT_TRUE(menu_.Build(path_, &menu, 1));
    text.clear();
    Describe(&menu, text);
    EXPECT_EQ(text, "kept=0\n山>\n  富士山=" + std::to_string(5000 + Record(fuji)) + "\n空>\n  (empty) (disabled)\nValley=" +
                        std::to_string(5000 + Record(valley)) + "\n");
    EXPECT_EQ(menu_.GetFileName(), path_);

    // Unchanged: the menu is left as it is; touched: rebuilt.
    const QList<QAction*> before = menu.actions();
    ASSERT_TRUE(menu_.Build(path_, &menu, 1));
    EXPECT_EQ(menu.actions(), before);
    Touch();
    // The newer file time alone makes the menu report no file name, before Build() runs again.
    EXPECT_EQ(menu_.GetFileName(), "");
    ASSERT_TRUE(menu_.Build(path_, &menu, 1));
    EXPECT_NE(menu.actions()[1], before[1]);
    EXPECT_EQ(menu.actions().size(), before.size());
}

// Covers an empty path, a folder, a text, a missing file and a device without an end. /dev/zero
// has to be refused without reading up to its end, or the test would hang. The count of 1 shows
// that a refused file adds nothing and removes nothing.
TEST_F(Favorites, FilesThatAreNoSiteFilesLeaveTheMenuAlone)
{
    QMenu menu;
    menu.addAction(QStringLiteral("kept"));
    const std::string dir = (user_->Root() / "dir").string();
    std::filesystem::create_directories(dir);
    const std::string text = (user_->Root() / "text.obs").string();
    std::ofstream(text) << "not a site file";
    for (const std::string& path : {std::string(), dir, text, std::string("/nonexistent/f.obs"), std::string("/dev/zero")}) {
        EXPECT_FALSE(menu_.Build(path, &menu, 0)) << path;
        EXPECT_FALSE(menu_.IsVaild());
        EXPECT_EQ(menu.actions().size(), 1) << path;
    }
}

// The second On() must not remember the already red palette as the one to restore; if it did,
// Off() would bring back red and the last comparison would fail.
TEST(NightVision, OnTwiceOffOnceRestoresTheColoursOfBefore)
{
    EnsureApp();
    const QPalette before = QApplication::palette();
    CNightVision night;
    night.Off(); // without On: nothing changes
    EXPECT_EQ(QApplication::palette(), before);
    night.On();
    night.On();
    EXPECT_TRUE(night.IsOn());
    // The later table entries win: button face 128, button highlight 192.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(128, 0, 0));
    EXPECT_EQ(QApplication::palette().color(QPalette::Light), QColor(192, 0, 0));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(255, 0, 0));
    night.Off();
    EXPECT_FALSE(night.IsOn());
    EXPECT_EQ(QApplication::palette(), before);
}

} // namespace
