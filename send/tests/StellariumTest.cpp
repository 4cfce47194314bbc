// Sending to Stellarium's remote control: a loopback HTTP stand-in checks the
// exact requests and answers as Stellarium does, or as a broken server would.
#include "send/SiteSender.h"
#include "send/tests/TestPeers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using sitesend::SendStatus;

// One parsed request. The path is taken from the request line as sent, and the body holds exactly
// the number of bytes that Content-Length announced.
struct Request {
    QByteArray method, path, contentType, body;
};

// It has no thread of its own: its handlers run in the event loop that the fixture's Send spins,
// on the test's thread.
class StellariumStandIn {
public:
    // Unauthorised answers 401 to whatever is asked, Silent reads but does not reply, Huge spoils
    // just the status answer, and KeepsItsPlace says ok to a new location without taking it.
    enum class Mode { Honest, Unauthorised, Silent, Huge, KeepsItsPlace };
    Mode mode = Mode::Honest;
    std::vector<Request> requests;
    double lat = 0, lon = 0, alt = 0;
    QString name = "Paris", country = "France";

    StellariumStandIn()
    {
        // Port 0 lets the kernel choose a free port, which Url() then asks the server for.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    // Runs for each chunk that arrives. Until the header and the whole body are there it returns
    // and leaves the buffer as it is, and the next chunk has it parsed again from the start.
    void Read(QTcpSocket* s)
    {
        QByteArray& buffer = buffers_[s];
        buffer += s->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimmed()
        // calls below remove.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        // value() gives an empty array when a part is missing, so a malformed request line ends in
        // the 404 below instead of an index out of range.
        r.method = first.value(0);
        r.path = first.value(1);
        int length = 0;
        for (const QByteArray& l : lines) {
            const QByteArray lower = l.trimmed().toLower();
            // Header names are matched in lower case because HTTP ignores their case; 15 and 13
            // are the lengths of the two prefixes. The content type itself is cut from the
            // original line and keeps its case.
            if (lower.startsWith("content-length:")) length = lower.mid(15).trimmed().toInt();
            if (lower.startsWith("content-type:")) r.contentType = l.trimmed().mid(13).trimmed();
        }
        // The 4 counts the two line ends that close the header.
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        // The map entry outlives the socket, so it is emptied here: a later socket at the same
        // address must not find old bytes.
        buffer.clear();
        // Recorded before the mode is looked at, so refused and unanswered requests are kept too.
        requests.push_back(r);
        if (mode == Mode::Silent) return;
        if (mode == Mode::Unauthorised) return Answer(s, 401, "Unauthorized");
        if (r.method == "POST" && r.path == "/api/location/setlocationfields") {
            const QUrlQuery form(QString::fromUtf8(r.body));
            if (mode != Mode::KeepsItsPlace) {
                lat = form.queryItemValue("latitude").toDouble();
                lon = form.queryItemValue("longitude").toDouble();
                alt = form.queryItemValue("altitude").toDouble();
                // Full decoding turns percent codes back into characters, so the ampersand in
                // "Paranal & Co" is compared as written.
                name = form.queryItemValue("name", QUrl::FullyDecoded);
                country = form.queryItemValue("country", QUrl::FullyDecoded);
            }
            return Answer(s, 200, "ok");
        }
        if (r.method == "GET" && r.path == "/api/main/status") {
            // 3 << 20 is 3145728 bytes of the letter x, which is not JSON either.
            if (mode == Mode::Huge) return Answer(s, 200, QByteArray(3 << 20, 'x'));
            // Built from the same members the POST fills, so the read-back shows what was really
            // taken.
            const QJsonObject location{{"latitude", lat}, {"longitude", lon}, {"altitude", alt},
                                       {"name", name},   {"country", country}, {"planet", "Earth"}};
            return Answer(s, 200, QJsonDocument(QJsonObject{{"location", location}}).toJson(QJsonDocument::Compact));
        }
        Answer(s, 404, "not found");
    }
    // disconnectFromHost closes after the pending bytes are written, so even the huge body is not
    // cut short here.
    static void Answer(QTcpSocket* s, int status, const QByteArray& body)
    {
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    // Partial requests are kept per socket, so chunks of two open connections do not mix.
    std::map<QTcpSocket*, QByteArray> buffers_;
};

class Stellarium : public ::testing::Test {
protected:
    void SetUp() override
    {
        sendtest::EnterPrivateNetwork();
        sendtest::EnsureApplication();
        standIn = std::make_unique<StellariumStandIn>();
        target.kind = sitesend::Peer::Stellarium;
        target.url = standIn->Url().toStdString();
    }
    // As the window will: a watcher on this thread hears the progress texts
    // and the result while the send runs on a worker thread.
    sitesend::SendResult Send(const sitesend::SitePosition& site, int timeoutMs = 5000)
    {
        sitesend::SendOptions options;
        options.timeoutMs = timeoutMs;
        QFutureWatcher<sitesend::SendResult> watcher;
        QEventLoop loop;
        // Keeps the texts of an earlier Send in the same test out of this one.
        progress.clear();
        // Both signals are connected before setFuture, so neither an early progress text nor a
        // quick finish is missed.
        QObject::connect(&watcher, &QFutureWatcherBase::progressTextChanged,
                         [this](const QString& text) { progress << text; });
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(sitesend::SendSiteAsync(target, site, options));
        loop.exec();
        return watcher.result();
    }
    QStringList progress;
    // The ampersand would split the form if it were not encoded, and the .4 m shows how the
    // altitude is rounded. 24°37'38" south is -24.627222 degrees, 70°24'15" west is -70.404167.
    static sitesend::SitePosition Paranal()
    {
        sitesend::SitePosition p;
        p.name = "Paranal & Co";
        p.country = "Chile";
        p.latitude = -(24 + 37 / 60.0 + 38 / 3600.0);
        p.longitude = -(70 + 24 / 60.0 + 15 / 3600.0);
        p.elevation = 2635.4;
        p.standardOffset = -4 * 3600;
        return p;
    }
    std::unique_ptr<StellariumStandIn> standIn;
    sitesend::Target target;
};

TEST_F(Stellarium, PostsTheFieldsAndReadsTheLocationBack)
{
    const auto r = Send(Paranal());
    EXPECT_EQ(r.status, SendStatus::Done) << r.message;
    // One POST to set and one GET to read back, in that order; the assertion also guards the
    // indexing below.
    ASSERT_EQ(standIn->requests.size(), 2u);
    const Request& set = standIn->requests[0];
    EXPECT_EQ(set.method, "POST");
    EXPECT_EQ(set.path, "/api/location/setlocationfields");
    EXPECT_EQ(set.contentType, "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(set.body));
    EXPECT_EQ(form.queryItemValue("latitude"), "-24.627222");
    EXPECT_EQ(form.queryItemValue("longitude"), "-70.404167"); // west is negative
    EXPECT_EQ(form.queryItemValue("altitude"), "2635");        // whole metres
    EXPECT_EQ(form.queryItemValue("name", QUrl::FullyDecoded), "Paranal & Co");
    EXPECT_EQ(form.queryItemValue("country", QUrl::FullyDecoded), "Chile");
    EXPECT_EQ(standIn->requests[1].method, "GET");
    EXPECT_EQ(standIn->requests[1].path, "/api/main/status");
    // Qt passes on at most 25 progress texts a second: the first always comes.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress[0].startsWith("setting the location of Stellarium at http://127.0.0.1:")) << progress[0].toStdString();
    // The seconds have to be rounded: 0.627222 of a degree is 37 minutes and 37.9992 seconds,
    // which must print as 38.
    EXPECT_NE(r.message.find("Stellarium now holds 24\u00b037'38\"S 70\u00b024'15\"W, 2635 m (Paranal & Co, Chile)"),
              std::string::npos)
        << r.message;
}

TEST_F(Stellarium, ABrokenOrUnwillingServerIsReportedInTime)
{
    standIn->mode = StellariumStandIn::Mode::Unauthorised;
    auto r = Send(Paranal());
    EXPECT_EQ(r.status, SendStatus::Refused) << r.message;
    EXPECT_NE(r.message.find("password"), std::string::npos) << r.message;

    standIn->mode = StellariumStandIn::Mode::KeepsItsPlace;
    r = Send(Paranal());
    EXPECT_EQ(r.status, SendStatus::Ignored) << r.message;
    EXPECT_NE(r.message.find("(Paris, France)"), std::string::npos) << r.message;

    standIn->mode = StellariumStandIn::Mode::Huge;
    r = Send(Paranal());
    EXPECT_EQ(r.status, SendStatus::Failed) << r.message;

    standIn->mode = StellariumStandIn::Mode::Silent;
    const auto t0 = std::chrono::steady_clock::now();
    // Nothing closes the connection in this mode, so the 1000 ms timeout has to end the send.
    r = Send(Paranal(), 1000);
    EXPECT_EQ(r.status, SendStatus::Failed) << r.message;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));

    // The port was bound and closed again a moment ago, so connecting to it is refused rather than
    // left unanswered.
    target.url = "http://127.0.0.1:" + std::to_string(sendtest::FreeLoopbackPort());
    r = Send(Paranal());
    EXPECT_EQ(r.status, SendStatus::Failed);
    EXPECT_NE(r.message.find("cannot reach"), std::string::npos) << r.message;
}

} // namespace
