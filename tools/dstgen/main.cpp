// dstgen: builds the daylight-saving rules table and the rules file.
//
//   dstgen table [--tzdir DIR] [--previous TSV]
//       prints a rules table (TSV) with every distinct current rule of the
//       zones of zone1970.tab. With --previous the codes of that table are
//       kept, its zone lists refreshed, and new rules appended.
//   dstgen build TSV OUT
//       writes the rules file OUT (200-byte records, Shift-JIS names) as the
//       table says.
//   dstgen zoneinfo TSV OUT [--tzdir DIR] [--year Y] [--years N] [--sources FILE]
//       writes the rules file OUT with the codes and names of the table and
//       records made from the zones of the zoneinfo folder for Y (the
//       current year) and the years after it (N in all, 2 by default), the
//       zones file beside it, and a section of the sources file.
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "platform/CodePage.h"
#include "platform/TimeZone.h"
#include "tools/args/ToolArgs.h"
#include "astro/DstRulesTsv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both names are UTF-8 literals; the table carries them as they are, and Build turns them into
// Shift-JIS.
struct Names {
    const char* full;
    const char* shortName;
};

// Japanese names of the rules, by a zone that follows the rule.
const std::map<std::string, Names>& RuleNames()
{
    // One zone per rule is enough as key, since Table tries each zone of a new row until one is
    // found here. A rule with no zone listed here keeps a zone identifier as its name.
    static const std::map<std::string, Names> names = {
        {"Pacific/Chatham", {"ニュージーランド チャタム諸島", "チャタム諸島"}},
        {"Pacific/Auckland", {"ニュージーランド", "ニュージーランド"}},
        {"Pacific/Norfolk", {"オーストラリア ノーフォーク島", "ノーフォーク島"}},
        {"Australia/Lord_Howe", {"オーストラリア ロードハウ島", "ロードハウ島"}},
        {"Australia/Sydney", {"オーストラリア東部 (シドニー、メルボルン、ホバート)", "豪州東部"}},
        {"Australia/Adelaide", {"オーストラリア中部 (アデレード)", "豪州中部"}},
        {"Asia/Jerusalem", {"イスラエル", "イスラエル"}},
        {"Asia/Gaza", {"パレスチナ (ガザ、ヘブロン)", "パレスチナ"}},
        {"Asia/Beirut", {"レバノン", "レバノン"}},
        {"Africa/Cairo", {"エジプト", "エジプト"}},
        {"Europe/Chisinau", {"モルドバ", "モルドバ"}},
        {"Europe/Helsinki", {"ヨーロッパ東部 (ヘルシンキ、アテネ、キーウ)", "欧州東部"}},
        {"Europe/Berlin", {"ヨーロッパ中部 (ベルリン、パリ、ローマ)", "欧州中部"}},
        {"Europe/London", {"ヨーロッパ西部 (ロンドン、ダブリン、リスボン)", "欧州西部"}},
        {"Antarctica/Troll", {"南極 トロール基地", "トロール基地"}},
        {"Atlantic/Azores", {"ポルトガル アゾレス諸島", "アゾレス諸島"}},
        {"America/Nuuk", {"グリーンランド (ヌーク)", "グリーンランド"}},
        {"America/Miquelon", {"サンピエール島・ミクロン島", "サンピエール"}},
        {"America/St_Johns", {"カナダ ニューファンドランド", "ニューファンドランド"}},
        {"America/Halifax", {"北米大西洋 (ハリファックス、バミューダ)", "北米大西洋"}},
        {"America/Santiago", {"チリ (サンティアゴ)", "チリ"}},
        {"America/New_York", {"北米東部 (ニューヨーク、トロント)", "北米東部"}},
        {"America/Havana", {"キューバ", "キューバ"}},
        {"America/Chicago", {"北米中部 (シカゴ、ウィニペグ)", "北米中部"}},
        {"Pacific/Easter", {"チリ イースター島", "イースター島"}},
        {"America/Denver", {"北米山岳部 (デンバー、エドモントン)", "北米山岳部"}},
        {"America/Los_Angeles", {"北米太平洋 (ロサンゼルス、バンクーバー)", "北米太平洋"}},
        {"America/Anchorage", {"米国 アラスカ", "アラスカ"}},
        {"America/Adak", {"米国 アリューシャン列島 (アダック)", "アリューシャン"}},
    };
    return names;
}

// A file that cannot be opened gives an empty string, not an error. Callers rely on that: Zones
// then finds no lines, and Table reports the zone as having no rule and goes on.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the exit status 2, so a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::cerr << "dstgen: " << message << "\n";
    return 2;
}

// The zones of zone1970.tab in file order.
std::vector<std::string> Zones(const std::string& tzdir)
{
    std::vector<std::string> zones;
    std::istringstream in(ReadFile(tzdir + "/zone1970.tab"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The columns are separated by tabs and the third one holds the zone identifier. Shorter
        // lines are passed over.
        const auto f = dsttsv::Split(line, '\t');
        if (f.size() >= 3) zones.push_back(f[2]);
    }
    return zones;
}

// Works in three steps: start from the earlier rows or the three fixed ones, sort every zone with
// daylight saving into a matching or new row, then order, number and name the new rows. The table
// goes to standard output and all remarks to standard error, so the output can be redirected into
// a file.
int Table(const std::string& tzdir, const std::string& previous)
{
    std::vector<dsttsv::Row> rows;
    if (!previous.empty()) {
        std::ifstream in(previous);
        std::string error;
        if (!in || !dsttsv::Read(in, rows, error)) return Fail(previous + ": " + (in ? error : "cannot be read"));
        // The lists are filled again from the current zone data below. Without this, zones that
        // have left a rule would stay listed and the others would appear twice.
        for (auto& r : rows) r.zones.clear();
    } else {
        // Codes 0 to 2 are fixed choices that belong to no zone. The search below starts after
        // them, so a zone never lands in their lists.
        dsttsv::Row none, computer, always;
        none.fullName = "サマータイムなし";
        none.shortName = "なし";
        computer.code = 1;
        computer.fullName = "コンピュータの設定に従う";
        computer.shortName = "PCの設定";
        always.code = 2;
        always.fullName = "常時サマータイム (+60分)";
        always.shortName = "常時";
        always.bias = 3600;
        rows = {none, computer, always};
    }
    // Rows below this index keep their code, name and place; those from it on are new in this run.
    // Without --previous it is 3.
    const size_t published = rows.size();

    const std::vector<std::string> zones = Zones(tzdir);
    if (zones.empty()) return Fail(tzdir + "/zone1970.tab lists no zones");
    for (const std::string& zone : zones) {
        const std::string posix = platform::PosixRuleFromTzif(ReadFile(tzdir + "/" + zone));
        CDaylightSavingTimeData rule;
        std::string error;
        if (posix.empty() || !dstrule::FromPosix(posix, rule, &error)) {
            std::cerr << "dstgen: " << zone << " (" << posix << ") skipped: " << (posix.empty() ? "no rule" : error)
                      << "\n";
            continue;
        }
        // Zones without daylight saving need no rule of their own and are listed in no row.
        if (rule.m_iDstBias == 0) continue;
        // The standard offset must agree as well as the rule: two zones that change their clocks
        // alike but lie an hour apart get separate codes.
        auto match = std::find_if(rows.begin() + 3, rows.end(), [&](const dsttsv::Row& r) {
            return r.timeDifference == rule.m_iTimeDifference && dstrule::SameRule(dsttsv::ToRule(r), rule);
        });
        if (match == rows.end()) {
            dsttsv::Row r;
            // A provisional number; the loop after the sort replaces it.
            r.code = int(rows.size());
            // The identifier of the first zone with this rule serves as name until RuleNames
            // offers a better one.
            r.fullName = r.shortName = zone;
            r.timeDifference = rule.m_iTimeDifference;
            r.bias = rule.m_iDstBias;
            r.dstStart = rule.m_systemtimeDst;
            r.stdStart = rule.m_systemtimeStd;
            rows.push_back(r);
            // push_back may move the rows in memory and leave match dangling, so it is set again
            // to the row just added.
            match = rows.end() - 1;
        }
        match->zones.push_back(zone);
    }

    // Rules new to this table: named, ordered east to west, then numbered.
    std::stable_sort(rows.begin() + long(published), rows.end(),
                     [](const dsttsv::Row& a, const dsttsv::Row& b) { return a.timeDifference > b.timeDifference; });
    // The code is the row's index after sorting. With three published rows and new rules at +3600
    // and -18000 seconds, the first gets code 3 and the second code 4.
    for (size_t i = published; i < rows.size(); ++i) {
        dsttsv::Row& r = rows[i];
        r.code = int(i);
        // Zones stand in the order of zone1970.tab, and the first one that has a name decides.
        for (const auto& zone : r.zones) {
            auto name = RuleNames().find(zone);
            if (name == RuleNames().end()) continue;
            r.fullName = name->second.full;
            r.shortName = name->second.shortName;
            break;
        }
    }
    // Such a row is reported but kept with an empty zone list, because removing it would shift the
    // codes after it.
    for (size_t i = 3; i < published; ++i)
        if (rows[i].zones.empty()) std::cerr << "dstgen: code " << i << " is no zone's current rule any more\n";
    dsttsv::Write(std::cout, rows);
    return 0;
}

// Converts and checks all rows in memory before it opens a file, so a bad name leaves OUT as it
// was.
int Build(const std::string& tsv, const std::string& out)
{
    std::ifstream in(tsv);
    if (!in) return Fail(tsv + " cannot be read");
    std::vector<dsttsv::Row> rows;
    std::string error;
    if (!dsttsv::Read(in, rows, error)) return Fail(tsv + ": " + error);
    std::string bytes;
    for (const auto& row : rows) {
        CDaylightSavingTimeData rule = dsttsv::ToRule(row);
        const std::string where = tsv + ": code " + std::to_string(row.code);
        if (!platform::Utf8ToCp932(row.fullName, rule.m_strFullName) ||
            !platform::Utf8ToCp932(row.shortName, rule.m_strShortName))
            return Fail(where + ": a name has characters outside Shift-JIS");
        // The size counts Shift-JIS bytes, not characters. A kanji or full-width kana takes two:
        // 39 of them make 78 bytes and pass, 40 make 80 and fail.
        if (rule.m_strFullName.size() >= dstrecord::kNameSize || rule.m_strShortName.size() >= dstrecord::kNameSize)
            return Fail(where + ": a name is longer than 79 bytes in Shift-JIS");
        // Records follow each other in row order without a header, so at 200 bytes each the row at
        // index 3 starts at byte 600.
        bytes += dstrecord::Encode(rule);
    }
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing before the rename brings a write error, such as a full disk, to light while the
        // old file is still in place. The block then closes the stream ahead of the rename.
        if (!file.flush()) return Fail(temporary + " cannot be written");
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0) return Fail(out + " cannot be written");
    return 0;
}

// Replaces the section of a sources file that starts with header (up to the
// next "## " line), or appends it.
bool ReplaceSection(const std::string& path, const std::string& header, const std::string& body)
{
    // Collects everything outside the section. A missing file simply leaves this empty, and the
    // result is then the new section alone.
    std::string kept, line;
    {
        std::ifstream in(path);
        bool skipping = false;
        while (std::getline(in, line)) {
            if (line == header) {
                skipping = true;
                continue;
            }
            // The header line itself was handled above, so this sees just the next section's
            // heading, which ends the skipping and is kept.
            if (skipping && line.rfind("## ", 0) == 0) skipping = false;
            if (!skipping) kept += line + "\n";
        }
    }
    while (kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\n\n") == 0) kept.pop_back();
    // The loop above leaves one line end at the close of the text; this adds the blank line before
    // the section. The section is written last, so sections that followed the old one now come
    // before it.
    if (!kept.empty()) kept += "\n";
    kept += header + "\n" + body;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << kept;
        if (!file.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Writes a temporary file beside the target and renames it over the target, as Build does, but
// leaves the error message to the caller.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Takes its options out of rest and treats whatever remains as an error. All records are built and
// encoded before the first file is written, so a failure up to there changes nothing on disk.
int FromZoneinfo(const std::string& tsv, const std::string& out, toolargs::Args& rest)
{
    std::string tzdir = zoneinfo::Folder(), yearText, yearsText = "2", sources;
    toolargs::TakeOption(rest, "--tzdir", tzdir);
    toolargs::TakeOption(rest, "--year", yearText);
    toolargs::TakeOption(rest, "--years", yearsText);
    toolargs::TakeOption(rest, "--sources", sources);
    if (!rest.empty()) return Fail("unknown arguments to dstgen zoneinfo");
    const int year = yearText.empty() ? dstzones::CurrentYear() : std::atoi(yearText.c_str());
    const int years = std::atoi(yearsText.c_str());
    // atoi gives 0 for text that is no number, and the lower bounds turn that away too. The last
    // year covered can be 9049 at most, from 9000 and 50 years.
    if (year < 1900 || year > 9000 || years < 1 || years > 50) return Fail("bad --year or --years");

    std::ifstream in(tsv);
    if (!in) return Fail(tsv + " cannot be read");
    std::vector<dsttsv::Row> registry;
    std::string error;
    if (!dsttsv::Read(in, registry, error)) return Fail(tsv + ": " + error);
    const dstzones::Window window = dstzones::YearsWindow(year, years);
    dstzones::BuildResult result;
    if (!dstzones::Build(registry, tzdir, window, result, error)) return Fail(error);
    std::string bytes;
    if (!dstzones::EncodeRows(result.rows, bytes, error)) return Fail(error);
    // The zones file first: a reader that finds the new rules file finds its zones.
    if (!WriteWhole(dstzones::ZonesFileFor(out), dstzones::FormatZoneList(result, window)) || !WriteWhole(out, bytes))
        return Fail(out + " cannot be written");
    if (!sources.empty() &&
        !ReplaceSection(sources, "## Daylight-saving rules (DstData.dst)",
                        dstzones::FormatSources(result, window, tzdir)))
        return Fail(sources + " cannot be written");
    // Limits are remarks on a successful run: they go to standard error and the exit status stays
    // 0.
    for (const auto& l : result.limits) std::cerr << "dstgen: " << l << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Leaves out the program name, so args[0] is the subcommand.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const char* usage = "usage: dstgen table [--tzdir DIR] [--previous TSV] | dstgen build TSV OUT | "
                        "dstgen zoneinfo TSV OUT [--tzdir DIR] [--year Y] [--years N] [--sources FILE]";
    // build takes no options and so needs an exact count; zoneinfo needs its two paths first and
    // passes on what follows them.
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() >= 3 && args[0] == "zoneinfo") {
        toolargs::Args rest(args.begin() + 3, args.end());
        return FromZoneinfo(args[1], args[2], rest);
    }
    if (!args.empty() && args[0] == "table") {
        toolargs::Args rest(args.begin() + 1, args.end());
        const char* env = std::getenv("TZDIR");
        // An empty TZDIR counts as unset. A --tzdir option, taken next, overrides both the
        // variable and the default folder.
        std::string tzdir = env && *env ? env : "/usr/share/zoneinfo", previous;
        toolargs::TakeOption(rest, "--tzdir", tzdir);
        toolargs::TakeOption(rest, "--previous", previous);
        if (!rest.empty()) return Fail(usage);
        return Table(tzdir, previous);
    }
    return Fail(usage);
}
