// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the location-list reader: read through the vector front twice, written back and read again.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "loc", [](const std::vector<gobRecPtr>& objects) {
        WriteThroughVectorFront(objects, "loc");
    });
    return 0;
}
