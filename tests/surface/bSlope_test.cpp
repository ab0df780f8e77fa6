// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/bSlope.h"
#include "surface/nTriangle.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double pi = std::numbers::pi;

// The aspect is the uphill bearing in radians, clockwise from +y. Each call returns the gradient
// and leaves aspect and angle in SlopeAspect and SlopeAngle, so both must be read before the next
// call overwrites them.
TEST(SlopeAndAspect, QuadrantTable) {
    // dx and dy are height changes over one xStep or yStep, not slopes: the row with steps and
    // changes of 2 still has gradient hypot(2/2, 2/2) = sqrt(2). Bearings run from -pi/2 to 3
    // pi/2, so rising to -x +y reads -pi/4 instead of 7 pi/4, while rising to -x reads 3 pi/2.
    const struct {
        const char* label;
        double xStep, yStep, dx, dy;
        double gradient, aspect;
    } rows[] = {
        {"rising to +y", 1, 1, 0, 1, 1, 0},
        {"rising to -y", 1, 1, 0, -1, 1, pi},
        {"rising to -x", 1, 1, -1, 0, 1, 3 * pi / 2},
        {"rising to +x", 1, 1, 1, 0, 1, pi / 2},
        {"rising to +x +y", 2, 2, 2, 2, std::sqrt(2.0), pi / 4},
        {"rising to +x -y", 1, 1, 1, -1, std::sqrt(2.0), 3 * pi / 4},
        {"rising to -x -y", 1, 1, -1, -1, std::sqrt(2.0), 5 * pi / 4},
        {"rising to -x +y", 1, 1, -1, 1, std::sqrt(2.0), -pi / 4},
        {"level", 1, 1, 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(SlopeAndAspect(row.xStep, row.yStep, row.dx, row.dy), row.gradient, 1e-12) << row.label;
        EXPECT_NEAR(SlopeAspect, row.aspect, 1e-12) << row.label;
        EXPECT_NEAR(SlopeAngle, std::atan(row.gradient), 1e-12) << row.label;
        EXPECT_GE(SlopeAspect, -pi / 2) << row.label;
        EXPECT_LE(SlopeAspect, 3 * pi / 2) << row.label;
    }
    SlopeAndAspect(1, 1, 0, 1);
    EXPECT_NEAR(SlopeAngle, pi / 4, 1e-12);
}

TEST(TriangleSlope, FacesDownhillAndRefusesLevelTriangles) {
    double slope = 1, aspect = 1;
    // Corners go in as x, y, z triples. This plane is z = y, so it climbs north at 45 degrees and
    // faces south. The sign is dropped because pi and -pi are the same bearing.
    ASSERT_TRUE(TriangleSlope(slope, aspect, 0, 0, 0, 10, 0, 0, 0, 10, 10));
    EXPECT_NEAR(slope, pi / 4, 1e-12);
    EXPECT_NEAR(std::fabs(aspect), pi, 1e-12) << "facing south";
    // The same plane with its corners in another order.
    ASSERT_TRUE(TriangleSlope(slope, aspect, 0, 10, 10, 0, 0, 0, 10, 0, 0));
    EXPECT_NEAR(slope, pi / 4, 1e-12);
    EXPECT_NEAR(std::fabs(aspect), pi, 1e-12);
    // Falling towards +x (east): z = 20 - x.
    ASSERT_TRUE(TriangleSlope(slope, aspect, 0, 0, 20, 10, 0, 10, 0, 10, 20));
    EXPECT_NEAR(aspect, pi / 2, 1e-12);
    EXPECT_NEAR(slope, pi / 4, 1e-12);
    // All corners lie at height 5, so there is no downhill direction. The previous call left pi/4
    // and pi/2 in the variables, so the zeros show that a refusal writes its outputs too.
    EXPECT_FALSE(TriangleSlope(slope, aspect, 0, 0, 5, 1, 0, 5, 0, 1, 5));
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(aspect, 0);
}

// A plane z = a x + b y through `gdaldem aspect` and `gdaldem slope`. gdaldem gives the bearing
// of the downhill direction in degrees; ours is uphill, so 180 degrees apart.
TEST(SlopeAndAspect, AgreesWithGdaldemOnPlanes) {
    if (testsupport::OgrToolPath("gdaldem").empty() || testsupport::GdalPython().empty())
        GTEST_SKIP() << "gdaldem is not installed";
    testsupport::TempFolder folder;
    // The four planes combine both signs of a and b, which puts the uphill direction in a
    // different quadrant each time.
    const struct { double a, b; } planes[] = {{0.3, -0.2}, {-0.05, 0.4}, {-0.7, -0.1}, {0.25, 0.25}};
    int index = 0;
    for (const auto& plane : planes) {
        const std::string source = folder.file("plane" + std::to_string(index) + ".tif");
        const std::string aspectFile = folder.file("aspect" + std::to_string(index) + ".tif");
        const std::string slopeFile = folder.file("slope" + std::to_string(index) + ".tif");
        ++index;
        const std::string script =
            "import sys, struct\nfrom osgeo import gdal\n"
            "a, b = float(sys.argv[2]), float(sys.argv[3])\n"
            "ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], 5, 5, 1, gdal.GDT_Float64)\n"
            "ds.SetGeoTransform((0.0, 10.0, 0.0, 50.0, 0.0, -10.0))\n"
            "for line in range(5):\n"
            "    row = [a * (5 + 10 * c) + b * (45 - 10 * line) for c in range(5)]\n"
            "    ds.GetRasterBand(1).WriteRaster(0, line, 5, 1, struct.pack('<5d', *row))\n"
            "ds = None\n";
        std::string output;
        ASSERT_TRUE(testsupport::RunOgrTool(
            testsupport::GdalPython(),
            {"-c", script, source, std::to_string(plane.a), std::to_string(plane.b)}, output))
            << output;
        ASSERT_TRUE(testsupport::RunOgrTool("gdaldem", {"aspect", "-q", source, aspectFile}, output))
            << output;
        ASSERT_TRUE(testsupport::RunOgrTool("gdaldem", {"slope", "-q", source, slopeFile}, output)) << output;
        // Pixel (2, 2) is the middle of the 5 by 5 raster, so the 3 by 3 window gdaldem works on
        // lies wholly inside it.
        ASSERT_TRUE(testsupport::RunOgrTool("gdallocationinfo", {"-valonly", aspectFile, "2", "2"}, output));
        const double gdalAspect = std::stod(output);
        ASSERT_TRUE(testsupport::RunOgrTool("gdallocationinfo", {"-valonly", slopeFile, "2", "2"}, output));
        const double gdalSlope = std::stod(output);

        // A step of 10 units changes the height by 10 a and 10 b, which gives back the gradients a
        // and b.
        SlopeAndAspect(10, 10, plane.a * 10, plane.b * 10);
        // For a = b = 0.25 the uphill bearing is 45, and 45 + 180 + 360 = 585 wraps to 225,
        // south-west.
        const double downhill = std::fmod(SlopeAspect * 180 / pi + 180 + 360, 360);
        double difference = std::fabs(downhill - gdalAspect);
        // Bearings wrap at 360: 359.99 against 0.01 differs by 359.98 directly but by 0.02 the
        // short way round.
        difference = std::min(difference, 360 - difference);
        EXPECT_LT(difference, 0.01) << "plane " << plane.a << ", " << plane.b << ": ours " << downhill
                                    << ", gdaldem " << gdalAspect;
        EXPECT_NEAR(SlopeAngle * 180 / pi, gdalSlope, 0.01);
    }
}

} // namespace
