/*
 * Checks the stored font text, the custom colours, the error box and the refusal of empty input by
 * the shell helpers. The settings test works under an application name carrying the process
 * number, so values from another run do not disturb it.
 */
#include "common/CmnLib.h"
#include "common/Shell.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(CmnLib, FontTextRoundTripsAndStopsAtABadField)
{
    CCmnLib lib;
    LOGFONT font;
    std::string face;
    ASSERT_TRUE(platform::Utf8ToCp932("ＭＳ Ｐ明朝", face));
    const std::string text = "-13:0:0:0:400:0:0:0:128:3:2:1:18:" + face;
    lib.StringToLogfont(text, font);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfPitchAndFamily, 18);
    EXPECT_EQ(font.lfFaceName, face);
    EXPECT_EQ(lib.LogfontToString(font), text);

    // The face name starts after the 13th colon, so its own colon must survive.
    LOGFONT colon;
    lib.StringToLogfont("1:2:3:4:5:6:7:8:9:10:11:12:13:Face: with colon", colon);
    EXPECT_EQ(colon.lfFaceName, "Face: with colon");

    LOGFONT cut;
    cut.lfItalic = 1;
    cut.lfFaceName = "kept";
    // The text ends after five fields, so the italic flag and the face name keep the values set
    // above.
    lib.StringToLogfont("-24:1:2:3:700", cut);
    EXPECT_EQ(cut.lfHeight, -24);
    EXPECT_EQ(cut.lfWeight, 700);
    EXPECT_EQ(cut.lfItalic, 1);
    EXPECT_EQ(cut.lfFaceName, "kept");
    // 300 does not fit a byte, so reading stops at the italic field; the five numbers before it
    // have been stored by then.
    lib.StringToLogfont("1:2:3:4:5:300:0:0:0:0:0:0:0:x", cut);
    EXPECT_EQ(cut.lfItalic, 1) << "a byte field out of range stops the reading";
}

TEST(CmnLib, CustomColoursDefaultToWhite)
{
    CCmnLib lib;
    COLORREF colors[16];
    const std::string app = "ColourTest-" + std::to_string(getpid());
    lib.LoadCustomColorFromRegistory(app, colors);
    for (COLORREF c : colors) EXPECT_EQ(c, 0xFFFFFFu);
    colors[3] = 0x0000FF;
    lib.SaveCustomColorToRegistory(app, colors);
    // Starts at zero, so the white expected in back[4] must come from the store.
    COLORREF back[16] = {};
    lib.LoadCustomColorFromRegistory(app, back);
    EXPECT_EQ(back[3], 0x0000FFu);
    EXPECT_EQ(back[4], 0xFFFFFFu);
}

TEST(CmnLib, ErrorBoxShowsTheSystemText)
{
    // The scripted prompt records the box instead of showing it, so the test can look at its text
    // and icon.
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt use(prompt);
    CCmnLib().ErrorMessageBox(ENOENT);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "No such file or directory");
    EXPECT_EQ(prompt.messages[0].icon, platform::Icon::Information);
}

TEST(Shell, RefusesEmptyInput)
{
    std::string folder = "/tmp";
    EXPECT_FALSE(CShell::CopyFileA({}, folder));
    EXPECT_FALSE(CShell::DeleteFileA({""}));
    // An explicit std::string picks the overload taking text; the other one takes a string number.
    EXPECT_FALSE(CShell::ShellExecuteURLopen(std::string()));
    EXPECT_FALSE(CShell::ShellExecuteFileOpen(std::string(), false));
}
