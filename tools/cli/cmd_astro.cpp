// Astronomy and time commands: daylight-saving rules and conversions,
// great-circle distance, refraction and Julian days. Times are
// YYYY-MM-DDTHH:MM:SS with the year in astronomical numbering (0, -1000, ...).
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "astro/Astro.h"
#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/JulianDay.h"
#include "astro/LocationOnEarth.h"
#include "astro/Refraction.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/TimeZone.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

using cli::Args;

// Turns command-line arguments into calls on the astronomy classes and prints one result per line,
// under four commands registered at the end. A handler copies its arguments, takes out the options
// it knows, checks the rest and then calculates. The dst subcommands that read rules share one
// table held in CTimeEx's static state: a RulesTable loads it and its destructor releases it, so
// conversions must happen while that object is alive. DstUpdate stands apart, building the rules
// file and the zones file beside it, which the other subcommands then read. Conversions of times
// and Julian days go item by item through ForEachItem, so a bad item does not stop the others.
const char* const kDstUsage =
    "dst list [--rules FILE] | dst zone NAME [--rules FILE] | "
    "dst utc-to-local|local-to-utc --code N --offset +HH:MM [--rules FILE] [--first|--second] [TIME...] | "
    "dst update [--rules FILE] [--tzdir DIR] [--year Y] | dst verify [--rules FILE] [--tzdir DIR] [--year Y] "
    "[--years N]";
const char* const kDistanceUsage = "distance LON1 LAT1 LON2 LAT2";
const char* const kRefractionUsage =
    "refraction --method table|series --altitude H [--temperature C] [--pressure HPA] [--apparent]";
const char* const kJdUsage = "jd [TIME...] | jd --to-date [JD...]";

// The rules table asks about readings the change of clocks skips or repeats
// only when it is given message numbers; the texts are this tool's own.
constexpr unsigned kGapMessage = 0xFF01;
constexpr unsigned kOverlapMessage = 0xFF02;

// Reads a UTC date and time in two stages: the pattern and plain ranges first, then a trip to a
// Julian day and back that catches days the month lacks. On that second failure t already holds
// the rejected date, so callers must not use it after false.
bool ParseTime(const std::string& text, CTimeEx& t)
{
    // Only n needs a starting value, since the others are looked at after six successful
    // conversions. %n stores how many characters were consumed: "2024-01-01T00:00:00Z" gives 19
    // against a length of 20, so trailing text is refused.
    int y, mo, d, h, mi, s, n = 0;
    if (std::sscanf(text.c_str(), "%d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 ||
        size_t(n) != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59 || std::abs(y) > 1000000)
        return false;
    t = CTimeEx(y, mo, d, h, mi, s, CTimeEx::UTC, 0, 0, 0.0);
    // A day beyond its month comes back as another date.
    CTimeEx check = t;
    // April 31 passes the range test above, but returns from the Julian day as May 1 and no longer
    // equals t.
    CJulianDay(1, &t).ToUTC(&check);
    return check.IsEqualDateTime(t);
}

// The sign is written apart from the digits because %04d counts a minus within its width: year -5
// would become "-005", while this gives "-0005". The result reads back through ParseTime.
std::string FormatTime(const CTimeEx& t)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%04d-%02d-%02dT%02d:%02d:%02d", t.m_iYear < 0 ? "-" : "", std::abs(t.m_iYear),
                  t.m_iMonth, t.m_iDay, t.m_iHour, t.m_iMinute, t.m_iSecond);
    return buf;
}

// Runs one for every argument, or every non-empty line of standard input
// when there are none. 2 when any item failed.
int ForEachItem(const Args& items, const std::function<bool(const std::string&)>& one)
{
    // One failure is remembered to the end, and a later success does not clear it.
    bool ok = true;
    auto run = [&](const std::string& item) {
        if (!one(item)) ok = false;
    };
    // Standard input is left unread as soon as one argument is present. An empty argument still
    // reaches the callback and can fail there, whereas empty input lines are skipped.
    if (!items.empty()) {
        for (const auto& item : items) run(item);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Input with CRLF line ends leaves a carriage return that ParseTime would count as
            // trailing text. It goes before the emptiness test, so a line holding just that
            // character is skipped too.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) run(line);
        }
    }
    return ok ? 0 : 2;
}

std::string ZoneInfoFolder()
{
    // An empty TZDIR counts as unset; otherwise the zone paths joined to it would start at the
    // root directory.
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// The current rule of an IANA zone; false when the zone is unknown.
bool ZoneRule(const std::string& zone, CDaylightSavingTimeData& rule, std::string& error)
{
    // The name is joined to the zoneinfo folder below, so an absolute name or one containing ".."
    // is refused before any path is built from it.
    if (zone.empty() || zone[0] == '/' || zone.find("..") != std::string::npos) {
        error = cli::Msg(cli::IDS_NOT_A_ZONE_NAME, {zone});
        return false;
    }
    std::ifstream in(ZoneInfoFolder() + "/" + zone, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that did not open and a file without a usable POSIX rule both end as an empty string,
    // so one message serves both cases.
    const std::string posix = in ? platform::PosixRuleFromTzif(bytes.str()) : std::string();
    if (posix.empty()) {
        error = cli::Msg(cli::IDS_UNKNOWN_ZONE, {zone});
        return false;
    }
    if (!dstrule::FromPosix(posix, rule, &error)) {
        // The reason from FromPosix is still in error while the message is put together, and is
        // then replaced by the full text.
        error = cli::Msg(cli::IDS_ZONE_RULE_FAULT, {zone, posix, error});
        return false;
    }
    return true;
}

// The code of the table whose rule is the given one: 0 for no daylight-saving
// time, -1 when no rule of the table matches.
int MatchCode(const std::vector<CDaylightSavingTimeData>& table, const CDaylightSavingTimeData& rule)
{
    // A rule without a daylight-saving bias gets 0 at once, whatever its offset and without a look
    // at the table.
    if (rule.m_iDstBias == 0) return 0;
    // The search starts at 3 and the lowest matching code wins. Codes 1 and 2 are therefore never
    // returned, and DstList can test for 3 or more to mean a rule found by this loop.
    for (size_t code = 3; code < table.size(); ++code) {
        const CDaylightSavingTimeData& e = table[code];
        // A table entry without an offset of its own fits a zone at any offset; an entry with one
        // must have exactly the zone's. The same change dates at another offset are thus not a
        // match.
        const bool offsetFits =
            e.m_iTimeDifference == CDaylightSavingTimeData::m_ciNotGiven || e.m_iTimeDifference == rule.m_iTimeDifference;
        if (offsetFits && dstrule::SameRule(e, rule)) return int(code);
    }
    return -1;
}

// stat follows symbolic links, so a link to a regular file counts as one. An empty path or a
// failed stat gives false, which callers treat as no usable file.
bool IsRegularFile(const std::string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

namespace cli {
// The user's rules file: the one the settings store remembers (as the
// explorer does), else the one that ships with the program.
std::string DefaultRulesFile()
{
    // The remembered path is tested on every call, so a file that has since gone leads to the
    // shipped one while the setting itself stays as it was.
    const std::string remembered = CTimeEx::GetDefaultDstFileName();
    return IsRegularFile(remembered) ? remembered : dstrecord::ShippedRulesFile();
}
} // namespace cli

namespace {

// Ties the lifetime of CTimeEx's static rules table to a scope. The destructor calls Destroy even
// after a failed Load. Two of these alive together would share the one table, and the first to go
// would release it for both, so each command creates a single one and keeps it until its last
// conversion.
class RulesTable {
public:
    ~RulesTable() { CTimeEx::Destroy(); }
    std::string file;
    // Takes --rules out of args, which is why callers count the remaining arguments after this
    // call and not before. On failure the message has already been printed, and the caller just
    // returns 2.
    bool Load(Args& args)
    {
        if (!cli::TakeOption(args, "--rules", file)) file = cli::DefaultRulesFile();
        std::string bytes;
        std::string why = dstrecord::ReadRulesFile(file, bytes);
        // The records are checked before CTimeEx sees the file, because these helpers say what is
        // wrong, while Create answers with no more than success or failure. An earlier reading
        // error is kept, as the check runs just when there is none.
        if (why.empty()) why = dstrecord::CheckRecords(bytes);
        if (!why.empty()) {
            cli::Fail(cli::Msg(cli::IDS_RULES_UNREADABLE, {file, why}));
            return false;
        }
        if (!CTimeEx::Create(file, kGapMessage, kOverlapMessage, 0, 0, 0)) {
            cli::Fail(cli::Msg(cli::IDS_RULES_FILE_CANNOT_READ, {file}));
            return false;
        }
        return true;
    }
    const std::vector<CDaylightSavingTimeData>& Rules() const { return CTimeEx::GetDaylightSavingTimeDataList(); }
};

// Reports skipped and repeated readings on standard error and answers the
// repeated-hour question as the command line asked.
class ReadingPrompt : public platform::Prompt {
public:
    explicit ReadingPrompt(bool first) : first_(first) {}
    // The time as the user typed it, set by DstConvert before a conversion that may ask. Message
    // quotes it in place of the text it is handed.
    std::string reading;

    platform::Answer Message(const std::string&, platform::Icon, platform::Buttons buttons, const std::string&) override
    {
        // The kind of buttons tells the two cases apart: a yes/no question is about a repeated
        // hour, where Yes takes the first pass and No the second. Anything else is reported as a
        // skipped hour and merely acknowledged.
        if (buttons == platform::Buttons::YesNo) {
            const std::string taken = cli::Msg(first_ ? cli::IDS_REPEATED_FIRST : cli::IDS_REPEATED_SECOND);
            std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_REPEATED_HOUR, {reading, taken}).c_str());
            return first_ ? platform::Answer::Yes : platform::Answer::No;
        }
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_SKIPPED_HOUR, {reading}).c_str());
        return platform::Answer::Ok;
    }
    // There are no file dialogs on the command line, so both requests are declined and the path is
    // left untouched.
    bool SavePath(const platform::FileDialogRequest&, std::string&) override { return false; }
    bool OpenPath(const platform::FileDialogRequest&, std::string&) override { return false; }

private:
    bool first_;
};

// Prints one tab-separated row per code: the code, its short name, its full name and the zones
// joined by commas. The zones come from the zones file when it lists some, else from matching the
// installed zones against the table.
int DstList(Args& args)
{
    RulesTable table;
    if (!table.Load(args)) return 2;
    if (!args.empty()) return cli::Usage(kDstUsage);
    const auto& rules = table.Rules();
    // Indexed by code in step with rules. Codes from the zones file are checked against this size,
    // since that file may name codes the rules file lacks.
    std::vector<std::string> zones(rules.size());
    dstzones::ZoneList list;
    if (dstzones::ReadZoneList(dstzones::ZonesFileFor(table.file), list)) {
        for (const auto& [code, names] : list.zones)
            for (const auto& z : names)
                if (size_t(code) < zones.size()) zones[size_t(code)] += (zones[size_t(code)].empty() ? "" : ",") + z;
    }
    // Without a zones file, the zones the tzdata lists are matched by their rule.
    const std::vector<std::string> listed =
        list.zones.empty() ? zoneinfo::ListedZones(ZoneInfoFolder()) : std::vector<std::string>();
    for (const std::string& zone : listed) {
        CDaylightSavingTimeData rule;
        std::string error;
        // A listed zone whose rule can't be read or expressed is left out without a message, so
        // one odd zone does not spoil the list.
        if (!ZoneRule(zone, rule, error)) continue;
        const int match = MatchCode(rules, rule);
        // Zones without daylight saving (0) and zones without a match (-1) are not shown; the test
        // also keeps -1 from being used as an index. The comma goes in front of every name but the
        // first: "A", then "A,B".
        if (match >= 3) zones[size_t(match)] += (zones[size_t(match)].empty() ? "" : ",") + zone;
    }
    // Names are stored in code page 932 and are converted for a UTF-8 terminal; characters that
    // don't convert are replaced rather than failing the row.
    for (size_t code = 0; code < rules.size(); ++code)
        std::printf("%zu\t%s\t%s\t%s\n", code, platform::Cp932ToUtf8Lossy(rules[code].m_strShortName).c_str(),
                    platform::Cp932ToUtf8Lossy(rules[code].m_strFullName).c_str(), zones[code].c_str());
    return 0;
}

// Prints the rule code and offset for one zone. A known zone whose clock no rule fits gives 1,
// while an unreadable rules file gives 2, so scripts can tell the two apart.
int DstZone(Args& args)
{
    RulesTable table;
    if (!table.Load(args)) return 2;
    if (args.size() != 1) return cli::Usage(kDstUsage);
    zoneinfo::Zone zone;
    std::string error;
    if (!zoneinfo::LoadZone(ZoneInfoFolder(), args[0], zone, &error)) return cli::Fail(cli::Msg(cli::IDS_UNKNOWN_ZONE, {args[0]}));
    dstzones::ZoneList list;
    // The result is ignored on purpose of the fallback: without a zones file the list stays as it
    // is and CodeForZone still has the zone's own data and the table to go by.
    dstzones::ReadZoneList(dstzones::ZonesFileFor(table.file), list);
    // The window is made from the current year and a count of 2, the same defaults that update and
    // verify start from.
    const dstzones::ZoneCode code = dstzones::CodeForZone(args[0], zone, table.Rules(), list,
                                                          dstzones::YearsWindow(dstzones::CurrentYear(), 2));
    if (code.code < 0) {
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_NO_RULE_FOR_CLOCK, {args[0]}).c_str());
        return 1;
    }
    std::printf("%d %s\n", code.code, dstrule::FormatOffset(code.timeDifference).c_str());
    return 0;
}

// The codes of a rules file and the zones each stands for, as rows of the
// rules table (names in UTF-8).
std::vector<dsttsv::Row> RowsOf(const std::vector<CDaylightSavingTimeData>& rules, const dstzones::ZoneList& list)
{
    // Row i carries code i, with no gaps. DstUpdate relies on this when it appends the rows past
    // the end of the registry by index.
    std::vector<dsttsv::Row> rows;
    for (size_t code = 0; code < rules.size(); ++code) {
        dsttsv::Row r;
        r.code = int(code);
        r.fullName = platform::Cp932ToUtf8Lossy(rules[code].m_strFullName);
        r.shortName = platform::Cp932ToUtf8Lossy(rules[code].m_strShortName);
        r.timeDifference = rules[code].m_iTimeDifference;
        r.bias = rules[code].m_iDstBias;
        r.dstStart = rules[code].m_systemtimeDst;
        r.stdStart = rules[code].m_systemtimeStd;
        // A code that no zone uses keeps an empty zone list and still gets its row, so the
        // numbering holds.
        if (auto z = list.zones.find(int(code)); z != list.zones.end()) r.zones = z->second;
        rows.push_back(r);
    }
    return rows;
}

// Sets year to the current one unless --year is given, but leaves years alone without --years, so
// the caller must give it a starting value; both callers use 2. False means a value was not a
// number or out of range.
bool TakeYear(Args& args, int& year, int& years)
{
    std::string yearText, yearsText;
    year = dstzones::CurrentYear();
    long long v = 0;
    if (cli::TakeOption(args, "--year", yearText)) {
        // The range is tested on the long long, before the cast to int could cut off a large
        // value.
        if (!cli::ParseInt(yearText, v) || v < 1900 || v > 9000) return false;
        year = int(v);
    }
    if (cli::TakeOption(args, "--years", yearsText)) {
        if (!cli::ParseInt(yearsText, v) || v < 1 || v > 50) return false;
        years = int(v);
    }
    return true;
}

bool WriteReplacing(const std::string& path, const std::string& bytes, std::string& error)
{
    // ReplaceFile answers with an errno value, 0 for success, which strerror turns into the
    // reason. error is written just on failure.
    const int rc = platform::ReplaceFile(path, [&](int fd) { return platform::WriteAll(fd, bytes); });
    if (rc != 0) error = cli::Msg(cli::IDS_PATH_REASON, {path, std::strerror(rc)});
    return rc == 0;
}

// Rebuilds the rules from the program's registry, the codes already in the target and the
// installed zone data. Everything is read, built and encoded before the first write, so a failure
// up to then leaves both files as they were. Codes are positions in the table and users' sites
// store them, so existing ones keep their place and new rows go to the end.
int DstUpdate(Args& args)
{
    std::string target, tzdir = ZoneInfoFolder();
    cli::TakeOption(args, "--tzdir", tzdir);
    int year = 0, years = 2;
    if (!TakeYear(args, year, years)) return cli::Usage(kDstUsage);
    // An explicit --rules writes that file and leaves the remembered setting alone.
    const bool named = cli::TakeOption(args, "--rules", target);
    if (!args.empty()) return cli::Usage(kDstUsage);
    bool remember = false;
    if (!named) {
        // The shipped file belongs to the installation: the user's own copy
        // lives in the user's data folder and is remembered from then on.
        target = CTimeEx::GetDefaultDstFileName();
        // A remembered file that no longer exists is still the target and is created again in its
        // old place, because existence is not tested here.
        if (target.empty() || target == dstrecord::ShippedRulesFile()) {
            target = platform::JoinPath(platform::UserDataFolder(), dstrecord::kFileName);
            remember = true;
        }
    }
    if (zoneinfo::ListedZones(tzdir).empty()) return cli::Fail(cli::Msg(cli::IDS_NO_TIME_ZONE_DATA, {tzdir}));

    const std::string registryPath = platform::JoinPath(platform::ProgramDataFolder(), "dst-rules.tsv");
    std::ifstream in(registryPath);
    std::vector<dsttsv::Row> registry;
    std::string error;
    // An empty error means the file did not open; otherwise Read has given a reason, and the
    // longer message carries it.
    if (!in || !dsttsv::Read(in, registry, error))
        return cli::Fail(error.empty() ? cli::Msg(cli::IDS_RULES_TABLE_UNREADABLE, {registryPath})
                                       : cli::Msg(cli::IDS_RULES_TABLE_UNREADABLE_WHY, {registryPath, error}));
    // Codes this file had beyond the program's table were appended here
    // earlier: they keep their meaning too.
    std::string bytes;
    if (IsRegularFile(target) && dstrecord::ReadRulesFile(target, bytes).empty() && dstrecord::CheckRecords(bytes).empty()) {
        std::vector<CDaylightSavingTimeData> old;
        // Records have a fixed size, so record i begins at i * kSize in the file's bytes.
        for (size_t i = 0; i < dstrecord::CountRecords(bytes); ++i)
            old.push_back(dstrecord::Decode(bytes.data() + i * dstrecord::kSize));
        dstzones::ZoneList list;
        dstzones::ReadZoneList(dstzones::ZonesFileFor(target), list);
        const std::vector<dsttsv::Row> rows = RowsOf(old, list);
        // With 40 registry rows and 43 records in the old file, codes 40, 41 and 42 are appended
        // in that order. An old file with 40 records or fewer adds nothing, and for the shared
        // codes the registry's row stands.
        for (size_t code = registry.size(); code < rows.size(); ++code) registry.push_back(rows[code]);
    } else {
        // A folder or device at the target is refused instead of being replaced by a file. A
        // target that does not exist passes, as on a first run.
        struct stat st{};
        if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return cli::Fail(cli::Msg(cli::IDS_NOT_REGULAR_FILE_PATH, {target}));
    }

    const dstzones::Window window = dstzones::YearsWindow(year, years);
    dstzones::BuildResult result;
    if (!dstzones::Build(registry, tzdir, window, result, error)) return cli::Fail(error);
    // bytes held the old file's contents until here and is now reused for the new records.
    if (!dstzones::EncodeRows(result.rows, bytes, error)) return cli::Fail(error);
    std::string folder, name;
    platform::SplitPath(target, folder, name);
    // The result is ignored because the folder usually exists already; if it could not be created,
    // the write below fails and reports it. Just the last level of the path is made.
    if (!folder.empty()) ::mkdir(folder.c_str(), 0755);
    // The zones file first: whoever finds the new rules file finds its zones.
    if (!WriteReplacing(dstzones::ZonesFileFor(target), dstzones::FormatZoneList(result, window), error) ||
        !WriteReplacing(target, bytes, error))
        return cli::Fail(cli::Msg(cli::IDS_RULES_FILE_NOT_WRITTEN, {error}));
    // Remembered after both writes have succeeded, so the setting does not come to name a file
    // this run failed to produce.
    if (remember) CTimeEx::SetDefaultDstFileName(target);
    for (const auto& l : result.limits) std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_NOTE, {l}).c_str());
    for (const auto& m : result.moved) std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_NOTE, {m}).c_str());
    const std::string release = result.tzdata.empty() ? cli::Msg(cli::IDS_RELEASE_UNKNOWN) : result.tzdata;
    // The last year is included: a first year of 2025 and 2 years print as 2025 and 2026. The
    // final number counts rows Build added, since registry already contains the codes carried over
    // from the old file.
    std::printf("%s\n", cli::Msg(cli::IDS_DST_REBUILT, {target, release, std::to_string(window.firstYear),
                                                  std::to_string(window.firstYear + window.years - 1),
                                                  std::to_string(result.rows.size()),
                                                  std::to_string(result.rows.size() - registry.size())})
                            .c_str());
    return 0;
}

// Shows the moment t as a clock running offset seconds ahead of UTC reads it; offset 0 gives UTC
// itself, and 3600 a reading one hour later.
std::string FormatMoment(int64_t t, int offset)
{
    int y, mo, d, h, mi, s;
    zoneinfo::CivilTime(t + offset, y, mo, d, h, mi, s);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// Converts sample moments of every listed zone twice, through the rules table and through the zone
// data, and reports where they differ. Differences in zones whose limits the zones file records
// are counted apart and do not affect the exit code; other differences give 1.
int DstVerify(Args& args)
{
    std::string tzdir = ZoneInfoFolder();
    cli::TakeOption(args, "--tzdir", tzdir);
    int year = 0, years = 2;
    if (!TakeYear(args, year, years)) return cli::Usage(kDstUsage);
    RulesTable table;
    if (!table.Load(args)) return 2;
    if (!args.empty()) return cli::Usage(kDstUsage);
    dstzones::ZoneList list;
    // Unlike list and zone, this has no fallback: the zones file says which zones to test against
    // which code.
    if (!dstzones::ReadZoneList(dstzones::ZonesFileFor(table.file), list))
        return cli::Fail(cli::Msg(cli::IDS_NO_ZONES_FILE_BESIDE, {table.file, dstzones::ZonesFileFor(table.file)}));
    const dstzones::Window w = dstzones::YearsWindow(year, years);
    const auto& rules = table.Rules();
    const std::string installed = zoneinfo::TzdataVersion(tzdir);
    // Differing releases are reported as a note and not counted, since the rules may still agree.
    if (!list.tzdata.empty() && !installed.empty() && list.tzdata != installed)
        std::printf("%s\n", cli::Msg(cli::IDS_VERIFY_TZDATA_DIFFERS, {list.tzdata, installed}).c_str());
    long disagreements = 0, known = 0, zones = 0;
    for (const auto& [code, names] : list.zones) {
        // Counted once for the code, not for each of its zones. The cast also turns a negative
        // code into a huge number, so it is caught here as well.
        if (size_t(code) >= rules.size()) {
            std::printf("%s\n", cli::Msg(cli::IDS_VERIFY_CODE_MISSING, {std::to_string(code), std::to_string(rules.size())}).c_str());
            ++disagreements;
            continue;
        }
        const CDaylightSavingTimeData& rule = rules[size_t(code)];
        const int td = rule.m_iTimeDifference;
        // Without an offset of its own the code gives no local time to compare, so its zones are
        // passed over and do not enter the zone count.
        if (td == CDaylightSavingTimeData::m_ciNotGiven) continue;
        // The not-given marker is a sentinel and not a number of seconds, so it must not be added
        // to an offset.
        const bool hasBias = rule.m_iDstBias != 0 && rule.m_iDstBias != CDaylightSavingTimeData::m_ciNotGiven;
        for (const std::string& name : names) {
            zoneinfo::Zone zone;
            if (!zoneinfo::LoadZone(tzdir, name, zone)) {
                std::printf("%s\n", cli::Msg(cli::IDS_VERIFY_ZONE_MISSING, {name, std::to_string(code)}).c_str());
                ++disagreements;
                continue;
            }
            ++zones;
            // Every change of the zone (and the minute before it) and every hour.
            const std::vector<zoneinfo::Change> changes = zone.Changes(w.from, w.to);
            std::vector<int64_t> samples;
            // Hourly samples show up a wrong rule between changes; a window of 730 days gives
            // 17,520 of them.
            for (int64_t t = w.from; t < w.to; t += 3600) samples.push_back(t);
            for (const auto& c : changes) {
                samples.push_back(c.at);
                // The minute before a change shows whether the table switches too early. It is
                // dropped when it lies before the window, where the starting offset below would
                // not apply.
                if (c.at - 60 >= w.from) samples.push_back(c.at - 60);
            }
            // The walk below moves through changes in one direction only, so the samples must be
            // in rising order.
            std::sort(samples.begin(), samples.end());
            size_t next = 0;
            // Begins with the offset in force at the window's start. The loop then applies each
            // change at or before the sample, so a sample exactly on a change already has the new
            // offset.
            int offset = zone.OffsetAt(w.from);
            const auto limit = list.limits.find(name);
            const bool isKnown = limit != list.limits.end();
            long shown = 0, more = 0;
            for (const int64_t t : samples) {
                while (next < changes.size() && changes[next].at <= t) offset = changes[next++].offset;
                int y, mo, d, h, mi, s;
                zoneinfo::CivilTime(t, y, mo, d, h, mi, s);
                CTimeEx local(y, mo, d, h, mi, s, CTimeEx::UTC, 0, 0, 0.0);
                local.FromUTC(CTimeEx::DST, td, code, 0.0);
                // A standard offset of 3600 and a bias of 3600 give 7200 while the table says
                // daylight time, and 3600 otherwise.
                const int tableOffset = td + (local.m_bDst && hasBias ? rule.m_iDstBias : 0);
                zoneinfo::CivilTime(t + offset, y, mo, d, h, mi, s);
                // The readings and the offset must both agree. Comparing the offset as well
                // catches a wrong daylight flag that goes with a correct reading.
                if (local.m_iYear == y && local.m_iMonth == mo && local.m_iDay == d && local.m_iHour == h &&
                    local.m_iMinute == mi && local.m_iSecond == s && tableOffset == offset)
                    continue;
                ++(isKnown ? known : disagreements);
                // Prints the first 3 mismatches of a zone with a recorded limit, or the first 24
                // of another, and counts the rest: 30 in an ordinary zone print 24 lines and leave
                // more at 6.
                if (shown++ >= (isKnown ? 3 : 24)) {
                    ++more;
                    continue;
                }
                const std::string line = cli::Msg(cli::IDS_VERIFY_MISMATCH,
                                                  {name, std::to_string(code), FormatMoment(t, 0),
                                                   FormatMoment(t, tableOffset), dstrule::FormatOffset(tableOffset),
                                                   local.m_bDst ? " DST" : "", FormatMoment(t, offset),
                                                   dstrule::FormatOffset(offset)});
                std::printf("%s\n", (isKnown ? cli::Msg(cli::IDS_VERIFY_KNOWN_LIMIT, {line}) : line).c_str());
            }
            if (more) {
                const std::string count = std::to_string(more), codeText = std::to_string(code);
                // limit is the end iterator for a zone without a recorded limit, so its text is
                // read in the known branch alone.
                const std::string line =
                    isKnown ? cli::Msg(cli::IDS_VERIFY_KNOWN_LIMIT,
                                       {cli::Msg(cli::IDS_VERIFY_MORE_KNOWN, {name, codeText, count, limit->second})})
                            : cli::Msg(cli::IDS_VERIFY_MORE, {name, codeText, count});
                std::printf("%s\n", line.c_str());
            }
        }
    }
    std::string summary = cli::Msg(cli::IDS_VERIFY_SUMMARY,
                                   {std::to_string(zones), std::to_string(list.zones.size()),
                                    installed.empty() ? cli::Msg(cli::IDS_RELEASE_UNKNOWN) : installed,
                                    std::to_string(w.firstYear), std::to_string(w.firstYear + w.years - 1),
                                    std::to_string(disagreements)});
    if (known) summary = cli::Msg(cli::IDS_VERIFY_SUMMARY_KNOWN, {summary, std::to_string(known)});
    std::printf("%s\n", summary.c_str());
    return disagreements ? 1 : 0;
}

// Both directions share option handling and output. Going to local, the input is UTC and the flag
// comes from the conversion; going to UTC, the input is a local reading that may be skipped or
// repeated, and the prompt settles it.
int DstConvert(Args& args, bool toLocal)
{
    std::string codeText, offsetText;
    const bool second = cli::TakeFlag(args, "--second");
    const bool first = cli::TakeFlag(args, "--first");
    // Taking the first pass is the default, so --first changes nothing by itself and is read to
    // refuse it together with --second.
    if (first && second) return cli::Usage(kDstUsage);
    RulesTable table;
    if (!table.Load(args)) return 2;
    long long code = 0;
    int offset = 0;
    if (!cli::TakeOption(args, "--code", codeText) || !cli::TakeOption(args, "--offset", offsetText))
        return cli::Usage(kDstUsage);
    // Checked against the table's size as a long long, so the later casts to int cannot change the
    // code.
    if (!cli::ParseInt(codeText, code) || code < 0 || size_t(code) >= table.Rules().size())
        return cli::Fail(cli::Msg(cli::IDS_NO_RULE_CODE, {codeText}));
    if (!dstrule::ParseOffset(offsetText, offset)) return cli::Fail(cli::Msg(cli::IDS_BAD_OFFSET, {offsetText}));

    // Declared before the ScopedPrompt that refers to it, so it is destroyed after it. The prompt
    // stays installed for the whole run of items.
    ReadingPrompt prompt(!second);
    platform::ScopedPrompt use(prompt);
    return ForEachItem(args, [&](const std::string& item) {
        CTimeEx t;
        if (!ParseTime(item, t)) {
            cli::Fail(cli::Msg(cli::IDS_BAD_TIME, {item}));
            return false;
        }
        int dst;
        if (toLocal) {
            t.FromUTC(CTimeEx::DST, offset, int(code), 0.0);
            dst = t.m_bDst;
        } else {
            // ParseTime labelled the reading as UTC; the same digits are now taken as local time
            // with the chosen offset and code.
            t = CTimeEx(t.m_iYear, t.m_iMonth, t.m_iDay, t.m_iHour, t.m_iMinute, t.m_iSecond, CTimeEx::LST, offset,
                        int(code), 0.0);
            // Must be set before the next call, which may put the question that quotes it.
            prompt.reading = item;
            // Daylight time is taken out first, because t is labelled as standard time and ToUTC
            // works from that. The result says which kind of time the reading was.
            dst = CTimeEx::m_cpDST->DaylightSavingTimeToStandard(&t);
            t.ToUTC();
        }
        std::printf("%s %s\n", FormatTime(t).c_str(), dst ? "DST" : "STD");
        return true;
    });
}

int RunDst(const Args& original)
{
    Args args = original;
    if (args.empty()) return cli::Usage(kDstUsage);
    const std::string sub = args[0];
    // The subcommand's name is removed so the handlers see just their own options and items.
    args.erase(args.begin());
    if (sub == "list") return DstList(args);
    if (sub == "zone") return DstZone(args);
    if (sub == "utc-to-local") return DstConvert(args, true);
    if (sub == "local-to-utc") return DstConvert(args, false);
    if (sub == "update") return DstUpdate(args);
    if (sub == "verify") return DstVerify(args);
    return cli::Usage(kDstUsage);
}

int RunDistance(const Args& args)
{
    double v[4];
    if (args.size() != 4) return cli::Usage(kDistanceUsage);
    for (int i = 0; i < 4; ++i)
        if (!cli::ParseDouble(args[size_t(i)], v[i]) || !std::isfinite(v[i])) return cli::Fail(cli::Msg(cli::IDS_NOT_A_NUMBER, {args[size_t(i)]}));
    // Steps in pairs: v[0] and v[2] are longitudes, v[1] and v[3] latitudes. Longitudes may be
    // written from -180 to 180 or from 0 to 360.
    for (int i = 0; i < 4; i += 2) {
        if (v[i] < -180.0 || v[i] > 360.0) return cli::Fail(cli::Msg(cli::IDS_LONGITUDE_OUT_OF_RANGE, {args[size_t(i)]}));
        if (std::fabs(v[i + 1]) > 90.0) return cli::Fail(cli::Msg(cli::IDS_LATITUDE_OUT_OF_RANGE, {args[size_t(i + 1)]}));
    }
    const CLocationOnEarth a(v[0], v[1], 0), b(v[2], v[3], 0);
    double km = 0, azimuth = 0;
    CAstro::CalculateGreatCircleDistance(&a, &b, &km, &azimuth, nullptr, nullptr);
    // The azimuth arrives in radians and the factor is 180/pi, so 1.5707963 becomes 90 before it
    // is normalized.
    std::printf("%.3f km %.3f deg\n", km, CAstro::NormalizeAngleAzimuth(azimuth * 57.29577951308232));
    return 0;
}

int RunRefraction(const Args& original)
{
    Args args = original;
    // The defaults are kept as text so that they go through the same parsing and range checks as
    // values given by the user.
    std::string method, altitudeText, temperatureText = "10", pressureText = "1013";
    const bool apparent = cli::TakeFlag(args, "--apparent");
    if (!cli::TakeOption(args, "--method", method) || !cli::TakeOption(args, "--altitude", altitudeText))
        return cli::Usage(kRefractionUsage);
    cli::TakeOption(args, "--temperature", temperatureText);
    cli::TakeOption(args, "--pressure", pressureText);
    if (!args.empty() || (method != "table" && method != "series")) return cli::Usage(kRefractionUsage);
    double altitude;
    long long temperature, pressure;
    if (!cli::ParseDouble(altitudeText, altitude) || !std::isfinite(altitude))
        return cli::Fail(cli::Msg(cli::IDS_BAD_ALTITUDE, {altitudeText}));
    if (!cli::ParseInt(temperatureText, temperature) || temperature < -100 || temperature > 100)
        return cli::Fail(cli::Msg(cli::IDS_BAD_TEMPERATURE, {temperatureText}));
    // The lower bound of 0 matters for the cast to unsigned below, where a negative pressure would
    // become a huge one.
    if (!cli::ParseInt(pressureText, pressure) || pressure < 0 || pressure > 2000)
        return cli::Fail(cli::Msg(cli::IDS_BAD_PRESSURE, {pressureText}));
    const CRefraction r;
    const int mode = method == "series" ? CRefraction::ExtermelyPrecise : CRefraction::QueryTable;
    const double degrees = apparent ? r.CalculateApparent(mode, altitude, 0.0, int(temperature), unsigned(pressure))
                                    : r.Calculate(mode, altitude, 0.0, int(temperature), unsigned(pressure));
    // Both calculations answer in degrees; 0.5 prints as 30.0000.
    std::printf("%.4f arcmin\n", degrees * 60.0);
    return 0;
}

// Without --to-date an item is a time and comes out as a Julian day with six decimals, about a
// tenth of a second; with it, the item is a number and comes out as a time.
int RunJd(const Args& original)
{
    Args args = original;
    const bool toDate = cli::TakeFlag(args, "--to-date");
    return ForEachItem(args, [&](const std::string& item) {
        if (toDate) {
            double jd;
            // Far beyond any calendar the conversion can carry.
            if (!cli::ParseDouble(item, jd) || !std::isfinite(jd) || std::fabs(jd) > 1e9) {
                cli::Fail(cli::Msg(cli::IDS_BAD_JULIAN_DAY, {item}));
                return false;
            }
            CJulianDay day;
            // The day number is put straight into the object, and ToUTC then works out the
            // calendar fields from it.
            day.m_dDay = jd;
            CTimeEx t;
            day.ToUTC(&t);
            std::printf("%s\n", FormatTime(t).c_str());
        } else {
            CTimeEx t;
            if (!ParseTime(item, t)) {
                cli::Fail(cli::Msg(cli::IDS_BAD_TIME, {item}));
                return false;
            }
            std::printf("%.6f\n", CJulianDay(1, &t).GetJD());
        }
        return true;
    });
}

} // namespace

MV_CLI_COMMAND("dst", kDstUsage, RunDst);
MV_CLI_COMMAND("distance", kDistanceUsage, RunDistance);
MV_CLI_COMMAND("refraction", kRefractionUsage, RunRefraction);
MV_CLI_COMMAND("jd", kJdUsage, RunJd);
