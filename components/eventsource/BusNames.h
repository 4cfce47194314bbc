// The names under which explorers and their clients meet on the session bus.
// One place for them: the event source, the explorer and the manager all
// include this header (it carries no Qt).
#pragma once

namespace marivanebus {

// The explorer's automation object: one bus name per explorer process,
// kExplorerServicePrefix + "p" + the process id.
inline constexpr const char* kExplorerServicePrefix = "org.quorvel.Marivane.Document.";
inline constexpr const char* kExplorerPath = "/Document";
inline constexpr const char* kExplorerInterface = "org.quorvel.Marivane.IMarivane";
// Commands of the window driven over the bus (only with MARIVANE_BUS_COMMANDS=1).
inline constexpr const char* kExplorerCommandsInterface = "org.quorvel.Marivane.Commands";

// The event source: kSourceServicePrefix + "s" + the explorer's source name.
// Clients list the names with this prefix to find every running explorer.
inline constexpr const char* kSourceServicePrefix = "org.quorvel.Marivane.ObsEventSorce.";
inline constexpr const char* kSourcePath = "/ObsEventSorce";
inline constexpr const char* kSourceInterface = "org.quorvel.Marivane.IObsEventSorce";

// What a sink exports at the object path it gives to Advise.
inline constexpr const char* kSinkInterface = "org.quorvel.Marivane.ObsEventSorceEvents";

// Time limits of calls between the programs, in milliseconds.
inline constexpr int kSinkCallTimeoutMs = 2000;
// A sink answers the question for its name at once; one slower than this is
// disconnected, so that it cannot slow every later query.
inline constexpr int kSinkNameTimeoutMs = 1000;

// Limits a client cannot pass: sinks one client connects to one explorer (a
// client needs one), and the bytes of a sink's name (a name longer than
// that is no client's name; the sink is disconnected).
inline constexpr int kMaxSinksPerClient = 16;
inline constexpr int kMaxSinkNameBytes = 1024;
inline constexpr int kExplorerCallTimeoutMs = 5000;

} // namespace marivanebus
