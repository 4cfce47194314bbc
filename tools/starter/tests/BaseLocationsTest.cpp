/*
 * Builds location streams byte by byte and checks what ReadBaseLocations makes of them.
 * StreamWriter appends to one growing string, so the order of its calls is the layout of the
 * stream: a count first, then that many locations. One test compares the decoded fields with the
 * values written. The other starts from a good stream of one location and breaks it in different
 * ways, expecting a refusal from the reader.
 */
#include "tools/starter/BaseLocations.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes the stream as Stellarium's data file holds it (big-endian).
class StreamWriter {
public:
    StreamWriter& U32(uint32_t v)
    {
        // Shift binds tighter than &, so this takes the top byte first: 0x04D2 is appended as 00
        // 00 04 D2.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char(v >> shift & 0xFF);
        return *this;
    }
    StreamWriter& Double(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // The high half goes first, so the double's eight bytes are big-endian as a whole.
        return U32(uint32_t(bits >> 32)).U32(uint32_t(bits));
    }
    StreamWriter& Units(std::u16string_view text)
    {
        // The length counts bytes, not characters: "State" is written as 10, and a character
        // outside the BMP takes 4.
        U32(uint32_t(text.size() * 2));
        for (char16_t c : text) bytes += {char(c >> 8), char(c & 0xFF)};
        return *this;
    }
    StreamWriter& Location(std::u16string_view name, char16_t role, double lat, double lon, int32_t alt,
                           std::u16string_view zone)
    {
        Units(std::u16string(name) + u", Somewhere").Units(name).Units(u"State").Units(u"Eastern Asia");
        // The role is a bare UTF-16 unit with no length before it, unlike the texts.
        bytes += {char(role >> 8), char(role & 0xFF)};
        U32(1234).Double(lat).Double(lon).U32(uint32_t(alt)).U32(3).Units(zone).Units(u"Earth");
        U32(0xFFFFFFFFu); // no landscape
        bytes += '\0';
        return *this;
    }
    std::string bytes;
};

TEST(BaseLocationsTest, ReadsEveryFieldAndTheTextsAsUtf8)
{
    StreamWriter w;
    w.U32(2)
        .Location(u"Nobeyama", u'O', 35.94, 138.47, 1350, u"Asia/Tokyo")
        .Location(u"K\u00f6nigstuhl \U0001F52D", u'N', -24.5, -70.25, -12, u"Europe/Berlin");
    std::vector<starter::BaseLocation> out;
    std::string error;
    ASSERT_TRUE(starter::ReadBaseLocations(w.bytes, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "Nobeyama");
    EXPECT_EQ(out[0].state, "State");
    EXPECT_EQ(out[0].region, "Eastern Asia");
    EXPECT_EQ(out[0].role, u'O');
    EXPECT_EQ(out[0].population, 1234);
    EXPECT_DOUBLE_EQ(out[0].latitude, 35.94);
    EXPECT_DOUBLE_EQ(out[0].longitude, 138.47);
    EXPECT_EQ(out[0].altitude, 1350);
    EXPECT_EQ(out[0].timeZone, "Asia/Tokyo");
    EXPECT_EQ(out[0].planet, "Earth");
    // The telescope sign is a surrogate pair in the stream and must come out as one four-byte
    // UTF-8 sequence, not as two of three bytes.
    EXPECT_EQ(out[1].name, "K\xC3\xB6nigstuhl \xF0\x9F\x94\xAD");
    EXPECT_EQ(out[1].altitude, -12);
    EXPECT_DOUBLE_EQ(out[1].longitude, -70.25);
}

TEST(BaseLocationsTest, DamagedStreamsFailWithoutReadingPastTheEnd)
{
    StreamWriter good;
    good.U32(1).Location(u"Paranal", u'O', -24.6, -70.4, 2635, u"America/Santiago");
    std::vector<starter::BaseLocation> out;
    std::string error;
    // Every cut of the stream is refused.
    for (size_t length = 0; length < good.bytes.size(); ++length)
        EXPECT_FALSE(starter::ReadBaseLocations(std::string_view(good.bytes).substr(0, length), out, error)) << length;

    // Where substr(4) is used it drops the good stream's own count, so the new count stands before
    // a sound record. The oversized text length 0xFFFFFFF0 is even, so the rule on odd lengths
    // cannot be what refuses it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a count the data cannot hold", StreamWriter().U32(0x7FFFFFFF).bytes + good.bytes.substr(4)},
        {"bytes after the last location", good.bytes + "x"},
        {"a text of odd length", StreamWriter().U32(1).U32(3).bytes + "abc" + good.bytes.substr(4)},
        {"a lone surrogate", StreamWriter().U32(1).Units(u"\xD800").bytes + good.bytes.substr(4)},
        {"a text longer than the data", StreamWriter().U32(1).U32(0xFFFFFFF0u).bytes},
    };
    for (const auto& c : cases) {
        // Cleared so that the message of the case before cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(starter::ReadBaseLocations(c.bytes, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
