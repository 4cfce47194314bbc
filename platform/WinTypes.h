// Plain value types that stand in for the platform records the site and time
// libraries exchange: a calendar date-time and a time-zone record, with the
// same fields and meanings as their classic Windows counterparts.
#pragma once

#include <cstdint>
#include <string>

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;     // 1-12
    uint16_t wDayOfWeek = 0; // 0 = Sunday
    uint16_t wDay = 0;       // 1-31; in a yearly rule date, the week 1-5 (5 = last)
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// Universal time = local time + Bias (minutes). In daylight time the bias is
// Bias + DaylightBias. StandardDate is when daylight time ends (given on the
// daylight clock), DaylightDate when it starts (on the standard clock); with
// wYear 0 both are yearly rules "week wDay of month wMonth, weekday wDayOfWeek".
// A zero wMonth in StandardDate means the zone has no daylight-saving time.
// In a rule date, wHour and wMinute are signed 16-bit values: a change may be
// given as -1:00 or 25:00 of its day.
struct TIME_ZONE_INFORMATION {
    int32_t Bias = 0;
    std::string StandardName; // UTF-8
    SYSTEMTIME StandardDate;
    int32_t StandardBias = 0;
    std::string DaylightName; // UTF-8
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias = 0;
};

constexpr uint32_t TIME_ZONE_ID_UNKNOWN = 0;
constexpr uint32_t TIME_ZONE_ID_STANDARD = 1;
constexpr uint32_t TIME_ZONE_ID_DAYLIGHT = 2;
constexpr uint32_t TIME_ZONE_ID_INVALID = 0xFFFFFFFF;
