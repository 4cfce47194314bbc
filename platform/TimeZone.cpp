/*
 * Finds the computer's or a named zone's POSIX TZ rule and turns it into a TIME_ZONE_INFORMATION
 * record. PosixRuleForZone picks the rule text from a TZ value, a zoneinfo file or /etc/localtime.
 * ParsePosixRule walks that text with one Cursor that its helpers move forward, so they must run
 * in the order the rule is written. ParsePosixTimeZone then changes seconds into the record's
 * minutes and week dates. GetTimeZoneInformation chains these steps and asks the C library whether
 * daylight time is on now. No result is cached between calls.
 */
#include "platform/TimeZone.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Holds a reference, so the text must outlive the cursor. peek answers '\0' at the end, which is
// neither digit, letter nor separator, so the scanning loops stop there without a bounds check.
struct Cursor {
    const std::string& s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    char peek() const { return done() ? '\0' : s[i]; }
};

bool fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// The quoted form takes everything up to '>': "<+03>-3" gives "+03" and leaves the cursor on "-3".
// The bare form takes letters and needs three of them. After a failure the cursor may have moved,
// so a caller must give up rather than try another form.
bool parseName(Cursor& c, std::string& name)
{
    if (c.peek() == '<') {
        size_t end = c.s.find('>', c.i);
        if (end == std::string::npos) return false;
        name = c.s.substr(c.i + 1, end - c.i - 1);
        c.i = end + 1;
        return !name.empty();
    }
    size_t start = c.i;
    while (std::isalpha(static_cast<unsigned char>(c.peek()))) ++c.i;
    name = c.s.substr(start, c.i - start);
    return name.size() >= 3;
}

// [+-]hh[:mm[:ss]] in seconds; hours up to 167 as the extended form allows.
bool parseTime(Cursor& c, long& seconds)
{
    int sign = 1;
    if (c.peek() == '+' || c.peek() == '-') {
        sign = c.peek() == '-' ? -1 : 1;
        ++c.i;
    }
    long parts[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(c.peek()))) return false;
        long v = 0;
        int digits = 0;
        // Three digits are enough for 167 and keep v small. A fourth digit stays under the cursor,
        // where no caller accepts it, so the rule as a whole is refused.
        while (std::isdigit(static_cast<unsigned char>(c.peek())) && digits < 3) {
            v = v * 10 + (c.peek() - '0');
            ++c.i;
            ++digits;
        }
        parts[p] = v;
        // Parts left out stay zero, but a ':' promises another one: "3" is 10800 seconds, while
        // "3:" fails the digit check on the next round.
        if (c.peek() != ':' || p == 2) break;
        ++c.i;
    }
    if (parts[0] > 167 || parts[1] > 59 || parts[2] > 59) return false;
    // The sign covers the whole sum: "-1:30" is -5400, not -1800.
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

// "Mm.w.d[/time]", "Jn[/time]" or "n[/time]".
bool parseDate(Cursor& c, PosixRuleDate& date, std::string* error)
{
    // The reset also brings back the 02:00 clock, which stands when no "/time" follows.
    date = PosixRuleDate{};
    if (c.peek() == 'M') {
        ++c.i;
        int v[3] = {0, 0, 0};
        for (int p = 0; p < 3; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(c.peek()))) return fail(error, "bad M date");
            while (std::isdigit(static_cast<unsigned char>(c.peek())) && v[p] < 100) v[p] = v[p] * 10 + (c.s[c.i++] - '0');
            if (p < 2) {
                if (c.peek() != '.') return fail(error, "bad M date");
                ++c.i;
            }
        }
        // Week 5 stands for the last such weekday of the month. The digit loop above stops at
        // three digits, so these values cannot overflow before they are checked.
        if (v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > 5 || v[2] > 6) return fail(error, "M date out of range");
        date.month = v[0];
        date.week = v[1];
        date.weekday = v[2];
    } else {
        date.julian = true;
        if (c.peek() == 'J') {
            ++c.i;
            date.leapDayCounted = false;
        }
        if (!std::isdigit(static_cast<unsigned char>(c.peek()))) return fail(error, "bad date");
        while (std::isdigit(static_cast<unsigned char>(c.peek()))) {
            date.day = date.day * 10 + (c.s[c.i++] - '0');
            // Checked inside the loop so that a long run of digits is refused before day can
            // overflow.
            if (date.day > 365) return fail(error, "day number out of range");
        }
        // "J" days count from 1, so "J0" is refused, while a plain "0" is 1 January.
        if (!date.leapDayCounted && date.day < 1) return fail(error, "day number out of range");
    }
    if (c.peek() == '/') {
        ++c.i;
        if (!parseTime(c, date.clock)) return fail(error, "bad clock time");
    }
    return true;
}

// A yearly week rule as the record keeps it: times outside 0-24 h keep their
// value, read back as signed 16-bit hours and minutes.
SYSTEMTIME toRecordDate(const PosixRuleDate& d)
{
    SYSTEMTIME date{};
    date.wMonth = uint16_t(d.month);
    date.wDay = uint16_t(d.week);
    date.wDayOfWeek = uint16_t(d.weekday);
    // C++ division and remainder both round toward zero, so the parts share one sign: -5400 gives
    // hour -1 and minute -30. The casts store -1 as 65535, which reads back as -1 through int16_t.
    date.wHour = uint16_t(int16_t(d.clock / 3600));
    date.wMinute = uint16_t(int16_t(d.clock / 60 % 60));
    date.wSecond = uint16_t(int16_t(d.clock % 60));
    return date;
}

// A file that cannot be opened gives the same empty string as an empty one; PosixRuleFromTzif
// turns both into "no rule" by its length check.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string zoneInfoFolder()
{
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

} // namespace

// Each part after the standard offset is optional, but may only follow the one before it. error is
// written on failure alone, and a bad date keeps the reason parseDate gave.
std::optional<PosixRule> ParsePosixRule(const std::string& text, std::string* error)
{
    Cursor c{text};
    PosixRule rule;
    if (!parseName(c, rule.standardName) || !parseTime(c, rule.standardOffset)) {
        fail(error, "bad standard time part");
        return std::nullopt;
    }
    if (c.done()) return rule;
    if (!parseName(c, rule.daylightName)) {
        fail(error, "bad daylight name");
        return std::nullopt;
    }
    rule.hasDaylight = true;
    // Offsets grow westward, so a clock one hour ahead is 3600 less: "CET-1CEST" gives -3600 -
    // 3600 = -7200. An offset written in the rule replaces this.
    rule.daylightOffset = rule.standardOffset - 3600;
    if (!c.done() && c.peek() != ',' && !parseTime(c, rule.daylightOffset)) {
        fail(error, "bad daylight offset");
        return std::nullopt;
    }
    if (c.done()) return rule;
    rule.hasDates = true;
    if (c.peek() != ',') {
        fail(error, "no rule dates");
        return std::nullopt;
    }
    ++c.i;
    if (!parseDate(c, rule.start, error)) return std::nullopt;
    if (c.peek() != ',') {
        fail(error, "no end date");
        return std::nullopt;
    }
    ++c.i;
    if (!parseDate(c, rule.end, error)) return std::nullopt;
    // The whole text must be used up, because PosixRuleForZone relies on a failed parse to tell
    // that a value is not a rule.
    if (!c.done()) {
        fail(error, "trailing text");
        return std::nullopt;
    }
    return rule;
}

std::optional<TIME_ZONE_INFORMATION> ParsePosixTimeZone(const std::string& text)
{
    const std::optional<PosixRule> rule = ParsePosixRule(text);
    if (!rule) return std::nullopt;
    TIME_ZONE_INFORMATION tz;
    tz.StandardName = rule->standardName;
    tz.Bias = int32_t(rule->standardOffset / 60);
    // The dates keep wMonth 0, by which GetTimeZoneInformation recognises a zone without daylight
    // time.
    if (!rule->hasDaylight) return tz;
    SYSTEMTIME start, end;
    if (!rule->hasDates) {
        // No rule given: the C library's default, the United States rule.
        start.wMonth = 3, start.wDay = 2, start.wHour = 2;
        end.wMonth = 11, end.wDay = 1, end.wHour = 2;
    } else {
        if (rule->start.julian || rule->end.julian) return tz; // no yearly week form
        start = toRecordDate(rule->start);
        end = toRecordDate(rule->end);
    }
    if (rule->daylightOffset > rule->standardOffset) {
        // A "daylight" time behind standard time (Dublin keeps its standard
        // time in summer) is the record's form turned round: the winter time
        // is standard and summer moves the clock forward.
        tz.Bias = int32_t(rule->daylightOffset / 60);
        tz.StandardName = rule->daylightName;
        tz.DaylightName = rule->standardName;
        // For "IST-1GMT0,M10.5.0,M3.5.0/1" the offsets are -3600 and 0: Bias becomes 0 and
        // DaylightBias -60. The dates swap too, so summer starts on the rule's end date in March.
        tz.DaylightBias = int32_t((rule->standardOffset - rule->daylightOffset) / 60);
        tz.DaylightDate = end;
        tz.StandardDate = start;
        return tz;
    }
    tz.DaylightName = rule->daylightName;
    // For "CET-1CEST" this is (-7200 + 3600) / 60 = -60: the clock runs an hour further ahead.
    tz.DaylightBias = int32_t((rule->daylightOffset - rule->standardOffset) / 60);
    tz.DaylightDate = start;
    tz.StandardDate = end;
    return tz;
}

std::string PosixRuleFromTzif(const std::string& bytes)
{
    // A TZif header is 44 bytes with its version character at index 4; version 1 data has no rule
    // at its end. The length check must come first, as the later index and back() rely on it.
    if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2') return {};
    if (bytes.back() != '\n') return {};
    // The rule lies between the last two newlines, so the search starts just before the closing
    // one. With 100 bytes and the earlier newline at 88, the result is the 10 characters at 89 to
    // 98.
    size_t start = bytes.rfind('\n', bytes.size() - 2);
    if (start == std::string::npos) return {};
    return bytes.substr(start + 1, bytes.size() - start - 2);
}

std::string PosixRuleForZone(const std::string& zoneOrTz)
{
    std::string value = zoneOrTz;
    if (value.empty()) {
        const char* tz = std::getenv("TZ");
        if (tz && *tz)
            value = tz;
        else {
            std::string rule = PosixRuleFromTzif(readFile("/etc/localtime"));
            return rule.empty() ? "UTC0" : rule;
        }
    }
    // value is not empty here, so index 0 exists. After the colon is dropped it may be, hence the
    // second check.
    if (value[0] == ':') value.erase(0, 1);
    if (value.empty()) return "UTC0";
    if (value[0] == '/') return PosixRuleFromTzif(readFile(value));
    if (value.find("..") == std::string::npos) {
        // The zone file is tried before the text is read as a rule, so "EST5EDT" takes the dates
        // from its file where there is one, not the built-in default.
        std::string rule = PosixRuleFromTzif(readFile(zoneInfoFolder() + "/" + value));
        if (!rule.empty()) return rule;
    }
    // Not a zone name: a POSIX rule given directly.
    if (ParsePosixTimeZone(value)) return value;
    return {};
}

uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& tz)
{
    std::string rule = PosixRuleForZone({});
    auto parsed = ParsePosixTimeZone(rule.empty() ? "UTC0" : rule);
    tz = parsed.value_or(TIME_ZONE_INFORMATION{});
    if (tz.StandardName.empty()) tz.StandardName = "UTC";
    if (tz.DaylightDate.wMonth == 0) return TIME_ZONE_ID_UNKNOWN;
    ::tzset();
    // localtime_r need not read TZ itself, so the tzset above has to come first for a changed
    // variable to count.
    std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return local.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

} // namespace platform
