/*
 * Checks the help pages on disk and the function that turns a page name into a path. The first
 * test walks the real help folder under the program data folder, so that folder must be in place
 * when it runs. The second compares path strings for several languages; it changes the
 * program-wide language and relies on a guard to put it back.
 */
#include "explorer/core/HelpPages.h"

#include "platform/Paths.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kLanguages[] = {"ja", "en"};

fs::path HelpFolder() { return fs::path(platform::ProgramDataFolder()) / "help"; }

std::string Read(const fs::path& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Restores the program's language after a test.
struct LanguageGuard {
    // Sets Japanese whatever the language was before the test.
    ~LanguageGuard() { platform::SetLanguage(platform::kLanguageJapanese); }
};

TEST(HelpPagesTest, EveryPageInBothLanguagesAndEveryLinkResolves)
{
    // Pages in both languages, and no page in one language only.
    for (const char* language : kLanguages) {
        for (const char* page : kHelpPages)
            EXPECT_TRUE(fs::is_regular_file(HelpFolder() / language / (std::string(page) + ".html")))
                << language << "/" << page;
        // This direction goes by the files present, so a page left out of kHelpPages still needs
        // its counterpart.
        for (const auto& entry : fs::directory_iterator(HelpFolder() / language))
            EXPECT_TRUE(fs::is_regular_file(HelpFolder() / (language == std::string("ja") ? "en" : "ja") /
                                            entry.path().filename()))
                << entry.path() << " has no counterpart";
    }
    // Every href and src names a file of the help (and an id of it); no
    // script, nothing from outside.
    const std::regex link(R"re((?:href|src)="([^"]*)")re");
    int links = 0;
    for (const char* language : kLanguages) {
        for (const auto& entry : fs::directory_iterator(HelpFolder() / language)) {
            const std::string html = Read(entry.path());
            EXPECT_EQ(html.find("<script"), std::string::npos) << entry.path();
            for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
                const std::string target = (*it)[1];
                // "windows.html#map" splits into the file "windows.html" and the id "map"; without
                // a '#', npos makes substr take the whole target. "#map" leaves the file empty,
                // which means the page itself.
                const size_t hash = target.find('#');
                const std::string file = target.substr(0, hash);
                // A colon would come from a scheme such as "https:", so this catches links that
                // leave the help.
                EXPECT_EQ(target.find(':'), std::string::npos) << entry.path() << ": " << target;
                const fs::path resolved = file.empty() ? entry.path() : entry.path().parent_path() / file;
                ASSERT_TRUE(fs::is_regular_file(resolved)) << entry.path() << ": " << target;
                if (hash != std::string::npos) {
                    EXPECT_NE(Read(resolved).find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos)
                        << entry.path() << ": " << target;
                }
                ++links;
            }
        }
    }
    // Without this, a pattern that matched nothing would let the test pass with no link checked.
    EXPECT_GT(links, 0);
}

TEST(HelpPagesTest, PathFollowsTheLanguageAndFallsBackToJapanese)
{
    LanguageGuard guard;
    const std::string help = HelpFolder().string();
    // The cases cover a plain name, a name that already has its extension and an id, an empty
    // name, an unknown language, and a path that climbs out of the folder, which must give the
    // index page.
    const struct {
        std::string_view language;
        const char* page;
        std::string want;
    } cases[] = {
        {platform::kLanguageJapanese, "windows", help + "/ja/windows.html"},
        {platform::kLanguageEnglish, "windows.html#map", help + "/en/windows.html#map"},
        {platform::kLanguageEnglish, "", help + "/en/index.html"},
        {"de", "cli", help + "/ja/cli.html"},
        {platform::kLanguageEnglish, "../../../etc/passwd", help + "/en/index.html"},
    };
    for (const auto& c : cases) {
        platform::SetLanguage(c.language);
        EXPECT_EQ(HelpPagePath(c.page), c.want) << c.language << " " << c.page;
    }
}

} // namespace
