// The send module as the explorer loads it: a missing or damaged module makes
// every call fail with a message naming it (nothing crashes, nothing hangs);
// the real one, built beside the libraries, loads and answers.
#include "send/SendModule.h"

#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A loopback port nobody listens on (the kernel's free choice, closed again).
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        ADD_FAILURE() << "no loopback port";
    ::close(fd);
    return ntohs(a.sin_port);
}

sitesend::Target ClosedIndiPort()
{
    sitesend::Target t;
    t.kind = sitesend::Peer::Indi;
    t.host = "127.0.0.1";
    t.port = ClosedPort();
    t.device = "Telescope Simulator";
    return t;
}

} // namespace

TEST(SendModule, AMissingOrDamagedModuleFailsEveryCallWithItsName)
{
    platform::SetLanguage(platform::kLanguageEnglish);
    const fs::path folder = fs::temp_directory_path() / "send-module-test";
    fs::create_directories(folder / "a-folder.so");
    std::ofstream(folder / "text.so") << "not a library\n";
    sitesend::SitePosition site;
    site.latitude = 35.68;
    site.longitude = 139.77;
    for (const fs::path& path : {folder / "missing.so", folder / "text.so", folder / "a-folder.so",
                                 fs::path("/dev/zero"),
                                 // a library without the module's entry
                                 fs::path(MARIVANE_BUILD_DIR_PATH "/lib/libmarivane_platform.so")}) {
        SCOPED_TRACE(path.string());
        sitesend::sendmodule::SetPathForTesting(path.string());
        std::string why;
        EXPECT_FALSE(sitesend::sendmodule::Load(&why));
        EXPECT_NE(why.find(path.string()), std::string::npos) << why;
        EXPECT_NE(why.find("send module"), std::string::npos) << why;

        auto sent = sitesend::sendmodule::SendSiteAsync(ClosedIndiPort(), site, {});
        sent.waitForFinished();
        EXPECT_EQ(sent.result().status, sitesend::SendStatus::Failed);
        EXPECT_EQ(sent.result().message, why);
        auto read = sitesend::sendmodule::ReadPositionAsync({}, 1000);
        read.waitForFinished();
        EXPECT_FALSE(read.result().ok);
        EXPECT_EQ(read.result().message, why);
        auto probe = sitesend::sendmodule::ProbeTargetAsync(ClosedIndiPort(), 1000);
        probe.waitForFinished();
        EXPECT_FALSE(probe.result().ok);
        EXPECT_EQ(probe.result().message, why);
    }
    EXPECT_FALSE(sitesend::sendmodule::IsLoaded());
    fs::remove_all(folder);

    // The module of the build tree, where the programs look for it.
    sitesend::sendmodule::SetPathForTesting({});
    EXPECT_EQ(sitesend::sendmodule::Path(), MARIVANE_BUILD_DIR_PATH "/lib/marivane/send/marivane-send.so");
    std::string why;
    ASSERT_TRUE(sitesend::sendmodule::Load(&why)) << why;
    EXPECT_TRUE(sitesend::sendmodule::IsLoaded());
    // Its answers are the senders' own: nothing listens on the port.
    auto probe = sitesend::sendmodule::ProbeTargetAsync(ClosedIndiPort(), 3000);
    probe.waitForFinished();
    EXPECT_FALSE(probe.result().ok);
    EXPECT_NE(probe.result().message.find("127.0.0.1"), std::string::npos) << probe.result().message;
    EXPECT_EQ(probe.result().message.find("send module"), std::string::npos) << probe.result().message;
    platform::SetLanguage(platform::kLanguageJapanese);
}
