// The daylight-saving rules table, loaded from a rules file of 200-byte
// records. Codes 0 (no daylight-saving time), 1 (the computer's own zone,
// refreshed at every use) and 2 (always in force) are special; codes from 3
// are the dated rules of the file.
#pragma once

#include "astro/DaylightSavingTimeData.h"
#include "platform/WinTypes.h"

#include "astro/DstRecord.h"

#include <string>
#include <vector>

class CTimeEx;

class CDaylightSavingTime {
public:
    static constexpr int m_ciRecordSize = int(dstrecord::kSize);

    CDaylightSavingTime() = default;
    virtual ~CDaylightSavingTime();
    CDaylightSavingTime(const CDaylightSavingTime&) = default;
    CDaylightSavingTime& operator=(const CDaylightSavingTime&) = default;

    // Message ids are string resources: the notice for a skipped clock
    // reading and the Yes/No question for a repeated one; 0 asks nothing.
    // 1 when the file was read; 0 when it cannot be opened (255 empty rules remain).
    int Create(const std::string& fileName, unsigned gapMessageID, unsigned overlapMessageID);
    // Loads the table from rules-file bytes already in memory; same result as Create.
    int CreateFromBytes(const std::string& bytes);
    void Destroy();

    // t on the local standard clock.
    int IsDaylightSavingTime(const CTimeEx* t);
    // Adds the bias when daylight-saving time is in force; returns the DST flag.
    int StandardToDaylightSavingTime(CTimeEx* t);
    // t read on the daylight-saving clock becomes local standard time. 1 when
    // the reading was taken as daylight-saving time. A skipped reading is
    // reported and kept; a repeated one is asked about (Yes = the first,
    // daylight-saving occurrence).
    int DaylightSavingTimeToStandard(CTimeEx* t);
    // The computer's standard time difference in seconds, east positive.
    int GetSystemTimeZoneInfoTimeDifference();
    // Refreshes entry 1 from the computer's time-zone record.
    void SetSystemTimeZoneInfo();

    std::vector<CDaylightSavingTimeData> m_arrayDstData;
    std::string m_strFileName;
    unsigned m_uiGapMessageID = 0;
    unsigned m_uiOverlapMessageID = 0;
    TIME_ZONE_INFORMATION m_timezoneinformation;

protected:
    int CreateData();
    void DestroyData();
    // One 12-byte rule date of the file.
    static void SetDstDate(SYSTEMTIME* date, const char* ruleDate);

private:
    int LoadRecords(const std::string& bytes);
    // The entry of a code inside the table, else null.
    const CDaylightSavingTimeData* Entry(int code) const;
    // The entry that rules t, entry 1 refreshed first; null when no bias applies.
    const CDaylightSavingTimeData* ActiveEntry(const CTimeEx* t);
};
