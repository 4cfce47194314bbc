// Removable media in place of drive letters: CD-ROM and removable drives are
// the mount points of optical file systems and of removable block devices.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Mount points of CD-ROM media (iso9660 and udf file systems), in mount order.
std::vector<std::string> CdRomMountPoints();
// Mount points of removable block devices (USB sticks, card readers), in mount order.
std::vector<std::string> RemovableMountPoints();

// The parsers behind the two calls, for tests: mounts is the text of
// /proc/self/mounts; sysBlock the folder that holds <device>/removable.
std::vector<std::string> CdRomMountPoints(const std::string& mounts);
std::vector<std::string> RemovableMountPoints(const std::string& mounts, const std::string& sysBlock);

} // namespace platform
