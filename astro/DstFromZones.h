// The rules file made from the installed time-zone data. Each code stands for
// the IANA zones the rules table lists for it; its record is made to say what
// those zones' real changes of clock say over a span of years (the current
// year and the next by default): the zones' yearly rule where it gives every
// change in the span, one fixed-date period where a yearly rule cannot (Cuba
// kept summer time from March 2026 to November 2027), no daylight-saving time
// where the clock never moves. Codes never change meaning: a zone that no
// longer follows its code's record moves to another code with its rule, or to
// a code appended at the end.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "astro/DstRulesTsv.h"
#include "astro/ZoneInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dstzones {

// [from, to) in seconds since the epoch: 1 January of firstYear to 1 January
// of firstYear + years, universal time.
struct Window {
    int firstYear = 0;
    int years = 2;
    int64_t from = 0, to = 0;
};
Window YearsWindow(int firstYear, int years);
// The year of the computer's clock (universal time).
int CurrentYear();

// A record's offset from universal time at t for a site of the given time
// difference, as the rules table decides it (same comparisons, to the second).
int RecordOffsetAt(const CDaylightSavingTimeData& rule, int timeDifference, int64_t t);
// Seconds of the window in which the record and the zone give the same offset.
int64_t AgreeingSeconds(const zoneinfo::Zone& zone, const CDaylightSavingTimeData& rule, int timeDifference,
                        const Window& window);

// The record that says the zone's window best for sites of the given time
// difference. exact is false when no record of the format says it all; limit
// then tells what the chosen record gets wrong.
struct Reading {
    CDaylightSavingTimeData rule; // names empty
    bool exact = true;
    std::string limit;
};
Reading ReadZone(const zoneinfo::Zone& zone, int timeDifference, const Window& window);
// The time difference a new site in the zone takes: the standard time of the
// zone's rule at the end of its data.
int NaturalTimeDifference(const zoneinfo::Zone& zone, const Window& window);

struct BuildResult {
    std::vector<dsttsv::Row> rows; // every code, with the zones each stands for
    size_t published = 0;          // codes that came from the registry
    std::string tzdata;            // release of the zoneinfo folder
    std::vector<std::string> limits, moved, missing;
    std::map<std::string, std::string> limitOf; // zone -> what its record gets wrong
};
// Makes every record from the zones of a zoneinfo folder. registry holds the
// published codes with their names and zones (codes 0-2 and codes without
// zones are kept as they are); zones of zone1970.tab that keep
// daylight-saving time and follow no code get codes appended, east to west.
bool Build(const std::vector<dsttsv::Row>& registry, const std::string& folder, const Window& window,
           BuildResult& result, std::string& error);

// The rules file's bytes (200-byte records, Shift-JIS names).
bool EncodeRows(const std::vector<dsttsv::Row>& rows, std::string& bytes, std::string& error);

// The zones file kept beside a rules file: which zones each code stands for
// and which tzdata release and years the records were made from.
std::string ZonesFileFor(const std::string& rulesFile);
struct ZoneList {
    std::string tzdata;
    int firstYear = 0, years = 0;
    std::map<int, std::vector<std::string>> zones; // by code
    std::map<std::string, std::string> limits;     // zones the records cannot say exactly
};
std::string FormatZoneList(const BuildResult& result, const Window& window);
bool ReadZoneList(const std::string& path, ZoneList& list);
// A short report for a sources file: tzdata release, years, codes appended,
// zones moved, what the format could not say.
std::string FormatSources(const BuildResult& result, const Window& window, const std::string& folder);

// The installed tzdata release when it is newer than the one the rules file
// was made from (the explorer offers `marivane-cli dst update`, once per
// release, without holding up the start); empty otherwise, and when either
// release is unknown.
std::string NewerTzdata(const std::string& rulesFile, const std::string& zoneinfoFolder);

// The code and time difference for a new site in a zone: the code that lists
// the zone, else the code whose record says the zone's window for its natural
// time difference, 0 when the zone keeps no daylight-saving time; code -1 when
// no record of the table fits.
struct ZoneCode {
    int code = 0;
    int timeDifference = 0;
};
ZoneCode CodeForZone(const std::string& zoneName, const zoneinfo::Zone& zone,
                     const std::vector<CDaylightSavingTimeData>& table, const ZoneList& list, const Window& window);

} // namespace dstzones
