/*
 * Sets and reads Stellarium's location over HTTP. Send posts the site as a form, then reads the
 * status back and judges success by what Stellarium says it holds, not by the answer to the post.
 * Probe does the reading half alone. Both build their two URLs from the user's base address and
 * pass their requests through one blocking helper, which runs a local event loop on the calling
 * thread. A single deadline covers a whole call, so the read-back gets only the time the post has
 * left over.
 */
#include "send/StellariumLink.h"

#include "send/Deadline.h"
#include "send/SendStrings.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace sitesend::stellarium {
namespace {

// Stellarium's answers are a few hundred bytes; anything far larger is not Stellarium.
constexpr qint64 kMaxAnswer = 1 << 20;

// ok means that an HTTP answer came, whatever its status: a 404 has ok true and status 404, so
// callers must check both. When ok is false, error says why and body is empty.
struct Answer {
    bool ok = false;
    int status = 0;
    QByteArray body;
    std::string error;
};

// One request, waited for on a loop of this thread within the deadline.
Answer Exchange(QNetworkAccessManager& net, QNetworkRequest request, const QByteArray* post, const Deadline& deadline)
{
    Answer a;
    // A redirect is not followed but comes back as its 3xx status, so the form goes to no address
    // other than the one asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt takes a transfer timeout of 0 as none at all, hence at least 1 ms even when the deadline
    // has passed.
    request.setTransferTimeout(std::max(deadline.LeftMs(), 1));
    QNetworkReply* reply = post ? net.post(request, *post) : net.get(request);
    QEventLoop loop;
    // The transfer timeout above restarts whenever bytes arrive, so a slow trickle could outlast
    // it. This timer bounds the whole request.
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
    // The flag is set before abort(), which makes the reply finish and so ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxAnswer) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(std::max(deadline.LeftMs(), 1));
    // A reply that has already finished will not emit finished again, and the loop would have
    // nothing to end it.
    if (!reply->isFinished()) loop.exec();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Our own aborts are tested first, because they also leave a general "cancelled" error on the
    // reply that would hide the real cause.
    if (timedOut) a.error = Say(IDS_SEND_NO_ANSWER_IN_TIME, {request.url().host().toStdString()});
    else if (tooLarge) a.error = Say(IDS_STELLARIUM_TOO_LARGE);
    else if (reply->error() != QNetworkReply::NoError && a.status == 0) a.error = reply->errorString().toStdString();
    else {
        // Also reached for HTTP errors: the reply then has an error, but a status other than 0.
        a.body = reply->read(kMaxAnswer);
        a.ok = true;
    }
    delete reply;
    return a;
}

// The status URL under the base; false when base is not an http(s) address.
bool Urls(const std::string& baseUrl, QUrl& setUrl, QUrl& statusUrl)
{
    QUrl base(QString::fromStdString(baseUrl));
    if (!base.isValid() || (base.scheme() != "http" && base.scheme() != "https") || base.host().isEmpty()) return false;
    // Trailing slashes go because the API paths begin with one: a base path of "/x/" gives
    // "/x/api/main/status", and "/" gives "/api/main/status".
    QString path = base.path();
    while (path.endsWith('/')) path.chop(1);
    setUrl = base;
    statusUrl = base;
    setUrl.setPath(path + kSetPath);
    statusUrl.setPath(path + kStatusPath);
    // A query in the base address is dropped; host, port and any user name and password in it are
    // kept.
    setUrl.setQuery(QString());
    statusUrl.setQuery(QString());
    return true;
}

// Where Stellarium is now (its status); false and why when it does not say.
bool ReadLocation(QNetworkAccessManager& net, const QUrl& statusUrl, const Deadline& deadline, PeerValues& held,
                  SitePosition& at, std::string& why, std::string* unreachable = nullptr)
{
    const Answer got = Exchange(net, QNetworkRequest(statusUrl), nullptr, deadline);
    // With unreachable given, a failed request is reported as an address that cannot be reached.
    // Send passes none, since its post has just been answered, and gets the "no status" message
    // with the error added.
    if (!got.ok && unreachable) {
        why = Say(IDS_STELLARIUM_CANNOT_REACH, {*unreachable, got.error});
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(got.body, &parseError);
    // Broken JSON or a missing "location" gives an empty object here, which the checks below then
    // reject.
    const QJsonObject where = doc.object().value("location").toObject();
    // Without the isDouble tests, a missing coordinate would read as 0 and pass for a real place
    // on the equator or the Greenwich meridian.
    if (!got.ok || got.status != 200 || parseError.error != QJsonParseError::NoError ||
        !where.value("latitude").isDouble() || !where.value("longitude").isDouble()) {
        why = Say(IDS_STELLARIUM_NO_STATUS, {got.ok ? std::string() : " (" + got.error + ")"});
        return false;
    }
    held.latitude = where.value("latitude").toDouble();
    held.longitude = where.value("longitude").toDouble();
    // NAN marks an altitude that was not given, so that it cannot be mistaken for sea level.
    held.elevation = where.value("altitude").toDouble(NAN);
    // Replaces the whole of at, so the name and country must be filled in after it.
    at = FromPeer(Peer::Stellarium, held);
    at.name = PeerText(where.value("name").toString().toStdString(), 80);
    at.country = PeerText(where.value("country").toString().toStdString(), 80);
    return true;
}

// Gives " (Paranal, Chile)", " (Paranal)" without a country, and nothing without a name, even if a
// country is known. The leading space lets it follow a position directly.
std::string NameOf(const SitePosition& at)
{
    return at.name.empty() ? std::string() : " (" + at.name + (at.country.empty() ? "" : ", " + at.country) + ")";
}

// An elevation that was not given is shown as 0.
std::string PositionOf(const SitePosition& at, const PeerValues& held)
{
    return DescribePosition(at.latitude, at.longitude, std::isfinite(held.elevation) ? held.elevation : 0);
}

} // namespace

SendResult Send(const std::string& baseUrl, const SitePosition& site, int timeoutMs, const ProgressFn& progress)
{
    SendResult r;
    Deadline deadline(timeoutMs);
    QUrl setUrl, statusUrl;
    if (!Urls(baseUrl, setUrl, statusUrl)) {
        r.message = Say(IDS_STELLARIUM_NOT_ADDRESS, {baseUrl});
        return r;
    }
    QNetworkAccessManager net;
    // Only the address the user gave: no proxy from the environment.
    net.setProxy(QNetworkProxy::NoProxy);
    // Kept for the comparison after the read-back, since the elevation sent may differ from the
    // site's.
    const PeerValues v = ToPeer(Peer::Stellarium, site);
    QUrlQuery form;
    // Six decimals are 0.0036 seconds of arc, far finer than the whole seconds that site files
    // hold.
    form.addQueryItem("latitude", QString::number(v.latitude, 'f', 6));
    form.addQueryItem("longitude", QString::number(v.longitude, 'f', 6));
    // ToPeer has already rounded to whole metres for Stellarium, 2635.5 to 2636, so the cast cuts
    // nothing off.
    form.addQueryItem("altitude", QString::number(qint64(v.elevation)));
    form.addQueryItem("name", QString::fromStdString(site.name));
    form.addQueryItem("country", QString::fromStdString(site.country));
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    QNetworkRequest set(setUrl);
    set.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    set.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (progress) progress(Say(IDS_STELLARIUM_SETTING, {baseUrl}));
    const Answer posted = Exchange(net, set, &body, deadline);
    if (!posted.ok) {
        r.message = Say(IDS_STELLARIUM_CANNOT_REACH, {baseUrl, posted.error});
        return r;
    }
    if (posted.status != 200) {
        // A 4xx answer, such as 401 for a password, counts as refused. Anything else but 200 is a
        // failure, including a 302, as redirects are not followed.
        r.status = posted.status >= 400 && posted.status < 500 ? SendStatus::Refused : SendStatus::Failed;
        r.message = Say(IDS_STELLARIUM_HTTP, {std::to_string(posted.status),
                                              posted.status == 401 ? Say(IDS_STELLARIUM_PASSWORD) : std::string()});
        return r;
    }
    if (progress) progress(Say(IDS_STELLARIUM_READING));
    PeerValues held;
    // The post was accepted by now, so Stellarium may have moved even though this returns without
    // readBack.
    if (!ReadLocation(net, statusUrl, deadline, held, r.holds, r.message)) return r;
    r.readBack = true;
    // Elevation is compared with the metres sent, not with the site: for 2635.5 Stellarium holds
    // 2636, which is 0 away from v but 0.5 from the site and would fail. A missing altitude counts
    // as not the same.
    const bool same = SamePlace(r.holds, site, false) && std::isfinite(held.elevation) &&
                      std::fabs(held.elevation - v.elevation) < 0.5;
    r.status = same ? SendStatus::Done : SendStatus::Ignored;
    r.message = (same ? std::string() : Say(IDS_STELLARIUM_IGNORED) + "\n") +
                Say(IDS_STELLARIUM_NOW_HOLDS, {PositionOf(r.holds, held), NameOf(r.holds)});
    return r;
}

ProbeResult Probe(const std::string& baseUrl, int timeoutMs)
{
    ProbeResult r;
    Deadline deadline(timeoutMs);
    QUrl setUrl, statusUrl;
    if (!Urls(baseUrl, setUrl, statusUrl)) {
        r.message = Say(IDS_STELLARIUM_NOT_ADDRESS, {baseUrl});
        return r;
    }
    QNetworkAccessManager net;
    net.setProxy(QNetworkProxy::NoProxy);
    PeerValues held;
    SitePosition at;
    std::string where = baseUrl;
    // The address is passed along so that a failed request names it in the message.
    if (!ReadLocation(net, statusUrl, deadline, held, at, r.message, &where)) return r;
    r.ok = true;
    r.message = Say(IDS_STELLARIUM_HOLDS, {PositionOf(at, held), NameOf(at)});
    return r;
}

} // namespace sitesend::stellarium
