// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "base/PseudoRandom.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/styles/KeyValueFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::CanvasPoint;
using platform::PenSpec;
using platform::PenStyle;
using platform::RgbColour;

namespace {

// Draws the lines of a style across small images and judges them by pixels, or catches the drawing
// calls with a RecordingCanvas where exact points matter. Drawn builds a new painter for each
// call, so nothing of one style reaches the next, but the scale in StyleMan() is shared and has to
// be set before it. The tests go from the pen through dashes, the two edges, marks, ends, bands
// and clips to golden images, and some call one part of the line alone.
class LinePaintingTest : public kvtest::KeyValueDrawingTest {
protected:
    // The line of the style across a white image.
    QImage Drawn(const std::string& keys, const TpixelPoints& points, int width = 200, int height = 100) {
        TstyleDraw2 painter;
        Load(painter, keys);
        QImage image = testsupport::WhiteImage(width, height);
        platform::PainterCanvas canvas(&image);
        // Uses the painter's line directly, so no fill or caption can add pixels to the image.
        painter.line.Draw(canvas, points);
        return image;
    }
};

const QColor kWhite(255, 255, 255);
// Runs from left to right at y 50, so its left side is above it on the image and its right side
// below.
const TpixelPoints kAcross = {{20, 50}, {180, 50}};

int CountInColumn(const QImage& image, int x, const QColor& colour) {
    return testsupport::CountColour(image, colour, x, 0, x, image.height() - 1);
}

} // namespace

// ApplyPen fills in the pen and tells whether that pen alone can draw the line. It is false for
// the dashed types, whose pen stays solid because the dashes are not left to it. The type is read
// afterwards: a line of width 0 ends as 19, the same as type none or an unknown word.
TEST_F(LinePaintingTest, PensComeFromTheLine) {
    StyleMan().pixelsPerMM = 4;
    const struct {
        const char* keys;
        int override;
        bool plain;
        PenStyle style;
        int width;
        int typeAfter;
    } rows[] = {
        {"line.width=1", 0, true, PenStyle::Solid, 4, 20},
        {"line.width=0", 0, true, PenStyle::Null, 1, 19},
        {"line.width=1", 3, true, PenStyle::Solid, 3, 20},
        {"line.type=dashed", 0, false, PenStyle::Solid, 1, 21},
        {"line.type=dot dot dash", 0, false, PenStyle::Solid, 1, 24},
        {"line.type=wavy,line.colour=red", 0, true, PenStyle::Solid, 1, 26},
        {"line.type=none", 0, true, PenStyle::Null, 1, 19},
        {"line.type=unheard of", 0, true, PenStyle::Null, 1, 19},
    };
    for (const auto& row : rows) {
        TstyleDraw2 painter;
        Load(painter, row.keys);
        // The override replaces the width worked out from the style, here 3 pixels instead of 4,
        // and 0 stands for no override.
        StyleMan().penWidthOverride = row.override;
        PenSpec pen;
        EXPECT_EQ(painter.line.main.ApplyPen(pen), row.plain) << row.keys;
        EXPECT_EQ(pen.style, row.style) << row.keys;
        EXPECT_EQ(pen.width, row.width) << row.keys;
        EXPECT_EQ(painter.line.main.type, row.typeAfter) << row.keys;
        // StyleMan() outlives the row, so an override left behind would change the pens made
        // later.
        StyleMan().penWidthOverride = 0;
    }
}

// Width 0 has to be noticed apart from its pixel size, because a size of 0 mm becomes 1 pixel and
// would leave a thin line.
TEST_F(LinePaintingTest, ALineOfNoWidthIsNotDrawnWhateverItsType) {
    StyleMan().pixelsPerMM = 4;
    for (const char* type :
         {"solid", "dashed", "dots", "dot dash", "dot dot dash", "wavy", "custom", "arrow"}) {
        const QImage image =
            Drawn(std::string("line.type=") + type + ",line.width=0,line.white background=yes", kAcross);
        EXPECT_EQ(testsupport::CountColour(image, kWhite, 0, 0, 199, 99), 200 * 100) << type;
    }
}

TEST_F(LinePaintingTest, ADashedLineOnAWhiteBackgroundShowsWhiteBetweenItsDashes) {
    StyleMan().pixelsPerMM = 12;
    for (const bool underlay : {true, false}) {
        TstyleDraw2 painter;
        Load(painter, std::string("line.type=dashed,line.width=0.5,line.gap=1,line.dash=2,line.colour=red,"
                                  "line.white background=") +
                          (underlay ? "yes" : "no"));
        QImage image = testsupport::WhiteImage(200, 100);
        // On a white image the white between the dashes could not be told from bare ground, so the
        // image is made black.
        image.fill(Qt::black);
        {
            platform::PainterCanvas canvas(&image);
            painter.line.Draw(canvas, kAcross);
        }
        // One row of pixels from 30 to 170 is 141 long. A dash and a gap take 24 + 12 = 36, so
        // about two thirds, 94 pixels, should be red.
        const int red = testsupport::CountColour(image, QColor(255, 0, 0), 30, 50, 170, 50);
        const int white = testsupport::CountColour(image, kWhite, 30, 50, 170, 50);
        EXPECT_GT(red, 80) << "dashes of 24 pixels, gaps of 12";
        if (underlay)
            EXPECT_EQ(red + white, 141) << "no black left on the line";
        else
            EXPECT_EQ(white, 0);
    }
}

// With both edges solid, one wide line is laid under the main line: 4 + 2 x 2 = 8 pixels, of which
// the inner 4 are covered. Column 100 thus has red at 46, 47, 52 and 53 and black from 48 to 51.
// The right edge gives its width but not its colour.
TEST_F(LinePaintingTest, BothEdgesSolidMakeOneCasedLine) {
    StyleMan().pixelsPerMM = 4;
    const QImage image = Drawn("line.width=1,line.left edge.colour=red,line.right edge.width=0.5,"
                               "line.right edge.colour=blue",
                               kAcross);
    EXPECT_EQ(CountInColumn(image, 100, Qt::black), 4) << "the main line on top";
    EXPECT_EQ(CountInColumn(image, 100, QColor(255, 0, 0)), 4)
        << "main + 2 x right edge, in the left edge's colour";
    EXPECT_EQ(CountInColumn(image, 100, QColor(0, 0, 255)), 0);
    EXPECT_EQ(image.pixelColor(100, 47), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 52), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 45), kWhite);
}

// One dashed edge is enough to rule out the shared casing, so each edge is drawn as a line of its
// own, in its own colour.
TEST_F(LinePaintingTest, ADashedEdgeRunsBesideTheMainLine) {
    StyleMan().pixelsPerMM = 12;
    const QImage image = Drawn("line.width=0.5,line.left edge.type=dashed,line.left edge.colour=red,"
                               "line.right edge.colour=blue,line.right edge.width=0.25",
                               kAcross);
    // Half the main line's 6 pixels to each side: the left edge above (the left of the direction
    // of travel on the image), the right edge below.
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 30, 45, 170, 47), 60);
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 0, 49, 199, 99), 0);
    // Two rows of 141 pixels are 282, so more than 200 blue ones fit a solid edge and not a dashed
    // one.
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 255), 30, 53, 170, 54), 200);
    EXPECT_EQ(testsupport::CountColour(image, QColor(0, 0, 255), 0, 0, 199, 50), 0);
    EXPECT_EQ(image.pixelColor(100, 50), Qt::black);
}

// Marks are laid at stops along the line: 10 pixels at a spacing of 2 give 6 stops, from 0 to 10.
// The numbers of calls follow from that, with one stroke a stop for the zipper, two for both kinds
// of crosses (12) and three for the hedge (18).
TEST_F(LinePaintingTest, MarksAlongTheLine) {
    const TpixelPoints line = {{0, 10}, {10, 10}};
    const auto recorded = [&](const char* word) {
        testsupport::RecordingCanvas canvas;
        // A TLine2 without any keys will do here, because spacing, size and colour come in as
        // arguments.
        TLine2 owner;
        owner.DrawSymbolsAlong(canvas, line, 2, 1, 1, RgbColour(1, 2, 3), word);
        return canvas.calls;
    };
    const auto zigzag = recorded("zigzag");
    ASSERT_EQ(zigzag.size(), 1u);
    EXPECT_EQ(zigzag[0].points, (TpixelPoints{{0, 11}, {2, 9}, {4, 11}, {6, 9}, {8, 11}, {10, 9}}))
        << "a saw tooth of one width, turning every spacing";
    EXPECT_EQ(zigzag[0].pen.colour, RgbColour(1, 2, 3));
    // The second line mirrors the first, up where the other is down, so that the two together
    // close the diamonds.
    const auto diamonds = recorded("diamonds");
    ASSERT_EQ(diamonds.size(), 2u);
    EXPECT_EQ(diamonds[1].points, (TpixelPoints{{0, 9}, {2, 11}, {4, 9}, {6, 11}, {8, 9}, {10, 11}}));
    const auto zipper = recorded("zipper");
    ASSERT_EQ(zipper.size(), 6u);
    EXPECT_EQ(zipper[1].points, (TpixelPoints{{2, 11}, {2, 9}}));
    EXPECT_EQ(recorded("crosses").size(), 12u);
    EXPECT_EQ(recorded("diagonal crosses").size(), 12u);
    EXPECT_EQ(recorded("hedge").size(), 18u);
    const auto beads = recorded("beads");
    ASSERT_EQ(beads.size(), 6u);
    EXPECT_EQ(beads[2].kind, "ellipse");
    // The third bead sits on the stop at x 4, and its box reaches 1 pixel each way.
    EXPECT_EQ(beads[2].points, (TpixelPoints{{3, 9}, {5, 11}}));
    EXPECT_TRUE(recorded("embankment").empty()) << "ticks are edge effects";
    EXPECT_TRUE(recorded("symbols").empty()) << "line symbols wait for the symbol collection";
}

TEST_F(LinePaintingTest, VariableEmbankmentTicksGrowTowardsTheMiddle) {
    StyleMan().pixelsPerMM = 1;
    // The edge stands alone here, so its keys are given without the words that lead to it in a
    // whole style, such as "line.right edge."
    TsimpleLine2 edge;
    edge.SetKey("effect.type", "variable embankment");
    edge.SetKey("effect.width", "20");
    edge.SetKey("effect.spacing", "10");
    testsupport::RecordingCanvas canvas;
    edge.DrawTickEffect(canvas, Txyvalues{{0, 0}, {200, 0}});
    const auto wedges = canvas.OfKind("polygon");
    ASSERT_EQ(wedges.size(), 20u) << "at 5, 15, ... 195";
    // Point 0 of a tick lies on the line and point 3 at its far end, so the difference has a sign:
    // positive is below the line, on its right.
    const auto length = [&](size_t i) { return wedges[i].points[3].y - wedges[i].points[0].y; };
    EXPECT_EQ(wedges[0].points[0], (CanvasPoint{5, 0}));
    // 30 % of 20 is 6, and the first tick stands 5 pixels in, where the growth has begun, hence 7.
    // The last one stands 5 from the other end and is as long.
    EXPECT_EQ(length(0), 7) << "30 % at the ends, and a little";
    EXPECT_EQ(length(19), 7);
    EXPECT_EQ(length(9), 20) << "full length in the middle";
    for (size_t i = 0; i < wedges.size(); ++i)
        EXPECT_GT(length(i), 0) << "a right edge's ticks point to its right";
    // leftSide turns the ticks round; the line lies at y 0, so the far end of a full tick is at
    // -20.
    edge.leftSide = true;
    testsupport::RecordingCanvas left;
    edge.DrawTickEffect(left, Txyvalues{{0, 0}, {200, 0}});
    const auto leftWedges = left.OfKind("polygon");
    ASSERT_EQ(leftWedges.size(), 20u);
    EXPECT_EQ(leftWedges[9].points[3].y, -20) << "a left edge's point the other way";
}

// The marks have to repeat although the shared random numbers start from a different seed before
// each drawing. This is tried with marks on a right edge, on a left edge and on the line itself.
TEST_F(LinePaintingTest, RandomMarksComeOutTheSameAtEveryRedraw) {
    StyleMan().pixelsPerMM = 2;
    const TpixelPoints bend = {{20, 30}, {100, 70}, {180, 30}};
    for (const std::string keys :
         {"line.width=1,line.right edge.effect.type=random lines,"
          "line.right edge.effect.width=6,line.right edge.effect.spacing=2,"
          "line.right edge.effect.colour=blue",
          "line.width=1,line.left edge.effect.type=dots,line.left edge.effect.width=8,"
          "line.left edge.effect.colour=blue",
          "line.effect.type=dots,line.effect.width=8,line.effect.colour=blue"}) {
        SetRandomSeed(1);
        const QImage first = Drawn(keys, bend);
        SetRandomSeed(777);
        const QImage second = Drawn(keys, bend);
        EXPECT_EQ(testsupport::DifferingPixelShare(first, second, 0), 0) << keys;
        // Keeps the comparison from passing on two pictures without marks.
        EXPECT_GT(testsupport::CountColour(first, QColor(0, 0, 255), 0, 0, 199, 99), 30)
            << keys << ": the marks";
    }
}

// CutBack gives the pixels by which the line is shortened to make room for its end. Size 8 is 32
// pixels, of which the arrow cuts half, 16, and the squat arrow a quarter, 8. At size 1 the squat
// arrow has 4 pixels and cuts 1.
TEST_F(LinePaintingTest, EndsCutTheLineBack) {
    StyleMan().pixelsPerMM = 4;
    const struct {
        const char* type;
        double size;
        int cut;
    } rows[] = {{"arrow", 8, 16}, {"squat arrow", 8, 8},    {"medium arrow", 8, 16},
                {"blob", 2, 4},   {"road junction", 8, 16}, {"squat arrow", 1, 1}};
    for (const auto& row : rows) {
        TLine2 line;
        line.start.SetKey("type", row.type);
        line.start.SetKey("size", std::to_string(row.size));
        EXPECT_EQ(line.start.CutBack(), row.cut) << row.type << " " << row.size;
    }
    // A road junction only cuts: the line starts again at the cut.
    const QImage junction =
        Drawn("type=line,line.width=1,line.start.type=road junction,line.start.size=8", kAcross);
    // The line would start at 20 and is cut by 16, so it begins at 36: 35 is still white and 38 is
    // black.
    EXPECT_EQ(junction.pixelColor(30, 50), kWhite);
    EXPECT_EQ(junction.pixelColor(35, 50), kWhite);
    EXPECT_EQ(junction.pixelColor(38, 50), Qt::black);
    EXPECT_EQ(junction.pixelColor(178, 50), Qt::black) << "the finish has no end";
    // A ring shows the cut through its hole.
    const QImage ring =
        Drawn("type=line,line.width=1,line.colour=red,line.finish.type=ring,line.finish.size=8", kAcross);
    // The ring is 32 pixels across, centred on 180, so it meets the line near 164. A line that was
    // not cut would show red in the middle of the hole.
    EXPECT_EQ(ring.pixelColor(180, 50), kWhite);
    EXPECT_EQ(ring.pixelColor(166, 50), QColor(255, 0, 0)) << "the ring";
    EXPECT_EQ(ring.pixelColor(150, 50), QColor(255, 0, 0)) << "the line beyond the cut";
}

TEST_F(LinePaintingTest, LineEndsAreDrawnForLineStylesOnly) {
    StyleMan().pixelsPerMM = 4;
    const std::string ends =
        ",line.start.type=blob,line.start.size=6,line.finish.type=arrow,line.finish.size=6";
    const QImage line = Drawn("type=line" + ends, kAcross);
    EXPECT_GT(testsupport::CountColour(line, Qt::black, 5, 35, 35, 65), 200) << "the blob on the map";
    EXPECT_GT(testsupport::CountColour(line, Qt::black, 165, 35, 195, 65), 100) << "the arrow";
    // The bare line leaves about 16 black pixels in the counted area, from x 20 to 35, so the
    // limit is 20 and not 0.
    const QImage outline = Drawn("type=polygon" + ends, kAcross);
    EXPECT_LT(testsupport::CountColour(outline, Qt::black, 5, 35, 35, 65), 20)
        << "a polygon's outline has no ends";
}

TEST_F(LinePaintingTest, BandsAreTranslucentRibbonsBesideTheLine) {
    StyleMan().pixelsPerMM = 2;
    // The band is 3 x 2 = 6 pixels wide. Blue painted at 60 % leaves 0.4 x 255 = 102 in red and
    // green; with 60 % of the ground showing through it would be 153.
    const QImage band = Drawn("line.effect.type=band,line.effect.width=3,line.effect.colour=blue,"
                              "line.effect.translucency=60",
                              kAcross);
    EXPECT_EQ(kvtest::CountNear(band, QColor(102, 102, 255), 2, 100, 47, 100, 47), 1)
        << "opacity 60 on the left";
    EXPECT_EQ(band.pixelColor(100, 53), kWhite) << "nothing on the right";
    EXPECT_EQ(band.pixelColor(100, 40), kWhite) << "6 pixels wide";
    const QImage variable =
        Drawn("line.effect.type=variable band,line.effect.width=3,line.effect.colour=blue,"
              "line.effect.translucency=60",
              kAcross);
    // On white, red falls as the blue gets denser. The lower red at y 48 thus means a stronger
    // colour near the line, while 45 is weaker but still tinted.
    const QColor near = variable.pixelColor(100, 48), far = variable.pixelColor(100, 45);
    EXPECT_LT(near.red(), far.red()) << "the ribbons' opacities add up toward the line";
    EXPECT_LT(far.red(), 255);
    EXPECT_EQ(variable.pixelColor(100, 53), kWhite);
}

TEST_F(LinePaintingTest, AnEffectLeavesTheClipItFound) {
    StyleMan().pixelsPerMM = 2;
    TstyleDraw2 painter;
    // Uses a band on the line and ticks on an edge, so two kinds of effect have worked on the
    // canvas before its clip is tried.
    Load(painter, "line.effect.type=band,line.effect.width=3,line.right edge.effect.type=embankment");
    QImage image = testsupport::WhiteImage(200, 100);
    platform::PainterCanvas canvas(&image);
    canvas.IntersectClipRect(0, 0, 100, 100);
    painter.line.Draw(canvas, kAcross);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, RgbColour(255, 0, 0)});
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.Rectangle(0, 0, 201, 101);
    // Red to the right of 100 would mean that the caller's clip was dropped; the full 100 by 100
    // on the left means that no narrower one was left behind.
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 100, 0, 199, 99), 0);
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 0, 0, 99, 99), 100 * 100);
}

TEST_F(LinePaintingTest, StrokingACanvasPathDrawsEachFigureWithTheLine) {
    StyleMan().pixelsPerMM = 12;
    TsimpleLine2 line;
    line.SetKey("type", "dashed");
    line.SetKey("colour", "red");
    QImage image = testsupport::WhiteImage(100, 100);
    {
        platform::PainterCanvas canvas(&image);
        // Between BeginPath and EndPath the shapes go into the path and not onto the image.
        // StrokePath then follows both figures with the dashed line.
        canvas.BeginPath();
        canvas.Rectangle(10, 10, 90, 90);
        canvas.Ellipse(30, 30, 70, 70);
        canvas.EndPath();
        line.StrokePath(canvas);
    }
    const int onSquare = testsupport::CountColour(image, QColor(255, 0, 0), 10, 10, 89, 10);
    EXPECT_GT(onSquare, 30);
    EXPECT_LT(onSquare, 80) << "dashed, not solid";
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 30, 30, 70, 70), 40) << "the circle";
    // This area lies well within the circle of radius 20, its corners about 14 from the centre, so
    // red here would be a stray stroke across the figure.
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 40, 40, 60, 60), 0);
}

TEST_F(LinePaintingTest, LinesMatchTheirGoldenImages) {
    StyleMan().pixelsPerMM = 4;
    // Position ties a style to its cell, so a new one belongs at the end; the 22 entries leave the
    // last two of the 24 cells blank. Random lines and dots can be compared here because they
    // repeat whatever the seed.
    const std::vector<std::string> styles = {
        "line.width=1,line.left edge.colour=dark red,line.right edge.width=0.4",
        "line.type=dashed,line.width=0.6,line.white background=yes,line.colour=blue",
        "line.type=dot dash,line.width=0.5,line.dot colour=red",
        "line.type=dots,line.width=0.8",
        "line.width=0.5,line.left edge.type=dashed,line.right edge.type=dots,line.centre line.colour=white",
        "line.width=0.3,line.right edge.effect.type=embankment,line.right edge.effect.width=2,"
        "line.right edge.effect.spacing=1.5,line.right edge.effect.colour=dark green",
        "line.width=0.3,line.left edge.effect.type=variable embankment,line.left edge.effect.width=3,"
        "line.left edge.effect.spacing=1,line.left edge.effect.colour=mid gray",
        "line.width=0.3,line.right edge.effect.type=lines,line.left edge.effect.type=random lines,"
        "line.right edge.effect.width=2,line.left edge.effect.width=2,line.right edge.effect.colour=blue,"
        "line.left edge.effect.colour=red",
        "line.effect.type=dots,line.effect.width=3,line.effect.colour=dark blue",
        "line.effect.type=band,line.effect.width=2,line.effect.colour=orange,line.effect.translucency=80",
        "line.effect.type=variable band,line.effect.width=3,line.effect.colour=blue,line.width=0.5",
        "line.effect.type=zigzag,line.effect.width=1,line.effect.spacing=2,line.effect.colour=red,line.width="
        "0.3",
        "line.effect.type=diamonds,line.effect.width=1,line.effect.spacing=3,line.effect.colour=blue",
        "line.effect.type=zipper,line.effect.width=1.5,line.effect.spacing=1.5,line.effect.colour=black",
        "line.effect.type=beads,line.effect.width=0.7,line.effect.spacing=3,line.effect.colour=dark green",
        "line.effect.type=crosses,line.effect.width=1,line.effect.spacing=3,line.effect.colour=red",
        "line.effect.type=diagonal crosses,line.effect.width=1,line.effect.spacing=3,line.effect.colour=red",
        "line.effect.type=hedge,line.effect.width=1.5,line.effect.spacing=2,line.effect.colour=dark green",
        "type=line,line.width=0.6,line.start.type=blob,line.finish.type=ring,line.start.size=4",
        "type=line,line.width=0.6,line.start.type=arrow,line.finish.type=squat arrow,line.left "
        "edge.colour=red",
        "type=line,line.width=0.6,line.start.type=medium arrow,line.finish.type=fine arrow,line.start.size=5",
        "type=line,line.width=1.2,line.start.type=hammerhead,line.finish.type=road "
        "junction,line.start.size=6",
    };
    const int width = 160, height = 90;
    QImage atlas = testsupport::WhiteImage(width * 4, height * 6);
    {
        platform::PainterCanvas canvas(&atlas);
        for (size_t i = 0; i < styles.size(); ++i) {
            TstyleDraw2 painter;
            Load(painter, styles[i]);
            // The last style, 21, goes to column 21 % 4 = 1 and row 21 / 4 = 5, so its cell starts
            // at (160, 450).
            const int left = static_cast<int>(i % 4) * width, top = static_cast<int>(i / 4) * height;
            // The bend shows how edges and marks turn a corner, and the 20 pixels left free at
            // both sides make room for the line ends.
            painter.line.Draw(canvas, {{left + 20, top + 60}, {left + 70, top + 25}, {left + 140, top + 55}});
        }
    }
    kvtest::ExpectMatchesGolden(atlas, "keyvalue_lines.png", width, height, styles);
}

TEST_F(LinePaintingTest, LinesOfSymbolsAndSymbolMarks) {
    StyleMan().pixelsPerMM = 4;
    // Solid squares of 2 mm (8 pixels) every 5 mm (20 pixels) along the line, from its start.
    const std::string squares =
        "line.type=symbol,line.gap=5,line.symbol.type=solid square,line.symbol.size=2,"
        "line.symbol.colour=blue,line.symbol.coloured=yes";
    const QImage row = Drawn(squares, kAcross);
    const QColor blue(0, 0, 255);
    // The line is 160 pixels long, so nine squares are expected, the last of them on the end
    // point.
    for (int x = 20; x <= 180; x += 20)
        EXPECT_EQ(row.pixelColor(x, 50), blue) << x;
    EXPECT_EQ(row.pixelColor(30, 50), kWhite) << "between the symbols";
    // A square reaches 4 pixels from the line at 50, so 53 is blue and 56 is not.
    EXPECT_EQ(row.pixelColor(20, 53), blue);
    EXPECT_EQ(row.pixelColor(20, 56), kWhite);

    // Alignment 4: upright and moved up by half the symbol's size.
    const QImage raised = Drawn(squares + ",line.symbol alignment=upright with baseline on line", kAcross);
    // Moved up by 4, the square covers about 42 to 50, so 43 is blue and 52 is bare.
    EXPECT_EQ(raised.pixelColor(40, 43), blue);
    EXPECT_EQ(raised.pixelColor(40, 52), kWhite);

    // The effect word "symbols" lays the line symbols at the effect spacing.
    const QImage marked = Drawn("line.colour=black,line.effect.type=symbols,line.effect.spacing=10,"
                                "line.symbol.type=solid square,line.symbol.size=2,line.symbol.colour=red,"
                                "line.symbol.coloured=yes",
                                kAcross);
    // A spacing of 10 mm is 40 pixels, so the marks stand at 20, 60, 100, 140 and 180. The pixel
    // is taken at 47, clear of the black line at 50.
    EXPECT_EQ(marked.pixelColor(60, 47), QColor(255, 0, 0));
    // Five squares of 64 pixels are 320; asking for more than four of them allows for what the
    // black line may cover.
    EXPECT_GT(testsupport::CountColour(marked, QColor(255, 0, 0), 0, 0, 199, 99), 8 * 8 * 4);
}
