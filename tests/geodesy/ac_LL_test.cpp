// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_LL.h"

#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Checks the projection and point records against their expected defaults, and the UTM calculation
// against fixed results of cs2cs and against the converter's own series. Angles go in as radians
// with the longitude before the latitude, and metres come out. The scale factor sits in the axes
// of the ellipsoid record, put there by SetEllipsoid, UtmScale or ScaleEllipsoid, so each test has
// to know whether its record is already scaled.
constexpr double kDegree = std::numbers::pi / 180;
constexpr double kMm = 0.001;

TEST(ProjectionRecord, NewRecordHasNoProjectionOnWgs84) {
    const TprojRec record;
    // 67 is the code for having no projection; a caller has to set another one before it can
    // project.
    EXPECT_EQ(record.ProjectionCode, 67);
    EXPECT_EQ(record.ScaleFactor, 1.0);
    EXPECT_EQ(record.EllipsoidName, "WGS 1984");
    EXPECT_EQ(record.Datum.a, 6378137.0);
    EXPECT_EQ(record.Datum.n, 0.0016792204);
    EXPECT_EQ(record.RefLongitude, 0);
    EXPECT_EQ(record.SouthParallel, 0);
}

TEST(ProjectionRecord, EllipsoidByNameThroughTheDatumManager) {
    const testsupport::TempFolder folder;
    const ScopedProgramFolders folders(folder.path());
    TprojRec record;
    record.EllipsoidName = "airy 1830";
    record.ScaleFactor = 0.9996012717;
    // The name and the scale reach Datum through this call, which stores a as 6377563.396 *
    // 0.9996012717, about 6375020.481.
    ac_Datum::SharedDatumMan().SetEllipsoid(record.Datum, record.EllipsoidName, record.ScaleFactor);
    EXPECT_NEAR(record.Datum.a, 6377563.396 * 0.9996012717, kMm);
    EXPECT_NEAR(record.Datum.b, 6377563.396 * 0.9996012717 * (1 - 1 / 299.3249646), kMm);
}

TEST(LatLongRecord, MadeOnWgs84WithSixDegreeZones) {
    const TLL point;
    EXPECT_EQ(point.datumName, "WGS84: Global");
    // Six degrees held in radians, compared exactly because it is a stored constant.
    EXPECT_EQ(point.zoneWidth, 0.10471975511965977);
    EXPECT_DOUBLE_EQ(point.zoneWidth, 6 * kDegree);
    EXPECT_FALSE(point.southern);
    EXPECT_EQ(point.datum.Record.a, 6378137.0);
}

// cs2cs -f %.4f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=utm +zone=31 +a=6378137
//       +b=6356752.3141 (and +south for the southern row)
TEST(LatLongRecord, UtmForwardAgreesWithCs2cs) {
    struct Row {
        int32_t zone;
        bool southern;
        double longitude, latitude; // degrees
        double easting, northing;
    };
    const Row rows[] = {
        {31, false, 3, 52, 500000.0000, 5761038.2124},
        {-1, false, 3, 52, 500000.0000, 5761038.2124}, // zone 31 from the longitude
        {-1, false, 5.5, 48.25, 685579.3671, 5347108.7750},
        {31, false, 0.25, 10, 198502.8241, 1106669.6279},
        {-1, false, 5.9, 70, 610660.4649, 7768505.4521},
        {-1, true, 3.5, -33.9, 546228.1763, 6248819.2304},
    };
    // One record serves all the rows, so UtmForward must not leave its 0.9996 in it: scaling twice
    // would move the repeated row at 52° N by about 2.3 km.
    ac_Datum::TDatumRec wgs84;
    for (const Row& row : rows) {
        TLL point;
        // The hemisphere is a property of the point, set before the call. It adds the southern
        // false northing of 10000000, so 33.9° S comes out as a positive 6248819 and not as a
        // negative number.
        point.southern = row.southern;
        double easting = 0, northing = 0;
        // Zone -1 asks for the zone of the longitude: 5.5° E gives (5.5 + 180) / 6 = 30.9, rounded
        // down to 30, plus 1, so zone 31. Its central meridian is 3° E, where the easting is
        // exactly 500000.
        point.UtmForward(row.zone, wgs84, easting, northing, row.longitude * kDegree, row.latitude * kDegree);
        EXPECT_NEAR(easting, row.easting, kMm) << row.longitude << " " << row.latitude;
        EXPECT_NEAR(northing, row.northing, kMm) << row.longitude << " " << row.latitude;
    }
}

// cs2cs -f %.4f +proj=longlat +a=6377563.396 +rf=299.3249646 +to +proj=utm +zone=30 +a=6377563.396
//       +rf=299.3249646  (3° W, 52° N: 500000.0000 5760610.2175)
TEST(LatLongRecord, UtmOnAnEllipsoidSetByName) {
    testsupport::TempFolder folder;
    ScopedProgramFolders folders(folder.path());
    const ac_Datum::TdatumMan manager;
    ac_Datum::TDatumRec airy;
    // Scale 1 keeps the true axes here, because UtmForward applies the UTM scale itself.
    manager.SetEllipsoid(airy, "AIRY 1830", 1);
    TLL point;
    double easting = 0, northing = 0;
    // (-3 + 180) / 6 = 29.5 gives zone 30, whose central meridian is 3° W, hence the easting of
    // 500000.
    point.UtmForward(-1, airy, easting, northing, -3 * kDegree, 52 * kDegree);
    EXPECT_NEAR(easting, 500000, kMm);
    EXPECT_NEAR(northing, 5760610.2175, kMm);
}

// The 64-bit series is the converter's series: on the same ellipsoid the two agree far below a
// millimetre; the guards of the converter only drop terms below its own precision.
TEST(LatLongRecord, TransverseMercatorMatchesTheConvertersSeries) {
    TDatumRec converterRecord;
    InitWgs84(converterRecord);
    // Scaling comes before the copy, so both series start from the same scaled axes. The two
    // record types are different, which is why the fields are copied one by one.
    ScaleEllipsoid(converterRecord, 0.9996L);
    ac_Datum::TDatumRec record;
    record.a = converterRecord.a;
    record.b = converterRecord.b;
    record.e2 = converterRecord.e2;
    record.n = converterRecord.n;
    for (double latitude : {-60.0, -10.0, 0.5, 45.0, 71.0}) {
        // These longitudes stay within 3° of the central meridian at 0, the half width of a UTM
        // zone.
        for (double longitude : {-2.9, -1.0, 0.0, 0.7, 2.99}) {
            double easting = 0, northing = 0;
            TLL::TransverseMercator(record, longitude * kDegree, latitude * kDegree, 0, 0, 500000, 0, easting,
                                    northing);
            long double expectedEasting = 0, expectedNorthing = 0;
            TransverseMercatorForward(converterRecord, longitude * kDegree, latitude * kDegree, 0, 0, 500000,
                                      0, expectedEasting, expectedNorthing);
            // The tolerance is a hundredth of a millimetre, far tighter than kMm, as two forms of
            // one series are compared and not two programs.
            EXPECT_NEAR(easting, static_cast<double>(expectedEasting), 1e-5) << longitude << " " << latitude;
            EXPECT_NEAR(northing, static_cast<double>(expectedNorthing), 1e-5)
                << longitude << " " << latitude;
        }
        // The arc from the equator depends on the latitude alone, so it is checked once per
        // latitude, outside the inner loop.
        EXPECT_NEAR(TLL::MeridianArc(record, 0, latitude * kDegree),
                    static_cast<double>(MeridianArc(converterRecord, 0, latitude * kDegree)), 1e-5);
    }
}

TEST(LatLongRecord, UtmScaleScalesBothAxes) {
    ac_Datum::TDatumRec record;
    TLL::UtmScale(record);
    const double a = 6378137.0 * 0.9996, b = 6356752.3141 * 0.9996;
    EXPECT_DOUBLE_EQ(record.a, a);
    EXPECT_DOUBLE_EQ(record.b, b);
    // Both ratios are worked out again from the scaled axes. The common factor cancels, but the
    // result has more digits than the rounded default 0.00669438 that the record started with.
    EXPECT_DOUBLE_EQ(record.e2, (a * a - b * b) / (a * a));
    EXPECT_DOUBLE_EQ(record.n, (a - b) / (a + b));
}

} // namespace
