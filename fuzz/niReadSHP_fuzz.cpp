// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older shapefile converter: the input is taken as a ".shp", opened through
// the vector front, read to its end, rewound and read again. Counts, part starts and lengths come
// from the input: a bad file must end the reading, never crash, hang or allocate what the file
// does not hold.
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
    const std::string path = (folder / "ktx-fuzz-readshp.shp").string();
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
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    return 0;
}
