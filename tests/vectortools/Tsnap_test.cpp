// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tsnap.h"

#include "base/bbase.h"
#include "live/nUndo.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/bReadDRA.h"

namespace {

using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// The vertices as "x y" with one decimal, joined by ",".
std::string Shape(const gobRec& object) {
    // An object without vertices gives an empty string.
    std::string text;
    char buffer[64];
    for (const PointXYF& vertex : VerticesOf(object)) {
        // One decimal is enough for the whole and half coordinates used here, but a difference
        // below about 0.05 does not show. The comma goes in front of a vertex only when text
        // already holds one, so no separator trails.
        std::snprintf(buffer, sizeof buffer, "%s%.1f %.1f", text.empty() ? "" : ",",
                      static_cast<double>(vertex.x), static_cast<double>(vertex.y));
        text += buffer;
    }
    return text;
}

class Snapping : public livetest::LiveTest {};

TEST_F(Snapping, AnObjectMeetsItsReferenceExactly) {
    // The reference has its own expected shape because snapping may change both objects: a hit on
    // a reference segment puts a new vertex into the reference.
    struct Row {
        const char* label;
        uint8_t kind;
        const char* object;
        const char* reference;
        double tolerance;
        bool changed;
        const char* snapped;
        const char* referenceAfter;
    };
    // The first row moves 0.5 0.5 by about 0.71, inside the tolerance of 1, while a distance of
    // exactly 1 does not count. In the third row both reference vertices are about 5.83 away and
    // the segment only 3, yet the point goes to a vertex: vertices come before segments.
    const Row rows[] = {
        {"onto a vertex", ObjectLine, "0.5 0.5, 5 9", "0 0, 10 0", 1, true, "0.0 0.0,5.0 9.0",
         "0.0 0.0,10.0 0.0"},
        {"exactly the tolerance away: left", ObjectLine, "0 1, 5 9", "0 0, 10 0", 1, false, "0.0 1.0,5.0 9.0",
         "0.0 0.0,10.0 0.0"},
        {"equally near: the one indexed first (from the reference's end)", ObjectPoint, "5 3", "0 0, 10 0", 6,
         true, "10.0 0.0", "0.0 0.0,10.0 0.0"},
        {"onto a segment, which gets the vertex", ObjectLine, "5 0.5, 5 9", "0 0, 10 0", 1, true,
         "5.0 0.0,5.0 9.0", "0.0 0.0,5.0 0.0,10.0 0.0"},
        {"a reference vertex on the object's segment is inserted", ObjectLine, "0 1, 10 1", "5 1.5, 5 10", 1,
         true, "0.0 1.0,5.0 1.5,10.0 1.0", "5.0 1.5,5.0 10.0"},
        {"a reference vertex at a segment's end is not", ObjectLine, "0 1, 10 1", "10 1, 10 10", 0.5, false,
         "0.0 1.0,10.0 1.0", "10.0 1.0,10.0 10.0"},
    };
    // Object and reference are built anew for each row, since the call may alter both in place.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        gobRecPtr object = MakeObject(row.kind, "o", row.object);
        gobRecPtr reference = MakeObject(ObjectLine, "r", row.reference);
        EXPECT_EQ(SnapObjectToObject(object.get(), reference.get(), row.tolerance), row.changed);
        EXPECT_EQ(Shape(*object), row.snapped);
        EXPECT_EQ(Shape(*reference), row.referenceAfter);
        // Besides the coordinates, no vertex may carry flag bits other than 0x80 and 0x10 after
        // snapping.
        for (const PointXYF& vertex : VerticesOf(*object))
            EXPECT_EQ(vertex.flag & ~0x90, 0);
    }
}

TEST_F(Snapping, TheEndsOnlyModeMovesLineEndsAndLeavesPolygons) {
    gobRecPtr reference = MakeObject(ObjectLine, "r", "0 0, 10 0, 20 0");
    Tsnap snap(reference.get(), -5, -5, 25, 5, "", "", -1);
    snap.tolerance = 1;
    // In mode 1 only the first and last vertex of a line are candidates; tolerance and mode are
    // set before the first Snap call and hold for both objects below.
    snap.mode = 1;
    // Three of its corners lie about 0.71 from a reference vertex, so it is the mode and not the
    // distance that keeps the polygon still.
    gobRecPtr polygon = MakeObject(ObjectPolygon, "p", "0.5 0.5, 9.5 0.5, 9.5 3, 0.5 0.5");
    EXPECT_FALSE(snap.Snap(polygon.get()));
    EXPECT_EQ(Shape(*polygon), "0.5 0.5,9.5 0.5,9.5 3.0,0.5 0.5");
    // The middle vertex is as near to 10 0 as the ends are to 0 0 and 20 0, yet only the ends may
    // move.
    gobRecPtr line = MakeObject(ObjectLine, "l", "0.5 0.5, 10.5 0.5, 19.5 -0.5");
    EXPECT_TRUE(snap.Snap(line.get()));
    EXPECT_EQ(Shape(*line), "0.0 0.0,10.5 0.5,20.0 0.0");
}

TEST_F(Snapping, AFileSnappedToAReferenceFileRewritesOnlyTheTouchedReferenceRecords) {
    const std::string source = TempFolder() + "source.dra", reference = TempFolder() + "reference.dra",
                      target = TempFolder() + "target.dra";
    std::vector<gobRecPtr> objects;
    // The first vertex lies 0.4 above the inside of r1, far from both its ends, so r1 has to gain
    // a vertex at 5 0. s2 is out of reach of both references.
    objects.push_back(MakeObject(ObjectLine, "s1", "5 0.4, 5 9"));
    objects.push_back(MakeObject(ObjectLine, "s2", "30 30, 40 40"));
    WriteObjects(source, objects);
    std::vector<gobRecPtr> references;
    references.push_back(MakeObject(ObjectLine, "r1", "0 0, 10 0"));
    references.push_back(MakeObject(ObjectLine, "r2", "0 5, 1 5"));
    WriteObjects(reference, references);

    EXPECT_TRUE(SnapFileVertices(source, reference, target, 1));
    // The target receives the objects that did not move as well, in source order.
    const std::vector<gobRecPtr> snapped = ReadObjects(target);
    ASSERT_EQ(snapped.size(), 2u);
    EXPECT_EQ(Shape(*snapped[0]), "5.0 0.0,5.0 9.0");
    EXPECT_EQ(Shape(*snapped[1]), "30.0 30.0,40.0 40.0");
    // r2 untouched in place, r1 blanked and its copy with the shared vertex appended.
    const std::vector<gobRecPtr> after = ReadObjects(reference);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(GetObjectString(after[0]->id), "r2");
    EXPECT_EQ(GetObjectString(after[1]->id), "r1");
    EXPECT_EQ(Shape(*after[1]), "0.0 0.0,5.0 0.0,10.0 0.0");
    // The recount must agree with what can be read: the blanked record of r1 does not count.
    EXPECT_EQ(RecountDrawingObjects(reference), 2);

    // The line-ends action leaves a vertex in a line's middle alone.
    objects.clear();
    // The middle vertex is about 0.64 from r2's vertex 0 5 and would snap if it were a candidate;
    // both ends are more than 1 from either reference.
    objects.push_back(MakeObject(ObjectLine, "s3", "-3 3, 0.5 5.4, 3 3"));
    WriteObjects(source, objects);
    // False means that nothing moved, not that the work failed: the target is still written and is
    // read back below.
    EXPECT_FALSE(SnapFileLineEnds(source, reference, target, 1));
    EXPECT_EQ(Shape(*ReadObjects(target).at(0)), "-3.0 3.0,0.5 5.4,3.0 3.0");
}

TEST_F(Snapping, APointSnapsToTheFilesLeavingOutOneRecord) {
    const std::string reference = TempFolder() + "reference.dra", second = TempFolder() + "second.dra";
    std::vector<gobRecPtr> references;
    references.push_back(MakeObject(ObjectLine, "r1", "0 0, 10 0"));
    WriteObjects(reference, references);
    references.clear();
    references.push_back(MakeObject(ObjectLine, "r2", "20 0, 30 0"));
    WriteObjects(second, references);
    // About 0.71 from the start of r2 in the second file, while r1 ends more than 10 away, so the
    // hit shows that the second file is searched too.
    double x = 20.5, y = 0.5;
    EXPECT_TRUE(SnapPointToFiles(x, y, -1, reference, second, 1));
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(y, 0);
    x = 0.5, y = 0.5;
    // The third argument picks the record to leave out. With 24 that is r1, whose vertex 0 0 would
    // otherwise be near enough; without a hit x and y keep their values.
    EXPECT_FALSE(SnapPointToFiles(x, y, 24, reference, second, 1));
    EXPECT_DOUBLE_EQ(x, 0.5);
}

} // namespace
