// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the NTF terrain model reader: the input is the file "ktx-fuzz-dtm.ntf", opened through the
// surface object.
#include "SurfaceGridFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    surfacefuzz::Run(data, size, "ktx-fuzz-dtm.ntf", Tsurface::kTypeNtf);
    return 0;
}
