// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the USGS DEM reader: the input is the file "ktx-fuzz-dem", opened through the surface
// object.
#include "SurfaceGridFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    surfacefuzz::Run(data, size, "ktx-fuzz-dem", Tsurface::kTypeUsgs);
    return 0;
}
