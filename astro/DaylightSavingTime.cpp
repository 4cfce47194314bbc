/*
 * Loads the table of daylight-saving rules and uses it to convert readings between the local
 * standard and the daylight-saving clock. The code carried by a CTimeEx picks the entry, Resolve
 * turns the entry's two dates into times for the reading's year, and comparing the reading with
 * them decides. Create or CreateFromBytes has to run before the dated rules can apply. The CTimeEx
 * functions at the end keep one table for the process behind m_cpDST, which CTimeEx::Create
 * replaces and CTimeEx::Destroy removes.
 */
#include "astro/DaylightSavingTime.h"

#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "platform/TimeZone.h"


namespace {

// Room reserved before the file is read; not a limit on the number of rules.
constexpr size_t kReservedEntries = 255;
constexpr int kComputerCode = 1;
constexpr int kAlwaysCode = 2;

bool BiasApplies(int bias) { return bias != 0 && bias != CDaylightSavingTimeData::m_ciNotGiven; }

// A rule date resolved for the year of t, as a plain date-time.
CTimeEx Resolve(const SYSTEMTIME& date, const CTimeEx* t)
{
    CTimeEx r;
    r.SetDateTime(&date, t->m_iYear, CTimeEx::UTC, 0, 0, 0.0);
    return r;
}

} // namespace

CDaylightSavingTime::~CDaylightSavingTime() = default;

int CDaylightSavingTime::Create(const std::string& fileName, unsigned gapMessageID, unsigned overlapMessageID)
{
    // Stored first because CreateData takes the file name from the member.
    m_strFileName = fileName;
    m_uiGapMessageID = gapMessageID;
    m_uiOverlapMessageID = overlapMessageID;
    return CreateData();
}

void CDaylightSavingTime::Destroy() { DestroyData(); }

int CDaylightSavingTime::CreateData()
{
    platform::GetTimeZoneInformation(m_timezoneinformation);
    // A default entry has a bias of 0, which never applies. After a failed read these entries
    // still provide slot 1, so SetSystemTimeZoneInfo can fill it and the computer's own zone works
    // without a file.
    m_arrayDstData.assign(kReservedEntries, CDaylightSavingTimeData());
    // A folder, a device or a file far too large counts as a missing file:
    // the empty rules stay.
    std::string bytes;
    if (!dstrecord::ReadRulesFile(m_strFileName, bytes).empty()) return 0;
    return LoadRecords(bytes);
}

// Leaves the file name and message ids as they were; on a fresh object both ids are 0, so
// conversions ask nothing.
int CDaylightSavingTime::CreateFromBytes(const std::string& bytes)
{
    platform::GetTimeZoneInformation(m_timezoneinformation);
    m_arrayDstData.assign(kReservedEntries, CDaylightSavingTimeData());
    return LoadRecords(bytes);
}

int CDaylightSavingTime::LoadRecords(const std::string& bytes)
{
    const size_t count = dstrecord::CountRecords(bytes);
    for (size_t i = 0; i < count; ++i) {
        CDaylightSavingTimeData rule = dstrecord::Decode(bytes.data() + i * dstrecord::kSize);
        if (i < m_arrayDstData.size())
            m_arrayDstData[i] = std::move(rule);
        else
            m_arrayDstData.push_back(std::move(rule));
    }
    // Cuts unused placeholders, so a record's position in the file is its code and the table ends
    // with the last record. With fewer than two records there is no entry 1 for
    // SetSystemTimeZoneInfo to fill.
    m_arrayDstData.resize(count);
    return 1;
}

void CDaylightSavingTime::DestroyData() { m_arrayDstData.clear(); }

void CDaylightSavingTime::SetDstDate(SYSTEMTIME* date, const char* ruleDate) { *date = dstrecord::DecodeDate(ruleDate); }

int CDaylightSavingTime::GetSystemTimeZoneInfoTimeDifference()
{
    platform::GetTimeZoneInformation(m_timezoneinformation);
    // Bias is the number of minutes added to local time to reach UTC, so the sign turns: -540
    // becomes 32400 seconds.
    return -m_timezoneinformation.Bias * 60;
}

void CDaylightSavingTime::SetSystemTimeZoneInfo()
{
    platform::GetTimeZoneInformation(m_timezoneinformation);
    if (m_arrayDstData.size() <= size_t(kComputerCode)) return;
    const TIME_ZONE_INFORMATION& tz = m_timezoneinformation;
    CDaylightSavingTimeData& entry = m_arrayDstData[kComputerCode];
    entry.m_iTimeDifference = -tz.Bias * 60;
    if (tz.StandardDate.wDay != 0 && tz.DaylightDate.wDay != 0) {
        entry.m_iDstBias = -tz.DaylightBias * 60;
        entry.m_systemtimeDst = tz.DaylightDate;
        // The record gives the end on the daylight-saving clock; the table
        // reads every date on the standard clock.
        SYSTEMTIME end = tz.StandardDate;
        // With an end at 2:00 and a DaylightBias of -60 this is 60, or 1:00. An end at 0:00 gives
        // -60, an hour of -1 on the same date; stored unsigned it is 65535, which reads back as -1
        // through int16_t.
        const int minutes = int16_t(end.wHour) * 60 + int16_t(end.wMinute) + tz.DaylightBias;
        end.wHour = uint16_t(int16_t(minutes / 60));
        end.wMinute = uint16_t(int16_t(minutes % 60));
        entry.m_systemtimeStd = end;
    } else {
        // A zone without both dates must also lose the bias of an earlier refresh, or ActiveEntry
        // would go on applying the old rule.
        entry.m_iDstBias = CDaylightSavingTimeData::m_ciNotGiven;
        entry.m_systemtimeDst.wDay = 0;
        entry.m_systemtimeStd.wDay = 0;
    }
}

const CDaylightSavingTimeData* CDaylightSavingTime::Entry(int code) const
{
    if (code < 0 || size_t(code) >= m_arrayDstData.size()) return nullptr;
    return &m_arrayDstData[size_t(code)];
}

const CDaylightSavingTimeData* CDaylightSavingTime::ActiveEntry(const CTimeEx* t)
{
    // Picks up a change of the computer's zone while the program runs. The pointer returned below
    // leads into m_arrayDstData and does not outlive a reload of the table.
    if (t->m_iDstCode == kComputerCode) SetSystemTimeZoneInfo();
    const CDaylightSavingTimeData* entry = Entry(t->m_iDstCode);
    return entry && BiasApplies(entry->m_iDstBias) ? entry : nullptr;
}

int CDaylightSavingTime::IsDaylightSavingTime(const CTimeEx* t)
{
    if (t->m_iDstCode == 0) return 0;
    // Answered before the table is consulted, so code 2 is in force even when the table is empty.
    if (t->m_iDstCode == kAlwaysCode) return 1;
    const CDaylightSavingTimeData* entry = ActiveEntry(t);
    if (!entry) return 0;
    const CTimeEx a = Resolve(entry->m_systemtimeDst, t);
    const CTimeEx b = Resolve(entry->m_systemtimeStd, t);
    // The starting moment belongs to the period and the ending moment does not.
    if (*t == a) return 1;
    if (a < b) return a < *t && *t < b;
    // The period runs over New Year: with a start in October and an end in April, November and
    // January are inside and July is outside.
    return *t > a || *t < b;
}

int CDaylightSavingTime::StandardToDaylightSavingTime(CTimeEx* t)
{
    if (!IsDaylightSavingTime(t)) {
        t->m_bDst = 0;
        return 0;
    }
    // Code 1 was refreshed by the call above. Code 2 may have no entry or no bias; then the flag
    // is set but the time does not move.
    const CDaylightSavingTimeData* entry = Entry(t->m_iDstCode);
    const int bias = entry && BiasApplies(entry->m_iDstBias) ? entry->m_iDstBias : 0;
    t->m_bDst = 1;
    *t += CTimeEx(bias);
    return 1;
}

int CDaylightSavingTime::DaylightSavingTimeToStandard(CTimeEx* t)
{
    // Set before the first return, so each way out leaves t marked as local standard time with the
    // flag cleared.
    t->m_iTimeType = CTimeEx::LST;
    t->m_bDst = 0;
    if (t->m_iDstCode == 0) return 0;
    if (t->m_iDstCode == kAlwaysCode) {
        // Without a bias of its own in the file, the always rule shifts nothing.
        const CDaylightSavingTimeData* entry = Entry(kAlwaysCode);
        if (entry && BiasApplies(entry->m_iDstBias)) *t -= CTimeEx(entry->m_iDstBias);
        return 1;
    }
    const CDaylightSavingTimeData* entry = ActiveEntry(t);
    if (!entry) return 0;
    const CTimeEx bias(entry->m_iDstBias);
    // For a start at 2:00, an end at 1:00 standard time and a bias of one hour, p is 2:00, r 3:00,
    // s 1:00 and q 2:00. Readings from 2:00 to 3:00 on the first day are skipped; those from 1:00
    // to 2:00 on the last day occur twice.
    const CTimeEx p = Resolve(entry->m_systemtimeDst, t);
    const CTimeEx s = Resolve(entry->m_systemtimeStd, t);
    const CTimeEx r = p + bias; // first reading of the daylight-saving clock
    const CTimeEx q = s + bias; // end of daylight-saving time on its own clock

    const bool inPeriod = *t == p || (p < q ? (p < *t && *t < q) : (*t > p || *t < q));
    if (!inPeriod) return 0;
    if (*t == p || (p < *t && *t < r)) {
        // The clock jumps over this reading; taking it as standard time is the
        // same as adding the bias to it as a daylight-saving time.
        if (m_uiGapMessageID)
            platform::MessageBox(platform::LoadString(m_uiGapMessageID), platform::Icon::Exclamation,
                                 platform::Buttons::Ok);
        return 1;
    }
    // In that example 1:30 becomes 0:30 standard time when taken as the first occurrence, and
    // stays 1:30 with a return of 0 when taken as the second.
    if (*t == s || (s < *t && *t < q)) {
        // The reading occurs twice; without a question, the first occurrence.
        if (m_uiOverlapMessageID &&
            platform::MessageBox(platform::LoadString(m_uiOverlapMessageID), platform::Icon::Question,
                                 platform::Buttons::YesNo) != platform::Answer::Yes)
            return 0;
        *t -= bias;
        return 1;
    }
    *t -= bias;
    return 1;
}

// The process-wide table behind CTimeEx.

int CTimeEx::Create(const std::string& fileName, unsigned gapMessageID, unsigned overlapMessageID,
                    unsigned dateFormatID, unsigned timeFormatID, unsigned dateTimeFormatID)
{
    // A second call replaces the table, so references obtained from GetDaylightSavingTimeDataList
    // before it are no longer valid.
    delete m_cpDST;
    m_cpDST = new CDaylightSavingTime;
    m_cuiDefaultDateFomatID = dateFormatID;
    m_cuiDefaultTimeFomatID = timeFormatID;
    m_cuiDefaultDateTimeFomatID = dateTimeFormatID;
    return m_cpDST->Create(fileName, gapMessageID, overlapMessageID);
}

void CTimeEx::Destroy()
{
    if (!m_cpDST) return;
    m_cpDST->Destroy();
    delete m_cpDST;
    // Lets a second Destroy return at once and makes the list functions fall back to an empty
    // list.
    m_cpDST = nullptr;
}

std::vector<CDaylightSavingTimeData>& CTimeEx::GetDaylightSavingTimeDataList()
{
    static std::vector<CDaylightSavingTimeData> none;
    if (!m_cpDST) {
        none.clear();
        return none;
    }
    return m_cpDST->m_arrayDstData;
}

CDaylightSavingTime* CTimeEx::GetDaylightSavingTime() { return m_cpDST; }

std::string CTimeEx::GetDaylightSavingTime(int code)
{
    const auto& list = GetDaylightSavingTimeDataList();
    if (code < 0 || size_t(code) >= list.size()) return {};
    return list[size_t(code)].m_strShortName;
}

std::string CTimeEx::GetDefaultDstFileName()
{
    return platform::ReadSettingString(platform::keys::kDstDataFile);
}

void CTimeEx::SetDefaultDstFileName(const std::string& path)
{
    std::string value = path;
    // "C:\\dir" as some callers build it: one backslash after the drive.
    if (value.size() >= 4 && value[2] == '\\' && value[3] == '\\') value.erase(3, 1);
    platform::WriteSetting(platform::keys::kDstDataFile, value);
}
