// Sending to and reading from a real INDI server with the telescope and GPS
// simulators, started by each test on a free loopback port.
#include "send/SiteSender.h"
#include "send/tests/TestPeers.h"
#include "sitefile/LocationData.h"
#include "sitefile/LocationFile.h"

#include <cmath>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using sitesend::SendStatus;
using sitesend::SitePosition;

constexpr const char* kMount = "Telescope Simulator";
constexpr const char* kGps = "GPS Simulator";

// Offsets come in hours and are stored in seconds, with the standard offset and the
// daylight-saving bias kept apart: -4 and 1 become -14400 and 3600, which INDI gets as -3.
SitePosition Site(const char* name, double lat, double lon, double elevation, int offsetHours, int dstHours)
{
    SitePosition p;
    p.name = name;
    p.latitude = lat;
    p.longitude = lon;
    p.elevation = elevation;
    p.standardOffset = offsetHours * 3600;
    p.dstBias = dstHours * 3600;
    return p;
}

// A loopback target; tests pass another device name to ask for one that the server does not have.
sitesend::Target MountAt(int port, const std::string& device = kMount)
{
    sitesend::Target t;
    t.kind = sitesend::Peer::Indi;
    t.host = "127.0.0.1";
    t.port = port;
    t.device = device;
    return t;
}

// GoogleTest builds a new fixture for each test, so no mount or GPS state carries over from one
// server to the next. The private network is entered once, before the first test of the suite.
class Indi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sendtest::EnterPrivateNetwork(); }
    void Start(const std::vector<std::string>& drivers) { ASSERT_TRUE(server.Start(drivers)) << server.Log(); }
    sendtest::IndiServer server;
};

TEST_F(Indi, SitesInThreeQuartersReadBackTheSameWithTheOffsetOfTheirClock)
{
    Start({"indi_simulator_telescope"});
    const SitePosition sites[] = {
        // Whole seconds of arc, as site files hold them; January: Chile and
        // New South Wales keep daylight-saving time.
        Site("Mauna Kea", 19 + 49 / 60.0 + 32 / 3600.0, -(155 + 28 / 60.0 + 24 / 3600.0), 4205, -10, 0),
        Site("Paranal", -(24 + 37 / 60.0 + 38 / 3600.0), -(70 + 24 / 60.0 + 15 / 3600.0), 2635, -4, 1),
        Site("Siding Spring", -(31 + 16 / 60.0 + 24 / 3600.0), 149 + 3 / 60.0 + 52 / 3600.0, 1165, 10, 1),
    };
    // Standard offset plus bias: -10 + 0, -4 + 1 and 10 + 1.
    const double offsets[] = {-10.0, -3.0, 11.0};
    sitesend::SendOptions options;
    // A fixed moment instead of "now" lets the mount's clock be compared as an exact text below.
    options.utcNow = 1736942400; // 2025-01-15T12:00:00Z
    // All sites go to the same running mount, so each send has to replace what the one before left
    // there.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sites[i].name);
        const auto r = sitesend::SendSite(MountAt(server.Port()), sites[i], options);
        EXPECT_EQ(r.status, SendStatus::Done) << r.message;
        // Fatal, because the checks on holds that follow mean nothing unless something was read
        // back.
        ASSERT_TRUE(r.readBack);
        EXPECT_TRUE(sitesend::SamePlace(r.holds, sites[i], true)) << r.message;
        EXPECT_TRUE(r.hasOffset);
        EXPECT_DOUBLE_EQ(r.offsetHours, offsets[i]);
        EXPECT_NE(r.message.find("now holds"), std::string::npos);
        // What another client reads from the mount: LONG east 0..360, OFFSET with daylight-saving time.
        const double lat = std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".GEOGRAPHIC_COORD.LAT"));
        const double lon = std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".GEOGRAPHIC_COORD.LONG"));
        EXPECT_NEAR(lat, sites[i].latitude, 1.0 / 3600);
        // Western longitudes are turned into INDI's range: -155.473333 becomes 204.526667. One
        // second of arc is allowed.
        EXPECT_NEAR(lon, sites[i].longitude < 0 ? sites[i].longitude + 360 : sites[i].longitude, 1.0 / 3600);
        EXPECT_DOUBLE_EQ(std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".TIME_UTC.OFFSET")),
                         offsets[i]);
        EXPECT_EQ(sendtest::GetProp(server.Port(), std::string(kMount) + ".TIME_UTC.UTC"), "2025-01-15T12:00:00");
    }
}

TEST_F(Indi, ZeroZeroIsNotSentAndSaysWhy)
{
    Start({"indi_simulator_telescope"});
    // A good site goes first, so that there is something on the mount that the refused one could
    // have overwritten.
    const auto before = sitesend::SendSite(MountAt(server.Port()), Site("Tokyo", 35.68, 139.77, 40, 9, 0), {});
    ASSERT_EQ(before.status, SendStatus::Done) << before.message;
    // Zero latitude and longitude are what an unset position looks like, so they are refused
    // although both are in range.
    const auto r = sitesend::SendSite(MountAt(server.Port()), Site("Null Island", 0, 0, 0, 0, 0), {});
    EXPECT_EQ(r.status, SendStatus::Refused);
    EXPECT_NE(r.message.find("no position"), std::string::npos) << r.message;
    // The mount still holds the site before.
    EXPECT_NEAR(std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".GEOGRAPHIC_COORD.LAT")), 35.68,
                1e-6);
}

TEST_F(Indi, TheGpsPositionBecomesASite)
{
    Start({"indi_simulator_gps"});
    sitesend::Receiver gps;
    gps.kind = sitesend::Receiver::Kind::IndiGps;
    gps.port = server.Port();
    gps.device = kGps;
    const auto r = sitesend::ReadPosition(gps, 10000);
    ASSERT_TRUE(r.ok) << r.message;
    // The simulator's fixed position, read by another client too.
    const double lat = std::stod(sendtest::GetProp(server.Port(), std::string(kGps) + ".GEOGRAPHIC_COORD.LAT"));
    const double lon = std::stod(sendtest::GetProp(server.Port(), std::string(kGps) + ".GEOGRAPHIC_COORD.LONG"));
    // The tolerance is far below a second of arc: reading must not round the position as a site
    // file would.
    EXPECT_NEAR(r.position.latitude, lat, 1e-9);
    EXPECT_NEAR(r.position.longitude, lon > 180 ? lon - 360 : lon, 1e-9);
    EXPECT_LT(r.position.longitude, 0); // 357.7 east is 2.3 west

    CLocationData site(CLocationFile::GetNoteSize());
    // The name is set on a copy to show that it reaches the record along with the position.
    sitesend::SitePosition named = r.position;
    named.name = "GPS fix";
    sitesend::ToLocationData(named, site);
    EXPECT_EQ(site.m_strName1, "GPS fix");
    // The record keeps the hemisphere in flags, 0 for west and 1 for north here, and the height as
    // a whole number of metres.
    EXPECT_EQ(site.m_Position.m_iLongitudeE, 0);
    EXPECT_EQ(site.m_Position.m_iLatitudeN, 1);
    EXPECT_EQ(site.m_Position.m_iLandHeight, int(std::lround(r.position.elevation)));
}

TEST_F(Indi, AMountSlavedToTheGpsIsReported)
{
    // Both drivers run in one server, where the mount can find the GPS it follows.
    Start({"indi_simulator_telescope", "indi_simulator_gps"});
    sitesend::Receiver gps;
    gps.kind = sitesend::Receiver::Kind::IndiGps;
    gps.port = server.Port();
    gps.device = kGps;
    // Must come before the send: the mount is expected to be slaved only once the GPS is
    // connected.
    ASSERT_TRUE(sitesend::ReadPosition(gps, 10000).ok); // connects the GPS
    const auto r = sitesend::SendSite(MountAt(server.Port()), Site("Mauna Kea", 19.8256, -155.4733, 4205, -10, 0), {});
    // A status of its own rather than Done, and the message names the GPS so the user knows what
    // governs the mount's position.
    EXPECT_EQ(r.status, SendStatus::Slaved) << r.message;
    EXPECT_NE(r.message.find("follows the GPS \"GPS Simulator\""), std::string::npos) << r.message;
}

TEST_F(Indi, TheDriversCannotSetTheSystemClock)
{
    Start({"indi_simulator_telescope", "indi_simulator_gps"});
    std::vector<pid_t> pids = server.Drivers();
    // The server is checked along with its drivers, as they are started from it and inherit its
    // limits.
    pids.push_back(server.Pid());
    // Guards against an empty driver list, with which the loop would prove next to nothing.
    ASSERT_GE(pids.size(), 2u);
    // Bit 25 is CAP_SYS_TIME in Linux, the capability needed to set the system clock.
    constexpr unsigned long long kSysTime = 1ull << 25;
    for (pid_t pid : pids) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        // Starting with all bits set makes the test fail, not pass, if the status file cannot be
        // read or lacks the line.
        unsigned long long permitted = ~0ull, bounding = ~0ull;
        while (std::getline(status, line)) {
            // The label is seven characters long; what follows is a hexadecimal mask, and stoull
            // skips the white space before it.
            if (line.rfind("CapPrm:", 0) == 0) permitted = std::stoull(line.substr(7), nullptr, 16);
            if (line.rfind("CapBnd:", 0) == 0) bounding = std::stoull(line.substr(7), nullptr, 16);
        }
        EXPECT_EQ(permitted & kSysTime, 0u) << pid;
        // Dropping a capability from the bounding set itself takes privilege, so this is expected
        // only when the test runs as root.
        if (::geteuid() == 0) {
            EXPECT_EQ(bounding & kSysTime, 0u) << pid;
        }
    }
}

TEST_F(Indi, UnknownDevicesAndDeadServersFailQuicklyWithAReason)
{
    Start({"indi_simulator_telescope"});
    const auto t0 = std::chrono::steady_clock::now();
    auto r = sitesend::SendSite(MountAt(server.Port(), "No Such Mount"), Site("Tokyo", 35.68, 139.77, 40, 9, 0), {});
    EXPECT_EQ(r.status, SendStatus::Failed);
    // The error for an unknown device lists the ones that are there, so the simulator's name must
    // appear in it.
    EXPECT_NE(r.message.find("\"Telescope Simulator\""), std::string::npos) << r.message;
    // The name is right this time but no server listens, so the failure comes from connecting.
    r = sitesend::SendSite(MountAt(sendtest::FreeLoopbackPort()), Site("Tokyo", 35.68, 139.77, 40, 9, 0), {});
    EXPECT_EQ(r.status, SendStatus::Failed);
    EXPECT_NE(r.message.find("cannot reach"), std::string::npos) << r.message;
    // Both sends together get five seconds, while the default limit is ten seconds for each:
    // neither may simply wait its limit out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

    std::vector<sitesend::IndiDevice> devices;
    std::string error;
    ASSERT_TRUE(sitesend::ListIndiDevices("127.0.0.1", server.Port(), 5000, devices, error)) << error;
    // The telescope simulator is the only driver started, so exactly one device is expected.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, kMount);
    EXPECT_FALSE(devices[0].gps);
}

// A listener that takes connections and then says nothing, or nonsense.
class HostileServer {
public:
    // Binds to port 0 on loopback so that the system picks a free port, which getsockname then
    // reports. The socket listens before the thread starts, so a client can connect as soon as the
    // constructor returns.
    explicit HostileServer(std::string greeting) : greeting_(std::move(greeting))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Every connection gets the greeting (the first may be a probe) and
        // stays open, unanswered, until the test ends.
        thread_ = std::thread([this] {
            // Used by this thread alone, so it needs no lock. Holding the sockets open makes the
            // client wait instead of seeing a closed connection.
            std::vector<int> open;
            while (!stop_) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                // MSG_NOSIGNAL keeps a client that has already gone from killing the test with
                // SIGPIPE; the result is ignored on purpose.
                if (!greeting_.empty()) (void)!::send(c, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
                open.push_back(c);
            }
            for (int c : open) ::close(c);
        });
    }
    ~HostileServer()
    {
        // The order matters: the flag is set first, then shutdown wakes the thread from a blocking
        // accept, and only then can join return. Without the wake-up the destructor would hang.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    std::string greeting_;
    // Atomic because the test's thread writes it while the accepting thread reads it.
    std::atomic<bool> stop_{false};
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(IndiHostile, SilentOrGarbledServersEndWithinTheTimeLimit)
{
    sendtest::EnterPrivateNetwork();
    // A connected device with absurd values that never answers a write.
    const char* mute =
        "<defSwitchVector device='M' name='CONNECTION' state='Ok' perm='rw' rule='OneOfMany' timeout='0'>"
        "<defSwitch name='CONNECT'>On</defSwitch><defSwitch name='DISCONNECT'>Off</defSwitch></defSwitchVector>"
        "<defNumberVector device='M' name='GEOGRAPHIC_COORD' state='Ok' perm='rw' timeout='0'>"
        "<defNumber name='LAT' format='%g' min='-90' max='90' step='0'>nan</defNumber>"
        "<defNumber name='LONG' format='%g' min='0' max='360' step='0'>1e308</defNumber>"
        "<defNumber name='ELEV' format='%g' min='0' max='0' step='0'>0</defNumber></defNumberVector>";
    // Four cases: silence, an element cut off in the middle, bytes that are not XML, and a
    // well-formed device that then ignores what it is sent.
    for (const char* greeting : {"", "<defNumberVector device=\"M\" name=\"GEOGRAPHIC_COORD\"><defNumber name=",
                                 "\x01\x02 not xml at all <<<>>>", mute}) {
        HostileServer hostile(greeting);
        sitesend::SendOptions options;
        // Short, so that a case which runs to the limit costs little.
        options.timeoutMs = 1500;
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = sitesend::SendSite(MountAt(hostile.Port(), "M"), Site("Tokyo", 35.68, 139.77, 40, 9, 0), options);
        EXPECT_EQ(r.status, SendStatus::Failed) << r.message;
        // The nan and 1e308 that the last server announces must not be passed off as a position
        // read back.
        EXPECT_FALSE(r.readBack) << r.message;
        // Bounded, not hung: a loaded machine may take a while past the limit.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(8000));
        // Compares pointers, not texts, which works because the list holds the very pointer mute.
        // Only this server gets the client as far as writing, hence the more exact message.
        if (greeting == mute) {
            EXPECT_NE(r.message.find("did not answer"), std::string::npos) << r.message;
        }
    }
}

} // namespace
