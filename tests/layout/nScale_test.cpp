// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nScale.h"

#include "base/nUnits.h"
#include "tests/base/RecordingCanvas.h"
#include "base/nUtils.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A canvas on an image that also keeps every text drawn, with its place and alignment.
struct DrawnText {
    int x, y;
    std::string text;
    // Alignment in force when the text was drawn. It decides which point of the text x and y refer
    // to, so the positions mean little without it.
    unsigned align;
};

// Every text is still passed on to the painter, so one drawing can be checked both by its words
// and by its pixels. The bull's-eye tests use testsupport::RecordingCanvas instead, a different
// class that records shapes and pens too.
class RecordingCanvas : public platform::PainterCanvas {
public:
    using PainterCanvas::PainterCanvas;
    void TextOut(int x, int y, const std::string& text) override {
        texts.push_back({x, y, text, TextAlign()});
        PainterCanvas::TextOut(x, y, text);
    }
    // The words come in the order of drawing, and the tests rely on it: tick labels first, then
    // the unit word, then the scale text if there is one.
    std::vector<std::string> Words() const {
        std::vector<std::string> words;
        for (const DrawnText& each : texts)
            words.push_back(each.text);
        return words;
    }
    std::vector<DrawnText> texts;
};

// Units, projection and scaling as a test sets them, put back afterwards.
class ScaleBarTest : public ::testing::Test {
protected:
    // The drawing code reads these settings from globals. The old values are saved before the
    // neutral ones are set; in the other order TearDown would put the test's own values back.
    void SetUp() override {
        testsupport::QtTestApp();
        m_linear = LinearUnit;
        m_projection = ProjectionCode;
        m_factor = ScreenScalingFactor;
        m_grey = GreyDrawing;
        LinearUnit = 0;
        ProjectionCode = 0;
        ScreenScalingFactor = 1;
        GreyDrawing = false;
    }
    // Runs even when an ASSERT has ended the test early, so changed globals do not leak into the
    // next test.
    void TearDown() override {
        LinearUnit = m_linear;
        ProjectionCode = m_projection;
        ScreenScalingFactor = m_factor;
        GreyDrawing = m_grey;
    }
    // A bar at 4 pixels per millimetre and 1:10,000: 2.5 metres per pixel, a unit of 100 metres
    // 40 pixels long.
    static TScaleBarParams ScreenBar(int width = 400, double scale = 10000) {
        TScaleBarParams params;
        params.fontName = "Arial";
        params.fontHeight = 10;
        params.width = width;
        params.unitsPerMM = 4;
        params.scale = scale;
        return params;
    }

    int m_linear = 0, m_projection = 0;
    double m_factor = 1;
    bool m_grey = false;
};

} // namespace

// ChooseScaleBarUnit has three results: it returns the unit length, fills the global ScaleBarUnit,
// and may change the scale it was given. Each row checks all three.
TEST_F(ScaleBarTest, UnitsAreRoundLengthsOfTheScale) {
    struct Row {
        const char* label;
        int linearUnit;
        int projection;
        // Larger screen fonts need longer units to hold their labels: at 1:25,000 a factor of 1.5
        // turns the 250 into 500.
        double factor;
        double scale;
        // In metres for the metric rows and in yards for the imperial ones: 1760 yards are a mile,
        // in eight divisions of 220.
        double unit;
        int divisions;
        int sizeClass;
        const char* unitLabel;
        // Differs from scale only for lat/long, where the figure is turned into smaller angles:
        // 100 becomes 100 x 60 = 6000 minutes, 1 becomes 3600 seconds, and 500 stays in degrees.
        double scaleAfter;
        const char* angleWord;
    };
    const Row rows[] = {
        {"metric 1:25,000", 0, 0, 1, 25000, 250, 5, 1, "Kms", 25000, "degrees"},
        {"metric 1:1,000", 0, 0, 1, 1000, 10, 10, 0, "metres", 1000, "degrees"},
        {"metric 1:300", 1, 0, 1, 300, 2.5, 5, 0, "metres", 300, "degrees"},
        {"metric 1:2,000,000", 0, 0, 1, 2e6, 25000, 5, 2, "Kms", 2e6, "degrees"},
        {"metric, fonts at 150 %", 0, 0, 1.5, 25000, 500, 5, 1, "Kms", 25000, "degrees"},
        {"imperial 1:63,360", 2, 0, 1, 63360, 1760, 8, 2, "miles", 63360, "degrees"},
        {"imperial 1:10,000", 3, 0, 1, 10000, 100, 10, 0, "yds", 10000, "degrees"},
        {"lat/long 100", 0, 100, 1, 100, 100, 10, 0, "metres", 6000, "minutes"},
        {"lat/long 1", 0, 100, 1, 1, 50, 5, 0, "metres", 3600, "seconds"},
        {"lat/long 500", 0, 100, 1, 500, 5, 5, 0, "metres", 500, "degrees"},
    };
    for (const Row& row : rows) {
        LinearUnit = row.linearUnit;
        ProjectionCode = row.projection;
        ScreenScalingFactor = row.factor;
        // A fresh copy for each row, because the call takes the variable by reference and may
        // write to it.
        double scale = row.scale;
        // This call must come first, as the lines after it read the ScaleBarUnit that it fills.
        EXPECT_DOUBLE_EQ(ChooseScaleBarUnit(scale), row.unit) << row.label;
        EXPECT_EQ(ScaleBarUnit.divisions, row.divisions) << row.label;
        EXPECT_DOUBLE_EQ(ScaleBarUnit.divisionLength, row.unit / row.divisions) << row.label;
        EXPECT_EQ(ScaleBarUnit.sizeClass, row.sizeClass) << row.label;
        EXPECT_EQ(ScaleBarUnit.unitLabel, row.unitLabel) << row.label;
        EXPECT_DOUBLE_EQ(scale, row.scaleAfter) << row.label << ": the caller's scale";
        EXPECT_EQ(ScaleBarUnit.angleWord, row.angleWord) << row.label;
    }
}

// A label depends on more than its value: the mode converts it, the unit length settles the
// decimals, and the lat/long flag turns the conversion off.
TEST_F(ScaleBarTest, TickLabelsTakeTheUnitOfTheirMode) {
    struct Row {
        // Picks the conversion, as the rows show: 1 divides by 1000, 3 by 1760, 4 multiplies by
        // 1000, 10 by 3 and 11 by 36, so that a sixth gives "6". Mode 0 leaves the value as it is.
        int mode;
        // Distance between ticks. In mode 0 a unit of 10 gives whole numbers ("20"), but 2.5 needs
        // a decimal on every label, so 5 is written "5.0".
        double unit;
        double value;
        // When set, the value is an angle and is not converted: 0.5 in mode 1 stays "0.50" and is
        // not divided by 1000.
        bool latLong;
        const char* text;
    };
    const Row rows[] = {
        {1, 250, 0, false, "0"},      {1, 250, 250, false, "0.25"},
        {1, 250, 500, false, "0.50"}, {0, 10, 20, false, "20"},
        {3, 1760, 3520, false, "2"},  {10, 100, 200, false, "600"},
        {4, 0.5, 1, false, "1000"},   {0, 2.5, 5, false, "5.0"},
        {1, 0.25, 0.5, true, "0.50"}, {11, 1.0 / 12, 1.0 / 6, false, "6"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ScaleBarTickText(row.mode, row.unit, row.value, row.latLong), row.text)
            << "mode " << row.mode << ", value " << row.value;
}

TEST_F(ScaleBarTest, AlternatingBarOnThePage) {
    // 1:25,000 at 10 units per millimetre: 250 metres a unit, 100 units long; 9 units in the
    // width left after the texts' margins.
    QImage image = testsupport::WhiteImage(1100, 120);
    RecordingCanvas canvas(&image);
    TScaleBarParams params;
    params.fontName = "Arial";
    params.fontHeight = 25;
    params.width = 1000;
    params.unitsPerMM = 10;
    params.scale = 25000;
    DrawScaleBar(canvas, 6, 0, params);
    // Nine units have ten ticks, so indexes 0 to 9 are tick labels, 10 is the unit word and 11 the
    // scale text. IntegerWithThousands supplies the separator, so the test does not fix one
    // itself.
    const std::vector<std::string> expected = {"0",    "0.25", "0.50", "0.75",
                                               "1.00", "1.25", "1.50", "1.75",
                                               "2.00", "2.25", "km",   "1:" + IntegerWithThousands(25000)};
    EXPECT_EQ(canvas.Words(), expected);
    // Ticks every 100 units from the left margin of one font height; the unit word ends at the
    // bar's end, the scale text starts at its beginning, both below the bar (2.2 x 25 = 55).
    EXPECT_EQ(canvas.texts[0].x, 25);
    // The last tick: 25 + 9 x 100 = 925.
    EXPECT_EQ(canvas.texts[9].x, 925);
    EXPECT_EQ(canvas.texts[10].x, 925);
    EXPECT_EQ(canvas.texts[10].align, platform::AlignRight | platform::AlignTop);
    EXPECT_EQ(canvas.texts[11].x, 25);
    EXPECT_EQ(canvas.texts[11].y, 55);
    // The bar lies between rows 54 - 15 and 54: red, white, red ...
    EXPECT_EQ(image.pixelColor(75, 47), QColor(255, 0, 0));
    // The samples lie at the middle of a unit, clear of the outlines: the units span 25 to 125,
    // 125 to 225 and so on, and row 47 is about half way up the bar.
    EXPECT_EQ(image.pixelColor(175, 47), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(275, 47), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(975, 47), QColor(255, 255, 255)) << "past the last unit";
    EXPECT_EQ(image.pixelColor(125, 54), QColor(0, 0, 0)) << "the outline along the base";
}

TEST_F(ScaleBarTest, ScreenStyleUsesTheScaledTwelvePixelFontAndGreyWhenAsked) {
    ScreenScalingFactor = 1.5;
    GreyDrawing = true;
    QImage image = testsupport::WhiteImage(400, 80);
    RecordingCanvas canvas(&image);
    // The minus sign asks for the screen form of style 6. It ignores the font height of 10 set by
    // ScreenBar and uses 12 x 1.5 = 18.
    DrawScaleBar(canvas, -6, 0, ScreenBar(400, 10000));
    // 18 pixels of font: the bar starts 18 in and is round(2.2 x 18) = 40 high; at 150 % the unit
    // is 250 metres, 100 pixels.
    ASSERT_FALSE(canvas.texts.empty());
    EXPECT_EQ(canvas.texts.front().x, 18);
    EXPECT_EQ(canvas.Font().height, 18);
    // One unit after the start: 18 + 100.
    EXPECT_EQ(canvas.texts[1].x, 118);
    // All three channels get the mean of the red's, 255 / 3 = 85.
    EXPECT_EQ(image.pixelColor(60, 36), QColor(85, 85, 85)) << "the red is greyed";
    EXPECT_EQ(canvas.texts.back().y, 40);
}

TEST_F(ScaleBarTest, ImperialScaleTextTellsFeetPerInch) {
    LinearUnit = 2;
    QImage image = testsupport::WhiteImage(600, 80);
    RecordingCanvas canvas(&image);
    DrawScaleBar(canvas, 0, 0, ScreenBar(600, 63360));
    const std::vector<std::string> words = canvas.Words();
    ASSERT_GE(words.size(), 2u);
    // An inch on paper stands for 63,360 inches on the ground, and 63,360 / 12 = 5280 feet.
    EXPECT_EQ(words.back(), "1:" + IntegerWithThousands(63360) + "  1\" = 5280 feet");
    EXPECT_EQ(words[words.size() - 2], "miles");
    // The line bar labels its first unit 1, then 0, 1, 2 ...: whole miles.
    EXPECT_EQ(words[0], "1");
    EXPECT_EQ(words[1], "0");
}

TEST_F(ScaleBarTest, LatLongBarsShowTheAngleWordAndNoScaleText) {
    ProjectionCode = 100;
    QImage image = testsupport::WhiteImage(400, 80);
    RecordingCanvas canvas(&image);
    // 100 degrees per paper length: minutes, 6,000 per paper length.
    DrawScaleBar(canvas, 6, 0, ScreenBar(400, 100));
    ASSERT_FALSE(canvas.texts.empty());
    // The angle word is the last text here, where other bars end with the scale text; the loop
    // below makes sure that none was drawn earlier either.
    EXPECT_EQ(canvas.texts.back().text, "minutes");
    for (const DrawnText& each : canvas.texts)
        EXPECT_EQ(each.text.rfind("1:", 0), std::string::npos) << each.text;
}

// Two ways to get no bar: a style number that has no drawing of its own, and a box too narrow for
// one unit. The unit word and the scale text appear in both cases.
TEST_F(ScaleBarTest, OtherStylesAndNarrowBoxesDrawOnlyTheTexts) {
    for (const int width : {400, 40}) {
        QImage image = testsupport::WhiteImage(420, 80);
        RecordingCanvas canvas(&image);
        // Style 9 is tried in the wide box, so that missing room cannot be the reason for the
        // missing bar. In the box of 40, the margin of 10 already leaves less than the 40 pixels
        // of a unit.
        DrawScaleBar(canvas, width == 400 ? 9 : 6, 0, ScreenBar(width, 10000));
        const std::vector<std::string> words = canvas.Words();
        if (width == 40) {
            // No whole unit fits: the one tick at the start, then the texts.
            EXPECT_EQ(words, (std::vector<std::string>{"0", "metres", "1:" + IntegerWithThousands(10000)}));
        } else {
            EXPECT_EQ(words, (std::vector<std::string>{"metres", "1:" + IntegerWithThousands(10000)}));
        }
        // The corners are inclusive, so this searches the whole image for the bar's red.
        EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 0, 0, 419, 79), 0) << width;
    }
    // A scale of 0 draws nothing at all.
    QImage image = testsupport::WhiteImage(400, 80);
    RecordingCanvas canvas(&image);
    DrawScaleBar(canvas, 6, 0, ScreenBar(400, 0));
    EXPECT_TRUE(canvas.texts.empty());
}

TEST_F(ScaleBarTest, ChequeredAndDiagonalBarsDrawTheirParts) {
    struct Row {
        int style;
        bool red;
        // A bar is 2.2 x 10 = 22 rows high, which makes row 21 its base; for the diagonal ones
        // with 67 rows it is row 66.
        QPoint black; // on the base line
        // Twelve either way: nine units give ten tick labels, eight give nine and the additional
        // 0, and the unit word and the scale text follow.
        size_t texts;
    };
    // 9 units of 40 pixels from x = 10; the diagonal scale keeps 5 font heights and has 8, and
    // labels its diagonal's end with a 0 of its own. The diagonal bars are 67 rows high.
    const Row rows[] = {
        {2, true, QPoint(200, 21), 12},
        {3, false, QPoint(200, 21), 12},
        {4, false, QPoint(200, 66), 12},
        {5, true, QPoint(200, 66), 12},
    };
    for (const Row& row : rows) {
        QImage image = testsupport::WhiteImage(420, 120);
        RecordingCanvas canvas(&image);
        DrawScaleBar(canvas, row.style, 0, ScreenBar(400, 10000));
        // Setting KTX_KEEP_IMAGES to an existing folder keeps the drawn bars there for viewing. It
        // has no influence on the checks.
        if (const char* keep = std::getenv("KTX_KEEP_IMAGES"))
            image.save(QString::fromStdString(std::string(keep) + "/scale_bar_" + std::to_string(row.style) +
                                              ".png"));
        const int red = testsupport::CountColour(image, QColor(255, 0, 0), 0, 0, 419, 119);
        if (row.red)
            EXPECT_GT(red, 20) << row.style;
        else
            EXPECT_EQ(red, 0) << row.style;
        EXPECT_EQ(image.pixelColor(row.black), QColor(0, 0, 0)) << row.style;
        EXPECT_EQ(canvas.texts.size(), row.texts) << row.style;
    }
}

// Rings at 1:25,000 on a page (10 units per mm, 2.5 m per unit): a unit of 250 m in five
// divisions of 50 m, so a ring every 20 units, black at every fifth; labels in kilometres.
TEST_F(ScaleBarTest, BullsEyeRingsAtRoundDistances) {
    testsupport::RecordingCanvas canvas;
    // The centre is (500, 400) and the largest radius 300 units, which is 750 metres. Three units
    // of 250 metres fit, so five divisions each give the 15 rings.
    DrawBullsEye(canvas, 0, 500, 400, 300, 10, 25000);
    const auto rings = canvas.OfKind("ellipse");
    ASSERT_EQ(rings.size(), 15u);
    for (size_t i = 0; i < rings.size(); ++i) {
        // An ellipse is recorded by two opposite corners of its box. Ring 1 has radius 20, so its
        // left edge is at 480 and its bottom edge at 420.
        const int r = 20 * static_cast<int>(i + 1);
        EXPECT_EQ(rings[i].points[0].x, 500 - r) << "ring " << i + 1;
        EXPECT_EQ(rings[i].points[1].y, 400 + r) << "ring " << i + 1;
        const bool whole = (i + 1) % 5 == 0;
        EXPECT_EQ(rings[i].pen.colour, whole ? platform::RgbColour(0, 0, 0) : platform::RgbColour(192, 192, 192))
            << "ring " << i + 1;
    }
    std::vector<std::string> labels;
    std::vector<int> labelX;
    for (const auto& text : canvas.OfKind("text")) {
        labels.push_back(text.text);
        labelX.push_back(text.points[0].x);
        EXPECT_EQ(text.textColour, platform::RgbColour(255, 0, 0));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"0.25", "0.50", "0.75", "Kms"}));
    // Each label stands where its black ring crosses the horizontal to the right of the centre,
    // 500 + 100, + 200 and + 300. The unit word shares the last place.
    EXPECT_EQ(labelX, (std::vector<int>{600, 700, 800, 800}));
    // Looks for the horizontal arm of the cross, from 500 - 300 to 500 + 300. Other polylines may
    // be recorded as well, so one match is enough.
    bool crossReachesTheOuterRing = false;
    for (const auto& line : canvas.OfKind("polyline"))
        if (line.points.size() == 2 && line.points[0].x == 200 && line.points[1].x == 800)
            crossReachesTheOuterRing = true;
    EXPECT_TRUE(crossReachesTheOuterRing);
}

TEST_F(ScaleBarTest, BullsEyeInMilesAndNothingWhenNoUnitFits) {
    LinearUnit = 2;
    testsupport::RecordingCanvas miles;
    // One canvas unit is 6.336 metres here, so the radius of 600 covers about 3802 metres or 2.36
    // miles. Only whole miles are drawn, which leaves two.
    DrawBullsEye(miles, 0, 0, 0, 600, 10, 63360);
    std::vector<std::string> labels;
    for (const auto& text : miles.OfKind("text"))
        labels.push_back(text.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "miles"}));
    EXPECT_EQ(miles.OfKind("ellipse").size(), 16u) << "two miles of eight divisions";

    LinearUnit = 0;
    testsupport::RecordingCanvas none;
    DrawBullsEye(none, 0, 500, 400, 99, 10, 25000);
    // The list of all calls is checked, not just the ellipses: without a ring there is no cross
    // and no label either.
    EXPECT_TRUE(none.calls.empty()) << "not one 250 m ring fits in 247.5 m";
}
