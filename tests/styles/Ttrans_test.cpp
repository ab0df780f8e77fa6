// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/Ttrans.h"

#include "tests/base/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares with the matrix of a turn by the given degrees and a move. For 30 degrees the four
// factors are about 0.866, 0.5, -0.5 and 0.866. The moves get a wider tolerance because they are
// much larger numbers.
void ExpectTransform(const platform::WorldTransform& actual, double degrees, double dx, double dy,
                     const char* label) {
    const double angle = degrees * M_PI / 180;
    EXPECT_NEAR(actual.m11, std::cos(angle), 1e-6) << label;
    EXPECT_NEAR(actual.m12, std::sin(angle), 1e-6) << label;
    EXPECT_NEAR(actual.m21, -std::sin(angle), 1e-6) << label;
    EXPECT_NEAR(actual.m22, std::cos(angle), 1e-6) << label;
    EXPECT_NEAR(actual.dx, dx, 1e-3) << label;
    EXPECT_NEAR(actual.dy, dy, 1e-3) << label;
}

} // namespace

TEST(Ttrans, PushesAndPopsRotationsStepByStep) {
    testsupport::RecordingCanvas canvas;
    const platform::WorldTransform start{1, 0, 0, 1, 5, 7};
    // The canvas gets its move before SetCanvas is called, since Ttrans takes the transform it
    // finds there as the bottom of its stack.
    canvas.SetWorldTransform(start);
    Ttrans trans;
    trans.SetCanvas(&canvas);
    const double thirty = M_PI / 6;
    trans.Rotate(thirty, 20, 10); // centre y 20, centre x 10
    // Windows accepts a rotating world transform only in the advanced graphics mode, so Ttrans has
    // to switch the mode itself.
    EXPECT_EQ(canvas.GraphicsModeNow(), platform::GraphicsMode::Advanced);
    // The centre is added to the canvas's own move: 10 + 5 = 15 and 20 + 7 = 27.
    ExpectTransform(canvas.WorldTransformNow(), 30, 15, 27, "one rotation, then the move the canvas had");
    trans.Rotate(thirty, 20, 10);
    // The second turn comes first: the centre (10, 20) is turned by the first step again.
    const double c = std::cos(thirty), s = std::sin(thirty);
    // With a cosine of about 0.866 and a sine of 0.5 the move is 8.66 - 10 + 15 = 13.66 across and
    // 5 + 17.32 + 27 = 49.32 down.
    ExpectTransform(canvas.WorldTransformNow(), 60, 10 * c - 20 * s + 15, 10 * s + 20 * c + 27,
                    "two rotations");
    trans.Pop();
    ExpectTransform(canvas.WorldTransformNow(), 30, 15, 27, "after one pop");
    trans.Pop();
    // This comparison is exact, so rounding left over from undoing the rotations would make it
    // fail.
    EXPECT_EQ(canvas.WorldTransformNow(), start) << "back to what the canvas had";
    trans.Pop();
    EXPECT_EQ(canvas.WorldTransformNow(), start) << "a third pop changes nothing";
    EXPECT_EQ(trans.Stack().size(), 1u);
}

TEST(Ttrans, SettingTheSameCanvasKeepsTheStackAndAnotherStartsAgain) {
    testsupport::RecordingCanvas first;
    testsupport::RecordingCanvas second;
    Ttrans trans;
    trans.Transform(2, 0, 0, 0); // no canvas yet: nothing happens
    trans.SetCanvas(&first);
    // The arguments are the scale, the angle and the move, as the matrix checked below shows.
    trans.Transform(2, 0, 1, 1);
    trans.SetCanvas(&first);
    EXPECT_EQ(trans.Stack().size(), 2u);
    trans.Transform(0, 0, 0, 0); // a scale of 0 cannot be undone: refused and not pushed
    EXPECT_EQ(trans.Stack().size(), 2u);
    EXPECT_EQ(first.WorldTransformNow(), (platform::WorldTransform{2, 0, 0, 2, 1, 1}));
    // The new stack holds just the transform found on the second canvas, so the pop that follows
    // has no step to undo.
    trans.SetCanvas(&second);
    EXPECT_EQ(trans.Stack().size(), 1u);
    trans.Pop();
    EXPECT_EQ(first.WorldTransformNow(), (platform::WorldTransform{2, 0, 0, 2, 1, 1}))
        << "the first canvas is left";
}
