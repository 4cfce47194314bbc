/*
 * Checks the import of Tarvo95 files, which hold a signed header followed by 80-byte records with
 * fields at fixed offsets. Header and Record build such files in memory; each test writes one to
 * disk, imports it into a new folder and looks at the tree and the prompt. A record is skipped,
 * added as a site, or ends the import with nothing kept. The signature is checked before the
 * records, and its failure is the one that shows no message.
 */
#include "components/converters/ConvartTarvo95File.h"
#include "components/converters/FileConvartTarvo95.h"
#include "components/converters/tests/ConvartTestSupport.h"

namespace {

std::string Header() { return std::string(CConvartTarvo95File::kSignature) + std::string(14, '\x1A'); }

// fields: name, lon hemisphere, lon d/m/s, lat hemisphere, lat d/m, hours, code, elevation
std::string Record(const std::string& name, char west, const char* lonD, const char* lonM, const char* lonS,
                   char south, const char* latD, const char* latM, const char* hours, char code,
                   const char* height)
{
    // Starts from zero bytes, so a text shorter than its field is ended by a zero. Each put
    // overwrites as many bytes as it writes, which keeps the record at 80 bytes as long as the
    // text stays within it.
    std::string r(80, '\0');
    auto put = [&](size_t at, const std::string& text) { r.replace(at, text.size(), text); };
    put(0, name);
    r[49] = west;
    put(50, lonD);
    put(54, lonM);
    put(57, lonS);
    r[60] = south;
    put(61, latD);
    put(64, latM);
    put(67, hours);
    r[73] = code;
    // The last field has six bytes, 74 to 79. The value "999999" used below fills it completely
    // and leaves no zero at its end.
    put(74, height);
    return r;
}

} // namespace

// The record without a name is skipped although its other fields are valid. Numbers padded with
// blanks on the left, such as " 70", must still be read.
TEST_F(ConvartTest, Tarvo95ImportReadsRecordsAndSkipsEmptyOnes)
{
    std::string file = Header() + Record("Tokyo", 0, "139", "44", "42", 0, "35", "39", "9", 'x', "40") +
                       Record("", 0, "1", "1", "1", 0, "1", "1", "1", 0, "1") +
                       Record("West", 1, " 70", "39", "0", 1, "33", "27", "-3.5", 0, "  570") +
                       std::string(79, 'z'); // a record cut short is not read
    WriteBytes(Path("in.dat"), file);
    int target = NewFolder();
    auto c = Make<CFileConvartTarvo95>();
    ASSERT_EQ(Import(c.Get(), Path("in.dat"), target), convart::kDone);
    auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name1, "Tokyo");
    EXPECT_EQ(std::tie(tree[0].e, tree[0].lonD, tree[0].lonM, tree[0].lonS), std::make_tuple(1, 139, 44, 42));
    // The format has no seconds for the latitude, so they are always 0.
    EXPECT_EQ(std::tie(tree[0].n, tree[0].latD, tree[0].latM, tree[0].latS), std::make_tuple(1, 35, 39, 0));
    EXPECT_EQ(std::tie(tree[0].plus, tree[0].hours, tree[0].minutes, tree[0].height), std::make_tuple(1, 9, 0, 40));
    std::vector<unsigned char> notes(20, 0);
    // The record's code byte is kept as the first byte of the site's notes; the rest stays zero.
    notes[0] = 'x';
    EXPECT_EQ(tree[0].notes, notes);
    EXPECT_EQ(tree[1].name1, "West");
    EXPECT_EQ(std::tie(tree[1].e, tree[1].lonD, tree[1].n, tree[1].latD), std::make_tuple(0, 70, 0, 33));
    // A set hemisphere byte means west or south. The hours are a signed decimal: "-3.5" becomes a
    // cleared plus flag, 3 hours and 30 minutes.
    EXPECT_EQ(std::tie(tree[1].plus, tree[1].hours, tree[1].minutes, tree[1].height), std::make_tuple(0, 3, 30, 570));
    EXPECT_EQ(progress.size(), 2u);
    // The count covers sites added, not records read: West is the third record but reports as the
    // second.
    EXPECT_EQ(progress[1].first, int(2 * 100 / (file.size() / 80 + 1)));
}

TEST_F(ConvartTest, Tarvo95FileNeedsItsSignature)
{
    auto c = Make<CFileConvartTarvo95>();
    WriteBytes(Path("header.dat"), Header());
    int target = NewFolder();
    // A header with no records after it is a valid, empty list, so the import succeeds and adds
    // nothing.
    EXPECT_EQ(Import(c.Get(), Path("header.dat"), target), convart::kDone);
    EXPECT_TRUE(Tree(target).empty());

    std::string wrong = Header();
    wrong[65] = 'N';
    // The first variant changes byte 65 of the header, the second ends just before it, so the
    // comparison has to reach that byte and notice a file that is too short.
    for (const std::string& bad : {wrong, Header().substr(0, 65)}) {
        WriteBytes(Path("bad.dat"), bad);
        EXPECT_EQ(Import(c.Get(), Path("bad.dat"), target), convart::kFailed);
    }
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(ConvartTest, Tarvo95ValueTheSiteFileCannotHoldEndsTheImport)
{
    // Longitude seconds 999 do not fit a site record: nothing is added, and the
    // message names the record and the field.
    std::string file = Header() + Record("First", 0, "1", "2", "3", 0, "4", "5", "0", 0, "6") +
                       Record("Wide", 0, "1", "2", "999", 0, "4", "5", "0", 0, "6") +
                       Record("Never", 0, "1", "2", "3", 0, "4", "5", "0", 0, "6");
    WriteBytes(Path("in.dat"), file);
    int target = NewFolder();
    auto c = Make<CFileConvartTarvo95>();
    EXPECT_EQ(Import(c.Get(), Path("in.dat"), target), convart::kFailed);
    EXPECT_TRUE(Tree(target).empty());
    ASSERT_EQ(prompt.messages.size(), 1u);
    // Records are counted from one and the header is left out, so Wide is number 2. First had
    // already been read by then and still must not appear in the tree.
    EXPECT_NE(prompt.messages[0].text.find("2 件目"), std::string::npos) << prompt.messages[0].text;
    EXPECT_NE(prompt.messages[0].text.find("Wide"), std::string::npos);
    EXPECT_NE(prompt.messages[0].text.find("経度"), std::string::npos);
}

// Text that is not a number must be refused, not read as zero. "nan" is a case of its own, because
// the standard conversion to floating point accepts it as a value.
TEST_F(ConvartTest, Tarvo95ImportRefusesFieldsThatDoNotRead)
{
    struct Case {
        const char* name;
        std::string record;
    } cases[] = {
        {"letters for degrees", Record("Bad", 0, "abc", "2", "3", 0, "4", "5", "0", 0, "6")},
        {"latitude 95", Record("Bad", 0, "1", "2", "3", 0, "95", "5", "0", 0, "6")},
        {"time difference of letters", Record("Bad", 0, "1", "2", "3", 0, "4", "5", "nan", 0, "6")},
        {"time difference 99 hours", Record("Bad", 0, "1", "2", "3", 0, "4", "5", "99", 0, "6")},
        {"elevation 999999", Record("Bad", 0, "1", "2", "3", 0, "4", "5", "0", 0, "999999")},
    };
    auto c = Make<CFileConvartTarvo95>();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The good record comes first, so the empty tree shows that sites read before the fault
        // are dropped too.
        WriteBytes(Path("in.dat"), Header() + Record("Good", 0, "1", "2", "3", 0, "4", "5", "0", 0, "6") + k.record);
        int target = NewFolder();
        prompt.messages.clear();
        EXPECT_EQ(Import(c.Get(), Path("in.dat"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
}
