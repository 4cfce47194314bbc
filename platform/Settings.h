// The per-user settings store (in place of the registry): INI files under the
// user's configuration folder, organisation "Quorvel Software". A registry key
// "Software\Quorvel Software\<Application>\<Section>" is application
// <Application>, group <Section>; nested sections use "/" or "\".
// Every process of the user sees the same values.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kOrganisation = "Quorvel Software";
inline constexpr const char* kSharedDocumentsApp = "My Documents";

class Settings {
public:
    // application: "Marivane", "My Documents", ...; section may be empty (top level).
    Settings(std::string application, std::string section);

    std::optional<std::string> ReadString(const std::string& name) const;
    std::string ReadString(const std::string& name, const std::string& fallback) const;
    std::optional<long long> ReadInt(const std::string& name) const;
    long long ReadInt(const std::string& name, long long fallback) const;
    std::optional<std::vector<unsigned char>> ReadBinary(const std::string& name) const;

    bool WriteString(const std::string& name, const std::string& value);
    bool WriteInt(const std::string& name, long long value);
    bool WriteBinary(const std::string& name, const std::vector<unsigned char>& value);
    bool Remove(const std::string& name);
    bool Contains(const std::string& name) const;

private:
    std::string application_;
    std::string group_;
};

// Holds the writes of this thread in memory while it lives and writes each
// touched file once at its end (or at Flush), instead of once per value.
// Reads in between see the held values. Batches nest; the outermost writes.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;
    // Writes what is held; false when a file could not be written.
    bool Flush();

private:
    bool outermost_;
};

// Points every settings store of this process at another folder (tests).
void SetSettingsFolder(const std::string& folder);
// The folder the INI files live in.
std::string SettingsFolder();

} // namespace platform
