#include "components/converters/ConvartStellaNavFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <cmath>

namespace {
constexpr double kOneSixtieth = 0.016666666666666666;
}

CFolderOutline::Line CConvartStellaNavFile::ClassifyForScan(std::string_view line, bool* counts)
{
    CFolderOutline::Line c = CFolderOutline::Classify(line.substr(0, kNameColumns));
    *counts = c.kind == CFolderOutline::kFolder || (c.kind == CFolderOutline::kSite && line.size() >= size_t(kLineLength));
    return c;
}

CConvartOutlineFile::ReadResult CConvartStellaNavFile::ReadEntry(CLocationData& data, int* level)
{
    while (ReadLine(m_strLine)) {
        if (m_strLine.empty()) continue;
        // Cut on a character boundary: a name that fills the 40 columns may end in half a character.
        std::string_view head = convart::CutText(m_strLine, kNameColumns);
        CFolderOutline::Line line = CFolderOutline::Classify(head);
        if (line.kind == CFolderOutline::kEnd) {
            m_Outline.Apply(line);
            continue;
        }
        if (line.kind == CFolderOutline::kFolder) {
            TakeFolder(line, data, level);
            return kEntry;
        }
        if (m_strLine.size() < size_t(kLineLength)) continue; // fits no pattern
        convart::ResetEntry(data, 0);
        ParseSite(m_strLine, data);
        *level = m_Outline.Level();
        return kEntry;
    }
    return File().Failed() ? kReadError : kEndOfFile;
}

void CConvartStellaNavFile::ParseSite(std::string_view line, CLocationData& data)
{
    convart::SetName(data.m_strName1, convart::TrimRight(convart::CutText(line, kNameColumns)));
    double longitude = convart::ParseDecimal(line.substr(41, 7));
    if (line[48] == 'W') longitude = -longitude;
    double latitude = convart::ParseDecimal(line.substr(50, 6));
    if (line[56] == 'S') latitude = -latitude;
    int elevation = convart::ParseInteger(line.substr(58, 4));
    data.m_Position.Set(longitude, latitude, elevation);
    convart::SplitHours(convart::ParseDecimal(line.substr(63, 6)), &data.m_iTimeDifferencePlus,
                        &data.m_iTimeDifferenceH, &data.m_iTimeDifferenceM);
}

bool CConvartStellaNavFile::FormatSite(const CLocationData& data, std::string& line)
{
    std::string_view name = convart::CutText(data.m_strName1, kNameColumns);
    line.assign(name);
    line.append(kNameColumns - name.size(), ' ');
    line.push_back(' ');
    line += convart::FormatFixed(std::fabs(data.m_Position.GetLongitude()), 3, 7, false);
    line.push_back(data.m_Position.m_iLongitudeE ? 'E' : 'W');
    line.push_back(' ');
    line += convart::FormatFixed(std::fabs(data.m_Position.GetLatitude()), 3, 6, false);
    line.push_back(data.m_Position.m_iLatitudeN ? 'N' : 'S');
    line.push_back(' ');
    int elevation = data.m_Position.m_iLandHeight < 0 ? 0 : data.m_Position.m_iLandHeight;
    std::string digits = std::to_string(elevation);
    if (digits.size() < 4) line.append(4 - digits.size(), ' ');
    line += digits;
    line.push_back(' ');
    line.push_back(data.m_iTimeDifferencePlus ? '+' : '-');
    double hours = std::fabs(data.m_iTimeDifferenceH + data.m_iTimeDifferenceM * kOneSixtieth);
    line += convart::FormatFixed(hours, 2, 5, true);
    // Elevations from 10000 m or 100 hours and more would shift the columns.
    return line.size() == size_t(kLineLength);
}

bool CConvartStellaNavFile::WriteEntry(const CLocationData& data, int level)
{
    if (convart::HasLineBreak(data.m_strName1)) return Refuse(data.m_strName1);
    if (data.IsFolder()) return WriteLine(CFolderOutline::FolderLine(level, data.m_strName1));
    if (!FormatSite(data, m_strOut)) return Refuse(data.m_strName1);
    return WriteLine(m_strOut);
}
