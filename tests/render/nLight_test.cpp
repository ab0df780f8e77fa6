// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLight.h"

#include "surface/nSurface.h"
#include "tests/render/SurfaceGrids.h"
#include "tests/support/OgrTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

using rendertest::WriteSurfaceGrid;

namespace {

// Tests the angles between a light and a surface, the shadows cast and the grids derived from
// them. Each surface test writes a grid from a formula, opens it as a Tsurface and compares a
// Tlight's answers with values worked out by hand or with gdaldem. Directions are set in degrees,
// as bearing and height, while angles come back in radians. Slope and aspect calls also leave the
// aspect in the global KeptAspect, so it has to be read before the next such call.
constexpr double kPi = std::numbers::pi;

class LightTest : public ::testing::Test {
protected:
    Tsurface& Open(const std::string& path) {
        // Opening a second grid destroys the first, so a reference from an earlier call must not
        // be used afterwards.
        m_surface = std::make_unique<Tsurface>();
        EXPECT_TRUE(m_surface->Open(path));
        return *m_surface;
    }
    testsupport::TempFolder m_folder;
    // Declared after the folder, so the surface is destroyed before the folder that holds its
    // file.
    std::unique_ptr<Tsurface> m_surface;
};

TEST_F(LightTest, ANewLightShinesFromTheSouthWestAtFortyFiveDegrees) {
    Tlight light;
    EXPECT_NEAR(light.Bearing(), 225 * kPi / 180, 1e-12);
    // The vector points towards the light. Its horizontal part is cos 45° = 0.707, and times sin
    // 225° = -0.707 this gives -0.5 for x; y is the same with the cosine.
    EXPECT_NEAR(light.LightX(), -0.5, 1e-12);
    EXPECT_NEAR(light.LightY(), -0.5, 1e-12);
    EXPECT_NEAR(light.LightZ(), std::sqrt(0.5), 1e-12);
}

// Planes rising east under a light from the east at 30 degrees: the gradient is taken as the
// slope angle, so a gradient of 2π/3 tilts the face's normal straight away from the light.
TEST_F(LightTest, IlluminationAngleOfFacesTowardsAcrossAndAwayFromTheLight) {
    const struct {
        const char* label;
        double gradient; // rise eastwards
        // A light 30 degrees high stands π/3 from the vertical, and a plane rising east by g tilts
        // its normal west by g. The angle is therefore |π/3 + g|: -π/3 gives 0, π/6 gives π/2 and
        // 2π/3 gives π.
        double angle;
    } rows[] = {
        {"flat", 0, kPi / 3},
        {"facing the light", -kPi / 3, 0},
        {"edge on", kPi / 6, kPi / 2},
        {"turned away", 2 * kPi / 3, kPi},
    };
    for (const auto& row : rows) {
        Tsurface& surface =
            Open(WriteSurfaceGrid(m_folder, "plane.ter", 6, 6, [&](double x, double) { return row.gradient * x; }));
        Tlight light;
        light.SetDirection(90, 30);
        // The slope has no sign: the plane falling east by π/3 gives +π/3. Which way it faces is
        // told by the aspect alone.
        EXPECT_NEAR(light.SlopeAt(surface, 25, 25), std::fabs(row.gradient), 1e-4) << row.label;
        EXPECT_NEAR(light.IllumAngle(surface, 25, 25), row.angle, 2e-3) << row.label;
    }
}

TEST_F(LightTest, AspectsOfPlanesAndTheirAngleToTheLight) {
    Tsurface& surface = Open(WriteSurfaceGrid(m_folder, "nw.ter", 6, 6, [](double x, double y) { return y - x; }));
    Tlight light;
    light.SetDirection(90, 30);
    // The aspect is the uphill bearing, here 45 degrees west of north and so negative.
    EXPECT_NEAR(light.AspectAt(surface, 25, 25), -kPi / 4, 1e-9) << "uphill to the north-west";
    EXPECT_NEAR(KeptAspect, -kPi / 4, 1e-9);
    // From the aspect at -45 degrees to the light at 90 is 135 degrees, or 3π/4.
    EXPECT_NEAR(light.AspectToLight(surface, 25, 25), 3 * kPi / 4, 1e-9);
    EXPECT_NEAR(light.AspectChange(surface, 25, 25), 0, 1e-9) << "a plane faces one way everywhere";
}

TEST_F(LightTest, MissingNeighboursGiveNoSlopeAndNoAspect) {
    // Columns at x 40, 50 and 60 hold the value for no data, while the cells used around x 15 are
    // whole.
    Tsurface& surface = Open(WriteSurfaceGrid(m_folder, "holes.ter", 7, 6, [](double x, double) {
        return x >= 40 ? -9999.0 : x;
    }));
    Tlight light;
    EXPECT_NEAR(light.SlopeAt(surface, 15, 20), 1, 1e-4);
    EXPECT_NEAR(KeptAspect, kPi / 2, 1e-9);
    EXPECT_EQ(light.SlopeAt(surface, 40, 20), 0);
    // The call before left π/2 here, so 0 shows that a failed slope resets the aspect instead of
    // keeping an old one.
    EXPECT_EQ(KeptAspect, 0);
}

// A wall 100 high at x = 200 over flat ground: a point 50 west of it is in its shadow when the
// light is low in the east, not when the light is in the west or high.
TEST_F(LightTest, CastShadowsBehindARidgeOnly) {
    Tsurface& surface = Open(WriteSurfaceGrid(m_folder, "ridge.ter", 41, 11, [](double x, double) {
        return std::fabs(x - 200) < 1 ? 100.0 : 0.0;
    }));
    Tlight light;
    light.SetDirection(90, 30);
    // Over the 50 to the wall the ray climbs 50 x tan 30° = 29, well below the top at 100.
    EXPECT_TRUE(light.InShadow(surface, 150, 50));
    EXPECT_FALSE(light.InShadow(surface, 250, 50)) << "on the lit side";
    EXPECT_FALSE(light.InShadow(surface, 150, 500)) << "off the surface";
    light.SetDirection(270, 30);
    EXPECT_FALSE(light.InShadow(surface, 150, 50));
    EXPECT_TRUE(light.InShadow(surface, 250, 50));
    light.SetDirection(90, 71.5); // tangent just below 3
    // Over the last 5 the ray climbs only about 15, so the wall still hides the light.
    EXPECT_TRUE(light.InShadow(surface, 195, 50)) << "close under the wall a steep light is still hidden";
    light.SetDirection(90, 71.6); // tangent just above 3
    EXPECT_FALSE(light.InShadow(surface, 195, 50)) << "tangent 3 or more never casts shadows";
}

TEST_F(LightTest, DerivedSlopeGridOfAPlaneOfGradientOne) {
    Tsurface& surface = Open(WriteSurfaceGrid(m_folder, "plane.ter", 8, 7, [](double x, double) { return x; }));
    Tlight light;
    const struct {
        int kind;
        // Kind 21 is the slope in degrees, kind 2 is 1000 times the gradient and kind 1 is 1000
        // times the illumination angle. For kind 1 the gradient 1 counts as an angle of 1 radian:
        // the normal (-sin 1, 0, cos 1) against the default light gives about 0.639, so 639.
        double value;
    } rows[] = {{21, 45}, {2, 1000}, {1, 1000 * std::acos(std::sin(1.0) * 0.5 + std::cos(1.0) * std::sqrt(0.5))}, {7, 0}};
    for (const auto& row : rows) {
        const std::string target = m_folder.file("derived" + std::to_string(row.kind) + ".ter");
        ASSERT_TRUE(light.MakeDerivedSurface(surface, target, row.kind));
        Tsurface derived;
        ASSERT_TRUE(derived.Open(target));
        EXPECT_EQ(derived.Columns(), 8);
        EXPECT_EQ(derived.Rows(), 7);
        EXPECT_EQ(derived.NullValue(), -999);
        // The cells at the border lack neighbours on one side and are left out.
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 6; ++c)
                EXPECT_NEAR(derived.CellValue(c, r), row.value, 0.01) << row.kind << " at " << c << ", " << r;
    }
}

// A grid of the whole world in degrees holding metres: a plane rising 1 m a metre northwards,
// and one rising 111 km a degree eastwards, which is steeper where a degree is shorter.
TEST_F(LightTest, WholeWorldDegreeGridsTakeTheirSlopesInMetres) {
    Tsurface& north = Open(WriteSurfaceGrid(m_folder, "north.ter", 37, 19, [](double, double y) {
        return 111000 * y;
    }, -180, -90, 10));
    Tlight light;
    // A degree of latitude is taken as the same length at both heights, about 111 km, so the slope
    // stays 1.
    EXPECT_NEAR(light.SlopeAt(north, 15, 5), 1, 1e-3);
    EXPECT_NEAR(light.SlopeAt(north, 15, 55), 1, 1e-3);
    Tsurface& east = Open(WriteSurfaceGrid(m_folder, "east.ter", 37, 19, [](double x, double) {
        return 111000 * x;
    }, -180, -90, 10));
    EXPECT_NEAR(light.SlopeAt(east, 15, 0), 1, 1e-3);
    // At 60 degrees north a degree eastwards is cos 60° = half as long, so the same rise is twice
    // as steep.
    EXPECT_NEAR(light.SlopeAt(east, 15, 60), 2, 2e-3);
}

// The slope and the shading of a cone of gradient 0.5 against gdaldem on the same cells:
// gdaldem's percent slope is 100 x our gradient, and its hillshade (light at 290 degrees, 30
// degrees high) grows as our illumination angle shrinks.
TEST_F(LightTest, ConeSlopesAndShadingOrderAgreeWithGdaldem) {
    REQUIRE_OGR_TOOL("gdaldem");
    constexpr int kSize = 41;
    const auto cone = [](double x, double y) { return 500 - 0.5 * std::hypot(x - 200, y - 200); };
    Tsurface& surface = Open(WriteSurfaceGrid(m_folder, "cone.ter", kSize, kSize, cone));
    const std::string grid = m_folder.file("cone.asc");
    {
        std::ofstream out(grid);
        // The corner is at -5 because the format gives the edge of the first cell, whose centre is
        // at 0 with cells of 10.
        out << "ncols " << kSize << "\nnrows " << kSize << "\nxllcorner -5\nyllcorner -5\ncellsize 10\n";
        // The text format starts with the northern row, so the rows are written from the highest
        // down.
        for (int r = kSize - 1; r >= 0; --r)
            for (int c = 0; c < kSize; ++c)
                out << cone(c * 10.0, r * 10.0) << (c + 1 < kSize ? " " : "\n");
    }
    const auto run = [&](const std::vector<std::string>& arguments, const std::string& name) {
        std::string output;
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"-of", "AAIGrid", grid, m_folder.file(name)});
        EXPECT_TRUE(testsupport::RunOgrTool("gdaldem", all, output)) << output;
        std::ifstream in(m_folder.file(name));
        std::string word;
        // Header lines are pairs of a name and a number. The first word that is no known name is
        // already the first height, and it has to be kept when the loop stops.
        for (int i = 0; i < 10 && in >> word; ++i)
            if (word == "cellsize" || word == "NODATA_value" || word == "dx" || word == "dy" || word == "ncols" ||
                word == "nrows" || word == "xllcorner" || word == "yllcorner")
                in >> word;
            else
                break;
        std::vector<double> values;
        values.push_back(std::stod(word));
        double value;
        while (in >> value)
            values.push_back(value);
        EXPECT_EQ(values.size(), static_cast<size_t>(kSize * kSize));
        return values;
    };
    const std::vector<double> slope = run({"slope", "-p"}, "slope.asc");
    const std::vector<double> shade = run({"hillshade", "-az", "290", "-alt", "30"}, "shade.asc");
    ASSERT_EQ(shade.size(), static_cast<size_t>(kSize * kSize));
    const auto at = [&](const std::vector<double>& values, int c, int r) {
        // The values start in the north: row 40 begins at index 0, and row 0, the southern one, at
        // 40 x 41 = 1640.
        return values[static_cast<size_t>((kSize - 1 - r) * kSize + c)];
    };
    Tlight light;
    light.SetDirection(290, 30);
    struct Face {
        double ours;
        double theirs;
    };
    std::vector<Face> faces;
    for (int bearing = 0; bearing < 360; bearing += 45) {
        const double b = bearing * kPi / 180;
        // Eight points 12 cells from the tip, clear of both the tip and the grid's border. At 45
        // degrees 12 x 0.707 rounds to 8, giving cell 28, 28.
        const int c = static_cast<int>(std::lround(20 + 12 * std::sin(b)));
        const int r = static_cast<int>(std::lround(20 + 12 * std::cos(b)));
        EXPECT_NEAR(light.SlopeAt(surface, c * 10.0, r * 10.0) * 100, at(slope, c, r), 2) << bearing;
        faces.push_back({light.IllumAngle(surface, c * 10.0, r * 10.0), at(shade, c, r)});
    }
    // Only the order is compared, as the two shadings use different scales. Pairs closer than 0.02
    // radians are skipped, because gdaldem's shades are whole numbers and near equals can tie.
    for (const Face& a : faces)
        for (const Face& b : faces)
            if (a.ours + 0.02 < b.ours)
                EXPECT_GT(a.theirs, b.theirs) << a.ours << " lit better than " << b.ours;
}

} // namespace
