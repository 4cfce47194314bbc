/*
 * Checks the text format of the site list, first line by line through CConvartTextFile and then as
 * whole files through CFileConvartText. The fixture tests build a small tree with Add, Folder and
 * Site, export it, and compare either the exact bytes or the tree that Import puts into a fresh
 * folder. The failing cases demand all or nothing: a refused export leaves no file and a refused
 * import adds no entry, with one message in the prompt. That message list outlives a case, so the
 * loops clear it before each one.
 */
#include "components/converters/ConvartTextFile.h"
#include "components/converters/FileConvartStellaNav95.h"
#include "components/converters/FileConvartText.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"

namespace {

// The arguments follow the column order of the position line, while m_Position.Set wants the
// height straight after the latitude. For e, n and plus, 1 selects E, N and + and 0 selects W, S
// and -, so the magnitudes stay unsigned: 0, 3, 30 comes out as -0330.
CLocationData Position(int e, unsigned lonD, unsigned lonM, unsigned lonS, int n, unsigned latD, unsigned latM,
                       unsigned latS, int plus, int h, int m, int height, int dst)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_Position.Set(e, lonD, lonM, lonS, n, latD, latM, latS, height);
    d.m_iTimeDifferencePlus = plus;
    d.m_iTimeDifferenceH = h;
    d.m_iTimeDifferenceM = m;
    d.m_iDstCode = dst;
    return d;
}

// Each element gets its own CR LF, the ending the exporter writes, so an empty string stands for
// an empty line and not for a missing one.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

} // namespace

// The line has 30 characters and no separators: a letter and 3+2+2 digits of longitude, a letter
// and 2+2+2 of latitude, a sign and hhmm, a sign and 4 digits of height, 5 digits of
// daylight-saving code. A number wider than its column would shift all that follows, so
// FormatPosition has to return false for it: height 10000 needs 5 digits, minutes 100 need 3 and
// code 100000 needs 6.
TEST(ConvartTextFile, PositionLineColumns)
{
    struct Case {
        CLocationData data;
        const char* line; // nullptr: does not fit
    } cases[] = {
        {Position(1, 139, 44, 30, 1, 35, 39, 10, 1, 9, 0, 40, 0), "E1394430N353910+0900+004000000"},
        {Position(0, 5, 6, 7, 0, 8, 9, 1, 0, 3, 30, -5, 12), "W0050607S080901-0330-000500012"},
        {Position(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 99999), "E0000000N000000+0000+000099999"},
        {Position(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10000, 0), nullptr},
        {Position(1, 0, 100, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0), nullptr},
        {Position(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 100000), nullptr},
    };
    for (const auto& c : cases) {
        std::string line;
        bool fits = CConvartTextFile::FormatPosition(c.data, line);
        EXPECT_EQ(fits, c.line != nullptr) << line;
        // A line that did not fit has no expected text and nothing to parse back.
        if (!c.line) continue;
        EXPECT_EQ(line, c.line);
        CLocationData back(CLocationFile::GetNoteSize());
        CConvartTextFile::ParsePosition(line, back);
        // Formatting the parsed data once more compares all columns in one step, without listing
        // the fields. The height is then compared as a number too, which covers the sign of -5.
        std::string again;
        CConvartTextFile::FormatPosition(back, again);
        EXPECT_EQ(again, line) << "reads back";
        EXPECT_EQ(back.m_Position.m_iLandHeight, c.data.m_Position.m_iLandHeight);
    }
}

// Twenty note bytes make 60 digits: 1, 0 and 255 give 001000255, and the 17 bytes left at zero
// give the 51 zeros.
TEST(ConvartTextFile, NotesLineHoldsEveryByteAsThreeDigits)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_Notes[0] = 1;
    d.m_Notes[2] = 255;
    std::string line;
    CConvartTextFile::FormatNotes(d, line);
    EXPECT_EQ(line, "001000255" + std::string(51, '0'));
}

TEST_F(ConvartTest, TextExportWritesFoldersSitesAndEndLines)
{
    int folder = Add(0, Folder("A", "B"));
    CLocationData tokyo = Site("Tokyo");
    tokyo.m_Position.Set(1, 139, 44, 30, 1, 35, 39, 10, 40);
    // The exporter's name 2 line is compared as CP932 bytes, so the name is stored in that code
    // page; 93 8C 8B 9E below are its two characters.
    platform::Utf8ToCp932("東京", tokyo.m_strName2);
    tokyo.m_strUrl = "http://example.org/";
    tokyo.m_Notes[0] = 7;
    int tokyoRecord = Add(folder, tokyo);
    auto c = Make<CFileConvartText>();

    ASSERT_EQ(Export(c.Get(), Path("folder.txt"), folder), convart::kDone);
    const std::string siteLines = Lines({"Tokyo", "\x93\x8C\x8B\x9E", "E1394430N353910+0900+004000000",
                                    "007" + std::string(57, '0'), "http://example.org/"});
    // The first # closes folder A and the second ends the list as a whole. That is why the export
    // of a single site below, with no folder to close, still ends in one #.
    EXPECT_EQ(ReadBytes(Path("folder.txt")), Lines({"@A", "B"}) + siteLines + Lines({"#", "#"}));

    ASSERT_EQ(Export(c.Get(), Path("site.txt"), tokyoRecord), convart::kDone);
    EXPECT_EQ(ReadBytes(Path("site.txt")), siteLines + Lines({"#"}));
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], std::make_pair(100, std::string("Tokyo")));
}

TEST_F(ConvartTest, TextRoundTripKeepsEveryField)
{
    int top = Add(0, Folder("観測地リスト", "second name"));
    CLocationData a = Site("Nobeyama");
    a.m_Position.Set(1, 138, 28, 21, 1, 35, 56, 40, 1350);
    platform::Utf8ToCp932("野辺山", a.m_strName2);
    a.m_strUrl = std::string(300, 'u'); // several URL records
    // For 20 notes the values run from 0 to 19 * 13 = 247. They all fit a byte and no two are
    // equal, so a note that lands in the wrong place shows up.
    for (size_t i = 0; i < a.m_Notes.size(); ++i) a.m_Notes[i] = static_cast<unsigned char>(i * 13);
    a.m_iDstCode = 7;
    Add(top, a);
    int inner = Add(top, Folder("Inner"));
    CLocationData b = Site("Dead Sea", 35.5, 31.5, -430);
    b.m_iTimeDifferencePlus = 0;
    b.m_iTimeDifferenceH = 3;
    b.m_iTimeDifferenceM = 30;
    Add(inner, b);
    // An empty folder has its end line right after its name 2, with no entry between. The site
    // Last then shows that the end of Inner leads back to top: were one end line too many or too
    // few read, its depth would differ.
    Add(inner, Folder("Empty"));
    Add(top, Site("Last"));

    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Export(c.Get(), Path("tree.txt"), top), convart::kDone);
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("tree.txt"), target), convart::kDone);

    auto got = Tree(target);
    // The export starts with the folder itself, so it comes back as the target's one child.
    std::vector<TreeEntry> original;
    // Tree(top) lists what lies below top but not top itself, so that entry is read from its
    // record and put first at depth 0. The others move one level down to match the import.
    original.push_back(ToEntry([&] {
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        site.ReadRecord(top, &p, &d);
        return d;
    }(), 0));
    for (auto e : Tree(top)) {
        ++e.depth;
        original.push_back(e);
    }
    EXPECT_EQ(got, original);
}

TEST_F(ConvartTest, TextImportOfABrokenEntryFailsAndAddsNothing)
{
    // A site takes five lines: name 1, name 2, position, notes, URL. The broken tails lack one of
    // the 30 position characters, one of the 60 note digits, or whole lines. After "Bad" and its
    // empty name 2, the good entry that follows puts "Good" where the position belongs.
    const std::string good = Lines({"Good", "", "E1394430N353910+0900+004000000", std::string(60, '0'), ""});
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"short position line", Lines({"Bad", "", "E1394430N353910+0900+00400000", std::string(60, '0'), ""})},
        {"short notes line", Lines({"Bad", "", "E1394430N353910+0900+004000000", std::string(59, '0'), ""})},
        {"cut after the name 2", Lines({"Bad", ""})},
        {"folder without name 2 at the end", "@Folder"},
    };
    auto c = Make<CFileConvartText>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A good entry after the broken one is never reached; at the end there is none.
        WriteBytes(Path("in.txt"), good + k.tail + (k.tail.back() == '\n' ? good : ""));
        // Each case imports into a folder of its own, so an empty tree speaks for this case alone.
        int target = NewFolder();
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("in.txt"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty()) << "nothing is added from a file with a broken entry";
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
    // Blank lines, LF-only ends and surplus end lines are not faults.
    WriteBytes(Path("loose.txt"), "\n\n#\n#\nLoose  \n name2  \nE1394430N353910+0900+004000000\n" +
                                       std::string(60, '0') + "\nhttp://x  \n\n\n");
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("loose.txt"), target), convart::kDone);
    auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 1u);
    // Spaces at the end of a line are dropped, but the one in front of name2 stays. The two #
    // lines come before any folder has been opened and change nothing.
    EXPECT_EQ(tree[0].name1, "Loose");
    EXPECT_EQ(tree[0].name2, " name2");
    EXPECT_EQ(tree[0].url, "http://x");
}

// Every field owns exactly one line of the file, so a line feed inside a name would push the
// position and the notes out of their places when read back.
TEST_F(ConvartTest, TextExportRefusesTextsWithLineBreaks)
{
    CLocationData d = Site("Two\nLines");
    Add(0, d);
    auto c = Make<CFileConvartText>();
    EXPECT_EQ(Export(c.Get(), Path("out.txt"), 0), convart::kFailed);
    EXPECT_FALSE(Exists(Path("out.txt")));
    ASSERT_EQ(prompt.messages.size(), 1u);
}

// Both outline formats read a line starting with "@" as a folder and one with
// "#" as a folder's end, and have no escape: a name that would be read so is
// refused, naming the site, and nothing is written; a name with the mark
// elsewhere goes out and comes back.
TEST_F(ConvartTest, OutlineExportsRefuseNamesTheReaderWouldTakeForMarks)
{
    // A site's name begins its line, so its first character decides. A folder's name stands behind
    // the @ that marks the folder, so "#folder" goes out as "@#folder" and comes back, while
    // "@@deep" is refused for a folder as well.
    struct Case {
        const char* name;
        bool folder;
        bool refused;
    } cases[] = {
        {"@home", false, true}, {"#1 site", false, true}, {" padded", false, true}, {"@@deep", true, true},
        {"#folder", true, false}, {"a@b #c", false, false}, {"a@b", true, false},
    };
    for (const char* format : {"text", "stellanav"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(format) + " " + k.name);
            const int holder = NewFolder("holder");
            const int entry = Add(holder, k.folder ? Folder(k.name) : Site(k.name));
            ASSERT_GE(entry, 0);
            auto c = std::string(format) == "text" ? Make<CFileConvartText>() : Make<CFileConvartStellaNav95>();
            // The cases of one format share this file name. Without removing the file first, one
            // left by an earlier case would make a refused export look as if it had written
            // something.
            const std::string out = Path(std::string("marks.") + format);
            ::unlink(out.c_str());
            prompt.messages.clear();
            if (k.refused) {
                EXPECT_EQ(Export(c.Get(), out, holder), convart::kFailed);
                EXPECT_FALSE(Exists(out));
                ASSERT_EQ(prompt.messages.size(), 1u);
                EXPECT_NE(prompt.messages[0].text.find(k.name), std::string::npos) << prompt.messages[0].text;
            } else {
                ASSERT_EQ(Export(c.Get(), out, holder), convart::kDone);
                const int back = NewFolder("back");
                ASSERT_EQ(Import(c.Get(), out, back), convart::kDone) << ReadBytes(out);
                // The exported folder comes back with the entry in it.
                const auto tree = Tree(back);
                // Entry 0 is the holder folder itself and entry 1 the tested one, where kind is 1
                // for a folder and 0 for a site.
                ASSERT_EQ(tree.size(), 2u) << ReadBytes(out);
                EXPECT_EQ(tree[1].name1, k.name);
                EXPECT_EQ(tree[1].kind, k.folder ? 1 : 0);
            }
        }
    }
}

TEST_F(ConvartTest, TextImportRefusesValuesASiteCannotHold)
{
    const std::string good = Lines({"Good", "", "E1394430N353910+0900+004000000", std::string(60, '0'), ""});
    // Several values fit their columns and fail only on their range. In 90 00'01" the degrees,
    // minutes and seconds are each allowed, and only together do they pass the pole.
    struct Case {
        const char* name;
        std::string position, notes, name1;
        const char* line = "8 行目";
    } cases[] = {
        {"latitude 99 59'59\"", "E1394430N995959+0900+004000000", std::string(60, '0'), "Bad"},
        {"latitude 90 00'01\"", "E1394430N900001+0900+004000000", std::string(60, '0'), "Bad"},
        {"longitude minutes 60", "E1396030N353910+0900+004000000", std::string(60, '0'), "Bad"},
        {"letters for digits", "E13A4430N353910+0900+004000000", std::string(60, '0'), "Bad"},
        {"no hemisphere letter", "X1394430N353910+0900+004000000", std::string(60, '0'), "Bad"},
        {"time difference 15 hours", "E1394430N353910+1500+004000000", std::string(60, '0'), "Bad"},
        {"elevation -600", "E1394430N353910+0900-060000000", std::string(60, '0'), "Bad"},
        {"daylight-saving code 70000", "E1394430N353910+0900+004070000", std::string(60, '0'), "Bad"},
        {"note 999", "E1394430N353910+0900+004000000", "999" + std::string(57, '0'), "Bad", "9 行目"},
        {"note with a letter", "E1394430N353910+0900+004000000", "0x1" + std::string(57, '0'), "Bad", "9 行目"},
        {"name of 70 bytes", "E1394430N353910+0900+004000000", std::string(60, '0'), std::string(70, 'n'), "6 行目"},
    };
    auto c = Make<CFileConvartText>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WriteBytes(Path("in.txt"), good + Lines({k.name1, "", k.position, k.notes, ""}) + good);
        int target = NewFolder();
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("in.txt"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty()) << "nothing is added when one entry fails";
        ASSERT_EQ(prompt.messages.size(), 1u);
        // The message names the line and the entry.
        const std::string& text = prompt.messages[0].text;
        EXPECT_NE(text.find(k.line), std::string::npos) << text;
        // Only the first 20 bytes of the name are looked for, so the message may shorten a name of
        // 70 bytes. A name as short as "Bad" is looked for whole.
        EXPECT_NE(text.find(k.name1.substr(0, 20)), std::string::npos) << text;
    }
}

// Record 0 is the root and gets no line of its own, so the file opens with @Japan. The imported
// tree therefore equals the original with no shift in depth, unlike the export of a folder.
TEST_F(ConvartTest, TextRoundTripOfTheRootGivesTheSameTree)
{
    int top = Add(0, Folder("Japan", "JP"));
    CLocationData tokyo = Site("Tokyo");
    tokyo.m_iDstCode = 1; // the computer's own zone: the stored difference still goes out
    tokyo.m_iTimeDifferencePlus = 1;
    tokyo.m_iTimeDifferenceH = 5;
    tokyo.m_iTimeDifferenceM = 30;
    Add(top, tokyo);
    Add(0, Site("Alone"));
    const auto original = Tree(0);
    auto c = Make<CFileConvartText>();
    ASSERT_EQ(Export(c.Get(), Path("all.txt"), 0), convart::kDone);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. Tokyo has no name 2, yet its line is there, empty.
    EXPECT_EQ(ReadBytes(Path("all.txt")).rfind("@Japan\r\nJP\r\nTokyo\r\n\r\nE1394442N353914+0530+004000001\r\n", 0),
              0u)
        << ReadBytes(Path("all.txt"));
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("all.txt"), target), convart::kDone);
    EXPECT_EQ(Tree(target), original);
}
