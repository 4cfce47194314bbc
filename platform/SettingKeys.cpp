/*
 * Reads and writes settings through their SettingKey declarations. Each access picks the store
 * with StoreOf(), forms the name with SettingName() and leaves the rest to Settings. The only
 * state is the process's program name, kept under a lock and looked up anew for each key that
 * needs it.
 */
#include "platform/SettingKeys.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex g_nameLock;
std::string g_programName = "Marivane";

Settings StoreOf(const SettingKey& key, const std::string& program)
{
    // The key's own application wins over the program given by the caller; the process's name
    // comes last.
    if (key.application) return Settings(key.application, key.section);
    return Settings(program.empty() ? ProgramSettingsName() : program, key.section);
}

} // namespace

void SetProgramSettingsName(const std::string& application)
{
    std::lock_guard<std::mutex> lock(g_nameLock);
    g_programName = application;
}

std::string ProgramSettingsName()
{
    std::lock_guard<std::mutex> lock(g_nameLock);
    return g_programName;
}

std::string SettingName(const SettingKey& key, int index)
{
    if (index < 0 || !std::strchr(key.name, '%')) return key.name;
    char name[128];
    // key.name serves as the format, so it may hold only one conversion, for an int. "Color-%02d"
    // with index 5 gives "Color-05". Names are cut at 127 characters.
    std::snprintf(name, sizeof name, key.name, index);
    return name;
}

long long ReadSettingInt(const SettingKey& key, const std::string& program, int index)
{
    // The default also stands in for a stored value that is no number, so HasSetting() can be true
    // while this returns the default.
    return StoreOf(key, program).ReadInt(SettingName(key, index), key.defaultInt);
}

bool HasSetting(const SettingKey& key, const std::string& program, int index)
{
    return StoreOf(key, program).Contains(SettingName(key, index));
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
