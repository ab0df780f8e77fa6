// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nHit.h"

#include "tests/support/GeosReference.h"
#include "tests/vector/ObjectText.h"
#include "tests/vector/RingObjects.h"
#include "vector/bgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using testsupport::Geos;

const char* const Square = "0 0, 0 10, 10 10, 10 0, 0 0";
const char* const SquareCounterclockwise = "0 0, 10 0, 10 10, 0 10, 0 0";

struct PointCase {
    const char* label;
    const char* polygon;
    double x;
    double y;
    bool inside;
    bool insideOrOn;
};

TEST(PointInObjectTest, EvenOddCountingWithVerticesOnTheScanLine) {
    const PointCase cases[] = {
        {"centre of the square", Square, 5, 5, true, true},
        {"on the left side: extents are strict", Square, 0, 5, false, true},
        {"on the top side: no segment crosses y = 10", Square, 5, 10, false, false},
        {"outside", Square, 15, 5, false, false},
        {"below", Square, 5, -1, false, false},
        // The outline passes through (2, 5): only the segment rising above the line counts.
        {"right of a pass-through vertex", "0 0, 2 5, 0 10, 10 10, 10 0, 0 0", 5, 5, true, true},
        {"left of a pass-through vertex", "0 0, 2 5, 0 10, 10 10, 10 0, 0 0", 1, 5, false, false},
        {"on a pass-through vertex", "0 0, 2 5, 0 10, 10 10, 10 0, 0 0", 2, 5, false, true},
        // A low point of the outline at (5, 5): both its segments rise, it counts twice.
        {"left of a low point", "0 0, 0 10, 5 5, 10 10, 10 0, 0 0", 2, 5, true, true},
        {"right of a low point", "0 0, 0 10, 5 5, 10 10, 10 0, 0 0", 7, 5, true, true},
        // A high point at (5, 5): neither segment rises above the line, it does not count.
        {"left of a high point", "0 0, 0 10, 10 10, 10 0, 5 5, 0 0", 2, 5, true, true},
        {"right of a high point", "0 0, 0 10, 10 10, 10 0, 5 5, 0 0", 7, 5, true, true},
        {"in the island", "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", 3, 3, false, false},
        {"beside the island", "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", 7, 3, true, true},
        // The jump from (10 0) to (20 0) crosses nothing: both squares count alone.
        {"in the second outline", "0 0, 0 10, 10 10, 10 0; 20 0, 20 10, 30 10, 30 0, 20 0", 25, 5, true,
         true},
        {"between the outlines", "0 0, 0 10, 10 10, 10 0; 20 0, 20 10, 30 10, 30 0, 20 0", 15, 5, false,
         false},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(ObjectPolygon, row.polygon);
        EXPECT_EQ(PointInObject(obj.get(), row.x, row.y), row.inside);
        EXPECT_EQ(PointInOrOnObject(obj.get(), row.x, row.y), row.insideOrOn);
    }
    EXPECT_FALSE(PointInObject(nullptr, 0, 0));
    EXPECT_FALSE(PointInOrOnObject(nullptr, 0, 0));
}

TEST(HitObjectVertexTest, SquareIsStrictAndDistanceInclusive) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 10 0, 10 10");
    obj->first->next->flag |= NodeKeep;
    FootOnSegment = true;
    ASSERT_TRUE(HitObjectVertex(obj.get(), 10.5, 0.5, 1));
    EXPECT_EQ(HitNodeIndex, 1);
    EXPECT_EQ(HitNode, obj->first->next.get());
    EXPECT_TRUE(HitNodeKept);
    EXPECT_EQ(HitPointX, 10);
    EXPECT_EQ(HitPointY, 0);
    EXPECT_FALSE(FootOnSegment);

    // Exactly tol away along an axis lies on the square's side: a miss, and the state is clear.
    EXPECT_FALSE(HitObjectVertex(obj.get(), 11, 0, 1));
    EXPECT_EQ(HitNode, nullptr);
    EXPECT_FALSE(HitNodeKept);
    EXPECT_EQ(HitNodeIndex, 3);
    // Inside the square but further than tol (a corner of the square).
    EXPECT_FALSE(HitObjectVertex(obj.get(), 10.8, 10.8, 1));
    EXPECT_FALSE(HitObjectVertex(nullptr, 0, 0, 1));
}

TEST(HitObjectOutlineTest, VertexFirstThenTheFootOnAnEdge) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 10 0, 10 10");
    ASSERT_TRUE(HitObjectOutline(obj.get(), 5, 0.5, 1));
    EXPECT_TRUE(HitNewPoint);
    EXPECT_EQ(HitNode, obj->first.get());
    EXPECT_EQ(HitNodeIndex, 0);
    EXPECT_NEAR(static_cast<double>(HitPointX), 5, 1e-12);
    EXPECT_NEAR(static_cast<double>(HitPointY), 0, 1e-12);

    ASSERT_TRUE(HitObjectOutline(obj.get(), 9.6, 6, 1));
    EXPECT_EQ(HitNodeIndex, 1);
    EXPECT_NEAR(static_cast<double>(HitPointX), 10, 1e-12);
    EXPECT_NEAR(static_cast<double>(HitPointY), 6, 1e-12);

    // A vertex within tol wins over the edge and is no new point.
    ASSERT_TRUE(HitObjectOutline(obj.get(), 9.7, 0.2, 1));
    EXPECT_FALSE(HitNewPoint);
    EXPECT_EQ(HitNodeIndex, 1);

    EXPECT_FALSE(HitObjectOutline(obj.get(), 5, 3, 1));
    // Outside the extents widened by tol.
    EXPECT_FALSE(HitObjectOutline(obj.get(), 5, -1, 1));
    EXPECT_FALSE(HitNewPoint);
}

TEST(HitObjectOutlineTest, LeavesOutJumpsAndCountsTheirVertices) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 10 0; 10 10, 20 10");
    // Beside the jump from (10 0) to (10 10): no edge there.
    EXPECT_FALSE(HitObjectOutline(obj.get(), 10.4, 5, 1));
    ASSERT_TRUE(HitObjectOutline(obj.get(), 15, 10.5, 1));
    EXPECT_EQ(HitNode, obj->last->previous);
    EXPECT_EQ(HitNodeIndex, 2);
}

TEST(NearestEdgeHitTest, NearerEdgeWinsAndTiesKeepTheFirst) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 10 0, 10 10");
    // 0.8 from the first edge, 0.3 from the second.
    ASSERT_TRUE(NearestEdgeHit(obj.get(), 9.7, 0.8, 1));
    EXPECT_EQ(HitNodeIndex, 1);
    EXPECT_EQ(HitNode, obj->first->next.get());
    EXPECT_NEAR(HitBestDistance, 0.3, 1e-12);
    EXPECT_NEAR(static_cast<double>(HitPointX), 10, 1e-12);
    EXPECT_NEAR(static_cast<double>(HitPointY), 0.8, 1e-12);
    EXPECT_TRUE(HitNewPoint);

    // Equally near the first ends of two edges (mirror images, so the distances are equal to
    // the last bit): the first stays. The jump between them passes nearer, at 5, but is no edge.
    auto parts = ObjectFromText(ObjectLine, "0 0, -10 0; 2 0, 12 0");
    ASSERT_TRUE(NearestEdgeHit(parts.get(), 1, 5, 6));
    EXPECT_EQ(HitNodeIndex, 0);
    EXPECT_EQ(HitNode, parts->first.get());
    EXPECT_FALSE(HitNewPoint);
    EXPECT_NEAR(HitBestDistance, std::hypot(1.0, 5.0), 1e-12);

    // Nearest to the far end of an edge: the hit vertex is that end, and no new point.
    auto open = ObjectFromText(ObjectLine, "0 0, 10 0");
    ASSERT_TRUE(NearestEdgeHit(open.get(), 10.3, 0.4, 1));
    EXPECT_EQ(HitNode, open->last);
    EXPECT_EQ(HitNodeIndex, 1);
    EXPECT_FALSE(HitNewPoint);
    EXPECT_NEAR(HitBestDistance, 0.5, 1e-12);

    // A miss leaves the result of the last hit as it was.
    EXPECT_FALSE(NearestEdgeHit(obj.get(), 5, 5, 1));
    EXPECT_EQ(HitNode, open->last);
    EXPECT_NEAR(HitBestDistance, 0.5, 1e-12);
}

TEST(AreaAndSenseTest, SignedPartsSum) {
    struct Row {
        const char* label;
        const char* polygon;
        long double area;
        bool clockwise;
    };
    const Row rows[] = {
        {"clockwise square", Square, 100, true},
        {"counterclockwise square", SquareCounterclockwise, 100, false},
        {"island drawn counterclockwise subtracts", "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2",
         96, true},
        {"open part is not closed", "0 0, 0 10, 10 10, 10 0", 100, true},
        {"one vertex", "3 3", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(ObjectPolygon, row.polygon);
        bool clockwise = !row.clockwise;
        EXPECT_NEAR(static_cast<double>(ObjectAreaAndSense(obj.get(), clockwise)),
                    static_cast<double>(row.area), 1e-12);
        EXPECT_EQ(clockwise, row.clockwise);
    }
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_EQ(PartSignedArea(square->first.get(), square->first.get()), 0);
    // The first two segments only: (0 0)-(0 10) adds 0, (0 10)-(10 10) adds 100.
    EXPECT_EQ(PartSignedArea(square->first.get(), square->first->next->next.get()), 100);
    bool clockwise = true;
    EXPECT_EQ(ObjectAreaAndSense(nullptr, clockwise), 0);
    EXPECT_FALSE(clockwise);
}

TEST(PolygonsShareEdgeTest, EdgesAndCorners) {
    struct Row {
        const char* label;
        const char* a;
        const char* b;
        bool shareEdge;
        bool shareVertex;
    };
    const Row rows[] = {
        {"adjacent squares", Square, "10 0, 10 10, 20 10, 20 0, 10 0", true, true},
        {"corner only", Square, "10 10, 10 20, 20 20, 20 10, 10 10", false, true},
        {"apart", Square, "20 0, 20 10, 30 10, 30 0, 20 0", false, false},
        {"touching without a common vertex", Square, "10 2, 10 8, 20 8, 20 2, 10 2", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto a = ObjectFromText(ObjectPolygon, row.a);
        auto b = ObjectFromText(ObjectPolygon, row.b);
        EXPECT_EQ(PolygonsShareEdge(a.get(), b.get(), false), row.shareEdge);
        EXPECT_EQ(PolygonsShareEdge(a.get(), b.get(), true), row.shareVertex);
    }
    auto line = ObjectFromText(ObjectLine, Square);
    auto next = ObjectFromText(ObjectPolygon, "10 0, 10 10, 20 10, 20 0, 10 0");
    EXPECT_FALSE(PolygonsShareEdge(line.get(), next.get(), true));
}

TEST(ObjectRelationTest, InsideCrossingAndOverlap) {
    struct Row {
        const char* label;
        const char* a;
        const char* b;
        bool inside;
        bool edgesCross;
        bool overlap;
    };
    const char* const big = "0 0, 0 100, 100 100, 100 0, 0 0";
    const Row rows[] = {
        {"small inside big", "10 10, 10 20, 20 20, 20 10, 10 10", big, true, false, true},
        // Only a's vertices are tried: b wholly inside a is no overlap of a with b.
        {"big round small", big, "10 10, 10 20, 20 20, 20 10, 10 10", false, false, false},
        {"crossing bars", "-10 40, -10 60, 110 60, 110 40, -10 40", big, false, true, true},
        {"half in", "50 50, 50 150, 150 150, 150 50, 50 50", big, false, true, true},
        {"apart", "200 0, 200 10, 210 10, 210 0, 200 0", big, false, false, false},
        // The jump of a from (-10 50) to (110 50) would cross b: jumps are no edges.
        {"jump across", "-20 40, -10 50; 110 50, 120 60", big, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto a = ObjectFromText(ObjectPolygon, row.a);
        auto b = ObjectFromText(ObjectPolygon, row.b);
        EXPECT_EQ(ObjectInsideObject(a.get(), b.get()), row.inside);
        EXPECT_EQ(ObjectEdgesCross(a.get(), b.get()), row.edgesCross);
        EXPECT_EQ(ObjectsOverlap(a.get(), b.get()), row.overlap);
    }
    auto empty = NewObjectRecord();
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(ObjectInsideObject(empty.get(), square.get()));
}

TEST(CentreLabelInPolygonTest, MiddleLineBetweenTheTwoLeftmostCrossings) {
    // A U open at the top: the middle line y = 10 crosses both arms.
    auto u = ObjectFromText(ObjectPolygon, "0 0, 0 20, 4 20, 4 4, 16 4, 16 20, 20 20, 20 0, 0 0");
    u->labelDy = 7;
    CentreLabelInPolygon(u.get());
    EXPECT_EQ(static_cast<long double>(u->labelDx), -8); // x = 2, in the left arm
    EXPECT_EQ(static_cast<long double>(u->labelDy), 0);
    // The same U walked from its right arm meets the crossings from the right.
    auto fromRight = ObjectFromText(ObjectPolygon, "20 0, 20 20, 16 20, 16 4, 4 4, 4 20, 0 20, 0 0, 20 0");
    CentreLabelInPolygon(fromRight.get());
    EXPECT_EQ(static_cast<long double>(fromRight->labelDx), -8);

    // Two triangles meeting at (5 5): the middle line touches the outline only there. There is
    // nothing to centre on and the label stays (it used to be thrown half a billion units off).
    auto waist = ObjectFromText(ObjectPolygon, "0 0, 10 0, 5 5, 10 10, 0 10, 5 5, 0 0");
    waist->labelDx = 1;
    waist->labelDy = 2;
    CentreLabelInPolygon(waist.get());
    EXPECT_EQ(static_cast<long double>(waist->labelDx), 1);
    EXPECT_EQ(static_cast<long double>(waist->labelDy), 2);

    auto line = ObjectFromText(ObjectLine, "0 0, 0 20, 4 20, 4 4, 16 4, 16 20, 20 20, 20 0, 0 0");
    line->labelDx = 3;
    CentreLabelInPolygon(line.get());
    EXPECT_EQ(static_cast<long double>(line->labelDx), 3);
    CentreLabelInPolygon(nullptr);
}

// ---- agreement with GEOS on seeded polygons

bool EveryVertexIn(const Geos& geos, const GEOSGeometry* area,
                   const std::vector<std::vector<PointXYF>>& rings) {
    for (const auto& ring : rings) {
        for (const PointXYF& vertex : ring) {
            double unused = 0;
            if (!geos.Contains(area, static_cast<double>(vertex.x), static_cast<double>(vertex.y), unused))
                return false;
        }
    }
    return true;
}

TEST(HitAgreesWithGeos, PointInObjectAndObjectRelations) {
    Geos geos;
    std::mt19937 random(1414);
    std::uniform_int_distribution<int> vertexCount(5, 30);
    std::uniform_real_distribution<double> centre(-500, 500);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::bernoulli_distribution coin(0.5);
    int probes = 0;
    int overlapping = 0, containing = 0, crossing = 0, disjoint = 0;
    for (int pair = 0; pair < 400; ++pair) {
        SCOPED_TRACE(pair);
        const double cx = centre(random), cy = centre(random);
        std::vector<std::vector<PointXYF>> rings{
            StarRing(random, cx, cy, 50, 100, vertexCount(random), coin(random))};
        if (coin(random))
            rings.push_back(StarRing(random, cx, cy, 10, 40, vertexCount(random), coin(random)));
        auto a = ObjectFromRings(rings);
        const Geos::Ptr areaA = geos.Polygon(rings);

        // Even-odd containment, away from the outline (the extents test is strict, which only
        // matters on the outline's own extremes).
        for (int probe = 0; probe < 20; ++probe) {
            const double x = cx + 110 * unit(random), y = cy + 110 * unit(random);
            double boundaryDistance = 0;
            const bool inside = geos.Contains(areaA.get(), x, y, boundaryDistance);
            if (boundaryDistance < 1e-6)
                continue;
            ++probes;
            EXPECT_EQ(PointInObject(a.get(), x, y), inside) << x << " " << y;
            EXPECT_EQ(PointInOrOnObject(a.get(), x, y), inside) << x << " " << y;
        }

        // A second polygon, small or large, near enough to relate in every way.
        const bool small = coin(random);
        const double reach = small ? 70 : 130;
        const double bx = cx + reach * unit(random), by = cy + reach * unit(random);
        const std::vector<PointXYF> ringB =
            StarRing(random, bx, by, small ? 5 : 40, small ? 20 : 90, vertexCount(random), coin(random));
        auto b = ObjectFromRings({ringB});
        const Geos::Ptr areaB = geos.Polygon({ringB});
        const Geos::Ptr outlineA = geos.Boundary(areaA.get());
        const Geos::Ptr outlineB = geos.Boundary(areaB.get());
        const bool outlinesMeet = geos.Intersects(outlineA.get(), outlineB.get());
        if (!outlinesMeet && geos.Distance(outlineA.get(), outlineB.get()) < 1e-6)
            continue; // all but touching: too close to call

        EXPECT_EQ(ObjectEdgesCross(a.get(), b.get()), outlinesMeet);
        EXPECT_EQ(ObjectEdgesCross(b.get(), a.get()), outlinesMeet);
        // Containment asks only about vertices: b round a's island, or with an edge poking out
        // of a between two vertices inside it, counts as inside.
        const bool bInA = EveryVertexIn(geos, areaA.get(), {ringB});
        const bool aInB = EveryVertexIn(geos, areaB.get(), rings);
        EXPECT_EQ(ObjectInsideObject(b.get(), a.get()), bInA);
        EXPECT_EQ(ObjectInsideObject(a.get(), b.get()), aInB);
        // Overlap tries only the first object's vertices: the second wholly inside it is missed.
        const bool intersects = geos.Intersects(areaA.get(), areaB.get());
        EXPECT_EQ(ObjectsOverlap(a.get(), b.get()),
                  intersects && !(geos.Contains(areaA.get(), areaB.get()) && !outlinesMeet));
        EXPECT_EQ(ObjectsOverlap(b.get(), a.get()),
                  intersects && !(geos.Contains(areaB.get(), areaA.get()) && !outlinesMeet));
        if (outlinesMeet)
            ++crossing;
        else if (bInA || aInB)
            ++containing;
        else
            ++disjoint;
        overlapping += intersects ? 1 : 0;
    }
    EXPECT_GT(probes, 5000);
    // The data exercised every relation.
    EXPECT_GT(crossing, 50);
    EXPECT_GT(containing, 30);
    EXPECT_GT(disjoint, 25);
    EXPECT_GT(overlapping, 70);
}

} // namespace
