// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older DXF converter, ASCII and binary (an input that starts with the binary
// sentinel is read as binary): the input is opened through the vector front, read to its end and
// read again after a rewind, and its layers are listed. Inserts may nest and repeat without
// bound in the input: the reader must stop expanding, never recurse, hang or crash.
#include "formats/niReadDXF.h"
#include "platform/MessageService.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void ReadThrough(Tvector& front) {
    gobRecPtr obj = NewObjectRecord();
    for (int i = 0; i < 100000 && front.ReadObject(obj.get()); ++i) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-readdxf.dxf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tvector front;
    if (front.Open(path)) {
        ReadThrough(front);
        front.Rewind();
        ReadThrough(front);
    }
    front.Close();
    TreadDXF reader;
    if (reader.OpenFile(path)) {
        reader.ListLayers();
    }
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    return 0;
}
