// Sending a site to a target and reading a position from a receiver. Each
// call connects, writes, reads back and disconnects within its time limit;
// none touches a window, so the synchronous forms suit the command line and
// the asynchronous forms run them on a worker thread for the window, whose
// QFutureWatcher gets progress texts and the result on its own thread.
#pragma once

#include "send/SendResult.h"
#include "send/SendTarget.h"

#include <QFuture>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace sitesend {

struct SendOptions {
    int timeoutMs = 10000;     // the whole exchange, connection included
    std::time_t utcNow = 0;    // the moment written to clocks; 0: now
};

using ProgressFn = std::function<void(const std::string& text)>;

SendResult SendSite(const Target& target, const SitePosition& site, const SendOptions& options,
                    const ProgressFn& progress = {});
QFuture<SendResult> SendSiteAsync(const Target& target, const SitePosition& site, const SendOptions& options);

// Where a position comes from.
struct Receiver {
    enum class Kind { IndiGps, Gpsd } kind = Kind::Gpsd;
    std::string host = "127.0.0.1";
    int port = 2947;
    std::string device;   // IndiGps only
};

struct ReadResult {
    bool ok = false;
    SitePosition position;   // latitude, longitude, elevation
    std::string message;     // what was read, or why nothing was
};

ReadResult ReadPosition(const Receiver& receiver, int timeoutMs, const ProgressFn& progress = {});
QFuture<ReadResult> ReadPositionAsync(const Receiver& receiver, int timeoutMs);

// The devices of an INDI server that can hold a site (those with
// GEOGRAPHIC_COORD, and mounts and GPS receivers not yet connected).
struct IndiDevice {
    std::string name;
    bool connected = false;
    bool hasLocation = false;  // GEOGRAPHIC_COORD is there now
    bool gps = false;          // a GPS receiver
};
bool ListIndiDevices(const std::string& host, int port, int timeoutMs, std::vector<IndiDevice>& devices,
                     std::string& error);

// Whether a target can be reached and what it holds now, without writing
// anything: the INDI server lists the device, KStars and Stellarium say their
// location.
struct ProbeResult {
    bool ok = false;
    std::string message;
};
ProbeResult ProbeTarget(const Target& target, int timeoutMs);
QFuture<ProbeResult> ProbeTargetAsync(const Target& target, int timeoutMs);

} // namespace sitesend
