// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the material list: the input is a ".mat" file. It is read, written under
// another name and read back. A bad file must give defaults, never crash, hang or allocate
// without bound (the count it gives is held to the file's size).
#include "FuzzScratch.h"
#include "platform/Profile.h"
#include "view3d/nsMaterials.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzscratch::Folder("materials");
    const std::string path = (folder / "input.mat").string();
    const std::string copy = (folder / "copy.mat").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove(copy);
    platform::ForgetProfileFile(path);
    platform::ForgetProfileFile(copy);
    TMaterialList list;
    list.ReadMatFile(path);
    list.WriteMatFile(copy);
    TMaterialList again;
    again.ReadMatFile(copy);
    if (again.entries.size() != list.entries.size())
        __builtin_trap();
    Tmaterial material;
    material.kind = Tmaterial::kGrainPatch;
    for (const MaterialRec& entry : again.entries) {
        material.grain = entry.grain;
        material.ColourAt(entry.randomness * 1000, entry.heightRandomness * 1000, 0);
    }
    return 0;
}
