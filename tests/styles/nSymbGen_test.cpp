// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbGen.h"

#include "platform/CanvasFont.h"
#include "platform/EmfRecords.h"
#include "platform/MetafileCanvas.h"
#include "platform/Process.h"
#include "platform/Screen.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using platform::CanvasPoint;

namespace {

// Checks the built-in point symbols by drawing them and inspecting what comes out. Most tests
// record a symbol on an in-memory metafile through Record, which hands the closed recording to
// Examine to be sorted into pens, brushes, strokes, polygons and bounds. Expected values are then
// worked out from the centre and size passed in. The brush test paints on an image and samples a
// pixel instead, and the last tests take whole metafiles from BuiltInSymbolMetafile, finally
// passing them to an external converter. A recording has to be closed before its records are
// examined.
constexpr platform::ColourRef kRed = platform::RgbColour(200, 0, 0);

// What a recorded symbol holds: pen moves, drawn segments, polygons with their points, ellipses,
// the pens and brushes made, and the bounds of every point drawn.
struct RecordedSymbol {
    int moves = 0;
    int segments = 0;
    std::vector<std::vector<CanvasPoint>> polygons;
    std::vector<platform::CanvasRect> ellipses;
    std::vector<CanvasPoint> moveTargets;
    std::vector<platform::EmrExtCreatePenRecord> pens;
    std::vector<platform::EmrCreateBrushRecord> brushes;
    std::vector<uint32_t> stockSelections;
    std::vector<platform::EmrTextRecord> texts;
    std::vector<platform::EmrCreateFontRecord> fonts;
    // The bounds start inverted, so the first covered point replaces all four. They stay inverted
    // for a symbol made of ellipses alone, because Examine does not pass ellipse boxes to Cover.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;

    void Cover(const CanvasPoint& point) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
};

// Walks the records in file order, so the vectors keep drawing order; tests rely on this when they
// index moveTargets or take the last brush. Move targets count towards the bounds just like line
// ends and polygon corners. Record types without a case are ignored.
RecordedSymbol Examine(const platform::EnhancedMetafile& metafile) {
    RecordedSymbol found;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        switch (record.type) {
        case platform::EmrMoveToEx:
        case platform::EmrLineTo: {
            const auto pair = platform::EmrPair::Read(record);
            EXPECT_TRUE(pair);
            const CanvasPoint point{pair->x, pair->y};
            found.Cover(point);
            if (record.type == platform::EmrMoveToEx) {
                ++found.moves;
                found.moveTargets.push_back(point);
            } else {
                ++found.segments;
            }
            break;
        }
        case platform::EmrPolygon16:
        case platform::EmrPolygon: {
            const auto polygon = platform::EmrPoly::Read(record);
            EXPECT_TRUE(polygon);
            for (const CanvasPoint& point : polygon->points)
                found.Cover(point);
            found.polygons.push_back(polygon->points);
            break;
        }
        case platform::EmrEllipse:
            found.ellipses.push_back(platform::EmrBox::Read(record)->box);
            break;
        case platform::EmrExtCreatePen:
            found.pens.push_back(*platform::EmrExtCreatePenRecord::Read(record));
            break;
        case platform::EmrCreateBrushIndirect:
            found.brushes.push_back(*platform::EmrCreateBrushRecord::Read(record));
            break;
        case platform::EmrSelectObject: {
            const uint32_t handle = platform::EmrValue::Read(record)->value;
            // A stock object is selected by a handle with a marker bit instead of by a table
            // index. The bit is stripped so that the plain stock number is kept; selections of
            // created objects are skipped here because their creation records are gathered
            // separately.
            if (handle & platform::kStockObject)
                found.stockSelections.push_back(handle & ~platform::kStockObject);
            break;
        }
        case platform::EmrExtTextOutW:
            found.texts.push_back(*platform::EmrTextRecord::Read(record));
            break;
        case platform::EmrExtCreateFontIndirectW:
            found.fonts.push_back(*platform::EmrCreateFontRecord::Read(record));
            break;
        default:
            break;
        }
    }
    return found;
}

// The symbol generated with the set-up flag at the centre (cx, cy), recorded on a metafile.
RecordedSymbol Record(int code, double size, bool hollowWhite = false, int centre = 2000) {
    platform::EnhancedMetafile metafile;
    {
        platform::MetafileCanvas canvas(metafile, platform::DeviceCapabilities{});
        // Starting from 0 proves that the drawing call itself sets the hot spot to 50, 50.
        double hotX = 0, hotY = 0;
        DrawBuiltInSymbol(canvas, centre, centre, static_cast<uint16_t>(code), kRed, size, hollowWhite, hotX,
                          hotY);
        EXPECT_EQ(hotX, 50);
        EXPECT_EQ(hotY, 50);
        canvas.Close();
    }
    return Examine(metafile);
}

} // namespace

// The pen grows with the size but keeps a width of 1 for small symbols: sizes 5 and 10 both give
// 1, 40 gives 2 and 70 gives 4. Codes 34 and 35 take a pen twice as wide as code 0 at size 40, and
// code 102 is the dotted one.
TEST(GenerateSymbol, PenWidthsFollowTheSize) {
    testsupport::QtTestApp();
    struct Case {
        int code;
        double size;
        uint32_t width;
        uint32_t style;
    } cases[] = {
        {0, 10, 1, platform::EmfPenSolid},  {0, 40, 2, platform::EmfPenSolid},
        {1, 5, 1, platform::EmfPenSolid},   {34, 40, 4, platform::EmfPenSolid},
        {35, 40, 4, platform::EmfPenSolid}, {102, 40, 2, platform::EmfPenDot},
        {8, 70, 4, platform::EmfPenSolid},
    };
    for (const Case& c : cases) {
        const RecordedSymbol symbol = Record(c.code, c.size);
        ASSERT_EQ(symbol.pens.size(), 1u) << c.code;
        EXPECT_EQ(symbol.pens[0].width, c.width) << "code " << c.code << " size " << c.size;
        // One style field packs the line style and the join together, so each part is masked out
        // before it is compared.
        EXPECT_EQ(symbol.pens[0].style & platform::EmfPenStyleMask, c.style) << c.code;
        EXPECT_EQ(symbol.pens[0].style & platform::EmfPenJoinMask, platform::EmfPenJoinMiter) << c.code;
        EXPECT_EQ(symbol.pens[0].colour, kRed);
        // Afterwards a white brush is selected again.
        ASSERT_FALSE(symbol.brushes.empty());
        // Brushes are listed in order of creation, so the last one is what the canvas is left with
        // after the symbol's own brush.
        EXPECT_EQ(symbol.brushes.back().style, platform::EmfBrushSolid);
        EXPECT_EQ(symbol.brushes.back().colour, platform::RgbColour(255, 255, 255));
    }
}

TEST(GenerateSymbol, OutlineCodesTakeTheHollowOrWhiteBrush) {
    testsupport::QtTestApp();
    // Grey differs from both white and the symbol colour, so the sampled pixel tells three results
    // apart: grey means the inside was left hollow, white means the white brush filled it, and red
    // means the symbol's colour did.
    const QColor grey(128, 128, 128);
    struct Case {
        int code;
        bool hollowWhite;
        QColor inside;
        // The default sample lies 6 pixels right of and 6 above the centre (50, 50). Code 35 draws
        // two line segments besides its polygon, so its rows sample 18 pixels to the right
        // instead, still inside the radius of 30 that size 60 gives.
        int x = 56, y = 44; // inside the figure, off its strokes
    } cases[] = {
        {0, false, grey},
        {0, true, Qt::white},
        {1, false, QColor(200, 0, 0)},
        {2, false, grey},
        {3, true, QColor(200, 0, 0)},
        {4, true, Qt::white},
        {6, false, grey},
        {35, false, grey, 68, 50},
        {35, true, Qt::white, 68, 50},
        {100, true, QColor(200, 0, 0)},
    };
    for (const Case& c : cases) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(grey);
        {
            platform::PainterCanvas canvas(&image);
            double hotX = 0, hotY = 0;
            DrawBuiltInSymbol(canvas, 50, 50, static_cast<uint16_t>(c.code), kRed, 60, c.hollowWhite, hotX,
                              hotY);
            // Whatever brush the figure used, the canvas must be left with a transparent
            // background and the white brush, since later drawing on the same canvas inherits that
            // state.
            EXPECT_EQ(canvas.Background(), platform::BackgroundMode::Transparent);
            EXPECT_EQ(canvas.Brush(), platform::DeviceContext::WhiteBrush());
        }
        EXPECT_EQ(image.pixelColor(c.x, c.y), c.inside) << "code " << c.code << " white " << c.hollowWhite;
    }
}

TEST(GenerateSymbol, CodesWithoutAFigureAreFilledCircles) {
    testsupport::QtTestApp();
    // The list includes the neighbours of the drawn ranges, 36 after 35 and both 99 and 104 around
    // 100 to 103, as well as 999, which does not fit in a byte.
    for (const int code : {36, 45, 99, 104, 200, 255, 999}) {
        const RecordedSymbol symbol = Record(code, 40, false, 50);
        ASSERT_EQ(symbol.ellipses.size(), 1u) << code;
        // Half of size 40 on either side of the centre 50 gives 30 to 70.
        EXPECT_EQ(symbol.ellipses[0], (platform::CanvasRect{30, 30, 70, 70})) << code;
        ASSERT_EQ(symbol.brushes.size(), 2u) << "the symbol's, then the white brush again";
        EXPECT_EQ(symbol.brushes[0].style, platform::EmfBrushSolid);
        EXPECT_EQ(symbol.brushes[0].colour, kRed);
    }
}

TEST(GenerateSymbol, GroupsPlaceThreeSmallerFigures) {
    testsupport::QtTestApp();
    // Code 9 at size 40: trees of size 16 centred at (-10, 0), (5, 10) and (10, -10) from the
    // centre in the figure frame (device y is v), each starting its trunk at v = -0.22 x 16.
    const RecordedSymbol trees = Record(9, 40, false, 50);
    // A single tree, code 8, takes 2 moves and 26 segments, so three trees take 6 and 78. The
    // trunk is the second move of a tree, hence the odd indices 1, 3 and 5 below.
    EXPECT_EQ(trees.moves, 6);
    EXPECT_EQ(trees.segments, 3 * 26);
    const std::vector<CanvasPoint> trunks = {trees.moveTargets[1], trees.moveTargets[3],
                                             trees.moveTargets[5]};
    // The trunk offset -0.22 x 16 = -3.52 rounds to -4. The tree centres (40, 50), (55, 60) and
    // (60, 40) therefore give trunk starts at y = 46, 56 and 36.
    EXPECT_EQ(trunks, (std::vector<CanvasPoint>{{40, 46}, {55, 56}, {60, 36}}));
    EXPECT_EQ(trees.pens[0].width, 2u) << "one pen for the group, of the group's size";
    // Each tree's crown spans -0.49 to 0.50 of 16 across: the leftmost tree from 40 - 8.
    EXPECT_EQ(trees.left, 40 - 8);
    EXPECT_EQ(trees.right, 60 + 8);

    // Marsh group: sizes 0.5, 0.8 and 0.6 of the size at (-0.25, 0), (0.125, 1/3), (0.25, -0.25),
    // each part enlarged 1.5 times; the first stroke of a marsh starts at (-0.43, -0.25).
    const RecordedSymbol marsh = Record(17, 60, false, 100);
    // One marsh takes 10 moves, so the parts begin at move targets 0, 10 and 20. The count is
    // asserted first because those indices are read below.
    ASSERT_EQ(marsh.moves, 30);
    // Rounds the offset on its own and then adds the whole-number centre. For the first part,
    // -0.43 x 30 x 1.5 = -19.35 becomes -19 and -11.25 becomes -11, so the stroke starts at (66,
    // 89).
    const auto start = [](int cx, int cy, double size) {
        return CanvasPoint{cx + static_cast<int>(std::nearbyint(-0.43 * size * 1.5)),
                           cy + static_cast<int>(std::nearbyint(-0.25 * size * 1.5))};
    };
    EXPECT_EQ(marsh.moveTargets[0], start(85, 100, 30));
    // At size 60 the second part's centre is offset by 0.125 x 60 = 7.5 and 60 / 3 = 20, which
    // gives (107.5, 120), rounded to (108, 120). Its size is 0.8 x 60 = 48.
    EXPECT_EQ(marsh.moveTargets[10], start(108, 120, 48));
    EXPECT_EQ(marsh.moveTargets[20], start(115, 85, 36));
}

// With centre 0 and size 100 the recorded coordinates are hundredths of the figure frame. In that
// frame v runs upward and is written unchanged as device y, so a tip at y = +50 is the top of the
// figure.
TEST(GenerateSymbol, ArrowAndNeedlesPointUpAndDown) {
    testsupport::QtTestApp();
    const RecordedSymbol arrow = Record(100, 100, false, 0);
    ASSERT_EQ(arrow.polygons.size(), 1u);
    EXPECT_EQ(arrow.polygons[0], (std::vector<CanvasPoint>{
                                     {0, 50}, {50, 0}, {25, 0}, {25, -50}, {-25, -50}, {-25, 0}, {-50, 0}}));
    const RecordedSymbol up = Record(101, 100, false, 0);
    const RecordedSymbol down = Record(103, 100, false, 0);
    ASSERT_EQ(up.polygons.size(), 1u);
    ASSERT_EQ(down.polygons.size(), 1u);
    EXPECT_EQ(up.polygons[0],
              (std::vector<CanvasPoint>{{-15, 0}, {-7, 1}, {-3, 10}, {0, 50}, {3, 10}, {7, 1}, {15, 0}}));
    // Equal lengths are asserted first because the loop indexes both polygons. The down needle
    // must be the up needle with y negated, point for point and in the same order.
    ASSERT_EQ(down.polygons[0].size(), up.polygons[0].size());
    for (size_t i = 0; i < up.polygons[0].size(); ++i)
        EXPECT_EQ(down.polygons[0][i], (CanvasPoint{up.polygons[0][i].x, -up.polygons[0][i].y}));
    const RecordedSymbol dotted = Record(102, 100, false, 0);
    EXPECT_EQ(dotted.moveTargets, (std::vector<CanvasPoint>{{0, 0}, {-20, 0}, {20, 0}}));
    EXPECT_EQ(dotted.segments, 3);
}

// Each figure's strokes and extent in the figure frame, recorded at size 1000 (rock and marsh
// at 1500, as they enlarge themselves): moves, drawn segments, polygon points (0: none).
TEST(GenerateSymbol, FiguresKeepTheirStrokesAndExtents) {
    testsupport::QtTestApp();
    struct Case {
        int code;
        int moves, segments, polygonPoints;
        // These are fractions of the size, with v growing upward. NAN marks an edge that has no
        // expected value; it is still held to the half-frame limit below.
        double left, right, bottom, top; // u and v
    } cases[] = {
        {0, 0, 0, 4, -0.5, 0.5, -0.5, 0.5},        {1, 0, 0, 4, -0.5, 0.5, -0.5, 0.5},
        {2, 0, 0, 25, -0.5, 0.5, -0.5, 0.5},       {3, 0, 0, 25, -0.5, 0.5, -0.5, 0.5},
        {4, 0, 0, 3, -0.433, 0.433, -0.25, 0.5},   {5, 0, 0, 3, -0.433, 0.433, -0.25, 0.5},
        {6, 0, 0, 10, -0.476, 0.476, -0.405, 0.5}, {7, 0, 0, 10, -0.476, 0.476, -0.405, 0.5},
        {8, 2, 26, 0, -0.49, 0.50, -0.5, 0.46},    {10, 5, 9, 0, -0.34, 0.33, -0.5, 0.5},
        {12, 9, 9, 0, -0.49, 0.48, -0.14, 0.14},   {14, 3, 22, 0, -0.5, 0.5, -0.08, 0.22},
        {16, 10, 13, 0, -0.43, 0.36, -0.25, 0.18}, {18, 3, 12, 0, -0.345, 0.345, -0.5, 0.5},
        {19, 12, 26, 0, -0.435, 0.435, -0.5, 0.5}, {20, 7, 31, 0, -0.326, 0.326, NAN, NAN},
        {21, 24, 24, 0, -0.5, 0.5, -0.482, 0.482}, {22, 0, 0, 20, -0.5, 0.5, NAN, 0.421},
        {23, 2, 56, 0, -0.5, 0.5, -0.5, 0.5},      {24, 4, 53, 0, -0.5, 0.5, -0.5, 0.5},
        {25, 14, 24, 0, NAN, NAN, -0.35, 0.35},    {26, 6, 29, 0, NAN, NAN, -0.471, 0.471},
        {27, 2, 26, 0, NAN, NAN, -0.246, 0.246},   {28, 4, 5, 0, -0.25, 0.25, -0.5, 0.5},
        {29, 4, 7, 0, -0.5, 0.5, -0.107, 0.107},   {30, 2, 2, 0, -0.495, 0.495, -0.5, 0.5},
        {31, 3, 73, 0, -0.111, 0.111, -0.5, 0.5},  {32, 3, 13, 0, -0.238, 0.238, -0.5, 0.5},
        {33, 2, 8, 0, -0.393, 0.393, -0.5, 0.5},   {34, 4, 4, 0, -0.2, 0.2, -0.3, 0.3},
        {35, 2, 2, 25, -0.5, 0.5, -0.5, 0.5},      {100, 0, 0, 7, -0.5, 0.5, -0.5, 0.5},
        {101, 0, 0, 7, -0.15, 0.15, 0, 0.5},       {102, 3, 3, 0, -0.5, 0.5, 0, 0.5},
        {103, 0, 0, 7, -0.15, 0.15, -0.5, 0},
    };
    for (const Case& c : cases) {
        // The drawing size passed is 1000 for all codes, but codes 14 and 16 come out 1.5 times
        // larger. Dividing by 1500 brings them back into the frame: a left edge at -750 becomes
        // -0.5.
        const double scale = c.code == 14 || c.code == 16 ? 1500 : 1000;
        const RecordedSymbol symbol = Record(c.code, 1000, false, 0);
        EXPECT_EQ(symbol.moves, c.moves) << "code " << c.code;
        EXPECT_EQ(symbol.segments, c.segments) << "code " << c.code;
        int points = 0;
        for (const auto& polygon : symbol.polygons)
            points += static_cast<int>(polygon.size());
        EXPECT_EQ(points, c.polygonPoints) << "code " << c.code;
        // The recorded top is the smallest device y, which is the smallest v, so it is compared
        // with the figure's bottom edge, and the recorded bottom with its top.
        const double extent[4] = {symbol.left / scale, symbol.right / scale, symbol.top / scale,
                                  symbol.bottom / scale};
        const double wanted[4] = {c.left, c.right, c.bottom, c.top};
        for (int i = 0; i < 4; ++i) {
            if (!std::isnan(wanted[i])) {
                // One device unit is 0.001 of the frame at scale 1000, so the tolerance forgives a
                // rounding step of one unit but not of two.
                EXPECT_NEAR(extent[i], wanted[i], 0.0011) << "code " << c.code << " edge " << i;
            }
            EXPECT_LE(std::fabs(extent[i]), 0.5 + 1e-9) << "code " << c.code << " stays in the frame";
        }
    }
}

TEST(GenerateSymbol, WithoutSetUpTheSelectedPenAndBrushDraw) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile;
    {
        platform::MetafileCanvas canvas(metafile, platform::DeviceCapabilities{});
        // Width 7 and blue differ from the red pen of width 2 that set-up would make at size 40,
        // so a replaced pen would show.
        const platform::PenSpec pen{platform::PenStyle::Solid, 7, platform::RgbColour(0, 0, 255)};
        canvas.SelectPen(pen);
        double hotX = 12, hotY = 34;
        // The final false turns set-up off: the hot spot variables, the selected pen and the brush
        // must all stay as the caller left them, and just the polygon is drawn.
        GenerateSymbol(canvas, 50, 50, 1, kRed, 40, false, hotX, hotY, false);
        EXPECT_EQ(hotX, 12);
        EXPECT_EQ(hotY, 34);
        EXPECT_EQ(canvas.Pen(), pen);
        canvas.Close();
    }
    const RecordedSymbol symbol = Examine(metafile);
    EXPECT_TRUE(symbol.brushes.empty());
    EXPECT_EQ(symbol.polygons.size(), 1u);
}

TEST(BuiltInSymbolMetafile, IsAHundredScreenPixelsSquare) {
    testsupport::QtTestApp();
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    // A hundred pixels in hundredths of a millimetre is 100 x 100 x mmWidth / pixelWidth. A screen
    // 500 mm and 2000 pixels wide would give 2500.
    const int side = static_cast<int>(std::nearbyint(10000.0 * screen.mmWidth / screen.pixelWidth));
    double hotX = 0, hotY = 0;
    const auto metafile = BuiltInSymbolMetafile(1, kRed, false, hotX, hotY);
    ASSERT_TRUE(metafile);
    EXPECT_EQ(hotX, 50);
    EXPECT_EQ(hotY, 50);
    EXPECT_EQ(metafile->HundredthMmWidth(), side);
    EXPECT_EQ(metafile->HundredthMmHeight(), side);
    EXPECT_EQ(metafile->PixelWidth(), 100);
    EXPECT_EQ(metafile->PixelHeight(), 100);
    const RecordedSymbol symbol = Examine(*metafile);
    ASSERT_EQ(symbol.polygons.size(), 1u);
    // The square runs from 30 to 70, so the figure takes 40 of the 100 pixels and leaves a margin
    // of 30 around it.
    EXPECT_EQ(symbol.polygons[0], (std::vector<CanvasPoint>{{30, 30}, {70, 30}, {70, 70}, {30, 70}}));
}

TEST(BuiltInSymbolMetafile, FontCodesWriteACharacterOfAnInstalledFont) {
    testsupport::QtTestApp();
    const std::vector<std::string>& families = platform::InstalledFontFamilies();
    ASSERT_GE(families.size(), 2u) << "the tests need two font families (fonts-liberation)";
    double hotX = 0, hotY = 0;
    // Codes from 1000 up combine a font and a character: 2065 is font 2, character 65, the letter
    // A. Font numbers count from 1, so font 2 is families[1].
    const auto metafile = BuiltInSymbolMetafile(2065, kRed, false, hotX, hotY);
    const RecordedSymbol symbol = Examine(*metafile);
    ASSERT_EQ(symbol.texts.size(), 1u);
    EXPECT_EQ(symbol.texts[0].text, "A");
    EXPECT_EQ(symbol.texts[0].reference, (CanvasPoint{50, 10}));
    ASSERT_FALSE(symbol.fonts.empty());
    // A face name in a metafile font record holds at most 31 characters before its terminator, so
    // longer family names are cut before comparing.
    EXPECT_EQ(symbol.fonts[0].font.face, families[1].substr(0, 31));
    EXPECT_EQ(symbol.fonts[0].font.height, 80);
    EXPECT_EQ(hotX, 50);

    const auto first = Examine(*BuiltInSymbolMetafile(1065, kRed, false, hotX, hotY));
    ASSERT_FALSE(first.fonts.empty());
    EXPECT_EQ(first.fonts[0].font.face, families[0].substr(0, 31));
    // A font number past the list, or a character above 255, writes nothing.
    const int past = static_cast<int>(families.size() + 1) * 1000 + 65;
    // The code is passed as 16 bits. With 64 families the number is 65065 and fits; with 65 it
    // would be 66065 and wrap round to a different code, so the check is left out.
    if (past <= 65535) {
        EXPECT_TRUE(Examine(*BuiltInSymbolMetafile(static_cast<uint16_t>(past), kRed, false, hotX, hotY))
                        .texts.empty());
    }
    EXPECT_TRUE(Examine(*BuiltInSymbolMetafile(2300, kRed, false, hotX, hotY)).texts.empty());
}

// Every metafile of the generator is read whole by an outside reader (Debian's emf2svg):
//   emf2svg-conv -v -i symbol.emf -o symbol.svg
TEST(BuiltInSymbolMetafile, OutsideReaderReadsEveryCode) {
    testsupport::QtTestApp();
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    if (converter.empty())
        GTEST_SKIP() << "emf2svg-conv is not installed";
    testsupport::TempFolder folder;
    std::vector<int> codes;
    for (int code = 0; code <= 35; ++code)
        codes.push_back(code);
    // Adds a code drawn as the fallback circle, the arrow and needle codes, and a font code that
    // writes text.
    for (const int code : {45, 100, 101, 102, 103, 2065})
        codes.push_back(code);
    for (const int code : codes) {
        double hotX = 0, hotY = 0;
        const auto metafile = BuiltInSymbolMetafile(static_cast<uint16_t>(code), kRed, true, hotX, hotY);
        const std::string emf = folder.file("symbol" + std::to_string(code) + ".emf");
        const std::string svg = folder.file("symbol" + std::to_string(code) + ".svg");
        std::string message;
        ASSERT_TRUE(metafile->SaveToFile(emf, message)) << message;
        const std::optional<std::string> dump =
            platform::RunAndRead(converter, {"-v", "-i", emf, "-o", svg}, 20000);
        ASSERT_TRUE(dump) << "code " << code << ": emf2svg-conv failed";
        EXPECT_EQ(dump->find("corrupt"), std::string::npos) << "code " << code << "\n" << *dump;
        EXPECT_EQ(dump->find("ABORTING"), std::string::npos) << "code " << code;
        // The end-of-file record in the dump shows that the reader got through to the last record
        // instead of stopping early without an error message.
        EXPECT_NE(dump->find("EMR_EOF"), std::string::npos) << "code " << code;
    }
}
