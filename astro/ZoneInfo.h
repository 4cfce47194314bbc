// One IANA time zone as the installed zoneinfo files give it: the offsets
// from universal time in force over time, from the TZif file's transitions
// and, past its last transition, from the POSIX rule at its end.
#pragma once

#include "platform/TimeZone.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zoneinfo {

// Seconds since 1970-01-01 00:00:00 UTC of a proleptic Gregorian date-time.
int64_t UnixTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The date-time of such a count.
void CivilTime(int64_t t, int& year, int& month, int& day, int& hour, int& minute, int& second);

// A change of the offset: from `at` (seconds since the epoch, UTC) on, the
// local clock is universal time plus `offset` seconds.
struct Change {
    int64_t at = 0;
    int offset = 0;
};

class Zone {
public:
    // false (and why, when asked) when bytes are no TZif data.
    bool Load(const std::string& bytes, std::string* error = nullptr);

    // The offset in force at t.
    int OffsetAt(int64_t t) const;
    // Every change of the offset in [from, to), in order; entries of the file
    // that keep the offset (a renamed abbreviation, a flag) are left out.
    std::vector<Change> Changes(int64_t from, int64_t to) const;
    // The last change before t, if any within the 40 years before it.
    std::optional<Change> ChangeBefore(int64_t t) const;
    // The first change at or after t, if any within the 40 years after it.
    std::optional<Change> ChangeFrom(int64_t t) const;

    // The POSIX rule at the end of the file ("CET-1CEST,M3.5.0,M10.5.0/3"),
    // empty in version 1 files.
    const std::string& Footer() const { return footer_; }

private:
    void FooterChanges(int year, std::vector<Change>& out) const;

    std::vector<Change> changes_; // the file's, offsets merged
    int initial_ = 0;             // before the first change
    std::string footer_;
    std::optional<platform::PosixRule> rule_;
};

// TZDIR, or /usr/share/zoneinfo.
std::string Folder();
// Loads a zone by name ("Europe/Berlin") from a zoneinfo folder; names that
// climb out of the folder are refused.
bool LoadZone(const std::string& folder, const std::string& name, Zone& zone, std::string* error = nullptr);
// The release of the tzdata in a zoneinfo folder ("2026f", from tzdata.zi or
// +VERSION), empty when the folder does not say.
std::string TzdataVersion(const std::string& folder);
// The zones of the folder's zone1970.tab, in file order.
std::vector<std::string> ListedZones(const std::string& folder);

} // namespace zoneinfo
