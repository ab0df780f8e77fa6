// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/eGeom.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

// The arctangent takes y before x, and (0, 0) is defined as pi/2 here, the same answer as for (1,
// 0).
TEST(eGeom, SafeArcTangentAndArcCosineSineAtTheirEnds) {
    const struct {
        const char* label;
        long double value, expected;
    } rows[] = {
        {"eArcTan2Safe(1, 0)", eArcTan2Safe(1, 0), pi / 2},
        {"eArcTan2Safe(0, 0)", eArcTan2Safe(0, 0), pi / 2},
        {"eArcTan2Safe(-1, 0)", eArcTan2Safe(-1, 0), -pi / 2},
        {"eArcTan2Safe(-1, -1)", eArcTan2Safe(-1, -1), -3 * pi / 4},
        {"eArcCos(1)", eArcCos(1), 0},
        {"eArcCos(-1)", eArcCos(-1), pi},
        {"eArcCos(0.5)", eArcCos(0.5L), pi / 3},
        {"eArcSin(1)", eArcSin(1), pi / 2},
        {"eArcSin(-0.5)", eArcSin(-0.5L), -pi / 6},
        {"eTan(pi/4)", eTan(pi / 4), 1},
    };
    // The subtraction is done in long double and only the small remainder is narrowed, so rounding
    // the operands to double cannot hide or add an error.
    for (const auto& row : rows)
        EXPECT_NEAR(static_cast<double>(row.value - row.expected), 0.0, 1e-15) << row.label;
    long double sine = 0, cosine = 0;
    eSinCos(pi / 6, sine, cosine);
    EXPECT_NEAR(static_cast<double>(sine), 0.5, 1e-15);
    EXPECT_NEAR(static_cast<double>(cosine * cosine), 0.75, 1e-15);
}

TEST(eGeom, RecordsStartAsTheirResetState) {
    // Reset turns the bounds inside out, minima at 9.9e32 and maxima at -9.9e32, so that the first
    // point compared replaces both.
    eGeom::TpolyLine polyline;
    polyline.Points.push_back({1, 2});
    polyline.Count = 1;
    polyline.XMin = 1;
    polyline.Reset();
    EXPECT_EQ(polyline.XMin, 9.9e32L);
    EXPECT_EQ(polyline.YMin, 9.9e32L);
    EXPECT_EQ(polyline.XMax, -9.9e32L);
    EXPECT_EQ(polyline.YMax, -9.9e32L);
    EXPECT_EQ(polyline.Count, 0);

    // Giving the record a new first line drops the earlier result: Found and the index 4 set here
    // go back to false and -1.
    eGeom::Tcross cross;
    cross.Found = true;
    cross.ResultIndex = 4;
    cross.SetFirstLine(std::make_unique<eGeom::Tline>());
    EXPECT_FALSE(cross.Found);
    EXPECT_EQ(cross.ResultIndex, -1);
    EXPECT_EQ(cross.Tolerance, 1e-4L);
    // The nested records already exist after construction, with no set-up by the caller.
    EXPECT_EQ(eGeom::TpointAndPolyline().PointAndLine->Flag, 1);
    EXPECT_NE(eGeom::SharedRecords().polygon.PointAndPolyline, nullptr);
}

} // namespace
