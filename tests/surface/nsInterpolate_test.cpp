// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsInterpolate.h"

#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks spot-height interpolation by TsInterpolate against averages worked out plainly here and
// against gdal_grid. Points go in through AddPoint, public settings choose neighbours and weights,
// and HeightAt combines the two: mode 0 takes all points, 1 those within a range, 2 the nearest N
// and 3 the nearest of each sector. The neighbour list is shared state that a search refills, so
// tests read or copy it before the next one. Boundary drawings, written by a helper, add an
// outline that holds or pulls the heights.
struct Spot {
    double x, y, z;
};

// Keeps the order of the list, so in a new interpolator a spot's index is its place in it.
void AddAll(TsInterpolate& interpolate, const std::vector<Spot>& spots) {
    for (const Spot& spot : spots)
        interpolate.AddPoint(spot.x, spot.y, spot.z);
}

// Inverse-distance weighting of the spots by the power, computed plainly.
double PlainAverage(const std::vector<Spot>& spots, double x, double y, double power) {
    double sum = 0, weights = 0;
    for (const Spot& spot : spots) {
        // A spot at (x, y) itself would give an infinite weight and no usable average, so callers
        // ask between the spots.
        const double w = 1 / std::pow(std::hypot(spot.x - x, spot.y - y), power);
        sum += w * spot.z;
        weights += w;
    }
    return sum / weights;
}

// A drawing file of the shapes, each a polygon (kind 2) or line (kind 1) in coordinate text.
std::string DrawingOf(testsupport::TempFolder& folder, const std::string& name,
                      const std::vector<std::pair<uint8_t, std::string>>& shapes) {
    const std::string path = folder.file(name);
    auto file = Tvector::CreateOutput(path);
    for (const auto& [kind, text] : shapes) {
        gobRecPtr object = ObjectFromText(kind, text);
        EXPECT_TRUE(file->WriteObject(object.get()));
    }
    EXPECT_TRUE(file->Close());
    return path;
}

const std::vector<Spot> kSpots = {{0, 0, 10}, {100, 0, 20}, {0, 100, 30}, {100, 100, 40}, {40, 70, 55}, {75, 20, 5}};

TEST(SpotHeights, AnswerTheirOwnHeightInEveryMode) {
    for (int32_t mode = 0; mode < 4; ++mode) {
        TsInterpolate interpolate;
        interpolate.SetMode(mode);
        // The spots lie at most about 141 apart, so a range of 1000 lets mode 1 reach them all.
        interpolate.range = 1000;
        AddAll(interpolate, kSpots);
        for (const Spot& spot : kSpots)
            EXPECT_EQ(interpolate.HeightAt(spot.x, spot.y), spot.z) << "mode " << mode;
    }
}

TEST(SpotHeights, WeightTypesArePowersOfTheDistance) {
    struct Row {
        int32_t type;
        double power;
    };
    // The power is the type plus one, so type 7 weighs by 1 / d^8.
    for (const Row& row : {Row{0, 1}, Row{1, 2}, Row{2, 3}, Row{3, 4}, Row{7, 8}}) {
        TsInterpolate interpolate;
        interpolate.weightType = row.type;
        AddAll(interpolate, kSpots);
        EXPECT_NEAR(interpolate.HeightAt(33, 61), PlainAverage(kSpots, 33, 61, row.power), 1e-9) << row.type;
    }
    // A formula weight: 1 / d² by formula gives type 1's heights.
    TsInterpolate formula;
    // Type 9 takes the weight from the formula, which is parsed here before the first query.
    formula.weightType = 9;
    formula.Formula().Parse("1 / (DISTANCE * DISTANCE)");
    ASSERT_TRUE(formula.Formula().Valid) << formula.Formula().ErrorText;
    AddAll(formula, kSpots);
    EXPECT_NEAR(formula.HeightAt(33, 61), PlainAverage(kSpots, 33, 61, 2), 1e-9);
}

TEST(SpotHeights, TheFirstPointSetsTheExtentAndTheMeanRuns) {
    TsInterpolate interpolate;
    interpolate.AddPoint(100, 50, 7);
    EXPECT_EQ(interpolate.XMin(), 100);
    EXPECT_EQ(interpolate.XMax(), 100);
    EXPECT_EQ(interpolate.YMin(), 50);
    EXPECT_EQ(interpolate.YMax(), 50);
    EXPECT_EQ(interpolate.AddPoint(90, 80, 13), 1);
    EXPECT_EQ(interpolate.XMin(), 90);
    EXPECT_EQ(interpolate.YMax(), 80);
    // The longer side of the extent: x runs 90 to 100, y runs 50 to 80.
    EXPECT_EQ(interpolate.Span(), 30);
    EXPECT_EQ(interpolate.MeanHeight(), 10);
    EXPECT_EQ(interpolate.FindPoint(90, 80), 1);
    EXPECT_EQ(interpolate.FindPoint(90, 80.0000001), -1);
    interpolate.Clear();
    EXPECT_EQ(interpolate.MeanHeight(), 0);
    EXPECT_TRUE(interpolate.Points().empty());
}

TEST(SpotHeights, NearestNTakesEveryPointAsFarAsTheNth) {
    TsInterpolate interpolate;
    interpolate.SetMode(2);
    interpolate.nearestCount = 3;
    AddAll(interpolate, {{10, 0, 1}, {0, 10, 2}, {-10, 0, 3}, {0, -10, 6}, {50, 50, 100}});
    // Four points tie at distance 10, so a count of 3 takes all four with equal weights: (1 + 2 +
    // 3 + 6) / 4 = 3.
    EXPECT_DOUBLE_EQ(interpolate.HeightAt(0, 0), 3);
    // The far point is left out: with all five the answer would differ.
    EXPECT_EQ(interpolate.nearestCount, 3);
    // The mean of the query's neighbours is put back afterwards.
    EXPECT_DOUBLE_EQ(interpolate.MeanHeight(), 112.0 / 5);
}

TEST(SpotHeights, NearestNIsLoweredToThePointCountAndKeepsIt) {
    TsInterpolate interpolate;
    interpolate.SetMode(2);
    AddAll(interpolate, {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}});
    EXPECT_EQ(interpolate.nearestCount, 6);
    interpolate.HeightAt(3, 3);
    // The query writes the lowered count back into the public field, and a later AddPoint does not
    // raise it: set nearestCount again after adding points.
    EXPECT_EQ(interpolate.nearestCount, 4);
    interpolate.AddPoint(20, 20, 5);
    interpolate.HeightAt(3, 3);
    EXPECT_EQ(interpolate.nearestCount, 4);
}

TEST(SpotHeights, SortByDistancePutsTheLaterOfEquallyFarPointsFirst) {
    TsInterpolate interpolate;
    AddAll(interpolate, {{5, 0, 1}, {1, 0, 2}, {0, 5, 3}, {-5, 0, 4}, {0, 2, 5}});
    interpolate.SortByDistance(0, 0);
    std::vector<int32_t> order;
    for (const TneighbourRec& entry : interpolate.Neighbours())
        order.push_back(entry.index);
    // Points 0, 2 and 3 all lie at distance 5 and come out as 3, 2, 0.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 4, 3, 2, 0}));
}

TEST(SpotHeights, TheBucketSearchGivesTheHeadOfTheFullSort) {
    // Points on a coarse lattice, many of them twice, so that equal distances abound.
    std::mt19937 random(7);
    // 41 x 41 = 1681 places for 3000 points make repeats certain.
    std::uniform_int_distribution<int> place(0, 40);
    TsInterpolate interpolate;
    for (int i = 0; i < 3000; ++i)
        interpolate.AddPoint(place(random) * 2.5, place(random) * 1.5, i);
    std::uniform_real_distribution<double> query(-30, 130);
    for (int q = 0; q < 300; ++q) {
        // Whole x values can hit lattice columns: from x = 5, points at 2.5 and 7.5 in one row are
        // equally far.
        const double x = q % 3 ? std::round(query(random)) : query(random), y = query(random) * 0.6;
        const size_t count = 1 + static_cast<size_t>(q % 9);
        interpolate.SortByDistance(x, y);
        // A copy, because NearestByDistance refills the same list.
        const std::vector<TneighbourRec> all = interpolate.Neighbours();
        interpolate.NearestByDistance(x, y, count);
        const std::vector<TneighbourRec>& head = interpolate.Neighbours();
        ASSERT_GE(head.size(), count);
        size_t expected = count;
        // Ties with the last wanted entry belong to the head: sorted distances 1, 2, 5, 5, 5 and a
        // count of 3 give 5 entries.
        while (expected < all.size() && all[expected].distance == all[count - 1].distance)
            ++expected;
        ASSERT_EQ(head.size(), expected) << x << ", " << y;
        for (size_t i = 0; i < head.size(); ++i) {
            EXPECT_EQ(head[i].index, all[i].index) << x << ", " << y << " entry " << i;
            EXPECT_EQ(head[i].distance, all[i].distance);
        }
    }
}

TEST(SpotHeights, SectorsTakeTheNearestPointOfEachSector) {
    TsInterpolate interpolate;
    interpolate.SetMode(3);
    interpolate.weightType = 1;
    AddAll(interpolate, {{0, 10, 10}, {0, 30, 1000}, {0, -20, 40}, {0.5, -40, 2000}});
    const double height = interpolate.HeightAt(0, 0);
    int filled = 0;
    // An empty sector has an entry with a negative index.
    for (const TneighbourRec& entry : interpolate.Neighbours())
        filled += entry.index >= 0;
    EXPECT_EQ(filled, 2);
    // The two directions each yield their nearer point: (10 / 100 + 40 / 400) / (1 / 100 + 1 /
    // 400) = 16.
    EXPECT_NEAR(height, PlainAverage({{0, 10, 10}, {0, -20, 40}}, 0, 0, 2), 1e-9);
    // A point closer than the minimum distance ends the search with its index.
    interpolate.minimumDistance = 15;
    EXPECT_EQ(interpolate.NearestPerSector(6, 0, 0), 0);
    EXPECT_EQ(interpolate.HeightAt(0, 1), 10);
}

TEST(SpotHeights, APointWithinTheMinimumDistanceAnswers) {
    for (int32_t mode = 0; mode < 4; ++mode) {
        TsInterpolate interpolate;
        interpolate.SetMode(mode);
        interpolate.range = 1000;
        interpolate.minimumDistance = 2;
        AddAll(interpolate, kSpots);
        // (41, 70.5) is about 1.12 from the spot (40, 70), inside the distance of 2, so its 55
        // comes back unweighted.
        EXPECT_EQ(interpolate.HeightAt(41, 70.5), 55) << "mode " << mode;
    }
}

TEST(SpotHeights, AVeryNearPointIsTheAnswerForInverseSquares) {
    TsInterpolate interpolate;
    interpolate.weightType = 1;
    AddAll(interpolate, kSpots);
    const double height = interpolate.HeightAt(40.00005, 70);
    // Exact equality on purpose: a weighted average would still carry a trace of the other spots,
    // about 1e-10.
    EXPECT_EQ(height, 55);
}

TEST(SpotHeights, RangeModeWeighsOnlyPointsStrictlyInside) {
    TsInterpolate interpolate;
    interpolate.SetMode(1);
    interpolate.weightType = 1;
    interpolate.range = 50;
    AddAll(interpolate, {{10, 0, 10}, {0, 20, 30}, {50, 0, 1000}});
    // The point at exactly 50 is left out; the other two give (10 / 100 + 30 / 400) / (1 / 100 + 1
    // / 400) = 14.
    EXPECT_NEAR(interpolate.HeightAt(0, 0), PlainAverage({{10, 0, 10}, {0, 20, 30}}, 0, 0, 2), 1e-9);
    // Nothing in range: the mean height.
    EXPECT_NEAR(interpolate.HeightAt(500, 500), (10 + 30 + 1000) / 3.0, 1e-9);
}

TEST(SpotHeights, AnEmptyInterpolatorAnswersTheCallersValueOrTheBoundaryHeight) {
    testsupport::TempFolder folder;
    TsInterpolate interpolate;
    EXPECT_EQ(interpolate.HeightAt(1, 2), 0);
    EXPECT_EQ(interpolate.HeightAt(1, 2, -999), -999);
    interpolate.SetMode(2);
    EXPECT_EQ(interpolate.HeightAt(1, 2, -999), -999);
    // An empty interpolator leaves the count alone instead of lowering it to 0 points.
    EXPECT_EQ(interpolate.nearestCount, 6);
    interpolate.boundaryHeight = 12;
    ASSERT_TRUE(interpolate.SetBoundary(DrawingOf(folder, "area.dra", {{2, "0 0, 100 0, 100 100, 0 100, 0 0"}})));
    // A boundary takes the place of the caller's value: with no points, its height is the only one
    // left to answer.
    EXPECT_DOUBLE_EQ(interpolate.HeightAt(50, 50, -999), 12);
    EXPECT_EQ(interpolate.HeightAt(500, 50, -999), 12);
}

TEST(SpotHeights, BoundaryModesHoldOrPullHeights) {
    testsupport::TempFolder folder;
    const std::string area = DrawingOf(folder, "area.dra",
                                       {{1, "-50 -50, -40 -40"}, {2, "0 0, 100 0, 100 100, 0 100, 0 0"}});
    const std::vector<Spot> spots = {{20, 20, 50}, {80, 30, 60}, {50, 80, 70}};
    {
        // Mode 1: outside every polygon the boundary height; inside, the boundary pulls as one
        // more neighbour at the distance to the outline, weighed one power higher.
        TsInterpolate interpolate;
        interpolate.weightType = 1;
        interpolate.boundaryHeight = -5;
        AddAll(interpolate, spots);
        ASSERT_TRUE(interpolate.SetBoundary(area));
        // The region covers lines too: -50 comes from the line, 100 from the square.
        EXPECT_EQ(interpolate.RegionXMin(), -50);
        EXPECT_EQ(interpolate.RegionXMax(), 100);
        EXPECT_EQ(interpolate.HeightAt(150, 50), -5);
        EXPECT_FALSE(interpolate.BoundaryTest(150, 50));
        ASSERT_TRUE(interpolate.BoundaryTest(50, 40));
        // BoundaryTest leaves the distance for BoundaryDistance, so the test has to come first;
        // here the nearest edge is y = 0.
        EXPECT_NEAR(interpolate.BoundaryDistance(), 40, 1e-9);
        double sum = 0, weights = 0;
        const double mean = 60;
        for (const Spot& s : spots) {
            const double w = 1 / std::pow(std::hypot(s.x - 50, s.y - 40), 2);
            // Heights are weighed as offsets from the mean of 60, which is added back at the end.
            sum += w * (s.z - mean);
            weights += w;
        }
        // Weight type 1 is power 2, so the outline weighs by power 3: 1 / 64000.
        const double boundaryWeight = 1 / std::pow(40.0, 3);
        sum += boundaryWeight * (-5 - mean);
        weights += boundaryWeight;
        EXPECT_NEAR(interpolate.HeightAt(50, 40), mean + sum / weights, 1e-9);
        EXPECT_EQ(interpolate.MeanHeight(), 60);
    }
    {
        // Mode 2: inside a polygon the boundary height; outside, the distance to the outline.
        TsInterpolate interpolate;
        interpolate.boundaryMode = 2;
        interpolate.boundaryHeight = 3;
        AddAll(interpolate, spots);
        ASSERT_TRUE(interpolate.SetBoundary(area));
        EXPECT_EQ(interpolate.HeightAt(50, 40), 3);
        ASSERT_TRUE(interpolate.BoundaryTest(130, 50));
        EXPECT_NEAR(interpolate.BoundaryDistance(), 30, 1e-9);
    }
    {
        // Mode 0: lines and polygons are breaklines; the nearest one gives the distance.
        TsInterpolate interpolate;
        interpolate.boundaryMode = 0;
        ASSERT_TRUE(interpolate.SetBoundary(area));
        // The foot of the perpendicular lies 1.25 lengths along the line, past its end, so the end
        // point counts.
        ASSERT_TRUE(interpolate.BoundaryTest(-45, -30));
        // The line's nearer end, (-40, -40), is nearer than the square.
        EXPECT_NEAR(interpolate.BoundaryDistance(), std::hypot(5.0, 10.0), 1e-9);
    }
    // Without a boundary there is no boundary term: plain weighting.
    TsInterpolate plain;
    plain.weightType = 1;
    AddAll(plain, spots);
    EXPECT_TRUE(plain.BoundaryTest(50, 40));
    // The distance without a boundary is so large that a weight taken from it would vanish.
    EXPECT_EQ(plain.BoundaryDistance(), 9.9e32);
    EXPECT_NEAR(plain.HeightAt(50, 40), PlainAverage(spots, 50, 40, 2), 1e-9);
    EXPECT_FALSE(plain.SetBoundary(folder.file("absent.dra")));
    EXPECT_FALSE(plain.HasBoundary());
}

// Inverse-distance grids against `gdal_grid`: 1,000 random points onto 100 x 100 nodes. gdal_grid
// puts its nodes at cell centres, so its -txe/-tye run half a cell beyond our lattice; python3-gdal
// prints every node centre with its value.
const char* kDumpNodes = R"(
import sys
from osgeo import gdal
ds = gdal.Open(sys.argv[1])
gt = ds.GetGeoTransform()
data = ds.GetRasterBand(1).ReadAsArray()
for line in range(ds.RasterYSize):
    for col in range(ds.RasterXSize):
        print(repr(gt[0] + (col + 0.5) * gt[1]), repr(gt[3] + (line + 0.5) * gt[5]), repr(float(data[line][col])))
)";

struct GridCase {
    const char* label;
    int32_t mode;
    const char* algorithm;
};

// gtest finds this by argument-dependent lookup to print the parameter, so it has to stay in
// GridCase's namespace.
void PrintTo(const GridCase& row, std::ostream* out) {
    *out << row.label;
}

class SpotHeightsAgainstGdalGrid : public ::testing::TestWithParam<GridCase> {
protected:
    testsupport::TempFolder m_folder;
};

TEST_P(SpotHeightsAgainstGdalGrid, EveryNodeAgrees) {
    if (testsupport::OgrToolPath("gdal_grid").empty() || testsupport::GdalPython().empty())
        GTEST_SKIP() << "GDAL tools are not installed";
    std::mt19937 random(154);
    std::uniform_real_distribution<double> place(0, 1000), height(0, 500);
    std::vector<Spot> spots(1000);
    std::ostringstream csv;
    // 17 digits bring a double back unchanged, so both programs weigh the same points.
    csv.precision(17);
    csv << "x,y,z\n";
    for (Spot& spot : spots) {
        spot = {place(random), place(random), height(random)};
        csv << spot.x << "," << spot.y << "," << spot.z << "\n";
    }
    m_folder.write("spots.csv", csv.str());
    const std::string vrt = m_folder.write(
        "spots.vrt", "<OGRVRTDataSource><OGRVRTLayer name=\"spots\"><SrcDataSource>" + m_folder.file("spots.csv") +
                         "</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
                         "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
                         "</OGRVRTLayer></OGRVRTDataSource>");
    // Our lattice: 100 x 100 nodes from (0.5, 0.5) with 10 between them.
    const std::string out = m_folder.file("grid.tif");
    std::string output;
    // AVX and SSE are off because those paths work in single precision, too coarse for the 1e-9
    // check. The range -4.5 to 995.5 in 100 cells of 10 puts the first centre at 0.5.
    ASSERT_TRUE(testsupport::RunOgrTool("gdal_grid", {"--config", "GDAL_USE_AVX", "NO", "--config", "GDAL_USE_SSE", "NO", "-q", "-a", GetParam().algorithm, "-zfield", "z", "-ot",
                                                      "Float64", "-txe", "-4.5", "995.5", "-tye", "-4.5", "995.5",
                                                      "-outsize", "100", "100", "-l", "spots", vrt, out},
                                        output))
        << output;
    ASSERT_TRUE(testsupport::RunOgrTool(testsupport::GdalPython(), {"-c", kDumpNodes, out}, output)) << output;

    TsInterpolate interpolate;
    interpolate.SetMode(GetParam().mode);
    interpolate.weightType = 1;
    // Matches max_points=6 of the nearest case; mode 0 weighs all points regardless.
    interpolate.nearestCount = 6;
    AddAll(interpolate, spots);
    std::istringstream nodes(output);
    int compared = 0;
    for (double x = 0, y = 0, peer = 0; nodes >> x >> y >> peer; ++compared) {
        const double ours = interpolate.HeightAt(x, y);
        // The tolerance is relative: a peer of 200 allows 2e-7.
        EXPECT_NEAR(ours, peer, 1e-9 * std::fabs(peer)) << x << ", " << y;
    }
    // Fails when the printed nodes stop early, which the loop alone would accept.
    EXPECT_EQ(compared, 100 * 100);
}

// The label becomes part of the test name, where gtest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, SpotHeightsAgainstGdalGrid,
                         ::testing::Values(GridCase{"AllPoints", 0, "invdist:power=2:smoothing=0"},
                                           GridCase{"NearestSix", 2, "invdistnn:power=2:max_points=6:radius=100000"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
