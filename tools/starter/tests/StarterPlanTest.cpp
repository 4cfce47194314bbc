/*
 * Checks the path from place records to the starter folder on disk. The name helpers turn UTF-8
 * into Shift-JIS labels and comparison keys. BuildStarterTree takes a StarterInput of regions,
 * cities, locations, extra observatories and two callbacks, and returns continents holding
 * countries, which hold an observatory folder and cities, while it counts its decisions in a
 * StarterReport. The fixture supplies a small input that the tests extend before they build. The
 * remaining tests cover writing the folder and parsing the tab-separated lists.
 */
#include "tools/starter/PlaceText.h"
#include "tools/starter/StarterOutput.h"
#include "tools/starter/StarterPlan.h"

#include "explorer/resources/StringTable.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdlib.h>

namespace {

// Gives the expected label in code page 932, the encoding ToSiteName returns. A failed conversion
// is reported by the EXPECT, but the test runs on with whatever was converted.
std::string Sjis(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCp932(utf8, out)) << utf8;
    return out;
}

TEST(PlaceTextTest, NamesBecomeShiftJisOfAtMostTheLabelLength)
{
    // A name counts as folded when characters were replaced by plain letters, and as cut when it
    // was shortened. Folding can lengthen a name, as the sharp s becomes "ss". Kanji are not
    // folded, because Shift-JIS has them. The last name is 61 bytes and loses just its final
    // letter. Some literals are split in two because a following "B" or "e" would be read as one
    // more digit of the hex escape.
    const struct {
        const char* in;
        std::string out;
        bool folded;
        bool cut;
    } cases[] = {
        {"Paranal Observatory", "Paranal Observatory", false, false},
        {"Landessternwarte Heidelberg-K\xC3\xB6nigstuhl", "Landessternwarte Heidelberg-Konigstuhl", true, false},
        {"Sommers\xE2\x80\x93" "Bausch Observatory", "Sommers-Bausch Observatory", true, false},
        {"Nyr\xC3\xB6l\xC3\xA4n observatorio \xC3\x98resund Stra\xC3\x9F" "e", "Nyrolan observatorio Oresund Strasse", true,
         false},
        {"\xE9\x87\x8E\xE8\xBE\xBA\xE5\xB1\xB1", Sjis("\xE9\x87\x8E\xE8\xBE\xBA\xE5\xB1\xB1"), false, false},
        {"Observatory of a name much longer than sixty bytes, as one is", "Observatory of a name much longer than sixty bytes, as one i", false, true},
    };
    for (const auto& c : cases) {
        const starter::SiteName name = starter::ToSiteName(c.in, 60);
        EXPECT_EQ(name.text, c.out) << c.in;
        EXPECT_EQ(name.folded, c.folded) << c.in;
        EXPECT_EQ(name.cut, c.cut) << c.in;
    }
    // Thirty-one two-byte characters cut to 60 bytes keep thirty whole ones.
    std::string longJapanese;
    for (int i = 0; i < 31; ++i) longJapanese += "\xE5\xB1\xB1";
    // The 31 characters take 62 bytes in Shift-JIS. A plain cut at 61 would leave half of the last
    // one, so the result must step back to 60.
    EXPECT_EQ(starter::ToSiteName(longJapanese, 61).text.size(), 60u);
    // The key drops the part in brackets along with case and accents, so spellings of one place
    // from different sources can meet.
    EXPECT_EQ(starter::FoldedKey("Hino (Tokyo)"), "hino");
    EXPECT_EQ(starter::FoldedKey("Quy Nh\xC6\xA1n"), "quy nhon");
}

// The population defaults to 0, which suits observatories and places of role 'C': these are taken
// without regard to the population limits. A place of role 'N' needs a population at or above the
// limit to appear in the tree.
starter::BaseLocation Base(const char* name, char16_t role, double lat, double lon, int alt, const char* state,
                           const char* region, const char* zone, int population = 0)
{
    starter::BaseLocation b;
    b.name = name;
    b.role = role;
    b.latitude = lat;
    b.longitude = lon;
    b.altitude = alt;
    b.state = state;
    b.region = region;
    b.timeZone = zone;
    b.population = population;
    b.planet = "Earth";
    return b;
}

starter::GeoCity City(const char* name, const char* japanese, const char* state, const char* code,
                      const char* country, const char* countryJapanese, double lat, double lon)
{
    starter::GeoCity c;
    // The key has to come from FoldedKey, as the builder matches place names against folded keys
    // and not against the raw spelling.
    c.key = starter::FoldedKey(name);
    c.japanese = japanese;
    c.state = state;
    c.countryCode = code;
    c.country = country;
    c.countryJapanese = countryJapanese;
    c.latitude = lat;
    c.longitude = lon;
    return c;
}

// Lists name 1 of one level, in tree order and without descending. The nodes hold code page 932,
// so the names are decoded to compare with the UTF-8 literals of the tests.
std::vector<std::string> Names(const std::vector<starter::StarterNode>& nodes)
{
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(platform::Cp932ToUtf8Lossy(n.data.m_strName1));
    return out;
}

// A small world: Hawaii, Japan and Chile, with the traps the real data has.
class StarterPlanTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so a test may add to the input or change it
    // without touching the others.
    void SetUp() override
    {
        // Polynesia lists only Samoa here. Taking Mauna Kea's country from its region would
        // therefore give WS instead of US.
        input.regions = {{"Eastern Asia", {"CN", "JP"}}, {"Northern America", {"US"}}, {"Southern America", {"CL"}},
                         {"Polynesia", {"WS"}}};
        // The cities serve two ends: the nearest one settles a country, and a matching one
        // supplies the Japanese name. An empty Japanese name leaves the place with its Latin name.
        input.cities = {
            City("Hilo", "", "Hawaii", "US", "United States", "\xE3\x82\xA2\xE3\x83\xA1\xE3\x83\xAA\xE3\x82\xAB", 19.72, -155.08),
            City("Apia", "", "Tuamasaga", "WS", "Samoa", "", -13.83, -171.76),
            City("Tokyo", "\xE6\x9D\xB1\xE4\xBA\xAC", "Tokyo", "JP", "Japan", "\xE6\x97\xA5\xE6\x9C\xAC", 35.69, 139.69),
            City("Saku", "\xE4\xBD\x90\xE4\xB9\x85\xE5\xB8\x82", "Nagano", "JP", "Japan", "\xE6\x97\xA5\xE6\x9C\xAC", 36.22, 138.48),
            City("Antofagasta", "", "Antofagasta", "CL", "Chile", "\xE3\x83\x81\xE3\x83\xAA", -23.65, -70.4),
        };
        input.locations = {
            // Hawaii lies in Polynesia, yet its country is that of its nearest city.
            Base("Mauna Kea Observatory", u'O', 19.8244, -155.4733, 4190, "Hawaii", "Polynesia", "Pacific/Honolulu"),
            // Two records of one observatory: the one with an elevation wins.
            Base("Observatorio Paranal", u'O', -24.6272, -70.4042, 0, "", "Southern America", "America/Santiago"),
            Base("Paranal Observatory", u'O', -24.6272, -70.4042, 2635, "Cerro Paranal", "Southern America",
                 "America/Santiago"),
            // A telescope on the same mountain, 300 m away, is a site of its own.
            Base("Next Telescope", u'O', -24.6272, -70.4010, 0, "Cerro Paranal", "Southern America", "America/Santiago"),
            Base("Tokyo", u'C', 35.6895, 139.6917, 44, "Tokyo", "Eastern Asia", "Asia/Tokyo", 8000000),
            Base("Saku", u'N', 36.2167, 138.4833, 684, "Nagano", "Eastern Asia", "Asia/Tokyo", 60000),
            // Too small abroad, though Japan's rule would take it.
            Base("Antofagasta", u'N', -23.65, -70.4, 0, "Antofagasta", "Southern America", "America/Santiago", 60000),
            // An unknown zone leaves the place out.
            Base("Nowhere", u'C', -23.7, -70.3, 10, "Antofagasta", "Southern America", "Mars/Olympus"),
        };
        // The Japanese name given here becomes name 1 of the node, so the tests look for Nobeyama
        // in kanji.
        input.extra = {{"Nobeyama Radio Observatory", "\xE9\x87\x8E\xE8\xBE\xBA\xE5\xB1\xB1", "Nagano", "JP", "Asia/Tokyo",
                        35.94469, 138.47256, 1350}};
        // No record has an elevation of 1360, so finding that number in a node proves it came from
        // this callback.
        input.elevation = [](double, double) { return 1360; };
        // Returning false marks the zone as unknown, which drops the place and counts it in
        // unknownZones.
        input.applyZone = [](const std::string& zone, CLocationData& d) {
            d.m_iDstCode = 0;
            return zone != "Mars/Olympus";
        };
        // With 60000 people Saku passes the limit for Japan, while Antofagasta, of the same size,
        // fails the general one.
        input.minPopulation = 200000;
        input.minPopulationJapan = 50000;
    }
    starter::StarterInput input;
    starter::StarterReport report;
};

TEST_F(StarterPlanTest, ContinentsCountriesAndObservatoryFolders)
{
    input.language = "en";
    const std::vector<starter::StarterNode> tree = starter::BuildStarterTree(input, report);
    // Asia, North America, South America in English order.
    ASSERT_EQ(Names(tree), (std::vector<std::string>{"アジア", "北アメリカ", "南アメリカ"}));
    const starter::StarterNode& japan = tree[0].children.at(0);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(japan.data.m_strName1), "日本");
    EXPECT_EQ(japan.data.m_strName2, "Japan");
    // The observatory folder first, then the cities by English name, in Japanese where the data has it.
    EXPECT_EQ(Names(japan.children), (std::vector<std::string>{"天文台", "佐久市", "東京"}));
    EXPECT_EQ(japan.children[1].data.m_strName2, "Saku");
    EXPECT_EQ(Names(japan.children[0].children), (std::vector<std::string>{"野辺山"}));

    const starter::StarterNode& usa = tree[1].children.at(0);
    EXPECT_EQ(platform::Cp932ToUtf8Lossy(usa.data.m_strName1), "アメリカ");
    // The first child of the country is its observatory folder, and the first child of that is the
    // observatory.
    const CLocationData& maunaKea = usa.children.at(0).children.at(0).data;
    EXPECT_EQ(maunaKea.m_strName1, "Mauna Kea Observatory");
    EXPECT_EQ(maunaKea.m_strName2, "Hawaii");
    // The record's elevation stands though the tiles say otherwise.
    EXPECT_EQ(maunaKea.m_Position.m_iLandHeight, 4190);

    const starter::StarterNode& chile = tree[2].children.at(0);
    // Only the folder is left: Antofagasta is too small and the other place has an unknown zone.
    // The ASSERT guards the index used on the next line.
    ASSERT_EQ(Names(chile.children), (std::vector<std::string>{"天文台"}));
    const auto& chilean = chile.children[0].children;
    ASSERT_EQ(Names(chilean), (std::vector<std::string>{"Next Telescope", "Paranal Observatory"}));
    // An elevation the data lacks comes from the tiles.
    EXPECT_EQ(chilean[0].data.m_Position.m_iLandHeight, 1360);
    const CLocationOnEarth& paranal = chilean[1].data.m_Position;
    EXPECT_EQ(paranal.m_iLandHeight, 2635);
    // The hemisphere is kept apart from the degrees: 0 here means south, and 0 for the longitude
    // means west. The degrees, minutes and seconds are unsigned.
    EXPECT_EQ(paranal.m_iLatitudeN, 0);
    // 24.6272 degrees are 88657.92 seconds, which must round to 88658, that is 24 degrees 37
    // minutes 38 seconds. Cutting off the fraction would give 37 seconds.
    EXPECT_EQ(paranal.m_uiLatitudeD * 3600 + paranal.m_uiLatitudeM * 60 + paranal.m_uiLatitudeS, 88658u);
    EXPECT_EQ(paranal.m_iLongitudeE, 0);

    // Mauna Kea, Paranal, Next Telescope and Nobeyama: the total includes the one from the extra
    // list, which is also counted by itself below.
    EXPECT_EQ(report.observatories, 4);
    EXPECT_EQ(report.extraObservatories, 1);
    EXPECT_EQ(report.duplicateObservatories, 1);
    EXPECT_EQ(report.cities, 2);
    // Only Next Telescope counts. The other Paranal record and Antofagasta lack an elevation too,
    // but neither becomes a node.
    EXPECT_EQ(report.elevationsFromTiles, 1);
    EXPECT_EQ(report.unknownZones, 1);
}

// Continents, countries and places follow the collation of the build's
// language: Japanese by name 1 (kana before kanji, kanji by their reading as
// JIS orders them, Japan first in Asia), English by the English name without
// regard to case.
TEST_F(StarterPlanTest, FoldersAndPlacesFollowTheCollationOfTheLanguage)
{
    const struct {
        const char* english;
        const char* japanese;
        double lat, lon;
    } japan[] = {
        {"Yokohama", "横浜", 35.44, 139.64}, {"Sapporo", "札幌", 43.06, 141.35}, {"Iwaki", "いわき市", 37.05, 140.89},
        {"Saitama", "さいたま市", 35.86, 139.65}, {"Osaka", "大阪", 34.69, 135.50}, {"Niseko", "ニセコ", 42.80, 140.69},
    };
    for (const auto& c : japan) {
        // Each place is added as a city as well, because the Japanese name comes from the city
        // list and not from the location record.
        input.cities.push_back(City(c.english, c.japanese, "", "JP", "Japan", "日本", c.lat, c.lon));
        input.locations.push_back(Base(c.english, u'N', c.lat, c.lon, 10, "", "Eastern Asia", "Asia/Tokyo", 300000));
    }
    input.cities.push_back(City("Beijing", "北京", "Beijing", "CN", "China", "中国", 39.9, 116.4));
    // Beijing has no population here and is still expected, since its role is 'C'.
    input.locations.push_back(Base("Beijing", u'C', 39.9, 116.4, 44, "Beijing", "Eastern Asia", "Asia/Shanghai"));
    input.cities.push_back(City("La Serena", "", "Coquimbo", "CL", "Chile", "チリ", -29.9, -71.25));
    // The small "l" is deliberate: sorted by bytes, "la Serena" would fall behind "Valparaiso".
    input.locations.push_back(Base("la Serena", u'N', -29.9, -71.25, 28, "Coquimbo", "Southern America",
                                   "America/Santiago", 300000));
    input.locations.push_back(Base("Valparaiso", u'N', -33.05, -71.6, 10, "Valparaiso", "Southern America",
                                   "America/Santiago", 300000));
    // The fixture already has Antofagasta with 60000 people, which is too few. This record passes
    // the limit, so the name is expected once.
    input.locations.push_back(Base("Antofagasta", u'N', -23.65, -70.4, 0, "Antofagasta", "Southern America",
                                   "America/Santiago", 300000));

    input.language = "ja";
    std::vector<starter::StarterNode> tree = starter::BuildStarterTree(input, report);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"アジア", "南アメリカ", "北アメリカ"}));
    // By reading, China (chuu) would stand before Japan (nichi), so this order shows the rule that
    // puts Japan first.
    ASSERT_EQ(Names(tree[0].children), (std::vector<std::string>{"日本", "中国"}));
    // Kanji sort by the JIS reading of the character, not by how the place is pronounced. Yokohama
    // goes under "ou" and so precedes Saku, while Osaka goes under "dai" and follows Sapporo. The
    // observatory folder stays in front of them all.
    EXPECT_EQ(Names(tree[0].children[0].children),
              (std::vector<std::string>{"天文台", "いわき市", "さいたま市", "ニセコ", "横浜", "佐久市", "札幌", "大阪",
                                        "東京"}));
    EXPECT_EQ(Names(tree[1].children.at(0).children),
              (std::vector<std::string>{"天文台", "Antofagasta", "la Serena", "Valparaiso"}));

    input.language = "en";
    // The same input is built again with only the language changed, so the differences below come
    // from the collation alone.
    tree = starter::BuildStarterTree(input, report);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"アジア", "北アメリカ", "南アメリカ"}));
    EXPECT_EQ(tree[0].data.m_strName2, "Asia");
    // Japan gets no precedence in English: China comes first by the alphabet.
    ASSERT_EQ(Names(tree[0].children), (std::vector<std::string>{"中国", "日本"}));
    std::vector<std::string> english;
    // Name 2 is compared because it holds the English name that decides this order.
    // "Observatories" leads although "Iwaki" would sort before it, as the folder is placed and not
    // sorted.
    for (const auto& n : tree[0].children[1].children) english.push_back(n.data.m_strName2);
    EXPECT_EQ(english, (std::vector<std::string>{"Observatories", "Iwaki", "Niseko", "Osaka", "Saitama", "Saku",
                                                 "Sapporo", "Tokyo", "Yokohama"}));
    EXPECT_EQ(Names(tree[2].children.at(0).children),
              (std::vector<std::string>{"天文台", "Antofagasta", "la Serena", "Valparaiso"}));
}

// Japanese names where libgeonames has them though the data spells the
// place another way; never a neighbour's name for a place of its own.
TEST_F(StarterPlanTest, JapaneseNamesOfPlacesTheDataSpellsInRomaji)
{
    const struct {
        const char* city;
        const char* japanese;
        double lat, lon;
    } cities[] = {
        {"Gifu City", "岐阜", 35.4229, 136.7604},
        {"Ageo", "上尾市", 35.9714, 139.6138},
        {"Osaka", "大阪", 34.6937, 135.5022},
        {"Nishi-Tokyo-shi", "西東京市", 35.7253, 139.5383},
    };
    for (const auto& c : cities) input.cities.push_back(City(c.city, c.japanese, "", "JP", "Japan", "日本", c.lat, c.lon));
    // Ageoshimo and Osakasayama both begin with the name of a listed city, so the spelling cannot
    // tell them apart. The distance does: 2 km is near enough to take the city's Japanese name, 21
    // km is not.
    const struct {
        const char* name;
        double lat, lon;
        const char* want;
    } places[] = {
        {"Gifu-shi", 35.4233, 136.7606, "岐阜"},     // the same name without its ending
        {"Ageoshimo", 35.9775, 139.5933, "上尾市"},  // a quarter of the city, 2 km away
        {"Nishitokyo", 35.7256, 139.5383, "西東京市"}, // the same name without its hyphens
        {"Osakasayama", 34.5036, 135.5558, "Osakasayama"}, // a city of its own, 21 km from Osaka
    };
    // A population of 100000 is above the limit for Japan but below the general one, so these
    // places rely on the Japanese rule.
    for (const auto& p : places)
        input.locations.push_back(Base(p.name, u'N', p.lat, p.lon, 10, "", "Eastern Asia", "Asia/Tokyo", 100000));
    const std::vector<starter::StarterNode> tree = starter::BuildStarterTree(input, report);
    const auto& japan = tree.at(0).children.at(0).children;
    for (const auto& p : places) {
        // Searches by name 1 rather than by position, so the test does not depend on the sort
        // order.
        const auto found = std::find_if(japan.begin(), japan.end(),
                                        [&](const auto& n) { return platform::Cp932ToUtf8Lossy(n.data.m_strName1) == p.want; });
        ASSERT_NE(found, japan.end()) << p.name;
        // A place that received a Japanese name must keep its own spelling as name 2, not that of
        // the city it was matched with: "Gifu-shi" and not "Gifu City".
        if (std::string(p.want) != p.name) {
            EXPECT_EQ(found->data.m_strName2, p.name);
        }
    }
    EXPECT_TRUE(starter::HasJapaneseScript("上尾市"));
    // Half-width katakana count as Japanese script, but a Latin letter with a macron, as in the
    // last check, does not.
    EXPECT_TRUE(starter::HasJapaneseScript("ｱｹﾞｵ"));
    EXPECT_FALSE(starter::HasJapaneseScript("Toyama-shi"));
    EXPECT_FALSE(starter::HasJapaneseScript("K\xC5\x8D" "chi-shi"));
}

// The builder writes its two files without following a link planted in its
// output folder, and never over anything there.
TEST(StarterOutputTest, WritesNothingThroughALinkInTheOutputFolder)
{
    ASSERT_TRUE(InstallProgramIdentity());
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array. Each run gets
    // a directory of its own.
    char pattern[] = "/tmp/starter-out-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string out = dir + "/out";
    std::filesystem::create_directories(out);
    std::vector<starter::StarterNode> tree(1);
    tree[0].data.m_iKind = 1;
    tree[0].data.m_strName1 = "Asia";

    for (const char* planted : {"Standard.obs", "SOURCES.txt"}) {
        // The target lies beside the output folder, not in it, and does not exist. A writer that
        // followed the link would create it, which the exists check below would notice.
        const std::string victim = dir + "/victim-" + planted;
        std::filesystem::create_symlink(victim, out + "/" + planted);
        std::string error;
        // With SOURCES.txt planted, the refusal must not leave a finished Standard.obs behind
        // either, hence the count of one entry below.
        EXPECT_FALSE(starter::WriteStarterFolder(out, tree, "sources\n", error)) << planted;
        EXPECT_NE(error.find("already exists"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(victim)) << planted << " was followed";
        // Nothing new is left in the folder: only the planted link.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1)
            << planted;
        // Removes the link itself and not its target, so the next round meets only its own planted
        // name.
        std::filesystem::remove(out + "/" + planted);
    }
    std::string error;
    ASSERT_TRUE(starter::WriteStarterFolder(out, tree, "sources\n", error)) << error;
    // symlink_status does not follow links, so this holds only if the entry itself is a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out + "/Standard.obs")));
    EXPECT_EQ(std::filesystem::file_size(out + "/SOURCES.txt"), 8u);
    // Exactly two entries also means that no temporary file remains after a successful write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 2);
    // A second run replaces nothing.
    EXPECT_FALSE(starter::WriteStarterFolder(out, tree, "other\n", error));
    // The second text has 6 bytes, so a size of 8 shows that the first one is still there.
    EXPECT_EQ(std::filesystem::file_size(out + "/SOURCES.txt"), 8u);
    std::filesystem::remove_all(dir);
}

TEST_F(StarterPlanTest, AnObservatoryOfTheProgramsListThatTheDataHasIsTakenOnce)
{
    // This entry lies about 45 m from the data's Paranal and has a shorter name, yet must count as
    // the same observatory. The extra count stays at 1 for Nobeyama, and the duplicates rise to 2
    // with the pair already in the data.
    input.extra.push_back({"Paranal", "", "", "CL", "America/Santiago", -24.6275, -70.4045, 2600});
    starter::BuildStarterTree(input, report);
    EXPECT_EQ(report.extraObservatories, 1);
    EXPECT_EQ(report.duplicateObservatories, 2);
}

TEST(StarterListsTest, MalformedLinesAreNamed)
{
    std::vector<starter::ExtraObservatory> extra;
    std::string error;
    // In the text the zone is the last of eight fields, whereas the struct has it before the
    // coordinates.
    EXPECT_TRUE(starter::ParseExtraObservatories("# comment\nA\tB\tC\tJP\t35.5\t138.25\t1350\tAsia/Tokyo\n", extra, error));
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].altitude, 1350);
    // In turn: a latitude beyond 90, an elevation that is not a whole number, a missing zone, a
    // country code of three letters and an empty name.
    for (const char* bad : {"A\tB\tC\tJP\t95\t138\t1\tAsia/Tokyo", "A\tB\tC\tJP\t35\t138\t1.5\tAsia/Tokyo",
                            "A\tB\tC\tJP\t35\t138\t1", "A\tB\tC\tJPN\t35\t138\t1\tAsia/Tokyo",
                            "\tB\tC\tJP\t35\t138\t1\tAsia/Tokyo"}) {
        error.clear();
        EXPECT_FALSE(starter::ParseExtraObservatories(std::string("#\n") + bad, extra, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    std::vector<starter::GeoRegion> regions;
    // The row for the Moon is left out. Antarctica has no fourth column at all, which is accepted
    // and gives an empty country list.
    EXPECT_TRUE(starter::ParseRegions("# x\n13\tEarth\tEastern Asia\tCN,JP\n301\tMoon\tMare\t\n10\tEarth\tAntarctica\n",
                                      regions, error));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].countries, (std::vector<std::string>{"CN", "JP"}));
    EXPECT_TRUE(regions[1].countries.empty());
}

} // namespace
