// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <algorithm>

// Bounds of the objects the readers of the newer front's formats read: grown point by point,
// and the box filter.
namespace objectbounds {

// Grows the bounds by the point; the first point (`first` true, then set false) starts them.
inline void Widen(const TxyRec& point, bool& first, double& minX, double& minY, double& maxX, double& maxY) {
    if (first) {
        minX = maxX = point.x;
        minY = maxY = point.y;
        first = false;
        return;
    }
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
}

// Reads objects with `reader.ReadObject(geometry)` until one meets the box: its bounds overlap
// the box strictly (touching is not meeting). With minX = maxX there is no box: the next object
// is taken, one without geometry (no chains) too; such an object meets no box. False at the end
// of the file.
template <typename Reader>
bool ReadObjectInBox(Reader& reader, shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    while (reader.ReadObject(geometry)) {
        if (minX == maxX || (!geometry.chains.empty() && geometry.minX < maxX && geometry.minY < maxY &&
                             geometry.maxX > minX && geometry.maxY > minY))
            return true;
    }
    return false;
}

// `reader.ReadObjectInBox` for a box given by two corners in any order, as the front gives it.
template <typename Reader>
bool ReadObjectBetweenCorners(Reader& reader, shapeRec& geometry, double x1, double y1, double x2,
                              double y2) {
    return reader.ReadObjectInBox(geometry, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                  std::max(y1, y2));
}

} // namespace objectbounds
