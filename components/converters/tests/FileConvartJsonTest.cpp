#include "components/converters/FileConvartJson.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/Strings.h"

namespace {

using JsonTest = ConvartTest;

} // namespace

TEST_F(JsonTest, ExportAndImportGiveTheSameTreeWithEveryField)
{
    const int folder = Add(0, Folder("山", "Mountains"));
    CLocationData fuji = Site("富士山頂", 138.7274, 35.3606, 3776);
    fuji.m_strUrl = "https://example.org/fuji";
    fuji.m_Notes[0] = 7;
    fuji.m_Notes[19] = 255;
    fuji.m_iDstCode = 2;
    Add(folder, fuji);
    Add(folder, Folder("空のフォルダ"));
    Add(0, Site("Berlin", 13.405, 52.52, 34));
    const auto before = Tree(0);

    auto c = Make<CFileConvartJson>();
    ASSERT_EQ(Export(c.Get(), Path("sites.json")), convart::kDone);
    EXPECT_EQ(progress.back().first, 100);
    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("sites.json"), target), convart::kDone);
    auto after = Tree(target);
    // The root of the export stands for the target folder.
    EXPECT_EQ(after, before);

    // A JSON text holds one value: a second export replaces the first.
    ASSERT_EQ(Export(c.Get(), Path("sites.json"), folder), convart::kDone);
    const int again = NewFolder("again");
    ASSERT_EQ(Import(c.Get(), Path("sites.json"), again), convart::kDone);
    EXPECT_EQ(Tree(again).size(), 2u);
}

TEST_F(JsonTest, BadEntriesAreNamedAndNothingIsAdded)
{
    // The reasons are checked in their English form.
    struct English {
        English() { platform::SetLanguage(platform::kLanguageEnglish); }
        ~English() { platform::SetLanguage(platform::kLanguageJapanese); }
    } english;
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    } cases[] = {
        {"no JSON", "{\"root\": ", "not valid JSON"},
        {"no root", "[]", "expected {\"root\": ENTRY}"},
        {"latitude out of range",
         "{\"root\": {\"kind\": \"folder\", \"name1\": \"r\", \"children\": [\n"
         "{\"kind\": \"site\", \"name1\": \"A\", \"longitude\": {\"east\": true, \"d\": 1, \"m\": 0, \"s\": 0},\n"
         "\"latitude\": {\"north\": true, \"d\": 91, \"m\": 0, \"s\": 0}, \"elevation\": 0,\n"
         "\"timeDifference\": {\"plus\": true, \"h\": 0, \"m\": 0}, \"dstCode\": 0, \"notes\": \"" 
         "0000000000000000000000000000000000000000\"}]}}",
         "root/A (line 2)"},
        {"a name Shift-JIS cannot hold", "{\"root\": {\"kind\": \"site\", \"name1\": \"\xF0\x9F\x94\xAD\"}}",
         "Shift-JIS"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteBytes(Path("bad.json"), k.text);
        const int target = NewFolder();
        auto c = Make<CFileConvartJson>();
        EXPECT_EQ(Import(c.Get(), Path("bad.json"), target), convart::kFailed);
        EXPECT_TRUE(Tree(target).empty());
        ASSERT_EQ(hostMessages.size(), 1u);
        EXPECT_NE(hostMessages[0].find(k.expected), std::string::npos) << hostMessages[0];
    }
}

TEST_F(JsonTest, CancellingAnImportKeepsTheEntriesAddedSoFar)
{
    for (int i = 0; i < 5; ++i) Add(0, Site("S" + std::to_string(i)));
    auto c = Make<CFileConvartJson>();
    ASSERT_EQ(Export(c.Get(), Path("five.json")), convart::kDone);
    const int target = NewFolder();
    int calls = 0;
    EXPECT_EQ(Import(c.Get(), Path("five.json"), target, [&](int, const std::string&) { return ++calls < 2; }),
              convart::kCancelled);
    EXPECT_EQ(Tree(target).size(), 2u);
}

// A chain of folders nested deeper than the fast reader goes (each folder is
// two levels of JSON) is read by the scanner and comes back whole; a fault in
// it is named with its line, as in a shallow file.
TEST_F(JsonTest, FoldersNestedDeeperThanTheFastReaderGoesComeBackWhole)
{
    int parent = 0;
    for (int level = 0; level < 2500; ++level) parent = Add(parent, Folder("F" + std::to_string(level)));
    Add(parent, Site("Bottom", 139.0, 35.0, 10));
    const auto before = Tree(0);
    auto c = Make<CFileConvartJson>();
    ASSERT_EQ(Export(c.Get(), Path("deep.json")), convart::kDone);
    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("deep.json"), target), convart::kDone);
    EXPECT_EQ(Tree(target), before);

    // The bottom site on a line of its own, with a number for its name.
    std::string text = ReadBytes(Path("deep.json"));
    const size_t bottom = text.find("\"Bottom\"");
    ASSERT_NE(bottom, std::string::npos);
    text.replace(bottom, 8, "17");
    text.insert(text.rfind('{', bottom), "\n");
    WriteBytes(Path("deep.json"), text);
    platform::SetLanguage(platform::kLanguageEnglish);
    const int again = NewFolder("again");
    EXPECT_EQ(Import(c.Get(), Path("deep.json"), again), convart::kFailed);
    platform::SetLanguage(platform::kLanguageJapanese);
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_NE(hostMessages[0].find("/F2499 (line 2)"), std::string::npos) << hostMessages[0];
}
