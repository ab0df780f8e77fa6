// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/nDatum.h"

#include "gps/nGPS.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

using testsupport::TempFolder;

namespace {

// Checks how datum settings are read, how positions are shifted with them and how a record is
// stored, against figures from PROJ and exact values. The fixture writes a settings text to a
// temporary file, and ReadDatumRec turns one of its sections into a TDatumRec with the signs of
// the file or with reversed ones. Such records become the Source or Target of a Tdatum, whose
// ConvertDegrees changes a position in place, and the result is judged by its distance on the
// ground. The later tests need no file: they cover a new shifter, shifts that do nothing, the byte
// layout and the scaled ellipsoids.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;
// Limit for the shift tables, in metres. The tables are much finer than this: 1e-12 of a degree is
// about 0.0001 mm on the ground.
constexpr double kMm = 0.001;

// GoogleTest builds a new fixture object for every test, so the folder and the file counter start
// afresh each time.
class DatumFile : public ::testing::Test {
protected:
    // Each content gets a file of its own, so no read can meet an earlier content of the same name.
    std::string Write(const std::string& content) {
        // The counter is raised before it is used, so the names run projections1.ini,
        // projections2.ini and so on.
        return m_folder.write("projections" + std::to_string(++m_files) + ".ini", content);
    }
    // A datum read from the shared settings file above.
    TDatumRec Read(const std::string& section, bool keepDirection) {
        // The record starts at zero because ReadDatumRec leaves the parameters of the other
        // transform as it finds them; without this they would hold garbage.
        TDatumRec record{};
        // This is EXPECT and not ASSERT because a fatal assertion cannot stand in a function that
        // returns a value. After a failed read the test therefore goes on with the record as it
        // is, and the section name in the message tells which read failed.
        EXPECT_TRUE(ReadDatumRec(Write(kDatumSettings), section, record, keepDirection)) << section;
        return record;
    }
    TempFolder m_folder;
    int m_files = 0;
};

// A position before and after a shift: longitude and latitude in degrees, height in metres.
struct ShiftRow {
    double longitude, latitude, height;
    double shiftedLongitude, shiftedLatitude, shiftedHeight;
};

// Distance in metres between two positions given in degrees and metres.
double GroundDistance(long double longitude1, long double latitude1, long double height1,
                      long double longitude2, long double latitude2, long double height2) {
    // A sphere is accurate enough here because the distances compared are tiny. One
    // hundred-millionth of a degree of latitude comes to about 1.1 mm, so the limit kMm catches
    // errors from roughly the eighth decimal on.
    const long double radius = 6378137.0L;
    // Meridians draw together towards the poles, hence the cosine: at 60° a degree of longitude
    // counts half as much as at the equator. The difference is not wrapped at 180°, so both
    // positions must lie on the same side of that meridian.
    const long double east = (longitude1 - longitude2) * kDegree * radius * std::cos(latitude1 * kDegree);
    const long double north = (latitude1 - latitude2) * kDegree * radius;
    // Height counts like the two horizontal distances, so one limit covers an error in any of the
    // three coordinates.
    return static_cast<double>(
        std::sqrt(east * east + north * north + (height1 - height2) * (height1 - height2)));
}

// Shifts the start of each row and expects to land within kMm of the tabled result. A miss does
// not end the loop, so one run reports all the rows that fail.
void ExpectShifts(const Tdatum& shifter, const ShiftRow* rows, size_t count, const char* label) {
    for (size_t i = 0; i < count; ++i) {
        const ShiftRow& row = rows[i];
        // ConvertDegrees overwrites its arguments, so it gets long double copies and the row keeps
        // the start position for the message.
        long double longitude = row.longitude, latitude = row.latitude, height = row.height;
        shifter.ConvertDegrees(longitude, latitude, height);
        EXPECT_LT(GroundDistance(longitude, latitude, height, row.shiftedLongitude, row.shiftedLatitude,
                                 row.shiftedHeight),
                  kMm)
            << label << " at " << row.longitude << ", " << row.latitude;
    }
}

// cct -d 12 +proj=molodensky +a=6377563.396 +rf=299.3249646 +dx=375 +dy=-111 +dz=431 +da=573.604
// +df=0.119600236e-4
const ShiftRow kOsgbMolodensky[] = {
    {-8, -60, 0, -8.001034687315, -59.995667497097, -694.866040255652},
    {-8, -10, 0, -8.000526590575, -9.995796046810, -265.173732238839},
    {-8, 0, 0, -8.000518642644, 0.003898089464, -186.805260015344},
    {-8, 10, 0, -8.000526590575, 10.003471467913, -115.489003089945},
    {-8, 52, 0, -8.000840668783, 52.000327874269, 52.659059270761},
    {-8, 58, 0, -8.000976369660, 57.999737371027, 53.059189740177},
    {0, -60, 500, -0.001989288476, -59.995759551272, -200.765410247980},
    {0, -10, 500, -0.001012422160, -9.995814901647, 223.206777148496},
    {0, 0, 500, -0.000997141472, 0.003897781826, 301.396000000000},
    {0, 10, 500, -0.001012422160, 10.003489717187, 372.891506297390},
    {0, 52, 500, -0.001616268646, 52.000411409678, 545.395029604824},
    {0, 58, 500, -0.001877167014, 57.999827230396, 546.806810128629},
    {2, -60, 0, 1.997777205046, -59.995791109764, -702.816552248888},
    {2, -10, 0, 1.998868737582, -9.995821012226, -280.833183941551},
    {2, 0, 0, 1.998885811940, 0.003898089464, -202.706284001817},
    {2, 10, 0, 1.998868737582, 10.003496433329, -131.148454792657},
    {2, 52, 0, 1.998194010595, 52.000440497452, 42.869411384061},
    {2, 58, 0, 1.997902487523, 57.999858455203, 44.632930808711},
};
// cct -d 12 +proj=molodensky +a=6378137 +b=6356752.3141 +dx=-375 +dy=111 +dz=-431 +da=-573.604
// +df=-0.119600236e-4
const ShiftRow kOsgbMolodenskyReversed[] = {
    {-8, -60, 0, -7.998965415033, -60.004331990077, 694.855930763512},
    {-8, -10, 0, -7.999473456972, -10.004203631831, 265.173346541685},
    {-8, 0, 0, -7.999481403999, -0.003897832446, 186.805260015344},
    {-8, 10, 0, -7.999473456972, 9.996528725079, 115.488617392791},
    {-8, 52, 0, -7.999159413069, 51.999672032996, -52.667352344163},
    {-8, 58, 0, -7.999023726558, 58.000262490749, -53.068862541498},
    {0, -60, 500, 0.001989091717, -60.004239944493, 1200.755300755839},
    {0, -10, 500, 0.001012330753, -10.004184778283, 776.792837154349},
    {0, 0, 500, 0.000997051804, -0.003897524849, 698.604000000000},
    {0, 10, 500, 0.001012330753, 9.996510477013, 627.108108005455},
    {0, 52, 500, 0.001616111290, 51.999588504964, 454.596677321774},
    {0, 58, 500, 0.001876982041, 58.000172639637, 453.183517070050},
    {2, -60, 0, 2.002222575082, -60.004208388893, 702.806442756748},
    {2, -10, 0, 2.001131160274, -10.004178668088, 280.832798244396},
    {2, 0, 0, 2.001114087858, -0.003897832446, 202.706284001817},
    {2, 10, 0, 2.001131160274, 9.996503761336, 131.148069095502},
    {2, 52, 0, 2.001805813565, 51.999559419749, -42.877704457463},
    {2, 58, 0, 2.002097305776, 58.000141417686, -44.642603610032},
};
// cct -d 12 +proj=molodensky +a=6378249.145 +rf=293.465 +dx=-166 +dy=-15 +dz=204 +da=-112.145
// +df=-0.54750714e-4
const ShiftRow kAdindanMolodensky[] = {
    {-8, -60, 0, -8.000680188641, -59.997624014864, -407.645411389122},
    {-8, -10, 0, -8.000346189767, -9.997360675712, -93.617256497227},
    {-8, 0, 0, -8.000340965344, 0.001845084009, -50.151902896700},
    {-8, 10, 0, -8.000346189767, 10.000993663532, -22.768800009119},
    {-8, 52, 0, -8.000552648418, 51.999227061422, -43.824993074322},
    {-8, 58, 0, -8.000641852777, 57.999380993577, -52.040384476212},
    {0, -60, 500, -0.000268780397, -59.997652982560, 90.503040059227},
    {0, -10, 500, -0.000136798823, -9.997366697659, 402.735904765286},
    {0, 0, 500, -0.000134734361, 0.001844938391, 446.145000000000},
    {0, 10, 500, -0.000136798823, 10.000999398844, 473.584361253393},
    {0, 52, 500, -0.000218382148, 51.999253345570, 453.895152699786},
    {0, 58, 500, -0.000253631761, 57.999409235133, 445.997273031423},
    {2, -60, 0, 1.999835179110, -59.997656081775, -409.708144808626},
    {2, -10, 0, 1.999916112528, -9.997367153036, -97.680048225076},
    {2, 0, 0, 1.999917378492, 0.001845084009, -54.277369735707},
    {2, 10, 0, 1.999916112528, 10.001000140856, -26.831591736969},
    {2, 52, 0, 1.999866084202, 51.999256278262, -46.364884074832},
    {2, 58, 0, 1.999844468520, 57.999412404757, -54.226548828158},
};
// cct -d 12 +proj=pipeline +step +proj=cart +a=6377563.396 +rf=299.3249646 +step +proj=helmert +x=446.448
// +y=-125.157 +z=542.06 +rx=0.15 +ry=0.247 +rz=0.842 +s=-20.489 +convention=position_vector +step +inv
// +proj=cart +a=6378137 +b=6356752.3141
const ShiftRow kOsgbHelmert[] = {
    {-8, -60, 0, -8.000819190564, -59.994680392039, -884.971367921680},
    {-8, -10, 0, -8.000324311145, -9.994768607829, -343.461656508036},
    {-8, 0, 0, -8.000321356876, 0.004828180639, -244.729616328143},
    {-8, 10, 0, -8.000335419069, 10.004273169352, -155.233705291525},
    {-8, 52, 0, -8.000706383031, 52.000357575115, 54.527186771855},
    {-8, 58, 0, -8.000861724674, 57.999642143543, 55.405219029635},
    {0, -60, 500, -0.001937206522, -59.994777313344, -391.520350367762},
    {0, -10, 500, -0.000900319778, -9.994784375824, 143.652887257747},
    {0, 0, 500, -0.000890389256, 0.004832969138, 242.187168860808},
    {0, 10, 500, -0.000914914267, 10.004298521128, 331.882527779788},
    {0, 52, 500, -0.001641343329, 52.000455236455, 546.470716369338},
    {0, 58, 500, -0.001948711728, 57.999746805665, 548.469465716742},
    {2, -60, 0, 1.997788835863, -59.994811473250, -893.830599385314},
    {2, -10, 0, 1.998958585004, -9.994789734166, -360.906246296130},
    {2, 0, 0, 1.998970236321, 0.004834865444, -262.442191206850},
    {2, 10, 0, 1.998943160717, 10.004307658211, -172.676089831628},
    {2, 52, 0, 1.998129742112, 52.000489627742, 43.625233316794},
    {2, 58, 0, 1.997785159095, 57.999783606721, 46.021734692156},
};
// cct -d 12 +proj=pipeline +step +proj=cart +a=6378137 +b=6356752.3141 +step +proj=helmert +x=-446.448
// +y=125.157 +z=-542.06 +rx=-0.15 +ry=-0.247 +rz=-0.842 +s=20.489 +convention=position_vector +step +inv
// +proj=cart +a=6377563.396 +rf=299.3249646
const ShiftRow kOsgbHelmertReversed[] = {
    {-8, -60, 0, -7.999180731211, -60.005318596282, 885.037171554752},
    {-8, -10, 0, -7.999675715425, -10.005231159060, 343.526352340356},
    {-8, 0, 0, -7.999678669507, -0.004828116206, 244.786555621773},
    {-8, 10, 0, -7.999664605845, 9.995726756981, 155.280906152911},
    {-8, 52, 0, -7.999293575140, 51.999642378065, -54.515712481923},
    {-8, 58, 0, -7.999138185078, 58.000357885703, -55.393870986067},
    {0, -60, 500, 0.001937427540, -60.005221659661, 1391.585678448901},
    {0, -10, 500, 0.000900297699, -10.005215369092, 856.412826281972},
    {0, 0, 500, 0.000890366724, -0.004832885371, 757.871202793904},
    {0, 10, 500, 0.000914894673, 9.995701419369, 668.166458339430},
    {0, 52, 500, 0.001641467402, 51.999544688310, 453.542525325902},
    {0, 58, 500, 0.001948935846, 58.000253186980, 451.543422663584},
    {2, -60, 0, 2.002211415550, -60.005187493924, 893.895786880516},
    {2, -10, 0, 2.001041392820, -10.005210002854, 360.972364624031},
    {2, 0, 0, 2.001029740916, -0.004834774771, 262.501114425249},
    {2, 10, 0, 2.001056819768, 9.995692287310, 172.725751397200},
    {2, 52, 0, 2.001870398760, 51.999510286905, -43.611337466165},
    {2, 58, 0, 2.002215093253, 58.000216372934, -46.008275906555},
};

// WGS84 as the reader falls back to it: a and 1/f, b derived.
void ExpectWgs84Fallback(const TDatumRec& record, const char* label) {
    EXPECT_EQ(record.a, 6378137.0) << label;
    // b follows from a and 1/f: 6378137 · (1 − 1/298.257223563) = 6356752.314245. The tolerance is
    // tight enough to tell this from the 6356752.3141 of GRS80, which is 0.000145 m smaller.
    EXPECT_NEAR(record.b, 6356752.314245, 1e-6) << label;
    // The rounded constant 0.00669438 lies about 1e-11 away and would fail here, so the check also
    // shows that the value was derived and not taken from that constant.
    EXPECT_NEAR(record.e2, 0.00669437999014, 1e-14) << label;
}

} // namespace

// Each direction is tested by itself. With just the Source set the shift leads to WGS84, with just
// the Target set it leads away from it, and the side left alone adds no shift.
TEST_F(DatumFile, MolodenskyAgreesWithProj) {
    Tdatum toWgs84;
    toWgs84.Source = Read("datum 1", true);
    ExpectShifts(toWgs84, kOsgbMolodensky, std::size(kOsgbMolodensky), "OSGB 1936 to WGS84");
    Tdatum fromWgs84;
    // With false the parameters are read with reversed signs. The expected rows were computed from
    // the negated figures as well, dx −375 in place of 375, so they are not the exact inverse of
    // the first table.
    fromWgs84.Target = Read("datum 1", false);
    ExpectShifts(fromWgs84, kOsgbMolodenskyReversed, std::size(kOsgbMolodenskyReversed),
                 "WGS84 to OSGB 1936");
    // This ellipsoid is larger than that of WGS84, 6378249.145 m against 6378137 m, so da is
    // −112.145 here while it is positive for datum 1. The test thus sees both signs of da in the
    // direction to WGS84.
    Tdatum adindan;
    adindan.Source = Read("datum 2", true);
    ExpectShifts(adindan, kAdindanMolodensky, std::size(kAdindanMolodensky), "Adindan to WGS84");
}

// The expected figures come from a shift through earth-centred Cartesian coordinates with
// rotations in the position vector convention. Turning them the other way would miss the tables by
// metres: 0.842 seconds of arc about the polar axis alone move a point on the equator by some 26
// m.
TEST_F(DatumFile, HelmertAgreesWithProjPipeline) {
    Tdatum toWgs84;
    toWgs84.Source = Read("datum 3", true);
    ExpectShifts(toWgs84, kOsgbHelmert, std::size(kOsgbHelmert), "OSGB 1936 to WGS84");
    Tdatum fromWgs84;
    // As with Molodensky, the reversed rows belong to the seven negated parameters and not to a
    // true inverse of the forward shift.
    fromWgs84.Target = Read("datum 3", false);
    ExpectShifts(fromWgs84, kOsgbHelmertReversed, std::size(kOsgbHelmertReversed), "WGS84 to OSGB 1936");
}

// Negating the parameters reverses a Molodensky shift only to first order: a few centimetres
// over the datum's own area (further away the error grows, 7 cm at 70°N 30°E for OSGB 1936).
TEST_F(DatumFile, MolodenskyRoundTripThroughTheNegatedRecord) {
    const struct {
        const char* section;
        // The sides of the box in degrees, longitudes first: datum 1 is tried from 8°W to 2°E and
        // from 50°N to 61°N.
        double west, east, south, north;
    } areas[] = {{"datum 1", -8, 2, 50, 61}, {"datum 2", 22, 38, 3, 23}};
    for (const auto& area : areas) {
        Tdatum there;
        // The same section stands on both sides with opposite signs, so a single ConvertDegrees
        // goes to WGS84 and back. The distance from the start is then the error of the reversal.
        there.Source = Read(area.section, true);
        there.Target = Read(area.section, false);
        double worst = 0;
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; j <= 4; ++j) {
                // Five steps in each direction include the edges of the box. For datum 1 the
                // longitudes are −8, −5.5, −3, −0.5 and 2; the sides are doubles, so the division
                // by 4 keeps its fraction.
                const double longitude = area.west + (area.east - area.west) * i / 4;
                const double latitude = area.south + (area.north - area.south) * j / 4;
                long double x = longitude, y = latitude, h = 100;
                there.ConvertDegrees(x, y, h);
                worst = std::max(worst, GroundDistance(x, y, h, longitude, latitude, 100));
            }
        }
        EXPECT_LT(worst, 0.05) << area.section;
        // The lower bound guards against a shifter that does nothing: it would return the start
        // position, give 0 for the worst distance and pass the upper bound.
        EXPECT_GT(worst, 0.001) << area.section << ": the reversal is not exact";
    }
}

TEST_F(DatumFile, ReversedRecordsAreExactNegatives) {
    for (const char* section : {"datum 1", "datum 3"}) {
        const TDatumRec forward = Read(section, true);
        const TDatumRec reverse = Read(section, false);
        // The loop also covers the parameters that the section's transform does not read. They are
        // 0 in both records, and 0 compares equal to −0.
        for (size_t i = 0; i < kDatumParameterCount; ++i)
            EXPECT_EQ(reverse.p[i], -forward.p[i]) << section << " parameter " << i;
        // Reversal concerns the parameters alone. The ellipsoid and the kind of transform describe
        // the datum itself and must be the same in both directions.
        EXPECT_EQ(reverse.a, forward.a);
        EXPECT_EQ(reverse.b, forward.b);
        EXPECT_EQ(reverse.transform, forward.transform);
    }
    // The file gives −20.489 for this datum, so the reversed record has to hold the positive
    // figure.
    EXPECT_EQ(Read("datum 3", false).p[kPpm], 20.489L);
}

TEST_F(DatumFile, TheTransformChoosesTheParametersRead) {
    TDatumRec helmert{};
    // A value that is in neither section shows afterwards which parameters the reader wrote; with
    // 0 a parameter left alone could not be told from one read as 0.
    helmert.p.fill(7);
    ASSERT_TRUE(ReadDatumRec(Write(kDatumSettings), "datum 3", helmert, true));
    EXPECT_EQ(helmert.transform, kHelmert);
    EXPECT_EQ(helmert.p[kDx], 446.448L);
    // Seconds of arc in the file become radians in the record. The divisor is the rounded 206265,
    // not the more exact 206264.806, so the expected value must use it too or the exact comparison
    // fails.
    EXPECT_EQ(helmert.p[kRz], 0.842L / 206265.0L);
    EXPECT_EQ(helmert.p[kPpm], -20.489L);
    EXPECT_EQ(helmert.p[kDa], 7) << "Molodensky parameters keep what the record held";
    EXPECT_EQ(helmert.p[kDf], 7);

    TDatumRec molodensky{};
    molodensky.p.fill(7);
    ASSERT_TRUE(ReadDatumRec(Write(kDatumSettings), "datum 1", molodensky, true));
    EXPECT_EQ(molodensky.transform, kMolodensky);
    EXPECT_EQ(molodensky.p[kDa], 573.604L);
    // The file holds df multiplied by 10000, so 0.119600236 there stands for 0.0000119600236.
    EXPECT_EQ(molodensky.p[kDf], 0.119600236L / 10000.0L);
    // The rotations and the scale belong to the Helmert transform alone, while dx is read for both
    // kinds.
    for (size_t i : {kRx, kRy, kRz, kPpm})
        EXPECT_EQ(molodensky.p[i], 7) << "Helmert parameter " << i;
}

TEST_F(DatumFile, FileUnitsBecomeRecordUnits) {
    // The figures are chosen so that the conversions give round results: df 1 becomes 0.0001, and
    // 206265 seconds of arc become 1 radian. The scale stays in parts per million, so 3 remains 3.
    const std::string file =
        Write("[datum 1]\ntransform=0\ndf=1\n[datum 2]\ntransform=1\nrx=206265\nppm=3\n");
    TDatumRec record{};
    ASSERT_TRUE(ReadDatumRec(file, "datum 1", record, true));
    // The exact comparison with a long double constant asks for a conversion in that precision;
    // where long double is wider than double, a value rounded to double on the way would differ.
    EXPECT_EQ(record.p[kDf], 0.0001L);
    ASSERT_TRUE(ReadDatumRec(file, "datum 2", record, true));
    EXPECT_EQ(record.p[kRx], 1.0L);
    EXPECT_EQ(record.p[kPpm], 3.0L);
}

TEST_F(DatumFile, TransformKeyForms) {
    const struct {
        const char* line; // the section's transform line, empty for none
        // What ReadDatumRec is to return. It is false for "none" and for a section without the
        // key, and then the last field is not looked at.
        bool read;
        // The transform expected in the record. An unknown word counts as Molodensky, whereas an
        // unknown number such as 2 is kept. 257 ends up like 1, which is its low byte.
        int transform;
    } rows[] = {
        {"transform=none", false, 0},
        {"", false, 0},
        {"transform=HELMERT", true, kHelmert},
        {"transform=1", true, kHelmert},
        {"transform=Molodenski", true, kMolodensky},
        {"transform=0", true, kMolodensky},
        {"transform=whatever", true, kMolodensky},
        {"transform=2", true, 2},
        {"transform=257", true, kHelmert},
    };
    for (const auto& row : rows) {
        const std::string file =
            Write(std::string("[datum]\n") + row.line + "\ndx=5\nellipsoid=x,6377563.396,299.3\n");
        TDatumRec record{};
        // No ellipsoid has this axis, so it shows whether a refused section still changed the
        // record.
        record.a = 1;
        EXPECT_EQ(ReadDatumRec(file, "datum", record, true), row.read) << row.line;
        if (row.read) {
            EXPECT_EQ(record.transform, row.transform) << row.line;
            // dx and the ellipsoid are read for every accepted row, even for transform 2, which is
            // neither of the two known kinds.
            EXPECT_EQ(record.p[kDx], 5) << row.line;
            EXPECT_EQ(record.a, 6377563.396) << row.line;
        } else {
            EXPECT_EQ(record.a, 1) << row.line << ": the record is left as it was";
            EXPECT_EQ(record.p[kDx], 0) << row.line;
        }
    }
}

TEST_F(DatumFile, EllipsoidNamesAreLookedUpInTheList) {
    const TDatumRec airy = Read("datum 1", true);
    EXPECT_EQ(airy.a, 6377563.396);
    // b is computed as a − a · (1/rf) in long double and rounded to double once. The exact
    // comparison needs the same order of steps; another form could differ in the last digit.
    EXPECT_EQ(airy.b, static_cast<double>(6377563.396L - 6377563.396L * (1.0L / 299.3249646L)));
    EXPECT_NEAR(airy.e2, 0.00667053999, 1e-11);
    // n is the third flattening, (a − b) / (a + b), here about 0.001673.
    EXPECT_NEAR(airy.n, (airy.a - airy.b) / (airy.a + airy.b), 1e-15);

    // The section is added behind the shared settings, so their list of ellipsoids is present. The
    // lookup of the name respects letter case and finds nothing for "airy 1830", yet the read
    // succeeds and falls back to WGS84.
    const std::string otherCase =
        std::string(kDatumSettings) + "[datum 9]\ntransform=0\nellipsoid=airy 1830\n";
    TDatumRec record{};
    ASSERT_TRUE(ReadDatumRec(Write(otherCase), "datum 9", record, true));
    ExpectWgs84Fallback(record, "name in other letter case");
}

// The list's count is only an upper bound: entries beyond it are not looked at, gaps are
// allowed, and a huge count costs nothing.
TEST_F(DatumFile, TheListCountBoundsTheSearch) {
    // The datum gives a name without figures, so the axis can come only from the list or from the
    // fallback.
    const std::string datum = "[datum]\ntransform=0\nellipsoid=Airy 1830\n";
    const struct {
        // An entry numbered 7 is found with a count of 7 although 1 to 6 are absent and its key
        // begins with a capital; with a count of 6 the same entry is out of reach. In the last row
        // two entries share the name, and the lower number wins although it stands later in the
        // file.
        const char* list;
        // The axis expected: 6377563.396 when the Airy entry is found, 6378137 when the reader
        // falls back to WGS84.
        double a;
    } rows[] = {
        {"ellipsoids=2147483647\nellipsoid 1=WGS 84,6378137,298.257223563\nellipsoid 2=Airy "
         "1830,6377563.396,299.3249646\n",
         6377563.396},
        {"ellipsoids=7\nEllipsoid 7=Airy 1830,6377563.396,299.3249646\n", 6377563.396},
        {"ellipsoids=6\nellipsoid 7=Airy 1830,6377563.396,299.3249646\n", 6378137},
        {"ellipsoids=9\nellipsoid 2=Airy 1830,6377000,299.3\nellipsoid 1=Airy 1830,6377563.396,299.3249646\n",
         6377563.396},
    };
    for (const auto& row : rows) {
        TDatumRec record{};
        ASSERT_TRUE(ReadDatumRec(Write(datum + "[ellipsoids]\n" + row.list), "datum", record, true));
        EXPECT_EQ(record.a, row.a) << row.list;
    }
}

TEST_F(DatumFile, WithoutAListTheValueCarriesTheEllipsoid) {
    // The file has no [ellipsoids] section, so the value itself may carry the name, a and 1/f,
    // separated by commas.
    const std::string file = Write("[datum]\ntransform=0\nellipsoid=Airy 1830,6377563.396,299.3249646\n"
                                   "[bare]\ntransform=0\nellipsoid=Airy 1830\n"
                                   "[odd]\ntransform=0\nellipsoid=Small,5000000,150\n"
                                   "[junk]\ntransform=0\nellipsoid=Junk,big,flat\n");
    TDatumRec record{};
    ASSERT_TRUE(ReadDatumRec(file, "datum", record, true));
    EXPECT_EQ(record.a, 6377563.396);
    EXPECT_NEAR(record.b, 6356256.909, 1e-3);
    // The first section has no figures and the last none that are numbers. The one between has
    // readable figures, 5000000 and 150, which are refused as well. In all three cases the read
    // still succeeds.
    for (const char* section : {"bare", "odd", "junk"}) {
        // The record is used again on purpose: it still holds the Airy axes from the read above,
        // so the fallback has to overwrite them.
        ASSERT_TRUE(ReadDatumRec(file, section, record, true));
        ExpectWgs84Fallback(record, section);
    }
}

TEST(Tdatum, ANewShifterConvertsNothing) {
    Tdatum shifter;
    EXPECT_EQ(shifter.Hub.a, 6378137.0);
    // The hub holds the rounded constant exactly. The value that the reader derives for WGS84
    // differs from it by about 1e-11.
    EXPECT_EQ(shifter.Hub.e2, 0.00669438);
    long double longitude = 0.1L, latitude = 0.9L, height = 12.5L;
    shifter.Convert(longitude, latitude, height);
    // Exact equality is meant: with no shift set the values must come back untouched, without even
    // a rounding error from a conversion there and back.
    EXPECT_EQ(longitude, 0.1L);
    EXPECT_EQ(latitude, 0.9L);
    EXPECT_EQ(height, 12.5L);
}

TEST(Tdatum, EmptyShiftsAndUnknownTransformsLeaveCoordinatesUnchanged) {
    // Here both sides are filled in but describe no shift, unlike the new shifter above, whose
    // sides were left as constructed.
    Tdatum zero;
    InitWgs84(zero.Source);
    InitWgs84(zero.Target);
    Tdatum unknown;
    InitWgs84(unknown.Source);
    unknown.Source.transform = 2;
    // A shift of 100 m would show up clearly if the unknown transform 2 were handled like one of
    // the two known kinds.
    unknown.Source.p[kDx] = 100;
    for (const Tdatum* shifter : {&zero, &unknown}) {
        long double longitude = -0.05L, latitude = 0.9L, height = 45;
        shifter->Convert(longitude, latitude, height);
        EXPECT_EQ(longitude, -0.05L);
        EXPECT_EQ(latitude, 0.9L);
        EXPECT_EQ(height, 45);
    }
}

// The height term in sin² φ vanishes within about 0.0057° of the equator, where the square of
// the sine is taken as 0.
TEST(Tdatum, MolodenskyHeightTermVanishesAtTheEquator) {
    Tdatum shifter;
    InitWgs84(shifter.Source);
    // With df as the one parameter set, a change of height can come only from the term tested
    // here.
    shifter.Source.p[kDf] = 0.0001L;
    const auto heightChange = [&](long double latitudeDegrees) {
        long double longitude = 0, latitude = latitudeDegrees, height = 0;
        shifter.ConvertDegrees(longitude, latitude, height);
        return height;
    };
    // At 0.005° sin² φ is about 7.6e-9, and the term would amount to some 0.000005 m. The result
    // must nevertheless be exactly 0, on both sides of the equator.
    EXPECT_EQ(heightChange(0.005L), 0);
    EXPECT_EQ(heightChange(-0.005L), 0);
    // The term is df · a · sin² φ. At 0.01° this is 637.8137 · 3.05e-8, about 0.0000194 m, so the
    // tolerance of 0.000001 m still tells it from 0.
    EXPECT_NEAR(heightChange(0.01L), 0.0001L * 6378137.0L * std::pow(std::sin(0.01L * kDegree), 2), 1e-6);
}

TEST(DatumRecCodec, FieldsSitInTheirStoredOrder) {
    TDatumRec record{};
    InitWgs84(record);
    // Dividing by 3 gives values without a finite binary form wherever i + 1 is not a multiple of
    // 3. They fill the whole long double, so a codec that passed through a narrower type would
    // lose digits.
    for (size_t i = 0; i < kDatumParameterCount; ++i)
        record.p[i] = -1.25L * static_cast<long double>(i + 1) / 3.0L;
    record.transform = kHelmert;
    platform::ByteWriter writer;
    EncodeDatumRec(writer, record);
    ASSERT_EQ(writer.Size(), kDatumRecBytes);
    // Four doubles take 32 bytes, nine parameters of 10 bytes take 90, and one byte holds the
    // transform: 32 + 90 + 1 = 123. A change to this sum changes the stored format.
    ASSERT_EQ(kDatumRecBytes, 123u);
    const uint8_t* bytes = writer.Bytes().data();
    EXPECT_EQ(platform::ReadF64LE(bytes), 6378137.0);
    EXPECT_EQ(platform::ReadF64LE(bytes + 24), 0.0016792204);
    EXPECT_EQ(platform::ReadExtended80LE(bytes + 32), record.p[kDx]);
    // The scale is the last parameter, with index 8. It starts at byte 112 and ends just before
    // the transform at byte 122.
    EXPECT_EQ(platform::ReadExtended80LE(bytes + 32 + 8 * 10), record.p[kPpm]);
    EXPECT_EQ(bytes[122], kHelmert);

    platform::ByteReader reader(writer.Bytes());
    const TDatumRec decoded = DecodeDatumRec(reader);
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(decoded.b, record.b);
    EXPECT_EQ(decoded.e2, record.e2);
    EXPECT_EQ(decoded.p, record.p);
    EXPECT_EQ(decoded.transform, kHelmert);

    // One byte too few cuts off just the transform, the last field. The reader must report this,
    // and the field must come out as 0.
    platform::ByteReader shortReader(writer.Bytes().data(), kDatumRecBytes - 1);
    const TDatumRec cut = DecodeDatumRec(shortReader);
    EXPECT_TRUE(shortReader.Overrun());
    EXPECT_EQ(cut.transform, 0);
}

TEST(StatePlaneEllipsoids, AxesScaleAndShapeStays) {
    TDatumRec clarke{};
    Clarke1866DatumRec(clarke, 1.0L);
    EXPECT_EQ(clarke.a, 6378206.4);
    EXPECT_EQ(clarke.b, 6356583.8);
    EXPECT_NEAR(clarke.e2, 0.006768657997, 1e-12);
    TDatumRec scaledClarke{};
    Clarke1866DatumRec(scaledClarke, 0.9999L);
    EXPECT_EQ(scaledClarke.a, static_cast<double>(6378206.4L * 0.9999L));
    // e2 and n depend on the ratio of the axes, so a common factor leaves them alone apart from
    // rounding, for which the tolerance is there.
    EXPECT_NEAR(scaledClarke.e2, clarke.e2, 1e-15);
    EXPECT_NEAR(scaledClarke.n, clarke.n, 1e-15);

    TDatumRec grs80{};
    // A leftover that Grs80DatumRec has to clear. ReadDatumRec behaves differently and keeps the
    // parameters it does not read.
    grs80.p[kDx] = 9;
    Grs80DatumRec(grs80, 0.9999L);
    EXPECT_EQ(grs80.a, static_cast<double>(6378137.0L * 0.9999L));
    EXPECT_EQ(grs80.b, static_cast<double>(6356752.3141L * 0.9999L));
    EXPECT_EQ(grs80.e2, 0.00669438) << "the stored constant";
    EXPECT_EQ(grs80.n, 0.0016792204);
    EXPECT_EQ(grs80.p[kDx], 0);
}
