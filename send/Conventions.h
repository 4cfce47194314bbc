// The one table of how every program we exchange sites with wants its
// numbers: the sign of latitude and longitude, the range of longitude, the
// unit of elevation and whether the UTC offset includes daylight-saving time.
// Every sender and reader converts through ToPeer / FromPeer and nothing else.
#pragma once

#include "send/SitePosition.h"

#include <span>

namespace sitesend {

enum class Peer { Indi, KStars, Stellarium, Gpsd };

enum class LongitudeForm {
    East0To360,        // east positive, 0 <= lon < 360 (west longitudes are 360 - w)
    EastMinus180To180, // east positive, west negative
};
enum class ElevationForm { Metres, WholeMetres };
enum class OffsetForm {
    None,            // the peer keeps its own zone
    HoursWithDst,    // hours east of UTC as clocks read now: standard + daylight-saving bias
    HoursStandard,   // hours east of UTC without daylight-saving time
};

struct Convention {
    Peer peer;
    const char* name;   // "INDI", "KStars", ...
    const char* where;  // the property or call that carries the values
    bool latitudeNorthPositive;
    LongitudeForm longitude;
    ElevationForm elevation;
    OffsetForm offset;
};

std::span<const Convention> Conventions();
const Convention& ConventionOf(Peer peer);

// A site's values in one peer's form.
struct PeerValues {
    double latitude = 0;
    double longitude = 0;
    double elevation = 0;
    bool hasOffset = false;
    double offsetHours = 0;
};

PeerValues ToPeer(Peer peer, const SitePosition& site);
// Back from a peer's form: longitude folded to -180..180; an offset that
// includes daylight-saving time lands in standardOffset with dstBias 0.
SitePosition FromPeer(Peer peer, const PeerValues& values);

// Whether two positions agree within one second of arc (and half a metre of
// elevation when checkElevation).
bool SamePlace(const SitePosition& a, const SitePosition& b, bool checkElevation);

} // namespace sitesend
