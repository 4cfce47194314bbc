// Where the program's own files are. The build tree mirrors the installed
// tree: <root>/bin (programs), <root>/lib/marivane (plug-ins),
// <root>/share/marivane (data shipped with the program).
#pragma once

#include <string>
#include <vector>

namespace platform {

// Folder of the running executable, without a trailing separator.
std::string ExePath();
// Read-only data shipped with the program (rules file, map data, tips).
// MARIVANE_DATA_DIR overrides it.
std::string ProgramDataFolder();
// Plug-in folders: the program's own, then the user's ($XDG_DATA_HOME/marivane/plugins).
std::vector<std::string> PluginFolders();
// The user's data folder ($XDG_DATA_HOME/marivane), created when missing.
std::string UserDataFolder();
// The user's documents folder + "/Marivane", created when missing.
std::string DocumentsFolder();

// Splits a path into its folder (with trailing "/") and its name; the folder
// is empty for a bare name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
// Joins folder and name with exactly one "/".
std::string JoinPath(const std::string& folder, const std::string& name);
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

} // namespace platform
