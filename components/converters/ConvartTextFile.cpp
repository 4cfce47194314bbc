/*
 * Reads and writes a line-based text list in which a folder takes two lines (marked name, second
 * name) and a site five: two names, a fixed-column position line, the notes as three digits a
 * byte, and the URL. ReadEntry classifies the first line of an entry and pulls the remaining lines
 * itself, while m_Outline carries the folder level from one call to the next. WriteEntry produces
 * the same layout through FormatPosition and FormatNotes, and refuses a site whose values would
 * not fit the columns. The line buffers are members shared by reading and writing.
 */
#include "components/converters/ConvartTextFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/FolderOutline.h"
#include "sitefile/LocationFile.h"

#include <cstdlib>
#include <cstring>


// Classifies without touching m_Outline, so a scan leaves the folder level of a running read
// alone. End lines yield no entry and are not counted.
CFolderOutline::Line CConvartTextFile::ClassifyForScan(std::string_view line, bool* counts)
{
    CFolderOutline::Line c = CFolderOutline::Classify(line);
    *counts = c.kind != CFolderOutline::kEnd;
    return c;
}

// Returns one folder or site per call. When the result is not kEntry, data may already be partly
// filled, since fields are stored as their lines are accepted.
CConvartOutlineFile::ReadResult CConvartTextFile::ReadEntry(CLocationData& data, int* level)
{
    using namespace convart;
    for (;;) {
        if (!ReadLine(m_strLine)) return File().Failed() ? kReadError : kEndOfFile;
        // Blank lines are skipped only between entries. Inside an entry an empty line is a value,
        // such as an empty second name or URL.
        if (m_strLine.empty()) continue;
        CFolderOutline::Line line = CFolderOutline::Classify(m_strLine);
        if (line.kind == CFolderOutline::kEnd) {
            // An end line changes the level for the entries that follow but is no entry itself, so
            // the loop goes on.
            m_Outline.Apply(line);
            continue;
        }
        // A missing line names the entry and the line that should have come.
        auto next = [&](std::string_view entry, unsigned field) {
            // kEntry here only means that the line was read and parsing can go on. The line goes
            // into m_strNext, which keeps views into m_strLine valid.
            if (ReadLine(m_strNext)) return kEntry;
            return File().Failed() ? kReadError : Malformed(entry, field, {});
        };
        if (line.kind == CFolderOutline::kFolder) {
            std::string_view name = TrimRight(line.rest);
            if (!NameFits(name)) return Malformed(name, IDS_FIELD_NAME1, name);
            TakeFolder(line, data, level);
            if (ReadResult r = next(data.m_strName1, IDS_FIELD_NAME2); r != kEntry) return r;
            std::string_view name2 = TrimRight(m_strNext);
            if (!NameFits(name2)) return Malformed(data.m_strName1, IDS_FIELD_NAME2, name2);
            SetName(data.m_strName2, name2);
            return kEntry;
        }

        ResetEntry(data, 0);
        std::string_view name = Trim(m_strLine);
        if (!NameFits(name)) return Malformed(name, IDS_FIELD_NAME1, name);
        SetName(data.m_strName1, name);
        if (ReadResult r = next(data.m_strName1, IDS_FIELD_NAME2); r != kEntry) return r;
        std::string_view name2 = TrimRight(m_strNext);
        if (!NameFits(name2)) return Malformed(data.m_strName1, IDS_FIELD_NAME2, name2);
        SetName(data.m_strName2, name2);
        if (ReadResult r = next(data.m_strName1, IDS_FIELD_POSITION_LINE); r != kEntry) return r;
        if (m_strNext.size() != size_t(kPositionLength) || !ParsePosition(m_strNext, data))
            return Malformed(data.m_strName1, IDS_FIELD_POSITION_LINE, m_strNext);
        // ParsePosition checks the form only, so 99 minutes gets past it; the values are tested
        // here.
        if (unsigned field = CheckSiteValues(data)) return Malformed(data.m_strName1, field, m_strNext);
        if (ReadResult r = next(data.m_strName1, IDS_FIELD_NOTES); r != kEntry) return r;
        if (m_strNext.size() != data.m_Notes.size() * 3) return Malformed(data.m_strName1, IDS_FIELD_NOTES, m_strNext);
        // Three digits a byte (leading blanks allowed), each at most 255.
        for (size_t i = 0; i < data.m_Notes.size(); ++i) {
            const char* p = m_strNext.data() + 3 * i;
            int value = 0, digits = 0;
            for (int k = 0; k < 3; ++k) {
                const char c = p[k];
                // Blanks count only before the first digit: "  7" gives 7, while "1 2", three
                // blanks and "256" are refused.
                if (c == ' ' && digits == 0) continue;
                if (c < '0' || c > '9') return Malformed(data.m_strName1, IDS_FIELD_NOTES, m_strNext);
                value = value * 10 + (c - '0');
                ++digits;
            }
            if (digits == 0 || value > 255) return Malformed(data.m_strName1, IDS_FIELD_NOTES, m_strNext);
            data.m_Notes[i] = static_cast<unsigned char>(value);
        }
        if (ReadResult r = next(data.m_strName1, IDS_FIELD_URL); r != kEntry) return r;
        data.m_strUrl.assign(TrimRight(m_strNext));
        *level = m_Outline.Level();
        return kEntry;
    }
}

// For example "E1394129N353929+0900+004000000" reads as 139 degrees 41 minutes 29 seconds east, 35
// degrees 39 minutes 29 seconds north, +9:00, height 40, code 0. All ten numbers are parsed before
// anything is stored, so a false return leaves data unchanged.
bool CConvartTextFile::ParsePosition(std::string_view line, CLocationData& data)
{
    using convart::ParseStrictDigits;
    // The fixed offsets below index the line directly, so its length has to be settled first.
    if (line.size() != size_t(kPositionLength)) return false;
    auto oneOf = [](char c, char a, char b) { return c == a || c == b; };
    if (!oneOf(line[0], 'E', 'W') || !oneOf(line[8], 'N', 'S') || !oneOf(line[15], '+', '-') ||
        !oneOf(line[20], '+', '-'))
        return false;
    int v[10];
    // Offset and width of each number, in the order v is used below. The gaps at 0, 8, 15 and 20
    // are the letters and signs checked above.
    static constexpr size_t kFields[10][2] = {{1, 3},  {4, 2},  {6, 2},  {9, 2},  {11, 2},
                                              {13, 2}, {16, 2}, {18, 2}, {21, 4}, {25, 5}};
    for (int i = 0; i < 10; ++i)
        if (!ParseStrictDigits(line.substr(kFields[i][0], kFields[i][1]), &v[i])) return false;
    CLocationOnEarth& p = data.m_Position;
    p.m_iLongitudeE = line[0] == 'E' ? 1 : 0;
    p.m_uiLongitudeD = unsigned(v[0]);
    p.m_uiLongitudeM = unsigned(v[1]);
    p.m_uiLongitudeS = unsigned(v[2]);
    p.m_iLatitudeN = line[8] == 'N' ? 1 : 0;
    p.m_uiLatitudeD = unsigned(v[3]);
    p.m_uiLatitudeM = unsigned(v[4]);
    p.m_uiLatitudeS = unsigned(v[5]);
    data.m_iTimeDifferencePlus = line[15] == '+' ? 1 : 0;
    data.m_iTimeDifferenceH = v[6];
    data.m_iTimeDifferenceM = v[7];
    p.m_iLandHeight = line[20] == '-' ? -v[8] : v[8];
    data.m_iDstCode = v[9];
    return true;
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

// Ready-made text for each byte value, such as "007" for 7, without terminating zeros. FormatNotes
// builds it once, on its first call.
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
    // The sign has its own column, so the digits come from the absolute value: -5 is written as
    // "-0005".
    const long long height = std::llabs(p.m_iLandHeight);
    // A wider value would shift every column after it and the line would no
    // longer read back; such a site is refused instead.
    const bool fits = p.m_uiLongitudeD <= 999 && p.m_uiLongitudeM <= 99 && p.m_uiLongitudeS <= 99 &&
                      p.m_uiLatitudeD <= 99 && p.m_uiLatitudeM <= 99 && p.m_uiLatitudeS <= 99 &&
                      data.m_iTimeDifferenceH >= 0 && data.m_iTimeDifferenceH <= 99 && data.m_iTimeDifferenceM >= 0 &&
                      data.m_iTimeDifferenceM <= 99 && height <= 9999 && data.m_iDstCode >= 0 &&
                      data.m_iDstCode <= 99999;
    // Cleared before the test, so a refused site leaves an empty line and not the previous one.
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
    // ReadEntry accepts exactly three characters a byte, with no separators.
    line.resize(data.m_Notes.size() * 3);
    for (size_t i = 0; i < data.m_Notes.size(); ++i) std::memcpy(&line[i * 3], digits.text[data.m_Notes[i]], 3);
}

// Every check comes before the single write, so a refused entry leaves nothing half written in the
// file.
bool CConvartTextFile::WriteEntry(const CLocationData& data, int level)
{
    // Entries are read back by counting lines, so a break inside a name would push each following
    // line into the wrong field.
    if (convart::HasLineBreak(data.m_strName1) || convart::HasLineBreak(data.m_strName2) ||
        !CFolderOutline::Holds(data.m_strName1, data.IsFolder()))
        return Refuse(data.m_strName1);
    // The entry's lines go out in one write.
    std::string& out = m_strOut;
    out.clear();
    auto line = [&](std::string_view text) {
        out.append(text);
        out.append("\r\n", 2);
    };
    if (data.IsFolder()) {
        // One '@' more than the level: a folder at level 0 gets "@", one at level 2 "@@@".
        out.append(size_t(level + 1), '@');
        line(data.m_strName1);
        line(data.m_strName2);
        return File().Write(out);
    }
    if (convart::HasLineBreak(data.m_strUrl)) return Refuse(data.m_strName1);
    // m_strNext and m_strLine, the buffers ReadEntry reads into, serve here as scratch space for
    // the position and the notes.
    if (!FormatPosition(data, m_strNext)) return Refuse(data.m_strName1);
    FormatNotes(data, m_strLine);
    line(data.m_strName1);
    line(data.m_strName2);
    line(m_strNext);
    line(m_strLine);
    line(data.m_strUrl);
    return File().Write(out);
}
