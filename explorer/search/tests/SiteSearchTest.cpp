// The search walk over two small site files.
#include "explorer/search/SiteSearch.h"

#include "explorer/core/testing/PrivateUser.h"

#include "explorer/resources/StringTable.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using explorertest::Sjis;

// standard: 観測地 / [Mountains / [Fuji 3776 m, Norikura 2702 m], Tokyo 40 m]
// favourites: よく行く観測地 / [Home 10 m (a km or so from Tokyo)]
class Walk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallProgramIdentity());
        const std::string dir = std::string(std::getenv("TEST_TMPDIR")) + "/search-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        for (int type = 0; type < 2; ++type) {
            std::string name = dir + (type ? "/fav.obs" : "/std.obs");
            std::filesystem::remove(name);
            ASSERT_TRUE(files_[type].Open(name, type, CLocationFile::modeEdit) & CLocationFile::resultOpen);
        }
        rec_["root0"] = 0;
        Add(0, "Mountains", 0, true, 0, 0, 0);
        Add(0, "Fuji", rec_["Mountains"], false, 138.7273, 35.3606, 3776);
        Add(0, "Norikura", rec_["Mountains"], false, 137.5531, 36.1064, 2702);
        Add(0, "Tokyo", 0, false, 139.6917, 35.6895, 40);
        Add(1, "Home", 0, false, 139.7000, 35.6950, 10);
    }
    void TearDown() override
    {
        for (auto& f : files_) f.Close(0, 0);
    }
    void Add(int type, const std::string& name, int parent, bool folder, double lon, double lat, int height)
    {
        CLocationData d(CLocationFile::GetNoteSize());
        d.m_iKind = folder ? 1 : 0;
        d.m_strName1 = Sjis(name);
        d.m_Position.Set(lon, lat, height);
        int record = -1;
        ASSERT_TRUE(files_[type].AddRecord(parent, &record, &d, CLocationFile::posLastChild));
        rec_[name] = record;
    }
    SearchPosition At(int type, const std::string& name) { return {type, rec_[name]}; }
    std::string NameAt(const SearchPosition& p)
    {
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr ptr;
        files_[p.file].ReadData(p.record, &d, &ptr);
        return platform::Cp932ToUtf8Lossy(d.m_strName1);
    }
    std::vector<std::string> Cycle(const SearchPosition& from, bool forward, int steps)
    {
        CSiteSearchWalk walk(&files_[0], &files_[1]);
        SearchPosition p = from;
        EXPECT_TRUE(walk.Locate(p));
        std::vector<std::string> names;
        for (int i = 0; i < steps; ++i) {
            EXPECT_TRUE(walk.Step(p, forward));
            names.push_back(NameAt(p));
        }
        return names;
    }
    CSiteSearchWalk::Outcome Find(const SearchPosition& from, const SearchCriteria& c, std::string* name = nullptr,
                                  int* reports = nullptr)
    {
        CSiteSearchWalk walk(&files_[0], &files_[1]);
        SearchPosition found;
        int count = 0;
        const auto outcome = walk.Run(from, c, found, [&](int, const CLocationData&) { return ++count > 0; });
        if (name) *name = outcome == CSiteSearchWalk::kFound ? NameAt(found) : "";
        if (reports) *reports = count;
        return outcome;
    }
    CLocationFile files_[2];
    std::map<std::string, int> rec_;
};

} // namespace

TEST_F(Walk, OneCycleThroughBothFilesInEitherDirection)
{
    EXPECT_EQ(Cycle({0, 0}, true, 7), (std::vector<std::string>{"Mountains", "Fuji", "Norikura", "Tokyo",
                                                                 "よく行く観測地", "Home", "観測地"}));
    // Backward from the standard root: the favourites file's last entry first.
    EXPECT_EQ(Cycle({0, 0}, false, 7), (std::vector<std::string>{"Home", "よく行く観測地", "Tokyo", "Norikura",
                                                                  "Fuji", "Mountains", "観測地"}));
    // From inside a folder, the walk knows the folders above it.
    EXPECT_EQ(Cycle(At(0, "Norikura"), true, 2), (std::vector<std::string>{"Tokyo", "よく行く観測地"}));
    EXPECT_EQ(Cycle(At(1, "Home"), true, 1), (std::vector<std::string>{"観測地"}));
}

TEST_F(Walk, TextComparisons)
{
    struct Case {
        const char* name;
        const char* text;
        bool whole;
        bool match;
    } cases[] = {
        {"FUJI", "fuji", true, true},       {"Fuji", "fuj", true, false},   {"Fuji", "uji", false, true},
        {"Fuji", "UJI", false, false},      {"富士山", "富士山", true, true}, {"富士山", "士", false, true},
        // "ア" is 83 41; a whole-name compare never folds its second byte ("A").
        {"ア", "\x83\x61", true, false},
        // The second byte of "ア" and "B" must not pass as the text "AB".
        {"アB", "AB", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.text);
        const std::string text = c.text[0] == '\x83' ? std::string(c.text) : Sjis(c.text);
        EXPECT_EQ(CSiteSearchWalk::TextMatches(Sjis(c.name), text, c.whole), c.match);
    }
}

TEST_F(Walk, CriteriaAndTheirCombinations)
{
    std::string name;
    SearchCriteria c;
    c.byHeight = true;
    c.height = 2000;
    EXPECT_EQ(Find({0, 0}, c, &name), CSiteSearchWalk::kFound);
    EXPECT_EQ(name, "Fuji");
    // AND with elevation: a folder never matches; OR with its name: it does.
    c.byText = true;
    c.text = Sjis("mountains");
    c.wholeName = true;
    EXPECT_EQ(Find({0, 0}, c, &name), CSiteSearchWalk::kNotFound);
    c.anyCriterion = true;
    EXPECT_EQ(Find({0, 0}, c, &name), CSiteSearchWalk::kFound);
    EXPECT_EQ(name, "Mountains");
    // Backward from Tokyo: Norikura is the first high site.
    c = SearchCriteria{};
    c.byHeight = true;
    c.forward = false;
    EXPECT_EQ(Find(At(0, "Tokyo"), c, &name), CSiteSearchWalk::kFound);
    EXPECT_EQ(name, "Norikura");
}

TEST_F(Walk, DistanceIsRoundedUpToWholeKilometres)
{
    CLocationOnEarth tokyo(139.6917, 35.6895, 0), home(139.7000, 35.6950, 0);
    const int km = CSiteSearchWalk::DistanceKm(tokyo, home);
    SearchCriteria c;
    c.byNear = true;
    std::string name;
    c.nearKm = km; // equal to the rounded distance: met
    EXPECT_EQ(Find(At(0, "Tokyo"), c, &name), CSiteSearchWalk::kFound);
    EXPECT_EQ(name, "Home");
    c.nearKm = km - 1;
    EXPECT_EQ(Find(At(0, "Tokyo"), c, &name), CSiteSearchWalk::kNotFound);
    // From a folder the distance criterion is off, so nothing is on to match.
    c.nearKm = 20000;
    EXPECT_EQ(Find(At(0, "Mountains"), c, &name), CSiteSearchWalk::kNotFound);
}

TEST_F(Walk, NoMatchExaminesEveryOtherEntryOnceAndCancelStops)
{
    SearchCriteria c;
    c.byText = true;
    c.text = Sjis("nothing like it");
    int reports = 0;
    EXPECT_EQ(Find(At(0, "Tokyo"), c, nullptr, &reports), CSiteSearchWalk::kNotFound);
    EXPECT_EQ(reports, 6); // seven entries, the start never tested
    CSiteSearchWalk walk(&files_[0], &files_[1]);
    SearchPosition found;
    int seen = 0;
    EXPECT_EQ(walk.Run({0, 0}, c, found, [&](int, const CLocationData&) { return ++seen < 2; }),
              CSiteSearchWalk::kCancelled);
    EXPECT_EQ(seen, 2);
}
