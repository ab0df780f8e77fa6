// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_contour.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Stored heights sit this far below the given ones, so a level never meets a corner exactly.
constexpr double kHeightShift = 0.00001;

// Borrowed, not owned. The destructor of the contourer it points to resets it, so it does not
// outlive that object.
TterContours* g_currentContourer = nullptr;

// The low byte is red, the next green, the third blue: 0x332211 gives red 0x11, green 0x22 and
// blue 0x33.
QColor ColourOf(platform::ColourRef colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

TterContours* CurrentContourer() {
    return g_currentContourer;
}

void SetCurrentContourer(TterContours* contourer) {
    g_currentContourer = contourer;
}

// ---- Tterbit

void Tterbit::SetSize(int32_t columns, int32_t rows, double nullValue) {
    // Negative counts become 0, which leaves an empty block that both trace methods turn away.
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    m_nullValue = nullValue;
    m_heights.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), nullValue);
    // The bounds start crossed, lowest above highest. TraceAll takes that state to mean that the
    // block has no known height.
    m_lowest = 2147483647.0;
    m_highest = -2147483647.0;
    m_lines.clear();
}

// SetSize leaves these values alone, so the two may be called in either order, but both must come
// before a trace.
void Tterbit::SetOrigin(double x, double y, double cellSize) {
    m_x = x;
    m_y = y;
    m_cellSize = cellSize;
}

// Cells outside the block are ignored without a signal. SetSize has to come first, since it
// overwrites every height with the null value.
void Tterbit::SetCell(int32_t column, int32_t row, double height) {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return;
    double& stored = m_heights[static_cast<size_t>(column) + static_cast<size_t>(row) * m_columns];
    // The null value is stored unshifted because Range recognises it by an exact comparison. It
    // also stays out of the bounds.
    if (height == m_nullValue) {
        stored = height;
        return;
    }
    // The bounds take the height as given, not the shifted one. They only widen: overwriting a
    // cell does not pull them back in, only SetSize resets them.
    m_lowest = std::min(m_lowest, height);
    m_highest = std::max(m_highest, height);
    stored = height - kHeightShift;
}

// Needs at least two columns, or the division is by zero; the trace methods check this first. With
// 4 columns there are 3 cells in a row, so triangle 9 lies in cell 4, at c = 1, r = 1, and being
// odd it is B: (1, 1), (2, 1), (2, 2).
void Tterbit::Corners(int32_t triangle, int32_t columns[3], int32_t rows[3]) const {
    const int32_t cell = triangle / 2;
    const int32_t c = cell % (m_columns - 1);
    const int32_t r = cell / (m_columns - 1);
    if (triangle % 2 == 0) { // A: (c, r), (c + 1, r + 1), (c, r + 1)
        columns[0] = c, rows[0] = r;
        columns[1] = c + 1, rows[1] = r + 1;
        columns[2] = c, rows[2] = r + 1;
    } else { // B: (c, r), (c + 1, r), (c + 1, r + 1)
        columns[0] = c, rows[0] = r;
        columns[1] = c + 1, rows[1] = r;
        columns[2] = c + 1, rows[2] = r + 1;
    }
}

// The outputs count only when the answer is true: a null at the second or third corner leaves them
// with values from the corners before it.
bool Tterbit::Range(int32_t triangle, double& lowest, double& highest) const {
    int32_t columns[3], rows[3];
    Corners(triangle, columns, rows);
    for (int k = 0; k < 3; ++k) {
        const double z =
            m_heights[static_cast<size_t>(columns[k]) + static_cast<size_t>(rows[k]) * m_columns];
        if (z == m_nullValue)
            return false;
        lowest = k == 0 ? z : std::min(lowest, z);
        highest = k == 0 ? z : std::max(highest, z);
    }
    return true;
}

// Open below and closed above, so a flat triangle is never listed. TraceAll fills its lists by the
// same condition; if the two differ, a single level and an interval trace different triangles.
bool Tterbit::Listed(int32_t triangle) const {
    double lowest = 0, highest = 0;
    return Range(triangle, lowest, highest) && lowest < m_level && m_level <= highest;
}

// Takes the edges in order and stops at the second crossing. With stored corners 8, 12, 9 and
// level 10, edge 0 gives t = 0.5 and edge 1 gives t = 2/3, so edge 2 is not looked at.
bool Tterbit::Crossings(int32_t triangle, Crossing& first, Crossing& second) const {
    int32_t columns[3], rows[3];
    Corners(triangle, columns, rows);
    int found = 0;
    for (int edge = 0; edge < 3 && found < 2; ++edge) {
        const int a = edge;
        const int b = (edge + 1) % 3;
        const double z1 =
            m_heights[static_cast<size_t>(columns[a]) + static_cast<size_t>(rows[a]) * m_columns];
        const double z2 =
            m_heights[static_cast<size_t>(columns[b]) + static_cast<size_t>(rows[b]) * m_columns];
        // An edge of equal heights has no single crossing point and would divide by zero below.
        if (z1 == z2)
            continue;
        const double t = (m_level - z1) / (z2 - z1);
        // Both ends are excluded, so a level that runs exactly through a corner gives no crossing
        // there. Written as a negation, the test also rejects a NaN.
        if (!(t > 0 && t < 1))
            continue;
        const double x1 = m_x + columns[a] * m_cellSize;
        const double y1 = m_y + rows[a] * m_cellSize;
        const double x2 = m_x + columns[b] * m_cellSize;
        const double y2 = m_y + rows[b] * m_cellSize;
        Crossing& crossing = found == 0 ? first : second;
        crossing.point = {x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
        crossing.edge = edge;
        ++found;
    }
    return found == 2;
}

// With 4 columns, triangle 3 is B of cell 1. Across its edge 1 lies A of cell 2, so the answer is
// 4 with shared edge 2.
int32_t Tterbit::Neighbour(int32_t triangle, int edge, int& sharedEdge) const {
    const int32_t cell = triangle / 2;
    int32_t c = cell % (m_columns - 1);
    int32_t r = cell / (m_columns - 1);
    const bool isB = triangle % 2 == 1;
    if (isB) {
        // B's edges 0, 1, 2 meet A's edges 1 (cell below), 2 (cell to the right), 0 (same cell).
        if (edge == 0)
            --r;
        else if (edge == 1)
            ++c;
        sharedEdge = edge == 0 ? 1 : edge == 1 ? 2 : 0;
    } else {
        // A's edges 0, 1, 2 meet B's edges 2 (same cell), 0 (cell above), 1 (cell to the left).
        if (edge == 1)
            ++r;
        else if (edge == 2)
            --c;
        sharedEdge = edge == 0 ? 2 : edge == 1 ? 0 : 1;
    }
    // The check is on c and r, not on the finished number: c = -1 in row 1 would otherwise give
    // the last cell of row 0.
    if (c < 0 || r < 0 || c >= m_columns - 1 || r >= m_rows - 1)
        return -1;
    return 2 * (c + r * (m_columns - 1)) + (isB ? 0 : 1);
}

// Does not raise onLevel, unlike TraceAll; the caller picks up the lines itself.
void Tterbit::TraceLevel(double level) {
    m_level = level;
    m_lines.clear();
    if (m_columns < 2 || m_rows < 2)
        return;
    const int32_t triangles = 2 * (m_columns - 1) * (m_rows - 1);
    std::vector<int32_t> listed;
    for (int32_t triangle = 0; triangle < triangles; ++triangle)
        if (Listed(triangle))
            listed.push_back(triangle);
    std::vector<uint8_t> state(static_cast<size_t>(triangles), 0);
    TraceListed(level, listed, state);
}

void Tterbit::TraceListed(double level, const std::vector<int32_t>& listed, std::vector<uint8_t>& state) {
    m_level = level;
    m_lines.clear();
    // 1 listed, 2 used; back to 0 at the end.
    for (const int32_t triangle : listed)
        state[static_cast<size_t>(triangle)] = 1;
    for (const int32_t start : listed) {
        if (state[static_cast<size_t>(start)] != 1)
            continue;
        // Marked before the crossings are computed, so a triangle with fewer than two is not tried
        // again.
        state[static_cast<size_t>(start)] = 2;
        Crossing first, second;
        if (!Crossings(start, first, second))
            continue;
        // The line starts with both crossings of this triangle and goes on through the second
        // only. Triangles beyond the first stay listed for later starts, so one open contour can
        // come out as several lines.
        Txyvalues line{first.point, second.point};
        int32_t triangle = start;
        int exitEdge = second.edge;
        for (;;) {
            int entryEdge = 0;
            const int32_t next = Neighbour(triangle, exitEdge, entryEdge);
            // The line ends at the block's edge, at a triangle that is not listed, or at one
            // already used. A closed contour comes back to its start, which is marked 2, so its
            // last point equals its first up to rounding. The marks also guarantee that the loop
            // ends.
            if (next < 0 || state[static_cast<size_t>(next)] != 1)
                break;
            state[static_cast<size_t>(next)] = 2;
            if (!Crossings(next, first, second))
                break;
            // The crossing on the shared edge is the line's last point; go on through the other.
            // The edges are compared rather than the points, which the two triangles compute
            // from opposite ends of the edge.
            const Crossing& onward = first.edge != entryEdge ? first : second;
            line.push_back(onward.point);
            exitEdge = onward.edge;
            triangle = next;
        }
        m_lines.push_back(std::move(line));
    }
    // Clearing only the listed triangles keeps the cost of a level tied to what it crosses, not to
    // the size of the block. TraceAll passes the same vector on to the next level and relies on
    // the zeros.
    for (const int32_t triangle : listed)
        state[static_cast<size_t>(triangle)] = 0;
}

void Tterbit::TraceAll(double interval) {
    // The negated test turns away a NaN interval as well; crossed bounds mean that no known height
    // was set.
    if (!(interval > 0) || m_lowest > m_highest || m_columns < 2 || m_rows < 2)
        return;
    // Lowest 12 with interval 5 gives floor(2.4) + 1 = 3, so the first level is 15. A lowest of
    // exactly 10 also gives 15.
    const double firstLevel = std::floor(m_lowest / interval) + 1;
    std::vector<double> levels;
    for (double k = firstLevel;; ++k) {
        // Multiplied from the index instead of adding the interval each time, so rounding errors
        // do not build up over many levels.
        const double level = k * interval;
        if (level >= m_highest)
            break;
        levels.push_back(level);
    }
    if (levels.empty())
        return;
    // Each triangle goes to the lists of the levels it spans, so a level looks only at the
    // triangles it crosses; the lists keep the scan order of the triangles.
    const int32_t triangles = 2 * (m_columns - 1) * (m_rows - 1);
    std::vector<std::vector<int32_t>> listed(levels.size());
    for (int32_t triangle = 0; triangle < triangles; ++triangle) {
        double lowest = 0, highest = 0;
        if (!Range(triangle, lowest, highest))
            continue;
        // The index window is one too wide on purpose and the test below decides. With interval 5
        // and firstLevel 3, a triangle from 13 to 21 gives from = -1 and to = 2: the loop tries
        // 15, 20 and 25, if they exist, and keeps 15 and 20.
        const auto from = static_cast<ptrdiff_t>(std::floor(lowest / interval) - firstLevel);
        const auto to = static_cast<ptrdiff_t>(std::floor(highest / interval) - firstLevel) + 1;
        for (ptrdiff_t k = std::max<ptrdiff_t>(from, 0); k <= to && k < static_cast<ptrdiff_t>(levels.size());
             ++k) {
            const double level = levels[static_cast<size_t>(k)];
            if (lowest < level && level <= highest)
                listed[static_cast<size_t>(k)].push_back(triangle);
        }
    }
    std::vector<uint8_t> state(static_cast<size_t>(triangles), 0);
    for (size_t k = 0; k < levels.size(); ++k) {
        // Only levels strictly above the lowest height (the first can fall on it by rounding).
        if (levels[k] <= m_lowest)
            continue;
        TraceListed(levels[k], listed[k], state);
        // Raised for a level without lines too. The next level replaces the lines, so a handler
        // must copy what it wants to keep.
        if (onLevel)
            onLevel(*this);
    }
}

// ---- TterContours

TterContours::TterContours(const std::string& gridFile) {
    // The header is consulted only after the open succeeded. A cell width above 0 is required
    // because PreviewPoint divides by it.
    m_open = m_grid.Open(gridFile) && m_grid.Columns() > 0 && m_grid.Rows() > 0 &&
             m_grid.Grid().Header().cellWidth > 0;
    // Built even when the grid did not open. It keeps a reference to m_grid, which is declared
    // before it and therefore destroyed after it.
    m_interpolate = std::make_unique<Tinterpolate>(m_grid);
    m_workFile = TempFolder() + "tempcontours.dra";
    StartWorkFile();
}

TterContours::~TterContours() {
    // Another contourer may have been registered since; its registration must survive this
    // destructor.
    if (g_currentContourer == this)
        g_currentContourer = nullptr;
    if (m_output)
        m_output->Close();
}

// An output that cannot be created counts as a failed write at once, so SaveAs then answers false
// even if nothing was traced.
void TterContours::StartWorkFile() {
    m_output = Tvector::CreateOutput(m_workFile);
    m_linesWritten = 0;
    m_writesOk = m_output != nullptr;
}

// 11 grid columns at 4 samples give 10 x 4 + 1 = 41 points. Sample counts below 1 are taken as 1.
int32_t TterContours::DenseColumns() const {
    return (m_grid.Columns() - 1) * std::max(samples, 1) + 1;
}

int32_t TterContours::DenseRows() const {
    return (m_grid.Rows() - 1) * std::max(samples, 1) + 1;
}

std::string TterContours::LevelText(double level) {
    return FormatReal(-4, level);
}

void TterContours::RunLevel(double level) {
    Run(true, level);
}

void TterContours::RunInterval(double interval) {
    Run(false, interval);
}

// The scale is pixels per grid column: 200 pixels for 100 columns make 2, so a point 10 cells east
// of the origin lands at 20. Image rows count downwards, hence the subtraction from the height.
QPointF TterContours::PreviewPoint(double x, double y) const {
    const double cell = m_grid.Grid().Header().cellWidth;
    const double scale = static_cast<double>(previewWidth) / m_grid.Columns();
    return {(x - m_grid.Grid().XMin()) / cell * scale,
            m_preview.height() - (y - m_grid.Grid().YMin()) / cell * scale};
}

void TterContours::Run(bool singleLevel, double value) {
    progress = 0;
    stop = false;
    // A run that cannot start leaves progress at 0.
    if (!m_open || m_grid.Columns() < 2 || m_grid.Rows() < 2)
        return;
    const int32_t perCell = std::max(samples, 1);
    if (previewWidth > 0) {
        const int previewHeight = static_cast<int>(
            std::lround(static_cast<double>(m_grid.Rows()) / m_grid.Columns() * previewWidth));
        m_preview = QImage(previewWidth, std::max(previewHeight, 1), QImage::Format_RGB888);
        m_preview.fill(Qt::white);
    }
    // The block is cut to a whole number of grid cells, so that every block starts on a grid
    // point: size 100 at 3 samples gives 99, and size 2 at 5 samples gives 5. DrawBlockPreview
    // needs this for its divisions.
    const int32_t step = std::max(blockSize / perCell * perCell, perCell);
    const int32_t denseCells[2] = {DenseColumns() - 1, DenseRows() - 1};
    // Rounded up, so a remainder gets a smaller block of its own: 250 cells in steps of 100 make 3
    // blocks, the last 50 wide.
    const int32_t columnBlocks = (denseCells[0] + step - 1) / step;
    const int32_t rowBlocks = (denseCells[1] + step - 1) / step;
    m_bit.onLevel = [this](Tterbit& bit) { WriteLevel(bit); };
    for (int32_t rowBlock = 0; rowBlock < rowBlocks; ++rowBlock)
        for (int32_t columnBlock = 0; columnBlock < columnBlocks; ++columnBlock) {
            // Stopping keeps the lines written so far and leaves progress where it was.
            if (stop)
                return;
            // With 2 column blocks and 4 row blocks, block (1, 1) gives (0.5 + 1) x 100 / 4 =
            // 37.5.
            progress = (static_cast<double>(columnBlock) / columnBlocks + rowBlock) * 100.0 / rowBlocks;
            const int32_t firstColumn = columnBlock * step;
            const int32_t firstRow = rowBlock * step;
            const int32_t width = std::min(step, denseCells[0] - firstColumn);
            const int32_t height = std::min(step, denseCells[1] - firstRow);
            FillBlock(firstColumn, firstRow, width, height);
            // The colours go in before the trace, because WriteLevel draws this block's lines on
            // top of them.
            if (previewWidth > 0)
                DrawBlockPreview(firstColumn, firstRow, width, height);
            if (singleLevel) {
                m_bit.TraceLevel(value);
                // TraceLevel raises no event, so the lines are written here; TraceAll gets to
                // WriteLevel through the onLevel hook set above.
                WriteLevel(m_bit);
            } else {
                m_bit.TraceAll(value);
            }
            if (onBlock)
                onBlock();
        }
    progress = 100;
}

void TterContours::FillBlock(int32_t firstColumn, int32_t firstRow, int32_t width, int32_t height) {
    const int32_t perCell = std::max(samples, 1);
    const double cell = m_grid.Grid().Header().cellWidth;
    const double nullValue = m_grid.NullValue();
    m_bit.SetOrigin(m_grid.Grid().XMin() + firstColumn * cell / perCell,
                    m_grid.Grid().YMin() + firstRow * cell / perCell, cell / perCell);
    // One more point than cells each way, so neighbouring blocks share their border points and
    // their lines meet there. This call must precede SetCell, as it clears the block.
    m_bit.SetSize(width + 1, height + 1, nullValue);
    for (int32_t k = 0; k <= height; ++k)
        for (int32_t i = 0; i <= width; ++i) {
            double z = 0;
            if (perCell == 1) {
                if (!m_grid.ReadCell(z, firstColumn + i, firstRow + k))
                    z = 0;
            } else if (!m_interpolate->HeightIfKnown(static_cast<double>(firstColumn + i) / perCell,
                                                     static_cast<double>(firstRow + k) / perCell, z)) {
                // An unknown height becomes null, which keeps every triangle that touches it out
                // of the trace.
                z = nullValue;
            }
            m_bit.SetCell(i, k, z);
        }
}

void TterContours::DrawBlockPreview(int32_t firstColumn, int32_t firstRow, int32_t width, int32_t height) {
    const int32_t perCell = std::max(samples, 1);
    const double scale = static_cast<double>(previewWidth) / m_grid.Columns();
    // The divisions leave no remainder, since block starts and sizes are multiples of perCell.
    // Each grid point colours one pixel, so at a scale above 1 white pixels remain between them.
    for (int32_t r = firstRow / perCell; r <= (firstRow + height) / perCell; ++r)
        for (int32_t c = firstColumn / perCell; c <= (firstColumn + width) / perCell; ++c) {
            double z = 0;
            if (!m_grid.ReadCell(z, c, r) || z == m_grid.NullValue())
                continue;
            const int px = static_cast<int>(std::lround(c * scale));
            const int py = m_preview.height() - static_cast<int>(std::lround(r * scale));
            if (px >= 0 && py >= 0 && px < m_preview.width() && py < m_preview.height())
                m_preview.setPixelColor(px, py, ColourOf(m_colour.HeightColour(z)));
        }
}

void TterContours::WriteLevel(Tterbit& bit) {
    const std::string text = LevelText(bit.Level());
    gobRecPtr line = NewObjectRecord();
    for (const Txyvalues& chain : bit.Lines()) {
        if (chain.size() < 2)
            continue;
        // One record serves all lines of the level; without this each line would carry the nodes
        // of those before it.
        ClearObjectNodes(line.get());
        line->kind = ObjectLine;
        SetObjectString(line->id, text);
        SetObjectString(line->name, text);
        for (const TxyRec& point : chain)
            AddObjectNodeFlagged(line.get(), 0, Real48(point.x), Real48(point.y));
        if (m_output && m_output->WriteObject(line.get()))
            ++m_linesWritten;
        else
            m_writesOk = false;
    }
    if (previewWidth > 0 && !m_preview.isNull() && !bit.Lines().empty()) {
        QPainter painter(&m_preview);
        painter.setPen(Qt::black);
        for (const Txyvalues& chain : bit.Lines()) {
            QPainterPath path(PreviewPoint(chain.front().x, chain.front().y));
            for (size_t k = 1; k < chain.size(); ++k)
                path.lineTo(PreviewPoint(chain[k].x, chain[k].y));
            painter.drawPath(path);
        }
    }
    // Comes after the painter's scope has closed, so a handler finds the preview with this level
    // already drawn.
    if (onLevel)
        onLevel(bit);
}

bool TterContours::SaveAs(const std::string& fileName) {
    bool written = m_writesOk;
    if (m_output)
        written = m_output->Close() && written;
    m_output.reset();
    // The copy goes beside the target first and takes its name by a rename.
    written = written && ReplaceFileByCopy(m_workFile, fileName);
    // The work file starts over whether or not the copy succeeded, so a failed save cannot simply
    // be repeated without a new run.
    StartWorkFile();
    return written;
}
