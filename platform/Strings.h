// String tables keyed by resource number. Each program and each plug-in
// registers its own table (UTF-8 texts) under a module name; a library given
// a resource number looks the text up in the calling program's table.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The module name of the running program's own table.
inline constexpr std::string_view kProgramStrings = "";

void RegisterStrings(std::string_view module, std::initializer_list<std::pair<unsigned, const char*>> table);
void RegisterString(std::string_view module, unsigned id, std::string text);

// Empty when the id is 0 or unknown.
std::string LoadString(unsigned id, std::string_view module = kProgramStrings);
bool HasString(unsigned id, std::string_view module = kProgramStrings);

// Other languages. The registered tables above hold the program's own
// (Japanese) texts; a translation table gives another language's form of the
// same numbers. LoadString returns the current language's form where one is
// registered and the program's own text otherwise.
inline constexpr std::string_view kLanguageJapanese = "ja";
inline constexpr std::string_view kLanguageEnglish = "en";

void RegisterTranslation(std::string_view language, std::string_view module,
                         std::initializer_list<std::pair<unsigned, const char*>> table);
void RegisterTranslationString(std::string_view language, std::string_view module, unsigned id, std::string text);
bool HasTranslation(std::string_view language, unsigned id, std::string_view module = kProgramStrings);

// One text of a module in the program's own language (Japanese) and in
// English; RegisterTextPairs registers the first as the module's own text and
// the second as its English translation.
struct TextPair {
    unsigned id;
    const char* japanese;
    const char* english;
};
void RegisterTextPairs(std::string_view module, const TextPair* texts, size_t count);
template <size_t N>
void RegisterTextPairs(std::string_view module, const TextPair (&texts)[N])
{
    RegisterTextPairs(module, texts, N);
}

// The program's own text, whatever the language.
std::string LoadOwnString(unsigned id, std::string_view module = kProgramStrings);

// The language texts are shown in; "ja" until a program chooses.
void SetLanguage(std::string_view language);
std::string CurrentLanguage();

// The language the user's locale asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty; "ja" for ja and ja_*, "en" for every
// other locale, C and POSIX included. "ja" when none is set.
std::string LanguageFromEnvironment();

// Calls SetLanguage(LanguageFromEnvironment()); programs call it at start.
void ChooseLanguageFromEnvironment();

// The numbers a module's own table holds, in order.
std::vector<unsigned> StringIds(std::string_view module = kProgramStrings);
// The numbers a language's translation of a module holds, in order.
std::vector<unsigned> TranslationIds(std::string_view language, std::string_view module = kProgramStrings);

// Puts the arguments into a text at its numbered places %1 .. %9 (each may
// come more than once and in any order, as the language needs); "%%" is a
// percent sign. A place with no argument stays as it is.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments);

// LoadString(id, module) with its places filled.
std::string LoadFormat(unsigned id, std::string_view module, std::initializer_list<std::string_view> arguments);

} // namespace platform
