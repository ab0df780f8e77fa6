// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFont.h"

#include <gtest/gtest.h>

// Checks that the font makers turn a size into a negative height, put the angle into escapement
// while orientation stays 0, and map bold to weight 700 or 400. A bracketed script name is cut
// from the face together with the space before it.
TEST(MakeFont, AngledFontsClipByAngleAndScriptNamesAreDropped) {
    const TFontSpec angled = MakeFont(12, 900, true, false, "Arial");
    EXPECT_EQ(angled.height, -12);
    EXPECT_EQ(angled.escapement, 900);
    EXPECT_EQ(angled.orientation, 0);
    EXPECT_EQ(angled.clipPrecision, platform::kClipLhAngles);
    EXPECT_EQ(angled.weight, 700);
    EXPECT_EQ(angled.pitchAndFamily, 4);
    EXPECT_EQ(angled.face, "Arial");

    const TFontSpec plain = MakePlainFont(10, false, true, "Arial [Greek]");
    EXPECT_EQ(plain.face, "Arial");
    EXPECT_EQ(plain.escapement, 0);
    EXPECT_EQ(plain.clipPrecision, 0);
    EXPECT_EQ(plain.weight, 400);
    EXPECT_TRUE(plain.italic);
    // A negative angle must set the clip flag too.
    EXPECT_EQ(MakeAngledFont(8, -450, false, false, "Times New Roman").clipPrecision,
              platform::kClipLhAngles);
    EXPECT_EQ(FaceWithoutScript("Courier New [Cyrillic]"), "Courier New");
}
