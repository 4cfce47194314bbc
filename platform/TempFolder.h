// The private per-user temporary folder ($XDG_RUNTIME_DIR/marivane, else
// $TMPDIR or /tmp + /marivane-<uid>, mode 0700) with unique file names, and
// the cleanup of temporary files that a process leaves behind.
//
// Temporary files carry the id of the process that made them
// ("<prefix><pid>-XXXXXX<suffix>", and ".<name>.OBS<pid>-XXXXXX" beside a
// file being replaced), so that a later process can tell a leftover of a
// process that no longer runs from a file that a live process still uses.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Creates the folder when missing; empty when it cannot be made private.
std::string TempFolder();
// The same; when the folder is unusable, problem says which path and why
// ("/run/user/1000/marivane: not a folder").
std::string TempFolder(std::string& problem);

// Creates a new empty file "<prefix><pid>-XXXXXX<suffix>" in the temporary
// folder and returns its path, or empty on failure. The file is registered
// for removal on SIGINT / SIGTERM / SIGHUP (see InstallTemporaryFileCleanup).
std::string CreateUniqueTempFile(const std::string& prefix = "OBS", const std::string& suffix = ".tmp");

// True when path names an entry directly inside the temporary folder.
bool IsInTempFolder(const std::string& path);

// The path of a bare file name inside the temporary folder; empty when the
// folder is unusable or the name is not bare (empty, ".", "..", or holding
// a separator), so that nothing outside the folder can be reached.
std::string PathInTempFolder(const std::string& bareName);

// Temporary files that the process removes itself if it is ended by
// SIGINT, SIGTERM or SIGHUP. Registering an already registered path does
// nothing; RemoveTemporaryFile unlinks the file and forgets it.
void RegisterTemporaryFile(const std::string& path);
void UnregisterTemporaryFile(const std::string& path);
void RemoveTemporaryFile(const std::string& path);

// Called once when a program starts: removes the temporary files that
// processes which no longer run left in the temporary folder, then installs
// handlers for SIGINT, SIGTERM and SIGHUP (unless they are ignored) that
// unlink the registered files and end the process by the signal's default
// action. Returns the number of leftovers removed.
int InstallTemporaryFileCleanup();

// Removes the leftovers in folder that processes which no longer run made;
// with onlyFor non-empty, only the hidden siblings of that file name. A file
// is a leftover when the process named in it is gone and nobody holds a lock
// on it. Returns the number removed.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& onlyFor = {});

// The id of the process that made a temporary file of the forms above, or
// 0 when the name is not of those forms.
pid_t TemporaryFileOwner(const std::string& name);

} // namespace platform
