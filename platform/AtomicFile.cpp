#include "platform/AtomicFile.h"

#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool CopyDescriptor(int from, int to)
{
    // A buffer as large as the file (a small file is the common case) up to
    // 256 KiB, left uninitialised: the read fills it.
    size_t size = 256 * 1024;
    struct stat st {};
    if (::fstat(from, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && size_t(st.st_size) < size)
        size = size_t(st.st_size) + 1; // one more byte, so the first read already sees the end
    const std::unique_ptr<char[]> buffer(new char[size]);
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(from, buffer.get(), size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(to, buffer.get() + done, size_t(n - done), offset + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = EIO;
                return false;
            }
            done += w;
        }
        offset += n;
    }
}

namespace {

// A fresh hidden file ".<name>.OBS<pid>-XXXXXX" in folder. A new target gets
// the permissions the process's umask gives (the kernel applies it to 0666),
// so the umask is never changed; an existing target's are set afterwards.
int createSibling(const std::string& folder, const std::string& name, bool existing, std::string& sibling)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937_64 random{std::random_device{}() ^ uint64_t(::getpid())};
    const std::string stem =
        (folder.empty() ? std::string("./") : folder) + "." + name + ".OBS" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        sibling = stem;
        for (int i = 0; i < 6; ++i) sibling += digits[random() % (sizeof digits - 1)];
        const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              existing ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool WriteAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

int ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write, bool* siblingCreated)
{
    if (siblingCreated) *siblingCreated = false;
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    struct stat st {};
    const bool existing = ::stat(target.c_str(), &st) == 0;
    // Only a regular file is replaced: renaming over a folder, a device or a
    // pipe would not mean what the caller asked for.
    if (existing && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;

    std::string folder, name;
    SplitPath(target, folder, name);
    // Siblings of this file that a killed process left behind.
    RemoveStaleTemporaryFiles(folder.empty() ? "." : folder, name);

    std::string sibling;
    const int fd = createSibling(folder, name, existing, sibling);
    if (fd < 0) return errno;
    RegisterTemporaryFile(sibling);
    if (siblingCreated) *siblingCreated = true;

    int error = 0;
    if (!write(fd)) error = errno ? errno : EIO;
    if (!error && existing) {
        // Keep the owner and group where the process may set them (root saving
        // another user's file); the permissions come after, since a change of
        // owner clears the set-id bits.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, uid_t(-1), st.st_gid);
        if (::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(sibling.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        RemoveTemporaryFile(sibling);
        return error;
    }
    UnregisterTemporaryFile(sibling);
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

std::string SqliteLeftoverBeside(const std::string& path)
{
    if (path.empty() || path == "-") return {};
    // SQLite names its journal after the path it was given and, for a link,
    // after the file the link leads to.
    std::vector<std::string> bases{path};
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        if (path != real) bases.emplace_back(real);
        std::free(real);
    }
    for (const std::string& base : bases) {
        const std::string journal = base + "-journal";
        const int fd = ::open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            char first = 0;
            const bool hot = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                             ::pread(fd, &first, 1, 0) == 1 && first != 0;
            ::close(fd);
            if (hot) return journal;
        }
        const std::string wal = base + "-wal";
        struct stat st {};
        if (::stat(wal.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0)) return wal;
    }
    return {};
}

} // namespace platform
