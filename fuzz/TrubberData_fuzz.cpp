// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the rubber-sheet file (".rub"): the input is the file. A file the reader takes
// must write back byte for byte, and the loaded grid must warp points without fault.
#include "raster/TrubberData.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TrubberData model;
    std::string fault;
    if (!ParseRubberFile(model, bytes, fault)) {
        if (fault.empty())
            std::abort();
        return 0;
    }
    if (RubberFileBytes(model) != bytes)
        std::abort();
    double x = model.centreX, y = model.centreY;
    model.WarpPoint(x, y);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    model.WarpedExtent(xmin, ymin, xmax, ymax);
    return 0;
}
