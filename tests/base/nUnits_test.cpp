// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nUnits.h"

#include "base/bbase.h"
#include "base/nLanguage.h"
#include "platform/Locale.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <GeographicLib/OSGB.hpp>
#include <gtest/gtest.h>

#include <cmath>


namespace {

const std::string kDegree = "\xC2\xB0";

// A number text in the user's locale: "." stands for the decimal and "," for the thousands
// separator.
std::string Loc(std::string text) {
    // One pass changes both signs, so a character already replaced is not looked at again. Where
    // the locale writes 1.234,5, two replacements over the whole text would turn the new commas
    // back into points.
    for (char& c : text) {
        if (c == '.')
            c = platform::LocaleDecimalSeparator();
        else if (c == ',')
            c = platform::LocaleThousandsSeparator();
    }
    return text;
}

// Runs each test on known unit settings. These are global variables that the conversions and text
// functions read, and that some of them also write, so a test would otherwise depend on the ones
// run before it. SetUp chooses metres, square metres, one linear and two area decimals and a scale
// of 10000.
class NUnits : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfigFolder = ConfigFolder;
        m_savedTempDataFolder = TempDataFolder;
        ConfigFolder = m_folder.path();
        ForgetLanguageChoice();
        PaperUnit = 0;
        PaperSizeUnit = 0;
        LinearUnit = 0;
        LinearDecimals = 1;
        AreaUnit = 0;
        AreaDecimals = 2;
        LatLongFormat = 0;
        ProjectionCode = 0;
        Ellipsoid = 0;
        CurrentScaleValue = 10000;
        DecimalDegreesForAngles = false;
        PlainCoordinates = true;
    }
    void TearDown() override {
        ConfigFolder = m_savedConfigFolder;
        TempDataFolder = m_savedTempDataFolder;
        ForgetLanguageChoice();
        // Called for its reset of the unit settings. It saves ConfigFolder again, so the real
        // folder has to be back before this call, and it then points ConfigFolder at the test's
        // folder, so the real one is restored once more afterwards.
        SetUp();
        ConfigFolder = m_savedConfigFolder;
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfigFolder;
    std::string m_savedTempDataFolder;
};

} // namespace

// The yard here is 0.914401828 m, slightly longer than the international 0.9144 m. 1000 m make
// 1093.6111 of these yards but 1093.6133 of the others, and the tolerance of 5e-5 tells them
// apart.
TEST_F(NUnits, LinearConversionsUseTheProgramsYard) {
    EXPECT_NEAR(MetresToYards(1000), 1093.6111, 5e-5);
    EXPECT_NEAR(YardsToMetres(1), 0.914401828, 1e-12);
    struct Case {
        int unit;
        double perMetre;
    };
    // How many of each unit make one metre: metres, kilometres, yards, feet at three to the yard
    // and miles of 1760 yards.
    const Case cases[] = {{0, 1}, {1, 0.001}, {2, 1 / 0.914401828}, {3, 3 / 0.914401828},
                          {4, 1 / (0.914401828 * 1760)}};
    for (const Case& c : cases) {
        EXPECT_NEAR(MetresToUnit(c.unit, 1234.5), 1234.5 * c.perMetre, 1e-9) << c.unit;
        LinearUnit = c.unit;
        EXPECT_NEAR(MetresToLinearUnit(1234.5), 1234.5 * c.perMetre, 1e-9) << c.unit;
        EXPECT_NEAR(LinearUnitToMetres(MetresToLinearUnit(1234.5)), 1234.5, 1e-9) << c.unit;
    }
    // The two directions treat an unknown code differently: here the length comes back unchanged,
    // while LinearUnitToMetres answers 0.
    EXPECT_DOUBLE_EQ(MetresToUnit(9, 12.5), 12.5);
    LinearUnit = 9;
    EXPECT_DOUBLE_EQ(LinearUnitToMetres(12.5), 0);
}

TEST_F(NUnits, AreaAndVolumeConversions) {
    AreaUnit = 4;
    EXPECT_NEAR(AreaUnitToSquareMetres(1), 4046.8726, 5e-5);
    AreaUnit = 6;
    EXPECT_NEAR(SquareMetresToAreaUnit(1), 10.7639, 5e-5);
    EXPECT_NEAR(AreaUnitToSquareMetres(SquareMetresToAreaUnit(1)), 1, 1e-12);
    EXPECT_NEAR(ParseArea("10.7639"), 1, 1e-5);
    const double perSquareYard = 1 / (0.914401828 * 0.914401828);
    // Indexed by the area code: square metres, hectares, square kilometres, square yards, acres,
    // square miles (1760 x 1760 = 3097600 square yards) and square feet.
    const double perUnit[] = {1, 1e-4, 1e-6, perSquareYard, perSquareYard / 4840, perSquareYard / 3097600,
                              perSquareYard * 9};
    for (int unit = 0; unit < 7; ++unit) {
        // The ratio is compared with 1 because the results run from about 1.9 square miles to 54
        // million square feet, too wide a span for one fixed difference.
        EXPECT_NEAR(SquareMetresToUnit(unit, 5e6) / (5e6 * perUnit[unit]), 1, 1e-12) << unit;
        AreaUnit = unit;
        EXPECT_NEAR(AreaUnitToSquareMetres(SquareMetresToAreaUnit(5e6)), 5e6, 1e-6) << unit;
    }
    EXPECT_DOUBLE_EQ(SquareMetresToUnit(7, 100), 0);
    AreaUnit = 7;
    EXPECT_DOUBLE_EQ(AreaUnitToSquareMetres(100), 0);
    AreaUnit = 1;
    // 2.5 hectares x 10000. ParseArea does not report failures: text after the digits is passed
    // over, and an empty text gives 0 just like a typed zero.
    EXPECT_DOUBLE_EQ(ParseArea("2.5"), 25000);
    EXPECT_DOUBLE_EQ(ParseArea("2.5 ha"), 25000) << "the digits read before the text failed";
    EXPECT_DOUBLE_EQ(ParseArea(""), 0);

    // Volumes follow LinearUnit by a mapping of their own: code 2 stays in cubic metres, code 3
    // gives cubic yards, and code 5, past the last linear unit, gives 0 and an empty name.
    LinearUnit = 2;
    EXPECT_DOUBLE_EQ(CubicMetresToVolumeUnit(10), 10);
    EXPECT_EQ(VolumeUnitName(), "m\xC2\xB3");
    LinearUnit = 3;
    EXPECT_NEAR(CubicMetresToVolumeUnit(10), 10 / std::pow(0.914401828, 3), 1e-9);
    EXPECT_EQ(VolumeUnitName(), "yd\xC2\xB3");
    EXPECT_EQ(VolumeText(0.914401828 * 0.914401828 * 0.914401828 * 2.5), Loc("2.50"));
    LinearUnit = 5;
    EXPECT_DOUBLE_EQ(CubicMetresToVolumeUnit(10), 0);
    EXPECT_EQ(VolumeUnitName(), "");
}

// Code 1 is points at 72 to the inch, and the unknown code 7 falls back to millimetres. The
// expected texts do not go through Loc, since line widths keep the decimal point whatever the
// locale.
TEST_F(NUnits, LineWidthsInEachPaperUnit) {
    struct Case {
        int unit;
        double millimetres;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {0, 0.5, "0.5", "mms"},
        {1, 25.4, "72.0", "points"},
        {2, 25.4, "1.000", "inches"},
        {7, 0.25, "0.2", "mms"},
    };
    for (const Case& c : cases) {
        PaperUnit = c.unit;
        EXPECT_EQ(LineWidthText(c.millimetres), c.text) << c.unit;
        EXPECT_EQ(LineWidthUnitName(), c.name) << c.unit;
        // The text is rounded, so reading it back is inexact: 0.25 mm is written as 0.2 and comes
        // back 0.05 short, which uses up the tolerance.
        EXPECT_NEAR(ParseLineWidth(c.text), c.millimetres, 0.05) << c.unit;
    }
    EXPECT_DOUBLE_EQ(ParseLineWidth("thin"), kNoLineWidth);
    EXPECT_DOUBLE_EQ(ParseLineWidth(""), kNoLineWidth);
}

// Smaller scale values get more decimals: two at 10000, three at 0.05, four at 0.005 and five at
// 0.0005.
TEST_F(NUnits, PaperSizesFollowTheUnitAndTheScale) {
    struct Case {
        double scale;
        double millimetres;
        const char* text;
    };
    const Case cases[] = {
        {10000, 12.345, "12.35"}, {0.05, 1.23456, "1.235"}, {0.005, 1.23456, "1.2346"}, {0.0005, 1.234567, "1.23457"},
    };
    for (const Case& c : cases) {
        CurrentScaleValue = c.scale;
        EXPECT_EQ(PaperSizeText(c.millimetres), c.text) << c.scale;
    }
    CurrentScaleValue = 10000;
    EXPECT_EQ(PaperSizeTextWithUnit(10), "10.00mms");
    EXPECT_EQ(PaperSizeTextWithSymbol(10), "10.00 mms");
    // PaperSizeUnit has codes of its own: 1 is inches here, while PaperUnit uses 1 for points and
    // 2 for inches.
    PaperSizeUnit = 1;
    EXPECT_EQ(PaperSizeText(25.4), "1.00");
    EXPECT_EQ(PaperSizeTextWithUnit(25.4), "1.00inches");
    EXPECT_EQ(PaperSizeTextWithSymbol(25.4), "1.00 \"");
    EXPECT_DOUBLE_EQ(ParsePaperSize("2"), 50.8);
    EXPECT_DOUBLE_EQ(MillimetresToPaperSizeUnit(50.8), 2);
    EXPECT_DOUBLE_EQ(PaperSizeUnitToMillimetres(2), 50.8);
}

// Whether a length is shown in millimetres depends on the scale and on the length. At scale 10
// half a metre becomes 500.00 mms while 25 m stays in metres; at scale 10000 half a metre stays in
// metres too.
TEST_F(NUnits, GroundLengthsBecomePaperMeasuresAtLargeScales) {
    CurrentScaleValue = 10;
    EXPECT_EQ(GroundLengthText(0.5), "500.00");
    EXPECT_EQ(GroundLengthTextWithUnit(0.5), "500.00 mms");
    EXPECT_EQ(GroundLengthTextWithSymbol(0.5), "500.00 mms");
    EXPECT_EQ(CompactLengthText(0.5), "500.00 mms");
    EXPECT_EQ(LengthUnitName(), "mms");
    EXPECT_EQ(GroundLengthText(25), Loc("25.0"));
    EXPECT_EQ(GroundLengthTextWithUnit(25), Loc("25.0") + " metres");
    EXPECT_DOUBLE_EQ(ParseGroundLength("500"), 0.5);

    CurrentScaleValue = 10000;
    EXPECT_EQ(GroundLengthTextWithUnit(0.5), Loc("0.5") + " metres");
    EXPECT_EQ(LengthUnitName(), "metres");
    LinearUnit = 2;
    EXPECT_EQ(GroundLengthTextWithUnit(1000), Loc("1093.6") + " yds");
    EXPECT_EQ(GroundLengthTextWithSymbol(1000), Loc("1093.6") + " yds");
    EXPECT_EQ(CompactLengthText(1000), Loc("1093.6") + "yds");
    LinearUnit = 1;
    LinearDecimals = 3;
    EXPECT_EQ(CompactLengthText(1234.5), Loc("1.234") + "Km");
    // The first argument is a lower limit for the decimals: 1 still gives three, because
    // LinearDecimals is 3, while 4 gives four.
    EXPECT_EQ(GroundLengthTextDecimals(1, 1234.5), Loc("1.234"));
    EXPECT_EQ(GroundLengthTextDecimals(4, 1234.5), Loc("1.2345"));
    ProjectionCode = 100;
    EXPECT_EQ(GroundLengthTextWithUnit(1234.5), Loc("1.234") + " degrees");
}

// Writing a length text also changes the global settings: a unit out of range becomes 0 and a
// decimal count out of range 2, so 100 m reads 100.00. Callers find the new values afterwards.
TEST_F(NUnits, OutOfRangeLinearSettingsAreResetAndStayReset) {
    LinearUnit = 9;
    LinearDecimals = 8;
    EXPECT_EQ(GroundLengthText(100), Loc("100.00"));
    EXPECT_EQ(LinearUnit, 0);
    EXPECT_EQ(LinearDecimals, 2);
    LinearUnit = -1;
    LinearDecimals = -1;
    EXPECT_EQ(GroundLengthTextDecimals(0, 100), Loc("100.00"));
    EXPECT_EQ(LinearUnit, 0);
}

TEST_F(NUnits, GroundLengthsParseInTheLocaleAndTheUnit) {
    double metres = 0;
    LinearUnit = 1;
    EXPECT_TRUE(TryParseGroundLength(Loc("1.5"), metres));
    EXPECT_DOUBLE_EQ(metres, 1500);
    LinearUnit = 0;
    EXPECT_TRUE(TryParseGroundLength(Loc("1,234.5"), metres));
    EXPECT_DOUBLE_EQ(metres, 1234.5);
    LinearUnit = 4;
    EXPECT_NEAR(ParseGroundLength("1"), 0.914401828 * 1760, 1e-9);
    LinearUnit = 3;
    // A false answer does not leave the output alone: the 12 feet read before the letters are
    // stored as about 3.6576 m, and an empty text stores 0. Look at the return value before using
    // metres.
    EXPECT_FALSE(TryParseGroundLength("12abc", metres));
    EXPECT_NEAR(metres, 12 * 0.914401828 / 3, 1e-12);
    EXPECT_FALSE(TryParseGroundLength("", metres));
    EXPECT_DOUBLE_EQ(metres, 0);
}

TEST_F(NUnits, AreaTexts) {
    AreaUnit = 1;
    EXPECT_EQ(AreaText(12345), Loc("1.23"));
    EXPECT_EQ(AreaTextWithUnit(12345), Loc("1.23") + " hectares");
    EXPECT_EQ(AreaTextWithSymbol(12345), Loc("1.23") + " Ha");
    AreaUnit = 0;
    EXPECT_EQ(AreaTextWithSymbol(2), Loc("2.00") + " m\xC2\xB2");
    AreaUnit = 6;
    EXPECT_EQ(AreaUnitName(), "sq. feet");
    EXPECT_EQ(AreaUnitSymbol(), "");
    EXPECT_EQ(AreaUnitNameOf(9), "");
    EXPECT_EQ(LinearUnitNameOf(5), "");
    ProjectionCode = 100;
    EXPECT_EQ(AreaUnitName(), "degrees");
}

TEST_F(NUnits, TextsInTheUnitOfAnIniFilePutTheCurrentUnitBack) {
    const std::string acres = m_folder.write("acres.geo", "[Units]\narea unit=4\nlinear unit=2\n");
    const std::string bare = m_folder.write("bare.geo", "");
    const std::string negative = m_folder.write("negative.geo", "[Units]\narea unit=-2\nlinear unit=-2\n");
    // These values differ from what the files give (4 and 2) and from the defaults (1 and 0), so a
    // unit that is not put back shows in the checks of AreaUnit and LinearUnit.
    AreaUnit = 0;
    LinearUnit = 1;
    EXPECT_EQ(AreaTextWithIniUnit(acres, 4046.8726 * 3), Loc("3.00") + " acres");
    EXPECT_EQ(AreaTextWithIniUnit(bare, 25000), Loc("2.50") + " hectares");
    EXPECT_EQ(AreaTextWithIniUnit(negative, 25000), Loc("2.50") + " hectares");
    EXPECT_EQ(AreaUnit, 0);
    EXPECT_EQ(GroundLengthTextWithIniUnit(acres, 1000), Loc("1093.6") + " yds");
    EXPECT_EQ(GroundLengthTextWithIniUnit(bare, 1000), Loc("1000.0") + " metres");
    EXPECT_EQ(GroundLengthTextWithIniUnit(negative, 1000), Loc("1000.0") + " metres");
    EXPECT_EQ(LinearUnit, 1);
}

// Loads a project, saves a copy, loads an empty file and then the copy. The empty file brings the
// defaults back in between, so the last checks see values read from the copy and not leftovers.
TEST_F(NUnits, UnitSettingsLoadAndSave) {
    const std::string project = m_folder.write("p.geo", "[Units]\npaper unit=1\npaper size unit=1\nlinear unit=3\n"
                                                        "linear dec places=4\narea unit=5\narea dec places=3\n"
                                                        "lat/long format=2\n"
                                                        "[projection]\ncode=100\nellipsoid=7\n");
    LoadUnitSettings(project, "Units", false);
    EXPECT_EQ(PaperUnit, 1);
    EXPECT_EQ(PaperSizeUnit, 1);
    EXPECT_EQ(LinearUnit, 3);
    EXPECT_EQ(LinearDecimals, 4);
    EXPECT_EQ(AreaUnit, 5);
    EXPECT_EQ(AreaDecimals, 3);
    // In memory the format is the file's number plus 100: 2 becomes 102, and a missing key gives
    // 100. Saving takes the 100 off again.
    EXPECT_EQ(LatLongFormat, 102);
    EXPECT_EQ(ProjectionCode, 100);
    EXPECT_EQ(Ellipsoid, 7);

    const std::string copy = m_folder.file("copy.geo");
    SaveUnitSettings(copy, "Units");
    EXPECT_EQ(platform::ReadProfileValue(copy, "Units", "lat/long format").value_or(""), "2");
    EXPECT_FALSE(platform::ReadProfileValue(copy, "projection", "code").has_value());
    LoadUnitSettings(m_folder.write("bare.geo", ""), "Units", false);
    EXPECT_EQ(LinearDecimals, 1);
    EXPECT_EQ(AreaUnit, 1);
    EXPECT_EQ(LatLongFormat, 100);
    LoadUnitSettings(copy, "Units", false);
    EXPECT_EQ(LinearUnit, 3);
    EXPECT_EQ(AreaDecimals, 3);
    EXPECT_EQ(LatLongFormat, 102);
}

// A project inside TempDataFolder is skipped, and the settings stay as they were, unless the third
// argument is true.
TEST_F(NUnits, ScratchProjectsInTheTemporaryDataFolderNeedForce) {
    TempDataFolder = m_folder.path();
    const std::string scratch = m_folder.write("scratch.geo", "[Units]\nlinear unit=2\n");
    LoadUnitSettings(scratch, "Units", false);
    EXPECT_EQ(LinearUnit, 0);
    std::string shouted = scratch;
    for (char& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TempDataFolder = shouted.substr(0, shouted.size() - std::string("SCRATCH.GEO").size());
    LoadUnitSettings(scratch, "Units", false);
    EXPECT_EQ(LinearUnit, 0) << "folders compare without regard to case";
    LoadUnitSettings(scratch, "Units", true);
    EXPECT_EQ(LinearUnit, 2);
    // The scratch file lies above this folder, not in it, so it loads without force. LinearUnit
    // goes back to 0 first, or the 2 from the forced load would satisfy the check.
    TempDataFolder = m_folder.path() + "elsewhere/";
    LinearUnit = 0;
    LoadUnitSettings(scratch, "Units", false);
    EXPECT_EQ(LinearUnit, 2);
}

TEST_F(NUnits, ScaleTextsRoundToFiveSignificantDigits) {
    // SetUp made m_folder the configuration folder, so ScaleText works with 4 pixels to the
    // millimetre, which is 4000 to the metre.
    m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
    struct Case {
        double scale;
        std::string text;
    };
    // Five digits are kept: 123456 gives 123,460 and 12345678 gives 12,346,000. At the limit
    // 99998.6 gives 99,999, but 99999.4 already goes to 100,000. 12.5 keeps its fraction, while
    // 50.4 loses it.
    const Case cases[] = {
        {123456, Loc("123,460")}, {12.5, Loc("12.5")},       {50, "50"},           {0.125, Loc("0.125")},
        {99998.6, Loc("99,999")}, {99999.4, Loc("100,000")}, {12345678, Loc("12,346,000")}, {50.4, "50"},
    };
    for (const Case& c : cases) {
        const double metresPerPixel = c.scale / 4000;
        EXPECT_EQ(ScaleText(metresPerPixel), c.text) << c.scale;
        // ScaleText also stores the scale, unrounded: 123456 and not the 123460 of the text.
        EXPECT_NEAR(CurrentScaleValue, c.scale, 1e-9);
    }
    // A pixel size that overflows the scale has none (it must not shorten an infinite scale
    // by tens for ever).
    EXPECT_EQ(ScaleText(1e308), "");
    EXPECT_EQ(ScaleText(std::nan("")), "");
    ProjectionCode = 100;
    CurrentScaleValue = 777;
    EXPECT_EQ(ScaleText(1), "");
    EXPECT_DOUBLE_EQ(CurrentScaleValue, 777);
}

TEST_F(NUnits, ScaleUnitsPixelSizesAndInchScales) {
    EXPECT_EQ(ScaleUnitName(), "Metres per pixel");
    EXPECT_EQ(PixelSizeText(1.5), "1.500000");
    EXPECT_DOUBLE_EQ(ParsePixelSize("1.5"), 1.5);
    LinearUnit = 3;
    EXPECT_EQ(ScaleUnitName(), "Yards per pixel");
    EXPECT_EQ(PixelSizeText(0.914401828 * 2), "2.000000");
    EXPECT_DOUBLE_EQ(ParsePixelSize("2"), 0.914401828 * 2);
    ProjectionCode = 100;
    EXPECT_EQ(ScaleUnitName(), "Degrees per pixel");

    // Feet on the ground to one inch on the map, which is the scale divided by 12: 63360 / 12 =
    // 5280. 12000.5 / 12 is 1000.04, close enough to a whole number to be written without
    // decimals; 1250 / 12 becomes 104.17.
    EXPECT_EQ(InchScaleFeetText(63360), "5280");
    EXPECT_EQ(InchScaleFeetText(12000.5), "1000");
    EXPECT_EQ(InchScaleFeetText(1250), Loc("104.17"));
}

TEST_F(NUnits, AngleTexts) {
    struct Case {
        int decimals;
        double angle;
        bool decimalDegrees;
        std::string text;
    };
    // Rounding carries upwards: 10.99999 degrees is 10 degrees 59 minutes 59.964 seconds, which
    // would show 60.0 seconds, so it becomes 11 degrees. From 359.99999 the carry goes round to 0.
    // Minutes below 10 are padded with a blank, and decimal degrees have six places whatever count
    // is asked for.
    const Case cases[] = {
        {1, 10.99999, false, "11" + kDegree + " 0' 0.0\""},
        {0, 30.5, false, "30" + kDegree + "30' 0\""},
        {2, -12.25, false, "-12" + kDegree + "15' 0.00\""},
        {1, 359.99999, false, "0" + kDegree + " 0' 0.0\""},
        {2, 45.0 + 7.0 / 60 + 8.5 / 3600, false, "45" + kDegree + " 7' 8.50\""},
        {1, 0.0 + 59.0 / 60 + 59.96 / 3600, false, "1" + kDegree + " 0' 0.0\""},
        {0, -1.5, true, "-" + Loc("1.500000") + kDegree},
    };
    for (const Case& c : cases) {
        DecimalDegreesForAngles = c.decimalDegrees;
        EXPECT_EQ(AngleText(c.decimals, c.angle), c.text) << c.angle;
    }
    DecimalDegreesForAngles = false;
    EXPECT_EQ(BearingText(0, -90), "270" + kDegree + " 0' 0\"");
    EXPECT_EQ(BearingDecimalText(1, -90), Loc("270.0") + kDegree);
    EXPECT_EQ(HemisphereAngleText(0, true, -51.5), "51" + kDegree + "30' 0\" S");
    EXPECT_EQ(HemisphereAngleText(0, true, 51.5), "51" + kDegree + "30' 0\" N");
    EXPECT_EQ(HemisphereAngleText(0, false, -0.25), "0" + kDegree + "15' 0\" W");
    EXPECT_EQ(HemisphereAngleText(0, false, 2), "2" + kDegree + " 0' 0\" E");
}

TEST_F(NUnits, LatitudeAndLongitudeParts) {
    struct Case {
        int format;
        bool isLatitude;
        double value;
        std::string text;
    };
    // Formats 100 and 103 write minutes and seconds padded with blanks, 101 and 104 minutes with
    // four places, 102 and 105 degrees with six, and 202 seconds with three. The 1 passed to
    // LatLongPart shows in 100 and 103 alone. Minutes in 101, 104 and 202 are padded with zeros,
    // and a longitude of zero counts as east.
    const Case cases[] = {
        {102, true, -51.5, Loc("51.500000") + kDegree + " S"},
        {105, false, 0.25, Loc("0.250000") + kDegree + " E"},
        {101, true, 5.25, "5" + kDegree + Loc("15.0000") + "' N"},
        {104, false, -5.1, "5" + kDegree + Loc("06.0000") + "' W"},
        // Minutes that round up to 10 get no padding zero.
        {101, true, 5 + 9.99999 / 60, "5" + kDegree + Loc("10.0000") + "' N"},
        {202, false, -(2 + 3.0 / 60 + 5.5 / 3600), "2" + kDegree + " 03' " + Loc("05.500") + "\" W"},
        {202, true, 51 + 30.0 / 60 + 12.25 / 3600, "51" + kDegree + " 30' " + Loc("12.250") + "\" N"},
        {100, true, -51.5, "51" + kDegree + "30' 0.0\" S"},
        {103, false, 0, "0" + kDegree + " 0' 0.0\" E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatLongPart(c.format, 1, c.isLatitude, c.value), c.text) << c.format << " " << c.value;
}

// The letters of the 100 km squares, worked out by hand from the lettering: the 500 km square
// (S N H west, T O J east, from the south) and the square within it (A to Z without I, in rows
// of five from the north).
TEST_F(NUnits, GridSquareLettersByHand) {
    struct Case {
        int easting;
        int northing;
        const char* letters;
    };
    // For 5,1 the first letter is T, since 500 km begins the eastern column. Inside it the column
    // is 0 and the row is 1 from the south, so 3 from the north, and 3 x 5 + 0 = 15 letters after
    // A, leaving out I, is Q. Negative indices give no letters.
    const Case cases[] = {
        {0, 0, "SV"},  {4, 0, "SZ"},  {0, 4, "SA"},  {4, 4, "SE"},  {1, 1, "SR"},  {2, 1, "SS"},  {5, 0, "TV"},  {5, 1, "TQ"},
        {6, 3, "TG"},  {9, 4, "TE"},  {1, 5, "NW"},  {2, 8, "NH"},  {4, 9, "NE"},  {5, 5, "OV"},  {3, 6, "NT"},
        {0, 10, "HV"}, {3, 10, "HY"}, {4, 12, "HP"}, {3, 11, "HT"}, {4, 11, "HU"}, {5, 10, "JV"},
        {7, 14, "JC"}, {6, 2, "TM"},  {12, 2, "TN"}, {0, 17, "HL"},
        {-1, 0, ""},   {0, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridSquareLetters(c.easting, c.northing), c.letters) << c.easting << "," << c.northing;
}

TEST_F(NUnits, GridReferencesOfEveryForm) {
    struct Case {
        int form;
        double x;
        double y;
        std::string text;
    };
    // Even positive forms state the digits of both axes together, cut and not rounded. The
    // negative forms give what is left within the kilometre: -3 the metres with at least two
    // digits an axis, -2 the tens of metres cut, and -1 the tens rounded, unpadded and without the
    // square. So 345.67 m gives 34 in form -2 but 35 in form -1. Form 7, and a point west of the
    // origin, come out as two lengths.
    const Case cases[] = {
        {8, 530000, 180000, "TQ 3000 8000"},
        {10, 530000, 180000, "TQ 30000 80000"},
        {6, 530000, 180000, "TQ 300 800"},
        {4, 530000, 180000, "TQ 30 80"},
        {10, 651234.56, 312345.67, "TG 51234 12345"},
        {8, 651234.56, 312345.67, "TG 5123 1234"},
        {6, 651234.56, 312345.67, "TG 512 123"},
        {4, 651234.56, 312345.67, "TG 51 12"},
        {-3, 651234.56, 312345.67, "TG5112\r234345"},
        {-2, 651234.56, 312345.67, "TG5112\r2334"},
        {-1, 651234.56, 312345.67, "2335"},
        {-3, 530005, 180050, "TQ3080\r0550"},
        {-2, 530005, 180050, "TQ3080\r0005"},
        {-1, 530005, 180050, "05"},
        {8, 1234.5, 6789.1, "SV 0123 0678"},
        {7, 530000, 180000, Loc("530000.0") + " metres, " + Loc("180000.0") + " metres"},
        {8, -5, 180000, "-5000.00 mms, " + Loc("180000.0") + " metres"},
    };
    // At this scale short lengths are shown in millimetres. Each coordinate chooses for itself, so
    // x = -5 gives -5000.00 mms beside 180000.0 metres.
    CurrentScaleValue = 10;
    for (const Case& c : cases)
        EXPECT_EQ(GridRefText(c.form, c.x, c.y), c.text) << c.form << " " << c.x << "," << c.y;
}

// The reference tool writes letters and digits without blanks: compare after taking ours apart.
TEST_F(NUnits, GridReferencesAgreeWithGeographicLib) {
    // Counted so that the test cannot pass on loops that compared nothing; 3600 comparisons are
    // expected at the end.
    int compared = 0;
    for (int eastingIndex = 0; eastingIndex < 10; ++eastingIndex) {
        for (int northingIndex = 0; northingIndex < 15; ++northingIndex) {
            for (int step = 0; step < 6; ++step) {
                // The offsets stay below 100 km, at most 5 x 16487.3 + 211.37 = 82647.87, so each
                // point lies in the square its indices name. The fractions keep the points off
                // whole metres, where a tiny error would change a digit.
                const double x = eastingIndex * 100000.0 + step * 16487.3 + 211.37;
                const double y = northingIndex * 100000.0 + step * 15031.9 + 97.61;
                for (int digits = 2; digits <= 5; ++digits) {
                    std::string reference;
                    GeographicLib::OSGB::GridReference(x, y, digits, reference);
                    std::string ours = GridRefText(2 * digits, x, y);
                    std::erase(ours, ' ');
                    EXPECT_EQ(ours, reference) << x << "," << y << " with " << digits << " digits";
                    ++compared;
                }
                std::string full;
                GeographicLib::OSGB::GridReference(x, y, 5, full);
                std::string kilometres;
                GeographicLib::OSGB::GridReference(x, y, 2, kilometres);
                // The full text is two letters, five easting digits and five northing digits. For
                // TQ3000580050 these positions give 005 and 050, the metres within the kilometre.
                const std::string metresEast = full.substr(4, 3);
                const std::string metresNorth = full.substr(9, 3);
                const auto trimmed = [](const std::string& digits) { return std::to_string(std::stoi(digits)); };
                // Form -3 drops leading zeros but keeps at least two digits: 005 becomes 05, 050
                // becomes 50 and 234 stays.
                const auto padded = [&](const std::string& digits) {
                    const std::string text = trimmed(digits);
                    return text.size() < 2 ? "0" + text : text;
                };
                EXPECT_EQ(GridRefText(-3, x, y), kilometres + "\r" + padded(metresEast) + padded(metresNorth));
                EXPECT_EQ(GridRefText(-2, x, y),
                          kilometres + "\r" + metresEast.substr(0, 2) + metresNorth.substr(0, 2));
            }
        }
    }
    EXPECT_EQ(compared, 10 * 15 * 6 * 4);
}

TEST_F(NUnits, CoordinateTextsInEachProjectionStyle) {
    CurrentScaleValue = 10000;
    EXPECT_EQ(CoordinateTextIn(0, 530000, 180000), Loc("530000.0") + " metres, " + Loc("180000.0") + " metres");
    PlainCoordinates = false;
    EXPECT_EQ(CoordinateTextIn(0, 530000, 180000), "TQ 3000 8000");
    ProjectionCode = 0;
    EXPECT_EQ(CoordinateText(530000, 180000), "TQ 3000 8000");

    // Geographic points come in as x = longitude and y = latitude. Codes 100 and 101 write the
    // latitude first, 103 and 105 the longitude, from arguments in the same order.
    const double longitude = -0.25;
    const double latitude = 51.5;
    const std::string north3 = "51" + kDegree + "30' 0.000\" N";
    const std::string west3 = "0" + kDegree + "15' 0.000\" W";
    EXPECT_EQ(CoordinateTextIn(100, longitude, latitude), north3 + ",  " + west3);
    EXPECT_EQ(CoordinateTextIn(103, longitude, latitude), west3 + ",  " + north3);
    EXPECT_EQ(CoordinateTextIn(101, longitude, latitude),
              "51" + kDegree + Loc("30.0000") + "' N,  0" + kDegree + Loc("15.0000") + "' W");
    EXPECT_EQ(CoordinateTextIn(105, longitude, latitude),
              Loc("0.250000") + kDegree + " W,  " + Loc("51.500000") + kDegree + " N");
    CurrentScaleValue = 0.00005;
    EXPECT_EQ(CoordinateTextIn(100, longitude, latitude),
              "51" + kDegree + "30' 0.00000\" N,  0" + kDegree + "15' 0.00000\" W");

    CurrentScaleValue = 10000;
    // Code 200 rounds to whole metres, -89.6 to -90, where 201 keeps one decimal. Code 202 parts
    // latitude and longitude by a carriage return instead of a comma.
    EXPECT_EQ(CoordinateTextIn(200, 1234567.4, -89.6), Loc("1,234,567") + "m, -90m");
    EXPECT_EQ(CoordinateTextIn(201, 1500, 25), Loc("1500.0") + "m, " + Loc("25.0") + "m");
    EXPECT_EQ(CoordinateTextIn(202, longitude, latitude),
              "51" + kDegree + " 30' " + Loc("00.000") + "\" N\r0" + kDegree + " 15' " + Loc("00.000") + "\" W");
    EXPECT_EQ(CoordinateTextIn(7, 1500, 25), Loc("1500.0") + " metres, " + Loc("25.0") + " metres");
}
