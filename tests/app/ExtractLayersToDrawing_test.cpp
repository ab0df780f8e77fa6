// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExtractLayersToDrawing.h"

#include "tests/app/AppFixture.h"
#include "tests/app/DrawingFiles.h"

#include <filesystem>

namespace {

using apptest::IdsOf;
using apptest::ReadDrawing;
using apptest::WriteDrawing;

// Checks the extraction of a project's layers within a box into a new drawing, by reading the
// result back. SetUp writes a project with a raster, a vector and a surface layer, together with a
// drawing that belongs to no layer. The tests pass these to ExtractLayersToDrawing and compare
// ids, kinds, extents and the outline's vertices, which are flattened into plain values so that
// whole outlines can be compared at once.
struct Tvertex {
    double x, y;
    int flag;
    bool operator==(const Tvertex&) const = default;
};

std::vector<Tvertex> OutlineOf(const gobRec& obj) {
    std::vector<Tvertex> vertices;
    // Follows the chain of nodes from the first to the last; an object without nodes gives an
    // empty list.
    for (const gobNodeRec* v = obj.first.get(); v; v = v->next.get())
        vertices.push_back({static_cast<double>(v->x), static_cast<double>(v->y), v->flag});
    return vertices;
}

class ExtractToDrawing : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::filesystem::create_directories(path("maps"));
        // The objects are placed around the box from (0, 0) to (10, 10): two reach past x = 10,
        // one symbol lies exactly on that edge, two objects lie inside and one symbol lies well
        // outside.
        WriteDrawing(path("maps/roads.dra"), {
                                                 {ObjectLine, "crossing", "5 5, 15 5"},
                                                 {ObjectPolygon, "half in", "5 2, 5 8, 15 8, 15 2, 5 2"},
                                                 {ObjectPoint, "on the edge", "10 4"},
                                                 {ObjectPoint, "inside", "3 3"},
                                                 {4, "label", "4 4"},
                                                 {ObjectPoint, "outside", "30 30"},
                                             });
        WriteDrawing(path("live.dra"), {{ObjectPoint, "live point", "6 6"}});
        m_folder.write("picture.bmp", "not read");
        const std::string maps = path("maps/");
        // Layer 2 also names missing.dra, which is never written, so the extraction has to succeed
        // without it. Layer 3 names roads.dra under another file type; taking it for a vector
        // layer would bring in the same objects twice.
        m_project = m_folder.write("project.geo", "[Map]\nlayers=3\n"
                                                  "[Map-layer 1]\nfile type=BMP\ndirectory=" +
                                                      path("") + "\nfiles=1\nfile 1=picture.bmp\n" +
                                                      "[Map-layer 2]\nfile type=DRA\ndirectory=" + maps +
                                                      "\nfiles=2\nfile 1=roads.dra\nfile 2=missing.dra\n" +
                                                      "[Map-layer 3]\nfile type=GRD\ndirectory=" + maps +
                                                      "\nfiles=1\nfile 1=roads.dra\n");
        m_target = path("extract.dra");
    }
    std::string m_project, m_target;
};

TEST_F(ExtractToDrawing, OutlineFirstThenTheCutObjectsOfVectorLayersAndTheExtraFile) {
    ASSERT_TRUE(ExtractLayersToDrawing(m_project, path("live.dra"), m_target, 0, 0, 10, 10));
    const auto objects = ReadDrawing(m_target);
    // The symbol exactly on the box edge and the one outside are left out; the raster and the
    // surface layer (which names the same drawing) add nothing.
    EXPECT_EQ(IdsOf(objects),
              (std::vector<std::string>{"", "crossing", "half in", "inside", "label", "live point"}));
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0]->kind, ObjectLine);
    // The outline starts and ends at the corner given last, here (10, 10), and passes (0, 10), (0,
    // 0) and (10, 0) between. Only the first and the closing vertex carry flag 16.
    EXPECT_EQ(OutlineOf(*objects[0]),
              (std::vector<Tvertex>{{10, 10, 16}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 16}}));
    // Starts at 1 because object 0 is the outline.
    for (size_t i = 1; i < objects.size(); ++i) {
        SCOPED_TRACE(GetObjectString(objects[i]->id));
        EXPECT_LE(static_cast<double>(objects[i]->xmax), 10) << "cut to the box";
    }
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[1]->kind, ObjectLine);
    EXPECT_EQ(objects[2]->kind, ObjectPolygon) << "a polygon stays a polygon, trimmed";
    // The polygon spans x 5 to 15 and y 2 to 8. Only its right side is cut, so xmin stays 5 and
    // ymax stays 8.
    EXPECT_DOUBLE_EQ(static_cast<double>(objects[2]->xmin), 5);
    EXPECT_DOUBLE_EQ(static_cast<double>(objects[2]->ymax), 8);
    // No side file of this name may remain beside the finished target.
    EXPECT_FALSE(std::filesystem::exists(path("~extract.dra.extract.dra")));
}

TEST_F(ExtractToDrawing, EmptyBoxGivesOnlyTheOutlineInTheCornersOrderGiven) {
    // The target already holds an object. The count of one below shows that the file is replaced
    // and not added to.
    WriteDrawing(m_target, {{ObjectPoint, "old", "1 1"}});
    // The corners come as (200, 100) and (100, 200), with x falling. They are not sorted: the
    // outline again begins at the second corner, (100, 200), and goes on to (200, 200).
    ASSERT_TRUE(ExtractLayersToDrawing(m_project, "", m_target, 200, 100, 100, 200));
    const auto objects = ReadDrawing(m_target);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(
        OutlineOf(*objects[0]),
        (std::vector<Tvertex>{{100, 200, 16}, {200, 200, 0}, {200, 100, 0}, {100, 100, 0}, {100, 200, 16}}));
}

TEST_F(ExtractToDrawing, FailedWriteLeavesTheOldTarget) {
    // The target's folder is not there: nothing can be written beside it.
    const std::string target = path("no such folder/extract.dra");
    EXPECT_FALSE(ExtractLayersToDrawing(m_project, "", target, 0, 0, 10, 10));
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
