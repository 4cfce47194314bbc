/*
 * Finds the starter site file and copies it to a path that is still free. The target is looked at
 * first and the starter is then checked whole; only after that is a temporary file filled, flushed
 * and hard-linked under the target's name. The temporary name is removed whether or not the link
 * was made.
 */
#include "sitefile/StarterFile.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "sitefile/LocationFile.h"
#include "sitefile/SiteFileStrings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sitefile {

std::string StarterFilePath()
{
    if (const char* v = std::getenv(kStarterVariable)) return v;
    return platform::JoinPath(platform::JoinPath(platform::ProgramDataFolder(), kStarterFolder),
                              CLocationFile::kDefaultStandardName);
}

StarterCopy CopyStarterFile(const std::string& path, std::string* message)
{
    std::string ignored;
    std::string& say = message ? *message : ignored;
    say.clear();
    struct stat st {};
    // lstat does not follow links, so even a dangling link counts as something already there.
    if (::lstat(path.c_str(), &st) == 0) return StarterCopy::exists;

    const std::string starter = StarterFilePath();
    if (starter.empty() || ::stat(starter.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        say = starter.empty() ? Text(IDS_STARTER_NONE) : Text(IDS_STARTER_NONE_AT, {starter});
        return StarterCopy::noStarter;
    }
    if (const CLocationFileCheck check = CLocationFile::CheckPath(starter); !check.ok) {
        say = Text(IDS_STARTER_DAMAGED, {starter, check.fault});
        return StarterCopy::noStarter;
    }
    const int from = ::open(starter.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        say = Text(IDS_STARTER_UNREADABLE, {starter});
        return StarterCopy::noStarter;
    }
    // A fresh file beside the target, linked in under the target's name only
    // when that name is still free: a file that appeared meanwhile is kept.
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the unique suffix into temp itself. Staying in the target's folder keeps both
    // names on one file system, as link requires.
    const int to = ::mkstemp(temp.data());
    if (to < 0) {
        const int error = errno;
        ::close(from);
        say = Text(IDS_STARTER_CANNOT_CREATE, {path, std::strerror(error)});
        return StarterCopy::failed;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp creates the file for its owner only; a umask of 022 turns this into 0644. The flush
    // comes before the target name appears.
    bool ok = ::fchmod(to, 0666 & ~mask) == 0 && platform::CopyDescriptor(from, to) && ::fsync(to) == 0;
    int error = ok ? 0 : errno;
    ::close(from);
    // close can still report a failed write; an earlier error keeps its own errno.
    if (::close(to) != 0 && ok) {
        ok = false;
        error = errno;
    }
    StarterCopy result = StarterCopy::copied;
    if (!ok) {
        result = StarterCopy::failed;
    } else if (::link(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        result = error == EEXIST ? StarterCopy::exists : StarterCopy::failed;
    }
    ::unlink(temp.c_str());
    if (result == StarterCopy::failed) say = Text(IDS_STARTER_CANNOT_CREATE, {path, std::strerror(error)});
    return result;
}

} // namespace sitefile
