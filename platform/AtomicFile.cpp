#include "platform/AtomicFile.h"

#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool CopyDescriptor(int from, int to)
{
    std::vector<char> buffer(256 * 1024);
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(to, buffer.data() + done, size_t(n - done), offset + done);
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
    mode_t mode;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string folder, name;
    SplitPath(target, folder, name);
    std::string sibling = (folder.empty() ? std::string("./") : folder) + "." + name + ".OBSXXXXXX";
    const int fd = ::mkostemp(sibling.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    if (siblingCreated) *siblingCreated = true;

    int error = 0;
    if (!write(fd) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(sibling.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(sibling.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    if (int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace platform
