// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Idrisi raster reader of the surface object: the input is a documentation
// file (".rdc"), a line "--MID--" and the cells (".rst", binary or one value a line), written
// side by side.
#include "SurfaceGridFuzz.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair pair = fuzzinput::SplitPair(data, size);
    const std::string raster = fuzzinput::WriteFile("ktx-fuzz-terrain.rst", pair.second);
    {
        std::ofstream documentation(raster.substr(0, raster.size() - 4) + ".rdc",
                                    std::ios::binary | std::ios::trunc);
        documentation.write(pair.first.data(), static_cast<std::streamsize>(pair.first.size()));
    }
    surfacefuzz::OpenAndRead(raster, Tsurface::kTypeRst);
    return 0;
}
