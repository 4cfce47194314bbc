// Where the world map files and the elevation tiles built with the program
// are found, and the names they go by; the map windows, the command line,
// the benchmarks and the tests all look here.
#pragma once

#include <string>

namespace mapdata {

// The folder inside the program's data folder that holds the map files.
inline constexpr const char* kFolderName = "map";
// The builder's account of where the data came from; written last, so a
// folder holding it is a complete build.
inline constexpr const char* kSourcesFile = "SOURCES.txt";
// Environment variable naming another map data folder (a set kept elsewhere).
inline constexpr const char* kFolderVariable = "MARIVANE_MAP_DATA";

// The map data folder: MARIVANE_MAP_DATA when set and not empty, otherwise
// the "map" folder of platform::ProgramDataFolder() (the build's or the
// installation's share/marivane).
std::string DefaultDataFolder();

} // namespace mapdata
