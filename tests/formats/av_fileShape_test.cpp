// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileShape.h"

#include "tests/geometry/ShapeText.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

namespace {

using av_file::TvectorFile;
using geometrytest::Chains;

// Writes shapefiles through the TvectorFile front with the Write helper and reads them back whole,
// in a box, or after cutting bytes off the end. The tests fix how parts become objects, what
// extent the header states and how damaged data ends the reading. A reader that reached the end is
// opened again before another pass.
class ShapefileThroughNewerFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
};

// Creates a shapefile of one shape type from pairs of kind and chain text, where a semicolon
// separates chains. The shape type has to suit the kinds: the tests pass 1 with points and 2 with
// lines. Close is checked because the callers read the finished file.
void Write(const std::string& path, int32_t shapeType,
           std::initializer_list<std::pair<int32_t, const char*>> objects) {
    TvectorFile front;
    front.CreateOutput(path, shapeType);
    for (const auto& [kind, chains] : objects) {
        TvecObject object;
        object.SetKind(kind);
        object.geometry.chains = Chains(chains);
        object.idText = "ID";
        front.WriteObject(object);
    }
    EXPECT_TRUE(front.Close());
}

TEST_F(ShapefileThroughNewerFront, WrittenLinesReadBackPartByPartAndTheHeaderCoversEveryPart) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("lines.shp");
    // The second chain lies beyond the first object's extent, which is its first chain's.
    Write(path, 2, {{VecKind::Line, "0 0, 1 1; 50 50, 60 60"}, {VecKind::Line, "5 5, 6 7"}});
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    // The 60 comes from the second chain of the first object, so the header extent can't be built
    // from first chains alone.
    EXPECT_DOUBLE_EQ(front.maxX, 60);
    int objects = 0;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Line);
        EXPECT_EQ(front.CurrentObject().ChainCount(), 1);
        ++objects;
    }
    EXPECT_EQ(objects, 3) << "x1 = x2 lets every part through";
    front.Close();
    ASSERT_TRUE(front.Open(path));
    objects = 0;
    // Only the part from 50 to 60 meets this box. The other part of the same object, 0 to 1, is
    // left out, so the box is applied to each part.
    while (front.NextObjectInBox(40, 40, 70, 70)) {
        ++objects;
    }
    EXPECT_EQ(objects, 1);
}

TEST_F(ShapefileThroughNewerFront, AHeaderWithoutRecordsOpensEmptyAndDamageEndsWithALogLine) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("points.shp");
    Write(path, 1, {{VecKind::Point, "1 1"}, {VecKind::Point, "2 2"}});
    const std::string bytes = folder.read("points.shp");
    TvectorFile front;
    // A shapefile header is 100 bytes long, so this copy ends just before the first record.
    EXPECT_FALSE(front.Open(folder.write("header.shp", bytes.substr(0, 100))));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    front.Close();
    // Removing four bytes cuts into the last coordinate of the second point; the first record
    // stays whole and is still delivered.
    ASSERT_TRUE(front.Open(folder.write("cut.shp", bytes.substr(0, bytes.size() - 4))));
    int objects = 0;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        ++objects;
    }
    EXPECT_EQ(objects, 1);
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("cut.shp: record 2"), std::string::npos)
        << VectorLogLines().back();
}

} // namespace
