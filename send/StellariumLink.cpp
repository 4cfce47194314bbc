#include "send/StellariumLink.h"

#include "send/Deadline.h"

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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(std::max(deadline.LeftMs(), 1));
    QNetworkReply* reply = post ? net.post(request, *post) : net.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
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
    if (!reply->isFinished()) loop.exec();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) a.error = "no answer in time";
    else if (tooLarge) a.error = "the answer is far too large";
    else if (reply->error() != QNetworkReply::NoError && a.status == 0) a.error = reply->errorString().toStdString();
    else {
        a.body = reply->read(kMaxAnswer);
        a.ok = true;
    }
    delete reply;
    return a;
}

} // namespace

SendResult Send(const std::string& baseUrl, const SitePosition& site, int timeoutMs, const ProgressFn& progress)
{
    SendResult r;
    Deadline deadline(timeoutMs);
    QUrl base(QString::fromStdString(baseUrl));
    if (!base.isValid() || (base.scheme() != "http" && base.scheme() != "https") || base.host().isEmpty()) {
        r.message = "not a Stellarium address: " + baseUrl;
        return r;
    }
    QString path = base.path();
    while (path.endsWith('/')) path.chop(1);
    QUrl setUrl = base, statusUrl = base;
    setUrl.setPath(path + kSetPath);
    statusUrl.setPath(path + kStatusPath);
    setUrl.setQuery(QString());
    statusUrl.setQuery(QString());

    QNetworkAccessManager net;
    // Only the address the user gave: no proxy from the environment.
    net.setProxy(QNetworkProxy::NoProxy);
    const PeerValues v = ToPeer(Peer::Stellarium, site);
    QUrlQuery form;
    form.addQueryItem("latitude", QString::number(v.latitude, 'f', 6));
    form.addQueryItem("longitude", QString::number(v.longitude, 'f', 6));
    form.addQueryItem("altitude", QString::number(qint64(v.elevation)));
    form.addQueryItem("name", QString::fromStdString(site.name));
    form.addQueryItem("country", QString::fromStdString(site.country));
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    QNetworkRequest set(setUrl);
    set.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    set.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (progress) progress("setting the location of Stellarium at " + baseUrl);
    const Answer posted = Exchange(net, set, &body, deadline);
    if (!posted.ok) {
        r.message = "cannot reach Stellarium's remote control at " + baseUrl + ": " + posted.error;
        return r;
    }
    if (posted.status != 200) {
        r.status = posted.status >= 400 && posted.status < 500 ? SendStatus::Refused : SendStatus::Failed;
        r.message = "Stellarium answered HTTP " + std::to_string(posted.status) + " to the location" +
                    (posted.status == 401 ? " (its remote control asks for a password)" : "");
        return r;
    }
    if (progress) progress("reading the location of Stellarium back");
    QNetworkRequest status(statusUrl);
    const Answer got = Exchange(net, status, nullptr, deadline);
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(got.body, &parseError);
    const QJsonObject where = doc.object().value("location").toObject();
    if (!got.ok || got.status != 200 || parseError.error != QJsonParseError::NoError ||
        !where.value("latitude").isDouble() || !where.value("longitude").isDouble()) {
        r.message = "Stellarium took the location but its status does not say where it is" +
                    (got.ok ? std::string() : " (" + got.error + ")");
        return r;
    }
    PeerValues held;
    held.latitude = where.value("latitude").toDouble();
    held.longitude = where.value("longitude").toDouble();
    held.elevation = where.value("altitude").toDouble(NAN);
    r.readBack = true;
    r.holds = FromPeer(Peer::Stellarium, held);
    r.holds.name = PeerText(where.value("name").toString().toStdString(), 80);
    r.holds.country = PeerText(where.value("country").toString().toStdString(), 80);
    const bool same = SamePlace(r.holds, site, false) && std::isfinite(held.elevation) &&
                      std::fabs(held.elevation - v.elevation) < 0.5;
    r.status = same ? SendStatus::Done : SendStatus::Ignored;
    r.message = std::string(same ? "" : "Stellarium did not take the location\n") + "Stellarium now holds " +
                DescribePosition(r.holds.latitude, r.holds.longitude, std::isfinite(held.elevation) ? held.elevation : 0) +
                (r.holds.name.empty() ? std::string() : " (" + r.holds.name +
                                                         (r.holds.country.empty() ? "" : ", " + r.holds.country) + ")");
    return r;
}

} // namespace sitesend::stellarium
