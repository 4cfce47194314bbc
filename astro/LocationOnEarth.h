// A geographic position in whole degrees, minutes and seconds with hemisphere
// flags, as site records hold it, and an elevation in metres.
#pragma once

#include <string>

class CArchive;
struct CDataExchange;

class CLocationOnEarth {
public:
    CLocationOnEarth();
    CLocationOnEarth(double longitude, double latitude, int landHeight);
    CLocationOnEarth(int e, unsigned lonD, unsigned lonM, unsigned lonS, int n, unsigned latD, unsigned latM,
                     unsigned latS, int landHeight);
    virtual ~CLocationOnEarth();
    CLocationOnEarth(const CLocationOnEarth&) = default;
    CLocationOnEarth& operator=(const CLocationOnEarth&) = default;

    void Set(double longitude, double latitude, int landHeight);
    void Set(int e, unsigned lonD, unsigned lonM, unsigned lonS, int n, unsigned latD, unsigned latM, unsigned latS,
             int landHeight);
    // "E:DDD:MM:SS:N:DD:MM:SS:HHHHH"; false (nothing changed) when it does not parse.
    bool Set(const std::string& text);
    void Get(std::string& text) const;
    void Get(double* longitude, double* latitude, int* landHeight) const;

    void SetLongitude(double x);
    void SetLatitude(double x);
    double GetLongitude() const;
    double GetLatitude() const;

    bool operator==(const CLocationOnEarth& o) const;

    int m_iLongitudeE = 1;
    unsigned m_uiLongitudeD = 0;
    unsigned m_uiLongitudeM = 0;
    unsigned m_uiLongitudeS = 0;
    int m_iLatitudeN = 1;
    unsigned m_uiLatitudeD = 0;
    unsigned m_uiLatitudeM = 0;
    unsigned m_uiLatitudeS = 0;
    int m_iLandHeight = 0;
};

CArchive& operator<<(CArchive& ar, const CLocationOnEarth& p);
CArchive& operator>>(CArchive& ar, CLocationOnEarth& p);

// Dialog range checks: true when d + m/60 + s/3600 lies within 0..180 (0..90);
// otherwise the message idMessage is shown with an exclamation icon.
bool DDV_MinMaxLongitude(CDataExchange* dx, int east, unsigned d, unsigned m, unsigned s, unsigned idMessage);
bool DDV_MinMaxLatitude(CDataExchange* dx, int north, unsigned d, unsigned m, unsigned s, unsigned idMessage);
