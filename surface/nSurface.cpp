// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nSurface.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "surface/bSlope.h"
#include "surface/breadTER.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>

namespace {

// The file-name part of a path written with either separator.
std::string FilePart(const std::string& name) {
    // Cutting the folders off first keeps a point in a folder name from counting: "data.v2/N45"
    // gives "N45", which has no point.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

Tsurface::TvecLayer::~TvecLayer() {
    // Members are destroyed in reverse order of declaration, so left to themselves file would go
    // before polygonLists. Emptying the lists here lets go of them while the file is still open.
    polygonLists.clear();
    if (file)
        file->Close();
}

Tsurface::Tsurface() = default;

Tsurface::~Tsurface() {
    // A destructor cannot report the result of Close, so a caller that must know whether a created
    // grid was written calls Close itself first.
    Close();
}

// Puts minima at +kUnset and maxima at -kUnset. This inverted range is what RangeIsSet reads as
// unknown, and it lets the first value met by ScanRange replace both ends. The null value, file
// type, file name, forcedType and decimals are not touched. The readers are only released here;
// finishing a grid in progress is the work of Close.
void Tsurface::Reset() {
    m_xMin = m_yMin = m_zMin = kUnset;
    m_xMax = m_yMax = m_zMax = -kUnset;
    m_rangeKnown = false;
    m_kind = kNothing;
    m_columns = m_rows = 0;
    m_cellWidth = m_cellHeight = 0;
    m_ter.reset();
    m_foreign.reset();
    m_tinFile.reset();
    m_error.clear();
    m_section = std::make_unique<Tsection>();
}

bool Tsurface::Open(const std::string& name) {
    int32_t type = forcedType;
    if (type < 1) {
        if (FilePart(name).find('.') == std::string::npos)
            type = kTypeUsgs;
        else
            type = FileTypeOf(name);
        if (type == 0)
            type = kTypeUsgs;
    }
    // Runs before any return below, so a failed opening leaves kNothing and an unset extent, not
    // those of the surface opened before.
    Reset();
    m_fileType = type;
    m_fileName = name;
    if (!FileIsThere(name)) {
        m_error = name + ": the file does not exist";
        return false;
    }
    switch (type) {
    case kTypeTer: {
        // The reader stays in a local until it has opened; on failure it is dropped and m_ter
        // stays empty, as Reset left it.
        auto ter = std::make_unique<nsTer::Tter>();
        if (!ter->Open(name)) {
            m_error = ter->Error();
            return false;
        }
        const nsTer::TterHeader& header = ter->Header();
        m_xMin = ter->XMin();
        m_yMin = ter->YMin();
        m_xMax = ter->XMax();
        m_yMax = ter->YMax();
        // The header's range is taken on trust and m_rangeKnown stays false, so a later ScanRange
        // still reads the cells.
        m_zMin = header.minimum;
        m_zMax = header.maximum;
        m_columns = header.columns;
        m_rows = header.rows;
        m_cellWidth = header.cellWidth;
        m_cellHeight = header.cellHeight;
        m_nullValue = ter->NullValue();
        m_ter = std::move(ter);
        m_kind = kGrid;
        return true;
    }
    case kTypeTri: {
        auto tin = std::make_unique<TsTinFile>();
        if (!tin->Open(name)) {
            m_error = tin->Error();
            return false;
        }
        m_xMin = tin->XMin();
        m_yMin = tin->YMin();
        m_xMax = tin->XMax();
        m_yMax = tin->YMax();
        m_zMin = tin->ZMin();
        m_zMax = tin->ZMax();
        // Columns, rows and cell sizes stay 0 for a network, and m_nullValue keeps the value it
        // had, which is what HeightAt answers outside the triangles.
        m_tinFile = std::move(tin);
        m_kind = kNetwork;
        return true;
    }
    case kTypeCsv:
    // The kind stays kNothing, so true from Open does not by itself mean that there are heights to
    // query; check Kind as well.
    case kTypeDat:
        // Point lists: nothing to show as a surface, yet the file is there.
        return true;
    default: {
        const TsurfaceFormatRow* format = FindSurfaceFormat(type);
        if (format == nullptr || format->open == nullptr) {
            m_error = name + ": surfaces of file type " + std::to_string(type) + " cannot be read";
            return false;
        }
        // The format's opener receives m_error to fill, which is why nothing is set here when it
        // returns no grid.
        std::unique_ptr<TsurfaceGrid> grid = format->open(name, m_error);
        if (!grid)
            return false;
        TakeForeignGrid(std::move(grid));
        return true;
    }
    }
}

void Tsurface::TakeForeignGrid(std::unique_ptr<TsurfaceGrid> grid) {
    // Everything is copied out before the move at the end, since grid is empty after it.
    m_xMin = grid->xMin;
    m_yMin = grid->yMin;
    m_xMax = grid->xMax;
    m_yMax = grid->yMax;
    m_zMin = grid->zMin;
    m_zMax = grid->zMax;
    m_columns = grid->columns;
    m_rows = grid->rows;
    m_cellWidth = grid->cellWidth;
    m_cellHeight = grid->cellHeight;
    // Null tests compare against this single widened back to double. A whole number such as -9999
    // survives the narrowing exactly.
    m_nullValue = static_cast<float>(grid->nullValue);
    m_foreign = std::move(grid);
    m_kind = kGrid;
}

bool Tsurface::CreateGrid(const std::string& name, int32_t columns, double xOrigin, double yOrigin,
                          double cellSize, double /*secondCellSize*/, int32_t rows, float nullValue) {
    // Close must come before Reset: it finishes a grid still being written, while Reset only
    // releases it. Reset then clears m_error, so a failure in finishing the earlier grid does not
    // show here; call Close separately to learn of it.
    Close();
    Reset();
    m_nullValue = nullValue;
    // Unlike Open, there is no fallback to kTypeUsgs: a name whose type has no creator ends in the
    // error below.
    m_fileType = forcedType >= 1 ? forcedType : FileTypeOf(name);
    m_fileName = name;
    if (m_fileType != kTypeTer) {
        const TsurfaceFormatRow* format = FindSurfaceFormat(m_fileType);
        if (format != nullptr && format->create != nullptr) {
            const TsurfaceGridSpec spec{.name = name,
                                        .columns = columns,
                                        .rows = rows,
                                        .xMin = xOrigin,
                                        .yMin = yOrigin,
                                        .cellSize = cellSize,
                                        .nullValue = nullValue,
                                        .decimals = decimals};
            std::unique_ptr<TsurfaceGrid> grid = format->create(spec, m_error);
            if (!grid)
                return false;
            TakeForeignGrid(std::move(grid));
            // A new grid's range is known only once its cells are.
            m_zMin = kUnset;
            m_zMax = -kUnset;
            return true;
        }
        m_error = name + ": surfaces of file type " + std::to_string(m_fileType) + " cannot be written";
        return false;
    }
    auto ter = std::make_unique<nsTer::Tter>();
    if (!ter->Create(name, xOrigin, yOrigin, cellSize, columns, rows, nullValue)) {
        m_error = ter->Error();
        return false;
    }
    // The reference points into the object that ter owns, so it stays valid when the pointer is
    // moved into m_ter below.
    const nsTer::TterHeader& header = ter->Header();
    m_xMin = ter->XMin();
    m_yMin = ter->YMin();
    m_xMax = ter->XMax();
    m_yMax = ter->YMax();
    // SetCellValue does not update the range, so heights of a new grid stay unclamped until
    // ScanRange has found a value.
    m_zMin = kUnset;
    m_zMax = -kUnset;
    m_columns = header.columns;
    m_rows = header.rows;
    m_cellWidth = header.cellWidth;
    m_cellHeight = header.cellHeight;
    m_ter = std::move(ter);
    m_kind = kGrid;
    return true;
}

bool Tsurface::Close() {
    // Stays true when nothing is open, so a second Close, such as the destructor's, does no harm.
    bool written = true;
    if (m_ter) {
        written = m_ter->Close();
        // The message has to be copied before the reset destroys the object that holds it.
        if (!written)
            m_error = m_ter->Error();
        m_ter.reset();
    }
    if (m_foreign) {
        if (!m_foreign->Finish()) {
            written = false;
            m_error = m_foreign->error;
        }
        m_foreign.reset();
    }
    m_tinFile.reset();
    m_vectorLayers.clear();
    // Extent, cell counts and cell sizes keep their last values until the next Reset; the kind is
    // what tells queries that nothing is open.
    m_kind = kNothing;
    return written;
}

bool Tsurface::ReadGridCell(double& value, int32_t column, int32_t row) {
    value = 0;
    if (m_foreign)
        return m_foreign->ReadCell(value, column, row);
    return m_ter && m_ter->ReadCell(value, column, row);
}

// At least one of the two indices must lie inside the grid, because only one is moved to the edge.
// CellValue sees to that before calling.
double Tsurface::EdgeCell(int32_t column, int32_t row) {
    double value = 0;
    if (column >= 0 && column < m_columns && row >= 0 && row < m_rows) {
        ReadGridCell(value, column, row);
        return value;
    }
    // Beyond one side only: the edge cell and its inward neighbour on the same line.
    int32_t edgeColumn = column, inwardColumn = column, edgeRow = row, inwardRow = row;
    if (column < 0 || column >= m_columns) {
        edgeColumn = column < 0 ? 0 : m_columns - 1;
        inwardColumn = m_columns < 2 ? edgeColumn : (column < 0 ? 1 : m_columns - 2);
    } else {
        edgeRow = row < 0 ? 0 : m_rows - 1;
        inwardRow = m_rows < 2 ? edgeRow : (row < 0 ? 1 : m_rows - 2);
    }
    double edge = 0, inward = 0;
    ReadGridCell(edge, edgeColumn, edgeRow);
    ReadGridCell(inward, inwardColumn, inwardRow);
    // With 50 at the edge and 47 inward the result is 53. The distance does not enter: column -5
    // gives the same as column -1.
    return 2 * edge - inward;
}

double Tsurface::CellValue(int32_t column, int32_t row) {
    if (m_kind != kGrid || (!m_ter && !m_foreign) || m_columns <= 0 || m_rows <= 0)
        return 0;
    const bool columnInside = column >= 0 && column < m_columns;
    const bool rowInside = row >= 0 && row < m_rows;
    if (columnInside || rowInside)
        return EdgeCell(column, row);
    // A corner: along the rows at the edge column and the next one inward, then between them.
    const int32_t edgeColumn = column < 0 ? 0 : m_columns - 1;
    const int32_t inwardColumn = m_columns < 2 ? edgeColumn : (column < 0 ? 1 : m_columns - 2);
    // Each call has a column inside and a row outside, as EdgeCell requires. Example south-west of
    // a grid with 10 and 12 in row 0 and 13 and 16 in row 1: a = 2 x 10 - 13 = 7, b = 2 x 12 - 16
    // = 8, and the corner is 2 x 7 - 8 = 6.
    const double a = EdgeCell(edgeColumn, row);
    const double b = EdgeCell(inwardColumn, row);
    return 2 * a - b;
}

bool Tsurface::SetCellValue(int32_t column, int32_t row, double value) {
    if (m_kind == kGrid && m_foreign) {
        // Passed on at each write, so a change of decimals after CreateGrid still reaches the
        // grid.
        m_foreign->decimals = decimals;
        if (!m_foreign->WriteCell(column, row, value)) {
            // A refusal without a message leaves the earlier m_error standing.
            if (!m_foreign->error.empty())
                m_error = m_foreign->error;
            return false;
        }
        return true;
    }
    if (m_kind != kGrid || !m_ter || !m_ter->Writing())
        return false;
    return m_ter->WriteCell(column, row, value);
}

float Tsurface::Cubic(float p0, float p1, float p2, float p3, float t) const {
    // The curve can dip below its points: 10, 0, 0, 10 at t = 0.5 gives -1.25, raised to 0 when
    // the range starts there. Only the lower end is held here, for intermediate curves too;
    // HeightAt applies the upper end once at the finish.
    float result = CubicThrough(p0, p1, p2, p3, t);
    if (RangeIsSet() && result < static_cast<float>(m_zMin))
        result = static_cast<float>(m_zMin);
    return result;
}

double Tsurface::HeightAt(double x, double y) {
    double result = m_nullValue;
    if (m_kind == kNetwork) {
        double height = 0;
        if (m_tinFile->Tin().HeightAt(height, x, y))
            result = height;
    } else if (m_kind == kGrid && m_cellWidth != 0 && m_cellHeight != 0) {
        // Position in cells from the south-west lattice point: with x minimum 1000 and width 50, x
        // = 1110 gives 2.2, that is column 2 and fraction 0.2.
        const double gridX = (x - m_xMin) / m_cellWidth;
        const double gridY = (y - m_yMin) / m_cellHeight;
        // Far beyond the grid every cell reads as the one just beyond it: keep the indices in range.
        if (!std::isfinite(gridX) || !std::isfinite(gridY))
            return m_nullValue;
        // Leaves room in int32_t for the column - 1 to column + 2 used below.
        const double limit = 1e9;
        const double clampedX = std::clamp(gridX, -limit, limit);
        const double clampedY = std::clamp(gridY, -limit, limit);
        // Truncation is towards zero, so -0.3 gives column 0 with fraction -0.3, not column -1
        // with 0.7.
        const auto column = static_cast<int32_t>(std::trunc(clampedX));
        const auto row = static_cast<int32_t>(std::trunc(clampedY));
        const auto fx = static_cast<float>(clampedX - column);
        const auto fy = static_cast<float>(clampedY - row);
        // On a lattice point the cell is returned as stored, without passing through singles; on a
        // grid line one curve of four cells is enough.
        if (fx == 0 && fy == 0) {
            result = CellValue(column, row);
        } else if (fy == 0) {
            result = Cubic(static_cast<float>(CellValue(column - 1, row)), static_cast<float>(CellValue(column, row)),
                           static_cast<float>(CellValue(column + 1, row)),
                           static_cast<float>(CellValue(column + 2, row)), fx);
        } else if (fx == 0) {
            result = Cubic(static_cast<float>(CellValue(column, row - 1)), static_cast<float>(CellValue(column, row)),
                           static_cast<float>(CellValue(column, row + 1)),
                           static_cast<float>(CellValue(column, row + 2)), fy);
        } else {
            // Sixteen cells in all: four south-north curves at columns column - 1 to column + 2,
            // each taken at fy, then one west-east curve through their results at fx.
            float across[4];
            for (int i = 0; i < 4; ++i) {
                const int32_t c = column - 1 + i;
                across[i] = Cubic(static_cast<float>(CellValue(c, row - 1)), static_cast<float>(CellValue(c, row)),
                                  static_cast<float>(CellValue(c, row + 1)),
                                  static_cast<float>(CellValue(c, row + 2)), fy);
            }
            result = Cubic(across[0], across[1], across[2], across[3], fx);
        }
        if (result != m_nullValue && RangeIsSet() && result < m_zMin)
            result = m_zMin;
    }
    // The null value usually lies outside the range, so it must leave before the clamp, which
    // would turn it into the minimum.
    if (result == static_cast<double>(m_nullValue) || !RangeIsSet())
        return result;
    return std::min(std::max(result, m_zMin), m_zMax);
}

bool Tsurface::TryHeightAt(double& height, double x, double y) {
    height = HeightAt(x, y);
    // Exact comparison works because HeightAt returns this same single widened to double. A real
    // height equal to the null value counts as none.
    return height != static_cast<double>(m_nullValue);
}

bool Tsurface::Contains(double x, double y) const {
    if (m_kind == kNetwork)
        return true;
    if (m_kind == kGrid)
        return m_xMin <= x && x <= m_xMax && m_yMin <= y && y <= m_yMax;
    return false;
}

void Tsurface::ScanRange() {
    if (m_rangeKnown)
        return;
    // Only Reset clears this flag, so cells written after a scan do not change the range.
    m_rangeKnown = true;
    if (m_kind != kGrid)
        return;
    for (int32_t row = 0; row < m_rows; ++row) {
        for (int32_t column = 0; column < m_columns; ++column) {
            double value = 0;
            if (!ReadGridCell(value, column, row) || value == static_cast<double>(m_nullValue))
                continue;
            // From an unset range the first value becomes both ends. From a header's range the
            // scan can only widen, never narrow.
            m_zMin = std::min(m_zMin, value);
            m_zMax = std::max(m_zMax, value);
        }
    }
}

bool Tsurface::Slope(double& gradient, double& aspect, double x, double y, double step) {
    // Written as a negation so that a step that is not a number is refused too.
    if (!Contains(x, y) || !(step > 0) || !std::isfinite(step))
        return false;
    // Only the point itself has to be on the surface. The two neighbours may fall beyond a grid's
    // edge, where CellValue extrapolates.
    const double h0 = HeightAt(x, y);
    const double dzx = HeightAt(x + step, y) - h0;
    const double dzy = HeightAt(x, y + step) - h0;
    // With a step of 5, a rise of 1 to the east and none to the north, the gradient is 1 / 5 = 0.2
    // and the aspect π/2.
    const TslopeAspect result = SlopeAndAspectOf(step, step, dzx, dzy);
    gradient = result.gradient;
    aspect = result.aspect;
    return true;
}

bool Tsurface::CellSlope(double& gradient, double& aspect, double x, double y) {
    // A cell width of 50 gives a step of 5. Without a grid the width is 0 after Reset, and Slope
    // refuses that step.
    return Slope(gradient, aspect, x, y, m_cellWidth / 10);
}
