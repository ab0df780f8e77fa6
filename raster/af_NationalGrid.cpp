// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_NationalGrid.h"

#include "formats/bTile.h"

// Forwards to the sheet-name functions and adapts their results: the arguments go over in a
// different order, and the Real48 corners are converted to double whatever the validity result
// says.
bool TukGridRef::SquareOrigin(const std::string& reference, double& x, double& size, double& y) const {
    return SquareOfSheetName(reference, x, y, size);
}

bool TukGridRef::TileExtent(const std::string& name, double& xmin, double& ymax, double& xmax,
                            double& ymin) const {
    Real48 minX, minY, maxX, maxY;
    const bool valid = SheetExtents(name, minX, minY, maxX, maxY);
    xmin = minX.ToDouble();
    ymin = minY.ToDouble();
    xmax = maxX.ToDouble();
    ymax = maxY.ToDouble();
    return valid;
}
