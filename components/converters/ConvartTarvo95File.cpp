/*
 * Decodes one site per fixed 80-byte record. CheckHeader compares the signature at the start of
 * the file, and ReadRecord then moves to the second record and reads on from there. Each record
 * passes CheckRecord on its raw bytes, then DecodeRecord, then CheckSiteValues on the decoded
 * numbers. The raw check has to come first, because after decoding a damaged field could no longer
 * be told from a real 0.
 */
#include "components/converters/ConvartTarvo95File.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartResources.h"
#include "sitefile/LocationFile.h"

#include <cmath>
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
    // After CheckHeader or Restart the position is still inside the first record, so this skips
    // the signature. Later calls are already past it and go on where they stopped.
    if (file.Position() < kRecordLength) file.Seek(kRecordLength);
    unsigned char record[kRecordLength];
    for (;;) {
        if (file.Read(record, kRecordLength) != size_t(kRecordLength)) return false;
        // Counted before the empty test, so skipped records keep their numbers and an error gives
        // the record's real place in the file.
        ++m_llRecord;
        if (record[0] != 0) break;
    }
    std::string_view name = convart::UpToZero(std::string_view(reinterpret_cast<const char*>(record), 49));
    // Bytes 49 to 79, everything after the name, go into the error as the offending text.
    if (unsigned field = CheckRecord(record))
        return m_Error.Set(true, m_llRecord, name, field, std::string_view(reinterpret_cast<const char*>(record) + 49, 31));
    DecodeRecord(record, data);
    if (unsigned field = convart::CheckSiteValues(data))
        return m_Error.Set(true, m_llRecord, name, field, std::string_view(reinterpret_cast<const char*>(record) + 49, 31));
    return true;
}

namespace {

// A numeric field holds blanks, then digits up to a zero byte or any other
// non-digit; an empty field reads as 0. Letters where the number belongs are
// a damaged record, not a 0.
bool FieldReads(std::string_view field, bool fraction)
{
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size() || field[i] == '\0') return true;
    // A sign or point must be followed by a digit: "-5" and ".5" pass, "-" alone does not. Only
    // the first digit is checked, so "12x" passes as well.
    if (fraction && (field[i] == '-' || field[i] == '+')) ++i;
    if (fraction && i < field.size() && field[i] == '.') ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

} // namespace

unsigned CConvartTarvo95File::CheckRecord(const unsigned char r[kRecordLength])
{
    std::string_view bytes(reinterpret_cast<const char*>(r), kRecordLength);
    if (!FieldReads(bytes.substr(50, 4), false) || !FieldReads(bytes.substr(54, 3), false) ||
        !FieldReads(bytes.substr(57, 3), false))
        return convart::IDS_FIELD_LONGITUDE;
    if (!FieldReads(bytes.substr(61, 3), false) || !FieldReads(bytes.substr(64, 3), false))
        return convart::IDS_FIELD_LATITUDE;
    if (!FieldReads(bytes.substr(67, 6), true)) return convart::IDS_FIELD_TIME_DIFFERENCE;
    // Hours beyond the field's reach must not come back as another value.
    if (std::fabs(convart::ParseDecimal(bytes.substr(67, 6))) >= convart::kMaxHours + 1)
        return convart::IDS_FIELD_TIME_DIFFERENCE;
    // Read without a sign, so a height such as "-5" is refused here.
    if (!FieldReads(bytes.substr(74, 6), false)) return convart::IDS_FIELD_ELEVATION;
    return 0;
}

void CConvartTarvo95File::DecodeRecord(const unsigned char r[kRecordLength], CLocationData& data)
{
    std::string_view bytes(reinterpret_cast<const char*>(r), kRecordLength);
    auto field = [&](size_t offset, size_t size) { return bytes.substr(offset, size); };
    convart::ResetEntry(data, 0);
    convart::SetName(data.m_strName1, convart::UpToZero(field(0, 49)));
    CLocationOnEarth& p = data.m_Position;
    // A zero byte means east, and any other value west; byte 60 works the same way for north and
    // south.
    p.m_iLongitudeE = r[49] == 0 ? 1 : 0;
    p.m_uiLongitudeD = unsigned(convart::ParseDigits(field(50, 4)));
    p.m_uiLongitudeM = unsigned(convart::ParseDigits(field(54, 3)));
    p.m_uiLongitudeS = unsigned(convart::ParseDigits(field(57, 3)));
    p.m_iLatitudeN = r[60] == 0 ? 1 : 0;
    p.m_uiLatitudeD = unsigned(convart::ParseDigits(field(61, 3)));
    p.m_uiLatitudeM = unsigned(convart::ParseDigits(field(64, 3)));
    // The record goes from latitude minutes (64 to 66) straight to the time difference at 67, so
    // there are no seconds to read.
    p.m_uiLatitudeS = 0;
    convart::SplitHours(convart::ParseDecimal(field(67, 6)), &data.m_iTimeDifferencePlus, &data.m_iTimeDifferenceH,
                        &data.m_iTimeDifferenceM);
    data.m_iDstCode = 0;
    if (!data.m_Notes.empty()) data.m_Notes[0] = r[73];
    p.m_iLandHeight = convart::ParseDigits(field(74, 6));
}
