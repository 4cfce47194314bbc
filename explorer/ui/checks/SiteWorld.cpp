#include "explorer/ui/checks/SiteWorld.h"

#include "astro/DaylightSavingTime.h"
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/DstRuleForm.h"
#include "astro/TimeEx.h"
#include "astro/ZoneInfo.h"
#include "astro/ZoneMap.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapDataFolder.h"
#include "explorer/resources/ResourceChecks.h"
#include "explorer/resources/StringTableChecks.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <algorithm>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

} // namespace

CSiteWorld::CSiteWorld() = default;
CSiteWorld::~CSiteWorld() = default;

CSiteWorld& CSiteWorld::Shared()
{
    static CSiteWorld world;
    return world;
}

void CSiteWorld::Reset()
{
    m_zones.reset();
    m_rules.clear();
    m_tiles.reset();
    m_zoneError.clear();
    m_tried = false;
}

bool CSiteWorld::OpenZones()
{
    if (m_zones) return true;
    if (m_tried) return false;
    m_tried = true;
    const std::string rules = CTimeEx::GetDefaultDstFileName();
    // The table the program converts with; a table of its own when none is
    // loaded (a tool window without the program's start).
    if (CTimeEx::GetDaylightSavingTime()) {
        m_rules = CTimeEx::GetDaylightSavingTimeDataList();
    } else {
        CDaylightSavingTime table;
        if (!table.Create(rules, 0, 0)) {
            m_zoneError = rules + ": the rules file cannot be read";
            return false;
        }
        m_rules = table.m_arrayDstData;
    }
    dstzones::ZoneList list;
    if (!dstzones::ReadZoneList(dstzones::ZonesFileFor(rules), list)) {
        m_zoneError = dstzones::ZonesFileFor(rules) + ": the rules file's zone list cannot be read";
        return false;
    }
    auto zones = std::make_unique<sitezone::SiteZones>();
    const std::string lookup = zonemap::DefaultFile();
    std::string error;
    if (!zones->Open(lookup, m_rules, list, zoneinfo::Folder(), &error)) {
        m_zoneError = lookup + ": " + error;
        return false;
    }
    m_zones = std::move(zones);
    return true;
}

std::optional<sitezone::Answer> CSiteWorld::Find(double longitude, double latitude)
{
    if (!OpenZones()) return std::nullopt;
    return m_zones->Find(longitude, latitude);
}

sitecheck::Context CSiteWorld::ZoneContext()
{
    sitecheck::Context context;
    if (OpenZones()) context.zones = m_zones.get();
    context.rules = &m_rules;
    return context;
}

sitecheck::Context CSiteWorld::Context(const std::string& elevationFolder)
{
    sitecheck::Context context = ZoneContext();
    // Tiles of their own (the map's drawing threads read the map's), opened
    // for each run: the settings sheet may have installed or removed some.
    // As the map finds them: the installed tiles, else the data disc's, else
    // those that come with the program.
    m_tiles = std::make_unique<CElevationTiles>();
    const std::string cdrom = CElevationTiles::FindCdRomDataFolder();
    m_tiles->OpenTiles(elevationFolder, cdrom.empty() ? mapdata::DefaultDataFolder() : cdrom);
    if (m_tiles->AvailableTiles() > 0) context.tiles = m_tiles.get();
    return context;
}

void CSiteWorld::ReleaseTiles() { m_tiles.reset(); }

QString CSiteWorld::RuleName(int code) const
{
    const std::string name =
        code >= 0 && size_t(code) < m_rules.size() ? m_rules[size_t(code)].m_strFullName : std::string();
    return CMarivaneDoc::DstRuleName(code, name);
}

QString FormatUtcOffset(int seconds) { return QStringLiteral("UTC") + QString::fromStdString(dstrule::FormatOffset(seconds)); }

bool AskTakeZone(CLocationData& site)
{
    RegisterCheckStrings();
    CSiteWorld& world = CSiteWorld::Shared();
    if (site.IsFolder() || !world.OpenZones()) return false;
    const std::optional<sitezone::Answer> zone =
        world.Find(site.m_Position.GetLongitude(), site.m_Position.GetLatitude());
    if (!zone || !zone->known || zone->sea || zone->code < 0) return false;
    // The checks' own judgement of a clock (equal rules under two codes, the
    // computer's own zone, a border the coarse grid blurs) decides whether
    // the site's clock is already the zone's.
    const std::vector<sitecheck::Finding> findings = sitecheck::CheckSite(site, world.ZoneContext());
    const bool differs = std::any_of(findings.begin(), findings.end(), [](const sitecheck::Finding& f) {
        return f.kind == sitecheck::Kind::TimeDifference || f.kind == sitecheck::Kind::Rule ||
               f.kind == sitecheck::Kind::LongitudeSign;
    });
    if (!differs) return false;
    const QString question = Text(IDS_ZONE_TAKE_QUESTION)
                                 .arg(QString::fromUtf8(zone->zone.data(), qsizetype(zone->zone.size())),
                                      FormatUtcOffset(zone->timeDifference), world.RuleName(zone->code),
                                      FormatUtcOffset(sitecheck::SiteTimeDifference(site)),
                                      world.RuleName(site.m_iDstCode));
    if (platform::MessageBox(question.toStdString(), platform::Icon::Question, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return false;
    sitecheck::SetSiteTimeDifference(site, zone->timeDifference);
    site.m_iDstCode = zone->code;
    return true;
}
