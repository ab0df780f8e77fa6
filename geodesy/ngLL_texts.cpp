// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngLL.h"

#include "base/NumberFormat.h"
#include "base/nUnits.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Turns positions and angles into the text shown for them. CoordinateTextEx chooses by style
// number and passes the work to GroupedNumberText, GridReference or AngleText, converting between
// grid and latitude and longitude first where the style needs it. The position texts go out
// through a reference argument, which keeps its earlier content when the style is unknown, a
// conversion fails or no reference can be made. The names of projection codes come from a separate
// method at the end.
const std::string kDegreeSign = "\xC2\xB0";

// Grid references are made of the digits within the 100 km square of the 500 km square.
constexpr double kBigSquare = 500000;
constexpr int64_t kSmallSquare = 100000;
constexpr int kReferenceDigits = 5;

// Angles beyond this many degrees are no position; they are written plainly.
constexpr double kLargestAngle = 1e9;

// Widens only: 7 at width 2 gives 07, while 123 stays 123. Values must not be negative, as the
// zeros would land in front of the minus sign.
std::string ZeroPadded(int64_t value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// A "0" in front of a number text whose point is its second character.
std::string TwoDigitWhole(const std::string& text) {
    return text.size() > 1 && text[1] == '.' ? "0" + text : text;
}

// A whole count of units of the last digit shown, rounded halves to even.
int64_t RoundedUnits(double value, double unitsPerDegree) {
    // The product must fit an int64; AngleText makes sure of it with kLargestAngle.
    return static_cast<int64_t>(std::nearbyint(value * unitsPerDegree));
}

// The whole part and the decimals of a count of 10^-decimals units, "7.25" for 725 and 2.
std::string UnitsText(int64_t units, int decimals, int64_t scale) {
    return std::to_string(units / scale) + "." + ZeroPadded(units % scale, static_cast<size_t>(decimals));
}

// d as a whole number of degrees and a compass letter: "6°W", "0°E".
std::string LongitudeLabel(int32_t degrees) {
    return std::to_string(std::abs(degrees)) + kDegreeSign + (degrees < 0 ? "W" : "E");
}

} // namespace

std::string GroupedNumberText(double value) {
    std::string text = FormatFixed(std::nearbyint(std::fabs(value)), 0);
    if (text.size() > 3)
        text.insert(text.size() - 3, ",");
    // The first comma is already counted here: 1234567 is now 1234,567 with 8 characters, so the
    // second goes in at 1 and gives 1,234,567. Larger numbers get no third comma.
    if (text.size() > 7)
        text.insert(text.size() - 7, ",");
    return value < 0 ? "-" + text : text;
}

std::string TgLL::AngleText(int32_t style, double degrees) {
    if (style == 70)
        return FormatFixed(degrees, 6);
    if (style == 71)
        return FormatFixed(degrees, 6) + kDegreeSign;
    const double absolute = std::fabs(degrees);
    // The negated comparison also catches NaN, whose conversion to int64 in RoundedUnits would be
    // undefined.
    if (!(absolute < kLargestAngle))
        return FormatFixed(degrees, 6) + kDegreeSign;
    const std::string sign = degrees < 0 ? "-" : "";
    if (style == 72) {
        // The whole angle is rounded once to thousandths of a minute and only then split, so a
        // carry reaches the degrees: 1.999999999° gives 120000 thousandths and 2° 00.000', not 1°
        // 60.000'.
        const int64_t thousandths = RoundedUnits(absolute, 60 * 1000);
        const int64_t perDegree = 60 * 1000;
        return sign + std::to_string(thousandths / perDegree) + kDegreeSign + " " +
               TwoDigitWhole(UnitsText(thousandths % perDegree, 3, 1000)) + "'";
    }
    const bool hundredths = style == 73 || style == 74;
    const int64_t perSecond = hundredths ? 100 : 1;
    // Round first, split after, as for minutes. In style 73, 10.5125° is 3784500 hundredths of a
    // second, which splits into 10°, 30 minutes and 45.00 seconds. Style numbers without a case of
    // their own end up here with whole seconds.
    const int64_t units = RoundedUnits(absolute, 3600.0 * static_cast<double>(perSecond));
    const int64_t perMinute = 60 * perSecond, perDegree = 60 * perMinute;
    const int64_t seconds = units % perMinute;
    const std::string secondText =
        hundredths ? TwoDigitWhole(UnitsText(seconds, 2, perSecond)) : ZeroPadded(seconds, 2);
    return sign + std::to_string(units / perDegree) + kDegreeSign + " " +
           ZeroPadded(units % perDegree / perMinute, 2) + "' " + secondText + "\"";
}

void TgLL::GridReference(int32_t format, std::string& text, double easting, double northing) const {
    if (format != 0 && format != 4 && format != 6 && format != 8 && format != 10)
        return;
    // fmod of an infinity is NaN, and converting that to int64 below would be undefined; the text
    // stays as it was.
    if (!std::isfinite(easting) || !std::isfinite(northing))
        return;
    const double east = std::fabs(easting), north = std::fabs(northing);
    const char* column = east >= kBigSquare ? "TOJ" : "SNH";
    // Picks the 500 km square: the string goes by easting, the letter in it by northing in bands
    // of 500 km. 530000, 180000 takes T. Anything from 1000 km north up takes the third letter.
    const char first = column[north < kBigSquare ? 0 : north < 2 * kBigSquare ? 1 : 2];
    const auto eastWithin = static_cast<int64_t>(std::fmod(east, kBigSquare));
    const auto northWithin = static_cast<int64_t>(std::fmod(north, kBigSquare));
    // The 100 km letter of the square's place inside its 500 km square.
    const std::string square = GridSquareLetters(static_cast<int>(eastWithin / kSmallSquare),
                                                 static_cast<int>(northWithin / kSmallSquare));
    const std::string eastDigits = ZeroPadded(eastWithin % kSmallSquare, kReferenceDigits);
    const std::string northDigits = ZeroPadded(northWithin % kSmallSquare, kReferenceDigits);
    const std::string eastSign = easting < 0 ? "-" : "", northSign = northing < 0 ? "-" : "";

    size_t leading = 0;
    std::string between;
    switch (format) {
    case 0:
        leading = 3;
        break;
    case 4:
        leading = 2;
        break;
    case 6:
        leading = 3, between = " ";
        break;
    case 8:
        leading = 4, between = " ";
        break;
    default:
        leading = 5, between = ", ";
        break;
    }
    // The digits are cut, not rounded. For 530000, 180000 they are 30000 and 80000, so after the
    // letters format 0 gives 300800, format 6 gives 300 800 and format 10 gives 30000, 80000.
    std::string reference = std::string{first, square[1]} + eastSign + eastDigits.substr(0, leading) +
                            between + northSign + northDigits.substr(0, leading);
    // Formats 4 to 8 append the metres their shortened digits left out, (00, 00) in that example
    // for format 6. Format 10 has none left and format 0 drops them.
    if (format >= 4 && format <= 8)
        reference += "  (" + eastDigits.substr(leading) + ", " + northDigits.substr(leading) + ")";
    text = reference;
}

void TgLL::CoordinateText(int32_t style, std::string& text, double x, double y) {
    CoordinateTextEx(style, true, text, x, y);
}

void TgLL::CoordinateTextEx(int32_t style, bool applyDatum, std::string& text, double x, double y) {
    const auto latitudeText = [&](int32_t angleStyle, double latitude) {
        // Zero takes the letter of the positive side. The letter stands for the sign, which is why
        // AngleText gets the absolute value.
        const char letter = CompassLetters[latitude >= 0 ? 0 : 2];
        return AngleText(angleStyle, std::fabs(latitude)) + " " + letter;
    };
    const auto longitudeText = [&](int32_t angleStyle, double longitude) {
        const char letter = CompassLetters[longitude >= 0 ? 1 : 3];
        return AngleText(angleStyle, std::fabs(longitude)) + " " + letter;
    };
    const bool withLetters = (style >= 71 && style <= 74) || (style >= 101 && style <= 160);
    if (style == 0) {
        text = GroupedNumberText(x) + "  " + GroupedNumberText(y);
    } else if (style == 1) {
        // In style 1, x and y are already longitude and latitude in degrees, so nothing is
        // converted; AngleText has no case for 1 and writes whole seconds.
        text = latitudeText(style, y) + "    " + longitudeText(style, x);
    } else if (style >= 2 && style <= 4) {
        const int32_t formats[] = {6, 4, 0};
        GridReference(formats[style - 2], text, x, y);
    } else if (style == 69) {
        long double easting = 0, northing = 0;
        if (LatLongToGrid(easting, northing, x, y))
            text = FormatFixedLong(easting, 3) + "," + FormatFixedLong(northing, 3);
    } else if (style == 70 || withLetters) {
        long double longitude = 0, latitude = 0, height = 0;
        if (!GridToLatLongH(longitude, latitude, height, x, y, 0, applyDatum))
            return;
        const double lambda = static_cast<double>(longitude), phi = static_cast<double>(latitude);
        // Style 70 puts longitude first, unlike the lettered styles, which put latitude first.
        if (style == 70)
            text = FormatFixed(lambda, 6) + "," + FormatFixed(phi, 6);
        else if (style <= 73)
            text = latitudeText(style, phi) + "  " + longitudeText(style, lambda);
        else if (style == 74)
            text = latitudeText(style, phi) + "," + longitudeText(style, lambda);
        else
            text = latitudeText(style, phi) + ", " + longitudeText(style, lambda);
    }
}

void ProjectionDescription(const std::string& /*settingsFile*/, const std::string& /*section*/, int32_t code,
                           std::string& text) {
    if (code >= kFirstUtmZone && code <= kLastUtmZone) {
        // Zones are 6° wide and counted from 180°W: code 30 gives -6 and 0, shown as 6°W..0°E.
        text = "UTM zone " + std::to_string(code) + " (" + LongitudeLabel(6 * code - 186) + ".." +
               LongitudeLabel(6 * code - 180) + ")";
        return;
    }
    switch (code) {
    case kNationalGrid:
        text = "UK Ordnance Survey National Grid OSGB36";
        break;
    case kTransverseMercatorCode:
        text = "Transverse Mercator";
        break;
    case kLambertConicCode:
        text = "Lamberts conformal conic";
        break;
    case kUtmByZoneKey:
        text = "Universal Transverse Mercator (UTM)";
        break;
    case kMercatorCode:
        text = "Mercator projection";
        break;
    case kAlbersCode:
        text = "Albers equal-area conic";
        break;
    case kLatitudeLongitude:
        text = "Raw Latitude and Longitude";
        break;
    case kUndefinedXY:
        text = "Undefined XY grid";
        break;
    case kUndefined:
        text = "Undefined";
        break;
    case kStatePlane:
        text = "US State Plane";
        break;
    default:
        text.clear();
        break;
    }
}
