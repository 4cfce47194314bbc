/*
 * Runs the tip reader on small files written to the test folder and on paths that are no plain
 * files. The place of reading passes from one CTipFile to the next through the settings, so the
 * tests depend on the application name they share or keep apart.
 */
#include "common/TipFile.h"

#include <fstream>
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

#include <unistd.h>

namespace {

std::string writeTips(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(TipFile, ShowsTipsInTurnAndRemembersThePlace)
{
    const std::string app = "TipTest-" + std::to_string(getpid());
    const std::string path = writeTips("tips.txt", "; comment\nfirst tip\n\n  indented\n\tTabbed\nsecond tip\n");
    std::string tip;
    {
        // Leaving this block closes the file and stores the place: 10 bytes of comment and 10 of
        // the first tip give 20. The next object starts there and skips the empty and the indented
        // lines.
        CTipFile tips(app, path);
        ASSERT_TRUE(tips.Open());
        ASSERT_TRUE(tips.NextTip(tip));
        EXPECT_EQ(tip, "first tip");
    }
    CTipFile tips(app, path);
    ASSERT_TRUE(tips.Open());
    ASSERT_TRUE(tips.NextTip(tip));
    EXPECT_EQ(tip, "second tip") << "the next showing continues";
    ASSERT_TRUE(tips.NextTip(tip));
    EXPECT_EQ(tip, "first tip") << "after the last tip the first follows";
    EXPECT_TRUE(tips.ShowAtStartup());
}

// The first end of file sends the search back to the start; the second one ends it.
TEST(TipFile, AFileWithoutTipsEndsAfterOnePass)
{
    const std::string path = writeTips("empty-tips.txt", "; only comments\n\n   \n");
    CTipFile tips("TipTest-empty-" + std::to_string(getpid()), path);
    ASSERT_TRUE(tips.Open());
    std::string tip;
    EXPECT_FALSE(tips.NextTip(tip));
    CTipFile missing("TipTest-missing", ::testing::TempDir() + "no-such-tips.txt");
    EXPECT_FALSE(missing.Open());
}

TEST(TipFile, OnlyAPlainFileOpensSoTheSearchForATipEnds)
{
    const std::string fifo = ::testing::TempDir() + "tips-fifo-" + std::to_string(getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = ::testing::TempDir();
    // Both can be opened for reading and are refused only by the check for a regular file.
    for (const std::string& path : {std::string("/dev/zero"), folder}) {
        CTipFile tips("TipTest-special", path);
        EXPECT_FALSE(tips.Open()) << path;
        std::string tip;
        EXPECT_FALSE(tips.NextTip(tip)) << path;
    }
    // A FIFO is refused at once, with no writer to wait for.
    CTipFile tips("TipTest-special", fifo);
    EXPECT_FALSE(tips.Open());
    ::unlink(fifo.c_str());
}

