// Sending to KStars: a stand-in on a private session bus implements the two
// methods used (setGPSLocation, location) and records what it was given.
#include "send/SiteSender.h"
#include "send/tests/TestPeers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using sitesend::SendStatus;

// Registered as a virtual object, it gets whole D-Bus messages instead of calls to declared slots,
// so a test can inspect the raw arguments and signature of whatever the sender put on the bus.
class KStarsStandIn : public QDBusVirtualObject {
public:
    // SaysNo stores the position but replies false. IgnoresOffset replies true and keeps the old
    // tz0, so the read-back alone reveals it. Garbles spoils the location reply and leaves
    // setGPSLocation working.
    enum class Mode { Honest, SaysNo, NeverAnswers, Garbles, IgnoresOffset };
    Mode mode = Mode::Honest;
    QList<QVariant> setArguments;
    QString setSignature;
    double lon = 0, lat = 0, elev = 0, tz0 = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false tells Qt the message was not handled, and Qt then sends the caller an
        // error reply.
        if (message.interface() != "org.kde.kstars") return false;
        // Returning true without a reply claims the call as handled, so Qt sends no error either
        // and the sender has to run into its own timeout.
        if (mode == Mode::NeverAnswers) return true;
        if (message.member() == "setGPSLocation") {
            // Recorded before the count is checked, so a call with the wrong number of arguments
            // still shows up in the tests.
            setArguments = message.arguments();
            setSignature = message.signature();
            if (setArguments.size() == 4) {
                lon = setArguments[0].toDouble();
                lat = setArguments[1].toDouble();
                elev = setArguments[2].toDouble();
                if (mode != Mode::IgnoresOffset) tz0 = setArguments[3].toDouble();
            }
            connection.send(message.createReply(QVariant(mode != Mode::SaysNo)));
            return true;
        }
        if (message.member() == "location") {
            // The reply is a string holding JSON, without an elevation. tz is one hour ahead of
            // tz0 (11 against 10 for Siding Spring), so a sender comparing the wrong field would
            // see a mismatch.
            QString text = QJsonDocument(QJsonObject{{"name", "GPS Location"},
                                                     {"province", ""},
                                                     {"country", ""},
                                                     {"longitude", lon},
                                                     {"latitude", lat},
                                                     {"tz0", tz0},
                                                     {"tz", tz0 + 1}})
                               .toJson(QJsonDocument::Compact);
            // Text where a number belongs and no closing brace: this does not parse as JSON.
            if (mode == Mode::Garbles) text = "{\"longitude\": \"far away\"";
            connection.send(message.createReply(text));
            return true;
        }
        return false;
    }
};

class KStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes first because leaving the network namespace moves just the calling thread;
        // threads and processes started afterwards inherit the new one.
        sendtest::EnterPrivateNetwork();
        sendtest::EnsureApplication();
        ASSERT_TRUE(bus.Start());
        standInBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "kstars-stand-in"));
        ASSERT_TRUE(standInBus->isConnected());
        // The object is in place before the service name is taken, so a caller that sees the name
        // also finds the object.
        ASSERT_TRUE(standInBus->registerVirtualObject("/KStars", &standIn));
        ASSERT_TRUE(standInBus->registerService("org.kde.kstars"));
        target.kind = sitesend::Peer::KStars;
        target.busAddress = bus.Address();
    }
    // GoogleTest runs this even after a fatal failure in SetUp, so standInBus may still be null.
    // Qt keeps the connection under its name: without the disconnect, the next test's connectToBus
    // would get this old one back.
    void TearDown() override
    {
        if (standInBus) standInBus->unregisterObject("/KStars");
        standInBus.reset();
        QDBusConnection::disconnectFromBus("kstars-stand-in");
    }
    // Sends on a worker thread while this thread answers as KStars.
    sitesend::SendResult Send(const sitesend::SitePosition& site, int timeoutMs = 5000)
    {
        sitesend::SendOptions options;
        options.timeoutMs = timeoutMs;
        auto future = sitesend::SendSiteAsync(target, site, options);
        while (!future.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns at once when nothing is pending, so the pause keeps the loop
            // from spinning.
            QThread::msleep(1);
        }
        return future.result();
    }
    // 31°16'24" south becomes -31.273333 and 149°3'52" east becomes 149.064444 degrees. The offset
    // and the daylight-saving bias are in seconds.
    static sitesend::SitePosition SidingSpring()
    {
        sitesend::SitePosition p;
        p.name = "Siding Spring";
        p.latitude = -(31 + 16 / 60.0 + 24 / 3600.0);
        p.longitude = 149 + 3 / 60.0 + 52 / 3600.0;
        p.elevation = 1165;
        p.standardOffset = 10 * 3600;
        p.dstBias = 3600; // KStars must not get it
        return p;
    }

    // Declared first and so destroyed last: the bus daemon outlives the connection and the object
    // that use it.
    sendtest::PrivateBus bus;
    std::unique_ptr<QDBusConnection> standInBus;
    KStarsStandIn standIn;
    sitesend::Target target;
};

TEST_F(KStars, GetsLongitudeLatitudeElevationAndTheStandardOffset)
{
    const auto r = Send(SidingSpring());
    EXPECT_EQ(r.status, SendStatus::Done) << r.message;
    // Four doubles in D-Bus notation; integers would give another signature even if their values
    // were right.
    EXPECT_EQ(standIn.setSignature, "dddd");
    ASSERT_EQ(standIn.setArguments.size(), 4);
    EXPECT_NEAR(standIn.setArguments[0].toDouble(), 149.064444, 1e-6); // longitude first, east positive
    EXPECT_NEAR(standIn.setArguments[1].toDouble(), -31.273333, 1e-6);
    EXPECT_DOUBLE_EQ(standIn.setArguments[2].toDouble(), 1165.0);
    EXPECT_DOUBLE_EQ(standIn.setArguments[3].toDouble(), 10.0); // without daylight-saving time
    EXPECT_TRUE(r.readBack);
    EXPECT_NE(r.message.find("KStars now holds 31\u00b016'24\"S 149\u00b003'52\"E, elevation not given, standard offset +10.00 h"), std::string::npos) << r.message;

    sitesend::SitePosition west = SidingSpring();
    west.longitude = -70.404167;
    west.standardOffset = -4 * 3600;
    EXPECT_EQ(Send(west).status, SendStatus::Done);
    EXPECT_NEAR(standIn.setArguments[0].toDouble(), -70.404167, 1e-9);
    EXPECT_DOUBLE_EQ(standIn.setArguments[3].toDouble(), -4.0);
}

TEST_F(KStars, RefusalsSilenceAndNonsenseAreReported)
{
    standIn.mode = KStarsStandIn::Mode::SaysNo;
    auto r = Send(SidingSpring());
    EXPECT_EQ(r.status, SendStatus::Refused) << r.message;

    standIn.mode = KStarsStandIn::Mode::IgnoresOffset;
    // The SaysNo send above did store an offset of 10. Without this reset the read-back would
    // match by chance and the send would look accepted.
    standIn.tz0 = 0;
    r = Send(SidingSpring());
    EXPECT_EQ(r.status, SendStatus::Ignored) << r.message;
    EXPECT_NE(r.message.find("did not take the standard UTC offset"), std::string::npos) << r.message;

    standIn.mode = KStarsStandIn::Mode::Garbles;
    r = Send(SidingSpring());
    EXPECT_EQ(r.status, SendStatus::Failed) << r.message;

    standIn.mode = KStarsStandIn::Mode::NeverAnswers;
    const auto t0 = std::chrono::steady_clock::now();
    // The shorter timeout matters: with the default of 5000 ms the send could outlast the 3 s
    // allowed below.
    r = Send(SidingSpring(), 1000);
    EXPECT_EQ(r.status, SendStatus::Failed) << r.message;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

TEST_F(KStars, NoKStarsOnTheBusIsSaidSo)
{
    // The bus and the object stay up and just the service name goes, which is how a session
    // without a running KStars looks to the sender.
    standInBus->unregisterService("org.kde.kstars");
    const auto r = Send(SidingSpring());
    EXPECT_EQ(r.status, SendStatus::Failed);
    EXPECT_NE(r.message.find("KStars is not running"), std::string::npos) << r.message;
}

} // namespace
