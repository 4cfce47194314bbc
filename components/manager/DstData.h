// The daylight-saving data object of libmarvmng.so: the shared rules file's
// rule behind a site's daylight-saving code, for programs that do not link
// the astronomy library. The header carries no Qt.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"

class DstData {
public:
    DstData();
    ~DstData();
    DstData(const DstData&) = delete;
    DstData& operator=(const DstData&) = delete;

    // Loads the rules file remembered in the settings store; false when there
    // is none.
    bool Create();
    void Destroy();
    // The rule of code: names (UTF-8), time difference and bias in seconds
    // (99999: not given), the days standard time and daylight-saving time
    // begin. Codes the table does not hold give the defaults (empty names,
    // bias 99999, zero dates).
    void Get(long code, std::string& shortName, std::string& fullName, long& timeDifference, long& dstBias,
             SYSTEMTIME& standardStart, SYSTEMTIME& daylightStart);
    std::string GetName() const;
    std::string GetFullName() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
