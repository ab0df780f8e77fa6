// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the mount table the drive lists come from: the input is taken as the text of
// /proc/self/mounts, escapes and all, and every volume's type is worked out again as if its
// device were removable. Odd lines must give odd or no volumes, never a crash or a hang.
#include "platform/Mounts.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const platform::MountedVolume& volume : platform::ParseMountTable(text))
        platform::DriveTypeOf(volume.fileSystem, volume.device, volume.mountPoint, true);
    return 0;
}
