#include "common/TipFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string writeTips(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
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
