// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Mounts.h"

#include "platform/FileSystem.h"

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <set>
#include <sstream>

namespace platform {
namespace {

// Turns the system's mount table into a list of volumes with a type, a label and a read-only mark,
// and finds the volume that holds a path. The table is first parsed as plain text, without
// touching the devices; MountedVolumes then drops the mounts hidden by later ones and looks up
// removable marks and labels on the system. VolumeHolding searches that list for the deepest mount
// point above a path. The shared state is the list for tests kept here: while it is set, it
// replaces the system's list unchanged, and paths are not resolved on disk.
std::optional<std::vector<MountedVolume>>& TestVolumes() {
    static std::optional<std::vector<MountedVolume>> volumes;
    return volumes;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The added slash keeps "/runner" from counting as below "/run". For the folder "/" the prefix
// becomes "//", which ordinary paths lack, so callers must treat the root separately.
bool IsBelow(const std::string& path, const std::string& folder) {
    return path == folder || StartsWith(path, folder + "/");
}

// Gives -1 for anything but a hexadecimal digit, so DecodeHexEscapes can both test and convert
// with it.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The mount table writes blanks, tabs, newlines and backslashes as three octal digits.
std::string DecodeOctalEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Three characters must follow the backslash. A backslash without three octal digits after
        // it is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // "\040" is read in base 8 as 32, a blank. Stepping over the three digits leaves
                // the loop's own increment to pass the last one.
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The names in /dev/disk/by-label write unsafe characters as "\xHH".
std::string DecodeHexEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && HexValue(text[i + 2]) >= 0 &&
            HexValue(text[i + 3]) >= 0) {
            // "\x20" gives 2 * 16 + 0 = 32, a blank.
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Follows symbolic links to an absolute path. Empty when the path cannot be resolved, for instance
// because it does not exist.
std::string RealPathOf(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr)
        return {};
    return buffer;
}

std::string FirstLineOf(const std::string& path) {
    const auto content = ReadWholeFile(path);
    if (!content)
        return {};
    return content->substr(0, content->find('\n'));
}

// A partition inherits the removable mark of its disk.
bool DeviceIsRemovable(const std::string& device) {
    const std::string real = RealPathOf(device);
    if (!StartsWith(real, "/dev/"))
        return false;
    const std::string name = real.substr(real.rfind('/') + 1);
    // The class entry is a link into the device tree, where the folder of a partition lies inside
    // the folder of its disk. Resolving it makes the parent folder meaningful below.
    const std::string entry = RealPathOf("/sys/class/block/" + name);
    if (entry.empty())
        return false;
    std::string mark = FirstLineOf(entry + "/removable");
    // A partition has no mark of its own, so for ".../sdb/sdb1" the file read is
    // ".../sdb/removable".
    if (mark.empty())
        mark = FirstLineOf(entry.substr(0, entry.rfind('/')) + "/removable");
    return mark == "1";
}

std::string LabelOfDevice(const std::string& device) {
    const std::string real = RealPathOf(device);
    if (!StartsWith(real, "/dev/"))
        return {};
    const std::string folder = "/dev/disk/by-label/";
    for (const auto& name : FolderEntries(folder)) {
        // The entries are links named after the labels, so the label is the name of the link that
        // resolves to the same device node.
        if (RealPathOf(folder + name) == real)
            return DecodeHexEscapes(name);
    }
    return {};
}

std::string ReadMountTable() {
    return ReadWholeFile("/proc/self/mounts").value_or(std::string());
}

} // namespace

// The order of the tests decides: a tmpfs below "/run" is Unknown because the system area is
// tested before memory file systems, and an iso9660 image on "/dev/loop0" is a CdRom because
// optical is tested before "/dev/".
DriveType DriveTypeOf(const std::string& fileSystem, const std::string& device, const std::string& mountPoint,
                      bool removableDevice) {
    static const std::set<std::string> remote = {
        "nfs",   "nfs4",       "cifs",           "smb3",        "smbfs",      "ncpfs",
        "afs",   "ceph",       "glusterfs",      "9p",          "fuse.sshfs", "sshfs",
        "davfs", "fuse.davfs", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs"};
    static const std::set<std::string> optical = {"iso9660", "udf"};
    static const std::set<std::string> memory = {"tmpfs", "ramfs"};
    static const std::set<std::string> internal = {
        "proc",       "sysfs",      "devtmpfs",  "devpts",   "cgroup",          "cgroup2",
        "securityfs", "debugfs",    "tracefs",   "mqueue",   "hugetlbfs",       "pstore",
        "bpf",        "configfs",   "fusectl",   "autofs",   "binfmt_misc",     "nsfs",
        "efivarfs",   "rpc_pipefs", "selinuxfs", "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
    static const std::set<std::string> deviceless = {"overlay", "zfs", "aufs", "virtiofs", "fuse.mergerfs"};

    // "/run/media" is excepted because desktops mount removable media there.
    const bool systemArea = IsBelow(mountPoint, "/proc") || IsBelow(mountPoint, "/sys") ||
                            IsBelow(mountPoint, "/dev") ||
                            (IsBelow(mountPoint, "/run") && !IsBelow(mountPoint, "/run/media"));
    if (systemArea || internal.count(fileSystem) != 0)
        return DriveType::Unknown;
    if (remote.count(fileSystem) != 0)
        return DriveType::Remote;
    if (optical.count(fileSystem) != 0 || StartsWith(device, "/dev/sr") || StartsWith(device, "/dev/cdrom"))
        return DriveType::CdRom;
    if (memory.count(fileSystem) != 0)
        return DriveType::RamDisk;
    if (StartsWith(device, "/dev/"))
        return removableDevice ? DriveType::Removable : DriveType::Fixed;
    // These file systems can name something other than a device node as their source, yet hold
    // ordinary files, so they count as fixed drives.
    if (deviceless.count(fileSystem) != 0)
        return DriveType::Fixed;
    return DriveType::Unknown;
}

std::vector<MountedVolume> ParseMountTable(const std::string& text) {
    std::vector<MountedVolume> volumes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fileSystem, options;
        // Fields are split before their escapes are decoded, so a blank in a mount point stays
        // inside its field. Lines with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> fileSystem))
            continue;
        fields >> options;
        MountedVolume volume;
        volume.device = DecodeOctalEscapes(device);
        volume.mountPoint = DecodeOctalEscapes(mountPoint);
        // The size test keeps the root as "/" instead of emptying it.
        while (volume.mountPoint.size() > 1 && volume.mountPoint.back() == '/')
            volume.mountPoint.pop_back();
        volume.fileSystem = fileSystem;
        std::istringstream optionList(options);
        std::string option;
        // Whole options are compared, so "errors=remount-ro" does not mark the volume read-only.
        while (std::getline(optionList, option, ','))
            volume.readOnly = volume.readOnly || option == "ro";
        // Parsing does not ask the system about the device, so removable drives come out as Fixed
        // here and MountedVolumes corrects them.
        volume.type = DriveTypeOf(volume.fileSystem, volume.device, volume.mountPoint, false);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<MountedVolume> MountedVolumes() {
    if (TestVolumes())
        return *TestVolumes();
    std::vector<MountedVolume> visible;
    for (auto& volume : ParseMountTable(ReadMountTable())) {
        // A later mount on the same mount point covers the earlier one, so the earlier one is
        // removed and only the last stays in the list.
        auto hidden = std::find_if(visible.begin(), visible.end(), [&](const MountedVolume& other) {
            return other.mountPoint == volume.mountPoint;
        });
        if (hidden != visible.end())
            visible.erase(hidden);
        visible.push_back(std::move(volume));
    }
    for (auto& volume : visible) {
        if (volume.type == DriveType::Fixed && DeviceIsRemovable(volume.device))
            volume.type = DriveType::Removable;
        // Volumes of unknown or remote type are not searched for a label.
        if (volume.type != DriveType::Unknown && volume.type != DriveType::Remote)
            volume.label = LabelOfDevice(volume.device);
    }
    std::sort(visible.begin(), visible.end(),
              [](const MountedVolume& a, const MountedVolume& b) { return a.mountPoint < b.mountPoint; });
    return visible;
}

std::optional<MountedVolume> VolumeHolding(const std::string& path) {
    // Links are resolved so that a path counts for the volume it really leads to. A path that
    // cannot be resolved has no volume, except with the test list, where it need not exist.
    std::string real = TestVolumes() ? NativePath(path) : RealPathOf(NativePath(path));
    if (real.empty())
        return std::nullopt;
    while (real.size() > 1 && real.back() == '/')
        real.pop_back();
    std::optional<MountedVolume> best;
    for (auto& volume : MountedVolumes()) {
        // The root holds every path and is tested by itself, since IsBelow would look for "//".
        const bool holds = volume.mountPoint == "/" || IsBelow(real, volume.mountPoint);
        // The longest mount point wins: for "/home/a", "/home" with 5 characters beats "/" with 1.
        if (holds && (!best || volume.mountPoint.size() > best->mountPoint.size()))
            best = volume;
    }
    return best;
}

// Passing std::nullopt brings back the system's own table, while an empty list stands for a system
// without volumes.
void SetMountedVolumesForTests(std::optional<std::vector<MountedVolume>> volumes) {
    TestVolumes() = std::move(volumes);
}

} // namespace platform
