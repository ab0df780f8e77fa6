// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The ground extent of a map tile named after its British National Grid square, for images
// delivered without any other georeference ("SU", "SU12", "SUNE", "SU12NE", "SU1234",
// "SU12341", "SU1234NE", "SU123421", or eight digits). Lengths are metres of the grid. The
// forms and their sizes are those of the sheet names in formats/bTile.h, which does the work.
// A name that is not a tile name gives false; the outputs may then hold part of a result.
class TukGridRef {
public:
    // The square a reference of at most six characters names (a folder before the last
    // backslash or slash and everything from the first "." are dropped, case ignored): its
    // south-west corner and its size.
    bool SquareOrigin(const std::string& reference, double& x, double& size, double& y) const;

    // The extent of the tile the whole name denotes (a name without folder and extension).
    bool TileExtent(const std::string& name, double& xmin, double& ymax, double& xmax, double& ymin) const;
};
