// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nGPS.h"

#include "tests/gps/NmeaText.h"

#include <gtest/gtest.h>

namespace {

// Feeds text records to TgpsData::Parse and checks the position, time, ID and counters that come
// out. A table of NMEA sentences runs through one parameterised test with a new parser per row.
// The later tests choose a kind of record with SetKind, and where needed the columns, before
// parsing. Parse returns true for a position, with longitude in x and latitude in y, west and
// south negative. The functions for packed degrees and for checksums are tested directly at the
// end.
constexpr long double kNoValue = -999;

struct NmeaCase {
    const char* label;
    std::string record;
    bool position;
    long double x, y;
    // Tells damage from silence: a bad checksum or an impossible field counts 1, while a sentence
    // without a fix, or of another type, counts 0.
    int dropped;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NmeaCase. Failing rows are then shown by label.
void PrintTo(const NmeaCase& row, std::ostream* out) { *out << row.label; }

class NmeaRecords : public ::testing::TestWithParam<NmeaCase> {};

} // namespace

TEST_P(NmeaRecords, GiveAPositionOnlyForAWholeFix) {
    const NmeaCase& row = GetParam();
    TgpsData data;
    // -999 is no possible longitude or latitude, so a value written by a failed Parse shows up
    // below.
    long double x = kNoValue;
    long double y = kNoValue;
    EXPECT_EQ(data.Parse(x, y, row.record), row.position);
    EXPECT_EQ(data.dropped, row.dropped);
    if (row.position) {
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(row.x), 1e-9);
        EXPECT_NEAR(static_cast<double>(y), static_cast<double>(row.y), 1e-9);
        EXPECT_EQ(data.counter, 1);
    } else {
        EXPECT_EQ(x, kNoValue);
        EXPECT_EQ(y, kNoValue);
        EXPECT_EQ(data.counter, 0);
    }
}

// 4877.038 fails because 77 minutes is not below 60. In the south and west row 3352.128,S becomes
// -(33 + 52.128 / 60) = -33.8688 and 15112.558,W becomes -151.2093. The no-fix row has quality 0
// in the field after the E.
INSTANTIATE_TEST_SUITE_P(
    Sentences, NmeaRecords,
    ::testing::Values(
        // The classic example sentence with the checksum it is always printed with.
        NmeaCase{"fix", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", true,
                 11 + 31.0L / 60, 48 + 7.038L / 60, 0},
        NmeaCase{"south and west", NmeaSentence("GPGGA,000001,3352.128,S,15112.558,W,1,05,1.2,20.0,M,,M,,"), true,
                 -(151 + 12.558L / 60), -(33 + 52.128L / 60), 0},
        NmeaCase{"lower-case checksum digits",
                 "$GPGGA,010203,5130.250,N,00012.500,W,2,09,1.0,11.0,M,47.0,M,,*6e\r\n", true, -12.5L / 60,
                 51 + 30.25L / 60, 0},
        NmeaCase{"no fix", NmeaSentence("GPGGA,123520,4807.038,N,01131.000,E,0,00,,,M,,M,,"), false, 0, 0, 0},
        NmeaCase{"bad checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n", false, 0,
                 0, 1},
        NmeaCase{"no checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", false, 0, 0, 1},
        NmeaCase{"second 60", NmeaSentence("GPGGA,235960,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), false,
                 0, 0, 1},
        NmeaCase{"hour 25", NmeaSentence("GPGGA,250000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), false, 0,
                 0, 1},
        NmeaCase{"garbled latitude", NmeaSentence("GPGGA,123519,48X7.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                 false, 0, 0, 1},
        NmeaCase{"minutes out of range", NmeaSentence("GPGGA,123519,4877.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
                 false, 0, 0, 1},
        NmeaCase{"no hemisphere", NmeaSentence("GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,,M,,"), false,
                 0, 0, 1},
        NmeaCase{"other sentence", NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
                 false, 0, 0, 0},
        NmeaCase{"GLL", NmeaSentence("GPGLL,4916.45,N,12311.12,W,225444,A"), false, 0, 0, 0}));

TEST(TgpsDataNmea, ReadsTimeAndNumbersTheFixes) {
    TgpsData data;
    long double x = 0;
    long double y = 0;
    const std::string fix = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    ASSERT_TRUE(data.Parse(x, y, fix));
    EXPECT_EQ(data.ID, "1");
    EXPECT_EQ(data.dateText, "12:35:19");
    // Time is a fraction of a day: 12:35:19 is 45319 seconds, about 0.5245.
    EXPECT_DOUBLE_EQ(data.time, (12 * 3600 + 35 * 60 + 19) / 86400.0);
    // 4807.038 is 48 degrees 7.038 minutes, not 4807.038 degrees or 48.07038.
    EXPECT_NEAR(static_cast<double>(y), 48.1173, 1e-12);
    EXPECT_NEAR(static_cast<double>(x), 11.5166666667, 1e-9);
    ASSERT_TRUE(data.Parse(x, y, fix));
    EXPECT_EQ(data.ID, "2");
}

// A sentence with an impossible time is dropped and counted; the next one reads as usual and
// the earlier time and date text stay.
TEST(TgpsDataNmea, AnImpossibleTimeDropsOnlyItsSentence) {
    TgpsData data;
    long double x = 0;
    long double y = 0;
    ASSERT_TRUE(data.Parse(x, y, NmeaSentence("GPGGA,235959,4807.038,N,01131.000,E,1,08,0.9,5.4,M,,M,,")));
    EXPECT_FALSE(data.Parse(x, y, NmeaSentence("GPGGA,235960,4807.038,N,01131.000,E,1,08,0.9,5.4,M,,M,,")));
    EXPECT_EQ(data.dateText, "23:59:59");
    EXPECT_TRUE(data.Parse(x, y, NmeaSentence("GPGGA,000000,4807.038,N,01131.000,E,1,08,0.9,5.4,M,,M,,")));
    EXPECT_EQ(data.dateText, "00:00:00");
    EXPECT_EQ(data.dropped, 1);
    // Two fixes were accepted, so the refused sentence used up no number.
    EXPECT_EQ(data.ID, "2");
}

// Kind 5 splits on commas and counts columns from 0. With idColumn and descriptionColumn left at
// their defaults, both texts come from the first column.
TEST(TgpsDataColumns, ReadsHemisphereLettersOnEitherSide) {
    TgpsData data;
    data.SetKind(5);
    data.xColumn = 1;
    data.yColumn = 2;
    long double x = 0;
    long double y = 0;
    ASSERT_TRUE(data.Parse(x, y, "A,W12.5,N5130.25"));
    // With no coordinate form set, 12.5 is taken as plain degrees, while 5130.25, too large for
    // degrees, is read as 51 degrees 30.25 minutes.
    EXPECT_NEAR(static_cast<double>(x), -12.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(y), 51.5041666667, 1e-9);
    EXPECT_EQ(data.ID, "A");
    EXPECT_EQ(data.description, "A");
    ASSERT_TRUE(data.Parse(x, y, "B,12.5W,5130.25S"));
    EXPECT_NEAR(static_cast<double>(x), -12.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(y), -51.5041666667, 1e-9);
    EXPECT_FALSE(data.Parse(x, y, "C,12.5,north"));
}

TEST(TgpsDataColumns, ReadsTheCoordinateFormsAsked) {
    TgpsData data;
    data.SetKind(5);
    data.idColumn = 2;
    data.descriptionColumn = 3;
    data.xColumn = 0;
    data.yColumn = 1;
    long double x = 0;
    long double y = 0;
    data.coordinateForm = 2;
    // Form 2 packs degrees, minutes and seconds: -0011230.0 is 1 degree 12 minutes 30 seconds
    // west, about -1.2083. The quotes keep the comma in the description from starting another
    // column.
    ASSERT_TRUE(data.Parse(x, y, "-0011230.0,513015.0,P7,\"Gate, north\""));
    EXPECT_NEAR(static_cast<double>(x), -(1 + 12 / 60.0 + 30 / 3600.0), 1e-12);
    EXPECT_NEAR(static_cast<double>(y), 51 + 30 / 60.0 + 15 / 3600.0, 1e-12);
    EXPECT_EQ(data.ID, "P7");
    EXPECT_EQ(data.description, "Gate, north");
    // Form 1 packs degrees and minutes: 00130.0 is 1 degree 30 minutes. The form can change
    // between records without a new SetKind.
    data.coordinateForm = 1;
    ASSERT_TRUE(data.Parse(x, y, "00130.0,5130.0,P8,x"));
    EXPECT_NEAR(static_cast<double>(x), 1.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(y), 51.5, 1e-12);
}

TEST(TgpsDataLoggers, ReadTheDollarAndHashRecords) {
    TgpsData data;
    long double x = 0;
    long double y = 0;
    data.SetKind(2);
    // Kind 2 needs the closing $ field; the next record differs from this one in nothing else.
    EXPECT_FALSE(data.Parse(x, y, "1,S,33,52.5,W,151,12.0,a,b,c,12-25-2004"));
    ASSERT_TRUE(data.Parse(x, y, "1,S,33,52.5,W,151,12.0,a,b,c,12-25-2004,$"));
    EXPECT_NEAR(static_cast<double>(y), -(33 + 52.5 / 60), 1e-12);
    EXPECT_NEAR(static_cast<double>(x), -(151 + 12.0 / 60), 1e-12);
    EXPECT_EQ(data.dateText, "25/12/2004");
    EXPECT_EQ(data.ID, "1");

    data.SetKind(3);
    EXPECT_FALSE(data.Parse(x, y, "1,2,ID,N,51,30,E,0,6,x,23-MAR-05 14:02"));
    ASSERT_TRUE(data.Parse(x, y, "#1,2,WP12,N,51,30,E,0,6,x,23-MAR-05 14:02"));
    EXPECT_EQ(data.ID, "WP12");
    EXPECT_NEAR(static_cast<double>(y), 51.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(x), 0.1, 1e-12);
    // The two-digit 05 becomes 2005 and the missing seconds become 00.
    EXPECT_EQ(data.dateText, "23/03/2005 14:02:00");
}

// Kind 4 is a fixed-column listing that describes itself: the U line sets the coordinate form and
// the H line the columns. Both return false, as they hold no position, but must come before the
// data lines they govern.
TEST(TgpsDataListings, LearnTheirColumnsFromTheHeaderLines) {
    TgpsData data;
    data.SetKind(4);
    long double x = 0;
    long double y = 0;
    EXPECT_FALSE(data.Parse(x, y, "U  LAT LON DM"));
    EXPECT_EQ(data.coordinateForm, 1);
    const std::string header = "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     DESCRIPTION          X";
    EXPECT_FALSE(data.Parse(x, y, header));
    // Columns count from 1 here, unlike kind 5: LATITUDE starts at index 10, so yColumn is 11.
    EXPECT_EQ(data.yColumn, static_cast<int32_t>(header.find("LATITUDE") + 1));
    // The width runs to the next heading: 11 letters and 10 blanks make 21.
    EXPECT_EQ(data.descriptionWidth, 21);
    std::string line(header.size(), ' ');
    // Overwrites as many characters as it puts in, so the columns further right stay under their
    // headings.
    auto put = [&line, &header](const char* word, const std::string& text, int shift = 0) {
        line.replace(header.find(word) + static_cast<size_t>(shift), text.size(), text);
    };
    line.replace(0, 1, "W");
    put("IDNT", "HOME");
    put("LATITUDE", "S3352.50");
    put("LONGITUDE", "W15112.00");
    put("DATE", "23-MAR-05");
    put("TIME", "14:02:10");
    put("DESCRIPTION", "Front gate");
    ASSERT_TRUE(data.Parse(x, y, line));
    EXPECT_NEAR(static_cast<double>(y), -(33 + 52.5 / 60), 1e-12);
    EXPECT_NEAR(static_cast<double>(x), -(151 + 12.0 / 60), 1e-12);
    EXPECT_EQ(data.ID, "HOME");
    EXPECT_EQ(data.description, "Front gate");
    EXPECT_EQ(data.dateText, "23/03/2005 14:02:10");
    EXPECT_FALSE(data.Parse(x, y, "X something"));
}

TEST(TgpsDataListings, WithoutAHeaderTakeLatitudeThenLongitude) {
    TgpsData data;
    data.SetKind(6);
    long double x = 0;
    long double y = 0;
    ASSERT_TRUE(data.Parse(x, y, "T -33.875 +151.2  Harbour  "));
    EXPECT_NEAR(static_cast<double>(y), -33.875, 1e-12);
    EXPECT_NEAR(static_cast<double>(x), 151.2, 1e-12);
    EXPECT_EQ(data.description, "Harbour");
}

TEST(DegreesMinutes, SplitsTwoDigitsOfMinutesBeforeThePoint) {
    EXPECT_NEAR(static_cast<double>(DegreesMinutes("4807.038")), 48.1173, 1e-12);
    EXPECT_NEAR(static_cast<double>(DegreesMinutes("01131.000")), 11 + 31 / 60.0, 1e-12);
    // The sign covers the minutes too: about -51.504, not -51 + 0.504.
    EXPECT_NEAR(static_cast<double>(DegreesMinutes("-5130.25")), -(51 + 30.25 / 60), 1e-12);
    EXPECT_NEAR(static_cast<double>(DegreesMinutesSeconds("1123015.5")), 112 + 30 / 60.0 + 15.5 / 3600, 1e-12);
}

// The checksum is the exclusive or of the characters between $ and *, as two hex digits. A line
// end may follow it, other text may not. The body pointer is optional and receives the text
// between the two marks.
TEST(NmeaChecksum, AcceptsOnlyAMatchingTwoDigitChecksum) {
    std::string body;
    EXPECT_TRUE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", &body));
    EXPECT_EQ(body, "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    EXPECT_TRUE(NmeaChecksumValid("$PMGNCMD,END*3D"));
    EXPECT_FALSE(NmeaChecksumValid("$PMGNCMD,END*3"));
    EXPECT_FALSE(NmeaChecksumValid("$PMGNCMD,END*3DX"));
    EXPECT_FALSE(NmeaChecksumValid("PMGNCMD,END*3D"));
    EXPECT_FALSE(NmeaChecksumValid("$PMGNCMD,END"));
}
