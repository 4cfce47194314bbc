// Daylight-saving rules in the table's own form (both dates on the local
// standard clock) made from POSIX TZ rules such as "CET-1CEST,M3.5.0,M10.5.0/3",
// and the short text form of rule dates used by the rules table source.
#pragma once

#include "astro/DaylightSavingTimeData.h"

#include <string>

namespace dstrule {

// The current rule of a POSIX TZ string. false when the string does not
// parse or its dates cannot be given as yearly week rules (Julian-day forms,
// seconds, clock times beyond a signed byte of hours). A zone without
// daylight-saving time gives bias 0 and zero dates. A rule whose "daylight"
// time is behind its standard time (Europe/Dublin) is turned round, so the
// bias is always positive. Names are left empty.
bool FromPosix(const std::string& posix, CDaylightSavingTimeData& rule, std::string* error = nullptr);

// "M3.5.0/02:00" (month.week.weekday/clock, the clock may be negative or
// beyond 24:00), "2026-03-29T02:00" for a fixed date, "-" for none.
std::string FormatDate(const SYSTEMTIME& date);
bool ParseDate(const std::string& text, SYSTEMTIME& date);

// Same bias and the same two dates, clock times compared in minutes.
bool SameRule(const CDaylightSavingTimeData& a, const CDaylightSavingTimeData& b);

// "+09:00", "-03:30"; seconds east.
std::string FormatOffset(int seconds);
bool ParseOffset(const std::string& text, int& seconds);

} // namespace dstrule
