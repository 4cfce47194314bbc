// The starter standard site file that ships with the program (the world's
// observatories and major cities, built at set-up): a first start copies it
// where the user's standard file goes, in place of an empty file.
#pragma once

#include <string>

namespace sitefile {

// The folder of the program's data folder that holds the starter.
inline constexpr const char* kStarterFolder = "starter";

// Environment variable naming another starter file; set and empty, there is
// none (the tests' sandbox starts without one).
inline constexpr const char* kStarterVariable = "MARIVANE_STARTER_FILE";

// The starter file: MARIVANE_STARTER_FILE when set, otherwise the one in the
// program's data folder (it may be missing; empty: there is none).
std::string StarterFilePath();

enum class StarterCopy {
    copied,    // path is now a copy of the starter
    exists,    // path was there already and is untouched
    noStarter, // the program has no usable starter: the caller creates an empty file
    failed,    // path could not be written
};

// Creates path as a copy of the starter when nothing is at path yet; never
// replaces or changes anything that is (a file, a link, a folder), even one
// that appears meanwhile. A starter that fails the whole-file check counts as
// none. message gets one line for the user when nothing was copied to a
// missing path (why the standard file starts empty, or why writing failed);
// it stays empty otherwise.
StarterCopy CopyStarterFile(const std::string& path, std::string* message);

} // namespace sitefile
