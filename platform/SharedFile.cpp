#include "platform/SharedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
std::atomic<int> g_failWriteCountdown{0};
std::atomic<int> g_failWriteError{0};
} // namespace

void FailWriteForTesting(int nth, int error)
{
    g_failWriteError.store(error);
    g_failWriteCountdown.store(nth > 0 ? nth : 0);
}

SharedFile::~SharedFile() { Close(); }

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(other.fd_), error_(other.error_), map_(other.map_), mapSize_(other.mapSize_), knownSize_(other.knownSize_)
{
    other.fd_ = -1;
    other.map_ = nullptr;
    other.mapSize_ = 0;
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        map_ = other.map_;
        mapSize_ = other.mapSize_;
        knownSize_ = other.knownSize_;
        other.fd_ = -1;
        other.map_ = nullptr;
        other.mapSize_ = 0;
    }
    return *this;
}

bool SharedFile::Open(const std::string& path, ShareMode mode, bool create, bool truncate, int extraFlags)
{
    Close();
    const bool readOnly = mode == ShareMode::ReadDenyWrite || mode == ShareMode::ReadUnlocked;
    int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | extraFlags;
    if (create) flags |= O_CREAT;
    // Not blocking: opening a pipe nobody writes to must not hang.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct flock lock {};
    lock.l_type = mode == ShareMode::ReadDenyWrite ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (mode != ShareMode::ReadUnlocked && ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        error_ = (errno == EACCES || errno == EAGAIN) ? EWOULDBLOCK : errno;
        ::close(fd);
        return false;
    }
    // Emptying waits for the lock, so a file another program holds is never cut.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        error_ = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    error_ = 0;
    Remap();
    return true;
}

void SharedFile::Close()
{
    Unmap();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SharedFile::Unmap()
{
    knownSize_ = 0;
    if (map_) ::munmap(const_cast<unsigned char*>(map_), mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
}

bool SharedFile::Remap()
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    knownSize_ = std::max(knownSize_, size_t(st.st_size));
    if (size_t(st.st_size) == mapSize_) return false;
    Unmap();
    if (st.st_size == 0) return false;
    void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return false;
    map_ = static_cast<const unsigned char*>(p);
    mapSize_ = size_t(st.st_size);
    knownSize_ = std::max(knownSize_, mapSize_);
    return true;
}

namespace {
constexpr size_t kLargeRead = size_t(16) << 10;
}

ssize_t SharedFile::ReadAt(void* buffer, size_t size, int64_t offset)
{
    if (offset < 0) {
        error_ = EINVAL;
        return -1;
    }
    // Small reads (records) come from the mapping; large sequential ones
    // (a buffer of a reader) are cheaper through pread than through a page
    // fault for every few pages of a mapping touched for the first time.
    // A read past the mapping's end first looks whether the file grew.
    if (map_ && size < kLargeRead && uint64_t(offset) + size <= mapSize_) {
        std::memcpy(buffer, map_ + offset, size);
        return ssize_t(size);
    }
    // Remapping costs three calls: do it once the file has grown well past
    // the mapping, and read the fresh tail with pread until then.
    if (size < kLargeRead && knownSize_ > mapSize_ + std::max<size_t>(size_t(1) << 16, mapSize_ / 4) && Remap() &&
        uint64_t(offset) + size <= mapSize_) {
        std::memcpy(buffer, map_ + offset, size);
        return ssize_t(size);
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return done ? ssize_t(done) : -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

ssize_t SharedFile::WriteAt(const void* buffer, size_t size, int64_t offset)
{
    if (g_failWriteCountdown.load(std::memory_order_relaxed) > 0 && g_failWriteCountdown.fetch_sub(1) == 1) {
        const int error = g_failWriteError.load();
        if (error) {
            error_ = error;
            return -1;
        }
        size /= 2; // a short write: half the bytes reach the file
        const ssize_t n = size ? WriteAt(buffer, size, offset) : 0;
        error_ = ENOSPC;
        return n;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return done ? ssize_t(done) : -1;
        }
        done += size_t(n);
    }
    knownSize_ = std::max(knownSize_, size_t(offset) + done);
    return ssize_t(done);
}

int64_t SharedFile::Size() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool SharedFile::Truncate(int64_t size)
{
    // A mapping past the new end would fault on reading: drop it first.
    if (mapSize_ > size_t(size)) Unmap();
    if (::ftruncate(fd_, off_t(size)) != 0) {
        error_ = errno;
        return false;
    }
    knownSize_ = size_t(size);
    return true;
}

bool SharedFile::Sync()
{
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // The permission bits are the read-only attribute; root passes access()
    // checks, so look at the bits themselves too.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string SystemErrorText(int error) { return std::strerror(error); }

} // namespace platform
