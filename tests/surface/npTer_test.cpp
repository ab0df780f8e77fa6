// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/npTer.h"

#include "base/npWait.h"
#include "tests/surface/ContourFixture.h"

namespace {

using contourtest::ContourTest;
using contourtest::ReadLines;

class TerrainToContours : public ContourTest {
protected:
    void TearDown() override {
        ProgressClose();
        ContourTest::TearDown();
    }
    std::vector<contourtest::TracedLine> Trace(const std::string& grid, double interval, int resolution = 1,
                                               double least = -1e8, double greatest = 1e8,
                                               bool feet = false) {
        const std::string target = m_folder.file("contours.dra");
        EXPECT_EQ(npTer::SaveTerrainAsContours(grid, target, resolution, feet, greatest, least, interval), 1);
        return ReadLines(target);
    }
};

// A cone rising 1 unit per unit: one closed line per level round the top, first point on last.
TEST_F(TerrainToContours, AConeGivesOneClosedLinePerLevel) {
    const std::string grid =
        Grid("cone.ter", 21, 21, [](double x, double y) { return 100 - std::hypot(x - 100, y - 100); });
    const auto lines = Trace(grid, 10, 2, 5);
    EXPECT_EQ(contourtest::Names(lines),
              (std::set<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90"}));
    for (const auto& line : lines) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const auto& other) { return other.name == line.name; }),
                  1)
            << line.name;
        ASSERT_GE(line.points.size(), 4u);
        EXPECT_EQ(line.points.front().x, line.points.back().x) << line.name;
        EXPECT_EQ(line.points.front().y, line.points.back().y) << line.name;
        // The ends are kept vertices, the others not.
        EXPECT_EQ(line.flags.front() & NodeKeep, NodeKeep);
        EXPECT_EQ(line.flags.back() & NodeKeep, NodeKeep);
        EXPECT_EQ(line.flags[1] & NodeKeep, 0);
        const double radius = 100 - std::stod(line.name);
        for (const TxyRec& p : line.points)
            EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), radius, 0.05 * radius + 0.5) << line.name;
    }
}

// Heights on the levels themselves: a level along an edge or through a corner is written once,
// not twice, and its lines are whole.
TEST_F(TerrainToContours, LevelsOnEdgesAndCornersAreWrittenOnce) {
    const std::string grid = GridOf("steps.ter", {{0, 10, 20, 30}, {0, 10, 20, 30}, {0, 10, 20, 30}});
    const auto lines = Trace(grid, 10);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        const double x = std::stod(line.name);
        EXPECT_EQ(line.points.size(), 3u) << line.name;
        for (const TxyRec& p : line.points)
            EXPECT_EQ(p.x, x) << line.name;
        EXPECT_EQ(std::fabs(line.points.front().y - line.points.back().y), 20) << line.name;
    }
    EXPECT_EQ(contourtest::Names(lines), (std::set<std::string>{"0", "10", "20"}));
}

TEST_F(TerrainToContours, TheHeightRangeAndFeetPickTheLevels) {
    // Rising from 0 to 300: only 100, 150 and 200 between "min z" 100 and "max z" 200.
    const std::string ramp = Grid("ramp.ter", 31, 3, [](double x, double) { return x; });
    EXPECT_EQ(contourtest::Names(Trace(ramp, 50, 1, 100, 200)), (std::set<std::string>{"100", "150", "200"}));
    // 31 metres are 101.7 feet: levels up to 100.
    const std::string low = Grid("low.ter", 32, 3, [](double x, double) { return x / 10; });
    const auto feet = Trace(low, 10, 1, -1e8, 1e8, true);
    EXPECT_EQ(contourtest::Names(feet),
              (std::set<std::string>{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
    // A level of 12.5 is named as such; the lines of 10 m run where 10 m is.
    EXPECT_EQ(contourtest::Names(Trace(low, 12.5, 1, 12, 13)), (std::set<std::string>{"12.5"}));
    for (const auto& line : Trace(low, 10, 1))
        for (const TxyRec& p : line.points)
            EXPECT_NEAR(p.x, std::stod(line.name) * 10, 0.01) << line.name;
}

// An aborted run leaves the target as it was and reports failure; so do grids that do not open
// and intervals that are no intervals. Level files of an interrupted run are cleared.
TEST_F(TerrainToContours, FailureLeavesTheTargetAsItWas) {
    const std::string grid = Grid("ramp.ter", 31, 3, [](double x, double) { return x; });
    const std::string target = m_folder.write("contours.dra", "old contours");
    m_folder.write("tmp/stale.bxx", "left by an earlier run");
    ProgressStart(nullptr, "Test", 1);
    ProgressWindow()->aborted = true;
    EXPECT_EQ(npTer::SaveTerrainAsContours(grid, target, 1, false, 1e8, -1e8, 10), 0);
    ProgressClose();
    EXPECT_EQ(m_folder.read("contours.dra"), "old contours");
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("tmp/stale.bxx")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("tmp/10.bxx")));
    EXPECT_EQ(npTer::SaveTerrainAsContours(m_folder.file("absent.ter"), target, 1, false, 1e8, -1e8, 10), 0);
    EXPECT_EQ(npTer::SaveTerrainAsContours(grid, target, 1, false, 1e8, -1e8, 0), 0);
    // Coordinates beyond what a chain point holds in hundredths.
    const std::string far = rendertest::WriteSurfaceGridAt(
        m_folder.file("far.ter"), 3, 3, [](double x, double) { return x; }, 3e7, 0);
    EXPECT_EQ(npTer::SaveTerrainAsContours(far, target, 1, false, 1e8, -1e8, 1), 0);
    EXPECT_EQ(m_folder.read("contours.dra"), "old contours");
}

// A null cell is no height: its sub-cells give no segments, so its value makes no levels and no
// line comes near it.
TEST_F(TerrainToContours, NullCellsGiveNoContours) {
    const std::string grid = Grid(
        "hole.ter", 11, 11, [](double x, double y) { return x == 50 && y == 50 ? -9999.0 : 20 + x / 5; });
    const auto lines = Trace(grid, 10, 1);
    EXPECT_EQ(contourtest::Names(lines), (std::set<std::string>{"20", "30"}));
    for (const auto& line : lines)
        for (const TxyRec& p : line.points)
            EXPECT_GE(std::max(std::fabs(p.x - 50), std::fabs(p.y - 50)), 10) << line.name;
}

// Segments given out of order are chained at their matching ends, joins included.
TEST_F(TerrainToContours, ChainLevelJoinsSegmentsInAnyOrderIntoLines) {
    // Segments of the path 0-1-2-3-4-5 (x 100) arrive as 2-3, 0-1, 4-5, 1-2 reversed, 3-4.
    const int32_t segments[][4] = {{200, 0, 300, 0},
                                   {0, 0, 100, 0},
                                   {400, 0, 500, 0},
                                   {200, 0, 100, 0},
                                   {300, 0, 400, 0},
                                   // and a separate closed triangle
                                   {0, 900, 100, 900},
                                   {100, 900, 0, 1000},
                                   {0, 900, 0, 1000}};
    std::string bytes;
    for (const auto& segment : segments)
        for (const int32_t value : segment)
            for (int k = 0; k < 4; ++k)
                bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF);
    const std::string level = m_folder.write("7.5.bxx", bytes + "cut");
    const std::string drawing = m_folder.file("level.dra");
    ASSERT_TRUE(npTer::Tter::ChainLevel(level, "7.5", drawing));
    const auto lines = ReadLines(drawing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "7.5");
    Txyvalues path = lines[0].points;
    if (path.front().x > path.back().x)
        std::reverse(path.begin(), path.end());
    ASSERT_EQ(path.size(), 6u);
    for (size_t k = 0; k < path.size(); ++k)
        EXPECT_EQ(path[k].x, static_cast<double>(k)) << k;
    EXPECT_EQ(lines[1].points.size(), 4u);
    EXPECT_EQ(lines[1].points.front().x, lines[1].points.back().x);
    EXPECT_EQ(lines[1].points.front().y, lines[1].points.back().y);
}

TEST_F(TerrainToContours, AgreesWithGdalContour) {
    REQUIRE_OGR_TOOL("gdal_contour");
    const std::string grid = Grid("hills.ter", 60, 50, contourtest::Hills);
    const auto peer = contourtest::GdalContours(m_folder, 60, 50, 10, contourtest::Hills, 10,
                                                [](double level) { return npTer::Tter::LevelText(level); });
    contourtest::ExpectSameContours(contourtest::ByLevel(Trace(grid, 10)), peer, 10);
}

} // namespace
