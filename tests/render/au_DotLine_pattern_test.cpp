// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

#include "base/PseudoRandom.h"
#include "geometry/ag_Trig.h"
#include "styles/au_styleMan.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::CanvasPoint;
using platform::PenCap;
using testsupport::RecordingCanvas;

namespace {

// A copy of the walker's state at one stop, since the walker overwrites its own fields as it moves
// on.
struct Stop {
    CanvasPoint at;
    double sine, fraction;
};

// Runs the same line through either the integer or the floating-point walk and collects what the
// callback sees. The random spacing is a field of the walker, not an argument, so it must be set
// before the walk starts.
std::vector<Stop> WalkedStops(const std::vector<CanvasPoint>& line, double startPercent, double spacing,
                              bool doubles, double randomSpacing = 0) {
    TdotLine walker;
    walker.randomSpacing = randomSpacing;
    std::vector<Stop> stops;
    const auto record = [&](TdotLine& w) { stops.push_back({w.position, w.sine, w.fraction}); };
    if (doubles) {
        Txyvalues points;
        for (const CanvasPoint& point : line)
            points.push_back({static_cast<double>(point.x), static_cast<double>(point.y)});
        walker.WalkDoublePoints(points, record, startPercent, spacing);
    } else {
        walker.WalkPoints(line.data(), static_cast<int>(line.size()), record, startPercent, spacing);
    }
    return stops;
}

std::vector<int> Xs(const std::vector<Stop>& stops) {
    std::vector<int> xs;
    for (const Stop& stop : stops)
        xs.push_back(stop.at.x);
    return xs;
}

// The dashes of a recorded pattern line: one run of path lines between strokes each.
std::vector<std::vector<CanvasPoint>> Dashes(const RecordingCanvas& canvas,
                                             std::vector<PenCap>* caps = nullptr) {
    std::vector<std::vector<CanvasPoint>> dashes;
    std::vector<CanvasPoint> current;
    for (const auto& call : canvas.calls) {
        // Lines outside a path are no part of a dash and are skipped.
        if (call.kind == "polyline" && call.inPath) {
            // A dash round a corner arrives as several joined lines. The first gives its start and
            // end, later ones only their end, so (8,0)-(10,0) and (10,0)-(10,4) become three
            // points, not four.
            if (current.empty())
                current.push_back(call.points.front());
            current.push_back(call.points.back());
        } else if (call.kind == "stroke path") {
            // The stroke is what completes a dash; lines never stroked do not show up in the
            // result. The cap is added at the same moment, so caps[i] always belongs to dashes[i].
            dashes.push_back(current);
            current.clear();
            if (caps)
                caps->push_back(call.pen.cap);
        }
    }
    return dashes;
}

// The style manager is shared between tests and its resolution decides how dashes are drawn, so it
// is discarded before and after each test.
class PatternLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        FreeStyleMan();
        // Has to follow FreeStyleMan, or the value would go with the discarded manager.
        StyleMan().pixelsPerMM = 10; // paths, not smoothed dashes
    }
    void TearDown() override { FreeStyleMan(); }
};

} // namespace

TEST(au_DotLine_walk, StopsAtEverySpacingFromTheStartOrPartOfOne) {
    const std::vector<CanvasPoint> line = {{0, 0}, {35, 0}};
    EXPECT_EQ(Xs(WalkedStops(line, 0, 10, false)), (std::vector<int>{0, 10, 20, 30}));
    // The start is a percentage of the spacing: 50 percent of 10 puts the first stop at 5. The
    // next after 25 would be 35, exactly the line's end.
    EXPECT_EQ(Xs(WalkedStops(line, 50, 10, false)), (std::vector<int>{5, 15, 25})) << "the end is not a stop";
    EXPECT_TRUE(WalkedStops(line, 0, 0, false).empty()) << "no spacing, no walk";
    // A single point has no segment to walk along, so not even a stop at the start is made.
    EXPECT_TRUE(WalkedStops({{4, 4}}, 0, 10, false).empty());
}

// The repeated point makes a segment of no length, which must neither add a stop nor upset the
// count. The line is 20 + 15 = 35 long, so the stop at 30 lies 10 into the last segment and its
// fraction is 30 / 35.
TEST(au_DotLine_walk, CarriesTheRestAcrossSegments) {
    const auto stops = WalkedStops({{0, 0}, {20, 0}, {20, 0}, {20, 15}}, 0, 10, true);
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[2].at, (CanvasPoint{20, 0}));
    EXPECT_EQ(stops[3].at, (CanvasPoint{20, 10}));
    EXPECT_DOUBLE_EQ(stops[1].sine, 0);
    EXPECT_DOUBLE_EQ(stops[3].sine, 1) << "the direction of the segment the stop lies on";
    EXPECT_DOUBLE_EQ(stops[1].fraction, 10 / 35.0);
    EXPECT_DOUBLE_EQ(stops[3].fraction, 30 / 35.0);
}

TEST(au_DotLine_walk, RandomSpacingGrowsEachStep) {
    // A fixed seed makes the random steps the same on every run.
    SetRandomSeed(3);
    const auto stops = WalkedStops({{0, 0}, {1000, 0}}, 0, 10, false, 5);
    // Even if every step were the longest, 15, a line of 1000 would hold more than 60 stops.
    ASSERT_GT(stops.size(), 60u);
    for (size_t i = 1; i < stops.size(); ++i) {
        const int step = stops[i].at.x - stops[i - 1].at.x;
        EXPECT_GE(step, 10);
        EXPECT_LE(step, 15);
    }
}

// The numbers after the point count are gap, dot, dash and pen width. A pen of 3 cuts the dot from
// 4 to 1 and widens the gap from 4 to 7; its round caps add 1.5 at each end, so on the canvas both
// look 4 long again. The period stays 8, giving dots at 0, 8, 16, 24 and 32.
TEST_F(PatternLineTest, DotsAreShortenedByThePenAndGapsGrown) {
    RecordingCanvas canvas;
    const CanvasPoint line[] = {{0, 0}, {40, 0}};
    TdotLine dots;
    dots.DrawPatternLine(canvas, 22, line, 2, 4, 4, 9, 3, kNoColour, platform::RgbColour(1, 2, 3));
    std::vector<PenCap> caps;
    const auto dashes = Dashes(canvas, &caps);
    ASSERT_EQ(dashes.size(), 5u);
    EXPECT_EQ(dashes[0], (std::vector<CanvasPoint>{{0, 0}, {1, 0}})) << "dots of 1 pixel";
    EXPECT_EQ(dashes[1], (std::vector<CanvasPoint>{{8, 0}, {9, 0}})) << "gaps of 7";
    EXPECT_EQ(caps[0], PenCap::Round);
    EXPECT_EQ(canvas.calls.back().kind, "stroke path");
    EXPECT_EQ(canvas.OfKind("stroke path")[0].pen.colour, platform::RgbColour(1, 2, 3))
        << "no dot colour: the line's";
}

// With a pen of 1 the dot of 2 shrinks to 1 and the gap of 5 grows to 6, so the dash starts at 1 +
// 6 = 7 and keeps its full 10. Dots take the round cap and the first colour, dashes the flat cap
// and the second.
TEST_F(PatternLineTest, DashDotSwitchesBetweenTheTwoPens) {
    RecordingCanvas canvas;
    const CanvasPoint line[] = {{0, 0}, {100, 0}};
    TdotLine pattern;
    pattern.DrawPatternLine(canvas, 23, line, 2, 5, 2, 10, 1, platform::RgbColour(255, 0, 0),
                            platform::RgbColour(0, 0, 255));
    std::vector<PenCap> caps;
    const auto dashes = Dashes(canvas, &caps);
    ASSERT_GE(dashes.size(), 4u);
    EXPECT_EQ(dashes[0], (std::vector<CanvasPoint>{{0, 0}, {1, 0}}));
    EXPECT_EQ(dashes[1], (std::vector<CanvasPoint>{{7, 0}, {17, 0}})) << "the dash after the dot and its gap";
    EXPECT_EQ(caps[0], PenCap::Round);
    EXPECT_EQ(caps[1], PenCap::Flat);
    EXPECT_EQ(caps[2], PenCap::Round);
    const auto strokes = canvas.OfKind("stroke path");
    EXPECT_EQ(strokes[0].pen.colour, platform::RgbColour(255, 0, 0));
    EXPECT_EQ(strokes[1].pen.colour, platform::RgbColour(0, 0, 255));
}

// Dash 6 and gap 2 are measured along the line, not from each corner. The second dash covers 8 to
// 14: 2 pixels up to the corner at 10 and 4 beyond it. The fourth runs from 24 to 30, the line's
// full length.
TEST_F(PatternLineTest, ThePatternCarriesRoundCorners) {
    RecordingCanvas canvas;
    const CanvasPoint line[] = {{0, 0}, {10, 0}, {10, 0}, {10, 20}};
    TdotLine dashes;
    dashes.DrawPatternLine(canvas, 21, line, 4, 2, 0, 6, 1, kNoColour, 0);
    const auto drawn = Dashes(canvas);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], (std::vector<CanvasPoint>{{0, 0}, {6, 0}}));
    EXPECT_EQ(drawn[1], (std::vector<CanvasPoint>{{8, 0}, {10, 0}, {10, 4}})) << "one dash round the corner";
    EXPECT_EQ(drawn[2], (std::vector<CanvasPoint>{{10, 6}, {10, 12}}));
    EXPECT_EQ(drawn[3], (std::vector<CanvasPoint>{{10, 14}, {10, 20}})) << "stroked at the line's end";
}

TEST_F(PatternLineTest, LowResolutionsLayEachDashSmoothed) {
    // At 4 pixels a millimetre dashes are laid on as images, not stroked as paths as at the
    // fixture's 10. Dash and gap of 5 over 50 pixels make five of them.
    StyleMan().pixelsPerMM = 4;
    RecordingCanvas canvas;
    const CanvasPoint line[] = {{0, 0}, {50, 0}};
    TdotLine dashes;
    dashes.DrawPatternLine(canvas, 21, line, 2, 5, 0, 5, 2, kNoColour, 0);
    EXPECT_EQ(canvas.OfKind("image").size(), 5u);
    EXPECT_TRUE(canvas.OfKind("stroke path").empty());
    const auto first = canvas.OfKind("image").front();
    EXPECT_EQ(first.points.front(), (CanvasPoint{-2, -2}))
        << "the dash's box grown by half the width and one";
}

TEST_F(PatternLineTest, APatternOfNoLengthDrawsNothing) {
    RecordingCanvas canvas;
    const CanvasPoint line[] = {{0, 0}, {50, 0}};
    TdotLine dashes;
    // With every length zero the pattern could never advance along the line, so it must be refused
    // before drawing starts.
    dashes.DrawPatternLine(canvas, 21, line, 2, 0, 0, 0, 1, kNoColour, 0);
    // Style 20 draws nothing here although its lengths are all positive.
    dashes.DrawPatternLine(canvas, 20, line, 2, 3, 3, 3, 1, kNoColour, 0);
    EXPECT_TRUE(canvas.calls.empty());
}
