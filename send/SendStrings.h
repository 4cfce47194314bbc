// The texts the send layer shows its users: the program's own (Japanese)
// texts with their English forms, in a table of their own under the module
// name "send", so the explorer and marivane-cli show them in the user's
// language. Placeholders %1 ... %9 take the values of a message.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sitesend {

inline constexpr std::string_view kStringModule = "send";

enum SendStringId : unsigned {
    // Targets and addresses.
    IDS_SEND_NO_DEVICE = 100,
    IDS_SEND_NOT_DEVICE,
    IDS_SEND_NOT_ADDRESS,
    IDS_SEND_NOT_PORT,
    IDS_SEND_NOT_HOST,
    IDS_SEND_NOT_STELLARIUM,
    IDS_SEND_NOT_TARGET,
    IDS_SEND_UNKNOWN_HOST,
    IDS_SEND_NOTHING_ANSWERS,
    IDS_SEND_NO_ANSWER_IN_TIME,
    IDS_SEND_GPSD_HOLDS_NO_SITE,
    IDS_SEND_NO_MODULE,
    // Positions.
    IDS_SEND_NOT_SENT = 120,
    IDS_SEND_NOT_A_NUMBER,
    IDS_SEND_BEYOND_POLES,
    IDS_SEND_LONGITUDE_RANGE,
    IDS_SEND_ELEVATION_RANGE,
    IDS_SEND_OFFSET_RANGE,
    IDS_SEND_NO_ELEVATION,
    // INDI.
    IDS_INDI_CANNOT_REACH = 140,
    IDS_INDI_CANNOT_CONNECT,
    IDS_INDI_CLOSED,
    IDS_INDI_NO_SUCH_DEVICE,
    IDS_INDI_NONE,
    IDS_INDI_CONNECTING_DEVICE,
    IDS_INDI_DID_NOT_CONNECT,
    IDS_INDI_IT_SAID,
    IDS_INDI_CONNECTING_SERVER,
    IDS_INDI_TIME_LIMIT,
    IDS_INDI_ZERO_ZERO,
    IDS_INDI_NO_LOCATION,
    IDS_INDI_WRITING,
    IDS_INDI_CLOSED_WHILE_WRITING,
    IDS_INDI_NO_ANSWER,
    IDS_INDI_REFUSED_POSITION,
    IDS_INDI_IGNORED_POSITION,
    IDS_INDI_TOOK_GPS_BACK,
    IDS_INDI_NOW_HOLDS,
    IDS_INDI_FOLLOWS_GPS,
    IDS_INDI_IGNORED_OFFSET,
    IDS_INDI_OFFSET_STANDARD,
    IDS_INDI_OFFSET_DST,
    IDS_INDI_NOW_HOLDS_TIME,
    IDS_INDI_NO_TIME,
    IDS_INDI_CONNECTED,
    IDS_INDI_WAITING_FIX,
    IDS_INDI_GIVES_NO_POSITION,
    IDS_INDI_NO_FIX,
    IDS_INDI_NO_FIX_TIME,
    IDS_INDI_IMPOSSIBLE,
    IDS_INDI_REPORTS,
    IDS_INDI_PROBE_FOUND,
    IDS_INDI_PROBE_NOT_CONNECTED,
    IDS_INDI_PROBE_LOCATION_LATER,
    IDS_INDI_PROBE_READY,
    // gpsd.
    IDS_GPSD_CONNECTING = 200,
    IDS_GPSD_CANNOT_REACH,
    IDS_GPSD_CANNOT_CONNECT,
    IDS_GPSD_WAITING,
    IDS_GPSD_CLOSED,
    IDS_GPSD_NO_FIX,
    IDS_GPSD_REPORTS,
    IDS_GPSD_2D,
    // KStars.
    IDS_KSTARS_CONNECTING = 220,
    IDS_KSTARS_NO_BUS,
    IDS_KSTARS_NOT_RUNNING,
    IDS_KSTARS_SETTING,
    IDS_KSTARS_SET_ERROR,
    IDS_KSTARS_SET_ODD,
    IDS_KSTARS_REFUSED,
    IDS_KSTARS_READING,
    IDS_KSTARS_NO_LOCATION,
    IDS_KSTARS_BAD_LOCATION,
    IDS_KSTARS_POSITION_IGNORED,
    IDS_KSTARS_OFFSET_IGNORED,
    IDS_KSTARS_NOW_HOLDS,
    IDS_KSTARS_STANDARD_OFFSET,
    IDS_KSTARS_OFFSET_NOW,
    IDS_KSTARS_HOLDS,
    // Stellarium.
    IDS_STELLARIUM_NOT_ADDRESS = 240,
    IDS_STELLARIUM_SETTING,
    IDS_STELLARIUM_CANNOT_REACH,
    IDS_STELLARIUM_HTTP,
    IDS_STELLARIUM_PASSWORD,
    IDS_STELLARIUM_READING,
    IDS_STELLARIUM_NO_STATUS,
    IDS_STELLARIUM_IGNORED,
    IDS_STELLARIUM_NOW_HOLDS,
    IDS_STELLARIUM_TOO_LARGE,
    IDS_STELLARIUM_HOLDS,
};

// Adds the table (and its English forms); safe to call more than once and
// from any thread. Say calls it.
void RegisterSendStrings();

// The text of id in the current language with %1 ... %9 replaced by args.
std::string Say(unsigned id, std::initializer_list<std::string> args = {});

} // namespace sitesend
