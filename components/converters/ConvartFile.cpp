#include "components/converters/ConvartFile.h"

#include "common/CmnLib.h"
#include "components/converters/ConvartModule.h"
#include "components/converters/ConvartResources.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/TempFolder.h"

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
    std::string format = convart::LoadModuleString(convart::IDS_FILE_ERROR);
    std::string text = m_strFileName + "\n\n" + platform::SystemErrorText(error);
    if (auto at = format.find("%s"); at != std::string::npos) {
        text = format;
        text.replace(at, 2, m_strFileName);
        if (auto second = text.find("%s", at + m_strFileName.size()); second != std::string::npos)
            text.replace(second, 2, platform::SystemErrorText(error));
    }
    platform::MessageBox(text, platform::Icon::Exclamation, platform::Buttons::Ok,
                         convart::LoadModuleString(convart::IDS_PROJNAME));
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

int CConvartFile::OpenImport()
{
    struct stat st {};
    if (::stat(m_strFileName.c_str(), &st) != 0) return 0;
    if (!m_File.Open(m_strFileName, platform::ShareMode::ReadDenyWrite)) {
        FileErrorMessage(m_File.LastError());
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
    struct stat st {};
    if (::stat(m_strFileName.c_str(), &st) != 0) {
        int fd = ::open(m_strFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            FileErrorMessage(errno);
            return 0;
        }
        ::close(fd);
        m_iCreated = 1;
    } else if (platform::IsReadOnlyFile(m_strFileName)) {
        return 0;
    }

    if (!m_File.Open(m_strFileName, platform::ShareMode::ReadWriteDenyWrite)) {
        FileErrorMessage(m_File.LastError());
        if (m_iCreated) ::unlink(m_strFileName.c_str());
        m_iCreated = 0;
        return 0;
    }
    m_iSize = m_iCreated ? 0 : m_File.Length();

    bool ok = false;
    m_strTempFileName = platform::CreateUniqueTempFile("OBS", ".tmp");
    if (m_strTempFileName.empty()) {
        CCmnLib().ErrorMessageBox(errno ? errno : EACCES);
    } else if (!CopyForeignToTemp()) {
        CCmnLib().ErrorMessageBox(errno ? errno : EIO);
    } else if (!m_FileTemp.Open(m_strTempFileName, platform::ShareMode::ReadWriteExclusive)) {
        FileErrorMessage(m_FileTemp.LastError());
    } else {
        m_FileTemp.Seek(0);
        ok = m_iCreated ? WriteHeader(m_FileTemp) && m_FileTemp.Flush() : CheckHeader(m_FileTemp);
    }
    if (!ok || m_iSize < 0) {
        Discard();
        return 0;
    }
    m_FileTemp.Seek(0);
    return 1;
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
// so the private temporary folder cannot hold that file.
bool CConvartFile::ReplaceForeignFile()
{
    const int from = m_FileTemp.Raw().Descriptor();
    bool siblingCreated = false;
    const int error = platform::ReplaceFile(
        m_strFileName, [from](int to) { return platform::CopyDescriptor(from, to); }, &siblingCreated);
    if (!error) return true;
    if (siblingCreated) {
        errno = error;
        return false;
    }
    // A folder we may not create files in still lets us rewrite the file itself.
    const int file = m_File.Raw().Descriptor();
    if (::ftruncate(file, 0) != 0) return false;
    return platform::CopyDescriptor(from, file) && ::fsync(file) == 0;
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
    if (success && flushed) {
        if (!ReplaceForeignFile()) {
            CCmnLib().ErrorMessageBox(errno ? errno : EIO);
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
