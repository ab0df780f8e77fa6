// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the pen that MakeGeometricPen builds from a width, a colour and a round-when-thin flag.
// The rows show that rounding needs both conditions: width 1 with the flag gives a round cap and
// join, while width 1 without it, or width 2 with it, gives flat caps and mitred joins.
TEST(au_DotLine, GeometricPensAreFlatAndMitredExceptThinRoundOnes) {
    struct Row {
        int width;
        bool roundWhenThin;
        PenCap cap;
        PenJoin join;
    };
    const Row rows[] = {{1, true, PenCap::Round, PenJoin::Round},
                        {1, false, PenCap::Flat, PenJoin::Miter},
                        {2, true, PenCap::Flat, PenJoin::Miter},
                        {5, false, PenCap::Flat, PenJoin::Miter}};
    for (const Row& row : rows) {
        const PenSpec pen = MakeGeometricPen(row.width, RgbColour(1, 2, 3), row.roundWhenThin);
        EXPECT_EQ(pen.style, PenStyle::Solid);
        EXPECT_EQ(pen.width, row.width);
        EXPECT_EQ(pen.colour, RgbColour(1, 2, 3));
        EXPECT_EQ(pen.cap, row.cap) << row.width;
        EXPECT_EQ(pen.join, row.join) << row.width;
    }
}

