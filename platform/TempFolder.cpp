#include "platform/TempFolder.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string TempFolder()
{
    std::string folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        ::mkdir(run, 0700);
        folder = std::string(run) + "/marivane";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/marivane-" + std::to_string(::getuid());
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Never use a folder somebody else owns or can look into.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& suffix)
{
    std::string folder = TempFolder();
    if (folder.empty()) return {};
    std::string pattern = folder + "/" + prefix + "XXXXXX" + suffix;
    int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}

bool IsInTempFolder(const std::string& path)
{
    std::string folder = TempFolder();
    if (folder.empty()) return false;
    std::string dir, name;
    SplitPath(path, dir, name);
    if (name.empty() || name == "." || name == "..") return false;
    return dir == folder + "/";
}

} // namespace platform
