/*
 * Checks CSV conversion from the text layer up: splitting and quoting fields, parsing and
 * formatting angles and UTC offsets, then whole exports and imports against a real site file. The
 * first tests call the helpers directly; the fixture tests go through CFileConvartCSV and compare
 * either exact file bytes or the tree read back. Round trips take the tree and export it before
 * the target folder is made, so that folder is in neither. Refused input must leave both the site
 * file and an existing CSV file unchanged.
 */
#include "components/converters/ConvartCsvFile.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/CsvText.h"
#include "components/converters/FileConvartCSV.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"

namespace {

// The header constant has no line end of its own, so the CR LF is added for comparing whole files.
const std::string kHeader = std::string(CConvartCsvFile::kHeader) + "\r\n";

// Collects rows until the reader returns something other than kRow and hands that result back
// through last, so callers can tell a normal end from a bad quote or an oversized field.
std::vector<std::vector<std::string>> ReadAllRows(std::string_view text, convart::csv::Reader::Result* last)
{
    convart::csv::Reader reader(text);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    while ((*last = reader.Next(fields)) == convart::csv::Reader::kRow) rows.push_back(fields);
    return rows;
}

} // namespace

TEST(CsvText, QuotedFieldsEscapesAndLineEnds)
{
    using convart::csv::Reader;
    Reader::Result last{};
    // The literal is split after the byte order mark because a hex escape would otherwise take in
    // the following "a" as another digit. The text mixes CR LF and a bare LF as row ends and has a
    // line break inside quotes, which must not end the row.
    auto rows = ReadAllRows("\xEF\xBB\xBF" "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,x\ny,\"\"\r\n", &last);
    EXPECT_EQ(last, Reader::kEnd);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"two\r\nlines", "", "x"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"y", ""}));

    // Three misplaced quotes: one inside an unquoted field, one never closed, and one followed by
    // text after it closes.
    for (const char* bad : {"a,b\"c\r\n", "\"open,b\r\n", "\"closed\"x,b\r\n"}) {
        ReadAllRows(bad, &last);
        EXPECT_EQ(last, Reader::kBadQuote) << bad;
    }
    // A field over the limit, quoted or not, stops the reading there.
    const std::string huge(convart::csv::kMaxFieldBytes + 1, 'x');
    for (const std::string& text : {"a," + huge + "\r\n", "a,\"" + huge + "\"\r\n"}) {
        ReadAllRows(text, &last);
        EXPECT_EQ(last, Reader::kTooLong);
    }
    // One byte shorter is exactly kMaxFieldBytes, which is still accepted: the limit is inclusive.
    ReadAllRows("a," + huge.substr(1) + "\r\n", &last);
    EXPECT_EQ(last, Reader::kEnd);

    // Whatever AppendField writes, the reader must give back. The second field puts a comma after
    // the tested one, so an empty value or a trailing CR sits inside the row, and the single row
    // shows that an embedded line break did not split it.
    for (std::string field : {"plain", "with,comma", "with \"quote\"", "line\r\nbreak", "", "trail\r"}) {
        std::string out;
        convart::csv::AppendField(out, field);
        out += ",end\r\n";
        rows = ReadAllRows(out, &last);
        ASSERT_EQ(rows.size(), 1u) << out;
        EXPECT_EQ(rows[0][0], field) << out;
    }
}

TEST(CsvFields, DecimalDegreesGiveEveryWholeSecondBack)
{
    // Six decimals are 0.0036 arc seconds: every second of the circle reads back.
    for (long long total = 0; total <= 180 * 3600; total += 7) {
        for (int positive : {0, 1}) {
            const std::string text = convart::FormatDegrees(positive, unsigned(total / 3600),
                                                            unsigned(total / 60 % 60), unsigned(total % 60));
            int p = -1;
            unsigned d = 0, m = 0, s = 0;
            ASSERT_TRUE(convart::ParseAngle(text, 180, 'E', 'W', &p, &d, &m, &s)) << text;
            ASSERT_EQ(d * 3600LL + m * 60 + s, total) << text;
            // Zero is written without a sign, so its direction cannot come back and is not
            // compared.
            if (total) {
                ASSERT_EQ(p, positive) << text;
            }
        }
    }
    // 44 minutes 30 seconds are 2670 seconds, and 2670 / 3600 = 0.741667; west gives the minus
    // sign.
    EXPECT_EQ(convart::FormatDegrees(0, 139, 44, 30), "-139.741667");
    EXPECT_EQ(convart::FormatDegrees(0, 0, 0, 0), "0.000000");
}

TEST(CsvFields, AnglesAndOffsetsAsWritten)
{
    // Decimals round to the nearest second: 0.654 * 3600 = 2354.4, giving 39:14. 90.0002 is 0.72
    // seconds past the limit, rounds to a full second and is refused. A sign together with a
    // letter, a letter of the other axis, 60 minutes, a fourth part and an exponent are refused
    // too.
    struct Angle {
        const char* text;
        bool ok;
        int positive;
        unsigned d, m, s;
    } angles[] = {
        {"35.654", true, 1, 35, 39, 14},   {"-35.654", true, 0, 35, 39, 14}, {"35.6581N", true, 1, 35, 39, 29},
        {"35.6581 s", true, 0, 35, 39, 29}, {"35:39:14", true, 1, 35, 39, 14}, {"-35:39", true, 0, 35, 39, 0},
        {"90", true, 1, 90, 0, 0},         {"90.0002", false, 0, 0, 0, 0},   {"-35.6N", false, 0, 0, 0, 0},
        {"35:60:00", false, 0, 0, 0, 0},   {"35:1:2:3", false, 0, 0, 0, 0},  {"", false, 0, 0, 0, 0},
        {"abc", false, 0, 0, 0, 0},        {"1e2", false, 0, 0, 0, 0},       {"35.6E", false, 0, 0, 0, 0},
        {"99999999999999999999", false, 0, 0, 0, 0},
    };
    for (const auto& a : angles) {
        int p = -1;
        unsigned d = 0, m = 0, s = 0;
        const bool ok = convart::ParseAngle(a.text, 90, 'N', 'S', &p, &d, &m, &s);
        EXPECT_EQ(ok, a.ok) << a.text;
        // Outputs are compared for accepted texts only; the zeros in the refused entries are
        // filler.
        if (ok && a.ok) {
            EXPECT_EQ(std::tuple(p, d, m, s), std::tuple(a.positive, a.d, a.m, a.s)) << a.text;
        }
    }
    // A bare number counts as hours, so 5.75 is 5:45 because 0.75 * 60 = 45. The minus of -0:30
    // must survive although the hour is 0, while -00:00 becomes plus. Minutes need two digits and
    // stay below 60, and hours past the limit of 14 are refused.
    struct Offset {
        const char* text;
        bool ok;
        int plus, h, m;
    } offsets[] = {
        {"+09:00", true, 1, 9, 0}, {"-03:30", true, 0, 3, 30}, {"9", true, 1, 9, 0},   {"5.75", true, 1, 5, 45},
        {"-0:30", true, 0, 0, 30}, {"-00:00", true, 1, 0, 0},  {"+15:00", false, 0, 0, 0}, {"9:5", false, 0, 0, 0},
        {"+09:60", false, 0, 0, 0}, {"nine", false, 0, 0, 0},
    };
    for (const auto& o : offsets) {
        int plus = -1, h = -1, m = -1;
        const bool ok = convart::ParseUtcOffset(o.text, 14, &plus, &h, &m);
        EXPECT_EQ(ok, o.ok) << o.text;
        if (ok && o.ok) {
            EXPECT_EQ(std::tuple(plus, h, m), std::tuple(o.plus, o.h, o.m)) << o.text;
        }
    }
    EXPECT_EQ(convart::FormatUtcOffset(0, 3, 30), "-03:30");
}

TEST_F(ConvartTest, CsvExportWritesTheHeaderAndOneRowPerEntry)
{
    const int f = Add(0, Folder("関東", "Kanto"));
    CLocationData tokyo = Site("東京, \"本郷\"");
    // Set by degrees, minutes and seconds so the decimals are known: 39:10 is 2350 seconds, and
    // 2350 / 3600 = 0.652778.
    tokyo.m_Position.Set(1, 139, 44, 30, 1, 35, 39, 10, 40);
    tokyo.m_iDstCode = 3;
    tokyo.m_strUrl = "http://example.org/a,b";
    tokyo.m_Notes[0] = 0xAB;
    Add(f, tokyo);
    // West and south with zero whole degrees: the sign must still appear in -0.250000. Its notes
    // are untouched and come out as an empty last field.
    Add(0, Site("Quito", -78.5, -0.25, 2850));
    auto c = Make<CFileConvartCSV>();
    ASSERT_EQ(Export(c.Get(), Path("out.csv")), convart::kDone);
    // Notes are written as two hex digits per byte: the byte set above, then 19 zero bytes, 20 in
    // all.
    const std::string notes = "ab" + std::string(38, '0');
    EXPECT_EQ(ReadBytes(Path("out.csv")),
              kHeader + ",folder,関東,Kanto,,,,,,,\r\n" +
                  "関東,site,\"東京, \"\"本郷\"\"\",,35.652778,139.741667,40,+09:00,3,\"http://example.org/a,b\"," + notes +
                  "\r\n" + ",site,Quito,,-0.250000,-78.500000,2850,+09:00,0,,\r\n");
}

TEST_F(ConvartTest, CsvRoundTripKeepsTheTree)
{
    // The name holds both a slash, which separates folders in the path column, and a backslash, so
    // the round trip fails unless the path keeps them apart from separators.
    const int a = Add(0, Folder("A/B \\ C", "second"));
    const int inner = Add(a, Folder("内側"));
    CLocationData s = Site("名前, \"二つ\"", -0.5, -33.25, -5);
    s.m_iTimeDifferencePlus = 0;
    s.m_iTimeDifferenceH = 3;
    s.m_iTimeDifferenceM = 30;
    // The largest DST code accepted; 65536 is among the refused rows of a later test.
    s.m_iDstCode = 65535;
    for (size_t i = 0; i < s.m_Notes.size(); ++i) s.m_Notes[i] = static_cast<unsigned char>(i * 13);
    ASSERT_GE(Add(inner, s), 0);
    // No site's path mentions this folder, so it survives only because folders get rows of their
    // own.
    Add(a, Folder("empty"));
    Add(a, Site("after empty folder"));
    // Longitude, latitude and height each at the top of the range an import accepts.
    Add(0, Site("top", 180, 90, 9999));
    const auto before = Tree(0);

    auto c = Make<CFileConvartCSV>();
    ASSERT_EQ(Export(c.Get(), Path("tree.csv")), convart::kDone);
    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("tree.csv"), target), convart::kDone) << ReadBytes(Path("tree.csv"));
    // Depths count from the record passed to Tree, so a copy under the target folder equals the
    // original under the root.
    EXPECT_EQ(Tree(target), before);
    // Import cleared the list first, so this is the import's last progress call, not the export's.
    EXPECT_EQ(progress.back().first, 100);
}

// Texts a spreadsheet program would run as formulas go out with a "'" before
// them, quoted, and come back as they were.
TEST_F(ConvartTest, CsvTextsThatLookLikeFormulasAreMarkedAndComeBack)
{
    // The first four start with the characters that get a mark. '=z gets one as well, or it would
    // read back as a marked =z; 'plain and a=b are written unchanged.
    const char* names[] = {"=cmd|' /C calc'!A0", "+1", "-x", "@SUM(A1)", "'=z", "''q", "'plain", "a=b"};
    const int f = Add(0, Folder("=folder"));
    for (const char* name : names) {
        CLocationData s = Site(name);
        // The leading minus makes the second name need a mark whatever the first one is.
        s.m_strName2 = std::string("-") + name;
        s.m_strUrl = "=HYPERLINK(\"http://x\")";
        Add(f, s);
    }
    const auto before = Tree(0);
    auto c = Make<CFileConvartCSV>();
    ASSERT_EQ(Export(c.Get(), Path("formulas.csv")), convart::kDone);
    const std::string text = ReadBytes(Path("formulas.csv"));
    // The folder name is marked in the path column too, not just in the name columns.
    EXPECT_NE(text.find("\n\"'=folder\",site,\"'=cmd|' /C calc'!A0\",\"'-=cmd"), std::string::npos) << text;
    EXPECT_NE(text.find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos) << text;
    EXPECT_NE(text.find(",\"''=z\","), std::string::npos) << text;
    EXPECT_NE(text.find(",'plain,"), std::string::npos) << text;
    EXPECT_NE(text.find(",a=b,"), std::string::npos) << text;
    // The comma before each text ties the search to the start of a field, where an unmarked name
    // would stand. The UTC offset +09:00 does not match ",+1,".
    for (const std::string& line : {std::string(",+1,"), std::string(",-x,"), std::string(",@SUM")})
        EXPECT_EQ(text.find(line), std::string::npos) << line;
    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("formulas.csv"), target), convart::kDone) << text;
    EXPECT_EQ(Tree(target), before);
}

TEST_F(ConvartTest, CsvImportTakesColumnsByNameAndMakesFolders)
{
    // Covers a header in another order and letter case, optional columns left out, bare LF line
    // ends, a blank line to skip, and angles in three notations.
    WriteBytes(Path("in.csv"), "Latitude,name1,longitude,path\n"
                               "35:39:10N,Tokyo,139.741667,Japan/Kanto\n"
                               "\n"
                               "34.7,Osaka,135.5E,Japan\n"
                               "-33.9,Sydney,151.2,\n");
    auto c = Make<CFileConvartCSV>();
    ASSERT_EQ(Import(c.Get(), Path("in.csv")), convart::kDone);
    const auto tree = Tree(0);
    // Three sites and two folders: Osaka's path reuses the Japan folder made for Tokyo instead of
    // adding a second one.
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree[0].name1, "Japan");
    EXPECT_EQ(tree[1].name1, "Kanto");
    EXPECT_EQ(tree[2].depth, 2);
    EXPECT_EQ(std::tuple(tree[2].latD, tree[2].latM, tree[2].latS, tree[2].lonD, tree[2].lonM, tree[2].lonS),
              std::tuple(35, 39, 10, 139, 44, 30));
    // Osaka lies directly in Japan and follows Kanto's subtree; Sydney has an empty path and lands
    // at the top.
    EXPECT_EQ(tree[3].depth, 1);
    EXPECT_EQ(tree[4].depth, 0);
    EXPECT_EQ(tree[4].n, 0);
}

TEST_F(ConvartTest, CsvBadRowsAreNamedAndNothingIsAdded)
{
    const std::string good = "Good,35,139\r\n";
    struct Case {
        std::string body; // after the header "name1,latitude,longitude,..." below
        const char* header;
        const char* line; // the line the message names
    } cases[] = {
        {good + "Bad,91,139\r\n", nullptr, "3 行目"},
        {good + "Bad,35,180.5\r\n", nullptr, "3 行目"},
        {good + "Bad,35,139,10000\r\n", "name1,latitude,longitude,elevation", "3 行目"},
        {good + "Bad,35,139,+15:00\r\n", "name1,latitude,longitude,utc_offset", "3 行目"},
        {good + "Bad,35,139,abc\r\n", "name1,latitude,longitude,dst_code", "3 行目"},
        {good + "Bad,35,139,65536\r\n", "name1,latitude,longitude,dst_code", "3 行目"},
        {good + "Bad,35,139,zz\r\n", "name1,latitude,longitude,notes", "3 行目"},
        {good + "Bad,35,139,planet\r\n", "name1,latitude,longitude,type", "3 行目"},
        {good + "Bad,35,139,a//b\r\n", "name1,latitude,longitude,path", "3 行目"},
        {good + "\xF0\x9F\x94\xAD scope,35,139\r\n", nullptr, "3 行目"},
        {good + "\xE2\x85\xA0\xE2\x84\x96\xC3\xA9,35,139\r\n", nullptr, "3 行目"},
        {good + std::string(61, 'x') + ",35,139\r\n", nullptr, "3 行目"},
        // A 60 MB name: refused at once, and the message quotes only its start.
        {good + std::string(60 << 20, 'n') + ",35,139\r\n", nullptr, "3 行目"},
        // A tab or a line break in a name would break line-based exports of it.
        {good + "\"two\r\nlines\",35,139\r\nBad,35,\r\n", nullptr, "3 行目"},
        {good + "\"tab\there\",35,139\r\n", nullptr, "3 行目"},
        {good + "Bad,35,139,\"a\nb\"\r\n", "name1,latitude,longitude,name2", "3 行目"},
        {",Good,35,139\r\n\"two\r\nlines\",Bad,35,139\r\n", "path,name1,latitude,longitude", "3 行目"},
        {good + "Bad,35\r\n", nullptr, "3 行目"},
        {good + "Bad,35,1\"39\r\n", nullptr, "3 行目"},
        {good + "\"Bad,35,139\r\n", nullptr, "3 行目"},
        {good, "name1,latitude", "1 行目"},
        {good, "name1,latitude,longitude,height", "1 行目"},
        {good, "name1,latitude,longitude,name1", "1 行目"},
    };
    auto c = Make<CFileConvartCSV>();
    // Shared by all cases, which works because each import must leave it empty.
    const int target = NewFolder();
    for (const auto& k : cases) {
        const std::string header = k.header ? k.header : "name1,latitude,longitude";
        WriteBytes(Path("bad.csv"), header + "\r\n" + k.body);
        // The scripted prompt keeps its messages between runs; clearing them lets the check below
        // ask for exactly one per import.
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("bad.csv"), target), convart::kFailed) << header << "\n" << k.body.substr(0, 200);
        EXPECT_TRUE(Tree(target).empty()) << k.body.substr(0, 200);
        ASSERT_EQ(prompt.messages.size(), 1u) << k.body.substr(0, 200);
        EXPECT_NE(prompt.messages[0].text.find(k.line), std::string::npos) << prompt.messages[0].text;
        // Holds for the 60 MB name as well, so the message cannot contain the whole field.
        EXPECT_LT(prompt.messages[0].text.size(), 1000u);
    }
    // The site file is not a CSV file, and an empty file holds nothing.
    for (const std::string& body : {std::string(), std::string("name1,latitude,longitude\r\n")}) {
        WriteBytes(Path("empty.csv"), body);
        EXPECT_EQ(Import(c.Get(), Path("empty.csv"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
    }
}

TEST_F(ConvartTest, CsvExportAppendsOnlyToAFileWithItsColumns)
{
    Add(0, Site("Tokyo"));
    auto c = Make<CFileConvartCSV>();
    // The default latitude 35.654 is stored as 35:39:14, and 2354 / 3600 = 0.653889, so the file
    // shows the stored seconds rather than the number given.
    const std::string row = ",site,Tokyo,,35.653889,139.745000,40,+09:00,0,,\r\n";
    // The last row has no line end. Export must add one before its own row, or the two would run
    // together, and must not repeat the header.
    WriteBytes(Path("ours.csv"), kHeader + ",site,Old,,1.000000,2.000000,0,+00:00,0,,");
    ASSERT_EQ(Export(c.Get(), Path("ours.csv")), convart::kDone);
    EXPECT_EQ(ReadBytes(Path("ours.csv")), kHeader + ",site,Old,,1.000000,2.000000,0,+00:00,0,,\r\n" + row);

    const std::string other = "name,lat,lon\r\nX,1,2\r\n";
    WriteBytes(Path("other.csv"), other);
    // Appending under different column names is refused, with the old bytes kept and no new
    // temporary file left behind.
    EXPECT_EQ(Export(c.Get(), Path("other.csv")), convart::kFailed);
    EXPECT_EQ(ReadBytes(Path("other.csv")), other);
    EXPECT_TRUE(ObsTempFiles().empty());

    // In replace mode the old columns do not matter: the same file is overwritten with a new
    // header and the row.
    exportMode = convart::kExportReplace;
    ASSERT_EQ(Export(c.Get(), Path("other.csv")), convart::kDone);
    EXPECT_EQ(ReadBytes(Path("other.csv")), kHeader + row);
}
