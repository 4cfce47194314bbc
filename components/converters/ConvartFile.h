// One conversion run on a foreign file. An import reads the file in place;
// an export never writes it in place: it works on a copy in the private
// temporary folder and, on success only, puts the copy in place of the file
// in one rename. Whatever happens, no temporary file outlives the run.
#pragma once

#include "components/converters/BufferedFile.h"

#include <string>

struct stat;
class CExportWriter;
class CLocationFile;
class IMarivaneFileConvartNotify;

class CConvartFile {
public:
    CConvartFile();
    virtual ~CConvartFile();
    CConvartFile(const CConvartFile&) = delete;
    CConvartFile& operator=(const CConvartFile&) = delete;

    // read: 1 import, 0 export. Shows the file error boxes itself; a missing
    // import file, a read-only export target or a refused header fail silently.
    // Only regular files are read or replaced, and none above
    // convart::kMaxForeignFileSize is read. An export appends to the existing
    // file unless the host asked for a replacing export.
    int Open(const std::string& foreignFile, int read);
    // Ends the run; success decides whether an export's copy replaces the
    // foreign file. Returns 0 when that replacing failed.
    int Finish(int success);
    // The end every tree export shares: the walk over record's subtree into
    // writer, the working copy flushed and put in place, and a value that did
    // not fit (refused, filled in by the writer) named in a message.
    int RunExport(CLocationFile* file, long record, IMarivaneFileConvartNotify* notify, CExportWriter& writer,
                  const std::string& refused);

    // The file the run reads and writes: the foreign file for an import, the
    // working copy for an export.
    CBufferedFile& File() { return m_iRead ? m_File : m_FileTemp; }
    // Import: the file's length. Export: the foreign file's length before the run.
    int64_t GetSize() const { return m_iSize; }
    // The whole of File() from its start (GetSize() bytes); false when it
    // could not all be read.
    bool ReadWhole(std::string& bytes);
    int IsCreated() const { return m_iCreated; }
    const std::string& GetTempFileName() const { return m_strTempFileName; }
    const std::string& GetFileName() const { return m_strFileName; }

protected:
    // True when the file's first bytes are acceptable.
    virtual bool CheckHeader(CBufferedFile& file);
    // Writes the start of a new file.
    virtual bool WriteHeader(CBufferedFile& file);

private:
    int OpenImport();
    int OpenExport();
    bool CopyForeignToTemp();
    bool ReplaceForeignFile();
    void FileErrorMessage(int error) const;
    void ShowCopyError(int error) const;
    // Shows a message about the foreign file (its path, the size limit).
    void Refuse(unsigned message) const;
    bool CheckReadable(const struct stat& st) const;
    // The target is the site file being exported (or its working copy).
    bool IsSiteFile(const struct stat& st) const;
    void Discard();

    int64_t m_iSize = 0;
    std::string m_strFileName;
    std::string m_strTempFileName;
    int m_iRead = 0;
    int m_iCreated = 0;
    CBufferedFile m_File;
    CBufferedFile m_FileTemp;
    bool m_bOpen = false;
    bool m_bReplace = false;
};
