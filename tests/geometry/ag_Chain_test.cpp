// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Chain.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// Measures shapes with Txy and edits point lists with TchainFactory, comparing both with figures
// that can be worked out by hand. Shapes are written as text, a comma between points and a
// semicolon between rings, and parsed by Chain or Chains. A Txy is given the address of a shape
// and then asked questions; besides the return value, its answers stay in public fields, so a
// field has to be read before the next query on the same object. TchainFactory changes the lists
// passed to it in place, which makes the order of calls in its edit test part of the expected
// values.
const char* const SquareWithHole = "0 0, 0 10, 10 10, 10 0, 0 0; 3 3, 6 3, 6 6, 3 6, 3 3";

TEST(TxyMeasure, OuterRingAndHole) {
    TpolyXyValues polygon = Chains(SquareWithHole);
    Txy xy;
    xy.SetChains(&polygon);
    EXPECT_EQ(xy.ChainCount, 2);
    // The 3 by 3 hole is taken off the 10 by 10 outer ring, whereas its outline of 12 is added to
    // the perimeter.
    EXPECT_EQ(xy.Area, 100 - 9);
    EXPECT_EQ(xy.Perimeter, 40 + 12);
    EXPECT_EQ(xy.MinX, 0);
    EXPECT_EQ(xy.MaxY, 10);
    EXPECT_EQ(xy.MidY, 5);
    EXPECT_TRUE(xy.Clockwise);
    EXPECT_TRUE(xy.Closed);
    // Each ring is written with five points because the last repeats the first, and the repeats
    // are counted.
    EXPECT_EQ(xy.PointCount, 10);
    ASSERT_EQ(xy.ChainInfo.size(), 2u);
    EXPECT_EQ(xy.ChainInfo[1].area, 9); // stored as an absolute value
    EXPECT_EQ(xy.ChainInfo[1].minX, 3);

    EXPECT_FALSE(xy.Inside(4, 4)); // in the hole
    EXPECT_TRUE(xy.Inside(1, 4));  // between the rings
    EXPECT_FALSE(xy.Inside(11, 4));
    // False would also fit a point in the hole, so OnBoundary, set by this same query, is what
    // tells the two cases apart.
    EXPECT_FALSE(xy.Inside(3, 4)); // on the hole's edge
    EXPECT_TRUE(xy.OnBoundary);

    Txyvalues open = Chain("0 0, 4 0, 4 3");
    // SetChain replaces the two rings set before; the measures below belong to the single chain,
    // and Chains becomes null.
    xy.SetChain(&open);
    EXPECT_FALSE(xy.Closed);
    EXPECT_FALSE(xy.Clockwise); // runs anticlockwise
    // 4 + 3: the side of length 5 that would lead from 4 3 back to 0 0 is not added to an open
    // chain.
    EXPECT_EQ(xy.Perimeter, 7);
    EXPECT_EQ(xy.Chains, nullptr);
    // A null chain is accepted and leaves no chain counted.
    xy.SetChain(nullptr);
    EXPECT_EQ(xy.ChainCount, 0);
}

TEST(TxyMeasure, ReverseChainTurnsTheRing) {
    Txyvalues ring = Chain("0 0, 0 1, 1 1, 1 0, 0 0");
    Txy xy;
    xy.SetChain(&ring);
    EXPECT_TRUE(xy.Clockwise);
    // The reversal happens in the caller's own ring, reached through the address given to
    // SetChain, which is why ring[1] turns from 0 1 into 1 0. SetChain is called again so that
    // Clockwise is measured on the new order.
    xy.ReverseChain();
    xy.SetChain(&ring);
    EXPECT_FALSE(xy.Clockwise);
    EXPECT_EQ(ring[1].x, 1);
    EXPECT_EQ(ring[1].y, 0);
}

// The even-odd rule with a boundary test: a vertex on the scan line counts by the half-open
// rule, and points on an edge or a vertex are on the boundary, not inside.
TEST(TxyPointInChain, EvenOddWithBoundary) {
    // In the pentagon row both edges at -2 5 touch the scan line y = 5, one from below and one
    // from above. Counting one of them gives one crossing on each side of x = 5, an odd number, so
    // the point is inside; counting both would turn it outside. At a low vertex such as 5 5 both
    // edges lie above the line, so they count together or not at all and the parity is unchanged.
    const struct {
        const char* label;
        const char* ring;
        double x, y;
        bool inside, onBoundary;
    } rows[] = {
        {"pentagon with a vertex on the scan line", "0 0, -2 5, 0 10, 10 10, 10 0, 0 0", 5, 5, true, false},
        {"the same, anticlockwise", "0 0, 10 0, 10 10, 0 10, -2 5, 0 0", 5, 5, true, false},
        {"scan line through the first vertex", "0 5, 5 10, 10 5, 5 0, 0 5", 5, 5, true, false},
        {"scan line through a low vertex", "0 10, 5 5, 10 10, 10 0, 0 0, 0 10", 8, 5, true, false},
        {"scan line through a high vertex, outside", "0 0, 5 5, 10 0, 0 0", 7, 5, false, false},
        {"left of a low vertex, outside", "0 10, 5 5, 10 10, 10 0, 0 0, 0 10", -1, 5, false, false},
        {"horizontal edge through the line", "0 0, 0 5, 4 5, 4 10, 10 10, 10 0, 0 0", 6, 5, true, false},
        {"beside the horizontal edge, outside", "0 0, 0 5, 4 5, 4 10, 10 10, 10 0, 0 0", 2, 7, false, false},
        {"on a vertical edge", "0 0, 0 10, 10 10, 10 0, 0 0", 10, 5, false, true},
        {"on the left vertical edge", "0 0, 0 10, 10 10, 10 0, 0 0", 0, 5, false, true},
        {"on a horizontal edge of an anticlockwise square", "0 0, 10 0, 10 10, 0 10, 0 0", 5, 10, false,
         true},
        {"on the bottom edge", "0 0, 10 0, 10 10, 0 10, 0 0", 5, 0, false, true},
        {"on a vertex", "0 0, 10 0, 10 10, 0 10, 0 0", 10, 10, false, true},
        {"on a sloping edge", "0 0, 0 10, 10 0, 0 0", 5, 5, false, true},
        {"inside a triangle", "0 0, 0 10, 10 0, 0 0", 2, 2, true, false},
        {"beyond a horizontal edge's end", "0 0, 10 0, 10 10, 0 10, 0 0", 12, 10, false, false},
    };
    // One object serves all rows, so an OnBoundary left true by one row would show in the next:
    // the sloping edge row expects true and the row after it false.
    Txy xy;
    for (const auto& row : rows) {
        const Txyvalues ring = Chain(row.ring);
        // The ring is passed as an argument, so no SetChain call is needed first.
        EXPECT_EQ(xy.PointInChain(ring, row.x, row.y), row.inside) << row.label;
        EXPECT_EQ(xy.OnBoundary, row.onBoundary) << row.label;
    }
}

TEST(TxySeedX, MiddleOfTheWidestSpan) {
    // The scan line runs at the middle height, y = 5. In the first U it gives the spans 0 to 3 and
    // 7 to 10, whose middles 1.5 and 8.5 are both 3.5 from the centre x = 5, so the left one wins.
    // With bounds 0 to 12 the centre moves to 6; 8.5 is then 2.5 away and 1.5 is 4.5 away, so the
    // right one wins.
    const struct {
        const char* label;
        const char* shape;
        double seed;
    } rows[] = {
        {"square", "0 0, 0 10, 10 10, 10 0, 0 0", 5},
        {"U with equal arms: the one nearer the middle (left when tied)",
         "0 0, 0 10, 3 10, 3 4, 7 4, 7 10, 10 10, 10 0, 0 0", 1.5},
        {"U with equal arms, off-centre bounds",
         "0 0, 0 10, 3 10, 3 4, 7 4, 7 10, 10 10, 10 1, 12 1, 12 0, 0 0", 8.5},
        {"U with a wider right arm", "0 0, 0 10, 2 10, 2 3, 7 3, 7 10, 10 10, 10 0, 0 0", 8.5},
        {"anticlockwise diamond with vertices on the line", "0 5, 5 0, 10 5, 5 10, 0 5", 5},
        {"square with a hole: left of two equal spans",
         "0 0, 0 10, 10 10, 10 0, 0 0; 4 4, 6 4, 6 6, 4 6, 4 4", 2},
    };
    for (const auto& row : rows) {
        TpolyXyValues shape = Chains(row.shape);
        Txy xy;
        xy.SetChains(&shape);
        EXPECT_EQ(xy.SeedX(), row.seed) << row.label;
        // The seed is returned and also kept in the field, and the two must agree.
        EXPECT_EQ(xy.SeedXValue, row.seed) << row.label;
    }
}

TEST(TxyNearest, SmallestSegmentDistanceBelowTheSearchDistance) {
    TpolyXyValues shape = Chains(SquareWithHole);
    Txy xy;
    xy.SetChains(&shape);
    // The hole's left side, x = 3, is half a unit away. It is segment 3 of ring 1, running from 3
    // 6 down to 3 3, so the foot at y = 5 lies (6 - 5) / 3 = 1/3 of the way along.
    EXPECT_EQ(xy.Nearest(3.5, 5, 100), 0.5);
    EXPECT_EQ(xy.NearestChain, 1);
    EXPECT_EQ(xy.NearestSegment, 3);
    EXPECT_EQ(xy.FootX, 3);
    EXPECT_EQ(xy.FootY, 5);
    EXPECT_NEAR(xy.NearestT, 1.0 / 3, 1e-15);
    EXPECT_EQ(xy.Nearest(-2, 5, 100), 2);
    EXPECT_EQ(xy.NearestChain, 0);
    EXPECT_EQ(xy.NearestSegment, 0);
    // The shape is 20 away, beyond the search distance of 3. The limit itself comes back, so
    // NearestChain being -1 is the sign that nothing was found.
    EXPECT_EQ(xy.Nearest(-20, 5, 3), 3);
    EXPECT_EQ(xy.NearestChain, -1);

    Txyvalues line = Chain("0 0, 10 0");
    xy.SetChain(&line);
    EXPECT_EQ(xy.Nearest(13, 4, 1000), 5); // clamped to the end
    EXPECT_EQ(xy.FootX, 10);
    EXPECT_EQ(xy.NearestChain, 0);
}

TEST(TxyNearest, SegmentDistanceClampsAndTellsTheSide) {
    Txy xy;
    // The segment runs east, so a point below it is on its right.
    EXPECT_EQ(xy.SegmentDistance(5, -3, 0, 0, 10, 0), 3);
    EXPECT_TRUE(xy.RightSide);
    EXPECT_EQ(xy.FootT, 0.5);
    EXPECT_EQ(xy.SegmentDistance(-3, 4, 0, 0, 10, 0), 5);
    EXPECT_FALSE(xy.RightSide);
    // FootT keeps the position on the infinite line, -3 / 10, while FootX is held at the segment's
    // start; the distance of 5 is measured to that start.
    EXPECT_EQ(xy.FootT, -0.3);
    EXPECT_EQ(xy.FootX, 0);
    // A segment of no length is treated as its one point: the offset 3, 4 gives 5, and FootT is 0
    // rather than a division by zero.
    EXPECT_EQ(xy.SegmentDistance(4, 4, 1, 0, 1, 0), 5);
    EXPECT_EQ(xy.FootT, 0);
}

TEST(TchainFactoryClean, RepeatsSpikesAndEmptyRings) {
    // In the spike row, 1 0 turns back along the line just drawn and is removed, while 2 0 stays
    // although it lies on a straight run. Rings that fold flat end up empty. The last row shows
    // that a chain of two points is left as it is, even when both are the same.
    const struct {
        const char* label;
        const char* before;
        const char* after;
    } rows[] = {
        {"repeated point", "0 0, 1 0, 1 0, 2 0", "0 0, 1 0, 2 0"},
        {"spike", "0 0, 2 0, 1 0, 3 0", "0 0, 2 0, 3 0"},
        {"spike turning back within the tolerance", "0 0, 5 5, 0 0.00000005, 9 9", "0 0, 5 5, 9 9"},
        {"ring out and back along one line", "0 0, 5 0, 0 0", ""},
        {"flat closed ring", "0 0, 4 0, 8 0, 4 0, 0 0", ""},
        {"real ring kept", "0 0, 0 5, 5 5, 5 5, 5 0, 0 0", "0 0, 0 5, 5 5, 5 0, 0 0"},
        {"two points left alone", "1 1, 1 1", "1 1, 1 1"},
    };
    TchainFactory factory;
    for (const auto& row : rows) {
        Txyvalues chain = Chain(row.before);
        factory.CleanChain(chain);
        const Txyvalues expected = Chain(row.after);
        // This must stop the test on a mismatch, because the loop below indexes the expected list
        // by the chain's size.
        ASSERT_EQ(chain.size(), expected.size()) << row.label;
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].x, expected[i].x) << row.label << " point " << i;
            EXPECT_EQ(chain[i].y, expected[i].y) << row.label << " point " << i;
        }
    }
}

TEST(TchainFactoryEdit, SplitJoinDeleteReverse) {
    TchainFactory factory;
    Txyvalues chain = Chain("0 0, 10 0");
    Txyvalues rest;
    // Halfway along segment 0 is 5 0. That point ends the first part and starts the second, so
    // both have two points.
    factory.SplitInSegment(chain, rest, 0, 0.5);
    ASSERT_EQ(chain.size(), 2u);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(chain[1].x, 5);
    EXPECT_EQ(rest[0].x, 5);
    EXPECT_EQ(rest[1].x, 10);

    // The shared point 5 0 is kept once: 2 + 2 - 1 = 3.
    factory.JoinChains(chain, rest, false);
    EXPECT_EQ(chain.size(), 3u);
    factory.JoinChains(chain, Txyvalues{}, true);
    EXPECT_EQ(chain.size(), 3u);
    // With true the added list is taken backwards, as 10 0, 20 0. Its first point equals the
    // chain's last and is dropped, so only 20 0 is added.
    factory.AppendChain(chain, Chain("20 0, 10 0"), true);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[3].x, 20);

    factory.SplitAtVertex(chain, rest, 1);
    EXPECT_EQ(chain.size(), 2u);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(chain[1].x, rest[0].x);
    // The chain has only vertices 0 and 1. An index past the end empties rest, which still held
    // three points, and leaves the chain whole.
    factory.SplitAtVertex(chain, rest, 5);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(chain.size(), 2u);

    EXPECT_FALSE(factory.DeletePoint(chain, -1));
    EXPECT_FALSE(factory.DeletePoint(chain, 2));
    EXPECT_TRUE(factory.DeletePoint(chain, 0));
    EXPECT_EQ(chain.size(), 1u);

    Txyvalues line = Chain("1 1, 2 2, 3 3");
    factory.ReverseChain(line);
    EXPECT_EQ(line[0].x, 3);
    EXPECT_EQ(&SharedChainFactory(), &SharedChainFactory());
}

} // namespace
