#include "platform/Strings.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

struct Tables {
    std::mutex mutex;
    std::map<std::string, std::map<unsigned, std::string>, std::less<>> modules;
};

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
    auto m = t.modules.find(module);
    if (m == t.modules.end()) return {};
    auto s = m->second.find(id);
    return s == m->second.end() ? std::string() : s->second;
}

bool HasString(unsigned id, std::string_view module)
{
    if (id == 0) return false;
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto m = t.modules.find(module);
    return m != t.modules.end() && m->second.count(id) != 0;
}

} // namespace platform
