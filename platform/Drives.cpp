/*
 * Finds CD-ROM and removable mount points in the text of the kernel's mount table. Both searches
 * go through ParseMounts(); the optical one then looks at the file system type, the removable one
 * maps the device to its disk and reads that disk's flag. The overloads without arguments read the
 * live system anew at each call. A disc in a drive flagged as removable can be in both lists.
 */
#include "platform/Drives.h"

#include <fstream>
#include <sstream>

namespace platform {
namespace {

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string type;
};

// /proc/self/mounts escapes blanks and a few other bytes as \ooo.
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits behind it is kept as it is. "My\040Disk" becomes
        // "My Disk": octal 040 is 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<MountEntry> ParseMounts(const std::string& mounts)
{
    std::vector<MountEntry> entries;
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry e;
        // The line is split at blanks before the fields are unescaped; the other way round, a
        // mount point with a blank in its name would break in two. A line with fewer than three
        // fields is dropped.
        if (!(fields >> e.device >> e.mountPoint >> e.type)) continue;
        e.device = UnescapeMountField(e.device);
        e.mountPoint = UnescapeMountField(e.mountPoint);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copied as a stream because files under /proc report a size of 0. A file that cannot be
    // opened gives an empty text, hence no mount points.
    text << in.rdbuf();
    return text.str();
}

// "/dev/sdb1" -> "sdb", "/dev/mmcblk0p1" -> "mmcblk0": the whole disk that
// carries the removable flag in sysfs.
std::string DiskOfPartition(const std::string& device, const std::string& sysBlock)
{
    const std::string prefix = "/dev/";
    if (device.compare(0, prefix.size(), prefix) != 0) return {};
    std::string name = device.substr(prefix.size());
    // Cuts one character at a time until a name has a flag file. A device that matches no disk
    // runs down to the empty name, which makes the caller skip it.
    while (!name.empty()) {
        std::ifstream probe(sysBlock + "/" + name + "/removable");
        if (probe) return name;
        name.pop_back();
    }
    return {};
}

} // namespace

std::vector<std::string> CdRomMountPoints(const std::string& mounts)
{
    std::vector<std::string> points;
    for (const MountEntry& e : ParseMounts(mounts))
        if (e.type == "iso9660" || e.type == "udf") points.push_back(e.mountPoint);
    return points;
}

std::vector<std::string> RemovableMountPoints(const std::string& mounts, const std::string& sysBlock)
{
    std::vector<std::string> points;
    for (const MountEntry& e : ParseMounts(mounts)) {
        const std::string disk = DiskOfPartition(e.device, sysBlock);
        if (disk.empty()) continue;
        std::ifstream flag(sysBlock + "/" + disk + "/removable");
        int removable = 0;
        if (flag >> removable && removable == 1) points.push_back(e.mountPoint);
    }
    return points;
}

std::vector<std::string> CdRomMountPoints()
{
    return CdRomMountPoints(ReadWholeFile("/proc/self/mounts"));
}

std::vector<std::string> RemovableMountPoints()
{
    return RemovableMountPoints(ReadWholeFile("/proc/self/mounts"), "/sys/block");
}

} // namespace platform
