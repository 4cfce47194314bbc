#include "components/converters/ConvartTextFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "sitefile/LocationFile.h"

#include <cstdlib>
#include <cstring>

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
            TakeFolder(line, data, level);
            if (!ReadLine(m_strNext)) return File().Failed() ? kReadError : kMalformed;
            convart::SetName(data.m_strName2, convart::TrimRight(m_strNext));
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

namespace {

// Exactly width digits of a value known to fit them.
char* PutDigits(char* p, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

struct NoteDigits {
    char text[256][3];
    NoteDigits()
    {
        for (unsigned v = 0; v < 256; ++v) PutDigits(text[v], v, 3);
    }
};

} // namespace

bool CConvartTextFile::FormatPosition(const CLocationData& data, std::string& line)
{
    const CLocationOnEarth& p = data.m_Position;
    const long long height = std::llabs(p.m_iLandHeight);
    // A wider value would shift every column after it and the line would no
    // longer read back; such a site is refused instead.
    const bool fits = p.m_uiLongitudeD <= 999 && p.m_uiLongitudeM <= 99 && p.m_uiLongitudeS <= 99 &&
                      p.m_uiLatitudeD <= 99 && p.m_uiLatitudeM <= 99 && p.m_uiLatitudeS <= 99 &&
                      data.m_iTimeDifferenceH >= 0 && data.m_iTimeDifferenceH <= 99 && data.m_iTimeDifferenceM >= 0 &&
                      data.m_iTimeDifferenceM <= 99 && height <= 9999 && data.m_iDstCode >= 0 &&
                      data.m_iDstCode <= 99999;
    line.clear();
    if (!fits) return false;
    char text[kPositionLength];
    char* at = text;
    *at++ = p.m_iLongitudeE ? 'E' : 'W';
    at = PutDigits(at, p.m_uiLongitudeD, 3);
    at = PutDigits(at, p.m_uiLongitudeM, 2);
    at = PutDigits(at, p.m_uiLongitudeS, 2);
    *at++ = p.m_iLatitudeN ? 'N' : 'S';
    at = PutDigits(at, p.m_uiLatitudeD, 2);
    at = PutDigits(at, p.m_uiLatitudeM, 2);
    at = PutDigits(at, p.m_uiLatitudeS, 2);
    *at++ = data.m_iTimeDifferencePlus ? '+' : '-';
    at = PutDigits(at, unsigned(data.m_iTimeDifferenceH), 2);
    at = PutDigits(at, unsigned(data.m_iTimeDifferenceM), 2);
    *at++ = p.m_iLandHeight < 0 ? '-' : '+';
    at = PutDigits(at, unsigned(height), 4);
    PutDigits(at, unsigned(data.m_iDstCode), 5);
    line.assign(text, kPositionLength);
    return true;
}

void CConvartTextFile::FormatNotes(const CLocationData& data, std::string& line)
{
    static const NoteDigits digits;
    line.resize(data.m_Notes.size() * 3);
    for (size_t i = 0; i < data.m_Notes.size(); ++i) std::memcpy(&line[i * 3], digits.text[data.m_Notes[i]], 3);
}

bool CConvartTextFile::WriteEntry(const CLocationData& data, int level)
{
    if (convart::HasLineBreak(data.m_strName1) || convart::HasLineBreak(data.m_strName2)) return Refuse(data.m_strName1);
    // The entry's lines go out in one write.
    std::string& out = m_strOut;
    out.clear();
    auto line = [&](std::string_view text) {
        out.append(text);
        out.append("\r\n", 2);
    };
    if (data.IsFolder()) {
        out.append(size_t(level + 1), '@');
        line(data.m_strName1);
        line(data.m_strName2);
        return File().Write(out);
    }
    if (convart::HasLineBreak(data.m_strUrl)) return Refuse(data.m_strName1);
    if (!FormatPosition(data, m_strNext)) return Refuse(data.m_strName1);
    FormatNotes(data, m_strLine);
    line(data.m_strName1);
    line(data.m_strName2);
    line(m_strNext);
    line(m_strLine);
    line(data.m_strUrl);
    return File().Write(out);
}
