// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TrubberData.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "raster/ImageFacts.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Bends an image or a drawing by a grid of movable nodes. Each node holds a rest position, as
// radius and bearing from the centre, and a shift; a drag sets the shift and then the tangents
// round it, and a drag in the coarse grid is first spread over the fine nodes. WarpPoint uses the
// fine grid alone, through a cache that every change of a node must invalidate, and applies turn,
// scale and shift of the whole last. Bearings run clockwise from the y axis, tangents
// anticlockwise from the x axis. The grid must be built or read before points can be warped.
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
// The handles of an edge curve sit a third of the way along it: a straight edge between nodes
// at rest is then followed at an even pace, so that a cell with a moved corner meets its
// untouched neighbours without a seam.
constexpr double kHandleDivisor = 3.0;
constexpr double kFar = 9.9e32;
// A count this large is no grid anyone drags by hand; a file naming more is not a grid file.
constexpr int64_t kMostNodes = 4'000'000;

struct Point {
    double x, y;
};

// The four weights add up to 1 for every t, so the curve starts at p0, ends at p3 and moves along
// when all points are shifted alike. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
inline Point Bezier(double t, Point p0, Point p1, Point p2, Point p3) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The point at t of the edge curve from p0 (leaving along a0) to p3 (arriving along a3).
inline Point EdgeCurve(Point p0, double a0, Point p3, double a3, double t) {
    // From (0, 0) to (9, 0) with both angles 0 the handles lie at 3 and 6, and t = 0.5 gives 1.125
    // + 2.25 + 1.125 = 4.5, the middle. With both ends in one place the length is 0 and the curve
    // is that point.
    const double length = std::hypot(p3.x - p0.x, p3.y - p0.y) / kHandleDivisor;
    const Point c1{p0.x + length * std::cos(a0), p0.y + length * std::sin(a0)};
    const Point c2{p3.x - length * std::cos(a3), p3.y - length * std::sin(a3)};
    return Bezier(t, p0, c1, c2, p3);
}

// The angle brought into [-pi, pi]. One remainder, not repeated steps of 2 pi: an angle read from
// a damaged file may be so large that a step no longer changes it.
inline double WrappedDifference(double d) {
    // A difference of 350 degrees comes out as -10, so a blend between two angles takes the short
    // way round.
    return std::remainder(d, 2 * kPi);
}

// Wait cursor while a slow step runs, when there is a screen application.
struct WaitCursor {
    WaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor twice for one override.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The arguments of atan2 are dx before dy, which makes the angle a bearing: a node 10 to the east
// of the centre gets radius 10 and bearing pi/2.
void SetRest(rubberNode& node, double x, double y, double centreX, double centreY) {
    const double dx = x - centreX, dy = y - centreY;
    node.restRadius = std::hypot(dx, dy);
    node.restBearing = std::atan2(dx, dy);
}

// At rest a row runs along x, angle 0, and a column along y, angle pi/2. With these tangents and
// no shift an edge is a straight line.
void ResetNode(rubberNode& node, bool clearAffected) {
    node.rowTangent = 0;
    node.columnTangent = kHalfPi;
    node.shiftDistance = 0;
    node.shiftBearing = 0;
    if (clearAffected)
        node.affected = 0;
}

} // namespace

TrubberData::TrubberData() = default;
TrubberData::~TrubberData() = default;

void TrubberData::SetRevolve(double degrees) {
    revolveDegrees = degrees;
    // Both fields must change together: the radians are what the warp uses.
    revolve = degrees * kPi / 180;
}

void TrubberData::SetView(double metresPerPixel, double x, double y) {
    viewMetresPerPixel = metresPerPixel;
    viewCentreX = x;
    viewCentreY = y;
}

// With `reset` the nodes are made anew and at rest. Without it only the rest positions are worked
// out again and shifts and tangents stay, so the fine list must already match columns and rows.
void TrubberData::BuildGrid(bool reset) {
    if (!bitmapFile.empty()) {
        // With an image the centre follows from its upper left corner; otherwise the centre
        // already set is kept.
        centreX = imageLeftX + columns * cell / 2;
        centreY = imageUpperY - rows * cell / 2;
    }
    // A row of n cells has n + 1 nodes: 10 by 8 cells need 11 * 9 = 99.
    if (reset)
        m_fine.assign(static_cast<size_t>(columns + 1) * (rows + 1), rubberNode{});
    const double x0 = OriginX(), y0 = OriginY();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            rubberNode& node = m_fine[FineIndex(c, r)];
            SetRest(node, x0 + c * cell, y0 + r * cell, centreX, centreY);
            if (reset)
                ResetNode(node, true);
        }
    if (reset) {
        coarseColumns = 2;
        coarseRows = 2;
        // The coarse grid of 2 by 2 cells spans one fine cell more than the fine grid, half a cell
        // on each side, so that the outer fine nodes lie inside it and not on its edge. Ten
        // columns of 100 give two coarse cells of 550.
        coarseCellWidth = (columns + 1) * cell / 2;
        coarseCellHeight = (rows + 1) * cell / 2;
        coarseOriginX = centreX - coarseCellWidth;
        coarseOriginY = centreY - coarseCellHeight;
        m_coarse.assign(static_cast<size_t>(coarseColumns + 1) * (coarseRows + 1), rubberNode{});
    }
    for (int r = 0; r <= coarseRows; ++r)
        for (int c = 0; c <= coarseColumns; ++c) {
            const size_t index = CoarseIndex(c, r);
            if (index >= m_coarse.size())
                continue;
            rubberNode& node = m_coarse[index];
            // Coarse positions are counted in fine cells from the fine grid's origin: with ten
            // columns of 100 the three node columns come to -0.5, 5 and 10.5.
            const double fc = c * coarseCellWidth / cell - 0.5, fr = r * coarseCellHeight / cell - 0.5;
            SetRest(node, x0 + fc * cell, y0 + fr * cell, centreX, centreY);
            if (reset)
                ResetNode(node, false);
        }
    gridBuilt = true;
    m_cacheValid = false;
}

// Without `applied` this is the position in the untouched grid; with it the grid's turn, scale and
// shift are added, in the order WarpPoint uses, so that drawn nodes and warped points agree. A
// positive turn is clockwise: a node east of the centre turned by pi/2 lands south of it.
void TrubberData::BasePosition(const rubberNode& node, bool applied, double& x, double& y) const {
    const double a = node.restBearing + (applied ? revolve : 0);
    const double s = applied ? magnify : 1;
    x = centreX + node.restRadius * s * std::sin(a);
    y = centreY + node.restRadius * s * std::cos(a);
    if (applied) {
        x += shiftX;
        y += shiftY;
    }
}

// The node's own shift turns and scales with the grid when `applied` is set, so a moved node keeps
// its place relative to its neighbours.
void TrubberData::ShiftedPosition(const rubberNode& node, bool applied, double& x, double& y) const {
    BasePosition(node, applied, x, y);
    if (node.shiftDistance != 0) {
        const double s = applied ? magnify : 1;
        const double a = node.shiftBearing + (applied ? revolve : 0);
        x += node.shiftDistance * s * std::sin(a);
        y += node.shiftDistance * s * std::cos(a);
    }
}

void TrubberData::SetTarget(rubberNode& node, double x, double y) {
    double bx = 0, by = 0;
    BasePosition(node, true, bx, by);
    // A drop less than one view pixel from the base position on both axes counts as putting the
    // node back, and its shift becomes exactly 0.
    if (std::fabs(bx - x) < viewMetresPerPixel && std::fabs(by - y) < viewMetresPerPixel) {
        node.shiftDistance = 0;
        node.shiftBearing = 0;
        node.affected = 0;
    } else {
        node.shiftDistance = static_cast<float>(std::hypot(x - bx, y - by));
        // The turn is taken off because ShiftedPosition adds it again; the bearing is thus kept
        // relative to the unturned grid.
        node.shiftBearing = static_cast<float>(std::atan2(x - bx, y - by) - revolve);
        node.affected = 1;
    }
    m_cacheValid = false;
}

// The tangents follow the line between the two neighbours on either side, not the node itself. At
// the border the clamped index gives the node in place of the missing neighbour, so the line runs
// from the node to its one neighbour. Positions are taken without turn and scale, as the warp
// bends first and turns afterwards.
void TrubberData::SetTangents(bool coarse, int column, int row) {
    std::vector<rubberNode>& nodes = coarse ? m_coarse : m_fine;
    const int lastColumn = coarse ? coarseColumns : columns;
    const int lastRow = coarse ? coarseRows : rows;
    const auto at = [&](int c, int r) -> const rubberNode& {
        c = std::clamp(c, 0, lastColumn);
        r = std::clamp(r, 0, lastRow);
        return nodes[c + r * (lastColumn + 1)];
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ShiftedPosition(at(column - 1, row), false, x1, y1);
    ShiftedPosition(at(column + 1, row), false, x2, y2);
    rubberNode& node = nodes[column + row * (lastColumn + 1)];
    // Neighbours at (0, 0) and (200, 20) give atan2(20, 200), about 0.1 radians.
    node.rowTangent = std::atan2(y2 - y1, x2 - x1);
    ShiftedPosition(at(column, row - 1), false, x1, y1);
    ShiftedPosition(at(column, row + 1), false, x2, y2);
    node.columnTangent = std::atan2(y2 - y1, x2 - x1);
    // A node that was not moved itself still needs the mark when its tangents change, or WarpPoint
    // would skip the cells round it.
    node.affected = 1;
    m_cacheValid = false;
}

std::vector<TrubberData::CachedNode> TrubberData::CacheOf(const std::vector<rubberNode>& nodes) const {
    std::vector<CachedNode> cache(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The cache holds positions without turn, scale and shift, since WarpPoint adds these
        // after the bend; a change of them alone leaves the cache valid.
        ShiftedPosition(nodes[i], false, cache[i].x, cache[i].y);
        cache[i].rowTangent = nodes[i].rowTangent;
        cache[i].columnTangent = nodes[i].columnTangent;
        cache[i].affected = nodes[i].affected != 0;
    }
    return cache;
}

// WarpPoint calls this for each point, so the sines and cosines of all nodes are worked out only
// once after a change. The size test also catches a list whose length was changed from outside.
void TrubberData::RefreshCache() const {
    if (m_cacheValid && m_fineCache.size() == m_fine.size())
        return;
    m_fineCache = CacheOf(m_fine);
    m_cacheValid = true;
}

// The point is found in two steps: at `fx` along the bottom and top edge curves of the cell, then
// at `fy` along a curve between those two points, whose end angles are blended from the column
// tangents of the corners. `stride` is the number of nodes in a row, from which the number of rows
// follows.
void TrubberData::WarpInCell(const std::vector<CachedNode>& nodes, int stride, int column, int row, double fx,
                             double fy, double& x, double& y) const {
    const int lastColumn = stride - 1;
    const int lastRow = static_cast<int>(nodes.size()) / stride - 1;
    // Past the last node both indexes name the same one, and the edge between them shrinks to that
    // point instead of reading beyond the list.
    const int c0 = std::clamp(column, 0, lastColumn), c1 = std::clamp(column + 1, 0, lastColumn);
    const int r0 = std::clamp(row, 0, lastRow), r1 = std::clamp(row + 1, 0, lastRow);
    // The corners go round the cell: a lower left, b lower right, c upper right, d upper left.
    const CachedNode& a = nodes[c0 + r0 * stride];
    const CachedNode& b = nodes[c1 + r0 * stride];
    const CachedNode& c = nodes[c1 + r1 * stride];
    const CachedNode& d = nodes[c0 + r1 * stride];
    const Point bottom = EdgeCurve({a.x, a.y}, a.rowTangent, {b.x, b.y}, b.rowTangent, fx);
    const Point top = EdgeCurve({d.x, d.y}, d.rowTangent, {c.x, c.y}, c.rowTangent, fx);
    // Between 170 and -170 degrees the wrapped difference is 20, so halfway gives 180; a plain
    // mean would give 0 and turn the curve round.
    const double a0 = a.columnTangent + WrappedDifference(b.columnTangent - a.columnTangent) * fx;
    const double a1 = d.columnTangent + WrappedDifference(c.columnTangent - d.columnTangent) * fx;
    const Point result = EdgeCurve(bottom, a0, top, a1, fy);
    x = result.x;
    y = result.y;
}

// Takes a point of the untouched grid to its place in the bent one. Outside the grid, beyond a
// margin of one percent of its width, the answer is false and the point stays as it was.
bool TrubberData::WarpPoint(double& x, double& y) const {
    if (m_fine.empty() || cell <= 0)
        return false;
    const double x0 = OriginX(), y0 = OriginY();
    const double width = columns * cell;
    const double margin = width / 100;
    // The test is written as a negated whole so that a coordinate that is not a number also ends
    // here, before it is cast to int.
    if (!(x > x0 - margin && x < x0 + width + margin && y > y0 - margin && y < y0 + rows * cell + margin))
        return false;
    RefreshCache();
    // For cells of 100 a point 250 from the origin lies in cell 2 with a fraction of 0.5. The cast
    // cuts towards 0, so a point in the margin just before the origin falls in cell 0 with a small
    // negative fraction.
    const int c = static_cast<int>((x - x0) / cell);
    const int r = static_cast<int>((y - y0) / cell);
    const int stride = columns + 1;
    const int c0 = std::clamp(c, 0, columns), c1 = std::clamp(c + 1, 0, columns);
    const int r0 = std::clamp(r, 0, rows), r1 = std::clamp(r + 1, 0, rows);
    const std::vector<CachedNode>& nodes = m_fineCache;
    // A cell with no affected corner maps onto itself, so the curves can be left out.
    if (nodes[c0 + r0 * stride].affected || nodes[c1 + r0 * stride].affected ||
        nodes[c1 + r1 * stride].affected || nodes[c0 + r1 * stride].affected) {
        const double fx = (x - (x0 + c * cell)) / cell;
        const double fy = (y - (y0 + r * cell)) / cell;
        WarpInCell(nodes, stride, c, r, fx, fy, x, y);
    }
    // The turn and scale are about the centre and must come before the shift, which itself is
    // neither turned nor scaled.
    if (revolve != 0 || magnify != 1) {
        const double dx = x - centreX, dy = y - centreY;
        const double d = std::hypot(dx, dy) * magnify;
        const double a = std::atan2(dx, dy) + revolve;
        x = centreX + d * std::sin(a);
        y = centreY + d * std::cos(a);
    }
    x += shiftX;
    y += shiftY;
    return true;
}

// Gives every fine node the shift that the coarse grid has at its rest position. Shifts the fine
// nodes had of their own are overwritten.
void TrubberData::PropagateCoarse() {
    const bool anyAffected = std::any_of(m_coarse.begin(), m_coarse.end(),
                                         [](const rubberNode& node) { return node.affected != 0; });
    // With the coarse grid at rest all fine shifts return to 0. The nodes are still marked, as
    // their tangents may not be at rest.
    if (!anyAffected) {
        for (rubberNode& node : m_fine) {
            node.shiftDistance = 0;
            node.shiftBearing = 0;
            node.affected = 1;
        }
        m_cacheValid = false;
        return;
    }
    const std::vector<CachedNode> coarse = CacheOf(m_coarse);
    // The cell windows are moved down and left by this much, so that a node on the border of two
    // coarse cells falls clearly in the upper or right one. With ten columns of 100 the inner
    // border lies at 500, right on fine column 5; the windows then meet at 499.
    const double nudge = cell / 100;
    for (rubberNode& node : m_fine) {
        double px = 0, py = 0;
        BasePosition(node, false, px, py);
        // A node that lies in no coarse cell keeps its rest position here and so gets a shift of
        // 0.
        double wx = px, wy = py;
        bool found = false;
        for (int r = 0; r < coarseRows && !found; ++r)
            for (int c = 0; c < coarseColumns && !found; ++c) {
                const double left = coarseOriginX + c * coarseCellWidth - nudge;
                const double bottom = coarseOriginY + r * coarseCellHeight - nudge;
                if (px > left && px < left + coarseCellWidth && py > bottom &&
                    py < bottom + coarseCellHeight) {
                    const double fx = (px - (coarseOriginX + c * coarseCellWidth)) / coarseCellWidth;
                    const double fy = (py - (coarseOriginY + r * coarseCellHeight)) / coarseCellHeight;
                    WarpInCell(coarse, coarseColumns + 1, c, r, fx, fy, wx, wy);
                    found = true;
                }
            }
        node.shiftDistance = static_cast<float>(std::hypot(wx - px, wy - py));
        node.shiftBearing = static_cast<float>(std::atan2(wx - px, wy - py));
        node.affected = 1;
    }
    m_cacheValid = false;
}

// Moves what HitTest selected to the given position: -2 is the handle and moves the whole grid, a
// negative number otherwise does nothing, and the rest is an index into the coarse or the fine
// list.
void TrubberData::DragTo(double x, double y) {
    if (selected == -2) {
        // The step is measured from the handle's place, which Draw sets. A second call without a
        // Draw between them would add the first step again.
        shiftX += x - handleX;
        shiftY += y - handleY;
        return;
    }
    if (selected < 0)
        return;
    if (coarseSelected) {
        if (selected >= static_cast<int>(m_coarse.size()))
            return;
        SetTarget(m_coarse[selected], x, y);
        // The nodes lie row by row: with three nodes in a row, index 7 is column 1 of row 2.
        const int c = selected % (coarseColumns + 1), r = selected / (coarseColumns + 1);
        SetTangents(true, c, r);
        // The tangents of the four direct neighbours were worked out from the old position of this
        // node. Nodes further away do not look at it.
        if (c > 0)
            SetTangents(true, c - 1, r);
        if (c < coarseColumns)
            SetTangents(true, c + 1, r);
        if (r > 0)
            SetTangents(true, c, r - 1);
        if (r < coarseRows)
            SetTangents(true, c, r + 1);
        // The coarse tangents must be finished before this step, which bends by them, and the fine
        // tangents come after it, as they are read off the new fine positions.
        PropagateCoarse();
        coarseSelected = false;
        WaitCursor wait;
        for (int row = 0; row <= rows; ++row)
            for (int column = 0; column <= columns; ++column)
                SetTangents(false, column, row);
        return;
    }
    if (selected >= static_cast<int>(m_fine.size()))
        return;
    SetTarget(m_fine[selected], x, y);
    const int c = selected % (columns + 1), r = selected / (columns + 1);
    // A fine drag reaches no further than this node and its four neighbours; the coarse grid is
    // not changed by it.
    SetTangents(false, c, r);
    if (c > 0)
        SetTangents(false, c - 1, r);
    if (c < columns)
        SetTangents(false, c + 1, r);
    if (r > 0)
        SetTangents(false, c, r - 1);
    if (r < rows)
        SetTangents(false, c, r + 1);
}

// Leaves in `selected` the index of the node hit, -2 for the handle or -1 for nothing. During a
// drag it answers false and keeps the selection, so the node in hand cannot change.
bool TrubberData::HitTest(double x, double y) {
    if (dragging)
        return false;
    // The tolerance is 3 pixels of the view on each axis, whatever the zoom.
    const double tolerance = viewMetresPerPixel * 3;
    selected = -1;
    const auto pass = [&](const std::vector<rubberNode>& nodes, bool coarse) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            double nx = 0, ny = 0;
            ShiftedPosition(nodes[i], true, nx, ny);
            // The first node within reach is taken, not the nearest one.
            if (std::fabs(nx - x) < tolerance && std::fabs(ny - y) < tolerance) {
                selected = static_cast<int>(i);
                coarseSelected = coarse;
                return true;
            }
        }
        return false;
    };
    // Where a fine and a coarse node lie together, this flag decides which one is taken.
    if (fineGridFirst) {
        if (!pass(m_fine, false))
            pass(m_coarse, true);
    } else if (!pass(m_coarse, true)) {
        pass(m_fine, false);
    }
    // The handle comes last, so a node within reach takes precedence over it.
    if (selected == -1 && std::fabs(handleX - x) < tolerance && std::fabs(handleY - y) < tolerance)
        selected = -2;
    return selected != -1;
}

// Takes the edges of the image for BuildGrid and loads its pixels for the live picture. An empty
// name drops the picture and counts as success; when the pixels cannot be loaded the answer is
// false, but the name and edges stay set.
bool TrubberData::SetBitmap(const std::string& file) {
    bitmapFile = file;
    if (file.empty()) {
        m_liveBitmap.reset();
        return true;
    }
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    imageMetresPerPixel = ImageExtent(file, xmin, ymin, xmax, ymax);
    imageLeftX = xmin;
    imageUpperY = ymax;
    auto image = std::make_unique<QImage>(QString::fromStdString(file));
    if (image->isNull() || image->width() <= 0 || image->height() <= 0) {
        m_liveBitmap.reset();
        return false;
    }
    *image = image->convertToFormat(QImage::Format_RGB32);
    const double w = image->width(), h = image->height();
    // The picture is fitted into the grid by its tighter side: 1000 by 500 pixels on 10 by 8 cells
    // of 100 have a ratio of 2 against 1.25, so the width decides and a pixel measures 1. The cast
    // keeps columns / rows from being an integer division.
    livePixelSize = (w / h >= static_cast<double>(columns) / rows) ? columns * cell / w : rows * cell / h;
    m_liveBitmap = std::move(image);
    return true;
}

// Takes a position in the untouched grid. White is the answer without a picture and for all places
// beyond its edges.
uint32_t TrubberData::BitmapColourAt(double x, double y) const {
    if (!m_liveBitmap || livePixelSize <= 0)
        return 0xFFFFFF;
    const double top = OriginY() + rows * cell;
    const double column = std::round((x - OriginX()) / livePixelSize);
    const double row = std::round((top - y) / livePixelSize);
    // The range is tested while the values are still doubles, because casting one too large for an
    // int is undefined; a value that is not a number fails the test too.
    if (!(column >= 0 && row >= 0 && column < m_liveBitmap->width() && row < m_liveBitmap->height()))
        return 0xFFFFFF;
    // The mask drops the top byte, which RGB32 keeps at 0xFF.
    return m_liveBitmap->pixel(static_cast<int>(column), static_cast<int>(row)) & 0xFFFFFF;
}

void TrubberData::PixelToWorld(double column, double row, double& x, double& y) const {
    x = OriginX() + column * livePixelSize;
    // Image rows count downwards from the top of the grid, while y grows upwards.
    y = OriginY() + rows * cell - row * livePixelSize;
}

// The extent is that of the warped border nodes. The start values lie beyond any real coordinate,
// so the first node replaces all four.
void TrubberData::WarpedExtent(double& xmin, double& ymin, double& xmax, double& ymax) const {
    xmin = ymin = kFar;
    xmax = ymax = -kFar;
    const double x0 = OriginX(), y0 = OriginY();
    const auto widen = [&](int c, int r) {
        double x = x0 + c * cell, y = y0 + r * cell;
        WarpPoint(x, y);
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    };
    for (int c = 0; c <= columns; ++c) {
        widen(c, 0);
        widen(c, rows);
    }
    // The rows start at 1 and stop before the last, as the corners were done above: a grid of 4 by
    // 3 cells warps 10 + 4 = 14 nodes.
    for (int r = 1; r < rows; ++r) {
        widen(0, r);
        widen(columns, r);
    }
}

// Copies the drawing object by object with every vertex warped. Vertices outside the grid keep
// their place.
bool TrubberData::WarpDrawing(const std::string& source, const std::string& target) const {
    WaitCursor wait;
    draFileRecPtr in;
    if (!OpenDrawingFile(in, source))
        return false;
    // Over the source itself the objects go to "temprub.dra" of the temporary folder first,
    // which then replaces the source whole: a failed write leaves the drawing as it was.
    std::error_code unknown;
    // Comparing the names is not enough, since two paths can lead to the same file. When the
    // target does not exist yet, `equivalent` reports that in the error code and answers false.
    const bool inPlace = source == target || std::filesystem::equivalent(source, target, unknown);
    const std::string written = inPlace ? TempFolder() + "temprub.dra" : target;
    draFileRecPtr out;
    if (!CreateDrawingFile(out, written)) {
        CloseDrawingFile(in);
        return false;
    }
    gobRecPtr object = NewObjectRecord();
    bool whole = true;
    while (ReadDrawingObject(in.get(), object.get())) {
        for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get()) {
            double x = vertex->x.ToDouble(), y = vertex->y.ToDouble();
            if (WarpPoint(x, y)) {
                vertex->x = Real48(x);
                vertex->y = Real48(y);
            }
        }
        // The extents must be worked out again after the vertices have moved and before the object
        // is written.
        RecalcObjectExtents(object.get());
        // The write stands before the &&, so it is still made for the remaining objects after one
        // has failed, and `whole` remembers the failure. The closing below is arranged the same
        // way, as it must happen in any case.
        whole = WriteDrawingObject(out.get(), object.get()) && whole;
    }
    CloseDrawingFile(in);
    whole = CloseDrawingFile(out) && whole;
    if (!inPlace)
        return whole;
    // Nothing is read back after a failed write, so `replaced` is false and the source is not
    // touched. The temporary file is removed either way.
    const std::optional<std::string> bytes = whole ? platform::ReadWholeFile(written) : std::nullopt;
    const bool replaced = bytes && platform::ReplaceFileContent(source, *bytes);
    platform::RemoveFileAsWritten(written);
    return replaced;
}

// Needs the view size that Draw sets. For a view 800 wide at 2 metres per pixel round x = 1000 the
// left edge is at 200, and x = 1000 comes to column 400. Rows count downwards from the upper edge.
void TrubberData::WorldToView(double x, double y, int& column, int& row) const {
    column = static_cast<int>(
        std::lround((x - (viewCentreX - viewWidth * viewMetresPerPixel / 2)) / viewMetresPerPixel));
    row = static_cast<int>(
        std::lround((viewCentreY + viewHeight * viewMetresPerPixel / 2 - y) / viewMetresPerPixel));
}

void TrubberData::DrawLiveBitmap(platform::DeviceContext& canvas) {
    // Each sample is drawn as a square reaching `half` pixels to each side, with steps of 2 *
    // (half - 1) pixels between samples. For 4 that is 8 pixels against steps of 6, so neighbours
    // overlap and a moderate stretch leaves no gaps.
    const int half = liveResolution == 0 ? 4 : liveResolution == 1 ? 3 : 2;
    double step = viewMetresPerPixel * 2 * (half - 1);
    const long samples = std::lround(cell / step);
    if (samples <= 0) {
        // A cell narrower than one sample step has no sample inside it.
        skippedCells = columns * rows;
        return;
    }
    // The step is adjusted so that a whole number fits the cell: 100 metres at 1 metre per pixel
    // with steps of 6 give 17 samples, 5.88 apart.
    step = cell / samples;
    const double x0 = OriginX(), y0 = OriginY();
    const auto inside = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < viewWidth && row < viewHeight;
    };
    const auto cornerInView = [&](int c, int r) {
        double x = x0 + c * cell, y = y0 + r * cell;
        WarpPoint(x, y);
        int column = 0, row = 0;
        WorldToView(x, y, column, row);
        return inside(column, row);
    };
    canvas.SelectPen({platform::PenStyle::Null, 1, 0});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A cell is drawn only when at least one of its four warped corners is in the view.
            if (!cornerInView(c, r) && !cornerInView(c + 1, r) && !cornerInView(c + 1, r + 1) &&
                !cornerInView(c, r + 1))
                continue;
            for (long i = 1; i <= samples; ++i)
                for (long j = 1; j <= samples; ++j) {
                    // Samples sit in the middle of their steps, so none lies on a cell border and
                    // is drawn by two cells.
                    const double sx = x0 + c * cell + (i - 0.5) * step;
                    const double sy = y0 + r * cell + (j - 0.5) * step;
                    double wx = sx, wy = sy;
                    WarpPoint(wx, wy);
                    int column = 0, row = 0;
                    WorldToView(wx, wy, column, row);
                    if (!inside(column, row))
                        continue;
                    // The colour is read at the position before the warp and drawn at the position
                    // after it.
                    const uint32_t colour = BitmapColourAt(sx, sy);
                    int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
                    if (paleColours) {
                        // Each part goes 70 percent of the way to white: 100 becomes 100 + 108 =
                        // 208.
                        red += (255 - red) * 7 / 10;
                        green += (255 - green) * 7 / 10;
                        blue += (255 - blue) * 7 / 10;
                    }
                    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(red, green, blue)});
                    canvas.Rectangle(column - half, row - half, column + half + 1, row + half + 1);
                    ++drawnSamples;
                }
        }
}

// Draws one edge of a grid as the curve the warp itself follows. An edge with both ends outside
// the view is left out.
void TrubberData::DrawEdge(platform::DeviceContext& canvas, const rubberNode& a, const rubberNode& b,
                           bool rowSegment) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    ShiftedPosition(a, true, ax, ay);
    ShiftedPosition(b, true, bx, by);
    int ac = 0, ar = 0, bc = 0, br = 0;
    WorldToView(ax, ay, ac, ar);
    WorldToView(bx, by, bc, br);
    const auto inside = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < viewWidth && row < viewHeight;
    };
    if (!inside(ac, ar) && !inside(bc, br))
        return;
    // The ends are already turned but the tangents are not. The turn is subtracted because it runs
    // clockwise while tangent angles run anticlockwise.
    const double a0 = (rowSegment ? a.rowTangent : a.columnTangent) - revolve;
    const double a3 = (rowSegment ? b.rowTangent : b.columnTangent) - revolve;
    // One piece for about 3 pixels: an edge of 100 pixels gets 33 pieces and 34 points. The
    // minimum of 1 also keeps the division below from being by 0 when both ends meet.
    const long pieces = std::max(1L, std::lround(std::hypot(bx - ax, by - ay) / (3 * viewMetresPerPixel)));
    std::vector<platform::CanvasPoint> points;
    points.reserve(pieces + 1);
    for (long i = 0; i <= pieces; ++i) {
        const Point p = EdgeCurve({ax, ay}, a0, {bx, by}, a3, static_cast<double>(i) / pieces);
        int column = 0, row = 0;
        WorldToView(p.x, p.y, column, row);
        points.push_back({column, row});
    }
    canvas.Polyline(points.data(), static_cast<int>(points.size()));
}

// The view size must be stored before anything is drawn, as WorldToView reads it. The picture
// comes first, the fine grid in green over it and the coarse grid in blue on top. A liveResolution
// of -1 leaves the picture out.
void TrubberData::Draw(platform::DeviceContext& canvas, int width, int height) {
    WaitCursor wait;
    viewWidth = width;
    viewHeight = height;
    drawnSamples = 0;
    skippedCells = 0;
    if (m_liveBitmap && liveResolution != -1)
        DrawLiveBitmap(canvas);
    const auto drawGrid = [&](const std::vector<rubberNode>& nodes, int lastColumn, int lastRow) {
        const auto at = [&](int c, int r) -> const rubberNode& { return nodes[c + r * (lastColumn + 1)]; };
        // A list shorter than its grid, as before the first BuildGrid, is not drawn.
        if (nodes.size() < static_cast<size_t>(lastColumn + 1) * (lastRow + 1))
            return;
        for (int c = 0; c <= lastColumn; ++c)
            for (int r = 0; r < lastRow; ++r)
                DrawEdge(canvas, at(c, r), at(c, r + 1), false);
        for (int r = 0; r <= lastRow; ++r)
            for (int c = 0; c < lastColumn; ++c)
                DrawEdge(canvas, at(c, r), at(c + 1, r), true);
    };
    canvas.SelectPen({platform::PenStyle::Solid, 1, platform::RgbColour(0, 255, 0)});
    drawGrid(m_fine, columns, rows);
    canvas.SelectPen({platform::PenStyle::Solid, 1, platform::RgbColour(0, 0, 255)});
    drawGrid(m_coarse, coarseColumns, coarseRows);
    // The handle belongs to the lower right node of the coarse grid, 10 pixels to the right and
    // below, and so follows that node when it is moved.
    const size_t handleNode = static_cast<size_t>(CoarseIndex(coarseColumns, 0));
    if (handleNode < m_coarse.size()) {
        double x = 0, y = 0;
        ShiftedPosition(m_coarse[handleNode], true, x, y);
        int column = 0, row = 0;
        WorldToView(x, y, column, row);
        column += 10;
        row += 10;
        const platform::CanvasPoint diamond[4] = {
            {column, row - 4}, {column + 4, row}, {column, row + 4}, {column - 4, row}};
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(0, 0, 255)});
        canvas.Polygon(diamond, 4);
        // The drawn pixel is turned back into a world position, the reverse of WorldToView, so
        // that HitTest and DragTo measure from where the diamond is seen.
        handleX = viewCentreX - width * viewMetresPerPixel / 2 + column * viewMetresPerPixel;
        handleY = viewCentreY + height * viewMetresPerPixel / 2 - row * viewMetresPerPixel;
    }
}

// ---- the rubber-sheet file

namespace {

// A node takes 8 + 8 + 4 + 4 + 1 + 8 + 8 = 41 bytes without padding. The fields are written one by
// one, since the tangents start at the odd offsets 25 and 33, where a struct in memory would
// normally have gaps.
void PutNode(std::string& out, const rubberNode& node) {
    uint8_t bytes[kRubberNodeBytes];
    platform::WriteF64LE(bytes, node.restRadius);
    platform::WriteF64LE(bytes + 8, node.restBearing);
    platform::WriteF32LE(bytes + 16, node.shiftDistance);
    platform::WriteF32LE(bytes + 20, node.shiftBearing);
    bytes[24] = node.affected;
    platform::WriteF64LE(bytes + 25, node.rowTangent);
    platform::WriteF64LE(bytes + 33, node.columnTangent);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The offsets must stay the same as in PutNode.
rubberNode GetNode(const uint8_t* bytes) {
    rubberNode node;
    node.restRadius = platform::ReadF64LE(bytes);
    node.restBearing = platform::ReadF64LE(bytes + 8);
    node.shiftDistance = platform::ReadF32LE(bytes + 16);
    node.shiftBearing = platform::ReadF32LE(bytes + 20);
    node.affected = bytes[24];
    node.rowTangent = platform::ReadF64LE(bytes + 25);
    node.columnTangent = platform::ReadF64LE(bytes + 33);
    return node;
}

void PutF64(std::string& out, double value) {
    uint8_t bytes[8];
    platform::WriteF64LE(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 8);
}

void PutI32(std::string& out, int32_t value) {
    uint8_t bytes[4];
    platform::WriteI32LE(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

} // namespace

// Writes a header of 64 bytes, the fine nodes, a coarse header of 24 bytes and the coarse nodes.
// No node count is stored; it follows from columns and rows, so both lists must be complete for
// the file to be read again. A 10 by 8 grid with 2 by 2 coarse cells makes 64 + 99 * 41 + 24 + 9 *
// 41 = 4516 bytes.
std::string RubberFileBytes(const TrubberData& model) {
    std::string out;
    PutF64(out, model.centreX);
    PutF64(out, model.centreY);
    PutI32(out, model.columns);
    PutI32(out, model.rows);
    PutF64(out, model.cell);
    PutF64(out, model.revolve);
    PutF64(out, model.magnify);
    PutF64(out, model.shiftX);
    PutF64(out, model.shiftY);
    for (const rubberNode& node : model.FineNodes())
        PutNode(out, node);
    PutI32(out, model.coarseColumns);
    PutI32(out, model.coarseRows);
    PutF64(out, model.coarseCellWidth);
    PutF64(out, model.coarseCellHeight);
    for (const rubberNode& node : model.CoarseNodes())
        PutNode(out, node);
    return out;
}

// All checks come before the first assignment, so a refused file leaves the model as it was, with
// the reason in `fault`.
bool ParseRubberFile(TrubberData& model, const std::string& bytes, std::string& fault) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    const auto nodesOf = [](int64_t columns, int64_t rows) -> int64_t {
        // Each side is limited before the two are multiplied, which keeps the product well within
        // 64 bits.
        if (columns < 1 || rows < 1 || columns > kMostNodes || rows > kMostNodes)
            return -1;
        const int64_t count = (columns + 1) * (rows + 1);
        return count > kMostNodes ? -1 : count;
    };
    if (length < kRubberHeaderBytes) {
        fault = "the file is shorter than its 64-byte header";
        return false;
    }
    const int32_t columns = platform::ReadI32LE(data + 16);
    const int32_t rows = platform::ReadI32LE(data + 20);
    const int64_t fineCount = nodesOf(columns, rows);
    if (fineCount < 0) {
        fault = "the grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
                " cells is not one of a grid file";
        return false;
    }
    const int64_t coarseAt = kRubberHeaderBytes + kRubberNodeBytes * fineCount;
    // The coarse header is read next, so the file must reach to its end. The nodes after it are
    // covered by the test of the full length.
    if (length < coarseAt + kRubberCoarseHeaderBytes) {
        fault = "the file ends before its " + std::to_string(fineCount) + " grid nodes";
        return false;
    }
    const int32_t coarseColumns = platform::ReadI32LE(data + coarseAt);
    const int32_t coarseRows = platform::ReadI32LE(data + coarseAt + 4);
    const int64_t coarseCount = nodesOf(coarseColumns, coarseRows);
    if (coarseCount < 0) {
        fault = "the coarse grid of " + std::to_string(coarseColumns) + " x " + std::to_string(coarseRows) +
                " cells is not one of a grid file";
        return false;
    }
    const int64_t expected = coarseAt + kRubberCoarseHeaderBytes + kRubberNodeBytes * coarseCount;
    // The length must match exactly; bytes left over are refused just as missing ones are.
    if (length != expected) {
        fault = "the file holds " + std::to_string(length) + " bytes where its grids make " +
                std::to_string(expected);
        return false;
    }
    model.centreX = platform::ReadF64LE(data);
    model.centreY = platform::ReadF64LE(data + 8);
    model.columns = columns;
    model.rows = rows;
    model.cell = platform::ReadF64LE(data + 24);
    model.revolve = platform::ReadF64LE(data + 32);
    model.magnify = platform::ReadF64LE(data + 40);
    model.shiftX = platform::ReadF64LE(data + 48);
    model.shiftY = platform::ReadF64LE(data + 56);
    std::vector<rubberNode>& fine = model.FineNodes();
    fine.resize(static_cast<size_t>(fineCount));
    for (int64_t i = 0; i < fineCount; ++i)
        fine[i] = GetNode(data + kRubberHeaderBytes + i * kRubberNodeBytes);
    model.coarseColumns = coarseColumns;
    model.coarseRows = coarseRows;
    model.coarseCellWidth = platform::ReadF64LE(data + coarseAt + 8);
    model.coarseCellHeight = platform::ReadF64LE(data + coarseAt + 16);
    std::vector<rubberNode>& coarse = model.CoarseNodes();
    coarse.resize(static_cast<size_t>(coarseCount));
    for (int64_t i = 0; i < coarseCount; ++i)
        coarse[i] = GetNode(data + coarseAt + kRubberCoarseHeaderBytes + i * kRubberNodeBytes);
    // Only the radians are in the file, so the degrees are worked out from them.
    model.revolveDegrees = model.revolve * 180 / kPi;
    // The nodes were replaced directly in the lists; with the same number as before, the size test
    // in RefreshCache would not notice it.
    model.NodesChanged();
    return true;
}

bool WriteRubberFile(const TrubberData& model, const std::string& file, std::string& error) {
    if (platform::ReplaceFileContent(file, RubberFileBytes(model)))
        return true;
    error = file + ": could not be written";
    return false;
}

// On failure `error` names the file and the reason, and the model is unchanged, as ParseRubberFile
// checks everything before it assigns.
bool ReadRubberFile(TrubberData& model, const std::string& file, std::string& error) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(file);
    if (!bytes) {
        error = file + ": could not be read";
        return false;
    }
    std::string fault;
    if (!ParseRubberFile(model, *bytes, fault)) {
        error = file + ": " + fault + "; it is not a rubber-sheet file";
        return false;
    }
    return true;
}
