/*
 * Checks the Stellarium location list: import into country folders, export with a time zone chosen
 * from each site's clock, the zone choice by itself, and the refusal of bad lines. The fixture
 * points the program at the test data folder first, since zones and daylight saving codes are
 * matched through the rules kept there. Import turns a zone name into a time difference and a
 * code; ZoneFor goes the other way, and the export test joins both by reading its own file back.
 * Faulty lines are reported through the prompt, skipped locations off the Earth through the host
 * messages.
 */
#include "components/converters/ConvartStellariumFile.h"
#include "components/converters/FileConvartStellarium.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"

#include <cstdlib>

namespace {

// The rules file built beside the program.
class StellariumTest : public ConvartTest {
protected:
    // The variable is set before the base class prepares the host and before a converter exists,
    // so nothing can look up the rules in another folder first. The last argument overwrites a
    // value already in the environment.
    void SetUp() override
    {
        ::setenv("MARIVANE_DATA_DIR", MARIVANE_TEST_DATA_DIR, 1);
        ConvartTest::SetUp();
    }
};

// Sets just the clock of a site, since the zone cases differ in nothing else.
CLocationData ZoneSite(int plus, int hours, int minutes, int code)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_iTimeDifferencePlus = plus;
    d.m_iTimeDifferenceH = hours;
    d.m_iTimeDifferenceM = minutes;
    d.m_iDstCode = code;
    return d;
}

// Written from the format's description: tab-separated name, region, country,
// role, population, latitude, longitude, altitude, light pollution, zone,
// planet, landscape.
const std::string kLocations = "# Stellarium user locations\n"
                               "#\n"
                               "Mitaka\tTokyo\tJapan\tO\t0\t35.6731N\t139.5381E\t58\t6\tAsia/Tokyo\tEarth\t\n"
                               "Olympus Mons\t\t\tX\t0\t18.65N\t226.2E\t21229\t\t\tMars\t\n"
                               "Berlin\tBerlin\tGermany\tB\t3500\t52.5200N\t13.4050E\t34\t8\tEurope/Berlin\tEarth\tguereins\r\n"
                               "\n"
                               "Sendai\tMiyagi\tJapan\tC\t1000\t38.2682N\t140.8694E\t50\t5\tAsia/Tokyo\tEarth\t\n"
                               "Kitt Peak\tArizona\tUnited States\tO\t0\t31.9583N\t111.5967W\t2096\t2\tAmerica/Phoenix\tEarth\t\n"
                               "Yerkes\tWisconsin\tUnited States\tO\t0\t42.5703N\t88.5564W\t334\t5\tAmerica/Chicago\tEarth\t\n"
                               "Tycho\t\t\tX\t0\t43.31S\t11.36W\t0\t\t\tMoon\t\n";

} // namespace

// Folders appear in the order their country is first met, and a later line joins the folder
// already made: Sendai goes under Japan although Berlin stands between them in the file. Olympus
// Mons has an altitude of 21229, more than a site may have, so the planet has to be checked before
// the values are judged.
TEST_F(StellariumTest, ImportBuildsCountryFoldersAndReadsTheZones)
{
    WriteBytes(Path("user_locations.txt"), kLocations);
    auto c = Make<CFileConvartStellarium>();
    ASSERT_EQ(Import(c.Get(), Path("user_locations.txt")), convart::kDone) << ::testing::PrintToString(hostMessages);
    const auto tree = Tree(0);
    ASSERT_EQ(tree.size(), 8u);
    struct Row {
        int depth, kind;
        const char* name1;
        const char* name2;
        int plus, hours, dst;
    } rows[] = {
        {0, 1, "Japan", "", 1, 0, 0},          {1, 0, "Mitaka", "Tokyo", 1, 9, 0},
        {1, 0, "Sendai", "Miyagi", 1, 9, 0},   {0, 1, "Germany", "", 1, 0, 0},
        {1, 0, "Berlin", "Berlin", 1, 1, 15},  {0, 1, "United States", "", 1, 0, 0},
        {1, 0, "Kitt Peak", "Arizona", 0, 7, 0}, {1, 0, "Yerkes", "Wisconsin", 0, 6, 26},
    };
    for (size_t i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(rows[i].name1);
        EXPECT_EQ(tree[i].depth, rows[i].depth);
        EXPECT_EQ(tree[i].kind, rows[i].kind);
        EXPECT_EQ(tree[i].name1, rows[i].name1);
        EXPECT_EQ(tree[i].name2, rows[i].name2);
        // A folder has no clock of its own, so its row's time columns are not compared.
        if (rows[i].kind) continue;
        EXPECT_EQ(std::tuple(tree[i].plus, tree[i].hours, tree[i].minutes, tree[i].dst),
                  std::tuple(rows[i].plus, rows[i].hours, 0, rows[i].dst));
    }
    // 35.6731 degrees is 35° 40.386', or 40' 23"; 139.5381 is 139° 32.286', or 32' 17". Fractions
    // of a second are dropped.
    EXPECT_EQ(std::tuple(tree[1].latD, tree[1].latM, tree[1].latS, tree[1].lonD, tree[1].lonM, tree[1].lonS,
                         tree[1].height),
              std::tuple(35, 40, 23, 139, 32, 17, 58));
    // Kitt Peak is given as 111.5967W, so its east flag must be clear.
    EXPECT_EQ(tree[6].e, 0);
    // The two locations off the Earth are counted, not imported.
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find(" 2 件"), std::string::npos) << hostMessages[0];
}

// The four sites lead to four kinds of zone: whole hours without a code, a daylight saving code in
// Europe, a half-hour difference, and a code south of the equator. Two lie in folders and two at
// the top, so both filled and empty country columns are written and read back.
TEST_F(StellariumTest, ExportWritesOneLineASiteAndReadsBack)
{
    const int japan = Add(0, Folder("日本"));
    CLocationData mitaka = Site("三鷹");
    mitaka.m_Position.Set(1, 139, 32, 17, 1, 35, 40, 23, 58);
    platform::Utf8ToCp932("Tokyo", mitaka.m_strName2);
    Add(japan, mitaka);
    const int de = Add(0, Folder("Germany"));
    CLocationData berlin = Site("Berlin", 13.405, 52.52, 34);
    berlin.m_iTimeDifferenceH = 1;
    berlin.m_iDstCode = 15;
    Add(de, berlin);
    CLocationData india = Site("Kavalur", 78.8266, 12.5766, 725);
    india.m_iTimeDifferenceH = 5;
    india.m_iTimeDifferenceM = 30;
    Add(0, india);
    CLocationData chile = Site("La Silla", -70.7346, -29.2563, 2400);
    chile.m_iTimeDifferencePlus = 0;
    chile.m_iTimeDifferenceH = 4;
    chile.m_iDstCode = 23;
    Add(0, chile);
    const auto before = Tree(0);

    auto c = Make<CFileConvartStellarium>();
    ASSERT_EQ(Export(c.Get(), Path("out.txt")), convart::kDone);
    const std::string text = ReadBytes(Path("out.txt"));
    // The folder name becomes the country. Role, population and light pollution are not kept in a
    // site, so X, 0 and -1 are written for them. Etc zone names carry the opposite sign: nine
    // hours ahead of UTC is Etc/GMT-9.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "三鷹\tTokyo\t日本\tX\t0\t35.6731N\t139.5381E\t58\t-1\tEtc/GMT-9\tEarth\t\n")
        << "no code and +09:00: the Etc zone unless the table names one";
    // Only the region is checked, because several European zones share the same clock and any of
    // them reads back alike.
    EXPECT_NE(text.find("\tEurope/"), std::string::npos) << text;
    EXPECT_NE(text.find("\tAsia/Kolkata\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tAmerica/Santiago\t"), std::string::npos) << text;

    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("out.txt"), target), convart::kDone) << text;
    auto after = Tree(target);
    // Sites at the top come back at the top; the countries are folders again.
    ASSERT_EQ(after.size(), before.size()) << text;
    for (size_t i = 0; i < after.size(); ++i) {
        // The format has no column for notes, so they are left out of the comparison. Positions
        // must match exactly: four decimals of a degree are steps of 0.36", fine enough to bring
        // back whole seconds.
        after[i].notes = before[i].notes;
        EXPECT_EQ(after[i], before[i]);
    }
}

// Without a code, whole hours map to an Etc zone with the sign turned round, and 5 h 45 min needs
// a named zone because Etc zones have whole hours only. The code matters too: five hours behind
// UTC gives Etc/GMT+5 with code 0 but America/Toronto with code 24. Differences that no zone has,
// such as +14:30 or -13:00, give an empty string.
TEST_F(StellariumTest, ZonesForTheSitesClock)
{
    struct Case {
        CLocationData data;
        const char* zone; // "" when none fits
    } cases[] = {
        {ZoneSite(1, 9, 0, 0), "Etc/GMT-9"},       {ZoneSite(0, 5, 0, 0), "Etc/GMT+5"},
        {ZoneSite(1, 0, 0, 0), "Etc/GMT"},         {ZoneSite(1, 5, 45, 0), "Asia/Kathmandu"},
        {ZoneSite(0, 5, 0, 24), "America/Toronto"}, {ZoneSite(1, 9, 0, 2), "Etc/GMT-10"},
        {ZoneSite(1, 1, 0, 9), "Etc/GMT-1"},       {ZoneSite(1, 14, 30, 0), ""},
        {ZoneSite(0, 13, 0, 0), ""},
    };
    CConvartStellariumFile run;
    for (const auto& k : cases) EXPECT_EQ(run.ZoneFor(k.data), k.zone) << k.data.m_iTimeDifferenceH;
}

// Each case breaks one thing: a value out of range, an unknown hemisphere letter, an unknown zone,
// a zone written as a file path, missing columns, a character that code page 932 lacks, or a
// country name of 61 bytes.
TEST_F(StellariumTest, BadLinesAreNamedAndNothingIsAdded)
{
    const std::string good = "Good\t\tJapan\tX\t0\t35.0N\t139.0E\t0\t-1\tAsia/Tokyo\tEarth\t\n";
    const std::string cases[] = {
        "Bad\t\tJapan\tX\t0\t95.0N\t139.0E\t0\t-1\tAsia/Tokyo\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\t139.0Q\t0\t-1\tAsia/Tokyo\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\t139.0E\t12000\t-1\tAsia/Tokyo\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\t139.0E\t0\t-1\tMars/Olympus\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\t139.0E\t0\t-1\t/dev/zero\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\t139.0E\t0\t-1\t../../../etc/passwd\tEarth\t\n",
        "Bad\t\tJapan\tX\t0\t35.0N\n",
        "\xF0\x9F\x94\xAD\t\tJapan\tX\t0\t35.0N\t139.0E\t0\t-1\tAsia/Tokyo\tEarth\t\n",
        "Bad\t\t" + std::string(61, 'c') + "\tX\t0\t35.0N\t139.0E\t0\t-1\tAsia/Tokyo\tEarth\t\n",
    };
    auto c = Make<CFileConvartStellarium>();
    const int target = NewFolder();
    for (const auto& bad : cases) {
        WriteBytes(Path("bad.txt"), "# comment\n" + good + bad + good);
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("bad.txt"), target), convart::kFailed) << bad;
        EXPECT_TRUE(Tree(target).empty()) << bad;
        ASSERT_EQ(prompt.messages.size(), 1u) << bad;
        EXPECT_NE(prompt.messages[0].text.find("3 行目"), std::string::npos) << prompt.messages[0].text;
    }
    WriteBytes(Path("none.txt"), "# only a comment\n\n");
    // A file without a single location is a failure, not an empty success.
    EXPECT_EQ(Import(c.Get(), Path("none.txt"), target), convart::kFailed);
}
