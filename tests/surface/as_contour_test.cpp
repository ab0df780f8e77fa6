// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_contour.h"

#include "tests/surface/ContourFixture.h"

#include <ostream>

namespace {

using contourtest::ContourTest;
using contourtest::ReadLines;

// A block of heights, southern row first, 10 units apart from (0, 0).
Tterbit BlockOf(const std::vector<std::vector<double>>& heights, double nullValue = -9999) {
    Tterbit bit;
    bit.SetSize(static_cast<int32_t>(heights.front().size()), static_cast<int32_t>(heights.size()),
                nullValue);
    bit.SetOrigin(0, 0, 10);
    for (size_t r = 0; r < heights.size(); ++r)
        for (size_t c = 0; c < heights[r].size(); ++c)
            bit.SetCell(static_cast<int32_t>(c), static_cast<int32_t>(r), heights[r][c]);
    return bit;
}

struct TraceAllRow {
    const char* label;
    std::vector<double> columnHeights; // every row alike
    std::vector<double> levels;
};
void PrintTo(const TraceAllRow& row, std::ostream* out) {
    *out << row.label;
}

class TraceAllLevels : public ::testing::TestWithParam<TraceAllRow> {};

// Each level is a north-south line just east of the column of that height, over all three rows;
// a start in the middle of a line gives it as two lines meeting there.
TEST_P(TraceAllLevels, TracesTheMultiplesStrictlyInsideTheRangeEastOfTheirColumns) {
    const TraceAllRow& row = GetParam();
    Tterbit bit = BlockOf({row.columnHeights, row.columnHeights, row.columnHeights});
    std::vector<double> levels;
    bit.onLevel = [&](Tterbit& traced) {
        levels.push_back(traced.Level());
        double south = 1e9, north = -1e9;
        const double columnX = (traced.Level() - row.columnHeights.front()) / 10 * 10;
        for (const Txyvalues& line : traced.Lines())
            for (const TxyRec& p : line) {
                EXPECT_GT(p.x, columnX) << traced.Level();
                EXPECT_LT(p.x, columnX + 0.001) << traced.Level();
                south = std::min(south, p.y);
                north = std::max(north, p.y);
            }
        EXPECT_EQ(south, 0) << traced.Level();
        EXPECT_EQ(north, 20) << traced.Level();
        EXPECT_LE(traced.Lines().size(), 2u);
    };
    bit.TraceAll(10);
    EXPECT_EQ(levels, row.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, TraceAllLevels,
    ::testing::Values(TraceAllRow{"zero to fifty", {0, 10, 20, 30, 40, 50}, {10, 20, 30, 40}},
                      TraceAllRow{"from minus fifteen", {-15, -5, 5, 15, 25}, {-10, 0, 10, 20}}));

TEST(Tterbit, ACellExactlyAtALevelCountsBelowIt) {
    Tterbit bit = BlockOf({{10, 10, 10}, {10, 20, 10}, {10, 10, 10}});
    // The peak's level is not above the peak: nothing.
    bit.TraceLevel(20);
    EXPECT_TRUE(bit.Lines().empty());
    // The rim at the level is below it, so the level rings the peak right at the rim: one
    // closed line through the six triangles round the peak.
    bit.TraceLevel(10);
    ASSERT_EQ(bit.Lines().size(), 1u);
    const Txyvalues& ring = bit.Lines().front();
    ASSERT_EQ(ring.size(), 7u);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
    for (const TxyRec& p : ring) {
        const double nearestX = std::round(p.x / 10) * 10, nearestY = std::round(p.y / 10) * 10;
        EXPECT_LT(std::hypot(p.x - nearestX, p.y - nearestY), 0.001);
        EXPECT_FALSE(nearestX == 10 && nearestY == 10);
    }
}

// A null corner stops every line, whether the null value lies below the heights or above them.
TEST(Tterbit, TrianglesWithANullCornerAreNeverCrossed) {
    for (const double nullValue : {-9999.0, 32767.0}) {
        const std::vector<double> ramp = {0, 10, 20, 30, 40, 50};
        std::vector<double> middle = ramp;
        middle[3] = nullValue;
        Tterbit bit = BlockOf({ramp, middle, ramp}, nullValue);
        std::vector<double> levels;
        bit.onLevel = [&](Tterbit& traced) {
            levels.push_back(traced.Level());
            if (traced.Level() != 30)
                return;
            // Column 3 is the level's column: only the sliver of the south-eastern triangle of
            // cell (3, 0), which has no null corner, is left of it.
            for (const Txyvalues& line : traced.Lines())
                for (const TxyRec& p : line)
                    EXPECT_LT(p.y, 0.001) << nullValue;
        };
        bit.TraceAll(10);
        EXPECT_EQ(levels, (std::vector<double>{10, 20, 30, 40})) << nullValue;
    }
}

// Through triangles A and B of the cells all round: a contour round a peak comes back to the
// crossing it started from, in one line.
TEST(Tterbit, FollowsTheNeighboursOfBothTrianglesRoundAPeak) {
    std::vector<std::vector<double>> cone(7, std::vector<double>(7));
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            cone[static_cast<size_t>(r)][static_cast<size_t>(c)] = 30 - 10 * std::hypot(c - 3, r - 3) / 1.5;
    Tterbit bit = BlockOf(cone);
    bit.TraceLevel(15);
    ASSERT_EQ(bit.Lines().size(), 1u);
    const Txyvalues& ring = bit.Lines().front();
    EXPECT_GT(ring.size(), 20u);
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
    for (const TxyRec& p : ring)
        EXPECT_NEAR(std::hypot(p.x - 30, p.y - 30), 22.5, 2) << p.x << " " << p.y;
    // Every cell the ring passes is passed once: no point repeats but the closing one.
    for (size_t a = 0; a + 1 < ring.size(); ++a)
        for (size_t b = a + 1; b + 1 < ring.size(); ++b)
            EXPECT_FALSE(ring[a].x == ring[b].x && ring[a].y == ring[b].y) << a << " " << b;
}

// Lines cut at block borders go on in the next block as lines of their own.
TEST_F(ContourTest, BlocksShareTheirBorderSoLinesGoOnAcrossThem) {
    const std::string grid = Grid("slope.ter", 9, 9, [](double x, double y) { return x + 0.25 * y; });
    TterContours contours(grid);
    contours.blockSize = 4;
    contours.RunLevel(41);
    const std::string target = m_folder.file("slope.dra");
    ASSERT_TRUE(contours.SaveAs(target));
    const auto lines = ReadLines(target);
    double south = 1e9, north = -1e9;
    for (const auto& line : lines)
        for (const TxyRec& p : line.points) {
            south = std::min(south, p.y);
            north = std::max(north, p.y);
            EXPECT_NEAR(p.x + 0.25 * p.y, 41, 1e-3);
        }
    EXPECT_GE(lines.size(), 2u);
    EXPECT_NEAR(south, 0, 1e-9);
    EXPECT_NEAR(north, 80, 1e-9);
}

TEST(TterContours, LevelTextHasAtMostFourDecimalsAndNoTrailingZeros) {
    const std::pair<double, const char*> rows[] = {
        {10, "10"}, {12.5, "12.5"}, {-5, "-5"}, {1.234567, "1.2346"}, {0.1 + 0.2, "0.3"}, {100.25, "100.25"}};
    for (const auto& [level, text] : rows)
        EXPECT_EQ(TterContours::LevelText(level), text) << level;
}

TEST_F(ContourTest, RunsAnIntervalIntoItsWorkFileAndSavesItUnderAName) {
    const std::string grid =
        GridOf("ramp.ter", {{0, 10, 20, 30, 40, 50}, {0, 10, 20, 30, 40, 50}, {0, 10, 20, 30, 40, 50}});
    TterContours contours(grid);
    ASSERT_TRUE(contours.IsOpen());
    contours.previewWidth = 60;
    contours.RunInterval(10);
    EXPECT_EQ(contours.progress, 100);
    const std::string target = m_folder.file("lines.dra");
    ASSERT_TRUE(contours.SaveAs(target));
    const auto lines = ReadLines(target);
    EXPECT_EQ(contourtest::Names(lines), (std::set<std::string>{"10", "20", "30", "40"}));
    for (const auto& line : lines)
        EXPECT_EQ(line.id, line.name);
    // The preview is as wide as asked and keeps the grid's shape, with the lines drawn in black.
    EXPECT_EQ(contours.Preview().width(), 60);
    EXPECT_EQ(contours.Preview().height(), 30);
    bool black = false;
    for (int y = 0; y < contours.Preview().height(); ++y)
        for (int x = 0; x < contours.Preview().width(); ++x)
            black = black || contours.Preview().pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black);
    // A fresh work file follows: a single level saved next holds only that level.
    contours.RunLevel(25);
    ASSERT_TRUE(contours.SaveAs(target));
    EXPECT_EQ(contourtest::Names(ReadLines(target)), (std::set<std::string>{"25"}));
    // A name that cannot be written says so and leaves nothing half written.
    EXPECT_FALSE(contours.SaveAs(m_folder.file("missing/lines.dra")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("missing")));
}

TEST_F(ContourTest, SamplesPerCellDensifyTheGridBlockByBlock) {
    const std::string grid = Grid("plane.ter", 11, 11, [](double x, double y) { return x + 0.5 * y; });
    TterContours contours(grid);
    contours.samples = 3;
    EXPECT_EQ(contours.DenseColumns(), 31);
    EXPECT_EQ(contours.DenseRows(), 31);
    std::vector<std::pair<int, int>> blocks;
    contours.onBlock = [&] { blocks.emplace_back(contours.Bit().Columns(), contours.Bit().Rows()); };
    contours.RunInterval(20);
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{31, 31}}));
    ASSERT_TRUE(contours.SaveAs(m_folder.file("levels.dra")));
    EXPECT_EQ(contourtest::Names(ReadLines(m_folder.file("levels.dra"))),
              (std::set<std::string>{"20", "40", "60", "80", "100", "120", "140"}));
    // The cubic through a plane is the plane: the level 40 lies on x + y / 2 = 40.
    contours.blockSize = 10; // rounded down to 9 dense cells: 4 blocks each way, sharing borders
    blocks.clear();
    contours.RunLevel(40);
    ASSERT_EQ(blocks.size(), 16u);
    EXPECT_EQ(blocks.front(), (std::pair<int, int>{10, 10}));
    EXPECT_EQ(blocks.back(), (std::pair<int, int>{4, 4}));
    const std::string target = m_folder.file("plane.dra");
    ASSERT_TRUE(contours.SaveAs(target));
    const auto lines = ReadLines(target);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        for (const TxyRec& p : line.points)
            EXPECT_NEAR(p.x + 0.5 * p.y, 40, 1e-3);
}

// Densified points next to a null cell are null too: the null area gets no ring of false
// contours, and the lines keep clear of it.
TEST_F(ContourTest, DensifiedTracingMakesNoContoursRoundANullArea) {
    const std::string grid = Grid("hole.ter", 9, 9, [](double x, double y) {
        if (x == 40 && y == 40)
            return -9999.0;
        return 5 + x / 40;
    });
    TterContours contours(grid);
    contours.samples = 2;
    contours.RunInterval(1);
    const std::string target = m_folder.file("hole.dra");
    ASSERT_TRUE(contours.SaveAs(target));
    const auto lines = ReadLines(target);
    EXPECT_EQ(contourtest::Names(lines), (std::set<std::string>{"6"}));
    for (const auto& line : lines)
        for (const TxyRec& p : line.points)
            EXPECT_GE(std::max(std::fabs(p.x - 40), std::fabs(p.y - 40)), 10 - 1e-6);
}

// gdal_contour on the same lattice: the same levels, lengths within 0.5 % and every vertex
// within a cell of the other's lines.
TEST_F(ContourTest, AgreesWithGdalContour) {
    REQUIRE_OGR_TOOL("gdal_contour");
    const std::string grid = Grid("hills.ter", 60, 50, contourtest::Hills);
    TterContours contours(grid);
    contours.RunInterval(10);
    const std::string target = m_folder.file("hills.dra");
    ASSERT_TRUE(contours.SaveAs(target));
    const auto peer = contourtest::GdalContours(m_folder, 60, 50, 10, contourtest::Hills, 10,
                                                [](double level) { return TterContours::LevelText(level); });
    contourtest::ExpectSameContours(contourtest::ByLevel(ReadLines(target)), peer, 10);
}

} // namespace
