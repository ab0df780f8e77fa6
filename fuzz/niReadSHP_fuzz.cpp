// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the older shapefile converter: the input is taken as a ".shp", opened through
// the vector front, read to its end, rewound and read again. Counts, part starts and lengths come
// from the input: a bad file must end the reading, never crash, hang or allocate what the file
// does not hold.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzThroughVectorFront(data, size, "shp", [](const std::vector<gobRecPtr>&) {});
    return 0;
}
