/*
 * Reads compiled zoneinfo files and answers which offset from universal time holds at an instant
 * and when it changes. LoadZone passes the file's bytes to Zone::Load, which keeps the starting
 * offset, the listed changes and the footer's rule. Changes joins list and rule into one sequence
 * for a window of time, which OffsetAt, ChangeBefore and ChangeFrom search. Instants are seconds
 * since 1970 in universal time and offsets are seconds east; the footer rule counts west as
 * positive, so its offsets are negated on use.
 */
#include "astro/ZoneInfo.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zoneinfo {
namespace {

constexpr int64_t kDay = 86400;
// Reach of the three offset queries in one direction; ChangeBefore and ChangeFrom report nothing
// for a change farther away than this.
constexpr int64_t kSearchSpan = 40 * 366 * kDay;

// Days since 1970-01-01. The year is taken to start in March, which puts 29 February at its end,
// so January and February belong to the year before: 1970-01-01 is day 306 of 1969, and the sum
// 584388 + 135080 - 719468 is 0.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int64_t Be64(const unsigned char* p) { return int64_t(uint64_t(Be32(p)) << 32 | Be32(p + 4)); }

bool Fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// Local midnight (as a count on the local clock) of the day a POSIX rule date
// names in a year.
int64_t RuleDay(const platform::PosixRuleDate& d, int year)
{
    if (d.julian) {
        // "Jn": 1-365, 29 February never counted; "n": 0-365 counting it.
        int n = d.day;
        // J60 is 1 March in every year: index 60 from 1 January in a leap year, 59 in others.
        if (!d.leapDayCounted) n += (IsLeap(year) && n >= 60) ? 0 : -1;
        return (DaysFromCivil(year, 1, 1) + n) * kDay;
    }
    const int64_t first = DaysFromCivil(year, d.month, 1);
    const int firstWeekday = int(((first % 7) + 11) % 7); // 1970-01-01 was a Thursday
    // For the last Sunday of a 31-day month that begins on a Tuesday, 1 + 5 + 28 = 34 falls back
    // to 27 in the loop below.
    int day = 1 + (d.weekday - firstWeekday + 7) % 7 + 7 * (d.week - 1);
    while (day > DaysInMonth(year, d.month)) day -= 7;
    return (first + day - 1) * kDay;
}

std::string ReadAll(const std::string& path)
{
    // Plain files only (a pipe would never answer), and none beyond what
    // zoneinfo holds.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (4 << 20)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Day, hour, minute and second are simply added, so they may exceed their ranges: 24:00 is 00:00
// of the next day. The month must be 1 to 12.
int64_t UnixTime(int year, int month, int day, int hour, int minute, int second)
{
    return DaysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

void CivilTime(int64_t t, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    int64_t days = t / kDay, rest = t % kDay;
    // Division truncates toward zero, so instants before 1970 need a borrow: -1 becomes day -1
    // with 86399 seconds, or 23:59:59.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
    hour = int(rest / 3600);
    minute = int(rest % 3600 / 60);
    second = int(rest % 60);
}

bool Zone::Load(const std::string& bytes, std::string* error)
{
    *this = Zone();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 44 || bytes.compare(0, 4, "TZif") != 0) return Fail(error, "not TZif data");
    auto counts = [&](size_t at, uint32_t c[6]) {
        for (int i = 0; i < 6; ++i) c[i] = Be32(p + at + 20 + 4 * size_t(i));
    };
    uint32_t c[6]; // isut, isstd, leap, time, type, char
    counts(0, c);
    const bool v2 = bytes[4] >= '2';
    size_t at = 44;
    size_t timeSize = 4;
    if (v2) {
        // The first block holds 32-bit times and is skipped in favour of the 64-bit one. Each
        // transition takes 4 + 1 bytes, each type 6, each leap second 4 + 4; the 64-bit sum cannot
        // overflow.
        const uint64_t v1 = uint64_t(c[3]) * 5 + uint64_t(c[4]) * 6 + c[5] + uint64_t(c[2]) * 8 + c[1] + c[0];
        if (v1 + 44 + 44 > size) return Fail(error, "TZif data cut short");
        at = 44 + size_t(v1);
        if (bytes.compare(at, 4, "TZif") != 0) return Fail(error, "second TZif header missing");
        counts(at, c);
        at += 44;
        timeSize = 8;
    }
    const uint64_t need = uint64_t(c[3]) * (timeSize + 1) + uint64_t(c[4]) * 6 + c[5] +
                          uint64_t(c[2]) * (timeSize + 4) + c[1] + c[0];
    // At most 256 types, because a transition names its type in one byte. at never exceeds size
    // here, so the subtraction cannot wrap.
    if (c[4] == 0 || c[4] > 256 || need > size - at) return Fail(error, "TZif data cut short or damaged");
    const unsigned char* times = p + at;
    const unsigned char* indices = times + size_t(c[3]) * timeSize;
    const unsigned char* types = indices + c[3];
    auto typeOffset = [&](unsigned i) { return int(int32_t(Be32(types + 6 * size_t(i)))); };
    // Offsets of real clocks lie within -25 h .. +26 h.
    for (uint32_t i = 0; i < c[4]; ++i)
        if (typeOffset(i) < -89999 || typeOffset(i) > 93599) return Fail(error, "TZif offset out of range");
    initial_ = typeOffset(0);
    int current = initial_;
    int64_t last = INT64_MIN;
    for (uint32_t i = 0; i < c[3]; ++i) {
        const int64_t t = timeSize == 8 ? Be64(times + 8 * size_t(i)) : int64_t(int32_t(Be32(times + 4 * size_t(i))));
        if (indices[i] >= c[4]) return Fail(error, "TZif transition names a missing type");
        // Strict ascending order is required, since Changes stops at the first entry past its
        // window.
        if (t <= last) return Fail(error, "TZif transitions out of order");
        last = t;
        const int offset = typeOffset(indices[i]);
        // Transitions that alter only the abbreviation or the daylight flag are dropped, so each
        // entry in changes_ is a real change of offset.
        if (offset != current) changes_.push_back({t, offset});
        current = offset;
    }
    if (v2) {
        const size_t footerAt = at + size_t(need);
        if (footerAt < size && bytes[footerAt] == '\n') {
            const size_t end = bytes.find('\n', footerAt + 1);
            if (end != std::string::npos) footer_ = bytes.substr(footerAt + 1, end - footerAt - 1);
        }
    }
    if (!footer_.empty()) rule_ = platform::ParsePosixRule(footer_);
    if (rule_ && (std::labs(rule_->standardOffset) > 93599 || std::labs(rule_->daylightOffset) > 93599)) rule_.reset();
    return true;
}

// Adds both changes of one year as instants. A start at 02:00 with standard offset 3600 and an end
// at 03:00 with daylight offset 7200 both fall at 01:00 universal time. The end may come first in
// the year, so the caller must sort.
void Zone::FooterChanges(int year, std::vector<Change>& out) const
{
    if (!rule_) return;
    const int stdOffset = int(-rule_->standardOffset);
    if (!rule_->hasDaylight || !rule_->hasDates) return;
    const int dstOffset = int(-rule_->daylightOffset);
    // The start is read on the standard clock, the end on the daylight clock.
    const int64_t start = RuleDay(rule_->start, year) + rule_->start.clock - stdOffset;
    const int64_t end = RuleDay(rule_->end, year) + rule_->end.clock - dstOffset;
    out.push_back({start, dstOffset});
    out.push_back({end, stdOffset});
}

// Changes in [from, to) in ascending order. Entries before from are not returned but still update
// current, so that a change is judged against the offset really in force.
std::vector<Change> Zone::Changes(int64_t from, int64_t to) const
{
    std::vector<Change> out;
    int current = initial_;
    for (const Change& c : changes_) {
        if (c.at >= to) return out;
        if (c.at >= from && c.offset != current) out.push_back(c);
        current = c.offset;
    }
    if (!rule_) return out;
    // Past the file's last change the footer rule runs, year by year.
    const int64_t lastExplicit = changes_.empty() ? INT64_MIN : changes_.back().at;
    int y0, y1, mo, d, h, mi, s;
    CivilTime(std::max(from, lastExplicit == INT64_MIN ? from : lastExplicit) - 2 * kDay, y0, mo, d, h, mi, s);
    CivilTime(to + 2 * kDay, y1, mo, d, h, mi, s);
    std::vector<Change> generated;
    if (!rule_->hasDaylight || !rule_->hasDates) {
        // A rule with no daylight time takes over one second after the last listed change. With no
        // list the entry is skipped below, and OffsetAt applies the offset itself.
        generated.push_back({lastExplicit == INT64_MIN ? INT64_MIN : lastExplicit + 1, int(-rule_->standardOffset)});
    } else {
        for (int y = y0; y <= y1; ++y) FooterChanges(y, generated);
        std::sort(generated.begin(), generated.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
    }
    for (const Change& c : generated) {
        if (c.at <= lastExplicit) continue;
        if (c.at >= to) break;
        if (c.offset != current && c.at >= from) out.push_back(c);
        if (c.at >= from || c.offset != current) current = c.offset;
    }
    return out;
}

// The window ends at t + 1 because Changes leaves out its upper limit, and a change at exactly t
// already counts.
int Zone::OffsetAt(int64_t t) const
{
    // The offset in force is the last change at or before t; the search
    // window is wide enough that a zone with any rule changes within it.
    const std::vector<Change> before = Changes(t - kSearchSpan, t + 1);
    if (!before.empty()) return before.back().offset;
    // No change in the span: whatever was in force before it.
    int current = initial_;
    for (const Change& c : changes_) {
        if (c.at > t) break;
        current = c.offset;
    }
    if (!changes_.empty() && t > changes_.back().at && rule_ && !rule_->hasDaylight)
        current = int(-rule_->standardOffset);
    if (changes_.empty() && rule_ && !rule_->hasDaylight) current = int(-rule_->standardOffset);
    return current;
}

// Strictly before t, while ChangeFrom includes t itself.
std::optional<Change> Zone::ChangeBefore(int64_t t) const
{
    const std::vector<Change> c = Changes(t - kSearchSpan, t);
    if (c.empty()) return std::nullopt;
    return c.back();
}

std::optional<Change> Zone::ChangeFrom(int64_t t) const
{
    // Changes() needs the offset before t to tell a real change.
    const std::vector<Change> c = Changes(t, t + kSearchSpan);
    if (c.empty()) return std::nullopt;
    return c.front();
}

std::string Folder()
{
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

bool LoadZone(const std::string& folder, const std::string& name, Zone& zone, std::string* error)
{
    // A name is a relative path such as Europe/Paris; a leading slash or ".." would lead out of
    // the folder.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) return Fail(error, "not a zone name");
    const std::string bytes = ReadAll(folder + "/" + name);
    if (bytes.empty()) return Fail(error, "no such zone");
    return zone.Load(bytes, error);
}

// Takes the version from the first line of tzdata.zi, after its ten-character prefix, else from
// +VERSION, where 32 characters or more give an empty string.
std::string TzdataVersion(const std::string& folder)
{
    std::istringstream zi(ReadAll(folder + "/tzdata.zi"));
    std::string line;
    if (std::getline(zi, line) && line.rfind("# version ", 0) == 0) return line.substr(10);
    std::string version = ReadAll(folder + "/+VERSION");
    while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.pop_back();
    return version.size() < 32 ? version : std::string();
}

// The zone name is the third tab-separated field, and whatever follows it is ignored; a missing
// file gives an empty list.
std::vector<std::string> ListedZones(const std::string& folder)
{
    std::vector<std::string> zones;
    std::istringstream in(ReadAll(folder + "/zone1970.tab"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, coordinates, zone;
        std::getline(fields, code, '\t');
        std::getline(fields, coordinates, '\t');
        std::getline(fields, zone, '\t');
        if (!zone.empty()) zones.push_back(zone);
    }
    return zones;
}

} // namespace zoneinfo
