// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the SRTM tile reader: the input is the file "N10E010.hgt", opened through the surface
// object.
#include "SurfaceGridFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    surfacefuzz::Run(data, size, "N10E010.hgt", Tsurface::kTypeSrtm);
    return 0;
}
