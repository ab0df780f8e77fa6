// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the BNA converter: read through the vector front twice, written back and read
// again.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "bna", [](const std::vector<gobRecPtr>& objects) {
        WriteThroughVectorFront(objects, "bna");
    });
    return 0;
}
