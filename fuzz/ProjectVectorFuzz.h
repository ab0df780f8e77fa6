// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared body of the project vector file fuzz targets: the input is loaded as a file of the
// form (binary or text), every object of the first layer is read (all, then those in a box),
// and the file is saved again and reloaded. A bad file must load as empty or partly, never
// crash, hang or make a huge allocation.

#include "platform/MessageService.h"
#include "vector/av_Vector2.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline void FuzzProjectVectorFile(const uint8_t* data, size_t size, bool textForm) {
    const std::string extension = textForm ? ".ktxml" : ".vector";
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / ("ktx-fuzz-project" + extension)).string();
    const std::string copy = (folder / ("ktx-fuzz-project-copy" + extension)).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TktVector file;
    file.Load(path, textForm);
    platform::ClearRecordedMessages();
    TvecObject object;
    while (file.ReadObject(object))
        object.Recompute();
    file.objectCounter = 0;
    while (file.ReadObjectInBox(object, 0, 0, 100, 100))
        object.Area();
    if (file.Save(copy, textForm)) {
        TktVector again;
        again.Load(copy, textForm);
        platform::ClearRecordedMessages();
    }
}
