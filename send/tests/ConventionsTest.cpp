// The conventions table, one row per peer for a site in each quarter of the
// globe: West and North, West and South, East and South, East and North.
#include "send/Conventions.h"
#include "send/SitePosition.h"

#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "sitefile/LocationData.h"
#include "sitefile/LocationFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using sitesend::Peer;
using sitesend::SitePosition;

struct Site {
    const char* name;
    int east, lonD, lonM, lonS, north, latD, latM, latS, elevation;
    int offsetMinutes, dstMinutes; // standard offset east, bias in force
};

// Whole seconds of arc, as site files hold them.
constexpr Site kMaunaKea{"Mauna Kea", 0, 155, 28, 24, 1, 19, 49, 32, 4205, -600, 0};
constexpr Site kParanal{"Paranal", 0, 70, 24, 15, 0, 24, 37, 38, 2635, -240, 60};
constexpr Site kSidingSpring{"Siding Spring", 1, 149, 3, 52, 0, 31, 16, 24, 1165, 600, 60};
constexpr Site kNobeyama{"Nobeyama", 1, 138, 28, 21, 1, 35, 56, 30, 1350, 540, 0};

SitePosition PositionOf(const Site& s)
{
    SitePosition p;
    p.name = s.name;
    const double lon = s.lonD + s.lonM / 60.0 + s.lonS / 3600.0, lat = s.latD + s.latM / 60.0 + s.latS / 3600.0;
    p.longitude = s.east ? lon : -lon;
    p.latitude = s.north ? lat : -lat;
    p.elevation = s.elevation;
    p.standardOffset = s.offsetMinutes * 60;
    p.dstBias = s.dstMinutes * 60;
    return p;
}

struct Row {
    Peer peer;
    const Site* site;
    double latitude, longitude, elevation;
    bool hasOffset;
    double offsetHours;
};

const Row kRows[] = {
    // INDI: longitude 0..360 east, offset with daylight-saving time.
    {Peer::Indi, &kMaunaKea, 19.825556, 204.526667, 4205, true, -10.0},
    {Peer::Indi, &kParanal, -24.627222, 289.595833, 2635, true, -3.0},
    {Peer::Indi, &kSidingSpring, -31.273333, 149.064444, 1165, true, 11.0},
    {Peer::Indi, &kNobeyama, 35.941667, 138.4725, 1350, true, 9.0},
    // KStars: east positive -180..180, standard offset (KStars applies its own rule).
    {Peer::KStars, &kMaunaKea, 19.825556, -155.473333, 4205, true, -10.0},
    {Peer::KStars, &kParanal, -24.627222, -70.404167, 2635, true, -4.0},
    {Peer::KStars, &kSidingSpring, -31.273333, 149.064444, 1165, true, 10.0},
    {Peer::KStars, &kNobeyama, 35.941667, 138.4725, 1350, true, 9.0},
    // Stellarium: east positive -180..180, whole metres, no offset.
    {Peer::Stellarium, &kMaunaKea, 19.825556, -155.473333, 4205, false, 0},
    {Peer::Stellarium, &kParanal, -24.627222, -70.404167, 2635, false, 0},
    {Peer::Stellarium, &kSidingSpring, -31.273333, 149.064444, 1165, false, 0},
    {Peer::Stellarium, &kNobeyama, 35.941667, 138.4725, 1350, false, 0},
    // gpsd (read only): as Stellarium.
    {Peer::Gpsd, &kMaunaKea, 19.825556, -155.473333, 4205, false, 0},
    {Peer::Gpsd, &kParanal, -24.627222, -70.404167, 2635, false, 0},
    {Peer::Gpsd, &kSidingSpring, -31.273333, 149.064444, 1165, false, 0},
    {Peer::Gpsd, &kNobeyama, 35.941667, 138.4725, 1350, false, 0},
};

TEST(Conventions, EveryPeerGetsEveryQuarterOfTheGlobeInItsOwnForm)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(sitesend::ConventionOf(row.peer).name) + " " + row.site->name);
        const SitePosition site = PositionOf(*row.site);
        const sitesend::PeerValues v = sitesend::ToPeer(row.peer, site);
        EXPECT_NEAR(v.latitude, row.latitude, 1e-6);
        EXPECT_NEAR(v.longitude, row.longitude, 1e-6);
        EXPECT_DOUBLE_EQ(v.elevation, row.elevation);
        EXPECT_EQ(v.hasOffset, row.hasOffset);
        EXPECT_DOUBLE_EQ(v.offsetHours, row.offsetHours);
        // And back: the same place within a second of arc.
        const SitePosition back = sitesend::FromPeer(row.peer, v);
        EXPECT_TRUE(sitesend::SamePlace(back, site, true));
        EXPECT_GE(back.longitude, -180.0);
        EXPECT_LE(back.longitude, 180.0);
    }
    // Every peer of the table has its rows.
    for (const auto& c : sitesend::Conventions()) {
        int rows = 0;
        for (const Row& row : kRows) rows += row.peer == c.peer;
        EXPECT_EQ(rows, 4) << c.name;
    }
}

TEST(Conventions, EdgesOfLongitudeAndElevation)
{
    SitePosition p;
    p.longitude = -180.0; // the date line from the west
    EXPECT_DOUBLE_EQ(sitesend::ToPeer(Peer::Indi, p).longitude, 180.0);
    EXPECT_DOUBLE_EQ(sitesend::ToPeer(Peer::KStars, p).longitude, 180.0);
    p.longitude = -1e-9; // a hair west of Greenwich stays below 360
    EXPECT_LT(sitesend::ToPeer(Peer::Indi, p).longitude, 360.0);
    p.longitude = 0;
    p.elevation = 2635.5;
    EXPECT_DOUBLE_EQ(sitesend::ToPeer(Peer::Stellarium, p).elevation, 2636.0);
    EXPECT_DOUBLE_EQ(sitesend::ToPeer(Peer::Indi, p).elevation, 2635.5);
    // An INDI longitude of 359.99 is just west of Greenwich, not far east.
    sitesend::PeerValues v;
    v.longitude = 359.99;
    EXPECT_NEAR(sitesend::FromPeer(Peer::Indi, v).longitude, -0.01, 1e-9);
    // Places one second of arc apart across the date line are the same place.
    SitePosition a, b;
    a.longitude = 180.0;
    b.longitude = -179.9999;
    EXPECT_TRUE(sitesend::SamePlace(a, b, false));
    b.longitude = -179.999;
    EXPECT_FALSE(sitesend::SamePlace(a, b, false));
}

TEST(SitePosition, ARecordBecomesSignedDegreesAndBack)
{
    CLocationData d(CLocationFile::GetNoteSize());
    d.m_strName1 = "Paranal";
    d.m_Position.Set(0, 70, 24, 15, 0, 24, 37, 38, 2635);
    d.m_iTimeDifferencePlus = 0;
    d.m_iTimeDifferenceH = 4;
    d.m_iTimeDifferenceM = 0;
    d.m_iDstCode = 0;
    const SitePosition p = sitesend::FromLocationData(d, 0);
    EXPECT_NEAR(p.latitude, -24.627222, 1e-6);
    EXPECT_NEAR(p.longitude, -70.404167, 1e-6);
    EXPECT_EQ(p.elevation, 2635);
    EXPECT_EQ(p.standardOffset, -4 * 3600);
    EXPECT_EQ(p.dstBias, 0);

    CLocationData back(CLocationFile::GetNoteSize());
    sitesend::ToLocationData(p, back);
    EXPECT_TRUE(back.m_Position == d.m_Position);
    EXPECT_EQ(back.m_iDstCode, 1); // the computer's zone
    EXPECT_EQ(back.m_iKind, 0);
}

TEST(SitePosition, DaylightSavingBiasFollowsTheRuleAtTheMomentOfSending)
{
    const std::string rules = std::string(std::getenv("MARIVANE_BUILD_DIR")) + "/share/marivane/DstData.dst";
    setenv("TZ", "America/Santiago", 1);
    tzset();
    ASSERT_TRUE(CTimeEx::Create(rules, 0, 0, 0, 0, 0)) << rules;
    const std::time_t january = 1736942400; // 2025-01-15 12:00 UTC, Chilean summer
    const std::time_t july = 1752580800;    // 2025-07-15 12:00 UTC, Chilean winter
    // Code 1: the computer's own zone.
    EXPECT_EQ(sitesend::DstBiasAt(1, -4 * 3600, january), 3600);
    EXPECT_EQ(sitesend::DstBiasAt(1, -4 * 3600, july), 0);
    // Code 0: never; code 2: always.
    EXPECT_EQ(sitesend::DstBiasAt(0, -4 * 3600, january), 0);
    EXPECT_GT(sitesend::DstBiasAt(2, 9 * 3600, july), 0);
    CTimeEx::Destroy();
    unsetenv("TZ");
    tzset();
}

TEST(SitePosition, ImpossibleValuesAreNamed)
{
    SitePosition p;
    std::string why;
    EXPECT_TRUE(sitesend::IsPlausible(p, &why));
    p.latitude = 91;
    EXPECT_FALSE(sitesend::IsPlausible(p, &why));
    EXPECT_NE(why.find("latitude"), std::string::npos);
    p.latitude = std::nan("");
    EXPECT_FALSE(sitesend::IsPlausible(p));
    p.latitude = 0;
    p.elevation = 1e9;
    EXPECT_FALSE(sitesend::IsPlausible(p));
    p.elevation = 0;
    p.standardOffset = 15 * 3600;
    EXPECT_FALSE(sitesend::IsPlausible(p));
}

} // namespace
