/*
 * Keeps the process's texts in one mutex-guarded store and looks them up by module name and
 * number. Registration fills two layers, a module's own texts and the translations per language;
 * LoadString tries the current language first and falls back to the own text. Lookups hand back
 * copies, so no reference into the maps outlives the lock. FormatText works on plain text without
 * the store, and LoadFormat joins the two.
 */
#include "platform/Strings.h"

#include <span>

#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

using Table = std::map<unsigned, std::string>;
using Modules = std::map<std::string, Table, std::less<>>;

// One mutex covers all the fields. It is not recursive, so code that holds it must not call a
// function here that locks it again; lookups share Find instead.
struct Tables {
    std::mutex mutex;
    Modules modules;
    // language -> module -> texts
    std::map<std::string, Modules, std::less<>> translations;
    std::string language{kLanguageJapanese};
};

// Takes no lock: the caller must hold the mutex and copy the text before letting go, since the
// pointer leads into the map. A registered empty text gives a non-null pointer, a missing one
// null.
const std::string* Find(const Modules& modules, std::string_view module, unsigned id)
{
    auto m = modules.find(module);
    if (m == modules.end()) return nullptr;
    auto s = m->second.find(id);
    return s == m->second.end() ? nullptr : &s->second;
}

// Built on first use, so a registration run from another file's static initialiser finds the store
// ready.
Tables& tables()
{
    static Tables t;
    return t;
}

} // namespace

void RegisterStrings(std::string_view module, std::initializer_list<std::pair<unsigned, const char*>> table)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto& m = t.modules[std::string(module)];
    // A number registered again takes the later text; other numbers of the module keep theirs. The
    // text must not be null, as it is assigned to a std::string.
    for (const auto& [id, text] : table) m[id] = text;
}

void RegisterString(std::string_view module, unsigned id, std::string text)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.modules[std::string(module)][id] = std::move(text);
}

std::string LoadString(unsigned id, std::string_view module)
{
    if (id == 0) return {};
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    if (t.language != kLanguageJapanese) {
        auto lang = t.translations.find(t.language);
        if (lang != t.translations.end()) {
            // A number without a translation falls through to the own text, but a translation
            // registered as an empty text counts as found.
            if (const auto* text = Find(lang->second, module, id)) return *text;
        }
    }
    const auto* text = Find(t.modules, module, id);
    return text ? *text : std::string();
}

// Asks the module's own table only, not the translations, and tells a registered empty text from a
// missing one, which LoadString cannot.
bool HasString(unsigned id, std::string_view module)
{
    if (id == 0) return false;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto m = t.modules.find(module);
    return m != t.modules.end() && m->second.count(id) != 0;
}

void RegisterTranslation(std::string_view language, std::string_view module,
                         std::initializer_list<std::pair<unsigned, const char*>> table)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto& languageTables = t.translations[std::string(language)];
    auto& m = languageTables[std::string(module)];
    for (const auto& [id, text] : table) m[id] = text;
}

void RegisterTranslationString(std::string_view language, std::string_view module, unsigned id, std::string text)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.translations[std::string(language)][std::string(module)][id] = std::move(text);
}

void RegisterTextPairs(std::string_view module, const TextPair* texts, size_t count)
{
    for (const TextPair& t : std::span<const TextPair>(texts, count)) {
        RegisterString(module, t.id, t.japanese);
        RegisterTranslationString(kLanguageEnglish, module, t.id, t.english);
    }
}

std::string LoadOwnString(unsigned id, std::string_view module)
{
    if (id == 0) return {};
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    const auto* text = Find(t.modules, module, id);
    return text ? *text : std::string();
}

bool HasTranslation(std::string_view language, unsigned id, std::string_view module)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto lang = t.translations.find(language);
    return lang != t.translations.end() && Find(lang->second, module, id) != nullptr;
}

// Takes any name; with no translations registered for it, LoadString returns the own texts.
void SetLanguage(std::string_view language)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.language = std::string(language);
}

std::string CurrentLanguage()
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return t.language;
}

std::string LanguageFromEnvironment()
{
    // The first non-empty variable decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives "en".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view v(value);
        // The character after "ja" is checked so that a longer code such as "jam" does not pass as
        // Japanese.
        if (v == "ja" || v.rfind("ja_", 0) == 0 || v.rfind("ja.", 0) == 0 || v.rfind("ja@", 0) == 0)
            return std::string(kLanguageJapanese);
        return std::string(kLanguageEnglish);
    }
    return std::string(kLanguageJapanese);
}

void ChooseLanguageFromEnvironment()
{
    SetLanguage(LanguageFromEnvironment());
}

std::vector<unsigned> StringIds(std::string_view module)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    std::vector<unsigned> ids;
    auto m = t.modules.find(module);
    if (m != t.modules.end()) {
        ids.reserve(m->second.size());
        for (const auto& entry : m->second) ids.push_back(entry.first);
    }
    return ids;
}

std::vector<unsigned> TranslationIds(std::string_view language, std::string_view module)
{
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    std::vector<unsigned> ids;
    auto lang = t.translations.find(language);
    if (lang == t.translations.end()) return ids;
    auto m = lang->second.find(module);
    if (m != lang->second.end()) {
        ids.reserve(m->second.size());
        for (const auto& entry : m->second) ids.push_back(entry.first);
    }
    return ids;
}

// Works in one pass, so a "%1" inside an argument is not expanded again. "%2/%1 %3" with the
// arguments a and b gives "b/a %3".
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> arguments)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only one digit is read: "%10" is the first argument followed by "0". The size check
            // keeps the index inside the list.
            if (next >= '1' && next <= '9' && size_t(next - '1') < arguments.size()) {
                out += *(arguments.begin() + (next - '1'));
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string LoadFormat(unsigned id, std::string_view module, std::initializer_list<std::string_view> arguments)
{
    return FormatText(LoadString(id, module), arguments);
}

} // namespace platform
