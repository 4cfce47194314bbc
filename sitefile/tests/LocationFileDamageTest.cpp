// Damaged and special files, refused writes, failing writes and the reasons
// the engine gives.
#include "platform/Strings.h"
#include "platform/SharedFile.h"
#include "platform/TempFolder.h"
#include "sitefile/RecordLayout.h"
#include "sitefile/tests/SiteFileFixture.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Status = CLocationFileStatus;
using Names = std::vector<std::string>;

namespace {

constexpr int H = 110, R = 175;

void pokeI32(std::string& bytes, int64_t offset, int32_t value)
{
    sitefile::PutI32(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
}
int64_t linkAt(int record, int link) { return H + int64_t(R) * record + link; }

} // namespace

// A small clean file: root(0) > F(1) > a(2, URL in 3), b(4); c(5) under the
// root, deleted, so record 5 is free.
class DamageTest : public SiteFileTest {
protected:
    std::string MakeClean(const std::string& name)
    {
        CLocationFile f;
        OpenNew(f, name);
        const int folder = Add(f, 0, Folder("F"), 2);
        Add(f, folder, Site("a", "http://a"), 2);
        Add(f, folder, Site("b"), 2);
        const int c = Add(f, 0, Site("c"), 2);
        EXPECT_TRUE(f.DeleteRecord(c));
        EXPECT_EQ(f.Close(1, 0), 1);
        return ReadBytes(Path(name));
    }
    static CLocationFileCheck Check(const std::string& path) { return CLocationFile::CheckPath(path); }
};

TEST_F(DamageTest, CheckNamesTheFirstFault)
{
    const std::string clean = MakeClean("clean.obs");
    const CLocationFileCheck good = Check(Path("clean.obs"));
    EXPECT_TRUE(good.ok) << good.fault;
    EXPECT_EQ(good.entries, 4);
    EXPECT_EQ(good.lost, 0);

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* fault;
    } cases[] = {
        {"huge slot count", [](std::string& b) { pokeI32(b, sitefile::kSlotCountAt, 1600000000); },
         "the file is truncated: 1600000000 records need"},
        {"truncated", [](std::string& b) { b.resize(b.size() - 100); }, "the file is truncated"},
        {"first free out of range", [](std::string& b) { pokeI32(b, sitefile::kFirstFreeAt, 99); },
         "the first free record 99 is out of range"},
        {"sibling cycle", [](std::string& b) { pokeI32(b, linkAt(4, sitefile::kNextAt), 2); },
         "record 2 is reached twice"},
        {"URL cycle", [](std::string& b) { pokeI32(b, linkAt(3, sitefile::kUrlAt), 3); },
         "record 3 is reached twice"},
        {"wrong back link", [](std::string& b) { pokeI32(b, linkAt(4, sitefile::kBackAt), 1); },
         "record 4 has back link 1, expected 2"},
        {"free list into the tree", [](std::string& b) { pokeI32(b, linkAt(5, sitefile::kChildAt), 2); },
         "record 2 is reached twice (the free list)"},
        {"link outside", [](std::string& b) { pokeI32(b, linkAt(0, sitefile::kChildAt), 1000); },
         "record 0 links to record 1000, outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = clean;
        c.damage(bytes);
        WriteBytes(Path("bad.obs"), bytes);
        const CLocationFileCheck result = Check(Path("bad.obs"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.fault.rfind(c.fault, 0), 0u) << result.fault;
    }
    const CLocationFileCheck missing = Check(Path("none.obs"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(Exists(Path("none.obs"))) << "checking creates nothing";
}

// Every walk ends within the records the file holds, whatever its header and
// links claim; nothing is written into a damaged file; reading what is
// readable stays possible.
TEST_F(DamageTest, DamagedFilesAreReadButNeverWritten)
{
    const std::string clean = MakeClean("clean.obs");
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        bool treeDamaged = true;
    } cases[] = {
        {"slot count 1.6 billion and a sibling cycle",
         [](std::string& b) {
             pokeI32(b, sitefile::kSlotCountAt, 1600000000);
             pokeI32(b, sitefile::kFirstFreeAt, 1600000000);
             pokeI32(b, linkAt(4, sitefile::kNextAt), 2);
         }},
        {"a folder that contains itself", [](std::string& b) { pokeI32(b, linkAt(4, sitefile::kChildAt), 1); }},
        {"two folders share a child",
         [](std::string& b) {
             pokeI32(b, linkAt(2, sitefile::kChildAt), 4);
             pokeI32(b, linkAt(4, sitefile::kChildAt), 2);
         }},
        {"truncated: zeros must not fill the gap", [](std::string& b) { b.resize(b.size() - 100); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = clean;
        c.damage(bytes);
        const std::string path = Path("bad.obs");
        WriteBytes(path, bytes);

        CLocationFile reader;
        std::string name = path;
        ASSERT_EQ(reader.Open(name, 0, CLocationFile::modeRead), 0x0001);
        EXPECT_EQ(Name(reader, 0), "観測地") << "what is readable is read";
        int copy = -1;
        if (c.treeDamaged) {
            EXPECT_EQ(reader.GetRecordCount(0, 1), -1);
            // A copy out of the damaged file reads each record once at most.
            CLocationFile other;
            ::unlink(Path("other.obs").c_str());
            OpenNew(other, "other.obs");
            EXPECT_EQ(reader.CopyRecord(1, 0, 2, &other, &copy), 0);
            EXPECT_EQ(reader.GetLastStatus().code, Status::damaged);
            EXPECT_EQ(other.GetRecordCount(0, 1), 1) << "the failed copy is taken back";
            EXPECT_EQ(other.GetRecordCount(0, 0), 1);
            EXPECT_TRUE(other.CheckFile().ok);
            other.Close(0, 0);
        }
        reader.Close(0, 0);

        CLocationFile editor;
        name = path;
        ASSERT_EQ(editor.Open(name, 0, CLocationFile::modeEdit) & 0x0001, 0x0001);
        EXPECT_EQ(Add(editor, 0, Site("x", std::string(400, 'u')), 2), -1);
        EXPECT_EQ(editor.GetLastStatus().code, Status::damaged);
        EXPECT_NE(editor.GetLastErrorText().find("the file is damaged: "), std::string::npos);
        EXPECT_EQ(editor.BeginBatch(), 0);
        EXPECT_EQ(editor.CopyRecord(1, 0, 2, &editor, &copy), 0);
        EXPECT_EQ(editor.DeleteRecord(2), 0);
        EXPECT_EQ(editor.IsModify(), 0);
        editor.Close(1, 0);
        EXPECT_EQ(ReadBytes(path), bytes) << "not a byte changed";
    }
}

TEST_F(DamageTest, OnlyEntriesOfTheTreeCanBeChanged)
{
    MakeClean("e.obs");
    CLocationFile f;
    std::string name = Path("e.obs");
    ASSERT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x0001);
    CLocationData site = Site("z", "http://z");
    int copy = -1;
    for (int record : {3, 5}) { // a URL record, a free record
        SCOPED_TRACE(record);
        EXPECT_EQ(f.UpdateRecord(record, &site), 0);
        EXPECT_EQ(f.GetLastStatus().code, Status::notAnEntry);
        EXPECT_EQ(Add(f, record, site, 0), -1);
        EXPECT_EQ(f.DeleteRecord(record), 0);
        EXPECT_EQ(f.CopyRecord(record, 0, 2, &f, &copy), 0);
        EXPECT_EQ(f.CopyRecord(2, record, 0, &f, &copy), 0);
        EXPECT_EQ(f.MoveRecord(record, 0, 2, &f, &copy), 0);
    }
    EXPECT_EQ(f.UpdateRecord(9, &site), 0);
    EXPECT_EQ(f.GetLastStatus().code, Status::noSuchRecord);
    const CLocationFileCheck check = f.CheckFile();
    EXPECT_TRUE(check.ok) << check.fault;
    EXPECT_EQ(check.lost, 0);

    // The record freed by a deletion is refused too, and taken by the next addition.
    ASSERT_TRUE(f.DeleteRecord(4));
    EXPECT_EQ(f.UpdateRecord(4, &site), 0);
    EXPECT_EQ(Add(f, 0, Site("y"), 2), 4);
    EXPECT_TRUE(f.UpdateRecord(4, &site));
    EXPECT_TRUE(f.CheckFile().ok);
    f.Close(0, 0);
}

// Reading never writes the file: an empty file, even one marked read-only,
// reads as a new file whose header and root exist only in a private copy.
TEST_F(DamageTest, ReadingAnEmptyFileLeavesItEmpty)
{
    for (int mode : {CLocationFile::modeReadCopy, CLocationFile::modeRead, CLocationFile::modeRead2}) {
        SCOPED_TRACE(mode);
        const std::string path = Path("empty.obs");
        WriteBytes(path, "");
        ::chmod(path.c_str(), 0444);
        CLocationFile f;
        std::string name = path;
        EXPECT_EQ(f.Open(name, 0, mode), 0x0009);
        EXPECT_EQ(f.GetRecordCount(0, 1), 1);
        EXPECT_EQ(Name(f, 0), "観測地");
        EXPECT_TRUE(f.CheckFile().ok);
        const std::string scratch = f.GetFileNameTemp();
        f.Close(1, 1);
        EXPECT_EQ(ReadBytes(path).size(), 0u);
        EXPECT_FALSE(Exists(scratch));
        ::unlink(path.c_str());

        name = Path("missing.obs");
        EXPECT_EQ(f.Open(name, 0, mode), 0x0009);
        f.Close(0, 0);
        EXPECT_FALSE(Exists(Path("missing.obs")));
    }
    // Editing an empty read-only file works on the copy; the file stays empty.
    const std::string path = Path("ro.obs");
    WriteBytes(path, "");
    ::chmod(path.c_str(), 0444);
    CLocationFile f;
    std::string name = path;
    EXPECT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x000D);
    EXPECT_EQ(f.GetLastStatus().code, Status::readOnly);
    EXPECT_NE(Add(f, 0, Site("a"), 2), -1);
    f.Close(0, 0);
    EXPECT_EQ(ReadBytes(path).size(), 0u);
}

TEST_F(DamageTest, SpecialFilesAreRefusedWithoutWaiting)
{
    const std::string folder = Path("folder.obs");
    std::filesystem::create_directory(folder);
    const std::string fifo = Path("pipe.obs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = Path("zero.obs");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    struct Case {
        std::string path;
        Status::Code code;
    } cases[] = {{folder, Status::isDirectory}, {fifo, Status::notRegularFile}, {zero, Status::notRegularFile}};
    for (const auto& c : cases) {
        for (int mode : {0, 1, 2, 5}) {
            SCOPED_TRACE(c.path + " mode " + std::to_string(mode));
            CLocationFile f;
            std::string name = c.path;
            EXPECT_EQ(f.Open(name, 0, mode) & 0x0001, 0);
            EXPECT_EQ(f.GetLastStatus().code, c.code);
            f.Close(1, 0);
        }
        EXPECT_FALSE(CLocationFile::CheckPath(c.path).ok);
        CLocationFile f;
        EXPECT_EQ(f.IsValidFile(c.path), 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DamageTest, ReasonsOfFailedOpens)
{
    WriteBytes(Path("garbage.obs"), std::string(300, '\x7f'));
    MakeClean("held.obs");
    CLocationFile holder;
    std::string held = Path("held.obs");
    ASSERT_EQ(holder.Open(held, 0, CLocationFile::modeEdit), 0x0001);

    struct Case {
        std::string path;
        int mode;
        Status::Code code;
        const char* text;
        const char* japanese; // the same reason in the program's own language
    } cases[] = {
        {Path("garbage.obs"), 2, Status::notSiteFile, "not a Marivane site file: ",
         "Marivane の観測地情報ファイルではありません（"},
        {Path("name.txt"), 0, Status::notSiteFile, "not a Marivane site file", "Marivane の観測地情報ファイルではありません"},
        {Path("held.obs"), 0, Status::locked, "in use by another program", "ほかのプログラムが使用中です"},
        {Path("held.obs"), 2, Status::locked, "in use by another program", "ほかのプログラムが使用中です"},
        {Path("no/such/folder/x.obs"), 0, Status::missing, "no such file", "ファイルがありません"},
    };
    for (const char* language : {platform::kLanguageEnglish.data(), platform::kLanguageJapanese.data()}) {
        platform::SetLanguage(language);
        const bool english = language == platform::kLanguageEnglish;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + " " + language);
            CLocationFile f;
            std::string name = c.path;
            f.Open(name, 0, c.mode);
            EXPECT_EQ(f.GetLastStatus().code, c.code);
            EXPECT_EQ(f.GetLastErrorText().rfind(english ? c.text : c.japanese, 0), 0u) << f.GetLastErrorText();
            f.Close(0, 0);
        }
    }
    platform::SetLanguage(platform::kLanguageEnglish);
    holder.Close(0, 0);
}

// A write that fails at any point of an operation: the operation reports the
// failure with its reason, and the file is as it was before it, checks clean
// and has lost no record.
TEST_F(DamageTest, FailingWritesLeaveTheFileAsItWas)
{
    struct Fault {
        const char* what;
        int error;
        Status::Code code;
    } faults[] = {{"EIO", EIO, Status::ioError}, {"ENOSPC", ENOSPC, Status::diskFull}, {"short", 0, Status::diskFull}};
    struct Op {
        const char* what;
        std::function<int(CLocationFile&)> run;
    } ops[] = {
        {"add with a long URL into a free record",
         [](CLocationFile& f) { return Add(f, 1, Site("n", std::string(400, 'u')), 1) != -1; }},
        {"update with another URL", [](CLocationFile& f) {
             CLocationData d = Site("u", std::string(200, 'v'));
             return f.UpdateRecord(2, &d);
         }},
        {"delete a folder", [](CLocationFile& f) { return f.DeleteRecord(1); }},
        {"copy a folder", [](CLocationFile& f) {
             int copy = -1;
             return f.CopyRecord(1, 0, 2, &f, &copy);
         }},
        {"move a folder", [](CLocationFile& f) {
             int copy = -1;
             return f.MoveRecord(2, 0, 1, &f, &copy);
         }},
    };
    const std::string clean = MakeClean("w.obs");
    for (const auto& op : ops) {
        for (const auto& fault : faults) {
            bool succeeded = false;
            for (int nth = 1; nth < 200 && !succeeded; ++nth) {
                SCOPED_TRACE(std::string(op.what) + ", " + fault.what + " at write " + std::to_string(nth));
                WriteBytes(Path("w.obs"), clean);
                CLocationFile f;
                std::string name = Path("w.obs");
                ASSERT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x0001);
                ASSERT_TRUE(f.CheckFile().ok);
                const std::string before = ReadBytes(f.GetFileNameTemp());
                platform::FailWriteForTesting(nth, fault.error);
                succeeded = op.run(f) != 0;
                platform::FailWriteForTesting(0, 0);
                if (!succeeded) {
                    EXPECT_EQ(f.GetLastStatus().code, fault.code) << f.GetLastErrorText();
                    EXPECT_EQ(f.IsModify(), 0);
                    const std::string after = ReadBytes(f.GetFileNameTemp());
                    EXPECT_EQ(after.substr(0, before.size()), before) << "every byte put back";
                }
                const CLocationFileCheck check = f.CheckFile();
                EXPECT_TRUE(check.ok) << check.fault;
                EXPECT_EQ(check.lost, 0);
                // The file takes further changes.
                EXPECT_NE(Add(f, 0, Site("after"), 2), -1);
                f.Close(0, 0);
            }
            EXPECT_TRUE(succeeded) << op.what << " never succeeded";
        }
    }
}

// An import's batch that cannot be written is taken back whole: the working
// copy keeps every byte, its free list and its size; no slot is lost. The
// batch is larger than the free list, so it both reuses and appends records.
TEST_F(DamageTest, AFailedBatchLeavesTheFileAsItWas)
{
    const std::string clean = MakeClean("b.obs");
    auto batch = [](CLocationFile& f, int folder, int count) {
        if (!f.BeginBatch()) return 0;
        int previous = -1, ok = 1;
        for (int i = 0; i < count && ok; ++i) {
            CLocationData site = Site("s" + std::to_string(i), i % 3 ? std::string(size_t(40 * i), 'u') : "");
            int r = -1;
            ok = previous < 0 ? f.AddRecord(folder, &r, &site, CLocationFile::posLastChild)
                              : f.AddRecord(previous, &r, &site, CLocationFile::posNextSibling);
            previous = r;
        }
        return f.EndBatch() && ok ? 1 : 0;
    };
    auto names = [](int count) {
        Names n{"a", "b"};
        for (int i = 0; i < count; ++i) n.push_back("s" + std::to_string(i));
        return n;
    };
    struct Fault {
        const char* what;
        int error;
        Status::Code code;
    } faults[] = {{"EIO", EIO, Status::ioError}, {"ENOSPC", ENOSPC, Status::diskFull}, {"short", 0, Status::diskFull}};
    for (const auto& fault : faults) {
        bool succeeded = false;
        int failures = 0;
        for (int nth = 1; nth < 100 && !succeeded; ++nth) {
            SCOPED_TRACE(std::string(fault.what) + " at write " + std::to_string(nth));
            WriteBytes(Path("b.obs"), clean);
            CLocationFile f;
            std::string name = Path("b.obs");
            ASSERT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x0001);
            // More free records besides the one the clean file has.
            const int gone = Add(f, 0, Site("gone", std::string(300, 'g')), 2);
            ASSERT_TRUE(f.DeleteRecord(gone));
            const std::string before = ReadBytes(f.GetFileNameTemp());
            const int firstFree = f.GetFirstFreeRecord(), slots = f.GetSlotCount();
            ASSERT_LT(firstFree, slots);
            platform::FailWriteForTesting(nth, fault.error);
            succeeded = batch(f, 1, 12) != 0;
            platform::FailWriteForTesting(0, 0);
            if (!succeeded) {
                ++failures;
                EXPECT_EQ(f.GetLastStatus().code, fault.code) << f.GetLastErrorText();
                EXPECT_TRUE(ReadBytes(f.GetFileNameTemp()) == before) << "every byte and the size as they were";
                EXPECT_EQ(f.GetFirstFreeRecord(), firstFree);
                EXPECT_EQ(f.GetSlotCount(), slots);
                EXPECT_EQ(Children(f, 1), (Names{"a", "b"}));
                const CLocationFileCheck check = f.CheckFile();
                EXPECT_TRUE(check.ok) << check.fault;
                EXPECT_EQ(check.lost, 0);
                // The same batch again, now without a fault.
                ASSERT_TRUE(batch(f, 1, 12));
            }
            EXPECT_EQ(Children(f, 1), names(12));
            EXPECT_EQ(f.GetFirstFreeRecord(), f.GetSlotCount()) << "the free list used up";
            const CLocationFileCheck check = f.CheckFile();
            EXPECT_TRUE(check.ok) << check.fault;
            EXPECT_EQ(check.lost, 0);
            ASSERT_EQ(f.Close(1, 0), 1);
            const CLocationFileCheck saved = Check(Path("b.obs"));
            EXPECT_TRUE(saved.ok) << saved.fault;
            EXPECT_EQ(saved.entries, 4 + 12);
        }
        EXPECT_TRUE(succeeded);
        EXPECT_GE(failures, 3) << "the tail, the old records and the header each failed once";
    }
}

// A batch far larger than the free list and than what the batch holds in
// memory: its tail reaches the file in pieces while it runs. A write that
// fails at any of them, or at the old records or the header at its end,
// still takes the whole batch back.
TEST_F(DamageTest, AFailedLargeBatchLeavesTheFileAsItWas)
{
    const std::string clean = MakeClean("l.obs");
    constexpr int kSites = 40000;
    auto batch = [](CLocationFile& f, int folder) {
        if (!f.BeginBatch()) return 0;
        int previous = -1, ok = 1;
        CLocationData site = Site("s", std::string(200, 'u'));
        for (int i = 0; i < kSites && ok; ++i) {
            site.m_strName1 = "s" + std::to_string(i);
            int r = -1;
            ok = previous < 0 ? f.AddRecord(folder, &r, &site, CLocationFile::posLastChild)
                              : f.AddRecord(previous, &r, &site, CLocationFile::posNextSibling);
            previous = r;
        }
        return f.EndBatch() && ok ? 1 : 0;
    };
    bool succeeded = false;
    int failures = 0;
    for (int nth = 1; nth < 40 && !succeeded; ++nth) {
        SCOPED_TRACE("ENOSPC at write " + std::to_string(nth));
        WriteBytes(Path("l.obs"), clean);
        CLocationFile f;
        std::string name = Path("l.obs");
        ASSERT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x0001);
        const int gone = Add(f, 0, Site("gone", std::string(300, 'g')), 2);
        ASSERT_TRUE(f.DeleteRecord(gone));
        const std::string before = ReadBytes(f.GetFileNameTemp());
        const int firstFree = f.GetFirstFreeRecord(), slots = f.GetSlotCount();
        platform::FailWriteForTesting(nth, ENOSPC);
        succeeded = batch(f, 1) != 0;
        platform::FailWriteForTesting(0, 0);
        if (!succeeded) {
            ++failures;
            EXPECT_EQ(f.GetLastStatus().code, Status::diskFull) << f.GetLastErrorText();
            EXPECT_TRUE(ReadBytes(f.GetFileNameTemp()) == before) << "every byte and the size as they were";
            EXPECT_EQ(f.GetFirstFreeRecord(), firstFree);
            EXPECT_EQ(f.GetSlotCount(), slots);
            EXPECT_EQ(Children(f, 1), (Names{"a", "b"}));
        }
        const CLocationFileCheck check = f.CheckFile();
        EXPECT_TRUE(check.ok) << check.fault;
        EXPECT_EQ(check.lost, 0);
        if (succeeded) {
            EXPECT_EQ(check.entries, 4 + kSites);
        }
        f.Close(0, 0);
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GE(failures, 4) << "several pieces of the tail, the old records and the header";
}

// A new file that cannot be written whole is not left half-written.
TEST_F(DamageTest, AFailedNewFileLeavesNothingBehind)
{
    for (int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        for (bool existed : {false, true}) {
            const std::string path = Path("new.obs");
            ::unlink(path.c_str());
            if (existed) WriteBytes(path, "");
            CLocationFile f;
            std::string name = path;
            platform::FailWriteForTesting(nth, ENOSPC);
            EXPECT_EQ(f.Open(name, 0, CLocationFile::modeEdit), 0x0100);
            platform::FailWriteForTesting(0, 0);
            EXPECT_EQ(f.GetLastStatus().code, Status::diskFull);
            EXPECT_EQ(f.GetLastErrorText(), "the disk is full");
            EXPECT_FALSE(f.IsOpen());
            EXPECT_EQ(Exists(path), existed);
            if (existed) {
                EXPECT_EQ(ReadBytes(path), "");
            }
            f.Close(0, 0);
        }
    }
}

// Ctrl-C or SIGTERM while a file is open for editing: the working copy goes
// with the process, the file itself stays as it was.
TEST_F(DamageTest, AnInterruptedEditLeavesNoWorkingCopy)
{
    const std::string clean = MakeClean("edit.obs");
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::InstallTemporaryFileCleanup();
            CLocationFile f;
            std::string name = Path("edit.obs");
            if (f.Open(name, 0, CLocationFile::modeEdit) != 0x0001) ::_exit(2);
            Add(f, 0, Site("unsaved"), 2);
            const std::string line = f.GetFileNameTemp() + "\n";
            if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(3);
            ::raise(signal);
            ::_exit(4);
        }
        ::close(fds[1]);
        std::string copy;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') copy += c;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        ASSERT_FALSE(copy.empty());
        EXPECT_FALSE(Exists(copy));
        EXPECT_EQ(ReadBytes(Path("edit.obs")), clean);
    }
}
