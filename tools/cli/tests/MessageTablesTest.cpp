// The message tables of the site file library, of the JSON form, of the
// manager's start and of marivane-cli: every Japanese text has an English one
// and every English text a Japanese one, both carry the same numbered places,
// and the English never falls back to Japanese characters.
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

// Kana, CJK ideographs and full-width forms.
bool HasJapanese(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned code = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF)) return true;
        i += length;
    }
    return false;
}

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
