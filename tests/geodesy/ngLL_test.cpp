// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngLL.h"

#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"
#include "platform/FileSystem.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using testsupport::TempFolder;

namespace {

// Checks TgLL, which converts between latitude and longitude and a map grid, by setting it up from
// ini sections and comparing its results with figures from the PROJ tools or with formulas called
// directly. ConverterTest writes a shared "projections.ini" and, through Project, small project
// files; SetUp reads a section and fixes the projection, ellipsoids and datum shift that later
// conversions use. A converter is often set up several times in one test, so state left over from
// the previous set-up would show. NationalGridMatrixTest adds shift matrix files, which must exist
// before the set-up that loads them. Angles are degrees at the converter and radians in the bare
// formulas.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;
constexpr double kMm = 0.001;

// "projections.ini" as the projection and datum editors write it: the datums of the shared
// settings, one without a shift, and projections using them.
const std::string kProjections = std::string(kDatumSettings) + R"(
[datum 4]
name=Plain
location=Anywhere
Transform=none

[datums]
datums=4

[projection 1]
projection=British transverse Mercator
projection code=61
datum=OSGB 1936: Great Britain
scale factor=0.9996012717
longitude=-2
latitude=49
easting=400000
northing=-100000

[projection 2]
projection=UTM on OSGB
projection code=30
southern utm=no
datum=OSGB 1936 seven parameters: none

[projection 3]
projection=UTM plain
projection code=30
southern utm=no
datum=Plain: Anywhere

[use os]
projection=National Grid
projection code=5

[utm,32,south]
projection=UTM 32 south
projection code=7
datum=OSGB 1936: Great Britain

[utm,32]
projection=UTM 32
projection code=7
)";

// The order of the members matters: folder must exist before folders takes its path, and both are
// in place before converter is constructed. Destruction runs the other way round, so the converter
// goes first.
class ConverterTest : public ::testing::Test {
protected:
    ConverterTest() : folders(folder.path()) { projections = folder.write("projections.ini", kProjections); }
    // A project's working copy with its "projection" section (and whatever else it holds).
    std::string Project(const std::string& content) {
        // The counter gives each call a new name, KT1.geo, KT2.geo and so on, so a test can set up
        // several projects without one overwriting another.
        return folder.write("KT" + std::to_string(++projects) + ".geo", content);
    }

    TempFolder folder;
    ScopedProgramFolders folders;
    std::string projections;
    int projects = 0;
    TgLL converter;
};

TEST_F(ConverterTest, NationalGridSetUps) {
    // "use os" is the National Grid whatever its code; read as code 0 it answers false.
    EXPECT_TRUE(converter.SetUp(projections, "use os"));
    EXPECT_EQ(converter.ProjectionCode, kNationalGrid);
    EXPECT_EQ(converter.ProjectionName, "National Grid");

    const std::string project = Project("[use os]\nprojection code=0\n");
    // False does not mean that nothing was set: the code is already the National Grid when this
    // returns. Callers that need the projection must look at ProjectionCode.
    EXPECT_FALSE(converter.SetUp(project, "use os"));
    EXPECT_EQ(converter.ProjectionCode, kNationalGrid);

    // A missing code is -1 and false.
    EXPECT_FALSE(converter.SetUp(Project("[projection]\nprojection=x\n"), "projection"));
    EXPECT_EQ(converter.ProjectionCode, kNoProjection);
}

// Zone and hemisphere come from the section's name. The sections hold code 7, and the southern one
// an OSGB datum, yet the converter ends up with zone 32 on WGS84.
TEST_F(ConverterTest, UtmSectionNamesSetUpWgs84Zones) {
    EXPECT_TRUE(converter.SetUp(projections, "utm,32,south"));
    EXPECT_EQ(converter.ProjectionCode, 32);
    EXPECT_TRUE(converter.Southern);
    EXPECT_EQ(converter.DatumName, "WGS84");
    EXPECT_EQ(converter.ToWgs84.Source.a, 6378137.0);

    // Reuses the converter that was just southern, so Southern has to be cleared by the set-up and
    // not merely left alone.
    EXPECT_TRUE(converter.SetUp(projections, "utm,32"));
    EXPECT_EQ(converter.ProjectionCode, 32);
    EXPECT_FALSE(converter.Southern);

    // cs2cs -f %.4f EPSG:4326 EPSG:32632 (9° E, 10° S: 500000.0000 8894587.5087)
    converter.SetUp(projections, "utm,32,south");
    // The outputs come first, then longitude before latitude. 9° E is the central meridian of zone
    // 32 (32 * 6 - 183 = 9). In the south 10,000,000 m are added to the northing, so
    // 1,105,412.4913 m below the equator becomes 8,894,587.5087.
    long double easting = 0, northing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, 9, -10));
    EXPECT_NEAR(static_cast<double>(northing), 8894587.5087, kMm);
}

TEST_F(ConverterTest, SouthernUtmIsSouthOnlyWhenGivenAndNotNo) {
    struct Row {
        const char* line;
        bool southern;
    };
    // The value is compared with "no" in exact case, so "No" counts as south, and a missing key
    // means north.
    for (const Row row : {Row{"", false}, Row{"southern utm=no\n", false}, Row{"southern utm=yes\n", true},
                          Row{"southern utm=No\n", true}}) {
        const std::string project = Project(std::string("[projection]\nprojection code=32\n") + row.line);
        ASSERT_TRUE(converter.SetUp(project, "projection"));
        EXPECT_EQ(converter.Southern, row.southern) << "'" << row.line << "'";
    }
}

TEST_F(ConverterTest, TransverseMercatorOnAiryScalesOnlyTheProjectionEllipsoid) {
    ASSERT_TRUE(converter.SetUp(projections, "projection 1"));
    EXPECT_EQ(converter.DatumName, "OSGB 1936");
    EXPECT_EQ(converter.ProjectionText, "British transverse Mercator");
    // The scale factor is worked into the semi-major axis once, giving about 6375020.48 m, for the
    // projection formulas. The datum shift needs the true ellipsoid of 6377563.396 m; a scaled one
    // there would displace latitude and height.
    EXPECT_DOUBLE_EQ(converter.ForwardRecord.a, 6377563.396 * 0.9996012717);
    EXPECT_DOUBLE_EQ(converter.ReverseRecord.a, 6377563.396 * 0.9996012717);
    EXPECT_DOUBLE_EQ(converter.ToWgs84.Source.a, 6377563.396);
    EXPECT_DOUBLE_EQ(converter.FromWgs84.Target.a, 6377563.396);

    // WGS84 to OSGB 1936 by Molodensky, then the transverse Mercator:
    // cct -d 4 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad
    //   +step +proj=molodensky +a=6378137 +b=6356752.3141 +dx=-375 +dy=111 +dz=-431 +da=-573.604
    //   +df=-0.119600236e-4 +step +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000
    //   +y_0=-100000 +a=6377563.396 +rf=299.3249646
    struct Row {
        double longitude, latitude, height, easting, northing, heightOut;
    };
    // The central meridian is 2° W with a false easting of 400000, so the point at 3° W falls
    // below that easting and the one at 1.5° W above it.
    const Row rows[] = {{-3, 52, 0, 331447.4938, 233982.9417, -48.6635},
                        {-1.5, 54.5, 100, 432478.7159, 511744.3386, 51.5684}};
    for (const Row& row : rows) {
        long double easting = 0, northing = 0, heightOut = 0;
        ASSERT_TRUE(
            converter.LatLongToGridH(easting, northing, row.longitude, row.latitude, row.height, heightOut));
        EXPECT_NEAR(static_cast<double>(easting), row.easting, 2 * kMm);
        EXPECT_NEAR(static_cast<double>(northing), row.northing, 2 * kMm);
        EXPECT_NEAR(static_cast<double>(heightOut), row.heightOut, 2 * kMm);

        // Back with the shift to WGS84 (negated Molodensky: good to a few centimetres).
        long double longitude = 0, latitude = 0, height = 0;
        // The way back starts from the reference figures and not from the forward results, so
        // errors of the two directions cannot cancel out. A tolerance of 1e-6 degrees is about 0.1
        // m on the ground.
        ASSERT_TRUE(
            converter.GridToLatLong(longitude, latitude, height, row.easting, row.northing, row.heightOut));
        EXPECT_NEAR(static_cast<double>(longitude), row.longitude, 1e-6);
        EXPECT_NEAR(static_cast<double>(latitude), row.latitude, 1e-6);
        EXPECT_NEAR(static_cast<double>(height), row.height, 0.05);
        // Without the shift the height is the one given.
        ASSERT_TRUE(
            converter.GridToLatLongH(longitude, latitude, height, row.easting, row.northing, 7, false));
        EXPECT_EQ(height, 7);
    }
}

TEST_F(ConverterTest, ProjectWithoutDatumListTakesItsOwnDatumSection) {
    // There is no [datums] section here, so the name after "datum=" is not looked up and the
    // [datum] section is used, whatever it is called.
    const std::string project = Project(R"([projection]
projection code=61
datum=OSGB 1936: Great Britain
[datum]
name=Own datum
transform=Molodenski
dx=100
ellipsoid=Own,6377000,299
)");
    ASSERT_TRUE(converter.SetUp(project, "projection"));
    EXPECT_EQ(converter.DatumName, "Own datum");
    EXPECT_EQ(converter.ToWgs84.Source.p[kDx], 100);
    // The shift from WGS84 is the shift to WGS84 with its sign turned, so the same dx of 100 is
    // stored as -100 on this side.
    EXPECT_EQ(converter.FromWgs84.Target.p[kDx], -100);
    EXPECT_EQ(converter.ToWgs84.Source.a, 6377000);

    // The numbered section of "projections.ini" names its datum from the list there.
    ASSERT_TRUE(converter.SetUp(projections, "projection 1"));
    EXPECT_EQ(converter.ToWgs84.Source.p[kDx], 375);
}

TEST_F(ConverterTest, UnknownDatumOfTheListIsWgs84) {
    // The list claims a huge number of datums but no numbered section follows. The look-up has to
    // end without a match and fall back to WGS84 with a zero shift.
    const std::string project = Project("[datums]\ndatums=999999999\n[projection]\nprojection code=30\n"
                                        "datum=Atlantis: Sea\n");
    ASSERT_TRUE(converter.SetUp(project, "projection"));
    EXPECT_EQ(converter.DatumName, "WGS84");
    EXPECT_EQ(converter.ToWgs84.Source.p[kDx], 0);
}

TEST_F(ConverterTest, DatumWithoutTransformAfterHelmertShiftsNothing) {
    TgLL plain;
    // The yardstick: zone 30 set up through the section name, hence on WGS84 with no shift. 3° W
    // is that zone's central meridian.
    ASSERT_TRUE(plain.SetUp(Project("[utm,30]\nprojection code=1\n"), "utm,30"));
    long double plainEasting = 0, plainNorthing = 0;
    ASSERT_TRUE(plain.LatLongToGrid(plainEasting, plainNorthing, -3, 52));

    ASSERT_TRUE(converter.SetUp(projections, "projection 2"));
    long double easting = 0, northing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 52));
    // First proves that the seven-parameter shift does something; otherwise the check after the
    // next set-up could pass without testing anything.
    EXPECT_GT(std::hypot(easting - plainEasting, northing - plainNorthing), 50);

    // The same converter goes straight from the seven-parameter datum to one with Transform=none.
    // Any parameter kept from before would move the point away from the plain zone 30 result.
    ASSERT_TRUE(converter.SetUp(projections, "projection 3"));
    EXPECT_EQ(converter.DatumName, "Plain");
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 52));
    EXPECT_NEAR(static_cast<double>(easting), static_cast<double>(plainEasting), 1e-6);
    EXPECT_NEAR(static_cast<double>(northing), static_cast<double>(plainNorthing), 1e-6);
}

TEST_F(ConverterTest, RawLatitudeAndLongitudeIsCopiedBothWays) {
    ASSERT_TRUE(converter.SetUp(Project("[projection]\nprojection code=100\n"), "projection"));
    long double easting = 0, northing = 0, heightOut = 0;
    // Numbers such as -3.25 and 52.5 are exact in binary, so plain equality is enough to show that
    // nothing was calculated.
    ASSERT_TRUE(converter.LatLongToGridH(easting, northing, -3.25, 52.5, 12.5, heightOut));
    EXPECT_EQ(easting, -3.25L);
    EXPECT_EQ(northing, 52.5L);
    EXPECT_EQ(heightOut, 12.5L);
    long double longitude = 0, latitude = 0;
    // Even with the shift asked for, longitude, latitude and height pass through untouched.
    ASSERT_TRUE(converter.GridToLatLongH(longitude, latitude, heightOut, 1.5, 2.5, -4, true));
    EXPECT_EQ(longitude, 1.5L);
    EXPECT_EQ(latitude, 2.5L);
    EXPECT_EQ(heightOut, -4);
}

TEST_F(ConverterTest, GridsWithoutFormulaAndFailingFormulasLeaveOutputs) {
    struct Row {
        const char* label;
        const char* section;
    };
    // SetUp accepts all four sections and only the conversions fail, so a successful set-up does
    // not promise that points can be converted. With both parallels at 30° the cone constant of
    // the two-parallel Lambert formula is a quotient of two zero logarithms.
    const Row rows[] = {
        {"undefined XY grid", "[projection]\nprojection code=101\n"},
        {"undefined grid", "[projection]\nprojection code=1000\n"},
        {"code without formula", "[projection]\nprojection code=67\n"},
        {"Lambert with equal parallels",
         "[projection]\nprojection code=62\nnorth parallel=30\nsouth parallel=30\n"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(converter.SetUp(Project(row.section), "projection")) << row.label;
        // Odd starting values make a stray write visible: a failed conversion must leave what the
        // caller had in the variables.
        long double easting = 11, northing = 22, heightOut = 33;
        EXPECT_FALSE(converter.LatLongToGridH(easting, northing, 10, 40, 0, heightOut)) << row.label;
        EXPECT_EQ(easting, 11) << row.label;
        EXPECT_EQ(northing, 22) << row.label;
        EXPECT_EQ(heightOut, 33) << row.label;
        long double longitude = 44, latitude = 55;
        EXPECT_FALSE(converter.GridToLatLongH(longitude, latitude, heightOut, 1000, 2000, 0, true))
            << row.label;
        EXPECT_EQ(longitude, 44) << row.label;
        EXPECT_EQ(latitude, 55) << row.label;
    }
    // Mercator at the pole has no finite northing.
    ASSERT_TRUE(converter.SetUp(Project("[projection]\nprojection code=64\n"), "projection"));
    double easting = 1, northing = 2;
    // The double variant keeps the same rule: the result is false and the 2 stays in northing.
    EXPECT_FALSE(converter.LatLongToGridD(easting, northing, 0, 90));
    EXPECT_EQ(northing, 2);
}

TEST_F(ConverterTest, UtmByZoneKeyAndDescriptions) {
    ASSERT_TRUE(converter.SetUp(Project("[projection]\nprojection=Zoned\nprojection code=63\nzone=31.5\n"),
                                "projection"));
    // 31.5 lies halfway between two zones and goes to the even one, 32; by the same rule 30.5
    // would go to 30.
    EXPECT_EQ(converter.UtmZone, 32); // halves to even
    std::string text;
    converter.Description(text);
    // A project without a datum list or a datum section has the datum name "none".
    EXPECT_EQ(text, "Zoned  (zone 32)  datum:none");

    // cs2cs -f %.4f EPSG:4326 EPSG:32630 (3° W, 52° N: 500000.0000 5761038.2126)
    ASSERT_TRUE(converter.SetUp(
        Project("[projection]\nprojection=Thirty\nprojection code=30\nsouthern utm=no\n"), "projection"));
    long double easting = 0, northing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 52));
    EXPECT_NEAR(static_cast<double>(easting), 500000, 0.03); // the rounded zone constants
    EXPECT_NEAR(static_cast<double>(northing), 5761038.2126, kMm);
    converter.Description(text);
    // A zone given by the projection code itself is described in the same way as one read from the
    // zone key.
    EXPECT_EQ(text, "Thirty  (zone 30)  datum:none");

    ASSERT_TRUE(
        converter.SetUp(Project("[projection]\nprojection=Sheet\nprojection code=101\n"), "projection"));
    converter.Description(text);
    // A grid without a formula is described by its name alone, with neither zone nor datum.
    EXPECT_EQ(text, "Sheet");
}

TEST_F(ConverterTest, NewConverterIsTheNationalGridWithTheBuiltInShift) {
    // cs2cs -f %.3f EPSG:4326 EPSG:27700 (3° W, 52° N: 331445.105 233978.838); the built-in
    // shift table is good to a few metres.
    long double easting = 0, northing = 0;
    // No SetUp has been called, so this relies on what the constructor leaves behind.
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 52));
    EXPECT_LT(std::hypot(easting - 331445.105L, northing - 233978.838L), 5);
}

// Adds a matrix of a single cell to the converter tests. A matrix holds final offsets per node,
// and the projection beneath it is calculated without a false origin, as Expected repeats by hand.
class NationalGridMatrixTest : public ConverterTest {
protected:
    void WriteMatrix(const std::string& name, const std::string& bytes) { folder.write(name, bytes); }
    static std::string GoodMatrix() {
        // The cell starts at 4° W, 50° N with steps of 0.1 degrees, 20 by 10, so the test point at
        // 3° W, 50.5° N lies well inside. The last triple is what is added there to easting,
        // northing and height.
        matrixtest::Cell cell{-4 * kDegree, 50 * kDegree, 0.1 * kDegree, 20, 10, {}, {400096, -100080, 50}};
        return matrixtest::MatrixBytes(matrixtest::NationalGridHeader(), {cell});
    }
    // The matrix's answer: the projection on Airy times k0 plus the node values.
    static void Expected(long double longitude, long double latitude, long double& easting,
                         long double& northing) {
        TDatumRec airy = matrixtest::NationalGridHeader().ellipsoid;
        // The scale factor goes into the ellipsoid before the projection, as it does in the
        // converter's own records.
        ScaleEllipsoid(airy, 0.9996012717);
        // False easting and northing are zero because the node values already contain them: 400096
        // is 400000 plus 96 m, and -100080 is -100000 less 80 m.
        TransverseMercatorForward(airy, longitude * kDegree, latitude * kDegree, 49 * kDegree, -2 * kDegree,
                                  0, 0, easting, northing);
        easting += 400096;
        northing -= 100080;
    }
};

TEST_F(NationalGridMatrixTest, MatrixReplacesTheBuiltInShiftUnlessSwitchedOff) {
    // The file must be in place first, because UseNationalGrid loads it at that moment.
    WriteMatrix("osmatrix.mtx", GoodMatrix());
    converter.UseNationalGrid();
    ASSERT_TRUE(converter.Matrix && converter.Matrix->IsLoaded());
    long double easting = 0, northing = 0, heightOut = 0;
    ASSERT_TRUE(converter.LatLongToGridH(easting, northing, -3, 50.5, 10, heightOut));
    long double expectedEasting = 0, expectedNorthing = 0;
    Expected(-3, 50.5, expectedEasting, expectedNorthing);
    EXPECT_NEAR(static_cast<double>(easting), static_cast<double>(expectedEasting), 1e-6);
    EXPECT_NEAR(static_cast<double>(northing), static_cast<double>(expectedNorthing), 1e-6);
    // The height of 10 plus the node value of 50.
    EXPECT_NEAR(static_cast<double>(heightOut), 60, 1e-9);
    long double longitude = 0, latitude = 0;
    // The reverse gets the forward result and the height of 60, and has to take the node values
    // off again to reach the starting point.
    ASSERT_TRUE(converter.GridToLatLongH(longitude, latitude, heightOut, easting, northing, 60, true));
    EXPECT_NEAR(static_cast<double>(longitude), -3, 1e-8);
    EXPECT_NEAR(static_cast<double>(latitude), 50.5, 1e-8);
    EXPECT_NEAR(static_cast<double>(heightOut), 10, 1e-9);

    // The switch acts on the next conversion without a new set-up, although the matrix stays
    // loaded.
    converter.MatrixOff = true;
    long double builtInEasting = 0, builtInNorthing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 50.5));
    // The direct formula takes radians. It is the one the converter uses, so the results are
    // compared for equality and not within a tolerance.
    NationalGridForward(-3 * kDegree, 50.5 * kDegree, builtInEasting, builtInNorthing);
    EXPECT_EQ(easting, builtInEasting);
    EXPECT_EQ(northing, builtInNorthing);
}

TEST_F(NationalGridMatrixTest, DamagedOrMissingMatrixLeavesTheBuiltInShift) {
    // The first 300 bytes alone make an incomplete matrix, which must be refused as a whole and
    // not used in part.
    WriteMatrix("osmatrix.mtx", GoodMatrix().substr(0, 300));
    converter.UseNationalGrid();
    // Accepts either no matrix object or one that did not load; conversions treat both alike.
    EXPECT_FALSE(converter.Matrix && converter.Matrix->IsLoaded());
    long double easting = 0, northing = 0, builtInEasting = 0, builtInNorthing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 50.5));
    NationalGridForward(-3 * kDegree, 50.5 * kDegree, builtInEasting, builtInNorthing);
    EXPECT_EQ(easting, builtInEasting);

    // A matrix a transverse Mercator section loaded is dropped when the National Grid is set up
    // without "osmatrix.mtx", so it cannot stand in for the National Grid's.
    WriteMatrix("custom.mtx", GoodMatrix());
    ASSERT_TRUE(
        converter.SetUp(Project("[projection]\nprojection code=61\nmatrix=custom.mtx\n"), "projection"));
    ASSERT_TRUE(converter.Matrix && converter.Matrix->IsLoaded());
    platform::RemoveFile(folder.file("osmatrix.mtx"));
    // The result is ignored on purpose: what matters here is the matrix left in the converter, not
    // the answer.
    converter.SetUp(Project("[projection]\nprojection code=0\n"), "projection");
    EXPECT_FALSE(converter.Matrix);
}

TEST_F(NationalGridMatrixTest, TransverseMercatorLoadsItsMatrixButDoesNotConsultIt) {
    WriteMatrix("custom.mtx", GoodMatrix());
    const std::string section = "[projection]\nprojection code=61\nscale factor=0.9996\nlongitude=-3\n";
    // A second converter with the same section but no matrix key gives the values to compare with.
    TgLL plain;
    ASSERT_TRUE(plain.SetUp(Project(section), "projection"));
    ASSERT_TRUE(converter.SetUp(Project(section + "matrix=custom.mtx\n"), "projection"));
    ASSERT_TRUE(converter.Matrix && converter.Matrix->IsLoaded());
    long double easting = 0, northing = 0, plainEasting = 0, plainNorthing = 0;
    ASSERT_TRUE(converter.LatLongToGrid(easting, northing, -3, 50.5));
    ASSERT_TRUE(plain.LatLongToGrid(plainEasting, plainNorthing, -3, 50.5));
    // Exact equality is meant. Had the matrix been consulted, its easting of about 400096 would
    // show at once, since this section has no false easting.
    EXPECT_EQ(easting, plainEasting);
    EXPECT_EQ(northing, plainNorthing);
}

} // namespace
