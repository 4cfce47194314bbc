// A broken-down civil date-time that remembers the clock it is read on:
// universal time, a site's local standard time, the same clock with
// daylight-saving time applied, or local mean time of a longitude.
// Texts are Shift-JIS bytes, as everywhere in the library's interface.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CArchive;
class CDaylightSavingTime;
class COleDateTime;
struct CDataExchange;

class CTimeEx {
public:
    enum TimeKind { UTC = 1, LST = 2, DST = 3, LT = 4 };

    CTimeEx() = default;
    // A duration of that many seconds.
    explicit CTimeEx(int seconds);
    CTimeEx(int hour, int minute, int second);
    CTimeEx(int year, int month, int day, int hour, int minute, int second, int kind, int timeDifference,
            int dstCode, double longitude);
    virtual ~CTimeEx();
    CTimeEx(const CTimeEx&) = default;
    CTimeEx& operator=(const CTimeEx&) = default;

    // A duration: negative counts give negative fields; date, zone and flags cleared, kind UTC.
    void SetTime(int seconds);
    void SetTime(int hour, int minute, int second);
    void SetTime(const COleDateTime& value);
    // "HH:MM:SS"; fields the text does not supply keep their values.
    void SetTime(const std::string& text);
    // Setting a daylight-saving clock reading (kind DST) stores it as local
    // standard time at once and may ask about a skipped or repeated hour.
    void SetDateTime(int year, int month, int day, int hour, int minute, int second, int kind, int timeDifference,
                     int dstCode, double longitude);
    void SetDateTime(const COleDateTime& value, int kind, int timeDifference, int dstCode, double longitude);
    // "+YYYYY:MM:DD:HH:MM:SS"; fields the text does not supply keep their values.
    void SetDateTime(const std::string& text, int kind, int timeDifference, int dstCode, double longitude);
    // A fixed date (non-zero wYear) or the yearly rule "week wDay (5 = last)
    // of month wMonth, weekday wDayOfWeek" resolved for year. wHour and
    // wMinute are read as signed 16-bit values and may lie outside the day.
    void SetDateTime(const SYSTEMTIME* rule, int year, int kind, int timeDifference, int dstCode, double longitude);
    // The computer clock, whole seconds of universal time, then converted to kind.
    void SetCurrentTime(int kind, int timeDifference, int dstCode, double longitude);

    void ToUTC();
    // Expects universal time in the fields.
    void FromUTC(int kind, int timeDifference, int dstCode, double longitude);
    // Returns m_bDst.
    int LSTtoDST(int dstCode);
    void DSTtoLST();

    int GetSecondOfDay() const;
    // 0 on 1 January.
    int GetDayOfYear() const;
    int IsEqualTime(const CTimeEx& o) const;
    int IsEqualDate(const CTimeEx& o) const;
    int IsEqualDateTime(const CTimeEx& o) const;
    // 1 when o is later than this one (time of day, date, or both).
    int IsBigTime(const CTimeEx& o) const;
    int IsBigDate(const CTimeEx& o) const;
    int IsBigDateTime(const CTimeEx& o) const;

    // Compare the stored wall-clock fields on the Julian-day scale, whatever
    // the kinds; convert both with ToUTC first for an absolute comparison.
    int operator==(const CTimeEx& o) const;
    int operator<(const CTimeEx& o) const;
    int operator<=(const CTimeEx& o) const;
    int operator>(const CTimeEx& o) const;
    int operator>=(const CTimeEx& o) const;
    // d is a duration: its day, hour, minute and second are added; the result
    // is normalised and keeps this value's kind, zone and flags.
    CTimeEx operator+(const CTimeEx& d) const;
    CTimeEx operator-(const CTimeEx& d) const;
    CTimeEx& operator+=(const CTimeEx& d);
    CTimeEx& operator-=(const CTimeEx& d);

    // A day field of 0 means a time of day only, placed on 30 December 1899.
    int GetDateTime(COleDateTime* value) const;

    // machine non-zero: the fixed formats below; else the user-visible format.
    void GetTime(int machine, std::string& text) const;
    void GetDate(int machine, std::string& text) const;
    void GetDateTime(int machine, std::string& text) const;
    // The format is a string resource (UTF-8); id 0 gives the locale's own.
    int FormatTime(std::string& text, unsigned id) const;
    int FormatDate(std::string& text, unsigned id) const;
    int FormatDateTime(std::string& text, unsigned id) const;
    // strftime-style format in Shift-JIS; empty gives the locale's own format.
    // 0, text unchanged, when the value is not a real date and time.
    int FormatTime(std::string& text, const std::string& format) const;
    int FormatDate(std::string& text, const std::string& format) const;
    int FormatDateTime(std::string& text, const std::string& format) const;

    // The process-wide daylight-saving rules table.
    static int Create(const std::string& fileName, unsigned gapMessageID, unsigned overlapMessageID,
                      unsigned dateFormatID, unsigned timeFormatID, unsigned dateTimeFormatID);
    static void Destroy();
    static std::vector<CDaylightSavingTimeData>& GetDaylightSavingTimeDataList();
    static CDaylightSavingTime* GetDaylightSavingTime();
    // Short name of the rule; empty for a code outside the table.
    static std::string GetDaylightSavingTime(int code);
    // The rules file path remembered for the user; empty when none.
    static std::string GetDefaultDstFileName();
    static void SetDefaultDstFileName(const std::string& path);

    int m_iTimeType = UTC;
    int m_iYear = 0;
    int m_iMonth = 0;
    int m_iDay = 0;
    int m_iHour = 0;
    int m_iMinute = 0;
    int m_iSecond = 0;
    int m_iTimeDifference = 0; // seconds, east positive
    double m_dLongitude = 0.0; // degrees, east positive
    int m_iDstCode = 0;
    int m_bDst = 0;

    static CDaylightSavingTime* m_cpDST;
    static const char* const m_cstrFmtTime;
    static const char* const m_cstrFmtDate;
    static const char* const m_cstrFmtDateTime;
    static unsigned m_cuiDefaultDateFomatID;
    static unsigned m_cuiDefaultTimeFomatID;
    static unsigned m_cuiDefaultDateTimeFomatID;

protected:
    void LSTtoUTC();
    void UTCtoLST(int timeDifference);
    void UTCtoLT(double longitude);
    void LTtoUTC();
    void SetCurrentTimeUTC();

private:
    double JulianDay() const;
    void SetFromJulianDay(double jd);
    int FormatValue(std::string& text, const COleDateTime& value, const std::string& formatUtf8,
                    const char* localeFormat) const;
};

CArchive& operator<<(CArchive& ar, const CTimeEx& t);
CArchive& operator>>(CArchive& ar, CTimeEx& t);

// Dialog exchange with a date control and a time control, given here as the
// values they show. Saving reads both into value (a local standard time is
// entered on the daylight-saving clock); loading writes value into both,
// with daylight-saving time applied to a local standard time.
void DDX_DateTimeCtrl(CDataExchange* dx, bool saving, COleDateTime& dateCtrl, COleDateTime& timeCtrl,
                      CTimeEx& value, int kind, int timeDifference, int dstCode, double longitude);
// False, after showing the message idMessage with the two limits as its
// inserts %1 and %2, when value lies outside [minimum, maximum].
bool DDV_MinMaxDateTime(CDataExchange* dx, const CTimeEx& value, const CTimeEx* minimum, const CTimeEx* maximum,
                        unsigned idMessage);
