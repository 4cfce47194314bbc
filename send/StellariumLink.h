// Stellarium's Remote Control plug-in over HTTP. Internal to the send library.
#pragma once

#include "send/SiteSender.h"

namespace sitesend::stellarium {

inline constexpr const char* kSetPath = "/api/location/setlocationfields";
inline constexpr const char* kStatusPath = "/api/main/status";

SendResult Send(const std::string& baseUrl, const SitePosition& site, int timeoutMs, const ProgressFn& progress);
ProbeResult Probe(const std::string& baseUrl, int timeoutMs);

} // namespace sitesend::stellarium
