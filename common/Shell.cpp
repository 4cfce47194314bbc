/*
 * Opens files and addresses by starting xdg-open, and copies or deletes lists of files. The
 * opening calls end in openWithDesktop(), which waits for the opener and reports its exit status;
 * the overloads taking a string number load the text first. Copying and deleting check the whole
 * list before touching anything, then stop at the first error.
 */
#include "common/Shell.h"

#include "platform/Paths.h"
#include "platform/Strings.h"

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Hands the target to xdg-open with an argument list, never through a shell,
// so nothing in a file name or address can become a command.
bool openWithDesktop(const std::string& target, const std::string& workingFolder)
{
    if (target.empty()) return false;
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change applies to the child only; this program's own working folder stays as it
    // is.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Waiting also collects the ended child, so that no zombie process remains.
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // An opener ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string CShell::GetExePath() { return platform::ExePath(); }

bool CShell::ShellExecuteFileOpen(const std::string& file, bool inProgramFolder, bool)
{
    if (file.empty()) return false;
    if (inProgramFolder) return openWithDesktop(file, GetExePath());
    std::string folder, name;
    platform::SplitPath(file, folder, name);
    // Drops the trailing separator but keeps a lone "/": "/home/a/b.txt" opens "b.txt" in
    // "/home/a", and "/b.txt" opens it in "/".
    if (folder.size() > 1) folder.pop_back();
    return openWithDesktop(name, folder);
}

bool CShell::ShellExecuteFileOpen(unsigned stringId, bool inProgramFolder, bool owned)
{
    return ShellExecuteFileOpen(platform::LoadString(stringId), inProgramFolder, owned);
}

bool CShell::ShellExecuteURLopen(const std::string& address, bool)
{
    // A leading "-" would read as an option of the opener.
    if (address.empty() || address[0] == '-') return false;
    return openWithDesktop(address, {});
}

bool CShell::ShellExecuteURLopen(unsigned stringId, bool owned)
{
    return ShellExecuteURLopen(platform::LoadString(stringId), owned);
}

bool CShell::CopyFileA(const std::vector<std::string>& files, std::string& folder)
{
    if (files.empty()) return false;
    for (const auto& f : files)
        if (f.empty()) return false;
    // folder belongs to the caller, who sees the added "/" afterwards.
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::error_code ec;
    for (const auto& f : files) {
        std::filesystem::path from(f);
        // A folder in the list is copied with its contents under its own name, and existing files
        // are replaced. Files copied before a failure stay.
        std::filesystem::copy(from, std::filesystem::path(folder) / from.filename(),
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive,
                              ec);
        if (ec) return false;
    }
    return true;
}

bool CShell::DeleteFileA(const std::vector<std::string>& files)
{
    if (files.empty()) return false;
    for (const auto& f : files)
        if (f.empty()) return false;
    std::error_code ec;
    for (const auto& f : files) {
        // Removes folders with all they contain. A path that does not exist is no error.
        std::filesystem::remove_all(f, ec);
        if (ec) return false;
    }
    return true;
}
