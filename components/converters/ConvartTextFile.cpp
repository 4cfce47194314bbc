#include "components/converters/ConvartTextFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <cstdlib>

using convart::ParseDigits;

CFolderOutline::Line CConvartTextFile::ClassifyForScan(std::string_view line, bool* counts)
{
    CFolderOutline::Line c = CFolderOutline::Classify(line);
    *counts = c.kind != CFolderOutline::kEnd;
    return c;
}

CConvartOutlineFile::ReadResult CConvartTextFile::ReadEntry(CLocationData& data, int* level)
{
    for (;;) {
        if (!ReadLine(m_strLine)) return File().Failed() ? kReadError : kEndOfFile;
        if (m_strLine.empty()) continue;
        CFolderOutline::Line line = CFolderOutline::Classify(m_strLine);
        if (line.kind == CFolderOutline::kEnd) {
            m_Outline.Apply(line);
            continue;
        }
        if (line.kind == CFolderOutline::kFolder) {
            m_Outline.Apply(line);
            convart::ResetEntry(data, 1);
            convart::SetName(data.m_strName1, convart::TrimRight(line.rest));
            if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
            convart::SetName(data.m_strName2, convart::TrimRight(m_strNext));
            *level = m_Outline.Level();
            return kEntry;
        }

        convart::ResetEntry(data, 0);
        convart::SetName(data.m_strName1, convart::Trim(m_strLine));
        if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
        convart::SetName(data.m_strName2, convart::TrimRight(m_strNext));
        if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
        if (m_strNext.size() != size_t(kPositionLength)) return kMalformed;
        ParsePosition(m_strNext, data);
        if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
        if (m_strNext.size() != data.m_Notes.size() * 3) return kMalformed;
        for (size_t i = 0; i < data.m_Notes.size(); ++i)
            data.m_Notes[i] = static_cast<unsigned char>(ParseDigits(std::string_view(m_strNext).substr(i * 3, 3)));
        if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
        data.m_strUrl.assign(convart::TrimRight(m_strNext));
        *level = m_Outline.Level();
        return kEntry;
    }
}

void CConvartTextFile::ParsePosition(std::string_view line, CLocationData& data)
{
    CLocationOnEarth& p = data.m_Position;
    p.m_iLongitudeE = line[0] == 'E' ? 1 : 0;
    p.m_uiLongitudeD = unsigned(ParseDigits(line.substr(1, 3)));
    p.m_uiLongitudeM = unsigned(ParseDigits(line.substr(4, 2)));
    p.m_uiLongitudeS = unsigned(ParseDigits(line.substr(6, 2)));
    p.m_iLatitudeN = line[8] == 'N' ? 1 : 0;
    p.m_uiLatitudeD = unsigned(ParseDigits(line.substr(9, 2)));
    p.m_uiLatitudeM = unsigned(ParseDigits(line.substr(11, 2)));
    p.m_uiLatitudeS = unsigned(ParseDigits(line.substr(13, 2)));
    data.m_iTimeDifferencePlus = line[15] == '+' ? 1 : 0;
    data.m_iTimeDifferenceH = ParseDigits(line.substr(16, 2));
    data.m_iTimeDifferenceM = ParseDigits(line.substr(18, 2));
    int elevation = ParseDigits(line.substr(21, 4));
    p.m_iLandHeight = line[20] == '-' ? -elevation : elevation;
    data.m_iDstCode = ParseDigits(line.substr(25, 5));
}

bool CConvartTextFile::FormatPosition(const CLocationData& data, std::string& line)
{
    const CLocationOnEarth& p = data.m_Position;
    line.clear();
    if (data.m_iTimeDifferenceH < 0 || data.m_iTimeDifferenceM < 0 || data.m_iDstCode < 0) return false;
    line.push_back(p.m_iLongitudeE ? 'E' : 'W');
    convart::AppendZeroFilled(line, p.m_uiLongitudeD, 3);
    convart::AppendZeroFilled(line, p.m_uiLongitudeM, 2);
    convart::AppendZeroFilled(line, p.m_uiLongitudeS, 2);
    line.push_back(p.m_iLatitudeN ? 'N' : 'S');
    convart::AppendZeroFilled(line, p.m_uiLatitudeD, 2);
    convart::AppendZeroFilled(line, p.m_uiLatitudeM, 2);
    convart::AppendZeroFilled(line, p.m_uiLatitudeS, 2);
    line.push_back(data.m_iTimeDifferencePlus ? '+' : '-');
    convart::AppendZeroFilled(line, data.m_iTimeDifferenceH, 2);
    convart::AppendZeroFilled(line, data.m_iTimeDifferenceM, 2);
    line.push_back(p.m_iLandHeight < 0 ? '-' : '+');
    convart::AppendZeroFilled(line, std::llabs(p.m_iLandHeight), 4);
    convart::AppendZeroFilled(line, data.m_iDstCode, 5);
    // A wider value shifts every column after it and the line no longer reads back.
    return line.size() == size_t(kPositionLength);
}

std::string CConvartTextFile::FormatNotes(const CLocationData& data)
{
    std::string line;
    line.reserve(data.m_Notes.size() * 3);
    for (unsigned char b : data.m_Notes) convart::AppendZeroFilled(line, b, 3);
    return line;
}

bool CConvartTextFile::WriteEntry(const CLocationData& data, int level)
{
    if (convart::HasLineBreak(data.m_strName1) || convart::HasLineBreak(data.m_strName2)) return Refuse(data.m_strName1);
    if (data.IsFolder())
        return WriteLine(CFolderOutline::FolderLine(level, data.m_strName1)) && WriteLine(data.m_strName2);
    if (convart::HasLineBreak(data.m_strUrl)) return Refuse(data.m_strName1);
    if (!FormatPosition(data, m_strNext)) return Refuse(data.m_strName1);
    return WriteLine(data.m_strName1) && WriteLine(data.m_strName2) && WriteLine(m_strNext) &&
           WriteLine(FormatNotes(data)) && WriteLine(data.m_strUrl);
}
