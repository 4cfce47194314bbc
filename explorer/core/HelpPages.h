// The program's HTML help pages: share/marivane/help/<language>/<page>.html
// in the program's data folder, the build's or the installation's.
#pragma once

#include <string>

// The pages there are, without ".html"; every one exists in every language.
inline constexpr const char* kHelpPages[] = {"index", "windows", "formats", "cli"};

// The path of a help page ("windows", or "windows.html", optionally with a
// "#section") in the program's language, the Japanese page when the language
// has none. The path is returned even when the page is missing; the caller
// opens it with the desktop's browser.
std::string HelpPagePath(const std::string& page);
