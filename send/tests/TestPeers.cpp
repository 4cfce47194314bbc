/*
 * Runs the outside programs the send tests talk to: an INDI server, a fake GPS and a private D-Bus
 * daemon, each a child process with a temporary folder that also takes its log. A Start method
 * makes the folder, launches the program through Child and returns true once the peer is
 * reachable: its port accepts a connection, or the daemon has printed its address. The destructors
 * stop the child before deleting the folder it writes to. EnterPrivateNetwork has to run before
 * the sockets, threads and children that should share the private network.
 */
#include "send/tests/TestPeers.h"

#include "send/Deadline.h"
#include "platform/Strings.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; Child::Start copies the inherited environment from
// it.
extern char** environ;

namespace sendtest {
namespace {

// The tests read the messages in their English form; one test asks for the
// Japanese form itself.
const bool kEnglishMessages = [] {
    // Runs while static objects are initialised, before main and so before the first test.
    platform::SetLanguage(platform::kLanguageEnglish);
    return true;
}();

// Tries about every 50 ms. A probe begun just before the deadline may overrun it by its own 200
// ms.
bool WaitForPort(int port, int ms)
{
    sitesend::Deadline deadline(ms);
    std::string why;
    while (!deadline.Passed()) {
        if (sitesend::ProbeTcp("127.0.0.1", port, 200, why)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool HasProgram(const char* path) { return ::access(path, X_OK) == 0; }

} // namespace

void EnterPrivateNetwork()
{
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a failure is not retried by later fixtures.
    done = true;
    // Needs a privilege the user may lack; the tests then go on in the ordinary network.
    if (::unshare(CLONE_NEWNET) != 0) return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // A new network namespace starts with its loopback interface down, and not even local
    // connections work until it is up. The flags are read first so that the others are kept.
    if (::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0) {
        ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP);
        ::ioctl(fd, SIOCSIFFLAGS, &ifr);
    }
    ::close(fd);
}

void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does,
    // which is to the end of the process.
    static int argc = 1;
    static char name[] = "send_test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

std::string PrivateFolder(const std::string& what)
{
    // Sockets live in these folders, and a socket's path holds at most 107
    // bytes: a deep build folder's TMPDIR gives way to /tmp itself.
    const char* base = std::getenv("TMPDIR");
    // With a base of 60 bytes, "/indi-XXXXXX" makes 72 and "/indiserver.sock" 88, well below the
    // limit.
    if (base && std::strlen(base) > 60) base = nullptr;
    std::string pattern = std::string(base ? base : "/tmp") + "/" + what + "-XXXXXX";
    // mkdtemp writes the chosen name into its argument, so it needs a writable copy with a
    // terminating zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // An empty result means failure, and the Start methods test for it.
    if (!::mkdtemp(buffer.data())) return {};
    return buffer.data();
}

// Binding to port 0 makes the kernel choose; closing the socket frees the number for the child
// about to start. A result of 0 means that no port was found.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// env holds NAME=value entries that replace inherited ones. Standard error goes to the log, and so
// does standard output unless stdoutPipe asks for a pipe.
bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath,
                  int* stdoutPipe)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const auto& e : env) {
        // The name is kept with its equals sign, so HOME= does not match a longer name such as
        // HOMEDIR=. An entry therefore has to contain one: an empty name would match the whole
        // environment.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(environment, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
        environment.push_back(e);
    }
    // These arrays point into argv and environment, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Append mode matters, as both output streams may open this file separately and would
    // otherwise overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int pipeFds[2] = {-1, -1};
    if (stdoutPipe) {
        // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 does
        // not inherit that flag.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own makes the child a group leader whose group number equals its pid, which
    // is what Stop relies on.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    const int rc = ::posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its writing end, or reading would not reach the end of file after the
    // child exits. The reading end passes to the caller.
    if (stdoutPipe) {
        ::close(pipeFds[1]);
        *stdoutPipe = pipeFds[0];
    }
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

// Asks the whole group to end, waits up to 60 times 50 ms, which is 3 s, and then kills it.
// Calling it again is harmless because pid_ is reset.
void Child::Stop()
{
    // Without this check a pid of 0 would signal the test's own process group, and -1 would turn
    // into process 1.
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 60; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ::kill(-pid_, SIGKILL); // what the leader left behind
            // Once the leader is reaped the kernel may give its number to another process, so it
            // must not be signalled again.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

IndiServer::~IndiServer()
{
    child_.Stop();
    // With an error code remove_all reports a failed deletion there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

bool IndiServer::Start(const std::vector<std::string>& drivers)
{
    folder_ = PrivateFolder("indi");
    port_ = FreeLoopbackPort();
    if (folder_.empty() || port_ == 0) return false;
    // The server gets this as HOME, so settings the drivers save there vanish with the folder and
    // the user's own stay untouched.
    std::filesystem::create_directories(folder_ + "/home");
    std::vector<std::string> argv;
    // As root the drivers could set the system clock (a GPS driver may on a
    // fix): the server and all it starts lose that capability for good.
    if (::geteuid() == 0 && HasProgram("/usr/bin/setpriv"))
        argv = {"/usr/bin/setpriv", "--bounding-set", "-sys_time", "--inh-caps", "-sys_time", "--"};
    // Goes after the optional setpriv prefix. setpriv replaces itself with the command, so the
    // child's pid is still that of the server, as Drivers needs.
    argv.insert(argv.end(), {"indiserver", "-u", folder_ + "/indiserver.sock", "-p", std::to_string(port_)});
    argv.insert(argv.end(), drivers.begin(), drivers.end());
    if (!child_.Start(argv, {"HOME=" + folder_ + "/home"}, folder_ + "/indiserver.log")) return false;
    return WaitForPort(port_, 10000);
}

std::string IndiServer::Log() const
{
    std::ifstream in(folder_ + "/indiserver.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds the direct children of the server by comparing the parent pid in /proc with Pid().
std::vector<pid_t> IndiServer::Drivers() const
{
    std::vector<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Directories named with digits alone are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end during the scan; its file then fails to open and yields no lines.
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0 && std::atoi(line.c_str() + 5) == Pid()) pids.push_back(std::atoi(name.c_str()));
    }
    return pids;
}

// Returns what follows the first equals sign, up to the line end: "A.B.C=12.5" gives "12.5". The
// result is empty if the program did not start or printed no such line.
std::string GetProp(int port, const std::string& what)
{
    const std::string folder = PrivateFolder("getprop");
    Child child;
    int out = -1;
    if (!child.Start({"indi_getprop", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", "3", what}, {},
                     folder + "/getprop.log", &out))
        return {};
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(out);
    // The loop above ended at the end of the output; this reaps the process, or ends it if it is
    // still running.
    child.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return {};
    std::string value = text.substr(eq + 1);
    const size_t nl = value.find('\n');
    return nl == std::string::npos ? value : value.substr(0, nl);
}

FakeGps::~FakeGps()
{
    child_.Stop();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

bool FakeGps::Start(const std::string& nmea)
{
    const std::string folder = folder_ = PrivateFolder("gps");
    port_ = FreeLoopbackPort();
    if (folder.empty() || port_ == 0) return false;
    const std::string log = folder + "/fix.nmea";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // gpsfake opens it.
    std::ofstream(log) << nmea;
    if (!child_.Start({"gpsfake", "-q", "-c", "0.05", "-P", std::to_string(port_), log}, {}, folder + "/gpsfake.log"))
        return false;
    return WaitForPort(port_, 10000);
}

PrivateBus::~PrivateBus()
{
    child_.Stop();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

// The daemon stays in the foreground, so it remains the process that Stop signals, and writes its
// address to standard output, which is the pipe here.
bool PrivateBus::Start()
{
    const std::string folder = folder_ = PrivateFolder("bus");
    int out = -1;
    if (folder.empty() ||
        !child_.Start({"dbus-daemon", "--session", "--nofork", "--print-address=1", "--address=unix:dir=" + folder},
                      {}, folder + "/dbus.log", &out))
        return false;
    std::string line;
    char c;
    // Checked between bytes. If the daemon exits early the read meets the end of the pipe, the
    // address stays empty and Start returns false.
    sitesend::Deadline deadline(10000);
    while (!deadline.Passed() && ::read(out, &c, 1) == 1 && c != '\n') line += c;
    ::close(out);
    address_ = line;
    return !address_.empty();
}

// body is the sentence without the dollar sign and the checksum, which is the exclusive or of its
// bytes as two hex digits: "AB" gives 41 xor 42 = 03, so "$AB*03" and a line end.
std::string Nmea(const std::string& body)
{
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

} // namespace sendtest
