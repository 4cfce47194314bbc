// KStars over D-Bus (org.kde.kstars, /KStars). Internal to the send library.
#pragma once

#include "send/SiteSender.h"

namespace sitesend::kstars {

inline constexpr const char* kService = "org.kde.kstars";
inline constexpr const char* kPath = "/KStars";
inline constexpr const char* kInterface = "org.kde.kstars";

// busAddress empty: the session bus.
SendResult Send(const std::string& busAddress, const SitePosition& site, int timeoutMs, const ProgressFn& progress);
ProbeResult Probe(const std::string& busAddress, int timeoutMs);

} // namespace sitesend::kstars
