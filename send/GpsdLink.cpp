/*
 * Gets a position from gpsd by watching its reports until a fix with altitude comes, the
 * connection ends or the time runs out. ProbeTcp runs before gps_open, and the read loop goes on
 * with what is left of the same Deadline. Values pass through FromPeer and IsPlausible before they
 * count.
 */
#include "send/GpsdLink.h"

#include "send/Deadline.h"
#include "send/SendStrings.h"

#include <gps.h>

#include <cmath>

namespace sitesend::gpsd {

ReadResult ReadFix(const std::string& host, int port, int timeoutMs, const ProgressFn& progress)
{
    ReadResult r;
    Deadline deadline(timeoutMs);
    const std::string where = host + ":" + std::to_string(port);
    if (progress) progress(Say(IDS_GPSD_CONNECTING, {where}));
    // gps_open connects without a time limit of its own.
    std::string why;
    if (!ProbeTcp(host, port, deadline.LeftMs(), why)) {
        r.message = Say(IDS_GPSD_CANNOT_REACH, {why});
        return r;
    }
    gps_data_t data{};
    if (gps_open(host.c_str(), std::to_string(port).c_str(), &data) != 0) {
        r.message = Say(IDS_GPSD_CANNOT_CONNECT, {where, gps_errstr(errno)});
        return r;
    }
    gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
    if (progress) progress(Say(IDS_GPSD_WAITING));
    bool have2d = false, have3d = false, lost = false;
    SitePosition best;
    while (!have3d && !deadline.Passed()) {
        // gps_waiting takes microseconds, so 200 ms becomes 200000; the short slices bring the
        // loop back to its deadline check.
        if (!gps_waiting(&data, std::min(deadline.LeftMs(), 200) * 1000)) continue;
        if (gps_read(&data, nullptr, 0) < 0) {
            lost = true;
            break;
        }
        if (!(data.set & MODE_SET) || data.fix.mode < MODE_2D) continue;
        if (!std::isfinite(data.fix.latitude) || !std::isfinite(data.fix.longitude)) continue;
        PeerValues v;
        v.latitude = data.fix.latitude;
        v.longitude = data.fix.longitude;
        const bool hasAltitude = data.fix.mode >= MODE_3D && std::isfinite(data.fix.altMSL);
        v.elevation = hasAltitude ? data.fix.altMSL : 0.0;
        SitePosition p = FromPeer(Peer::Gpsd, v);
        if (!IsPlausible(p)) continue;
        // A fix without altitude is kept with elevation 0 and replaced by later ones; the first
        // with altitude ends the loop.
        best = p;
        have2d = true;
        have3d = hasAltitude;
    }
    gps_stream(&data, WATCH_DISABLE, nullptr);
    gps_close(&data);
    if (!have2d) {
        // A connection lost after a 2D fix still returns that fix; lost matters when there is
        // none.
        r.message = Say(lost ? IDS_GPSD_CLOSED : IDS_GPSD_NO_FIX, {where});
        return r;
    }
    r.ok = true;
    r.position = best;
    r.message = Say(IDS_GPSD_REPORTS, {DescribePosition(best.latitude, best.longitude, best.elevation),
                                      have3d ? std::string() : Say(IDS_GPSD_2D)});
    return r;
}

} // namespace sitesend::gpsd
