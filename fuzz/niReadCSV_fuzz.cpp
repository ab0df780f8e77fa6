// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the CSV point files of the vector front: read through the front twice, the
// points written back as a location list and read again.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "csv", [](const std::vector<gobRecPtr>& objects) {
        WriteThroughVectorFront(objects, "loc");
    });
    return 0;
}
