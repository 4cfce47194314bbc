/*
 * Converts a site between our own form and the number forms of the peers. ToPeer and FromPeer both
 * look up the peer's row in kTable and let its fields choose sign, longitude range and offset, so
 * a peer's rule is changed in its row. SamePlace compares two positions with a tolerance, as is
 * needed for one sent and one read back.
 */
#include "send/Conventions.h"

#include <cmath>

namespace sitesend {
namespace {

constexpr Convention kTable[] = {
    {Peer::Indi, "INDI", "GEOGRAPHIC_COORD (LAT, LONG, ELEV) and TIME_UTC (UTC, OFFSET)", true,
     LongitudeForm::East0To360, ElevationForm::Metres, OffsetForm::HoursWithDst},
    {Peer::KStars, "KStars", "org.kde.kstars setGPSLocation(longitude, latitude, elevation, tz0)", true,
     LongitudeForm::EastMinus180To180, ElevationForm::Metres, OffsetForm::HoursStandard},
    {Peer::Stellarium, "Stellarium", "POST /api/location/setlocationfields (latitude, longitude, altitude)", true,
     LongitudeForm::EastMinus180To180, ElevationForm::WholeMetres, OffsetForm::None},
    {Peer::Gpsd, "gpsd", "TPV report (lat, lon, altMSL)", true, LongitudeForm::EastMinus180To180,
     ElevationForm::Metres, OffsetForm::None},
};

constexpr double kArcSecond = 1.0 / 3600.0;

} // namespace

std::span<const Convention> Conventions() { return kTable; }

const Convention& ConventionOf(Peer peer)
{
    for (const Convention& c : kTable)
        if (c.peer == peer) return c;
    return kTable[0];
}

PeerValues ToPeer(Peer peer, const SitePosition& site)
{
    const Convention& c = ConventionOf(peer);
    PeerValues v;
    v.latitude = c.latitudeNorthPositive ? site.latitude : -site.latitude;
    const double east = EastMinus180To180(site.longitude);
    if (c.longitude == LongitudeForm::East0To360) {
        v.longitude = east < 0 ? east + 360.0 : east;
        // A tiny negative east such as -1e-15 plus 360 rounds to exactly 360.0, which this form
        // excludes, so it becomes 0.
        if (v.longitude >= 360.0) v.longitude = 0;
    } else {
        v.longitude = east;
    }
    v.elevation = c.elevation == ElevationForm::WholeMetres ? std::round(site.elevation) : site.elevation;
    switch (c.offset) {
    case OffsetForm::None: break;
    case OffsetForm::HoursWithDst:
        v.hasOffset = true;
        // Site offsets are in seconds: 3600 standard plus 3600 daylight saving gives 2.0 hours.
        v.offsetHours = (site.standardOffset + site.dstBias) / 3600.0;
        break;
    case OffsetForm::HoursStandard:
        v.hasOffset = true;
        v.offsetHours = site.standardOffset / 3600.0;
        break;
    }
    return v;
}

SitePosition FromPeer(Peer peer, const PeerValues& values)
{
    const Convention& c = ConventionOf(peer);
    SitePosition s;
    s.latitude = c.latitudeNorthPositive ? values.latitude : -values.latitude;
    s.longitude = EastMinus180To180(values.longitude);
    s.elevation = values.elevation;
    if (values.hasOffset && c.offset != OffsetForm::None) s.standardOffset = int(std::lround(values.offsetHours * 3600.0));
    return s;
}

bool SamePlace(const SitePosition& a, const SitePosition& b, bool checkElevation)
{
    if (std::fabs(a.latitude - b.latitude) > kArcSecond) return false;
    double dl = std::fabs(EastMinus180To180(a.longitude) - EastMinus180To180(b.longitude));
    // Takes the short way round: 179.9999 and -179.9999 differ by 359.9998, which becomes 0.0002
    // and is within kArcSecond (about 0.00028).
    if (dl > 180.0) dl = 360.0 - dl;
    if (dl > kArcSecond) return false;
    // Half a metre also covers a peer that gets whole metres, since rounding moves a height by no
    // more than that.
    return !checkElevation || std::fabs(a.elevation - b.elevation) <= 0.5;
}

} // namespace sitesend
