// Reading a fix from gpsd through libgps. Internal to the send library.
#pragma once

#include "send/SiteSender.h"

namespace sitesend::gpsd {

ReadResult ReadFix(const std::string& host, int port, int timeoutMs, const ProgressFn& progress);

} // namespace sitesend::gpsd
