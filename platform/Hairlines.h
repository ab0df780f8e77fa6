// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRect>
#include <QTransform>

#include <cstddef>
#include <cstdint>

// Lines of one pixel drawn into an image of 32-bit pixels as the painter draws a polyline with a
// cosmetic pen one pixel wide (or of width 0), solid, without antialiasing, in an opaque colour
// over what is there: the same pixels, set to the colour, without the painter's work around each
// line.
//
// The painter steps along the longer axis of each line from pixel centre to pixel centre in
// fixed point (64ths of a pixel for the ends, 65,536ths for the slope), a line taking the pixels
// from its start up to but not including its end; caps add half a pixel at the ends of an open
// polyline. Where one line meets the next a pixel drawn twice is left out and a corner pixel the
// turn would leave empty is put in; a closed polyline (one that ends where it starts) treats its
// start as such a meeting. A line shorter than a pixel that draws nothing leaves the next line
// starting where it started. Lines are first cut to a pixel beyond the device on every side, and
// only pixels within `clip` are set.
//
// Whether the painter would draw a polyline so is for the caller to know: a solid cosmetic pen of
// width 1 or less, no antialiasing, an opaque colour drawn over what is there (no raster
// operation, no opacity), on an image of 32-bit pixels taken as they are, with no clip or a clip
// of one rectangle of whole pixels.
namespace platform {

struct HairlineTarget {
    uint32_t* pixels = nullptr; // the top-left pixel of the image
    ptrdiff_t pixelsPerLine = 0;
    QRect device;      // the whole image
    QRect clip;        // the pixels that may be set, within the image
    uint32_t colour = 0; // opaque, 0xAARRGGBB
    bool caps = true;  // the pen's caps are not flat
};

// Draws the polyline of the points, mapped to device pixels by the transform as the painter maps
// them (to within 2^23 pixels of the origin, the painter's fixed-point range); nothing for fewer
// than two points.
void DrawHairlinePolyline(const HairlineTarget& target, const QPointF* points, int count,
                          const QTransform& toDevice);

} // namespace platform
