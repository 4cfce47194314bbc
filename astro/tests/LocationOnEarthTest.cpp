/*
 * Checks the conversion between decimal degrees and sign, degrees, minutes and seconds, and the
 * location class that stores positions in that split form. A location is set from decimals, from
 * text and from an archive, then read back and compared. The last test covers the dialog range
 * checks, whose messages go to a scripted prompt instead of the screen.
 */
#include "astro/Astro.h"
#include "astro/LocationOnEarth.h"
#include "platform/Archive.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(DegreeToDMS, SplitsAndCarriesRoundedSeconds)
{
    // Seconds are rounded and then carried: 35.999999 has 3599.9964 seconds past 35 degrees, which
    // round to 3600 and give 36:00:00. With wrap 24, a carry up to 24 returns to 0. The sign is 1
    // for zero and above, and stays 0 for -0.0001 though every part rounds to zero.
    struct Case {
        int wrap;
        double x;
        int sign, d, m, s;
    } cases[] = {
        {0, 35.999999, 1, 36, 0, 0},  {0, 139.75, 1, 139, 45, 0}, {0, -0.0001, 0, 0, 0, 0},
        {0, -12.5125, 0, 12, 30, 45}, {24, 23.9999999, 1, 0, 0, 0}, {0, 0.0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        int d, m, s;
        EXPECT_EQ(CAstro::DegreeToDMS(c.wrap, c.x, &d, &m, &s), c.sign);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
    }
    // The sign of the degrees applies to the minutes and seconds too: -(12 + 30/60 + 45/3600).
    EXPECT_DOUBLE_EQ(CAstro::DMStoDegree(-12, 30, 45), -12.5125);
    EXPECT_DOUBLE_EQ(CAstro::DMStoDegree(139, 45, 0), 139.75);
}

TEST(LocationOnEarth, DecimalDegreesAndHemispheres)
{
    CLocationOnEarth p;
    EXPECT_EQ(p, CLocationOnEarth(1, 0, 0, 0, 1, 0, 0, 0, 0));
    // Past 180 the longitude turns west: 200 - 360 = -160.
    p.SetLongitude(200.0);
    EXPECT_EQ(p.m_iLongitudeE, 0);
    EXPECT_EQ(p.m_uiLongitudeD, 160u);
    p.SetLongitude(-0.0001);
    EXPECT_EQ(p.m_iLongitudeE, 0);
    EXPECT_EQ(p.m_uiLongitudeD + p.m_uiLongitudeM + p.m_uiLongitudeS, 0u);
    // A plain comparison can't tell -0.0 from 0.0, so signbit shows that the west flag survived.
    EXPECT_TRUE(std::signbit(p.GetLongitude()));
    p.Set(-70.5, -33.25, 2500);
    double lon, lat;
    int h;
    p.Get(&lon, &lat, &h);
    EXPECT_DOUBLE_EQ(lon, -70.5);
    EXPECT_DOUBLE_EQ(lat, -33.25);
    EXPECT_EQ(h, 2500);
}

TEST(LocationOnEarth, TextAndArchiveForms)
{
    CLocationOnEarth p(1, 139, 45, 0, 1, 35, 40, 0, 40);
    std::string text;
    p.Get(text);
    EXPECT_EQ(text, "1:139:45:00:1:35:40:00:+040");
    CLocationOnEarth q;
    ASSERT_TRUE(q.Set(text));
    EXPECT_EQ(q, p);
    EXPECT_FALSE(q.Set("1:139:45"));
    CLocationOnEarth(0, 1, 2, 3, 0, 4, 5, 6, -12).Get(text);
    EXPECT_EQ(text, "0:001:02:03:0:04:05:06:-012");

    CArchive out;
    out << p;
    // Nine fields of four bytes each. The second is the longitude degrees, 139 or 0x8B, low byte
    // first; the explicit length keeps the zero bytes in the expected string.
    ASSERT_EQ(out.Bytes().size(), 36u);
    EXPECT_EQ(out.Bytes().substr(4, 4), std::string("\x8B\0\0\0", 4));
    CArchive in(out.Bytes());
    CLocationOnEarth r;
    in >> r;
    EXPECT_EQ(r, p);
}

TEST(LocationOnEarth, ValidatorsShowTheirMessage)
{
    platform::RegisterStrings(platform::kProgramStrings, {{7001, "latitude out of range"}});
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt use(prompt);
    // The limits are inclusive: exactly 90 or 180 degrees passes, one second more fails. Only the
    // two failures leave a message.
    EXPECT_TRUE(DDV_MinMaxLatitude(nullptr, 1, 90, 0, 0, 7001));
    EXPECT_FALSE(DDV_MinMaxLatitude(nullptr, 1, 90, 0, 1, 7001));
    EXPECT_TRUE(DDV_MinMaxLongitude(nullptr, 0, 180, 0, 0, 7001));
    EXPECT_FALSE(DDV_MinMaxLongitude(nullptr, 0, 180, 0, 1, 7001));
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[0].text, "latitude out of range");
    EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Exclamation);
}
