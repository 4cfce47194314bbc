/*
 * Reads and writes lists with one fixed-column line of 69 bytes per site, set between the
 * outline's folder and end lines. Reading skips and counts lines that fit no pattern, but stops at
 * a site line with a bad value and names the field. ClassifySite has to accept a line before
 * ParseSite takes it apart, because ParseSite cuts the columns without checking them. The counts
 * kept by ReadEntry later decide whether the file is such a list at all. Writing refuses an entry
 * whose name or values do not fit the form.
 */
#include "components/converters/ConvartStellaNavFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartResources.h"
#include "sitefile/LocationFile.h"

#include <cmath>

namespace {
constexpr double kOneSixtieth = 0.016666666666666666;
}

// Looser than ReadEntry: a site counts by its length alone, without a look at its values. The
// count only drives the scan's progress.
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
            // An end line yields no entry but moves the level that the next site or folder is
            // given.
            m_Outline.Apply(line);
            continue;
        }
        if (line.kind == CFolderOutline::kFolder) {
            // Text that merely starts with "@" is no folder.
            if (convart::IsGarbledText(line.rest)) {
                ++m_llSkipped;
                continue;
            }
            TakeFolder(line, data, level);
            return kEntry;
        }
        switch (ClassifySite(m_strLine)) {
        case kNoSite: ++m_llSkipped; continue; // fits no pattern
        case kBadSite: {
            std::string_view name = convart::TrimRight(convart::CutText(m_strLine, kNameColumns));
            // A bad site has at least 69 bytes, so the cut behind the name stays inside the line.
            // The message shows all the value columns, not just the faulty one.
            return Malformed(name, m_uiBadField, std::string_view(m_strLine).substr(kNameColumns));
        }
        case kGoodSite: break;
        }
        ++m_llSites;
        convart::ResetEntry(data, 0);
        ParseSite(m_strLine, data);
        *level = m_Outline.Level();
        return kEntry;
    }
    return File().Failed() ? kReadError : kEndOfFile;
}

// A site line is one whose separators stand where the writer puts them and
// whose name is text; anything else is another program's line and skipped.
// Such a line whose values do not read or lie out of range is a faulty site.
CConvartStellaNavFile::SiteLine CConvartStellaNavFile::ClassifySite(std::string_view line)
{
    if (line.size() < size_t(kLineLength)) return kNoSite;
    auto oneOf = [](char c, char a, char b) { return c == a || c == b; };
    // Columns from 0: name 0 to 39, longitude 41 to 47 with E or W at 48, latitude 50 to 55 with N
    // or S at 56, elevation 58 to 61, the sign of the time difference at 63 and its hours at 64 to
    // 68. Columns 40, 49, 57 and 62 are blank.
    if (line[40] != ' ' || !oneOf(line[48], 'E', 'W') || line[49] != ' ' || !oneOf(line[56], 'N', 'S') ||
        line[57] != ' ')
        return kNoSite;
    if (convart::IsGarbledText(convart::CutText(line, kNameColumns))) return kNoSite;

    auto bad = [&](unsigned field) {
        m_uiBadField = field;
        return kBadSite;
    };
    double longitude = 0, latitude = 0, hours = 0;
    int elevation = 0;
    if (!convart::ParseStrictDecimal(line.substr(41, 7), &longitude) || longitude < 0 || longitude > 180)
        return bad(convart::IDS_FIELD_LONGITUDE);
    if (!convart::ParseStrictDecimal(line.substr(50, 6), &latitude) || latitude < 0 || latitude > 90)
        return bad(convart::IDS_FIELD_LATITUDE);
    // A wider elevation runs into the blank of column 62.
    std::string_view height = line.substr(58, 4);
    bool negative = false;
    size_t sign = height.find_first_not_of(' ');
    // The minus is taken off before the strict digit check and applied afterwards: "  -5" leaves
    // "5", which becomes -5.
    if (sign != std::string_view::npos && height[sign] == '-') {
        negative = true;
        height = height.substr(sign + 1);
    }
    if (!convart::ParseStrictDigits(height, &elevation) || line[62] != ' ') return bad(convart::IDS_FIELD_ELEVATION);
    if (negative) elevation = -elevation;
    if (elevation < convart::kMinElevation || elevation > convart::kMaxElevation)
        return bad(convart::IDS_FIELD_ELEVATION);
    // The sign has a column of its own, so a second one among the digits is refused, as in
    // "+-9.00". The limit lies one hour above kMaxHours so that kMaxHours with a fraction still
    // passes.
    if (!oneOf(line[63], '+', '-') || !convart::ParseStrictDecimal(line.substr(64, 5), &hours) ||
        line.substr(64, 5).find_first_of("+-") != std::string_view::npos || hours >= convart::kMaxHours + 1)
        return bad(convart::IDS_FIELD_TIME_DIFFERENCE);
    // Nothing but blanks may follow the last column.
    if (!convart::TrimRight(line.substr(size_t(kLineLength))).empty()) return bad(convart::IDS_FIELD_TIME_DIFFERENCE);
    return kGoodSite;
}

// The line must have at least kLineLength bytes, since columns are read by fixed position.
void CConvartStellaNavFile::ParseSite(std::string_view line, CLocationData& data)
{
    convart::SetName(data.m_strName1, convart::TrimRight(convart::CutText(line, kNameColumns)));
    double longitude = convart::ParseDecimal(line.substr(41, 7));
    if (line[48] == 'W') longitude = -longitude;
    double latitude = convart::ParseDecimal(line.substr(50, 6));
    if (line[56] == 'S') latitude = -latitude;
    int elevation = convart::ParseInteger(line.substr(58, 4));
    data.m_Position.Set(longitude, latitude, elevation);
    // The cut starts at the sign column, so "-03.50" is split as -3.5 hours.
    convart::SplitHours(convart::ParseDecimal(line.substr(63, 6)), &data.m_iTimeDifferencePlus,
                        &data.m_iTimeDifferenceH, &data.m_iTimeDifferenceM);
}

bool CConvartStellaNavFile::FormatSite(const CLocationData& data, std::string& line)
{
    // The name is cut on a character boundary and then padded. If a two-byte character would begin
    // at the last column, 39 bytes and a blank are written, and the columns behind stay in place.
    std::string_view name = convart::CutText(data.m_strName1, kNameColumns);
    line.assign(name);
    line.append(kNameColumns - name.size(), ' ');
    line.push_back(' ');
    line += convart::FormatFixed(std::fabs(data.m_Position.GetLongitude()), 3, 7, false);
    // The letter comes from the hemisphere flag and the number carries no sign.
    line.push_back(data.m_Position.m_iLongitudeE ? 'E' : 'W');
    line.push_back(' ');
    line += convart::FormatFixed(std::fabs(data.m_Position.GetLatitude()), 3, 6, false);
    line.push_back(data.m_Position.m_iLatitudeN ? 'N' : 'S');
    line.push_back(' ');
    // A height below sea level is written as 0.
    int elevation = data.m_Position.m_iLandHeight < 0 ? 0 : data.m_Position.m_iLandHeight;
    std::string digits = std::to_string(elevation);
    if (digits.size() < 4) line.append(4 - digits.size(), ' ');
    line += digits;
    line.push_back(' ');
    line.push_back(data.m_iTimeDifferencePlus ? '+' : '-');
    // Minutes become a fraction of an hour: 5 hours 30 minutes give 5.5. The sign is already
    // written, so only the size counts here.
    double hours = std::fabs(data.m_iTimeDifferenceH + data.m_iTimeDifferenceM * kOneSixtieth);
    line += convart::FormatFixed(hours, 2, 5, true);
    // Elevations from 10000 m or 100 hours and more would shift the columns.
    return line.size() == size_t(kLineLength);
}

bool CConvartStellaNavFile::WriteEntry(const CLocationData& data, int level)
{
    // A line break in the name would split the line in two. The outline is asked as well, for
    // folders and sites alike, whether it can hold the name.
    if (convart::HasLineBreak(data.m_strName1) || !CFolderOutline::Holds(data.m_strName1, data.IsFolder()))
        return Refuse(data.m_strName1);
    if (data.IsFolder()) return WriteLine(CFolderOutline::FolderLine(level, data.m_strName1));
    if (!FormatSite(data, m_strOut)) return Refuse(data.m_strName1);
    return WriteLine(m_strOut);
}
