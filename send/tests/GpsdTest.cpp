// A fix from gpsd, fed an NMEA log by gpsfake, both started by the test.
#include "send/SiteSender.h"
#include "send/tests/TestPeers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Nobeyama: 35°56.4' N 138°28.6' E, 1350 m above the geoid.
std::string NobeyamaLog()
{
    std::string log;
    // Twenty fixes one second apart, from 12:00:00 to 12:00:19, all at the same place.
    for (int i = 0; i < 20; ++i) {
        char t[16];
        std::snprintf(t, sizeof t, "1200%02d.00", i);
        // NMEA packs degrees and minutes together: 3556.4000 is 35 degrees and 56.4 minutes, 35.94
        // degrees.
        log += sendtest::Nmea(std::string("GPRMC,") + t + ",A,3556.4000,N,13828.6000,E,0.0,0.0,150125,,,A");
        // The height above mean sea level is 1350.0 and the geoid separation 36.0, so a reader
        // that took the ellipsoid height would get 1386 and fail the test.
        log += sendtest::Nmea(std::string("GPGGA,") + t + ",3556.4000,N,13828.6000,E,1,08,0.9,1350.0,M,36.0,M,,");
        // The 3 declares a three-dimensional fix, one that includes height.
        log += sendtest::Nmea("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2");
    }
    return log;
}

TEST(Gpsd, AFixFromTheLogBecomesThePosition)
{
    sendtest::EnterPrivateNetwork();
    sendtest::FakeGps gps;
    ASSERT_TRUE(gps.Start(NobeyamaLog()));
    sitesend::Receiver receiver;
    receiver.kind = sitesend::Receiver::Kind::Gpsd;
    receiver.port = gps.Port();
    const auto r = sitesend::ReadPosition(receiver, 15000);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NEAR(r.position.latitude, 35.94, 1e-7);
    EXPECT_NEAR(r.position.longitude, 138 + 28.6 / 60, 1e-7);
    EXPECT_NEAR(r.position.elevation, 1350.0, 1e-6); // above mean sea level, not the ellipsoid
}

TEST(Gpsd, NoDaemonOrNoFixFailsWithinTheTimeLimit)
{
    sendtest::EnterPrivateNetwork();
    sitesend::Receiver receiver;
    receiver.kind = sitesend::Receiver::Kind::Gpsd;
    // Nothing is expected to listen on this port, so the connection itself fails.
    receiver.port = sendtest::FreeLoopbackPort();
    auto r = sitesend::ReadPosition(receiver, 2000);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("cannot reach gpsd"), std::string::npos) << r.message;

    // A receiver without a fix: void RMC sentences only.
    std::string log;
    // V marks the sentence void and the position fields are empty: gpsd has a talking receiver,
    // but no place.
    for (int i = 0; i < 40; ++i) log += sendtest::Nmea("GPRMC,120000.00,V,,,,,,,150125,,,N");
    sendtest::FakeGps gps;
    ASSERT_TRUE(gps.Start(log));
    receiver.port = gps.Port();
    const auto t0 = std::chrono::steady_clock::now();
    r = sitesend::ReadPosition(receiver, 2000);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("no fix"), std::string::npos) << r.message;
    // Allows 1.5 s beyond the limit of 2 s for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3500));
}

} // namespace
