#include "components/converters/KStarsRules.h"

namespace convart::kstars {
namespace {

struct RulePair {
    const char* rule;
    int offsetMinutes; // the standard offset the daylight-saving code belongs to
    int dstCode;
};

// The export takes the first row of a code. Europe changes at 01:00 UTC and
// North America at 02:00 local time, whatever the offset, as the codes'
// rules do.
constexpr RulePair kPairs[] = {
    {"EU", 60, 15},    {"EU", 0, 17},     {"EU", 120, 9},    {"EU", -60, 18},
    {"EU", -120, 19},  {"EE", 120, 9},    {"US", -300, 24},  {"US", -360, 26},  {"US", -420, 28},
    {"US", -480, 29},  {"US", -540, 30},  {"US", -600, 31},  {"US", -240, 22},  {"US", -210, 21},
    {"US", -180, 20},  {"AU", 600, 7},    {"AU", 570, 8},    {"AU", 660, 5},    {"NZ", 720, 4},
    {"NZ", 765, 3},    {"CH", -240, 23},  {"CH", -360, 27},  {"IS", 120, 11},   {"LB", 120, 12},
};

} // namespace

int DstCodeFor(std::string_view rule, int offsetMinutes)
{
    if (rule.empty() || rule == kNoRule) return 0;
    for (const RulePair& p : kPairs)
        if (rule == p.rule && offsetMinutes == p.offsetMinutes) return p.dstCode;
    return -1;
}

const char* RuleFor(int dstCode)
{
    if (dstCode == 0) return kNoRule;
    for (const RulePair& p : kPairs)
        if (p.dstCode == dstCode) return p.rule;
    return nullptr;
}

} // namespace convart::kstars
