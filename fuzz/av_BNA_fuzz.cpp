// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the BNA reader: the input is taken as a BNA file, its extents taken and every
// object read, with and without a box. A bad file must end the reading, never crash, hang or
// allocate by a count it holds.
#include "FuzzInput.h"
#include "formats/av_BNA.h"
#include "vector/nVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path =
        fuzzinput::WriteFile("ktx-fuzz-bna.bna", std::string_view(reinterpret_cast<const char*>(data), size));
    av_BNA::Tbna reader;
    if (reader.Open(path)) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        reader.GetExtents(minX, minY, maxX, maxY);
        shapeRec geometry;
        while (reader.ReadObjectInBox(geometry, -50, -50, 50, 50)) {
        }
        reader.GetExtents(minX, minY, maxX, maxY);
        while (reader.ReadObject(geometry)) {
        }
    }
    // The log keeps a line for every damaged file: kept over millions of inputs they would grow
    // without end, and memory still held after an input makes the fuzzer search the whole heap
    // for leaks after every one.
    ClearVectorLogLines();
    return 0;
}
