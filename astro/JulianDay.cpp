/*
 * Converts calendar date-times to a continuous day count and back, holding one double and a flag
 * that says whether it is a Julian or a modified Julian day. The count is filled from a CTimeEx,
 * can be moved by adding days, and is read back through GetJD, so the arithmetic works in either
 * form. Flag and value must change together.
 */
#include "astro/JulianDay.h"

#include "astro/Astro.h"
#include "astro/TimeEx.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kMJDOffset = 2400000.5;
// First day of the Gregorian calendar, 15 October 1582.
constexpr double kGregorianStart = 2299160.5;

// Calendar values of absurd day counts must not overflow an int.
int ClampToInt(double v)
{
    // The tests are negated so that NaN, which fails both comparisons, is caught here and does not
    // reach the cast.
    if (!(v > double(INT_MIN))) return INT_MIN;
    if (!(v < double(INT_MAX))) return INT_MAX;
    return int(v);
}

struct CalendarDate {
    int year, month, day, hour, minute, second;
};

CalendarDate FromJD(double jd)
{
    double z = std::floor(jd + 0.5);
    const double f = jd + 0.5 - z;
    CalendarDate out{};
    CAstro::DegreeToDMS(0, f * 24.0, &out.hour, &out.minute, &out.second);
    // Rounding up to the next whole second may reach midnight of the next day.
    if (out.hour >= 24) {
        z += 1.0;
        out.hour = out.minute = out.second = 0;
    }
    double a = z;
    // For z = 2299161, 15 October 1582, alpha is 11 and a becomes z + 10, restoring the ten
    // skipped days; the steps below then give c = 6298, e = 11, day 15, month 10, year 1582.
    if (z >= 2299161.0) {
        const double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - std::floor(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    out.day = ClampToInt(std::floor(b - d - std::floor(30.6001 * e)));
    out.month = e < 14.0 ? int(e) - 1 : int(e) - 13;
    out.year = ClampToInt(out.month > 2 ? c - 4716.0 : c - 4715.0);
    return out;
}

} // namespace

CJulianDay::CJulianDay(int bJD, const CTimeEx* t)
{
    if (bJD)
        UTCtoJD(t);
    else
        UTCtoMJD(t);
}

CJulianDay::~CJulianDay() = default;

void CJulianDay::UTCtoJD(const CTimeEx* t)
{
    const double fraction = (t->m_iSecond / 3600.0 + t->m_iMinute / 60.0 + t->m_iHour) / 24.0;
    double y = t->m_iYear, m = t->m_iMonth;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the year's end.
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    const double a = std::floor(y * 0.01);
    const double b = 2.0 - a + std::floor(a * 0.25);
    double jd = std::floor((y + 4716.0) * 365.25) + std::floor((m + 1.0) * 30.6001) + t->m_iDay + b - 1524.5 + fraction;
    // 4 October 1582 first gives 2299149.5 with b = -10; taking b off again gives 2299159.5, the
    // day just before 15 October.
    if (jd < kGregorianStart) jd -= b;
    m_bJD = 1;
    m_dDay = jd;
}

void CJulianDay::UTCtoMJD(const CTimeEx* t)
{
    // UTCtoJD leaves the flag at 1, without which ToMJD would not subtract the offset.
    UTCtoJD(t);
    ToMJD();
}

void CJulianDay::ToUTC(CTimeEx* t) const
{
    const CalendarDate c = FromJD(GetJD());
    t->m_iYear = c.year;
    t->m_iMonth = c.month;
    t->m_iDay = c.day;
    t->m_iHour = c.hour;
    t->m_iMinute = c.minute;
    t->m_iSecond = c.second;
}

void CJulianDay::ToJD()
{
    if (!m_bJD) {
        m_dDay += kMJDOffset;
        m_bJD = 1;
    }
}

void CJulianDay::ToMJD()
{
    if (m_bJD) {
        m_dDay -= kMJDOffset;
        m_bJD = 0;
    }
}

double CJulianDay::GetJD() const { return m_bJD ? m_dDay : m_dDay + kMJDOffset; }

double CJulianDay::GetMJD() const { return m_bJD ? m_dDay - kMJDOffset : m_dDay; }

int CJulianDay::GetDayOfWeek() const
{
    // Modified Julian day 4 was a Sunday.
    const double w = std::fmod(std::floor(GetMJD()) - 4.0, 7.0);
    // fmod keeps the sign of its argument: modified day 0 gives -4, which becomes 3, a Wednesday.
    return int(w < 0.0 ? w + 7.0 : w);
}

CJulianDay& CJulianDay::operator+=(double days)
{
    m_dDay += days;
    return *this;
}

CJulianDay& CJulianDay::operator-=(double days)
{
    m_dDay -= days;
    return *this;
}
