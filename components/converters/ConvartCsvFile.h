// The CSV site list (UTF-8, RFC 4180) with a header row naming the columns:
//
//   path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes
//
// path      the folders above the entry, "/"-separated, starting below the
//           exported folder ("" for its own entries); "/" and "\" inside a
//           folder name are written "\/" and "\\"
// type      "site" or "folder"; a folder row carries path, names and nothing else
// latitude, longitude   signed decimal degrees (north, east positive), six
//           decimals; an import also takes D:M:S and N/S/E/W suffixes
// elevation metres; utc_offset "+09:00"; dst_code the daylight-saving code
// notes     the note bytes as hexadecimal digits, empty when all are zero
//
// An import names its columns by the header, in any order; name1, latitude
// and longitude are required, the others default to empty or zero, and an
// unknown column is an error. Folders named by paths are created as needed.
// Every row is checked before the first entry is added.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ExportTreeWalk.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CLocationData;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartCsvFile : public CConvartFile, public CExportWriter {
public:
    static constexpr std::string_view kHeader =
        "path,type,name1,name2,latitude,longitude,elevation,utc_offset,dst_code,url,notes";

    // The run must be open for import. Returns a convart::Result.
    int ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);
    // The run must be open for export: a new file gets the header; an
    // existing one must start with it and gets the rows appended.
    int ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record);

    bool WriteEntry(const CLocationData& data, int level) override;
    bool WriteEnd() override { return true; }
    bool UsesStoredValues() const override { return true; }

    // One row as written (without the line end); false when a text is no
    // valid Shift-JIS.
    static bool FormatRow(const CLocationData& data, std::string_view path, std::string& row);
    const convart::ImportError& Error() const { return m_Error; }

private:
    struct Row;
    // Reads the rows in turn and hands each to take; false on a fault in the
    // file (m_Error tells which) or as soon as take returns false. lines
    // receives the rows the file's lines promise, as a scale for progress.
    bool ReadRows(const std::function<bool(Row&)>& take, long long* lines);

    convart::ImportError m_Error;
    std::vector<std::string> m_Path; // escaped UTF-8 folder names of the walk
    std::string m_strRow;
    std::string m_strRefused;
};
