// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// The mounted file systems, which stand where the drives of the older system stood. Each volume
// carries the drive type that the drive lists of the program use as their tag.
namespace platform {

enum class DriveType : int {
    Unknown = 0,   // system internals (proc, sysfs, cgroups ...): never listed as drives
    Removable = 2, // a block device the kernel marks removable (USB stick, card reader)
    Fixed = 3,     // any other local file system
    Remote = 4,    // a network file system (NFS, SMB, sshfs ...)
    CdRom = 5,     // an optical disc (iso9660, udf, /dev/sr*)
    RamDisk = 6,   // tmpfs and ramfs
};

struct MountedVolume {
    std::string device;     // the mount source: "/dev/sda1", "server:/export", "tmpfs"
    std::string mountPoint; // without a trailing slash, except the root "/"
    std::string fileSystem; // "ext4", "nfs4", "vfat" ...
    bool readOnly = false;
    DriveType type = DriveType::Unknown;
    std::string label; // the file system label, empty when it has none
};

// The type of a mount from its file system, source and place; `removableDevice` says whether
// the kernel marks the block device behind it removable. Mounts under /proc, /sys, /dev and /run
// (except /run/media, where desktops mount removable media) are system internals.
DriveType DriveTypeOf(const std::string& fileSystem, const std::string& device, const std::string& mountPoint,
                      bool removableDevice);

// The lines of a mount table (the format of /proc/self/mounts, "\040"-style escapes decoded), in
// table order. The types are worked out as if no device were removable; labels are left empty.
std::vector<MountedVolume> ParseMountTable(const std::string& text);

// The visible mounts of this process, one per mount point (a later mount hides an earlier one
// on the same point), sorted by mount point, with their types and labels.
std::vector<MountedVolume> MountedVolumes();

// The mount that holds the path (the longest mount point above its resolved form); nothing when
// the path cannot be resolved or no mount is known.
std::optional<MountedVolume> VolumeHolding(const std::string& path);

// Tests put a made-up set of volumes in place of the system's; nothing restores the system's.
void SetMountedVolumesForTests(std::optional<std::vector<MountedVolume>> volumes);

} // namespace platform
