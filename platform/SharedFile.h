// Files opened with a sharing mode, over POSIX open and open-file-description
// locks. "Writing denied to others" takes a shared lock; "exclusive" and
// "read/write, writing denied" take an exclusive lock. An open that cannot get
// its lock fails with EWOULDBLOCK in LastError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

enum class ShareMode {
    ReadDenyWrite,      // read; others may read but not write
    ReadWriteDenyWrite, // read and write; others may read but not write
    ReadWriteExclusive, // read and write; nobody else
    ReadUnlocked,       // read; takes no lock (a look at a file this program may hold open elsewhere)
};

class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // create: make the file when missing; truncate: empty it. extraFlags go to
    // open(2) as they are: O_NOFOLLOW, or O_EXCL with create for a new file.
    bool Open(const std::string& path, ShareMode mode, bool create = false, bool truncate = false,
              int extraFlags = 0);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Positioned I/O; a short count means end of file or an error (see LastError()).
    // Reads come from a shared read-only mapping of the file when they can:
    // the same page cache as pread, without a system call. The lock every
    // open holds keeps cooperating programs from shortening a mapped file.
    ssize_t ReadAt(void* buffer, size_t size, int64_t offset);
    ssize_t WriteAt(const void* buffer, size_t size, int64_t offset);
    int64_t Size() const;
    // Cuts the file to size bytes (a failed append taken back).
    bool Truncate(int64_t size);
    bool Sync();

    int Descriptor() const { return fd_; }
    // errno of the last failed call.
    int LastError() const { return error_; }

private:
    bool Remap();
    void Unmap();

    int fd_ = -1;
    int error_ = 0;
    const unsigned char* map_ = nullptr;
    size_t mapSize_ = 0;
    size_t knownSize_ = 0; // the file's size as far as this handle has seen it
};

// File with no write permission for anybody, or that the caller may not write.
bool IsReadOnlyFile(const std::string& path);

// Human text of an errno value ("Permission denied").
std::string SystemErrorText(int error);

// Test seam: the nth WriteAt from now on (1 = the next one), in any
// SharedFile of the process, fails: with errno error (ENOSPC, EIO, ...), or,
// when error is 0, as a short write that stores only the first half of its
// bytes. Later writes work again. nth 0 disarms it.
void FailWriteForTesting(int nth, int error);

} // namespace platform
