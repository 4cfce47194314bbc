/*
 * Gives each user a private temporary folder and clears away temporary files in two ways. A
 * process ended by a handled signal unlinks the paths it holds in a fixed table of slots; a later
 * process sweeps files whose names carry the id of a process that is gone.
 * InstallTemporaryFileCleanup is the start-up call that sweeps first and then sets the handlers.
 * The slots are passed between normal code and the handler through atomic states, because a
 * handler must not wait for a lock.
 */
#include "platform/TempFolder.h"

#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string TempFolder()
{
    std::string problem;
    return TempFolder(problem);
}

std::string TempFolder(std::string& problem)
{
    std::string folder;
    // The result of making the outer folder is not checked: if it is still missing, the mkdir of
    // the inner folder fails and reports why.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        ::mkdir(run, 0700);
        folder = std::string(run) + "/marivane";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // The user id keeps users apart in a shared folder: for user 1000 without TMPDIR this is
        // /tmp/marivane-1000.
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/marivane-" + std::to_string(::getuid());
    }
    auto refuse = [&](const std::string& why) {
        problem = folder + ": " + why;
        return std::string();
    };
    // EEXIST is the normal case after the first call; what already stands there is checked next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
    // Never use a folder somebody else owns or can look into.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused as not a
    // folder. These checks must come before chmod, which would follow it.
    if (::lstat(folder.c_str(), &st) != 0) return refuse(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return refuse("not a folder");
    if (st.st_uid != ::getuid()) return refuse("owned by another user");
    // A folder of ours with mode 0755 has 055 left under the mask and is tightened to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return refuse(std::strerror(errno));
    problem.clear();
    return folder;
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& suffix)
{
    std::string folder = TempFolder();
    if (folder.empty()) return {};
    // TemporaryFileOwner reads the process id back only after "OBS"; with a prefix such as "X" it
    // returns 0 and the sweep leaves the file alone.
    std::string pattern = folder + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX" + suffix;
    // mkstemps replaces the six X in place and creates the file, so pattern then holds the real
    // name. It needs the suffix length to find them.
    int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) return {};
    ::close(fd);
    RegisterTemporaryFile(pattern);
    return pattern;
}

// Compares the directory text, so the file need not exist. Asking also creates the temporary
// folder when it is missing.
bool IsInTempFolder(const std::string& path)
{
    std::string folder = TempFolder();
    if (folder.empty()) return false;
    std::string dir, name;
    SplitPath(path, dir, name);
    if (name.empty() || name == "." || name == "..") return false;
    return dir == folder + "/";
}

std::string PathInTempFolder(const std::string& bareName)
{
    // A NUL is refused because system calls would end the name there.
    if (bareName.empty() || bareName == "." || bareName == ".." || bareName.find('/') != std::string::npos ||
        bareName.find('\0') != std::string::npos)
        return {};
    const std::string folder = TempFolder();
    if (folder.empty()) return {};
    return JoinPath(folder, bareName);
}

// ---- files removed on a signal ----

namespace {

// The handler may run at any moment, on any thread: each slot is published
// only once its path is complete, and the handler touches nothing else.
constexpr int kSlots = 64;
// Includes the closing NUL, so the longest path held is 4095 bytes.
constexpr size_t kPathBytes = 4096;
// A slot goes free, busy, ready, then busy and free again. Busy means its path is being changed
// and the handler must pass it by.
enum : int { slotFree = 0, slotBusy = 1, slotReady = 2 };

struct Slot {
    std::atomic<int> state{slotFree};
    char path[kPathBytes];
};
Slot g_slots[kSlots];
// An atomic built on a lock could hang the handler if the signal struck the thread holding that
// lock.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");

// Uses only lock-free atomics, unlink and raise, which are allowed in a signal handler; allocating
// or locking here could deadlock.
extern "C" void unlinkRegisteredAndDie(int signal)
{
    for (Slot& slot : g_slots)
        if (slot.state.load(std::memory_order_acquire) == slotReady) ::unlink(slot.path);
    // SA_RESETHAND put the default action back, SA_NODEFER lets it act now.
    ::raise(signal);
}

bool findSlot(const std::string& path, int state, int& index)
{
    for (int i = 0; i < kSlots; ++i)
        if (g_slots[i].state.load(std::memory_order_acquire) == state && path == g_slots[i].path) {
            index = i;
            return true;
        }
    return false;
}

// The caller must have checked that the path fits. False means that no slot was free.
bool claimSlot(const std::string& path)
{
    for (Slot& slot : g_slots) {
        // Set anew for each slot, since a failed exchange overwrites it with the state it found.
        int expected = slotFree;
        if (slot.state.compare_exchange_strong(expected, slotBusy, std::memory_order_acq_rel)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(slotReady, std::memory_order_release);
            return true;
        }
    }
    return false;
}

// The exchange lets just one of two competing threads clear the slot, and leaves a slot that is
// not ready alone.
void releaseSlot(int index)
{
    int expected = slotReady;
    if (g_slots[index].state.compare_exchange_strong(expected, slotBusy, std::memory_order_acq_rel)) {
        g_slots[index].path[0] = '\0';
        g_slots[index].state.store(slotFree, std::memory_order_release);
    }
}

// Signal 0 sends nothing and only tests the id. EPERM means the process exists under another user,
// so only ESRCH counts as gone.
bool processGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Nobody holds a lock on the file (every open of a site file takes one).
bool unlocked(const std::string& path)
{
    // O_NONBLOCK keeps a pipe from hanging the open and O_NOFOLLOW refuses links. A file that
    // cannot be opened counts as locked and is kept.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool free = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
        struct flock lock {};
        // Asking for a write lock over the whole file conflicts with read and write locks alike.
        // F_OFD_GETLK takes nothing; it sets F_UNLCK when the lock could be had.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        free = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
    }
    ::close(fd);
    return free;
}

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "<digits>-XXXXXX" at text[at]; the pid, and where the six characters end.
pid_t pidAt(const std::string& text, size_t at, size_t& end)
{
    // For "OBS1234-aB3xYz.tmp" with at 3, the digits end at 7, where the dash is, and end becomes
    // 14, the start of ".tmp".
    size_t i = at;
    long long pid = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - at < 10) pid = pid * 10 + (text[i++] - '0');
    if (i == at || i >= text.size() || text[i] != '-' || i + 7 > text.size()) return 0;
    for (size_t k = i + 1; k < i + 7; ++k)
        if (!isAlnum(text[k])) return 0;
    end = i + 7;
    // At most ten digits were read, so the sum cannot overflow; zero and values too large for a
    // pid_t give 0.
    return pid > 0 && pid <= 0x7fffffff ? pid_t(pid) : 0;
}

// A folder "OBS<pid>-XXXXXX" a process made for a working file of a given
// name: its files go unless somebody holds one, then the folder. Only plain
// files are looked at; anything else keeps the folder.
bool removeStaleFolder(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string inside = JoinPath(path, name);
        if (unlocked(inside)) ::unlink(inside.c_str());
    }
    ::closedir(dir);
    // rmdir fails on a folder that is not empty, so one kept file keeps the folder as well.
    return ::rmdir(path.c_str()) == 0;
}

} // namespace

void RegisterTemporaryFile(const std::string& path)
{
    if (path.empty() || path.size() >= kPathBytes) return;
    int index;
    if (findSlot(path, slotReady, index)) return;
    if (claimSlot(path)) return;
    // Full: forget the paths whose files are gone (removed without telling us).
    for (int i = 0; i < kSlots; ++i)
        if (g_slots[i].state.load(std::memory_order_acquire) == slotReady && ::access(g_slots[i].path, F_OK) != 0)
            releaseSlot(i);
    // If every slot is still taken, the path stays unregistered and a signal will not remove the
    // file.
    claimSlot(path);
}

void UnregisterTemporaryFile(const std::string& path)
{
    int index;
    if (findSlot(path, slotReady, index)) releaseSlot(index);
}

void RemoveTemporaryFile(const std::string& path)
{
    if (path.empty()) return;
    ::unlink(path.c_str());
    // Forgotten only after the unlink: a signal in between merely tries the unlink again, while
    // the other order could leave the file behind.
    UnregisterTemporaryFile(path);
}

pid_t TemporaryFileOwner(const std::string& name)
{
    size_t end = 0;
    // ".<name>.OBS<pid>-XXXXXX": a sibling made while replacing a file.
    if (!name.empty() && name[0] == '.') {
        // The last ".OBS" is taken, as the replaced file's name may contain one itself. In
        // ".a.txt.OBS1234-aB3xYz" it is at 6, the id starts at 10, and the name must end right
        // after the six characters.
        const size_t at = name.rfind(".OBS");
        if (at != std::string::npos && at > 0) {
            const pid_t pid = pidAt(name, at + 4, end);
            if (pid && end == name.size()) return pid;
        }
        return 0;
    }
    // "OBS<pid>-XXXXXX<suffix>": a working copy or an untitled file.
    if (name.rfind("OBS", 0) == 0) return pidAt(name, 3, end);
    return 0;
}

int RemoveStaleTemporaryFiles(const std::string& folder, const std::string& onlyFor)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const std::string siblingPrefix = "." + onlyFor + ".OBS";
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!onlyFor.empty() && name.rfind(siblingPrefix, 0) != 0) continue;
        const pid_t owner = TemporaryFileOwner(name);
        // The lock test alone is not enough: CreateUniqueTempFile closes its file at once, so a
        // live process may own one that nobody has locked.
        if (!owner || owner == ::getpid() || !processGone(owner)) continue;
        const std::string path = JoinPath(folder.empty() ? "." : folder, name);
        struct stat st {};
        // lstat keeps a link to a folder from being entered; such a link then fails the unlocked
        // test and stays.
        if (onlyFor.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (removeStaleFolder(path)) ++removed;
            continue;
        }
        if (unlocked(path) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

int InstallTemporaryFileCleanup()
{
    static std::atomic<bool> installed{false};
    const std::string folder = TempFolder();
    // An empty folder name must not be passed on, since the sweep would take it for the current
    // directory.
    const int removed = folder.empty() ? 0 : RemoveStaleTemporaryFiles(folder);
    // Handlers are installed once per process; later calls only sweep.
    if (installed.exchange(true)) return removed;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal ignored at start, as SIGHUP is under nohup, stays ignored.
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = unlinkRegisteredAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
    return removed;
}

} // namespace platform
