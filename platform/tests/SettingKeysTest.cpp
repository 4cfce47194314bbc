#include "platform/SettingKeys.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SettingKeys, DefaultsPerProgramAndNumberedFamilies)
{
    namespace k = keys;
    for (const char* program : {"KeysTestA", "KeysTestB"}) Settings(program, "Tip").Remove("StartUp");
    Settings("KeysTestA", "CustumColor").Remove("Color-03");
    // Unset keys answer their declared defaults.
    EXPECT_EQ(ReadSettingInt(k::kTipStartUp, "KeysTestA"), 1);
    EXPECT_EQ(ReadSettingInt(k::kCustomColor, "KeysTestA", 3), 0xFFFFFF);
    // Per-program keys live under the program given; shared keys under "My Documents".
    ASSERT_TRUE(WriteSetting(k::kTipStartUp, 0LL, "KeysTestA"));
    EXPECT_EQ(ReadSettingInt(k::kTipStartUp, "KeysTestA"), 0);
    EXPECT_EQ(ReadSettingInt(k::kTipStartUp, "KeysTestB"), 1);
    EXPECT_EQ(Settings("KeysTestA", "Tip").ReadInt("StartUp", -1), 0);
    ASSERT_TRUE(WriteSetting(k::kDstDataFile, std::string("/x/DstData.dst")));
    EXPECT_EQ(Settings(kSharedDocumentsApp, "").ReadString("DST Data File", ""), "/x/DstData.dst");
    // A numbered family spells each member's name from the declaration.
    EXPECT_EQ(SettingName(k::kCustomColor, 7), "Color-07");
    EXPECT_EQ(SettingName(k::kTipFilePos, 7), "FilePos");
    ASSERT_TRUE(WriteSetting(k::kCustomColor, 0x123456LL, "KeysTestA", 15));
    EXPECT_EQ(Settings("KeysTestA", "CustumColor").ReadInt("Color-15", 0), 0x123456);
}
