// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the MasterMap GML converter, which cuts the text into chunks: read through the
// vector front twice (the rewind runs the extent pass again).
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "gml", [](const std::vector<gobRecPtr>&) {});
    return 0;
}
