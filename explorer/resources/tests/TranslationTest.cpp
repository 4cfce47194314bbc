// Every text of the program's table has an English form that carries the same
// placeholders, and no English form falls back to Japanese characters.
#include "platform/testing/TextChecks.h"
#include "explorer/resources/ResourceClients.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/ResourceSend.h"
#include "explorer/resources/StringTable.h"
#include "explorer/resources/StringTableChecks.h"
#include "explorer/resources/StringTableMap.h"
#include "explorer/resources/StringTableViews.h"
#include "explorer/resources/StringTableWizard.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

void RegisterEveryTable()
{
    RegisterProgramStrings();
    RegisterFrameStrings();
    RegisterViewStrings();
    RegisterMapStrings();
    RegisterWizardStrings();
    RegisterClientStrings();
    RegisterCheckStrings();
    RegisterSendWindowStrings();
}

// printf-style and numbered (%1) placeholders, in order; a date format's
// fields may differ between the languages.
std::vector<std::string> Placeholders(const std::string& text)
{
    static const std::regex pattern(R"(%(%|[0-9]|[-+ #0]*[0-9]*(\.[0-9]+)?(l|ll|h)?[sdiufxXc]))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

using testing_texts::HasJapanese;

TEST(Translations, EveryProgramTextHasAnEnglishForm)
{
    RegisterEveryTable();
    const auto ids = platform::StringIds();
    ASSERT_FALSE(ids.empty());
    std::vector<unsigned> missing;
    for (unsigned id : ids)
        if (!platform::HasTranslation(platform::kLanguageEnglish, id)) missing.push_back(id);
    std::string list;
    for (unsigned id : missing) list += " " + std::to_string(id);
    EXPECT_TRUE(missing.empty()) << "no English text for:" << list;
}

TEST(Translations, EnglishFormsKeepThePlaceholdersAndHoldNoJapanese)
{
    RegisterEveryTable();
    for (unsigned id : platform::StringIds()) {
        if (!platform::HasTranslation(platform::kLanguageEnglish, id)) continue;
        const std::string own = platform::LoadOwnString(id);
        platform::SetLanguage(platform::kLanguageEnglish);
        const std::string english = platform::LoadString(id);
        platform::SetLanguage(platform::kLanguageJapanese);
        const bool dateFormat = own.find("%H") != std::string::npos || own.find("%Y") != std::string::npos;
        if (!dateFormat) {
            EXPECT_EQ(Placeholders(english), Placeholders(own)) << id << ": " << english;
        }
        // Data registered as text (font descriptions, a Japanese preview
        // line) stays as it is on purpose; everything else reads English.
        if (english != own) {
            EXPECT_FALSE(HasJapanese(english)) << id << ": " << english;
        }
        EXPECT_FALSE(english.empty()) << id;
    }
}

TEST(Translations, RuleNamesAreTranslatedOnlyForOtherLanguages)
{
    RegisterEveryTable();
    // The rules file names the rules in the program's own language.
    EXPECT_EQ(platform::LoadString(3200), "");
    platform::SetLanguage(platform::kLanguageEnglish);
    EXPECT_EQ(platform::LoadString(3200), "No daylight saving");
    EXPECT_EQ(platform::LoadString(3215), "Central Europe (Berlin, Paris, Rome)");
    platform::SetLanguage(platform::kLanguageJapanese);
}

TEST(Translations, TheSiteFileIdentityStaysJapaneseInEnglish)
{
    platform::SetLanguage(platform::kLanguageEnglish);
    ASSERT_TRUE(InstallProgramIdentity());
    EXPECT_EQ(platform::LoadOwnString(3010), "観測地");
    EXPECT_EQ(platform::LoadString(3010), "Sites");
    platform::SetLanguage(platform::kLanguageJapanese);
}

} // namespace
