// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npBuf.h"

#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

TxyRec At(const TxyRec& from, double bearing, double reach) {
    return {from.x + reach * std::sin(bearing), from.y + reach * std::cos(bearing)};
}

double DistanceBetween(const TxyRec& a, const TxyRec& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double BearingFrom(const TxyRec& from, const TxyRec& to) {
    return std::atan2(to.x - from.x, to.y - from.y);
}

void ExpectPoints(const Txyvalues& got, const Txyvalues& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
    }
}

} // namespace

TEST(OffsetObject, StraightAndRightTurningLines) {
    struct Row {
        const char* label;
        const char* line;
        const char* offset;
    };
    const Row rows[] = {
        {"three points in a row give one point each", "0 0, 5 0, 10 0", "0 -1, 5 -1, 10 -1"},
        // The offset crosses over itself at the corner, for the caller to cut away.
        {"east then south: right of the incoming, then right of the outgoing segment", "0 0, 10 0, 10 -10",
         "0 -1, 10 -1, 9 0, 9 -10"},
        {"a line doubling back turns towards the buffered side", "0 0, 10 0, 0 0", "0 -1, 10 -1, 10 1, 0 1"},
    };
    Tbuf buffer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto line = ObjectFromText(ObjectLine, row.line);
        const gobRecPtr offset = buffer.OffsetObject(line.get(), 1);
        EXPECT_EQ(offset->kind, ObjectLine);
        EXPECT_EQ(ShapeMismatch(*offset, row.offset, 1e-9), "");
        const std::vector<int> flags = VertexFlags(*offset);
        EXPECT_EQ(flags.front(), 16);
        EXPECT_EQ(flags.back(), 16);
        for (size_t i = 1; i + 1 < flags.size(); ++i)
            EXPECT_EQ(flags[i], 0);
    }
}

TEST(OffsetObject, ATwoPointLineGetsItsMidpointFirst) {
    auto line = ObjectFromText(ObjectLine, "0 0, 10 0");
    Tbuf buffer;
    const gobRecPtr offset = buffer.OffsetObject(line.get(), 1);
    EXPECT_EQ(VertexText(*line), "0 0, 5 0, 10 0");
    EXPECT_EQ(VertexFlags(*line)[1], 0);
    EXPECT_EQ(ShapeMismatch(*offset, "0 -1, 5 -1, 10 -1", 1e-12), "");
    EXPECT_EQ(VertexFlags(*offset), (std::vector<int>{16, 0, 16}));
}

TEST(OffsetObject, TheEndsOfALineAreNeverJoined) {
    // The mirrored neighbour at an end makes a straight course, which rounding may show as the
    // faintest left turn: it must not be joined by a full circle.
    auto line = ObjectFromText(ObjectLine, "703.4949928322705546 402.5641946310478261, "
                                           "701.1975047791843281 398.4018651263158972");
    Tbuf buffer;
    // The midpoint rounded to a 6-byte real bends the course by a hair: two points there at most.
    EXPECT_LE(buffer.OffsetObject(line.get(), 1.05877)->count, 4);
}

TEST(OffsetObject, ALeftTurnOfFiftyDegreesGetsFiveJoinPoints) {
    const TxyRec corner{10, 0};
    const TxyRec end = At(corner, 40 * Degree, 10); // 50 degrees left of east
    auto line = ObjectOfChain(ObjectLine, {{0, 0}, corner, end});
    Tbuf buffer;
    const gobRecPtr offset = buffer.OffsetObject(line.get(), 2);
    // Round the outside of the corner from south (right of east) down to 130 degrees (right of
    // the outgoing course), in steps of 50/6 degrees, the chords' vertices at d / cos(step).
    const double step = 50.0 / 6 * Degree;
    Txyvalues want{{0, -2}, At(corner, Pi, 2)};
    for (int k = 1; k <= 5; ++k)
        want.push_back(At(corner, Pi - k * step, 2 / std::cos(step)));
    want.push_back(At(corner, 130 * Degree, 2));
    want.push_back(At(end, 130 * Degree, 2));
    ExpectPoints(VertexChain(*offset), want);
}

TEST(OffsetObject, ALeftTurnIsJoinedRoundTheOutsideInStepsOfAtMostTheArcStep) {
    auto line = ObjectFromText(ObjectLine, "0 0, 10 0, 10 10");
    Tbuf buffer;
    const gobRecPtr offset = buffer.OffsetObject(line.get(), 1);
    const Txyvalues points = VertexChain(*offset);
    ASSERT_GE(points.size(), 5u);
    const TxyRec corner{10, 0};
    EXPECT_NEAR(points[1].x, 10, 1e-12); // 1 south of the corner
    EXPECT_NEAR(points[1].y, -1, 1e-12);
    const TxyRec& east = points[points.size() - 2];
    EXPECT_NEAR(east.x, 11, 1e-12); // 1 east of it
    EXPECT_NEAR(east.y, 0, 1e-12);
    EXPECT_NEAR(points.back().x, 11, 1e-12);
    EXPECT_NEAR(points.back().y, 10, 1e-12);
    // The join points between them run through the south-east at equal steps.
    const size_t joins = points.size() - 4;
    const double step = (Pi / 2) / static_cast<double>(joins + 1);
    EXPECT_LE(step, buffer.arcStep + 1e-12);
    EXPECT_GT(2 * step, buffer.arcStep);
    for (size_t k = 1; k <= joins; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(BearingFrom(corner, points[1 + k]), Pi - static_cast<double>(k) * step, 1e-9);
        EXPECT_NEAR(DistanceBetween(corner, points[1 + k]), 1 / std::cos(step), 1e-9);
    }
}

TEST(OffsetObject, AClosedRingGivesAClosedLine) {
    // Anticlockwise: the right side is the outside, and every corner gets a join.
    auto ring = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0");
    Tbuf buffer;
    const gobRecPtr offset = buffer.OffsetObject(ring.get(), 1);
    EXPECT_EQ(offset->kind, ObjectLine);
    const Txyvalues points = VertexChain(*offset);
    ASSERT_GT(points.size(), 8u);
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);
    EXPECT_NEAR(points.front().x, -1, 1e-12); // right of the closing edge, which runs south
    EXPECT_NEAR(points.front().y, 0, 1e-12);
    EXPECT_EQ(VertexFlags(*offset).front(), 16);
    EXPECT_EQ(VertexFlags(*offset).back(), 16);
    for (const TxyRec& p : points) {
        const double outside = std::hypot(std::max({0.0, -p.x, p.x - 10}), std::max({0.0, -p.y, p.y - 10}));
        EXPECT_GE(outside, 1 - 1e-9);
        EXPECT_LE(outside, 1 / std::cos(buffer.arcStep) + 1e-9);
    }
    // Four joins of a quarter turn each, no point twice in a row.
    EXPECT_EQ(points.size(), 1 + 4 * (1 + 10));
}

TEST(Buffer, APolygonOfTwoPartsGivesOnePolygonOfTwoParts) {
    auto polygon = ObjectFromText(ObjectPolygon, "0 0, 0 50, 50 50, 50 0, 0 0; 10 10, 20 10, 20 20, 10 10");
    polygon->first->flag = NodeKeep | NodeFixed; // only the keep bit goes into the parts
    Tbuf buffer;
    const gobRecPtr buffered = buffer.Buffer(polygon.get(), 1);
    EXPECT_EQ(buffered->kind, ObjectPolygon);
    EXPECT_NE(buffered->flags & ObjectSeveralParts, 0);
    // Clockwise outer ring offset to its right, inwards: every corner turns towards that side.
    // The island runs anticlockwise: its offset goes round the outside with joins.
    const std::vector<int> flags = VertexFlags(*buffered);
    const Txyvalues points = VertexChain(*buffered);
    size_t penUps = 0, firstEnd = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        if ((flags[i] & NodePenUp) != 0) {
            ++penUps;
            firstEnd = i;
        }
    }
    ASSERT_EQ(penUps, 1u);
    EXPECT_EQ(flags[firstEnd], NodeKeep | NodePenUp);
    EXPECT_EQ(flags[firstEnd + 1], NodeKeep);
    EXPECT_EQ(flags.back(), NodeKeep);
    // Each part closed on its own.
    EXPECT_EQ(points[0].x, points[firstEnd].x);
    EXPECT_EQ(points[0].y, points[firstEnd].y);
    EXPECT_EQ(points[firstEnd + 1].x, points.back().x);
    EXPECT_EQ(points[firstEnd + 1].y, points.back().y);
    // The outer ring's offset: one point on each side of each corner, inside the square.
    EXPECT_EQ(firstEnd + 1, 1 + 4 * 2u);
    EXPECT_NEAR(points[0].x, 0, 1e-12); // right of the closing edge, which runs west
    EXPECT_NEAR(points[0].y, 1, 1e-12);
    EXPECT_NEAR(points[1].x, 1, 1e-12); // right of the first edge, which runs north
    EXPECT_NEAR(points[1].y, 0, 1e-12);
    EXPECT_EQ(polygon->first->flag, NodeKeep | NodeFixed);
}

TEST(Buffer, ADistanceOfZeroOrLessGivesAnEmptyObjectOfTheKind) {
    Tbuf buffer;
    for (double distance : {0.0, -1.0}) {
        SCOPED_TRACE(distance);
        auto line = ObjectFromText(ObjectLine, "0 0, 10 0");
        gobRecPtr empty = buffer.Buffer(line.get(), distance);
        EXPECT_EQ(empty->kind, ObjectLine);
        EXPECT_EQ(empty->count, 0);
        EXPECT_EQ(line->count, 2); // the caller's object stays as it was

        auto ring = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 0");
        empty = buffer.Buffer(ring.get(), distance);
        EXPECT_EQ(empty->kind, ObjectLine);
        EXPECT_EQ(empty->count, 0);

        auto twoRings = ObjectFromText(ObjectPolygon, "0 0, 0 9, 9 9, 0 0; 1 1, 2 1, 2 2, 1 1");
        empty = buffer.Buffer(twoRings.get(), distance);
        EXPECT_EQ(empty->kind, ObjectPolygon);
        EXPECT_EQ(empty->count, 0);
    }
}

// Lines that only turn left have their right side outside every corner: there the offset is
// the round outline GEOS draws too.
TEST(Buffer, FollowsTheGeosOffsetCurveOfLinesThatTurnLeft) {
    std::mt19937 random(39);
    std::uniform_real_distribution<double> unit(0, 1);
    Tbuf buffer;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const double d = 0.5 + 4 * unit(random);
        double heading = 2 * Pi * unit(random);
        Txyvalues line{{1000 * unit(random), 1000 * unit(random)}};
        const int segments = 2 + static_cast<int>(5 * unit(random));
        for (int s = 0; s < segments; ++s) {
            line.push_back(At(line.back(), heading, d * (0.3 + 5 * unit(random))));
            heading -= (2 + 23 * unit(random)) * Degree; // a left turn, less than a half turn in all
        }
        auto object = ObjectOfChain(ObjectLine, line);
        const gobRecPtr offset = buffer.OffsetObject(object.get(), d);
        EXPECT_LT(GeosRightOffsetDeviation(line, d, VertexChain(*offset)), 0.02 * d);
    }
}
