// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Intersect.h"

#include <gtest/gtest.h>

namespace {

// Checks how TlinesIntersect relates two segments, one from point 1 to point 2 and the other from
// point 3 to point 4. Load hands over the eight coordinates through their setters, after which
// Intersect has to be called; it returns whether the segments meet and leaves the details in
// public fields. An ordinary miss still writes the crossing point and parameters, but parallel
// pairs and overflow leave them alone. To prove that, the tests first load a known crossing at 5 5
// and then look for its values after the next pair.
void Load(TlinesIntersect& lines, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
          double y4) {
    lines.SetX1(x1);
    lines.SetY1(y1);
    lines.SetX2(x2);
    lines.SetY2(y2);
    lines.SetX3(x3);
    lines.SetY3(y3);
    lines.SetX4(x4);
    lines.SetY4(y4);
}

TEST(TlinesIntersect, CrossingAtTheMiddles) {
    TlinesIntersect lines;
    EXPECT_EQ(lines.CrossX, 0);
    EXPECT_FALSE(lines.Identical);
    Load(lines, 0, 0, 10, 10, 0, 10, 10, 0);
    EXPECT_TRUE(lines.Intersect());
    EXPECT_EQ(lines.ParamA, 0.5);
    EXPECT_EQ(lines.ParamB, 0.5);
    EXPECT_EQ(lines.CrossX, 5);
    EXPECT_EQ(lines.CrossY, 5);
    // The cross product of the directions 10, 10 and 10, -10 is 10 * -10 - 10 * 10 = -200.
    EXPECT_EQ(lines.Denominator, -200);
}

TEST(TlinesIntersect, EndToleranceTable) {
    const struct {
        const char* label;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool meets;
    } rows[] = {
        {"T ending 1e-8 short", 0, 0, 10, 0, 5, 5, 5, 1e-8, true},
        {"T ending exactly on the first", 0, 0, 10, 0, 5, 5, 5, 0, true},
        {"T ending 1e-3 short", 0, 0, 10, 0, 5, 5, 5, 1e-3, false},
        {"touching at the ends", 0, 0, 10, 0, 10, 0, 10, 10, true},
        {"first ending 1e-8 before the second", 0, 0, 10 - 1e-8, 0, 10, -5, 10, 5, true},
        {"first ending 1e-5 before the second", 0, 0, 10 - 1e-5, 0, 10, -5, 10, 5, false},
    };
    TlinesIntersect lines;
    for (const auto& row : rows) {
        Load(lines, row.x1, row.y1, row.x2, row.y2, row.x3, row.y3, row.x4, row.y4);
        EXPECT_EQ(lines.Intersect(), row.meets) << row.label;
    }
}

TEST(TlinesIntersect, MissStillDescribesTheInfiniteLines) {
    TlinesIntersect lines;
    Load(lines, 0, 0, 10, 0, 5, 5, 5, 1e-3);
    EXPECT_FALSE(lines.Intersect());
    // The crossing is that of the lines drawn on without end, so a caller must check the return
    // value before taking it as a point on both segments.
    EXPECT_EQ(lines.CrossX, 5);
    EXPECT_EQ(lines.CrossY, 0);
    EXPECT_EQ(lines.ParamA, 0.5);
    EXPECT_GT(lines.ParamB, 1);
    EXPECT_NEAR(lines.ParamB, 5 / (5 - 1e-3), 1e-12);
}

TEST(TlinesIntersect, ParallelPairsKeepThePreviousResults) {
    // Touching at one end is no overlap, and identical segments set both flags, whichever way they
    // run. The tiny pair does cross, but its cross product is only -2e-8, so it is handled as
    // parallel.
    const struct {
        const char* label;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool identical, overlap;
    } rows[] = {
        {"parallel apart", 0, 0, 10, 0, 0, 1, 10, 1, false, false},
        {"collinear with a gap", 0, 0, 10, 0, 12, 0, 20, 0, false, false},
        {"collinear touching at an end", 0, 0, 10, 0, 10, 0, 20, 0, false, false},
        {"collinear overlapping", 0, 0, 10, 10, 5, 5, 15, 15, false, true},
        {"collinear, the longer second covers the first", 2, 2, 4, 4, 0, 0, 10, 10, false, true},
        {"identical", 0, 0, 10, 10, 0, 0, 10, 10, true, true},
        {"identical, reversed", 0, 0, 10, 10, 10, 10, 0, 0, true, true},
        {"identical within 1e-8", 0, 0, 10, 10, 1e-8, 0, 10 + 1e-8, 10, true, true},
        {"tiny crossing pair below the denominator tolerance", 0, 0, 1e-4, 1e-4, 0, 1e-4, 1e-4, 0, false,
         false},
    };
    TlinesIntersect lines;
    for (const auto& row : rows) {
        // The crossing is loaded again for each row, so the 5 and 0.5 checked below can only be
        // values that the parallel pair left untouched.
        Load(lines, 0, 0, 10, 10, 0, 10, 10, 0);
        ASSERT_TRUE(lines.Intersect());
        Load(lines, row.x1, row.y1, row.x2, row.y2, row.x3, row.y3, row.x4, row.y4);
        EXPECT_FALSE(lines.Intersect()) << row.label;
        EXPECT_EQ(lines.CrossX, 5) << row.label;
        EXPECT_EQ(lines.CrossY, 5) << row.label;
        EXPECT_EQ(lines.ParamA, 0.5) << row.label;
        EXPECT_EQ(lines.ParamB, 0.5) << row.label;
        EXPECT_EQ(lines.Identical, row.identical) << row.label;
        EXPECT_EQ(lines.Overlap, row.overlap) << row.label;
    }
    // The next crossing clears both again.
    Load(lines, 0, 0, 10, 10, 0, 10, 10, 0);
    EXPECT_TRUE(lines.Intersect());
    EXPECT_FALSE(lines.Identical);
    EXPECT_FALSE(lines.Overlap);
}

TEST(TlinesIntersect, OverflowGivesNoCrossingAndKeepsResults) {
    TlinesIntersect lines;
    Load(lines, 0, 0, 10, 10, 0, 10, 10, 0);
    ASSERT_TRUE(lines.Intersect());
    // The differences reach 2e300 and their product 4e600, far beyond the largest double, so no
    // finite crossing can be computed.
    Load(lines, -1e300, 0, 1e300, 1, 0, -1e300, 1, 1e300);
    EXPECT_FALSE(lines.Intersect());
    EXPECT_EQ(lines.CrossX, 5);
    EXPECT_EQ(lines.ParamA, 0.5);
}

} // namespace
