// A calendar date-time value in place of the framework's date-time class:
// valid for years 100-9999 on the Gregorian calendar, whole seconds.
// 30 December 1899 00:00:00 is its zero date.
#pragma once

#include <string>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1 };

    COleDateTime() = default;
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // Returns 0 and stores the value when the fields form a real date and time,
    // else 1 and the value becomes invalid.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }

    int GetYear() const { return m_iYear; }
    int GetMonth() const { return m_iMonth; }
    int GetDay() const { return m_iDay; }
    int GetHour() const { return m_iHour; }
    int GetMinute() const { return m_iMinute; }
    int GetSecond() const { return m_iSecond; }

    // strftime-style format (UTF-8) under the user's locale (LC_TIME and
    // LANG as usual); "%#d"-style flags drop leading zeros. Empty when invalid.
    std::string Format(const std::string& format) const;

    bool operator==(const COleDateTime& o) const = default;

private:
    DateTimeStatus m_status = valid;
    int m_iYear = 1899;
    int m_iMonth = 12;
    int m_iDay = 30;
    int m_iHour = 0;
    int m_iMinute = 0;
    int m_iSecond = 0;
};
