// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/PolygoniseFile.h"

#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npNode.h"
#include "platform/FileSystem.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/EscapeAfterPolls.h"
#include "tests/geometry/NetShapes.h"
#include "vector/bPoly.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geometrytest;

namespace {

class PolygoniseTest : public LineToolTest {
protected:
    std::string source = files.file("source.dra");
    // Two squares sharing an edge, a ring of two lines beside them and a dangling line.
    const std::vector<NetShape> shapes = {
        {ObjectPolygon, "10 0, 0 0, 0 10, 10 10*, 10 0", "a", "A", 1},
        {ObjectPolygon, "10 10, 20 10, 20 0, 10 0*, 10 10", "b", "B", 2},
        {ObjectLine, "30 0, 30 10, 40 10", "", "", 3},
        {ObjectLine, "40 10, 40 0, 30 0", "", "", 3},
        {ObjectLine, "40 10, 45 15", "", "", 3},
    };

    std::string Stage() const { return ProgressWindow()->Subtitle->text().toStdString(); }
};

} // namespace

TEST_F(PolygoniseTest, ReplacesTheFileByThePolygonsOfItsLineWork) {
    ASSERT_TRUE(WriteNetShapes(source, shapes));
    ASSERT_TRUE(ProgressStart(nullptr, "polygons", 0));
    ASSERT_TRUE(PolygoniseFile(source));
    EXPECT_EQ(Stage(), "Releasing network ...");
    const std::vector<gobRecPtr> polygons = ReadDrawing(source);
    // The squares as one, with the outside of their ring of two links; the ring of lines inside
    // and out.
    ASSERT_EQ(polygons.size(), 4u);
    EXPECT_EQ(GetObjectString(polygons[0]->name), "a");
    for (size_t i = 0; i < polygons.size(); ++i) {
        EXPECT_EQ(polygons[i]->kind, ObjectPolygon);
        EXPECT_TRUE(IsClockwise(polygons[i].get()));
        EXPECT_NEAR(static_cast<double>(PolygonArea(polygons[i].get())), i < 2 ? 200 : 100, 1e-9);
    }
    EXPECT_TRUE(platform::FolderEntries(temp.path()).empty());
    EXPECT_TRUE(LineToolLogLines().empty());
}

TEST_F(PolygoniseTest, AnAbortLeavesTheFileWhole) {
    ASSERT_TRUE(WriteNetShapes(source, shapes));
    const std::string before = files.read("source.dra");
    struct Row {
        int polls;
        const char* stage;
    };
    // Loading polls once per object (5), dissolving once per link (7), dangle removal once per
    // node (5), forming once per link. The steps are those of the file routine, so that the
    // stage can be read before the network is released.
    for (const Row& row : {Row{1, "Loading lines ..."}, Row{19, "Forming polygons ..."}}) {
        SCOPED_TRACE(row.stage);
        ASSERT_TRUE(ProgressStart(nullptr, "polygons", 0));
        {
            EscapeAfterPolls escape(row.polls);
            Tnet net;
            ASSERT_TRUE(net.Load(source));
            net.DissolveSharedBoundaries();
            EXPECT_FALSE(net.FormPolygons(source));
            EXPECT_EQ(Stage(), row.stage);
        }
        ProgressClose();
        platform::ReleaseAllKeys();
        EXPECT_EQ(files.read("source.dra"), before);
    }
    ASSERT_TRUE(ProgressStart(nullptr, "polygons", 0));
    {
        EscapeAfterPolls escape(19);
        EXPECT_FALSE(PolygoniseFile(source));
    }
    EXPECT_EQ(files.read("source.dra"), before);
    EXPECT_TRUE(platform::FolderEntries(temp.path()).empty());
}

TEST_F(PolygoniseTest, AnAbortWhileFormingLeavesThePolygonsSoFarInAnotherTarget) {
    ASSERT_TRUE(WriteNetShapes(source, shapes));
    Tnet net;
    ASSERT_TRUE(net.Load(source));
    net.DissolveSharedBoundaries();
    ASSERT_TRUE(ProgressStart(nullptr, "polygons", 0));
    {
        // After the 5 nodes, the first link is walked on both sides; the rest are skipped.
        EscapeAfterPolls escape(7);
        EXPECT_FALSE(net.FormPolygons(files.file("target.dra")));
    }
    EXPECT_EQ(ReadDrawing(files.file("target.dra")).size(), 2u);
}
