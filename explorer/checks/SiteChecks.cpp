/*
 * Compares an observing site with a zone lookup and elevation tiles, and turns the differences
 * into findings that can be applied later. CheckTree walks a folder subtree and passes each site
 * to CheckSite, which judges elevation first and then, if zone data is open, the sea, the time
 * difference and the rule. Time differences are handled as signed seconds, though the site stores
 * a sign flag, hours and minutes. A finding carries the expected value, and only ApplyFix and
 * TakeZone write to the caller's site.
 */
#include "explorer/checks/SiteChecks.h"

#include "astro/DstRuleForm.h"
#include "explorer/map/ElevationTiles.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sitecheck {
namespace {

constexpr int kMinElevation = -500, kMaxElevation = 9999;

std::string Offset(int seconds) { return "UTC" + dstrule::FormatOffset(seconds); }

std::string CodeName(const Context& c, int code)
{
    std::string text = "rule " + std::to_string(code);
    // The index is tested before the table is read, so an unknown code, or a context without
    // rules, still gives a plain "rule N".
    if (c.rules && code >= 0 && size_t(code) < c.rules->size())
        text += " (" + platform::Cp932ToUtf8Lossy((*c.rules)[size_t(code)].m_strShortName) + ")";
    return text;
}

bool HasBias(const CDaylightSavingTimeData& r)
{
    // The not-given marker is itself non-zero, so it has to be excluded separately from a zero
    // bias.
    return r.m_iDstBias != 0 && r.m_iDstBias != CDaylightSavingTimeData::m_ciNotGiven;
}

// Two codes that convert the same way for a site of this time difference.
bool SameClock(const Context& c, int a, int b)
{
    // Equal codes match even without a rule table; different codes need both entries in it.
    if (a == b) return true;
    if (!c.rules || a < 0 || b < 0 || size_t(a) >= c.rules->size() || size_t(b) >= c.rules->size()) return false;
    const auto& ra = (*c.rules)[size_t(a)];
    const auto& rb = (*c.rules)[size_t(b)];
    // Code 0 and any table rule from 3 up without a bias all mean "no daylight saving", so 0
    // matches such a rule. Codes 1 and 2 match only themselves.
    const bool noneA = a == 0 || (a >= 3 && !HasBias(ra)), noneB = b == 0 || (b >= 3 && !HasBias(rb));
    if (noneA || noneB) return noneA && noneB;
    return a >= 3 && b >= 3 && dstrule::SameRule(ra, rb);
}

std::string Degrees(double longitude)
{
    const double a = std::fabs(longitude);
    // Minutes are cut off, not rounded. The small addition guards against binary fractions: for
    // 139.7 the product can land just under 42, and would otherwise print 41'.
    int d = int(a), m = int((a - d) * 60.0 + 1e-9);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d°%02d'%c", d, m, longitude < 0 ? 'W' : 'E');
    return buf;
}

} // namespace

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::TimeDifference: return "time-difference";
    case Kind::Rule: return "rule";
    case Kind::Elevation: return "elevation";
    case Kind::Sea: return "sea";
    case Kind::LongitudeSign: return "longitude-sign";
    case Kind::OutOfRange: return "out-of-range";
    }
    return "?";
}

int SiteTimeDifference(const CLocationData& s)
{
    // Hours and minutes are magnitudes and the flag alone carries the sign: flag 0 with 3 h 30 min
    // gives -12600.
    const int magnitude = s.m_iTimeDifferenceH * 3600 + s.m_iTimeDifferenceM * 60;
    return s.m_iTimeDifferencePlus ? magnitude : -magnitude;
}

void SetSiteTimeDifference(CLocationData& s, int seconds)
{
    s.m_iTimeDifferencePlus = seconds >= 0 ? 1 : 0;
    // Seconds below a full minute are dropped. -12600 becomes 210 minutes, stored as 3 h 30 min
    // with the flag at 0; zero is stored as plus.
    const int magnitude = std::abs(seconds) / 60;
    s.m_iTimeDifferenceH = magnitude / 60;
    s.m_iTimeDifferenceM = magnitude % 60;
}

std::vector<Finding> CheckSite(const CLocationData& site, const Context& c)
{
    std::vector<Finding> out;
    if (site.IsFolder()) return out;
    const double lon = site.m_Position.GetLongitude(), lat = site.m_Position.GetLatitude();
    const int elevation = site.m_Position.m_iLandHeight;
    const int td = SiteTimeDifference(site);

    // Elevation: the program's range, then the tiles (coarse samples of 40 m
    // steps, a few kilometres apart: only a gross difference is a finding).
    int tileMetres = 0;
    // Kept apart from the height because 0 m is a valid tile value.
    bool tileKnown = false;
    if (c.tiles && c.tiles->AvailableTiles() > 0) {
        unsigned char sample = 255;
        // A sample of 255 counts as no data, so the elevation is then tested against the fixed
        // range only.
        if (c.tiles->Sample(lon, lat, &sample) && sample != 255) {
            tileMetres = CElevationTiles::SampleToMetres(sample);
            tileKnown = true;
        }
    }
    // The range test comes first and excludes the tolerance test, so a site gets at most one
    // elevation finding.
    if (elevation < kMinElevation || elevation > kMaxElevation) {
        Finding f;
        f.kind = Kind::OutOfRange;
        f.text = "elevation " + std::to_string(elevation) + " m is outside " + std::to_string(kMinElevation) + ".." +
                 std::to_string(kMaxElevation) + " m";
        if (tileKnown) {
            f.fixable = true;
            // A tile height below the lower limit is raised to it, so that the fix does not leave
            // the site under the range; the text still quotes the tile's own figure.
            f.elevation = std::max(tileMetres, kMinElevation);
            f.text += "; the elevation tiles give " + std::to_string(tileMetres) + " m here";
        }
        out.push_back(f);
    } else if (tileKnown && std::abs(elevation - tileMetres) > kElevationTolerance) {
        Finding f;
        f.kind = Kind::Elevation;
        f.fixable = true;
        f.elevation = tileMetres;
        f.text = "elevation " + std::to_string(elevation) + " m; the elevation tiles give " +
                 std::to_string(tileMetres) + " m here (coarse tiles: a peak or a pit between samples is missed)";
        out.push_back(f);
    }

    // Elevation findings are still returned without zones. The recursive call further down relies
    // on this exit to stop.
    if (!c.zones || !c.zones->IsOpen()) return out;
    const std::optional<sitezone::Answer> zone = c.zones->Find(lon, lat);
    if (!zone) return out;
    if (zone->sea) {
        Finding f;
        f.kind = Kind::Sea;
        f.text = "the position is in the open sea (zone " + std::string(zone->zone) + ")";
        out.push_back(f);
    }
    // Code 1 follows the computer's settings: no zone to compare with.
    if (site.m_iDstCode == 1 || !zone->known || zone->sea) return out;

    // The lookup grid is coarse at borders: a clock that a zone within about
    // 50 km keeps, rule and all, is taken as right.
    const bool hereFits = td == zone->timeDifference && zone->code >= 0 && SameClock(c, site.m_iDstCode, zone->code);
    if (!hereFits) {
        for (const double r : {0.25, 0.5}) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    // Latitude stops at the poles while longitude wraps: 179.8 plus 0.5 is looked
                    // up as -179.7.
                    const double x = lon + dx * r, y = std::clamp(lat + dy * r, -90.0, 90.0);
                    const auto near = c.zones->Find(x < -180.0 ? x + 360.0 : x > 180.0 ? x - 360.0 : x, y);
                    if (near && near->known && !near->sea && near->timeDifference == td && near->code >= 0 &&
                        SameClock(c, site.m_iDstCode, near->code))
                        return out;
                }
            }
        }
    }
    if (td != zone->timeDifference) {
        // A longitude whose sign was lost on the way in: the clock fits the
        // mirrored position on land.
        const std::optional<sitezone::Answer> mirrored = c.zones->Find(-lon, lat);
        // The mirrored zone must keep the site's clock, rule and all; and
        // the position's own zone must differ by more than a time difference
        // could be mistyped (an hour) or follow another rule.
        const bool mirroredFits = lon != 0 && mirrored && mirrored->known && !mirrored->sea &&
                                  mirrored->timeDifference == td && mirrored->code >= 0 &&
                                  SameClock(c, site.m_iDstCode, mirrored->code);
        // Example: a site at -18000 s in a zone of 21600 s is 39600 s off, well past the 7200 s
        // limit. With a smaller gap, only a differing or unknown rule lets the mirrored position
        // win.
        const bool hereDiffers = std::abs(td - zone->timeDifference) >= 7200 || zone->code < 0 ||
                                 !SameClock(c, site.m_iDstCode, zone->code);
        if (mirroredFits && hereDiffers) {
            // The elevation was judged at the wrong place: judge it again
            // where the site really is.
            CLocationData mirroredSite = site;
            // Turning the flag mirrors the position and leaves the degrees, minutes and seconds
            // untouched.
            mirroredSite.m_Position.m_iLongitudeE = mirroredSite.m_Position.m_iLongitudeE ? 0 : 1;
            Context tilesOnly = c;
            tilesOnly.zones = nullptr;
            // Assigning replaces the elevation finding made for the unmirrored position. Without
            // zones in the context the call ends after the elevation part, so it cannot recurse
            // again.
            out = CheckSite(mirroredSite, tilesOnly);
            Finding f;
            f.kind = Kind::LongitudeSign;
            f.fixable = true;
            f.longitude = -lon;
            f.text = "longitude " + Degrees(lon) + " is in zone " + std::string(zone->zone) + " (" +
                     Offset(zone->timeDifference) + "); the site's " + Offset(td) + " and " +
                     CodeName(c, site.m_iDstCode) + " fit " + Degrees(-lon) + " (zone " +
                     std::string(mirrored->zone) + ")";
            out.push_back(f);
            return out;
        }
        Finding f;
        f.kind = Kind::TimeDifference;
        f.fixable = true;
        f.timeDifference = zone->timeDifference;
        f.text = Offset(td) + "; the zone at the position, " + std::string(zone->zone) + ", keeps " +
                 Offset(zone->timeDifference);
        out.push_back(f);
    }
    // Tested independently of the time difference, so one site can get both findings. A negative
    // zone code gives no rule to compare with.
    if (zone->code >= 0 && !SameClock(c, site.m_iDstCode, zone->code)) {
        Finding f;
        f.kind = Kind::Rule;
        f.fixable = true;
        f.code = zone->code;
        f.text = CodeName(c, site.m_iDstCode) + "; the zone at the position, " + std::string(zone->zone) +
                 ", follows " + CodeName(c, zone->code);
        out.push_back(f);
    }
    return out;
}

// Walks depth first with an explicit stack instead of recursion. A starting record that is itself
// a site is checked too, with an empty path. On failure, findings already appended stay in the
// vector.
bool CheckTree(CLocationFile& file, int folder, const Context& c, std::vector<Finding>& findings, std::string& error)
{
    struct Item {
        int record;
        std::string path;
    };
    std::vector<Item> stack{{folder, ""}};
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // Each record taken off the stack costs one, so links that form a loop cannot keep the walk
    // running for ever.
    int budget = file.GetSlotCount() + 1;
    bool first = true;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (--budget < 0 || !file.ReadRecord(it.record, &p, &d)) {
            error = "the folder tree is damaged";
            return false;
        }
        // The starting record adds no name: site A in folder B below it gets the path "B/A".
        const std::string path =
            first ? it.path : it.path + (it.path.empty() ? "" : "/") + platform::Cp932ToUtf8Lossy(d.m_strName1);
        if (d.IsFolder()) {
            // Children in reverse onto the stack, so they come off in order.
            std::vector<int> children;
            CLocationDataPtr cp;
            CLocationData cd(CLocationFile::GetNoteSize());
            // Bounds the sibling chain separately, since a loop in the next links would otherwise
            // never reach -1.
            int guard = file.GetSlotCount();
            // The body reads the child into cp before the loop step uses its next link.
            for (int ch = p.m_iChild; ch != -1 && guard-- > 0; ch = cp.m_iNext) {
                children.push_back(ch);
                if (!file.ReadRecord(ch, &cp, &cd)) {
                    error = "the folder tree is damaged";
                    return false;
                }
            }
            for (auto r = children.rbegin(); r != children.rend(); ++r) stack.push_back({*r, path});
        } else {
            for (Finding f : CheckSite(d, c)) {
                f.record = it.record;
                f.path = path;
                findings.push_back(f);
            }
        }
        first = false;
    }
    return true;
}

// Returns false and leaves the site alone if the finding is not fixable. Both elevation kinds
// write the same field. An elevation finding that accompanies a longitude-sign one was already
// judged at the mirrored position, so the two can be applied together.
bool ApplyFix(const Finding& f, CLocationData& site)
{
    if (!f.fixable) return false;
    switch (f.kind) {
    case Kind::TimeDifference: SetSiteTimeDifference(site, f.timeDifference); return true;
    case Kind::Rule: site.m_iDstCode = f.code; return true;
    case Kind::Elevation:
    case Kind::OutOfRange: site.m_Position.m_iLandHeight = f.elevation; return true;
    case Kind::LongitudeSign: site.m_Position.SetLongitude(f.longitude); return true;
    case Kind::Sea: return false;
    }
    return false;
}

bool TakeZone(const Context& c, CLocationData& site)
{
    if (!c.zones || !c.zones->IsOpen()) return false;
    const std::optional<sitezone::Answer> zone =
        c.zones->Find(site.m_Position.GetLongitude(), site.m_Position.GetLatitude());
    // Nothing has been written yet at this point, so a false result leaves the site unchanged.
    // Unlike CheckSite, a sea zone is accepted here if it is known.
    if (!zone || !zone->known) return false;
    SetSiteTimeDifference(site, zone->timeDifference);
    // A zone without a usable rule code gives 0, which SameClock treats as no daylight saving.
    site.m_iDstCode = zone->code >= 0 ? zone->code : 0;
    return true;
}

} // namespace sitecheck
