/*
 * Converts a broken-down time between universal, standard, daylight-saving and local mean time,
 * and compares, shifts, formats and stores it. Conversions meet at universal time: ToUTC leaves
 * the current clock, FromUTC enters another, and daylight-saving time is reached through standard
 * time only. Offset shifts go through a Julian day, which carries overflowing fields.
 * Daylight-saving rules come from the shared table m_cpDST; while it is null the clock is left as
 * it is and m_bDst is 0. Conversions read the stored kind, time difference, rule code and
 * longitude, so these must be set first.
 */
#include "astro/TimeEx.h"

#include "astro/DaylightSavingTime.h"
#include "astro/JulianDay.h"
#include "astro/OleDateTime.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

CDaylightSavingTime* CTimeEx::m_cpDST = nullptr;
const char* const CTimeEx::m_cstrFmtTime = "%02d:%02d:%02d";
const char* const CTimeEx::m_cstrFmtDate = "%+06d:%02d:%02d";
const char* const CTimeEx::m_cstrFmtDateTime = "%+06d:%02d:%02d:%02d:%02d:%02d";
unsigned CTimeEx::m_cuiDefaultDateFomatID = 0;
unsigned CTimeEx::m_cuiDefaultTimeFomatID = 0;
unsigned CTimeEx::m_cuiDefaultDateTimeFomatID = 0;

namespace {

// Offset in seconds east for times with rule code 1, which follow the computer's own zone whatever
// time difference the caller gives.
int ComputerTimeDifference()
{
    // Without a table the computer's record is read directly.
    if (CTimeEx::m_cpDST) return CTimeEx::m_cpDST->GetSystemTimeZoneInfoTimeDifference();
    return CDaylightSavingTime().GetSystemTimeZoneInfoTimeDifference();
}

} // namespace

CTimeEx::CTimeEx(int seconds) { SetTime(seconds); }

CTimeEx::CTimeEx(int hour, int minute, int second) { SetTime(hour, minute, second); }

CTimeEx::CTimeEx(int year, int month, int day, int hour, int minute, int second, int kind, int timeDifference,
                 int dstCode, double longitude)
{
    SetDateTime(year, month, day, hour, minute, second, kind, timeDifference, dstCode, longitude);
}

CTimeEx::~CTimeEx() = default;

double CTimeEx::JulianDay() const { return CJulianDay(1, this).GetJD(); }

// Here ToUTC only turns the day number into calendar fields and shifts nothing, so callers set the
// matching kind afterwards.
void CTimeEx::SetFromJulianDay(double jd)
{
    CJulianDay day;
    day.m_dDay = jd;
    day.ToUTC(this);
}

// Division truncates toward zero, so the fields take the sign of the count: -90 gives 0 hours, -1
// minute and -30 seconds.
void CTimeEx::SetTime(int seconds) { SetTime(seconds / 3600, seconds % 3600 / 60, seconds % 60); }

// Replacing the whole object leaves the day at 0, which GetDateTime reads as a time of day without
// a date.
void CTimeEx::SetTime(int hour, int minute, int second)
{
    *this = CTimeEx();
    m_iHour = hour;
    m_iMinute = minute;
    m_iSecond = second;
}

void CTimeEx::SetTime(const COleDateTime& value) { SetTime(value.GetHour(), value.GetMinute(), value.GetSecond()); }

void CTimeEx::SetTime(const std::string& text)
{
    // Copied out first because SetTime clears the object; with "12:30" the scan stops after two
    // fields and the old seconds stay.
    int h = m_iHour, m = m_iMinute, s = m_iSecond;
    std::sscanf(text.c_str(), "%02d:%02d:%02d", &h, &m, &s);
    SetTime(h, m, s);
}

void CTimeEx::SetDateTime(int year, int month, int day, int hour, int minute, int second, int kind,
                          int timeDifference, int dstCode, double longitude)
{
    // Rule code 1 takes the computer's offset in place of the argument; UTC and LT keep the
    // argument, as their conversions do not use it.
    if ((kind == LST || kind == DST) && dstCode == 1) timeDifference = ComputerTimeDifference();
    m_iYear = year;
    m_iMonth = month;
    m_iDay = day;
    m_iHour = hour;
    m_iMinute = minute;
    m_iSecond = second;
    m_iTimeType = kind;
    m_iTimeDifference = timeDifference;
    m_iDstCode = dstCode;
    m_dLongitude = longitude;
    m_bDst = 0;
    if (kind == DST) DSTtoLST();
}

void CTimeEx::SetDateTime(const COleDateTime& value, int kind, int timeDifference, int dstCode, double longitude)
{
    SetDateTime(value.GetYear(), value.GetMonth(), value.GetDay(), value.GetHour(), value.GetMinute(),
                value.GetSecond(), kind, timeDifference, dstCode, longitude);
}

void CTimeEx::SetDateTime(const std::string& text, int kind, int timeDifference, int dstCode, double longitude)
{
    int y = m_iYear, mo = m_iMonth, d = m_iDay, h = m_iHour, mi = m_iMinute, s = m_iSecond;
    // Width 7 leaves room for the sign and six digits of year, so text written with
    // m_cstrFmtDateTime reads back.
    std::sscanf(text.c_str(), "%07d:%02d:%02d:%02d:%02d:%02d", &y, &mo, &d, &h, &mi, &s);
    SetDateTime(y, mo, d, h, mi, s, kind, timeDifference, dstCode, longitude);
}

void CTimeEx::SetDateTime(const SYSTEMTIME* rule, int year, int kind, int timeDifference, int dstCode,
                          double longitude)
{
    // Clock times of a rule may lie outside the day (a change at 24:00 or at
    // -1:00 of the named day); they travel as signed values.
    const int hour = int16_t(rule->wHour), minute = int16_t(rule->wMinute), second = int16_t(rule->wSecond);
    const int month = int16_t(rule->wMonth);
    if (rule->wYear != 0) {
        SetDateTime(rule->wYear, month, int16_t(rule->wDay), hour, minute, second, kind, timeDifference, dstCode,
                    longitude);
        return;
    }
    const int weekday = int16_t(rule->wDayOfWeek);
    const int week = int16_t(rule->wDay);
    CTimeEx first(year, month, 1, 0, 0, 0, UTC, 0, 0, 0.0);
    const int w1 = CJulianDay(1, &first).GetDayOfWeek();
    // Day of the month of the first such weekday. If the 1st is a Wednesday (3), Friday (5) gives
    // 5 - 3 + 1 = 3 and Sunday (0) gives 0 - 3 + 8 = 5; both numbers must use the same numbering.
    const int f = weekday >= w1 ? weekday - w1 + 1 : weekday - w1 + 8;
    int day;
    if (week < 5) {
        day = f + 7 * (week - 1);
    } else {
        // The last such weekday: step while the day stays inside the month.
        const CTimeEx nextMonth(year, month + 1, 1, 0, 0, 0, UTC, 0, 0, 0.0);
        // The month's length is the distance between two firsts. For December month + 1 is 13, so
        // this relies on CJulianDay carrying it into January.
        const double daysInMonth = CJulianDay(1, &nextMonth).GetJD() - CJulianDay(1, &first).GetJD();
        day = f;
        // With f = 5 in a 31-day month the day goes 5, 12, 19, 26 and stops, since 33 is too
        // large.
        for (int i = 0; i < 5 && day + 7 <= daysInMonth; ++i) day += 7;
    }
    SetDateTime(year, month, day, hour, minute, second, kind, timeDifference, dstCode, longitude);
}

void CTimeEx::SetCurrentTimeUTC()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    m_iYear = utc.tm_year + 1900;
    m_iMonth = utc.tm_mon + 1;
    m_iDay = utc.tm_mday;
    m_iHour = utc.tm_hour;
    m_iMinute = utc.tm_min;
    m_iSecond = utc.tm_sec > 59 ? 59 : utc.tm_sec; // a leap second stays inside the minute
}

void CTimeEx::SetCurrentTime(int kind, int timeDifference, int dstCode, double longitude)
{
    SetCurrentTimeUTC();
    m_dLongitude = longitude;
    m_iTimeType = kind;
    m_iTimeDifference = timeDifference;
    m_iDstCode = dstCode;
    if (kind != UTC) {
        // The fields still hold universal time, so the kind says so until FromUTC has shifted
        // them.
        m_iTimeType = UTC;
        FromUTC(kind, timeDifference, dstCode, longitude);
    }
}

// Daylight-saving time goes back to standard time first, because the time difference is measured
// from the standard clock. With 32400 seconds and an hour of daylight-saving time in force, 10:00
// becomes 09:00 and then 00:00.
void CTimeEx::ToUTC()
{
    switch (m_iTimeType) {
    case LST: LSTtoUTC(); break;
    case DST:
        DSTtoLST();
        LSTtoUTC();
        break;
    case LT: LTtoUTC(); break;
    default: break;
    }
    m_iTimeType = UTC;
}

void CTimeEx::FromUTC(int kind, int timeDifference, int dstCode, double longitude)
{
    m_dLongitude = longitude;
    m_iTimeDifference = timeDifference;
    // UTCtoLST tests m_iDstCode for rule code 1, so the new code must be stored before it is
    // called.
    m_iDstCode = dstCode;
    switch (kind) {
    case LST: UTCtoLST(timeDifference); break;
    case DST:
        UTCtoLST(timeDifference);
        LSTtoDST(dstCode);
        break;
    case LT: UTCtoLT(longitude); break;
    default: break;
    }
    m_iTimeType = kind;
}

// Without a table the fields do not move, yet the kind still becomes DST, so the object can go
// back through DSTtoLST.
int CTimeEx::LSTtoDST(int dstCode)
{
    m_iDstCode = dstCode;
    if (m_cpDST)
        m_cpDST->StandardToDaylightSavingTime(this);
    else
        m_bDst = 0;
    m_iTimeType = DST;
    return m_bDst;
}

void CTimeEx::DSTtoLST()
{
    if (m_cpDST)
        m_cpDST->DaylightSavingTimeToStandard(this);
    else
        m_bDst = 0;
    m_iTimeType = LST;
}

void CTimeEx::LSTtoUTC()
{
    // For rule code 1 the offset is read anew at every conversion and replaces the stored one.
    if (m_iDstCode == 1) m_iTimeDifference = ComputerTimeDifference();
    SetFromJulianDay(JulianDay() - m_iTimeDifference / 86400.0);
    m_iTimeType = UTC;
}

void CTimeEx::UTCtoLST(int timeDifference)
{
    if (m_iDstCode == 1) timeDifference = ComputerTimeDifference();
    SetFromJulianDay(JulianDay() + timeDifference / 86400.0);
    m_iTimeDifference = timeDifference;
    m_iTimeType = LST;
}

void CTimeEx::UTCtoLT(double longitude)
{
    // The sun covers 15 degrees an hour, so 135 degrees east gives 9 hours, or 0.375 day.
    SetFromJulianDay(JulianDay() + longitude / 15.0 / 24.0);
    m_dLongitude = longitude;
    m_iTimeType = LT;
}

void CTimeEx::LTtoUTC()
{
    SetFromJulianDay(JulianDay() - m_dLongitude / 15.0 / 24.0);
    m_iTimeType = UTC;
}

int CTimeEx::GetSecondOfDay() const { return m_iSecond + 60 * m_iMinute + 3600 * m_iHour; }

// Counted from midnight of 1 January; the cast drops the time of day, so 2 January 18:00 gives
// 1.75 and then 1.
int CTimeEx::GetDayOfYear() const
{
    const CTimeEx newYear(m_iYear, 1, 1, 0, 0, 0, UTC, 0, 0, 0.0);
    return int(JulianDay() - newYear.JulianDay());
}

int CTimeEx::IsEqualTime(const CTimeEx& o) const
{
    return m_iHour == o.m_iHour && m_iMinute == o.m_iMinute && m_iSecond == o.m_iSecond;
}

int CTimeEx::IsEqualDate(const CTimeEx& o) const
{
    return m_iYear == o.m_iYear && m_iMonth == o.m_iMonth && m_iDay == o.m_iDay;
}

int CTimeEx::IsEqualDateTime(const CTimeEx& o) const { return IsEqualDate(o) && IsEqualTime(o); }

int CTimeEx::IsBigTime(const CTimeEx& o) const { return o.GetSecondOfDay() > GetSecondOfDay(); }

int CTimeEx::IsBigDate(const CTimeEx& o) const
{
    const CTimeEx a(m_iYear, m_iMonth, m_iDay, 0, 0, 0, UTC, 0, 0, 0.0);
    const CTimeEx b(o.m_iYear, o.m_iMonth, o.m_iDay, 0, 0, 0, UTC, 0, 0, 0.0);
    return b.JulianDay() > a.JulianDay();
}

int CTimeEx::IsBigDateTime(const CTimeEx& o) const { return o.JulianDay() > JulianDay(); }

int CTimeEx::operator==(const CTimeEx& o) const { return JulianDay() == o.JulianDay(); }
int CTimeEx::operator<(const CTimeEx& o) const { return JulianDay() < o.JulianDay(); }
int CTimeEx::operator<=(const CTimeEx& o) const { return JulianDay() <= o.JulianDay(); }
int CTimeEx::operator>(const CTimeEx& o) const { return JulianDay() > o.JulianDay(); }
int CTimeEx::operator>=(const CTimeEx& o) const { return JulianDay() >= o.JulianDay(); }

CTimeEx CTimeEx::operator+(const CTimeEx& d) const
{
    CTimeEx r(*this);
    r += d;
    return r;
}

CTimeEx CTimeEx::operator-(const CTimeEx& d) const
{
    CTimeEx r(*this);
    r -= d;
    return r;
}

// Fields may pass their limits for a moment: 23:30 plus 1:00 is 24:30, which the Julian day turns
// into 00:30 of the next day. The month and year of d are ignored.
CTimeEx& CTimeEx::operator+=(const CTimeEx& d)
{
    m_iDay += d.m_iDay;
    m_iHour += d.m_iHour;
    m_iMinute += d.m_iMinute;
    m_iSecond += d.m_iSecond;
    CJulianDay(1, this).ToUTC(this);
    return *this;
}

CTimeEx& CTimeEx::operator-=(const CTimeEx& d)
{
    m_iDay -= d.m_iDay;
    m_iHour -= d.m_iHour;
    m_iMinute -= d.m_iMinute;
    m_iSecond -= d.m_iSecond;
    CJulianDay(1, this).ToUTC(this);
    return *this;
}

// COleDateTime reports success as 0, which is turned round here: the result is 1 when the value
// was accepted.
int CTimeEx::GetDateTime(COleDateTime* value) const
{
    if (m_iDay == 0) return value->SetDateTime(1899, 12, 30, m_iHour, m_iMinute, m_iSecond) == 0;
    return value->SetDateTime(m_iYear, m_iMonth, m_iDay, m_iHour, m_iMinute, m_iSecond) == 0;
}

void CTimeEx::GetTime(int machine, std::string& text) const
{
    if (!machine) {
        FormatTime(text, m_cuiDefaultTimeFomatID);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, m_cstrFmtTime, m_iHour, m_iMinute, m_iSecond);
    text = buf;
}

void CTimeEx::GetDate(int machine, std::string& text) const
{
    if (!machine) {
        FormatDate(text, m_cuiDefaultDateFomatID);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, m_cstrFmtDate, m_iYear, m_iMonth, m_iDay);
    text = buf;
}

void CTimeEx::GetDateTime(int machine, std::string& text) const
{
    if (!machine) {
        FormatDateTime(text, m_cuiDefaultDateTimeFomatID);
        return;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, m_cstrFmtDateTime, m_iYear, m_iMonth, m_iDay, m_iHour, m_iMinute, m_iSecond);
    text = buf;
}

int CTimeEx::FormatValue(std::string& text, const COleDateTime& value, const std::string& formatUtf8,
                         const char* localeFormat) const
{
    if (value.GetStatus() != COleDateTime::valid) return 0;
    const std::string utf8 = value.Format(formatUtf8.empty() ? std::string(localeFormat) : formatUtf8);
    text = platform::Utf8ToCp932Lossy(utf8);
    return 1;
}

// The resource text is UTF-8 but the overload takes Shift-JIS, so it is converted here and back
// again there.
int CTimeEx::FormatTime(std::string& text, unsigned id) const
{
    return FormatTime(text, platform::Utf8ToCp932Lossy(platform::LoadString(id)));
}

int CTimeEx::FormatDate(std::string& text, unsigned id) const
{
    return FormatDate(text, platform::Utf8ToCp932Lossy(platform::LoadString(id)));
}

int CTimeEx::FormatDateTime(std::string& text, unsigned id) const
{
    return FormatDateTime(text, platform::Utf8ToCp932Lossy(platform::LoadString(id)));
}

// 30 December 1899 is day zero of OLE dates, so the value is a pure time of day.
int CTimeEx::FormatTime(std::string& text, const std::string& format) const
{
    const COleDateTime value(1899, 12, 30, m_iHour, m_iMinute, m_iSecond);
    return FormatValue(text, value, platform::Cp932ToUtf8Lossy(format), "%X");
}

int CTimeEx::FormatDate(std::string& text, const std::string& format) const
{
    const COleDateTime value(m_iYear, m_iMonth, m_iDay, 0, 0, 0);
    return FormatValue(text, value, platform::Cp932ToUtf8Lossy(format), "%x");
}

int CTimeEx::FormatDateTime(std::string& text, const std::string& format) const
{
    const COleDateTime value(m_iYear, m_iMonth, m_iDay, m_iHour, m_iMinute, m_iSecond);
    return FormatValue(text, value, platform::Cp932ToUtf8Lossy(format), "%c");
}

// The order is the stored format: eight 32-bit integers, the longitude as a double, then the rule
// code and m_bDst. operator>> must read the same sequence.
CArchive& operator<<(CArchive& ar, const CTimeEx& t)
{
    for (int v : {t.m_iTimeType, t.m_iYear, t.m_iMonth, t.m_iDay, t.m_iHour, t.m_iMinute, t.m_iSecond,
                  t.m_iTimeDifference})
        ar.WriteI32(v);
    ar.WriteF64(t.m_dLongitude);
    ar.WriteI32(t.m_iDstCode);
    ar.WriteI32(t.m_bDst);
    return ar;
}

CArchive& operator>>(CArchive& ar, CTimeEx& t)
{
    for (int* v : {&t.m_iTimeType, &t.m_iYear, &t.m_iMonth, &t.m_iDay, &t.m_iHour, &t.m_iMinute, &t.m_iSecond,
                   &t.m_iTimeDifference})
        *v = ar.ReadI32();
    t.m_dLongitude = ar.ReadF64();
    t.m_iDstCode = ar.ReadI32();
    t.m_bDst = ar.ReadI32();
    return ar;
}

void DDX_DateTimeCtrl(CDataExchange*, bool saving, COleDateTime& dateCtrl, COleDateTime& timeCtrl, CTimeEx& value,
                      int kind, int timeDifference, int dstCode, double longitude)
{
    if (saving) {
        const COleDateTime both(dateCtrl.GetYear(), dateCtrl.GetMonth(), dateCtrl.GetDay(), timeCtrl.GetHour(),
                                timeCtrl.GetMinute(), timeCtrl.GetSecond());
        // The controls show the local clock with daylight-saving time.
        value.SetDateTime(both, kind == CTimeEx::LST ? CTimeEx::DST : kind, timeDifference, dstCode, longitude);
        return;
    }
    // A copy is converted, so value itself keeps its standard time.
    CTimeEx shown(value);
    if (shown.m_iTimeType == CTimeEx::LST) shown.LSTtoDST(shown.m_iDstCode);
    COleDateTime v;
    // When the fields form no real date both controls keep what they show.
    if (shown.GetDateTime(&v)) dateCtrl = timeCtrl = v;
}

bool DDV_MinMaxDateTime(CDataExchange*, const CTimeEx& value, const CTimeEx* minimum, const CTimeEx* maximum,
                        unsigned idMessage)
{
    // The comparison uses the fields as stored, so value and both limits must be on the same
    // clock. A value equal to a limit passes.
    if (!(*minimum > value) && !(*maximum < value)) return true;
    std::string low, high;
    minimum->GetDateTime(0, low);
    maximum->GetDateTime(0, high);
    std::string text = platform::LoadString(idMessage);
    const std::string inserts[] = {platform::Cp932ToUtf8Lossy(low), platform::Cp932ToUtf8Lossy(high)};
    for (int i = 0; i < 2; ++i) {
        const std::string marker = "%" + std::to_string(i + 1);
        // The search resumes behind the inserted text, so a marker within an insert cannot make
        // the loop run forever.
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + inserts[i].size())) {
            text.replace(at, marker.size(), inserts[i]);
        }
    }
    platform::MessageBox(text, platform::Icon::Exclamation, platform::Buttons::Ok);
    return false;
}
