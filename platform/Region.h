// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <vector>

class QPainterPath;

// A region of device pixels: the shape of a polygon, of several rings, or of a widened line,
// asked whether a pixel lies in it. A pixel belongs to the region when its centre lies inside
// the shape, so a polygon's right and bottom edges are exclusive (the rectangle polygon
// (0, 0)-(10, 10) holds the pixels 0 to 9 both ways).
namespace platform {

class Region {
public:
    Region();
    ~Region();
    Region(Region&&) noexcept;
    Region& operator=(Region&&) noexcept;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // A polygon region filled by the mode; several rings (`counts`) as one poly-polygon region.
    static Region Polygon(const CanvasPoint* points, int count, PolyFillMode mode);
    static Region PolyPolygon(const CanvasPoint* points, const int* counts, int rings, PolyFillMode mode);
    // The pixels a flat-ended pen of the width (round joins) paints along the polyline: the
    // line's own pixels and width / 2 pixels either side, none past its end points.
    static Region WidenedPolyline(const CanvasPoint* points, int count, int width);

    bool Empty() const;
    bool Contains(int x, int y) const;
    // The smallest box of pixels holding the region (right and bottom exclusive).
    CanvasRect Box() const;

private:
    std::unique_ptr<QPainterPath> m_shape;
};

} // namespace platform
