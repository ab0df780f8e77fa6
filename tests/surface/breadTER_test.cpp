// SPDX-License-Identifier: GPL-3.0-or-later
// The cell reads and bicubic heights of ".ter" grids against GDAL. GDAL does not read ".ter", so
// the grid goes the other way: python3-gdal makes a small smooth GeoTIFF, `gdal_translate -of
// ENVI` writes its floats raw (northern row first), the test wraps them in a ".ter" header and
// trailer (southern row first) and compares every cell with `gdallocationinfo -valonly`.
#include "surface/breadTER.h"
#include "surface/nsTer.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include "platform/ByteOrder.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr float kCell = 10;
constexpr float kX = 500;
constexpr float kY = 800;

// A smooth surface with curvature in both directions, so that the cubic is really exercised.
const char* kMakeGrid = R"(
import sys
from osgeo import gdal
import math
cols, rows = 7, 6
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], cols, rows, 1, gdal.GDT_Float32)
ds.SetGeoTransform((495.0, 10.0, 0.0, 855.0, 0.0, -10.0))
band = ds.GetRasterBand(1)
for line in range(rows):
    row = [100.0 + 3.0 * c * c - 2.5 * line * line + 7.0 * math.sin(c * 0.9 + line * 0.6) for c in range(cols)]
    band.WriteRaster(0, line, cols, 1, __import__('struct').pack('<%df' % cols, *row))
ds = None
)";

class TerAgainstGdal : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::OgrToolPath("gdal_translate").empty() ||
            testsupport::OgrToolPath("gdallocationinfo").empty() || testsupport::GdalPython().empty())
            GTEST_SKIP() << "GDAL tools are not installed";
        std::string output;
        ASSERT_TRUE(testsupport::RunOgrTool(testsupport::GdalPython(),
                                            {"-c", kMakeGrid, m_folder.file("smooth.tif")}, output))
            << output;
        m_envi = m_folder.file("smooth.raw");
        ASSERT_TRUE(testsupport::RunOgrTool(
            "gdal_translate", {"-q", "-of", "ENVI", m_folder.file("smooth.tif"), m_envi}, output))
            << output;
        const std::string raw = m_folder.read("smooth.raw");
        ASSERT_EQ(raw.size(), 4u * kColumns * kRows);
        nsTer::TterHeader header;
        header.xOrigin = kX;
        header.yOrigin = kY;
        header.cellWidth = kCell;
        header.cellHeight = kCell;
        header.rows = kRows;
        header.columns = kColumns;
        std::string bytes(nsTer::kHeaderSize, '\0');
        header.Serialize(reinterpret_cast<uint8_t*>(bytes.data()));
        for (int r = 0; r < kRows; ++r)
            bytes += raw.substr(static_cast<size_t>(4 * kColumns * (kRows - 1 - r)), 4 * kColumns);
        uint8_t trailer[8];
        platform::WriteI32LE(trailer, 8);
        platform::WriteF32LE(trailer + 4, -9999);
        bytes.append(reinterpret_cast<const char*>(trailer), 8);
        m_ter = m_folder.write("smooth.ter", bytes);
    }

    testsupport::TempFolder m_folder;
    std::string m_envi;
    std::string m_ter;
};

// `gdallocationinfo -valonly` of every pixel (column, line) of the file in one run, the pixels
// given on its standard input; empty when the tool fails.
std::vector<double> GdalValues(const std::string& file, int columns, int lines) {
    QProcess process;
    process.start(QString::fromStdString(testsupport::OgrToolPath("gdallocationinfo")),
                  {"-valonly", QString::fromStdString(file)});
    if (!process.waitForStarted(60000))
        return {};
    std::string input;
    for (int line = 0; line < lines; ++line)
        for (int column = 0; column < columns; ++column)
            input += std::to_string(column) + " " + std::to_string(line) + "\n";
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    std::vector<double> values;
    for (const QString& text :
         QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        values.push_back(text.trimmed().toDouble());
    return values;
}

// The textbook Catmull-Rom spline between p1 and p2.
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

TEST_F(TerAgainstGdal, EveryCellReadsAsGdalReadsIt) {
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_ter));
    EXPECT_EQ(grid.NullValue(), -9999);
    const std::vector<double> gdal = GdalValues(m_envi, kColumns, kRows);
    ASSERT_EQ(gdal.size(), static_cast<size_t>(kColumns * kRows));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            double value = 0;
            ASSERT_TRUE(grid.ReadCell(value, c, r));
            // gdallocationinfo prints 15 significant digits, enough to give back every single;
            // its line 0 is the northern row.
            const double expected = gdal[static_cast<size_t>((kRows - 1 - r) * kColumns + c)];
            EXPECT_EQ(static_cast<float>(value), static_cast<float>(expected)) << "cell " << c << ", " << r;
        }
    }
}

TEST_F(TerAgainstGdal, HeightsBetweenCellsFollowTheCatmullRomSpline) {
    nsTer::Tter cells;
    ASSERT_TRUE(cells.Open(m_ter));
    const auto cell = [&](int c, int r) {
        double value = 0;
        cells.ReadCell(value, c, r);
        return value;
    };
    TterRecord record;
    ASSERT_TRUE(TerOpen(record, m_ter));
    const struct {
        double fx, fy;
        int column, row;
    } points[] = {{0.5, 0.5, 2, 2}, {0.25, 0.75, 1, 1}, {0.9, 0.1, 3, 2}, {0.0, 0.4, 4, 3}, {0.6, 0.0, 2, 1}};
    for (const auto& point : points) {
        double down[4];
        for (int i = 0; i < 4; ++i) {
            const int c = point.column - 1 + i;
            down[i] = CatmullRom(cell(c, point.row - 1), cell(c, point.row), cell(c, point.row + 1),
                                 cell(c, point.row + 2), point.fy);
        }
        const double expected = CatmullRom(down[0], down[1], down[2], down[3], point.fx);
        const double x = kX + (point.column + point.fx) * kCell;
        const double y = kY + (point.row + point.fy) * kCell;
        EXPECT_NEAR(TerHeightAt(record, x, y), expected, 1e-4 * std::max(1.0, std::fabs(expected)))
            << "at " << point.column + point.fx << ", " << point.row + point.fy;
    }
    // On a lattice point the cell itself.
    EXPECT_EQ(TerHeightAt(record, kX + 3 * kCell, kY + 2 * kCell), static_cast<float>(cell(3, 2)));
    // More than a column beyond the grid: nothing.
    EXPECT_EQ(TerHeightAt(record, kX - 1.5 * kCell, kY + kCell), 0);
    TerClose(record);
}

TEST(TerRecord, ExtendedCellsExtrapolateAndCornersGoInTwoSteps) {
    testsupport::TempFolder folder;
    nsTer::TterHeader header;
    header.rows = 3;
    header.columns = 3;
    header.cellWidth = header.cellHeight = 1;
    std::string bytes(nsTer::kHeaderSize, '\0');
    header.Serialize(reinterpret_cast<uint8_t*>(bytes.data()));
    // Cell (c, r) = c * c + 10 r: curved along the columns, so a one-step diagonal differs.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            uint8_t field[4];
            platform::WriteF32LE(field, static_cast<float>(c * c + 10 * r));
            bytes.append(reinterpret_cast<const char*>(field), 4);
        }
    TterRecord record;
    ASSERT_TRUE(TerOpen(record, folder.write("curved.ter", bytes)));
    EXPECT_EQ(TerCell(record, 1, 1), 11);
    EXPECT_TRUE(record.cellFound);
    EXPECT_EQ(TerCell(record, 3, 1), 0);
    EXPECT_FALSE(record.cellFound);
    EXPECT_EQ(TerCellExtended(record, 3, 1), 2 * 14 - 11);
    EXPECT_EQ(TerCellExtended(record, 1, -1), 2 * 1 - 11);
    // Beyond the north-east corner: along the rows at columns 2 and 1 (34 and 31), then across.
    EXPECT_EQ(TerCellExtended(record, 3, 3), 2 * 34 - 31);
    EXPECT_EQ(record.header.latLong, 0);
    TerClose(record);
    EXPECT_FALSE(record.file);
}

TEST(TerRecord, NewRecordAndSmallCellsMarkDegrees) {
    const TterRecord record = TerNewRecord(40, 30, 1, 2, 0.05f, 0.05f);
    EXPECT_EQ(record.header.version, 3);
    EXPECT_EQ(record.header.columns, 40);
    EXPECT_EQ(record.header.rows, 30);
    EXPECT_EQ(record.header.latLong, 1);
    EXPECT_EQ(record.header.minimum, 9999.0f);
    EXPECT_EQ(record.header.maximum, -9999.0f);
    EXPECT_EQ(TerNewRecord(4, 3, 0, 0, 10, 10).header.latLong, 0);
}

} // namespace
