// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileBNA.h"

#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using av_file::TvectorFile;

// Exercises reading of BNA text through the TvectorFile front. Each test writes a small file to a
// temporary folder, opens it and steps through its objects with a box, looking at the current
// object after each successful step. The vector log is shared between tests, so it is cleared
// after each one.
class BnaFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
    testsupport::TempFolder folder;
};

TEST_F(BnaFront, GivesObjectsInTheBoxWithIdAndCaption) {
    TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("b.bna", "\"p\",\"Pond\",5\n0,0\n4,0\n4,4\n0,4\n0,0\n"
                                                 "\"r\",\"Road\",-2\n10,10\n20,20\n")));
    EXPECT_DOUBLE_EQ(front.maxX, 20);
    // The box spans 11 to 12, inside the road's extent of 10 to 20 and clear of the pond's 0 to 4,
    // so the pond is passed over.
    ASSERT_TRUE(front.NextObjectInBox(12, 12, 11, 11)); // corners in any order
    EXPECT_EQ(front.CurrentObject().idText, "r");
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Road");
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Line);
    EXPECT_FALSE(front.NextObjectInBox(12, 12, 11, 11));
    ASSERT_TRUE(front.Open(folder.file("b.bna")));
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Polygon);
    EXPECT_DOUBLE_EQ(front.CurrentObject().Area(), 16);
}

TEST_F(BnaFront, FilesOfTenBytesOrLessAreEmpty) {
    TvectorFile front;
    // This text is exactly ten bytes; the extra digit in the next one makes eleven.
    EXPECT_FALSE(front.Open(folder.write("s.bna", "\"a\",1\n1,2\n")));
    EXPECT_TRUE(front.Open(folder.write("t.bna", "\"a\",1\n1,23\n")));
    EXPECT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
}

} // namespace
