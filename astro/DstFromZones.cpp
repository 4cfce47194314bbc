/*
 * Derives daylight-saving records from the zones of a tzdata folder and keeps the list of zones
 * that each code stands for. Build runs ReadZone on each zone, which tries a few candidate records
 * and scores them with AgreeingSeconds over a window of years; zones are then grouped under
 * published or appended rows. EncodeRows and FormatZoneList turn the rows into file contents, and
 * ReadZoneList and CodeForZone use the list to find a zone's code. Offsets are seconds east of
 * UTC, and a row's position is its code, so rows are appended and not reordered.
 */
#include "astro/DstFromZones.h"

#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace dstzones {
namespace {

constexpr int64_t kDay = 86400;
constexpr int kNotGiven = CDaylightSavingTimeData::m_ciNotGiven;

bool HasBias(const CDaylightSavingTimeData& r) { return r.m_iDstBias != 0 && r.m_iDstBias != kNotGiven; }

int YearOf(int64_t t)
{
    int y, mo, d, h, mi, s;
    zoneinfo::CivilTime(t, y, mo, d, h, mi, s);
    return y;
}

// A rule date resolved for a year, as a count on the local standard clock.
int64_t Resolve(const SYSTEMTIME& d, int year)
{
    // Hours and minutes can be negative: a wHour of 65535 is -1, one hour before midnight of the
    // date.
    const int64_t clock = int64_t(int16_t(d.wHour)) * 3600 + int64_t(int16_t(d.wMinute)) * 60;
    // A fixed date gives the same moment whatever year is asked for.
    if (d.wYear != 0) return zoneinfo::UnixTime(d.wYear, d.wMonth, d.wDay) + clock;
    const int month = std::clamp(int(d.wMonth), 1, 12);
    const int64_t first = zoneinfo::UnixTime(year, month, 1);
    // Day 0 of the count, 1 January 1970, was a Thursday: 0 + 11 leaves 4, with Sunday as 0.
    // Adding 11 also keeps the value positive for days before 1970, whose remainder can be as low
    // as -6.
    const int firstWeekday = int((((first / kDay) % 7) + 11) % 7);
    // The first such weekday of the month: if the 1st is a Thursday (4) and Sunday (0) is wanted,
    // (0 - 4 + 7) % 7 = 3 gives the 4th.
    int day = 1 + (int(d.wDayOfWeek) - firstWeekday + 7) % 7;
    const int n = std::clamp(int(d.wDay), 1, 5);
    if (n < 5) {
        day += 7 * (n - 1);
    } else {
        // Week 5 means the last one in the month. From the 4th in a month of 31 days, the steps of
        // 7 end at the 25th, since 32 would pass the length.
        const int64_t next = month == 12 ? zoneinfo::UnixTime(year + 1, 1, 1) : zoneinfo::UnixTime(year, month + 1, 1);
        const int length = int((next - first) / kDay);
        while (day + 7 <= length) day += 7;
    }
    return first + int64_t(day - 1) * kDay + clock;
}

// Uses the same bounds as CDaylightSavingTime::IsDaylightSavingTime, start included and end
// excluded. The two must stay alike, or the agreement measured here would not describe what the
// table answers at run time.
bool InDst(const CDaylightSavingTimeData& rule, int64_t localStandard)
{
    if (!HasBias(rule)) return false;
    const int year = YearOf(localStandard);
    const int64_t a = Resolve(rule.m_systemtimeDst, year), b = Resolve(rule.m_systemtimeStd, year);
    if (localStandard == a) return true;
    if (a < b) return a < localStandard && localStandard < b;
    return localStandard > a || localStandard < b;
}

// Every moment at which the record's offset may change within [from, to).
std::vector<int64_t> RecordBreaks(const CDaylightSavingTimeData& rule, int td, int64_t from, int64_t to)
{
    std::vector<int64_t> out;
    if (!HasBias(rule)) return out;
    // The extra year at each end covers local times whose year differs from the UTC year. New Year
    // is a break too, because InDst resolves yearly dates for the year of the reading and its
    // answer may change there.
    for (int y = YearOf(from) - 1; y <= YearOf(to) + 1; ++y) {
        for (const int64_t local : {Resolve(rule.m_systemtimeDst, y), Resolve(rule.m_systemtimeStd, y),
                                    zoneinfo::UnixTime(y, 1, 1)}) {
            for (const int64_t t : {local - td, local - td + 1}) // the table's instants are closed at A
                if (t > from && t < to) out.push_back(t);
        }
    }
    return out;
}

SYSTEMTIME FixedDate(int64_t localStandard)
{
    SYSTEMTIME d{};
    int y, mo, day, h, mi, s;
    // The record holds minutes; a change at seconds past the minute is rare
    // (local mean times of the 19th century) and taken at the minute.
    zoneinfo::CivilTime(localStandard, y, mo, day, h, mi, s);
    // At least 1, because a year of 0 would turn the fixed date into a yearly rule.
    d.wYear = uint16_t(std::clamp(y, 1, 9999));
    d.wMonth = uint16_t(mo);
    d.wDay = uint16_t(day);
    d.wHour = uint16_t(h);
    d.wMinute = uint16_t(mi);
    return d;
}

std::string Describe(const CDaylightSavingTimeData& r)
{
    if (!HasBias(r)) return "no daylight-saving time";
    return "+" + std::to_string(r.m_iDstBias / 60) + " min from " + dstrule::FormatDate(r.m_systemtimeDst) + " to " +
           dstrule::FormatDate(r.m_systemtimeStd);
}

std::string Days(int64_t seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(seconds) / double(kDay));
    return buf;
}

} // namespace

Window YearsWindow(int firstYear, int years)
{
    Window w;
    w.firstYear = firstYear;
    w.years = std::max(1, years);
    w.from = zoneinfo::UnixTime(firstYear, 1, 1);
    // The end is exclusive: a first year of 2026 with 10 years runs up to 1 January 2036, 0:00
    // UTC.
    w.to = zoneinfo::UnixTime(firstYear + w.years, 1, 1);
    return w;
}

int CurrentYear() { return YearOf(int64_t(std::time(nullptr))); }

int RecordOffsetAt(const CDaylightSavingTimeData& rule, int td, int64_t t)
{
    // Adding td moves the UTC moment onto the standard clock on which the rule dates are written.
    return td + (InDst(rule, t + td) ? rule.m_iDstBias : 0);
}

int64_t AgreeingSeconds(const zoneinfo::Zone& zone, const CDaylightSavingTimeData& rule, int td, const Window& w)
{
    // The window is cut wherever the record or the zone may change. Between two neighbouring cuts
    // both offsets are constant, so comparing them at the start of a piece settles its whole
    // length; a change missing from the list would credit or refuse a piece wrongly.
    std::vector<int64_t> breaks = RecordBreaks(rule, td, w.from, w.to);
    for (const zoneinfo::Change& c : zone.Changes(w.from, w.to)) breaks.push_back(c.at);
    breaks.push_back(w.from);
    breaks.push_back(w.to);
    std::sort(breaks.begin(), breaks.end());
    // std::unique removes neighbours alone, so the sort has to come first.
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    int64_t agree = 0;
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
        if (zone.OffsetAt(breaks[i]) == RecordOffsetAt(rule, td, breaks[i])) agree += breaks[i + 1] - breaks[i];
    return agree;
}

int NaturalTimeDifference(const zoneinfo::Zone& zone, const Window& w)
{
    CDaylightSavingTimeData rule;
    // The footer describes the clock after the zone's last listed change, so its standard offset
    // is preferred. If no record can be made of it the bare POSIX rule serves, with the sign
    // turned because POSIX counts west as positive; failing that, the offset in the last second of
    // the window is used.
    if (!zone.Footer().empty() && dstrule::FromPosix(zone.Footer(), rule)) return rule.m_iTimeDifference;
    const std::optional<platform::PosixRule> parsed = platform::ParsePosixRule(zone.Footer());
    if (parsed) return int(-parsed->standardOffset);
    return zone.OffsetAt(w.to - 1);
}

Reading ReadZone(const zoneinfo::Zone& zone, int td, const Window& w)
{
    const int64_t span = w.to - w.from;
    std::vector<CDaylightSavingTimeData> candidates;

    // No daylight-saving time is the first candidate, so a zone that keeps to td throughout ends
    // with this plain record.
    CDaylightSavingTimeData none;
    none.m_iTimeDifference = td;
    candidates.push_back(none);

    // The offsets of the window, and how long each holds.
    std::map<int, int64_t> held;
    {
        int64_t at = w.from;
        int offset = zone.OffsetAt(w.from);
        for (const zoneinfo::Change& c : zone.Changes(w.from, w.to)) {
            // The time up to a change belongs to the offset in force before it. The last piece, up
            // to the end of the window, is added after the loop.
            held[offset] += c.at - at;
            at = c.at;
            offset = c.offset;
        }
        held[offset] += w.to - at;
    }
    // The bias: the offset ahead of the site's time difference held longest.
    int bias = 0;
    int64_t longest = 0;
    // Offsets at or behind td are passed over, so the bias is positive or stays 0. The map runs in
    // ascending order and the comparison is strict, so of two offsets held equally long the
    // smaller wins.
    for (const auto& [offset, seconds] : held)
        if (offset > td && seconds > longest) longest = seconds, bias = offset - td;

    if (bias > 0) {
        CDaylightSavingTimeData yearly;
        // The footer's rule can be used only when it has this very time difference and bias; a td
        // taken from a published row may differ from the zone's own.
        if (dstrule::FromPosix(zone.Footer(), yearly) && yearly.m_iTimeDifference == td && yearly.m_iDstBias == bias)
            candidates.push_back(yearly);
        // Each period of that offset within the window, as fixed dates.
        const int summer = td + bias;
        int64_t at = w.from;
        int offset = zone.OffsetAt(w.from);
        auto period = [&](int64_t start, int64_t end) {
            // A period already running when the window opens gets its real beginning from the
            // change before the window, so the record doesn't start at an artificial New Year.
            // Without such a change the date is 1900; an open end is treated alike, with 9999.
            if (start == w.from) {
                const auto before = zone.ChangeBefore(w.from);
                start = before ? before->at : zoneinfo::UnixTime(1900, 1, 1) - td;
            }
            if (end == w.to) {
                const auto after = zone.ChangeFrom(w.to);
                end = after ? after->at : zoneinfo::UnixTime(9999, 12, 31) - td;
            }
            CDaylightSavingTimeData fixed;
            fixed.m_iTimeDifference = td;
            fixed.m_iDstBias = bias;
            fixed.m_systemtimeDst = FixedDate(start + td);
            // The end also goes on the standard clock, so td is added and not the summer offset:
            // with td of one hour, an end at 1:00 UTC is recorded as 2:00.
            fixed.m_systemtimeStd = FixedDate(end + td);
            candidates.push_back(fixed);
        };
        for (const zoneinfo::Change& c : zone.Changes(w.from, w.to)) {
            if (offset == summer) period(at, c.at);
            at = c.at;
            offset = c.offset;
        }
        // Closes a period still running at the end of the window, which the loop leaves open.
        if (offset == summer) period(at, w.to);
    }

    // The first candidate that says it all (no daylight-saving time, then the
    // yearly rule, then fixed dates), else the one right for longest.
    Reading best;
    // Below any possible agreement, so the first candidate is taken even when it is right for 0
    // seconds.
    int64_t bestAgree = -1;
    for (const auto& c : candidates) {
        const int64_t agree = AgreeingSeconds(zone, c, td, w);
        if (agree == span) {
            best.rule = c;
            best.exact = true;
            return best;
        }
        // On equal agreement the earlier, simpler candidate stays.
        if (agree > bestAgree) bestAgree = agree, best.rule = c;
    }
    best.exact = false;
    // best.rule keeps the nearest record even when it is not exact; the text tells for how much of
    // the window it holds.
    best.limit = "taken as " + Describe(best.rule) + " at " + dstrule::FormatOffset(td) + ", right for " +
                 Days(bestAgree) + " of " + Days(span) + " days";
    return best;
}

bool Build(const std::vector<dsttsv::Row>& registry, const std::string& folder, const Window& w, BuildResult& result,
           std::string& error)
{
    result = BuildResult();
    result.tzdata = zoneinfo::TzdataVersion(folder);
    result.rows = registry;
    // Rows from this index on are the ones appended below, which is how FormatSources tells them
    // apart.
    result.published = registry.size();
    // Both the loop below and the search from begin() + 3 step over the special codes 0 to 2.
    if (registry.size() < 3) {
        error = "the registry needs codes 0, 1 and 2";
        return false;
    }
    std::set<std::string> placed;
    struct Pending {
        std::string name;
        zoneinfo::Zone zone;
    };
    std::vector<Pending> pending;

    for (size_t code = 3; code < result.rows.size(); ++code) {
        dsttsv::Row& row = result.rows[code];
        // Rows that name no zones or give no time difference keep their published record.
        if (row.zones.empty() || row.timeDifference == kNotGiven) continue;
        struct Member {
            std::string name;
            zoneinfo::Zone zone;
            Reading reading;
        };
        std::vector<Member> members;
        for (const std::string& name : row.zones) {
            Member m{name, {}, {}};
            if (!zoneinfo::LoadZone(folder, name, m.zone)) {
                result.missing.push_back(name + " (code " + std::to_string(code) + ")");
                continue;
            }
            // Read against the row's time difference, not the zone's natural one, because the
            // members are to share this row's record.
            m.reading = ReadZone(m.zone, row.timeDifference, w);
            members.push_back(std::move(m));
        }
        if (members.empty()) continue; // the published record stays
        // The record most of the zones share; on a tie the first listed.
        size_t chosen = 0, votes = 0;
        // Each member counts the members with the same rule, itself included. If A and B agree and
        // C differs, the counts are 2, 2 and 1; A is chosen, and C goes to the pending list to
        // find another row.
        for (size_t i = 0; i < members.size(); ++i) {
            size_t n = 0;
            for (const auto& m : members) n += dstrule::SameRule(m.reading.rule, members[i].reading.rule);
            if (n > votes) votes = n, chosen = i;
        }
        const CDaylightSavingTimeData rule = members[chosen].reading.rule;
        // A bias that was not given is stored as 0, so rows without daylight-saving time look
        // alike.
        row.bias = HasBias(rule) ? rule.m_iDstBias : 0;
        row.dstStart = rule.m_systemtimeDst;
        row.stdStart = rule.m_systemtimeStd;
        // Refilled below with the zones that follow the chosen record.
        row.zones.clear();
        for (auto& m : members) {
            if (!dstrule::SameRule(m.reading.rule, rule)) {
                result.moved.push_back(m.name + " leaves code " + std::to_string(code));
                pending.push_back({m.name, std::move(m.zone)});
                continue;
            }
            row.zones.push_back(m.name);
            placed.insert(m.name);
            if (!m.reading.exact) {
                result.limits.push_back(m.name + " (code " + std::to_string(code) + "): " + m.reading.limit);
                result.limitOf[m.name] = m.reading.limit;
            }
        }
    }
    // Rows skipped above still name their zones; without this the next loop would take those zones
    // for new ones.
    for (const dsttsv::Row& row : result.rows)
        for (const auto& z : row.zones) placed.insert(z);

    for (const std::string& name : zoneinfo::ListedZones(folder)) {
        if (placed.count(name)) continue;
        bool queued = false;
        // A zone that left its row is no longer placed but is already pending, and a second entry
        // would list it twice.
        for (const auto& p : pending) queued |= p.name == name;
        if (queued) continue;
        Pending p{name, {}};
        if (zoneinfo::LoadZone(folder, name, p.zone)) pending.push_back(std::move(p));
    }

    std::vector<dsttsv::Row> added;
    for (auto& p : pending) {
        // With no row to fix it, the time difference now comes from the zone itself.
        const int td = NaturalTimeDifference(p.zone, w);
        const Reading reading = ReadZone(p.zone, td, w);
        if (!reading.exact) {
            result.limits.push_back(p.name + ": " + reading.limit);
            result.limitOf[p.name] = reading.limit;
        }
        if (!HasBias(reading.rule)) continue; // code 0 with its time difference
        auto fits = [&](const dsttsv::Row& r) {
            return r.timeDifference == td && dstrule::SameRule(dsttsv::ToRule(r), reading.rule);
        };
        // Existing rows are tried first, so a new code appears just when no code has both this
        // time difference and this rule.
        auto match = std::find_if(result.rows.begin() + 3, result.rows.end(), fits);
        if (match != result.rows.end()) {
            match->zones.push_back(p.name);
            continue;
        }
        // Zones sharing a new rule are gathered under one row, named after the first of them to
        // arrive.
        auto again = std::find_if(added.begin(), added.end(), fits);
        if (again != added.end()) {
            again->zones.push_back(p.name);
            continue;
        }
        dsttsv::Row r;
        r.fullName = r.shortName = p.name;
        r.timeDifference = td;
        r.bias = reading.rule.m_iDstBias;
        r.dstStart = reading.rule.m_systemtimeDst;
        r.stdStart = reading.rule.m_systemtimeStd;
        r.zones.push_back(p.name);
        added.push_back(r);
    }
    // Sorted before numbering, from the largest time difference down and then by name. The new
    // rows are kept in a list of their own so that the published codes don't move.
    std::stable_sort(added.begin(), added.end(), [](const dsttsv::Row& a, const dsttsv::Row& b) {
        return a.timeDifference != b.timeDifference ? a.timeDifference > b.timeDifference : a.fullName < b.fullName;
    });
    for (auto& r : added) {
        // The size before the push is the position the row will take, and so its code.
        r.code = int(result.rows.size());
        result.rows.push_back(r);
    }
    return true;
}

bool EncodeRows(const std::vector<dsttsv::Row>& rows, std::string& bytes, std::string& error)
{
    // On failure bytes holds the records encoded so far, so it may be used only after a return of
    // true.
    bytes.clear();
    for (const auto& row : rows) {
        CDaylightSavingTimeData rule = dsttsv::ToRule(row);
        const std::string where = "code " + std::to_string(row.code);
        if (!platform::Utf8ToCp932(row.fullName, rule.m_strFullName) ||
            !platform::Utf8ToCp932(row.shortName, rule.m_strShortName)) {
            error = where + ": a name has characters outside Shift-JIS";
            return false;
        }
        if (rule.m_strFullName.size() >= dstrecord::kNameSize || rule.m_strShortName.size() >= dstrecord::kNameSize) {
            error = where + ": a name is longer than 79 bytes in Shift-JIS";
            return false;
        }
        // The record doesn't get its code from here: the loader takes it from the position, so
        // rows must be in code order.
        bytes += dstrecord::Encode(rule);
    }
    return true;
}

std::string ZonesFileFor(const std::string& rulesFile)
{
    const size_t slash = rulesFile.find_last_of('/');
    const size_t dot = rulesFile.find_last_of('.');
    // A dot counts only within the file name: /a/rules.dat becomes /a/rules.zones, while
    // /a.b/rules becomes /a.b/rules.zones.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return rulesFile.substr(0, dot) + ".zones";
    return rulesFile + ".zones";
}

std::string FormatZoneList(const BuildResult& result, const Window& w)
{
    // The lines beginning with # are read back by ReadZoneList through their exact prefixes, so
    // the two functions must change together.
    std::ostringstream out;
    out << "# The IANA zones each code of the rules file stands for: code, tab, zones.\n"
        << "# tzdata " << (result.tzdata.empty() ? "unknown" : result.tzdata) << "\n"
        << "# years " << w.firstYear << " " << w.years << "\n";
    for (const auto& [zone, limit] : result.limitOf) out << "# limit " << zone << '\t' << limit << "\n";
    for (const auto& r : result.rows) {
        if (r.zones.empty()) continue;
        out << r.code << '\t';
        for (size_t i = 0; i < r.zones.size(); ++i) out << (i ? "," : "") << r.zones[i];
        out << '\n';
    }
    return out.str();
}

bool ReadZoneList(const std::string& path, ZoneList& list)
{
    // Cleared first, but a false return further down can leave the lines read up to then.
    list = ZoneList();
    struct stat st{};
    // Folders, devices and files above 16 MiB are refused before the file is opened.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (16 << 20)) return false;
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# tzdata ", 0) == 0) {
            list.tzdata = line.substr(9);
            // An empty release tells NewerTzdata that there is nothing to compare.
            if (list.tzdata == "unknown") list.tzdata.clear();
            continue;
        }
        if (line.rfind("# years ", 0) == 0) {
            std::istringstream(line.substr(8)) >> list.firstYear >> list.years;
            continue;
        }
        if (line.rfind("# limit ", 0) == 0) {
            const auto f = dsttsv::Split(line.substr(8), '\t');
            list.limits[f[0]] = f.size() > 1 ? f[1] : std::string();
            continue;
        }
        // Has to follow the three prefix tests, whose lines also begin with #.
        if (line.empty() || line[0] == '#') continue;
        const auto f = dsttsv::Split(line, '\t');
        if (f.size() != 2) return false;
        char* end = nullptr;
        const long code = std::strtol(f[0].c_str(), &end, 10);
        // The whole field must be a number, so 12x is refused, as are the special codes 0 to 2.
        // One bad line fails the whole read.
        if (f[0].empty() || *end || code < 3 || code > 65535) return false;
        list.zones[int(code)] = dsttsv::Split(f[1], ',');
    }
    return true;
}

std::string FormatSources(const BuildResult& result, const Window& w, const std::string& folder)
{
    std::ostringstream out;
    out << "tzdata " << (result.tzdata.empty() ? "(release not recorded in the folder)" : result.tzdata) << " from "
        << folder << "; records made for " << w.firstYear << "-" << (w.firstYear + w.years - 1) << ".\n";
    out << result.rows.size() << " codes: " << result.published << " published";
    if (result.rows.size() > result.published) {
        out << ", " << (result.rows.size() - result.published) << " appended here:";
        for (size_t i = result.published; i < result.rows.size(); ++i)
            out << " " << i << " " << result.rows[i].fullName;
    }
    out << ".\n";
    out << "The record format holds one time difference, one bias and one daylight-saving period a year (a\n"
           "yearly rule), or one fixed-date period. A zone whose clock moves by two different amounts, or\n"
           "twice in a year on dates no yearly rule gives, gets the reading right for most of the span:\n";
    if (result.limits.empty()) out << "  (no zone of this tzdata)\n";
    for (const auto& l : result.limits) out << "  " << l << "\n";
    for (const auto& m : result.moved) out << "Moved: " << m << "\n";
    for (const auto& m : result.missing) out << "Not in this tzdata: " << m << "\n";
    return out.str();
}

std::string NewerTzdata(const std::string& rulesFile, const std::string& folder)
{
    ZoneList list;
    // An empty answer covers an unreadable list, a release unknown on either side, and an
    // installed release that is the same or older.
    if (!ReadZoneList(ZonesFileFor(rulesFile), list) || list.tzdata.empty()) return {};
    const std::string installed = zoneinfo::TzdataVersion(folder);
    if (installed.empty()) return {};
    // Releases are a year and letters: "2026f" < "2026g" < "2027a".
    const bool newer = installed.size() != list.tzdata.size() ? installed.size() > list.tzdata.size()
                                                              : installed > list.tzdata;
    return newer ? installed : std::string();
}

ZoneCode CodeForZone(const std::string& name, const zoneinfo::Zone& zone,
                     const std::vector<CDaylightSavingTimeData>& table, const ZoneList& list, const Window& w)
{
    for (const auto& [code, zones] : list.zones) {
        // The list may name codes that a shorter rules table does not have; the zone is then
        // matched by its rule instead.
        if (size_t(code) >= table.size()) continue;
        if (std::find(zones.begin(), zones.end(), name) != zones.end())
            return {code, table[size_t(code)].m_iTimeDifference};
    }
    ZoneCode result;
    result.timeDifference = NaturalTimeDifference(zone, w);
    const Reading reading = ReadZone(zone, result.timeDifference, w);
    if (!HasBias(reading.rule)) return result;
    // Stays -1 when the zone has daylight-saving time but no entry from 3 on has both its time
    // difference and its rule.
    result.code = -1;
    for (size_t code = 3; code < table.size(); ++code) {
        const CDaylightSavingTimeData& e = table[code];
        if (e.m_iTimeDifference == result.timeDifference && dstrule::SameRule(e, reading.rule)) {
            result.code = int(code);
            break;
        }
    }
    return result;
}

} // namespace dstzones
