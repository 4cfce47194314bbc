/*
 * Turns a page name with an optional section into a file path under the help folder, falling back
 * to the first page for names it can't use and to Japanese for pages missing in the current
 * language.
 */
#include "explorer/core/HelpPages.h"

#include "platform/Paths.h"
#include "platform/Strings.h"

#include <sys/stat.h>

std::string HelpPagePath(const std::string& page)
{
    std::string name = page.empty() ? std::string(kHelpPages[0]) : page;
    std::string anchor;
    // The anchor is cut off first, so that the suffix and the file test see only the name:
    // "windows#map" ends as "windows.html#map".
    if (const size_t hash = name.find('#'); hash != std::string::npos) {
        anchor = name.substr(hash);
        name.erase(hash);
    }
    // A page name, never a path of its own.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        name = kHelpPages[0];
    if (!platform::EndsWithNoCase(name, ".html")) name += ".html";

    const std::string help = platform::JoinPath(platform::ProgramDataFolder(), "help");
    auto pathIn = [&](const std::string& language) {
        return platform::JoinPath(platform::JoinPath(help, language), name);
    };
    std::string path = pathIn(platform::CurrentLanguage());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) path = pathIn(std::string(platform::kLanguageJapanese));
    return path + anchor;
}
