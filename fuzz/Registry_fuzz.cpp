// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the registry files: the input is taken as the user's and the machine's registry
// file; the keys it holds are opened and their values read, then a value is written and read
// back. A bad file must read as keys and values or none, never crash, hang or allocate without
// bound.
#include "platform/Profile.h"
#include "platform/Registry.h"

#include "FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

std::filesystem::path ScratchFolder() {
    const auto folder = fuzzscratch::Folder("registry");
    std::filesystem::create_directories(folder / "user" / "Kartolo");
    std::filesystem::create_directories(folder / "machine" / "Kartolo");
    ::setenv("XDG_CONFIG_HOME", (folder / "user").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (folder / "machine").c_str(), 1);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = ScratchFolder();
    for (const char* file : {"user/Kartolo/registry.ini", "machine/Kartolo/machine-registry.ini"}) {
        std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    const std::string user = platform::UserRegistryFile();
    std::vector<std::string> keys = platform::GetPrivateProfileSectionNames(user);
    keys.resize(std::min<size_t>(keys.size(), 8));
    for (const std::string& key : keys) {
        platform::OpenUserRegistryKey(key, false);
        platform::MachineRegistryKeyExists(key);
        std::vector<std::string> lines = platform::GetPrivateProfileSection(key, user);
        lines.resize(std::min<size_t>(lines.size(), 8));
        for (const std::string& line : lines) {
            const std::string name = line.substr(0, line.find('='));
            platform::ReadUserRegistryText(key, name);
            platform::ReadMachineRegistryText(key, name);
        }
    }
    const std::string key = keys.empty() ? "Software\\Fuzz" : keys.front();
    platform::WriteUserRegistryText(key, "written", "value");
    platform::ReadUserRegistryText(key, "written");
    return 0;
}
