// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLabelBox.h"

#include "base/nFont.h"
#include "platform/CanvasFont.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;
using rendertest::ObjectOf;

namespace {

// Checks the size, place, box and text of object labels as calls recorded on a canvas. A style
// built from a few values and a frame giving the scale go into DrawObjectLabel, or into
// DrawLabelOfObject, which works out the anchor from the object first. DrawLabelBox can also be
// tested alone: it leaves its geometry behind for LastLabelBox, and WriteTableLabel takes its
// position from there, so the box must be drawn before the table text is written. Expected places
// are worked out from the label size or from measured text, not copied from a run.
const ColourRef kBlue = RgbColour(0, 0, 200);

// A positive height is in millimetres on paper, a negative one in metres on the ground. Symbol
// code 255 is set last so that every label starts from the same symbol setting; the test of labels
// beside symbols replaces it with 3.
TStyleRec LabelStyle(double heightMm, uint8_t background = LabelTransparent, ColourRef backgroundColour = 0) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetFontName("Liberation Sans");
    style.SetLabelHeight(heightMm);
    style.SetLabelColour(RgbColour(10, 20, 30));
    style.SetByte(StyleOffset::LabelBackground, background);
    style.SetColour(StyleOffset::LabelBackgroundColour, backgroundColour);
    style.SetByte(StyleOffset::SymbolCode, 255);
    return style;
}

// Paper heights scale with pixelsPerMM and ground heights with metresPerPixel, so a test using
// only paper heights can leave the second at 1.
TlabelFrame Frame(double pixelsPerMM, double metresPerPixel = 1) {
    TlabelFrame frame;
    frame.pixelsPerMM = pixelsPerMM;
    frame.metresPerPixel = metresPerPixel;
    return frame;
}

// The same font serves the boxes drawn and the widths measured for comparison; with different
// fonts the expected corners would not match.
const FontSpec kFont = MakePlainFont(20, false, false, "Liberation Sans");

} // namespace

TEST(DrawObjectLabel, SizeFromTheLabelHeightAndTooSmallLabelsAreLeftOut) {
    // Qt needs an application object before fonts can be used, so this comes before any label is
    // drawn or measured.
    testsupport::QtTestApp();
    struct Row {
        const char* label;
        double height;
        double pixelsPerMM;
        double metresPerPixel;
        int fontHeight; // 0: not drawn
    };
    // The font height is 1.4 times the label height in canvas units. On paper 1.4 x 2.5 x 4 = 14;
    // on the ground 10 m at 0.5 m per pixel are 20 pixels, and 1.4 x 20 = 28, with pixelsPerMM
    // playing no part. Labels of 3.5 and 2.8 units are left out, so the limit lies somewhere above
    // 3.5 and no higher than 14.
    const Row rows[] = {
        {"2.5 mm at 4 pixels per mm", 2.5, 4, 1, -14},
        {"2.5 mm at 1 pixel per mm is 3.5 units", 2.5, 1, 1, 0},
        {"10 m on the ground at half a metre per pixel", -10, 3.5, 0.5, -28},
        {"2 m on the ground at 1 metre per pixel is 2.8 units", -2, 3.5, 1, 0},
    };
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawObjectLabel(canvas, "Oxford", 2, LabelStyle(row.height), ObjectText, 0, 100, 0, true, 50, 50,
                        Frame(row.pixelsPerMM, row.metresPerPixel));
        const auto texts = canvas.OfKind("text");
        // For a label left out the text list is empty, so the loop must go on before texts[0] is
        // read.
        if (row.fontHeight == 0) {
            EXPECT_TRUE(texts.empty()) << row.label;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << row.label;
        EXPECT_EQ(texts[0].font.height, row.fontHeight) << row.label;
        EXPECT_EQ(texts[0].text, "Oxford");
        EXPECT_EQ(texts[0].textColour, RgbColour(10, 20, 30));
    }
    // Empty texts, and lines and polygons whose style does not label them, draw nothing.
    TStyleRec unlabelled = LabelStyle(2.5);
    // Both switches are off in one style, and the object kind passed in decides which of them
    // applies.
    unlabelled.SetByte(StyleOffset::LabelLines, 0);
    unlabelled.SetByte(StyleOffset::LabelPolygons, 0);
    testsupport::RecordingCanvas canvas;
    DrawObjectLabel(canvas, "  ", 2, LabelStyle(2.5), ObjectText, 0, 100, 0, true, 50, 50, Frame(4));
    DrawObjectLabel(canvas, "A", 2, unlabelled, ObjectLine, 0, 100, 0, true, 50, 50, Frame(4));
    DrawObjectLabel(canvas, "A", 2, unlabelled, ObjectPolygon, 0, 100, 0, true, 50, 50, Frame(4));
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(DrawObjectLabel, PlacementByObjectKindAlignmentAndLines) {
    testsupport::QtTestApp();
    // s = 1.4 x 5 x 2 = 14 units.
    struct Row {
        const char* label;
        int kind;
        int alignment;
        bool mirror;
        CanvasPoint at;
        unsigned align;
    };
    // 0.35 s is 4.9, rounded to 5: the baseline lies at 95 where y grows upwards (mirror true) and
    // at 105 where it grows downwards. Arrow text keeps 4 units clear of its anchor, to the right
    // when aligned left and to the left when aligned right.
    const Row rows[] = {
        {"polygon, y up: the baseline goes down 0.35 s", ObjectPolygon, 1, true, {100, 95}, AlignCentre},
        {"polygon, y down", ObjectPolygon, 1, false, {100, 105}, AlignCentre},
        {"arrow text right of its anchor", ObjectArrow, 0, true, {104, 100}, AlignLeft},
        {"arrow text left of its anchor", ObjectArrow, 2, true, {96, 100}, AlignRight},
        {"text object unmoved", ObjectText, 2, true, {100, 100}, AlignRight},
    };
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        TStyleRec style = LabelStyle(5);
        // Without this the polygon rows could draw no text at all; the other kinds in the table do
        // not depend on it.
        style.SetByte(StyleOffset::LabelPolygons, 1);
        DrawObjectLabel(canvas, "Lake", 2, style, row.kind, row.alignment, 100, 0, row.mirror, 100, 100,
                        Frame(2));
        const auto texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 1u) << row.label;
        EXPECT_EQ(texts[0].points[0], row.at) << row.label;
        EXPECT_EQ(texts[0].textAlign, AlignBaseline | row.align) << row.label;
    }
    // Lines of a text follow one another one label size down the canvas.
    testsupport::RecordingCanvas canvas;
    // A carriage return with a line feed counts as one break, just like a carriage return alone,
    // so three lines result and no empty one. With s = 14 and y growing upwards they stand at 100,
    // 86 and 72.
    DrawObjectLabel(canvas, "North\r\nGate\rPark", 2, LabelStyle(5), ObjectText, 0, 100, 0, true, 100, 100,
                    Frame(2));
    const auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Gate");
    EXPECT_EQ(texts[1].points[0], (CanvasPoint{100, 86}));
    EXPECT_EQ(texts[2].points[0], (CanvasPoint{100, 72}));
}

TEST(DrawLabelBox, GeometryTable) {
    testsupport::QtTestApp();
    // The box is as wide as the text with a blank on either side, hence the blanks in the measured
    // string.
    const CanvasSize extent = MeasureText(kFont, " AB ");
    // The baseline runs through y = 200, with 0.8 of the text height above it and the rest below.
    // For a height of 23, 0.8 x 23 = 18.4 gives a top of 218 and a lower edge of 195.
    const int w = extent.width, d = extent.height, top = 200 + static_cast<int>(std::nearbyint(0.8 * d));
    struct Row {
        const char* label;
        const char* text;
        int alignment;
        bool mirror;
        double angle;
        int spacing;
        CanvasPoint first, third; // the corner on the first edge at the left, the far corner at the right
    };
    // The anchor is passed as y, then x: 200, 100. Centring halves the width in whole numbers and
    // adds the full width again, so an odd width is not lost: 31 wide runs from 85 to 116.
    // Mirroring turns an offset of +18 into -18. A quarter turn takes an offset (dx, dy) to (-dy,
    // dx). More lines deepen the box by 25 each, while its top stays put.
    const Row rows[] = {
        {"left", "AB", 0, false, 0, 25, {100, top}, {100 + w, top - d}},
        {"centre", "AB", 1, false, 0, 25, {100 - w / 2, top}, {100 - w / 2 + w, top - d}},
        {"right", "AB", 2, false, 0, 25, {100 - w, top}, {100, top - d}},
        {"mirrored about the anchor", "AB", 0, true, 0, 25, {100, 400 - top}, {100 + w, 400 - top + d}},
        {"turned a quarter",
         "AB",
         0,
         false,
         90,
         25,
         {100 - (top - 200), 200},
         {100 - (top - d - 200), 200 + w}},
        {"three lines two spacings deeper",
         "AB\r\nAB\rAB",
         0,
         false,
         0,
         25,
         {100, top},
         {100 + w, top - d - 50}},
    };
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawLabelBox(canvas, row.text, kFont, row.mirror, false, 0, kBlue, row.angle, row.alignment,
                     row.spacing, 200, 100);
        // The box describes the latest DrawLabelBox call, so it is fetched anew for every row. Its
        // outline has five points, the last repeating the first.
        const TlabelBox& box = LastLabelBox();
        EXPECT_EQ(box.outline[0], row.first) << row.label;
        EXPECT_EQ(box.outline[2], row.third) << row.label;
        EXPECT_EQ(box.outline[4], box.outline[0]) << row.label;
        const auto polygons = canvas.OfKind("polygon");
        ASSERT_EQ(polygons.size(), 1u) << row.label;
        EXPECT_EQ(polygons[0].brush.colour, kBlue) << row.label;
        EXPECT_EQ(polygons[0].mix, MixCopyPen) << row.label;
    }
}

TEST(DrawLabelBox, FillModesShadowAndOutlineOnly) {
    testsupport::QtTestApp();
    testsupport::RecordingCanvas semi;
    // Fill mode 1 paints twice: the grey is merged in to lighten what lies below, then the colour
    // is masked in to tint it. With merge as OR and mask as AND, a black channel becomes 210, and
    // 210 AND 200 leaves 192 of blue; over white it is 200. The order matters, since merging last
    // would wash out the tint.
    DrawLabelBox(semi, "AB", kFont, false, false, 1, kBlue, 0, 0, 25, 200, 100);
    auto polygons = semi.OfKind("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].brush.colour, RgbColour(210, 210, 210));
    EXPECT_EQ(polygons[0].mix, MixMergePen);
    EXPECT_EQ(polygons[1].brush.colour, kBlue);
    EXPECT_EQ(polygons[1].mix, MixMaskPen);

    testsupport::RecordingCanvas shadowed;
    DrawLabelBox(shadowed, "AB", kFont, false, true, 0, kBlue, 0, 0, 25, 200, 100);
    polygons = shadowed.OfKind("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    // The shadow is the box moved by a fifth of the first line's height, right and towards smaller
    // y, which is down for an unmirrored box. It is drawn first so that the box covers all but its
    // edge.
    const int offset = static_cast<int>(std::nearbyint(LastLabelBox().firstLineHeight / 5.0));
    EXPECT_EQ(polygons[0].brush.colour, RgbColour(128, 128, 128));
    EXPECT_EQ(polygons[0].pen.style, PenStyle::Null);
    EXPECT_EQ(polygons[0].mix, MixMaskPen);
    EXPECT_EQ(polygons[0].points[0].x, LastLabelBox().outline[0].x + offset);
    EXPECT_EQ(polygons[0].points[0].y, LastLabelBox().outline[0].y - offset);

    testsupport::RecordingCanvas outlineOnly;
    // A fill colour of 0 means no fill, so black cannot be asked for with it; the closed outline
    // is then drawn as a polyline of five points.
    DrawLabelBox(outlineOnly, "AB", kFont, false, false, 0, 0, 0, 0, 25, 200, 100);
    EXPECT_TRUE(outlineOnly.OfKind("polygon").empty());
    ASSERT_EQ(outlineOnly.OfKind("polyline").size(), 1u);
    EXPECT_EQ(outlineOnly.OfKind("polyline")[0].points.size(), 5u);
}

TEST(DrawLabelBox, TableCaptionWithBandDividerAndRules) {
    testsupport::QtTestApp();
    // The first line is the title, and in each further line the tilde parts the left cell from the
    // right one.
    const std::string caption = "Survey\rname~Ann\rtown~Oxford";
    testsupport::RecordingCanvas canvas;
    DrawLabelBox(canvas, caption, kFont, false, false, 0, kBlue, 0, 0, 25, 200, 100);
    const TlabelBox& box = LastLabelBox();
    // The left column is as wide as its widest cell, whichever row holds it. The tilde is measured
    // with both columns, which leaves room around the divider.
    EXPECT_EQ(box.firstColumn,
              std::max(MeasureText(kFont, " town~").width, MeasureText(kFont, " name~").width));
    EXPECT_EQ(box.secondColumn, MeasureText(kFont, "~Oxford ").width);
    const auto polygons = canvas.OfKind("polygon");
    // The order is body, band, outline: the band covers the top of the tinted body, and the
    // empty-brushed outline comes last because the band would otherwise hide part of it.
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_EQ(polygons[0].brush.colour, MixColours(kBlue, RgbColour(255, 255, 255), 50))
        << "the body half tinted";
    EXPECT_EQ(polygons[1].brush.colour, kBlue) << "the band behind the title";
    EXPECT_EQ(polygons[1].pen.style, PenStyle::Null);
    const int top = box.outline[0].y;
    // 1.1 x 25 = 27.5, rounded to 28.
    EXPECT_EQ(polygons[1].points[2].y, top - 28) << "1.1 line spacings deep";
    EXPECT_EQ(polygons[2].brush.style, BrushStyle::Null) << "outlined again";

    testsupport::RecordingCanvas written;
    // This goes to a second canvas and still finds its place, so the position comes from the last
    // box drawn and not from the canvas.
    WriteTableLabel(written, caption, 25);
    const auto texts = written.OfKind("text");
    // The title and two cells for each of the two rows make five texts, written row by row.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, " Survey ");
    EXPECT_EQ(texts[0].points[0], (CanvasPoint{100, top - 25}));
    const int divider = 100 + box.firstColumn;
    // Left cells end at the divider and right cells begin there, so only the alignment keeps them
    // apart.
    EXPECT_EQ(texts[1].text, " name");
    EXPECT_EQ(texts[1].textAlign, AlignBaseline | AlignRight);
    EXPECT_EQ(texts[2].text, " Ann ");
    EXPECT_EQ(texts[2].points[0], (CanvasPoint{divider, top - 50}));
    EXPECT_EQ(texts[2].textAlign, AlignBaseline | AlignLeft);
    const auto lines = written.OfKind("polyline");
    ASSERT_EQ(lines.size(), 3u) << "two rules and the divider";
    EXPECT_EQ(lines[0].points[0].y, top - 28);
    EXPECT_EQ(lines[1].points[0].y, top - 52); // 2.1 spacings, halves to even
    EXPECT_EQ(lines[2].points[0], (CanvasPoint{divider, top - 28}));
    EXPECT_EQ(lines[2].points[1], (CanvasPoint{divider, box.outline[2].y}));

    // One line break: no rules, the divider alone.
    testsupport::RecordingCanvas single;
    // The count covers both calls on this canvas: the filled box adds no polyline, so the one
    // found is the divider.
    DrawLabelBox(single, "Survey\rname~Ann", kFont, false, false, 0, kBlue, 0, 0, 25, 200, 100);
    WriteTableLabel(single, "Survey\rname~Ann", 25);
    EXPECT_EQ(single.OfKind("polyline").size(), 1u);
}

TEST(DrawObjectLabel, BoxKindsAndDataTables) {
    testsupport::QtTestApp();
    struct Row {
        uint8_t background;
        int labelKind;
        ColourRef colour;
        size_t polygons, polylines;
        PenStyle pen;
    };
    // For the plain label kind, transparent and translucent backgrounds draw no box, and a border
    // shows only as the pen of the filled polygon, not as a polyline. The shadow row expects a
    // null pen because its first polygon is the shadow.
    const Row rows[] = {
        {LabelTransparent, 2, kBlue, 0, 0, PenStyle::Solid},
        {LabelTranslucent, 2, kBlue, 0, 0, PenStyle::Solid},
        {LabelOpaque, 2, kBlue, 1, 0, PenStyle::Null},
        {LabelOpaqueBorder, 2, kBlue, 1, 0, PenStyle::Solid},
        {LabelOpaqueShadow, 2, kBlue, 2, 0, PenStyle::Null}, // the shadow first
        {LabelTranslucentBorder, 2, kBlue, 1, 0, PenStyle::Solid},
        {LabelTransparent, 11, 0, 0, 1, PenStyle::Solid}, // a data table keeps its box outline
    };
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawObjectLabel(canvas, "Ann", row.labelKind, LabelStyle(5, row.background, row.colour), ObjectPoint,
                        0, 100, 0, true, 100, 100, Frame(2));
        const auto polygons = canvas.OfKind("polygon");
        EXPECT_EQ(polygons.size(), row.polygons) << int(row.background);
        EXPECT_EQ(canvas.OfKind("polyline").size(), row.polylines) << int(row.background);
        if (!polygons.empty()) {
            EXPECT_EQ(polygons[0].pen.style, row.pen) << int(row.background);
        }
        ASSERT_EQ(canvas.OfKind("text").size(), 1u);
        // Blanks are added only where a box is filled; the data table has an outline but a
        // transparent background, so its text stays bare.
        const bool padded = row.background != LabelTransparent && row.background != LabelTranslucent;
        EXPECT_EQ(canvas.OfKind("text")[0].text, padded ? " Ann " : "Ann") << int(row.background);
    }
    // Data charts belong to the chart painter: nothing is drawn for them here.
    testsupport::RecordingCanvas chart;
    DrawObjectLabel(chart, "Ann", 12, LabelStyle(5, LabelOpaqueBorder, kBlue), ObjectPoint, 0, 100, 0, true,
                    100, 100, Frame(2));
    EXPECT_TRUE(chart.calls.empty());
}

TEST(DrawObjectLabel, MarkerLabels) {
    testsupport::QtTestApp();
    testsupport::RecordingCanvas canvas;
    // The first field picks the marker and is not written; the second goes in bold and the third
    // in normal weight. With p = 10 the font heights 12 and 9 are 1.2 p and 0.9 p, and the divider
    // starts at the circle's left edge, 100 - 18 = 82.
    DrawObjectLabel(canvas, "|1-5|A7|2.5 ha", 8, LabelStyle(5), ObjectText, 1, 100, 0, true, 100, 100,
                    Frame(2));
    // p = 5 mm x 2 = 10 units.
    const auto circles = canvas.OfKind("ellipse");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].points[0], (CanvasPoint{100 - 18, 100 - 18})) << "radius 1.85 p, halves to even";
    EXPECT_EQ(circles[0].brush.colour, RgbColour(255, 255, 255));
    const auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "A7");
    EXPECT_EQ(texts[0].font.weight, 700);
    EXPECT_EQ(texts[0].font.height, -12);
    EXPECT_EQ(texts[0].points[0], (CanvasPoint{100, 85})) << "on a canvas whose y grows upwards";
    EXPECT_EQ(texts[1].text, "2.5 ha");
    EXPECT_EQ(texts[1].font.weight, 400);
    EXPECT_EQ(texts[1].font.height, -9);
    EXPECT_EQ(texts[1].points[0], (CanvasPoint{100, 103}));
    ASSERT_EQ(canvas.OfKind("polyline").size(), 1u);
    EXPECT_EQ(canvas.OfKind("polyline")[0].points[0], (CanvasPoint{82, 100}));

    testsupport::RecordingCanvas unknown;
    // The first field, 2, names no marker known to the painter, so neither circle nor texts
    // appear.
    DrawObjectLabel(unknown, "|2|A7|x", 8, LabelStyle(5), ObjectText, 1, 100, 0, true, 100, 100, Frame(2));
    EXPECT_TRUE(unknown.OfKind("ellipse").empty());
    EXPECT_TRUE(unknown.OfKind("text").empty());
}

TEST(DrawLabelOfObject, AnchorsBesideSymbolsAndOffLines) {
    testsupport::QtTestApp();
    // A point with a symbol and no stored offset: 4 mm below its vertex (2 pixels per mm).
    TStyleRec style = LabelStyle(5);
    // A symbol of 5 mm at 2 pixels per mm is 10 units across, the 10 in the clearance worked out
    // below. That clearance is negative, so it takes back part of the shift: the text ends at 90
    // instead of 85.
    style.SetByte(StyleOffset::SymbolCode, 3);
    style.SetSymbolSize(5);
    const gobRecPtr point = ObjectOf(ObjectPoint, "100 100");
    SetObjectString(point->name, "Well");
    testsupport::RecordingCanvas canvas;
    DrawLabelOfObject(canvas, *point, style, Frame(2), 2);
    ASSERT_EQ(canvas.OfKind("text").size(), 1u);
    // 100 - 8 (4 mm), then down s / 2 = 7 and by the clearance 0.6 x 10 - 0.8 x 14 = -5.2.
    EXPECT_EQ(canvas.OfKind("text")[0].points[0], (CanvasPoint{100, 100 - 8 - 7 + 5}));

    // A line labelled at its middle, moved off it along the label angle.
    const gobRecPtr line = ObjectOf(ObjectLine, "0 0, 200 0");
    SetObjectString(line->name, "Road");
    // The size is a percentage that scales the label height, and so also the distance from the
    // line. Half of that size would halve the 2.33 units.
    line->size = 100;
    TStyleRec lineStyle = LabelStyle(5);
    lineStyle.SetByte(StyleOffset::LabelLines, 1);
    testsupport::RecordingCanvas lines;
    DrawLabelOfObject(lines, *line, lineStyle, Frame(2), 2);
    ASSERT_EQ(lines.OfKind("text").size(), 1u);
    // 100 % x 1.4 x 5 mm x 2 units per mm / 6 = 2.33 units up.
    EXPECT_EQ(lines.OfKind("text")[0].points[0], (CanvasPoint{100, 2}));
}

TEST(DrawAnchorMarkers, SquaresForTextsCirclesForArrowsAndLabelPoints) {
    testsupport::QtTestApp();
    const gobRecPtr text = ObjectOf(ObjectText, "10 10, 50 10");
    const gobRecPtr arrow = ObjectOf(ObjectArrow, "10 10, 50 30");
    const gobRecPtr line = ObjectOf(ObjectLine, "0 0, 100 0");
    // All three objects share one canvas, so the circles come in drawing order: two for the
    // arrow's ends, then one for the line.
    testsupport::RecordingCanvas canvas;
    DrawAnchorMarkers(canvas, *text, Frame(2));
    DrawAnchorMarkers(canvas, *arrow, Frame(2));
    DrawAnchorMarkers(canvas, *line, Frame(2));
    ASSERT_EQ(canvas.OfKind("rectangle").size(), 1u);
    // Markers reach 4 units each way from their point, so 10 becomes 6. The text object has two
    // vertices but is marked only at its first.
    EXPECT_EQ(canvas.OfKind("rectangle")[0].points[0], (CanvasPoint{6, 6}));
    const auto circles = canvas.OfKind("ellipse");
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[1].points[1], (CanvasPoint{54, 34}));
    // The line is marked at its middle, (50, 0), where its label would stand, and not at its ends.
    EXPECT_EQ(circles[2].points[0], (CanvasPoint{46, -4}));
    EXPECT_EQ(circles[0].brush.colour, RgbColour(220, 255, 255));
    EXPECT_EQ(circles[0].pen.colour, RgbColour(0, 0, 255));
}

TEST(MixColours, BlendsAndClampsThePercent) {
    // The percentage is the share of the second colour. Half way from 0, 100 and 200 to 255 gives
    // 127.5, 177.5 and 227.5, each rounded up here.
    EXPECT_EQ(MixColours(RgbColour(0, 100, 200), RgbColour(255, 255, 255), 50), RgbColour(128, 178, 228));
    // 150 counts as 100 and gives the second colour alone; -5 counts as 0 and gives the first.
    EXPECT_EQ(MixColours(RgbColour(0, 100, 200), RgbColour(255, 0, 0), 150), RgbColour(255, 0, 0));
    EXPECT_EQ(MixColours(RgbColour(0, 100, 200), RgbColour(255, 0, 0), -5), RgbColour(0, 100, 200));
}

// A last line with character codes or characters beyond ASCII is written as the wide-text writer
// reads it, where a plain line is written: its codes become their characters.
TEST(DrawObjectLabel, CharacterCodesOfTheLastLineBecomeTheirCharacters) {
    testsupport::QtTestApp();
    // A bare ampersand is no character code and must stay as it is. The accented letter is spelt
    // as its two UTF-8 bytes, so the test does not depend on the encoding of the source.
    const struct {
        const char* label;
        const char* written;
    } rows[] = {{"A&#66;C", "ABC"}, {"Caf\xC3\xA9", "Caf\xC3\xA9"}, {"ABC", "ABC"}, {"A&B", "A&B"}};
    std::vector<CanvasPoint> places;
    for (const auto& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawObjectLabel(canvas, row.label, 2, LabelStyle(5), ObjectText, 0, 100, 0, true, 100, 100, Frame(2));
        const auto texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 1u) << row.label;
        EXPECT_EQ(texts[0].text, row.written) << row.label;
        places.push_back(texts[0].points[0]);
    }
    // The plain "ABC" is among the rows, so equal places show that both ways of writing put the
    // text on the same anchor.
    for (const CanvasPoint& place : places)
        EXPECT_EQ(place, places.front());
}
