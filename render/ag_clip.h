// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "platform/Canvas.h"

#include <vector>

// Cuts polygons (with holes) to an axis-aligned rectangle, so that a drawn object's hit region
// never reaches outside the drawing area. Exact edge-against-edge intersection is not needed:
// the crossings of the polygon's edges with the rectangle's sides and with its two (extended)
// diagonals are inserted, then every point still outside is moved onto the boundary along the
// ray from the rectangle's centre. Inside the rectangle the result covers what the polygon
// covered; the parts outside collapse onto the boundary (and so add no area).
//
// Pixel coordinates: left <= right, top <= bottom, top the smallest y. Points on the boundary
// count as inside. A ring is a point list as given (a closed ring repeats its first point).
class TclipPoly {
public:
    void SetRect(int left, int top, int right, int bottom);
    // Clips one ring into `result`; `empty` is set when nothing of it lies in the rectangle.
    void ClipRing(const Txyvalues& ring);
    // The same for a ring of pixels; `pixels` holds the result rounded to whole pixels.
    void ClipRingPixels(const std::vector<platform::CanvasPoint>& ring);
    // The first ring is the outer one. Rings wholly outside go; true when any ring remains
    // (the list is emptied otherwise).
    bool ClipParts(std::vector<Txyvalues>& rings);
    // Points with their part sizes (fewer than two sizes: one ring of all points), replaced by
    // the clipped rings. False, and both emptied, when nothing remains.
    bool ClipPolygon(std::vector<platform::CanvasPoint>& points, std::vector<int>& partSizes);

    Txyvalues result;
    std::vector<platform::CanvasPoint> pixels;
    bool empty = false;

private:
    bool Inside(const TxyRec& point) const;
    TxyRec ToBoundary(const TxyRec& point) const;

    double m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    double m_centreX = 0, m_centreY = 0;
    // The corner bearing (from straight up, clockwise) and the diagonals' far ends.
    double m_alpha = 0;
    TxyRec m_diagonal1From, m_diagonal1To, m_diagonal2From, m_diagonal2To;
    bool m_hasRect = false;
};
