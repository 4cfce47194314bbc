// Astronomy and time commands: daylight-saving rules and conversions,
// great-circle distance, refraction and Julian days. Times are
// YYYY-MM-DDTHH:MM:SS with the year in astronomical numbering (0, -1000, ...).
#include "tools/cli/Cli.h"

#include "astro/Astro.h"
#include "astro/DaylightSavingTime.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/JulianDay.h"
#include "astro/LocationOnEarth.h"
#include "astro/Refraction.h"
#include "astro/TimeEx.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/TimeZone.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

using cli::Args;

const char* const kDstUsage =
    "dst list [--rules FILE] | dst zone NAME [--rules FILE] | "
    "dst utc-to-local|local-to-utc --code N --offset +HH:MM [--rules FILE] [--first|--second] [TIME...]";
const char* const kDistanceUsage = "distance LON1 LAT1 LON2 LAT2";
const char* const kRefractionUsage =
    "refraction --method table|series --altitude H [--temperature C] [--pressure HPA] [--apparent]";
const char* const kJdUsage = "jd [TIME...] | jd --to-date [JD...]";

// The rules table asks about readings the change of clocks skips or repeats
// only when it is given message numbers; the texts are this tool's own.
constexpr unsigned kGapMessage = 0xFF01;
constexpr unsigned kOverlapMessage = 0xFF02;

bool ParseTime(const std::string& text, CTimeEx& t)
{
    int y, mo, d, h, mi, s, n = 0;
    if (std::sscanf(text.c_str(), "%d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 ||
        size_t(n) != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59 || std::abs(y) > 1000000)
        return false;
    t = CTimeEx(y, mo, d, h, mi, s, CTimeEx::UTC, 0, 0, 0.0);
    // A day beyond its month comes back as another date.
    CTimeEx check = t;
    CJulianDay(1, &t).ToUTC(&check);
    return check.IsEqualDateTime(t);
}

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
    bool ok = true;
    auto run = [&](const std::string& item) {
        if (!one(item)) ok = false;
    };
    if (!items.empty()) {
        for (const auto& item : items) run(item);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) run(line);
        }
    }
    return ok ? 0 : 2;
}

std::string ZoneInfoFolder()
{
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// The current rule of an IANA zone; false when the zone is unknown.
bool ZoneRule(const std::string& zone, CDaylightSavingTimeData& rule, std::string& error)
{
    if (zone.empty() || zone[0] == '/' || zone.find("..") != std::string::npos) {
        error = "not a zone name: " + zone;
        return false;
    }
    std::ifstream in(ZoneInfoFolder() + "/" + zone, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string posix = in ? platform::PosixRuleFromTzif(bytes.str()) : std::string();
    if (posix.empty()) {
        error = "unknown zone: " + zone;
        return false;
    }
    if (!dstrule::FromPosix(posix, rule, &error)) {
        error = zone + " (" + posix + "): " + error;
        return false;
    }
    return true;
}

// The code of the table whose rule is the given one: 0 for no daylight-saving
// time, -1 when no rule of the table matches.
int MatchCode(const std::vector<CDaylightSavingTimeData>& table, const CDaylightSavingTimeData& rule)
{
    if (rule.m_iDstBias == 0) return 0;
    for (size_t code = 3; code < table.size(); ++code) {
        const CDaylightSavingTimeData& e = table[code];
        const bool offsetFits =
            e.m_iTimeDifference == CDaylightSavingTimeData::m_ciNotGiven || e.m_iTimeDifference == rule.m_iTimeDifference;
        if (offsetFits && dstrule::SameRule(e, rule)) return int(code);
    }
    return -1;
}

class RulesTable {
public:
    ~RulesTable() { CTimeEx::Destroy(); }
    bool Load(Args& args)
    {
        std::string file;
        if (!cli::TakeOption(args, "--rules", file)) file = dstrecord::ShippedRulesFile();
        std::string bytes;
        std::string why = dstrecord::ReadRulesFile(file, bytes);
        if (why.empty()) why = dstrecord::CheckRecords(bytes);
        if (!why.empty()) {
            cli::Fail(file + ": cannot be read as a rules file (" + why + ")");
            return false;
        }
        if (!CTimeEx::Create(file, kGapMessage, kOverlapMessage, 0, 0, 0)) {
            cli::Fail("cannot read the rules file " + file);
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
    std::string reading;

    platform::Answer Message(const std::string&, platform::Icon, platform::Buttons buttons, const std::string&) override
    {
        if (buttons == platform::Buttons::YesNo) {
            std::fprintf(stderr, "marivane-cli: %s occurs twice as clocks go back; taken as the %s\n", reading.c_str(),
                         first_ ? "first (daylight-saving time)" : "second (standard time)");
            return first_ ? platform::Answer::Yes : platform::Answer::No;
        }
        std::fprintf(stderr, "marivane-cli: %s is skipped as clocks go forward; read on the standard clock\n",
                     reading.c_str());
        return platform::Answer::Ok;
    }
    bool SavePath(const platform::FileDialogRequest&, std::string&) override { return false; }
    bool OpenPath(const platform::FileDialogRequest&, std::string&) override { return false; }

private:
    bool first_;
};

int DstList(Args& args)
{
    RulesTable table;
    if (!table.Load(args)) return 2;
    if (!args.empty()) return cli::Usage(kDstUsage);
    const auto& rules = table.Rules();
    std::vector<std::string> zones(rules.size());
    std::ifstream tab(ZoneInfoFolder() + "/zone1970.tab");
    std::string line;
    while (std::getline(tab, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, coordinates, zone;
        std::getline(fields, code, '\t');
        std::getline(fields, coordinates, '\t');
        std::getline(fields, zone, '\t');
        CDaylightSavingTimeData rule;
        std::string error;
        if (!ZoneRule(zone, rule, error)) continue;
        const int match = MatchCode(rules, rule);
        if (match >= 3) zones[size_t(match)] += (zones[size_t(match)].empty() ? "" : ",") + zone;
    }
    for (size_t code = 0; code < rules.size(); ++code)
        std::printf("%zu\t%s\t%s\t%s\n", code, platform::Cp932ToUtf8Lossy(rules[code].m_strShortName).c_str(),
                    platform::Cp932ToUtf8Lossy(rules[code].m_strFullName).c_str(), zones[code].c_str());
    return 0;
}

int DstZone(Args& args)
{
    RulesTable table;
    if (!table.Load(args)) return 2;
    if (args.size() != 1) return cli::Usage(kDstUsage);
    CDaylightSavingTimeData rule;
    std::string error;
    if (!ZoneRule(args[0], rule, error)) {
        const bool unknown = error.rfind("unknown zone", 0) == 0 || error.rfind("not a zone", 0) == 0;
        if (unknown) return cli::Fail(error);
        std::fprintf(stderr, "marivane-cli: %s\n", error.c_str());
        return 1;
    }
    const int code = MatchCode(table.Rules(), rule);
    if (code < 0) {
        std::fprintf(stderr, "marivane-cli: no rule of the file is the current rule of %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%d %s\n", code, dstrule::FormatOffset(rule.m_iTimeDifference).c_str());
    return 0;
}

int DstConvert(Args& args, bool toLocal)
{
    std::string codeText, offsetText;
    const bool second = cli::TakeFlag(args, "--second");
    const bool first = cli::TakeFlag(args, "--first");
    if (first && second) return cli::Usage(kDstUsage);
    RulesTable table;
    if (!table.Load(args)) return 2;
    long long code = 0;
    int offset = 0;
    if (!cli::TakeOption(args, "--code", codeText) || !cli::TakeOption(args, "--offset", offsetText))
        return cli::Usage(kDstUsage);
    if (!cli::ParseInt(codeText, code) || code < 0 || size_t(code) >= table.Rules().size())
        return cli::Fail("no rule code " + codeText + " in the rules file");
    if (!dstrule::ParseOffset(offsetText, offset)) return cli::Fail("bad offset " + offsetText + " (+HH:MM)");

    ReadingPrompt prompt(!second);
    platform::ScopedPrompt use(prompt);
    return ForEachItem(args, [&](const std::string& item) {
        CTimeEx t;
        if (!ParseTime(item, t)) {
            cli::Fail("bad time " + item + " (YYYY-MM-DDTHH:MM:SS)");
            return false;
        }
        int dst;
        if (toLocal) {
            t.FromUTC(CTimeEx::DST, offset, int(code), 0.0);
            dst = t.m_bDst;
        } else {
            t = CTimeEx(t.m_iYear, t.m_iMonth, t.m_iDay, t.m_iHour, t.m_iMinute, t.m_iSecond, CTimeEx::LST, offset,
                        int(code), 0.0);
            prompt.reading = item;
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
    args.erase(args.begin());
    if (sub == "list") return DstList(args);
    if (sub == "zone") return DstZone(args);
    if (sub == "utc-to-local") return DstConvert(args, true);
    if (sub == "local-to-utc") return DstConvert(args, false);
    return cli::Usage(kDstUsage);
}

int RunDistance(const Args& args)
{
    double v[4];
    if (args.size() != 4) return cli::Usage(kDistanceUsage);
    for (int i = 0; i < 4; ++i)
        if (!cli::ParseDouble(args[size_t(i)], v[i]) || !std::isfinite(v[i])) return cli::Fail("not a number: " + args[size_t(i)]);
    for (int i = 0; i < 4; i += 2) {
        if (v[i] < -180.0 || v[i] > 360.0) return cli::Fail("longitude out of range: " + args[size_t(i)]);
        if (std::fabs(v[i + 1]) > 90.0) return cli::Fail("latitude out of range: " + args[size_t(i + 1)]);
    }
    const CLocationOnEarth a(v[0], v[1], 0), b(v[2], v[3], 0);
    double km = 0, azimuth = 0;
    CAstro::CalculateGreatCircleDistance(&a, &b, &km, &azimuth, nullptr, nullptr);
    std::printf("%.3f km %.3f deg\n", km, CAstro::NormalizeAngleAzimuth(azimuth * 57.29577951308232));
    return 0;
}

int RunRefraction(const Args& original)
{
    Args args = original;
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
        return cli::Fail("bad altitude " + altitudeText);
    if (!cli::ParseInt(temperatureText, temperature) || temperature < -100 || temperature > 100)
        return cli::Fail("bad temperature " + temperatureText + " (whole degrees Celsius)");
    if (!cli::ParseInt(pressureText, pressure) || pressure < 0 || pressure > 2000)
        return cli::Fail("bad pressure " + pressureText + " (whole hectopascals)");
    const CRefraction r;
    const int mode = method == "series" ? CRefraction::ExtermelyPrecise : CRefraction::QueryTable;
    const double degrees = apparent ? r.CalculateApparent(mode, altitude, 0.0, int(temperature), unsigned(pressure))
                                    : r.Calculate(mode, altitude, 0.0, int(temperature), unsigned(pressure));
    std::printf("%.4f arcmin\n", degrees * 60.0);
    return 0;
}

int RunJd(const Args& original)
{
    Args args = original;
    const bool toDate = cli::TakeFlag(args, "--to-date");
    return ForEachItem(args, [&](const std::string& item) {
        if (toDate) {
            double jd;
            // Far beyond any calendar the conversion can carry.
            if (!cli::ParseDouble(item, jd) || !std::isfinite(jd) || std::fabs(jd) > 1e9) {
                cli::Fail("bad Julian day " + item);
                return false;
            }
            CJulianDay day;
            day.m_dDay = jd;
            CTimeEx t;
            day.ToUTC(&t);
            std::printf("%s\n", FormatTime(t).c_str());
        } else {
            CTimeEx t;
            if (!ParseTime(item, t)) {
                cli::Fail("bad time " + item + " (YYYY-MM-DDTHH:MM:SS)");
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
