#include "platform/SettingKeys.h"

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

Settings StoreOf(const SettingKey& key, const std::string& program)
{
    return Settings(key.application ? std::string(key.application) : program, key.section);
}

} // namespace

std::string SettingName(const SettingKey& key, int index)
{
    if (index < 0 || !std::strchr(key.name, '%')) return key.name;
    char name[128];
    std::snprintf(name, sizeof name, key.name, index);
    return name;
}

long long ReadSettingInt(const SettingKey& key, const std::string& program, int index)
{
    return StoreOf(key, program).ReadInt(SettingName(key, index), key.defaultInt);
}

std::string ReadSettingString(const SettingKey& key, const std::string& program, int index)
{
    return StoreOf(key, program).ReadString(SettingName(key, index), key.defaultString);
}

bool WriteSetting(const SettingKey& key, long long value, const std::string& program, int index)
{
    return StoreOf(key, program).WriteInt(SettingName(key, index), value);
}

bool WriteSetting(const SettingKey& key, const std::string& value, const std::string& program, int index)
{
    return StoreOf(key, program).WriteString(SettingName(key, index), value);
}

} // namespace platform
