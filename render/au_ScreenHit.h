// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/Region.h"
#include "render/ag_clip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One drawn object's place on the screen, in device pixels: its kind (1 point, 2 line,
// 6 polygon), box (right and bottom exclusive), area (square pixels; 0 for points and lines),
// exact shape (none for points) and the object's id text and caption.
struct TpolyRec {
    int32_t index = 0;
    int32_t kind = 0;
    platform::CanvasRect box;
    double area = 0;
    std::unique_ptr<platform::Region> region;
    std::string idText;
    std::string caption;
    int32_t pointX = 0;
    int32_t pointY = 0;
    std::vector<platform::CanvasPoint> points;
    std::vector<int> partSizes;
};

// Where each object of a layer was drawn, so that a pixel can later be turned back into the
// object under it without reading the layer again. A hit test answers the region of smallest
// area that holds the pixel: a small polygon inside a large one, or a point or line on a
// polygon, wins; of equal areas the one added last. Indexes are positions of adding, valid
// until the next `Clear`. The order, and a grid of the regions' boxes that look-ups walk, is
// built by the first look-up after regions were added, in n log n.
class TscreenHit {
public:
    TscreenHit();

    void Clear();
    // The rectangle polygons are cut to; set it before adding polygons.
    void SetClip(const platform::CanvasRect& rect);
    int Count() const { return static_cast<int>(m_regions.size()); }
    const TpolyRec& Item(int index) const { return m_regions[static_cast<size_t>(index)]; }
    // The region at a position of the smallest-area-first order.
    const TpolyRec& SortedItem(int position);

    // A point answers for the square of the tolerance round it: 4 left and above hit, 4 right
    // and below do not (right and bottom are exclusive).
    int AddPoint(int x, int y, const std::string& caption, const std::string& idText);
    // A line answers 3 pixels either side and not past its ends, at the pixels given; the
    // region keeps the points shifted by the canvas's window origin (its logical units). The
    // canvas keeps the 6-pixel flat-ended pen selected.
    int AddLine(platform::DeviceContext& canvas, const std::vector<platform::CanvasPoint>& points,
                const std::string& caption, const std::string& idText);
    // Cut to the clip rectangle first; -1 (and nothing added) when nothing of it is left. One
    // part: filled by winding; several: the first the outline, the others holes.
    int AddPolygon(const std::vector<platform::CanvasPoint>& points, const std::vector<int>& partSizes,
                   const std::string& caption, const std::string& idText);
    // The index of the region hit at the pixel, -1 for none.
    int HitTest(int x, int y);

    int pointTolerance = 4;

private:
    void BuildOrder();
    TpolyRec& NewRegion(int kind, const std::string& caption, const std::string& idText);

    void BuildGrid();

    std::vector<TpolyRec> m_regions;
    std::vector<int32_t> m_order;
    // A grid over the regions' boxes: each cell lists, in the smallest-first order, the
    // positions of the regions whose boxes meet it; regions over very many cells are listed
    // once, apart. A look-up walks one cell and that list instead of every region.
    std::vector<std::vector<int32_t>> m_cells;
    std::vector<int32_t> m_large;
    int m_gridLeft = 0, m_gridTop = 0, m_cellSize = 1, m_columns = 0, m_rows = 0;
    TclipPoly m_clipper;
    bool m_orderCurrent = true;
    platform::CanvasRect m_clip;
};
