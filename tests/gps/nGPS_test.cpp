// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nGPS.h"

#include <gtest/gtest.h>

TEST(InitWgs84, FillsTheStoredConstantsAndNoShift) {
    TDatumRec record{};
    record.p.fill(3);
    record.transform = 1;
    InitWgs84(record);
    EXPECT_EQ(record.a, 6378137.0);
    EXPECT_EQ(record.b, 6356752.3141);
    EXPECT_EQ(record.e2, 0.00669438);
    EXPECT_EQ(record.n, 0.0016792204);
    for (long double parameter : record.p)
        EXPECT_EQ(parameter, 0);
    EXPECT_EQ(record.transform, 0);
}

// Scaling WGS84 by the National Grid's 0.9996012717 gives the grid's ellipsoid; e2 and n are
// then derived from the axes and no longer the rounded constants.
TEST(ScaleEllipsoid, ScalesTheAxesAndDerivesTheShape) {
    TDatumRec record{};
    InitWgs84(record);
    record.p[0] = 5;
    ScaleEllipsoid(record, 0.9996012717L);
    EXPECT_EQ(record.a, static_cast<double>(6378137.0L * 0.9996012717L));
    EXPECT_EQ(record.b, static_cast<double>(6356752.3141L * 0.9996012717L));
    EXPECT_NEAR(record.a, 6375593.856, 1e-3);
    EXPECT_NEAR(record.b, 6354217.697, 1e-3);
    const long double a = 6378137.0L, b = 6356752.3141L;
    EXPECT_NEAR(record.e2, static_cast<double>((a * a - b * b) / (a * a)), 1e-15);
    EXPECT_NE(record.e2, 0.00669438);
    EXPECT_NEAR(record.n, static_cast<double>((a - b) / (a + b)), 1e-15);
    EXPECT_EQ(record.p[0], 5);
}
