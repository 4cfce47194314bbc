/*
 * Works out the program's folders from environment variables, the executable's place and Qt's
 * standard paths, and holds a few helpers for path strings. The folders for shipped data and
 * plug-ins are found relative to ExePath() unless a variable overrides them. The user's data and
 * documents folders pass through makeFolder(), which creates them on each call. Nothing is cached,
 * so a changed variable counts from the next call on.
 */
#include "platform/Paths.h"

#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string makeFolder(const fs::path& p)
{
    std::error_code ec;
    // With the error code this overload does not throw on a file system error. The path is
    // returned even if the folder could not be made.
    fs::create_directories(p, ec);
    return p.string();
}

fs::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    // A variable set to the empty string counts as unset, here and for HOME.
    if (const char* v = std::getenv(variable); v && *v) return v;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallbackBelowHome;
}

} // namespace

std::string ExePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string ProgramDataFolder()
{
    if (const char* v = std::getenv("MARIVANE_DATA_DIR"); v && *v) return v;
    // For /opt/m/bin/prog, ExePath() is /opt/m/bin, its parent /opt/m, and the result
    // /opt/m/share/marivane.
    return (fs::path(ExePath()).parent_path() / "share" / "marivane").string();
}

std::vector<std::string> PluginFolders()
{
    std::vector<std::string> folders;
    if (const char* v = std::getenv("MARIVANE_PLUGIN_DIR"); v && *v)
        folders.emplace_back(v);
    else
        folders.push_back((fs::path(ExePath()).parent_path() / "lib" / "marivane").string());
    // Added whether or not the variable replaced the first folder; the folder may not exist.
    folders.push_back((xdgFolder("XDG_DATA_HOME", ".local/share") / "marivane" / "plugins").string());
    return folders;
}

std::string UserDataFolder() { return makeFolder(xdgFolder("XDG_DATA_HOME", ".local/share") / "marivane"); }

std::string DocumentsFolder()
{
    // Qt reads the user's XDG folder settings (user-dirs.dirs).
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With HOME set, xdgFolder() returns it unchanged; the "." counts only without it and gives
    // /tmp/./Documents.
    if (docs.isEmpty()) docs = QString::fromStdString((xdgFolder("HOME", ".") / "Documents").string());
    return makeFolder(fs::path(docs.toStdString()) / "Marivane");
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        // folder is written before name is read from path, so folder must not be the same string
        // as path.
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    // "a//" and "/b" give "a/b". A folder of slashes alone shrinks to "/", which is handled apart
    // so that the result does not begin with two.
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::string n = name;
    while (!n.empty() && n.front() == '/') n.erase(n.begin());
    if (f == "/") return "/" + n;
    return f + "/" + n;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    // Also keeps the unsigned subtraction below from wrapping. Only ASCII letters are folded;
    // other bytes must match exactly.
    if (suffix.size() > text.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = text[text.size() - suffix.size() + i];
        char b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

} // namespace platform
