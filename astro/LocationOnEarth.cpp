/*
 * Keeps a geographic position as whole degrees, minutes and seconds with a hemisphere flag for
 * each axis, plus a height. Decimal degrees are split on the way in and rebuilt on the way out, so
 * a decimal value comes back only to whole seconds. The same nine fields, in the same order, make
 * up the text form and the archive record. The two dialog range checks at the end work on loose
 * fields and do not touch the class.
 */
#include "astro/LocationOnEarth.h"

#include "astro/Astro.h"
#include "platform/Archive.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <cmath>
#include <cstdio>

CLocationOnEarth::CLocationOnEarth() { Set(0.0, 0.0, 0); }

CLocationOnEarth::CLocationOnEarth(double longitude, double latitude, int landHeight)
{
    Set(longitude, latitude, landHeight);
}

CLocationOnEarth::CLocationOnEarth(int e, unsigned lonD, unsigned lonM, unsigned lonS, int n, unsigned latD,
                                   unsigned latM, unsigned latS, int landHeight)
{
    Set(e, lonD, lonM, lonS, n, latD, latM, latS, landHeight);
}

CLocationOnEarth::~CLocationOnEarth() = default;

void CLocationOnEarth::Set(double longitude, double latitude, int landHeight)
{
    SetLongitude(longitude);
    SetLatitude(latitude);
    m_iLandHeight = landHeight;
}

void CLocationOnEarth::Set(int e, unsigned lonD, unsigned lonM, unsigned lonS, int n, unsigned latD, unsigned latM,
                           unsigned latS, int landHeight)
{
    m_iLongitudeE = e;
    m_uiLongitudeD = lonD;
    m_uiLongitudeM = lonM;
    m_uiLongitudeS = lonS;
    m_iLatitudeN = n;
    m_uiLatitudeD = latD;
    m_uiLatitudeM = latM;
    m_uiLatitudeS = latS;
    m_iLandHeight = landHeight;
}

bool CLocationOnEarth::Set(const std::string& text)
{
    int v[9];
    char tail;
    // The extra %c catches trailing text: a full match converts exactly nine items, while anything
    // after the height, even a newline, makes ten and is refused. %d reads decimal, so 030 is 30
    // and +010 is 10.
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d:%d:%d:%d:%d:%d%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &tail) != 9)
        return false;
    // The height, v[8], is left out because it may be below zero; the other eight are checked
    // before anything is stored.
    for (int i = 0; i < 8; ++i)
        if (v[i] < 0) return false;
    Set(v[0], unsigned(v[1]), unsigned(v[2]), unsigned(v[3]), v[4], unsigned(v[5]), unsigned(v[6]), unsigned(v[7]),
        v[8]);
    return true;
}

void CLocationOnEarth::Get(std::string& text) const
{
    char buffer[96];
    // %+04d counts the sign in its width of four, so a height of 10 is written as +010 and -5 as
    // -005, which Set can read back.
    std::snprintf(buffer, sizeof buffer, "%01d:%03u:%02u:%02u:%01d:%02u:%02u:%02u:%+04d", m_iLongitudeE,
                  m_uiLongitudeD, m_uiLongitudeM, m_uiLongitudeS, m_iLatitudeN, m_uiLatitudeD, m_uiLatitudeM,
                  m_uiLatitudeS, m_iLandHeight);
    text = buffer;
}

void CLocationOnEarth::Get(double* longitude, double* latitude, int* landHeight) const
{
    if (longitude) *longitude = GetLongitude();
    if (latitude) *latitude = GetLatitude();
    if (landHeight) *landHeight = m_iLandHeight;
}

void CLocationOnEarth::SetLongitude(double x)
{
    // Longitudes counted 0..360 are accepted too: 200 becomes -160, that is 160 degrees west,
    // while 180 stays as it is. Only one turn is taken off.
    if (x > 180.0) x -= 360.0;
    int d, m, s;
    // The parts come back through int pointers, hence the locals; the return value becomes the
    // hemisphere flag, which GetLongitude reads as west when it is zero.
    m_iLongitudeE = CAstro::DegreeToDMS(0, x, &d, &m, &s);
    m_uiLongitudeD = unsigned(d);
    m_uiLongitudeM = unsigned(m);
    m_uiLongitudeS = unsigned(s);
}

void CLocationOnEarth::SetLatitude(double x)
{
    int d, m, s;
    m_iLatitudeN = CAstro::DegreeToDMS(0, x, &d, &m, &s);
    m_uiLatitudeD = unsigned(d);
    m_uiLatitudeM = unsigned(m);
    m_uiLatitudeS = unsigned(s);
}

double CLocationOnEarth::GetLongitude() const
{
    double v = m_uiLongitudeD + m_uiLongitudeM / 60.0 + m_uiLongitudeS / 3600.0;
    return m_iLongitudeE ? v : -v;
}

double CLocationOnEarth::GetLatitude() const
{
    double v = m_uiLatitudeD + m_uiLatitudeM / 60.0 + m_uiLatitudeS / 3600.0;
    return m_iLatitudeN ? v : -v;
}

bool CLocationOnEarth::operator==(const CLocationOnEarth& o) const
{
    // Compares the stored fields, not the angles: zero degrees east and zero degrees west differ,
    // and so do flags 1 and 2, although both read as east.
    return m_iLongitudeE == o.m_iLongitudeE && m_uiLongitudeD == o.m_uiLongitudeD &&
           m_uiLongitudeM == o.m_uiLongitudeM && m_uiLongitudeS == o.m_uiLongitudeS &&
           m_iLatitudeN == o.m_iLatitudeN && m_uiLatitudeD == o.m_uiLatitudeD && m_uiLatitudeM == o.m_uiLatitudeM &&
           m_uiLatitudeS == o.m_uiLatitudeS && m_iLandHeight == o.m_iLandHeight;
}

CArchive& operator<<(CArchive& ar, const CLocationOnEarth& p)
{
    // This sequence is the stored record. operator>> must read the same fields in the same order
    // and widths, or they end up in the wrong members.
    ar.WriteI32(p.m_iLongitudeE);
    ar.WriteU32(p.m_uiLongitudeD);
    ar.WriteU32(p.m_uiLongitudeM);
    ar.WriteU32(p.m_uiLongitudeS);
    ar.WriteI32(p.m_iLatitudeN);
    ar.WriteU32(p.m_uiLatitudeD);
    ar.WriteU32(p.m_uiLatitudeM);
    ar.WriteU32(p.m_uiLatitudeS);
    ar.WriteI32(p.m_iLandHeight);
    return ar;
}

CArchive& operator>>(CArchive& ar, CLocationOnEarth& p)
{
    p.m_iLongitudeE = ar.ReadI32();
    p.m_uiLongitudeD = ar.ReadU32();
    p.m_uiLongitudeM = ar.ReadU32();
    p.m_uiLongitudeS = ar.ReadU32();
    p.m_iLatitudeN = ar.ReadI32();
    p.m_uiLatitudeD = ar.ReadU32();
    p.m_uiLatitudeM = ar.ReadU32();
    p.m_uiLatitudeS = ar.ReadU32();
    p.m_iLandHeight = ar.ReadI32();
    return ar;
}

namespace {

bool checkRange(unsigned d, unsigned m, unsigned s, double limit, unsigned idMessage)
{
    // The limit applies to the combined value, so for a longitude 180:00:00 passes and 180:00:01,
    // about 180.00028, fails.
    const double v = d + m / 60.0 + s / 3600.0;
    if (v >= 0.0 && v <= limit) return true;
    platform::MessageBox(platform::LoadString(idMessage), platform::Icon::Exclamation, platform::Buttons::Ok);
    return false;
}

} // namespace

// The exchange object and the hemisphere flag are not used; the limit is the same on both sides.
bool DDV_MinMaxLongitude(CDataExchange*, int, unsigned d, unsigned m, unsigned s, unsigned idMessage)
{
    return checkRange(d, m, s, 180.0, idMessage);
}

bool DDV_MinMaxLatitude(CDataExchange*, int, unsigned d, unsigned m, unsigned s, unsigned idMessage)
{
    return checkRange(d, m, s, 90.0, idMessage);
}
