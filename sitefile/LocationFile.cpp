// Opening, saving and closing site files, the identity record, the default
// file paths and the messages the library shows.
#include "sitefile/LocationFile.h"
#include "sitefile/SiteFileStrings.h"

#include "common/CmnLib.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"
#include "sitefile/RecordLayout.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sitefile;
using platform::SharedFile;
using platform::ShareMode;

// One record shared by all objects. The constructor takes its buffer sizes from it, so it has to
// be installed before an object is made.
CLocationFileInfo CLocationFile::m_lfileInfo;

namespace {

// Names of the settings entries that hold the default paths. Reader and writer share them, so
// renaming one hides the paths already stored under it.
constexpr const char* kStandardValue = "Standard Obs File";
constexpr const char* kFavoriteValue = "Favorites Obs File";

// Follows links, and takes any stat failure, a refused folder included, as "not there". The
// caller's st is filled only on success.
bool fileExists(const std::string& path, struct stat* st = nullptr)
{
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return false;
    if (st) *st = s;
    return true;
}

// The report of a failed file call: the path and the system's text.
void reportFileError(const std::string& path, int error)
{
    platform::MessageBox(path + "\n\n" + platform::SystemErrorText(error), platform::Icon::Exclamation,
                         platform::Buttons::Ok);
}

void deleteIfPresent(const std::string& path) { platform::RemoveTemporaryFile(path); }

// Moves the working copy of a failed save beside itself as
// "Recovered-<name>-<time>.obs" (no process id, so no cleanup takes it) and
// returns the new path; empty when even that fails.
std::string keepForRecovery(const std::string& workingCopy, const std::string& siteFile)
{
    std::string folder, name;
    platform::SplitPath(workingCopy, folder, name);
    std::string siteFolder, siteName;
    platform::SplitPath(siteFile, siteFolder, siteName);
    // "Home.obs" becomes "Home", so the suffix is not doubled below; a name that is just ".obs" is
    // 4 bytes long and stays as it is.
    if (siteName.size() > 4 && platform::EndsWithNoCase(siteName, ".obs")) siteName.resize(siteName.size() - 4);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 15 characters and a closing zero, well inside the 32 bytes.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The name comes from the site file but the folder from the working copy, so the rename stays
    // within one folder and has no data to copy.
    const std::string target = platform::JoinPath(folder, "Recovered-" + (siteName.empty() ? std::string("untitled") : siteName) + "-" + stamp + ".obs");
    if (::rename(workingCopy.c_str(), target.c_str()) != 0) return {};
    // Done only after the rename worked; if it failed, the working copy is still a temporary file
    // and Close() removes it.
    platform::UnregisterTemporaryFile(workingCopy);
    return target;
}

} // namespace

// ---- identity record ----

void CLocationFile::InitializeConstData(CLocationFileInfo* info)
{
    // Copies the caller's record, then overwrites the signature, the initialized mark and both
    // sizes, so whatever the caller put in those four is ignored. The signature has to be set
    // before the header length, which is computed from it.
    m_lfileInfo = *info;
    m_lfileInfo.m_strSignature = kSignature;
    m_lfileInfo.m_iInitialized = 1;
    m_lfileInfo.m_iHeaderLength =
        HeaderLength(int(m_lfileInfo.m_strApplicationName.size()), int(m_lfileInfo.m_strSignature.size()));
    m_lfileInfo.m_iRecordSize = RecordSize(m_lfileInfo.m_iLabelLength, m_lfileInfo.m_iNoteSize);
}

int CLocationFile::IsInitializeConstData() { return m_lfileInfo.m_iInitialized; }
int CLocationFile::GetLabelLength() { return m_lfileInfo.m_iLabelLength; }
int CLocationFile::GetNoteSize() { return m_lfileInfo.m_iNoteSize; }

int CLocationFile::GetHeaderLength()
{
    // Before the record is installed its signature is still empty, so the length is computed from
    // kSignature instead; both ways give the same result for the same application name.
    if (m_lfileInfo.m_iInitialized) return m_lfileInfo.m_iHeaderLength;
    return HeaderLength(int(m_lfileInfo.m_strApplicationName.size()), int(std::strlen(kSignature)));
}

int CLocationFile::GetRecordSize()
{
    // The stored size is 0 until the record is installed; until then it is worked out from the
    // default label and note lengths.
    if (m_lfileInfo.m_iInitialized) return m_lfileInfo.m_iRecordSize;
    return RecordSize(m_lfileInfo.m_iLabelLength, m_lfileInfo.m_iNoteSize);
}

// ---- life ----

CLocationFile::CLocationFile()
    : m_Buffer(size_t(GetHeaderLength() + GetRecordSize()), 0), m_iHeaderBytes(GetHeaderLength()),
      m_iRecordBytes(GetRecordSize())
{
}

// Closes the two files and nothing more. Ending a batch, saving the working copy and removing it
// are the work of Close().
CLocationFile::~CLocationFile()
{
    m_File.Close();
    m_LockFile.Close();
}

// Says whether records may be changed, not whether the site file can be replaced: an edit of a
// read-only or locked file still returns 1, because the changes go to the working copy.
int CLocationFile::IsEnableWriteAccess() const
{
    if (!m_File.IsOpen()) return 0;
    return (m_iAccessMode == modeReadCopy || m_iAccessMode == modeRead || m_iAccessMode == modeRead2) ? 0 : 1;
}

void CLocationFile::CloseFile()
{
    // The batch has to end while m_File is still open. Its result is dropped here; Close() ends
    // the batch itself because it needs the result. The file names stay set, so callers can still
    // delete the files afterwards.
    EndBatch();
    m_File.Close();
    m_LockFile.Close();
}

// ---- header ----

int CLocationFile::WriteHeader(SharedFile& file)
{
    const auto& info = m_lfileInfo;
    const int H = GetHeaderLength();
    std::vector<unsigned char> header(size_t(H), 0);
    PutU16(&header[kHeaderLengthAt], uint16_t(H));
    // Record 0 is the root that MakeRoot() writes next, so one slot is in use and the first free
    // one is record 1.
    PutI32(&header[kFirstFreeAt], 1);
    PutI32(&header[kSlotCountAt], 1);
    PutU16(&header[kRecordSizeAt], uint16_t(GetRecordSize()));
    PutU16(&header[kLabelLengthAt], uint16_t(info.m_iLabelLength));
    PutU16(&header[kNoteSizeAt], uint16_t(info.m_iNoteSize));
    const std::string signature = kSignature;
    // Both sizes count the closing zero and are stored in one byte, so a text may have at most 254
    // bytes.
    header[kSignatureSizeAt] = uint8_t(signature.size() + 1);
    header[kAppNameSizeAt] = uint8_t(info.m_strApplicationName.size() + 1);
    std::memcpy(&header[kSignatureAt], signature.c_str(), signature.size() + 1);
    // The application name starts right after the signature's closing zero, which is where
    // CheckHeader() looks for it.
    std::memcpy(&header[size_t(kSignatureAt) + signature.size() + 1], info.m_strApplicationName.c_str(),
                info.m_strApplicationName.size() + 1);
    // A short write counts as a failure, and the counters in memory change only once the whole
    // header is written.
    if (file.WriteAt(header.data(), header.size(), 0) != ssize_t(header.size())) return 0;
    m_iFirstFree = 1;
    m_iSlotCount = 1;
    return 1;
}

int CLocationFile::MakeRoot(SharedFile& file)
{
    const int R = GetRecordSize();
    std::vector<unsigned char> record(size_t(R), 0);
    // The links must be set explicitly: the buffer is zero-filled, and a link of 0 would point at
    // record 0, the root itself, instead of meaning none.
    PutI32(&record[kBackAt], -1);
    PutI32(&record[kNextAt], -1);
    PutI32(&record[kChildAt], -1);
    PutI32(&record[kUrlAt], -1);
    record[kKindAt] = 1;
    std::string name = m_iFileType == typeFavorite ? m_lfileInfo.m_strRootNameFavorite : m_lfileInfo.m_strRootName;
    // Cut to the label length so the copy cannot run into the fields behind it; a shorter name is
    // padded by the zeros already in the buffer.
    name.resize(std::min<size_t>(name.size(), size_t(m_lfileInfo.m_iLabelLength)));
    std::memcpy(&record[kName1At], name.data(), name.size());
    // Record 0 starts directly behind the header, so its offset is the header length.
    return file.WriteAt(record.data(), record.size(), GetHeaderLength()) == ssize_t(R) ? 1 : 0;
}

// The header goes first, and the root is not attempted if that fails. Callers have to treat 0 as a
// half-made file and clean it up.
int CLocationFile::Initialize(SharedFile& file) { return WriteHeader(file) && MakeRoot(file) ? 1 : 0; }

// Reads the stored header length first, then that many bytes, and compares them with the identity
// record. The checks run in order and a later mismatch replaces an earlier one, so a file of
// another application is reported as that even when its sizes differ too.
int CLocationFile::CheckHeader(SharedFile& file)
{
    const auto& info = m_lfileInfo;
    const int H = GetHeaderLength();
    const int A = int(info.m_strApplicationName.size());
    const int S = int(std::strlen(kSignature));
    unsigned char two[2];
    if (file.ReadAt(two, 2, 0) != 2) return headerUnreadable;
    const int h = GetU16(two);
    // Bounds the length before it is used as a buffer size, yet lets headers with a somewhat
    // different application name through to the exact checks. With an 8-byte name, h may run from
    // H - 5 to H + 255.
    if (!(H - A + 2 < h && h < H + 256)) return headerUnreadable;
    std::vector<unsigned char> header(size_t(h) + 1, 0); // one spare zero ends any text
    if (file.ReadAt(header.data(), size_t(h), 0) != ssize_t(h)) return headerUnreadable;

    int result = headerOk;
    if (h != H) result = headerLength;
    if (GetU16(&header[kLabelLengthAt]) != info.m_iLabelLength) result = headerLabelLength;
    if (GetU16(&header[kNoteSizeAt]) != info.m_iNoteSize) result = headerNoteSize;
    if (GetU16(&header[kRecordSizeAt]) != GetRecordSize()) result = headerRecordSize;
    auto textAt = [&](int offset) {
        // A header shorter than ours may end before this offset; the text then counts as empty
        // instead of being read past the end.
        if (offset >= h) return std::string();
        return std::string(reinterpret_cast<const char*>(&header[size_t(offset)]),
                           strnlen(reinterpret_cast<const char*>(&header[size_t(offset)]), size_t(h - offset)));
    };
    if (textAt(kSignatureAt) != kSignature) result = headerSignature;
    if (textAt(AppNameAt(S)) != info.m_strApplicationName) result = headerApplication;
    // The counters are taken over even when a check above failed, so a caller that only wants to
    // test a file must save and restore them, as IsValidFile() does.
    m_iFirstFree = GetI32(&header[kFirstFreeAt]);
    m_iSlotCount = GetI32(&header[kSlotCountAt]);
    return result;
}

// ---- messages ----

void CLocationFile::NotifyMessageBox(unsigned messageId)
{
    // An id of 0 means the application supplied no such message, and nothing is shown.
    if (messageId == 0) return;
    const std::string& root = m_iFileType == typeStandard ? m_lfileInfo.m_strRootName : m_lfileInfo.m_strRootNameFavorite;
    // The root name is held as Shift-JIS and has to be converted before it is joined with the
    // other texts.
    const std::string text =
        platform::Cp932ToUtf8Lossy(root) + ":\n" + m_strFileName + "\n\n" + platform::LoadString(messageId);
    platform::MessageBox(text, platform::Icon::Exclamation, platform::Buttons::Ok);
}

void CLocationFile::OpenResultMessageToDisplay(int result)
{
    // The open flag is masked out because a refused lock comes together with it: the file is open,
    // but the user still has to be told. The flags of a newly made file match no case, so it opens
    // without a message.
    switch (result & ~resultOpen) {
    case resultNotObsFile: NotifyMessageBox(m_lfileInfo.m_uiNotObsFileMessageID); break;
    case resultLockRefused:
        // A file marked read-only gets its own message rather than the one
        // about another program holding it.
        NotifyMessageBox(m_iReadOnlyAttribute && m_lfileInfo.m_uiReadOnlyMessageID ? m_lfileInfo.m_uiReadOnlyMessageID
                                                                                    : m_lfileInfo.m_uiLockedMessageID);
        break;
    case resultFailed: NotifyMessageBox(m_lfileInfo.m_uiOpenFailedMessageID); break;
    default: break;
    }
}

// ---- opening ----

int CLocationFile::Open(std::string& name, int fileType, int accessMode)
{
    // The name is also an output: for an untitled or a transfer file it comes back as the full
    // path that was opened.
    const int result = DoInitOpen(name, fileType, accessMode);
    OpenResultMessageToDisplay(result);
    return result;
}

int CLocationFile::OpenDefautName(const std::string& folder, int fileType, int accessMode)
{
    std::string name = platform::JoinPath(folder, DefaultNameOf(fileType));
    return Open(name, fileType, accessMode);
}

int CLocationFile::DoInitOpen(std::string& name, int fileType, int accessMode)
{
    // An object still open abandons its file; the working copy and an
    // untitled file are ours alone, so they go too.
    CloseFile();
    // Must run before the names and the access mode are overwritten below, since both still
    // describe the file opened before.
    deleteIfPresent(m_strFileNameTemp);
    if (m_iAccessMode == modeNewUntitled) deleteIfPresent(m_strFileName);
    m_iFileType = fileType;
    m_iAccessMode = accessMode;
    m_iModified = 0;
    m_iLocked = 0;
    m_iReadOnlyAttribute = 0;
    m_strFileName.clear();
    m_strFileNameTemp.clear();
    m_iFirstFree = m_iSlotCount = m_iHeld = 0;
    m_bVerified = false;
    m_States.clear();
    m_Status = {};
    ForgetImages();
    int result = resultOpen;

    // Shared way out once files may have been made: closes them and removes the working copy and
    // an untitled file. The status is kept across the closing, so the caller reads the reason for
    // the failure and not something set during cleanup.
    auto failWithCleanup = [&](int r) {
        const CLocationFileStatus reason = m_Status;
        CloseFile();
        deleteIfPresent(m_strFileNameTemp);
        if (accessMode == modeNewUntitled) deleteIfPresent(m_strFileName);
        m_Status = reason;
        return r;
    };

    const bool reading = accessMode == modeReadCopy || accessMode == modeRead || accessMode == modeRead2;
    // Edits go to a working copy, and the site file is replaced only in Close(). The modes
    // modeRead and modeRead2 use the site file itself, unless it has to be made up further down.
    bool withCopy = accessMode == modeEdit || accessMode == modeReadCopy;
    switch (accessMode) {
    case modeEdit:
    case modeReadCopy:
    case modeRead:
    case modeRead2: m_strFileName = name; break;
    case modeNewUntitled:
        // An untitled file gets a temporary name and no separate working copy; Close() asks for
        // its real name if there is something to save.
        m_strFileName = platform::CreateUniqueTempFile("OBS", ".tmp");
        if (m_strFileName.empty()) {
            FailErrno(errno ? errno : EIO);
            return resultFailed;
        }
        name = m_strFileName;
        break;
    case modeTempByName:
        // Only a bare name: the file must stay inside the private folder.
        m_strFileName = platform::PathInTempFolder(name);
        if (m_strFileName.empty()) {
            Fail(CLocationFileStatus::missing, sitefile::Text(sitefile::IDS_FAULT_NOT_BARE_NAME));
            return resultFailed;
        }
        name = m_strFileName;
        break;
    default: Fail(CLocationFileStatus::notOpen, sitefile::Text(sitefile::IDS_FAULT_UNKNOWN_MODE)); return resultFailed;
    }

    // An untitled file is exempt because its temporary name ends in .tmp. A transfer file has to
    // carry the .obs ending like the rest.
    if (accessMode != modeNewUntitled && !platform::EndsWithNoCase(m_strFileName, ".obs")) {
        Fail(CLocationFileStatus::notSiteFile, sitefile::Text(sitefile::IDS_FAULT_NOT_OBS_NAME));
        return resultNotObsFile;
    }

    struct stat st {};
    bool exists = fileExists(m_strFileName, &st);
    // A link at a transfer file's name is replaced below, never followed.
    struct stat own {};
    // stat() above follows a link to its target, while lstat() sees the link itself, so only this
    // call can tell the two apart.
    if (accessMode == modeTempByName && ::lstat(m_strFileName.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
        exists = false;
    // A folder, a pipe or a device is never a site file: opening a pipe
    // would wait for a writer, and a device has no end.
    if (exists && !S_ISREG(st.st_mode)) {
        Fail(S_ISDIR(st.st_mode) ? CLocationFileStatus::isDirectory : CLocationFileStatus::notRegularFile);
        return resultFailed;
    }
    m_iReadOnlyAttribute = exists && platform::IsReadOnlyFile(m_strFileName) ? 1 : 0;
    // A zero-byte file is treated like a missing one and gets a header and a root. A file with
    // even one byte in it has to pass CheckHeader() instead.
    const bool fresh = !exists || st.st_size == 0 || accessMode == modeNewUntitled || accessMode == modeTempByName;
    // A missing or empty file opened for reading, or marked read-only, is
    // never written: the new file exists only in a private working copy.
    const bool freshInCopy = fresh && (reading || (accessMode == modeEdit && m_iReadOnlyAttribute));
    // Another program of the user may have put a link or a hard link at a
    // name in the private folder: such a name is never followed, and a
    // transfer file is made anew, so whatever was there is replaced, never
    // written through.
    const int linkFlags = platform::IsInTempFolder(m_strFileName) ? O_NOFOLLOW : 0;
    // ENOENT is the normal case here: there was no earlier transfer file to replace.
    if (accessMode == modeTempByName && ::unlink(m_strFileName.c_str()) != 0 && errno != ENOENT) {
        reportFileError(m_strFileName, errno);
        FailErrno(errno);
        return resultFailed;
    }
    if (fresh && !freshInCopy) {
        SharedFile created;
        // For a transfer file, O_EXCL makes the creation fail if the name has appeared again since
        // the unlink above, instead of opening what is there.
        if (!created.Open(m_strFileName, ShareMode::ReadWriteExclusive, true, true,
                          accessMode == modeTempByName ? O_EXCL | O_NOFOLLOW : linkFlags)) {
            reportFileError(m_strFileName, created.LastError());
            FailErrno(created.LastError());
            return failWithCleanup(resultCreated);
        }
        if (Initialize(created)) {
            result = resultOpen | resultInitialized | resultCreated;
        } else {
            FailErrno(created.LastError() ? created.LastError() : EIO);
            // Without resultOpen this value means the file was created but could not be filled;
            // the test below turns it into a failure.
            result = resultCreated;
        }
        // The transfer file just made stays open: the name is not looked up again.
        if (accessMode == modeTempByName && (result & resultOpen)) m_File = std::move(created);
        // The exclusive hold from creating the file ends here, before the lock file and m_File
        // open the same path further down.
        created.Close();
        if (!(result & resultOpen)) {
            // Half a header is worse than what was there: put back the
            // missing or empty file of the edit modes.
            if (accessMode == modeEdit) {
                // In edit mode an existing file reaches this point only if it was empty, so
                // cutting it back to 0 bytes restores exactly what was there.
                if (!exists) {
                    ::unlink(m_strFileName.c_str());
                } else {
                    const int emptied = ::truncate(m_strFileName.c_str(), 0);
                    (void)emptied;
                }
            }
            return failWithCleanup(result);
        }
    }
    // This also gives modeRead and modeRead2 a working copy, the one case in which they have one.
    if (freshInCopy) withCopy = true;

    if (accessMode == modeEdit) {
        // The lock is on the site file itself and is held until Close(), while the edits go to the
        // working copy.
        if (!m_iReadOnlyAttribute && m_LockFile.Open(m_strFileName, ShareMode::ReadWriteDenyWrite, false, false, linkFlags)) {
            m_iLocked = 1;
        } else {
            // A refused lock does not stop the opening. The flag leads to a message, and since
            // m_iLocked stays 0, Close() asks for another path instead of saving over this file.
            result |= resultLockRefused;
            // With the read-only mark set, the lock was not even tried, so the lock file has no
            // error to report.
            if (m_iReadOnlyAttribute) Fail(CLocationFileStatus::readOnly);
            else FailErrno(m_LockFile.LastError() ? m_LockFile.LastError() : EWOULDBLOCK);
        }
    }

    if (withCopy) {
        m_strFileNameTemp = platform::CreateUniqueTempFile("OBS", ".tmp");
        if (m_strFileNameTemp.empty()) {
            FailErrno(errno ? errno : EIO);
            return failWithCleanup(resultFailed);
        }
        // There is no content to copy, so the working copy gets a header and a root of its own and
        // the site file stays untouched.
        if (freshInCopy) {
            SharedFile created;
            if (!created.Open(m_strFileNameTemp, ShareMode::ReadWriteExclusive, false, true) || !Initialize(created)) {
                // A short write may leave no system error behind; EIO then stands in, so that the
                // failure still has a reason.
                FailErrno(created.LastError() ? created.LastError() : EIO);
                return failWithCleanup(resultFailed);
            }
            result |= resultInitialized;
        } else if (!CopyFile(m_strFileName, m_strFileNameTemp)) {
            return failWithCleanup(resultFailed);
        }
    }

    if (result & resultOpen) {
        const std::string& working = withCopy ? m_strFileNameTemp : m_strFileName;
        const bool writable =
            accessMode == modeEdit || accessMode == modeNewUntitled || accessMode == modeTempByName;
        // A transfer file is already open from its creation above. Private names are opened with
        // O_NOFOLLOW, so a link put there meanwhile makes the opening fail.
        if (!m_File.IsOpen() &&
            !m_File.Open(working, writable ? ShareMode::ReadWriteExclusive : ShareMode::ReadDenyWrite, false, false,
                         platform::IsInTempFolder(working) ? O_NOFOLLOW : 0)) {
            reportFileError(m_strFileName, m_File.LastError());
            FailErrno(m_File.LastError());
            return failWithCleanup(resultFailed);
        }
        // New files are read back as well, so the free-record and slot counters come from the file
        // by the same path in every mode.
        const int header = CheckHeader(m_File);
        if (header != headerOk) {
            Fail(CLocationFileStatus::notSiteFile,
                 header == headerUnreadable
                     ? sitefile::Text(sitefile::IDS_FAULT_NO_HEADER)
                     : sitefile::Text(sitefile::IDS_FAULT_HEADER_MISMATCH, {std::to_string(header)}));
            return failWithCleanup(resultNotObsFile);
        }
        // Walks never go past the records the file really holds, whatever
        // its header claims.
        const int64_t size = m_File.Size();
        // Counts whole records only. With a header of 100 bytes and records of 200, for instance,
        // a file of 650 bytes holds (650 - 100) / 200 = 2; the cut-off third is left out. A file
        // no longer than its header holds none.
        const int64_t held = size > GetHeaderLength() ? (size - GetHeaderLength()) / GetRecordSize() : 0;
        // The count is computed in 64 bits and limited here, because record numbers are ints.
        m_iHeld = held > INT32_MAX ? INT32_MAX : int(held);
    }
    return result;
}

// ---- copying and removing files ----

int CLocationFile::CopyFile(const std::string& source, const std::string& destination)
{
    // Never half a site file: the copy replaces the destination only once it
    // is complete on disk.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        // Taken at once, because showing the message may change errno before the status is set.
        const int error = errno;
        CCmnLib().ErrorMessageBox(error);
        return FailErrno(error);
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so what was checked is also what gets
    // copied, even if the name is given to something else meanwhile.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return Fail(S_ISDIR(st.st_mode) ? CLocationFileStatus::isDirectory : CLocationFileStatus::notRegularFile);
    }
    // Returns 0 on success, otherwise the system's error number.
    const int error = platform::ReplaceFile(destination, [in](int out) { return platform::CopyDescriptor(in, out); });
    ::close(in);
    if (error) {
        CCmnLib().ErrorMessageBox(error);
        return FailErrno(error);
    }
    return 1;
}

int CLocationFile::RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        reportFileError(path, error);
        return FailErrno(error);
    }
    return 1;
}

// ---- closing ----

int CLocationFile::Close(int save, int saveAs, std::string* savedPath)
{
    // Cleared before the batch is ended, so that a failure while flushing stays readable after
    // Close().
    m_Status = {};
    // What a batch still holds belongs to the file before it is saved.
    const int flushed = EndBatch();
    m_File.Close();
    // Kept in a local because the member is reset before the function ends.
    const int mode = m_iAccessMode;
    // An untitled file is its own working copy; the other modes save from the temporary copy, if
    // they have one.
    const std::string source = mode == modeNewUntitled ? m_strFileName : m_strFileNameTemp;
    std::string destination = m_strFileName;
    // The read modes have nothing to write back, a transfer file has been written in place, and a
    // negative mode means no file is open.
    if (mode == modeReadCopy || mode == modeRead || mode == modeTempByName || mode == modeRead2 || mode < 0)
        save = saveAs = 0;

    bool doSave = false, ask = false;
    // Modified, with save set, in edit mode with the lock held: saved to its own path without a
    // question. The same file read-only or not locked, or an untitled one: the user picks a path.
    // Not modified: only saveAs asks, and save alone does nothing.
    if (m_iModified && save) {
        if (saveAs || mode == modeNewUntitled ||
            (mode == modeEdit && (m_iReadOnlyAttribute || !m_iLocked)))
            ask = true;
        else
            doSave = true;
    } else if (saveAs) {
        ask = true;
    }
    if (ask) {
        platform::FileDialogRequest request;
        request.proposedPath = mode == modeNewUntitled ? GetDefaultFileName(m_iFileType) : m_strFileName;
        request.defaultExtension = "obs";
        request.filter = platform::LoadString(m_lfileInfo.m_uiFileFilterMessageID);
        request.pathMustExist = true;
        std::string chosen;
        // A cancelled dialog means "do not save", not a failure: doSave stays false, the result is
        // that of the flush, and the working copy is removed below.
        if (platform::CurrentPrompt().SavePath(request, chosen) && !chosen.empty()) {
            destination = chosen;
            doSave = true;
        }
    }

    // Saving over a file we hold keeps our lock until the new file is in place.
    int result = flushed;
    // Remembers that a save was asked for, because a failed flush clears doSave on the next line
    // and the edits must still be kept for recovery.
    const bool wanted = doSave;
    // A working copy that lacks part of the batch must not replace a complete site file.
    if (!flushed) doSave = false;
    if (doSave && !source.empty() && fileExists(source)) {
        SharedFile destinationLock;
        // Another existing file may be in use by a program, so it has to be lockable before it is
        // replaced. Our own path is left out, as m_LockFile covers it.
        if (destination != m_strFileName && fileExists(destination) &&
            !destinationLock.Open(destination, ShareMode::ReadWriteDenyWrite)) {
            CCmnLib().ErrorMessageBox(destinationLock.LastError());
            FailErrno(destinationLock.LastError());
            result = 0;
        } else {
            result = CopyFile(source, destination);
        }
    } else {
        // Nothing was written, so the path handed back is the one that was opened.
        destination = m_strFileName;
    }
    m_LockFile.Close();

    // A save that was asked for and failed (a full disk, a folder gone) must
    // not lose the edits: the working copy stays, under a name no cleanup
    // removes, and the failure says where.
    std::string recovered;
    // This has to come before the deletions: it renames the working copy, and an empty result lets
    // them go ahead.
    if (m_bKeepFailedSave && wanted && !result && !source.empty() && fileExists(source)) recovered = keepForRecovery(source, m_strFileName);
    if (recovered.empty()) {
        deleteIfPresent(m_strFileNameTemp);
        if (mode == modeNewUntitled) deleteIfPresent(m_strFileName);
    }
    if (savedPath) *savedPath = destination;

    // The names are cleared only now, since the copying, recovery and deletions above work with
    // them.
    m_strFileName.clear();
    m_strFileNameTemp.clear();
    m_iModified = 0;
    m_iReadOnlyAttribute = 0;
    m_iLocked = 0;
    // With -1 a second Close() saves nothing, because a negative mode clears both save and saveAs.
    m_iAccessMode = -1;
    m_iFileType = -1;
    m_iFirstFree = m_iSlotCount = m_iHeld = 0;
    m_bVerified = false;
    m_States.clear();
    ForgetImages();

    if (!recovered.empty()) {
        // Makes sure that a failed save has a code even if no step set one; a code already there
        // is more precise and is kept.
        if (m_Status.code == CLocationFileStatus::ok) m_Status.code = CLocationFileStatus::ioError;
        const std::string kept = sitefile::Text(sitefile::IDS_FAULT_EDITS_KEPT, {recovered});
        // The earlier reason is not replaced but joined with the place where the edits were kept.
        m_Status.fault =
            m_Status.fault.empty() ? kept : sitefile::Text(sitefile::IDS_FAULT_AND, {m_Status.fault, kept});
    }
    // The path of the recovered copy is added to the message, because the names in this object are
    // already cleared and the user needs it to find the edits.
    if (!result && m_lfileInfo.m_uiSaveFailedMessageID != 0)
        platform::MessageBox(platform::LoadString(m_lfileInfo.m_uiSaveFailedMessageID) +
                                 (recovered.empty() ? std::string() : "\n\n" + recovered),
                             platform::Icon::Exclamation, platform::Buttons::Ok);
    return result;
}

int CLocationFile::IsSaveFileConfirm()
{
    // Without a Cancel button the answer is Yes or No; anything but Yes becomes 0.
    return AskSaveFile(false) == 1 ? 1 : 0;
}

// Returns 1 for Yes, -1 for Cancel and 0 for No. It only asks; the caller passes the answer on to
// Close().
int CLocationFile::AskSaveFile(bool withCancel)
{
    // Nothing to save, or no question text supplied: 0 without asking, the same value as the
    // answer No.
    if (!m_iModified || m_lfileInfo.m_uiSaveConfirmMessageID == 0) return 0;
    const std::string& root = m_iFileType == typeStandard ? m_lfileInfo.m_strRootName : m_lfileInfo.m_strRootNameFavorite;
    const std::string text = platform::Cp932ToUtf8Lossy(root) + ":\n" + m_strFileName + "\n\n" +
                             platform::LoadString(m_lfileInfo.m_uiSaveConfirmMessageID);
    switch (platform::MessageBox(text, platform::Icon::Question,
                                 withCancel ? platform::Buttons::YesNoCancel : platform::Buttons::YesNo)) {
    case platform::Answer::Yes: return 1;
    case platform::Answer::Cancel: return -1;
    default: return 0;
    }
}

int CLocationFile::IsValidFile(const std::string& path)
{
    // Messages about this path carry its name.
    const std::string saved = m_strFileName;
    // NotifyMessageBox() prints this member, so it is borrowed for the check and put back at the
    // single exit below. An early return in between would leave the open file with the wrong name.
    m_strFileName = path;
    int valid = 0;
    if (!platform::EndsWithNoCase(path, ".obs")) {
        NotifyMessageBox(m_lfileInfo.m_uiNotObsFileMessageID);
    } else if (struct stat st {}; !fileExists(path, &st)) {
        // A missing file is acceptable, because opening it creates a new one; an empty file passes
        // below for the same reason.
        valid = 1;
    } else if (!S_ISREG(st.st_mode)) {
        // A folder, a pipe or a device is never a site file.
        NotifyMessageBox(m_lfileInfo.m_uiNotObsFileMessageID);
    } else {
        SharedFile file;
        if (!file.Open(path, ShareMode::ReadDenyWrite)) {
            reportFileError(path, file.LastError());
            NotifyMessageBox(m_lfileInfo.m_uiOpenFailedMessageID);
        } else {
            // CheckHeader() overwrites these counters, which belong to the file this object may
            // have open at the moment.
            const int firstFree = m_iFirstFree, slots = m_iSlotCount;
            const bool empty = file.Size() == 0;
            valid = (empty || CheckHeader(file) == headerOk) ? 1 : 0;
            m_iFirstFree = firstFree;
            m_iSlotCount = slots;
            if (!valid) NotifyMessageBox(m_lfileInfo.m_uiNotObsFileMessageID);
        }
    }
    m_strFileName = saved;
    return valid;
}

// ---- default files ----

std::string CLocationFile::GetDefaultFileName(int fileType)
{
    // Any type other than typeStandard reads the favourites entry; SetDefaultFileName() makes the
    // same choice, so the two stay in step.
    return platform::Settings(platform::kSharedDocumentsApp, "")
        .ReadString(fileType == typeStandard ? kStandardValue : kFavoriteValue, "");
}

void CLocationFile::SetDefaultFileName(int fileType, const std::string& folder, const std::string& name)
{
    // Without a name, the default name of the file type is used. The entry stores the joined path,
    // not the folder alone.
    const std::string file = !name.empty() ? name : std::string(DefaultNameOf(fileType));
    platform::Settings(platform::kSharedDocumentsApp, "")
        .WriteString(fileType == typeStandard ? kStandardValue : kFavoriteValue, platform::JoinPath(folder, file));
}

std::string CLocationFile::GetDefaultObsFileName() { return GetDefaultFileName(typeStandard); }
std::string CLocationFile::GetDefaultObsFileNameFavorite() { return GetDefaultFileName(typeFavorite); }

void CLocationFile::SetDefaultObsFileName(const std::string& folder, const std::string& name)
{
    SetDefaultFileName(typeStandard, folder, name);
}

void CLocationFile::SetDefaultObsFileNameFavorite(const std::string& folder, const std::string& name)
{
    SetDefaultFileName(typeFavorite, folder, name);
}

void CLocationFile::SetDefaultObsFilePath(const std::string& folder)
{
    // Both entries hold full paths, so moving the folder means rewriting each of them.
    SetDefaultFileName(typeStandard, folder, "");
    SetDefaultFileName(typeFavorite, folder, "");
}

int CLocationFile::DeleteClipbordFile(const std::string& name)
{
    const std::string path = platform::PathInTempFolder(name);
    // A name that is not a bare file name yields no path; it is refused without a message, so
    // nothing outside the private folder is deleted.
    if (path.empty()) return 0;
    // A file that is already gone counts as a failure here too: the user sees the system's text
    // and the result is 0.
    if (::unlink(path.c_str()) != 0) {
        reportFileError(path, errno);
        return 0;
    }
    return 1;
}
