/*
 * Writes the site file and the sources text into a temporary folder inside the target and then
 * renames both into place. The steps run in a fixed order: refuse names already taken, create the
 * work folder, fill and save the site file in one batch, write the sources, move the site file,
 * move the sources. A failure after the work folder exists goes through one lambda that deletes
 * the folder and sets the error.
 */
#include "tools/starter/StarterOutput.h"

#include "platform/Paths.h"
#include "sitefile/LocationFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace starter {
namespace {

constexpr const char* kSourcesName = "SOURCES.txt";

// Adds a tree below record parent, each folder's children in order.
bool AddTree(CLocationFile& file, int parent, std::vector<StarterNode>& nodes)
{
    // A node is added before its children because they need its record number as their parent. The
    // first failure stops the whole walk, and the caller then closes the file and drops the work
    // folder.
    for (StarterNode& node : nodes) {
        int record = -1;
        if (!file.AddRecord(parent, &record, &node.data, CLocationFile::posLastChild)) return false;
        if (!AddTree(file, record, node.children)) return false;
    }
    return true;
}

// O_EXCL makes the open fail when the name exists, a link included, so the call writes to a file
// it has just made or to none.
bool WriteNew(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // write may take just part of the text, so the loop continues from done; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    return ::fsync(fd) == 0 && ::close(fd) == 0;
}

// Anything at path, a dangling link included.
bool Exists(const std::string& path)
{
    // symlink_status looks at the link itself. An error other than "not found", such as a denied
    // permission, also counts as existing, so in doubt the caller stops.
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

} // namespace

bool WriteStarterFolder(const std::string& out, std::vector<StarterNode>& tree, const std::string& sources,
                        std::string& error)
{
    // The order matters: the moves below follow it, which puts the sources in last, and names[0]
    // is what gets undone when the second move fails.
    const std::string names[] = {CLocationFile::kDefaultStandardName, kSourcesName};
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const std::string& name : names) {
        if (Exists(platform::JoinPath(out, name))) {
            error = platform::JoinPath(out, name) + ": already exists";
            return false;
        }
    }
    // The work folder lies inside out because rename cannot cross file systems. mkdtemp replaces
    // the X characters in the string itself, hence the writable buffer.
    std::string pattern = platform::JoinPath(out, ".starter-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        error = out + ": " + std::strerror(errno);
        return false;
    }
    const std::string work = pattern;
    // Callers build the message as the argument, so errno and the library's error text are read
    // before remove_all can change them.
    auto fail = [&](const std::string& why) {
        std::filesystem::remove_all(work, ec);
        error = why;
        return false;
    };

    std::string obsPath = platform::JoinPath(work, CLocationFile::kDefaultStandardName);
    CLocationFile file;
    file.SetKeepFailedSave(false);
    const int result = file.Open(obsPath, CLocationFile::typeStandard, CLocationFile::modeEdit);
    if (!(result & CLocationFile::resultOpen)) return fail(out + ": " + file.GetLastErrorText());
    file.BeginBatch();
    if (!AddTree(file, 0, tree) || !file.EndBatch()) {
        // The text is taken before Close, which could replace it.
        const std::string why = file.GetLastErrorText();
        file.Close(0, 0);
        return fail(platform::JoinPath(out, names[0]) + ": writing failed: " + why);
    }
    if (!file.Close(1, 0)) return fail(platform::JoinPath(out, names[0]) + ": saving failed: " + file.GetLastErrorText());
    if (!WriteNew(platform::JoinPath(work, kSourcesName), sources))
        return fail(platform::JoinPath(out, kSourcesName) + ": cannot be written: " + std::strerror(errno));

    // Moved in without replacing anything that appeared meanwhile.
    for (const std::string& name : names) {
        const std::string target = platform::JoinPath(out, name);
        // The earlier Exists check cannot cover files made since then; RENAME_NOREPLACE has the
        // kernel test and move in one step.
        if (::renameat2(AT_FDCWD, platform::JoinPath(work, name).c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
            0) {
            const std::string why = target + ": " + (errno == EEXIST ? std::string("already exists") : std::strerror(errno));
            // When the sources cannot be moved in, the site file is already in out and has to be
            // taken back.
            if (name != names[0]) std::filesystem::remove(platform::JoinPath(out, names[0]), ec);
            return fail(why);
        }
    }
    // Both files have been moved out, so the plain, non-recursive remove is enough.
    std::filesystem::remove(work, ec);
    return true;
}

} // namespace starter
