// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the NTF converter: the input is taken as an NTF file, its data-set name read,
// then read object by object through the vector front (extents, all objects, rewind, all again)
// and once more through the converter itself with its grid columns. A bad file must give a
// name of at most 20 characters and end the reading, never crash, hang or allocate more than
// the file could describe.
#include "formats/niReadNTF.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void ReadThrough(Tvector& front) {
    auto obj = NewObjectRecord();
    for (int read = 0; read < 100000 && front.ReadObject(obj.get()); ++read) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-sheet.ntf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (NtfDataSetName(path).size() > 20)
        std::abort();

    Tvector front;
    if (front.Open(path)) {
        double minX, minY, maxX, maxY;
        front.GetExtents(minX, minY, maxX, maxY);
        ReadThrough(front);
        front.Rewind();
        ReadThrough(front);
    }

    TreadNTF reader;
    reader.stylesFile = (folder / "ktx-fuzz-features.ini").string();
    reader.attributeTextMode = static_cast<int>(size % 5);
    reader.OpenNtfFile(path);
    if (reader.heights.size() > size)
        std::abort();
    int column = 0;
    for (int i = 0; i < 100000 && reader.ReadGridColumn(column); ++i) {
    }
    return 0;
}
