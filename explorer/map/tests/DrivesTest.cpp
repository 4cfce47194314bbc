/*
 * Checks which mount points count as optical and which as removable, using a mount table held in a
 * string and a made-up folder of disk flags.
 */
#include "explorer/map/tests/MapFixture.h"
#include "platform/Drives.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(DrivesTest, OpticalAndRemovableMountPoints)
{
    const std::string sys = maptest::NewFolder("sysblock");
    for (auto [disk, flag] : {std::pair{"sda", "0"}, {"sdb", "1"}, {"sr0", "1"}}) {
        std::filesystem::create_directories(sys + "/" + disk);
        maptest::WriteFile(sys + "/" + disk + "/removable", std::string(flag) + "\n");
    }
    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "proc /proc proc rw 0 0\n"
                               "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
                               "/dev/sdb1 /media/stick vfat rw 0 0\n"
                               "/dev/loop3 /mnt/image udf ro 0 0\n";
    // The \040 comes back as a space. The udf loop mount counts as optical, yet is not removable,
    // having no flag file; sdb1 goes by the flag of sdb.
    EXPECT_EQ(platform::CdRomMountPoints(mounts), (std::vector<std::string>{"/media/cd rom", "/mnt/image"}));
    EXPECT_EQ(platform::RemovableMountPoints(mounts, sys),
              (std::vector<std::string>{"/media/cd rom", "/media/stick"}));
}
