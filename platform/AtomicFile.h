// Replacing a file so that it is always either the old file or the new one:
// the new content goes into a fresh file beside the target, takes the old
// file's permissions, is synced, and is renamed over the target. A symbolic
// link keeps pointing where it did; what it points at is replaced.
#pragma once

#include <functional>
#include <string>

namespace platform {

// write fills the new file through its descriptor; false aborts (errno set).
// Returns 0 on success, otherwise an errno value; the target is then as it
// was. siblingCreated tells whether the fresh file could be made at all (a
// folder the caller may not write in stops there).
int ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write, bool* siblingCreated = nullptr);

// The journal or write-ahead log SQLite left beside path that it would apply
// at its next open of whatever file then has that name: a "-journal" of an
// unfinished transaction (not empty, header not zeroed) or a "-wal" with
// frames; also beside the file a link leads to. Empty when there is none. A
// database with one is never replaced: the new file would get the leftover.
std::string SqliteLeftoverBeside(const std::string& path);

// Writes all of bytes to fd, through short writes and interruptions; false
// with errno set (EIO for a write that made no progress).
bool WriteAll(int fd, const std::string& bytes);

// Copies the whole of one file into another by positioned reads and writes
// from offset 0; false with errno set on failure.
bool CopyDescriptor(int from, int to);

} // namespace platform
