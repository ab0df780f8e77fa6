// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngLL.h"

#include "base/NumberFormat.h"
#include "gps/nGPS.h"
#include "platform/TextCodec.h"

#include <GeographicLib/DMS.hpp>
#include <GeographicLib/OSGB.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

// Checks the texts TgLL and its helpers make of coordinates: grid references, angles in degrees,
// minutes and seconds, coordinate pairs, grouped numbers and projection names. Tables fix the
// exact spelling of each style, and GeographicLib serves as a second opinion at seeded random
// points. Where a function leaves its output alone for an unknown style or a failed conversion,
// the text is preset to "unchanged" so that this can be seen. The expected texts are UTF-8, in
// which the degree sign takes the two bytes given here.
const std::string kDegree = "\xC2\xB0";

// A converter whose grid is latitude and longitude itself, so that the styles that convert show
// the numbers given.
struct RawLatLong : TgLL {
    // The base constructor runs first and leaves the National Grid set up, so the code is replaced
    // afterwards.
    RawLatLong() { ProjectionCode = kLatitudeLongitude; }
};

// Returns "unchanged" when GridReference writes nothing, which is how the tests recognise a
// refused format or coordinate.
std::string Reference(const TgLL& converter, int32_t format, double easting, double northing) {
    std::string text = "unchanged";
    converter.GridReference(format, text, easting, northing);
    return text;
}

TEST(GridReference, EveryFormatCutsTheDigitsWithinTheSquare) {
    TgLL converter;
    struct Row {
        int32_t format;
        double easting, northing;
        const char* text;
    };
    // The digits are cut and not rounded. 530123.9 is 30123 m into its 100 km square, and format 6
    // shows the first three digits, 301, with the remaining 23 m in brackets. Rounding the .9 up
    // would name a place the point has not reached.
    const Row rows[] = {
        {0, 530123.9, 180456.2, "TQ301804"},
        {4, 530123.9, 180456.2, "TQ3080  (123, 456)"},
        {6, 530123.9, 180456.2, "TQ301 804  (23, 56)"},
        {8, 530123.9, 180456.2, "TQ3012 8045  (3, 6)"},
        {10, 530123.9, 180456.2, "TQ30123, 80456"},
        // Digits are padded to five before they are cut.
        {10, 1234, 0, "SV01234, 00000"},
        {0, 1234, 0, "SV012000"},
        // From 1000 km north the first letter stays H or J; the second comes from the rest.
        {10, 430000, 1300000, "HK30000, 00000"},
        {10, 530000, 1300000, "JF30000, 00000"},
        {10, 430000, 1600000, "HU30000, 00000"},
        {10, 530000, 1600000, "JQ30000, 00000"},
        {6, 1530000, 180000, "TQ300 800  (00, 00)"},
        // The letters of the absolute values, a "-" before the digits of a negative coordinate.
        {10, -530123, 180456, "TQ-30123, 80456"},
        {4, 530123, -180456, "TQ30-80  (123, 456)"},
        {5, 530123, 180456, "unchanged"},
        {-1, 530123, 180456, "unchanged"},
        {10, std::numeric_limits<double>::quiet_NaN(), 0, "unchanged"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Reference(converter, row.format, row.easting, row.northing), row.text)
            << row.format << " " << row.easting << "," << row.northing;
}

// The reference library writes the letters and digits without separators: ours taken apart.
TEST(GridReference, LettersAndDigitsAgreeWithGeographicLibOnASeededGrid) {
    TgLL converter;
    // The fixed seed makes the run repeatable. Northings go beyond 1000 km, so the letters of the
    // northernmost squares are compared too.
    std::mt19937 generator(24);
    std::uniform_real_distribution<double> east(0, 999999.999), north(0, 1499999.999);
    for (int point = 0; point < 400; ++point) {
        const double x = east(generator), y = north(generator);
        std::string full, six;
        GeographicLib::OSGB::GridReference(x, y, 5, full);
        // Three digits per axis match format 0, five match format 10.
        GeographicLib::OSGB::GridReference(x, y, 3, six);
        std::string ours = Reference(converter, 10, x, y);
        std::erase(ours, ',');
        std::erase(ours, ' ');
        EXPECT_EQ(ours, full) << x << "," << y;
        EXPECT_EQ(Reference(converter, 0, x, y), six) << x << "," << y;
        const std::string eight = Reference(converter, 8, x, y);
        // Eleven characters hold two letters, four digits, a blank and four digits. In the
        // library's TQ3012380456 the fifth easting digit at index 6 is skipped, so the expected
        // text is "TQ3012 8045".
        EXPECT_EQ(eight.substr(0, 11), full.substr(0, 6) + " " + full.substr(7, 4));
    }
}

TEST(AngleText, StylesRoundToTheDigitShownAndCarry) {
    struct Row {
        int32_t style;
        double degrees;
        std::string text;
    };
    // Rounding has to come before the split into degrees, minutes and seconds. 1 + 59.99995 / 60
    // degrees is 1° 59' 59.997", which at two decimals would read 60.00 seconds; the carry makes
    // it 2° 00' 00.00". The last row keeps the minus sign although the degrees are 0.
    const Row rows[] = {
        {70, 51.1234567, "51.123457"},
        {71, 51.1234567, "51.123457" + kDegree},
        {72, 51.125, "51" + kDegree + " 07.500'"},
        {72, 3.0001, "3" + kDegree + " 00.006'"},
        {72, 10.99999999, "11" + kDegree + " 00.000'"}, // 59.9999994 minutes
        {73, 51.125, "51" + kDegree + " 07' 30.00\""},
        {74, 0.5 + 5.25 / 3600, "0" + kDegree + " 30' 05.25\""},
        {73, 1 + 59.99995 / 60, "2" + kDegree + " 00' 00.00\""},
        {73, 1 + 2.0 / 60 + 59.996 / 3600, "1" + kDegree + " 03' 00.00\""},
        {0, 51.125, "51" + kDegree + " 07' 30\""},
        // 59.6 seconds shown whole are the next minute, and 60 minutes the next degree.
        {0, 1 + 5.0 / 60 + 59.6 / 3600, "1" + kDegree + " 06' 00\""},
        {1, 1 + 59.0 / 60 + 59.6 / 3600, "2" + kDegree + " 00' 00\""},
        {130, 179.99999, "180" + kDegree + " 00' 00\""},
        {0, -0.5, "-0" + kDegree + " 30' 00\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TgLL::AngleText(row.style, row.degrees), row.text) << row.style << " " << row.degrees;
}

// Ours written in the reference library's form: "51d07'30.00\"" for "51° 07' 30.00\"".
std::string LibraryForm(std::string text) {
    // The blank is part of each search text, so it disappears with the replacement: "51° 07'
    // 30.00"" first becomes "51d07' 30.00"" and then "51d07'30.00"". Neither replacement contains
    // its search text, so the inner loop comes to an end.
    for (const std::string& from : {kDegree + " ", std::string("' ")}) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
            text.replace(at, from.size(), from == "' " ? "'" : "d");
    }
    return text;
}

// GeoConvert prints these forms with `-d -p 1` (seconds, two decimals) and `-d -p -1` (whole
// seconds), through the library's angle encoder; degrees and minutes come from the same encoder.
TEST(AngleText, AgreesWithTheGeographicLibEncoderOnSeededAngles) {
    using GeographicLib::DMS;
    std::mt19937 generator(1024);
    // The angles are not negative and no compass letter is asked for, so only the digits and the
    // carry are compared.
    std::uniform_real_distribution<double> angle(0, 180);
    for (int sample = 0; sample < 2000; ++sample) {
        const double degrees = angle(generator);
        EXPECT_EQ(LibraryForm(TgLL::AngleText(73, degrees)), DMS::Encode(degrees, DMS::SECOND, 2)) << degrees;
        EXPECT_EQ(LibraryForm(TgLL::AngleText(0, degrees)), DMS::Encode(degrees, DMS::SECOND, 0)) << degrees;
        EXPECT_EQ(LibraryForm(TgLL::AngleText(72, degrees)), DMS::Encode(degrees, DMS::MINUTE, 3)) << degrees;
    }
}

// printf '51.125 -0.99999\n-33.99999 151.2\n0.0166 0.5\n' | GeoConvert -d -p 1
//   51d07'30.00"N 000d59'59.96"W / 33d59'59.96"S 151d12'00.00"E / 00d00'59.76"N 000d30'00.00"E
// ... | GeoConvert -d -p -1
//   51d07'30"N 001d00'00"W / 34d00'00"S 151d12'00"E / 00d01'00"N 000d30'00"E
// (GeoConvert pads the degrees to two and three digits; ours are not padded.)
TEST(CoordinateText, LatitudeAndLongitudeStylesWithCompassLetters) {
    RawLatLong converter;
    struct Row {
        int32_t style;
        double longitude, latitude;
        std::string text;
    };
    // Styles with a degree sign print the latitude first and replace the minus sign by a letter,
    // though the longitude is passed first; styles 69 and 70 keep the order and the signs. Whole
    // seconds can carry: 0.99999 degrees is 3599.964 seconds, shown as 59' 59.96" in style 73 and
    // as 1° 00' 00" in style 101.
    const Row rows[] = {
        {73, -0.99999, 51.125, "51" + kDegree + " 07' 30.00\" N  0" + kDegree + " 59' 59.96\" W"},
        {74, 151.2, -33.99999, "33" + kDegree + " 59' 59.96\" S,151" + kDegree + " 12' 00.00\" E"},
        {73, 0.5, 0.0166, "0" + kDegree + " 00' 59.76\" N  0" + kDegree + " 30' 00.00\" E"},
        {101, -0.99999, 51.125, "51" + kDegree + " 07' 30\" N, 1" + kDegree + " 00' 00\" W"},
        {160, 151.2, -33.99999, "34" + kDegree + " 00' 00\" S, 151" + kDegree + " 12' 00\" E"},
        {1, 0.5, 0.0166, "0" + kDegree + " 01' 00\" N    0" + kDegree + " 30' 00\" E"},
        {71, -3.5, -52.25, "52.250000" + kDegree + " S  3.500000" + kDegree + " W"},
        {72, 2.5, 49.75, "49" + kDegree + " 45.000' N  2" + kDegree + " 30.000' E"},
        {70, -3.5, -52.25, "-3.500000,-52.250000"},
        {69, -3.5, -52.25, "-3.500,-52.250"},
        {0, 1234567.6, -999, "1,234,568  -999"},
        {2, 530123, 180456, "TQ301 804  (23, 56)"},
        {3, 530123, 180456, "TQ3080  (123, 456)"},
        {4, 530123, 180456, "TQ301804"},
        {68, 1, 2, "unchanged"},
        {75, 1, 2, "unchanged"},
        {161, 1, 2, "unchanged"},
    };
    for (const Row& row : rows) {
        std::string text = "unchanged";
        // The style numbers are not those of the other functions: 0 gives grouped numbers here but
        // an angle in AngleText, and styles 2, 3 and 4 give what GridReference writes for formats
        // 6, 4 and 0.
        converter.CoordinateText(row.style, text, row.longitude, row.latitude);
        EXPECT_EQ(text, row.text) << row.style;
    }
}

TEST(CoordinateText, GridStylesConvertWithOrWithoutTheDatum) {
    TgLL converter;
    converter.ProjectionCode = 31;
    converter.Southern = false;
    InitWgs84(converter.ForwardRecord);
    converter.ForwardRecord.p[kDx] = 100;
    // The source record is a copy, so it is taken after dx has been set; copied earlier, it would
    // carry no shift and both texts would be the same.
    converter.ToWgs84.Source = converter.ForwardRecord;
    long double longitude = 0, latitude = 0, height = 0;
    ASSERT_TRUE(converter.GridToLatLongH(longitude, latitude, height, 500000, 5000000, 0, false));
    std::string plain = "unchanged", shifted = "unchanged";
    // With false the datum shift is left out, so this text must match the unshifted conversion
    // above, while CoordinateText applies the shift. Six decimals of a degree resolve about 0.1 m,
    // so a shift of 100 m is plain to see.
    converter.CoordinateTextEx(70, false, plain, 500000, 5000000);
    converter.CoordinateText(70, shifted, 500000, 5000000);
    EXPECT_EQ(plain, FormatFixedLong(longitude, 6) + "," + FormatFixedLong(latitude, 6));
    EXPECT_NE(plain, shifted);

    // Undefined grids do not convert: the text stays.
    converter.ProjectionCode = kUndefined;
    std::string text = "unchanged";
    converter.CoordinateText(73, text, 500000, 5000000);
    EXPECT_EQ(text, "unchanged");
}

TEST(GroupedNumberText, CommasBeforeTheLastThreeAndSevenCharacters) {
    struct Row {
        double value;
        const char* text;
    };
    // The second comma is placed with the first already counted: 1234568 becomes 1234,568, whose
    // last seven characters are 234,568, and so 1,234,568. No third comma follows, hence
    // 1234,567,890. A minus sign gets no comma behind it, as -999 shows.
    const Row rows[] = {
        {0, "0"},
        {999.4, "999"},
        {1234567.6, "1,234,568"},
        {-999, "-999"},
        {1234, "1,234"},
        {123456, "123,456"},
        {1234567890, "1234,567,890"},
        {2.5, "2"}, // halves to even
        {-1234.5, "-1,234"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GroupedNumberText(row.value), row.text) << row.value;
}

TEST(ProjectionDescription, EveryCode) {
    struct Row {
        int32_t code;
        std::string text;
    };
    // A zone n starts at 6n - 186 degrees: zone 1 at -180, zone 30 at -6 and zone 31 at 0. Zero is
    // written as east, even as the eastern edge of zone 30.
    const Row rows[] = {
        {0, "UK Ordnance Survey National Grid OSGB36"},
        {1, "UTM zone 1 (180" + kDegree + "W..174" + kDegree + "W)"},
        {30, "UTM zone 30 (6" + kDegree + "W..0" + kDegree + "E)"},
        {31, "UTM zone 31 (0" + kDegree + "E..6" + kDegree + "E)"},
        {60, "UTM zone 60 (174" + kDegree + "E..180" + kDegree + "E)"},
        {61, "Transverse Mercator"},
        {62, "Lamberts conformal conic"},
        {63, "Universal Transverse Mercator (UTM)"},
        {64, "Mercator projection"},
        {65, "Albers equal-area conic"},
        {100, "Raw Latitude and Longitude"},
        {101, "Undefined XY grid"},
        {1000, "Undefined"},
        {2000, "US State Plane"},
        {66, ""},
        {-1, ""},
        {61 + 1000, ""},
    };
    for (const Row& row : rows) {
        // Unlike the functions above, this one empties the text for a code it does not know. The
        // file and section named in the call do not exist, so these names come from the code
        // alone.
        std::string text = "unchanged";
        ProjectionDescription("no such file.ini", "no section", row.code, text);
        EXPECT_EQ(text, row.text) << row.code;
    }
    // The degree sign is character 176 of the code page.
    std::string zone30;
    ProjectionDescription("", "", 30, zone30);
    // The literal is split before the E because a hexadecimal escape takes in as many hex digits
    // as follow, and E is one; \xB0E would be read as a single character. W is no hex digit, so
    // the first escape needs no split.
    EXPECT_EQ(platform::Utf8ToWindows1252(zone30), "UTM zone 30 (6\xB0W..0\xB0"
                                                   "E)");
}

} // namespace
