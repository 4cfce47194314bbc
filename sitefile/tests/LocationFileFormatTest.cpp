/*
 * Pins the on-disk layout of a site file by building files through the fixture, closing them and
 * comparing raw bytes at fixed offsets. A file is a 110-byte header followed by 175-byte records,
 * so record n starts at 110 + 175 * n, and record 0 is the root. Fields are also read back through
 * ReadRecord, which shows that reader and writer agree. The header checks take another path:
 * edited copies of a good file go straight to CheckHeader.
 */
#include "sitefile/RecordLayout.h"
#include "sitefile/tests/SiteFileFixture.h"

#include "platform/CodePage.h"

#include <cstdlib>

using namespace sitefile;

namespace {

// The using-declaration makes CheckHeader public here, so a test sees its exact code without going
// through Open.
struct HeaderProbe : CLocationFile {
    using CLocationFile::CheckHeader;
};

int checkHeaderOf(const std::string& path)
{
    HeaderProbe probe;
    platform::SharedFile file;
    // -1 reports a file that did not open; an intact header gives 0.
    if (!file.Open(path, platform::ShareMode::ReadDenyWrite)) return -1;
    return probe.CheckHeader(file);
}

} // namespace

TEST_F(SiteFileTest, ValueTypesStartEmpty)
{
    CLocationDataPtr p;
    // -1 stands for no link, because 0 is a real record number, the root's.
    EXPECT_EQ(p.m_iRecord, -1);
    EXPECT_EQ(p.m_iBack, -1);
    EXPECT_EQ(p.m_iNext, -1);
    EXPECT_EQ(p.m_iChild, -1);
    EXPECT_EQ(p.m_iUrl, -1);
    CLocationData d(20);
    EXPECT_EQ(d.m_Notes, std::vector<unsigned char>(20, 0));
    EXPECT_TRUE(d.m_strName1.empty() && d.m_strName2.empty() && d.m_strUrl.empty());
    EXPECT_EQ(CLocationFile::IsInitializeConstData(), 1);
    EXPECT_EQ(CLocationFile::GetHeaderLength(), 110);
    EXPECT_EQ(CLocationFile::GetRecordSize(), 175);
}

TEST_F(SiteFileTest, NewFileIsHeaderAndRootExactly)
{
    CLocationFile standard, favorite;
    OpenNew(standard, "a.obs");
    OpenNew(favorite, "b.obs", CLocationFile::typeFavorite);
    standard.Close(0, 0);
    favorite.Close(0, 0);
    const std::string bytes = ReadBytes(Path("a.obs"));
    // 110 header bytes plus 175 for the root record.
    ASSERT_EQ(bytes.size(), 285u);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(GetU16(b), 110);
    EXPECT_EQ(GetI32(b + 2), 1);
    EXPECT_EQ(GetI32(b + 6), 1);
    EXPECT_EQ(GetU16(b + 10), 175);
    EXPECT_EQ(GetU16(b + 12), 60);
    EXPECT_EQ(GetU16(b + 14), 20);
    // Bytes 16 and 17 hold the lengths of two strings, terminators included: the second string
    // begins at 18 + 83 = 101, and 101 + 9 = 110 ends the header.
    EXPECT_EQ(b[16], 83);
    EXPECT_EQ(b[17], 9);
    EXPECT_EQ(bytes.substr(18, 83), std::string(kSignature) + '\0');
    EXPECT_EQ(bytes.substr(101, 9), std::string("Marivane\0", 9));
    std::string root(bytes.substr(110, 16));
    // Four 32-bit links of -1: an empty root has no neighbours, no child and no URL.
    EXPECT_EQ(root, std::string(16, '\xff'));
    EXPECT_EQ(b[110 + 16], 1);
    std::string rootName;
    platform::Utf8ToCp932("観測地", rootName);
    EXPECT_EQ(bytes.substr(110 + 33, rootName.size() + 1), rootName + '\0');
    const std::string fav = ReadBytes(Path("b.obs"));
    platform::Utf8ToCp932("よく行く観測地", rootName);
    EXPECT_EQ(fav.substr(110 + 33, rootName.size() + 1), rootName + '\0');
}

TEST_F(SiteFileTest, HeaderVerificationCodes)
{
    CLocationFile f;
    OpenNew(f, "good.obs");
    f.Close(0, 0);
    const std::string good = ReadBytes(Path("good.obs"));
    auto variant = [&](auto edit) {
        // The padding brings the file to 485 bytes, so the stored lengths 365 and 366 below are
        // judged by their value and not by the file ending early.
        std::string bytes = good + std::string(200, '\0');
        edit(bytes);
        WriteBytes(Path("v.obs"), bytes);
        return checkHeaderOf(Path("v.obs"));
    };
    EXPECT_EQ(variant([](std::string&) {}), 0);
    EXPECT_EQ(variant([](std::string& b) { b[101] = 'N'; }), CLocationFile::headerApplication);
    EXPECT_EQ(variant([](std::string& b) { b[20] = 'x'; }), CLocationFile::headerSignature);
    // With both strings wrong the application code is reported, so it takes precedence over the
    // signature code.
    EXPECT_EQ(variant([](std::string& b) { b[20] = 'x', b[101] = 'N'; }), CLocationFile::headerApplication);
    EXPECT_EQ(variant([](std::string& b) { b[12] = 61; }), CLocationFile::headerLabelLength);
    EXPECT_EQ(variant([](std::string& b) { b[14] = 21; }), CLocationFile::headerNoteSize);
    EXPECT_EQ(variant([](std::string& b) { b[10] = 1; }), CLocationFile::headerRecordSize);
    EXPECT_EQ(variant([](std::string& b) { b.resize(0); }), CLocationFile::headerUnreadable);
    EXPECT_EQ(variant([](std::string& b) { b.resize(1); }), CLocationFile::headerUnreadable);
    EXPECT_EQ(variant([](std::string& b) { b.resize(60); }), CLocationFile::headerUnreadable);
    EXPECT_EQ(variant([](std::string& b) { b.resize(300), PutU16(reinterpret_cast<unsigned char*>(&b[0]), 365); }),
              CLocationFile::headerUnreadable)
        << "shorter than its stored header length";
    // Stored lengths at the edges of the accepted range.
    EXPECT_EQ(variant([](std::string& b) { PutU16(reinterpret_cast<unsigned char*>(&b[0]), 110 + 255); }),
              CLocationFile::headerLength);
    // 365 still gets its own code; 366, and 104 below, count as unreadable although the file has
    // enough bytes for them.
    EXPECT_EQ(variant([](std::string& b) { PutU16(reinterpret_cast<unsigned char*>(&b[0]), 110 + 256); }),
              CLocationFile::headerUnreadable);
    EXPECT_EQ(variant([](std::string& b) { PutU16(reinterpret_cast<unsigned char*>(&b[0]), 104); }),
              CLocationFile::headerUnreadable);
}

TEST_F(SiteFileTest, SiteFieldsAreStoredByteForByte)
{
    CLocationFile f;
    OpenNew(f, "s.obs");
    CLocationData s = Site("富士山頂");
    s.m_Position.Set(0, 138, 43, 39, 0, 35, 21, 38, -12);
    s.m_iTimeDifferencePlus = 0;
    s.m_iTimeDifferenceH = 3;
    s.m_iTimeDifferenceM = 30;
    // 258 needs two bytes; keeping the low byte alone would read back as 2.
    s.m_iDstCode = 258;
    const int r = Add(f, 0, s, 2);
    ASSERT_EQ(r, 1);
    CLocationData back(20);
    CLocationDataPtr p;
    ASSERT_TRUE(f.ReadRecord(r, &p, &back));
    EXPECT_EQ(back.m_Position, s.m_Position);
    EXPECT_EQ(back.m_iTimeDifferencePlus, 0);
    EXPECT_EQ(back.m_iTimeDifferenceH, 3);
    EXPECT_EQ(back.m_iTimeDifferenceM, 30);
    EXPECT_EQ(back.m_iDstCode, 258);
    EXPECT_EQ(back.m_Notes, s.m_Notes);
    EXPECT_EQ(back.m_strName1, s.m_strName1);
    std::string saved;
    f.Close(1, 0, &saved);
    EXPECT_EQ(saved, Path("s.obs"));
    const std::string bytes = ReadBytes(Path("s.obs"));
    // The first entry added is record 1, right behind the root.
    const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data()) + 110 + 175;
    EXPECT_EQ(rec[16], 0);
    EXPECT_EQ(rec[17], 0);
    EXPECT_EQ(rec[18], 138);
    EXPECT_EQ(rec[28], 0) << "negative elevation: sign byte 0";
    EXPECT_EQ(GetU16(rec + 29), 12);
    EXPECT_EQ(GetU16(rec + 31), 258);
    // The first name starts at 33 and each of the two names takes 60 bytes plus a terminator: 33 +
    // 2 * 61 = 155 = 35 + 120. Site() numbers its notes from 1.
    EXPECT_EQ(rec[35 + 120], 1) << "notes start at 35 + 2L";
}

TEST_F(SiteFileTest, NamesAndValuesThatDoNotFitAreRefused)
{
    CLocationFile f;
    OpenNew(f, "s.obs");
    CLocationData s = Site("x");
    s.m_strName1 = std::string(61, 'a');
    EXPECT_EQ(Add(f, 0, s, 2), -1);
    s.m_strName1 = std::string(60, 'a');
    EXPECT_EQ(Add(f, 0, s, 2), 1);
    // The height is stored as a sign byte and a 16-bit magnitude, which ends at 65535.
    s.m_Position.m_iLandHeight = 70000;
    EXPECT_EQ(Add(f, 0, s, 2), -1);
    EXPECT_EQ(f.GetRecordCount(0, 0), 2) << "no record was taken for a refused entry";
    f.Close(0, 0);
}

TEST_F(SiteFileTest, UrlPiecesFillRecordsOf157Bytes)
{
    CLocationFile f;
    OpenNew(f, "u.obs");
    const std::string u157(157, 'a'), u158 = std::string(157, 'b') + "c";
    const int a = Add(f, 0, Site("a", u157), 2);
    EXPECT_EQ(f.GetRecordCount(0, 0), 3);
    const int b = Add(f, 0, Site("b", u158), 2);
    // Site b adds itself and two URL records, because its 158th byte no longer fits in the first
    // piece.
    EXPECT_EQ(f.GetRecordCount(0, 0), 6);
    // The site's m_iUrl leads to the first piece, whose own m_iUrl leads to the second.
    const int second = Links(f, Links(f, b).m_iUrl).m_iUrl;
    EXPECT_EQ(Links(f, second).m_iUrl, -1);
    CLocationData d(20);
    CLocationDataPtr p;
    ASSERT_TRUE(f.ReadRecord(a, &p, &d));
    EXPECT_EQ(d.m_strUrl, u157);
    ASSERT_TRUE(f.ReadRecord(b, &p, &d));
    EXPECT_EQ(d.m_strUrl, u158);
    f.Close(1, 0);
    const std::string bytes = ReadBytes(Path("u.obs"));
    EXPECT_EQ(bytes.substr(110 + 175 * size_t(second) + 16, 2), std::string("c\0", 2));
}

TEST_F(SiteFileTest, DaylightCodeOneTakesTheComputersZone)
{
    struct Case {
        const char* tz;
        // A TZ offset counts hours west of UTC, so EST5 is behind UTC (plus 0) and IST-5:30 is
        // ahead of it (plus 1).
        int plus, hours, minutes;
    } cases[] = {{"EST5", 0, 5, 0}, {"IST-5:30", 1, 5, 30}, {"UTC0", 1, 0, 0}};
    CLocationFile f;
    OpenNew(f, "d.obs");
    CLocationData s = Site("x");
    s.m_iDstCode = 1;
    const int r = Add(f, 0, s, 2);
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        CLocationData d(20);
        CLocationDataPtr p;
        ASSERT_TRUE(f.ReadRecord(r, &p, &d));
        EXPECT_EQ(d.m_iTimeDifferencePlus, c.plus);
        EXPECT_EQ(d.m_iTimeDifferenceH, c.hours);
        EXPECT_EQ(d.m_iTimeDifferenceM, c.minutes);
        EXPECT_EQ(d.m_iDstCode, 1);
    }
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    f.Close(1, 0);
    const std::string bytes = ReadBytes(Path("d.obs"));
    // Byte 26 still holds the 9 hours that Site() set, so code 1 changes what ReadRecord returns
    // but not the record.
    EXPECT_EQ(bytes[110 + 175 + 26], 9) << "the stored time difference is kept";
}
