// The message tables of the site file library, of the JSON form, of the
// manager's start and of marivane-cli: every Japanese text has an English one
// and every English text a Japanese one, both carry the same numbered places,
// and the English never falls back to Japanese characters.
#include "platform/testing/TextChecks.h"
#include "components/converters/json/SiteJsonStrings.h"
#include "components/manager/ManagerStrings.h"
#include "platform/Strings.h"
#include "sitefile/SiteFileStrings.h"
#include "tools/cli/CliStrings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::multiset<std::string> Places(const std::string& text)
{
    static const std::regex pattern(R"(%[0-9%])");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

using testing_texts::HasJapanese;

struct Module {
    const char* name;
    void (*registerTables)();
};

const Module kModules[] = {
    {sitefile::kModuleStrings, &sitefile::RegisterStrings},
    {cli::kModuleStrings, &cli::RegisterCliStrings},
    {sitejson::kModuleStrings, &sitejson::RegisterStrings},
    {marvmng::kModuleStrings, &marvmng::RegisterStrings},
};

class MessageTables : public ::testing::TestWithParam<Module> {};

TEST_P(MessageTables, EveryTextHasBothLanguages)
{
    const Module& m = GetParam();
    m.registerTables();
    const std::vector<unsigned> japanese = platform::StringIds(m.name);
    const std::vector<unsigned> english = platform::TranslationIds(platform::kLanguageEnglish, m.name);
    ASSERT_FALSE(japanese.empty());
    EXPECT_EQ(japanese, english) << "ids differ between the Japanese and the English table of " << m.name;
}

TEST_P(MessageTables, BothLanguagesCarryTheSamePlaces)
{
    const Module& m = GetParam();
    m.registerTables();
    for (unsigned id : platform::StringIds(m.name)) {
        const std::string own = platform::LoadOwnString(id, m.name);
        platform::SetLanguage(platform::kLanguageEnglish);
        const std::string english = platform::LoadString(id, m.name);
        platform::SetLanguage(platform::kLanguageJapanese);
        SCOPED_TRACE(std::string(m.name) + " " + std::to_string(id) + ": " + english);
        EXPECT_FALSE(english.empty());
        EXPECT_EQ(Places(english), Places(own));
        EXPECT_FALSE(HasJapanese(english));
        // The own text is Japanese unless it is only places and marks ("%1: %2").
        const bool onlyPlaces = std::regex_match(own, std::regex(R"([%0-9:;. ]*)"));
        if (!onlyPlaces) {
            EXPECT_TRUE(HasJapanese(own)) << own;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, MessageTables, ::testing::ValuesIn(kModules),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace
