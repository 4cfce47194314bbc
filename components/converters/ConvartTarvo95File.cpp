#include "components/converters/ConvartTarvo95File.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <cstring>
#include <string_view>

bool CConvartTarvo95File::CheckHeader(CBufferedFile& file)
{
    char signature[kSignatureLength];
    file.Seek(0);
    return file.Read(signature, kSignatureLength) == kSignatureLength &&
           std::memcmp(signature, kSignature, kSignatureLength) == 0;
}

bool CConvartTarvo95File::ReadRecord(CLocationData& data)
{
    CBufferedFile& file = File();
    if (file.Position() < kRecordLength) file.Seek(kRecordLength);
    unsigned char record[kRecordLength];
    for (;;) {
        if (file.Read(record, kRecordLength) != size_t(kRecordLength)) return false;
        if (record[0] != 0) break;
    }
    DecodeRecord(record, data);
    return true;
}

void CConvartTarvo95File::DecodeRecord(const unsigned char r[kRecordLength], CLocationData& data)
{
    std::string_view bytes(reinterpret_cast<const char*>(r), kRecordLength);
    auto field = [&](size_t offset, size_t size) { return bytes.substr(offset, size); };
    convart::ResetEntry(data, 0);
    convart::SetName(data.m_strName1, convart::UpToZero(field(0, 49)));
    CLocationOnEarth& p = data.m_Position;
    p.m_iLongitudeE = r[49] == 0 ? 1 : 0;
    p.m_uiLongitudeD = unsigned(convart::ParseDigits(field(50, 4)));
    p.m_uiLongitudeM = unsigned(convart::ParseDigits(field(54, 3)));
    p.m_uiLongitudeS = unsigned(convart::ParseDigits(field(57, 3)));
    p.m_iLatitudeN = r[60] == 0 ? 1 : 0;
    p.m_uiLatitudeD = unsigned(convart::ParseDigits(field(61, 3)));
    p.m_uiLatitudeM = unsigned(convart::ParseDigits(field(64, 3)));
    p.m_uiLatitudeS = 0;
    convart::SplitHours(convart::ParseDecimal(field(67, 6)), &data.m_iTimeDifferencePlus, &data.m_iTimeDifferenceH,
                        &data.m_iTimeDifferenceM);
    data.m_iDstCode = 0;
    if (!data.m_Notes.empty()) data.m_Notes[0] = r[73];
    p.m_iLandHeight = convart::ParseDigits(field(74, 6));
}
