// The run of a line format with a folder outline (text, Stella Navigator):
// line reading and writing, the reader's current level, and the scan that
// closes the folders an existing file leaves open before an export appends.
#pragma once

#include "components/converters/ConvartFile.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/FolderOutline.h"

#include <string>
#include <string_view>

class CExportWriter;
class CLocationData;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartOutlineFile : public CConvartFile {
public:
    enum ReadResult { kEntry, kEndOfFile, kMalformed, kReadError };

    // Reads the existing content from its start, calling Progress for every
    // entry with k * 100 / estimate and the scan message (Shift-JIS), then
    // writes the end lines that close the folders left open. Returns a
    // convart::Result.
    int Scan(IMarivaneFileConvartNotify* notify, long long estimate, const std::string& message);

    // Reads the next folder or site; level receives the reader's level for it.
    virtual ReadResult ReadEntry(CLocationData& data, int* level) = 0;

    // The import loop: every entry goes into the site file through the level
    // stack, with progress after each. The run must be open for import. The
    // whole file is read once before anything is added: a file with a faulty
    // entry adds nothing and the fault is shown. Returns a convart::Result.
    int ImportInto(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record, long long estimate);
    // Export after the run was opened for export: scan, walk, finish. Shows
    // why an entry was refused. Returns a convart::Result.
    int ExportFrom(IMarivaneFileConvartNotify* notify, CLocationFile* file, long record, long long estimate,
                   unsigned scanMessage, CExportWriter& writer);

    CFolderOutline& Outline() { return m_Outline; }

    // The entry that an export could not write (name 1), empty when none.
    const std::string& RefusedEntry() const { return m_strRefused; }
    // Why the import refused the file (set by ReadEntry on kMalformed).
    const convart::ImportError& Error() const { return m_Error; }

protected:
    // How the scan sees a non-empty line: its outline kind and whether it counts as an entry.
    virtual CFolderOutline::Line ClassifyForScan(std::string_view line, bool* counts) = 0;

    // A file without a single entry is refused when the format says so.
    // Whether a file whose first reading found these entries is one of the
    // format's files at all (a format that skips foreign lines may ask for more).
    virtual bool HasEnoughEntries(long long entries) const
    {
        (void)entries;
        return true;
    }

    bool ReadLine(std::string& line)
    {
        ++m_llLine;
        return File().ReadLine(line);
    }
    // Records why the line just read is refused; returns kMalformed.
    ReadResult Malformed(std::string_view entry, unsigned field, std::string_view found)
    {
        m_Error.Set(false, m_llLine, entry, field, found);
        return kMalformed;
    }
    // Takes a folder line: the outline moves to its level and data becomes
    // the folder, with the line's name as name 1.
    void TakeFolder(const CFolderOutline::Line& line, CLocationData& data, int* level);
    bool WriteLine(std::string_view line);
    bool WriteEndLine() { return WriteLine(CFolderOutline::kEndMark); }
    // Refuses an entry whose values the format cannot hold; the export stops.
    bool Refuse(std::string_view name1);

    CFolderOutline m_Outline;
    std::string m_strLine;
    std::string m_strRefused;
    convart::ImportError m_Error;
    long long m_llLine = 0; // number of the line read last (from 1)
};
