/*
 * Picks the map data folder, letting an environment variable override the folder under the
 * program's data.
 */
#include "explorer/map/MapDataFolder.h"

#include "platform/Paths.h"

#include <cstdlib>

namespace mapdata {

std::string DefaultDataFolder()
{
    if (const char* own = std::getenv(kFolderVariable); own && *own) return own;
    return platform::JoinPath(platform::ProgramDataFolder(), kFolderName);
}

} // namespace mapdata
