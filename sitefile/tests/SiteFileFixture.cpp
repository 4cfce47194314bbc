/*
 * Gives each test a private folder, a scripted prompt and English messages, and undoes this
 * afterwards. The static helpers wrap the library's calls so that a test can state a tree in a few
 * lines: Site and Folder make the data, Add stores it, and Links, Name and Children read it back.
 * OpenNew has to run before them on a file object.
 */
#include "sitefile/tests/SiteFileFixture.h"

#include "platform/Strings.h"

#include "explorer/resources/StringTable.h"
#include "platform/CodePage.h"

#include <filesystem>
#include <fstream>
#include <sstream>

void SiteFileTest::SetUp()
{
    ASSERT_TRUE(InstallProgramIdentity());
    // The library's reasons are checked in their English form.
    platform::SetLanguage(platform::kLanguageEnglish);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test programs that run side by side out of each
    // other's folders.
    dir = (std::filesystem::temp_directory_path() /
           ("marivane-test-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
              .string();
    // Leftovers of an earlier run with the same process id would make OpenNew find an existing
    // file.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    usePrompt = std::make_unique<platform::ScopedPrompt>(prompt);
}

void SiteFileTest::TearDown()
{
    usePrompt.reset();
    platform::SetLanguage(platform::kLanguageJapanese);
    // Entries can be removed only from a folder its owner may write to, so the rights are restored
    // first in case a test took them away.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

std::string SiteFileTest::ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void SiteFileTest::WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool SiteFileTest::Exists(const std::string& path) { return std::filesystem::exists(path); }

CLocationData SiteFileTest::Site(const std::string& name, const std::string& url)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 0;
    platform::Utf8ToCp932(name, d.m_strName1);
    d.m_strName2 = "n2";
    d.m_Position.Set(139.75, 35.5, 40);
    d.m_iTimeDifferencePlus = 1;
    d.m_iTimeDifferenceH = 9;
    d.m_iTimeDifferenceM = 0;
    d.m_iDstCode = 0;
    d.m_strUrl = url;
    // The notes run 1, 2, 3 and so on, so a shifted or lost byte shows up in a comparison.
    for (size_t i = 0; i < d.m_Notes.size(); ++i) d.m_Notes[i] = uint8_t(i + 1);
    return d;
}

CLocationData SiteFileTest::Folder(const std::string& name)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iKind = 1;
    platform::Utf8ToCp932(name, d.m_strName1);
    return d;
}

int SiteFileTest::Add(CLocationFile& file, int target, const CLocationData& data, int position)
{
    // AddRecord takes a pointer to non-const data, so it works on a copy of the caller's.
    CLocationData copy = data;
    int record = -1;
    return file.AddRecord(target, &record, &copy, position) ? record : -1;
}

std::string SiteFileTest::Name(CLocationFile& file, int record)
{
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // The marker appears in the list from Children, so a failed read shows as a wrong name.
    if (!file.ReadRecord(record, &p, &d)) return "<unreadable>";
    return platform::Cp932ToUtf8Lossy(d.m_strName1);
}

CLocationDataPtr SiteFileTest::Links(CLocationFile& file, int record)
{
    CLocationDataPtr p;
    // ReadPtr learns from m_iRecord which record to read.
    p.m_iRecord = record;
    file.ReadPtr(&p);
    return p;
}

std::vector<std::string> SiteFileTest::Children(CLocationFile& file, int folder)
{
    std::vector<std::string> names;
    int r = Links(file, folder).m_iChild;
    // The limit ends the walk if damaged links form a ring.
    for (int guard = 0; r != -1 && guard < 10000; ++guard) {
        names.push_back(Name(file, r));
        r = Links(file, r).m_iNext;
    }
    return names;
}

void SiteFileTest::OpenNew(CLocationFile& file, const std::string& name, int type)
{
    std::string path = Path(name);
    // The tests expect 0x0001 when they open an existing file, so this also checks that the file
    // was not there before.
    ASSERT_EQ(file.Open(path, type, CLocationFile::modeEdit), 0x0109);
}
