// The calling protocol, the conversion run and its clean-up, the module's
// class table, and the outline machinery shared by the line formats.
#include "components/converters/ConvartModule.h"
#include "platform/Strings.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartJson.h"
#include "components/converters/FileConvartStellaNav95.h"
#include "components/converters/FileConvartTarvo95.h"
#include "components/converters/FileConvartText.h"
#include "components/converters/FileConvartTheSky32V1.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"
#include "platform/SharedFile.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

// An object that answers only IUnknown.
class PlainObject : public mvcom::IUnknown {
public:
    // Follows the COM rule: the result is null on refusal, and a granted pointer carries a
    // reference that the caller must release.
    mvcom::HRESULT QueryInterface(const char* iid, void** object) override
    {
        *object = nullptr;
        if (!mvcom::IsEqualId(iid, mvcom::IID_IUnknown)) return mvcom::kNoInterface;
        *object = this;
        ++refs;
        return mvcom::kOk;
    }
    uint32_t AddRef() override { return uint32_t(++refs); }
    // Only counts and never deletes, so the object can live on the stack of a test.
    uint32_t Release() override { return uint32_t(--refs); }
    // Starts at 0 rather than 1, so a test that finds 0 again knows that every reference taken was
    // also given back.
    int refs = 0;
};

// A set, because a directory is listed in no fixed order; comparing it whole also shows files that
// nobody expected.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The bytes the text format writes for Site("Tokyo"), which the replacing test spells out again:
// name, empty second name, position line, sixty zeros, blank line. It serves both as import input
// and as the start of an expected export.
const std::string kSiteLines = "Tokyo\r\n\r\nE1394442N353914+0900+004000000\r\n" + std::string(60, '0') + "\r\n\r\n";

} // namespace

// Rows are compared by index, so adding, removing or moving a class means changing this table in
// the same way.
TEST(ConvartModule, ClassTableListsTheConvertersInRegistrationOrder)
{
    struct Row {
        const char* clsid;
        const char* progId;
        unsigned name, filter, capability;
        const char* nameText;
    } rows[] = {
        {"{F9997601-E7D5-11D2-89CE-444553540000}", "MarivaneFileConvart.Tarvo95.1", 103, 102, 1,
         "Tarvo for Windows 95"},
        {"{5426D9E1-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.CSV.1", 111, 112, 3, "CSV 形式(テキスト)"},
        {"{5426D9E3-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.TheSky32V1.1", 105, 106, 3,
         "The Sky for Win32 Version 1.0"},
        {"{5426D9E2-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.StellaNav95.1", 108, 109, 3,
         "Stella Navigator for Windows 95 / Version 5"},
        {"{7062D381-40D6-11D3-9B2B-000000000000}", "MarivaneFileConvart.Text.1", 117, 116, 0, "テキスト形式"},
        {"{6B1D3E52-8F0A-4C77-9E21-5A3C7D4B9F10}", "MarivaneFileConvart.Stellarium.1", 132, 133, 3,
         "Stellarium 観測地リスト"},
        {"{0C6E2A94-3B7D-4F18-A5E9-6D21C84F7B03}", "MarivaneFileConvart.Json.1", 161, 162, 3, "JSON 形式 (Marivane)"},
        {"{9D47F1B8-52C6-4E0A-8B3F-17E5A9C26D84}", "MarivaneFileConvart.KStars.1", 165, 166, 3,
         "KStars 都市データベース"},
    };
    const MarivaneModuleInfo& module = convart::ThisModule();
    // Has to stop the test on a mismatch, because the loop indexes module.classes by the rows
    // counted here.
    ASSERT_EQ(module.classCount, std::size(rows));
    for (unsigned i = 0; i < std::size(rows); ++i) {
        const MarivaneClassEntry& e = module.classes[i];
        SCOPED_TRACE(rows[i].progId);
        EXPECT_STREQ(e.clsid, rows[i].clsid);
        EXPECT_STREQ(e.progId, rows[i].progId);
        // The two program ids may differ only in the version: the one without it plus ".1" must
        // give the other.
        EXPECT_EQ(std::string(e.versionIndependentProgId) + ".1", e.progId);
        // Both counts are asserted before element 0 of each category list is read below.
        ASSERT_EQ(e.implementedCount, 1u);
        ASSERT_EQ(e.requiredCount, 1u);
        EXPECT_STREQ(e.implementedCategories[0], CATID_MarivaneFileConvart);
        EXPECT_STREQ(e.requiredCategories[0], CATID_MarivaneFileConvartNotify);

        mvcom::ComPtr<IMarivaneFileConvart> c;
        // The pointer takes over the reference that create hands out and drops it at the end of
        // the pass, so no converter outlives its row.
        ASSERT_EQ(e.create(nullptr, IID_IMarivaneFileConvart, c.OutVoid()), mvcom::kOk);
        EXPECT_EQ(c->GetNameID(), rows[i].name);
        EXPECT_EQ(c->GetFilterID(), rows[i].filter);
        EXPECT_EQ(c->GetCapability(), rows[i].capability);
        // Names and filters are ids, and they mean something only together with the module
        // returned here; the next lines load them from it.
        EXPECT_EQ(c->GetResourceInstance(), &module);
        EXPECT_EQ(convart::LoadModuleString(c->GetNameID()), rows[i].nameText);
        EXPECT_FALSE(convart::LoadModuleString(c->GetFilterID()).empty());

        PlainObject outer;
        void* aggregated = nullptr;
        // An outer object asks for COM aggregation, which every class must refuse with its own
        // code rather than a general failure.
        EXPECT_EQ(e.create(&outer, mvcom::IID_IUnknown, &aggregated), mvcom::kNoAggregation);
    }
    EXPECT_EQ(convart::LoadModuleString(convart::IDS_PROJNAME), "Marvfcnv");
}

// A missing or differing placeholder would drop an argument in one language only, where it is
// easily overlooked.
TEST(ConvartModuleTexts, EveryTextHasAnEnglishFormWithTheSamePlaceholders)
{
    const MarivaneModuleInfo& module = convart::ThisModule();
    // Without this first load HasTranslation would look into tables that are not there yet.
    convart::LoadModuleString(module.strings[0].id); // registers the tables
    auto placeholders = [](const std::string& text) {
        std::string found;
        // Takes the sign and the character after it and goes on behind both, so "%1 of %%" gives
        // "%1%%". The result keeps the order of appearance: a translation that swaps %1 and %2
        // does not compare equal.
        for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
            found += text.substr(at, 2);
        return found;
    };
    for (unsigned i = 0; i < module.stringCount; ++i) {
        const unsigned id = module.strings[i].id;
        SCOPED_TRACE(id);
        // Stops the test before the language is switched, so a missing text cannot leave the
        // process in English.
        ASSERT_TRUE(platform::HasTranslation(platform::kLanguageEnglish, id, module.name));
        platform::SetLanguage(platform::kLanguageEnglish);
        const std::string english = convart::LoadModuleString(id);
        // The language is shared by the whole process, and other tests expect Japanese names; it
        // is put back before anything is compared.
        platform::SetLanguage(platform::kLanguageJapanese);
        EXPECT_EQ(placeholders(english), placeholders(module.strings[i].text)) << english;
    }
}

TEST(ConvartModule, ObjectsHoldTheModuleUntilReleased)
{
    // Also requires that no earlier test has left a converter alive, since the count belongs to
    // the module and not to this test.
    EXPECT_EQ(convart::CanUnloadNow(), 1);
    {
        auto c = Make<CFileConvartText>();
        EXPECT_EQ(convart::CanUnloadNow(), 0);
    }
    EXPECT_EQ(convart::CanUnloadNow(), 1);
}

// Null and an object that knows only IUnknown both answer 0. The checks at the end show that
// asking leaves no reference behind, neither on the host nor on the refusing object.
TEST_F(ConvartTest, IsSupportedNotifyAsksForTheNotifyInterface)
{
    auto c = Make<CFileConvartStellaNav95>();
    EXPECT_EQ(c->IsSupportedNotify(nullptr), 0);
    PlainObject plain;
    EXPECT_EQ(c->IsSupportedNotify(&plain), 0);
    CFileConvartNotify host(&site, 0);
    EXPECT_NE(c->IsSupportedNotify(&host), 0);
    EXPECT_EQ(host.Outstanding(), 0);
    EXPECT_EQ(plain.refs, 0);
}

TEST_F(ConvartTest, WithoutTheNotifyInterfaceNothingIsTouched)
{
    const std::string out = Path("out.txt");
    // The three converters are tried with an object lacking the interface and with null. The
    // output path is never created beforehand, so its absence at the end proves that no export got
    // as far as making a file.
    for (auto c : {Make<CFileConvartText>(), Make<CFileConvartTheSky32V1>(), Make<CFileConvartStellaNav95>()}) {
        PlainObject plain;
        EXPECT_EQ(c->Export(&plain, out), convart::kFailed);
        EXPECT_EQ(c->Export(nullptr, out), convart::kFailed);
        EXPECT_EQ(c->Import(&plain, out), convart::kFailed);
        EXPECT_EQ(plain.refs, 0);
    }
    EXPECT_FALSE(Exists(out));
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ConvartTest, TarvoExportRefusesAtOnce)
{
    auto tarvo = Make<CFileConvartTarvo95>();
    CFileConvartNotify notify(&site, 0);
    EXPECT_EQ(tarvo->Export(&notify, Path("new.dat")), convart::kFailed);
    // The refusal must come before the host is asked for its target, so that nothing has been
    // started that would need undoing.
    EXPECT_EQ(notify.TargetCalls(), 0);
    EXPECT_EQ(notify.Outstanding(), 0);
    EXPECT_FALSE(Exists(Path("new.dat")));
    EXPECT_EQ(Tree(0).size(), 0u);
}

// Silent means without a prompt: the result code alone tells the caller.
TEST_F(ConvartTest, MissingImportFileAndReadOnlyExportTargetFailSilently)
{
    Add(0, Site("Tokyo"));
    auto c = Make<CFileConvartText>();
    EXPECT_EQ(Import(c.Get(), Path("missing.txt")), convart::kFailed);

    const std::string locked = Path("locked.txt");
    WriteBytes(locked, "@Old\r\n\r\n");
    ::chmod(locked.c_str(), 0444);
    // A rename needs write permission on the folder and not on the file it replaces, so the
    // read-only mode would not stop the exchange by itself; the export has to heed it.
    EXPECT_EQ(Export(c.Get(), locked), convart::kFailed);
    EXPECT_EQ(ReadBytes(locked), "@Old\r\n\r\n");
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(ObsTempFiles().empty());
}

TEST_F(ConvartTest, ExportCreatesTheFileAndLeavesNoTemporaryFile)
{
    Add(0, Site("Tokyo"));
    auto c = Make<CFileConvartText>();
    const std::string out = Path("new.txt");
    ASSERT_EQ(Export(c.Get(), out), convart::kDone);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // so. The folder being exported, record 0, gets no line of its own.
    EXPECT_EQ(ReadBytes(out).rfind("Tokyo\r\n", 0), 0u) << "the root's entries come out at the top";
    EXPECT_TRUE(ObsTempFiles().empty());
    // Nothing but the target is left beside it either.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"new.txt", "run", "sites.obs"}));
}

TEST_F(ConvartTest, ExportReplacesTheFileInOneStepAndKeepsItsMode)
{
    Add(0, Site("Tokyo"));
    const std::string out = Path("list.txt");
    WriteBytes(out, kSiteLines);
    ::chmod(out.c_str(), 0640);
    // Taken before the export, as both the inode number and the mode are compared with the state
    // afterwards.
    struct stat before {};
    ::stat(out.c_str(), &before);
    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Export(c.Get(), out), convart::kDone);
    struct stat after {};
    ::stat(out.c_str(), &after);
    // A changed inode number tells a finished file renamed into place from one rewritten where it
    // stood, which a reader could see half done.
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file took the old one's name";
    // A new file would get its mode from the process's defaults, so the old 0640 must be carried
    // over to it.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(out).rfind(kSiteLines, 0), 0u) << "the earlier content stays in front";
    EXPECT_EQ(Names(dir), (std::set<std::string>{"list.txt", "run", "sites.obs"}));
    EXPECT_TRUE(ObsTempFiles().empty());
}

TEST_F(ConvartTest, CancelOrFailureLeavesTheForeignFileAsItWas)
{
    int folder = Add(0, Folder("F"));
    Add(folder, Site("A"));
    // B comes after F and A in the walk, so the failure strikes when earlier entries have already
    // gone through and there is unfinished output to clear away.
    CLocationData tooHigh = Site("B");
    tooHigh.m_Position.m_iLandHeight = 12000; // wider than the text format's column
    Add(folder, tooHigh);
    auto c = Make<CFileConvartText>();

    struct Case {
        const char* name;
        bool existing;
        bool cancel;
        int result;
    } cases[] = {
        {"new-cancel.txt", false, true, convart::kCancelled},
        {"new-fail.txt", false, false, convart::kFailed},
        {"old-cancel.txt", true, true, convart::kCancelled},
        {"old-fail.txt", true, false, convart::kFailed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = Path(k.name);
        if (k.existing) WriteBytes(out, kSiteLines);
        // A cancelled run starts at the root and is stopped by its callback; a failing run starts
        // at the folder, lets every callback pass and ends at B.
        int record = k.cancel ? 0 : folder;
        EXPECT_EQ(Export(c.Get(), out, record, [&](int, const std::string&) { return !k.cancel; }), k.result);
        // A file that was not there before must not be there afterwards, not even empty.
        EXPECT_EQ(Exists(out), k.existing);
        if (k.existing) {
            EXPECT_EQ(ReadBytes(out), kSiteLines);
        }
        EXPECT_TRUE(ObsTempFiles().empty());
    }
    // Only the failed runs say why; a cancel is the user's own doing.
    ASSERT_EQ(prompt.messages.size(), 2u);
    // The message has to name the site at fault, as the user could not find it in a long list
    // otherwise.
    EXPECT_NE(prompt.messages[0].text.find("B"), std::string::npos);
}

// The callback comes after an entry has been added, so one of the three sites stays. A cancelled
// import stops but does not take back what it has added.
TEST_F(ConvartTest, CancelledImportStopsAfterTheFirstEntry)
{
    WriteBytes(Path("in.txt"), kSiteLines + kSiteLines + kSiteLines);
    int target = NewFolder();
    auto c = Make<CFileConvartText>();
    EXPECT_EQ(Import(c.Get(), Path("in.txt"), target, [](int, const std::string&) { return false; }),
              convart::kCancelled);
    EXPECT_EQ(Tree(target).size(), 1u);
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(ConvartTest, CancelledScanStopsTheExportBeforeTheWalk)
{
    Add(0, Site("Tokyo"));
    const std::string out = Path("list.txt");
    WriteBytes(out, "@A\r\n\r\n@@B\r\n\r\n");
    auto c = Make<CFileConvartText>();
    int calls = 0;
    // Answers false once and true from then on, so a run that ignored the first answer would go on
    // and show up as more than one call. The existing list makes the export scan it before any
    // site is written.
    EXPECT_EQ(Export(c.Get(), out, 0, [&](int, const std::string&) { return ++calls > 1; }), convart::kCancelled);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadBytes(out), "@A\r\n\r\n@@B\r\n\r\n");
}

TEST_F(ConvartTest, ScanReportsTheScanMessageAndClosesOpenFolders)
{
    Add(0, Site("Tokyo"));
    const std::string out = Path("list.txt");
    // Two folders left open, and no line end after the last line.
    WriteBytes(out, "@A\r\nname2\r\n@@B\r\n");
    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Export(c.Get(), out, 0), convart::kDone);
    std::string scan;
    // Progress texts reach the host in Shift-JIS, so the expected one is converted before it is
    // compared.
    platform::Utf8ToCp932("テキスト形式 観測地情報ファイル にエラーがないか調査しています・・・。", scan);
    // Asserted because the checks below index up to 2.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[0].second, scan);
    EXPECT_EQ(progress[2].second, scan);
    const std::string bytes = ReadBytes(out);
    // One end line for B and one for A come before the new entry. Without them Tokyo would be read
    // back as a site inside B.
    EXPECT_EQ(bytes.rfind("@A\r\nname2\r\n@@B\r\n#\r\n#\r\nTokyo\r\n", 0), 0u) << bytes;
}

TEST_F(ConvartTest, OutlineImportKeepsEverythingInsideTheTargetFolder)
{
    // A site before the first folder, a folder that skips two levels, then a
    // folder at the top again.
    std::string file = kSiteLines + "@@@Deep\r\n\r\n" + kSiteLines + "#\r\n" + kSiteLines + "@Top\r\n\r\n" + kSiteLines;
    WriteBytes(Path("in.txt"), file);
    int target = NewFolder();
    // A sibling made after the target: entries that slipped out of the target folder would show up
    // here or in the total count.
    int after = Add(0, Folder("after"));
    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Import(c.Get(), Path("in.txt"), target), convart::kDone);
    std::vector<std::pair<int, std::string>> shape;
    // Depth counts from the target folder. Deep has three @ signs but no folders above it, so it
    // lands at depth 0 and not 2.
    for (const auto& e : Tree(target)) shape.emplace_back(e.depth, e.name1);
    // The end line closes Deep: what follows is back in the target folder.
    std::vector<std::pair<int, std::string>> expected = {
        {0, "Tokyo"}, {0, "Deep"}, {1, "Tokyo"}, {0, "Tokyo"}, {0, "Top"}, {1, "Tokyo"}};
    EXPECT_EQ(shape, expected);
    EXPECT_TRUE(Tree(after).empty());
    // The target and its sibling are the 2; with the six imported entries the whole file holds 8,
    // so nothing was added elsewhere.
    EXPECT_EQ(Tree(0).size(), 2u + expected.size());
}

TEST_F(ConvartTest, OutlineImportNestsDeeperThanTwoHundredFiftyFiveLevels)
{
    std::string file;
    // Level 0 writes one @ and level 299 writes 300, each folder inside the one before. The last
    // folder is at depth 299 and the site at 300, which makes 301 entries and goes past what a
    // one-byte level could hold.
    for (int level = 0; level < 300; ++level) file += std::string(size_t(level + 1), '@') + "L\r\n\r\n";
    file += kSiteLines;
    WriteBytes(Path("deep.txt"), file);
    int target = NewFolder();
    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Import(c.Get(), Path("deep.txt"), target), convart::kDone);
    auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 301u);
    EXPECT_EQ(tree.back().depth, 300);
    EXPECT_EQ(tree.back().name1, "Tokyo");
}

// Goes out and back in: if the export wrote no end for a folder without children, After would
// return inside Empty at depth 2. Exporting a folder other than the root also writes the folder
// itself, hence Top at depth 0.
TEST_F(ConvartTest, EmptyFoldersAreClosedSoTheirSiblingsStayOutside)
{
    int top = Add(0, Folder("Top"));
    Add(top, Folder("Empty"));
    Add(top, Site("After"));
    auto c = Make<CFileConvartStellaNav95>();
    ASSERT_EQ(Export(c.Get(), Path("out.obs"), top), convart::kDone);
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("out.obs"), target), convart::kDone);
    std::vector<std::pair<int, std::string>> shape;
    for (const auto& e : Tree(target)) shape.emplace_back(e.depth, e.name1);
    std::vector<std::pair<int, std::string>> expected = {{0, "Top"}, {1, "Empty"}, {1, "After"}};
    EXPECT_EQ(shape, expected);
}

TEST_F(ConvartTest, SpecialAndOversizedFilesAreRefusedWithAMessage)
{
    Add(0, Site("Tokyo"));
    const std::string fifo = Path("fifo");
    // Opening a pipe for reading can wait forever for a writer, so the kind of file has to be
    // known before it is read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    const std::string huge = Path("huge.txt");
    WriteBytes(huge, kSiteLines);
    // Adds 64 MiB, 67108864 bytes, past the end without filling the disk.
    std::filesystem::resize_file(huge, std::filesystem::file_size(huge) + (64 << 20)); // sparse
    ::symlink("/dev/null", Path("null-link").c_str());
    struct Case {
        const char* path;
        // Only the huge file tells append from replace: appending has to read the old content
        // first, whereas replacing has no need of it.
        bool import, append, replace; // which runs refuse it
    } cases[] = {
        {"folder", true, true, true},
        {"fifo", true, true, true},
        {"/dev/zero", true, true, true},
        {"null-link", true, true, true},
        {"huge.txt", true, true, false},
    };
    auto c = Make<CFileConvartText>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        const std::string path = k.path[0] == '/' ? k.path : Path(k.path);
        prompt.messages.clear();
        // A fresh folder for each path, so its emptiness speaks for this import alone.
        int target = NewFolder();
        EXPECT_EQ(Import(c.Get(), path, target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        EXPECT_EQ(hostMessages.size(), 1u) << "the reason reaches the host";
        // Append has to come first: the replacing run turns huge.txt into a small file, which an
        // append would then accept.
        for (int mode : {convart::kExportAppend, convart::kExportReplace}) {
            exportMode = mode;
            const bool refused = mode == convart::kExportAppend ? k.append : k.replace;
            EXPECT_EQ(Export(c.Get(), path, 0), refused ? convart::kFailed : convart::kDone) << mode;
            if (refused) {
                EXPECT_EQ(hostMessages.size(), 1u);
            }
        }
        exportMode = convart::kExportAppend;
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing is renamed over a special file";
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
    EXPECT_LT(std::filesystem::file_size(huge), 4096u) << "the replacing export wrote the file anew";
    EXPECT_TRUE(ObsTempFiles().empty());
}

// Unlike an append, the result holds nothing of the old list: @Old is gone and Tokyo stands alone.
// The file's mode is still kept.
TEST_F(ConvartTest, ReplacingExportWritesACompleteNewFileOrNothing)
{
    Add(0, Site("Tokyo"));
    const std::string out = Path("list.txt");
    const std::string old = "@Old\r\n\r\n" + kSiteLines;
    WriteBytes(out, old);
    ::chmod(out.c_str(), 0640);
    auto c = Make<CFileConvartText>();
    exportMode = convart::kExportReplace;
    // Cancelled or failed: the old file stays as it was.
    EXPECT_EQ(Export(c.Get(), out, 0, [](int, const std::string&) { return false; }), convart::kCancelled);
    EXPECT_EQ(ReadBytes(out), old);
    ASSERT_EQ(Export(c.Get(), out, 0), convart::kDone);
    EXPECT_EQ(ReadBytes(out), "Tokyo\r\n\r\nE1394442N353914+0900+004000000\r\n" + std::string(60, '0') + "\r\n\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A missing target is made; appending adds to it afterwards.
    const std::string fresh = Path("fresh.loc");
    auto sky = Make<CFileConvartTheSky32V1>();
    ASSERT_EQ(Export(sky.Get(), fresh, 0), convart::kDone);
    ASSERT_EQ(Export(sky.Get(), fresh, 0), convart::kDone);
    // The byte at index 2 stays 1 after two replacing exports and becomes 2 once an entry is
    // appended, so it tells the two modes apart.
    EXPECT_EQ(ReadBytes(fresh)[2], 1) << "replaced, not appended";
    exportMode = convart::kExportAppend;
    ASSERT_EQ(Export(sky.Get(), fresh, 0), convart::kDone);
    EXPECT_EQ(ReadBytes(fresh)[2], 2);
    EXPECT_TRUE(ObsTempFiles().empty());
}

// The site file is the source being read, so writing the export over it would destroy the user's
// data. The link shows that comparing path names is not enough: both names lead to one file.
TEST_F(ConvartTest, ExportRefusesTheSiteFileItself)
{
    Add(0, Site("Tokyo"));
    const std::string self = Path("sites.obs");
    const std::string before = ReadBytes(self);
    ::symlink(self.c_str(), Path("alias.obs").c_str());
    auto c = Make<CFileConvartStellaNav95>();
    // Both modes are tried, as replacing does not depend on the old content and could otherwise
    // pass where appending is stopped.
    for (int mode : {convart::kExportAppend, convart::kExportReplace})
        for (const std::string& path : {self, Path("alias.obs")}) {
            exportMode = mode;
            EXPECT_EQ(Export(c.Get(), path, 0), convart::kFailed) << path << " " << mode;
            EXPECT_EQ(hostMessages.size(), 1u);
        }
    EXPECT_EQ(ReadBytes(self), before);
}

TEST_F(ConvartTest, ExportFailsWhenTheNewFileCannotBeMadeOrWritten)
{
    // The new file beside the target fails at its first, second or third
    // write (the disk is full, an I/O error, a short write), or cannot be made
    // at all (a folder the user may not write; the superuser may, so that case
    // runs only for others). Each time the old list stays as it was, one
    // message says why, and nothing is left beside it.
    Add(0, Site("Tokyo"));
    // A folder of its own, so that the list is its one entry and any leftover raises the count to
    // 2.
    std::filesystem::create_directory(Path("shut"));
    const std::string out = Path("shut/list.txt");
    WriteBytes(out, kSiteLines);
    auto c = Make<CFileConvartText>();
    // Uses expectations that do not end the test, so the lines after each call, which lift the
    // write fault or restore the folder's mode, are still reached.
    const auto check = [&](const std::string& what) {
        hostMessages.clear();
        EXPECT_EQ(Export(c.Get(), out, 0), convart::kFailed) << what;
        EXPECT_EQ(ReadBytes(out), kSiteLines) << what << ": the file is never rewritten in place";
        EXPECT_EQ(hostMessages.size(), 1u) << what;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Path("shut"))) ++entries;
        EXPECT_EQ(entries, 1u) << what << ": something was left beside the list";
    };
    for (const int mode : {convart::kExportAppend, convart::kExportReplace})
        for (const int error : {ENOSPC, EIO, 0}) {
            exportMode = mode;
            // Set just before the run and lifted right after it, since the setting would otherwise
            // reach the writes of later steps.
            platform::FailWriteForTesting(1, error);
            check("mode " + std::to_string(mode) + ", the write fails with errno " + std::to_string(error));
            platform::FailWriteForTesting(0, 0);
        }
    if (::geteuid() != 0) {
        ::chmod(Path("shut").c_str(), 0555);
        // Runs in replacing mode, the last one the loop has set. Mode 0555 still lets the folder
        // be listed and the file read, as the checks need; write permission then comes back so the
        // folder can be cleared away.
        check("the folder is not writable");
        ::chmod(Path("shut").c_str(), 0755);
    }
    // The JSON form hands its text to the file in pieces as it grows.
    const std::string json = Path("shut/sites.json");
    // Complete JSON that differs from what the export would write, so even a successful
    // replacement would be noticed.
    const std::string before = "{\"root\":{\"kind\":\"folder\",\"name1\":\"old\",\"children\":[]}}\n";
    WriteBytes(json, before);
    std::filesystem::remove(out);
    auto j = Make<CFileConvartJson>();
    for (const int error : {ENOSPC, EIO, 0}) {
        hostMessages.clear();
        exportMode = convart::kExportReplace;
        platform::FailWriteForTesting(1, error);
        EXPECT_EQ(Export(j.Get(), json, 0), convart::kFailed) << error;
        platform::FailWriteForTesting(0, 0);
        EXPECT_EQ(ReadBytes(json), before) << error;
        EXPECT_EQ(hostMessages.size(), 1u) << error;
    }
}
