// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Mounts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

// Checks how mounted volumes are read, sorted into drive types and found by path. The first two
// tests give the parser and the classifier made-up text and values, so they do not depend on the
// machine. The third asks the running system, where "/" must be listed. The last puts a list of
// its own in place of the system's; that list is shared state, so it has to be taken out again
// before other tests look up volumes.
TEST(Mounts, ParsesTheMountTableWithEscapesAndReadOnlyMounts) {
    const std::string table = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                              "/dev/sdb1 /media/user/My\\040Stick vfat rw,nosuid 0 0\n"
                              "/dev/sr0 /media/user/DISC iso9660 ro,nosuid 0 0\n"
                              "server:/export /mnt/net/ nfs4 rw 0 0\n"
                              "broken line\n"
                              "proc /proc proc rw 0 0\n";
    const auto volumes = ParseMountTable(table);
    // Of the six lines only "broken line" is dropped. The proc mount stays in the list, with type
    // Unknown.
    ASSERT_EQ(volumes.size(), 5u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_EQ(volumes[0].type, DriveType::Fixed);
    EXPECT_FALSE(volumes[0].readOnly);
    // The mount table writes a space as the octal escape \040, since spaces separate its fields.
    EXPECT_EQ(volumes[1].mountPoint, "/media/user/My Stick");
    EXPECT_EQ(volumes[1].fileSystem, "vfat");
    EXPECT_EQ(volumes[2].type, DriveType::CdRom);
    EXPECT_TRUE(volumes[2].readOnly);
    EXPECT_EQ(volumes[3].mountPoint, "/mnt/net"); // trailing slash dropped
    EXPECT_EQ(volumes[3].device, "server:/export");
    EXPECT_EQ(volumes[3].type, DriveType::Remote);
    EXPECT_EQ(volumes[4].type, DriveType::Unknown);
}

// The file system alone does not settle the type. An ext4 mount below /sys is Unknown though ext4
// at "/" is Fixed, and tmpfs is a RamDisk at /tmp but Unknown below /run and /dev. The udf row
// shows that a disc stays CdRom even when its device is removable.
TEST(Mounts, DriveTypesOfFileSystems) {
    struct Row {
        const char* fileSystem;
        const char* device;
        const char* mountPoint;
        bool removable;
        DriveType type;
    } rows[] = {
        {"ext4", "/dev/nvme0n1p2", "/", false, DriveType::Fixed},
        {"vfat", "/dev/sdc1", "/run/media/user/STICK", true, DriveType::Removable},
        {"overlay", "overlay", "/", false, DriveType::Fixed},
        {"cifs", "//host/share", "/mnt/share", false, DriveType::Remote},
        {"fuse.sshfs", "user@host:", "/home/user/remote", false, DriveType::Remote},
        {"udf", "/dev/sr0", "/media/dvd", true, DriveType::CdRom},
        {"tmpfs", "tmpfs", "/tmp", false, DriveType::RamDisk},
        {"tmpfs", "tmpfs", "/run/user/1000", false, DriveType::Unknown},
        {"tmpfs", "tmpfs", "/dev/shm", false, DriveType::Unknown},
        {"ext4", "/dev/sda3", "/sys/kernel/somewhere", false, DriveType::Unknown},
        {"cgroup2", "cgroup2", "/sys/fs/cgroup", false, DriveType::Unknown},
        {"squashfs", "/dev/loop3", "/snap/core/1", false, DriveType::Unknown},
        {"fuse.portal", "portal", "/home/user/portal", false, DriveType::Unknown},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DriveTypeOf(row.fileSystem, row.device, row.mountPoint, row.removable), row.type)
            << row.fileSystem << " at " << row.mountPoint;
}

TEST(Mounts, TheRootFileSystemIsListedAndHoldsTheRoot) {
    const auto volumes = MountedVolumes();
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](const MountedVolume& volume) { return volume.mountPoint == "/"; });
    ASSERT_NE(root, volumes.end());
    const auto holding = VolumeHolding("/");
    ASSERT_TRUE(holding.has_value());
    EXPECT_EQ(holding->mountPoint, "/");
}

TEST(Mounts, MadeUpVolumesReplaceTheSystemsInTests) {
    MountedVolume disc;
    disc.mountPoint = "/media/disc";
    disc.type = DriveType::CdRom;
    MountedVolume root;
    root.mountPoint = "/";
    root.type = DriveType::Fixed;
    SetMountedVolumesForTests(std::vector<MountedVolume>{root, disc});
    const auto inner = VolumeHolding("/media/disc/maps/a.dra");
    const auto outer = VolumeHolding("/media/discs/a.dra");
    // The system's list comes back before the first assertion, because a failed ASSERT leaves the
    // test at once and the made-up volumes would then reach later tests.
    SetMountedVolumesForTests(std::nullopt);
    ASSERT_TRUE(inner && outer);
    EXPECT_EQ(inner->mountPoint, "/media/disc");
    EXPECT_EQ(outer->mountPoint, "/"); // a name that only starts like the mount point
}
