// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_Datum.h"

#include "base/NumberFormat.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using testsupport::TempFolder;

namespace {

using ac_Datum::TdatumMan;
using ac_Datum::TDatumRec;

// Checks the built-in lists of datums and ellipsoids, the records filled from them, and the user
// projections read from a settings file. A datum row is text of the form "name=ellipsoid,numbers",
// so the helpers cut it at the equals sign and the tests compare whole rows or split them at the
// commas. TdatumMan reads its files from the program folder, which the fixture points at a
// temporary folder; files a test needs there are written before the manager is made.
// ReadUserProjections takes a path and is tested without the fixture.
std::string RowName(const std::string& row) {
    return row.substr(0, row.find('='));
}

// Keeps the order of the list, and returns a vector because a name may occur more than once.
std::vector<std::string> RowsNamed(const TdatumMan& manager, const std::string& name) {
    std::vector<std::string> rows;
    for (const std::string& row : manager.Datums) {
        if (RowName(row) == name)
            rows.push_back(row);
    }
    return rows;
}

// Gives each test an empty program folder, so that no projections or zone table from the machine
// get into the lists.
class DatumManager : public ::testing::Test {
protected:
    DatumManager() : folders(folder.path()) {}
    // Must be declared before folders: members are built in this order, and folders takes its path
    // from this one. Destruction runs the other way, so the globals are restored before the folder
    // goes.
    TempFolder folder;
    ScopedProgramFolders folders;
};

TEST_F(DatumManager, DatumListHasWgs84FirstThenTheRowsInCaseBlindOrder) {
    const TdatumMan manager;
    ASSERT_EQ(manager.Datums.size(), 225u);
    // The count is held apart from the list and has to agree with it.
    EXPECT_EQ(manager.DatumCount, 225);
    EXPECT_EQ(manager.Datums.front(), "WGS84: Global=WGS 1984,0,0,0,0,0");
    const auto lower = [](const std::string& text) { return platform::LowerAscii(text); };
    // Sorting starts at the second row, because WGS84 is pinned to the top and would otherwise
    // belong near the end.
    EXPECT_TRUE(
        std::is_sorted(manager.Datums.begin() + 1, manager.Datums.end(),
                       [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); }));
    EXPECT_EQ(RowName(manager.Datums[1]), "ADINDAN: Burkina Faso");
    EXPECT_EQ(RowName(manager.Datums.back()), "ZANDERIJ: Suriname");
    // "ADINDAN: Mali" comes before "ADINDAN: MEAN FOR ...": case is not looked at.
    EXPECT_EQ(RowName(manager.Datums[4]), "ADINDAN: Mali");
    // By byte value the "E" of "MEAN" (0x45) comes before the "a" of "Mali" (0x61), and the two
    // rows would change places.
    EXPECT_EQ(RowName(manager.Datums[5]), "ADINDAN: MEAN FOR Ethiopia, Sudan");
}

// The rows' shifts are those of EPSG's copy of the Molodensky table in PROJ's database, as
// scripts/make-datum-list wrote them; da and df from the ellipsoid of the EPSG datum.
TEST_F(DatumManager, TellingRowsAndTheDoubledOnes) {
    const TdatumMan manager;
    // Compares the whole row, so the number of decimals counts as well as the values.
    const auto has = [&](const std::string& row) {
        return std::find(manager.Datums.begin(), manager.Datums.end(), row) != manager.Datums.end();
    };
    // After the ellipsoid come df, dx, dy, dz and da, where df is the difference in flattening
    // times 10000. For Clarke 1880, da is 6378137 - 6378249.145 = -112.145 and df is
    // (1/298.257223563 - 1/293.465) * 10000 = -0.547507.
    EXPECT_TRUE(
        has("ADINDAN: MEAN FOR Ethiopia, Sudan=Clarke 1880,-0.547507,-166.000000,-15.000000,204.000000,"
            "-112.145000"));
    EXPECT_TRUE(has("GEODETIC DATUM 1949: New Zealand=International 1924,-0.141927,84.000000,-22.000000,"
                    "209.000000,-251.000000"));
    EXPECT_TRUE(
        has("IRELAND 1965: Ireland=Modified Airy,0.119600,506.000000,-122.000000,611.000000,796.811000"));
    EXPECT_TRUE(
        has("ORD SURV OF GREAT BRITAIN 36: MEAN FOR England, Isle of Man, Scotland, Shetland Islands, "
            "Wales=Airy 1830,0.119600,375.000000,-111.000000,431.000000,573.604000"));
    // The one seven-parameter row: df, dx, dy, dz, da, the scale in ppm and the rotations.
    EXPECT_TRUE(has("AUSTRALIAN GEODETIC DATUM: Australia=GRS 80,0.000,-117.763,-51.510,139.061,0.000,-0.191,"
                    "0.292,0.443,0.277"));

    // Two areas of Thailand share one name but have different shifts, so a search by name alone
    // cannot tell them apart.
    const auto thailand = RowsNamed(manager, "INDIAN 1975: Thailand");
    ASSERT_EQ(thailand.size(), 2u);
    EXPECT_NE(thailand[0], thailand[1]);
    const auto korea = RowsNamed(manager, "TOKYO: South Korea");
    ASSERT_EQ(korea.size(), 2u);
    EXPECT_NE(korea[0], korea[1]);
    // These two rows are equal in every character and both stay, so removing duplicates would
    // change the list and its count of 225.
    const auto indonesia = RowsNamed(manager, "INDONESIAN 1974: Indonesia");
    ASSERT_EQ(indonesia.size(), 2u);
    EXPECT_EQ(indonesia[0], indonesia[1]);
    // The degree sign is stored as UTF-8, in the two bytes C2 B0.
    EXPECT_EQ(RowsNamed(manager, "INDIAN 1960: Vietnam (near 16\xC2\xB0N)").size(), 1u);
}

TEST_F(DatumManager, EveryRowIsANamedAreaWithItsEllipsoidAndNumbers) {
    const TdatumMan manager;
    for (const std::string& row : manager.Datums) {
        const size_t equals = row.find('=');
        ASSERT_NE(equals, std::string::npos) << row;
        EXPECT_NE(row.find(": "), std::string::npos) << row;
        std::vector<std::string> fields;
        std::string rest = row.substr(equals + 1);
        // Each pass takes the text before the first comma and cuts it off with the comma. What is
        // left after the last comma is added below the loop, so five commas give six fields.
        for (size_t comma = rest.find(','); comma != std::string::npos; comma = rest.find(',')) {
            fields.push_back(rest.substr(0, comma));
            rest.erase(0, comma + 1);
        }
        fields.push_back(rest);
        // Six fields are the ellipsoid, df, dx, dy, dz and da; ten add the scale and three
        // rotations.
        ASSERT_TRUE(fields.size() == 6 || fields.size() == 10) << row;
        EXPECT_FALSE(fields[0].empty()) << row;
        // Field 0 is the ellipsoid's name, so the numbers start at 1.
        for (size_t field = 1; field < fields.size(); ++field) {
            double value = 0;
            EXPECT_TRUE(ParseReal(fields[field], value)) << row;
        }
        // A shift of a datum to WGS84 stays within a couple of kilometres.
        double dx = 0, da = 0;
        // Both lengths of row have dx at index 2 and da at index 5, so one check serves both.
        ParseReal(fields[2], dx);
        ParseReal(fields[5], da);
        EXPECT_LT(std::fabs(dx), 2000) << row;
        EXPECT_LT(std::fabs(da), 1000) << row;
    }
}

TEST_F(DatumManager, EllipsoidListAndSetEllipsoid) {
    const TdatumMan manager;
    ASSERT_EQ(manager.Ellipsoids.size(), 24u);
    EXPECT_EQ(manager.EllipsoidCount, 24);
    // An ellipsoid row holds the semi-major axis in metres and the inverse flattening.
    EXPECT_EQ(manager.Ellipsoids.front(), "Airy 1830=6377563.396,299.3249646");
    EXPECT_EQ(manager.Ellipsoids.back(), "WGS 1984=6378137,298.257223563");

    TDatumRec record;
    record.dx = 375;
    // The name is matched without regard to case. The scale factor is multiplied into the axes
    // stored in the record, so code that uses the record afterwards works with a scaled ellipsoid.
    manager.SetEllipsoid(record, "airy 1830", 0.9996);
    const double a = 6377563.396 * 0.9996;
    const double b = a * (1 - 1 / 299.3249646);
    EXPECT_DOUBLE_EQ(record.a, a);
    EXPECT_DOUBLE_EQ(record.b, b);
    EXPECT_NEAR(record.b, 6356256.909 * 0.9996, 0.001); // Airy's b, scaled as well
    // A common scale cancels out of e2 and n, which therefore stay those of the unscaled
    // ellipsoid.
    EXPECT_DOUBLE_EQ(record.e2, (a * a - b * b) / (a * a));
    EXPECT_DOUBLE_EQ(record.n, (a - b) / (a + b));
    EXPECT_EQ(record.dx, 375); // the shift stays

    manager.SetEllipsoid(record, "WGS 1984", 1);
    EXPECT_EQ(record.a, 6378137);
    EXPECT_NEAR(record.b, 6356752.314245, 1e-6);

    const TDatumRec before = record;
    manager.SetEllipsoid(record, "Airy", 1); // a row's free text, not a listed name
    // An unknown name leaves the record as it was, here still WGS 1984, and the call gives no sign
    // of it; a caller has to check the name itself.
    EXPECT_EQ(record.a, before.a);
    EXPECT_EQ(record.b, before.b);
}

TEST_F(DatumManager, DefaultRecordAndHolder) {
    TDatumRec record;
    // The fields are spoiled first, so that the checks show a real reset and not the values of a
    // new record.
    record.a = 1;
    record.ppm = 3;
    record.transform = 1;
    TdatumMan::DefaultRecord(record);
    EXPECT_EQ(record.a, 6378137.0);
    // The defaults are rounded constants and not derived ones. This b is about 0.15 mm shorter
    // than the 6356752.314245 that SetEllipsoid works out for WGS 1984.
    EXPECT_EQ(record.b, 6356752.3141);
    EXPECT_EQ(record.e2, 0.00669438);
    EXPECT_EQ(record.n, 0.0016792204);
    EXPECT_EQ(record.ppm, 0);
    EXPECT_EQ(record.transform, 0);

    const ac_Datum::Tdatum holder = ac_Datum::Tdatum::CreateDefault();
    EXPECT_EQ(holder.Record.a, 6378137.0);
    EXPECT_EQ(holder.SecondRecord.n, 0.0016792204);
    // The argument is one arc second in radians, pi / 648000.
    EXPECT_DOUBLE_EQ(holder.SecondsFactor, std::sin(4.84813681109536e-06));
    EXPECT_DOUBLE_EQ(holder.DegreeFactor, std::numbers::pi / 180);
}

TEST_F(DatumManager, UserProjectionsAndZoneNamesFromTheProgramFolder) {
    // Both files must be in place before the manager is made, since its constructor reads them.
    // The comma in "299,1528128" is a decimal mark, not a separator.
    folder.write("projections.txt",
                 "[Dutch grid]\nprojection=Lamberts Conformal Conic\nsemi-axis=6377397.155\n"
                 "flattening=299,1528128\nscale factor=0.9999079\nnorth parallel=52.5\n"
                 "[Other]\ndx=-87\n");
    ASSERT_TRUE(platform::CopyFileReplacing(US_STATE_TABLE, folder.file("usState.dbf")));
    const TdatumMan manager;
    ASSERT_EQ(manager.ProjectionCount, 2);
    EXPECT_EQ(manager.Projections[0].projectionName, "Dutch grid");
    // 62 is the code for the Lambert conic; 61 is transverse Mercator and also the default.
    EXPECT_EQ(manager.Projections[0].projectionCode, 62);
    EXPECT_EQ(manager.Projections[0].inverseFlattening, 299.1528128);
    EXPECT_EQ(manager.Projections[1].dx, -87);
    EXPECT_GT(manager.ZoneNames.ZoneCount(), 100);
    EXPECT_TRUE(manager.XyValues.empty());
}

TEST(UserProjections, KeysDefaultsAndTheUnusableEllipsoid) {
    TempFolder folder;
    const std::string path = folder.write("projections.txt", R"([Full]
projection=lamberts conformal conic
semi-axis=6378388
flattening=297
dx=-87
dy=-98.5
dz=-121
da=-251
df=-0.14192702
rx=0.1
ry=0.2
rz=0.3
ppm=1.5
transform=HELMERT
scale factor=0.9996
latitude=52
longitude=5,5
easting=155000
northing=463000
north parallel=60
south parallel=40

[Defaults]

[Flat]
projection=transverse mercator
flattening=0

[Odd]
semi-axis=big
transform=molodensky
flattening=0.5
)");
    const auto projections = ac_Datum::ReadUserProjections(path);
    // Records come in the order of the sections, and the empty [Defaults] section still gives one.
    ASSERT_EQ(projections.size(), 4u);

    const TprojectionRec& full = projections[0];
    EXPECT_EQ(full.projectionName, "Full");
    // The projection's name and, further down, HELMERT are recognised in either case.
    EXPECT_EQ(full.projectionCode, 62);
    EXPECT_EQ(full.semiMajorAxis, 6378388);
    EXPECT_EQ(full.inverseFlattening, 297);
    const double b = 6378388 * (1 - 1.0 / 297);
    // The reader derives b, e2 and n from the two numbers in the section, and the file never
    // states them itself.
    EXPECT_DOUBLE_EQ(full.semiMinorAxis, b);
    EXPECT_DOUBLE_EQ(full.eccentricitySquared, (6378388.0 * 6378388 - b * b) / (6378388.0 * 6378388));
    EXPECT_DOUBLE_EQ(full.n, (6378388 - b) / (6378388 + b));
    EXPECT_EQ(full.dx, -87);
    EXPECT_EQ(full.dy, -98.5);
    EXPECT_EQ(full.df, -0.14192702);
    EXPECT_EQ(full.rz, 0.3); // as written: no conversion of units
    EXPECT_EQ(full.ppm, 1.5);
    EXPECT_EQ(full.transform, 1);
    EXPECT_EQ(full.scaleFactor, 0.9996);
    EXPECT_EQ(full.originLatitude, 52);
    EXPECT_EQ(full.originLongitude, 5.5); // a comma reads as the decimal mark
    EXPECT_EQ(full.falseEasting, 155000);
    EXPECT_EQ(full.falseNorthing, 463000);
    EXPECT_EQ(full.firstParallel, 60);
    EXPECT_EQ(full.secondParallel, 40);

    const TprojectionRec& defaults = projections[1];
    const TprojectionRec fresh;
    EXPECT_EQ(defaults.projectionCode, 61);
    EXPECT_EQ(defaults.semiMajorAxis, 6378137);
    EXPECT_EQ(defaults.inverseFlattening, 298.257223563);
    EXPECT_NEAR(defaults.semiMinorAxis, 6356752.314245, 1e-6);
    EXPECT_EQ(defaults.transform, 0);
    EXPECT_EQ(defaults.scaleFactor, 1);
    EXPECT_EQ(defaults.dx, 0);
    // Compared with a new record and not with fixed numbers: without the keys, the reader must
    // leave the parallels untouched.
    EXPECT_EQ(defaults.firstParallel, fresh.firstParallel);
    EXPECT_EQ(defaults.secondParallel, fresh.secondParallel);

    // 1/f = 0 has no semi-minor axis: the record keeps a but has no usable ellipsoid.
    const TprojectionRec& flat = projections[2];
    EXPECT_EQ(flat.projectionCode, 61);
    EXPECT_EQ(flat.semiMajorAxis, 6378137);
    EXPECT_EQ(flat.semiMinorAxis, 0);
    EXPECT_EQ(flat.eccentricitySquared, 0);
    EXPECT_EQ(flat.n, 0);

    const TprojectionRec& odd = projections[3];
    EXPECT_EQ(odd.semiMajorAxis, 6378137); // no number: the default
    EXPECT_EQ(odd.semiMinorAxis, 0);       // 1/f = 0.5 would make b negative
    // "molodensky" gives the same 0 as a section without the key, while Helmert gives 1.
    EXPECT_EQ(odd.transform, 0);

    // A missing file gives an empty list and not a failure, so having no user projections is a
    // normal state.
    EXPECT_TRUE(ac_Datum::ReadUserProjections(folder.file("missing.txt")).empty());
}

} // namespace
