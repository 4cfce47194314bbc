// Every setting the program keeps, declared once with where it lives, its
// type and its default (in the manner of a KConfig XT file): code reads and
// writes settings through these declarations, never through names spelt out
// at the call. The libraries' keys are here; the explorer adds its own table
// with the same declaration.
#pragma once

#include "platform/Settings.h"

#include <string>

namespace platform {

struct SettingKey {
    enum class Type { Int, String };
    // The settings application; nullptr: the calling program's own (the tip
    // file and the custom colours are kept per program): the program given at
    // the read or write, else the name the process set at start.
    const char* application;
    const char* section; // "" for the top level
    // A name holding "%d" (printf form) is a numbered family: "Color-%02d".
    const char* name;
    Type type;
    long long defaultInt = 0;
    const char* defaultString = "";
};

// The settings application of this process's program ("Marivane" for the
// explorer; a client program sets its own at start).
void SetProgramSettingsName(const std::string& application);
std::string ProgramSettingsName();

// The name of a key, or of member index of a numbered family.
std::string SettingName(const SettingKey& key, int index = -1);

long long ReadSettingInt(const SettingKey& key, const std::string& program = {}, int index = -1);
// Whether the store holds a value for key (else reads give its default).
bool HasSetting(const SettingKey& key, const std::string& program = {}, int index = -1);
std::string ReadSettingString(const SettingKey& key, const std::string& program = {}, int index = -1);
bool WriteSetting(const SettingKey& key, long long value, const std::string& program = {}, int index = -1);
bool WriteSetting(const SettingKey& key, const std::string& value, const std::string& program = {}, int index = -1);

namespace keys {

using T = SettingKey::Type;

// Shared by every program of the user ("My Documents").
inline constexpr SettingKey kStandardSiteFile{kSharedDocumentsApp, "", "Standard Obs File", T::String};
inline constexpr SettingKey kFavoriteSiteFile{kSharedDocumentsApp, "", "Favorites Obs File", T::String};
inline constexpr SettingKey kDstDataFile{kSharedDocumentsApp, "", "DST Data File", T::String};

// Per program: the tip of the day.
inline constexpr SettingKey kTipStartUp{nullptr, "Tip", "StartUp", T::Int, 1};
inline constexpr SettingKey kTipFilePos{nullptr, "Tip", "FilePos", T::Int, 0};
inline constexpr SettingKey kTipTimeStamp{nullptr, "Tip", "TimeStamp", T::String};

// Per program: the colour dialog's sixteen custom colours (white when unset).
inline constexpr int kCustomColorCount = 16;
inline constexpr SettingKey kCustomColor{nullptr, "CustumColor", "Color-%02d", T::Int, 0xFFFFFF};

// Per program: the folder of the running program, written at every start.
inline constexpr SettingKey kExePath{nullptr, "Path", "exe", T::String};

} // namespace keys
} // namespace platform
