// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngStatePlane.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/ad_DBF.h"
#include "geodesy/ngLL.h"
#include "platform/FileSystem.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

// Checks the conversion between longitude and latitude and state plane grid coordinates.
// SetStatePlane picks a zone and a datum from a table in the program folder, and LatLongToGrid and
// GridToLatLong then work on that selection until the next call replaces it. The fixture puts a
// copy of the committed table in place, while the last two tests write a small table or leave it
// out. The conversions take degrees, but the converter's stored origin is in radians, so the tests
// divide it by this constant before comparing.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;

// The text after the first point is read as a number of minutes and not as a decimal fraction, so
// "40.3" is 40 degrees 3 minutes and "40.30" is 40 degrees 30 minutes, or 40.5. A second point
// starts the fraction of a minute. The sign covers the minutes too, even when the degrees are 0,
// and an empty text gives 0.
TEST(DegreesMinutesText, ReadsTheDigitsAfterThePointAsMinutes) {
    struct Row {
        const char* text;
        long double degrees;
    };
    const Row rows[] = {
        {"40.3", 40 + 3 / 60.0L},
        {"40.30", 40.5L},
        {"85.50", 85 + 50 / 60.0L},
        {"-85.50", -(85 + 50 / 60.0L)},
        {"40.37.5", 40 + 37.5L / 60},
        {"12", 12},
        {"", 0},
        {"-0.30", -0.5L},
    };
    // DegreesMinutesText returns radians, and the division brings them back to the degrees of the
    // rows.
    for (const Row& row : rows)
        EXPECT_NEAR(static_cast<double>(DegreesMinutesText(row.text) / kDegree),
                    static_cast<double>(row.degrees), 1e-12)
            << row.text;
}

TEST(SurveyFeetToMetres, UsesTheSurveyFoot) {
    // A survey foot is 1200/3937 m. With the international foot of 0.3048 m the result would be
    // exactly 152400, about 30 cm less, which this tolerance catches.
    EXPECT_NEAR(static_cast<double>(SurveyFeetToMetres(500000)), 152400.30480061, 1e-8);
}

// The committed table in a program folder of the test's own.
class CommittedTableTest : public ::testing::Test {
protected:
    // The converter member already exists when the body copies the table, so the tests rely on the
    // table being read later than the converter's construction. EXPECT is used because a fatal
    // ASSERT returns, which a constructor does not allow.
    CommittedTableTest() : folders(folder.path()) {
        EXPECT_TRUE(platform::CopyFileReplacing(US_STATE_TABLE, folder.file("usState.dbf")));
    }
    // The order of these members matters: folders is built from the path of folder, and
    // destruction runs backwards, so the converter goes first and the folder last.
    testsupport::TempFolder folder;
    ScopedProgramFolders folders;
    TgLL converter;
};

struct ReferencePoint {
    std::string zone, datum, code;
    long double longitude, latitude, easting, northing;
};

// Returns the reference rows, or an empty list when the file can't be opened. Lines that are blank
// or start with # are passed over.
std::vector<ReferencePoint> ReadReference() {
    std::vector<ReferencePoint> points;
    std::ifstream stream(US_STATE_REFERENCE);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, ';');)
            fields.push_back(field);
        // A line with another number of fields is dropped without a message. An empty last field
        // is not produced by getline, so such a line has six fields and is dropped as well.
        if (fields.size() != 7)
            continue;
        points.push_back({fields[0], fields[1], fields[2], NumberOrZero(fields[3]), NumberOrZero(fields[4]),
                          NumberOrZero(fields[5]), NumberOrZero(fields[6])});
    }
    return points;
}

// Every zone of both datums against cs2cs on its EPSG code (projection only: the converter has
// no datum shift, the reference none either).
TEST_F(CommittedTableTest, EveryZoneAgreesWithCs2csWithinOneCentimetre) {
    const std::vector<ReferencePoint> points = ReadReference();
    // Without this check a lost or badly split reference file would leave the loop with little or
    // nothing to compare, and the test would pass.
    ASSERT_GT(points.size(), 400u);
    for (const ReferencePoint& point : points) {
        const std::string where = point.zone + " " + point.datum + " (EPSG:" + point.code + ")";
        converter.SetStatePlane(point.zone, point.datum);
        // A negative row means that the zone was not found.
        ASSERT_GE(converter.Zones->Row(), 0) << where;
        long double easting = 0, northing = 0;
        ASSERT_TRUE(converter.LatLongToGrid(easting, northing, point.longitude, point.latitude)) << where;
        EXPECT_LT(std::hypot(easting - point.easting, northing - point.northing), 0.01) << where;

        long double longitude = 0, latitude = 0, height = 0;
        // The way back starts from the reference grid values and not from the ones just computed,
        // so an error in the forward conversion can't cancel one in the inverse. In latitude, 1e-7
        // degrees is about 1 cm on the ground.
        ASSERT_TRUE(converter.GridToLatLong(longitude, latitude, height, point.easting, point.northing, 0))
            << where;
        EXPECT_NEAR(static_cast<double>(longitude), static_cast<double>(point.longitude), 1e-7) << where;
        EXPECT_NEAR(static_cast<double>(latitude), static_cast<double>(point.latitude), 1e-7) << where;
    }
}

TEST_F(CommittedTableTest, Nad1927TransverseMercatorZoneInFeet) {
    // Georgia East, NAD 1927: scale reduction 10000, false easting 500000 US survey feet.
    converter.SetStatePlane("Georgia East", "nad 1927");
    EXPECT_EQ(converter.ProjectionCode, kStatePlane);
    EXPECT_TRUE(converter.Zones->TransverseMercator());
    // A reduction of 10000 stands for one part in 10000: 1 - 1/10000 = 0.9999.
    EXPECT_DOUBLE_EQ(converter.Zones->ScaleFactor(), 0.9999);
    EXPECT_NEAR(converter.FalseEasting, 152400.30480061, 1e-8);
    // The scale factor is carried by the ellipsoid itself. The zone record holds the Clarke 1866
    // semi-major axis already multiplied, 6378206.4 * 0.9999 = 6377568.57936, so it must not be
    // scaled a second time.
    EXPECT_DOUBLE_EQ(converter.Zones->ZoneRecord().a, static_cast<double>(6378206.4L * 0.9999L));
}

TEST_F(CommittedTableTest, Nad1983LongitudeOfOriginIsWestPositiveDegreesAndMinutes) {
    // Alabama East's NAD 1983 longitude of origin is stored as 85.50.
    converter.SetStatePlane("alabama east", "nad 1983");
    // 85.50 is 85 degrees 50 minutes, about 85.8333, and the sign turns because the converter
    // counts longitudes positive to the east.
    EXPECT_NEAR(converter.LongitudeOfOrigin / static_cast<double>(kDegree), -(85 + 50 / 60.0), 1e-12);
    EXPECT_EQ(converter.Zones->Datum(), TstatePlane::kNad1983);
}

TEST_F(CommittedTableTest, DatumTextInCapitalsSelectsNad1927AtOnce) {
    converter.SetStatePlane("ALABAMA EAST", "NAD 1927");
    EXPECT_EQ(converter.Zones->DatumText(), "nad 1927");
    EXPECT_EQ(converter.Zones->Datum(), TstatePlane::kNad1927);
    const TDatumRec& record = converter.Zones->ZoneRecord();
    // Both axes are multiplied by the same factor, which keeps the flattening of the ellipsoid as
    // it was.
    EXPECT_DOUBLE_EQ(record.a, static_cast<double>(6378206.4L * converter.Zones->ScaleFactor()));
    EXPECT_DOUBLE_EQ(record.b, static_cast<double>(6356583.8L * converter.Zones->ScaleFactor()));
}

TEST_F(CommittedTableTest, UnknownZoneOrDatumConvertsNothing) {
    // A working selection comes first, so that the cases below would show it if a failed
    // SetStatePlane left the old zone in force.
    converter.SetStatePlane("Alabama East", "nad 1983");
    long double easting = 1, northing = 2;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -86, 32));

    struct Case {
        const char* label;
        const char* zone;
        const char* datum;
    };
    for (const Case selection : {Case{"unknown zone", "Atlantis Central", "nad 1983"},
                                 Case{"unknown datum after a good zone", "Alabama East", "nad 1984"}}) {
        converter.SetStatePlane(selection.zone, selection.datum);
        // The projection code is state plane even after a failed selection, so it can't be used to
        // tell whether the zone was found. The return value of the conversions tells that.
        EXPECT_EQ(converter.ProjectionCode, kStatePlane) << selection.label;
        // Recognisable values go in before the call, to show that a refused conversion leaves the
        // caller's variables alone.
        easting = 1;
        northing = 2;
        EXPECT_FALSE(converter.LatLongToGrid(easting, northing, -86, 32)) << selection.label;
        EXPECT_EQ(easting, 1) << selection.label;
        EXPECT_EQ(northing, 2) << selection.label;
        long double longitude = 3, latitude = 4, height = 5;
        EXPECT_FALSE(converter.GridToLatLong(longitude, latitude, height, 200000, 100000, 0))
            << selection.label;
        EXPECT_EQ(longitude, 3) << selection.label;
        EXPECT_EQ(height, 5) << selection.label;
    }
}

TEST_F(CommittedTableTest, ZoneListShowsTheSuffixAfterTheName) {
    const std::vector<std::string>& zones = converter.StatePlaneZones();
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ(zones.front(), "Alabama East");
    EXPECT_NE(std::find(zones.begin(), zones.end(), "California zone VII"), zones.end());
}

// A two-zone table of our own: a transverse Mercator and a Lambert zone with the same NAD 1983
// latitude of origin, and a suffix.
TEST(StatePlaneTable, ZonesOfBothProjectionsShareTheLatitudeOfOrigin) {
    testsupport::TempFolder folder;
    ScopedProgramFolders folders(folder.path());
    {
        // The writer and the table live in an inner block, so both are destroyed before the
        // converter reads the file.
        ad_DBF::TdbfMake make;
        for (int column = 0; column <= 20; ++column)
            make.AddFieldLine("C" + std::to_string(column), 'C', 20, 0);
        ASSERT_TRUE(make.WriteTable(folder.file("usState.dbf")));
        ad_DBF::Tdbf table;
        ASSERT_TRUE(table.OpenTableFile(folder.file("usState.dbf")));
        // Each pair is a column number and its text; other columns stay blank. Column 1 chooses
        // the projection, "0" for transverse Mercator and "1" for Lambert. The longitude of origin
        // is in column 13 for the first and in 15 for the second, while both take the latitude of
        // origin from column 16.
        const std::vector<std::vector<std::pair<int, std::string>>> records = {
            {{0, "Test Transverse"}, {1, "0"}, {13, "100.30"}, {14, "0"}, {16, "40.30"}, {17, "500000"}},
            {{0, "Test Lambert"},
             {1, "1"},
             {3, "north"},
             {15, "100.30"},
             {16, "40.30"},
             {19, "42.00"},
             {20, "41.00"}},
        };
        for (const auto& fields : records) {
            const int32_t record = table.AddBlankRecord();
            for (const auto& [column, text] : fields)
                ASSERT_TRUE(table.PutText(column, record, text));
        }
    }
    TgLL converter;
    // The list keeps the order of the records, since sorting by name would put the Lambert zone
    // first.
    EXPECT_EQ(converter.StatePlaneZones(),
              (std::vector<std::string>{"Test Transverse", "Test Lambert, north"}));
    converter.SetStatePlane("Test Transverse", "nad 1983");
    // Saved now, because the next SetStatePlane overwrites the converter's origin.
    const double transverseLatitude = converter.LatitudeOfOrigin;
    EXPECT_DOUBLE_EQ(converter.Zones->ScaleFactor(), 1); // a reduction of 0 means no reduction
    // The zone is selected by its listed text, suffix included, and without regard to case.
    converter.SetStatePlane("test lambert, NORTH", "nad 1983");
    EXPECT_FALSE(converter.Zones->TransverseMercator());
    EXPECT_DOUBLE_EQ(converter.LatitudeOfOrigin, transverseLatitude);
    EXPECT_NEAR(transverseLatitude / static_cast<double>(kDegree), 40.5, 1e-12);
    // The parallels are kept in degrees, unlike the latitude of origin, which is in radians.
    EXPECT_DOUBLE_EQ(converter.NorthParallel, 42);
    EXPECT_DOUBLE_EQ(converter.SouthParallel, 41);

    // The Lambert zone's origin maps to its false origin.
    long double easting = 0, northing = 0;
    // 100.30 west becomes -100.5 and 40.30 becomes 40.5. The record's other columns are blank,
    // which leaves both false coordinates at 0.
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -100.5, 40.5));
    EXPECT_NEAR(static_cast<double>(easting), 0, 1e-6);
    EXPECT_NEAR(static_cast<double>(northing), 0, 1e-6);
}

TEST(StatePlaneTable, MissingTableGivesNoZones) {
    testsupport::TempFolder folder;
    ScopedProgramFolders folders(folder.path());
    TgLL converter;
    EXPECT_TRUE(converter.StatePlaneZones().empty());
    // Selecting a zone without a table must do no harm; the conversion then refuses, as it does
    // for an unknown zone.
    converter.SetStatePlane("Alabama East", "nad 1983");
    long double easting = 0, northing = 0;
    EXPECT_FALSE(converter.LatLongToGrid(easting, northing, -86, 32));
}

} // namespace
