// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLineStyle.h"

#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "render/RenderLog.h"
#include "render/npoly.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/GeosReference.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testsupport::RecordingCanvas;

namespace {

// Tests how styled lines reach a canvas: pens and dash patterns, symbols and zigzags along a line,
// bands and side lines beside it, and the offset geometry. Most cases build a TStyleRec, call one
// drawing routine and then inspect either the calls kept by a RecordingCanvas or the pixels of a
// QImage painted through PainterCanvas; offsets are measured against GEOS. Style lengths are
// hundredths of a millimetre turned into pixels by an argument, or ground lengths when the line
// width is negative. Draft mode, preferences, clip and mask are globals, so the fixture resets
// them around each test.
constexpr ColourRef kRed = RgbColour(220, 0, 0);
const QColor kWhite(255, 255, 255);

class LineStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        Reset();
    }
    void TearDown() override { Reset(); }
    // Run both before and after a test: a test that sets DraftMode or the dotted line preference
    // must not change the next one, even if it stops early at a failed ASSERT.
    static void Reset() {
        DraftMode = false;
        PreferenceSwitches = TpreferenceSwitches{};
        LinearUnit = 0;
        // Left without a value, so the tests of edge effects set a clip rectangle of their own
        // before they draw.
        LayerClipRect.reset();
        LayerMask = TlayerMask{};
        ShapeClipActive = false;
        ClearRenderLog();
    }
};

// Lengths are given in millimetres and stored as whole hundredths in 16 bits: 2 mm becomes 200,
// and 655.35 mm is the most that fits.
TStyleRec LineStyle(uint8_t type, double dashMm = 2, double dotMm = 0.3, double gapMm = 1) {
    TStyleRec style;
    style.SetLineType(type);
    style.SetLineWidth(0.5);
    // Rounded, not cut: a product that falls just under a whole number in floating point would
    // otherwise lose a hundredth.
    style.SetWord(StyleOffset::DashLength, static_cast<uint16_t>(std::lround(dashMm * 100)));
    style.SetWord(StyleOffset::DotLength, static_cast<uint16_t>(std::lround(dotMm * 100)));
    style.SetWord(StyleOffset::GapLength, static_cast<uint16_t>(std::lround(gapMm * 100)));
    return style;
}

// Canvas points from device positions: as they are, or for a canvas mapped y up from its
// bottom edge (`MapYUp`).
constexpr int kSide = 100;
// The negative height turns the y axis over and the origin puts y 0 on the bottom edge: canvas y
// 20 lands on device row 100 - 20 = 80.
void MapYUp(DeviceContext& canvas) {
    canvas.SetMapMode(MapMode::Anisotropic);
    canvas.SetWindowExtent(kSide, kSide);
    canvas.SetViewportOrigin(0, kSide);
    canvas.SetViewportExtent(kSide, -kSide);
}
// The flip undoes MapYUp, so a test can state device positions once and expect the same pixels on
// both kinds of canvas. The points are taken by value, and the caller's list stays as it was.
std::vector<CanvasPoint> OnCanvas(std::vector<CanvasPoint> device, bool yUp) {
    if (yUp) {
        for (CanvasPoint& point : device)
            point.y = kSide - point.y;
    }
    return device;
}

// Gives the texts of the comment records in the order they were recorded and skips the other
// records, so a test can compare the marks alone.
std::vector<std::string> Comments(const EnhancedMetafile& metafile) {
    std::vector<std::string> texts;
    for (const EmfRecordView& record : metafile.Records()) {
        if (record.type != EmrGdiComment)
            continue;
        if (const auto comment = EmrCommentRecord::Read(record))
            texts.emplace_back(comment->data.begin(), comment->data.end());
    }
    return texts;
}

} // namespace

TEST_F(LineStyleTest, ThinSolidLinesArePlainPolylinesAndWideOnesStrokedPaths) {
    const CanvasPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
    RecordingCanvas canvas;
    const PenSpec canvasPen{PenStyle::Solid, 1, RgbColour(9, 9, 9)};
    canvas.SelectPen(canvasPen);
    // At width 1 the line is drawn with the pen that is already selected and kRed is not used. A
    // caller therefore has to select its pen before it draws a thin solid line.
    DrawStyledLine(canvas, points, 3, LineStyle(LineSolid), kRed, 1, 3.5, 1);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, "polyline");
    EXPECT_EQ(canvas.calls[0].pen, canvasPen);
    EXPECT_FALSE(canvas.calls[0].inPath);

    canvas.calls.clear();
    // The same points at width 5 take the other way: a geometric pen in the colour passed, stroked
    // as a path, with the caller's pen selected again afterwards.
    DrawStyledLine(canvas, points, 3, LineStyle(LineSolid), kRed, 5, 3.5, 1);
    const auto strokes = canvas.OfKind("stroke path");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].pen, MakeGeometricPen(5, kRed, true));
    EXPECT_EQ(canvas.Pen(), canvasPen) << "put back";
}

TEST_F(LineStyleTest, AWideSolidLineHasFlatEndsAndMitredCorners) {
    QImage image = rendertest::FilledImage(60, 60, Qt::white);
    {
        // The inner block destroys the canvas, and with it the painter, before the pixels are
        // read. The other image tests do the same.
        PainterCanvas canvas(&image);
        const CanvasPoint points[] = {{10, 50}, {10, 10}, {50, 10}};
        DrawDashedLine(canvas, points, 3, 6, RgbColour(0, 0, 0), 1, 1, 1, DashSolid, false, false);
    }
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 0, 0)); // the mitred corner is square
    EXPECT_EQ(image.pixelColor(10, 53), kWhite);        // a flat end stops at the point
    EXPECT_EQ(image.pixelColor(53, 10), kWhite);
}

// Dash 2 mm, dot 0.3 mm and gap 1 mm at 10 pixels per millimetre: 20, 3 and 10 pixels.
TEST_F(LineStyleTest, LineTypesBecomeTheirDashPatterns) {
    struct Row {
        const char* label;
        TStyleRec style;
        uint8_t flags;
        std::vector<uint32_t> dashes; // empty: nothing drawn
        // Metres on the ground for one pixel; it only matters to styles with ground lengths.
        double mpp = 1;
    };
    // A negative width switches the lengths to ground units. 5 m at 0.5 m per pixel gives 10
    // pixels and 2.5 m gives 5; the 10 pixels per millimetre passed below play no part.
    TStyleRec onGround = LineStyle(LineDashed);
    onGround.SetLineWidth(-1);                               // metres on the ground
    onGround.SetWord(StyleOffset::DashLength, 500);          // 5 m
    onGround.SetWord(StyleOffset::GapLength, 250);           // 2.5 m
    // A pattern alternates drawn and skipped pixels and starts with a drawn one. A length of 0 is
    // raised to 1, so each part of the pattern keeps some length.
    const Row rows[] = {
        {"dotted", LineStyle(LineDotted), LineTransparentGaps, {3, 10}},
        {"dashed", LineStyle(LineDashed), LineTransparentGaps, {20, 10}},
        {"dash-dot", LineStyle(LineDashDot), LineTransparentGaps, {20, 10, 3, 10}},
        {"dash-dot-dot", LineStyle(LineDashDotDot), LineTransparentGaps, {20, 10, 3, 10, 3, 10}},
        {"lengths of 0 are one pixel", LineStyle(LineDashed, 0, 0, 0), LineTransparentGaps, {1, 1}},
        {"ground lengths at 0.5 m per pixel", onGround, LineTransparentGaps, {10, 5}, 0.5},
        {"no line", LineStyle(LineNone), LineTransparentGaps, {}},
        {"unknown type", LineStyle(7), LineTransparentGaps, {}},
    };
    const CanvasPoint points[] = {{0, 0}, {100, 0}, {100, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TStyleRec style = row.style;
        style.SetByte(StyleOffset::LineFlags, row.flags);
        RecordingCanvas canvas;
        DrawStyledLine(canvas, points, 3, style, kRed, 3, 10, row.mpp);
        const auto lines = canvas.OfKind("polyline");
        // For no line and for an unknown type the canvas may not be touched at all, so the whole
        // list of calls is checked and not just the polylines.
        if (row.dashes.empty()) {
            EXPECT_TRUE(canvas.calls.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << "one polyline carries the pattern across the corner";
        EXPECT_EQ(lines[0].points.size(), 3u);
        EXPECT_EQ(lines[0].pen.style, PenStyle::User);
        EXPECT_EQ(lines[0].pen.dashes, row.dashes);
        EXPECT_EQ(lines[0].pen.cap, PenCap::Flat);
        EXPECT_EQ(lines[0].pen.width, 3);
        EXPECT_EQ(lines[0].pen.colour, kRed);
        // Without the translucent flag the dashes replace what lies beneath them.
        EXPECT_EQ(lines[0].mix, MixCopyPen);
        EXPECT_TRUE(canvas.OfKind("stroke path").empty()) << "transparent gaps: no white underlay";
    }
}

TEST_F(LineStyleTest, GapsAreWhiteUnlessTransparentAndDashesMaskWhenTranslucent) {
    const CanvasPoint points[] = {{5, 20}, {95, 20}};
    const QColor beige(240, 220, 160);
    struct Row {
        uint8_t flags;
        QColor gap;
        QColor dash;
    };
    // The translucent dash is combined bit by bit with the background: red 220 & 240 is 208, while
    // green and blue are 0 in the pen and stay 0.
    const Row rows[] = {
        {0, kWhite, rendertest::ColourOf(kRed)},
        {LineTransparentGaps, beige, rendertest::ColourOf(kRed)},
        {LineTransparentGaps | LineTranslucentDashes, beige, QColor(220 & 240, 0, 0)},
    };
    for (const Row& row : rows) {
        TStyleRec style = LineStyle(LineDashed);
        style.SetByte(StyleOffset::LineFlags, row.flags);
        QImage image = rendertest::FilledImage(100, 40, beige);
        {
            PainterCanvas canvas(&image);
            DrawStyledLine(canvas, points, 2, style, kRed, 4, 10, 1);
        }
        // The first dash runs from 5 to 25, the first gap from 25 to 35.
        EXPECT_EQ(image.pixelColor(15, 20), row.dash) << int(row.flags);
        EXPECT_EQ(image.pixelColor(30, 20), row.gap) << int(row.flags);
        // Ten rows off the line the background is untouched, so the white of the gaps covers only
        // the line's own width.
        EXPECT_EQ(image.pixelColor(30, 30), beige);
    }
}

// The dash walker of the "win 95 dotted lines" preference: dash 5, gap 5 along a line that
// turns after 7 pixels; the pattern goes on round the corner.
TEST_F(LineStyleTest, TheDashWalkerCarriesThePatternAcrossSegments) {
    // With this preference the pattern is cut into single pieces by the program instead of being
    // handed to the pen.
    PreferenceSwitches.win95DottedLines = true;
    const CanvasPoint points[] = {{10, 10}, {17, 10}, {17, 40}};
    RecordingCanvas canvas;
    DrawDashedLine(canvas, points, 3, 2, kRed, 5, 1, 5, DashDashes, false, true);
    std::vector<std::pair<CanvasPoint, CanvasPoint>> pieces;
    for (const auto& call : canvas.OfKind("polyline")) {
        ASSERT_TRUE(call.inPath) << "each piece is a path of its own";
        ASSERT_EQ(call.points.size(), 2u);
        // Caps that reach past the ends would lengthen the dashes and narrow the gaps.
        EXPECT_EQ(call.pen.cap, PenCap::Flat);
        pieces.push_back({call.points[0], call.points[1]});
    }
    // The first dash runs from x 10 to 15. Its gap uses the 2 pixels left before the corner and 3
    // after it, so the next dash starts at y 13. From there dash and gap take turns every 5 until
    // the last gap runs past the end at 40.
    const std::vector<std::pair<CanvasPoint, CanvasPoint>> expected = {
        {{10, 10}, {15, 10}}, {{17, 13}, {17, 18}}, {{17, 23}, {17, 28}}, {{17, 33}, {17, 38}}};
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pieces[i].first, expected[i].first) << i;
        EXPECT_EQ(pieces[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(canvas.OfKind("stroke path").size(), expected.size());

    // A dash that ends a tenth of a pixel after a corner leaves a piece of no length there: one
    // pixel is set.
    canvas.calls.clear();
    // The first stretch is 7 x √2 = 9.9 long, so a dash of 10 has 0.1 left after the corner. Both
    // ends of that rest round to (7, 7), and a line without length might leave no mark, so a
    // one-pixel rectangle is drawn instead.
    const CanvasPoint diagonal[] = {{0, 0}, {7, 7}, {7, 30}};
    DrawDashedLine(canvas, diagonal, 3, 1, kRed, 10, 1, 10, DashDashes, false, true);
    const auto pixels = canvas.OfKind("rectangle");
    // The later dash, from about y 17 to 27, has a real length and is drawn as a line, which
    // leaves a single rectangle.
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].points[0], (CanvasPoint{7, 7}));
    EXPECT_EQ(pixels[0].brush.colour, kRed);
}

TEST_F(LineStyleTest, TheDashWalkerMarksItsPensForTheMetafilePlayer) {
    PreferenceSwitches.win95DottedLines = true;
    EnhancedMetafile metafile;
    {
        // The recording canvas is destroyed at the end of the block, before the records are read.
        MetafileCanvas canvas(metafile, ScreenCapabilities());
        const CanvasPoint points[] = {{0, 0}, {100, 0}};
        DrawDashedLine(canvas, points, 2, 3, kRed, 10, 1, 10, DashDashes, false, true);
    }
    // The line holds several dashes, but the marks come once: they enclose the whole walk and not
    // each piece.
    EXPECT_EQ(Comments(metafile), (std::vector<std::string>{"VALID PEN", "VALID PEN END"}));
    // Without the preference the pattern is the pen's, and nothing is marked.
    PreferenceSwitches.win95DottedLines = false;
    EnhancedMetafile plain;
    {
        MetafileCanvas canvas(plain, ScreenCapabilities());
        const CanvasPoint points[] = {{0, 0}, {100, 0}};
        DrawDashedLine(canvas, points, 2, 3, kRed, 10, 1, 10, DashDashes, false, true);
    }
    EXPECT_TRUE(Comments(plain).empty());
}

// Symbols without a picture are circles of radius 3: their boxes give the positions.
TEST_F(LineStyleTest, SymbolsArePlacedEverySpacingFromOneSpacingAfterTheStart) {
    struct Row {
        const char* label;
        std::vector<CanvasPoint> line;
        int spacing;
        int orientation;
        // Expected centres of the symbols, in the order in which they are placed.
        std::vector<CanvasPoint> positions;
    };
    // Distances are counted along the whole line. Round the corner 10, 20 and 30 give (10, 0),
    // (15, 5) and (15, 15). In the next row the symbol due at 20 falls on the vertex and is
    // dropped, but the count goes on and 30 gives (20, 10). A spacing of 0 places nothing, and the
    // mode for vertices ignores the spacing.
    const Row rows[] = {
        {"straight", {{0, 0}, {35, 0}}, 10, SymbolBaselineAlongLine, {{10, 0}, {20, 0}, {30, 0}}},
        {"carried round a corner", {{0, 0}, {15, 0}, {15, 20}}, 10, SymbolBaselineAlongLine,
         {{10, 0}, {15, 5}, {15, 15}}},
        {"none on the vertex itself", {{0, 0}, {20, 0}, {20, 15}}, 10, SymbolUpright, {{10, 0}, {20, 10}}},
        {"shorter than the spacing", {{0, 0}, {8, 0}}, 10, SymbolUpright, {}},
        {"no spacing", {{0, 0}, {80, 0}}, 0, SymbolUpright, {}},
        {"on the vertices only", {{0, 0}, {8, 0}, {8, 9}}, 10, SymbolOnVerticesOnly, {{0, 0}, {8, 0}, {8, 9}}},
    };
    for (const Row& row : rows) {
        RecordingCanvas canvas;
        PlaceSymbolsAlongLine(canvas, row.line.data(), static_cast<int>(row.line.size()), row.orientation,
                              row.spacing, TlineSymbol{}, false);
        std::vector<CanvasPoint> positions;
        // The recorded ellipse is known by two opposite corners of its box, and their midpoint is
        // the place of the symbol.
        for (const auto& call : canvas.OfKind("ellipse"))
            positions.push_back({(call.points[0].x + call.points[1].x) / 2, (call.points[0].y + call.points[1].y) / 2});
        EXPECT_EQ(positions, row.positions) << row.label;
    }
}

// A symbol pointing right (a bar from its centre to its right edge) placed once in the middle
// of a line seen on the device from (50, 80) up to (50, 20) or across it, on canvases whose y
// grows down and up.
TEST_F(LineStyleTest, SymbolsTurnWithTheLineAsTheMapShowsIt) {
    EnhancedMetafile pointer;
    // The picture is 20 mm square. The extents set below spread its 100 units over those 20 mm at
    // the reference device's own resolution.
    pointer.SetHundredthMmWidth(2000);
    pointer.SetHundredthMmHeight(2000);
    {
        MetafileCanvas canvas(pointer, ScreenCapabilities());
        const DeviceCapabilities device = canvas.Reference();
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(100, 100);
        canvas.SetViewportExtent(static_cast<int>(std::lround(20.0 * device.pixelWidth / device.mmWidth)),
                                 static_cast<int>(std::lround(20.0 * device.pixelHeight / device.mmHeight)));
        // Without an outline only the filled bar leaves ink, so the pixels checked later depend on
        // the brush alone.
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, kRed});
        // The bar takes the right half only and is level with the centre, so the side it shows on
        // tells how far the picture was turned. The picture itself ends at 100; 101 carries the
        // bar up to its edge.
        canvas.Rectangle(55, 35, 101, 66);
    }
    struct Row {
        const char* label;
        std::vector<CanvasPoint> line; // device positions
        int orientation;
        // Seven pixels from the centre at (50, 50), which is inside the bar when the picture is 20
        // pixels wide.
        CanvasPoint tip; // where the bar shows, device
        CanvasPoint away;
    };
    // Each line is 60 long and the spacing 30, so one symbol stands in the middle; the next would
    // fall on the end vertex, which gets none. On a line going up the baseline mode turns the
    // picture's right side to the top, and the axis mode turns it a quarter further, to the left.
    // The preferring mode would stand the picture on its head on a line going left, so it turns it
    // back.
    const Row rows[] = {
        {"upright", {{50, 80}, {50, 20}}, SymbolUpright, {57, 50}, {50, 43}},
        {"baseline along a line going up", {{50, 80}, {50, 20}}, SymbolBaselineAlongLine, {50, 43}, {57, 50}},
        {"axis along a line going up", {{50, 80}, {50, 20}}, SymbolAxisAlongLine, {43, 50}, {57, 50}},
        {"baseline along a line going left", {{80, 50}, {20, 50}}, SymbolBaselineAlongLine, {43, 50}, {57, 50}},
        {"never upside down going left", {{80, 50}, {20, 50}}, SymbolBaselinePreferUpright, {57, 50}, {43, 50}},
    };
    // Both canvases have to give the same device pixels; a turn worked out in canvas units alone
    // would go the wrong way on one of them.
    for (const bool yUp : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (yUp ? ", y up" : ", y down"));
            QImage image = rendertest::FilledImage(kSide, kSide, Qt::white);
            {
                PainterCanvas canvas(&image);
                if (yUp)
                    MapYUp(canvas);
                TlineSymbol symbol;
                symbol.picture = &pointer;
                // On a canvas with y up the top of the box is the larger value, so top and bottom
                // change places. With the other order the picture would be mirrored.
                symbol.box = yUp ? CanvasRect{-10, 10, 10, -10} : CanvasRect{-10, -10, 10, 10};
                const std::vector<CanvasPoint> line = OnCanvas(row.line, yUp);
                PlaceSymbolsAlongLine(canvas, line.data(), 2, row.orientation, 30, symbol, false);
            }
            EXPECT_EQ(image.pixelColor(row.tip.x, row.tip.y), rendertest::ColourOf(kRed));
            EXPECT_EQ(image.pixelColor(row.away.x, row.away.y), kWhite);
        }
    }
}

TEST_F(LineStyleTest, VariableEmbankmentTicksShrinkTowardsTheEnds) {
    // A picture filled red, stretched into boxes of 40 pixels at 50, 100 and 150 of a line 200 long.
    EnhancedMetafile tick;
    tick.SetHundredthMmWidth(1000);
    tick.SetHundredthMmHeight(1000);
    {
        MetafileCanvas recorder(tick, ScreenCapabilities());
        const DeviceCapabilities device = recorder.Reference();
        recorder.SetMapMode(MapMode::Anisotropic);
        recorder.SetWindowExtent(100, 100);
        recorder.SetViewportExtent(static_cast<int>(std::lround(10.0 * device.pixelWidth / device.mmWidth)),
                                   static_cast<int>(std::lround(10.0 * device.pixelHeight / device.mmHeight)));
        recorder.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        recorder.SelectBrush(BrushSpec{BrushStyle::Solid, kRed});
        // Fills the picture from edge to edge, so the count of red pixels in a row equals the
        // width of the stretched box.
        recorder.Rectangle(0, 0, 101, 101);
    }
    QImage image = rendertest::FilledImage(220, 60, Qt::white);
    {
        PainterCanvas canvas(&image);
        // The box is given around the symbol's own position, here 20 to each side, which makes 40
        // pixels before shrinking.
        const TlineSymbol symbol{&tick, {-20, -20, 20, 20}};
        const CanvasPoint line[] = {{10, 30}, {210, 30}};
        PlaceSymbolsAlongLine(canvas, line, 2, kVariableEmbankment, 50, symbol, true);
    }
    const QColor red = rendertest::ColourOf(kRed);
    // The line starts at x 10, so the symbols stand at 60, 110 and 160. Each window holds one of
    // them at its full width, and only row 30 through the centres is counted.
    const int first = testsupport::CountColour(image, red, 35, 30, 85, 30);
    const int middle = testsupport::CountColour(image, red, 86, 30, 134, 30);
    const int last = testsupport::CountColour(image, red, 135, 30, 185, 30);
    EXPECT_NEAR(middle, 40, 2);
    // A quarter of the way along the scale is cos(0.9 x pi/2 x 0.5) = 0.76.
    EXPECT_NEAR(first, 40 * std::cos(0.9 * M_PI / 4), 2);
    // The first and last ticks lie equally far from the middle, so they shrink alike.
    EXPECT_EQ(first, last);
}

TEST_F(LineStyleTest, ZigzagLinesHaveWholeZigsAndClosedOnesAnEvenCount) {
    struct Row {
        const char* label;
        std::vector<CanvasPoint> line;
        int halfWave;
        // An open line has its start, its zigs and its end, so 10 zigs make 12 points. A closed
        // one has its zigs and the first one repeated, so 10 make 11.
        size_t points; // of the polyline drawn
        bool closed;
    };
    // The number of zigs is the length divided by the half-wave and cut to a whole: 100 / 11 gives
    // 9. A ring needs an even number, or the last zig and the first would stand on the same side
    // where they meet. A line of 4 holds no half-wave of 10 and keeps its two points.
    const Row rows[] = {
        {"open, 100 long, half-wave 10: 10 zigs", {{0, 50}, {100, 50}}, 10, 12, false},
        {"closed, 100 round, half-wave 11: 9 becomes 10", {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}}, 11, 11, true},
        {"closed, half-wave 10: 10 zigs", {{0, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}}, 10, 11, true},
        {"too short for a zig: drawn plain", {{0, 50}, {4, 50}}, 10, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        RecordingCanvas canvas;
        DrawZigzagLine(canvas, row.line.data(), static_cast<int>(row.line.size()), 2, kRed, 4, row.halfWave);
        const auto lines = canvas.OfKind("polyline");
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<CanvasPoint>& drawn = lines[0].points;
        EXPECT_EQ(drawn.size(), row.points);
        EXPECT_EQ(lines[0].pen, MakeGeometricPen(2, kRed, true));
        if (row.closed) {
            EXPECT_EQ(drawn.front(), drawn.back()) << "it joins its first zig";
            EXPECT_FALSE(drawn.front() == row.line.front()) << "no stray line from the ring's start";
            continue;
        }
        // The ends of an open line are kept, so a zigzag still meets the lines that join it there.
        EXPECT_EQ(drawn.front(), row.line.front());
        EXPECT_EQ(drawn.back(), row.line.back());
        // The zigs of a straight line stand the amplitude off it, on alternate sides.
        for (size_t i = 1; i + 1 < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].y, 50 + (i % 2 != 0 ? -4 : 4)) << i;
    }
}

// A line across the image with a band 2 mm wide on one side, at 5 pixels per millimetre: the
// band covers 10 pixels on its side as the device shows it.
TEST_F(LineStyleTest, BandsLieOnTheirSideOfTheLineAsTheMapShowsIt) {
    const ColourRef fill = RgbColour(60, 160, 60);
    // The blends have to be the same as those of the drawing code, since the pixels below are
    // compared for equal colour.
    const QColor darker = rendertest::ColourOf(BlendColours(fill, RgbColour(0, 0, 0), 7));
    const QColor pale = rendertest::ColourOf(BlendColours(RgbColour(255, 255, 255), fill, 50));
    struct Row {
        const char* label;
        // Chooses the byte of the style that gets the effect, and with it the side of the line.
        size_t effectOffset;
        uint8_t effect;
        int bandY; // device row inside the band
        int otherY;
        QColor colour; // invalid: a hatch
    };
    // The line runs left to right along device row 50: its right is below, its left above.
    const Row rows[] = {
        {"right-hand coloured band", StyleOffset::RightEdgeEffect, EdgeEffectBand, 55, 45, darker},
        {"left-hand coloured band", StyleOffset::LeftEdgeEffect, EdgeEffectBand, 45, 55, darker},
        {"right-hand pale band", StyleOffset::RightEdgeEffect, EdgeEffectPaleBand, 55, 45, pale},
        {"left-hand hatched band", StyleOffset::LeftEdgeEffect, EdgeEffectHatchedBand, 45, 55, QColor()},
    };
    for (const bool yUp : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (yUp ? ", y up" : ", y down"));
            TStyleRec style = LineStyle(LineSolid);
            style.SetFillColour(fill);
            // 200 hundredths are 2 mm, and 5 pixels per millimetre make that 10 pixels.
            style.SetWord(StyleOffset::EdgeEffectWidth, 200);
            style.SetByte(row.effectOffset, row.effect);
            QImage image = rendertest::FilledImage(kSide, kSide, Qt::white);
            {
                PainterCanvas canvas(&image);
                if (yUp)
                    MapYUp(canvas);
                LayerClipRect = CanvasRect{0, 0, kSide, kSide};
                const std::vector<CanvasPoint> line = OnCanvas({{10, 50}, {90, 50}}, yUp);
                // No ring sizes and a count of 0 stand for a single open line. The first flag asks
                // for the pass before the line itself is drawn, and the second is set for polygons
                // only.
                DrawEdgeEffects(canvas, line.data(), 2, nullptr, 0, nullptr, style, 5, 1, true, false);
            }
            const QColor outside = image.pixelColor(50, row.otherY);
            EXPECT_EQ(outside, kWhite) << "nothing on the other side";
            // Rows 38 and 62 are 12 pixels off the line, just past the 10 of the band.
            EXPECT_EQ(image.pixelColor(50, row.bandY < 50 ? 38 : 62), kWhite) << "beyond the band";
            if (row.colour.isValid()) {
                EXPECT_EQ(image.pixelColor(50, row.bandY), row.colour);
                continue;
            }
            // The window lies inside the band and leaves out the row next to the line and the one
            // at the far edge, where rounding could add or take a row.
            const int top = row.bandY < 50 ? 41 : 51, bottom = row.bandY < 50 ? 49 : 59;
            const int hatched = testsupport::CountColour(image, darker, 20, top, 80, bottom);
            EXPECT_GT(hatched, 40);
            // The window has 61 x 9 = 549 pixels. A hatch has to leave ink, but on less than half
            // of them, which tells it from a filled band.
            EXPECT_LT(hatched, 61 * 9 / 2);
        }
    }
}

TEST_F(LineStyleTest, PolygonBandsLieInsideAndFeatheredOnesFadeOutwards) {
    const ColourRef fill = RgbColour(40, 80, 200);
    // A square from 20 to 80; its band 3 mm wide at 5 pixels per millimetre: 15 pixels inside.
    const auto drawn = [&](uint8_t effect) {
        TStyleRec style = LineStyle(LineSolid);
        style.SetFillColour(fill);
        style.SetWord(StyleOffset::EdgeEffectWidth, 300);
        style.SetByte(StyleOffset::RightEdgeEffect, effect);
        QImage image = rendertest::FilledImage(kSide, kSide, Qt::white);
        PainterCanvas canvas(&image);
        LayerClipRect = CanvasRect{0, 0, kSide, kSide};
        // On a device with y down this ring runs right along its top edge first, so the right of
        // its course is the inside.
        const rendertest::Rings square = rendertest::RingsOf("20 20, 80 20, 80 80, 20 80, 20 20");
        DrawEdgeEffects(canvas, square.points.data(), 5, square.sizes.data(), 1, nullptr, style, 5, 1, true, true);
        // The image is returned while the canvas is still in scope, so the painter is ended by
        // hand first.
        canvas.Painter().end();
        return image;
    };
    const QImage band = drawn(EdgeEffectBand);
    EXPECT_EQ(band.pixelColor(50, 17), kWhite) << "outside the polygon";
    // The edge is at 20 and the band reaches to 35: row 25 is inside it, while row 40 is past it.
    EXPECT_EQ(band.pixelColor(50, 25), rendertest::ColourOf(BlendColours(fill, RgbColour(0, 0, 0), 7)));
    EXPECT_EQ(band.pixelColor(50, 40), kWhite) << "beyond the band, inside";
    const QImage feathered = drawn(EdgeEffectFeathered);
    // One row near the edge and one near the inner end of the band; a smaller sum of the three
    // channels means a darker pixel.
    const QColor near = feathered.pixelColor(50, 21), far = feathered.pixelColor(50, 33);
    EXPECT_LT(near.blue() + near.red() + near.green(), far.blue() + far.red() + far.green())
        << "darker near the edge";
    // Row 33 is still within the 15 pixels, so the fade may not have reached white there.
    EXPECT_NE(far, kWhite);
    EXPECT_EQ(feathered.pixelColor(50, 40), kWhite);
    // A clip left switched on would cut off whatever is drawn next.
    EXPECT_FALSE(ShapeClipActive);
}

// The band of a style whose line width is a ground length is a ground length too: 4 units of
// the linear unit at 0.5 m per pixel is 8 pixels, whatever the pixels per millimetre.
TEST_F(LineStyleTest, BandsOfGroundWidthsAreGroundLengths) {
    TStyleRec style = LineStyle(LineSolid);
    style.SetLineWidth(-1);
    // Black stays black when it is darkened, so the band stands out clearly from the white.
    style.SetFillColour(RgbColour(0, 0, 0));
    style.SetWord(StyleOffset::EdgeEffectWidth, 400);
    style.SetByte(StyleOffset::RightEdgeEffect, EdgeEffectBand);
    QImage image = rendertest::FilledImage(kSide, kSide, Qt::white);
    {
        PainterCanvas canvas(&image);
        LayerClipRect = CanvasRect{0, 0, kSide, kSide};
        const CanvasPoint line[] = {{10, 50}, {90, 50}};
        // If the width were read as millimetres, 4 mm at 10 pixels each would give 40 pixels
        // instead of 8.
        DrawEdgeEffects(canvas, line, 2, nullptr, 0, nullptr, style, 10, 0.5, true, false);
    }
    // Counts the band's height in one column. The rows run from 40 to 69, so a band that was too
    // wide or on the wrong side would change the count too.
    int dark = 0;
    for (int y = 40; y < 70; ++y)
        dark += image.pixelColor(50, y) != kWhite;
    EXPECT_NEAR(dark, 8, 1);
}

TEST_F(LineStyleTest, CentreAndSideLinesAndEmbankmentsComeInTheirPasses) {
    TStyleRec style = LineStyle(LineSolid);
    style.SetLineWidth(2); // 10 pixels at 5 per mm: side lines 5 pixels off the line
    style.SetWord(StyleOffset::EdgeEffectWidth, 200);
    style.SetByte(StyleOffset::CentreLine, 3);     // dashed on top
    style.SetByte(StyleOffset::RightEdgeLine, 2);  // dotted
    style.SetByte(StyleOffset::LeftEdgeEffect, EdgeEffectEmbankment);
    const CanvasPoint line[] = {{10, 50}, {90, 50}};
    // The first pass runs before the line is drawn and the second after it. This style has nothing
    // that belongs under the line, so the first one stays empty.
    RecordingCanvas before;
    LayerClipRect = CanvasRect{0, 0, kSide, kSide};
    DrawEdgeEffects(before, line, 2, nullptr, 0, nullptr, style, 5, 1, true, false);
    EXPECT_TRUE(before.OfKind("polyline").empty()) << "a centre line on top and no band: nothing before";

    RecordingCanvas after;
    DrawEdgeEffects(after, line, 2, nullptr, 0, nullptr, style, 5, 1, false, false);
    const auto lines = after.OfKind("polyline");
    ASSERT_GE(lines.size(), 2u);
    // The centre line comes first in the second pass and follows the points given, without an
    // offset and with a pen 1 wide.
    EXPECT_EQ(lines[0].pen.style, PenStyle::Dash) << "the centre line";
    EXPECT_EQ(lines[0].points, (std::vector<CanvasPoint>{{10, 50}, {90, 50}}));
    EXPECT_EQ(lines[0].pen.width, 1);
    // The right-hand side line lies 5 pixels below the line as the device shows it.
    bool sideLine = false;
    for (const auto& call : lines)
        sideLine = sideLine || (call.pen.style == PenStyle::Dot && call.points.front().y == 55 &&
                                call.points.back().y == 55);
    EXPECT_TRUE(sideLine);
    // Embankment ticks in the fill colour darkened, hanging above the line (its left) only.
    style.SetFillColour(RgbColour(200, 120, 40));
    // The dotted line below is switched off, so that any ink under the line would have to come
    // from the ticks.
    style.SetByte(StyleOffset::RightEdgeLine, 0);
    QImage image = rendertest::FilledImage(kSide, kSide, Qt::white);
    {
        PainterCanvas canvas(&image);
        DrawEdgeEffects(canvas, line, 2, nullptr, 0, nullptr, style, 5, 1, false, false);
    }
    const QColor tick = rendertest::ColourOf(BlendColours(RgbColour(200, 120, 40), RgbColour(0, 0, 0), 7));
    EXPECT_GT(testsupport::CountColour(image, tick, 10, 35, 90, 47), 60);
    // From row 51 down to the bottom edge no tick may show.
    EXPECT_EQ(testsupport::CountColour(image, tick, 0, 51, kSide - 1, kSide - 1), 0);

    // The style still asks for a centre line and an embankment, and yet both passes have to stay
    // empty. TearDown switches draft mode off again.
    DraftMode = true;
    RecordingCanvas draft;
    DrawEdgeEffects(draft, line, 2, nullptr, 0, nullptr, style, 5, 1, false, false);
    DrawEdgeEffects(draft, line, 2, nullptr, 0, nullptr, style, 5, 1, true, false);
    EXPECT_TRUE(draft.calls.empty()) << "draft mode draws no decorations";
}

// One-sided offsets against GEOS: the right of the course (y up) is GEOS's negative distance.
TEST_F(LineStyleTest, OffsetLinesMatchGeosOneSidedOffsets) {
    // Declared before the geometries, so it is destroyed after them; GEOS needs its handle to free
    // them.
    testsupport::Geos geos;
    const std::vector<std::vector<TpointD>> lines = {
        {{0, 0}, {100, 0}},
        {{0, 0}, {60, 0}, {60, 60}},
        {{0, 0}, {40, 30}, {80, -10}, {120, 40}, {160, 0}},
        {{0, 0}, {50, 0}, {52, 40}, {54, 0}, {100, 0}}, // a spike: tight inner bends
    };
    // Four lines, two sides and two distances make 16 cases, and the trace names the one that
    // fails.
    for (size_t l = 0; l < lines.size(); ++l) {
        for (const bool side : {true, false}) {
            for (const double distance : {5.0, 12.0}) {
                SCOPED_TRACE("line " + std::to_string(l) + (side ? " right" : " left") + " at " +
                             std::to_string(distance));
                std::vector<CanvasPoint> out;
                std::vector<int32_t> rings;
                ASSERT_TRUE(OffsetLineSide(lines[l].data(), static_cast<int>(lines[l].size()), nullptr, 0, distance,
                                           side, true, false, out, rings));
                // An open line gives one run, whose length is the number of points in the result.
                ASSERT_EQ(rings, (std::vector<int32_t>{static_cast<int32_t>(out.size())}));
                auto ours = geos.Line(out);
                auto line = geos.Line(lines[l]);
                // GEOS takes a positive distance as the left side, so the right needs the minus
                // sign. The joins are round, so corners are compared as arcs.
                auto reference = geos.Own(GEOSOffsetCurve_r(geos.Handle(), line.get(), side ? -distance : distance,
                                                            10, GEOSBUF_JOIN_ROUND, 5));
                ASSERT_NE(reference, nullptr);
                double hausdorff = 0;
                // The fraction 0.05 adds sample points along the segments, so two lines that share
                // their vertices but differ between them are still told apart. The call gives 1 on
                // success, and the distance does not depend on the direction in which a line is
                // walked.
                ASSERT_EQ(GEOSHausdorffDistanceDensify_r(geos.Handle(), ours.get(), reference.get(), 0.05, &hausdorff),
                          1);
                // Pixels are whole: rounding moves a point by up to 0.71.
                EXPECT_LT(hausdorff, 1.0);
                // No loop of a tight bend is left: every point keeps its distance.
                for (const CanvasPoint& point : out)
                    EXPECT_GT(geos.Distance(geos.Point(point.x, point.y).get(), line.get()), distance - 1)
                        << point.x << "," << point.y;
            }
        }
    }
}

TEST_F(LineStyleTest, PolygonOffsetsFollowTheirRingsOutwardsAndIn) {
    testsupport::Geos geos;
    // Anticlockwise with y up: the right of its course is outside.
    const std::vector<TpointD> ring = {{10, 10}, {90, 10}, {90, 60}, {50, 90}, {10, 60}, {10, 10}};
    for (const bool side : {true, false}) {
        std::vector<CanvasPoint> out;
        std::vector<int32_t> rings;
        ASSERT_TRUE(OffsetLineSide(ring.data(), static_cast<int>(ring.size()), nullptr, 0, 6, side, true, true, out,
                                   rings));
        auto polygon = geos.Polygon({ring});
        // For this ring the right is outwards, so the right side matches a buffer grown by 6 and
        // the left one shrunk by 6. The outline of that buffer is what the offset line should
        // follow.
        auto reference = geos.Boundary(geos.Own(GEOSBuffer_r(geos.Handle(), polygon.get(), side ? 6 : -6, 10)).get());
        auto ours = geos.Line(out);
        double hausdorff = 0;
        ASSERT_EQ(GEOSHausdorffDistanceDensify_r(geos.Handle(), ours.get(), reference.get(), 0.05, &hausdorff), 1);
        // The offset has to run all the way round: a stretch left open would lie away from the
        // reference and raise the distance.
        EXPECT_LT(hausdorff, 1.0) << (side ? "outwards" : "inwards");
    }
}

TEST_F(LineStyleTest, OffsetLinesOfTwoPointsNoDistanceAndTheirWalk) {
    const std::vector<TpointD> line = {{10, 20}, {50, 20}};
    std::vector<CanvasPoint> out;
    std::vector<int32_t> rings;
    // With y up and a course to the right, the right side is below the line: 20 - 5 = 15.
    ASSERT_TRUE(OffsetLineSide(line.data(), 2, nullptr, 0, 5, true, true, false, out, rings));
    EXPECT_EQ(out.front(), (CanvasPoint{10, 15})) << "the right of the course with y up";
    EXPECT_EQ(out.back(), (CanvasPoint{50, 15}));
    // The same vectors are used again, so each call has to replace the earlier points and not add
    // to them.
    ASSERT_TRUE(OffsetLineSide(line.data(), 2, nullptr, 0, 5, false, false, false, out, rings));
    EXPECT_EQ(out.front(), (CanvasPoint{50, 25})) << "the left, walked from its end";
    EXPECT_EQ(out.back(), (CanvasPoint{10, 25}));
    ASSERT_TRUE(OffsetLineSide(line.data(), 2, nullptr, 0, 0, true, true, false, out, rings));
    EXPECT_EQ(out, (std::vector<CanvasPoint>{{10, 20}, {50, 20}})) << "no distance: the line itself";
}

// A line too far out to be drawn gives no offset and one line in the log, however often it is
// met; no message box.
TEST_F(LineStyleTest, ALineThatCannotBeOffsetIsLoggedOnceAndSkipped) {
    // The recorded messages are not part of the fixture's reset, so those of earlier tests are
    // dropped here.
    ClearRecordedMessages();
    // 4e12 is far beyond the range of a 32-bit coordinate, which ends near 2.1e9.
    const std::vector<TpointD> far = {{0, 0}, {4e12, 0}};
    // Both results start with something in them, so that the checks show that a failed call
    // empties them and leaves no old points to be drawn.
    std::vector<CanvasPoint> out{{1, 1}};
    std::vector<int32_t> rings{1};
    for (int time = 0; time < 3; ++time) {
        EXPECT_FALSE(OffsetLineSide(far.data(), 2, nullptr, 0, 5, true, true, false, out, rings));
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(rings.empty());
    }
    EXPECT_EQ(RenderLogLines(), (std::vector<std::string>{"buffer failure"}));
    // The log keeps one line for a repeated fault, but the count still goes up with each call. It
    // starts from 0 because SetUp clears the log.
    EXPECT_EQ(RenderFaultCount("buffer failure"), 3);
    EXPECT_TRUE(RecordedMessages().empty());
}
