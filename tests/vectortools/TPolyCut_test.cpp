// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TPolyCut.h"

#include "base/bbase.h"
#include "tests/support/GeosReference.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/bPoly.h"

#include <algorithm>

namespace {

using livetest::MakeObject;
using vectortest::Ids;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Cutting polygons, lines and points with a cutter, given either as an object or as a file, is
// tested here with different settings of TPolyCut. Each test writes a source file, cuts it into a
// new file and reads the pieces back. Polygon pieces are judged by area and position, in part with
// GEOS, and line pieces by their coordinates. The ids of the pieces tie them to the objects they
// came from.
class PolygonCutting : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // All vertices are taken as one ring, so this suits polygons without islands, which is what
    // the tests that use it have.
    testsupport::Geos::Ptr Shape(const gobRec& polygon) const { return geos.Polygon({VerticesOf(polygon)}); }
    // The pieces cover the whole: their areas add up to its area and each lies inside it.
    void ExpectPiecesOf(const gobRec& whole, const std::vector<const gobRec*>& pieces) const {
        // Neither check would do alone: pieces with the right total area could lie elsewhere, and
        // pieces inside the outline could leave part of it uncovered.
        const testsupport::Geos::Ptr outline = Shape(whole);
        double sum = 0;
        for (const gobRec* piece : pieces) {
            const testsupport::Geos::Ptr shape = Shape(*piece);
            ASSERT_TRUE(geos.Valid(shape.get()));
            sum += geos.Area(shape.get());
            // The outline is grown by 1e-6 because a vertex computed on a slanting cut may fall a
            // rounding error outside it, and an exact test would then fail.
            const testsupport::Geos::Ptr grown =
                geos.Own(GEOSBuffer_r(geos.Handle(), outline.get(), 1e-6, 8));
            EXPECT_TRUE(geos.Contains(grown.get(), shape.get()));
        }
        EXPECT_NEAR(sum, geos.Area(outline.get()), 1e-6);
    }
    testsupport::Geos geos;
};

TEST_F(PolygonCutting, ALineAcrossTwoPolygonsCutsEachIntoTwoThatKeepTheirIds) {
    std::vector<gobRecPtr> source;
    // Neighbours whose shared corners carry no kept vertex: they become nodes all the same.
    source.push_back(MakeObject(ObjectPolygon, "A", "0 0, 10 0, 10 10, 0 10, 0 0", 7));
    // A and B share the side at x = 10. The cutter rises from 4 to 6 over 30 units and crosses
    // that side at y = 5, so both are cut right through while "far" is not touched.
    source.push_back(MakeObject(ObjectPolygon, "B", "10 0, 20 0, 20 10, 10 10, 10 0", 8));
    source.push_back(MakeObject(ObjectPolygon, "far", "50 50, 60 50, 60 60, 50 50", 9));
    WriteObjects(File("src.dra"), source);
    gobRecPtr cutter = MakeObject(ObjectLine, "c", "-5 4, 25 6");

    // Both ways of working must give the same pieces and ids.
    for (const bool goodTopology : {true, false}) {
        SCOPED_TRACE(goodTopology ? "one pass" : "polygon by polygon");
        TPolyCut cut;
        cut.assumeGoodTopology = goodTopology;
        // The call renames the object it is given to "cutter", as checked below, so each pass gets
        // a new one.
        gobRecPtr copy = MakeObject(ObjectLine, "c", "-5 4, 25 6");
        cut.CutByObject(File("src.dra"), copy.get(), File("out.dra"));
        EXPECT_EQ(GetObjectString(copy->name), "cutter");
        const std::vector<gobRecPtr> out = ReadObjects(File("out.dra"));
        std::vector<std::string> ids = Ids(out);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<std::string>{"A", "A", "B", "B", "far"}));
        for (const gobRecPtr& whole : source) {
            // For "far" the list holds one piece, which must then be the whole polygon.
            std::vector<const gobRec*> pieces;
            for (const gobRecPtr& piece : out) {
                EXPECT_EQ(piece->kind, ObjectPolygon);
                if (GetObjectString(piece->id) == GetObjectString(whole->id))
                    pieces.push_back(piece.get());
            }
            ExpectPiecesOf(*whole, pieces);
            // The style of the pieces is compared only when polygons are cut one by one.
            if (!goodTopology) {
                for (const gobRec* piece : pieces)
                    EXPECT_EQ(piece->styleNumber, whole->styleNumber);
            }
        }
    }
    // Checked after both passes, so the intermediate files of either way of working must be gone.
    for (const char* work : {"polys.dra", "others.dra", "polys1.dra", "others1.dra", "cuttemp.dra",
                             "cuttemp1.dra", "cutgob.dra", "cutpol.dra", "cutnodes.dra"})
        EXPECT_FALSE(FileIsThere(File(work))) << work;
}

TEST_F(PolygonCutting, LinesSplitAtTheirCrossingsAndInsideOnlyKeepsTheMiddle) {
    std::vector<gobRecPtr> source;
    // L runs through the box from x = 10 to 20 and should fall into three pieces. "end" only
    // touches the line "stop" at its own last vertex, 40 10, and should stay whole. S lies inside
    // the box, but a point has nothing to cut.
    source.push_back(MakeObject(ObjectLine, "L", "0 5, 30 5"));
    source.push_back(MakeObject(ObjectLine, "end", "40 0, 40 10"));
    source.push_back(MakeObject(ObjectPoint, "S", "15 5"));
    WriteObjects(File("lines.dra"), source);
    // A closed shape round the middle of L; the line "end" stops on the cutter's edge.
    const std::string square = "10 0, 20 0, 20 10, 10 10, 10 0";
    std::vector<gobRecPtr> cutterFile;
    cutterFile.push_back(MakeObject(ObjectPolygon, "box", square));
    cutterFile.push_back(MakeObject(ObjectLine, "stop", "35 10, 45 10"));
    WriteObjects(File("cutter.dra"), cutterFile);

    TPolyCut cut;
    cut.Cut(File("lines.dra"), File("cutter.dra"), File("out.dra"));
    std::vector<std::string> seen;
    // Each object becomes a text of its id and vertices, so one comparison covers number, order
    // and coordinates. The casts cut off decimals, which is fine for exact whole numbers, but
    // 9.999 would show as 9.
    for (const gobRecPtr& object : ReadObjects(File("out.dra"))) {
        std::string text = GetObjectString(object->id) + ":";
        for (const PointXYF& vertex : VerticesOf(*object)) {
            text += " " + std::to_string(static_cast<int>(vertex.x)) + "," +
                    std::to_string(static_cast<int>(vertex.y));
            EXPECT_EQ(vertex.flag & 0x20, 0);
        }
        seen.push_back(text);
    }
    // No piece of a single vertex where "end" meets the cutter at its end.
    EXPECT_EQ(seen, (std::vector<std::string>{"L: 0,5 10,5", "L: 10,5 20,5", "L: 20,5 30,5",
                                              "end: 40,0 40,10", "S: 15,5"}));

    // The same box with only the inside kept: the outer pieces of L and the line "end" go, leaving
    // the middle of L and the point.
    TPolyCut inside;
    inside.insideOnly = true;
    gobRecPtr shape = MakeObject(ObjectPolygon, "box", square);
    inside.CutByObject(File("lines.dra"), shape.get(), File("inside.dra"));
    EXPECT_EQ(Ids(ReadObjects(File("inside.dra"))), (std::vector<std::string>{"L", "S"}));
}

TEST_F(PolygonCutting, AClosedCutterClipsAPolygonToItsInsideOrAddsItsOwnCells) {
    std::vector<gobRecPtr> source;
    source.push_back(MakeObject(ObjectPolygon, "A", "0 0, 10 0, 10 10, 0 10, 0 0"));
    WriteObjects(File("src.dra"), source);
    const std::string square = "5 5, 15 5, 15 15, 5 15, 5 5";

    TPolyCut clip;
    // The cutter overlaps A from 5 5 to 10 10, so 25 of A's 100 remain, still under A's id.
    clip.insideOnly = true;
    gobRecPtr cutter = MakeObject(ObjectPolygon, "c", square);
    clip.CutByObject(File("src.dra"), cutter.get(), File("clip.dra"));
    const std::vector<gobRecPtr> clipped = ReadObjects(File("clip.dra"));
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_NEAR(PolygonArea(clipped[0].get()).ToDouble(), 25, 1e-6);
    EXPECT_EQ(GetObjectString(clipped[0]->id), "A");

    // With the cutter's cells, the part of the cutter over empty ground becomes a polygon too.
    TPolyCut cells;
    cells.cutterCells = true;
    // A new object again, since the first cutter was changed by the call above.
    gobRecPtr again = MakeObject(ObjectPolygon, "c", square);
    cells.CutByObject(File("src.dra"), again.get(), File("cells.dra"));
    double area = 0;
    const std::vector<gobRecPtr> out = ReadObjects(File("cells.dra"));
    for (const gobRecPtr& piece : out)
        area += PolygonArea(piece.get()).ToDouble();
    // Three pieces: A without its corner is 75, the shared corner 25 and the rest of the cutter
    // 75, together 175.
    EXPECT_EQ(out.size(), 3u);
    EXPECT_NEAR(area, 175, 1e-6);
    // The two pieces of A keep its id; the new cell has one of its own.
    const std::vector<std::string> ids = Ids(out);
    // Exactly two of the three may be called A, so the cell that lies outside A must not inherit
    // its id.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "A"), 2);
}

} // namespace
