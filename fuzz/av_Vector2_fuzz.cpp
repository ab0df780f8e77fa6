// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for project vector files in the binary form: the input is loaded as a
// ".vector" file, every object of the first layer is read (all, then those in a box), and the file
// is saved again and reloaded. A bad file must load as empty or partly, never crash, hang or
// make a huge allocation.
#include "platform/MessageService.h"
#include "vector/av_Vector2.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "ktx-fuzz-project.vector").string();
    static const std::string copy =
        (std::filesystem::temp_directory_path() / "ktx-fuzz-project-copy.vector").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TktVector file;
    file.Load(path, false);
    platform::ClearRecordedMessages();
    TvecObject object;
    while (file.ReadObject(object))
        object.Recompute();
    file.objectCounter = 0;
    while (file.ReadObjectInBox(object, 0, 0, 100, 100))
        object.Area();
    if (file.Save(copy, false)) {
        TktVector again;
        again.Load(copy, false);
        platform::ClearRecordedMessages();
    }
    return 0;
}
