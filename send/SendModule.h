// The senders with the libraries they need (Qt Network, libindiclient, libgps
// and what those pull in) live in a module of their own, so the explorer
// starts without them and loads them on the first send, GPS reading or
// target test. marivane-cli links the senders directly (SiteSender.h).
//
// The module is <root>/lib/marivane/send/marivane-send.so, found from the
// program's own path (<root>/bin or <root>/tests), in the build tree and in
// an installation alike. Its one exported function hands over a table of the
// synchronous calls of SiteSender.h; the forms here run them on a worker
// thread. When the module cannot be loaded, the calls fail with a message
// that names it and the loader's reason.
#pragma once

#include "send/SiteSender.h"

#include <QFuture>

#include <string>
#include <vector>

namespace sitesend {

// The table the module hands over; kSendModuleAbi changes with its layout or
// with any type it passes.
inline constexpr int kSendModuleAbi = 1;
inline constexpr const char* kSendModuleEntry = "MarivaneSendModule";
struct SendModuleTable {
    int abi;
    SendResult (*sendSite)(const Target&, const SitePosition&, const SendOptions&, const ProgressFn&);
    ReadResult (*readPosition)(const Receiver&, int timeoutMs, const ProgressFn&);
    ProbeResult (*probeTarget)(const Target&, int timeoutMs);
    bool (*listIndiDevices)(const std::string& host, int port, int timeoutMs, std::vector<IndiDevice>& devices,
                            std::string& error);
};

namespace sendmodule {

// Where the module is looked for.
std::string Path();
// Tests only: look for the module at path instead (until it is loaded).
void SetPathForTesting(std::string path);
// Loads the module once (later calls return at once); false and the reason
// when it cannot be loaded (tried again at the next call).
bool Load(std::string* why = nullptr);
// Whether it was loaded in this process.
bool IsLoaded();

QFuture<SendResult> SendSiteAsync(const Target& target, const SitePosition& site, const SendOptions& options);
QFuture<ReadResult> ReadPositionAsync(const Receiver& receiver, int timeoutMs);
QFuture<ProbeResult> ProbeTargetAsync(const Target& target, int timeoutMs);

} // namespace sendmodule
} // namespace sitesend
