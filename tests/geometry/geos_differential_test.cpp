// SPDX-License-Identifier: GPL-3.0-or-later
// Differential test against GEOS on seeded random simple polygons, points and lines: ring area,
// orientation, containment, boundary, label points and atom relations must agree.
//
// The random data is kept clear of near-degenerate cases (points and vertices within 1e-6 of the
// other geometry's outline): there our own tolerances decide, and their tables test them.
#include "geometry/ag_Chain.h"
#include "geometry/ag_Interact.h"
#include "geometry/ag_Trig.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/support/GeosReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

namespace {

// Each test draws shapes from a seeded generator, writes them as text for GEOS, hands the same
// coordinates to Txy, Ttrig or Tinteract, and compares the answers. Shapes that come too close to
// each other are skipped, so the tests count what they really compared and hold the counts against
// this number at the end.
constexpr int PolygonCount = 1000;
constexpr double Clearance = 1e-6;
// Absolute for distances, and scaled by the area where that is above 1.
constexpr double Agreement = 1e-9;

using testsupport::Geos;

std::string Coordinates(const Txyvalues& chain) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // 17 digits let GEOS read back the very doubles our code gets, so both judge the same shape.
    text.precision(17);
    for (size_t i = 0; i < chain.size(); ++i)
        text << (i ? ", " : "") << chain[i].x << ' ' << chain[i].y;
    return text.str();
}

// The first ring becomes the outline and the rest holes. Rings must arrive closed, as Star leaves
// them.
std::string PolygonText(const TpolyXyValues& rings) {
    std::string text = "POLYGON (";
    for (size_t i = 0; i < rings.size(); ++i)
        text += (i ? ", (" : "(") + Coordinates(rings[i]) + ")";
    return text + ")";
}

std::string PointText(const TxyRec& p) {
    return "POINT (" + Coordinates({p}) + ")";
}
std::string LineText(const Txyvalues& chain) {
    return "LINESTRING (" + Coordinates(chain) + ")";
}
std::string VerticesText(const TpolyXyValues& chains) {
    Txyvalues all;
    for (const Txyvalues& chain : chains)
        all.insert(all.end(), chain.begin(), chain.end());
    std::string text = "MULTIPOINT (";
    for (size_t i = 0; i < all.size(); ++i)
        text += (i ? ", (" : "(") + Coordinates({all[i]}) + ")";
    return text + ")";
}

// Seeded random shapes. Star-shaped rings around a centre are simple by construction; rounding
// their vertices to sixteenths keeps edge midpoints exact, so boundary points can be made.
class Shapes {
public:
    // Values are drawn from one stream, so an extra or moved draw changes the shapes that follow
    // it.
    explicit Shapes(uint64_t seed) : m_random(seed) {}

    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }
    // Both ends can come up, which is why draws of an index pass size - 1.
    int Whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    Txyvalues Star(double cx, double cy, double radius, int count, bool onGrid, bool clockwise) {
        std::vector<double> angles;
        for (int i = 0; i < count; ++i)
            angles.push_back(Uniform(0, 2 * std::numbers::pi));
        std::sort(angles.begin(), angles.end());
        Txyvalues ring;
        for (double angle : angles) {
            const double r = Uniform(0.6 * radius, radius);
            // Sine goes to x and cosine to y, so the angles are bearings: 0 points up and a
            // quarter turn points right.
            TxyRec p{cx + r * std::sin(angle), cy + r * std::cos(angle)};
            if (onGrid) {
                p.x = std::round(p.x * 16) / 16;
                p.y = std::round(p.y * 16) / 16;
            }
            // Rounding can bring neighbouring vertices together, and a repeated one would make an
            // edge of no length.
            if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y)
                ring.push_back(p);
        }
        ring.push_back(ring.front());
        // Sorting by bearing makes the ring run clockwise.
        if (!clockwise)
            std::reverse(ring.begin(), ring.end());
        return ring;
    }

    Txyvalues Line(double cx, double cy, double spread) {
        Txyvalues line;
        const int count = Whole(2, 5);
        for (int i = 0; i < count; ++i)
            line.push_back({cx + Uniform(-spread, spread), cy + Uniform(-spread, spread)});
        return line;
    }

private:
    std::mt19937_64 m_random;
};

// Numbers of comparisons made, so that a test which skipped nearly everything fails.
struct Tally {
    int containment = 0;
    int boundary = 0;
    int relations = 0;
    int crossings = 0;
    int insides = 0;
};

// GoogleTest builds a new fixture for each test, so each starts from the same seed with empty
// tallies, whichever tests ran before it.
class GeosDifferential : public ::testing::Test {
protected:
    Geos geos;
    Shapes shapes{20261215};
    Tally tally;
};

// A polygon (with a hole in every third) on the grid, valid by GEOS's judgement.
TpolyXyValues RandomPolygon(Shapes& shapes, const Geos& geos, int index) {
    for (;;) {
        const double cx = shapes.Uniform(-1000, 1000);
        const double cy = shapes.Uniform(-1000, 1000);
        const double radius = shapes.Uniform(5, 200);
        TpolyXyValues rings{shapes.Star(cx, cy, radius, shapes.Whole(5, 40), true, shapes.Whole(0, 1) == 1)};
        if (index % 3 == 0)
            rings.push_back(
                shapes.Star(cx, cy, radius * 0.3, shapes.Whole(3, 12), true, shapes.Whole(0, 1) == 1));
        // A closed ring needs 4 points, so shorter ones are dropped before GEOS reads them. The
        // validity check is still needed: a wide gap between random angles can bring an outer edge
        // nearer to the centre than the hole.
        if (rings[0].size() >= 4 && (rings.size() < 2 || rings[1].size() >= 4) &&
            geos.Valid(geos.Read(PolygonText(rings)).get()))
            return rings;
    }
}

TEST_F(GeosDifferential, RingsAgreeOnAreaOrientationContainmentAndBoundary) {
    Ttrig trig;
    for (int n = 0; n < PolygonCount; ++n) {
        TpolyXyValues rings = RandomPolygon(shapes, geos, n);
        const auto polygon = geos.Read(PolygonText(rings));
        const auto outline = geos.Boundary(polygon.get());
        Txy xy;
        xy.SetChains(&rings);

        const double area = geos.Area(polygon.get());
        // An area of 40000 may differ by 4e-5, while an area below 1 may differ by 1e-9.
        ASSERT_NEAR(xy.Area, area, Agreement * std::max(1.0, area)) << PolygonText(rings);
        // Taken from the outer ring alone; the hole's turn is drawn separately.
        const bool clockwise = !geos.ExteriorCounterClockwise(polygon.get());
        ASSERT_EQ(xy.Clockwise, clockwise) << PolygonText(rings);
        ASSERT_EQ(trig.SignedArea(rings[0]) > 0, clockwise) << PolygonText(rings);

        // Random points in and around the polygon, and points on the scan lines of its vertices.
        const double margin = (xy.MaxX - xy.MinX) * 0.1;
        for (int k = 0; k < 20; ++k) {
            TxyRec p{shapes.Uniform(xy.MinX - margin, xy.MaxX + margin),
                     shapes.Uniform(xy.MinY - margin, xy.MaxY + margin)};
            // Odd points take the y of some vertex. A level line through a vertex meets two edges
            // at once, which a count of crossings can easily take twice or miss.
            if (k % 2 == 1) {
                const Txyvalues& ring =
                    rings[static_cast<size_t>(shapes.Whole(0, static_cast<int>(rings.size()) - 1))];
                p.y = ring[static_cast<size_t>(shapes.Whole(0, static_cast<int>(ring.size()) - 1))].y;
            }
            const auto point = geos.Read(PointText(p));
            if (geos.Distance(point.get(), outline.get()) < Clearance)
                continue;
            ASSERT_EQ(xy.Inside(p.x, p.y), geos.Contains(polygon.get(), point.get()))
                << PolygonText(rings) << " " << PointText(p);
            // OnBoundary belongs to the last Inside call, so that call has to come first.
            ASSERT_FALSE(xy.OnBoundary) << PolygonText(rings) << " " << PointText(p);
            ++tally.containment;
        }

        // Vertices and edge midpoints lie on the boundary.
        for (const Txyvalues& ring : rings)
            for (size_t i = 0; i + 1 < ring.size(); i += 3) {
                // Halving a sum of multiples of 1/16 is exact, for example (0.0625 + 0.125) / 2 =
                // 0.09375, so midpoints lie on their edge without error.
                for (const TxyRec p :
                     {ring[i], TxyRec{(ring[i].x + ring[i + 1].x) / 2, (ring[i].y + ring[i + 1].y) / 2}}) {
                    const auto point = geos.Read(PointText(p));
                    // GEOS confirms the point first, so a failure after this is a disagreement and
                    // not a badly made point.
                    ASSERT_TRUE(geos.Touches(polygon.get(), point.get())) << PointText(p);
                    ASSERT_FALSE(xy.Inside(p.x, p.y)) << PolygonText(rings) << " " << PointText(p);
                    ASSERT_TRUE(xy.OnBoundary) << PolygonText(rings) << " " << PointText(p);
                    ++tally.boundary;
                }
            }

        // Label points lie inside.
        double labelX = 0, labelY = 0;
        trig.LabelPoint(labelX, labelY, rings);
        EXPECT_TRUE(geos.Contains(polygon.get(), geos.Read(PointText({labelX, labelY})).get()))
            << PolygonText(rings) << " label " << labelX << " " << labelY;
        // SeedX gives the x that goes with MidY; the two together make the point inside.
        const double seed = xy.SeedX();
        EXPECT_TRUE(geos.Contains(polygon.get(), geos.Read(PointText({seed, xy.MidY})).get()))
            << PolygonText(rings) << " seed " << seed << " " << xy.MidY;
    }
    // At most 20 points are tried for each polygon, and on average more than 10 must remain after
    // the clearance check.
    EXPECT_GT(tally.containment, 10 * PolygonCount);
    EXPECT_GT(tally.boundary, 4 * PolygonCount);
}

// The relation of a probe atom to a polygon atom, against GEOS: the distance between their
// outlines, whether their lines cross, and whether the probe's first point lies inside.
TEST_F(GeosDifferential, AtomRelationsAgree) {
    for (int n = 0; n < PolygonCount; ++n) {
        TpolyXyValues rings = RandomPolygon(shapes, geos, n);
        const auto polygon = geos.Read(PolygonText(rings));
        const auto outline = geos.Boundary(polygon.get());
        const auto vertices = geos.Read(VerticesText(rings));
        Tatom target;
        target.SetParts(&rings);
        ASSERT_EQ(target.Kind(), rings.size() == 1 ? Tatom::PolygonKind : Tatom::PolygonsKind);

        Txy xy;
        xy.SetChains(&rings);
        const double cx = (xy.MinX + xy.MaxX) / 2;
        const double cy = (xy.MinY + xy.MaxY) / 2;
        // With 0.8 of the width either way, probes can fall inside, across and outside the
        // polygon.
        const double spread = (xy.MaxX - xy.MinX) * 0.8;

        for (int k = 0; k < 6; ++k) {
            TpolyXyValues probeParts;
            std::string probeText;
            std::string probeOutlineText;
            // Point, line and polygon probes come up twice each for a polygon.
            const int kind = k % 3;
            if (kind == 0) {
                const TxyRec p{cx + shapes.Uniform(-spread, spread), cy + shapes.Uniform(-spread, spread)};
                probeParts = {{p}};
                probeText = probeOutlineText = PointText(p);
            } else if (kind == 1) {
                probeParts = {shapes.Line(cx, cy, spread)};
                probeText = probeOutlineText = LineText(probeParts[0]);
            } else {
                probeParts = {shapes.Star(cx + shapes.Uniform(-spread, spread),
                                          cy + shapes.Uniform(-spread, spread), shapes.Uniform(1, spread),
                                          shapes.Whole(3, 12), false, shapes.Whole(0, 1) == 1)};
                probeText = PolygonText(probeParts);
                // The closed ring as a line: GEOS gives 0 between a polygon and anything inside
                // it, while Tinteract measures between outlines.
                probeOutlineText = LineText(probeParts[0]);
            }
            if (probeParts[0].size() < (kind == 2 ? 4u : 1u))
                continue;
            const auto probe = geos.Read(probeText);
            const auto probeOutline = geos.Read(probeOutlineText);
            if (!geos.Valid(probe.get()))
                continue;
            // Clear of the near-degenerate: no vertex of either near the other's outline.
            if (geos.Distance(geos.Read(VerticesText(probeParts)).get(), outline.get()) < Clearance ||
                geos.Distance(vertices.get(), probeOutline.get()) < Clearance)
                continue;

            Tatom source;
            source.SetParts(&probeParts);
            // A point has no line to cross with, so it is ruled out here.
            const bool crossing = kind != 0 && geos.Intersects(probeOutline.get(), outline.get());
            const double distance = crossing ? 0 : geos.Distance(probeOutline.get(), outline.get());
            const auto firstPoint = geos.Read(PointText(probeParts[0][0]));
            // Without a crossing the probe lies wholly on one side of each ring, so its first
            // point speaks for all of it.
            const bool probeInside = !crossing && geos.Contains(polygon.get(), firstPoint.get());

            // The probe as A against the polygon as B, and the other way round.
            for (const bool probeFirst : {true, false}) {
                // Exchanging the roles must exchange the answers too: AinsideB in one order equals
                // BinsideA in the other, while Distance and Crossing stay the same.
                Tinteract interact;
                interact.SetA(probeFirst ? &source : &target);
                interact.SetB(probeFirst ? &target : &source);
                const std::string label = probeText + " / " + PolygonText(rings);
                ASSERT_NEAR(interact.Distance, distance, Agreement) << label;
                ASSERT_EQ(interact.Crossing, crossing) << label;
                ASSERT_EQ(probeFirst ? interact.AinsideB : interact.BinsideA, probeInside) << label;
                // Of the three kinds, a polygon probe alone can contain the target, and it cannot
                // do so while lying inside it.
                if (kind == 2 && !probeInside) {
                    // The polygon's first point inside the probe polygon.
                    const bool targetInside =
                        !crossing && geos.Contains(probe.get(), geos.Read(PointText(rings[0][0])).get());
                    ASSERT_EQ(probeFirst ? interact.BinsideA : interact.AinsideB, targetInside) << label;
                    tally.insides += targetInside;
                }
                ++tally.relations;
                tally.crossings += crossing;
                tally.insides += probeInside;
            }
        }
    }
    // Six probes in two orders give at most 12 relations for each polygon; on average more than 4
    // must remain after the skips.
    EXPECT_GT(tally.relations, 4 * PolygonCount);
    EXPECT_GT(tally.crossings, PolygonCount / 2);
    EXPECT_GT(tally.insides, PolygonCount / 2);
}

// Lines and points against lines: distance and crossing.
TEST_F(GeosDifferential, LineRelationsAgree) {
    int compared = 0;
    for (int n = 0; n < PolygonCount; ++n) {
        TpolyXyValues a{shapes.Line(0, 0, 100)};
        // About one in four is a single point, the rest are lines of 2 to 5 vertices.
        TpolyXyValues b{shapes.Whole(0, 3) == 0
                            ? Txyvalues{{shapes.Uniform(-100, 100), shapes.Uniform(-100, 100)}}
                            : shapes.Line(0, 0, 100)};
        const auto lineA = geos.Read(LineText(a[0]));
        const auto lineB = geos.Read(b[0].size() == 1 ? PointText(b[0][0]) : LineText(b[0]));
        if (geos.Distance(geos.Read(VerticesText(a)).get(), lineB.get()) < Clearance ||
            geos.Distance(geos.Read(VerticesText(b)).get(), lineA.get()) < Clearance)
            continue;
        Tatom atomA, atomB;
        atomA.SetParts(&a);
        atomB.SetParts(&b);
        Tinteract interact;
        interact.SetA(&atomA);
        interact.SetB(&atomB);
        // A chain of one vertex does not count as crossing, wherever it lies.
        const bool crossing = b[0].size() > 1 && geos.Intersects(lineA.get(), lineB.get());
        ASSERT_EQ(interact.Crossing, crossing) << LineText(a[0]) << " / " << LineText(b[0]);
        ASSERT_NEAR(interact.Distance, crossing ? 0 : geos.Distance(lineA.get(), lineB.get()), Agreement)
            << LineText(a[0]) << " / " << LineText(b[0]);
        ++compared;
    }
    // More than 900 of the 1000 pairs must pass the clearance check.
    EXPECT_GT(compared, PolygonCount * 9 / 10);
}

} // namespace
