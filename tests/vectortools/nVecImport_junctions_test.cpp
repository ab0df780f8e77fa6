// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/GeosReference.h"
#include "tests/vector/ObjectText.h"
#include "tests/vectortools/VectorFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace {

using vectortest::ReadObjects;
using vectortest::WriteObjects;

// The indices of the vertices that carry bit 4.
std::vector<int> Kept(const gobRec& obj) {
    // Indices start at 0 and run through all parts of the object without restarting. They come out
    // in ascending order, which the comparison with a sorted list relies on.
    std::vector<int> kept;
    int index = 0;
    for (const gobNodeRec* node = obj.first.get(); node; node = node->next.get(), ++index)
        if (node->flag & NodeKeep)
            kept.push_back(index);
    return kept;
}

// Reads the whole file in binary, so that a comparison notices each changed byte and no line ends
// are translated. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture that gives the junction pass a temporary folder of its own, so a test can check what is
// left there. The folder setting is shared by the whole program and is therefore saved and put
// back.
class Junctions : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Has to be read before SetTempFolder replaces it below.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "tmp");
        // The closing slash is needed because file names are appended directly to TempFolder().
        SetTempFolder(m_folder.path() + "tmp/");
    }
    void TearDown() override {
        // Progress windows can be nested, so closing goes on until none is left. One left open,
        // perhaps with its abort pressed, would reach into the next test.
        while (ProgressWindow())
            ProgressClose();
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // The objects after the pass, and the vertices each had marked before it (the drawing file
    // marks part ends itself).
    std::vector<gobRecPtr> Flag(const std::vector<std::pair<uint8_t, std::string>>& shapes,
                                std::vector<std::vector<int>>& keptBefore) {
        // The shapes go through a file and are read twice, before and after the pass. Only the
        // difference between the two readings is the work of the pass.
        std::vector<gobRecPtr> objects;
        for (const auto& [kind, text] : shapes)
            objects.push_back(ObjectFromText(kind, text));
        const std::string file = m_folder.file("parcels.dra");
        WriteObjects(file, objects);
        keptBefore.clear();
        for (const gobRecPtr& obj : ReadObjects(file))
            keptBefore.push_back(Kept(*obj));
        // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. The
        // objects are read back even after a failure.
        EXPECT_TRUE(FlagJunctionsInFile(file));
        return ReadObjects(file);
    }
    std::string m_savedTemp;
};

TEST_F(Junctions, FlagsTheVerticesWhereTheNeighbourChanges) {
    // In the first row the shared side 10 0 to 10 10 is edge 1 to 2 of the first square, which
    // gets both marks. For its neighbour it is edge 0 to 1, and the ring's first vertex gets no
    // mark, so only 1 is left. In the row with three neighbours the first polygon borders another
    // one on each of its edges 0-1, 1-2 and 2-3, so the neighbour changes at 1, 2 and 3.
    const struct {
        const char* label;
        std::vector<std::pair<uint8_t, std::string>> shapes;
        std::vector<std::vector<int>> kept; // per object: the vertices the pass marks
    } rows[] = {
        {"a shared middle side: its two end vertices; the neighbour's first edge: its far end",
         {{ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0"}, {ObjectPolygon, "10 10, 10 0, 20 0, 20 10, 10 10"}},
         {{1, 2}, {1}}},
        {"a shared first edge: only its far end",
         {{ObjectPolygon, "10 0, 10 10, 0 10, 0 0, 10 0"}, {ObjectPolygon, "20 0, 20 10, 10 10, 10 0, 20 0"}},
         {{1}, {2, 3}}},
        {"a last-decimal difference is not shared",
         {{ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0"},
          {ObjectPolygon, "10.000001 10, 10.000001 0, 20 0, 20 10, 10.000001 10"}},
         {{}, {}}},
        {"a polygon alone", {{ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0"}}, {{}}},
        {"three neighbours in turn",
         {{ObjectPolygon, "0 0, 10 0, 20 0, 20 10, 0 10, 0 0"},
          {ObjectPolygon, "0 0, 0 -5, 10 -5, 10 0, 0 0"},
          {ObjectPolygon, "10 0, 10 -5, 20 -5, 20 0, 10 0"},
          {ObjectPolygon, "20 0, 30 0, 30 10, 20 10, 20 0"}},
         {{1, 2, 3}, {2, 3}, {1, 3}, {3}}},
        {"lines and points beside polygons are left as they are",
         {{ObjectLine, "10 0, 10 10"}, {ObjectPoint, "5 5"}, {ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0"}},
         {{}, {}, {}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::vector<int>> before;
        const auto objects = Flag(row.shapes, before);
        // The loop indexes the objects and the expected rows together, so the counts must agree
        // first.
        ASSERT_EQ(objects.size(), row.kept.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            // The expected list is the union of the marks from writing the file and those of the
            // pass. A vertex can be in both, hence the sorting and the removal of duplicates
            // before the comparison.
            std::vector<int> expected = before[i];
            expected.insert(expected.end(), row.kept[i].begin(), row.kept[i].end());
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(Kept(*objects[i]), expected) << "object " << i;
            // The pass must keep the order of the objects as well as their kinds, as they are
            // compared by position.
            EXPECT_EQ(objects[i]->kind, row.shapes[i].first) << "in place";
        }
    }
}

TEST_F(Junctions, AnAbortLeavesTheDrawingFileAsItWas) {
    std::vector<gobRecPtr> objects;
    objects.push_back(ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0"));
    objects.push_back(ObjectFromText(ObjectPolygon, "10 10, 10 0, 20 0, 20 10, 10 10"));
    const std::string file = m_folder.file("parcels.dra");
    WriteObjects(file, objects);
    // The bytes are taken after writing, so they include the marks the drawing file sets itself.
    const std::string before = Bytes(file);
    ProgressStart(nullptr, "Forming polygon topology", 1);
    // The abort is pressed before the pass begins, and the pass has to find it in the window that
    // is already open. The window exists only after ProgressStart.
    ProgressWindow()->AbortButtonClick();
    EXPECT_FALSE(FlagJunctionsInFile(file));
    ProgressClose();
    EXPECT_EQ(Bytes(file), before);
    // The pass must clear away its working copy too. This path lies in the temporary folder set in
    // SetUp.
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/junction.dra")));
}

// GEOS as the reference: the vertices the pass marks are the end points of the stretches each
// polygon's boundary shares with a neighbour's (none of them a ring's first vertex here).
TEST_F(Junctions, MarkedVerticesAreTheEndsOfTheBoundariesGeosFindsShared) {
    // The first three polygons border each other and meet at 10 10; the fourth stands apart and
    // must get no marks. The starting vertices matter: GEOS reports an end at a ring's first
    // vertex too, but the pass does not mark it, so no shared stretch may end there.
    const std::vector<std::string> rings = {"0 0, 10 0, 10 10, 0 10, 0 0", "20 0, 20 10, 10 10, 10 0, 20 0",
                                            "20 20, 0 20, 0 10, 10 10, 20 10, 20 20",
                                            "30 0, 40 0, 40 5, 30 5, 30 0"};
    std::vector<std::pair<uint8_t, std::string>> shapes;
    for (const std::string& ring : rings)
        shapes.push_back({ObjectPolygon, ring});
    std::vector<std::vector<int>> before;
    const auto objects = Flag(shapes, before);
    ASSERT_EQ(objects.size(), rings.size());

    struct Tpoint {
        double x = 0, y = 0;
    };
    // Declared before the boundaries so that it is destroyed after them: GEOS geometries are freed
    // through the context they were made with.
    testsupport::Geos geos;
    std::vector<testsupport::Geos::Ptr> boundaries;
    std::vector<std::vector<Tpoint>> vertices;
    // The coordinates are taken from the objects read back, so GEOS and the marks work with the
    // same stored values.
    for (const gobRecPtr& obj : objects) {
        std::vector<Tpoint> ring;
        for (const gobNodeRec* node = obj->first.get(); node; node = node->next.get())
            ring.push_back({node->x.ToDouble(), node->y.ToDouble()});
        vertices.push_back(ring);
        auto polygon = geos.Polygon(std::vector<std::vector<Tpoint>>{ring});
        ASSERT_TRUE(polygon);
        boundaries.push_back(geos.Boundary(polygon.get()));
    }
    GEOSContextHandle_t handle = geos.Handle();
    for (size_t p = 0; p < objects.size(); ++p) {
        SCOPED_TRACE("polygon " + std::to_string(p));
        // A set, because one place can end two stretches: for the first polygon 10 10 ends the
        // side shared with the second and the one shared with the third. With 10 0 and 0 10 that
        // makes three ends.
        std::set<std::pair<double, double>> ends;
        for (size_t q = 0; q < objects.size(); ++q) {
            // Intersected with itself, a boundary would be shared all the way round.
            if (q == p)
                continue;
            // Boundaries are intersected, not areas, so the result consists of the lines and
            // points the two outlines have in common.
            auto shared = geos.Own(GEOSIntersection_r(handle, boundaries[p].get(), boundaries[q].get()));
            ASSERT_TRUE(shared);
            for (int i = 0; i < GEOSGetNumGeometries_r(handle, shared.get()); ++i) {
                const GEOSGeometry* part = GEOSGetGeometryN_r(handle, shared.get(), i);
                if (GEOSGeomTypeId_r(handle, part) == GEOS_POINT)
                    continue; // a corner in common is no shared stretch
                // The merged result may be one line or several, so it is walked like a collection.
                // Results of GEOS calls that create geometry are owned and freed here, while the
                // parts from GEOSGetGeometryN_r belong to their parent and must not be.
                auto merged = geos.Own(GEOSLineMerge_r(handle, part));
                for (int j = 0; j < GEOSGetNumGeometries_r(handle, merged.get()); ++j) {
                    const GEOSGeometry* line = GEOSGetGeometryN_r(handle, merged.get(), j);
                    for (const bool start : {true, false}) {
                        const auto end = geos.Own(start ? GEOSGeomGetStartPoint_r(handle, line)
                                                        : GEOSGeomGetEndPoint_r(handle, line));
                        double x = 0, y = 0;
                        GEOSGeomGetX_r(handle, end.get(), &x);
                        GEOSGeomGetY_r(handle, end.get(), &y);
                        ends.insert({x, y});
                    }
                }
            }
        }
        std::set<std::pair<double, double>> marked;
        // Marks that were there before the pass come from writing the file and say nothing about
        // neighbours, so they are left out.
        const std::set<int> already(before[p].begin(), before[p].end());
        for (int index : Kept(*objects[p]))
            if (already.count(index) == 0)
                marked.insert(
                    {vertices[p][static_cast<size_t>(index)].x, vertices[p][static_cast<size_t>(index)].y});
        // The points are compared exactly, without a tolerance. This works because the shared
        // corners are whole numbers and also vertices of the polygon.
        EXPECT_EQ(marked, ends);
    }
}

TEST_F(Junctions, EdgeSharedWithTakesEitherDirectionAndNoTolerance) {
    // Its first edge runs from 10 10 to 10 0. The first check below gives that edge backwards, as
    // a neighbour with the same sense of rotation would, and the second gives it forwards.
    auto other = ObjectFromText(ObjectPolygon, "10 10, 10 0, 20 0, 20 10, 10 10");
    EXPECT_TRUE(EdgeSharedWith(10, 0, 10, 10, *other));
    EXPECT_TRUE(EdgeSharedWith(10, 10, 10, 0, *other));
    // A difference of 1e-7 in one coordinate is enough to make it another edge, so neighbours must
    // have been given identical vertices beforehand.
    EXPECT_FALSE(EdgeSharedWith(10, 0, 10, 10.0000001, *other));
    EXPECT_FALSE(EdgeSharedWith(0, 0, 10, 0, *other)) << "a vertex in common is no edge";
}

} // namespace
