// SPDX-License-Identifier: GPL-3.0-or-later
// Squaring polygons: right angles through the old edge midpoints, shapes already square kept
// (also at grid coordinates, where the edge lines run east-west), vertices in the middle of a
// side dropped, islands squared to the same direction, and the results valid for GEOS.
#include "vectortools/nSquare.h"

#include "tests/geometry/DrawingObjects.h"
#include "tests/support/GeosReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using geometrytest::ShapeMismatch;
using geometrytest::VertexChain;
using geometrytest::VertexText;

// Radians in one degree, for the calls of std::sin and std::cos below: 88 * kDegree is about
// 1.536.
constexpr double kDegree = std::numbers::pi / 180;

struct Point {
    double x, y;
};

// Walks the linked vertices once and splits them into rings. A vertex with NodePenUp is the last
// of its ring, so the next one opens a new ring. There is at least one ring in the result, empty
// if the object has no vertices, which lets callers take [0] directly.
std::vector<std::vector<Point>> Rings(const gobRec& polygon) {
    std::vector<std::vector<Point>> rings(1);
    for (const gobNodeRec* v = polygon.first.get(); v != nullptr; v = v->next.get()) {
        rings.back().push_back({v->x.ToDouble(), v->y.ToDouble()});
        // The test for a following vertex keeps a pen-up flag on the very last vertex from adding
        // an empty ring, which would upset the ring count of the island test.
        if ((v->flag & NodePenUp) != 0 && v->next)
            rings.emplace_back();
    }
    return rings;
}

// The bearing of every edge is one direction plus a multiple of a right angle (to the precision
// of the stored vertices: 1e-7 rad on a 50 m edge at grid coordinates).
void ExpectSquare(const gobRec& polygon, double tolerance) {
    // Not-a-number means that no edge has been seen yet. The first edge sets the direction, and it
    // is kept across the rings, so an island that is square in itself but turned against the outer
    // ring fails too.
    double direction = std::nan("");
    for (const auto& ring : Rings(polygon))
        for (size_t n = 0; n + 1 < ring.size(); ++n) {
            // With x as the first argument the angle counts clockwise from north: an edge running
            // east gives pi/2.
            const double bearing = std::atan2(ring[n + 1].x - ring[n].x, ring[n + 1].y - ring[n].y);
            // Folds the bearing into -45 to 45 degrees, so the four sides of a rectangle come out
            // equal: 10, 100, 190 and 280 degrees all become 10.
            const double folded = std::remainder(bearing, std::numbers::pi / 2);
            if (std::isnan(direction))
                direction = folded;
            // The difference has to be folded a second time, because directions near 45 degrees
            // can land at either end of the range: 44.999 and -44.999 differ by 89.998, which
            // folds to -0.002.
            EXPECT_NEAR(std::remainder(folded - direction, std::numbers::pi / 2), 0, tolerance)
                << "edge " << n;
        }
}

gobRecPtr Polygon(const std::string& text) {
    return ObjectFromText(ObjectPolygon, text);
}

// Turns the points clockwise about their own origin, then moves them to x0, y0, and returns them
// as the text that Polygon() reads. With 90 degrees the point 0 40 goes to 40 0.
std::string Rotated(double degrees, const std::vector<Point>& points, double x0, double y0) {
    std::string text;
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    for (const Point& p : points) {
        if (!text.empty())
            text += ", ";
        // Room for two numbers with nine decimals: at grid coordinates each takes 16 characters.
        // The size passed to snprintf bounds the write.
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "%.9f %.9f", x0 + p.x * c + p.y * s, y0 - p.x * s + p.y * c);
        text += buffer;
    }
    return text;
}

// A ring is closed by repeating its first vertex, so four corners take five points. This one runs
// clockwise, 60 wide and 40 high.
const std::vector<Point> kRectangle = {{0, 0}, {0, 40}, {60, 40}, {60, 0}, {0, 0}};

TEST(SquarePolygon, ShapesAlreadySquareStayWhereTheyAre) {
    struct Row {
        const char* label;
        std::string shape;
    };
    // The row turned by 90 degrees has a first edge that runs due east, the one at 45 degrees lies
    // where the folded direction changes sign.
    const Row rows[] = {
        {"turned by 10 degrees", Rotated(10, kRectangle, 1000, 2000)},
        {"axis-aligned at grid coordinates", Rotated(0, kRectangle, 500000, 200000)},
        {"turned by 90 degrees at grid coordinates", Rotated(90, kRectangle, 512345.5, 198765.25)},
        {"turned by 45 degrees", Rotated(45, kRectangle, 300, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        gobRecPtr polygon = Polygon(row.shape);
        SquarePolygon(*polygon);
        // ShapeMismatch gives an empty text when the shapes agree within the tolerance, otherwise
        // the text shows up in the failure.
        EXPECT_EQ(ShapeMismatch(*polygon, row.shape, 1e-5), "");
    }
}

TEST(SquarePolygon, NearRightAnglesBecomeARectangleThroughTheOldMidpoints) {
    // A parallelogram with corners of 88 and 92 degrees, at grid coordinates and at the origin.
    for (const Point origin : {Point{0, 0}, Point{500000, 200000}}) {
        SCOPED_TRACE(origin.x);
        // The slanting sides are 50 long at 88 degrees to the base, so the top edge is shifted
        // sideways by about 1.745 and lies about 49.97 above it.
        const double dx = 50 * std::cos(88 * kDegree), dy = 50 * std::sin(88 * kDegree);
        const std::vector<Point> corners = {{0, 0}, {dx, dy}, {100 + dx, dy}, {100, 0}, {0, 0}};
        gobRecPtr polygon = Polygon(Rotated(0, corners, origin.x, origin.y));
        // Squaring changes the object in place, so the old vertices have to be copied out first.
        const auto before = Rings(*polygon)[0];
        SquarePolygon(*polygon);
        ExpectSquare(*polygon, 1e-7);
        const auto after = Rings(*polygon)[0];
        // The loop below reads after[n + 1] up to index 4, so a wrong count must end the test
        // here.
        ASSERT_EQ(after.size(), 5u);
        // Edge n after squaring is compared with edge n before it, which also requires the ring to
        // keep its starting corner and its sense.
        for (size_t n = 0; n < 4; ++n) {
            // The old midpoint lies on the new edge line.
            const Point mid{(before[n].x + before[n + 1].x) / 2, (before[n].y + before[n + 1].y) / 2};
            const double ex = after[n + 1].x - after[n].x, ey = after[n + 1].y - after[n].y;
            // The cross product divided by the length of the edge is the signed distance of the
            // midpoint from the edge line, in the units of the drawing.
            const double offLine =
                ((mid.x - after[n].x) * ey - (mid.y - after[n].y) * ex) / std::hypot(ex, ey);
            EXPECT_NEAR(offLine, 0, 1e-6) << "edge " << n;
        }
        EXPECT_NEAR(after[0].x, after[4].x, 1e-9);
        EXPECT_NEAR(after[0].y, after[4].y, 1e-9);
    }
}

TEST(SquarePolygon, AVertexInTheMiddleOfASideGoes) {
    // The vertex 60 20 lies on the straight side from 60 40 to 60 0. Both halves of the side have
    // the same direction, so the result has one vertex less.
    gobRecPtr polygon = Polygon("0 0, 0 40, 60 40, 60 20, 60 0, 0 0");
    SquarePolygon(*polygon);
    EXPECT_EQ(ShapeMismatch(*polygon, "0 0, 0 40, 60 40, 60 0, 0 0", 1e-6), "");
}

TEST(SquarePolygon, IslandsAreSquaredToTheSameDirection) {
    // The outer ring starts at a bearing of about 0.57 degrees, while the island's first edge
    // folds to about -1.43. Squared each by itself they could end up with different directions.
    gobRecPtr polygon = Polygon("0 0, 1 100, 100 101, 101 1, 0 0; 30 30, 70 31, 71 70, 31 69, 30 30");
    SquarePolygon(*polygon);
    ExpectSquare(*polygon, 1e-7);
    EXPECT_EQ(Rings(*polygon).size(), 2u);
}

TEST(SquarePolygon, WithoutLengthOrOfAnotherKindNothingChanges) {
    // All edges have length zero, so there is no direction to square to.
    gobRecPtr dot = Polygon("5 5, 5 5, 5 5");
    const std::string before = VertexText(*dot);
    SquarePolygon(*dot);
    EXPECT_EQ(VertexText(*dot), before);
    // The bend of this line is close to a right angle, so only its kind keeps it from being
    // changed.
    gobRecPtr line = ObjectFromText(ObjectLine, "0 0, 1 100, 100 101");
    SquarePolygon(*line);
    EXPECT_EQ(VertexText(*line), "0 0, 1 100, 100 101");
}

// Buildings as digitised by hand: squared, they stay valid and keep their area within 2%.
TEST(SquarePolygon, HandDigitisedBuildingsStayValidAndKeepTheirArea) {
    const testsupport::Geos geos;
    const std::string buildings[] = {
        "500000 200000, 500000.4 200012.1, 500020.2 200012, 500019.8 199999.7, 500000 200000",
        "412000 312000, 412001 312030, 412015.5 312030.4, 412015.2 312015.1, 412030.1 312014.8, "
        "412029.7 311999.6, 412000 312000",
        "100 100, 95 120, 120 127, 126 106, 100 100",
    };
    for (const std::string& building : buildings) {
        SCOPED_TRACE(building);
        gobRecPtr polygon = Polygon(building);
        // Used before and after squaring, so validity is checked for the input as well as the
        // result. All rings go to GEOS together.
        const auto area = [&](const gobRec& object) {
            const auto shape = geos.Polygon(Rings(object));
            EXPECT_TRUE(geos.Valid(shape.get()));
            return geos.Area(shape.get());
        };
        const double before = area(*polygon);
        SquarePolygon(*polygon);
        ExpectSquare(*polygon, 1e-7);
        // The ratio makes the limit relative: the first building covers about 241.6, so it may
        // change by about 4.8.
        EXPECT_NEAR(area(*polygon) / before, 1, 0.02);
    }
}

} // namespace
