// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nSurface.h"

#include "platform/ByteOrder.h"
#include "surface/nsTer.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CellFunction = std::function<double(int, int)>;

// A ".ter" of the given lattice whose cell (c, r) holds f(c, r); the header range is that of the
// cells written.
std::string WriteGrid(testsupport::TempFolder& folder, const std::string& name, int columns, int rows,
                      const CellFunction& f, double x = 1000, double y = 2000, double cell = 10,
                      float nullValue = -9999) {
    const std::string path = folder.file(name);
    nsTer::Tter grid;
    EXPECT_TRUE(grid.Create(path, x, y, cell, columns, rows, nullValue));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.WriteCell(c, r, f(c, r));
    EXPECT_TRUE(grid.Close());
    return path;
}

class SurfaceGrid : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
};

TEST_F(SurfaceGrid, OpensATerrainGridWithItsHeader) {
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "hills.ter", 5, 4, [](int c, int r) { return 10.0 * c + r; })));
    EXPECT_EQ(surface.Kind(), Tsurface::kGrid);
    EXPECT_EQ(surface.FileType(), 11);
    EXPECT_EQ(surface.Columns(), 5);
    EXPECT_EQ(surface.Rows(), 4);
    EXPECT_EQ(surface.XMin(), 1000);
    EXPECT_EQ(surface.XMax(), 1040);
    EXPECT_EQ(surface.YMin(), 2000);
    EXPECT_EQ(surface.YMax(), 2030);
    EXPECT_EQ(surface.ZMin(), 0);
    EXPECT_EQ(surface.ZMax(), 43);
    EXPECT_EQ(surface.CellWidth(), 10);
    EXPECT_EQ(surface.NullValue(), -9999);
    EXPECT_FALSE(surface.RangeKnown());
    EXPECT_NE(surface.Section(), nullptr);
    EXPECT_EQ(surface.CellValue(3, 2), 32);
    // The exact corners belong to the grid; a hair beyond them does not.
    EXPECT_TRUE(surface.Contains(1000, 2000));
    EXPECT_TRUE(surface.Contains(1040, 2030));
    EXPECT_FALSE(surface.Contains(1040.001, 2030));
    EXPECT_FALSE(surface.Contains(1000, 1999.999));
}

TEST_F(SurfaceGrid, AConstantGridIsConstantEverywhereNearIt) {
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "flat.ter", 6, 5, [](int, int) { return 100.0; })));
    const double xs[] = {1000, 1020, 1025, 1033.3, 1050, 997, 1053, 1080};
    const double ys[] = {2000, 2015, 2040, 1996, 2043.5};
    for (double x : xs)
        for (double y : ys)
            EXPECT_EQ(surface.HeightAt(x, y), 100) << x << ", " << y;
}

TEST_F(SurfaceGrid, AColumnRampInterpolatesAndExtrapolatesLinearly) {
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "ramp.ter", 6, 4, [](int c, int) { return 1.0 * c; })));
    for (double y : {2000.0, 2010.0, 2015.0, 2027.5})
        EXPECT_NEAR(surface.HeightAt(1025, y), 2.5, 1e-6) << y;
    EXPECT_EQ(surface.CellValue(-1, 0), -1);
    EXPECT_EQ(surface.CellValue(6, 0), 6);
    // One step only: far beyond the edge reads as just beyond it.
    EXPECT_EQ(surface.CellValue(-40, 1), -1);
    EXPECT_EQ(surface.CellValue(600, 1), 6);
}

TEST_F(SurfaceGrid, CellsBeyondTheEdgesComeFromTheTwoNearestCellsOfTheirLine) {
    // Curved in both directions, so that a step along the wrong line gives another value.
    const CellFunction f = [](int c, int r) { return 0.01 * r * r + 0.5 * c * c + c * r * 0.001; };
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "tall.ter", 4, 300, f)));
    const auto cell = [&](int c, int r) { return static_cast<double>(static_cast<float>(f(c, r))); };
    EXPECT_DOUBLE_EQ(surface.CellValue(2, 300), 2 * cell(2, 299) - cell(2, 298));
    EXPECT_DOUBLE_EQ(surface.CellValue(-1, 280), 2 * cell(0, 280) - cell(1, 280));
    EXPECT_DOUBLE_EQ(surface.CellValue(4, 17), 2 * cell(3, 17) - cell(2, 17));
    EXPECT_DOUBLE_EQ(surface.CellValue(1, -1), 2 * cell(1, 0) - cell(1, 1));
    EXPECT_DOUBLE_EQ(surface.CellValue(1, 5000), surface.CellValue(1, 300));
    // Beyond the north-west corner: along the rows at columns 0 and 1, then across: v = 2a - b.
    const double a = 2 * cell(0, 299) - cell(0, 298);
    const double b = 2 * cell(1, 299) - cell(1, 298);
    EXPECT_DOUBLE_EQ(surface.CellValue(-1, 300), 2 * a - b);
    const double a2 = 2 * cell(3, 0) - cell(3, 1);
    const double b2 = 2 * cell(2, 0) - cell(2, 1);
    EXPECT_DOUBLE_EQ(surface.CellValue(9, -3), 2 * a2 - b2);
}

TEST_F(SurfaceGrid, HeightsStayWithinTheHeaderRangeButTheNullValuePasses) {
    // Alternating 10 and 20 makes the cubic overshoot both ways; one null cell among them.
    const CellFunction f = [](int c, int r) { return c == 3 && r == 3 ? -9999.0 : ((c + r) % 2 ? 20.0 : 10.0); };
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "rough.ter", 8, 8, f)));
    EXPECT_EQ(surface.ZMin(), 10);
    EXPECT_EQ(surface.ZMax(), 20);
    EXPECT_EQ(surface.HeightAt(1030, 2030), -9999);
    int clampedLow = 0, clampedHigh = 0;
    for (double x = 985; x <= 1085; x += 1.7) {
        for (double y = 1985; y <= 2085; y += 2.3) {
            const double height = surface.HeightAt(x, y);
            if (height == -9999)
                continue;
            EXPECT_GE(height, 10) << x << ", " << y;
            EXPECT_LE(height, 20) << x << ", " << y;
            clampedLow += height == 10;
            clampedHigh += height == 20;
        }
    }
    EXPECT_GT(clampedLow + clampedHigh, 0);
}

TEST_F(SurfaceGrid, TryHeightAtTellsTheNullValueApart) {
    Tsurface surface;
    double height = 1;
    EXPECT_FALSE(surface.TryHeightAt(height, 0, 0));
    EXPECT_EQ(height, -9999);
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "flat.ter", 3, 3, [](int, int) { return 5.0; })));
    EXPECT_TRUE(surface.TryHeightAt(height, 1005, 2005));
    EXPECT_EQ(height, 5);
}

TEST_F(SurfaceGrid, BicubicIsExactOnAQuadratic) {
    // z = gx² + gy² in cells: the Catmull-Rom cubic reproduces quadratics away from the edges.
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteGrid(m_folder, "bowl.ter", 9, 9, [](int c, int r) { return 1.0 * (c * c + r * r); })));
    for (double gx = 1; gx <= 6.5; gx += 0.5)
        for (double gy = 1; gy <= 6.5; gy += 0.25)
            EXPECT_NEAR(surface.HeightAt(1000 + 10 * gx, 2000 + 10 * gy), gx * gx + gy * gy, 1e-4)
                << gx << ", " << gy;
}

TEST_F(SurfaceGrid, SlopeOfPlanesGivesGradientAndAspect) {
    const double pi = std::numbers::pi;
    struct Row {
        const char* label;
        double dx, dy; // rise per metre eastwards and northwards
        double aspect;
    };
    const Row rows[] = {
        {"north", 0, 1, 0},
        {"south", 0, -1, pi},
        {"east", 1, 0, pi / 2},
        {"west", -1, 0, 3 * pi / 2},
    };
    for (const Row& row : rows) {
        const std::string path = WriteGrid(m_folder, std::string(row.label) + ".ter", 8, 8,
                                           [&](int c, int r) { return 200 + row.dx * 10 * c + row.dy * 10 * r; });
        Tsurface surface;
        ASSERT_TRUE(surface.Open(path));
        double gradient = -1, aspect = -1;
        ASSERT_TRUE(surface.Slope(gradient, aspect, 1032, 2037, 1)) << row.label;
        EXPECT_NEAR(gradient, 1, 1e-3) << row.label;
        EXPECT_NEAR(aspect, row.aspect, 1e-6) << row.label;
        ASSERT_TRUE(surface.CellSlope(gradient, aspect, 1041, 2022)) << row.label;
        EXPECT_NEAR(gradient, 1, 1e-2) << row.label;
        EXPECT_NEAR(aspect, row.aspect, 1e-6) << row.label;
        // Off the surface the outputs stay as they were.
        gradient = aspect = 7;
        EXPECT_FALSE(surface.Slope(gradient, aspect, 900, 2037, 1));
        EXPECT_FALSE(surface.Slope(gradient, aspect, 1032, 2037, 0));
        EXPECT_EQ(gradient, 7);
        EXPECT_EQ(aspect, 7);
    }
}

TEST_F(SurfaceGrid, ScanRangeWidensByEveryCellButNulls) {
    const std::string path = m_folder.file("scan.ter");
    WriteGrid(m_folder, "scan.ter", 3, 2, [](int c, int r) { return c == 1 && r == 1 ? -9999.0 : c + 10.0 * r; });
    // A header range narrower than the cells: 5 .. 6.
    std::string bytes = m_folder.read("scan.ter");
    platform::WriteF32LE(reinterpret_cast<uint8_t*>(bytes.data()) + 12, 5);
    platform::WriteF32LE(reinterpret_cast<uint8_t*>(bytes.data()) + 16, 6);
    m_folder.write("scan.ter", bytes);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path));
    EXPECT_EQ(surface.ZMin(), 5);
    surface.ScanRange();
    EXPECT_TRUE(surface.RangeKnown());
    EXPECT_EQ(surface.ZMin(), 0);
    EXPECT_EQ(surface.ZMax(), 12);
    // A second scan does nothing.
    surface.ScanRange();
    EXPECT_EQ(surface.ZMax(), 12);
}

TEST_F(SurfaceGrid, CreatesATerrainGridAndWritesItsCells) {
    const std::string path = m_folder.file("new.ter");
    {
        Tsurface surface;
        ASSERT_TRUE(surface.CreateGrid(path, 4, 500, 600, 25, 99, 3, -1));
        EXPECT_EQ(surface.Kind(), Tsurface::kGrid);
        EXPECT_EQ(surface.Columns(), 4);
        EXPECT_EQ(surface.Rows(), 3);
        EXPECT_EQ(surface.CellWidth(), 25);
        EXPECT_EQ(surface.CellHeight(), 25); // square cells: the second size is not used
        EXPECT_EQ(surface.XMax(), 575);
        EXPECT_EQ(surface.NullValue(), -1);
        EXPECT_TRUE(surface.SetCellValue(1, 2, 42));
        EXPECT_TRUE(surface.SetCellValue(3, 0, 7));
        EXPECT_FALSE(surface.SetCellValue(4, 0, 7));
        // The range is not known while writing: heights are not held to 9.9e32 .. -9.9e32.
        EXPECT_EQ(surface.HeightAt(525, 650), 42);
        EXPECT_TRUE(surface.Close());
    }
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path));
    EXPECT_EQ(surface.CellValue(1, 2), 42);
    EXPECT_EQ(surface.CellValue(0, 0), -1);
    EXPECT_EQ(surface.ZMin(), 7);
    EXPECT_EQ(surface.ZMax(), 42);
    EXPECT_FALSE(surface.SetCellValue(0, 0, 3)); // opened for reading
    Tsurface other;
    // SRTM tiles are read only.
    EXPECT_FALSE(other.CreateGrid(m_folder.file("N10E010.hgt"), 4, 0, 0, 1, 1, 3, -1));
    EXPECT_EQ(other.Kind(), Tsurface::kNothing);
}

TEST_F(SurfaceGrid, TheFileTypeComesFromForcedTypeNameOrRegistry) {
    struct Row {
        const char* name;
        int32_t forced;
        int32_t type;
        bool opens;
    };
    const Row rows[] = {
        {"usgsdem", 0, 62, false},    // no point: a USGS DEM, whose reader is not in this build
        {"tile.asc", 0, 84, false},   // the registry's later row for ".asc"
        {"tile.asc", 140, 140, false}, // forced to the ESRI ASCII grid
        {"spots.csv", 0, 27, true},   // a point list: nothing to show, yet it opens
        {"spots.dat", 0, 76, true},
        {"scan.bmp", 0, 3, false},
        {"odd.zzq", 0, 62, false},    // no code in the registry
    };
    for (const Row& row : rows) {
        const std::string path = m_folder.write(row.name, "some bytes");
        Tsurface surface;
        surface.forcedType = row.forced;
        EXPECT_EQ(surface.Open(path), row.opens) << row.name;
        EXPECT_EQ(surface.FileType(), row.type) << row.name;
        EXPECT_EQ(surface.Kind(), Tsurface::kNothing) << row.name;
        EXPECT_EQ(surface.HeightAt(0, 0), -9999) << row.name;
        EXPECT_EQ(surface.CellValue(0, 0), 0) << row.name;
        EXPECT_FALSE(surface.Contains(0, 0)) << row.name;
    }
    Tsurface missing;
    EXPECT_FALSE(missing.Open(m_folder.file("absent.ter")));
    EXPECT_NE(missing.Section(), nullptr);
    Tsurface broken;
    EXPECT_FALSE(broken.Open(m_folder.write("broken.ter", "not a grid")));
    EXPECT_EQ(broken.Kind(), Tsurface::kNothing);
}

// The bicubic heights half-way between lattice points against `gdalwarp -r cubic`, whose cubic
// kernel (a = -0.5) is the Catmull-Rom cubic. python3-gdal writes a smooth grid as a GeoTIFF with
// pixel centres on our lattice; gdalwarp resamples it onto the grid shifted by half a cell, and
// python3-gdal prints every target pixel centre with its value.
const char* kMakeSmoothGrid = R"(
import sys, math, struct
from osgeo import gdal
cols, rows, cell, x0, y0 = 24, 20, 10.0, 1000.0, 2000.0
quadratic = sys.argv[3] == 'quadratic'
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], cols, rows, 1, gdal.GDT_Float32)
ds.SetGeoTransform((x0 - cell / 2, cell, 0.0, y0 + (rows - 1) * cell + cell / 2, 0.0, -cell))
band = ds.GetRasterBand(1)
out = open(sys.argv[2], 'w')
for line in range(rows):
    r = rows - 1 - line
    if quadratic:
        row = [0.05 * (c * c + r * r) for c in range(cols)]
    else:
        row = [20.0 + 6.0 * math.sin(c * 0.45) * math.cos(r * 0.35) + 0.2 * c for c in range(cols)]
    band.WriteRaster(0, line, cols, 1, struct.pack('<%df' % cols, *row))
    out.write(' '.join(repr(v) for v in struct.unpack('<%df' % cols, struct.pack('<%df' % cols, *row))) + '\n')
ds = None
)";

const char* kDumpPixelCentres = R"(
import sys
from osgeo import gdal
ds = gdal.Open(sys.argv[1])
gt = ds.GetGeoTransform()
band = ds.GetRasterBand(1)
data = band.ReadAsArray()
for line in range(ds.RasterYSize):
    for col in range(ds.RasterXSize):
        x = gt[0] + (col + 0.5) * gt[1]
        y = gt[3] + (line + 0.5) * gt[5]
        print(repr(x), repr(y), repr(float(data[line][col])))
)";

class SurfaceAgainstGdalwarp : public ::testing::TestWithParam<const char*> {
protected:
    testsupport::TempFolder m_folder;
};

TEST_P(SurfaceAgainstGdalwarp, HalfWayHeightsMatchCubicResampling) {
    if (testsupport::OgrToolPath("gdalwarp").empty() || testsupport::GdalPython().empty())
        GTEST_SKIP() << "GDAL tools are not installed";
    const bool quadratic = std::string(GetParam()) == "quadratic";
    std::string output;
    const std::string tif = m_folder.file("grid.tif");
    const std::string cells = m_folder.file("cells.txt");
    ASSERT_TRUE(testsupport::RunOgrTool(testsupport::GdalPython(), {"-c", kMakeSmoothGrid, tif, cells, GetParam()},
                                        output))
        << output;
    // Our lattice: 24 x 20 points from (1000, 2000), 10 apart. The target pixels are centred
    // half-way between lattice points: x 1005 .. 1225, y 2005 .. 2185.
    const std::string warped = m_folder.file("warped.tif");
    ASSERT_TRUE(testsupport::RunOgrTool("gdalwarp", {"-q", "-r", "cubic", "-ot", "Float64", "-te", "1000", "2000",
                                                     "1230", "2190", "-tr", "10", "10", tif, warped},
                                        output))
        << output;
    ASSERT_TRUE(testsupport::RunOgrTool(testsupport::GdalPython(), {"-c", kDumpPixelCentres, warped}, output))
        << output;

    std::istringstream cellText(m_folder.read("cells.txt"));
    std::vector<std::vector<double>> northFirst;
    for (std::string line; std::getline(cellText, line);) {
        std::istringstream values(line);
        northFirst.emplace_back();
        for (double v = 0; values >> v;)
            northFirst.back().push_back(v);
    }
    ASSERT_EQ(northFirst.size(), 20u);
    const std::string ter = WriteGrid(m_folder, "grid.ter", 24, 20, [&](int c, int r) { return northFirst[19 - r][c]; });
    Tsurface surface;
    ASSERT_TRUE(surface.Open(ter));

    std::istringstream centres(output);
    int compared = 0;
    for (double x = 0, y = 0, peer = 0; centres >> x >> y >> peer;) {
        const double gx = (x - 1000) / 10, gy = (y - 2000) / 10;
        // Away from the edges, where gdalwarp and we extend the grid differently.
        if (gx < 1.5 || gx > 21.5 || gy < 1.5 || gy > 17.5)
            continue;
        const double ours = surface.HeightAt(x, y);
        EXPECT_NEAR(ours, peer, 1e-3) << x << ", " << y;
        if (quadratic)
            EXPECT_NEAR(ours, 0.05 * (gx * gx + gy * gy), 1e-3) << x << ", " << y;
        ++compared;
    }
    EXPECT_EQ(compared, 21 * 17);
}

INSTANTIATE_TEST_SUITE_P(Grids, SurfaceAgainstGdalwarp, ::testing::Values("smooth", "quadratic"));

} // namespace
