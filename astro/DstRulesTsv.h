// The rules table source data/dst-rules.tsv: one line per rule code, in code
// order, tab-separated:
//   code, full name, short name (UTF-8), time difference (+HH:MM or -),
//   bias in minutes (or -), start of daylight-saving time, start of standard
//   time (both on the local standard clock, see dstrule::FormatDate), and the
//   IANA zones whose current rule it is (comma-separated, may be empty).
// Lines starting with '#' are comments. Header-only so the command-line tool
// and the tests read it the same way as the builder.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "astro/DstRuleForm.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace dsttsv {

struct Row {
    int code = 0;
    std::string fullName;  // UTF-8
    std::string shortName; // UTF-8
    int timeDifference = CDaylightSavingTimeData::m_ciNotGiven;
    int bias = CDaylightSavingTimeData::m_ciNotGiven; // seconds
    SYSTEMTIME dstStart;
    SYSTEMTIME stdStart;
    std::vector<std::string> zones;
};

inline std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// false with a message naming the line when the table is malformed or its
// codes are not 0, 1, 2, ... in order.
inline bool Read(std::istream& in, std::vector<Row>& rows, std::string& error)
{
    rows.clear();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '\t');
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (f.size() != 8) return fail("expected 8 tab-separated fields");
        Row r;
        char* end = nullptr;
        r.code = int(std::strtol(f[0].c_str(), &end, 10));
        if (f[0].empty() || *end || r.code != int(rows.size())) return fail("codes must run 0, 1, 2, ... in order");
        r.fullName = f[1];
        r.shortName = f[2];
        if (r.fullName.empty()) return fail("empty full name");
        if (f[3] != "-" && !dstrule::ParseOffset(f[3], r.timeDifference)) return fail("bad time difference");
        if (f[4] != "-") {
            const long minutes = std::strtol(f[4].c_str(), &end, 10);
            if (f[4].empty() || *end || minutes < -1440 || minutes > 1440) return fail("bad bias");
            r.bias = int(minutes * 60);
        }
        if (!dstrule::ParseDate(f[5], r.dstStart)) return fail("bad start of daylight-saving time");
        if (!dstrule::ParseDate(f[6], r.stdStart)) return fail("bad start of standard time");
        if (!f[7].empty()) r.zones = Split(f[7], ',');
        rows.push_back(std::move(r));
    }
    if (rows.size() < 3) {
        error = "the table needs at least codes 0, 1 and 2";
        return false;
    }
    return true;
}

inline void Write(std::ostream& out, const std::vector<Row>& rows)
{
    out << "# Daylight-saving rules of DstData.dst, one line per rule code. Codes never change once\n"
           "# published; new rules are appended. Both dates are on the local standard clock:\n"
           "# Mmonth.week.weekday/hh:mm (week 5 = last, weekday 0 = Sunday), YYYY-MM-DDThh:mm, or -.\n"
           "# code\tfull name\tshort name\ttime difference\tbias (min)\tdaylight-saving starts\t"
           "standard time starts\tIANA zones\n";
    for (const Row& r : rows) {
        std::string zones;
        for (const auto& z : r.zones) zones += (zones.empty() ? "" : ",") + z;
        out << r.code << '\t' << r.fullName << '\t' << r.shortName << '\t'
            << (r.timeDifference == CDaylightSavingTimeData::m_ciNotGiven ? "-" : dstrule::FormatOffset(r.timeDifference))
            << '\t' << (r.bias == CDaylightSavingTimeData::m_ciNotGiven ? "-" : std::to_string(r.bias / 60)) << '\t'
            << dstrule::FormatDate(r.dstStart) << '\t' << dstrule::FormatDate(r.stdStart) << '\t' << zones << '\n';
    }
}

// The rule of a row; names stay UTF-8.
inline CDaylightSavingTimeData ToRule(const Row& r)
{
    CDaylightSavingTimeData d;
    d.m_strFullName = r.fullName;
    d.m_strShortName = r.shortName;
    d.m_iTimeDifference = r.timeDifference;
    d.m_iDstBias = r.bias;
    d.m_systemtimeDst = r.dstStart;
    d.m_systemtimeStd = r.stdStart;
    return d;
}

} // namespace dsttsv
