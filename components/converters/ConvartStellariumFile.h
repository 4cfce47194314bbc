// Stellarium's user locations file: one location a line, tab-separated:
//
//   name, region, country, role, population, latitude, longitude, altitude,
//   light pollution, time zone, planet, landscape
//
// latitude and longitude are decimal degrees with a hemisphere letter
// ("35.6581N", "139.7414E"), altitude in metres, the time zone an IANA name;
// lines starting with '#' are comments. An import puts each site into a
// folder named by its country (created as needed, in the order met), takes
// the region as name 2, and only locations on the Earth; the zone gives the
// time difference and the daylight-saving code whose rule it follows. An
// export writes the site's innermost folder as its country.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ExportTreeWalk.h"
#include "astro/DaylightSavingTimeData.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CLocationData;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartStellariumFile : public CConvartFile, public CExportWriter {
public:
    // The rules table to match zones against; without one the run loads the
    // host's table or the rules file that ships with the program.
    void SetRules(std::vector<CDaylightSavingTimeData> rules) { m_Rules = std::move(rules); m_bRules = true; }

    int ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
    int ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);

    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return true; }
    bool UsesStoredValues() const override { return true; }

    // The zone an export writes for a site's time difference and code; empty
    // when no zone has that offset.
    std::string ZoneFor(const CLocationData& data);
    // The time difference and daylight-saving code of a zone; false when the
    // zone is unknown. noRule: the zone has daylight-saving time that no rule
    // of the table matches (the site gets code 0).
    bool ApplyZone(std::string_view zone, CLocationData& data, bool* noRule);

private:
    const std::vector<CDaylightSavingTimeData>& Rules();

    std::vector<CDaylightSavingTimeData> m_Rules;
    bool m_bRules = false;
    std::map<long long, std::string> m_Zones; // code and offset -> zone, for the export
    std::vector<std::string> m_Path;          // Shift-JIS folder names of the walk
    std::string m_strLine;
    std::string m_strRefused;
};
