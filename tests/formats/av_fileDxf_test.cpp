// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileDxf.h"

#include "tests/geometry/ShapeText.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

namespace {

using av_file::TvectorFile;
using geometrytest::Chains;

class DxfThroughNewerFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
};

TEST_F(DxfThroughNewerFront, WrittenDrawingReadsBackWithLayerTexts) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("out.dxf");
    {
        TvectorFile front;
        front.CreateOutput(path);
        for (const auto& [kind, chains] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {VecKind::Point, "1 2"}, {VecKind::Polygon, "0 0, 0 9, 9 9, 0 0; 2 2, 3 2, 3 3, 2 2"}}) {
            TvecObject object;
            object.SetKind(kind);
            object.geometry.chains = Chains(chains);
            front.WriteObject(object);
        }
        EXPECT_TRUE(front.Close());
    }
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_DOUBLE_EQ(front.maxX, 9);
    std::vector<int32_t> kinds;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        kinds.push_back(front.CurrentObject().GetKind());
        EXPECT_EQ(front.CurrentObject().idText, "0");
        EXPECT_EQ(front.CurrentObject().GetCaption(), "0");
        EXPECT_EQ(front.CurrentObject().GetBase(), "0");
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{VecKind::Point, VecKind::Line, VecKind::Line}))
        << "each ring of the polygon is written as its own polyline";
}

TEST_F(DxfThroughNewerFront, MissingBlockIsLoggedAndReadingGoesOn) {
    testsupport::TempFolder folder;
    std::string text =
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nNOPE\n0\nTEXT\n8\nT\n1\nHello\n10\n1\n20\n2\n"
        "40\n3\n0\nENDSEC\n0\nEOF\n";
    text += std::string(100, '\n');
    TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("insert.dxf", text)));
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Text);
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Hello");
    EXPECT_DOUBLE_EQ(front.TextHeight(), 3);
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines()[0].find("block not found: NOPE"), std::string::npos) << VectorLogLines()[0];
}

} // namespace
