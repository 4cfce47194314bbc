/*
 * Reads and writes the CSV site list. An import runs from ImportInto through ReadRows, which
 * matches the header to the known columns, turns each further row into a checked Row and hands it
 * to a callback; the callback places the entry in the site file and creates folders that the paths
 * name. An export starts in ExportFrom, which settles the header and then lets RunExport drive the
 * walk with this object as writer. WriteEntry depends on parents coming before their children,
 * because m_Path remembers the folders above the current entry. A fault in a row is kept in
 * m_Error until ImportInto reports it.
 */
#include "components/converters/ConvartCsvFile.h"

#include "components/converters/ConvartEntry.h"
#include "components/converters/ConvartFields.h"
#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/CsvText.h"
#include "components/converters/ImportBatch.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// The order must match kColumnNames, because the header search uses the index of a name as its
// Column. kColumns stays last: it sizes both the name table and the position table in ReadRows.
enum Column { kPath, kType, kName1, kName2, kLatitude, kLongitude, kElevation, kUtcOffset, kDstCode, kUrl, kNotes,
              kColumns };
constexpr std::string_view kColumnNames[kColumns] = {"path",      "type",      "name1",      "name2",
                                                     "latitude",  "longitude", "elevation",  "utc_offset",
                                                     "dst_code",  "url",       "notes"};

// Folds only A-Z, whatever the locale, so "Latitude" matches "latitude" while bytes of multi-byte
// characters must be equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Control bytes have no place in a name or a link: a tab or a line break
// there would break every line-based format the name is later exported to.
bool HasControlByte(std::string_view text)
{
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

// Works on UTF-8, where "/" and "\" bytes are never part of another character; in Shift-JIS the
// second byte of a character can be 0x5C. A folder "A/B" becomes "A\/B", which SplitPath turns
// back into the single name "A/B".
void AppendEscapedName(std::string& out, std::string_view name)
{
    for (char c : name) {
        if (c == '/' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
}

// Splits a path into its folder names; false for an empty name or a "\" before anything but "/" or "\".
bool SplitPath(std::string_view path, std::vector<std::string>& names)
{
    names.clear();
    // No path is valid and yields no names: the entry goes directly into the folder that receives
    // the import.
    if (path.empty()) return true;
    std::string name;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\') {
            // The bounds test comes first, so a "\" at the very end is refused before the next
            // byte is looked at.
            if (i + 1 == path.size() || (path[i + 1] != '/' && path[i + 1] != '\\')) return false;
            name.push_back(path[++i]);
        } else if (c == '/') {
            if (name.empty()) return false;
            names.push_back(std::move(name));
            // A moved-from string has an unspecified value, so it is cleared before the next name
            // is collected.
            name.clear();
        } else {
            name.push_back(c);
        }
    }
    // Catches a closing "/": "A/B/" leaves an empty last name and is refused.
    if (name.empty()) return false;
    names.push_back(std::move(name));
    return true;
}

// Gives -1 for anything but a hexadecimal digit; the caller must test for that before it combines
// two digits, as in "f0" = 15 * 16 + 0 = 240.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

struct CConvartCsvFile::Row {
    std::vector<std::string> path; // Shift-JIS folder names
    CLocationData data{CLocationFile::GetNoteSize()};
};

bool CConvartCsvFile::ReadRows(const std::function<bool(Row&)>& take, long long* lines)
{
    using namespace convart;
    std::string text;
    if (!ReadWhole(text)) return false;
    // Lines that are not blank, less the header: the rows, unless a quoted
    // field spans lines.
    long long filled = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // A line holding only "\r" is the blank line of a CRLF file and does not count. A header
        // and three rows give filled = 4, hence 3 promised rows.
        if (end > at && !(end == at + 1 && text[at] == '\r')) ++filled;
        at = end + 1;
    }
    *lines = filled > 1 ? filled - 1 : 1;
    long long rows = 0;
    // One Row serves the whole reading and is overwritten by the next one, so take must use or
    // copy what it needs before it returns.
    Row row;

    csv::Reader reader(text);
    std::vector<std::string> fields;
    static const std::string kFieldTooLong = "> " + std::to_string(csv::kMaxFieldBytes) + " bytes";
    auto fault = [&](std::string_view entry, unsigned field, std::string_view found) {
        // The texts of the message are Shift-JIS; what cannot be shown becomes '?'.
        return m_Error.Set(false, reader.RowLine(), platform::Utf8ToCp932Lossy(entry), field,
                           platform::Utf8ToCp932Lossy(found));
    };
    // The header: which column holds what.
    int at[kColumns];
    for (int& a : at) a = -1;
    for (;;) {
        const auto r = reader.Next(fields);
        if (r == csv::Reader::kEnd) return fault({}, IDS_FIELD_CSV_HEADER, {});
        if (r == csv::Reader::kBadQuote) return fault({}, IDS_FIELD_CSV_SYNTAX, {});
        if (r == csv::Reader::kTooLong) return fault({}, IDS_FIELD_CSV_SYNTAX, kFieldTooLong);
        if (!(fields.size() == 1 && fields[0].empty())) break; // blank lines before it
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string_view name = Trim(fields[i]);
        int column = -1;
        for (int c = 0; c < kColumns; ++c)
            if (EqualsIgnoringCase(name, kColumnNames[c])) column = c;
        // Refuses unknown columns and also a column named twice, since only one position can be
        // kept for each.
        if (column < 0 || at[column] >= 0) return fault({}, IDS_FIELD_CSV_HEADER, fields[i]);
        at[column] = int(i);
    }
    if (at[kName1] < 0 || at[kLatitude] < 0 || at[kLongitude] < 0)
        return fault({}, IDS_FIELD_CSV_HEADER, std::string(kHeader));
    const size_t width = fields.size();

    std::string sjis;
    for (;;) {
        const auto r = reader.Next(fields);
        if (r == csv::Reader::kEnd) break;
        if (r == csv::Reader::kBadQuote) return fault({}, IDS_FIELD_CSV_SYNTAX, {});
        if (r == csv::Reader::kTooLong) return fault({}, IDS_FIELD_CSV_SYNTAX, kFieldTooLong);
        if (fields.size() == 1 && fields[0].empty()) continue; // a blank line
        static const std::string empty;
        auto get = [&](Column c) -> const std::string& {
            return at[c] >= 0 && size_t(at[c]) < fields.size() ? fields[size_t(at[c])] : empty;
        };
        // Text fields lose the mark that kept spreadsheets from taking them for formulas.
        for (Column c : {kPath, kName1, kName2, kUrl})
            if (at[c] >= 0 && size_t(at[c]) < fields.size()) {
                std::string& f = fields[size_t(at[c])];
                // The value is the tail of the field, so the difference in length is the number of
                // bytes to erase in front. Doing this in place before name1 is bound lets every
                // later get, and the error messages, see the cleaned text.
                const size_t dropped = f.size() - csv::TextFieldValue(f).size();
                if (dropped) f.erase(0, dropped);
            }
        const std::string& name1 = get(kName1);
        // Missing fields at the end of a row are empty (some programs leave them
        // out); more fields than the header names are an error.
        if (fields.size() > width) return fault(name1, IDS_FIELD_CSV_SYNTAX, {});
        row.path.clear();
        CLocationData& d = row.data;

        std::string_view type = Trim(get(kType));
        int kind = 0;
        if (EqualsIgnoringCase(type, "folder")) kind = 1;
        else if (!type.empty() && !EqualsIgnoringCase(type, "site")) return fault(name1, IDS_FIELD_KIND, type);
        // Clears what the previous row left, so that columns absent from this row fall back to the
        // defaults. It also gives m_Notes the size that the notes check below compares with.
        ResetEntry(d, kind);

        // Names: Shift-JIS, within the label length.
        auto name = [&](const std::string& utf8, std::string& out, unsigned field) {
            // The length is checked after the conversion because the label limit counts Shift-JIS
            // bytes. A name that is too long is refused here, not cut as SetName would do.
            if (HasControlByte(utf8) || !ToCp932Text(utf8, sjis) || !NameFits(sjis))
                return fault(name1, field, utf8);
            out = sjis;
            return true;
        };
        if (!name(name1, d.m_strName1, IDS_FIELD_NAME1) || !name(get(kName2), d.m_strName2, IDS_FIELD_NAME2))
            return false;
        std::vector<std::string> utf8Path;
        if (!SplitPath(get(kPath), utf8Path)) return fault(name1, IDS_FIELD_PATH, get(kPath));
        for (const std::string& folder : utf8Path) {
            // sjis is both the scratch buffer and the output here; the lambda then merely assigns
            // the string to itself.
            if (!name(folder, sjis, IDS_FIELD_PATH)) return false;
            row.path.push_back(sjis);
        }
        // A folder row is complete with its path and names; whatever its remaining columns hold is
        // not examined.
        if (kind) {
            ++rows;
            if (!take(row)) return false;
            continue;
        }

        CLocationOnEarth& p = d.m_Position;
        if (!ParseAngle(get(kLatitude), 90, 'N', 'S', &p.m_iLatitudeN, &p.m_uiLatitudeD, &p.m_uiLatitudeM,
                        &p.m_uiLatitudeS))
            return fault(name1, IDS_FIELD_LATITUDE, get(kLatitude));
        if (!ParseAngle(get(kLongitude), 180, 'E', 'W', &p.m_iLongitudeE, &p.m_uiLongitudeD, &p.m_uiLongitudeM,
                        &p.m_uiLongitudeS))
            return fault(name1, IDS_FIELD_LONGITUDE, get(kLongitude));
        if (std::string_view v = Trim(get(kElevation)); !v.empty()) {
            double metres = 0;
            // A coarse bound that keeps the conversion to int in range; CheckSiteValues decides
            // after rounding. So -500.4 becomes -500 and passes, while -500.6 becomes -501 and is
            // refused there.
            if (!ParseStrictDecimal(v, &metres) || metres < kMinElevation - 1 || metres > kMaxElevation + 1)
                return fault(name1, IDS_FIELD_ELEVATION, v);
            p.m_iLandHeight = int(std::lround(metres));
        }
        if (std::string_view v = Trim(get(kUtcOffset)); !v.empty() &&
            !ParseUtcOffset(v, kMaxHours, &d.m_iTimeDifferencePlus, &d.m_iTimeDifferenceH, &d.m_iTimeDifferenceM))
            return fault(name1, IDS_FIELD_TIME_DIFFERENCE, v);
        if (std::string_view v = Trim(get(kDstCode)); !v.empty() && !ParseStrictDigits(v, &d.m_iDstCode))
            return fault(name1, IDS_FIELD_DST_CODE, v);
        // Has to follow the parsing of all numbers. It also catches a daylight-saving code too
        // large for an int, which ParseStrictDigits delivers as INT_MAX.
        if (unsigned field = CheckSiteValues(d)) return fault(name1, field, {});
        const std::string& url = get(kUrl);
        if (HasControlByte(url) || !ToCp932Text(url, d.m_strUrl)) return fault(name1, IDS_FIELD_URL, url);
        if (std::string_view v = Trim(get(kNotes)); !v.empty()) {
            // Two digits for each note byte, no more and no fewer, so the loop can index v without
            // further checks.
            if (v.size() != d.m_Notes.size() * 2) return fault(name1, IDS_FIELD_NOTES, v);
            for (size_t i = 0; i < d.m_Notes.size(); ++i) {
                const int hi = HexDigit(v[2 * i]), lo = HexDigit(v[2 * i + 1]);
                if (hi < 0 || lo < 0) return fault(name1, IDS_FIELD_NOTES, v);
                d.m_Notes[i] = static_cast<unsigned char>(hi * 16 + lo);
            }
        }
        ++rows;
        if (!take(row)) return false;
    }
    if (rows == 0) {
        ShowMessage(FormatModuleString(IDS_IMPORT_NOTHING, {GetFileName()}));
        return false;
    }
    return true;
}

// Uses one of two strategies. When the import can be taken back, rows are added as they are read;
// otherwise the file is read twice, first only to check it and then to add. In both, result stays
// kDone unless addRow itself stops the reading, which separates a failed add or a cancel from a
// fault in the file.
int CConvartCsvFile::ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    // Each folder's last child, so that the next entry goes after it without
    // walking the chain again.
    FolderEnds ends(file);
    auto add = [&](int parent, CLocationData& data, int* added) { return ends.Add(parent, data, added); };
    // The folders of this import by path (names joined with NUL, which no name holds).
    std::map<std::string, int> folders;
    CLocationData folder(CLocationFile::GetNoteSize());
    int result = kDone;
    long long done = 0, scale = 1;
    std::string key;
    // Walks the row's path from the target folder downwards, extending key by one name per step.
    // For the path A/B it looks up "A", then "A" NUL "B", creates whichever is not yet known, and
    // adds the entry under the last one.
    auto addRow = [&](Row& row) {
        int parent = int(record);
        key.clear();
        for (const std::string& name : row.path) {
            if (!key.empty()) key.push_back('\0');
            key += name;
            auto it = folders.find(key);
            if (it == folders.end()) {
                ResetEntry(folder, 1);
                folder.m_strName1 = name;
                int added = -1;
                if (!add(parent, folder, &added)) {
                    result = kFailed;
                    return false;
                }
                it = folders.emplace(key, added).first;
            }
            parent = it->second;
        }
        int added = -1;
        if (!add(parent, row.data, &added)) {
            result = kFailed;
            return false;
        }
        if (row.data.IsFolder()) {
            if (!key.empty()) key.push_back('\0');
            key += row.data.m_strName1;
            // Assigned, not emplaced: a folder row always adds a new folder, and later rows with
            // this path belong in it even if an earlier folder had the same path.
            folders[key] = added;
        }
        if (!notify->Progress(int(++done * 100 / scale), row.data.m_strName1)) {
            result = kCancelled;
            return false;
        }
        return true;
    };
    long long lines = 0;
    if (CanTakeBackImport()) {
        // One reading, adding row by row: a faulty row takes back every
        // entry added before it.
        if (!ReadRows(
                [&](Row& row) {
                    // ReadRows stores lines before it calls take for the first time, so the value
                    // is ready here. With 200 promised rows, the 50th reports 50 * 100 / 200 = 25
                    // percent.
                    scale = std::max(lines, 1LL);
                    return addRow(row);
                },
                &lines) &&
            result == kDone) {
            // Reached only for a fault in the file. After a cancel or a failed add, result is no
            // longer kDone and the code below returns it without taking anything back here.
            TakeBackImport();
            ReportImportError(m_Error, GetFileName());
            Finish(1);
            return kFailed;
        }
        Finish(1);
        return result;
    }
    // Every row is checked before the first entry is added.
    long long rows = 0;
    if (!ReadRows(
            [&](Row&) {
                ++rows;
                return true;
            },
            &lines)) {
        ReportImportError(m_Error, GetFileName());
        Finish(1);
        return kFailed;
    }
    // The exact count from the checking pass, and at least 1, because ReadRows fails when it finds
    // no row.
    scale = rows;
    // The second reading can still fail before addRow has set a result, for instance when the file
    // can no longer be read.
    if (!ReadRows(addRow, &lines) && result == kDone) result = kFailed;
    Finish(1);
    return result;
}

// path must already be escaped and in UTF-8, as WriteEntry builds it; the names and the URL are
// converted here. On false, row holds only a part of the line and must not be written.
bool CConvartCsvFile::FormatRow(const CLocationData& data, std::string_view path, std::string& row)
{
    using namespace convart;
    std::string utf8;
    row.clear();
    csv::AppendTextField(row, path);
    row.append(data.IsFolder() ? ",folder," : ",site,");
    if (!ToUtf8(data.m_strName1, utf8)) return false;
    csv::AppendTextField(row, utf8);
    row.push_back(',');
    if (!ToUtf8(data.m_strName2, utf8)) return false;
    csv::AppendTextField(row, utf8);
    if (data.IsFolder()) {
        // One comma for each of the seven columns after name2, so a folder row is as wide as the
        // header.
        row.append(",,,,,,,");
        return true;
    }
    const CLocationOnEarth& p = data.m_Position;
    row.push_back(',');
    row += FormatDegrees(p.m_iLatitudeN, p.m_uiLatitudeD, p.m_uiLatitudeM, p.m_uiLatitudeS);
    row.push_back(',');
    row += FormatDegrees(p.m_iLongitudeE, p.m_uiLongitudeD, p.m_uiLongitudeM, p.m_uiLongitudeS);
    row.push_back(',');
    row += std::to_string(p.m_iLandHeight);
    row.push_back(',');
    row += FormatUtcOffset(data.m_iTimeDifferencePlus, data.m_iTimeDifferenceH, data.m_iTimeDifferenceM);
    row.push_back(',');
    row += std::to_string(data.m_iDstCode);
    row.push_back(',');
    if (!ToUtf8(data.m_strUrl, utf8)) return false;
    csv::AppendTextField(row, utf8);
    row.push_back(',');
    bool any = false;
    for (unsigned char b : data.m_Notes) any = any || b != 0;
    if (any) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned char b : data.m_Notes) {
            row.push_back(kHex[b >> 4]);
            row.push_back(kHex[b & 15]);
        }
    }
    return true;
}

// Handles one entry of the walk; level counts the folders between the exported folder and the
// entry, 0 for its own entries. A refused entry leaves its name in m_strRefused, which ExportFrom
// passes to RunExport.
bool CConvartCsvFile::WriteEntry(const CLocationData& data, int level)
{
    if (level < 0) level = 0;
    // Leaves the folders the walk has come out of: after A/B/C, an entry at level 1 keeps only A.
    if (m_Path.size() > size_t(level)) m_Path.resize(size_t(level));
    std::string path;
    for (const std::string& name : m_Path) {
        if (!path.empty()) path.push_back('/');
        path += name;
    }
    // Values out of range would not read back; the export stops at them.
    if ((!data.IsFolder() && convart::CheckSiteValues(data)) || !FormatRow(data, path, m_strRow)) {
        m_strRefused = data.m_strName1;
        return false;
    }
    m_strRow.append("\r\n");
    if (data.IsFolder()) {
        std::string utf8, escaped;
        // The result needs no check, since FormatRow has just converted the same name
        // successfully.
        convart::ToUtf8(data.m_strName1, utf8);
        AppendEscapedName(escaped, utf8);
        m_Path.resize(size_t(level));
        m_Path.push_back(std::move(escaped));
    }
    return File().Write(m_strRow);
}

// A negative length counts as an error, an empty file gets the header, and a file with content
// must begin with exactly this header, in the same column order, although an import accepts other
// orders.
int CConvartCsvFile::ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record)
{
    using namespace convart;
    CBufferedFile& out = File();
    const int64_t length = out.Length();
    bool ok = length >= 0;
    if (ok && length == 0) {
        ok = out.Write(std::string(kHeader) + "\r\n");
    } else if (ok) {
        // Rows are added to a file of the same columns only.
        std::string line;
        out.Seek(0);
        ok = out.ReadLine(line);
        // Programs that save CSV as UTF-8 may put a byte order mark first; it is not part of the
        // header text.
        if (ok && line.substr(0, 3) == "\xEF\xBB\xBF") line.erase(0, 3);
        if (ok && line != kHeader) {
            ShowMessage(FormatModuleString(IDS_CSV_OTHER_COLUMNS, {GetFileName(), std::string(kHeader)}));
            Finish(0);
            return kFailed;
        }
        ok = ok && out.ContinueAfterLastLine("\r\n");
    }
    if (!ok) {
        Finish(0);
        return kFailed;
    }
    return RunExport(file, record, notify, *this, m_strRefused);
}
