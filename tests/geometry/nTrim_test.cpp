// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/nTrim.h"

#include "tests/geometry/GeosTopology.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The clip box, 100 wide and 60 high, shared by the tests except the one on notched polygons.
// Objects are cut to it and the lengths and areas are compared with those GEOS gives. Pieces come
// back in two ways: TrimObjectToBox leaves them in the global TrimPieces list, while
// ClipObjectToFile and TrimToBoxAndWrite write them to a drawing file that the helpers read back.
// The list outlives a call, so it has to be emptied between cases.
constexpr double MinX = 10, MinY = 20, MaxX = 110, MaxY = 80;

// The object's parts as coordinate lists, split after every pen-up vertex.
TpolyXyValues Parts(const gobRec& obj) {
    TpolyXyValues parts(1);
    for (const gobNodeRec* v = obj.first.get(); v; v = v->next.get()) {
        parts.back().push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
        // A pen-up on the last vertex opens no further part, which would stay empty.
        if ((v->flag & NodePenUp) != 0 && v->next)
            parts.emplace_back();
    }
    return parts;
}

double Length(const Txyvalues& line) {
    double length = 0;
    for (size_t i = 1; i < line.size(); ++i)
        length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return length;
}

// Sums the cross products along the edges, which gives twice the signed area; a clockwise ring
// gives a negative sum, hence fabs. The square 0 0, 0 10, 10 10, 10 0, 0 0 sums to -200 and gives
// 100. The ring must be closed, or its last edge is left out.
double RingArea(const Txyvalues& ring) {
    double twice = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        twice += ring[i - 1].x * ring[i].y - ring[i].x * ring[i - 1].y;
    return std::fabs(twice) / 2;
}

// Reads the global list left by TrimObjectToBox. The first part of each piece is taken as the
// whole line.
double TrimmedLength() {
    double length = 0;
    for (const gobRecPtr& piece : TrimPieces) {
        EXPECT_EQ(piece->kind, ObjectLine);
        length += Length(Parts(*piece)[0]);
    }
    return length;
}

// The pieces the clip wrote into a new drawing file, read back from it.
struct Written {
    bool result = false;
    std::vector<gobRecPtr> objects;
    double Length() const {
        double length = 0;
        // The member function hides the free one, so the call needs the leading colons.
        for (const gobRecPtr& obj : objects)
            length += ::Length(Parts(*obj)[0]);
        return length;
    }
};

Written ClipThroughFile(const gobRec& obj) {
    // Declared first and so destroyed last, after the file objects that use a path in it.
    testsupport::TempFolder folder;
    const std::string path = folder.file("clip.dra");
    Written written;
    {
        // The inner scope ends the output's life before the same file is opened for reading.
        Tvector output;
        EXPECT_TRUE(output.CreateFile(path));
        written.result = ClipObjectToFile(output, obj, MinX, MinY, MaxX, MaxY);
    }
    Tvector input;
    EXPECT_TRUE(input.Open(path));
    gobRecPtr piece = NewObjectRecord();
    while (input.ReadObject(piece.get())) {
        written.objects.push_back(std::move(piece));
        // The record was moved into the list, so the next read needs a new one. The last one,
        // which no read fills, is dropped.
        piece = NewObjectRecord();
    }
    return written;
}

class TrimTest : public testing::Test {
protected:
    // An ASSERT that fails returns early and skips a test's own clearing; this still runs.
    void TearDown() override { TrimPieces.clear(); }
};

struct LineCase {
    const char* name;
    const char* vertices;
    // For 50 50, 50 90, 70 90, 70 30 the line goes out at 50 80 and comes in at 70 80, which gives
    // 2. Cases with 0 still have extents that overlap the box.
    size_t pieces;
};

// Vertices keep more than 0.1 from the sides, where the trimmer would move them onto a side.
const LineCase LineCases[] = {
    {"crosses", "0 50, 60 50, 120 55", 1},
    {"leaves and re-enters", "50 50, 50 90, 70 90, 70 30", 2},
    {"zigzag through three sides", "0 30, 40 60, 30 100, 60 70, 130 75, 90 10, 80 40", 4},
    {"passes through between outside vertices", "0 0, 120 100", 1},
    {"diagonal corner cut", "0 60, 40 10", 1},
    {"starts inside and ends outside", "60 50, 200 55", 1},
    {"stays outside round a corner", "0 30, 5 15, 30 5", 0},
    {"overlapping extents never entering", "0 90, 5 10, 50 0", 0},
};

TEST_F(TrimTest, LinesGiveTheLengthInsideTheBoxThatGeosGives) {
    for (const LineCase& test : LineCases) {
        SCOPED_TRACE(test.name);
        gobRecPtr line = ObjectFromText(ObjectLine, test.vertices);
        SetObjectString(line->id, "road-7");
        SetObjectString(line->name, "High Street");
        line->styleNumber = 12;
        const double expected =
            geometrytest::GeosClippedLength(geometrytest::LinesWkt(Parts(*line)), MinX, MinY, MaxX, MaxY);

        // True even for the cases without pieces: the extents overlap the box and the line is not
        // wholly inside.
        ASSERT_TRUE(TrimObjectToBox(*line, MinX, MinY, MaxX, MaxY));
        EXPECT_EQ(TrimPieces.size(), test.pieces);
        EXPECT_NEAR(TrimmedLength(), expected, 1e-6);
        for (const gobRecPtr& piece : TrimPieces) {
            EXPECT_EQ(GetObjectString(piece->id), "road-7");
            EXPECT_EQ(piece->styleNumber, 12);
            // Trimmed pieces carry the id and the style but not the name.
            EXPECT_TRUE(piece->name.empty());
        }
        TrimPieces.clear();

        const Written written = ClipThroughFile(*line);
        EXPECT_TRUE(written.result);
        EXPECT_EQ(written.objects.size(), test.pieces);
        EXPECT_NEAR(written.Length(), expected, 1e-6);
        for (const gobRecPtr& piece : written.objects) {
            EXPECT_EQ(piece->kind, ObjectLine);
            const TpolyXyValues parts = Parts(*piece);
            for (const TxyRec& p : parts[0]) {
                EXPECT_TRUE(PointInClipBox(p.x, p.y, MinX, MinY, MaxX, MaxY)) << p.x << " " << p.y;
            }
        }
        // The source is left as it was.
        EXPECT_EQ(geometrytest::LinesWkt(Parts(*line)),
                  geometrytest::LinesWkt(Parts(*ObjectFromText(ObjectLine, test.vertices))));
    }
}

// The lines run steadily eastwards: a line that doubles back on itself at a narrow angle meets
// itself within the topology's node tolerance, and noding keeps such close line work once. They
// also keep away from the box corners, where a crossing within 0.1 of the other side is moved
// onto the corner.
TEST_F(TrimTest, RandomLinesAgreeWithGeos) {
    std::mt19937 random(1211);
    std::uniform_real_distribution<double> coordinate(-20, 120);
    std::uniform_real_distribution<double> step(2, 40);
    // Shifts a value within 0.2 of a side to 0.5 above it: with the side at 10, both 9.9 and 10.1
    // become 10.5. The shift goes up, so it cannot undo an eastward step.
    auto awayFromSides = [](double value, double low, double high) {
        for (const double side : {low, high})
            if (std::fabs(value - side) <= 0.2)
                value = side + 0.5;
        return value;
    };
    int trimmed = 0;
    for (int round = 0; round < 200; ++round) {
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        double x = coordinate(random) - 40;
        for (int vertex = 0; vertex < 8; ++vertex) {
            // The shifted x is the base of the next step, so x grows by 2 or more at each vertex.
            x = awayFromSides(x + step(random), MinX, MaxX);
            AddObjectNode(line.get(), x, awayFromSides(coordinate(random), MinY, MaxY));
        }
        const TpolyXyValues parts = Parts(*line);
        bool nearCorner = false;
        for (size_t i = 1; i < parts[0].size(); ++i)
            for (const TxyRec corner : {TxyRec{MinX, MinY}, {MinX, MaxY}, {MaxX, MaxY}, {MaxX, MinY}})
                nearCorner =
                    nearCorner || DistanceToSegment(corner.x, corner.y, parts[0][i - 1].x, parts[0][i - 1].y,
                                                    parts[0][i].x, parts[0][i].y) < 0.5;
        // Skipped rounds are not replaced, so fewer than 200 may be compared; the count at the end
        // guards against too few.
        if (nearCorner)
            continue;
        const double expected =
            geometrytest::GeosClippedLength(geometrytest::LinesWkt(parts), MinX, MinY, MaxX, MaxY);
        SCOPED_TRACE(geometrytest::LinesWkt(parts));

        const Written written = ClipThroughFile(*line);
        EXPECT_NEAR(written.Length(), expected, 1e-6);

        if (TrimObjectToBox(*line, MinX, MinY, MaxX, MaxY)) {
            ++trimmed;
            // Noding cuts the line where it crosses itself, so the pieces may overlap nowhere
            // but their sum is the length inside.
            EXPECT_NEAR(TrimmedLength(), expected, 1e-6);
            TrimPieces.clear();
        } else {
            // A refusal must go with a line of which GEOS finds nothing in the box.
            EXPECT_EQ(expected, 0);
        }
    }
    EXPECT_GT(trimmed, 150);
}

TEST_F(TrimTest, PolygonWithHoleTrimsToGeosArea) {
    // A ring straddling the right side with a hole that the side cuts too, and a second hole
    // wholly inside the box.
    gobRecPtr polygon = ObjectFromText(ObjectPolygon, "60 30, 60 70, 150 70, 150 30, 60 30;"
                                                      "90 40, 130 40, 130 60, 90 60, 90 40;"
                                                      "65 45, 70 45, 70 50, 65 50, 65 45");
    SetObjectString(polygon->id, "parcel-3");
    polygon->styleNumber = 4;
    const TpolyXyValues rings = Parts(*polygon);
    // By hand: 50 x 40 = 2000 for the ring up to x = 110, less 20 x 20 = 400 for the cut hole and
    // 25 for the inner one, gives 1575.
    const double expected =
        geometrytest::GeosClippedArea(geometrytest::PolygonWkt(rings), MinX, MinY, MaxX, MaxY);
    ASSERT_GT(expected, 0);

    ASSERT_TRUE(TrimObjectToBox(*polygon, MinX, MinY, MaxX, MaxY));
    ASSERT_FALSE(TrimPieces.empty());
    double area = 0;
    bool withHole = false;
    for (const gobRecPtr& piece : TrimPieces) {
        EXPECT_EQ(piece->kind, ObjectPolygon);
        EXPECT_EQ(GetObjectString(piece->id), "parcel-3");
        EXPECT_EQ(piece->styleNumber, 4);
        const TpolyXyValues pieceRings = Parts(*piece);
        // The cut hole opens into the outline as a notch, so the hole wholly inside the box is the
        // one that can remain a ring of its own.
        withHole = withHole || pieceRings.size() > 1;
        area += RingArea(pieceRings[0]);
        for (size_t ring = 1; ring < pieceRings.size(); ++ring)
            area -= RingArea(pieceRings[ring]);
        for (const gobNodeRec* v = piece->first.get(); v; v = v->next.get()) {
            const bool ringEnd = (v->flag & NodePenUp) != 0;
            // A ring that another follows ends in a vertex with both flags; other vertices carry
            // none.
            EXPECT_EQ(v->flag, ringEnd ? (NodePenUp | NodeKeep) : 0);
            EXPECT_FALSE(ringEnd && !v->next) << "the last ring carries no pen-up";
        }
    }
    EXPECT_TRUE(withHole);
    EXPECT_NEAR(area, expected, 1e-6);

    // Clipped as outlines, the rings give the length of the boundary inside the box.
    const Written written = ClipThroughFile(*polygon);
    // The box side itself is not part of the boundary: 140 of the outer ring, 60 of the cut hole
    // and 20 of the inner one make 220.
    EXPECT_NEAR(written.Length(),
                geometrytest::GeosClippedLength(geometrytest::LinesWkt(rings), MinX, MinY, MaxX, MaxY), 1e-6);
    for (const gobRecPtr& piece : written.objects)
        EXPECT_EQ(piece->kind, ObjectLine);
}

// Faces whose label seed, on the middle line, falls on an edge of their own: the piece of each
// must keep the source's id and so stay in the result.
TEST_F(TrimTest, NotchedPolygonsKeepTheirPieces) {
    struct Case {
        const char* name;
        const char* rings;
    };
    // The rings span y from 0 to 10, so the middle line is y = 5, where the notch floors and the
    // hole's top lie.
    const Case cases[] = {
        {"notch from below with its floor on the middle line",
         "0 0, 0 10, 20 10, 20 0, 9 0, 9 5, 6 5, 6 0, 0 0"},
        {"notch from above with its floor on the middle line",
         "0 0, 0 10, 6 10, 6 5, 9 5, 9 10, 20 10, 20 0, 0 0"},
        {"notches from both sides", "0 0, 0 10, 3 10, 3 5, 5 5, 5 10, 20 10, 20 0, 9 0, 9 5, 6 5, 6 0, 0 0"},
        {"hole with its top on the middle line", "0 0, 0 10, 20 10, 20 0, 0 0; 4 2, 4 5, 12 5, 12 2, 4 2"},
    };
    // This box cuts the shapes at x = 15 and nowhere else. The first has 15 x 10 = 150 up to
    // there, less a notch of 3 x 5 = 15, which leaves 135.
    constexpr double BoxMinX = -1, BoxMinY = -1, BoxMaxX = 15, BoxMaxY = 11;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        gobRecPtr polygon = ObjectFromText(ObjectPolygon, test.rings);
        SetObjectString(polygon->id, "field");
        const double expected = geometrytest::GeosClippedArea(geometrytest::PolygonWkt(Parts(*polygon)),
                                                              BoxMinX, BoxMinY, BoxMaxX, BoxMaxY);
        ASSERT_TRUE(TrimObjectToBox(*polygon, BoxMinX, BoxMinY, BoxMaxX, BoxMaxY));
        // A face that lost the id would be left out, and the list would be empty.
        ASSERT_EQ(TrimPieces.size(), 1u);
        EXPECT_EQ(GetObjectString(TrimPieces[0]->id), "field");
        const TpolyXyValues rings = Parts(*TrimPieces[0]);
        double area = RingArea(rings[0]);
        for (size_t ring = 1; ring < rings.size(); ++ring)
            area -= RingArea(rings[ring]);
        EXPECT_NEAR(area, expected, 1e-6);
        TrimPieces.clear();
    }
}

// False covers both an object with nothing in the box and one wholly inside, so the return value
// alone cannot tell a caller whether to keep the object. Also refused are other kinds, extents
// that just touch the box, and widths or heights such as 0.00005 and 0.00009.
TEST_F(TrimTest, RefusalsLeaveTheListAlone) {
    struct Case {
        const char* name;
        uint8_t kind;
        const char* vertices;
    };
    const Case cases[] = {
        {"point kind", ObjectPoint, "50 50"},
        {"text kind", ObjectText, "0 50, 60 50"},
        {"node line kind", ObjectNodeLine, "0 50, 60 50"},
        {"extents miss the box", ObjectLine, "200 50, 300 60"},
        {"extents only touch the box", ObjectLine, "110 50, 120 60"},
        {"wholly inside", ObjectLine, "20 30, 60 70"},
        {"wholly inside touching the sides", ObjectPolygon, "10 20, 10 80, 110 80, 110 20, 10 20"},
        {"zero height along a side", ObjectLine, "0 20, 60 20"},
        {"too narrow", ObjectLine, "50 0, 50.00005 100"},
        {"too flat polygon", ObjectPolygon, "0 50, 0 50.00009, 200 50.00009, 200 50, 0 50"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TrimPieces.clear();
        // A marker with 2 vertices: if it is still the sole entry, the refusal neither added nor
        // cleared anything.
        TrimPieces.push_back(ObjectFromText(ObjectLine, "1 1, 2 2"));
        gobRecPtr obj = ObjectFromText(test.kind, test.vertices);
        EXPECT_FALSE(TrimObjectToBox(*obj, MinX, MinY, MaxX, MaxY));
        ASSERT_EQ(TrimPieces.size(), 1u);
        EXPECT_EQ(TrimPieces[0]->count, 2);
    }
}

// What a written piece keeps depends on how it was made: a line wholly inside keeps its name, id
// and style, while a single segment cut at both ends loses name and style and is turned round.
TEST_F(TrimTest, ClipWritesPiecesWithEndFlagsAndThroughSegmentsReversed) {
    // Wholly inside: one piece, ends marked, the source's name, id and style kept.
    gobRecPtr inside = ObjectFromText(ObjectLine, "20 30, 40 50, 60 30");
    SetObjectString(inside->name, "brook");
    SetObjectString(inside->id, "b1");
    inside->styleNumber = 9;
    Written written = ClipThroughFile(*inside);
    ASSERT_EQ(written.objects.size(), 1u);
    EXPECT_EQ(GetObjectString(written.objects[0]->name), "brook");
    EXPECT_EQ(GetObjectString(written.objects[0]->id), "b1");
    EXPECT_EQ(written.objects[0]->styleNumber, 9);
    const std::vector<PointXYF> vertices = VerticesOf(*written.objects[0]);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].flag, NodeKeep);
    EXPECT_EQ(vertices[1].flag, 0);
    EXPECT_EQ(vertices[2].flag, NodeKeep);

    // Lying along a side: in the box, the sides count.
    EXPECT_EQ(ClipThroughFile(*ObjectFromText(ObjectLine, "20 20, 60 20")).objects.size(), 1u);

    // One segment through the box: two vertices, against the source's direction, bare.
    gobRecPtr through = ObjectFromText(ObjectLine, "0 50, 120 50");
    SetObjectString(through->name, "brook");
    through->styleNumber = 9;
    written = ClipThroughFile(*through);
    ASSERT_EQ(written.objects.size(), 1u);
    const std::vector<PointXYF> ends = VerticesOf(*written.objects[0]);
    ASSERT_EQ(ends.size(), 2u);
    // The source runs from x = 0 to 120, so the piece starts at the far side, 110, and ends at 10.
    EXPECT_DOUBLE_EQ(static_cast<double>(ends[0].x), MaxX);
    EXPECT_DOUBLE_EQ(static_cast<double>(ends[1].x), MinX);
    EXPECT_TRUE(written.objects[0]->name.empty());
    EXPECT_EQ(written.objects[0]->styleNumber, 0);

    // Leaving and re-entering: two pieces, ending and starting at the top side.
    written = ClipThroughFile(*ObjectFromText(ObjectLine, "50 50, 50 90, 70 90, 70 30"));
    ASSERT_EQ(written.objects.size(), 2u);
    // The line passes y = 80 on its way up at x = 50 and again on its way down at x = 70.
    EXPECT_DOUBLE_EQ(static_cast<double>(written.objects[0]->last->y), MaxY);
    EXPECT_DOUBLE_EQ(static_cast<double>(written.objects[1]->first->y), MaxY);
    EXPECT_DOUBLE_EQ(static_cast<double>(written.objects[1]->first->x), 70);

    // Other kinds are not clipped.
    written = ClipThroughFile(*ObjectFromText(ObjectNodeLine, "0 50, 120 50"));
    // The result reports failed writes, so an object that is passed over still gives true.
    EXPECT_TRUE(written.result);
    EXPECT_TRUE(written.objects.empty());
}

TEST_F(TrimTest, AWriteTheOutputRefusesReachesTheCaller) {
    // Never opened, so a write to it fails. The next three calls cover a line wholly inside, a
    // single segment through the box and a ring cut by a side.
    Tvector closed;
    EXPECT_FALSE(
        ClipObjectToFile(closed, *ObjectFromText(ObjectLine, "20 30, 40 50"), MinX, MinY, MaxX, MaxY));
    EXPECT_FALSE(
        ClipObjectToFile(closed, *ObjectFromText(ObjectLine, "0 50, 120 50"), MinX, MinY, MaxX, MaxY));
    EXPECT_FALSE(ClipObjectToFile(closed,
                                  *ObjectFromText(ObjectPolygon, "60 30, 60 70, 150 70, 150 30, 60 30"), MinX,
                                  MinY, MaxX, MaxY));
    // Nothing to write is no failure.
    EXPECT_TRUE(
        ClipObjectToFile(closed, *ObjectFromText(ObjectLine, "200 50, 300 60"), MinX, MinY, MaxX, MaxY));
}

TEST(TrimGeometry, CrossingsAndSegmentClipping) {
    Real48 x = 0, y = 0;
    // The line from 0 0 to 10 20 climbs 2 for each unit of x, so it is at y = 10 when x = 5.
    EXPECT_TRUE(CrossingAtX(x, y, 5, 0, 0, 0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(static_cast<double>(x), 5);
    EXPECT_DOUBLE_EQ(static_cast<double>(y), 10);
    // A mark that an unwanted write would change: carried on to x = 15, the line would give 30.
    y = 7;
    EXPECT_FALSE(CrossingAtX(x, y, 15, 0, 0, 0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(static_cast<double>(y), 7) << "y is not set when c is out of range";
    EXPECT_TRUE(CrossingAtY(x, y, 10, 0, 0, 10, 20, 0, 0));
    EXPECT_DOUBLE_EQ(static_cast<double>(x), 5);
    // A nearly vertical segment takes the first end's x.
    EXPECT_TRUE(CrossingAtY(x, y, 5, 0, 0, 3, 5, 9, 5.000001));
    EXPECT_DOUBLE_EQ(static_cast<double>(x), 3);

    // The bounds may come in either order, here 3 before 1.
    EXPECT_TRUE(InRange(2, 3, 1));
    EXPECT_FALSE(InRange(4, 3, 1));

    // Through the box from lower left to upper right: ends exchanged and on the box.
    Real48 x1 = 0, y1 = 0, x2 = 120, y2 = 100;
    ASSERT_TRUE(ClipSegment(x1, y1, x2, y2, MinX, MinY, MaxX, MaxY));
    // From 0 0 to 120 100 the height is 5/6 of x, so y = 80 is reached at x = 96 and y = 20 at x =
    // 24. Point 1 takes the upper crossing although it began at the lower end.
    EXPECT_NEAR(static_cast<double>(x1), 96, 1e-9);
    EXPECT_NEAR(static_cast<double>(y1), 80, 1e-9);
    EXPECT_NEAR(static_cast<double>(x2), 24, 1e-9);
    EXPECT_NEAR(static_cast<double>(y2), 20, 1e-9);
    // Its own box overlaps the clip box but it passes by the corner.
    x1 = 0, y1 = 70, x2 = 20, y2 = 100;
    // At y = 80 the line is at x = 6.67, still left of the side at 10, and by x = 10 it has risen
    // to 85.
    EXPECT_FALSE(ClipSegment(x1, y1, x2, y2, MinX, MinY, MaxX, MaxY));
    // Wholly apart: nothing changes.
    x1 = 200, y1 = 0, x2 = 300, y2 = 10;
    EXPECT_FALSE(ClipSegment(x1, y1, x2, y2, MinX, MinY, MaxX, MaxY));
    EXPECT_DOUBLE_EQ(static_cast<double>(x1), 200);
}

} // namespace

namespace {

// What `TrimToBoxAndWrite` put into a new drawing file, read back.
Written TrimThroughFile(const gobRec& obj) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("line.dra");
    Written written;
    {
        Tvector output;
        EXPECT_TRUE(output.CreateFile(path));
        // Unlike ClipObjectToFile, which writes a polygon's rings as lines, this call is expected
        // to write pieces of the source's own kind.
        written.result = TrimToBoxAndWrite(output, obj, MinX, MinY, MaxX, MaxY);
    }
    Tvector input;
    EXPECT_TRUE(input.Open(path));
    gobRecPtr piece = NewObjectRecord();
    while (input.ReadObject(piece.get())) {
        written.objects.push_back(std::move(piece));
        piece = NewObjectRecord();
    }
    return written;
}

} // namespace

// TrimObjectToBox refuses an object wholly inside, yet here it has to be written whole, so "line
// inside" expects 1. A point is not written at all, and that still counts as success.
TEST_F(TrimTest, TrimToBoxAndWriteWritesWholeObjectsPiecesOrNothing) {
    struct Case {
        const char* name;
        uint8_t kind;
        const char* vertices;
        size_t objects;
    };
    const Case cases[] = {
        {"line inside", ObjectLine, "20 30, 60 50, 100 70", 1},
        {"line leaving and re-entering", ObjectLine, "50 50, 50 90, 70 90, 70 30", 2},
        {"line outside", ObjectLine, "200 200, 300 300", 0},
        {"polygon inside", ObjectPolygon, "20 30, 60 30, 60 70, 20 70, 20 30", 1},
        {"polygon straddling", ObjectPolygon, "60 30, 60 70, 150 70, 150 30, 60 30", 1},
        {"point", ObjectPoint, "50 50", 0},
    };
    for (const Case& c : cases) {
        gobRecPtr object = ObjectFromText(c.kind, c.vertices);
        SetObjectString(object->id, "id-7");
        const Written written = TrimThroughFile(*object);
        EXPECT_TRUE(written.result) << c.name;
        ASSERT_EQ(written.objects.size(), c.objects) << c.name;
        for (const gobRecPtr& piece : written.objects) {
            EXPECT_EQ(piece->kind, c.kind) << c.name;
            EXPECT_EQ(GetObjectString(piece->id), "id-7") << c.name;
            EXPECT_GE(static_cast<double>(piece->xmin), MinX - 1e-6) << c.name;
            EXPECT_LE(static_cast<double>(piece->xmax), MaxX + 1e-6) << c.name;
            EXPECT_LE(static_cast<double>(piece->ymax), MaxY + 1e-6) << c.name;
        }
    }
    // The straddling polygon keeps the area GEOS gives for its part in the box.
    gobRecPtr polygon = ObjectFromText(ObjectPolygon, "60 30, 60 70, 150 70, 150 30, 60 30");
    const Written written = TrimThroughFile(*polygon);
    ASSERT_EQ(written.objects.size(), 1u);
    // By hand 50 x 40 = 2000, since the ring starts at x = 60 and the box ends at 110.
    EXPECT_NEAR(RingArea(Parts(*written.objects[0])[0]),
                geometrytest::GeosClippedArea(geometrytest::PolygonWkt(Parts(*polygon)), MinX, MinY, MaxX, MaxY),
                1e-6);
    EXPECT_TRUE(TrimPieces.empty()) << "the pieces are freed once written";
}
