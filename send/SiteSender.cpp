/*
 * Routes each request to the link that speaks the peer's protocol, after holding its time limit to
 * a range. A site to send is checked for plausible values first, so a bad one is refused before a
 * link is called. The asynchronous forms run the synchronous ones through QtConcurrent; sending
 * and reading turn progress texts into promise progress on the way. An INDI probe is judged here
 * from the device list, while the other two probes are left to their links. A gpsd target gets a
 * fixed message, since gpsd is only read from.
 */
#include "send/SiteSender.h"

#include "send/GpsdLink.h"
#include "send/IndiLink.h"
#include "send/KStarsLink.h"
#include "send/SendStrings.h"
#include "send/StellariumLink.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace sitesend {

SendResult SendSite(const Target& target, const SitePosition& site, const SendOptions& options,
                    const ProgressFn& progress)
{
    std::string why;
    if (!IsPlausible(site, &why)) {
        SendResult r;
        r.status = SendStatus::Refused;
        r.message = Say(IDS_SEND_NOT_SENT, {why});
        return r;
    }
    // A limit of 0 or less becomes 1 ms, and the upper bound is ten minutes, so a link gets a
    // positive, finite time.
    const int timeoutMs = std::clamp(options.timeoutMs, 1, 600000);
    switch (target.kind) {
    case Peer::Indi:
        return indi::Send(target.host, target.port, target.device, site, options.utcNow, timeoutMs, progress);
    case Peer::KStars: return kstars::Send(target.busAddress, site, timeoutMs, progress);
    case Peer::Stellarium: return stellarium::Send(target.url, site, timeoutMs, progress);
    case Peer::Gpsd: break;
    }
    // Reached for gpsd, with no link called; the status keeps the default of SendResult.
    SendResult r;
    r.message = Say(IDS_SEND_GPSD_HOLDS_NO_SITE);
    return r;
}

QFuture<SendResult> SendSiteAsync(const Target& target, const SitePosition& site, const SendOptions& options)
{
    // The arguments are captured by value because the caller's references may be gone before the
    // worker starts.
    return QtConcurrent::run([target, site, options](QPromise<SendResult>& promise) {
        // A watcher hears of a progress text only when the value grows.
        int step = 0;
        promise.addResult(SendSite(target, site, options, [&promise, &step](const std::string& text) {
            promise.setProgressValueAndText(++step, QString::fromStdString(text));
        }));
    });
}

ReadResult ReadPosition(const Receiver& receiver, int timeoutMs, const ProgressFn& progress)
{
    timeoutMs = std::clamp(timeoutMs, 1, 600000);
    if (receiver.kind == Receiver::Kind::IndiGps)
        return indi::ReadGps(receiver.host, receiver.port, receiver.device, timeoutMs, progress);
    return gpsd::ReadFix(receiver.host, receiver.port, timeoutMs, progress);
}

QFuture<ReadResult> ReadPositionAsync(const Receiver& receiver, int timeoutMs)
{
    return QtConcurrent::run([receiver, timeoutMs](QPromise<ReadResult>& promise) {
        int step = 0;
        promise.addResult(ReadPosition(receiver, timeoutMs, [&promise, &step](const std::string& text) {
            promise.setProgressValueAndText(++step, QString::fromStdString(text));
        }));
    });
}

ProbeResult ProbeTarget(const Target& target, int timeoutMs)
{
    ProbeResult r;
    timeoutMs = std::clamp(timeoutMs, 1, 600000);
    switch (target.kind) {
    case Peer::Indi: {
        std::vector<IndiDevice> devices;
        // The reason for a failure goes straight into the message, and ok stays false.
        if (!indi::ListDevices(target.host, target.port, timeoutMs, devices, r.message)) return r;
        const std::string where = target.host + ":" + std::to_string(target.port);
        std::vector<std::string> names;
        for (const IndiDevice& d : devices) {
            // The name must match exactly. Other names are gathered for the message that says what
            // is there, and dropped when the device turns up later in the list.
            if (d.name != target.device) {
                names.push_back("\"" + PeerText(d.name, 80) + "\"");
                continue;
            }
            // Fails only for a connected device without a location. One not yet connected passes
            // even with hasLocation false, and the message says which of the three cases it was.
            r.ok = !d.connected || d.hasLocation;
            r.message = Say(IDS_INDI_PROBE_FOUND,
                            {where, target.device,
                             Say(!d.connected     ? IDS_INDI_PROBE_NOT_CONNECTED
                                 : d.hasLocation ? IDS_INDI_PROBE_READY
                                                 : IDS_INDI_PROBE_LOCATION_LATER)});
            return r;
        }
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
        r.message = Say(IDS_INDI_NO_SUCH_DEVICE, {target.device, list.empty() ? Say(IDS_INDI_NONE) : list});
        return r;
    }
    case Peer::KStars: return kstars::Probe(target.busAddress, timeoutMs);
    case Peer::Stellarium: return stellarium::Probe(target.url, timeoutMs);
    case Peer::Gpsd: break;
    }
    r.message = Say(IDS_SEND_GPSD_HOLDS_NO_SITE);
    return r;
}

QFuture<ProbeResult> ProbeTargetAsync(const Target& target, int timeoutMs)
{
    // Takes no QPromise, as ProbeTarget reports no progress: a watcher gets just the result.
    return QtConcurrent::run([target, timeoutMs] { return ProbeTarget(target, timeoutMs); });
}

bool ListIndiDevices(const std::string& host, int port, int timeoutMs, std::vector<IndiDevice>& devices,
                     std::string& error)
{
    return indi::ListDevices(host, port, std::clamp(timeoutMs, 1, 600000), devices, error);
}

} // namespace sitesend
