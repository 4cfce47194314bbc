/*
 * Loads the daylight-saving rules file into a table and hands out single rows as plain values.
 * Create must succeed before Get gives anything but defaults, and Destroy returns to that state.
 */
#include "components/manager/DstData.h"

#include "astro/DaylightSavingTime.h"
#include "astro/TimeEx.h"
#include "components/manager/BusCall.h"
#include "platform/CodePage.h"

#include <sys/stat.h>

struct DstData::Impl {
    bool created = false;
    CDaylightSavingTime table;
};

DstData::DstData() : m_impl(std::make_unique<Impl>()) {}
DstData::~DstData() { Destroy(); }

bool DstData::Create()
{
    Impl& d = *m_impl;
    // Cleared first, so a failed reload leaves Get answering with defaults.
    d.created = false;
    const std::string path = CTimeEx::GetDefaultDstFileName();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    d.created = d.table.Create(path, 0, 0) == 1;
    return d.created;
}

void DstData::Destroy()
{
    m_impl->table.Destroy();
    m_impl->created = false;
}

// The outputs are set to defaults before any test, so each early return leaves them defined. With
// ten rows, codes 0 to 9 are looked up; -1 and 10 keep the defaults.
void DstData::Get(long code, std::string& shortName, std::string& fullName, long& timeDifference, long& dstBias,
                  SYSTEMTIME& standardStart, SYSTEMTIME& daylightStart)
{
    shortName.clear();
    fullName.clear();
    timeDifference = 0;
    dstBias = CDaylightSavingTimeData::m_ciNotGiven;
    standardStart = SYSTEMTIME{};
    daylightStart = SYSTEMTIME{};
    Impl& d = *m_impl;
    if (!d.created || code < 0 || size_t(code) >= d.table.m_arrayDstData.size()) return;
    d.table.SetSystemTimeZoneInfo();
    const CDaylightSavingTimeData& rule = d.table.m_arrayDstData[size_t(code)];
    shortName = platform::Cp932ToUtf8Lossy(rule.m_strShortName);
    fullName = platform::Cp932ToUtf8Lossy(rule.m_strFullName);
    // Code 0 gives its names only; the bias stays not given.
    if (code == 0) return;
    // Code 2 gives its names and a fixed bias of 3600 seconds, one hour, without start dates or a
    // time difference.
    if (code == 2) {
        dstBias = 3600;
        return;
    }
    timeDifference = rule.m_iTimeDifference;
    dstBias = rule.m_iDstBias;
    standardStart = rule.m_systemtimeStd;
    daylightStart = rule.m_systemtimeDst;
}

std::string DstData::GetFullName() const { return marvmng::ModulePath(); }

std::string DstData::GetName() const
{
    const std::string path = marvmng::ModulePath();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}
