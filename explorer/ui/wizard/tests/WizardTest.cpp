// The import and export wizard on the offscreen platform: an import and an
// export through every format offered, the base entry the new folder goes
// to, a cancel in the middle of a run and files that fail, driven through
// the pages as a user does.
#include "components/converters/ConvartTarvo95File.h"
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/ResourceWizard.h"
#include "explorer/resources/StringTable.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableWizard.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/wizard/FileConvartManager.h"
#include "explorer/ui/wizard/WizardFileConvart.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <memory>

namespace {

using explorertest::Sjis;

// Runs the real application, document and tree view for each test in a private user folder, with a
// scripted prompt recording the message boxes. Tests make a manager, pass a wizard through Drive
// and Finish, then compare the stored site file with what it held before.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they have to outlive this function.
        static int argc = 1;
        static char name[] = "ui_wizard_test";
        static char* argv[] = {name, nullptr};
        // Created by the first test and shared by the later ones; it is not deleted between tests.
        if (!QApplication::instance()) new QApplication(argc, argv);
        // The private user comes before the application starts and is dropped last in TearDown, so
        // the application's whole life falls within it.
        user_ = std::make_unique<explorertest::PrivateUser>("wizard");
        RegisterFrameStrings();
        RegisterWizardStrings();
        ASSERT_TRUE(InstallProgramIdentity());
        app_ = std::make_unique<CMarivaneApp>();
        // An empty function replaces whatever the application would do through this hook.
        app_->m_postExit = [] {};
        ASSERT_TRUE(app_->InitInstance({QStringLiteral("marivane")}));
        doc_ = app_->Document();
        view_ = std::make_unique<CLeftView>(doc_);
        // Installed after the application has started, so a test that counts messages begins with
        // those of its own wizards.
        prompt_ = std::make_unique<platform::ScopedPrompt>(scripted_);
    }
    void TearDown() override
    {
        prompt_.reset();
        view_.reset();
        // TearDown also runs when an ASSERT in SetUp has failed, possibly before the application
        // was made.
        if (app_) {
            app_->OnCloseMainWindow();
            app_->ExitInstance();
        }
        user_.reset();
    }

    std::string Path(const std::string& name) const { return (user_->Root() / name).string(); }

    // Adds a folder or site and returns its document item number. The fields are filled in memory
    // first and UpdateItem then has to accept them. Each site gets the same position and a UTC
    // offset of +9 hours, so the tests tell sites apart by name only.
    int Add(int folder, bool isFolder, const std::string& name, int after = -1)
    {
        const int item = doc_->AddItem(isFolder ? 1 : 0, folder, after, -1);
        EXPECT_GE(item, 0);
        CSiteItem* it = doc_->GetItem(item);
        it->m_Data.m_strName1 = Sjis(name);
        if (!isFolder) it->m_Data.m_Position.Set(1, 139, 32, 17, 1, 35, 40, 23, 58);
        it->m_Data.m_iTimeDifferencePlus = 1;
        it->m_Data.m_iTimeDifferenceH = 9;
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }

    // Standard file: Japan (Mitaka, Nobeyama), Sendai.
    void Fill()
    {
        // Japan has to be added first: AnImportAfterASelectedSiteGoesRightAfterIt counts on its
        // item number being 2.
        const int japan = Add(CMarivaneDoc::kStandardRoot, true, "Japan");
        Add(japan, false, "Mitaka");
        Add(japan, false, "Nobeyama");
        Add(CMarivaneDoc::kStandardRoot, false, "Sendai");
    }

    // The names of the entries directly below a record of the standard file, in order.
    std::vector<std::string> Children(int record)
    {
        // Reads the site file's records, not the document's items, so the answer shows what was
        // really stored. An unreadable parent gives an empty list.
        CLocationFile* file = doc_->File(CLocationFile::typeStandard);
        std::vector<std::string> names;
        CLocationDataPtr p;
        p.m_iRecord = record;
        if (!file->ReadPtr(&p)) return names;
        CLocationData d(CLocationFile::GetNoteSize());
        // ReadStoredData replaces p with the links of the entry just read, which is how the loop
        // moves to the next sibling. The cap of 1000 names ends the loop even if a damaged chain
        // leads back to itself.
        for (int r = p.m_iChild; r >= 0 && names.size() < 1000; r = p.m_iNext) {
            if (!file->ReadStoredData(r, &d, &p)) break;
            names.push_back(platform::Cp932ToUtf8Lossy(d.m_strName1));
        }
        return names;
    }
    // Document items and file records are numbered separately; Children expects a record, and 0 is
    // the root there.
    int RecordOf(int item) { return doc_->GetItem(item)->m_Ptr.m_iRecord; }

    // Loads converters only from the build's plugin folder, so modules installed on the machine
    // cannot change the expected lists. The manager has to outlive the wizards that use it.
    std::unique_ptr<CFileConvartManager> Manager(int import)
    {
        return std::make_unique<CFileConvartManager>(import, doc_, view_.get(), nullptr,
                                                     std::vector<std::string>{MARVFCNV_PLUGIN_DIR});
    }

    // Looks a control up by the object name the pages give it; the result is null if the name or
    // the type does not match.
    template <class T>
    static T* Find(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    // Goes through steps 1-3; false when the wizard did not reach step 4.
    bool Drive(CWizardFileConvart& w, int base, const QString& format, const std::string& path,
               const QString& folder = {})
    {
        // Showing the wizard makes step 1 current; next() needs that.
        w.show();
        Find<QRadioButton>(w.page(0), base == 0   ? "IDC_WIZ_BASE_STANDARD"
                                      : base == 1 ? "IDC_WIZ_BASE_FAVORITE"
                                                  : "IDC_WIZ_BASE_SELECTED")
            ->setChecked(true);
        // For an export this also brings up the backup message, which the scripted prompt records.
        w.next();
        auto* list = Find<QListWidget>(w.page(1), "IDC_WIZ_FORMAT_LIST");
        const auto found = list->findItems(format, Qt::MatchExactly);
        if (found.isEmpty()) return false;
        list->setCurrentItem(found.front());
        w.next();
        // The fields are filled after step 3 has been entered, because entering it writes the
        // proposed folder name and would replace an earlier text.
        Find<QLineEdit>(w.page(2), "IDC_WIZ_FILE_NAME")->setText(QString::fromStdString(path));
        // A null string, the default, keeps the proposed name; an empty but non-null one would
        // clear the field.
        if (!folder.isNull()) Find<QLineEdit>(w.page(2), "IDC_WIZ_FOLDER_NAME")->setText(folder);
        // Runs the checks of step 3. If they refuse, the wizard stays at id 2 and the result is
        // false.
        w.next();
        return w.currentId() == 3;
    }
    // Waits for the run of step 4 to end; returns the step's final text.
    QString Finish(CWizardFileConvart& w)
    {
        auto* last = static_cast<CWizardFileConvartPage4*>(w.page(3));
        // The wait has to process events: the start is queued and the end of the run arrives as a
        // signal. After 30 seconds the test is marked failed, but the text is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return last->IsFinished(); }, 30000));
        return Find<QLabel>(last, "IDC_WIZ_STEP_TEXT")->text();
    }

    // Files in the private temporary folder (the open files' working copies among them).
    int TempFiles() const
    {
        // Tests compare the count before and after a run, since the open files add to it as well.
        // The error code makes a missing folder count as 0 instead of throwing. The rfind test
        // means "begins with OBS".
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(user_->Root() / "run" / "marivane", ec))
            if (e.path().filename().string().rfind("OBS", 0) == 0) ++n;
        return n;
    }

    static QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::unique_ptr<CMarivaneApp> app_;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CLeftView> view_;
    platform::ScriptedPrompt scripted_;
    std::unique_ptr<platform::ScopedPrompt> prompt_;
};

// Builds a file with a single entry: the signature, 14 filler bytes and one record of 80 bytes
// with fields at fixed columns. put overwrites as many bytes as the text has, so the record keeps
// its length: "139" at 50 fills 50 to 52 and leaves the null at 53 before the next field.
std::string Tarvo95File()
{
    std::string r(80, '\0');
    auto put = [&](size_t at, const std::string& text) { r.replace(at, text.size(), text); };
    put(0, "Tokyo");
    put(50, "139");
    put(54, "44");
    put(57, "42");
    put(61, "35");
    put(64, "39");
    put(67, "9");
    put(74, "40");
    return std::string(CConvartTarvo95File::kSignature) + std::string(14, '\x1A') + r;
}

} // namespace

TEST_F(Wizard, EachDirectionListsItsConverters)
{
    auto imports = Manager(1);
    auto exports = Manager(0);
    // The order matters as much as the names, since the index selects the converter. Tarvo is
    // offered for import only, so CSV is index 1 for imports but 0 for exports.
    EXPECT_EQ(imports->GetNames(),
              (QStringList{"Tarvo for Windows 95", "CSV 形式(テキスト)", "The Sky for Win32 Version 1.0",
                           "Stella Navigator for Windows 95 / Version 5", "Stellarium 観測地リスト",
                           "JSON 形式 (Marivane)", "KStars 都市データベース"}));
    EXPECT_EQ(exports->GetNames(),
              (QStringList{"CSV 形式(テキスト)", "The Sky for Win32 Version 1.0",
                           "Stella Navigator for Windows 95 / Version 5", "Stellarium 観測地リスト",
                           "JSON 形式 (Marivane)", "KStars 都市データベース"}));
    EXPECT_EQ(exports->GetFilter(0), "CSV 形式 観測地情報ファイル (*.csv) |*.csv||");
}

TEST_F(Wizard, EveryOfferedFormatExportsAndImportsBack)
{
    Fill();
    auto exports = Manager(0);
    auto imports = Manager(1);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // an import reads it.
    std::ofstream(Path("tarvo.dat"), std::ios::binary) << Tarvo95File();
    struct Run {
        QString format;
        std::string file;
    };
    // Tarvo has no export to produce its file, so its run is entered by hand. The list then also
    // numbers the exported files: the first is "export-1".
    std::vector<Run> runs{{"Tarvo for Windows 95", Path("tarvo.dat")}};
    for (const QString& format : exports->GetNames()) {
        SCOPED_TRACE(format.toStdString());
        const std::string file = Path("export-" + std::to_string(runs.size()));
        CWizardFileConvart w(0, doc_, exports.get());
        ASSERT_TRUE(Drive(w, 0, format, file));
        EXPECT_EQ(w.windowTitle(), "観測地情報ファイルのエクスポート・ウィザード ステップ 4");
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_EXPORT_DONE));
        EXPECT_EQ(Find<QProgressBar>(w.page(3), "IDC_WIZ_PROGRESS")->value(), 100);
        // Closes the wizard because the run is over; during a run the same call would only ask it
        // to stop.
        w.accept();
        EXPECT_FALSE(w.isVisible());
        runs.push_back({format, file});
    }
    // The export's caution came once per run.
    EXPECT_EQ(scripted_.messages.size(), exports->GetNames().size());

    // The imports wait until all exports are done, because each adds a folder to the standard file
    // that a later export would carry along.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.format.toStdString());
        // Taken anew for each format, as the folders of the earlier imports stay in the file.
        const auto before = Children(0);
        CWizardFileConvart w(1, doc_, imports.get());
        ASSERT_TRUE(Drive(w, 0, run.format, run.file, "Imported " + run.format));
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_IMPORT_DONE));
        // A new last folder of the root holds the sites.
        auto after = Children(0);
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back(), ("Imported " + run.format).toStdString());
        const int folder = imports->ImportedFolder();
        ASSERT_GE(folder, 0);
        EXPECT_EQ(doc_->m_iCurrentItem, folder) << "the tree shows the new folder";
        std::vector<std::string> names;
        std::vector<int> pending{RecordOf(folder)};
        // Every site of the export came back (some formats keep no folders).
        std::function<void(int)> walk = [&](int record) {
            // Each level of the recursion has its own links and data, so going into a subfolder
            // does not disturb the loop over its siblings.
            CLocationFile* file = doc_->File(CLocationFile::typeStandard);
            CLocationDataPtr p;
            p.m_iRecord = record;
            file->ReadPtr(&p);
            CLocationData d(CLocationFile::GetNoteSize());
            for (int r = p.m_iChild; r >= 0; r = p.m_iNext) {
                file->ReadStoredData(r, &d, &p);
                const int next = p.m_iNext;
                if (d.IsFolder()) walk(r);
                else names.push_back(d.m_strName1);
                p.m_iNext = next;
            }
        };
        walk(RecordOf(folder));
        // Sorted because a format without folders may bring the sites back in another arrangement;
        // only the set of names is compared.
        std::sort(names.begin(), names.end());
        if (run.format.startsWith("Tarvo"))
            EXPECT_EQ(names, std::vector<std::string>{"Tokyo"});
        else
            EXPECT_EQ(names, (std::vector<std::string>{"Mitaka", "Nobeyama", "Sendai"}));
        w.accept();
    }
}

TEST_F(Wizard, AnImportAfterASelectedSiteGoesRightAfterIt)
{
    Fill();
    const int japan = 2; // the first item added
    view_->SelectItem(japan);
    // The list's selection: the first site of Japan.
    const auto japanChildren = Children(RecordOf(japan));
    ASSERT_EQ(japanChildren, (std::vector<std::string>{"Mitaka", "Nobeyama"}));
    // Sets by hand what a selection in the list would leave in the document. With base 2 the
    // wizard takes m_iCurrentItem, here Mitaka, as the base entry.
    doc_->m_iCurrentFolder = japan;
    doc_->m_iCurrentItem = doc_->ReadFirstChild(japan);
    std::ofstream(Path("in.csv")) << "name1,latitude,longitude\r\nKiso,35.79,137.63\r\n";
    auto imports = Manager(1);
    CWizardFileConvart w(1, doc_, imports.get());
    ASSERT_TRUE(Drive(w, 2, "CSV 形式(テキスト)", Path("in.csv"), "CSV"));
    EXPECT_EQ(Finish(w), Text(IDS_WIZ_IMPORT_DONE));
    // The base is a site, not a folder, so the new folder becomes its next sibling, ahead of
    // Nobeyama, and not its child.
    EXPECT_EQ(Children(RecordOf(japan)), (std::vector<std::string>{"Mitaka", "CSV", "Nobeyama"}));
    EXPECT_EQ(Children(RecordOf(imports->ImportedFolder())), std::vector<std::string>{"Kiso"});
}

TEST_F(Wizard, CancelInTheMiddleLeavesTheSiteFileAsItWas)
{
    Fill();
    {
        // The inner block closes the file before the import opens it.
        std::ofstream csv(Path("big.csv"));
        csv << "name1,latitude,longitude\r\n";
        // The number of rows keeps the run going long enough to be stopped. The latitudes stay
        // between 35.0 and 35.99 (row 7 gives 35.7), so no row is out of range and could fail the
        // import by itself.
        for (int i = 0; i < 50000; ++i) csv << "Site " << i << ",35." << i % 100 << ",139.5\r\n";
    }
    const auto before = Children(0);
    const int tempFiles = TempFiles();
    auto imports = Manager(1);
    CWizardFileConvart w(1, doc_, imports.get());
    ASSERT_TRUE(Drive(w, 0, "CSV 形式(テキスト)", Path("big.csv"), "Big"));
    // Step 4 only queues the start, so the run is not yet going when Drive returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return imports->IsBusy(); }, 10000));
    // The window's cancel asks the run to stop and keeps the wizard open.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    // A stopped run ends like a failed one: same text, no new folder, and the private temporary
    // file gone.
    EXPECT_EQ(Finish(w), Text(IDS_WIZ_IMPORT_FAILED));
    EXPECT_EQ(Children(0), before);
    EXPECT_FALSE(imports->IsBusy());
    EXPECT_EQ(TempFiles(), tempFiles);
    // The same call now closes the wizard, as the run has ended.
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Wizard, NamesShiftJisCannotHoldAreRefusedOrReplacedWhenAsked)
{
    Fill();
    const auto before = Children(0);
    auto imports = Manager(1);
    // The four escaped bytes are the UTF-8 form of a single character, which is why one "?" is
    // expected further down.
    std::ofstream(Path("scope.csv")) << "name1,latitude,longitude\r\nScope \xF0\x9F\x94\xAD,35,139\r\n";
    {
        CWizardFileConvart w(1, doc_, imports.get());
        ASSERT_TRUE(Drive(w, 0, "CSV 形式(テキスト)", Path("scope.csv"), "Scopes"));
        // Without the option one such name fails the whole import, and the root stays unchanged.
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_IMPORT_FAILED));
        EXPECT_EQ(Children(0), before);
    }
    {
        CWizardFileConvart w(1, doc_, imports.get());
        auto* replace = Find<QCheckBox>(w.page(2), "IDC_WIZ_REPLACE_UNKNOWN");
        ASSERT_NE(replace, nullptr);
        // isHidden asks about the box itself; isVisible would be false here in any case, as its
        // page is not on screen yet.
        EXPECT_FALSE(replace->isHidden()); // offered for imports only
        // Can be ticked before the wizard is driven, because entering step 3 leaves this box
        // alone, unlike the zone option.
        replace->setChecked(true);
        ASSERT_TRUE(Drive(w, 0, "CSV 形式(テキスト)", Path("scope.csv"), "Scopes"));
        EXPECT_NE(Finish(w), Text(IDS_WIZ_IMPORT_FAILED));
        const int folder = imports->ImportedFolder();
        ASSERT_GE(folder, 0);
        EXPECT_EQ(Children(RecordOf(folder)), (std::vector<std::string>{"Scope ?"}));
        // The last page counts what came in and repeats what the converter said.
        const QString status = Find<QLabel>(w.page(3), "IDC_WIZ_STATUS")->text();
        // One site and 0 folders: the folder made for the import itself is not counted.
        EXPECT_TRUE(status.startsWith(Text(IDS_WIZ_IMPORT_COUNTS).arg(1).arg(0))) << status.toStdString();
        EXPECT_TRUE(status.contains(Text(IDS_WIZ_IMPORT_NOTES))) << status.toStdString();
    }
}

TEST_F(Wizard, FailingFilesAreReportedAndChangeNothing)
{
    Fill();
    const auto before = Children(0);
    const int tempFiles = TempFiles();
    auto imports = Manager(1);
    {
        // A row the site file cannot hold: the converter names it.
        std::ofstream(Path("bad.csv")) << "name1,latitude,longitude\r\nGood,35,139\r\nBad,95,139\r\n";
        CWizardFileConvart w(1, doc_, imports.get());
        // A latitude of 95 lies beyond the pole. The row is the third line of the file, after the
        // header and the good row, and the message has to name that line. The good row must not be
        // kept either.
        ASSERT_TRUE(Drive(w, 0, "CSV 形式(テキスト)", Path("bad.csv"), "Bad"));
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_IMPORT_FAILED));
        ASSERT_FALSE(scripted_.messages.empty());
        EXPECT_NE(scripted_.messages.back().text.find("3 行目"), std::string::npos);
        EXPECT_EQ(Children(0), before);
    }
    {
        // A file that does not exist keeps the wizard on step 3.
        CWizardFileConvart w(1, doc_, imports.get());
        // False here means the wizard was held back on step 3; no run is started.
        EXPECT_FALSE(Drive(w, 0, "CSV 形式(テキスト)", Path("missing.csv"), "X"));
        EXPECT_EQ(w.currentId(), 2);
        EXPECT_EQ(scripted_.messages.back().text, "指定されたファイルは存在しません。");
    }
    {
        // An export into a folder path fails and leaves no file behind.
        auto exports = Manager(0);
        CWizardFileConvart w(0, doc_, exports.get());
        // The target is an existing folder. Step 3 lets it pass, since it checks existence only
        // for imports, so the failure has to come from the run.
        ASSERT_TRUE(Drive(w, 0, "KStars 都市データベース", user_->Root().string()));
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_EXPORT_FAILED));
    }
    {
        // The open site file itself is never an export's target.
        const std::string standard = doc_->Path(CLocationFile::typeStandard);
        ASSERT_FALSE(standard.empty());
        std::ifstream in(standard, std::ios::binary);
        // The content is read in full before the run, so that the comparison afterwards covers
        // each byte and not just the size.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto exports = Manager(0);
        CWizardFileConvart w(0, doc_, exports.get());
        ASSERT_TRUE(Drive(w, 0, "JSON 形式 (Marivane)", standard));
        EXPECT_EQ(Finish(w), Text(IDS_WIZ_EXPORT_FAILED));
        std::ifstream again(standard, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
    }
    // Covers the four cases above together: no failed run may leave its temporary file behind.
    EXPECT_EQ(TempFiles(), tempFiles);
}

TEST_F(Wizard, StartNeedsAFileAndForAnImportAFolderName)
{
    auto imports = Manager(1);
    auto exports = Manager(0);
    for (int import : {1, 0}) {
        SCOPED_TRACE(import);
        CWizardFileConvart w(import, doc_, import ? imports.get() : exports.get());
        w.show();
        // A focus widget exists only in an active window, so the focus checks below depend on
        // this.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Each step starts in its first field: the base's choice, the format list, the file name.
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QRadioButton*>(QApplication::focusWidget()); }, 2000));
        w.next();
        auto* list = Find<QListWidget>(w.page(1), "IDC_WIZ_FORMAT_LIST");
        // The focus is set from a zero timer after the page change, so it has to be waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 2000));
        EXPECT_FALSE(w.button(QWizard::NextButton)->isEnabled()) << "no format chosen";
        // Row 1 is a different format in each direction; any selected row will do to enable Next.
        list->setCurrentRow(1);
        EXPECT_TRUE(w.button(QWizard::NextButton)->isEnabled());
        w.next();
        EXPECT_EQ(w.buttonText(QWizard::NextButton), "開始");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() == Find<QLineEdit>(w.page(2), "IDC_WIZ_FILE_NAME"); }, 2000));
        auto* folder = Find<QLineEdit>(w.page(2), "IDC_WIZ_FOLDER_NAME");
        if (import) {
            EXPECT_EQ(folder->text(), list->item(1)->text()) << "named after the format";
        }
        // No such file is needed: Next is enabled by the text alone, and existence is checked only
        // when it is pressed.
        Find<QLineEdit>(w.page(2), "IDC_WIZ_FILE_NAME")->setText("x.csv");
        EXPECT_TRUE(w.button(QWizard::NextButton)->isEnabled());
        folder->clear();
        // An empty folder name blocks an import. An export has no such folder, so the hidden field
        // has no say.
        EXPECT_EQ(w.button(QWizard::NextButton)->isEnabled(), !import);
        // Going back has to restore the usual label, which step 3 replaced with the start label.
        w.back();
        EXPECT_NE(w.buttonText(QWizard::NextButton), "開始");
    }
}

TEST_F(Wizard, EveryTextHasItsEnglishForm)
{
    int texts = 0;
    // Numbers without a text are skipped, so gaps in the range do no harm. The count below keeps
    // the test from passing when nothing was found at all.
    for (unsigned id = 7000; id < 7500; ++id)
        if (!platform::LoadString(id).empty()) {
            ++texts;
            EXPECT_TRUE(platform::HasTranslation(platform::kLanguageEnglish, id)) << id;
        }
    EXPECT_GT(texts, 0) << "the wizard's table is not where the test looks";
}

// On every step, in both languages, no two visible controls share an Alt
// letter (the second could never be reached by it).
TEST_F(Wizard, EachStepsAltLettersAreUnique)
{
    for (const auto language : {platform::kLanguageJapanese, platform::kLanguageEnglish}) {
        // Set before the wizard is made, because the pages load their texts in their constructors.
        platform::SetLanguage(language);
        for (int direction : {0, 1}) {
            auto manager = Manager(direction);
            CWizardFileConvart w(direction, doc_, manager.get());
            w.show();
            for (int step = 0; step < 3; ++step) {
                QTest::qWait(20);
                std::map<int, QString> seen;
                for (QWidget* widget : w.findChildren<QWidget*>()) {
                    // Leaves out the pages not shown and the controls hidden for an export, which
                    // may reuse a letter.
                    if (!widget->isVisibleTo(&w)) continue;
                    QString text;
                    // Buttons, including radio buttons and check boxes, answer to their own
                    // letter. A label passes its letter on to its buddy, so a label without one
                    // does not count.
                    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
                    else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) text = label->text();
                    const QKeySequence key = QKeySequence::mnemonic(text);
                    if (key.isEmpty()) continue;
                    // emplace keeps the first holder of a letter: a second one gets fresh as
                    // false, and the iterator gives the first text for the message.
                    const auto [it, fresh] = seen.emplace(key[0].toCombined(), text);
                    EXPECT_TRUE(fresh) << language << " direction " << direction << " step " << step + 1 << ": \""
                                       << text.toStdString() << "\" and \"" << it->second.toStdString() << "\"";
                }
                // Step 2 lets Next through only with a format selected.
                if (step == 1) Find<QListWidget>(w.page(1), "IDC_WIZ_FORMAT_LIST")->setCurrentRow(0);
                // Stops at step 3, since one more Next would start a run.
                if (step < 2) w.next();
            }
        }
    }
    // The other tests compare with Japanese texts, so the language must not stay English.
    platform::SetLanguage(platform::kLanguageJapanese);
}

// Each step shows its own page with something drawn on it, and the last
// step reports the import. MARIVANE_WIZARD_SHOTS=folder also saves a picture
// of each step (to look at).
TEST_F(Wizard, EachStepShowsItsPageAndTheLastOneTheResult)
{
    const char* folder = std::getenv("MARIVANE_WIZARD_SHOTS");
    Fill();
    std::ofstream(Path("in.csv")) << "name1,latitude,longitude\r\nKiso,35.79,137.63\r\n";
    auto imports = Manager(1);
    CWizardFileConvart w(1, doc_, imports.get());
    w.show();
    auto shot = [&](int step) {
        // Gives the page time to be laid out and drawn before it is grabbed.
        QTest::qWait(50);
        EXPECT_EQ(w.currentId(), step - 1);
        const QImage picture = w.grab().toImage();
        // An ASSERT inside the lambda leaves only the lambda; the test itself goes on with the
        // next step.
        ASSERT_FALSE(picture.isNull());
        std::set<QRgb> colours;
        // Samples each seventh pixel in both directions and stops at three different colours; an
        // empty page with a plain background would show fewer.
        for (int y = 0; y < picture.height() && colours.size() < 3; y += 7)
            for (int x = 0; x < picture.width() && colours.size() < 3; x += 7) colours.insert(picture.pixel(x, y));
        EXPECT_GE(colours.size(), 3u) << "step " << step << " draws nothing";
        if (folder) picture.save(QString::fromUtf8(folder) + QStringLiteral("/wizard-step%1.png").arg(step));
    };
    shot(1);
    w.next();
    // Row 1 is the CSV format in the import list, matching the file written above.
    Find<QListWidget>(w.page(1), "IDC_WIZ_FORMAT_LIST")->setCurrentRow(1);
    shot(2);
    w.next();
    Find<QLineEdit>(w.page(2), "IDC_WIZ_FILE_NAME")->setText(QString::fromStdString(Path("in.csv")));
    shot(3);
    w.next();
    // Waits for the end first, so the fourth picture shows the result and not a bar in motion.
    const QString result = Finish(w);
    EXPECT_FALSE(result.isEmpty());
    shot(4);
}
