// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the National Grid tile names: the input is taken as a file name. A name that
// is a tile name must give a square of a tile's size inside the lettered grid.
#include "raster/af_NationalGrid.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const TukGridRef grid;
    double x = 0, squareSize = 0, y = 0;
    grid.SquareOrigin(name, x, squareSize, y);
    double xmin = 0, ymax = 0, xmax = 0, ymin = 0;
    if (!grid.TileExtent(name, xmin, ymax, xmax, ymin))
        return 0;
    const double side = xmax - xmin;
    // A folder or a "." inside the first six characters leaves the square of what remains
    // ("SU12.x" is the 10 km square SU12).
    if (side != ymax - ymin || !(side == 250 || side == 500 || side == 1000 || side == 5000 ||
                                 side == 10000 || side == 20000 || side == 50000 || side == 100000))
        std::abort();
    if (xmin < 0 || ymin < 0 || xmax > 1000000 || ymax > 1500000)
        std::abort();
    return 0;
}
