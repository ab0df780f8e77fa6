// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_ScreenHit.h"

#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::CanvasRect;

namespace {

// Collects points, lines and polygons as regions and finds the one under a pixel, preferring the
// smallest area. Adding a region only marks the order as stale; the next `SortedItem` or `HitTest`
// sorts the regions by area and then files them in a grid, so that a test looks at one cell and a
// list of large regions. The cells and that list hold places in the sorted order, not region
// indexes, so a lower number means an earlier candidate. `SetClip` affects the polygons added
// after it.
constexpr int kLinePenWidth = 6;

// Half the shoelace sum over the consecutive pairs of the list (not closed implicitly).
double RingArea(const CanvasPoint* points, int count) {
    // Sums the trapezoids between each edge and the x axis; the absolute value makes the ring's
    // direction irrelevant. The closed square (0, 0), (10, 0), (10, 10), (0, 10), (0, 0) gives
    // 100.
    double sum = 0;
    for (int k = 0; k + 1 < count; ++k)
        sum += static_cast<double>(points[k + 1].x - points[k].x) * (points[k + 1].y + points[k].y) / 2;
    return std::abs(sum);
}

// The right and bottom edges lie outside: a box from 10 to 14 holds 10 to 13.
bool InBox(const CanvasRect& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

} // namespace

TscreenHit::TscreenHit() : m_clip{0, 0, platform::ScreenWidth(), platform::ScreenHeight()} {}

// An empty list counts as sorted, and zero columns make `HitTest` return -1. The clip rectangle
// and point tolerance stay.
void TscreenHit::Clear() {
    m_regions.clear();
    m_order.clear();
    m_cells.clear();
    m_large.clear();
    m_columns = m_rows = 0;
    m_orderCurrent = true;
}

// The clipper cuts the polygon and `m_clip` limits its box, so both must hold the same rectangle.
void TscreenHit::SetClip(const CanvasRect& rect) {
    m_clip = rect;
    m_clipper.SetRect(rect.left, rect.top, rect.right, rect.bottom);
}

// The index is the region's place in the order of adding, which the Add methods and `HitTest`
// return. Fill in the returned reference before adding another region.
TpolyRec& TscreenHit::NewRegion(int kind, const std::string& caption, const std::string& idText) {
    TpolyRec& region = m_regions.emplace_back();
    region.index = static_cast<int32_t>(m_regions.size() - 1);
    region.kind = kind;
    region.caption = caption;
    region.idText = idText;
    m_orderCurrent = false;
    return region;
}

int TscreenHit::AddPoint(int x, int y, const std::string& caption, const std::string& idText) {
    TpolyRec& region = NewRegion(1, caption, idText);
    region.pointX = x;
    region.pointY = y;
    // No exact region is made, so `HitTest` accepts the whole box. With tolerance 3, a point at x
    // = 10 is hit from 7 to 12.
    region.box = CanvasRect{x - pointTolerance, y - pointTolerance, x + pointTolerance, y + pointTolerance};
    return region.index;
}

int TscreenHit::AddLine(platform::DeviceContext& canvas, const std::vector<CanvasPoint>& points,
                        const std::string& caption, const std::string& idText) {
    TpolyRec& region = NewRegion(2, caption, idText);
    const CanvasPoint origin = canvas.MappingState().windowOrigin;
    region.points.reserve(points.size());
    for (const CanvasPoint& point : points)
        region.points.push_back(CanvasPoint{point.x + origin.x, point.y + origin.y});
    // This pen is still selected on the canvas when the method returns.
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, kLinePenWidth, 0, platform::PenCap::Flat,
                                       platform::PenJoin::Round});
    // The path of the shifted points in logical units lands on the device where the given
    // points are: the region is theirs.
    region.region = std::make_unique<platform::Region>(
        platform::Region::WidenedPolyline(points.data(), static_cast<int>(points.size()), kLinePenWidth));
    // Taken from the widened outline rather than the points, so the box includes the line's
    // thickness.
    region.box = region.region->Box();
    return region.index;
}

int TscreenHit::AddPolygon(const std::vector<CanvasPoint>& points, const std::vector<int>& partSizes,
                           const std::string& caption, const std::string& idText) {
    // Copies, because the clipper changes the points and part sizes in place.
    std::vector<CanvasPoint> clipped = points;
    std::vector<int> sizes = partSizes;
    // Tested before `NewRegion`, so that a polygon clipped away returns -1 and uses up no index.
    // It also ensures that `points[0]` exists below.
    if (clipped.empty() || !m_clipper.ClipPolygon(clipped, sizes) || clipped.empty())
        return -1;
    TpolyRec& region = NewRegion(6, caption, idText);
    region.points = std::move(clipped);
    region.partSizes = std::move(sizes);
    CanvasRect box{region.points[0].x, region.points[0].y, region.points[0].x, region.points[0].y};
    for (const CanvasPoint& point : region.points) {
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    // A polygon wholly outside the clip can end with an empty or inverted box, which `BuildGrid`
    // skips.
    box.left = std::max(box.left, m_clip.left);
    box.top = std::max(box.top, m_clip.top);
    box.right = std::min(box.right, m_clip.right);
    box.bottom = std::min(box.bottom, m_clip.bottom);
    region.box = box;
    const int count = static_cast<int>(region.points.size());
    if (region.partSizes.size() < 2) {
        region.region = std::make_unique<platform::Region>(
            platform::Region::Polygon(region.points.data(), count, platform::PolyFillMode::Winding));
        region.area = RingArea(region.points.data(), count);
    } else {
        // Alternate filling leaves a part inside another as a hole, so a pixel there falls through
        // to other regions.
        region.region = std::make_unique<platform::Region>(platform::Region::PolyPolygon(
            region.points.data(), region.partSizes.data(), static_cast<int>(region.partSizes.size()),
            platform::PolyFillMode::Alternate));
        int first = 0;
        for (size_t part = 0; part < region.partSizes.size(); ++part) {
            const double area = RingArea(region.points.data() + first, region.partSizes[part]);
            // The first part counts as the outline and later parts as holes: 400 with holes of 50
            // and 30 gives 320.
            region.area += part == 0 ? area : -area;
            first += region.partSizes[part];
        }
    }
    return region.index;
}

void TscreenHit::BuildOrder() {
    if (m_orderCurrent && m_order.size() == m_regions.size())
        return;
    // Smallest area first; of equal areas the one added later first. A sort keyed so gives the
    // order an insertion of each region before the first of no smaller area would give.
    m_order.resize(m_regions.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int32_t>(i);
    // The index breaks ties, so the result is fully determined although std::sort is not stable.
    std::sort(m_order.begin(), m_order.end(), [this](int32_t a, int32_t b) {
        const double areaA = m_regions[static_cast<size_t>(a)].area;
        const double areaB = m_regions[static_cast<size_t>(b)].area;
        return areaA != areaB ? areaA < areaB : a > b;
    });
    // Has to follow the sort, since the grid stores places in `m_order`.
    BuildGrid();
    m_orderCurrent = true;
}

void TscreenHit::BuildGrid() {
    m_cells.clear();
    m_large.clear();
    m_columns = m_rows = 0;
    if (m_regions.empty())
        return;
    CanvasRect extent = m_regions.front().box;
    for (const TpolyRec& region : m_regions) {
        extent.left = std::min(extent.left, region.box.left);
        extent.top = std::min(extent.top, region.box.top);
        extent.right = std::max(extent.right, region.box.right);
        extent.bottom = std::max(extent.bottom, region.box.bottom);
    }
    // At least 1, so that regions without extent still give a usable cell size.
    const double width = std::max(1.0, static_cast<double>(extent.right) - extent.left);
    const double height = std::max(1.0, static_cast<double>(extent.bottom) - extent.top);
    // About four regions a cell, at most 1024 cells a side.
    constexpr int kMostCellsASide = 1024;
    constexpr long long kMostCellsOfOne = 256;
    // For 400 regions over 1000 x 800 pixels this is the root of 800000 / 101, about 89, which
    // gives 12 columns and 9 rows.
    double cell = std::sqrt(width * height / (static_cast<double>(m_regions.size()) / 4 + 1));
    cell = std::max({cell, 4.0, width / kMostCellsASide, height / kMostCellsASide});
    m_cellSize = static_cast<int>(std::ceil(cell));
    m_gridLeft = extent.left;
    m_gridTop = extent.top;
    m_columns = static_cast<int>(std::ceil(width / m_cellSize));
    m_rows = static_cast<int>(std::ceil(height / m_cellSize));
    m_cells.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), {});
    // Going through the sorted order leaves each cell's list ascending, which the merge in
    // `HitTest` relies on.
    for (size_t position = 0; position < m_order.size(); ++position) {
        const CanvasRect& box = m_regions[static_cast<size_t>(m_order[position])].box;
        if (box.right <= box.left || box.bottom <= box.top)
            continue; // holds no pixel
        const int firstColumn = (box.left - m_gridLeft) / m_cellSize;
        // The last pixel is right - 1: with cells of 89, a box from 0 to 89 stays in column 0.
        const int lastColumn = std::min(m_columns - 1, (box.right - 1 - m_gridLeft) / m_cellSize);
        const int firstRow = (box.top - m_gridTop) / m_cellSize;
        const int lastRow = std::min(m_rows - 1, (box.bottom - 1 - m_gridTop) / m_cellSize);
        const long long cells =
            static_cast<long long>(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
        // A box over 20 x 20 cells is listed once here instead of 400 times; one over 16 x 16
        // still goes into the cells.
        if (cells > kMostCellsOfOne) {
            m_large.push_back(static_cast<int32_t>(position));
            continue;
        }
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_columns) +
                        static_cast<size_t>(column)]
                    .push_back(static_cast<int32_t>(position));
    }
}

// Position 0 is the smallest region. The position is not checked, so it must be below the number
// of regions.
const TpolyRec& TscreenHit::SortedItem(int position) {
    BuildOrder();
    return m_regions[static_cast<size_t>(m_order[static_cast<size_t>(position)])];
}

int TscreenHit::HitTest(int x, int y) {
    BuildOrder();
    // Tested before the division, which rounds towards 0 and would put a pixel just left of the
    // grid in column 0.
    if (m_columns == 0 || x < m_gridLeft || y < m_gridTop)
        return -1;
    const int column = (x - m_gridLeft) / m_cellSize, row = (y - m_gridTop) / m_cellSize;
    if (column >= m_columns || row >= m_rows)
        return -1;
    // The cell's regions and the large ones, merged in the smallest-first order.
    const std::vector<int32_t>& cell =
        m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
    size_t inCell = 0, inLarge = 0;
    while (inCell < cell.size() || inLarge < m_large.size()) {
        // Takes the lower place of the two lists: a cell with 2 and 7 and a large list with 5 are
        // tried as 2, 5, 7. A region is in only one of the lists.
        const bool fromCell =
            inLarge == m_large.size() || (inCell < cell.size() && cell[inCell] < m_large[inLarge]);
        const int32_t position = fromCell ? cell[inCell++] : m_large[inLarge++];
        const int32_t index = m_order[static_cast<size_t>(position)];
        const TpolyRec& region = m_regions[static_cast<size_t>(index)];
        // The cheap box test comes first and also keeps polygon hits within the clip.
        if (!InBox(region.box, x, y))
            continue;
        // The first match is the smallest region, so the search can stop.
        if (!region.region || region.region->Contains(x, y))
            return index;
    }
    return -1;
}
