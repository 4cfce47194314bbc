// Where a site can be sent: an INDI device, KStars on the session bus or
// Stellarium's remote control, with the name the user gave it. Targets are
// typed on the command line in one text form:
//   indi://HOST[:PORT]/DEVICE     (port 7624 when left out)
//   kstars                        (the session bus)
//   stellarium[=URL]              (http://127.0.0.1:8090 when left out)
// and kept in the program's settings under a name of the user's.
#pragma once

#include "send/Conventions.h"

#include <optional>
#include <string>
#include <vector>

namespace sitesend {

inline constexpr int kIndiDefaultPort = 7624;
inline constexpr const char* kIndiDefaultHost = "127.0.0.1";
inline constexpr const char* kStellariumDefaultUrl = "http://127.0.0.1:8090";

struct Target {
    Peer kind = Peer::Indi;   // Indi, KStars or Stellarium
    std::string name;         // the user's name for it; may be empty
    // Indi: host and port (device separately); KStars: a D-Bus address, empty
    // for the session bus; Stellarium: the base URL.
    std::string host;
    int port = 0;
    std::string device;
    std::string url;
    std::string busAddress;
};

// The text form back ("indi://127.0.0.1:7624/Telescope Simulator").
std::string FormatTarget(const Target& target);
// nullopt and why when the text is not a target. DEVICE may hold spaces and
// %XX escapes; a URL must be http:// or https:// with a host.
std::optional<Target> ParseTarget(const std::string& text, std::string* why = nullptr);
// "HOST:PORT" or "HOST:PORT/DEVICE" (as after indi://), for the gps command.
bool ParseHostPort(const std::string& text, int defaultPort, std::string& host, int& port, std::string* device,
                   std::string* why);

// Whether the target's address is on this computer (127.0.0.0/8, ::1,
// "localhost"; the session bus counts as local).
bool IsLoopback(const Target& target);

// The targets the user configured, in the settings store of the program.
std::vector<Target> LoadTargets();
bool SaveTargets(const std::vector<Target>& targets);
// The configured target of that name.
std::optional<Target> FindTarget(const std::string& name);

} // namespace sitesend
