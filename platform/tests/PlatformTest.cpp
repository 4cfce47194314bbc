/*
 * Runs the platform helpers against real files, locks and environment variables as well as
 * process-wide tables. Settings, string tables, the current prompt and the language outlive a
 * single test, so the tests remove keys, use ids of their own or put the language back to
 * Japanese. Files can also outlive a run, which is why some tests delete leftovers before they
 * start. Where a result must have reached the disk, it is read back through a new object or a
 * plain stream.
 */
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/SharedFile.h"
#include "platform/Strings.h"
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

TEST(TempFolder, IsPrivateAndGivesUniqueNames)
{
    std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string a = CreateUniqueTempFile("OBS", ".obs"), b = CreateUniqueTempFile("OBS", ".obs");
    EXPECT_NE(a, b);
    // rfind with position 0 can match only at the start, so this is a "begins with" check.
    EXPECT_EQ(a.rfind(folder + "/OBS", 0), 0u);
    EXPECT_TRUE(IsInTempFolder(a));
    EXPECT_FALSE(IsInTempFolder("/etc/passwd"));
    // The text begins with the folder but ".." leads out of it, so comparing prefixes alone would
    // give the wrong answer.
    EXPECT_FALSE(IsInTempFolder(folder + "/../x"));
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(SharedFile, LocksFollowTheSharingModes)
{
    std::string path = CreateUniqueTempFile("OBS", ".obs");
    SharedFile reader1, reader2, writer;
    ASSERT_TRUE(reader1.Open(path, ShareMode::ReadDenyWrite));
    EXPECT_TRUE(reader2.Open(path, ShareMode::ReadDenyWrite)) << "readers share";
    EXPECT_FALSE(writer.Open(path, ShareMode::ReadWriteDenyWrite)) << "writing is denied while others read";
    // A clash is reported at once; Open does not wait for the readers to finish.
    EXPECT_EQ(writer.LastError(), EWOULDBLOCK);
    // Both readers have to let go, since either one's lock would keep the exclusive open below
    // from succeeding.
    reader1.Close();
    reader2.Close();
    ASSERT_TRUE(writer.Open(path, ShareMode::ReadWriteExclusive));
    EXPECT_FALSE(reader1.Open(path, ShareMode::ReadDenyWrite)) << "exclusive keeps readers out";
    // Writing 6 bytes at offset 10 of an empty file makes it 16 long. The read at 12 asks for 8
    // but finds 16 - 12 = 4, the last four letters.
    EXPECT_EQ(writer.WriteAt("abcdef", 6, 10), 6);
    char buf[8] = {};
    EXPECT_EQ(writer.ReadAt(buf, 8, 12), 4) << "short read at the end";
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(writer.Size(), 16);
    writer.Close();
    std::remove(path.c_str());
}

TEST(Settings, StoresValuesPerApplicationAndSection)
{
    Settings a("Marivane", "Map"), b("My Documents", "");
    // Needs the key to be absent at the start; the Remove at the end sees to that for the next run
    // in the same sandbox.
    EXPECT_FALSE(a.ReadInt("Magnify"));
    EXPECT_EQ(a.ReadInt("Magnify", 4), 4);
    ASSERT_TRUE(a.WriteInt("Magnify", 16));
    ASSERT_TRUE(b.WriteString("Standard Obs File", "/home/u/観測地.obs"));
    // A new object is used so that the value must come from the store and not from something a
    // remembers.
    EXPECT_EQ(Settings("Marivane", "Map").ReadInt("Magnify"), 16);
    EXPECT_EQ(Settings("My Documents", "").ReadString("Standard Obs File"), "/home/u/観測地.obs");
    EXPECT_FALSE(Settings("Marivane", "").Contains("Magnify"));
    // Both slashes name the same nested section: written with one, read with the other.
    ASSERT_TRUE(Settings("Marivane", "State\\ControlBar").WriteInt("Rebar", 0));
    EXPECT_EQ(Settings("Marivane", "State/ControlBar").ReadInt("Rebar"), 0);
    a.Remove("Magnify");
    EXPECT_FALSE(a.Contains("Magnify"));
}

TEST(Settings, ABatchWritesEachFileOnceAtItsEnd)
{
    const std::string file = SettingsFolder() + "/BatchTest.ini";
    std::filesystem::remove(file); // left by an earlier run
    // Written outside a batch, so the file must appear at once. This also proves the path is
    // right; with a wrong one, the later check that "Small" is not yet in the file would pass for
    // nothing.
    Settings("BatchTest", "").WriteInt("Created", 1);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // Reads the disk directly, because Settings would also answer with values a batch still holds.
    auto fileText = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Settings s("BatchTest", "Bars");
    ASSERT_TRUE(s.WriteInt("Before", 1));
    {
        SettingsBatch outer;
        {
            SettingsBatch inner; // nested: the outer one writes
            EXPECT_TRUE(s.WriteInt("Small", 1));
            EXPECT_TRUE(s.WriteString("State", "abc"));
        }
        EXPECT_EQ(s.ReadInt("Small"), 1); // held values read back
        // The inner batch has ended here but the outer one has not, so nothing may have been
        // written yet.
        EXPECT_EQ(fileText().find("Small"), std::string::npos);
        EXPECT_TRUE(s.Remove("Before"));
    }
    // The outer batch has gone out of scope, and its end writes the held values and the removal
    // together.
    EXPECT_NE(fileText().find("Small=1"), std::string::npos);
    EXPECT_EQ(Settings("BatchTest", "Bars").ReadString("State"), "abc");
    EXPECT_FALSE(Settings("BatchTest", "Bars").Contains("Before"));
}

TEST(Prompt, ScriptedPromptRecordsAndAnswers)
{
    ScriptedPrompt scripted;
    // One answer for two questions: the first takes Yes, the second finds none left and gets No.
    scripted.answers = {Answer::Yes};
    {
        ScopedPrompt use(scripted);
        EXPECT_EQ(MessageBox("save?", Icon::Question, Buttons::YesNo), Answer::Yes);
        EXPECT_EQ(MessageBox("again?", Icon::Question, Buttons::YesNo), Answer::No);
        std::string chosen;
        // With nothing scripted the dialog counts as cancelled. It is recorded under dialogs, so
        // messages stays at two.
        EXPECT_FALSE(CurrentPrompt().SavePath({}, chosen));
    }
    ASSERT_EQ(scripted.messages.size(), 2u);
    EXPECT_EQ(scripted.messages[0].text, "save?");
    EXPECT_EQ(scripted.dialogs.size(), 1u);
    // The end of the ScopedPrompt block must have taken the scripted prompt out of use before it
    // is destroyed.
    EXPECT_NE(&CurrentPrompt(), &scripted);
}

TEST(Strings, TablesArePerModule)
{
    RegisterStrings(kProgramStrings, {{100, "観測地"}});
    RegisterStrings("marvfcnv", {{100, "text"}});
    EXPECT_EQ(LoadString(100), "観測地");
    EXPECT_EQ(LoadString(100, "marvfcnv"), "text");
    // An unknown id gives empty text, not an error.
    EXPECT_EQ(LoadString(0), "");
    EXPECT_EQ(LoadString(101), "");
}

TEST(Strings, TranslationsFallBackToTheProgramsOwnText)
{
    RegisterStrings(kProgramStrings, {{200, "観測地"}, {201, "よく行く観測地"}});
    RegisterTranslation(kLanguageEnglish, kProgramStrings, {{200, "Sites"}});
    EXPECT_EQ(LoadString(200), "観測地");
    // The language holds for the whole process, so it is set back below for the tests that follow.
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(LoadString(200), "Sites");
    EXPECT_EQ(LoadString(201), "よく行く観測地"); // no English form: the own text
    EXPECT_TRUE(HasTranslation(kLanguageEnglish, 200));
    EXPECT_FALSE(HasTranslation(kLanguageEnglish, 201));
    SetLanguage(kLanguageJapanese);
    EXPECT_EQ(LoadString(200), "観測地");
}

TEST(Strings, NumberedPlacesTakeTheArgumentsInAnyOrder)
{
    // Japanese puts the path first where English puts it last.
    EXPECT_EQ(FormatText("%2 の %1 行目", {"3", "a.csv"}), "a.csv の 3 行目");
    EXPECT_EQ(FormatText("line %1 of %2", {"3", "a.csv"}), "line 3 of a.csv");
    // An argument is never read again for places: "%1" in a path stays.
    EXPECT_EQ(FormatText("%1: %2", {"50%1.obs", "x"}), "50%1.obs: x");
    // "%%" becomes one "%", and "%3" stays as written because only one argument was given.
    EXPECT_EQ(FormatText("100%% %1 %3", {"a"}), "100% a %3");
    EXPECT_EQ(FormatText("%", {}), "%");
    // The translation is registered before the module's own strings, so neither order may lose a
    // table.
    RegisterTranslation(kLanguageEnglish, "formattest", {{7, "%1 sites"}});
    RegisterStrings("formattest", {{7, "%1 件"}, {8, "only"}});
    // Id 8 has no translation and must not be listed.
    EXPECT_EQ(TranslationIds(kLanguageEnglish, "formattest"), std::vector<unsigned>{7});
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(LoadFormat(7, "formattest", {"12"}), "12 sites");
    SetLanguage(kLanguageJapanese);
    EXPECT_EQ(LoadFormat(7, "formattest", {"12"}), "12 件");
}

TEST(Strings, LanguageFollowsTheLocale)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES,
    // LANG: German in LC_ALL wins over two Japanese values and gives "en". An empty LC_ALL is
    // passed over, "japanese" is not taken for "ja", and with nothing set the answer is "ja".
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"}, {nullptr, nullptr, "en_GB.UTF-8", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},     {nullptr, "ja_JP.UTF-8", "C", "ja"},
        {"de_DE.UTF-8", "ja_JP", "ja_JP", "en"}, {"", nullptr, "ja", "ja"},
        {nullptr, nullptr, "japanese", "en"},    {nullptr, nullptr, nullptr, "ja"},
    };
    std::string saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Tells a variable that was unset from one that was empty, so each goes back exactly as it
    // was.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
    }
    for (const auto& c : cases) {
        const char* values[3] = {c.lcAll, c.lcMessages, c.lang};
        // All three are set or cleared for every case, so no value carries over from the case
        // before.
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(LanguageFromEnvironment(), c.expected) << (c.lang ? c.lang : "(none)");
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(Paths, SplitAndJoin)
{
    std::string folder, name;
    SplitPath("/data/a b.txt", folder, name);
    // The folder keeps its slash, so folder and name put together give the path again, and
    // JoinPath must not add a second one.
    EXPECT_EQ(folder, "/data/");
    EXPECT_EQ(name, "a b.txt");
    SplitPath("bare.obs", folder, name);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(JoinPath("/data/", "x.obs"), "/data/x.obs");
    EXPECT_EQ(JoinPath("/", "x.obs"), "/x.obs");
    EXPECT_TRUE(EndsWithNoCase("A.OBS", ".obs"));
    // The text is shorter than the ending, which must give false and not read before its start.
    EXPECT_FALSE(EndsWithNoCase("obs", ".obs"));
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll)
{
    const std::string dir = ::testing::TempDir() + "atomic";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/target.txt", link = dir + "/link.txt";
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // next step.
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0640);
    // create_symlink throws if the name exists, as it would after a run that was cut short.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(path, link);
    auto writeText = [](const char* text) {
        // The pointer is captured by value; it points to a string literal, which lives as long as
        // the program. A short write counts as failure.
        return [text](int fd) { return ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text)); };
    };
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(ReplaceFile(link, writeText("new")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(read(path), "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old permissions are kept";

    bool created = false;
    // The callback fails after the fresh file has been made, so created is true although the
    // target stays as it was.
    EXPECT_NE(ReplaceFile(path, [](int) { errno = ENOSPC; return false; }, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(read(path), "new") << "a failed write leaves the old file";
    // The two entries are target.txt and link.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << "no fresh file left behind";
    // Without the folder no fresh file can be made, so created must go back from true to false.
    EXPECT_NE(ReplaceFile(dir + "/missing/x.txt", writeText("x"), &created), 0);
    EXPECT_FALSE(created);
    std::filesystem::remove_all(dir);
}
