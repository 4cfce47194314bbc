#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, RoundTripsJapaneseAndAscii)
{
    const std::string utf8 = "観測地 Tokyo ＭＳ Ｐ明朝 ｶﾀｶﾅ";
    std::string sjis, back;
    ASSERT_TRUE(Utf8ToCp932(utf8, sjis));
    EXPECT_EQ(sjis.substr(0, 6), "\x8A\xCF\x91\xAA\x92\x6E"); // 観測地
    ASSERT_TRUE(Cp932ToUtf8(sjis, back));
    EXPECT_EQ(back, utf8);
}

TEST(CodePage, RejectsWhatShiftJisCannotHold)
{
    std::string out;
    EXPECT_FALSE(Utf8ToCp932("caf\xC3\xA9 \xF0\x9F\x98\x80", out)); // é and an emoji
    EXPECT_FALSE(Cp932ToUtf8("\x82", out));                           // a lead byte alone
    EXPECT_EQ(Utf8ToCp932Lossy("a\xC3\xA9" "b").front(), 'a');
    // One "?" per character Shift-JIS cannot hold, however many bytes it has
    // in UTF-8 (a replaced name must still fit where it fits).
    EXPECT_EQ(Utf8ToCp932Lossy("Alcal\xC3\xA1 de Henares"), "Alcal? de Henares");
    EXPECT_EQ(Utf8ToCp932Lossy("Scope \xF0\x9F\x94\xAD!"), "Scope ?!");
    EXPECT_EQ(Utf8ToCp932Lossy("broken \xF0\x9F end"), "broken ?? end");
    EXPECT_NE(Cp932ToUtf8Lossy("x\x82").find("\xEF\xBF\xBD"), std::string::npos);
}
