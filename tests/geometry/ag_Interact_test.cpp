// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Interact.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>

using geometrytest::Chains;

namespace {

// Two atoms over shapes written as text, related by one `Tinteract`.
struct Relation {
    // The part lists are declared ahead of the atoms that receive their addresses, and the atoms
    // ahead of interact. Members are destroyed in reverse order, so nothing is destroyed before
    // the object that was pointed at it.
    TpolyXyValues partsA;
    TpolyXyValues partsB;
    Tatom a;
    Tatom b;
    Tinteract interact;

    // No separate call computes the relation: it follows from setting the atoms. AllCrossings
    // therefore has to be set before SetA and SetB, and the results can be read as soon as the
    // constructor returns.
    Relation(const char* textA, const char* textB, bool allCrossings = false)
        : partsA(Chains(textA)), partsB(Chains(textB)) {
        a.SetParts(&partsA);
        b.SetParts(&partsB);
        interact.AllCrossings = allCrossings;
        interact.SetA(&a);
        interact.SetB(&b);
    }
};

const char* const Square = "0 0, 0 10, 10 10, 10 0, 0 0";
const char* const SquareWithHole = "0 0, 0 10, 10 10, 10 0, 0 0; 4 4, 7 4, 7 7, 4 7, 4 4";

TEST(TinteractRelation, CaseTable) {
    // Distance is measured to the nearest outline, not to the filled area, so a point inside a
    // polygon has a positive one: 2 3 in the square is 2 from the left side. A hole does not
    // belong to its polygon, hence 5 6 in the hole 4 to 7 is 1 from the hole's edge with both
    // inside flags false. Rows come in mirrored pairs, such as point and square, then square and
    // point, to check that the flags swap sides with the atoms.
    const struct {
        const char* label;
        const char* a;
        const char* b;
        double distance;
        bool aInsideB, bInsideA, crossing;
    } rows[] = {
        {"two points", "0 0", "3 4", 5, false, false, false},
        {"point 3 from the third segment of a line", "15 7", "0 0, 10 0, 10 10, 20 10, 20 20", 3, false,
         false, false},
        {"line and point", "0 0, 10 0, 10 10, 20 10, 20 20", "15 7", 3, false, false, false},
        {"point inside a square", "2 3", Square, 2, true, false, false},
        {"point outside a square", "13 14", Square, 5, false, false, false},
        {"square and a point inside", Square, "2 3", 2, false, true, false},
        {"point inside the hole", "5 6", SquareWithHole, 1, false, false, false},
        {"point between the rings", "2 5", SquareWithHole, 2, true, false, false},
        {"polygon with hole and a point in the hole", SquareWithHole, "5 6", 1, false, false, false},
        {"polygon with hole and a point between the rings", SquareWithHole, "9 5", 1, false, true, false},
        {"crossing lines", "0 0, 10 10", "0 10, 10 0", 0, false, false, true},
        {"lines apart", "0 0, 10 0", "0 3, 4 7", 3, false, false, false},
        {"line wholly inside a polygon", "2 3, 5 5, 8 3", Square, 2, true, false, false},
        {"line crossing into a polygon", "-2 5, 5 5", Square, 0, false, false, true},
        {"polygon and a line inside it", Square, "2 3, 5 5, 8 3", 2, false, true, false},
        {"line inside the polygon, in its hole", "5 5, 6 6", SquareWithHole, 1, false, false, false},
        {"line between the rings", "1 1, 1 9", SquareWithHole, 1, true, false, false},
        {"polygon inside a polygon", "2 2, 2 8, 8 8, 8 2, 2 2", Square, 2, true, false, false},
        {"polygon around a polygon", Square, "2 2, 2 8, 8 8, 8 2, 2 2", 2, false, true, false},
        {"polygons apart", Square, "13 0, 13 10, 20 10, 20 0, 13 0", 3, false, false, false},
        {"overlapping polygons", Square, "5 5, 5 15, 15 15, 15 5, 5 5", 0, false, false, true},
        {"polygon in the hole of a polygon", "5 5, 5 6, 6 6, 6 5, 5 5", SquareWithHole, 1, false, false,
         false},
        {"polygon with hole around a polygon in the hole", SquareWithHole, "5 5, 5 6, 6 6, 6 5, 5 5", 1,
         false, false, false},
        {"polygon with hole around a polygon between the rings", SquareWithHole, "1 1, 1 2, 2 2, 2 1, 1 1", 1,
         false, true, false},
        {"polygon with hole and a line between the rings", SquareWithHole, "1 1, 1 9", 1, false, true, false},
        {"polygon with hole and a line crossing its hole", SquareWithHole, "2 5, 5 5", 0, false, false, true},
        {"two polygons with holes, one within the other's ring",
         "1 1, 1 9, 9 9, 9 1, 1 1; 2 2, 3 2, 3 3, 2 2",
         "0 0, 0 10, 10 10, 10 0, 0 0; 20 20, 21 20, 21 21, 20 20", 1, true, false, false},
    };
    for (const auto& row : rows) {
        // Every row builds its own relation, so no row can pass on results left by the one before.
        Relation relation(row.a, row.b);
        const Tinteract& result = relation.interact;
        EXPECT_NEAR(result.Distance, row.distance, 1e-12) << row.label;
        EXPECT_EQ(result.AinsideB, row.aInsideB) << row.label;
        EXPECT_EQ(result.BinsideA, row.bInsideA) << row.label;
        EXPECT_EQ(result.Crossing, row.crossing) << row.label;
        // The count must match the length of the list; the cast brings the unsigned size to the
        // count's signed type.
        EXPECT_EQ(result.CrossingCount, static_cast<int32_t>(result.Crossings.size())) << row.label;
    }
}

TEST(TinteractCrossings, FirstOnlyOrAll) {
    Relation crossing("0 0, 10 10", "0 10, 10 0");
    // The record is read by index below, so the test has to stop here if there is none.
    ASSERT_EQ(crossing.interact.CrossingCount, 1);
    const TintersectRec& record = crossing.interact.Crossings[0];
    EXPECT_EQ(record.x, 5);
    EXPECT_EQ(record.y, 5);
    // The parameters are fractions of each segment's length: 5 5 is halfway along both diagonals.
    EXPECT_EQ(record.paramA, 0.5);
    EXPECT_EQ(record.paramB, 0.5);
    EXPECT_EQ(record.segmentA, 0);
    EXPECT_EQ(record.segmentB, 0);

    // A zigzag crossing a straight line three times.
    const char* zigzag = "0 -1, 2 1, 4 -1, 6 1";
    // Each zigzag edge climbs or falls by 2 while x grows by 2, so it meets y = 0 at its middle,
    // at x = 1, 3 and 5. The straight line has one segment, so segmentB stays 0.
    const char* straight = "-1 0, 10 0";
    Relation first(zigzag, straight);
    // Without AllCrossings the search ends with one crossing, although three exist.
    EXPECT_EQ(first.interact.CrossingCount, 1);
    Relation all(zigzag, straight, true);
    ASSERT_EQ(all.interact.CrossingCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all.interact.Crossings[static_cast<size_t>(i)].segmentA, i);
        EXPECT_EQ(all.interact.Crossings[static_cast<size_t>(i)].segmentB, 0);
        EXPECT_EQ(all.interact.Crossings[static_cast<size_t>(i)].x, 1 + 2 * i);
        EXPECT_EQ(all.interact.Crossings[static_cast<size_t>(i)].paramA, 0.5);
    }
    // Segments that cross are at distance 0, however many crossings are listed.
    EXPECT_EQ(all.interact.Distance, 0);
}

TEST(TinteractCrossings, IdenticalSegmentsAreNotCrossings) {
    // Identical segments lie on each other at distance 0 and still report no crossing, so a
    // distance of 0 must not be read as a crossing.
    Relation same("0 0, 10 0", "0 0, 10 0");
    EXPECT_FALSE(same.interact.Crossing);
    EXPECT_EQ(same.interact.Distance, 0);
}

TEST(TinteractPartByPart, NoDistanceIsLeftOverFromAnEarlierRelation) {
    TpolyXyValues near = Chains("0 0");
    // The distances from 0 0 are 100, 50 and 50; the farthest comes first, so a later part has to
    // replace it.
    TpolyXyValues points = Chains("100 0; 40 30; 0 50");
    TpolyXyValues lines = Chains("10 0, 10 10; -5 -5, 5 5");
    TpolyXyValues mixed = Chains("0 7; 20 20, 30 30");
    TpolyXyValues empty;
    // The atoms are declared after their lists and before interact, so they outlive the object
    // that is pointed at them.
    Tatom probe, many, crossingLines, mix, nothing;
    probe.SetParts(&near);
    many.SetParts(&points);
    crossingLines.SetParts(&lines);
    mix.SetParts(&mixed);
    nothing.SetParts(&empty);
    // The kinds are checked first because the distances below are meant to come from point sets,
    // line sets and a mix of both.
    ASSERT_EQ(many.Kind(), Tatom::PointsKind);
    ASSERT_EQ(crossingLines.Kind(), Tatom::LinesKind);
    ASSERT_EQ(mix.Kind(), Tatom::MixedKind);

    Tinteract interact;
    interact.SetA(&probe);
    interact.SetB(&many);
    EXPECT_EQ(interact.Distance, 50);
    // Only B changes and the same interact goes on. The lone point 0 7 is nearer than the line
    // starting at 20 20.
    interact.SetB(&mix);
    EXPECT_EQ(interact.Distance, 7);
    EXPECT_FALSE(interact.AinsideB);

    // A line crossing one part of a line set.
    Tatom diagonal;
    // The parsed list ends with this statement, so the atom cannot depend on it afterwards. The
    // diagonal passes through 0 0 and meets the second line of the set there, but not the first
    // one at x = 10.
    diagonal.LoadChain(Chains("-5 5, 5 -5")[0]);
    interact.SetA(&diagonal);
    interact.SetB(&crossingLines);
    EXPECT_EQ(interact.Distance, 0);
    EXPECT_TRUE(interact.Crossing);

    // The relation before this gave 0, the smallest distance possible. Were it carried over, no
    // true distance could replace it, so a result near 36.06, from 40 30 to 10 10, proves a fresh
    // start.
    interact.SetA(&many);
    interact.SetB(&crossingLines);
    EXPECT_NEAR(interact.Distance, std::hypot(40 - 10, 30 - 10), 1e-12);

    // An atom with no parts leaves nothing to measure: Distance goes to Unlimited rather than
    // keeping the last value, and the crossing results are cleared.
    interact.SetB(&nothing);
    EXPECT_EQ(interact.Distance, Tinteract::Unlimited);
    EXPECT_FALSE(interact.Crossing);
    EXPECT_EQ(interact.CrossingCount, 0);
}

TEST(TinteractAtoms, ForgettingAnAtomStopsRecomputing) {
    Tatom a, b;
    a.LoadChain(Chains("0 0")[0]);
    b.LoadChain(Chains("3 4")[0]);
    Tinteract interact;
    interact.SetA(&a);
    // With only A set there is no pair to relate, and the distance reads 0.
    EXPECT_EQ(interact.Distance, 0);
    interact.SetB(&b);
    EXPECT_EQ(interact.Distance, 5);
    interact.SetB(nullptr);
    b.LoadChain(Chains("6 8")[0]);
    // B was let go before b moved to 6 8, so the move is not followed and the old 5 stays. Setting
    // b again relates its present points: the offset 6, 8 gives 10.
    EXPECT_EQ(interact.Distance, 5);
    interact.SetB(&b);
    EXPECT_EQ(interact.Distance, 10);
}

} // namespace
