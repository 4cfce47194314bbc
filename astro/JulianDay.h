// A continuous day count, Julian day or modified Julian day (JD - 2400000.5),
// with the conversion from and to calendar date-times. Dates before
// 15 October 1582 are on the Julian calendar.
#pragma once

class CTimeEx;

class CJulianDay {
public:
    CJulianDay() = default;
    // From the date-time's fields: Julian day when bJD is non-zero, else modified.
    CJulianDay(int bJD, const CTimeEx* t);
    virtual ~CJulianDay();
    CJulianDay(const CJulianDay&) = default;
    CJulianDay& operator=(const CJulianDay&) = default;

    // The fields year..second as they stand; the time kind is not looked at.
    void UTCtoJD(const CTimeEx* t);
    void UTCtoMJD(const CTimeEx* t);
    // Writes year..second, rounded to the whole second; other fields are kept.
    void ToUTC(CTimeEx* t) const;

    void ToJD();
    void ToMJD();
    double GetJD() const;
    double GetMJD() const;
    int IsJD() const { return m_bJD; }
    // 0 = Sunday ... 6 = Saturday.
    int GetDayOfWeek() const;

    CJulianDay& operator+=(double days);
    CJulianDay& operator-=(double days);

    int m_bJD = 1;
    double m_dDay = 0.0;
};
