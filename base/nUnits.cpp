// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nUnits.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nUtils.h"

#include <algorithm>
#include <cmath>

// Turns lengths, areas, volumes, scales, angles and coordinates into display text, and typed text
// back into metric values. The globals below are the shared state: loading the settings fills the
// units, and formatting a scale stores it in CurrentScaleValue. That value then chooses between
// ground and paper units for lengths and sets the decimals of paper sizes and some latitudes, so
// the scale of a view has to be formatted before its lengths. Functions take and return metric
// values; units apply only where text is made or read. Coordinates go by a code to a plain pair, a
// grid reference or latitude and longitude.
int PaperUnit = 0;
int PaperSizeUnit = 0;
int LinearUnit = 0;
int LinearDecimals = 1;
int AreaUnit = 0;
int AreaDecimals = 2;
// Held 100 higher than in the ini file, so that it lies in the range 100 to 105 of the latitude
// and longitude formats.
int LatLongFormat = 0;
int ProjectionCode = 0;
int Ellipsoid = 0;
// The scale denominator, 10000 for 1:10000. ScaleText replaces it; the starting value is above
// kGroundThreshold, so lengths show in ground units until then.
double CurrentScaleValue = 10000;
bool DecimalDegreesForAngles = false;
// Matters only for coordinate code 0: true gives a pair of lengths, false an eight-figure grid
// reference.
bool PlainCoordinates = true;
bool LatLongDisplay = false;
int AngleDecimals = 2;

namespace {

constexpr double kYard = kYardInMetres;
constexpr double kSquareYard = kYard * kYard;
constexpr double kCubicYard = kYard * kYard * kYard;
constexpr double kInch = 25.4;
constexpr int kLatLongDegrees = 100;
// Compared both with the scale denominator and with a length in metres; see GroundCase.
constexpr double kGroundThreshold = 20;
const std::string kDegreeSign = "\xC2\xB0";

// The value of the longest leading part of the text that reads as a number (0 when none does),
// as the older number reads left the digits read before a failure.
template <typename Read> double LeadingValue(const std::string& text, Read read) {
    double value = 0;
    // Tries the longest part first: "12.5abc" is cut back until "12.5" reads, instead of stopping
    // at "1".
    for (size_t length = text.size(); length > 0; --length) {
        if (read(text.substr(0, length), value))
            return value;
    }
    // A failed read may have changed the variable, so 0 is returned outright.
    return 0;
}

double LeadingReal(const std::string& text) {
    return LeadingValue(text, [](const std::string& part, double& value) { return ParseReal(part, value); });
}

double PointNumber(const std::string& text) {
    double value = 0;
    return ParseReal(text, value) ? value : LeadingReal(text);
}

// Whole numbers beyond 64 bits only come from absurd scales; they keep their plain digits.
std::string WholeWithThousands(double x) {
    const double rounded = std::nearbyint(x);
    // The limit lies just below the largest 64-bit integer, about 9.22e18; casting a larger double
    // would be undefined.
    if (std::fabs(rounded) >= 9.2e18)
        return FormatFixed(rounded, 0);
    return IntegerWithThousands(static_cast<int64_t>(rounded));
}

// Repairs the globals themselves, not a copy, so a unit outside 0 to 4 becomes metres for later
// calls too. The length formatters run it first because the names and symbols of an unknown unit
// are empty.
void ResetLinearSettings() {
    if (LinearUnit < 0 || LinearUnit > 4)
        LinearUnit = 0;
    if (LinearDecimals < 0 || LinearDecimals > 6)
        LinearDecimals = 2;
}

// Decides between ground and paper units. At a scale of 10, a length of 25 m still shows in ground
// units, while 5 m shows as a paper size of 5000 mm. The number and its unit name must both go by
// this test, or they would disagree.
bool GroundCase(double metres) {
    return CurrentScaleValue >= kGroundThreshold || metres >= kGroundThreshold;
}

std::string CurrentLinearUnitName() {
    if (ProjectionCode == kLatLongDegrees)
        return TextOfId(9609);
    return LinearUnitNameOf(LinearUnit);
}

// A folder in the form two spellings of it compare equal in: lower case, forward slashes.
std::string ComparableFolder(const std::string& folder) {
    std::string text = LowerText(folder);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Pads but never cuts: 7 at width 2 gives "07", 123 stays "123". Values must not be negative,
// since the zeros would land in front of the sign.
std::string ZeroPadded(int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// A "0" in front of a number text whose whole part has a single digit.
std::string TwoDigitWhole(const std::string& text) {
    // The first non-digit ends the whole part, whichever decimal separator it is: "5.25" becomes
    // "05.25" and "12.5" stays.
    const size_t whole = text.find_first_not_of("0123456789");
    return (whole == std::string::npos ? text.size() : whole) < 2 ? "0" + text : text;
}

std::string PlainPair(double x, double y) {
    return GroundLengthTextWithUnit(x) + ", " + GroundLengthTextWithUnit(y);
}

// Each test overrides the one before, so they must run from the largest limit to the smallest. A
// scale of 0.05 gives 2 decimals, which formats 100 and 103 raise to 3. The other formats from 101
// to 105 use fixed decimals in LatLongPart and ignore this result.
int LatLongDecimals(int format) {
    int decimals = 0;
    if (CurrentScaleValue < 1)
        decimals = 1;
    if (CurrentScaleValue < 0.1)
        decimals = 2;
    if (CurrentScaleValue < 0.01)
        decimals = 3;
    if (CurrentScaleValue < 0.001)
        decimals = 4;
    if (CurrentScaleValue < 0.0001)
        decimals = 5;
    if (format == 100 || format == 103)
        decimals = std::max(decimals, 3);
    return decimals;
}

// The largest coordinate that still has a 100 km square index of a plain integer.
constexpr double kGridLimit = 1e13;

} // namespace

// Settings

void LoadUnitSettings(const std::string& iniFile, const std::string& section, bool force) {
    // Without force, an ini file lying directly in the temporary data folder leaves all the
    // settings as they are.
    if (!force && ComparableFolder(FolderPart(iniFile)) == ComparableFolder(TempDataFolder))
        return;
    PaperUnit = IniColourOr(iniFile, section, "paper unit", 0);
    PaperSizeUnit = IniColourOr(iniFile, section, "paper size unit", 0);
    LinearUnit = IniColourOr(iniFile, section, "linear unit", 0);
    LinearDecimals = IniColourOr(iniFile, section, "linear dec places", 1);
    AreaUnit = IniColourOr(iniFile, section, "area unit", 1);
    AreaDecimals = IniColourOr(iniFile, section, "area dec places", 2);
    // A stored 2 becomes 102 here, and SaveUnitSettings takes the 100 off again; the two must
    // change together.
    LatLongFormat = IniColourOr(iniFile, section, "lat/long format", 0) + 100;
    // Projection and ellipsoid come from their own section whatever section the caller names, and
    // SaveUnitSettings does not write them.
    ProjectionCode = IniColour(iniFile, "projection", "code");
    Ellipsoid = IniColour(iniFile, "projection", "ellipsoid");
}

void SaveUnitSettings(const std::string& iniFile, const std::string& section) {
    IniWriteInteger(iniFile, section, "paper unit", PaperUnit);
    IniWriteInteger(iniFile, section, "paper size unit", PaperSizeUnit);
    IniWriteInteger(iniFile, section, "linear unit", LinearUnit);
    IniWriteInteger(iniFile, section, "linear dec places", LinearDecimals);
    IniWriteInteger(iniFile, section, "area unit", AreaUnit);
    IniWriteInteger(iniFile, section, "area dec places", AreaDecimals);
    IniWriteInteger(iniFile, section, "lat/long format", LatLongFormat - 100);
}

// The current unit is put back: a unit left changed would be written into stored files by the
// next drawing.
std::string AreaTextWithIniUnit(const std::string& iniFile, double squareMetres) {
    const int saved = AreaUnit;
    const int32_t unit = IniColour(iniFile, "Units", "area unit");
    // A negative result of the read selects hectares, the same unit that LoadUnitSettings names as
    // its default.
    AreaUnit = unit < 0 ? 1 : unit;
    std::string text = AreaTextWithUnit(squareMetres);
    AreaUnit = saved;
    return text;
}

std::string GroundLengthTextWithIniUnit(const std::string& iniFile, double metres) {
    const int saved = LinearUnit;
    const int32_t unit = IniColour(iniFile, "Units", "linear unit");
    // The formatter below may reset an unknown unit to metres in the global; restoring the saved
    // value undoes that as well.
    LinearUnit = unit < 0 ? 0 : unit;
    std::string text = GroundLengthTextWithUnit(metres);
    LinearUnit = saved;
    return text;
}

// Linear conversions

double MetresToYards(double metres) {
    return metres / kYard;
}

double YardsToMetres(double yards) {
    return yards * kYard;
}

// Units are 0 metres, 1 kilometres, 2 yards, 3 feet and 4 miles. The last three go through yards:
// 3 feet to a yard, 1760 yards to a mile. Any other code leaves the metres unchanged.
double MetresToUnit(int unit, double metres) {
    switch (unit) {
    case 1: return metres / 1000;
    case 2: return metres / kYard;
    case 3: return metres / kYard * 3;
    case 4: return metres / kYard / 1760;
    default: return metres;
    }
}

double MetresToLinearUnit(double metres) {
    return MetresToUnit(LinearUnit, metres);
}

// The inverse of MetresToLinearUnit for units 0 to 4. The factors must mirror those in
// MetresToUnit, or a value shown and typed back would drift. Any other unit gives 0.
double LinearUnitToMetres(double x) {
    switch (LinearUnit) {
    case 0: return x;
    case 1: return x * 1000;
    case 2: return x * kYard;
    case 3: return x * kYard / 3;
    case 4: return x * kYard * 1760;
    default: return 0;
    }
}

// Areas and volumes

double SquareMetresToUnit(int unit, double squareMetres) {
    switch (unit) {
    case 0: return squareMetres;
    case 1: return squareMetres / 10000;
    case 2: return squareMetres / 1000000;
    case 3: return squareMetres / kSquareYard;
    case 4: return squareMetres / (kSquareYard * 4840);
    case 5: return squareMetres / (kSquareYard * 3097600);
    case 6: return squareMetres / kSquareYard * 9;
    default: return 0;
    }
}

double SquareMetresToAreaUnit(double squareMetres) {
    return SquareMetresToUnit(AreaUnit, squareMetres);
}

double AreaUnitToSquareMetres(double x) {
    switch (AreaUnit) {
    case 0: return x;
    case 1: return x * 10000;
    case 2: return x * 1000000;
    case 3: return x * kSquareYard;
    case 4: return x * kSquareYard * 4840;
    case 5: return x * kSquareYard * 3097600;
    case 6: return x * kSquareYard / 9;
    default: return 0;
    }
}

// Text after the leading number is ignored, and text without one gives 0, so a caller cannot tell
// bad input from a typed zero.
double ParseArea(const std::string& text) {
    return AreaUnitToSquareMetres(PointNumber(text));
}

// Volumes have no setting of their own and follow the linear unit. VolumeUnitName tests the same
// ranges, and the two must agree for number and name to match.
double CubicMetresToVolumeUnit(double cubicMetres) {
    if (LinearUnit >= 0 && LinearUnit <= 2)
        return cubicMetres;
    if (LinearUnit == 3 || LinearUnit == 4)
        return cubicMetres / kCubicYard;
    return 0;
}

std::string VolumeUnitName() {
    if (LinearUnit >= 0 && LinearUnit <= 2)
        return "m\xC2\xB3";
    if (LinearUnit == 3 || LinearUnit == 4)
        return "yd\xC2\xB3";
    return {};
}

std::string VolumeText(double cubicMetres) {
    return nOS::OS().RealToText(2, CubicMetresToVolumeUnit(cubicMetres));
}

// Paper measures

std::string LineWidthText(double millimetres) {
    switch (PaperUnit) {
    case 1: return FormatFixed(millimetres / kInch * 72, 1);
    case 2: return FormatFixed(millimetres / kInch, 3);
    default: return FormatFixed(millimetres, 1);
    }
}

std::string PaperUnitNameOf(int unit) {
    switch (unit) {
    case 1: return TextOfId(9602);
    case 2: return TextOfId(9603);
    default: return TextOfId(9601);
    }
}

std::string LineWidthUnitName() {
    return PaperUnitNameOf(PaperUnit);
}

// Stricter than ParsePaperSize: text that does not read as a whole gives kNoLineWidth instead of
// the value of its leading digits. Callers have to test for that value before using the width.
double ParseLineWidth(const std::string& text) {
    double width = 0;
    if (!ParseReal(text, width))
        return kNoLineWidth;
    if (PaperUnit == 1)
        return width * kInch / 72;
    if (PaperUnit == 2)
        return width * kInch;
    return width;
}

std::string PaperSizeText(double millimetres) {
    // The more the view is magnified, the more decimals are shown: a scale of 0.05 gives 3 and
    // 0.005 gives 4. The tests run from the largest limit down because the last one that holds
    // wins.
    int decimals = 2;
    if (CurrentScaleValue < 0.1)
        decimals = 3;
    if (CurrentScaleValue < 0.01)
        decimals = 4;
    if (CurrentScaleValue < 0.001)
        decimals = 5;
    return FormatFixed(MillimetresToPaperSizeUnit(millimetres), decimals);
}

std::string PaperSizeTextWithUnit(double millimetres) {
    return PaperSizeText(millimetres) + PaperSizeUnitName();
}

std::string PaperSizeTextWithSymbol(double millimetres) {
    return PaperSizeText(millimetres) + " " + (PaperSizeUnit == 1 ? std::string("\"") : PaperSizeUnitName());
}

double MillimetresToPaperSizeUnit(double x) {
    return PaperSizeUnit == 1 ? x / kInch : x;
}

double PaperSizeUnitToMillimetres(double x) {
    return PaperSizeUnit == 1 ? x * kInch : x;
}

double ParsePaperSize(const std::string& text) {
    return PaperSizeUnitToMillimetres(PointNumber(text));
}

std::string PaperSizeUnitName() {
    return TextOfId(PaperSizeUnit == 1 ? 9603 : 9601);
}

// Ground lengths

std::string GroundLengthText(double metres) {
    ResetLinearSettings();
    if (GroundCase(metres))
        return nOS::OS().RealToText(LinearDecimals, MetresToLinearUnit(metres));
    // Paper sizes are in millimetres: at a scale of 10, 1.5 m is passed on as 1500.
    return PaperSizeText(metres * 1000);
}

// Stays in the linear unit even when the view is below the paper threshold. The argument is a
// minimum: asking for 1 decimal with LinearDecimals at 3 gives 3.
std::string GroundLengthTextDecimals(int decimals, double metres) {
    ResetLinearSettings();
    return nOS::OS().RealToText(std::max(decimals, LinearDecimals), MetresToLinearUnit(metres));
}

std::string GroundLengthTextWithUnit(double metres) {
    // The number has to be made before the name is looked up: GroundLengthText repairs an unknown
    // LinearUnit, whose name would otherwise be empty.
    const std::string text = GroundLengthText(metres);
    return text + " " + (GroundCase(metres) ? CurrentLinearUnitName() : PaperSizeUnitName());
}

std::string GroundLengthTextWithSymbol(double metres) {
    const std::string text = GroundLengthText(metres);
    return text + " " + (GroundCase(metres) ? LinearUnitSymbolOf(LinearUnit) : PaperSizeUnitName());
}

std::string CompactLengthText(double metres) {
    // Made first for the repair of LinearUnit, as in GroundLengthTextWithUnit. Ground lengths join
    // the symbol without a blank, as in "25m".
    const std::string text = GroundLengthText(metres);
    if (GroundCase(metres))
        return text + LinearUnitSymbolOf(LinearUnit);
    return text + " " + PaperSizeUnitName();
}

// Goes by the scale alone, as TryParseGroundLength does, so it names the unit in which a typed
// length is read.
std::string LengthUnitName() {
    return CurrentScaleValue >= kGroundThreshold ? CurrentLinearUnitName() : PaperSizeUnitName();
}

std::string LinearUnitNameOf(int unit) {
    // Indexed by the unit code, so the order must follow the cases of MetresToUnit; the same holds
    // for the symbols below.
    constexpr int32_t kIds[] = {9600, 9610, 9613, 9614, 9611};
    return unit >= 0 && unit < 5 ? TextOfId(kIds[unit]) : std::string();
}

std::string LinearUnitSymbolOf(int unit) {
    constexpr const char* kSymbols[] = {"m", "Km", "yds", "ft", "miles"};
    return unit >= 0 && unit < 5 ? kSymbols[unit] : "";
}

// Below the paper threshold the text is read as a paper size and the result is true whatever was
// typed. Otherwise false means that the text did not read as a whole, yet metres is still set:
// "12abc" in kilometres gives 12000 and false.
bool TryParseGroundLength(const std::string& text, double& metres) {
    if (CurrentScaleValue < kGroundThreshold) {
        metres = ParsePaperSize(text) / 1000;
        return true;
    }
    // A number typed in the user's locale; on failure the value is that of the leading digits.
    const nOS::Tos& os = nOS::OS();
    double x = 0;
    const bool read = os.TryTextToReal(text, x);
    if (!read)
        x = LeadingValue(text, [&os](const std::string& part, double& value) { return os.TryTextToReal(part, value); });
    switch (LinearUnit) {
    case 1: x *= 1000; break;
    case 2: x *= kYard; break;
    case 3: x *= kYard / 3; break;
    case 4: x *= kYard * 1760; break;
    default: break;
    }
    metres = x;
    return read;
}

// Drops the success flag, so unreadable text gives the value of its leading digits, or 0.
double ParseGroundLength(const std::string& text) {
    double metres = 0;
    TryParseGroundLength(text, metres);
    return metres;
}

// Areas

std::string AreaText(double squareMetres) {
    return nOS::OS().RealToText(AreaDecimals, SquareMetresToAreaUnit(squareMetres));
}

std::string AreaTextWithUnit(double squareMetres) {
    return AreaText(squareMetres) + " " + AreaUnitName();
}

std::string AreaTextWithSymbol(double squareMetres) {
    return AreaText(squareMetres) + " " + AreaUnitSymbol();
}

std::string AreaTextShort(double squareMetres) {
    return AreaTextWithSymbol(squareMetres);
}

// In degrees the name is a fixed text whatever the area unit, while AreaUnitSymbol does not look
// at the projection.
std::string AreaUnitName() {
    if (ProjectionCode == kLatLongDegrees)
        return TextOfId(9609);
    return AreaUnitNameOf(AreaUnit);
}

std::string AreaUnitSymbol() {
    return AreaUnitSymbolOf(AreaUnit);
}

std::string AreaUnitNameOf(int unit) {
    // In the order of the area codes of SquareMetresToUnit, with seven entries to match the bound
    // below.
    constexpr int32_t kIds[] = {9622, 9617, 9618, 9621, 9616, 9619, 9780};
    return unit >= 0 && unit < 7 ? TextOfId(kIds[unit]) : std::string();
}

std::string AreaUnitSymbolOf(int unit) {
    constexpr const char* kSymbols[] = {"m\xC2\xB2", "Ha", "Km\xC2\xB2", "Yd\xC2\xB2", "Acre", "mile\xC2\xB2", ""};
    return unit >= 0 && unit < 7 ? kSymbols[unit] : "";
}

// Scales

std::string ScaleText(double metresPerPixel) {
    if (ProjectionCode == kLatLongDegrees)
        return {};
    // Pixels per millimetre times 1000 are the pixels in a metre of screen; times the ground
    // metres of a pixel, that is the denominator. With 4 pixels per millimetre and 2.5 m pixels it
    // is 10000.
    double scale = PixelsPerMM() * metresPerPixel * 1000;
    CurrentScaleValue = scale;
    // A pixel size beyond any map (or none at all) has no scale to show.
    if (!std::isfinite(scale))
        return {};
    if (scale <= 50)
        return nOS::OS().RealToShortText(10, scale);
    // Five significant digits: more would only show the jitter of the pixel size.
    double factor = 1;
    // For example, 1234567 is divided twice to 12345.67, rounded to 12346 and multiplied by 100 to
    // give 1234600. The limit is 99999 so that a value such as 99999.6 is divided once more before
    // it can round to six digits. The loop ends only because infinity was turned away above.
    while (scale > 99999) {
        scale /= 10;
        factor *= 10;
    }
    return WholeWithThousands(std::nearbyint(scale) * factor);
}

std::string ScaleUnitName() {
    if (ProjectionCode == kLatLongDegrees)
        return TextOfId(9510);
    if (LinearUnit == 0 || LinearUnit == 1)
        return TextOfId(9604);
    if (LinearUnit >= 2 && LinearUnit <= 4)
        return TextOfId(9605);
    return {};
}

// Yards, feet and miles all show the pixel size in yards. ParsePixelSize applies the same range of
// units, so that a shown size reads back as metres.
std::string PixelSizeText(double metresPerPixel) {
    const bool yards = LinearUnit >= 2 && LinearUnit <= 4;
    return FormatFixed(yards ? metresPerPixel / kYard : metresPerPixel, 6);
}

double ParsePixelSize(const std::string& text) {
    const double size = PointNumber(text);
    return LinearUnit >= 2 && LinearUnit <= 4 ? size * kYard : size;
}

std::string InchScaleFeetText(double scaleDenominator) {
    // The feet on the ground for one inch on the map: 1200 gives "100", while 2500 gives 208.33.
    const double feet = scaleDenominator / 12;
    const double whole = std::nearbyint(feet);
    // A result within 0.05 of a whole number drops its decimals, so 1200.5, which is 100.04 feet,
    // still shows as 100.
    if (std::fabs(feet - whole) <= 0.05)
        return FormatFixed(whole, 0);
    return nOS::OS().RealToText(2, feet);
}

// Angles

std::string AngleText(int decimals, double angle) {
    const double absolute = std::fabs(angle);
    std::string text;
    if (DecimalDegreesForAngles) {
        text = nOS::OS().RealToText(6, absolute) + kDegreeSign;
    } else {
        decimals = std::max(decimals, 0);
        int64_t degrees = static_cast<int64_t>(absolute);
        const double fraction = (absolute - static_cast<double>(degrees)) * 60;
        int64_t minutes = static_cast<int64_t>(fraction);
        std::string seconds = FormatFixed((fraction - static_cast<double>(minutes)) * 60, decimals);
        // Seconds that round up to 60 carry into the minutes, and so on up.
        double shown = 0;
        // The rounded text is tested, not the number, since only rounding can reach 60. With no
        // decimals, 10.99999 splits into 10 degrees, 59 minutes and 59.96 seconds; these become
        // 60, then 60 minutes, and the result is 11 degrees 0 minutes 0 seconds.
        if (ParseReal(seconds, shown) && static_cast<int64_t>(shown) == 60) {
            seconds = FormatFixed(0.0, decimals);
            ++minutes;
        }
        if (minutes == 60) {
            minutes = 0;
            ++degrees;
        }
        // A full turn shows as 0, whether it was passed in or reached by the carry. This has to
        // follow the carries.
        if (degrees == 360)
            degrees = 0;
        const std::string minuteText = minutes < 10 ? " " + std::to_string(minutes) : std::to_string(minutes);
        text = std::to_string(degrees) + kDegreeSign + minuteText + "' " + seconds + "\"";
    }
    return angle < 0 ? "-" + text : text;
}

std::string BearingText(int decimals, double bearing) {
    // Adds a single turn, so -30 becomes 330; bearings are expected to lie above -360.
    return AngleText(decimals, bearing < 0 ? bearing + 360 : bearing);
}

std::string BearingDecimalText(int decimals, double bearing) {
    return nOS::OS().RealToText(decimals, bearing < 0 ? bearing + 360 : bearing) + kDegreeSign;
}

std::string HemisphereAngleText(int decimals, bool isLatitude, double angle) {
    std::string text = AngleText(decimals, angle);
    // AngleText marks a negative angle by a leading "-", which is replaced here by the hemisphere
    // letter.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    if (isLatitude)
        return text + (negative ? " S" : " N");
    return text + (negative ? " W" : " E");
}

// Every form is built from the absolute value and the sign shows only as the letter; zero counts
// as north or east. Formats 103 to 105 take the same branches as 100 to 102, as they differ only
// in the order of the pair, which CoordinateTextIn sets.
std::string LatLongPart(int format, int decimals, bool isLatitude, double value) {
    const double absolute = std::fabs(value);
    const double degrees = std::trunc(absolute);
    const std::string degreeText = FormatFixed(degrees, 0);
    std::string text;
    switch (format) {
    case 101:
    case 104:
        // Whole degrees, then minutes with four decimals: 52.5125 leaves 0.5125 of a degree, which
        // is 30.75 minutes.
        text = degreeText + kDegreeSign + TwoDigitWhole(nOS::OS().RealToText(4, (absolute - degrees) * 60)) + "'";
        break;
    case 102:
    case 105:
        text = nOS::OS().RealToText(6, absolute) + kDegreeSign;
        break;
    case 202: {
        const double minutes = std::trunc((absolute - degrees) * 60);
        const double seconds = ((absolute - degrees) * 60 - minutes) * 60;
        text = degreeText + kDegreeSign + " " + TwoDigitWhole(FormatFixed(minutes, 0)) + "' " +
               TwoDigitWhole(nOS::OS().RealToText(3, seconds)) + "\"";
        break;
    }
    default:
        text = AngleText(decimals, absolute);
        break;
    }
    if (isLatitude)
        return text + (value >= 0 ? " N" : " S");
    return text + (value >= 0 ? " E" : " W");
}

// National Grid

std::string GridSquareLetters(int eastingIndex, int northingIndex) {
    if (eastingIndex < 0 || northingIndex < 0)
        return {};
    // The 500 km squares: S N H up the western column, T O J up the eastern one.
    const char* column = eastingIndex < 5 ? "SNH" : "TOJ";
    const char first = column[northingIndex < 5 ? 0 : northingIndex < 10 ? 1 : 2];
    // The 100 km squares: A to Z without I in rows of five from the north.
    static const char kLetters[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
    const int row = 4 - northingIndex % 5;
    const char second = kLetters[row * 5 + eastingIndex % 5];
    return std::string{first, second};
}

std::string GridRefText(int form, double x, double y) {
    const bool gridForm = form == 4 || form == 6 || form == 8 || form == 10 || (form >= -3 && form <= -1);
    // Written as a negated "all in range" so that a NaN, which fails each comparison, also goes to
    // the plain pair. The upper limit keeps the casts below within range.
    if (!gridForm || !(x >= 0 && y >= 0 && x < kGridLimit && y < kGridLimit))
        return PlainPair(x, y);
    const auto eastingIndex = static_cast<int64_t>(x / 100000);
    const auto northingIndex = static_cast<int64_t>(y / 100000);
    // Tested while the indices are still 64 bits wide, before they are narrowed to int.
    if (eastingIndex > 1000000 || northingIndex > 1000000)
        return PlainPair(x, y);
    const std::string letters = GridSquareLetters(static_cast<int>(eastingIndex), static_cast<int>(northingIndex));
    const double eastWithin = std::fmod(x, 100000);
    const double northWithin = std::fmod(y, 100000);
    const auto kilometres = [&](double within) { return ZeroPadded(static_cast<int64_t>(within / 1000), 2); };
    switch (form) {
    case -1:
        return std::to_string(static_cast<int64_t>(std::nearbyint(x / 10)) % 100) +
               std::to_string(static_cast<int64_t>(std::nearbyint(y / 10)) % 100);
    case -2:
        // Letters and kilometres, then on a second line the tens of metres within the kilometre:
        // 531234, 181567 gives "TQ3181" and "2356".
        return letters + kilometres(eastWithin) + kilometres(northWithin) + "\r" +
               ZeroPadded(static_cast<int64_t>(x / 10) % 100, 2) + ZeroPadded(static_cast<int64_t>(y / 10) % 100, 2);
    case -3:
        return letters + kilometres(eastWithin) + kilometres(northWithin) + "\r" +
               ZeroPadded(static_cast<int64_t>(x) % 1000, 2) + ZeroPadded(static_cast<int64_t>(y) % 1000, 2);
    default: {
        // Half the figures go to each axis. Form 8 has 4 digits and a unit of 10 m, so 531234,
        // 181567 gives "TQ 3123 8156". Values are cut, not rounded, so the reference names the
        // square that holds the point.
        const int digits = form / 2;
        const double unit = std::pow(10.0, 5 - digits);
        return letters + " " + ZeroPadded(static_cast<int64_t>(eastWithin / unit), digits) + " " +
               ZeroPadded(static_cast<int64_t>(northWithin / unit), digits);
    }
    }
}

// The code picks the form: 0 plain pair or grid reference, 100 to 105 latitude and longitude, 200
// whole metres, 201 compact lengths, 202 degrees on two lines. Unknown codes fall back to the
// plain pair. For the degree forms x must be the longitude and y the latitude.
std::string CoordinateTextIn(int code, double x, double y) {
    if (code == 0)
        return PlainCoordinates ? PlainPair(x, y) : GridRefText(8, x, y);
    if (code >= 100 && code <= 105) {
        const int decimals = LatLongDecimals(code);
        const std::string latitude = LatLongPart(code, decimals, true, y);
        const std::string longitude = LatLongPart(code, decimals, false, x);
        // Up to 102 the latitude comes first, from 103 the longitude.
        return code <= 102 ? latitude + ",  " + longitude : longitude + ",  " + latitude;
    }
    switch (code) {
    case 200: return WholeWithThousands(x) + "m, " + WholeWithThousands(y) + "m";
    case 201: return CompactLengthText(x) + ", " + CompactLengthText(y);
    case 202: return LatLongPart(202, 0, true, y) + "\r" + LatLongPart(202, 0, false, x);
    default: return PlainPair(x, y);
    }
}

// The projection code serves directly as the format code, so it is ProjectionCode and not
// LatLongFormat that decides the form here.
std::string CoordinateText(double x, double y) {
    return CoordinateTextIn(ProjectionCode, x, y);
}
