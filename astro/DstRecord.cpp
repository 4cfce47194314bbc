/*
 * Converts rules between CDaylightSavingTimeData and the 200-byte record, and reads and checks
 * files made of such records. Encode fills a zeroed buffer through the Write helpers and Decode
 * reads the same offsets back, so a change to one side needs its match on the other. Decode does
 * not check what it reads: for outside input, ReadRulesFile fetches the bytes and CheckRecords
 * runs Implausible over the records CountRecords finds. Errors come back as text, empty on
 * success.
 */
#include "astro/DstRecord.h"

#include "platform/ByteCodec.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dstrecord {
namespace {

// b0 unsigned, b1..b3 signed, as the files in circulation were written.
int ReadMinutesAsSeconds(const char* p)
{
    // Summed in 64 bits because four bytes of minutes times 60 can exceed an int; the result is
    // clamped below instead of wrapping.
    const int64_t minutes = int64_t(uint8_t(p[0])) + 256 * int64_t(int8_t(p[1])) + 65536 * int64_t(int8_t(p[2])) +
                            16777216 * int64_t(int8_t(p[3]));
    const int64_t seconds = minutes * 60;
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return int(seconds);
}

// The inverse of ReadMinutesAsSeconds: b0 in 0..255, the others signed, so a
// negative value comes out as 16-bit two's complement followed by zeros.
void WriteMinutes(char* p, int seconds)
{
    // Seconds short of a whole minute are dropped. For -3600, v is -60, b0 is 196 and the carry is
    // (-60 - 196) / 256 = -1, giving C4 FF 00 00, which reads back as 196 - 256 = -60.
    int64_t v = seconds / 60;
    const int64_t b0 = ((v % 256) + 256) % 256;
    p[0] = char(b0);
    v = (v - b0) / 256;
    for (int i = 1; i < 4; ++i) {
        // Takes the signed byte that leaves v - b divisible by 256: 156 becomes -100 and carries 1
        // into the next byte.
        const int64_t b = ((v + 128) % 256 + 256) % 256 - 128;
        p[i] = char(int8_t(b));
        v = (v - b) / 256;
    }
}

// A name field need not hold its terminator in a damaged file.
std::string ReadName(const char* p)
{
    const void* end = std::memchr(p, 0, kNameSize);
    return std::string(p, end ? static_cast<const char*>(end) - p : kNameSize);
}

// Copies at most 79 bytes and adds no terminator; Encode's zeroed buffer supplies it.
void WriteName(char* p, const std::string& name)
{
    size_t n = 0;
    while (n < name.size()) {
        // With 78 bytes taken, a two-byte character would need 80 and is left out whole. A lone
        // lead byte ending the name counts as two, and the extra byte copied is the string's own
        // terminator.
        const size_t step = platform::IsCp932LeadByte(uint8_t(name[n])) ? 2 : 1;
        if (n + step > kNameSize - 1) break;
        n += step;
    }
    std::memcpy(p, name.data(), n);
}

void WriteDate(char* p, const SYSTEMTIME& d)
{
    platform::EncodeFixed16(reinterpret_cast<unsigned char*>(p), d.wYear);
    p[4] = char(int8_t(int16_t(d.wMonth)));
    p[5] = char(int8_t(int16_t(d.wDay)));
    p[6] = char(int8_t(int16_t(d.wDayOfWeek)));
    p[7] = char(int8_t(int16_t(d.wHour)));
    p[8] = char(int8_t(int16_t(d.wMinute)));
}

} // namespace

SYSTEMTIME DecodeDate(const char* p)
{
    // Signed bytes widen to signed 16-bit values stored in the unsigned fields.
    auto field = [](char c) { return uint16_t(int16_t(int8_t(c))); };
    SYSTEMTIME d;
    d.wYear = platform::DecodeFixed16(reinterpret_cast<const unsigned char*>(p));
    d.wMonth = field(p[4]);
    d.wDay = field(p[5]);
    d.wDayOfWeek = field(p[6]);
    d.wHour = field(p[7]);
    d.wMinute = field(p[8]);
    return d;
}

CDaylightSavingTimeData Decode(const char* p)
{
    CDaylightSavingTimeData rule;
    rule.m_strFullName = ReadName(p + kFullName);
    rule.m_strShortName = ReadName(p + kShortName);
    // A flag other than 1 means not given, whatever the minute bytes hold.
    rule.m_iTimeDifference =
        p[kHasTimeDifference] == 1 ? ReadMinutesAsSeconds(p + kTimeDifference) : CDaylightSavingTimeData::m_ciNotGiven;
    rule.m_iDstBias = p[kHasBias] == 1 ? ReadMinutesAsSeconds(p + kBias) : CDaylightSavingTimeData::m_ciNotGiven;
    rule.m_systemtimeDst = DecodeDate(p + kDstStart);
    rule.m_systemtimeStd = DecodeDate(p + kStdStart);
    return rule;
}

std::string Encode(const CDaylightSavingTimeData& rule)
{
    std::string out(kSize, '\0');
    char* p = out.data();
    WriteName(p + kFullName, rule.m_strFullName);
    WriteName(p + kShortName, rule.m_strShortName);
    if (rule.m_iTimeDifference != CDaylightSavingTimeData::m_ciNotGiven) {
        p[kHasTimeDifference] = 1;
        WriteMinutes(p + kTimeDifference, rule.m_iTimeDifference);
    }
    if (rule.m_iDstBias != CDaylightSavingTimeData::m_ciNotGiven) {
        p[kHasBias] = 1;
        WriteMinutes(p + kBias, rule.m_iDstBias);
    }
    WriteDate(p + kDstStart, rule.m_systemtimeDst);
    WriteDate(p + kStdStart, rule.m_systemtimeStd);
    return out;
}

std::string Implausible(const char* p)
{
    if (!std::memchr(p + kFullName, 0, kNameSize) || !std::memchr(p + kShortName, 0, kNameSize))
        return "a name does not end inside its field";
    // A day and a half either way covers every zone and every bias there is.
    constexpr int kMaxMinutes = 36 * 60;
    auto minutesFit = [&](size_t flag, size_t at) {
        // Decode ignores minutes whose flag is not 1, so their bytes cannot make a record
        // implausible.
        if (p[flag] != 1) return true;
        const int seconds = ReadMinutesAsSeconds(p + at);
        return seconds >= -kMaxMinutes * 60 && seconds <= kMaxMinutes * 60;
    };
    if (!minutesFit(kHasTimeDifference, kTimeDifference)) return "the time difference is out of range";
    if (!minutesFit(kHasBias, kBias)) return "the daylight-saving bias is out of range";
    for (size_t at : {kDstStart, kStdStart}) {
        const char* d = p + at;
        // Month and day may be 0, as in the empty date of a rule without changes; the year is not
        // examined.
        const int month = int8_t(d[4]), day = int8_t(d[5]), weekday = int8_t(d[6]), hour = int8_t(d[7]),
                  minute = int8_t(d[8]);
        // Hours beyond a day stand for POSIX rule times such as 24:00 or -1:00.
        if (month < 0 || month > 12 || day < 0 || day > 31 || weekday < 0 || weekday > 6 || hour < -167 ||
            hour > 167 || minute < -59 || minute > 59)
            return "a rule date is out of range";
    }
    return {};
}

std::string ShippedRulesFile() { return platform::JoinPath(platform::ProgramDataFolder(), kFileName); }

size_t CountRecords(const std::string& bytes)
{
    // A record with an empty full name reads as the end marker, so it and everything after it go
    // uncounted. 450 bytes hold at most two records.
    size_t count = 0;
    while ((count + 1) * kSize <= bytes.size() && bytes[count * kSize] != '\0') ++count;
    return count;
}

std::string ReadRulesFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe. The type is
    // then checked on the open descriptor, so the check and the read concern the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0)
        error = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        error = "is a folder";
    else if (!S_ISREG(st.st_mode))
        error = "is not a regular file";
    else if (uint64_t(st.st_size) > kMaxFileSize)
        error = "is too large for a rules file (" + std::to_string(st.st_size) + " bytes)";
    else {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::strerror(errno);
                break;
            }
            // The file became shorter after fstat; the resize below keeps just what was read.
            if (n == 0) break;
            done += size_t(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    // A read that fails midway must not leave a partial file for the caller to use.
    if (!error.empty()) bytes.clear();
    return error;
}

std::string CheckRecords(const std::string& bytes)
{
    const size_t records = CountRecords(bytes);
    for (size_t r = 0; r < records; ++r)
        if (std::string why = Implausible(bytes.data() + r * kSize); !why.empty())
            return "not a rules file: record " + std::to_string(r) + ": " + why;
    return {};
}

} // namespace dstrecord
