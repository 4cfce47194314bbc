// Temporary files: names that carry their process, cleanup of leftovers and
// on signals; atomic replacement keeping owner, group and permissions.
#include "platform/AtomicFile.h"
#include "platform/SharedFile.h"
#include "platform/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// The id of a process that has ended.
pid_t deadPid()
{
    // The child ends at once and is then waited for. Without the wait it would remain as a zombie,
    // whose id still counts as an existing process.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers copied from the test program, which must
    // not run twice.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void touch(const std::string& path, const std::string& text = "x")
{
    // The temporary stream closes at the end of the statement, so the file is complete when touch
    // returns.
    std::ofstream(path, std::ios::binary) << text;
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A single write call; a short write counts as failure, which is enough for these small texts.
bool writeText(int fd, const std::string& text) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()); }

} // namespace

TEST(TemporaryFiles, NamesTellTheirProcess)
{
    // An owner of 0 means the name is not taken for a temporary file of a known process.
    // "OBS12-abc.tmp" has three characters where six are needed, and 99999999999 does not fit a
    // 32-bit process id.
    struct Case {
        const char* name;
        pid_t owner;
    } cases[] = {
        {"OBS1234-abcDEF.tmp", 1234},
        {"OBS1234-abcDEF", 1234},
        {".Standard.obs.OBS77-a1b2c3", 77},
        {".x.OBS77-a1b2c3.tmp", 0},   // a sibling name ends with its six characters
        {"OBSabcdef.tmp", 0},         // the form without a process id is never touched
        {"OBS-abcdef.tmp", 0},
        {"OBS12-abc.tmp", 0},
        {"Standard.obs", 0},
        {".OBS5-abcdef", 0},          // a sibling has a name before ".OBS"
        {"OBS99999999999-abcdef.tmp", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TemporaryFileOwner(c.name), c.owner) << c.name;

    const std::string made = CreateUniqueTempFile("OBS", ".tmp");
    const std::string name = made.substr(made.rfind('/') + 1);
    EXPECT_EQ(TemporaryFileOwner(name), ::getpid());
    RemoveTemporaryFile(made);
    EXPECT_FALSE(exists(made));
}

TEST(TemporaryFiles, BareNamesOnlyInTheTemporaryFolder)
{
    EXPECT_EQ(PathInTempFolder("ObsClipb.obs"), TempFolder() + "/ObsClipb.obs");
    // A name that is empty, is a dot form or has a slash gives an empty path, not one outside the
    // folder.
    for (const char* bad : {"", ".", "..", "../x.obs", "a/b.obs", "/etc/passwd"})
        EXPECT_EQ(PathInTempFolder(bad), "") << bad;
}

TEST(TemporaryFiles, LeftoversOfEndedProcessesAreRemoved)
{
    const std::string folder = TempFolder();
    const pid_t dead = deadPid();
    const std::string d = std::to_string(dead), me = std::to_string(::getpid());
    const std::string gone = folder + "/OBS" + d + "-aaaaaa.tmp";
    // A sibling made while saving another temporary file. Its own process id is the one after the
    // last ".OBS", not the one in the name it was made for.
    const std::string goneSibling = folder + "/.OBS" + d + "-aaaaaa.tmp.OBS" + d + "-bbbbbb";
    const std::string mine = folder + "/OBS" + me + "-cccccc.tmp";
    const std::string live = folder + "/OBS1-dddddd.tmp"; // process 1 runs
    const std::string legacy = folder + "/OBSeeeeee.tmp";
    const std::string held = folder + "/OBS" + d + "-ffffff.tmp";
    // A folder a killed run made for a named working file (standard input
    // copied for an import), with the copy still in it; and one whose file a
    // live program holds.
    const std::string goneFolder = folder + "/OBS" + d + "-gggggg";
    const std::string heldFolder = folder + "/OBS" + d + "-hhhhhh";
    const std::string liveFolder = folder + "/OBS1-iiiiii";
    // The folders must exist before the loop below can put files in them.
    for (const auto& f : {goneFolder, heldFolder, liveFolder}) ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
    for (const auto& p : {gone, goneSibling, mine, live, legacy, held, goneFolder + "/stdin.json",
                          heldFolder + "/stdin.json", liveFolder + "/stdin.json"})
        touch(p);
    // Both locks stay open until the test returns, so they are held while the clean-up runs.
    SharedFile lock; // a lock says somebody still uses the file
    ASSERT_TRUE(lock.Open(held, ShareMode::ReadDenyWrite));
    SharedFile lockInFolder;
    ASSERT_TRUE(lockInFolder.Open(heldFolder + "/stdin.json", ShareMode::ReadDenyWrite));

    // Counts gone, goneSibling and goneFolder; the folder counts once, together with the file in
    // it. The number is right only while no other leftovers lie in the temporary folder.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 3);
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(goneSibling));
    EXPECT_FALSE(exists(goneFolder));
    // The survivors are deleted by hand, two of them while still open and locked, which POSIX
    // allows.
    for (const auto& p : {mine, live, legacy, held, heldFolder + "/stdin.json", liveFolder + "/stdin.json"}) {
        EXPECT_TRUE(exists(p)) << p;
        ::unlink(p.c_str());
    }
    // rmdir takes only empty folders, so the files inside had to go first.
    for (const auto& f : {heldFolder, liveFolder}) ::rmdir(f.c_str());
}

TEST(TemporaryFiles, SignalRemovesRegisteredFilesAndEndsTheProcess)
{
    // The child dies by the signal, so it has to tell the parent its file name through this pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Installed in the child only, so the test program keeps its own signal handling.
        InstallTemporaryFileCleanup();
        const std::string path = CreateUniqueTempFile("OBS", ".tmp");
        // The newline tells the parent's loop where the name ends.
        const std::string line = path + "\n";
        // Code 3 means the name could not be sent and 2 that the signal did not end the child, so
        // the status printed on failure tells them apart.
        if (::write(pipeFds[1], line.data(), line.size()) < 0) ::_exit(3);
        ::raise(SIGTERM);
        ::_exit(2); // not reached: the signal's default action ends the process
    }
    ::close(pipeFds[1]);
    // With the parent's copy of the write end closed above, read returns 0 if the child dies
    // before the newline. Otherwise this loop would wait for ever.
    std::string path;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') path += c;
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // True only if SIGTERM itself ended the child. A handler that cleaned up and then called exit
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // An empty path does not exist either, so without this check the next one could pass with
    // nothing tested.
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(exists(path));
}

TEST(ReplaceFile, KeepsOwnerGroupAndPermissionsWithoutTouchingTheUmask)
{
    const std::string folder = TempFolder() + "/replace";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/site.obs";
    touch(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Giving a file to another user needs root, so an ordinary run leaves out the owner and group
    // checks.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    }

    const mode_t mask = ::umask(027);
    EXPECT_EQ(ReplaceFile(target, [](int fd) { return writeText(fd, "new"); }), 0);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 07777 takes in the set-user, set-group and sticky bits as well, so none of them may have
    // been added.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(readAll(target), "new");

    // A new file takes what the umask leaves of 0666, and the umask stays.
    const std::string fresh = folder + "/fresh.obs";
    EXPECT_EQ(ReplaceFile(fresh, [](int fd) { return writeText(fd, "x"); }), 0);
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640: the group loses write, others lose everything.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // umask returns the mask it replaces, so one call both restores the old mask and shows that
    // ReplaceFile left 027 in place.
    EXPECT_EQ(::umask(mask), mode_t(027));
    std::filesystem::remove_all(folder);
}

TEST(ReplaceFile, LeftoverSiblingsGoAndSpecialTargetsAreRefused)
{
    const std::string folder = TempFolder() + "/siblings";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/site.obs";
    const std::string d = std::to_string(deadPid());
    // Named as a sibling of site.obs whose process has ended. The next one differs only in the
    // file it belongs to.
    const std::string stale = folder + "/.site.obs.OBS" + d + "-abcdef";
    const std::string other = folder + "/.other.obs.OBS" + d + "-abcdef";
    touch(stale);
    touch(other);
    EXPECT_EQ(ReplaceFile(target, [](int fd) { return writeText(fd, "x"); }), 0);
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(other)) << "only the siblings of the file being saved";

    // A failed write leaves nothing beside the target.
    EXPECT_NE(ReplaceFile(target, [](int) {
                  // ReplaceFile reports failure as an errno value, so the callback sets one before
                  // it returns false.
                  errno = ENOSPC;
                  return false;
              }),
              0);
    EXPECT_EQ(readAll(target), "x");
    int entries = 0;
    // Adds 1 for each entry except the leftover of other.obs, which is meant to stay, so the
    // target alone makes 1.
    for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.path().filename() != ".other.obs.OBS" + d + "-abcdef";
    EXPECT_EQ(entries, 1);

    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both are refused with an errno value although the callbacks would report success.
    EXPECT_EQ(ReplaceFile(folder, [](int) { return true; }), EISDIR);
    EXPECT_EQ(ReplaceFile(fifo, [](int) { return true; }), EINVAL);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    // Still a pipe, so it was not replaced by an ordinary file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::filesystem::remove_all(folder);
}

TEST(SharedFile, SpecialFilesDoNotHang)
{
    const std::string folder = TempFolder() + "/special";
    std::filesystem::create_directories(folder);
    // Opening a pipe to read normally waits until somebody opens it to write. Nobody does here, so
    // an Open that waits would hang the test.
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SharedFile f;
    // Open may refuse a folder or accept it; if it accepts, the read has to fail with EISDIR.
    if (f.Open(folder, ShareMode::ReadDenyWrite)) { // a folder reads nothing
        char b[4];
        EXPECT_EQ(f.ReadAt(b, 4, 0), -1);
        EXPECT_EQ(f.LastError(), EISDIR);
        f.Close();
    }
    if (f.Open(fifo, ShareMode::ReadDenyWrite)) { // opens at once, reads nothing
        char b[4];
        // Both the end of the file (0) and an error (-1) will do, as long as the call returns.
        EXPECT_LE(f.ReadAt(b, 4, 0), 0);
        f.Close();
    }
    std::filesystem::remove_all(folder);
}

TEST(SharedFile, WriteFaultSeam)
{
    const std::string path = CreateUniqueTempFile("OBS", ".tmp");
    SharedFile f;
    ASSERT_TRUE(f.Open(path, ShareMode::ReadWriteExclusive));
    // Counts writes from here: the first goes through and the second fails with EIO.
    FailWriteForTesting(2, EIO);
    EXPECT_EQ(f.WriteAt("abcd", 4, 0), 4);
    EXPECT_EQ(f.WriteAt("abcd", 4, 4), -1);
    EXPECT_EQ(f.LastError(), EIO);
    // The fault is used up once it has struck, so the same write now succeeds.
    EXPECT_EQ(f.WriteAt("abcd", 4, 4), 4) << "one write only";
    // An error of 0 asks for a short write in place of a failure: 2 of the 4 bytes arrive, and the
    // size becomes 8 + 2 = 10.
    FailWriteForTesting(1, 0);
    EXPECT_EQ(f.WriteAt("wxyz", 4, 8), 2) << "a short write";
    EXPECT_EQ(f.Size(), 10);
    f.Close();
    RemoveTemporaryFile(path);
}
