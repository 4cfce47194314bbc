/*
 * Gives a conversion test its own folder, a scripted prompt and an open site file, then lets it
 * build records, run a converter and read the result back as plain entries. Names go in as UTF-8
 * and are held as CP932, so entries compare the stored bytes and are turned back into UTF-8 just
 * for printing. Import and Export wrap the site file in a notify object and leave its progress
 * calls and messages in members that the next run overwrites. Tree flattens a subtree in a fixed
 * order, so two trees can be compared with ==.
 */
#include "components/converters/tests/ConvartTestSupport.h"

#include "platform/CodePage.h"
#include "platform/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <unistd.h>

// Used by GoogleTest when a comparison fails. Notes count in == but are not printed, so two
// entries that print alike may still differ there.
std::ostream& operator<<(std::ostream& out, const TreeEntry& e)
{
    out << "{depth " << e.depth << (e.kind ? " folder " : " site ") << platform::Cp932ToUtf8Lossy(e.name1) << " / "
        << platform::Cp932ToUtf8Lossy(e.name2);
    if (!e.kind)
        out << ' ' << (e.e ? 'E' : 'W') << e.lonD << ':' << e.lonM << ':' << e.lonS << ' ' << (e.n ? 'N' : 'S')
            << e.latD << ':' << e.latM << ':' << e.latS << ' ' << e.height << "m " << (e.plus ? '+' : '-') << e.hours
            << ':' << e.minutes << " dst " << e.dst << " url " << e.url;
    return out << '}';
}

void ConvartTest::SetUp()
{
    CLocationFileInfo info;
    platform::Utf8ToCp932("観測地", info.m_strRootName);
    platform::Utf8ToCp932("よく行く観測地", info.m_strRootNameFavorite);
    CLocationFile::InitializeConstData(&info);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep parallel runs apart.
    dir = (std::filesystem::temp_directory_path() / ("marivane-convart-" + std::to_string(getpid()) + "-" +
                                                     test->test_suite_name() + "-" + test->name()))
              .string();
    // Process ids are reused, so an earlier run may have left a folder of the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A temporary folder of its own: tests running side by side must not see
    // each other's working copies.
    ::setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    usePrompt = std::make_unique<platform::ScopedPrompt>(prompt);
    std::string name = Path("sites.obs");
    // The result is a set of flags, so the open bit is tested by itself. A failed ASSERT leaves
    // SetUp here, before the baseline below is taken.
    ASSERT_TRUE(site.Open(name, CLocationFile::typeStandard, CLocationFile::modeEdit) & CLocationFile::resultOpen);
    // obsAtStart is still empty during this call, so nothing is filtered out and the full list
    // becomes the baseline. Taken after Open, it also covers files that opening the site file
    // created.
    obsAtStart = ObsTempFiles();
}

void ConvartTest::TearDown()
{
    // Close comes first, while the folder and the scripted prompt are both still in place.
    site.Close(0, 0);
    usePrompt.reset();
    std::error_code ec;
    // A test may have taken away access rights; restoring them lets remove_all succeed. Errors go
    // to ec, so a failed removal does not fail the test.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
}

std::string ConvartTest::ReadBytes(const std::string& path)
{
    // Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void ConvartTest::WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool ConvartTest::Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> ConvartTest::ObsTempFiles()
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(platform::TempFolder(), ec)) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 can match at the start only, which makes it a prefix test.
        if (name.rfind("OBS", 0) == 0 && std::find(obsAtStart.begin(), obsAtStart.end(), name) == obsAtStart.end())
            found.push_back(name);
    }
    return found;
}

// Degrees are signed: a negative longitude is west, a negative latitude south. The offset is +9:00
// with DST code 0 unless the caller changes the returned record.
CLocationData ConvartTest::Site(const std::string& name, double longitude, double latitude, int height)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 0;
    platform::Utf8ToCp932(name, d.m_strName1);
    d.m_Position.Set(longitude, latitude, height);
    d.m_iTimeDifferencePlus = 1;
    d.m_iTimeDifferenceH = 9;
    d.m_iTimeDifferenceM = 0;
    d.m_iDstCode = 0;
    return d;
}

CLocationData ConvartTest::Folder(const std::string& name, const std::string& name2)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 1;
    platform::Utf8ToCp932(name, d.m_strName1);
    platform::Utf8ToCp932(name2, d.m_strName2);
    return d;
}

int ConvartTest::Add(int target, const CLocationData& data, int position)
{
    // AddRecord takes a pointer to non-const data, so it gets a copy and the caller's record stays
    // usable for another Add.
    CLocationData copy = data;
    int record = -1;
    return site.AddRecord(target, &record, &copy, position) ? record : -1;
}

TreeEntry ConvartTest::ToEntry(const CLocationData& d, int depth)
{
    TreeEntry e;
    e.depth = depth;
    e.kind = d.IsFolder() ? 1 : 0;
    e.name1 = d.m_strName1;
    e.name2 = d.m_strName2;
    e.url = d.m_strUrl;
    // Folders keep the defaults of TreeEntry for position, time and notes, so those values cannot
    // make two folders differ.
    if (!e.kind) {
        const CLocationOnEarth& p = d.m_Position;
        e.e = p.m_iLongitudeE;
        e.lonD = int(p.m_uiLongitudeD);
        e.lonM = int(p.m_uiLongitudeM);
        e.lonS = int(p.m_uiLongitudeS);
        e.n = p.m_iLatitudeN;
        e.latD = int(p.m_uiLatitudeD);
        e.latM = int(p.m_uiLatitudeM);
        e.latS = int(p.m_uiLatitudeS);
        e.height = p.m_iLandHeight;
        e.plus = d.m_iTimeDifferencePlus;
        e.hours = d.m_iTimeDifferenceH;
        e.minutes = d.m_iTimeDifferenceM;
        e.dst = d.m_iDstCode;
        e.notes = d.m_Notes;
    }
    return e;
}

std::vector<TreeEntry> ConvartTest::Tree(int record)
{
    std::vector<TreeEntry> out;
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // A stack with the next record to read at each depth, -1 meaning that level is finished. For
    // folder A holding x, followed by B, it goes [A], [B, x], [B, -1], [B], [-1], which yields A
    // at depth 0, x at 1 and B at 0.
    std::vector<int> chain;
    if (!site.ReadRecord(record, &p, &d)) return out;
    if (p.m_iChild != -1) chain.push_back(p.m_iChild);
    while (!chain.empty()) {
        if (chain.back() == -1) {
            chain.pop_back();
            continue;
        }
        if (!site.ReadRecord(chain.back(), &p, &d)) break;
        out.push_back(ToEntry(d, int(chain.size()) - 1));
        // The sibling must be stored before the child is pushed, because back() then refers to the
        // child's level.
        chain.back() = p.m_iNext;
        if (p.m_iChild != -1) chain.push_back(p.m_iChild);
    }
    return out;
}

int ConvartTest::Import(IMarivaneFileConvart* c, const std::string& path, int record,
                        CFileConvartNotify::ProgressFn progressFn)
{
    progress.clear();
    // Each call is recorded before the test's own function may answer false to cancel; without
    // such a function the run goes on.
    CFileConvartNotify notify(&site, record, [&](int percent, const std::string& text) {
        progress.emplace_back(percent, text);
        return progressFn ? progressFn(percent, text) : true;
    });
    notify.SetReplaceUnknown(replaceUnknown);
    int result = c->Import(&notify, path);
    // Copied out here because notify ends with this method.
    hostMessages = notify.Messages();
    EXPECT_EQ(notify.Outstanding(), 0) << "the converter balances the reference it takes";
    return result;
}

int ConvartTest::Export(IMarivaneFileConvart* c, const std::string& path, int record,
                        CFileConvartNotify::ProgressFn progressFn)
{
    progress.clear();
    CFileConvartNotify notify(&site, record, [&](int percent, const std::string& text) {
        progress.emplace_back(percent, text);
        return progressFn ? progressFn(percent, text) : true;
    });
    // The default mode is append, so exporting twice to one path adds to the file unless the test
    // sets exportMode.
    notify.SetExportMode(exportMode);
    int result = c->Export(&notify, path);
    hostMessages = notify.Messages();
    EXPECT_EQ(notify.Outstanding(), 0) << "the converter balances the reference it takes";
    return result;
}

int ConvartTest::NewFolder(const std::string& name) { return Add(0, Folder(name)); }

