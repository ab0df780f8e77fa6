// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the desktop's "user-dirs.dirs", which names the user's special folders: the
// input is the file in the configuration folder, and the folders it may name are asked for. A
// bad file must give the folders under the home folder, never a crash or a hang.
#include "FuzzScratch.h"
#include "platform/Shell.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = fuzzscratch::Folder("userdirs").string();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(fuzzscratch::Folder("userdirs") / "user-dirs.dirs",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* name : {"DOCUMENTS", "DESKTOP", "PICTURES", "DOWNLOAD", ""}) {
        // A special folder is an absolute path, whatever the file says.
        const std::string folder = platform::UserDirectory(name, "Documents");
        if (folder.empty() || folder[0] != '/')
            std::abort();
    }
    return 0;
}
