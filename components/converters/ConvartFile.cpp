#include "components/converters/ConvartFile.h"

#include "components/converters/ConvartModule.h"
#include "components/converters/ExportTreeWalk.h"
#include "components/converters/ConvartReport.h"
#include "components/converters/ConvartResources.h"
#include "components/converters/MarivaneFileConvart.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/SharedFile.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

CConvartFile::CConvartFile() = default;

CConvartFile::~CConvartFile()
{
    if (m_bOpen) Finish(0);
}

bool CConvartFile::CheckHeader(CBufferedFile&) { return true; }

bool CConvartFile::WriteHeader(CBufferedFile&) { return true; }

void CConvartFile::FileErrorMessage(int error) const
{
    convart::ShowMessage(
        convart::FormatModuleString(convart::IDS_FILE_ERROR, {m_strFileName, platform::SystemErrorText(error)}));
}

void CConvartFile::Refuse(unsigned message) const
{
    convart::ShowMessage(convart::FormatModuleString(
        message, {m_strFileName, std::to_string(convart::kMaxForeignFileSize)}));
}

int CConvartFile::Open(const std::string& foreignFile, int read)
{
    if (m_bOpen) Finish(0);
    m_strFileName = foreignFile;
    m_strTempFileName.clear();
    m_iRead = read ? 1 : 0;
    m_iCreated = 0;
    m_iSize = 0;
    int ok = m_iRead ? OpenImport() : OpenExport();
    m_bOpen = ok != 0;
    return ok;
}

// Only a regular file of a sane size is read: a device or a FIFO would never
// end, and a huge file is no site list.
bool CConvartFile::CheckReadable(const struct stat& st) const
{
    if (!S_ISREG(st.st_mode)) {
        Refuse(convart::IDS_NOT_REGULAR_FILE);
        return false;
    }
    if (st.st_size > convart::kMaxForeignFileSize) {
        Refuse(convart::IDS_FILE_TOO_LARGE);
        return false;
    }
    return true;
}

bool CConvartFile::IsSiteFile(const struct stat& st) const
{
    const CLocationFile* site = convart::CurrentSiteFile();
    if (!site) return false;
    for (const std::string* path : {&site->GetFileName(), &site->GetFileNameTemp()}) {
        struct stat other {};
        if (!path->empty() && ::stat(path->c_str(), &other) == 0 && other.st_dev == st.st_dev &&
            other.st_ino == st.st_ino)
            return true;
    }
    return false;
}

int CConvartFile::OpenImport()
{
    struct stat st {};
    if (::stat(m_strFileName.c_str(), &st) != 0) return 0;
    if (!CheckReadable(st)) return 0;
    if (!m_File.Open(m_strFileName, platform::ShareMode::ReadDenyWrite)) {
        FileErrorMessage(m_File.LastError());
        return 0;
    }
    // The name may have been pointed elsewhere between the two looks.
    if (::fstat(m_File.Raw().Descriptor(), &st) != 0 || !CheckReadable(st)) {
        m_File.Close();
        return 0;
    }
    m_File.Seek(0);
    if (!CheckHeader(m_File)) {
        m_File.Close();
        return 0;
    }
    m_File.Seek(0);
    m_iSize = m_File.Length();
    if (m_iSize < 0) {
        m_File.Close();
        return 0;
    }
    return 1;
}

int CConvartFile::OpenExport()
{
    m_bReplace = convart::CurrentExportMode() == convart::kExportReplace;
    struct stat st {};
    const bool exists = ::stat(m_strFileName.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        FileErrorMessage(errno);
        return 0;
    }
    if (exists) {
        // The new content is renamed over the target at the end: never over a
        // device, a FIFO or a folder, and never over the site file itself.
        if (!S_ISREG(st.st_mode)) {
            Refuse(convart::IDS_NOT_REGULAR_FILE);
            return 0;
        }
        if (IsSiteFile(st)) {
            Refuse(convart::IDS_SAME_AS_SITE_FILE);
            return 0;
        }
        if (platform::IsReadOnlyFile(m_strFileName)) return 0;
        // Appending reads the whole file first.
        if (!m_bReplace && !CheckReadable(st)) return 0;
    } else if (!m_bReplace) {
        int fd = ::open(m_strFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            FileErrorMessage(errno);
            return 0;
        }
        ::close(fd);
        m_iCreated = 1;
    }

    // An existing file stays locked until the new content is in place.
    if (exists || m_iCreated) {
        if (!m_File.Open(m_strFileName, platform::ShareMode::ReadWriteDenyWrite)) {
            FileErrorMessage(m_File.LastError());
            if (m_iCreated) ::unlink(m_strFileName.c_str());
            m_iCreated = 0;
            return 0;
        }
        struct stat opened {};
        if (::fstat(m_File.Raw().Descriptor(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            (!m_bReplace && opened.st_size > convart::kMaxForeignFileSize)) {
            Refuse(S_ISREG(opened.st_mode) ? convart::IDS_FILE_TOO_LARGE : convart::IDS_NOT_REGULAR_FILE);
            Discard();
            return 0;
        }
    }
    const bool fresh = m_iCreated || m_bReplace || !exists;
    m_iSize = fresh ? 0 : m_File.Length();

    bool ok = false;
    m_strTempFileName = platform::CreateUniqueTempFile("OBS", ".tmp");
    if (m_strTempFileName.empty()) {
        ShowCopyError(errno ? errno : EACCES);
    } else if (!fresh && !CopyForeignToTemp()) {
        ShowCopyError(errno ? errno : EIO);
    } else if (!m_FileTemp.Open(m_strTempFileName, platform::ShareMode::ReadWriteExclusive)) {
        FileErrorMessage(m_FileTemp.LastError());
    } else {
        m_FileTemp.Seek(0);
        ok = fresh ? WriteHeader(m_FileTemp) && m_FileTemp.Flush() : CheckHeader(m_FileTemp);
    }
    if (!ok || m_iSize < 0) {
        Discard();
        return 0;
    }
    m_FileTemp.Seek(0);
    return 1;
}

void CConvartFile::ShowCopyError(int error) const
{
    convart::ShowMessage(
        convart::FormatModuleString(convart::IDS_COPY_FAILED, {m_strFileName, platform::SystemErrorText(error)}));
}

bool CConvartFile::CopyForeignToTemp()
{
    int to = ::open(m_strTempFileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (to < 0) return false;
    bool ok = platform::CopyDescriptor(m_File.Raw().Descriptor(), to);
    int saved = errno;
    if (::close(to) != 0) ok = false;
    errno = saved;
    return ok;
}

void CConvartFile::Discard()
{
    m_FileTemp.Close();
    m_File.Close();
    if (!m_strTempFileName.empty()) ::unlink(m_strTempFileName.c_str());
    if (m_iCreated) ::unlink(m_strFileName.c_str());
    m_iCreated = 0;
}

// The new content goes into a fresh file beside the foreign file, which then
// takes the foreign file's name in one rename: the file is either the old one
// or the new one, never half written. The rename needs the same file system,
// so the private temporary folder cannot hold that file. A folder that takes
// no new file fails the export: rewriting the file in place could leave half
// of it behind.
bool CConvartFile::ReplaceForeignFile()
{
    struct stat st {};
    if (::stat(m_strFileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Refuse(convart::IDS_NOT_REGULAR_FILE);
        return false;
    }
    const int from = m_FileTemp.Raw().Descriptor();
    bool siblingCreated = false;
    const int error = platform::ReplaceFile(
        m_strFileName, [from](int to) { return platform::CopyDescriptor(from, to); }, &siblingCreated);
    if (!error) return true;
    if (!siblingCreated)
        convart::ShowMessage(convart::FormatModuleString(convart::IDS_CANNOT_REPLACE,
                                                         {m_strFileName, platform::SystemErrorText(error)}));
    else
        FileErrorMessage(error);
    return false;
}

int CConvartFile::RunExport(CLocationFile* file, long record, IMarivaneFileConvartNotify* notify,
                            CExportWriter& writer, const std::string& refused)
{
    int result = CExportTreeWalk::Run(file, int(record), notify, writer);
    if (result == convart::kDone && !File().Flush()) result = convart::kFailed;
    if (!Finish(result == convart::kDone) && result == convart::kDone) result = convart::kFailed;
    if (!refused.empty())
        convart::ShowMessage(
            convart::FormatModuleString(convart::IDS_VALUE_DOES_NOT_FIT, {platform::Cp932ToUtf8Lossy(refused)}));
    return result;
}

bool CConvartFile::ReadWhole(std::string& bytes)
{
    bytes.assign(size_t(GetSize()), '\0');
    File().Seek(0);
    return File().Read(bytes.data(), bytes.size()) == bytes.size();
}

int CConvartFile::Finish(int success)
{
    if (!m_bOpen) return 0;
    m_bOpen = false;
    if (m_iRead) {
        m_File.Close();
        return 1;
    }
    int result = 1;
    bool flushed = m_FileTemp.Flush();
    // A write that failed on the way (the disk is full, an I/O error) is said,
    // not only counted as a failure.
    if (m_FileTemp.Failed()) FileErrorMessage(m_FileTemp.LastError());
    if (success && flushed) {
        if (!ReplaceForeignFile()) {
            result = 0;
        } else {
            m_iCreated = 0; // the file is ours to keep now
        }
    } else if (success) {
        result = 0;
    }
    // The lock on the old file is held until the new one is in place.
    Discard();
    return result;
}
