// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagTrim.h"

#include "geometry/ag_spagMake.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// Prepares a trimmer for one box, which it takes through four fields. The tests then trim a
// topology with TrimSpag or a chain with TrimChain and look at Contained before Result, because a
// source well inside the box leaves Result empty. Small shapes are checked against values worked
// by hand, seeded random ones against the clipped length or area from GEOS. The random shapes keep
// clear of the sides, where the trimmer moves points.
TspagTrim BoxTrim(double minX, double minY, double maxX, double maxY) {
    TspagTrim trim;
    trim.BoxMinX = minX;
    trim.BoxMinY = minY;
    trim.BoxMaxX = maxX;
    trim.BoxMaxY = maxY;
    return trim;
}

// Exact coordinates as text, for comparing chains.
std::string Text(const Txyvalues& chain) {
    std::string text;
    for (const TxyRec& p : chain) {
        std::ostringstream point;
        // A global locale with a decimal comma would otherwise change the text.
        point.imbue(std::locale::classic());
        // 17 significant digits tell any two different doubles apart, so equal text means equal
        // coordinates.
        point.precision(17);
        point << p.x << " " << p.y;
        text += (text.empty() ? "" : ", ") + point.str();
    }
    return text;
}

double ChainLength(const Txyvalues& chain) {
    double length = 0;
    for (size_t i = 1; i < chain.size(); ++i)
        length += std::hypot(chain[i].x - chain[i - 1].x, chain[i].y - chain[i - 1].y);
    return length;
}

// Length of the line pieces (every input line after the box outline).
double PieceLength(const Tspag2& result) {
    double length = 0;
    for (size_t i = 1; i < result.InputLines.size(); ++i)
        length += ChainLength(result.InputLines[i]);
    return length;
}

TEST(TspagTrim, SourceWellInsideIsContainedAndNotTrimmed) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    TspagMake make;
    auto square = make.MakeFromRings(Chains("2 2, 2 8, 8 8, 8 2, 2 2"), 4);
    EXPECT_TRUE(trim.TrimSpag(*square));
    // Contained tells the caller to go on using the source itself, as nothing is put into Result.
    EXPECT_TRUE(trim.Contained);
    EXPECT_TRUE(trim.Result->InputLines.empty());
    EXPECT_EQ(trim.Result->PolygonCount(), 0);
    // Touching a side is not "well inside".
    EXPECT_TRUE(trim.TrimChain(Chain("0 5, 5 5")));
    // The same trimmer is used twice, so this also shows that a new trim resets the flag.
    EXPECT_FALSE(trim.Contained);
}

TEST(TspagTrim, SquareAcrossTheRightSideKeepsItsUidInside) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    TspagMake make;
    auto square = make.MakeFromRings(Chains("8 2, 8 6, 12 6, 12 2, 8 2"), 5);
    ASSERT_TRUE(trim.TrimSpag(*square));
    EXPECT_FALSE(trim.Contained);
    // The box outline is the first input line, clockwise from the lower-left corner.
    EXPECT_EQ(Text(trim.Result->InputLines[0]), "0 0, 0 10, 10 10, 10 0, 0 0");
    // The square is cut at x = 10, which leaves 2 x 4 = 8 inside, and the remaining 100 - 8 = 92
    // of the box is a face of its own with uid -1. The half beyond the box is not kept.
    ASSERT_EQ(trim.Result->PolygonCount(), 2);
    double inside = 0;
    double rest = 0;
    for (const Tloop& polygon : trim.Result->Polygons) {
        if (polygon.uid == 5)
            inside += polygon.area;
        else if (polygon.uid == -1)
            rest += polygon.area;
    }
    EXPECT_DOUBLE_EQ(inside, 8);
    EXPECT_DOUBLE_EQ(rest, 92);
    EXPECT_TRUE(trim.Result->Polygons[0].Feature.empty());
}

TEST(TspagTrim, LineThroughTheBoxGivesOnePieceEndingOnTheSides) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    ASSERT_TRUE(trim.TrimChain(Chain("-5 3, 15 7")));
    ASSERT_EQ(trim.Result->InputLines.size(), 2u);
    // The slope is 4 / 20, so the line rises by 1 over the 5 units to x = 0 and meets the two
    // sides at y = 4 and y = 6.
    EXPECT_EQ(Text(trim.Result->InputLines[1]), "0 4, 10 6");
    // Noded with the outline: the line, and the outline cut at both ends into three pieces.
    EXPECT_EQ(trim.Result->NodedLines.size(), 4u);
    // TrimChain forms no faces, although this line divides the box in two.
    EXPECT_EQ(trim.Result->PolygonCount(), 0);
}

TEST(TspagTrim, PointsNearASideAreMovedOntoIt) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    ASSERT_TRUE(trim.TrimChain(Chain("0.05 5, 5 5, 5 9.95, 12 9.95")));
    ASSERT_EQ(trim.Result->InputLines.size(), 2u);
    // 0.05 and 9.95 lie within 0.1 of a side and become 0 and 10. The last stretch then runs along
    // the top side and ends at the corner.
    EXPECT_EQ(Text(trim.Result->InputLines[1]), "0 5, 5 5, 5 10, 10 10");
}

TEST(TspagTrim, LineThatNeverEntersLeavesOnlyTheOutline) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    // True although nothing is inside: the bounds overlap the box, but the line reaches x = 0 at y
    // = 13, above the corner.
    EXPECT_TRUE(trim.TrimChain(Chain("-5 8, 3 16")));
    EXPECT_EQ(trim.Result->InputLines.size(), 1u);
    // Bounds apart from the box: false.
    EXPECT_FALSE(trim.TrimChain(Chain("20 20, 30 30")));
    // A refused trim also clears the outline left by the call before.
    EXPECT_TRUE(trim.Result->InputLines.empty());
}

TEST(TspagTrim, LineLeavingAndEnteringAgainGivesTwoPieces) {
    TspagTrim trim = BoxTrim(0, 0, 10, 10);
    ASSERT_TRUE(trim.TrimChain(Chain("2 5, 12 5, 12 8, 5 8")));
    ASSERT_EQ(trim.Result->InputLines.size(), 3u);
    // Pieces keep the direction of the source; the run at x = 12 is dropped.
    EXPECT_EQ(Text(trim.Result->InputLines[1]), "2 5, 10 5");
    EXPECT_EQ(Text(trim.Result->InputLines[2]), "10 8, 5 8");
}

// A vertex coordinate at least 0.1 + a margin away from the sides 0 and 10.
double ClearOfSides(std::mt19937& random, double low, double high) {
    // Draws until a value fits, so the range must reach beyond the bands around 0 and 10 or the
    // loop never ends.
    std::uniform_real_distribution<double> value(low, high);
    for (;;) {
        const double v = value(random);
        if (std::fabs(v) > 0.15 && std::fabs(v - 10) > 0.15)
            return v;
    }
}

// Where the line crosses the sides of the box 0..10: the trimmer's node search merges ends
// within 0.1 of each other, so the random lines keep their crossings (and the corners) apart.
bool CrossingsApart(const Txyvalues& line) {
    std::vector<TxyRec> points = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (size_t i = 1; i < line.size(); ++i) {
        const TxyRec& a = line[i - 1];
        const TxyRec& b = line[i];
        for (const double side : {0.0, 10.0}) {
            // A negative product means the ends lie strictly on opposite sides, so the division
            // below cannot be by zero. From -5 3 to 15 7 at side 0, y = 3 + 5 / 20 * 4 = 4.
            if ((a.x - side) * (b.x - side) < 0) {
                const double y = a.y + (side - a.x) / (b.x - a.x) * (b.y - a.y);
                if (y >= 0 && y <= 10)
                    points.push_back({side, y});
            }
            if ((a.y - side) * (b.y - side) < 0) {
                const double x = a.x + (side - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x >= 0 && x <= 10)
                    points.push_back({x, side});
            }
        }
    }
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) < 0.2)
                return false;
    return true;
}

TEST(TspagTrim, ClippedLengthOfLinesAgreesWithGeos) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Txyvalues line;
        const int count = 2 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i)
            line.push_back({ClearOfSides(random, -8, 18), ClearOfSides(random, -8, 18)});
        if (!CrossingsApart(line)) {
            // Cancels the loop's increment, so a rejected line does not use up one of the 300
            // rounds.
            --round;
            continue;
        }
        TspagTrim trim = BoxTrim(0, 0, 10, 10);
        const double expected = geometrytest::GeosClippedLength(geometrytest::LinesWkt({line}), 0, 0, 10, 10);
        // Stays 0 when the trimmer refuses the line. A contained line has no pieces and counts in
        // full.
        double length = 0;
        if (trim.TrimChain(line))
            length = trim.Contained ? ChainLength(line) : PieceLength(*trim.Result);
        EXPECT_NEAR(length, expected, 1e-9) << round;
    }
}

TEST(TspagTrim, ClippedAreaOfPolygonsAgreesWithGeos) {
    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round) {
        // A star-shaped ring round a centre (simple by construction), sometimes with a square hole.
        const double cx = ClearOfSides(random, -4, 14);
        const double cy = ClearOfSides(random, -4, 14);
        std::uniform_real_distribution<double> radius(2, 9);
        TpolyXyValues rings(1);
        const int count = 5 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            const double angle = -2 * std::numbers::pi * i / count;
            // Only the radius is drawn again. The angle stays, so the vertices keep their order
            // around the centre and the ring cannot cross itself.
            for (;;) {
                const double r = radius(random);
                const TxyRec p{cx + r * std::cos(angle), cy + r * std::sin(angle)};
                if (std::fabs(p.x) > 0.15 && std::fabs(p.x - 10) > 0.15 && std::fabs(p.y) > 0.15 &&
                    std::fabs(p.y - 10) > 0.15) {
                    rings[0].push_back(p);
                    break;
                }
            }
        }
        rings[0].push_back(rings[0].front());
        if (!CrossingsApart(rings[0])) {
            --round;
            continue;
        }
        // The hole reaches 1 from the centre, so 1.2 leaves it clear of the box sides. It also
        // fits the ring: with five vertices at the least radius 2 the edges come no nearer than 2
        // * cos 36° = 1.62, and the hole's corners lie at 1.41.
        if (round % 2 == 0 && std::fabs(cx) > 1.2 && std::fabs(cx - 10) > 1.2 && std::fabs(cy) > 1.2 &&
            std::fabs(cy - 10) > 1.2)
            rings.push_back(
                {{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx + 1, cy + 1}, {cx - 1, cy + 1}, {cx - 1, cy - 1}});

        TspagMake make;
        auto source = make.MakeFromRings(rings, 42);
        TspagTrim trim = BoxTrim(0, 0, 10, 10);
        const double expected = geometrytest::GeosClippedArea(geometrytest::PolygonWkt(rings), 0, 0, 10, 10);
        double area = 0;
        if (trim.TrimSpag(*source)) {
            if (trim.Contained) {
                // Result is empty here, so the area comes from the source, already net of the
                // hole.
                area = source->Polygons[0].area;
            } else {
                double all = 0;
                for (const Tloop& polygon : trim.Result->Polygons) {
                    // The part of the box in the hole has uid -1 like the rest outside the source,
                    // so it adds to all but not to area.
                    all += polygon.area;
                    if (polygon.uid == 42)
                        area += polygon.area;
                    else
                        EXPECT_EQ(polygon.uid, -1);
                }
                // The faces cover the box.
                EXPECT_NEAR(all, 100, 1e-9) << round;
            }
        }
        EXPECT_NEAR(area, expected, 1e-9) << round;
    }
}

} // namespace
