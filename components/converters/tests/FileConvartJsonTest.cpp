#include "components/converters/FileConvartJson.h"
#include "components/converters/json/SiteJson.h"
#include "components/converters/tests/ConvartTestSupport.h"
#include "platform/Strings.h"

#include <cstring>
#include <sstream>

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

// The reader takes the form this program writes straight from simdjson and
// hands anything else to Document and JsonReader. On a well-formed text and
// on every damaged copy of it (cut short, a byte gone, a byte replaced) and on
// texts in other shapes, the two ways must agree: the same fault with the
// same message, or the same entries.
TEST_F(JsonTest, TheStreamingReaderAgreesWithTheFullReaderOnAnyText)
{
    struct English {
        English() { platform::SetLanguage(platform::kLanguageEnglish); }
        ~English() { platform::SetLanguage(platform::kLanguageJapanese); }
    } english;
    const std::string site = R"("longitude":{"east":true,"d":139,"m":1,"s":2},"latitude":{"north":false,"d":35,)"
                             R"("m":3,"s":4},"elevation":-5,"timeDifference":{"plus":true,"h":9,"m":0},"dstCode":0,)";
    const std::string good =
        R"({"root":{"kind":"folder","name1":"r","name2":"","url":"","children":[)"
        R"({"kind":"folder","name1":"F","name2":"","url":"u","children":[{"kind":"site","name1":"A","name2":"B",)" +
        site + R"("url":"http://x","notes":"00112233445566778899aabbccddeeff00112233"}]},)"
               R"({"kind":"site","name1":"\u5bcc\u58eb","name2":"\"q\"",)" +
        site + R"("notes":"0000000000000000000000000000000000000000"}]}})";
    const std::string notes = R"("notes":"0000000000000000000000000000000000000000")";
    std::vector<std::string> texts = {
        good,
        // Keys in another order, a key twice, a key with an escape, a key
        // nobody reads, the children before the kind, text after the value.
        R"({"root":{"name1":"r","kind":"folder","children":[{"name1":"S","kind":"site",)" + site + notes + "}]}}",
        R"({"root":{"kind":"folder","name1":"r","name1":"s","children":[]}})",
        R"({"root":{"kind":"folder","na\u006de1":"r","children":[]}})",
        R"({"root":{"kind":"folder","name1":"r","extra":[1,{"a":null}],"children":[]}})",
        R"({"root":{"children":[],"kind":"folder","name1":"r"}})",
        R"({"root":{"kind":"folder","name1":"r","children":[]}} x)",
        R"({"root":{"kind":"folder","name1":"r","children":[]},"more":1})",
        R"({"root":{"kind":"folder","name1":"r","children":[{"kind":"site","name1":"S",)" + site + notes + "}]}}",
        // Values the fast way refuses: a NUL, a name too long, a number
        // written another way, a folder with a site's keys.
        R"({"root":{"kind":"site","name1":"a\u0000b",)" + site + notes + "}}",
        R"({"root":{"kind":"site","name1":")" + std::string(61, 'x') + "\"," + site + notes + "}}",
        R"({"root":{"kind":"site","name1":"e","longitude":{"east":true,"d":1.0e2,"m":-0,"s":0.0},)"
        R"("latitude":{"north":true,"d":1,"m":0,"s":0},"elevation":1e400,"timeDifference":{"plus":true,"h":0,"m":0},)"
        R"("dstCode":0,)" + notes + "}}",
        R"({"root":{"kind":"folder","name1":"r","elevation":3,"children":[]}})",
        "{\"root\":{\"kind\":\"site\",\"name1\":\"tab\there\"," + site + notes + "}}",
    };
    for (size_t i = 0; i < good.size(); ++i) {
        texts.push_back(good.substr(0, i));
        texts.push_back(good.substr(0, i) + good.substr(i + 1));
        for (char c : {'x', '"', '\\', '1', '}', ',', ' ', '\x80', '\0'}) {
            std::string t = good;
            t[i] = c;
            texts.push_back(t);
        }
    }
    // Every entry in a comparable form.
    const auto describe = [](const sitejson::EntryList& list) {
        std::ostringstream out;
        CLocationData d(CLocationFile::GetNoteSize());
        for (size_t i = 0; i < list.size(); ++i) {
            list.Fill(i, d);
            out << list.Parent(i) << " " << ToEntry(d, 0) << "\n";
        }
        return out.str();
    };
    int taken = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        sitejson::JsonInput input;
        std::memcpy(input.Make(text.size()), text.data(), text.size());
        sitejson::EntryList entries;
        long long replaced = 0;
        std::string error;
        const sitejson::ReadFault fault = sitejson::ReadSiteTree(input, 0, false, entries, replaced, error);

        sitejson::Document doc;
        std::string expectedError;
        sitejson::ReadFault expected = sitejson::ReadFault::None;
        sitejson::JsonReader reader(doc, 0);
        if (!doc.Parse(text, expectedError)) {
            expected = sitejson::ReadFault::NotJson;
        } else if (const int root = doc.Member(doc.Root(), "root");
                   root < 0 || doc.At(root).kind != sitejson::Node::Object) {
            expected = sitejson::ReadFault::NoRoot;
        } else if (!reader.ReadTree(root)) {
            expected = sitejson::ReadFault::Entry;
            expectedError = reader.error;
        }
        ASSERT_EQ(int(fault), int(expected));
        EXPECT_EQ(error, expectedError);
        if (fault == sitejson::ReadFault::None) {
            EXPECT_EQ(describe(entries), describe(reader.entries));
        }
        taken += fault == sitejson::ReadFault::None;
    }
    // The damaged copies are not all refused: a byte replaced inside a name
    // gives another well-formed text.
    EXPECT_GT(taken, 20);
}

// Quotes, backslashes and control characters are escaped in the text and
// come back as they were.
TEST_F(JsonTest, NamesWithCharactersToEscapeComeBackWhole)
{
    CLocationData site = Site("a\"b\\c", 139.0, 35.0, 10);
    site.m_strName2 = "tab\there\x01";
    site.m_strUrl = "http://x/\"y\\";
    Add(0, site);
    const auto before = Tree(0);
    auto c = Make<CFileConvartJson>();
    ASSERT_EQ(Export(c.Get(), Path("escaped.json")), convart::kDone);
    const std::string text = ReadBytes(Path("escaped.json"));
    EXPECT_NE(text.find(R"("name1":"a\"b\\c","name2":"tab\there\u0001")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("url":"http://x/\"y\\")"), std::string::npos) << text;
    const int target = NewFolder();
    ASSERT_EQ(Import(c.Get(), Path("escaped.json"), target), convart::kDone);
    EXPECT_EQ(Tree(target), before);
}

TEST_F(JsonTest, TheCompactTextIsTheIndentedOneWithoutItsSpaces)
{
    // Sites go to the compact text in one piece, to the indented one through
    // the writer's calls: both must say the same.
    const int folder = Add(0, Folder("山", "Mountains"));
    CLocationData fuji = Site("富士山頂", -138.7274, -35.3606, -12);
    fuji.m_strName2 = "Fuji \"top\"\t";
    fuji.m_strUrl = "https://example.org/富士";
    fuji.m_Notes[0] = 7;
    fuji.m_Notes[19] = 255;
    fuji.m_iDstCode = 2;
    Add(folder, fuji);
    Add(0, Site("Berlin", 13.405, 52.52, 34));
    std::string texts[2];
    for (int pretty = 0; pretty < 2; ++pretty) {
        sitejson::JsonWriter w(pretty != 0);
        std::string error;
        w.Open('{');
        w.Key("root");
        ASSERT_TRUE(sitejson::treeToJson(site, 0, w, error)) << error;
        w.Close('}');
        texts[pretty] = w.out;
    }
    std::string squeezed;
    bool inString = false;
    for (size_t i = 0; i < texts[1].size(); ++i) {
        const char c = texts[1][i];
        if (inString && c == '\\') {
            squeezed += c;
            squeezed += texts[1][++i];
            continue;
        }
        if (c == '"') inString = !inString;
        if (inString || (c != ' ' && c != '\n')) squeezed += c;
    }
    EXPECT_EQ(texts[0], squeezed);
    EXPECT_NE(texts[0].find("\"notes\":\"07"), std::string::npos) << texts[0];
}
