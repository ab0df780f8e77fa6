// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the newer DXF reader: the input is parsed as ASCII DXF (binary DXF when it
// starts with the binary sentinel, with two-byte or one-byte group codes), its extents are asked
// and its resolved entities read with no box and with a box. Inserts may nest and repeat without
// bound in the input: the reader must weigh them and stop expanding, never recurse, hang or
// crash. The bound of block expansion is lowered, so that an input just within it still reads
// in a moment under the fuzzer's instrumentation; the weighing is the same at any bound.
#include "FuzzInput.h"
#include "formats/av_DXFin.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dxf::SetDefaultExpansionLimit({2000, 20000});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-avdxfin.dxf", std::string_view(reinterpret_cast<const char*>(data), size));
    auto reader = TdxfIn::CreateReader(path);
    shapeRec geometry;
    reader->geometry = &geometry;
    double minX, minY, maxX, maxY;
    reader->GetExtents(minX, minY, maxX, maxY);
    for (int i = 0; i < 100000 && reader->ReadObject(0, 0, 0, 0); ++i) {
    }
    reader->Rewind();
    for (int i = 0; i < 100000 && reader->ReadObject(-50, -50, 50, 50); ++i) {
    }
    return 0;
}
