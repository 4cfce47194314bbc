// The INDI side of sending and reading, through libindi's client
// (INDI::BaseClient). Internal to the send library; see SiteSender.h.
#pragma once

#include "send/SiteSender.h"

namespace sitesend::indi {

SendResult Send(const std::string& host, int port, const std::string& device, const SitePosition& site,
                std::time_t utcNow, int timeoutMs, const ProgressFn& progress);
ReadResult ReadGps(const std::string& host, int port, const std::string& device, int timeoutMs,
                   const ProgressFn& progress);
bool ListDevices(const std::string& host, int port, int timeoutMs, std::vector<IndiDevice>& devices,
                 std::string& error);

} // namespace sitesend::indi
