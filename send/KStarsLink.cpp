#include "send/KStarsLink.h"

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
        static QAtomicInteger<int> counter;
        name_ = QStringLiteral("marivane-send-%1").arg(counter.fetchAndAddRelaxed(1));
        connection_ = address.empty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)
                                      : QDBusConnection::connectToBus(QString::fromStdString(address), name_);
    }
    ~Bus() { QDBusConnection::disconnectFromBus(name_); }
    QDBusConnection& Connection() { return connection_; }

private:
    QString name_;
    QDBusConnection connection_{QString()};
};

QDBusMessage Call(QDBusConnection& bus, const char* method, const QList<QVariant>& args, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, std::max(timeoutMs, 1));
}

std::string Hours(double h)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f h", h);
    return text;
}

} // namespace

SendResult Send(const std::string& busAddress, const SitePosition& site, int timeoutMs, const ProgressFn& progress)
{
    SendResult r;
    const auto started = std::chrono::steady_clock::now();
    auto left = [&] {
        const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return int(std::max<long long>(timeoutMs - used.count(), 0));
    };
    if (progress) progress("connecting to the session bus");
    Bus bus(busAddress);
    if (!bus.Connection().isConnected()) {
        r.message = "no session bus to reach KStars on" +
                    (bus.Connection().lastError().isValid() ? " (" + bus.Connection().lastError().message().toStdString() + ")"
                                                            : std::string());
        return r;
    }
    QDBusConnectionInterface* names = bus.Connection().interface();
    if (!names || !names->isServiceRegistered(kService).value()) {
        r.message = "KStars is not running (no " + std::string(kService) + " on the session bus)";
        return r;
    }
    // KStars takes the standard offset: it applies its own daylight-saving rule.
    const PeerValues v = ToPeer(Peer::KStars, site);
    if (progress) progress("setting the location of KStars");
    const QDBusMessage set = Call(bus.Connection(), "setGPSLocation",
                                  {v.longitude, v.latitude, v.elevation, v.offsetHours}, left());
    if (set.type() == QDBusMessage::ErrorMessage) {
        r.message = "KStars did not take the location: " + PeerText(set.errorMessage().toStdString()) + " (" +
                    PeerText(set.errorName().toStdString(), 80) + ")";
        return r;
    }
    const QList<QVariant> answer = set.arguments();
    if (answer.size() != 1 || answer[0].typeId() != QMetaType::Bool) {
        r.message = "KStars answered setGPSLocation with something other than yes or no";
        return r;
    }
    if (!answer[0].toBool()) {
        r.status = SendStatus::Refused;
        r.message = "KStars refused the location (setGPSLocation answered false)";
        return r;
    }
    if (progress) progress("reading the location of KStars back");
    const QDBusMessage got = Call(bus.Connection(), "location", {}, left());
    const QList<QVariant> text = got.arguments();
    if (got.type() == QDBusMessage::ErrorMessage || text.size() != 1 || text[0].typeId() != QMetaType::QString) {
        r.message = "KStars took the location but did not say what it holds (location() failed)";
        return r;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text[0].toString().toUtf8(), &parseError);
    const QJsonObject o = doc.object();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !o.value("latitude").isDouble() ||
        !o.value("longitude").isDouble()) {
        r.message = "KStars took the location but its location() answer is not a location";
        return r;
    }
    PeerValues held;
    held.latitude = o.value("latitude").toDouble();
    held.longitude = o.value("longitude").toDouble();
    // location() gives no elevation (KStars keeps it but does not report it).
    held.elevation = o.value("elevation").toDouble(NAN);
    held.hasOffset = o.value("tz0").isDouble();
    held.offsetHours = o.value("tz0").toDouble();
    r.readBack = true;
    r.holds = FromPeer(Peer::KStars, held);
    r.holds.name = PeerText(o.value("name").toString().toStdString(), 80);
    r.hasOffset = held.hasOffset;
    r.offsetHours = held.offsetHours;
    const bool samePlace = std::isfinite(held.latitude) && SamePlace(r.holds, site, false);
    const bool sameOffset = held.hasOffset && std::fabs(held.offsetHours - v.offsetHours) < 0.005;
    r.status = samePlace && sameOffset ? SendStatus::Done : SendStatus::Ignored;
    r.message = std::string(samePlace ? "" : "KStars did not take the position\n") +
                (sameOffset ? "" : "KStars did not take the standard UTC offset " + Hours(v.offsetHours) + "\n") +
                "KStars now holds " + DescribePosition(r.holds.latitude, r.holds.longitude, held.elevation) +
                (held.hasOffset ? ", standard offset " + Hours(held.offsetHours) : std::string()) +
                (o.value("tz").isDouble() ? ", offset now " + Hours(o.value("tz").toDouble()) : std::string());
    return r;
}

} // namespace sitesend::kstars
