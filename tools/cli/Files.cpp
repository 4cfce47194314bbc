/*
 * Moves whole files between disk and memory for the commands; the reading and writing functions
 * return false with a finished message in error. An export runs in three steps: PlanOutput looks
 * at the path and settles a kind in an OutputTarget, WriteOutput acts on that kind without asking
 * again, and ReportOutput tells the user if an existing file was changed. TempFile owns a
 * temporary path, and its folder when it made one, for as long as the object lives.
 */
#include "tools/cli/Files.h"

#include "tools/cli/CliStrings.h"

#include "platform/AtomicFile.h"
#include "platform/TempFolder.h"
#include "sitefile/RecordLayout.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

using platform::WriteAll;

// Appends to bytes without clearing it, so callers empty it first. After a failure bytes still
// holds the part already read.
bool ReadAll(int fd, const std::string& name, std::string& bytes, std::string& error, uint64_t limit = kMaxInputBytes)
{
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data did; nothing was lost, so the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Msg(IDS_CANNOT_BE_READ, {name, std::strerror(errno)});
            return false;
        }
        if (n == 0) return true;
        // Tested before appending, so bytes never grows past the limit. With a limit of 100 and 60
        // bytes held, 40 more pass and 41 are refused.
        if (bytes.size() + size_t(n) > limit) {
            error = Msg(IDS_LARGER_THAN, {name, std::to_string(kMaxInputBytes >> 20)});
            return false;
        }
        bytes.append(buffer, size_t(n));
    }
}

// Writes into an existing file or device as it stands (no replacement).
bool WriteInto(const std::string& path, int flags, const std::string& bytes, bool sync, std::string& error)
{
    // Without O_CREAT, a target that has vanished since planning is an error and is not made anew.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = Msg(IDS_CANNOT_OPEN_FOR_WRITING, {path, std::strerror(errno)});
        return false;
    }
    const bool ok = WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    // close() may change errno, so the reason is kept first.
    const int saved = errno;
    ::close(fd);
    if (!ok) error = Msg(IDS_PATH_REASON, {path, std::strerror(saved)});
    return ok;
}

// The header of a site file starts with its signature.
bool IsSiteFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const size_t length = std::strlen(sitefile::kSignature);
    std::string head(size_t(sitefile::kSignatureAt) + length, '\0');
    const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    // A file too short to hold the signature gives a smaller n and counts as no site file.
    return n == ssize_t(head.size()) && head.compare(size_t(sitefile::kSignatureAt), length, sitefile::kSignature) == 0;
}

} // namespace

bool ReadInput(const std::string& in, std::string& bytes, std::string& error)
{
    bytes.clear();
    if (in == "-") return ReadAll(STDIN_FILENO, Msg(IDS_STANDARD_INPUT), bytes, error);
    struct stat st {};
    if (::stat(in.c_str(), &st) != 0) {
        error = Msg(IDS_PATH_REASON, {in, errno == ENOENT ? Msg(IDS_NO_SUCH_FILE) : std::string(std::strerror(errno))});
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Msg(IDS_IS_FOLDER_NOT_FILE, {in});
        return false;
    }
    if (S_ISBLK(st.st_mode)) {
        error = Msg(IDS_IS_BLOCK_DEVICE, {in});
        return false;
    }
    // Refuses a big regular file before reading it. Pipes and character devices have no useful
    // size here, so for them the count in ReadAll sets the bound.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxInputBytes) {
        error = Msg(IDS_LARGER_THAN, {in, std::to_string(kMaxInputBytes >> 20)});
        return false;
    }
    const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Msg(IDS_CANNOT_BE_OPENED, {in, std::strerror(errno)});
        return false;
    }
    const bool ok = ReadAll(fd, in, bytes, error);
    ::close(fd);
    return ok;
}

bool ReadOwnFile(const std::string& path, const std::string& shownAs, std::string& bytes, std::string& error)
{
    bytes.clear();
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = Msg(IDS_CONVERTED_UNREADABLE, {shownAs, std::strerror(errno)});
        return false;
    }
    const bool ok = ReadAll(fd, shownAs, bytes, error, UINT64_MAX);
    ::close(fd);
    return ok;
}

// Changes nothing on disk. The order of the tests matters: option conflicts are refused even for
// "-", and the source file is ruled out before append or force is considered.
bool PlanOutput(const std::string& source, const std::string& out, bool append, bool force, bool canAppend,
                OutputTarget& target, std::string& error)
{
    target.path = out;
    if (append && force) {
        error = Msg(IDS_APPEND_AND_FORCE);
        return false;
    }
    if (append && !canAppend) {
        error = Msg(IDS_CANNOT_APPEND, {out});
        return false;
    }
    if (out == "-") {
        target.kind = OutputTarget::Stdout;
        return true;
    }
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = Msg(IDS_PATH_REASON, {out, std::strerror(errno)});
            return false;
        }
        struct stat link {};
        // stat() follows links, so its ENOENT can also mean a link whose target is gone. lstat()
        // sees the link itself and tells the two cases apart.
        if (::lstat(out.c_str(), &link) == 0) {
            error = Msg(IDS_LINK_TO_MISSING_FILE, {out});
            return false;
        }
        target.kind = OutputTarget::NewFile;
        return true;
    }
    struct stat src {};
    // Device and inode together identify the file, so another spelling, a hard link or a symbolic
    // link to the source is caught too.
    if (!source.empty() && ::stat(source.c_str(), &src) == 0 && src.st_dev == st.st_dev && src.st_ino == st.st_ino) {
        error = Msg(IDS_IS_THE_SOURCE, {out});
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Msg(IDS_IS_FOLDER_GIVE_NAME, {out});
        return false;
    }
    // Comes before the append and force tests, so /dev/null or a pipe needs neither option.
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        target.kind = OutputTarget::Special;
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        error = Msg(IDS_IS_DEVICE, {out});
        return false;
    }
    if (append) {
        target.kind = OutputTarget::Append;
        return true;
    }
    if (force) {
        target.kind = OutputTarget::Replace;
        return true;
    }
    // An existing regular file with neither option is always refused; only the advice differs.
    if (IsSiteFile(out))
        error = Msg(IDS_IS_SITE_FILE_FORCE, {out});
    else if (canAppend)
        error = Msg(IDS_EXISTS_APPEND_OR_FORCE, {out});
    else
        error = Msg(IDS_EXISTS_FORCE, {out});
    return false;
}

bool WriteOutput(const OutputTarget& target, const std::string& bytes, std::string& error)
{
    switch (target.kind) {
    case OutputTarget::Stdout:
        if (!WriteAll(STDOUT_FILENO, bytes)) {
            error = Msg(IDS_PATH_REASON, {Msg(IDS_STANDARD_OUTPUT), std::strerror(errno)});
            return false;
        }
        return true;
    // O_NOCTTY keeps a terminal from becoming the controlling one. No sync is asked for, since
    // fsync fails on pipes.
    case OutputTarget::Special: return WriteInto(target.path, O_WRONLY | O_NOCTTY, bytes, false, error);
    case OutputTarget::Append: return WriteInto(target.path, O_WRONLY | O_APPEND, bytes, true, error);
    case OutputTarget::NewFile:
    case OutputTarget::Replace: {
        // Returns 0 or an errno value, which is why the message uses the result and not errno.
        const int failed = platform::ReplaceFile(target.path, [&bytes](int fd) { return WriteAll(fd, bytes); });
        if (failed) {
            error = Msg(IDS_CANNOT_BE_WRITTEN_LEFT, {target.path, std::strerror(failed)});
            return false;
        }
        return true;
    }
    }
    return false;
}

void ReportOutput(const OutputTarget& target)
{
    if (target.kind == OutputTarget::Replace)
        std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_REPLACED, {target.path}).c_str());
    else if (target.kind == OutputTarget::Append)
        std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_APPENDED, {target.path}).c_str());
}

TempFile::TempFile() : path_(platform::CreateUniqueTempFile("OBS", ".tmp"))
{
    if (!path_.empty()) return;
    const int error = errno; // the file's failure, before the folder is looked at again
    if (!platform::TempFolder(problem_).empty()) problem_ = std::strerror(error);
}

TempFile::TempFile(const std::string& name)
{
    const std::string base = platform::TempFolder(problem_);
    if (base.empty()) return;
    // Such names would lead out of the new folder or name no file in it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        problem_ = Msg(IDS_NOT_A_FILE_NAME, {name});
        return;
    }
    // Named like the platform's temporary files, with the process id.
    std::string folder = base + "/OBS" + std::to_string(::getpid()) + "-XXXXXX";
    // Fills in the X's within the string itself, so folder holds the real name afterwards.
    if (!::mkdtemp(folder.data())) {
        problem_ = Msg(IDS_PATH_REASON, {base, std::strerror(errno)});
        return;
    }
    // Set only once the folder exists, so the destructor never removes one this object did not
    // make.
    folder_ = folder;
    path_ = folder + "/" + name;
    platform::RegisterTemporaryFile(path_);
}

TempFile::~TempFile()
{
    // The file goes first, because rmdir removes only an empty folder.
    if (!path_.empty()) platform::RemoveTemporaryFile(path_);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool WriteWhole(const std::string& path, const std::string& bytes, std::string& error)
{
    // An existing file is emptied and keeps its mode; 0600 applies only to one created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, bytes);
    const int saved = errno;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) error = Msg(IDS_PATH_REASON, {path, std::strerror(saved)});
    return ok;
}

} // namespace cli
