// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_Buffer.h"

#include "tests/support/GeosReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

Txyvalues Bend(double degrees) {
    const double turn = degrees * kPi / 180;
    return {{0, 0}, {10, 0}, {10 + 10 * std::cos(turn), 10 * std::sin(turn)}};
}

} // namespace

TEST(ag_Buffer, AStraightLineGoesToTheSideOfItsNormal) {
    Tloopbuf buffer;
    ASSERT_TRUE(buffer.Offset({{0, 0}, {10, 0}}, 5));
    ASSERT_EQ(buffer.result.size(), 2u);
    EXPECT_DOUBLE_EQ(buffer.result[0].y, -5) << "the normal (B.y - A.y, A.x - B.x)";
    EXPECT_DOUBLE_EQ(buffer.result[1].x, 10);
    ASSERT_TRUE(buffer.Offset({{0, 0}, {10, 0}}, -5));
    ASSERT_EQ(buffer.result.size(), 2u);
    EXPECT_DOUBLE_EQ(buffer.result[0].x, 0) << "the line's direction is kept";
    EXPECT_DOUBLE_EQ(buffer.result[0].y, 5);
    EXPECT_FALSE(buffer.Offset({{0, 0}, {10, 0}}, 0)) << "nothing is offset by 0";
    EXPECT_EQ(buffer.result.size(), 2u);
    EXPECT_FALSE(buffer.Offset({{3, 3}, {3, 3}}, 4)) << "a line of one point";
}

TEST(ag_Buffer, OuterBendsAreRoundedInChordsOfNineDegreesAtMost) {
    const struct {
        double degrees;
        size_t arcPoints;
    } rows[] = {{100, 12}, {90, 11}, {45, 6}, {8, 1}};
    for (const auto& row : rows) {
        Tloopbuf buffer;
        const Txyvalues line = Bend(row.degrees);
        ASSERT_TRUE(buffer.Offset(line, 5)) << row.degrees;
        // Two points of the first segment, the arc's chord ends, the end of the last segment.
        EXPECT_EQ(buffer.result.size(), 2 + row.arcPoints + 1) << row.degrees;
        for (size_t i = 1; i + 1 < buffer.result.size(); ++i)
            EXPECT_NEAR(std::hypot(buffer.result[i].x - 10, buffer.result[i].y), 5, 1e-9) << row.degrees;
    }
}

TEST(ag_Buffer, InnerBendsAreCutWhereTheOffsetsCross) {
    Tloopbuf buffer;
    ASSERT_TRUE(buffer.Offset(Bend(90), -5));
    ASSERT_EQ(buffer.result.size(), 3u);
    EXPECT_NEAR(buffer.result[1].x, 5, 1e-9);
    EXPECT_NEAR(buffer.result[1].y, 5, 1e-9);
}

TEST(ag_Buffer, AnInnerSegmentThatCrossesNothingIsLeftOut) {
    // A jog of 3 down and back up, offset 6 upwards: the jog's upward segment lies inside the
    // turn, its offset (x = 74, y 0 to 3) crosses nothing of the result and is dropped.
    const Txyvalues line = {{0, 0}, {40, 0}, {40, 3}, {80, 3}, {80, 0}, {120, 0}};
    Tloopbuf buffer;
    ASSERT_TRUE(buffer.Offset(line, 6));
    for (const TxyRec& point : buffer.result)
        EXPECT_FALSE(std::fabs(point.x - 74) < 1e-9 && point.y >= 0) << point.x << ", " << point.y;
    EXPECT_DOUBLE_EQ(buffer.result.back().x, 120);
    EXPECT_DOUBLE_EQ(buffer.result.back().y, -6);
    // The jog's downward segment is cut where the arc round (40, 0) reaches y = -3.
    bool cut = false;
    for (const TxyRec& point : buffer.result)
        cut =
            cut || (std::fabs(point.y + 3) < 1e-9 && std::fabs(std::hypot(point.x - 40, point.y) - 6) < 0.05);
    EXPECT_TRUE(cut);
}

TEST(ag_Buffer, PixelResultsDropRepeatedPixels) {
    std::vector<platform::CanvasPoint> arc;
    for (int degrees = 0; degrees <= 180; degrees += 3)
        arc.push_back({static_cast<int>(std::lround(100 + 40 * std::cos(degrees * kPi / 180))),
                       static_cast<int>(std::lround(100 + 40 * std::sin(degrees * kPi / 180)))});
    Tloopbuf& buffer = LoopBuffer();
    ASSERT_TRUE(buffer.OffsetPixels(arc.data(), static_cast<int>(arc.size()), 38));
    ASSERT_GT(buffer.pixels.size(), 2u);
    for (size_t i = 1; i < buffer.pixels.size(); ++i)
        EXPECT_FALSE(buffer.pixels[i] == buffer.pixels[i - 1]) << i;
    EXPECT_LT(buffer.pixels.size(), buffer.result.size()) << "near the centre many points share a pixel";
    EXPECT_EQ(&buffer, &LoopBuffer());
}

// GEOS offsets to the left of the direction in coordinates whose y grows upwards, which is the
// side of our negative distances; its round joins use 10 segments a quarter, our 9 degrees.
TEST(ag_Buffer, OffsetsMatchGeosOneSidedOffsets) {
    testsupport::Geos geos;
    std::vector<Txyvalues> lines = {
        {{0, 0}, {100, 0}},
        {{0, 0}, {60, 0}, {60, 60}},
        {{0, 0}, {40, 30}, {80, -10}, {120, 40}, {160, 0}},
    };
    Txyvalues wave;
    for (int x = 0; x <= 200; x += 10)
        wave.push_back({static_cast<double>(x), 30 * std::sin(x / 30.0)});
    lines.push_back(wave);
    for (size_t l = 0; l < lines.size(); ++l) {
        for (const double distance : {8.0, -8.0, 3.0}) {
            Tloopbuf buffer;
            ASSERT_TRUE(buffer.Offset(lines[l], distance));
            auto ours = geos.Line(buffer.result);
            auto line = geos.Line(lines[l]);
            auto reference =
                geos.Own(GEOSOffsetCurve_r(geos.Handle(), line.get(), -distance, 10, GEOSBUF_JOIN_ROUND, 5));
            ASSERT_NE(reference, nullptr);
            double hausdorff = 0;
            ASSERT_EQ(
                GEOSHausdorffDistanceDensify_r(geos.Handle(), ours.get(), reference.get(), 0.05, &hausdorff),
                1);
            EXPECT_LT(hausdorff, 0.5) << "line " << l << " at " << distance;
        }
    }
}
