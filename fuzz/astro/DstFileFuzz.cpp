// The daylight-saving rules file reader on arbitrary bytes: loading must not
// crash or hang, and every rule it yields must convert times without harm.
#include "astro/DaylightSavingTime.h"
#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "platform/Prompt.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

SYSTEMTIME Rule(int month, int week, int weekday, int hour)
{
    SYSTEMTIME d;
    // A nonzero wYear, set by the caller afterwards, makes the rule hold for one year, and week is
    // then a day of the month, as in Rule(6, 15, 0, 0).
    d.wMonth = uint16_t(month);
    d.wDay = uint16_t(week);
    d.wDayOfWeek = uint16_t(weekday);
    // The hour may be negative: -1 is stored as 65535 and reads back as -1 through int16_t.
    d.wHour = uint16_t(int16_t(hour));
    return d;
}

std::string Record(const char* name, int timeDifference, int bias, SYSTEMTIME dst, SYSTEMTIME std)
{
    CDaylightSavingTimeData e;
    e.m_strFullName = e.m_strShortName = name;
    e.m_iTimeDifference = timeDifference;
    e.m_iDstBias = bias;
    e.m_systemtimeDst = dst;
    e.m_systemtimeStd = std;
    return dstrecord::Encode(e);
}

} // namespace

extern "C" void MarivaneFuzzSeeds(std::vector<std::string>* seeds)
{
    const int none = CDaylightSavingTimeData::m_ciNotGiven;
    const std::string fixed = Record("none", none, none, {}, {}) + Record("computer", none, none, {}, {}) +
                              Record("always", none, 3600, {}, {});
    // The second rule starts in month 10 and ends in month 4, so its daylight time runs across the
    // new year.
    seeds->push_back(fixed + Record("north", 3600, 3600, Rule(3, 5, 0, 2), Rule(10, 5, 0, 2)) +
                     Record("south", 36000, 1800, Rule(10, 1, 0, 2), Rule(4, 1, 0, -1)));
    // Hours outside 0 to 23 reach into other days: 50 is 2:00 two days later, -1 is 23:00 the day
    // before.
    seeds->push_back(fixed + Record("odd hours", -7200, 3600, Rule(3, 4, 4, 50), Rule(10, 5, 0, -1)));
    SYSTEMTIME once = Rule(6, 15, 0, 0);
    once.wYear = 2026;
    seeds->push_back(fixed + Record("one year", 0, 7200, once, Rule(9, 1, 0, 0)) + std::string(1, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::ScriptedPrompt prompt; // answers every question No
    static platform::ScopedPrompt use(prompt);
    // The static initializer sets the zone once, before the first table is loaded, so results
    // don't depend on the machine's own zone.
    static const bool fixedZone = setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1) == 0;
    (void)fixedZone;

    CDaylightSavingTime table;
    table.CreateFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    table.m_uiGapMessageID = 1;
    table.m_uiOverlapMessageID = 2;
    // One code more than there are records, so an empty table is still asked about code 0 and a
    // full one about an index just past its end. The loop's limit of 64 keeps a large table from
    // slowing the run: at most 64 * 5 * 3 = 960 calls.
    const int codes = int(table.m_arrayDstData.size()) + 1;
    for (int code = 0; code < codes && code < 64; ++code) {
        for (int month : {1, 3, 6, 10, 12}) {
            CTimeEx t(2026, month, 28, 2, 30, 0, CTimeEx::LST, 3600, code, 0.0);
            table.IsDaylightSavingTime(&t);
            table.StandardToDaylightSavingTime(&t);
            table.DaylightSavingTimeToStandard(&t);
        }
    }
    // The prompt outlives the call, so its messages would pile up over the runs.
    prompt.messages.clear();
    return 0;
}
