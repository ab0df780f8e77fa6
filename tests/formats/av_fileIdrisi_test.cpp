// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileIdrisi.h"

#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using av_file::TvectorFile;

// Writes an Idrisi vector layer through the TvectorFile front and reads it back, and checks the
// smallest file size that opens. The layer's kind is fixed when the output is created, and the
// object count in the text can be looked at once the output is closed.
class IdrisiFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
    testsupport::TempFolder folder;
};

TEST_F(IdrisiFront, WrittenLayerReadsBackWithTheIdsAsCaptions) {
    {
        TvectorFile front;
        front.CreateOutput(folder.file("roads.vxp"), VecKind::Line);
        TvecObject object;
        object.SetKind(VecKind::Line);
        object.idText = "A1";
        object.geometry.chains = {{{0, 0}, {10, 5}}};
        front.WriteObject(object);
        object.idText = "A2";
        object.geometry.chains = {{{20, 20}, {30, 25}}};
        front.WriteObject(object);
        object.SetKind(VecKind::Point); // not of the layer's kind
        // The point is dropped without making Close fail, which is why the count below is 2 and
        // not 3.
        front.WriteObject(object);
        EXPECT_TRUE(front.Close());
    }
    EXPECT_NE(folder.read("roads.vxp").find("Number of Features : 2\r\n"), std::string::npos);
    TvectorFile front;
    ASSERT_TRUE(front.Open(folder.file("roads.vxp")));
    EXPECT_DOUBLE_EQ(front.minX, 0);
    EXPECT_DOUBLE_EQ(front.maxX, 30);
    // The box lies within the extent of A2, 20 to 30 by 20 to 25, though the line itself passes
    // above it: objects are chosen by extent.
    ASSERT_TRUE(front.NextObjectInBox(25, 21, 26, 22));
    EXPECT_EQ(front.CurrentObject().GetCaption(), "A2");
    EXPECT_EQ(front.CurrentObject().idText, "A2");
    EXPECT_FALSE(front.NextObjectInBox(25, 21, 26, 22));
}

TEST_F(IdrisiFront, FilesOfTenBytesOrLessAreEmpty) {
    TvectorFile front;
    EXPECT_FALSE(front.Open(folder.write("s.vxp", "0123456789")));
    EXPECT_TRUE(front.Open(folder.write("t.vxp", "0123456789a")));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
}

} // namespace
