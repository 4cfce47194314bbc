/*
 * Reads and writes a binary site list whose records differ in length, so they can be reached only
 * in order. ReadCount comes first: it takes the count from the header, leaves the file at the
 * first record and resets the reading state. ReadRecord then goes on from the file position,
 * checks the raw block, decodes it and checks the result. An export appends through WriteEntry,
 * which counts in m_uiCount; the header learns the new total only from WriteCount, which must come
 * last.
 */
#include "components/converters/ConvartTheSkyFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartResources.h"
#include "platform/ByteCodec.h"
#include "sitefile/LocationFile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bytes 2 and 3 are the count's place (kCountOffset): zero in a new file, filled in by WriteCount
// and left out of the comparison in CheckHeader.
constexpr unsigned char kHeader[CConvartTheSkyFile::kHeaderLength] = {
    0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00, 'C', 'L',
    'o',  'c',  'a',  't',  'i',  'o',  'n',  'I',  'n',  'f',  'o'};

constexpr double kOneSixtieth = 0.016666666666666666;

using platform::DecodeFixed16;
using platform::DecodeFixedI16;
using platform::DecodeFixedI32;
using platform::EncodeFixed16;
using platform::EncodeFixed32;

// The first four bytes are the low half of the bit pattern, the next four the high half; PutDouble
// keeps the same order.
double GetDouble(const unsigned char* p)
{
    return std::bit_cast<double>(uint64_t(platform::DecodeFixed32(p)) | uint64_t(platform::DecodeFixed32(p + 4)) << 32);
}

void PutDouble(unsigned char* p, double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    EncodeFixed32(p, uint32_t(bits));
    EncodeFixed32(p + 4, uint32_t(bits >> 32));
}

// Seconds are whole in a site record; doubles from a foreign file may hold anything.
unsigned TruncatedSeconds(double v)
{
    // Converting a NaN or an infinity to an integer is undefined. CheckBlock refuses both, but
    // DecodeBlock is public and may get an unchecked block.
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    // A negative double has no defined conversion to unsigned, so it goes through int64_t and
    // wraps there: -5.7 is cut to -5 and becomes 4294967291.
    if (v < 0) return unsigned(int64_t(std::fmax(v, -2147483648.0)));
    return unsigned(std::fmin(v, 4294967295.0));
}

} // namespace

bool CConvartTheSkyFile::CheckHeader(CBufferedFile& file)
{
    unsigned char header[kHeaderLength];
    file.Seek(0);
    if (file.Read(header, kHeaderLength) != size_t(kHeaderLength)) return false;
    for (int i = 0; i < kHeaderLength; ++i)
        if (i != 2 && i != 3 && header[i] != kHeader[i]) return false;
    return true;
}

bool CConvartTheSkyFile::WriteHeader(CBufferedFile& file)
{
    file.Seek(0);
    return file.Write(kHeader, kHeaderLength);
}

// The count read here also decides whether WriteEntry puts a tag before its next record. It does
// not limit ReadRecord, which goes on until a read comes up short.
bool CConvartTheSkyFile::ReadCount()
{
    unsigned char count[2];
    File().Seek(kCountOffset);
    if (File().Read(count, 2) != 2) return false;
    m_uiCount = DecodeFixed16(count);
    File().Seek(kHeaderLength);
    m_bFirst = true;
    m_llRecord = 0;
    return true;
}

bool CConvartTheSkyFile::StartAppending() { return File().SeekToEnd(); }

// A short read returns false and leaves m_Error alone; a refused value sets it. That is how a
// caller tells the end of the list from a bad record.
bool CConvartTheSkyFile::ReadRecord(CLocationData& data)
{
    CBufferedFile& file = File();
    unsigned char tag[2];
    // The first record follows the header directly, so reading a tag there would swallow its
    // length byte and the start of its name.
    if (!m_bFirst && file.Read(tag, 2) != 2) return false;
    unsigned char length = 0;
    if (file.Read(&length, 1) != 1) return false;
    m_strName.resize(length);
    if (file.Read(m_strName.data(), length) != length) return false;
    unsigned char block[kBlockLength];
    if (file.Read(block, kBlockLength) != size_t(kBlockLength)) return false;
    m_bFirst = false;
    // Counted before the checks, so an error in the first record is reported as record 1.
    ++m_llRecord;

    convart::ResetEntry(data, 0);
    std::string_view name = convart::UpToZero(m_strName);
    if (!convart::NameFits(name)) return m_Error.Set(true, m_llRecord, name, convart::IDS_FIELD_NAME1, name);
    convart::SetName(data.m_strName1, name);
    // The raw block has to be checked before decoding: a degree of -1 would come out of
    // DecodeBlock as 4294967295, and a fraction of a second would be gone.
    if (unsigned field = CheckBlock(block)) return m_Error.Set(true, m_llRecord, name, field, DescribeBlock(block, field));
    DecodeBlock(block, data);
    if (unsigned field = convart::CheckSiteValues(data))
        return m_Error.Set(true, m_llRecord, name, field, DescribeBlock(block, field));
    return true;
}

// What the decoding would otherwise lose: seconds and hours that are no
// finite numbers or lie outside their field, negative whole numbers that
// would wrap, and flags other than 0 and 1.
unsigned CConvartTheSkyFile::CheckBlock(const unsigned char b[kBlockLength])
{
    // 59.9 passes and is later cut to 59; 60 and NaN do not pass.
    auto seconds = [](double v) { return std::isfinite(v) && v >= 0 && v < 60; };
    if (DecodeFixedI32(b + 0) < 0 || DecodeFixedI32(b + 4) < 0 || !seconds(GetDouble(b + 8)))
        return convart::IDS_FIELD_LATITUDE;
    if (DecodeFixedI32(b + 16) < 0 || DecodeFixedI32(b + 20) < 0 || !seconds(GetDouble(b + 24)))
        return convart::IDS_FIELD_LONGITUDE;
    const double hours = GetDouble(b + 32);
    // The bound is open: kMaxHours and a half passes here, kMaxHours + 1 does not.
    if (!std::isfinite(hours) || std::fabs(hours) >= convart::kMaxHours + 1) return convart::IDS_FIELD_TIME_DIFFERENCE;
    // Offset 40 is the latitude's flag and 42 the longitude's. DecodeBlock would turn a 2 into 0
    // without a word.
    for (int at : {40, 42}) {
        const int16_t flag = DecodeFixedI16(b + at);
        if (flag != 0 && flag != 1) return convart::IDS_FIELD_HEMISPHERE;
    }
    return 0;
}

// Works from the raw bytes, so the report shows what the file holds and not the decoded value:
// degrees 35, minutes 39 and seconds 10.5 give "35 39 10.5".
std::string CConvartTheSkyFile::DescribeBlock(const unsigned char b[kBlockLength], unsigned field)
{
    auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    switch (field) {
    case convart::IDS_FIELD_LATITUDE:
        return std::to_string(DecodeFixedI32(b)) + " " + std::to_string(DecodeFixedI32(b + 4)) + " " +
               number(GetDouble(b + 8));
    case convart::IDS_FIELD_LONGITUDE:
        return std::to_string(DecodeFixedI32(b + 16)) + " " + std::to_string(DecodeFixedI32(b + 20)) + " " +
               number(GetDouble(b + 24));
    case convart::IDS_FIELD_TIME_DIFFERENCE: return number(GetDouble(b + 32));
    case convart::IDS_FIELD_HEMISPHERE:
        return std::to_string(DecodeFixedI16(b + 40)) + " " + std::to_string(DecodeFixedI16(b + 42));
    // CheckBlock does not return this field; it can come only from the check after decoding.
    case convart::IDS_FIELD_ELEVATION: return std::to_string(DecodeFixedI32(b + 44));
    default: return {};
    }
}

void CConvartTheSkyFile::DecodeBlock(const unsigned char b[kBlockLength], CLocationData& data)
{
    CLocationOnEarth& p = data.m_Position;
    p.m_uiLatitudeD = unsigned(DecodeFixedI32(b + 0));
    p.m_uiLatitudeM = unsigned(DecodeFixedI32(b + 4));
    p.m_uiLatitudeS = TruncatedSeconds(GetDouble(b + 8));
    p.m_uiLongitudeD = unsigned(DecodeFixedI32(b + 16));
    p.m_uiLongitudeM = unsigned(DecodeFixedI32(b + 20));
    p.m_uiLongitudeS = TruncatedSeconds(GetDouble(b + 24));
    convart::SplitHours(GetDouble(b + 32), &data.m_iTimeDifferencePlus, &data.m_iTimeDifferenceH,
                        &data.m_iTimeDifferenceM);
    p.m_iLatitudeN = DecodeFixedI16(b + 40) == 1 ? 1 : 0;
    p.m_iLongitudeE = DecodeFixedI16(b + 42) == 1 ? 1 : 0;
    p.m_iLandHeight = DecodeFixedI32(b + 44);
    // The block has no place for a daylight-saving code, so an imported site gets 0.
    data.m_iDstCode = 0;
}

// The fields fill all 48 bytes without a gap. WriteEntry relies on this, as its record buffer is
// not cleared beforehand.
void CConvartTheSkyFile::EncodeBlock(const CLocationData& data, unsigned char b[kBlockLength])
{
    const CLocationOnEarth& p = data.m_Position;
    EncodeFixed32(b + 0, p.m_uiLatitudeD);
    EncodeFixed32(b + 4, p.m_uiLatitudeM);
    PutDouble(b + 8, double(p.m_uiLatitudeS));
    EncodeFixed32(b + 16, p.m_uiLongitudeD);
    EncodeFixed32(b + 20, p.m_uiLongitudeM);
    PutDouble(b + 24, double(p.m_uiLongitudeS));
    // The sign is put on the whole sum: minus 5 h 30 min becomes -5.5, not -4.5.
    double hours = data.m_iTimeDifferenceH + data.m_iTimeDifferenceM * kOneSixtieth;
    PutDouble(b + 32, data.m_iTimeDifferencePlus ? hours : -hours);
    EncodeFixed16(b + 40, p.m_iLatitudeN ? 1 : 0);
    EncodeFixed16(b + 42, p.m_iLongitudeE ? 1 : 0);
    EncodeFixed32(b + 44, uint32_t(p.m_iLandHeight));
}

bool CConvartTheSkyFile::WriteEntry(const CLocationData& data, int)
{
    // True, because the export walk takes false as a failure and stops.
    if (data.IsFolder()) return true;
    // The count is 16 bits; one record more would wrap it and hide the records after it.
    if (m_uiCount >= kMaxCount) {
        // Lets the caller tell a full list from a failed write, as both return false.
        m_bFull = true;
        return false;
    }
    // Tag, name and block go out in one write.
    unsigned char record[2 + 1 + 255 + kBlockLength];
    size_t at = 0;
    // The count includes records that were in the file before, so the first one appended to a
    // filled list gets its tag too.
    if (m_uiCount > 0) {
        EncodeFixed16(record, kRecordTag);
        at = 2;
    }
    // The length is stored in one byte, so a longer name is cut to 255 bytes.
    std::string_view name = std::string_view(data.m_strName1).substr(0, 255);
    record[at++] = static_cast<unsigned char>(name.size());
    std::memcpy(record + at, name.data(), name.size());
    at += name.size();
    EncodeBlock(data, record + at);
    at += kBlockLength;
    if (!File().Write(record, at)) return false;
    // Counted only after the write succeeded, so WriteCount does not announce a record that
    // failed.
    ++m_uiCount;
    return true;
}

bool CConvartTheSkyFile::WriteCount()
{
    CBufferedFile& file = File();
    unsigned char count[2];
    EncodeFixed16(count, uint16_t(m_uiCount));
    // The position is put back afterwards, even when the write fails, so that further entries
    // still go to the end and not over the first record.
    int64_t end = file.Position();
    file.Seek(kCountOffset);
    bool ok = file.Write(count, 2) && file.Flush();
    file.Seek(end);
    return ok;
}
