/*
 * Holds a checked Gregorian date and time and formats it as text. SetDateTime stores the fields
 * only when they form a real date and otherwise marks the value invalid, after which Format
 * returns an empty string. Format fills a C tm structure, working out weekday and day of year
 * itself, translates the format flags and calls strftime_l.
 */
#include "astro/OleDateTime.h"

#include <clocale>
#include <ctime>
#include <locale.h>

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Day of the week of a Gregorian date, 0 = Sunday (Zeller's congruence).
int DayOfWeek(int y, int m, int d)
{
    if (m < 3) {
        m += 12;
        --y;
    }
    // 1 January 2000 enters as month 13 of 1999: 1 + 36 + 1999 + 499 - 19 + 4 = 2520, a multiple
    // of 7, so h is 0 and the result is 6, Saturday.
    const int h = (d + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7; // 0 = Saturday
    return (h + 6) % 7;
}

int DayOfYear(int y, int m, int d)
{
    // Counts from 0, as tm_yday does: 1 March 2000 gives 0 + 31 + 29 = 60.
    int n = d - 1;
    for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
    return n;
}

// The other platform spells "no leading zero" as "%#d"; glibc as "%-d".
std::string ToGlibcFormat(const std::string& format)
{
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] != '%' || i + 1 >= format.size()) continue;
        // An escaped percent is copied as a pair, so that its second sign does not start a new
        // specifier.
        if (format[i + 1] == '%') {
            out += format[++i];
        } else if (format[i + 1] == '#' && i + 2 < format.size()) {
            const char c = format[i + 2];
            const bool numeric = c == 'd' || c == 'm' || c == 'H' || c == 'I' || c == 'M' || c == 'S' ||
                                 c == 'y' || c == 'j' || c == 'Y';
            // %#d becomes %-d, while a specifier outside the list only loses the flag: %#x becomes
            // %x.
            if (numeric) out += '-';
            ++i; // the '#' itself is dropped
        }
    }
    return out;
}

} // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The month test must stay ahead of DaysInMonth, which uses the month as an array index.
    const bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                    second >= 0 && second <= 59;
    if (!ok) {
        // The earlier fields are kept and the getters still return them, so only the status tells
        // that the call failed.
        m_status = invalid;
        return 1;
    }
    m_status = valid;
    m_iYear = year;
    m_iMonth = month;
    m_iDay = day;
    m_iHour = hour;
    m_iMinute = minute;
    m_iSecond = second;
    return 0;
}

std::string COleDateTime::Format(const std::string& format) const
{
    if (m_status != valid) return {};
    std::tm tm{};
    tm.tm_year = m_iYear - 1900;
    tm.tm_mon = m_iMonth - 1;
    tm.tm_mday = m_iDay;
    tm.tm_hour = m_iHour;
    tm.tm_min = m_iMinute;
    tm.tm_sec = m_iSecond;
    tm.tm_wday = DayOfWeek(m_iYear, m_iMonth, m_iDay);
    tm.tm_yday = DayOfYear(m_iYear, m_iMonth, m_iDay);
    tm.tm_isdst = -1;

    // A locale object of our own, so the process-wide locale stays untouched.
    locale_t loc = newlocale(LC_ALL_MASK, "", locale_t(0));
    if (!loc) loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string fmt = ToGlibcFormat(format);
    std::string out(256, '\0');
    size_t n = 0;
    // strftime gives 0 both for "too small" and for an empty result.
    for (int attempt = 0; attempt < 6 && !fmt.empty(); ++attempt) {
        n = strftime_l(out.data(), out.size(), fmt.c_str(), &tm, loc);
        if (n > 0) break;
        // Six tries cover sizes from 256 to 262144 bytes; if each gives 0, n stays 0 and the
        // result is empty.
        out.resize(out.size() * 4);
    }
    if (loc) freelocale(loc);
    out.resize(n);
    return out;
}
