// One daylight-saving rule of the rules table. Both dates are read on the
// local standard clock: a non-zero wYear is one fixed date, a zero wYear a
// yearly rule (see CTimeEx::SetDateTime(const SYSTEMTIME*, ...)).
#pragma once

#include "platform/WinTypes.h"

#include <string>

class CDaylightSavingTimeData {
public:
    // Time difference or bias not given.
    static constexpr int m_ciNotGiven = 99999;

    std::string m_strShortName; // Shift-JIS
    std::string m_strFullName;  // Shift-JIS
    int m_iTimeDifference = 0;  // seconds, east positive
    int m_iDstBias = 0;         // seconds; 0 or m_ciNotGiven: the rule never applies
    SYSTEMTIME m_systemtimeStd; // standard time begins again
    SYSTEMTIME m_systemtimeDst; // daylight-saving time begins
};
