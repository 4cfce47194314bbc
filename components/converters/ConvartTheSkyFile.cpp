#include "components/converters/ConvartTheSkyFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr unsigned char kHeader[CConvartTheSkyFile::kHeaderLength] = {
    0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00, 'C', 'L',
    'o',  'c',  'a',  't',  'i',  'o',  'n',  'I',  'n',  'f',  'o'};

constexpr double kOneSixtieth = 0.016666666666666666;

uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Get64(const unsigned char* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
int32_t GetInt32(const unsigned char* p) { return int32_t(Get32(p)); }
int16_t GetInt16(const unsigned char* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
double GetDouble(const unsigned char* p) { return std::bit_cast<double>(Get64(p)); }

void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, uint64_t v)
{
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}
void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void PutDouble(unsigned char* p, double v) { Put64(p, std::bit_cast<uint64_t>(v)); }

// Seconds are whole in a site record; doubles from a foreign file may hold anything.
unsigned TruncatedSeconds(double v)
{
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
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

bool CConvartTheSkyFile::ReadCount()
{
    unsigned char count[2];
    File().Seek(kCountOffset);
    if (File().Read(count, 2) != 2) return false;
    m_uiCount = unsigned(count[0] | count[1] << 8);
    File().Seek(kHeaderLength);
    m_bFirst = true;
    return true;
}

bool CConvartTheSkyFile::StartAppending() { return File().SeekToEnd(); }

bool CConvartTheSkyFile::ReadRecord(CLocationData& data)
{
    CBufferedFile& file = File();
    unsigned char tag[2];
    if (!m_bFirst && file.Read(tag, 2) != 2) return false;
    unsigned char length = 0;
    if (file.Read(&length, 1) != 1) return false;
    m_strName.resize(length);
    if (file.Read(m_strName.data(), length) != length) return false;
    unsigned char block[kBlockLength];
    if (file.Read(block, kBlockLength) != size_t(kBlockLength)) return false;
    m_bFirst = false;

    convart::ResetEntry(data, 0);
    convart::SetName(data.m_strName1, convart::UpToZero(m_strName));
    DecodeBlock(block, data);
    return true;
}

void CConvartTheSkyFile::DecodeBlock(const unsigned char b[kBlockLength], CLocationData& data)
{
    CLocationOnEarth& p = data.m_Position;
    p.m_uiLatitudeD = unsigned(GetInt32(b + 0));
    p.m_uiLatitudeM = unsigned(GetInt32(b + 4));
    p.m_uiLatitudeS = TruncatedSeconds(GetDouble(b + 8));
    p.m_uiLongitudeD = unsigned(GetInt32(b + 16));
    p.m_uiLongitudeM = unsigned(GetInt32(b + 20));
    p.m_uiLongitudeS = TruncatedSeconds(GetDouble(b + 24));
    convart::SplitHours(GetDouble(b + 32), &data.m_iTimeDifferencePlus, &data.m_iTimeDifferenceH,
                        &data.m_iTimeDifferenceM);
    p.m_iLatitudeN = GetInt16(b + 40) == 1 ? 1 : 0;
    p.m_iLongitudeE = GetInt16(b + 42) == 1 ? 1 : 0;
    p.m_iLandHeight = GetInt32(b + 44);
    data.m_iDstCode = 0;
}

void CConvartTheSkyFile::EncodeBlock(const CLocationData& data, unsigned char b[kBlockLength])
{
    const CLocationOnEarth& p = data.m_Position;
    Put32(b + 0, p.m_uiLatitudeD);
    Put32(b + 4, p.m_uiLatitudeM);
    PutDouble(b + 8, double(p.m_uiLatitudeS));
    Put32(b + 16, p.m_uiLongitudeD);
    Put32(b + 20, p.m_uiLongitudeM);
    PutDouble(b + 24, double(p.m_uiLongitudeS));
    double hours = data.m_iTimeDifferenceH + data.m_iTimeDifferenceM * kOneSixtieth;
    PutDouble(b + 32, data.m_iTimeDifferencePlus ? hours : -hours);
    Put16(b + 40, p.m_iLatitudeN ? 1 : 0);
    Put16(b + 42, p.m_iLongitudeE ? 1 : 0);
    Put32(b + 44, uint32_t(p.m_iLandHeight));
}

bool CConvartTheSkyFile::WriteEntry(const CLocationData& data, int)
{
    if (data.IsFolder()) return true;
    // The count is 16 bits; one record more would wrap it and hide the records after it.
    if (m_uiCount >= kMaxCount) {
        m_bFull = true;
        return false;
    }
    // Tag, name and block go out in one write.
    unsigned char record[2 + 1 + 255 + kBlockLength];
    size_t at = 0;
    if (m_uiCount > 0) {
        Put16(record, kRecordTag);
        at = 2;
    }
    std::string_view name = std::string_view(data.m_strName1).substr(0, 255);
    record[at++] = static_cast<unsigned char>(name.size());
    std::memcpy(record + at, name.data(), name.size());
    at += name.size();
    EncodeBlock(data, record + at);
    at += kBlockLength;
    if (!File().Write(record, at)) return false;
    ++m_uiCount;
    return true;
}

bool CConvartTheSkyFile::WriteCount()
{
    CBufferedFile& file = File();
    unsigned char count[2];
    Put16(count, uint16_t(m_uiCount));
    int64_t end = file.Position();
    file.Seek(kCountOffset);
    bool ok = file.Write(count, 2) && file.Flush();
    file.Seek(end);
    return ok;
}
