// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/SurfaceGrid.h"
#include "surface/nsSection.h"
#include "surface/nsTer.h"
#include "surface/nsTin.h"
#include "vector/btypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tvector;

// The one surface object behind every terrain tool, the 3D view, surface drawing and the
// cursor-over height: a height grid or a triangulated network opened from its file, seen through
// one interface.
//
// Coordinates are ground units of the file, heights its height units (metres for ".ter").
// Cell (column, row) is the lattice point (x minimum + column x cell width, y minimum + row x cell
// height): row 0 is the southern row, column 0 the western column.
//
// Life: construct, `Open` or `CreateGrid` once, query any number of times, destroy (which closes
// the file; a created grid takes its name only then, or at `Close`).
//
// File types (file-type codes): 11 ".ter" grids and 64 ".tri" networks are read here; 27 ".csv"
// and 76 ".dat" open with nothing to show (true when the file exists). The foreign grids (9 NTF,
// 12 Idrisi, 44/140 ESRI ASCII, 61 Surfer XYZ, 62 USGS DEM, 63 SDTS, 79 SRTM, 84 EDX) are read by
// the readers the formats register with this front (surface/SurfaceGrid.h); any other code
// answers false. The type is the forced type when it is 1 or more; else 62 for a file name
// without a point; else the file-type registry's code for the name (62 when it has none). ".asc"
// is 84 in the registry; set the forced type to 140 to open an ESRI ASCII grid of that extension.
//
// Queries never fail: with nothing open heights are the null value and cells 0; cells beyond the
// grid are extrapolated one step linearly from the edge (v = 2 x edge - inward; beyond a corner
// first along the rows at the corner column and its inward neighbour, then between those two).
// A grid of one row or one column repeats its edge cell beyond that edge.
//
// Heights (`HeightAt`) are bicubic (Catmull-Rom, in singles) on grids and linear in the triangle on
// networks, and are kept within the height range except the null value. The range of a ".ter" or
// ".tri" is its header's; formats without one need `ScanRange` first. While the range is unknown
// (z minimum above z maximum, as on a freshly created grid) heights are not clamped.
class Tsurface {
public:
    // Kinds of what is open.
    static constexpr int32_t kNothing = -1;
    static constexpr int32_t kGrid = 0;
    static constexpr int32_t kNetwork = 1;

    // File-type codes of the surface formats.
    static constexpr int32_t kTypeNtf = 9;
    static constexpr int32_t kTypeTer = 11;
    static constexpr int32_t kTypeRst = 12;
    static constexpr int32_t kTypeCsv = 27;
    static constexpr int32_t kTypeGrd = 44;
    static constexpr int32_t kTypeXyz = 61;
    static constexpr int32_t kTypeUsgs = 62;
    static constexpr int32_t kTypeSdts = 63;
    static constexpr int32_t kTypeTri = 64;
    static constexpr int32_t kTypeDat = 76;
    static constexpr int32_t kTypeSrtm = 79;
    static constexpr int32_t kTypeEdx = 84;
    static constexpr int32_t kTypeArcAsc = 140;

    // The value that stands for "nothing" in every corner of the extent and range before a file
    // gives them.
    static constexpr double kUnset = 9.9e32;

    Tsurface();
    ~Tsurface();
    Tsurface(const Tsurface&) = delete;
    Tsurface& operator=(const Tsurface&) = delete;

    // Opens the file by its type (above). False when the file does not exist, its type has no
    // reader, or the reader refuses it (`Error()` says why); kind stays `kNothing` then.
    bool Open(const std::string& name);
    // A new grid of the type the name gives (or the forced type), open for writing: a ".ter" with
    // every cell the null value, or a grid of a foreign format that writes (ESRI ASCII with
    // `decimals` decimals, Surfer XYZ, Idrisi raster), its cells as that format starts them. Other
    // types answer false. Cells are square: the second cell size is not used.
    bool CreateGrid(const std::string& name, int32_t columns, double xOrigin, double yOrigin, double cellSize,
                    double secondCellSize, int32_t rows, float nullValue);
    // Finishes a grid being written (header, trailer, and the new file in its place); false when a
    // write failed, the old file of that name staying as it was. A grid read is simply closed.
    bool Close();

    // One cell's value; extrapolated beyond the grid; 0 with nothing open or on a network.
    double CellValue(int32_t column, int32_t row);
    // Writes one cell of a grid being written, or of a foreign grid whose format writes cells in
    // place; false outside the grid and for other surfaces.
    bool SetCellValue(int32_t column, int32_t row, double value);
    // The height at a ground point (above); the null value where there is none.
    double HeightAt(double x, double y);
    // `HeightAt`, true when the height is not the null value.
    bool TryHeightAt(double& height, double x, double y);
    // On a grid: within the extent, edges included. On a network: always. Nothing open: never.
    bool Contains(double x, double y) const;
    // Reads every cell once and widens the range by each value that is not the null value (a
    // failed read counts as null); then the range is known. Does nothing when it already is.
    void ScanRange();
    // The gradient (rise over run) and aspect (bearing of the uphill direction, radians clockwise
    // from north, as `SlopeAndAspectOf` gives it: east π/2, south π, west 3π/2) from the heights one step east and one step north of the point. False,
    // outputs untouched, when the point is not on the surface or the step is not above 0.
    bool Slope(double& gradient, double& aspect, double x, double y, double step);
    // `Slope` with a tenth of the cell width as the step (false on a network, which has no cells).
    bool CellSlope(double& gradient, double& aspect, double x, double y);

    int32_t Kind() const { return m_kind; }
    int32_t FileType() const { return m_fileType; }
    const std::string& FileName() const { return m_fileName; }
    bool RangeKnown() const { return m_rangeKnown; }
    float NullValue() const { return m_nullValue; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    double XMin() const { return m_xMin; }
    double XMax() const { return m_xMax; }
    double YMin() const { return m_yMin; }
    double YMax() const { return m_yMax; }
    double ZMin() const { return m_zMin; }
    double ZMax() const { return m_zMax; }
    double CellWidth() const { return m_cellWidth; }
    double CellHeight() const { return m_cellHeight; }
    // The section store made at each opening (never null after `Open` or `CreateGrid`).
    Tsection* Section() { return m_section.get(); }
    // The open network, or nullptr.
    TsTinFile* TinFile() { return m_tinFile.get(); }
    const std::string& Error() const { return m_error; }

    // A file-type code that overrides the one taken from the name when 1 or more; set before
    // opening.
    int32_t forcedType = 0;
    // Decimal places of a new text grid.
    int32_t decimals = 0;

private:
    void Reset();
    bool ReadGridCell(double& value, int32_t column, int32_t row);
    // The cell inside the grid, or the one-step extrapolation along a row or column.
    double EdgeCell(int32_t column, int32_t row);
    float Cubic(float p0, float p1, float p2, float p3, float t) const;
    bool RangeIsSet() const { return m_zMin <= m_zMax; }

    // Vector layers of the surface; no operation fills them yet.
    struct TvecLayer {
        std::vector<std::vector<gobRecPtr>> polygonLists;
        std::unique_ptr<Tvector> file;
        ~TvecLayer();
    };

    // The foreign grid's reader takes the place of `m_ter`.
    void TakeForeignGrid(std::unique_ptr<TsurfaceGrid> grid);

    std::unique_ptr<nsTer::Tter> m_ter;
    std::unique_ptr<TsurfaceGrid> m_foreign;
    std::unique_ptr<Tsection> m_section;
    int32_t m_fileType = 0;
    bool m_rangeKnown = false;
    std::string m_fileName;
    float m_nullValue = -9999.0f;
    std::unique_ptr<TsTinFile> m_tinFile;
    std::vector<std::unique_ptr<TvecLayer>> m_vectorLayers;
    int32_t m_kind = kNothing;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    double m_xMin = kUnset, m_xMax = -kUnset, m_yMin = kUnset, m_yMax = -kUnset;
    double m_zMin = kUnset, m_zMax = -kUnset;
    double m_cellWidth = 0;
    double m_cellHeight = 0;
    std::string m_error;
};
