/*
 * Checks the binary location file that CFileConvartTheSky32V1 writes and reads, by its bytes after
 * an export and by the resulting tree after an import. The helpers build such a file by hand:
 * WithCount gives the 23-byte header with a record count, Record gives one record, and kTag stands
 * between records but not before the first. An export to an existing file adds to it, so both
 * directions depend on the header being the expected one. A refused file is left as it was, and a
 * refused import adds no site.
 */
#include "components/converters/ConvartTheSkyFile.h"
#include "components/converters/FileConvartTheSky32V1.h"
#include "components/converters/tests/ConvartTestSupport.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// The length is given because the text holds zero bytes, at which a plain C string would end. The
// literal is split before the class name since the C would otherwise be read as one more hex digit
// of \x00.
const std::string kHeader("\x04\x00\x00\x00\xFF\xFF\x01\x00\x0D\x00"
                          "CLocationInfo",
                          23);

// Puts the lowest byte first, so Le(258, 2) gives 02 01. Callers cast signed values to the
// unsigned type of the field's width first: a height of -5 becomes FB FF FF FF.
std::string Le(uint64_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(char(v >> (8 * i)));
    return out;
}

// A record is a length byte, the name without an end mark, latitude before longitude, the hours,
// the two flags and the height. Degrees and minutes are 4-byte integers, while seconds and hours
// are the raw bits of a double. "Tokyo" takes 1 + 5 + 16 + 16 + 8 + 4 + 4 = 54 bytes.
std::string Record(const std::string& name, int latD, int latM, double latS, int lonD, int lonM, double lonS,
                   double hours, int north, int east, int height)
{
    return char(name.size()) + name + Le(uint32_t(latD), 4) + Le(uint32_t(latM), 4) +
           Le(std::bit_cast<uint64_t>(latS), 8) + Le(uint32_t(lonD), 4) + Le(uint32_t(lonM), 4) +
           Le(std::bit_cast<uint64_t>(lonS), 8) + Le(std::bit_cast<uint64_t>(hours), 8) + Le(uint16_t(north), 2) +
           Le(uint16_t(east), 2) + Le(uint32_t(height), 4);
}

// The count is the 16-bit number at offsets 2 and 3; the bytes around it stay as they are.
std::string WithCount(unsigned count) { return kHeader.substr(0, 2) + Le(count, 2) + kHeader.substr(4); }

const std::string kTag("\x01\x80", 2);

} // namespace

TEST_F(ConvartTest, TheSkyExportWritesOnlySitesWithTagsAfterTheFirst)
{
    int top = Add(0, Folder("Japan"));
    CLocationData tokyo = Site("Tokyo");
    tokyo.m_Position.Set(1, 139, 44, 42, 1, 35, 39, 14, 40);
    Add(top, tokyo);
    int sub = Add(top, Folder("South"));
    CLocationData santiago = Site("Santiago");
    santiago.m_Position.Set(0, 70, 39, 0, 0, 33, 27, 0, 570);
    santiago.m_iTimeDifferencePlus = 0;
    santiago.m_iTimeDifferenceH = 3;
    santiago.m_iTimeDifferenceM = 30;
    Add(sub, santiago);

    auto c = Make<CFileConvartTheSky32V1>();
    ASSERT_EQ(Export(c.Get(), Path("new.loc"), top), convart::kDone);
    // Hours behind are negative as a whole, minutes included: 3:30 behind gives -(3 + 0.5), not -3
    // + 0.5. The folders leave no trace, so the count is 2, though four entries report progress.
    const std::string expected = WithCount(2) + Record("Tokyo", 35, 39, 14, 139, 44, 42, 9.0, 1, 1, 40) + kTag +
                                 Record("Santiago", 33, 27, 0, 70, 39, 0, -(3 + 30 * 0.016666666666666666), 0, 0, 570);
    EXPECT_EQ(ReadBytes(Path("new.loc")), expected);
    EXPECT_EQ(progress.size(), 4u) << "folders count for progress";

    // Appending: the count grows and the new records are tagged.
    ASSERT_EQ(Export(c.Get(), Path("new.loc"), sub), convart::kDone);
    // The old records must stay byte for byte in front, so the new part starts at the old size.
    // Its first record has a tag too, because it is no longer the first of the file.
    const std::string appended = ReadBytes(Path("new.loc"));
    EXPECT_EQ(appended.substr(0, 23), WithCount(3));
    EXPECT_EQ(appended.substr(expected.size()),
              kTag + Record("Santiago", 33, 27, 0, 70, 39, 0, -(3 + 30 * 0.016666666666666666), 0, 0, 570));
}

TEST_F(ConvartTest, TheSkyRefusesTheNameJapan)
{
    Add(0, Site("Tokyo"));
    auto c = Make<CFileConvartTheSky32V1>();
    // The name is refused in any mix of cases and also without its extension, but only as a whole:
    // Japan2.loc below is accepted.
    for (const char* name : {"JAPAN.loc", "japan.LOC", "Japan"}) {
        prompt.messages.clear();
        EXPECT_EQ(Export(c.Get(), Path(name)), convart::kFailed) << name;
        EXPECT_FALSE(Exists(Path(name))) << name;
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_NE(prompt.messages[0].text.find("｢JAPAN.loc｣"), std::string::npos);
        EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Exclamation);
    }
    EXPECT_EQ(Export(c.Get(), Path("Japan2.loc")), convart::kDone);
}

TEST_F(ConvartTest, TheSkyImportReadsRecordsInFileOrder)
{
    // The last record has its length byte and its five letters but nothing after them. It is
    // dropped without an error, unlike a complete record with an impossible value, which fails the
    // import.
    const std::string file = WithCount(3) + Record("Tokyo", 35, 39, 14.9, 139, 44, 42.2, 9.0, 1, 1, 40) + kTag +
                             Record("West", 10, 0, 0, 20, 0, 0, -3.5, 0, 0, -5) + kTag +
                             Record(std::string("Nul\0led", 7), 1, 2, 3, 4, 5, 6, 0.75, 1, 1, 0) +
                             kTag + std::string("\x05Trunc", 6); // a record cut short ends the list
    WriteBytes(Path("in.loc"), file);
    int target = NewFolder();
    auto c = Make<CFileConvartTheSky32V1>();
    ASSERT_EQ(Import(c.Get(), Path("in.loc"), target), convart::kDone);
    auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].name1, "Tokyo");
    EXPECT_EQ(std::tie(tree[0].latD, tree[0].latM, tree[0].latS), std::make_tuple(35, 39, 14)) << "seconds truncated";
    EXPECT_EQ(std::tie(tree[0].lonD, tree[0].lonM, tree[0].lonS), std::make_tuple(139, 44, 42));
    EXPECT_EQ(std::tie(tree[1].e, tree[1].n, tree[1].height), std::make_tuple(0, 0, -5));
    EXPECT_EQ(std::tie(tree[1].plus, tree[1].hours, tree[1].minutes), std::make_tuple(0, 3, 30));
    // The length byte said 7, but the name ends at the zero byte inside it.
    EXPECT_EQ(tree[2].name1, "Nul");
    EXPECT_EQ(std::tie(tree[2].hours, tree[2].minutes), std::make_tuple(0, 45));
    std::vector<int> percents;
    for (const auto& p : progress) percents.push_back(p.first);
    // The percentage is the number of records read against the header's count, rounded down: 1 of
    // 3 gives 33 and 2 of 3 gives 66.
    EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));

    // A header count of 0 with records after it still imports them all.
    WriteBytes(Path("zero.loc"), WithCount(0) + Record("A", 0, 0, 0, 0, 0, 0, 0, 1, 1, 0) + kTag +
                                     Record("B", 0, 0, 0, 0, 0, 0, 0, 1, 1, 0));
    ASSERT_EQ(Import(c.Get(), Path("zero.loc"), NewFolder()), convart::kDone);
    // With a count of 0 the second record reports 200, so progress can pass 100 here, and the
    // count must not be a plain divisor.
    EXPECT_EQ(progress.back().first, 200);
}

TEST_F(ConvartTest, TheSkyHeaderMustMatch)
{
    std::string wrongClass = kHeader;
    wrongClass[12] = 'X';
    auto c = Make<CFileConvartTheSky32V1>();
    // One header is a byte short, one has a changed letter in the class name and one has the wrong
    // bytes throughout. Import and export both fail without a message, and the export adds nothing
    // to the file.
    for (const std::string& bad : {kHeader.substr(0, 22), wrongClass, std::string(40, '\0')}) {
        WriteBytes(Path("bad.loc"), bad);
        EXPECT_EQ(Import(c.Get(), Path("bad.loc"), NewFolder()), convart::kFailed);
        Add(0, Site("Tokyo"));
        EXPECT_EQ(Export(c.Get(), Path("bad.loc")), convart::kFailed);
        EXPECT_EQ(ReadBytes(Path("bad.loc")), bad);
    }
    EXPECT_TRUE(prompt.messages.empty());
}

// The count field has 16 bits, so one more record after 65535 would turn it into 0. The file here
// is a header with no records behind it, which shows that the export goes by the stored count.
TEST_F(ConvartTest, TheSkyCountNeverWraps)
{
    WriteBytes(Path("full.loc"), WithCount(65535));
    Add(0, Site("One too many"));
    auto c = Make<CFileConvartTheSky32V1>();
    EXPECT_EQ(Export(c.Get(), Path("full.loc")), convart::kFailed);
    EXPECT_EQ(ReadBytes(Path("full.loc")), WithCount(65535));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].text.find("65535"), std::string::npos);
}

TEST_F(ConvartTest, TheSkyRoundTripKeepsTheFieldsTheFormatCarries)
{
    int top = Add(0, Folder("List"));
    // The minutes 0, 7, 14 and so on up to 56 pass through a fraction of an hour and must come
    // back exact. For m = 56 the difference is 11:56, the height 5100 and the hemispheres west and
    // north.
    for (int m = 0; m < 60; m += 7) {
        CLocationData d = Site("Site " + std::to_string(m));
        d.m_Position.Set(m % 2, 100 + unsigned(m), unsigned(m), 59 - unsigned(m), m % 3 ? 1 : 0, unsigned(m), 59,
                         unsigned(m), m * 100 - 500);
        d.m_iTimeDifferencePlus = m % 2 || m == 0; // -00:00 reads back as +00:00
        d.m_iTimeDifferenceH = m / 5;
        d.m_iTimeDifferenceM = m;
        Add(top, d);
    }
    auto c = Make<CFileConvartTheSky32V1>();
    ASSERT_EQ(Export(c.Get(), Path("list.loc"), top), convart::kDone);
    int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("list.loc"), target), convart::kDone);
    auto original = Tree(top);
    auto back = Tree(target);
    ASSERT_EQ(back.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        // The format has no place for name 2 and the notes, so they are expected empty and zero.
        // The remaining fields must match.
        TreeEntry want = original[i];
        want.name2.clear();
        want.notes.assign(want.notes.size(), 0);
        EXPECT_EQ(back[i], want);
    }
}

TEST_F(ConvartTest, TheSkyImportRefusesValuesASiteCannotHold)
{
    // A NaN compares false with both ends of a range, so a test for too small or too large alone
    // lets it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string record;
    } cases[] = {
        {"latitude seconds not a number", Record("Bad", 35, 39, nan, 139, 44, 42, 9, 1, 1, 40)},
        {"longitude seconds infinite", Record("Bad", 35, 39, 1, 139, 44, std::numeric_limits<double>::infinity(), 9, 1, 1, 40)},
        {"negative degrees", Record("Bad", -35, 39, 1, 139, 44, 42, 9, 1, 1, 40)},
        {"latitude 91", Record("Bad", 91, 0, 0, 139, 44, 42, 9, 1, 1, 40)},
        {"north flag 2", Record("Bad", 35, 39, 1, 139, 44, 42, 9, 2, 1, 40)},
        {"time difference not a number", Record("Bad", 35, 39, 1, 139, 44, 42, nan, 1, 1, 40)},
        {"time difference 20 hours", Record("Bad", 35, 39, 1, 139, 44, 42, -20, 1, 1, 40)},
        {"elevation 20000", Record("Bad", 35, 39, 1, 139, 44, 42, 9, 1, 1, 20000)},
        {"name of 70 bytes", Record(std::string(70, 'n'), 35, 39, 1, 139, 44, 42, 9, 1, 1, 40)},
    };
    auto c = Make<CFileConvartTheSky32V1>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WriteBytes(Path("in.loc"), WithCount(3) + Record("Good", 35, 39, 1, 139, 44, 42, 9, 1, 1, 40) + kTag +
                                       k.record + kTag + Record("Good", 35, 39, 1, 139, 44, 42, 9, 1, 1, 40));
        int target = NewFolder();
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("in.loc"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        ASSERT_EQ(prompt.messages.size(), 1u);
        // The faulty record stands between two good ones, so the message must count it as the
        // second entry.
        EXPECT_NE(prompt.messages[0].text.find("2 件目"), std::string::npos) << prompt.messages[0].text;
    }
}
