/*
 * Sets the observing site in a running KStars through D-Bus, then asks what it holds and compares
 * that with what was sent. Send() opens a private connection, checks that the service is there,
 * writes and reads back; Done rests on the values read back, not on the setter's yes alone.
 * Probe() runs the same connection check and read without writing. Helpers that fail fill in the
 * message, and the caller returns it at once.
 */
#include "send/KStarsLink.h"

#include "send/SendStrings.h"

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

namespace sitesend::kstars {
namespace {

// A connection of our own for each send: the caller may be any thread.
class Bus {
public:
    explicit Bus(const std::string& address)
    {
        // connectToBus() hands back the existing connection when the name is already taken, so two
        // sends under one name would share it and the first to finish would close it for the
        // other. The counter gives marivane-send-0, marivane-send-1 and so on; only its atomicity
        // matters, hence the relaxed order.
        static QAtomicInteger<int> counter;
        name_ = QStringLiteral("marivane-send-%1").arg(counter.fetchAndAddRelaxed(1));
        connection_ = address.empty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)
                                      : QDBusConnection::connectToBus(QString::fromStdString(address), name_);
    }
    ~Bus() { QDBusConnection::disconnectFromBus(name_); }
    QDBusConnection& Connection() { return connection_; }

private:
    QString name_;
    // QDBusConnection has no default constructor; this unconnected one is replaced in the
    // constructor body.
    QDBusConnection connection_{QString()};
};

QDBusMessage Call(QDBusConnection& bus, const char* method, const QList<QVariant>& args, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    // Qt reads a timeout of -1 as its own default, which could outlast the caller's limit, so a
    // spent limit becomes 1 ms.
    return bus.call(call, QDBus::Block, std::max(timeoutMs, 1));
}

std::string Hours(double h)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f h", h);
    return text;
}

// What KStars holds (location()); false and why when it does not say.
bool ReadLocation(QDBusConnection& bus, int timeoutMs, PeerValues& held, QJsonObject& o, std::string& why)
{
    const QDBusMessage got = Call(bus, "location", {}, timeoutMs);
    const QList<QVariant> text = got.arguments();
    // The size test comes before text[0], which must not be touched on an empty list.
    if (got.type() == QDBusMessage::ErrorMessage || text.size() != 1 || text[0].typeId() != QMetaType::QString) {
        why = Say(IDS_KSTARS_NO_LOCATION);
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text[0].toString().toUtf8(), &parseError);
    o = doc.object();
    // isDouble() is false for a missing key and for a number in quotes, so neither turns into
    // latitude 0.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !o.value("latitude").isDouble() ||
        !o.value("longitude").isDouble()) {
        why = Say(IDS_KSTARS_BAD_LOCATION);
        return false;
    }
    held.latitude = o.value("latitude").toDouble();
    held.longitude = o.value("longitude").toDouble();
    // location() gives no elevation (KStars keeps it but does not report it).
    held.elevation = o.value("elevation").toDouble(NAN);
    // Without tz0 the offset below is 0, which means something only while hasOffset is true.
    held.hasOffset = o.value("tz0").isDouble();
    held.offsetHours = o.value("tz0").toDouble();
    return true;
}

std::string Holds(const SitePosition& at, const PeerValues& held, const QJsonObject& o)
{
    return DescribePosition(at.latitude, at.longitude, held.elevation) +
           (held.hasOffset ? Say(IDS_KSTARS_STANDARD_OFFSET, {Hours(held.offsetHours)}) : std::string()) +
           (o.value("tz").isDouble() ? Say(IDS_KSTARS_OFFSET_NOW, {Hours(o.value("tz").toDouble())}) : std::string());
}

// Connects and finds KStars on the bus; false and why when it is not there.
bool Reach(Bus& bus, std::string& why)
{
    if (!bus.Connection().isConnected()) {
        why = Say(IDS_KSTARS_NO_BUS, {bus.Connection().lastError().isValid()
                                          ? " (" + bus.Connection().lastError().message().toStdString() + ")"
                                          : std::string()});
        return false;
    }
    QDBusConnectionInterface* names = bus.Connection().interface();
    // A failed query gives a reply whose value() is false, so it too counts as not running.
    if (!names || !names->isServiceRegistered(kService).value()) {
        why = Say(IDS_KSTARS_NOT_RUNNING, {kService});
        return false;
    }
    return true;
}

} // namespace

SendResult Send(const std::string& busAddress, const SitePosition& site, int timeoutMs, const ProgressFn& progress)
{
    SendResult r;
    const auto started = std::chrono::steady_clock::now();
    auto left = [&] {
        const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // With a limit of 5000 ms and 5200 ms used this gives 0, not -200.
        return int(std::max<long long>(timeoutMs - used.count(), 0));
    };
    if (progress) progress(Say(IDS_KSTARS_CONNECTING));
    Bus bus(busAddress);
    // Returns made before KStars answers true or false leave the status at its default, Failed.
    if (!Reach(bus, r.message)) return r;
    // KStars takes the standard offset: it applies its own daylight-saving rule.
    const PeerValues v = ToPeer(Peer::KStars, site);
    if (progress) progress(Say(IDS_KSTARS_SETTING));
    // Longitude goes first, then latitude.
    const QDBusMessage set = Call(bus.Connection(), "setGPSLocation",
                                  {v.longitude, v.latitude, v.elevation, v.offsetHours}, left());
    if (set.type() == QDBusMessage::ErrorMessage) {
        r.message = Say(IDS_KSTARS_SET_ERROR,
                        {PeerText(set.errorMessage().toStdString()), PeerText(set.errorName().toStdString(), 80)});
        return r;
    }
    const QList<QVariant> answer = set.arguments();
    if (answer.size() != 1 || answer[0].typeId() != QMetaType::Bool) {
        r.message = Say(IDS_KSTARS_SET_ODD);
        return r;
    }
    if (!answer[0].toBool()) {
        r.status = SendStatus::Refused;
        r.message = Say(IDS_KSTARS_REFUSED);
        return r;
    }
    if (progress) progress(Say(IDS_KSTARS_READING));
    PeerValues held;
    QJsonObject o;
    if (!ReadLocation(bus.Connection(), left(), held, o, r.message)) return r;
    r.readBack = true;
    r.holds = FromPeer(Peer::KStars, held);
    // Set after FromPeer(), whose result replaces the whole of holds.
    r.holds.name = PeerText(o.value("name").toString().toStdString(), 80);
    r.hasOffset = held.hasOffset;
    r.offsetHours = held.offsetHours;
    const bool samePlace = std::isfinite(held.latitude) && SamePlace(r.holds, site, false);
    // 0.005 h is 18 seconds. Sending 5.75 and reading 5.5 differs by 0.25, so the result is
    // Ignored even when the place matches.
    const bool sameOffset = held.hasOffset && std::fabs(held.offsetHours - v.offsetHours) < 0.005;
    r.status = samePlace && sameOffset ? SendStatus::Done : SendStatus::Ignored;
    // Each complaint ends its own line, so what KStars now holds comes last, with no line break
    // added after it.
    r.message = (samePlace ? std::string() : Say(IDS_KSTARS_POSITION_IGNORED) + "\n") +
                (sameOffset ? std::string() : Say(IDS_KSTARS_OFFSET_IGNORED, {Hours(v.offsetHours)}) + "\n") +
                Say(IDS_KSTARS_NOW_HOLDS, {Holds(r.holds, held, o)});
    return r;
}

ProbeResult Probe(const std::string& busAddress, int timeoutMs)
{
    ProbeResult r;
    Bus bus(busAddress);
    if (!Reach(bus, r.message)) return r;
    PeerValues held;
    QJsonObject o;
    if (!ReadLocation(bus.Connection(), timeoutMs, held, o, r.message)) return r;
    r.ok = true;
    r.message = Say(IDS_KSTARS_HOLDS, {Holds(FromPeer(Peer::KStars, held), held, o)});
    return r;
}

} // namespace sitesend::kstars
