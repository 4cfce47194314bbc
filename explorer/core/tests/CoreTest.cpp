// The explorer's core driven headless: start-up and shutdown, the document's
// items and file commands, settings, and clipboard and drag transfers.
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/core/TransferBlock.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/StringTable.h"

#include "astro/TimeEx.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

using explorertest::Sjis;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a comparison proves something just when the content is known not to be empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every test gets its own settings, home and temporary folders.
class Core : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QGuiApplication keeps references to argc and argv, so they are static and outlive this
        // call. The application is made once per process and not deleted, and later tests share
        // it.
        static int argc = 1;
        static char name[] = "core_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
        // The private user comes first: it redirects the settings folder and HOME before the
        // program code called below can look at them.
        user_ = std::make_unique<explorertest::PrivateUser>("core");
        root_ = user_->Root();
        // The clipboard belongs to the shared application and not to the private user, so a
        // transfer left by an earlier test would otherwise still be there.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(InstallProgramIdentity());
    }
    // Removes the folder tree. An app held by the test body is already destroyed by now, since the
    // body's locals go before TearDown runs.
    void TearDown() override { user_.reset(); }

    // Built from HOME alone, which matches the program because PrivateUser unsets
    // XDG_DOCUMENTS_DIR.
    std::string Docs() const { return (root_ / "home" / "Documents" / "Marivane").string(); }

    // A started program with both default files open.
    std::unique_ptr<CMarivaneApp> Start(QStringList args = {QStringLiteral("marivane")})
    {
        // The hooks must be set before InitInstance, which is where the window is shown. They
        // capture the fixture, so the app must not outlive it. The app is returned even when the
        // start failed, with the result in started_, so a test can look at what is left.
        auto app = std::make_unique<CMarivaneApp>();
        app->m_showMainWindow = [this] { ++windows_; };
        app->m_postExit = [this] { ++exits_; };
        started_ = app->InitInstance(args);
        return app;
    }

    // Adds a site named name (UTF-8) as the last child of folder.
    int AddSite(CMarivaneDoc& doc, int folder, const std::string& name, int elevation = 100)
    {
        // Kind 0 is a site and 1 a folder; -1 for both neighbours appends at the end. The new item
        // holds default values, so the fields are filled in the table first and UpdateItem then
        // writes them to the record. The notes are filled with 7 so that a test can tell whether
        // they travelled with a copy.
        const int item = doc.AddItem(0, folder, -1, -1);
        EXPECT_GE(item, 0);
        CSiteItem* it = doc.GetItem(item);
        it->m_Data.m_strName1 = Sjis(name);
        it->m_Data.m_strUrl = "http://example.org/" + name;
        it->m_Data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, elevation);
        it->m_Data.m_Notes.assign(it->m_Data.m_Notes.size(), 7);
        EXPECT_EQ(doc.UpdateItem(item), 1);
        return item;
    }

    std::unique_ptr<explorertest::PrivateUser> user_;
    fs::path root_;
    platform::ScriptedPrompt prompt_;
    // Declared after prompt_, which it refers to, so it is constructed later and destroyed
    // earlier.
    platform::ScopedPrompt scope_{prompt_};
    // Both counters add up over all starts made within one test.
    int windows_ = 0, exits_ = 0;
    bool started_ = false;
};

// Walks the children through the document's own read calls, so it also brings them into the item
// table; a negative index ends the walk. The names are converted from the file's code page so that
// tests can compare UTF-8 text.
std::vector<std::string> Names(CMarivaneDoc& doc, int folder)
{
    std::vector<std::string> names;
    for (int c = doc.ReadFirstChild(folder); c >= 0; c = doc.ReadNextSibling(c))
        names.push_back(platform::Cp932ToUtf8Lossy(doc.GetItem(c)->m_Data.m_strName1));
    return names;
}

} // namespace

TEST_F(Core, FirstStartCreatesTheDefaultFilesAndShowsTheWindow)
{
    // The private home is empty, so neither default file exists before this call.
    auto app = Start();
    ASSERT_TRUE(started_);
    EXPECT_EQ(windows_, 1);
    EXPECT_TRUE(app->IsInteractive());
    CMarivaneDoc* doc = app->Document();
    EXPECT_TRUE(doc->IsReady());
    // Just the two roots: item 0 stands for the standard file and item 1 for the favourites. Their
    // children enter the table when they are read.
    EXPECT_EQ(doc->ItemCount(), 2);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc->GetItem(0)->m_Data.m_strName1), "観測地");
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc->GetItem(1)->m_Data.m_strName1), "よく行く観測地");
    EXPECT_EQ(doc->Path(0), Docs() + "/Standard.obs");
    EXPECT_EQ(doc->Path(1), Docs() + "/Favorite.obs");
    EXPECT_EQ(doc->Title().toStdString(), "Marivane[" + Docs() + "/Standard.obs/" + Docs() + "/Favorite.obs]");
    // Nothing was modified, so closing asks no question, as the empty message list at the end
    // confirms.
    EXPECT_TRUE(app->OnCloseMainWindow());
    app->ExitInstance();
    EXPECT_TRUE(fs::exists(Docs() + "/Standard.obs"));
    EXPECT_TRUE(fs::exists(Docs() + "/Favorite.obs"));
    // The rules file that ships with the program was found and remembered.
    EXPECT_EQ(CTimeEx::GetDefaultDstFileName(), app->DstDataFile());
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(Core, MissingRulesFileAndCancelEndsTheStartWithoutAWindow)
{
    // Must be set before Start, because the rules file is looked for during InitInstance.
    CTimeEx::SetDefaultDstFileName((root_ / "nowhere.dst").string());
    prompt_.paths = {""}; // the file dialog is cancelled
    auto app = Start();
    EXPECT_FALSE(started_);
    EXPECT_EQ(windows_, 0);
    // A start that fails here leaves no document, unlike the start for a client, which has one
    // that is merely not ready.
    EXPECT_EQ(app->Document(), nullptr);
    // ASSERT rather than EXPECT, since the next line indexes the list.
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].text, platform::LoadString(IDS_DST_FILE_NOT_FOUND));
    EXPECT_EQ(prompt_.beeps, 1);
    ASSERT_EQ(prompt_.dialogs.size(), 1u);
    EXPECT_EQ(prompt_.dialogs[0].defaultExtension, "dst");
}

TEST_F(Core, MissingRulesFileChosenInTheDialogIsRemembered)
{
    // The path of the real file is taken before the setting is overwritten below. When no default
    // is known yet, the file comes from the build folder, and that branch needs MARIVANE_BUILD_DIR
    // in the environment.
    const std::string shipped = CTimeEx::GetDefaultDstFileName().empty()
                                    ? (fs::path(std::getenv("MARIVANE_BUILD_DIR")) / "share/marivane/DstData.dst").string()
                                    : CTimeEx::GetDefaultDstFileName();
    CTimeEx::SetDefaultDstFileName((root_ / "nowhere.dst").string());
    prompt_.paths = {shipped};
    auto app = Start();
    EXPECT_TRUE(started_);
    EXPECT_EQ(CTimeEx::GetDefaultDstFileName(), shipped);
}

TEST_F(Core, StartForAClientOpensNothingAndShowsNoWindow)
{
    // The switch leaves the document created but empty: not even the two roots are in the table,
    // and no default file is written to disk.
    auto app = Start({QStringLiteral("marivane"), QStringLiteral("--automation")});
    ASSERT_TRUE(started_);
    EXPECT_EQ(windows_, 0);
    EXPECT_FALSE(app->IsInteractive());
    EXPECT_FALSE(app->Document()->IsReady());
    EXPECT_EQ(app->Document()->ItemCount(), 0);
    EXPECT_FALSE(fs::exists(Docs() + "/Standard.obs"));
}

TEST_F(Core, FirstStartBeginsWithTheStarterFileAndNeverReplacesTheUsers)
{
    // A starter of one site, as the set-up builds it.
    const std::string starter = (root_ / "starter.obs").string();
    {
        // The inner scope ends the file object before the program starts, so the starter is
        // complete on disk by then.
        CLocationFile f;
        std::string name = starter;
        // Open returns a set of result bits, so the open bit is masked out instead of comparing
        // the whole value.
        ASSERT_TRUE(f.Open(name, CLocationFile::typeStandard, CLocationFile::modeEdit) & CLocationFile::resultOpen);
        CLocationData d(CLocationFile::GetNoteSize());
        d.m_strName1 = "Nobeyama";
        d.m_Position.Set(1, 138, 28, 21, 1, 35, 56, 41, 1350);
        int record = -1;
        ASSERT_TRUE(f.AddRecord(0, &record, &d, CLocationFile::posLastChild));
        ASSERT_TRUE(f.Close(1, 0));
    }
    // Clears the variable however the test ends, including an ASSERT that returns early. The
    // private user does not manage this variable, so later tests in the process would otherwise
    // start with a starter file that has been removed.
    struct Restore {
        ~Restore() { setenv("MARIVANE_STARTER_FILE", "", 1); }
    } restore;
    setenv("MARIVANE_STARTER_FILE", starter.c_str(), 1);
    {
        // This app must be gone before the second start, so that the second one reads what was
        // saved and not what is still open.
        auto app = Start();
        ASSERT_TRUE(started_);
        EXPECT_EQ(Names(*app->Document(), 0), (std::vector<std::string>{"Nobeyama"}));
        // The favourites file starts empty as before.
        EXPECT_TRUE(Names(*app->Document(), 1).empty());
        AddSite(*app->Document(), 0, "Mine");
        app->Document()->OnFileSaveAll();
    }
    // The next start finds the user's file and keeps it.
    auto app = Start();
    // Were the starter copied again, "Mine" would be missing here.
    EXPECT_EQ(Names(*app->Document(), 0), (std::vector<std::string>{"Nobeyama", "Mine"}));
}

TEST_F(Core, AFileOnTheCommandLineOpensAsTheChosenKind)
{
    {
        // Makes a valid site file to name on the command line; opening it as kind 1 makes it a
        // favourites file.
        CLocationFile f;
        std::string name = (root_ / "mine.obs").string();
        ASSERT_TRUE(f.Open(name, 1, CLocationFile::modeEdit) & CLocationFile::resultOpen);
        f.Close(0, 0);
    }
    const std::string mine = (root_ / "mine.obs").string();
    {
        // Without a chooser nothing is chosen: both files start as new untitled ones.
        auto app = Start({QStringLiteral("marivane"), QString::fromStdString(mine)});
        ASSERT_TRUE(started_);
        EXPECT_TRUE(app->IsShellOpen());
        EXPECT_EQ(app->Document()->File(0)->GetAccessMode(), CLocationFile::modeNewUntitled);
        EXPECT_EQ(app->Document()->File(1)->GetAccessMode(), CLocationFile::modeNewUntitled);
    }
    // Built by hand instead of through Start, because the chooser has to be in place before
    // InitInstance handles the file on the command line.
    auto app = std::make_unique<CMarivaneApp>();
    app->m_showMainWindow = [this] { ++windows_; };
    // Answers the question about opening with the favourites and any other question with 0, which
    // chooses nothing.
    app->m_chooseFileKind = [](int op) { return op == CMarivaneDoc::kChooseOpen ? CMarivaneDoc::kFavorite : 0; };
    ASSERT_TRUE(app->InitInstance({QStringLiteral("marivane"), QString::fromStdString(mine)}));
    CMarivaneDoc* doc = app->Document();
    EXPECT_TRUE(doc->IsReady());
    EXPECT_EQ(doc->Path(1), mine);
    // The kind that was not chosen still gets a file, a new untitled one, so the document has both
    // roots.
    EXPECT_EQ(doc->File(0)->GetAccessMode(), CLocationFile::modeNewUntitled);
    EXPECT_EQ(doc->ItemCount(), 2);

    // A later shell open goes through the chooser and reopens.
    const std::string other = (root_ / "other.obs").string();
    fs::copy_file(mine, other);
    ASSERT_TRUE(doc->OpenFromShell(other));
    EXPECT_EQ(doc->Path(1), other);
    // Two again: reopening leaves just the roots in the table, so item indices held from before
    // must not be used after it.
    EXPECT_EQ(doc->ItemCount(), 2);
}

TEST_F(Core, ItemTableRules)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    const int a = AddSite(*doc, 0, "A"), b = AddSite(*doc, 0, "B");
    EXPECT_EQ(Names(*doc, 0), (std::vector<std::string>{"A", "B"}));
    // One item per record: reading the same child twice gives the same item.
    const int first = doc->ReadFirstChild(0), again = doc->ReadFirstChild(0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(doc->GetItem(first)->m_Ptr.m_iRecord, doc->GetItem(again)->m_Ptr.m_iRecord);
    // Adding a site already gave it an item, so reading the folder's first child finds the same
    // record.
    EXPECT_EQ(doc->GetItem(a)->m_Ptr.m_iRecord, doc->GetItem(first)->m_Ptr.m_iRecord);
    // A new site is the folder's last child, with the default name and values.
    const int folder = doc->AddItem(1, 1, -1, -1);
    const int site = doc->AddItem(0, folder, -1, -1);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc->GetItem(folder)->m_Data.m_strName1), "新規フォルダ");
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc->GetItem(site)->m_Data.m_strName1), "新規観測地データ");
    // Column 2 is the longitude, 4 the height and 5 the time difference, while 253 to 255 give
    // composed texts. A new site stands at zero degrees with no time difference.
    EXPECT_EQ(doc->FormatItemText(site, 2).toStdString(), "東経  0°00’00”");
    EXPECT_EQ(doc->FormatItemText(site, 5).toStdString(), "+00：00");
    EXPECT_EQ(doc->FormatItemText(folder, 255).toStdString(), "新規フォルダ  ");
    EXPECT_EQ(doc->FormatItemText(a, 4).toStdString(), " +100");
    EXPECT_EQ(doc->FormatItemText(a, 253).toStdString(), "A ()");
    // The position comes from AddSite's arguments: 138, 43, 39 and 35, 21, 38. The text of column
    // 6 is taken from the document instead of being spelled out, so this checks how the parts are
    // joined and not the daylight saving name itself.
    EXPECT_EQ(doc->FormatItemText(a, 254).toStdString(),
              " 経度:東経138°43’39” 緯度:北緯35°21’38” 標高(m): +100 世界標準時との時差:+00：00 サマータイム種別:" +
                  doc->FormatItemText(a, 6).toStdString());
    // Inserting after an item puts the entry right behind it.
    const int between = doc->AddItem(0, 0, a, b);
    // Links such as m_iNext hold record numbers and not item indices, so they are compared with
    // the other item's m_iRecord.
    EXPECT_EQ(doc->GetItem(a)->m_Ptr.m_iNext, doc->GetItem(between)->m_Ptr.m_iRecord);
    // The roots cannot be deleted; deleting an entry re-reads its neighbours.
    EXPECT_EQ(doc->DeleteItem(0, -1, -1, -1), 0);
    EXPECT_EQ(doc->DeleteItem(1, -1, -1, -1), 0);
    // The parent and both neighbours are passed along. The neighbours' items hold copies of the
    // links, and a's link must name b's record again afterwards.
    EXPECT_EQ(doc->DeleteItem(between, 0, a, b), 1);
    EXPECT_EQ(doc->GetItem(a)->m_Ptr.m_iNext, doc->GetItem(b)->m_Ptr.m_iRecord);
    EXPECT_EQ(Names(*doc, 0), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Core, SaveKeepsItemsSaveAllAndSaveAsWriteTheFiles)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    int chooserCalls = 0;
    // Counting the calls shows when the document asks and when it decides alone. Save as is
    // answered with the favourites, so the new path must turn up at index 1.
    doc->m_chooseFileKind = [&](int op) {
        ++chooserCalls;
        return op == CMarivaneDoc::kChooseSaveAs ? CMarivaneDoc::kFavorite : CMarivaneDoc::kBoth;
    };
    std::vector<int> notices;
    QObject::connect(doc, &CMarivaneDoc::notice, [&](int code, int) { notices.push_back(code); });
    // Only the favourites file is modified: saved without the chooser, items kept.
    const int site = AddSite(*doc, 1, "Fav");
    EXPECT_TRUE(doc->CanSave());
    doc->OnFileSave();
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_FALSE(doc->CanSave());
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(doc->GetItem(site)->m_Data.m_strName1), "Fav");
    // No reopening took place, which is why the index in site could still be used after the save.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), int(CMarivaneDoc::kReopened)), 0);
    {
        // Reads the saved file through a separate object, so the result comes from the disk and
        // not from the document's memory. The two records are the root and "Fav".
        CLocationFile check;
        std::string path = doc->Path(1);
        ASSERT_TRUE(check.Open(path, 1, CLocationFile::modeReadCopy) & CLocationFile::resultOpen);
        EXPECT_EQ(check.GetRecordCount(0, 1), 2);
        check.Close(0, 0);
    }
    // Both modified: save all writes both without asking.
    AddSite(*doc, 0, "Std");
    AddSite(*doc, 1, "Fav2");
    doc->OnFileSaveAll();
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_FALSE(doc->CanSave());
    // Save as asks the chooser and the save dialog, and continues in the new file.
    const std::string copy = (root_ / "copy.obs").string();
    // The scripted answer to the save dialog.
    prompt_.paths = {copy};
    doc->OnFileSaveAs();
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(doc->Path(1), copy);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(doc->Title().contains(QString::fromStdString(copy)));
}

TEST_F(Core, ADamagedSiteFileAtStartIsAFatalErrorAndIsNotOverwritten)
{
    // The program has not run yet, so its documents folder has to be made here.
    fs::create_directories(Docs());
    const std::string standard = Docs() + "/Standard.obs", favorite = Docs() + "/Favorite.obs";
    // The temporary stream closes at the end of the statement, so all 400 bytes are on disk before
    // they are read back below.
    std::ofstream(standard, std::ios::binary) << std::string(400, 'x');
    {
        // A valid favourites file leaves the damaged standard file as the one reason for the start
        // to fail.
        CLocationFile f;
        std::string name = favorite;
        ASSERT_TRUE(f.Open(name, 1, CLocationFile::modeEdit) & CLocationFile::resultOpen);
        f.Close(0, 0);
    }
    CLocationFile::SetDefaultObsFilePath(Docs());
    const std::string before = ReadAll(standard);
    auto app = Start();
    EXPECT_FALSE(started_);
    EXPECT_EQ(windows_, 0);
    // The failed start asks the program to end through the m_postExit hook.
    EXPECT_EQ(exits_, 1);
    ASSERT_FALSE(prompt_.messages.empty());
    EXPECT_EQ(prompt_.messages.back().text, platform::LoadString(IDS_FATAL_FILE_ERROR));
    // The content is known not to be empty, so equality means that the damaged file was left as it
    // was.
    EXPECT_EQ(ReadAll(standard), before);
}

TEST_F(Core, SettingsDefaultsAndRoundTrip)
{
    {
        CMarivaneCtrl ctrl;
        // The private settings folder is empty, so the values checked below are the defaults
        // declared in SettingKeys.h.
        ctrl.LoadTarvoCtrlFromRegistory();
        EXPECT_EQ(ctrl.m_iSearchText, 1);
        EXPECT_EQ(ctrl.m_iSearchHeightValue, 2000);
        EXPECT_EQ(ctrl.m_iSearchNearValue, 10);
        EXPECT_EQ(ctrl.m_iSearchCondition, 0);
        EXPECT_EQ(ctrl.m_iSearchDirection, 1);
        EXPECT_EQ(ctrl.m_dMagnify, 16.0);
        EXPECT_EQ(ctrl.m_iContour, 0);
        EXPECT_EQ(ctrl.m_iPositionLabel, 0);
        EXPECT_EQ(ctrl.m_iFolderLabels, 0);
        // Eight switches that default to 1. The sum keeps the check short but does not tell which
        // one is off.
        EXPECT_EQ(ctrl.m_iGrid + ctrl.m_iState + ctrl.m_iBorder + ctrl.m_iPrefecture + ctrl.m_iPosition +
                      ctrl.m_iFolderMarks + ctrl.m_iLabel + ctrl.m_iLabelJapanese,
                  8);
        // Red is in the lowest byte: 0xFF6B24 is red 0x24, green 0x6B and blue 0xFF.
        EXPECT_EQ(ctrl.m_uiSeaColor, 0xFF6B24u);
        // Index 2 is the entry stored as Contour200, so this also guards the order of the table.
        EXPECT_EQ(ctrl.m_auiContour[2], 0x68FDBEu);
        EXPECT_EQ(ctrl.m_fontLabel.lfHeight, -13);
        EXPECT_EQ(platform::Cp932ToUtf8Lossy(ctrl.m_fontLabel.lfFaceName), "ＭＳ Ｐ明朝");
        // The setting is an integer, and the fraction is cut off, not rounded: 24.9 is stored as
        // 24 and loads as 24.0.
        ctrl.m_dMagnify = 24.9;
        ctrl.m_strSearchText = "富士";
        ctrl.m_fontLabel.lfHeight = -20;
        ctrl.SaveTarvoCtrlToRegistory();
    }
    EXPECT_EQ(platform::Settings("Marivane", "Map").ReadInt("Magnify", 0), 24);
    CMarivaneCtrl again;
    again.LoadTarvoCtrlFromRegistory();
    EXPECT_EQ(again.m_dMagnify, 24.0);
    EXPECT_EQ(again.m_strSearchText, "富士");
    EXPECT_EQ(again.m_fontLabel.lfHeight, -20);

    CMarivaneCtrl::SaveSearchHistory({"a", "b", "c"});
    EXPECT_EQ(platform::Settings("Marivane", "SearchTextHistory").ReadString("002", "?"), "c");
    // Key 019 is the last of the 20 slots. Reading an empty text instead of the "?" default shows
    // that saving also writes the unused slots, so a shorter list leaves no old texts behind.
    // Loading then skips the empty ones.
    EXPECT_EQ(platform::Settings("Marivane", "SearchTextHistory").ReadString("019", "?"), "");
    EXPECT_EQ(CMarivaneCtrl::LoadSearchHistory(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Core, PlaceNamesFollowTheLanguageUntilTheUserChooses)
{
    platform::SetLanguage(platform::kLanguageEnglish);
    {
        CMarivaneCtrl ctrl;
        // Nothing is stored yet, so the language decides: the declared default of 1 gives way to 0
        // in English.
        ctrl.LoadTarvoCtrlFromRegistory();
        EXPECT_EQ(ctrl.m_iLabelJapanese, 0);
        ctrl.SaveTarvoCtrlToRegistory(); // the language's choice is not stored
    }
    // Had the 0 been stored, the Japanese start below would read it as the user's choice and get 0
    // instead of 1.
    EXPECT_FALSE(platform::Settings("Marivane", "Map").Contains("LabelJapanese"));
    platform::SetLanguage(platform::kLanguageJapanese);
    {
        CMarivaneCtrl ctrl;
        ctrl.LoadTarvoCtrlFromRegistory();
        EXPECT_EQ(ctrl.m_iLabelJapanese, 1);
        ctrl.m_iLabelJapanese = 0; // the user's own choice is kept in any language
        ctrl.SaveTarvoCtrlToRegistory();
    }
    CMarivaneCtrl again;
    again.LoadTarvoCtrlFromRegistory();
    // Japanese alone would give 1, so the 0 can come only from the stored choice.
    EXPECT_EQ(again.m_iLabelJapanese, 0);
}

TEST(TransferBlock, LayoutIsByteExact)
{
    transfer::Block b;
    b.flags = 2;
    b.window = 0x01020304;
    b.path = "/run/x/ObsClipb.obs";
    b.entries = {{5, 1, -1, 9}, {6, 0, 0, 10}, {7, 0, 0, 11}};
    std::string bytes = transfer::Encode(b);
    // The 292-byte header and three entries of 16 bytes each.
    ASSERT_EQ(bytes.size(), 340u);
    // The window value appears lowest byte first, and the image position is 0 because there is no
    // image. The length is passed to std::string since the literal contains zeros, at which it
    // would otherwise end.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x02\0\0\0\x04\x03\x02\x01\0\0\0\0", 12));
    // Offset 24 is the seventh field, the number of entries; the path starts right behind it at
    // 28.
    EXPECT_EQ(bytes.substr(24, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(bytes.substr(28, b.path.size() + 1), b.path + '\0');
    // The y of -1 is stored in two's complement as four FF bytes.
    EXPECT_EQ(bytes.substr(292, 16), std::string("\x05\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF\x09\0\0\0", 16));
    b.image.assign(1000, 'i');
    bytes = transfer::Encode(b);
    ASSERT_EQ(bytes.size(), 1340u);
    // The position is 4 * 3 entries + 292 / 4 = 12 + 73 = 85 units, and 85 * 4 is byte 340, where
    // the image starts.
    EXPECT_EQ(bytes.substr(8, 8), std::string("\x55\0\0\0\xE8\x03\0\0", 8)); // unit 85, 1000 bytes
    EXPECT_EQ(bytes.substr(340), b.image);
    transfer::Block back;
    ASSERT_TRUE(transfer::Decode(bytes, back));
    EXPECT_EQ(back.path, b.path);
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[0].y, -1);
    EXPECT_EQ(back.image, b.image);
    // Damaged blocks are refused, never read past their end.
    EXPECT_FALSE(transfer::Decode(bytes.substr(0, 300), back));
    std::string lying = bytes;
    // Raises the count from 3 to 127. After the header 1048 bytes remain, room for 65 entries, so
    // the block is refused before the entry list is resized.
    lying[24] = '\x7F';
    EXPECT_FALSE(transfer::Decode(lying, back));
    // 300 bytes do not fit the 264-byte path field.
    b.path.assign(300, 'p');
    EXPECT_TRUE(transfer::Encode(b).empty());
}

TEST_F(Core, CopyAndPasteTwiceThenTheClipboardQuestionAtExit)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    const int a = AddSite(*doc, 0, "A", 3776), b = AddSite(*doc, 0, "B");
    // With no QMimeData passed, the transfer goes to the clipboard, and copies of the entries go
    // into a file in the temporary folder.
    ASSERT_TRUE(doc->PutOnTransfer(0, {a, b}, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(CMarivaneDoc::IsTransferOnClipboard());
    const std::string clip = platform::TempFolder() + "/ObsClipb.obs";
    EXPECT_TRUE(fs::exists(clip));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Two rounds, because a paste from the clipboard must leave the transfer file in place for the
    // next one.
    for (int round = 0; round < 2; ++round) {
        std::vector<int> added;
        ASSERT_TRUE(doc->InsertFromTransfer(1, -1, true, data, true, added));
        ASSERT_EQ(added.size(), 2u);
        // Height, address and notes are checked besides the name, so the copy is known to carry
        // the full record.
        EXPECT_EQ(doc->GetItem(added[0])->m_Data.m_Position.m_iLandHeight, 3776);
        EXPECT_EQ(doc->GetItem(added[0])->m_Data.m_strUrl, "http://example.org/A");
        EXPECT_EQ(doc->GetItem(added[0])->m_Data.m_Notes[0], 7);
    }
    EXPECT_EQ(Names(*doc, 1), (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_TRUE(fs::exists(clip));

    // At exit: No keeps the clipboard file for other programs.
    prompt_.answers = {Answer::No, Answer::No, Answer::No};
    EXPECT_TRUE(app->OnCloseMainWindow());
    EXPECT_EQ(prompt_.messages.back().text, platform::LoadString(IDS_CLIPBOARD_AT_EXIT));
    EXPECT_TRUE(fs::exists(clip));
    EXPECT_TRUE(CMarivaneDoc::IsTransferOnClipboard());
    // Yes empties the clipboard and deletes the file.
    prompt_.answers = {Answer::Yes};
    app->OnCloseMainWindow();
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_FALSE(CMarivaneDoc::IsTransferOnClipboard());
}

TEST_F(Core, TheExitQuestionAboutSavingHasCancelWhichKeepsEverythingOpen)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    AddSite(*doc, 0, "Kept");
    AddSite(*doc, 1, "AlsoKept");
    // Counted from here, so that messages from the start do not disturb the indices below.
    const size_t before = prompt_.messages.size();
    // Cancel on the second file: neither is saved nor closed.
    prompt_.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(app->OnCloseMainWindow());
    ASSERT_EQ(prompt_.messages.size(), before + 2);
    EXPECT_EQ(prompt_.messages[before].buttons, platform::Buttons::YesNoCancel);
    ASSERT_TRUE(doc->File(0) && doc->File(1));
    EXPECT_TRUE(doc->File(0)->IsModify());
    EXPECT_TRUE(doc->File(1)->IsModify());
    EXPECT_EQ(Names(*doc, 0), std::vector<std::string>{"Kept"});
    // Yes and No: the standard file is saved, the favourites are not.
    prompt_.answers = {Answer::Yes, Answer::No};
    EXPECT_TRUE(app->OnCloseMainWindow());
    // After a close that went through, the document holds no files, so its items cannot be read
    // any more; the result is checked through a new start.
    EXPECT_EQ(doc->File(0), nullptr);
    EXPECT_EQ(doc->File(1), nullptr);
    app->ExitInstance();
    // Ends the first program before another one opens the same files.
    app.reset();
    auto again = Start();
    EXPECT_EQ(Names(*again->Document(), 0), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(Names(*again->Document(), 1).empty());
}

TEST_F(Core, DragTransferTheReceiverDeletesTheFileAndTextTravelsBeside)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    const int folder = doc->AddItem(1, 0, -1, -1);
    AddSite(*doc, folder, "Inner");
    // One point for each item transferred, with a negative value to check that the sign survives.
    const std::vector<QPoint> points = {QPoint(3, -4)};
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QPoint hot(2, 2);
    QMimeData drag;
    // Given a QMimeData, the transfer is written there instead of to the clipboard, and its file
    // has a different name.
    ASSERT_TRUE(doc->PutOnTransfer(CMarivaneDoc::kPointsRelative, {folder}, &points, &drag, &image, &hot));
    EXPECT_EQ(QString::fromUtf8(drag.data(QStringLiteral("text/plain;charset=utf-8"))).toStdString(),
              "新規フォルダ  \r\n");
    QImage back;
    QPoint backHot;
    ASSERT_TRUE(CMarivaneDoc::GetDragImage(&drag, back, backHot));
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(backHot, hot);
    const std::string file = platform::TempFolder() + "/ObsDragD.obs";
    EXPECT_TRUE(fs::exists(file));
    std::vector<int> added;
    std::vector<QPoint> got;
    quint32 flags = 0;
    // The false marks the transfer as a drag. The receiver then deletes the file after reading it,
    // where the clipboard case above keeps it.
    ASSERT_TRUE(doc->InsertFromTransfer(1, -1, true, &drag, false, added, &flags, &got));
    EXPECT_EQ(flags, quint32(CMarivaneDoc::kPointsRelative));
    EXPECT_EQ(got, points);
    EXPECT_FALSE(fs::exists(file));
    // The whole subtree came along.
    EXPECT_EQ(Names(*doc, added[0]), (std::vector<std::string>{"Inner"}));
}

TEST_F(Core, ABlockNamingAFileOutsideThePrivateFolderIsNeverOpenedNorDeleted)
{
    auto app = Start();
    CMarivaneDoc* doc = app->Document();
    const std::string outside = (root_ / "ObsDragD.obs").string();
    // A copy of a real site file under the proper transfer name, so a refusal cannot be due to its
    // content or its name.
    fs::copy_file(doc->Path(0), outside);
    // Three ways to be wrong: the right name in another folder, a path that begins with the
    // temporary folder but leaves it again, and a name in that folder which is no transfer file.
    for (const std::string& path : {outside, platform::TempFolder() + "/../ObsDragD.obs",
                                    platform::TempFolder() + "/other.obs"}) {
        transfer::Block block;
        block.path = path;
        // One entry that names record 0 makes the block well formed, so that the path is what gets
        // it refused.
        block.entries = {{0, 0, 0, 0}};
        QMimeData data;
        data.setData(CMarivaneDoc::kMimeType, QByteArray::fromStdString(transfer::Encode(block)));
        std::vector<int> added;
        EXPECT_FALSE(doc->InsertFromTransfer(1, -1, true, &data, false, added)) << path;
    }
    EXPECT_TRUE(fs::exists(outside));
    // The favourites root still has no child, so nothing was inserted before the refusal.
    EXPECT_EQ(doc->GetItem(1)->m_Ptr.m_iChild, -1);
}
