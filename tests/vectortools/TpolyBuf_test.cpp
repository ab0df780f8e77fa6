// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyBuf.h"

#include "base/bbase.h"
#include "tests/support/GeosReference.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Builds buffer zones around points, lines and polygons and compares their areas with the buffers
// GEOS computes. A builder is given its zones and its source first; BuildZones then creates one
// file per zone, and WriteLines or WritePolygons turn those files into the result. The zone files
// have fixed names in the temporary folder and are deleted with the builder, so they must be read
// while it is alive and before another builder uses them. Curves are drawn with 48 segments to a
// circle on both sides, which is why small tolerances suffice.
constexpr double Pi = std::numbers::pi;

// Holds the helpers that write a source drawing and turn the resulting objects into GEOS shapes.
// Sides are given as 0 for left of the course, 1 for right and 2 for both.
class BufferZones : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // The source file of the objects.
    std::string Source(std::vector<gobRecPtr> objects) const {
        WriteObjects(File("source.dra"), objects);
        return File("source.dra");
    }
    testsupport::Geos::Ptr Shape(const gobRec& polygon) const {
        // The rings of a polygon (parts end at pen-up vertices) as shell and holes.
        std::vector<std::vector<PointXYF>> rings(1);
        // A pen-up vertex ends one ring, and the next vertex starts another. No ring is opened
        // after the last vertex, because an empty ring would break the front and back calls that
        // follow.
        for (const gobNodeRec* vertex = polygon.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            rings.back().push_back({vertex->x.ToDouble(), vertex->y.ToDouble(), 0});
            if ((vertex->flag & NodePenUp) != 0 && vertex->next)
                rings.emplace_back();
        }
        // GEOS accepts only closed rings, so a ring whose last vertex differs from its first gets
        // the first one repeated.
        for (auto& ring : rings)
            if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
                ring.push_back(ring.front());
        return geos.Polygon(rings);
    }
    // Objects of other kinds, such as source lines kept in the output, are left out of the sum.
    double AreaOf(const std::vector<gobRecPtr>& objects, uint8_t kind = ObjectPolygon) const {
        double area = 0;
        for (const gobRecPtr& object : objects)
            if (object->kind == kind)
                area += geos.Area(Shape(*object).get());
        return area;
    }
    static size_t CountKind(const std::vector<gobRecPtr>& objects, uint8_t kind) {
        size_t count = 0;
        for (const gobRecPtr& object : objects)
            count += object->kind == kind ? 1 : 0;
        return count;
    }
    // The area GEOS gives for the buffer of the WKT, 12 segments a quadrant.
    double GeosBufferArea(const std::string& wkt, double distance, bool flatEnds = false) const {
        const testsupport::Geos::Ptr source = geos.Read(wkt);
        testsupport::Geos::Ptr buffer;
        // Flat ends are used together with a single-sided buffer, where the sign of the distance
        // picks the side. The plain call gives round ends and covers both sides.
        if (flatEnds) {
            GEOSBufferParams* params = GEOSBufferParams_create_r(geos.Handle());
            GEOSBufferParams_setEndCapStyle_r(geos.Handle(), params, GEOSBUF_CAP_FLAT);
            GEOSBufferParams_setQuadrantSegments_r(geos.Handle(), params, 12);
            GEOSBufferParams_setSingleSided_r(geos.Handle(), params, 1);
            buffer = geos.Own(GEOSBufferWithParams_r(geos.Handle(), source.get(), params, distance));
            // The parameters belong to the caller and are not needed once the buffer exists.
            GEOSBufferParams_destroy_r(geos.Handle(), params);
        } else {
            buffer = geos.Own(GEOSBuffer_r(geos.Handle(), source.get(), distance, 12));
        }
        return geos.Area(buffer.get());
    }
    // As a member of the fixture the GEOS context outlives the shapes that the tests hold in local
    // variables.
    testsupport::Geos geos;
};

TEST_F(BufferZones, APointGivesACircleOfFortyEightSegmentsAtTheDistance) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPoint, "p", "100 200"));
        return objects;
    }());
    TpolyBuf builder;
    // Originals are kept by default, which would add the source point to the output and spoil the
    // count of lines.
    builder.keepOriginals = false;
    builder.AddZone(1, 10);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    ASSERT_TRUE(builder.WriteLines(File("lines.dra")));
    const std::vector<gobRecPtr> lines = ReadObjects(File("lines.dra"));
    ASSERT_EQ(lines.size(), 1u);
    const gobRec& circle = *lines[0];
    EXPECT_EQ(circle.kind, ObjectLine);
    // A closed ring of 48 segments has 49 vertices, as the first is repeated at the end.
    EXPECT_EQ(circle.count, 49);
    EXPECT_DOUBLE_EQ(circle.first->x.ToDouble(), circle.last->x.ToDouble());
    EXPECT_DOUBLE_EQ(circle.first->y.ToDouble(), circle.last->y.ToDouble());
    for (const gobNodeRec* vertex = circle.first.get(); vertex != nullptr; vertex = vertex->next.get())
        // The intersector rounds coordinates to 0.00001.
        EXPECT_NEAR(std::hypot(vertex->x.ToDouble() - 100, vertex->y.ToDouble() - 200), 10, 1e-5);

    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
    const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
    ASSERT_EQ(CountKind(polygons, ObjectPolygon), 1u);
    // The tolerance is half a percent of the circle's area, about 1.57 of 314.
    EXPECT_NEAR(AreaOf(polygons), GeosBufferArea("POINT (100 200)", 10), 0.005 * 100 * Pi);
}

TEST_F(BufferZones, ALineBufferedOnBothSidesWithRoundEndsIsOneClosedOutline) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectLine, "road", "0 0, 100 0"));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    // Side 2 buffers the left and the right in one zone, and the round ends join the two into a
    // single outline.
    builder.AddZone(2, 10);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    // The source line itself lay inside the zone and is gone from it.
    const std::vector<gobRecPtr> zone = ReadObjects(TpolyBuf::ZoneFile(1));
    // A leftover piece of the source line or an outline that failed to join would show up here as
    // a second object.
    ASSERT_EQ(zone.size(), 1u);
    EXPECT_DOUBLE_EQ(zone[0]->first->x.ToDouble(), zone[0]->last->x.ToDouble());
    EXPECT_DOUBLE_EQ(zone[0]->first->y.ToDouble(), zone[0]->last->y.ToDouble());

    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
    const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
    ASSERT_EQ(CountKind(polygons, ObjectPolygon), 1u);
    // The strip gives 2000 and the two half circles at the ends 314.16, together 2314.16. The
    // segments cut slightly inside the true arcs, which costs less than 1 and is well within the
    // tolerance of about 11.6.
    const double expected = 2 * 10 * 100 + Pi * 10 * 10;
    EXPECT_NEAR(AreaOf(polygons), expected, 0.005 * expected);
    EXPECT_NEAR(AreaOf(polygons), GeosBufferArea("LINESTRING (0 0, 100 0)", 10), 0.005 * expected);
    EXPECT_TRUE(geos.Valid(Shape(*polygons[0]).get()));
}

TEST_F(BufferZones, OneSideWithFlatEndsClosesThroughTheSourceLine) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectLine, "road", "0 0, 50 0, 100 20"));
        return objects;
    }());
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        TpolyBuf builder;
        builder.keepOriginals = false;
        // A flat end adds no arc, so the zone is bounded by the offset line, two straight caps and
        // the source line itself.
        builder.endMode = BufferFlatEnds;
        builder.AddZone(side, 10);
        builder.SetSource(source);
        ASSERT_TRUE(builder.BuildZones());
        ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
        const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
        ASSERT_EQ(CountKind(polygons, ObjectPolygon), 1u);
        // GEOS puts a positive single-sided buffer on the left.
        const double expected = GeosBufferArea("LINESTRING (0 0, 50 0, 100 20)", side == 0 ? 10 : -10, true);
        EXPECT_NEAR(AreaOf(polygons), expected, 0.005 * expected);
        // The zone lies on the side asked for: left of the course for side 0.
        const testsupport::Geos::Ptr zone = Shape(*polygons[0]);
        // The first segment runs towards greater x, so 25 5 is on its left and 25 -5 on its right.
        // Areas alone would hardly reveal swapped sides.
        EXPECT_EQ(geos.Contains(zone.get(), geos.Point(25, 5).get()), side == 0);
        EXPECT_EQ(geos.Contains(zone.get(), geos.Point(25, -5).get()), side == 1);
    }
}

TEST_F(BufferZones, RingZonesLieBetweenTheOutlinesOfTheirNeighbours) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        // The ring runs clockwise, so its left side is the outside and side 0 widens the block.
        objects.push_back(MakeObject(ObjectPolygon, "block", "0 0, 0 40, 40 40, 40 0, 0 0"));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    for (int k = 1; k <= 3; ++k)
        builder.AddZone(0, 5.0 * k);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
    const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
    const testsupport::Geos::Ptr block = geos.Read("POLYGON ((0 0, 0 40, 40 40, 40 0, 0 0))");
    // Several zones keep every cell: the block itself and one ring per zone.
    ASSERT_EQ(CountKind(polygons, ObjectPolygon), 4u);
    // Entry 0 counts the block itself and entries 1 to 3 the rings at 5, 10 and 15.
    std::vector<int> ringsFound(4, 0);
    for (const gobRecPtr& polygon : polygons) {
        const testsupport::Geos::Ptr shape = Shape(*polygon);
        ASSERT_TRUE(geos.Valid(shape.get()));
        const double area = geos.Area(shape.get());
        // Ring k covers the buffer at 5k less the buffer at 5(k-1).
        for (int k = 0; k <= 3; ++k) {
            // The outline at distance d encloses 1600 + 160d plus a circle of radius d, less the
            // little the segments cut off; at d = 5 that is about 2478.
            const double outer =
                k == 0 ? 1600 : GeosBufferArea("POLYGON ((0 0, 0 40, 40 40, 40 0, 0 0))", 5.0 * k);
            const double inner =
                k <= 1 ? (k == 0 ? 0 : 1600)
                       : GeosBufferArea("POLYGON ((0 0, 0 40, 40 40, 40 0, 0 0))", 5.0 * (k - 1));
            // The cells measure about 1600, 878, 1035 and 1192. The gaps between them are far
            // wider than the tolerance, which is at most about 24, so a cell can match one k only.
            if (std::fabs(area - (outer - inner)) < 0.005 * outer) {
                ++ringsFound[static_cast<size_t>(k)];
                // Every vertex lies between the two outlines.
                for (const PointXYF& vertex : VerticesOf(*polygon)) {
                    const double distance = geos.Distance(block.get(), geos.Point(vertex.x, vertex.y).get());
                    EXPECT_LE(distance, 5.0 * k + 1e-3);
                    // The inner border is made of chords that run slightly inside the arc. The
                    // lower limit is eased by the cosine of one segment's turn, so for k = 3 it is
                    // about 9.91 instead of 10.
                    EXPECT_GE(distance, k == 0 ? 0 : 5.0 * (k - 1) * std::cos(Pi / 24) - 1e-3);
                }
            }
        }
    }
    // Each cell must be found exactly once, so a missing, doubled or wrongly sized ring fails
    // here.
    EXPECT_EQ(ringsFound, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(BufferZones, OneZoneWithDropResidualLeavesOutTheSourcePolygon) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPolygon, "block", "0 0, 0 40, 40 40, 40 0, 0 0"));
        return objects;
    }());
    // Dropping the residual leaves just the ring of about 878; keeping it adds the block's 1600 as
    // a second polygon, and the two together fill the whole buffer.
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        TpolyBuf builder;
        builder.keepOriginals = false;
        builder.dropResidual = drop;
        builder.AddZone(0, 5);
        builder.SetSource(source);
        ASSERT_TRUE(builder.BuildZones());
        ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
        const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
        const double buffer = GeosBufferArea("POLYGON ((0 0, 0 40, 40 40, 40 0, 0 0))", 5);
        EXPECT_EQ(CountKind(polygons, ObjectPolygon), drop ? 1u : 2u);
        EXPECT_NEAR(AreaOf(polygons), drop ? buffer - 1600 : buffer, 0.005 * buffer);
    }
}

TEST_F(BufferZones, AnInternalZoneKeepsOnlyCellsInsideTheSourcePolygon) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPolygon, "block", "0 0, 0 40, 40 40, 40 0, 0 0"));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    builder.dropResidual = false;
    // On this clockwise ring side 1 is the inside, so the zone reaches 5 inwards and leaves a core
    // of 30 by 30.
    builder.AddZone(1, 5);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, true));
    const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
    ASSERT_FALSE(polygons.empty());
    const std::vector<gobRecPtr> blocks = ReadObjects(source);
    // The block's outline separates the cells, so one label point per cell is enough to tell
    // whether the cell is inside.
    for (const gobRecPtr& polygon : polygons) {
        long double x = 0, y = 0;
        ObjectLabelPoint(polygon.get(), x, y);
        EXPECT_TRUE(PointInObject(blocks[0].get(), static_cast<double>(x), static_cast<double>(y)));
    }
    // The inner ring (40 x 40 less 30 x 30) and the core inside it.
    EXPECT_NEAR(AreaOf(polygons), 1600, 1);
    // Writing polygons uses temporary drawings, which must be gone again once it has finished.
    EXPECT_FALSE(std::filesystem::exists(File("temptarget.dra")));
    EXPECT_FALSE(std::filesystem::exists(File("tempbuf.dra")));
}

TEST_F(BufferZones, InActionModeTheRightSideOfLinesAndPointsGivesNoBuffer) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectLine, "road", "0 0, 100 0"));
        objects.push_back(MakeObject(ObjectPoint, "well", "50 50"));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    builder.AddZone(1, 10);
    builder.SetSource(source);
    // The mode has to be set before BuildZones, since that is where the outlines are made or left
    // out.
    builder.actionMode = true;
    ASSERT_TRUE(builder.BuildZones());
    // Only the source line reached the zone, and the validation took it out again.
    EXPECT_TRUE(ReadObjects(TpolyBuf::ZoneFile(1)).empty());
    // An empty zone is not a failure: the call succeeds and writes a drawing without objects.
    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, true));
    EXPECT_TRUE(ReadObjects(File("polygons.dra")).empty());
    // Outside action mode the same zone is drawn.
    TpolyBuf drawn;
    // This builder uses the same zone file as the one above, which is still alive, so the first
    // result had to be read before this point.
    drawn.keepOriginals = false;
    drawn.AddZone(1, 10);
    drawn.SetSource(source);
    ASSERT_TRUE(drawn.BuildZones());
    EXPECT_FALSE(ReadObjects(TpolyBuf::ZoneFile(1)).empty());
}

TEST_F(BufferZones, AGentleInnerCornerMeetsAtTheMitrePoint) {
    // The course bends right by 0.01 rad at (100, 0): the right side is the inner one.
    const double bend = 0.01;
    // The end lies 100 further on at about 199.995 -1.0. GEOS and the builder are given the same
    // six-decimal text, so rounding cannot make the two courses differ.
    const std::string wkt = "LINESTRING (0 0, 100 0, " + std::to_string(100 + 100 * std::cos(bend)) + " " +
                            std::to_string(-100 * std::sin(bend)) + ")";
    const std::string source = Source([&] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectLine, "road",
                                     "0 0, 100 0, " + std::to_string(100 + 100 * std::cos(bend)) + " " +
                                         std::to_string(-100 * std::sin(bend))));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    builder.endMode = BufferFlatEnds;
    builder.AddZone(1, 10);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    // The mitre vertex lies on the bisector at d / cos(deflection / 2) from the corner.
    const double mitre = 10 / std::cos(bend / 2);
    // The search looks at the zone file itself, where the offset lines can be examined before they
    // are built into polygons.
    bool found = false;
    for (const gobRecPtr& line : ReadObjects(TpolyBuf::ZoneFile(1)))
        for (const PointXYF& vertex : VerticesOf(*line))
            if (std::fabs(std::hypot(vertex.x - 100.0, vertex.y - 0.0) - mitre) < 1e-3)
                found = true;
    EXPECT_TRUE(found);
    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
    // The distance is negative because GEOS puts the right side there, matching side 1.
    const double expected = GeosBufferArea(wkt, -10, true);
    EXPECT_NEAR(AreaOf(ReadObjects(File("polygons.dra"))), expected, 0.005 * expected);
}

TEST_F(BufferZones, ASharpInnerCornerIsFoundByTheIntersector) {
    // The course turns right by 90 degrees. On the inner side the two offset lines cross at 90
    // -10, and the parts beyond the crossing must be cut away to leave a valid outline.
    const std::string wkt = "LINESTRING (0 0, 100 0, 100 -100)";
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectLine, "road", "0 0, 100 0, 100 -100"));
        return objects;
    }());
    TpolyBuf builder;
    builder.keepOriginals = false;
    builder.AddZone(2, 10);
    builder.SetSource(source);
    ASSERT_TRUE(builder.BuildZones());
    ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
    const std::vector<gobRecPtr> polygons = ReadObjects(File("polygons.dra"));
    // Loops left over at the inner corner would appear as further polygons.
    ASSERT_EQ(CountKind(polygons, ObjectPolygon), 1u);
    const double expected = GeosBufferArea(wkt, 10);
    EXPECT_NEAR(AreaOf(polygons), expected, 0.005 * expected);
    EXPECT_TRUE(geos.Valid(Shape(*polygons[0]).get()));
}

TEST_F(BufferZones, KeptOriginalsFollowTheZonesAndAMissingSourceGivesEmptyZones) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPoint, "well", "0 0"));
        return objects;
    }());
    {
        TpolyBuf builder;
        // keepOriginals stays at its default here, so the source point is expected in the output
        // after the polygon.
        builder.AddZone(1, 3);
        builder.SetSource(source);
        ASSERT_TRUE(builder.BuildZones());
        ASSERT_TRUE(builder.WritePolygons(File("polygons.dra"), 3, false));
        const std::vector<gobRecPtr> out = ReadObjects(File("polygons.dra"));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]->kind, ObjectPolygon);
        EXPECT_EQ(out[1]->kind, ObjectPoint);
        EXPECT_EQ(GetObjectString(out[1]->id), "well");
        // The zone file must still exist here, or the check after the block would pass without the
        // destructor having done anything.
        EXPECT_TRUE(std::filesystem::exists(TpolyBuf::ZoneFile(1)));
    }
    // Freeing the builder deletes its zone files.
    EXPECT_FALSE(std::filesystem::exists(TpolyBuf::ZoneFile(1)));
    TpolyBuf builder;
    builder.AddZone(1, 3);
    builder.SetSource(File("missing.dra"));
    // A source that does not exist counts as one without objects, so building and writing both
    // succeed and the output is merely empty.
    ASSERT_TRUE(builder.BuildZones());
    ASSERT_TRUE(builder.WriteLines(File("lines.dra")));
    EXPECT_TRUE(ReadObjects(File("lines.dra")).empty());
}

TEST_F(BufferZones, AStepThatFailsEndsTheRunAndNamesTheStep) {
    const std::string source = Source([] {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPoint, "p", "0 0"));
        return objects;
    }());
    const std::string saved = TempFolder();
    // Zone files cannot be made in a folder that is not there.
    SetTempFolder(saved + "gone/");
    // Earlier messages are cleared so that the line found below can only come from this run.
    ClearVectorLogLines();
    TpolyBuf builder;
    builder.AddZone(1, 5);
    builder.SetSource(source);
    // The result is stored and checked later, because a failed ASSERT here would leave the test
    // before the temporary folder is set back.
    const bool built = builder.BuildZones();
    SetTempFolder(saved);
    EXPECT_FALSE(built);
    // The message may stand among other log lines and have more text around it, so any line
    // containing it will do.
    bool named = false;
    for (const std::string& line : VectorLogLines())
        named = named || line.find("buffer zones: creating the zone file failed") != std::string::npos;
    EXPECT_TRUE(named);
}

} // namespace
