/*
 * Imports and exports Stellarium's tab-separated location lists, one site per line and without
 * folder lines. An import reads and checks the whole text into memory before it adds anything, so
 * a faulty line leaves the site file untouched; sites that name a country then go into a folder
 * for it. An export works the other way: WriteEntry remembers the folder path and writes the
 * innermost folder as the country. ApplyZone turns a zone name into an offset and a
 * daylight-saving code, and ZoneFor finds a zone name for such a pair.
 */
#include "components/converters/ConvartStellariumFile.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/ImportBatch.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/CodePage.h"
#include "platform/TimeZone.h"
#include "sitefile/LocationFile.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace {

// The zones are tried from left to right and the first whose standard offset fits is taken, so
// their order is a preference.
struct CodeZones {
    int code;
    const char* zones; // comma-separated
};
constexpr CodeZones kCodeZones[] = {
#include "StellariumZones.inc"
};

// Zones of a fixed offset that is not a whole number of hours (Etc/GMT
// covers those), checked against the system's zone data before use.
constexpr std::pair<int, const char*> kFractionalZones[] = {
    {-570, "Pacific/Marquesas"}, {210, "Asia/Tehran"},  {270, "Asia/Kabul"},     {330, "Asia/Kolkata"},
    {345, "Asia/Kathmandu"},     {390, "Asia/Yangon"},  {525, "Australia/Eucla"}, {570, "Australia/Darwin"},
};

constexpr int kFields = 12;
// The values index the split columns of a line, so their order is that of the file and of the line
// WriteEntry builds.
enum Field { kName, kRegion, kCountry, kRole, kPopulation, kLatitude, kLongitude, kAltitude, kLightPollution,
             kTimeZone, kPlanet, kLandscape };

// Bit 0x20 is all that separates 'E' (0x45) from 'e' (0x65). It also pairs some other characters,
// such as '@' and '`', so one side should be a word of plain letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

bool HasControlByte(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// A zone name as the zone data spells them; never a path of its own.
bool IsZoneName(std::string_view zone)
{
    if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string_view::npos) return false;
    for (char c : zone)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
              c == '-' || c == '+'))
            return false;
    return true;
}

// The standard offset of a zone in seconds east, and whether it keeps
// daylight-saving time; false for an unknown zone.
bool ZoneOffset(const std::string& zone, std::string* posix, long* east, bool* daylight)
{
    *posix = platform::PosixRuleForZone(zone);
    if (posix->empty()) return false;
    // A POSIX rule counts its offset westward: "JST-9" has -32400 seconds, which the sign change
    // below turns into 32400 seconds east.
    const auto rule = platform::ParsePosixRule(*posix);
    if (!rule) return false;
    *east = -rule->standardOffset;
    *daylight = rule->hasDaylight;
    return true;
}

// Finds the code of a rule, which is its index in the table. Codes 0 to 2 are not searched, as
// they have fixed meanings here: no daylight-saving time, the computer's clock, and
// daylight-saving time all year. An entry without an offset of its own fits any offset; the first
// match wins, and -1 means none.
int MatchCode(const std::vector<CDaylightSavingTimeData>& table, const CDaylightSavingTimeData& rule)
{
    if (rule.m_iDstBias == 0) return 0;
    for (size_t code = 3; code < table.size(); ++code) {
        const CDaylightSavingTimeData& e = table[code];
        const bool offsetFits = e.m_iTimeDifference == CDaylightSavingTimeData::m_ciNotGiven ||
                                e.m_iTimeDifference == rule.m_iTimeDifference;
        if (offsetFits && dstrule::SameRule(e, rule)) return int(code);
    }
    return -1;
}

void SetOffset(CLocationData& d, long east)
{
    // Seconds short of a full minute are dropped. An offset of -12600 gives 210 minutes, stored as
    // minus 3 hours 30 minutes.
    const long minutes = std::labs(east) / 60;
    d.m_iTimeDifferencePlus = east >= 0 ? 1 : 0;
    d.m_iTimeDifferenceH = int(minutes / 60);
    d.m_iTimeDifferenceM = int(minutes % 60);
    // Zero has a single form: an offset of less than a minute counts as plus, even when it lies
    // west.
    if (minutes == 0) d.m_iTimeDifferencePlus = 1;
}

std::string Degrees(int positive, unsigned d, unsigned m, unsigned s, char plus, char minus)
{
    // Four decimals (0.18" at most off) still give the whole seconds back.
    const long long total = d * 3600LL + m * 60LL + s;
    // Rounds to the nearest ten-thousandth of a degree in whole numbers; adding 3600 before
    // dividing by 7200 rounds a half up. 35 degrees 39 minutes 29 seconds are 128369 seconds,
    // which give 356581 and so "35.6581".
    const long long tenThousandths = (total * 10000 * 2 + 3600) / 7200;
    std::string out = std::to_string(tenThousandths / 10000);
    out.push_back('.');
    convart::AppendZeroFilled(out, tenThousandths % 10000, 4);
    // Zero degrees take the plus letter whatever the flag says.
    out.push_back(positive || total == 0 ? plus : minus);
    return out;
}

} // namespace

const std::vector<CDaylightSavingTimeData>& CConvartStellariumFile::Rules()
{
    if (!m_bRules) {
        // Set before the reading, so a rules file that cannot be read is tried once and not again
        // for each site.
        m_bRules = true;
        m_Rules = CTimeEx::GetDaylightSavingTimeDataList();
        if (m_Rules.empty()) {
            std::string bytes;
            // Both calls return a text that is empty on success, so records are taken only from a
            // file that was read and passed the check.
            if (dstrecord::ReadRulesFile(dstrecord::ShippedRulesFile(), bytes).empty() &&
                dstrecord::CheckRecords(bytes).empty()) {
                const size_t count = dstrecord::CountRecords(bytes);
                // A record's place in the list is its code, so the records go in one after another
                // and none may be left out.
                for (size_t i = 0; i < count; ++i) m_Rules.push_back(dstrecord::Decode(bytes.data() + i * dstrecord::kSize));
            }
        }
    }
    return m_Rules;
}

// Returns false for a zone that is unknown or too far from Greenwich. A known zone whose
// daylight-saving rule matches no code still succeeds: noRule is set, and the site keeps the
// zone's standard offset with code 0. The position in d must already be filled in, because solar
// time is worked out from the longitude.
bool CConvartStellariumFile::ApplyZone(std::string_view zone, CLocationData& d, bool* noRule)
{
    *noRule = false;
    d.m_iDstCode = 0;
    std::string posix;
    long east = 0;
    bool daylight = false;
    // Stellarium's local mean and true solar time: the offset of the longitude.
    if (zone == "LMST" || zone == "LTST") {
        const CLocationOnEarth& p = d.m_Position;
        // The sun takes 240 seconds for a degree, 4 for a minute of arc and one for 15 seconds of
        // arc. 139 degrees 44 minutes 28 seconds give 33537 seconds, cut to 33480, which is 9
        // hours 18 minutes.
        const long seconds = long(p.m_uiLongitudeD) * 240 + long(p.m_uiLongitudeM) * 4 + long(p.m_uiLongitudeS) / 15;
        SetOffset(d, (p.m_iLongitudeE ? seconds : -seconds) / 60 * 60);
        return true;
    }
    // No zone: the site follows the computer's clock.
    if (zone.empty() || zone == "system_default") {
        d.m_iDstCode = 1;
        // An empty name asks for the computer's own zone. If that cannot be read, the code still
        // says to follow the clock and the offset stays as it was.
        if (ZoneOffset("", &posix, &east, &daylight)) SetOffset(d, east);
        return true;
    }
    if (!IsZoneName(zone) || !ZoneOffset(std::string(zone), &posix, &east, &daylight)) return false;
    // The offset is kept as hours and minutes, so the limit is kMaxHours and 59 minutes.
    if (std::labs(east) > convart::kMaxHours * 3600L + 59 * 60L) return false;
    SetOffset(d, east);
    if (daylight) {
        // The code that stands for the zone in the rules file's zones file,
        // or whose record says the zone's clock; else the zone's yearly rule.
        int code = -1;
        zoneinfo::Zone z;
        if (zoneinfo::LoadZone(zoneinfo::Folder(), std::string(zone), z)) {
            // The zones file is read once and the list kept for the whole process, so the rules
            // file in use at that first time decides which one it is.
            static dstzones::ZoneList list;
            static bool listRead = false;
            if (!listRead) {
                listRead = true;
                const CDaylightSavingTime* table = CTimeEx::m_cpDST;
                const std::string rules =
                    table && !table->m_strFileName.empty() ? table->m_strFileName : dstrecord::ShippedRulesFile();
                dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list);
            }
            const dstzones::ZoneCode zc = dstzones::CodeForZone(std::string(zone), z, Rules(), list,
                                                                dstzones::YearsWindow(dstzones::CurrentYear(), 2));
            // Europe/Dublin's rule names its summer time standard: the
            // zone's own reading gives the winter clock as the offset.
            if (zc.code >= 0) {
                code = zc.code;
                SetOffset(d, zc.timeDifference);
            }
        }
        CDaylightSavingTimeData rule;
        // Second choice, when the zone's own data gave no code: its POSIX rule is turned into a
        // record and looked up by its content.
        if (code < 0) code = dstrule::FromPosix(posix, rule) ? MatchCode(Rules(), rule) : -1;
        if (code < 0) *noRule = true;
        else d.m_iDstCode = code;
    }
    return true;
}

// Returns an empty string when no zone fits, and WriteEntry then refuses the site. The lists are
// tried in turn: the zones named for the code, the whole-hour Etc/GMT zones, then zones with a
// fractional offset.
std::string CConvartStellariumFile::ZoneFor(const CLocationData& d)
{
    long east = (d.m_iTimeDifferenceH * 60L + d.m_iTimeDifferenceM) * 60L;
    if (!d.m_iTimeDifferencePlus) east = -east;
    int code = d.m_iDstCode;
    // Always daylight-saving time: the clock is an hour ahead all year.
    if (code == 2) east += 3600;
    // Without a rule of its own the site is looked up by its offset alone. This covers code 1 too,
    // and code 2 after its extra hour.
    if (code < 3) code = 0;
    // Code and offset share one number: code 3 at nine hours east gives 332400.
    const long long key = code * 100000LL + east;
    if (auto it = m_Zones.find(key); it != m_Zones.end()) return it->second;

    std::string found;
    std::string posix;
    long offset = 0;
    bool daylight = false;
    for (const CodeZones& c : kCodeZones) {
        if (c.code != code || !found.empty()) continue;
        std::string_view zones = c.zones;
        while (!zones.empty() && found.empty()) {
            const size_t comma = zones.find(',');
            const std::string zone(zones.substr(0, comma));
            zones = comma == std::string_view::npos ? std::string_view() : zones.substr(comma + 1);
            // A listed name counts only if the system knows it and its standard offset equals the
            // wanted one.
            if (ZoneOffset(zone, &posix, &offset, &daylight) && offset == east) found = zone;
        }
    }
    // The Etc/GMT zones run from twelve hours west to fourteen hours east. A code whose listed
    // zones did not fit comes here too, so the line keeps at least its offset.
    if (found.empty() && east % 3600 == 0 && east >= -12 * 3600 && east <= 14 * 3600) {
        // Etc/GMT zones count hours west: Etc/GMT-9 is nine hours east.
        const long hours = east / 3600;
        found = hours == 0 ? "Etc/GMT" : std::string("Etc/GMT") + (hours > 0 ? "-" : "+") + std::to_string(std::labs(hours));
    }
    if (found.empty()) {
        // 330 minutes are 19800 seconds and give Asia/Kolkata. A zone that keeps daylight-saving
        // time in the system's data is passed over, as the clock would leave the offset in summer.
        for (const auto& [minutes, zone] : kFractionalZones)
            if (minutes * 60L == east && ZoneOffset(zone, &posix, &offset, &daylight) && offset == east && !daylight)
                found = zone;
    }
    // An empty answer is kept as well, so a pair without a zone is not searched for again.
    m_Zones.emplace(key, found);
    return found;
}

int CConvartStellariumFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    std::string text;
    if (!ReadWhole(text)) {
        Finish(1);
        return kFailed;
    }
    struct Site {
        std::string country; // Shift-JIS
        CLocationData data{CLocationFile::GetNoteSize()};
    };
    // A deque: a site once read never moves (a vector would copy every site
    // read so far each time it grows).
    std::deque<Site> sites;
    long long otherPlanets = 0, withoutRule = 0, lineNumber = 0;
    ImportError error;
    std::string sjis;
    size_t at = 0;
    while (at < text.size() && !error.set) {
        const size_t end = text.find('\n', at);
        std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
        // A last line without a line end is read like the others, and the position then stands at
        // the end and stops the loop.
        at = end == std::string::npos ? text.size() : end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and comments are passed over only after they were counted, so the number in
        // an error message is that of the line in the file.
        if (TrimLeft(line).empty() || TrimLeft(line).front() == '#') continue;

        std::vector<std::string_view> f;
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            // The last column takes the rest of the line. A tab at the very end adds an empty
            // column, so "a", tab, "b", tab makes three.
            f.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        // Kept as read, before any conversion, so that a fault can name the entry even when the
        // name itself is at fault.
        const std::string name1(f[0]);
        auto fault = [&](unsigned field, std::string_view found) {
            error.Set(false, lineNumber, platform::Utf8ToCp932Lossy(name1), field, platform::Utf8ToCp932Lossy(found));
        };
        // Ten to twelve columns are accepted: the planet and the landscape may be missing, the
        // time zone may not.
        if (f.size() < size_t(kTimeZone) + 1 || f.size() > size_t(kFields)) {
            fault(IDS_FIELD_CSV_SYNTAX, line);
            break;
        }
        // A line without a planet, or with an empty one, counts as a site on Earth.
        if (f.size() > size_t(kPlanet) && !Trim(f[kPlanet]).empty() && !EqualsIgnoringCase(Trim(f[kPlanet]), "Earth")) {
            ++otherPlanets;
            continue;
        }
        // The site enters the list before its values are checked. A fault leaves it half filled,
        // but the function then returns without adding anything from the list.
        Site& s = sites.emplace_back();
        CLocationData& d = s.data;
        ResetEntry(d, 0);
        auto name = [&](std::string_view utf8, std::string& out, unsigned field) {
            utf8 = Trim(utf8);
            // The length is judged after the conversion, because the site file holds the Shift-JIS
            // bytes and not the UTF-8 ones.
            if (HasControlByte(utf8) || !ToCp932Text(utf8, sjis) || !NameFits(sjis)) {
                fault(field, utf8);
                return false;
            }
            out = sjis;
            return true;
        };
        if (!name(f[kName], d.m_strName1, IDS_FIELD_NAME1) || !name(f[kRegion], d.m_strName2, IDS_FIELD_NAME2) ||
            !name(f[kCountry], s.country, IDS_FIELD_COUNTRY))
            break;
        CLocationOnEarth& p = d.m_Position;
        if (!ParseAngle(f[kLatitude], 90, 'N', 'S', &p.m_iLatitudeN, &p.m_uiLatitudeD, &p.m_uiLatitudeM,
                        &p.m_uiLatitudeS)) {
            fault(IDS_FIELD_LATITUDE, f[kLatitude]);
            break;
        }
        if (!ParseAngle(f[kLongitude], 180, 'E', 'W', &p.m_iLongitudeE, &p.m_uiLongitudeD, &p.m_uiLongitudeM,
                        &p.m_uiLongitudeS)) {
            fault(IDS_FIELD_LONGITUDE, f[kLongitude]);
            break;
        }
        if (std::string_view v = Trim(f[kAltitude]); !v.empty()) {
            double metres = 0;
            // The range is one metre wider on both sides because the value is rounded only
            // afterwards; CheckSiteValues below then sees the rounded height.
            if (!ParseStrictDecimal(v, &metres) || metres < kMinElevation - 1 || metres > kMaxElevation + 1) {
                fault(IDS_FIELD_ELEVATION, v);
                break;
            }
            p.m_iLandHeight = int(std::lround(metres));
        }
        bool noRule = false;
        if (!ApplyZone(Trim(f[kTimeZone]), d, &noRule)) {
            fault(IDS_FIELD_TIME_ZONE, f[kTimeZone]);
            break;
        }
        if (noRule) ++withoutRule;
        // The result is the string number of the field at fault, or 0 when the values can be
        // taken.
        if (unsigned field = CheckSiteValues(d)) {
            fault(field, line);
            break;
        }
    }
    if (error.set) {
        ReportImportError(error, GetFileName());
        Finish(1);
        return kFailed;
    }
    // A file that holds only sites on other planets is a good list: it adds nothing and ends with
    // the note on skipped sites.
    if (sites.empty() && otherPlanets == 0) {
        ShowMessage(FormatModuleString(IDS_IMPORT_NOTHING, {GetFileName()}));
        Finish(1);
        return kFailed;
    }

    int result = kDone;
    // Maps a country to the folder made for it in this run. A folder of the same name that the
    // site file already had is not looked for.
    std::unordered_map<std::string, int> countries;
    FolderEnds ends(file);
    auto add = [&](int parent, CLocationData& data, int* added) { return ends.Add(parent, data, added); };
    CLocationData folder(CLocationFile::GetNoteSize());
    long long done = 0;
    for (Site& s : sites) {
        int parent = int(record);
        if (!s.country.empty()) {
            auto it = countries.find(s.country);
            if (it == countries.end()) {
                ResetEntry(folder, 1);
                folder.m_strName1 = s.country;
                int added = -1;
                if (!add(parent, folder, &added)) {
                    result = kFailed;
                    break;
                }
                it = countries.emplace(s.country, added).first;
            }
            parent = it->second;
        }
        int added = -1;
        if (!add(parent, s.data, &added)) {
            // What was added before a failure or a cancel is not taken back here.
            result = kFailed;
            break;
        }
        if (!notify->Progress(int(++done * 100 / static_cast<long long>(sites.size())), s.data.m_strName1)) {
            result = kCancelled;
            break;
        }
    }
    Finish(1);
    // The notes appear only after a complete import, and as information, not as errors.
    if (result == kDone && otherPlanets)
        ShowMessage(FormatModuleString(IDS_STELLARIUM_SKIPPED, {GetFileName(), std::to_string(otherPlanets)}), false);
    if (result == kDone && withoutRule)
        ShowMessage(FormatModuleString(IDS_STELLARIUM_NO_RULE, {GetFileName(), std::to_string(withoutRule)}), false);
    return result;
}

bool CConvartStellariumFile::WriteEntry(const CLocationData& data, int level)
{
    if (level < 0) level = 0;
    // The path keeps the folders above this entry. After A, B and C, an entry at level 1 leaves
    // only A, and a folder there becomes the second name.
    if (m_Path.size() > size_t(level)) m_Path.resize(size_t(level));
    if (data.IsFolder()) {
        // A folder writes no line of its own; its name goes out with the sites directly in it, so
        // an empty folder leaves no trace.
        m_Path.push_back(data.m_strName1);
        return true;
    }
    std::string name1, name2, country;
    // Values that fail the check leave the zone empty, so the test below refuses the site without
    // a search for a zone.
    const std::string zone = convart::CheckSiteValues(data) ? std::string() : ZoneFor(data);
    // Tabs and line breaks would split the line; a site without a zone of its offset cannot be written.
    auto text = [](const std::string& sjis, std::string& utf8) {
        return convart::ToUtf8(sjis, utf8) && utf8.find_first_of("\t\r\n") == std::string::npos;
    };
    if (zone.empty() || !text(data.m_strName1, name1) || !text(data.m_strName2, name2) ||
        !text(m_Path.empty() ? std::string() : m_Path.back(), country)) {
        m_strRefused = data.m_strName1;
        return false;
    }
    const CLocationOnEarth& p = data.m_Position;
    std::string& line = m_strLine;
    line = name1 + '\t' + name2 + '\t' + country + "\tX\t0\t";
    line += Degrees(p.m_iLatitudeN, p.m_uiLatitudeD, p.m_uiLatitudeM, p.m_uiLatitudeS, 'N', 'S');
    line.push_back('\t');
    line += Degrees(p.m_iLongitudeE, p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS, 'E', 'W');
    // With the landscape left empty, the line has the twelve columns that the import expects.
    line += '\t' + std::to_string(p.m_iLandHeight) + "\t-1\t" + zone + "\tEarth\t\n";
    return File().Write(line);
}

// There are no folders to close, so the existing lines need no scan as in the outline formats; the
// writing only has to start on a new line.
int CConvartStellariumFile::ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    CBufferedFile& out = File();
    // Lines are added after the existing ones.
    if (!out.ContinueAfterLastLine("\n")) {
        Finish(0);
        return kFailed;
    }
    // The run hands its entries back to WriteEntry of this object, which leaves the name of a
    // refused one in m_strRefused.
    return RunExport(file, record, notify, *this, m_strRefused);
}
