// The computer's own time-zone record, read afresh at every call from the TZ
// variable or /etc/localtime (the POSIX rule at the end of the TZif data).
#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <string>

namespace platform {

// Fills tz and answers TIME_ZONE_ID_STANDARD / _DAYLIGHT for the current moment,
// TIME_ZONE_ID_UNKNOWN when the zone has no daylight-saving time.
uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& tz);

// The parts of a POSIX TZ rule, as written. Offsets are seconds west of
// universal time; a date's clock is seconds after midnight and may be
// negative or beyond a day (tzdata writes -1:00, 24:00, 25:00).
struct PosixRuleDate {
    bool julian = false; // "Jn" or "n": no yearly week form
    int day = 0;                // n of "Jn" (1-365) or "n" (0-365)
    bool leapDayCounted = true; // "n" counts 29 February, "Jn" never does
    int month = 0, week = 0, weekday = 0;
    long clock = 2 * 3600;
};
struct PosixRule {
    std::string standardName, daylightName;
    long standardOffset = 0;
    bool hasDaylight = false;
    long daylightOffset = 0;
    bool hasDates = false; // daylight time without dates: the C library's default
    PosixRuleDate start, end; // daylight time starts / ends
};

// The one parser of POSIX TZ rules; nullopt (and why, when asked) when text
// is not one.
std::optional<PosixRule> ParsePosixRule(const std::string& text, std::string* error = nullptr);

// Parses a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3" or "JST-9".
// Rules with Julian-day dates are taken without their daylight-saving part.
std::optional<TIME_ZONE_INFORMATION> ParsePosixTimeZone(const std::string& rule);

// The POSIX rule stored at the end of TZif data (version 2 and later), or empty.
std::string PosixRuleFromTzif(const std::string& tzifBytes);

// The POSIX rule in force for a zone name ("Europe/Berlin"), a TZ value (":Asia/Tokyo",
// "EST5EDT,M3.2.0,M11.1.0") or, when empty, the computer's zone.
std::string PosixRuleForZone(const std::string& zoneOrTz);

} // namespace platform
