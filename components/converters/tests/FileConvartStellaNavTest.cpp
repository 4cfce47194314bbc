/*
 * Checks the StellaNav text format from both sides: FormatSite directly for the exact columns of a
 * 69-byte site line, then whole imports and exports through CFileConvartStellaNav95. Import tests
 * write bytes to a file, import it into a new folder and compare the resulting tree, the prompt
 * messages and, in one test, the progress reports. Export tests compare the bytes written,
 * including what the file held before. The prompt's message list keeps growing within a test, so a
 * test that runs several imports clears it before each one it counts.
 */
#include "components/converters/ConvartStellaNavFile.h"
#include "components/converters/FileConvartStellaNav95.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/CodePage.h"

namespace {

// Fills the name field of a site line up to column 40. The name may be at most 40 bytes long: the
// subtraction is unsigned, so a longer one would wrap to a huge count.
std::string Padded(const std::string& name) { return name + std::string(40 - name.size(), ' '); }

} // namespace

// Degrees are written as a magnitude with a hemisphere letter, so -0.1275 becomes 0.128W. The time
// difference is in decimal hours: 5 h 45 min gives +05.75. An elevation below zero is written as
// 0, while 10000 m or 100 hours are too wide for their columns and make FormatSite return false.
TEST(ConvartStellaNavFile, SiteLineColumns)
{
    struct Case {
        double lon, lat;
        int height, plus, h, m;
        const char* tail; // columns 40-68; nullptr: does not fit
    } cases[] = {
        {139.745, 35.654, 40, 1, 9, 0, " 139.745E 35.654N   40 +09.00"},
        {-0.1275, -51.5, -20, 0, 3, 30, "   0.128W 51.500S    0 -03.50"},
        {5.2, 1.0, 9999, 1, 5, 45, "   5.200E  1.000N 9999 +05.75"},
        {0, 0, 10000, 1, 0, 0, nullptr},
        {0, 0, 0, 1, 100, 0, nullptr},
    };
    for (const auto& c : cases) {
        CLocationData d(CLocationFile::GetNoteSize());
        d.m_strName1 = "Tokyo";
        d.m_Position.Set(c.lon, c.lat, c.height);
        d.m_iTimeDifferencePlus = c.plus;
        d.m_iTimeDifferenceH = c.h;
        d.m_iTimeDifferenceM = c.m;
        std::string line;
        EXPECT_EQ(CConvartStellaNavFile::FormatSite(d, line), c.tail != nullptr) << line;
        if (c.tail) {
            EXPECT_EQ(line, Padded("Tokyo") + c.tail);
        }
    }
}

TEST(ConvartStellaNavFile, LongNamesAreCutWithoutSplittingACharacter)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_strName1 = "a" + std::string(30, '\x88') + "\x82\xA0\x82\xA0\x82\xA0"; // 31 + three double-byte characters
    // Cuts the name back to 31 bytes, dropping the three characters just added. What remains is
    // "a" and fifteen double-byte pairs, so the next character starts at the odd offset 31.
    d.m_strName1.resize(31);
    d.m_strName1 += "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0";              // ends past column 40
    std::string line;
    ASSERT_TRUE(CConvartStellaNavFile::FormatSite(d, line));
    EXPECT_EQ(line.size(), 69u);
    // The five characters added last take bytes 31 to 40, and the fifth lies across the end of the
    // name field. Four are kept, byte 39 is blanked, and the last blank compared is column 40, the
    // start of the longitude field.
    EXPECT_EQ(line.substr(31, 10), "\x82\xA0\x82\xA0\x82\xA0\x82\xA0  ") << "half a character becomes a blank";
}

// The file mixes what must be read with what must be passed over: a line one byte short of 69, an
// empty line, and a site line ended by a bare line feed. An elevation of -7 is accepted on import,
// although export writes 0 for values below zero.
TEST_F(ConvartTest, StellaNavImportReadsSitesFoldersAndSkipsOtherLines)
{
    std::string file = "@Japan\r\n" + Padded("Tokyo") + " 139.745E 35.654N   40 +09.00\r\n" +
                       Padded("Short") + " 139.745E 35.654N   40 +09.0\r\n" + // 68 characters
                       "#\r\n" + Padded("London") + "   0.128W 51.500S   -7 -03.50\n\r\n";
    WriteBytes(Path("in.obs"), file);
    int target = NewFolder();
    auto c = Make<CFileConvartStellaNav95>();
    ASSERT_EQ(Import(c.Get(), Path("in.obs"), target), convart::kDone);
    auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].kind, 1);
    EXPECT_EQ(tree[0].name1, "Japan");
    EXPECT_EQ(tree[1].name1, "Tokyo");
    EXPECT_EQ(tree[1].depth, 1);
    // 139.745 degrees is 139° 44.7', which gives 44' 42". The latitude 35.654 is 35° 39.24', or
    // 39' 14.4", and is stored as 14 whole seconds.
    EXPECT_EQ(std::tie(tree[1].e, tree[1].lonD, tree[1].lonM, tree[1].lonS), std::make_tuple(1, 139, 44, 42));
    EXPECT_EQ(std::tie(tree[1].n, tree[1].latD, tree[1].latM, tree[1].latS), std::make_tuple(1, 35, 39, 14));
    EXPECT_EQ(std::tie(tree[1].height, tree[1].plus, tree[1].hours, tree[1].minutes), std::make_tuple(40, 1, 9, 0));
    EXPECT_EQ(tree[2].name1, "London");
    EXPECT_EQ(tree[2].depth, 0) << "the end line closed the top folder";
    EXPECT_EQ(std::tie(tree[2].e, tree[2].n, tree[2].height), std::make_tuple(0, 0, -7));
    EXPECT_EQ(std::tie(tree[2].plus, tree[2].hours, tree[2].minutes), std::make_tuple(0, 3, 30));
    // One report for each entry added, the folder included; skipped lines and the end line report
    // nothing.
    EXPECT_EQ(progress.size(), 3u);
    // The total is estimated from the file size and the width of a site line. Here 224 / 69 + 1
    // gives 4, so the second entry reports 50 percent.
    EXPECT_EQ(progress[1].first, int(2 * 100 / (file.size() / 69 + 1)));
}

TEST_F(ConvartTest, StellaNavRoundTripKeepsTheFieldsTheFormatCarries)
{
    int top = Add(0, Folder("Sites"));
    Add(top, Site("Tokyo", 139.745, 35.654, 40));
    int sub = Add(top, Folder("South"));
    CLocationData s = Site("Santiago", -70.65, -33.45, 570);
    s.m_iTimeDifferencePlus = 0;
    s.m_iTimeDifferenceH = 4;
    s.m_iTimeDifferenceM = 0;
    Add(sub, s);
    CLocationData k = Site("Kathmandu", 85.317, 27.7, 1400);
    k.m_iTimeDifferenceH = 5;
    k.m_iTimeDifferenceM = 45;
    // Added after the South folder, so the export has to close South before this line, or the site
    // would come back one level too deep.
    Add(top, k);

    auto c = Make<CFileConvartStellaNav95>();
    ASSERT_EQ(Export(c.Get(), Path("a.obs"), top), convart::kDone);
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("a.obs"), target), convart::kDone);
    auto back = Tree(target);
    auto original = Tree(top);
    // Tree(top) lists what is inside the folder, while the import recreates the folder itself in
    // the target. That accounts for the extra entry, the i + 1 and the additional depth below.
    ASSERT_EQ(back.size(), original.size() + 1);
    for (size_t i = 0; i < original.size(); ++i) {
        TreeEntry want = original[i];
        ++want.depth;
        want.name2.clear();
        want.url.clear();
        // A site line has no room for notes, so they come back zeroed but with their size
        // unchanged. Folders are compared as they are.
        if (!want.kind) want.notes.assign(want.notes.size(), 0);
        EXPECT_EQ(back[i + 1], want);
    }
    // What was read back writes the same bytes again.
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    // Fetches the target's record because its m_iChild leads to the imported Sites folder, the
    // counterpart of top in the first export.
    ASSERT_TRUE(site.ReadRecord(target, &ptr, &d));
    ASSERT_EQ(Export(c.Get(), Path("b.obs"), ptr.m_iChild), convart::kDone);
    EXPECT_EQ(ReadBytes(Path("b.obs")), ReadBytes(Path("a.obs")));
}

TEST_F(ConvartTest, StellaNavExportAppendsAfterClosingOpenFoldersAndRefusesWideValues)
{
    const std::string existing = "@Old\r\n@@Inner\r\n" + Padded("Kept") + " 139.745E 35.654N   40 +09.00\r\n";
    WriteBytes(Path("list.obs"), existing);
    Add(0, Site("New"));
    auto c = Make<CFileConvartStellaNav95>();
    ASSERT_EQ(Export(c.Get(), Path("list.obs")), convart::kDone);
    const std::string bytes = ReadBytes(Path("list.obs"));
    // The old text leaves two folders open, so two end lines come first; without them the new site
    // would land inside Inner.
    EXPECT_EQ(bytes, existing + "#\r\n#\r\n" + Padded("New") + " 139.745E 35.654N   40 +09.00\r\n");

    CLocationData high = Site("Balloon", 10, 10, 12000);
    Add(0, high);
    EXPECT_EQ(Export(c.Get(), Path("list.obs")), convart::kFailed);
    // New fits the format and comes before Balloon, yet not even its line may be added: a refused
    // export leaves the file as it was.
    EXPECT_EQ(ReadBytes(Path("list.obs")), bytes);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].text.find("Balloon"), std::string::npos);
}

TEST_F(ConvartTest, StellaNavImportTellsSitesFromTextThatOnlyLooksLikeThem)
{
    const std::string tokyo = Padded("Tokyo") + " 139.745E 35.654N   40 +09.00\r\n";
    struct Case {
        const char* name;
        std::string body;
        int result;
        size_t sites;
    } cases[] = {
        {"good lines among other text", "Comment line\r\n" + tokyo + std::string(80, '-') + "\r\n" + tokyo, 0, 2},
        {"control bytes in the name", Padded("To\x01kyo") + " 139.745E 35.654N   40 +09.00\r\n" + tokyo, 0, 1},
        {"folder name of control bytes only", "@\x02\x03\r\n" + tokyo, 0, 1},
        {"no site or folder at all", "# services\r\nhttp 80/tcp www\r\n" + std::string(90, 'x') + "\r\n", 2, 0},
        // Random bytes can hold a short line that looks like a folder; among
        // other lines and without any site it makes no list.
        {"an accidental folder among other bytes", "\x9a\xff\x10zz\r\n@\xa5\xba\r\n" + std::string(90, 'x') + "\r\n", 2, 0},
        {"folders alone", "@Japan\r\n@@Kanto\r\n#\r\n#\r\n", 0, 0},
        {"empty file", "", 2, 0},
        {"elevation 99999", Padded("High") + " 139.745E 35.654N 99999 +09.00\r\n" + tokyo, 2, 0},
        {"longitude nan", Padded("Nan") + "     nanE 35.654N   40 +09.00\r\n" + tokyo, 2, 0},
        {"latitude inf", Padded("Inf") + " 139.745E    infN   40 +09.00\r\n" + tokyo, 2, 0},
        {"latitude 95", Padded("Pole") + " 139.745E 95.000N   40 +09.00\r\n" + tokyo, 2, 0},
        {"longitude 181", Padded("Date") + " 181.000E 35.654N   40 +09.00\r\n" + tokyo, 2, 0},
        {"time difference 16 hours", Padded("Far") + " 139.745E 35.654N   40 +16.00\r\n" + tokyo, 2, 0},
        {"letters in the elevation", Padded("Word") + " 139.745E 35.654N  abc +09.00\r\n" + tokyo, 2, 0},
    };
    auto c = Make<CFileConvartStellaNav95>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WriteBytes(Path("in.obs"), k.body);
        // A new folder for each case, so sites imported by an earlier case are not counted again.
        int target = NewFolder();
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("in.obs"), target), k.result);
        size_t sites = 0;
        for (const auto& e : Tree(target)) sites += e.kind == 0;
        EXPECT_EQ(sites, k.sites);
        if (k.result == 0) {
            EXPECT_TRUE(prompt.messages.empty());
        } else {
            EXPECT_TRUE(Tree(target).empty());
            EXPECT_EQ(prompt.messages.size(), 1u);
        }
    }
    // The message of a faulty site names its line and the entry.
    WriteBytes(Path("in.obs"), tokyo + Padded("High") + " 139.745E 35.654N 99999 +09.00\r\n");
    prompt.messages.clear();
    EXPECT_EQ(Import(c.Get(), Path("in.obs"), NewFolder()), convart::kFailed);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].text.find("2 行目"), std::string::npos) << prompt.messages[0].text;
    EXPECT_NE(prompt.messages[0].text.find("High"), std::string::npos);
}

TEST_F(ConvartTest, StellaNavImportOfRandomBytesAddsNothing)
{
    std::string noise(200 * 1024, '\0');
    // A fixed seed gives the same noise in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the byte is taken from bits 16 to 23 because the low
    // bits of such a generator repeat after short periods.
    uint32_t x = 12345;
    for (char& ch : noise) {
        x = x * 1103515245u + 12345u;
        ch = char(x >> 16);
    }
    WriteBytes(Path("noise.obs"), noise);
    int target = NewFolder();
    auto c = Make<CFileConvartStellaNav95>();
    EXPECT_EQ(Import(c.Get(), Path("noise.obs"), target), convart::kFailed);
    EXPECT_TRUE(Tree(target).empty());
}
