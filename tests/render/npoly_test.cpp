// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/npoly.h"

#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "styles/nEmfTag.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;
using namespace rendertest;

namespace {

// Three different channel values, so that a mask, a grey or a swapped channel shows in the pixel
// colour.
constexpr ColourRef kFill = RgbColour(200, 60, 20);
const QColor kWhiteColour(255, 255, 255);

// Resets the shared drawing state around each test.
class npolyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        Reset();
    }
    void TearDown() override { Reset(); }
    // These are globals that the drawing code reads, so a value left behind would change later
    // tests. TearDown also runs after a failed assertion, which is why tests may set them without
    // putting them back.
    static void Reset() {
        LayerClipRect.reset();
        LayerMask = TlayerMask{};
        LegendDrawing = false;
        LayerGrey = false;
        GreyDrawing = false;
        DrawingOutputMode = 0;
        PreferenceSwitches = TpreferenceSwitches{};
        LinearUnit = 0;
    }
    // The outline is solid black. With the default width of 0 the fill tests see only the fill.
    static TStyleRec Style(uint8_t fillType, double lineWidth = 0) {
        TStyleRec style;
        style.SetFillType(fillType);
        style.SetFillColour(kFill);
        style.SetLineWidth(lineWidth);
        style.SetLineType(LineSolid);
        style.SetLineColour(RgbColour(0, 0, 0));
        return style;
    }
    // Draws onto a 100 x 100 image of the background, ground = pixels with y up (flipped).
    static QImage Drawn(const gobRec& object, const TStyleRec& style, const QColor& background = Qt::white,
                        double ppmm = 3.5) {
        // One ground unit is one pixel here, and ground y becomes pixel row 100 - y. The square
        // from 10 to 90 therefore covers the same rows and columns, while a ground point at y 20
        // is found in row 80.
        QImage image = FilledImage(100, 100, background);
        PainterCanvas canvas(&image);
        DrawMapObject(canvas, object, style, 0, 0, 1, ppmm, CanvasRect{0, 0, 100, 100}, 1, false);
        return image;
    }
};

// In these strings a bar separates the rings. The square covers 80 * 80 = 6400 pixels, and the
// limits on pixel counts below are set against that.
const char* const kSquare = "10 10, 90 10, 90 90, 10 90, 10 10";
// The outer ring runs counter-clockwise with y up and the hole clockwise.
const char* const kSquareWithHole = "10 10, 90 10, 90 90, 10 90, 10 10|30 30, 30 70, 70 70, 70 30, 30 30";
// Here the hole turns the same way as the outer ring. A nonzero winding rule would fill it; an
// even-odd rule leaves it open.
const char* const kSquareWithHoleSameWay =
    "10 10, 90 10, 90 90, 10 90, 10 10|30 30, 70 30, 70 70, 30 70, 30 30";

// Counts exact matches only; a pixel mixed with the background is left out.
int CountColour(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

} // namespace

TEST_F(npolyTest, FillTypesOnTheScreen) {
    const QColor fill = ColourOf(kFill);
    // A translucent fill is the bitwise AND of fill and background. Over white that gives the fill
    // itself, so only a coloured background shows the mask: (200, 60, 20) over this beige gives
    // (192, 28, 0).
    const QColor beige(240, 220, 160);
    struct Row {
        uint8_t fillType;
        QColor background;
        QColor centre; // invalid: a hatch, partly filled
    };
    const Row rows[] = {
        {0, Qt::white, QColor()},
        {1, Qt::white, QColor()},
        {2, Qt::white, QColor()},
        {3, Qt::white, QColor()},
        {4, Qt::white, QColor()},
        {5, Qt::white, QColor()},
        {FillOpaque, beige, fill},
        {FillTranslucent, Qt::white, fill},
        {FillTranslucent, beige, QColor(200 & 240, 60 & 220, 20 & 160)},
        {FillEmpty, beige, beige},
        {FillSemiTranslucent, beige, QColor(200 & 240, 60 & 220, 20 & 160)},
        {42, beige, beige},
    };
    const gobRecPtr square = ObjectOf(ObjectPolygon, kSquare);
    // Fill type 42 belongs to no listed kind and must leave the background as it is, just as
    // FillEmpty does.
    for (const Row& row : rows) {
        const QImage image = Drawn(*square, Style(row.fillType), row.background);
        EXPECT_EQ(image.pixelColor(5, 5), row.background) << int(row.fillType);
        if (row.centre.isValid()) {
            EXPECT_EQ(image.pixelColor(50, 50), row.centre) << int(row.fillType);
        } else {
            // The centre may fall on a hatch line or in a gap, so hatches are judged by their
            // pixel count: more than 200 and less than half of the square, 3200.
            const int hatched = CountColour(image, fill);
            EXPECT_GT(hatched, 200) << int(row.fillType);
            EXPECT_LT(hatched, 80 * 80 / 2) << int(row.fillType);
        }
    }
}

// A polygon with a hole lying over another layer: the ring is filled as a polygon without the
// hole would be (the fill's own mix with what is below), the hole keeps what is below.
TEST_F(npolyTest, FillsOfSeveralRingsMixWithTheMapBelowAsOneRingDoes) {
    const QColor fill = ColourOf(kFill);
    const QColor meadow(150, 205, 120);
    // Worked out, 200 & 150 = 128, 60 & 205 = 12 and 20 & 120 = 16.
    const QColor masked(200 & 150, 60 & 205, 20 & 120);
    struct Row {
        const char* label;
        TStyleRec style;
        QColor ring; // invalid: a hatch, whose pixels are the fill colour or what is below
    };
    TStyleRec tinted = Style(FillEmpty);
    tinted.SetByte(StyleOffset::BackgroundTint, 50);
    tinted.SetBackgroundColour(RgbColour(0, 100, 200));
    // The tint is first blended with white, and that blend is then masked into the map. The
    // expected ring colour below is the AND of this blend and the meadow.
    const ColourRef blended = BlendColours(RgbColour(255, 255, 255), RgbColour(0, 100, 200), 50);
    const Row rows[] = {
        {"opaque", Style(FillOpaque), fill},
        {"translucent", Style(FillTranslucent), masked},
        {"semi-translucent", Style(FillSemiTranslucent), masked},
        {"hatch", Style(4), QColor()},
        {"tinted background", tinted,
         QColor(RedOf(blended) & 150, GreenOf(blended) & 205, BlueOf(blended) & 120)},
    };
    const gobRecPtr polygon = ObjectOf(ObjectPolygon, kSquareWithHole);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const QImage image = Drawn(*polygon, row.style, meadow);
        EXPECT_EQ(image.pixelColor(50, 50), meadow) << "the hole";
        if (row.ring.isValid()) {
            // Column 20 lies in the ring, between the outer edge at 10 and the hole at 30.
            EXPECT_EQ(image.pixelColor(20, 50), row.ring);
            continue;
        }
        int hatched = 0;
        int other = 0;
        // The strip between the top edge of the square and the hole, two pixels away from both, so
        // that edge pixels do not count. In it a pixel may be a hatch line or the meadow and
        // nothing else.
        for (int y = 12; y < 28; ++y) {
            for (int x = 12; x < 88; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                hatched += pixel == fill;
                other += pixel != fill && pixel != meadow;
            }
        }
        EXPECT_GT(hatched, 100);
        EXPECT_EQ(other, 0) << "no pixel of the hatched ring takes an inverted colour";
    }
}

TEST_F(npolyTest, TintedBackgroundsAndGreyFlags) {
    const gobRecPtr square = ObjectOf(ObjectPolygon, kSquare);
    TStyleRec tinted = Style(FillEmpty);
    tinted.SetByte(StyleOffset::BackgroundTint, 50);
    tinted.SetBackgroundColour(RgbColour(0, 100, 200));
    const ColourRef blended = BlendColours(RgbColour(255, 255, 255), RgbColour(0, 100, 200), 50);
    // Over white the mask changes nothing, so the blend appears as it is.
    EXPECT_EQ(Drawn(*square, tinted).pixelColor(50, 50), ColourOf(blended));
    // Masked into a coloured map; opaque with bit 6.
    const QColor beige(240, 220, 160);
    const QColor masked(RedOf(blended) & 240, GreenOf(blended) & 220, BlueOf(blended) & 160);
    EXPECT_EQ(Drawn(*square, tinted, beige).pixelColor(50, 50), masked);
    tinted.SetByte(StyleOffset::FillFlags, FillOpaqueBackground);
    EXPECT_EQ(Drawn(*square, tinted, beige).pixelColor(50, 50), ColourOf(blended));
    // Bit 5 lays light grey under the tint.
    tinted.SetByte(StyleOffset::FillFlags, FillSemiTranslucentBackground);
    // Merged onto white the grey leaves white; onto beige it lightens what the tint masks.
    EXPECT_EQ(Drawn(*square, tinted).pixelColor(50, 50), ColourOf(blended));
    // Setting the byte again replaced the opaque flag. The grey of 210 is merged by OR before the
    // tint is masked in: beige (240, 220, 160) becomes (242, 222, 242), and the blend is ANDed
    // with that.
    EXPECT_EQ(
        Drawn(*square, tinted, beige).pixelColor(50, 50),
        QColor(RedOf(blended) & (240 | 210), GreenOf(blended) & (220 | 210), BlueOf(blended) & (160 | 210)));

    // The mean of the three channels in whole numbers: 280 / 3 gives 93.
    const int grey = (200 + 60 + 20) / 3;
    LayerGrey = true;
    EXPECT_EQ(Drawn(*square, Style(FillOpaque)).pixelColor(50, 50), QColor(grey, grey, grey));
    // Cleared so that the second flag has to turn the fill grey by itself.
    LayerGrey = false;
    GreyDrawing = true;
    EXPECT_EQ(Drawn(*square, Style(FillOpaque)).pixelColor(50, 50), QColor(grey, grey, grey));
}

// Recorded in tenths of a millimetre, the brush hatches are lines 2.5 mm apart on the common
// grid, inside the polygon; the rings are not filled.
TEST_F(npolyTest, HatchesRecordedInTenthsOfAMillimetreAreLinesNotBrushes) {
    const gobRecPtr square = ObjectOf(ObjectPolygon, kSquare);
    // The opaque fill runs along as a control: it has to cover the square where the hatches must
    // not.
    for (int fillType : {0, 1, 2, 3, 4, 5, int(FillOpaque)}) {
        EnhancedMetafile metafile;
        // The frame is 1000 hundredths of a millimetre, or 10 mm, on each side. A window of 100
        // units across it makes one unit a tenth of a millimetre, and the hatch spacing of 2.5 mm
        // becomes 25 units.
        metafile.SetHundredthMmWidth(1000);
        metafile.SetHundredthMmHeight(1000);
        {
            // The canvas lives in its own block so that recording has ended before the records are
            // read.
            MetafileCanvas canvas(metafile, ScreenCapabilities());
            canvas.SetMapMode(MapMode::Anisotropic);
            canvas.SetWindowExtent(100, 100);
            const DeviceCapabilities device = canvas.Reference();
            // Converts 10 mm to device pixels with the pixel and millimetre sizes of the reference
            // device, so the 100 window units span 10 mm whatever its resolution.
            canvas.SetViewportExtent(
                static_cast<int>(std::lround(10.0 * device.pixelWidth / device.mmWidth)),
                static_cast<int>(std::lround(10.0 * device.pixelHeight / device.mmHeight)));
            DrawMapObject(canvas, *square, Style(static_cast<uint8_t>(fillType)), 0, 0, 1, 10,
                          CanvasRect{0, 0, 100, 100}, 1, false);
        }
        for (const EmfRecordView& record : metafile.Records()) {
            // Read gives a value only for brush records, so other records pass by. No brush
            // created may be a hatched one.
            if (const auto brush = EmrCreateBrushRecord::Read(record)) {
                EXPECT_NE(brush->style, EmfBrushHatched) << fillType;
            }
        }
        const QImage image = RenderMetafile(metafile, 100, 100);
        const int filled = CountColour(image, ColourOf(kFill));
        // This pixel is left of the square: hatch lines have to end at the polygon's edge.
        EXPECT_EQ(image.pixelColor(5, 50), kWhiteColour) << fillType;
        if (fillType == FillOpaque) {
            EXPECT_GT(filled, 70 * 70) << fillType;
            continue;
        }
        // Three lines of about 80 pixels come to some 240. The upper limit of 1600, a quarter of
        // the square, would be passed if the ring were filled.
        EXPECT_GT(filled, 150) << fillType;
        EXPECT_LT(filled, 80 * 80 / 4) << fillType;
        if (fillType == FillHorizontal) {
            // Vertical lines at 25, 50 and 75 (a pixel either way after playing back).
            EXPECT_GT(testsupport::CountColour(image, ColourOf(kFill), 49, 12, 51, 88), 70);
            // Column 38 lies about halfway between the lines at 25 and 50 and has to stay empty.
            EXPECT_EQ(testsupport::CountColour(image, ColourOf(kFill), 38, 12, 38, 88), 0);
        }
    }
}

TEST_F(npolyTest, LineWidthsOnPaperAndOnTheGround) {
    // A positive width is in millimetres on paper and is multiplied by the pixels per millimetre:
    // 0.5 * 3.5 = 1.75, rounded to 2. The result is at least 1, so a thin line does not vanish.
    EXPECT_EQ(StyleLinePenWidth(0.5L, 1, 3.5), 2); // 1.75
    EXPECT_EQ(StyleLinePenWidth(0.1L, 1, 3.5), 1); // 0.35 rounds to 0
    // A negative width is measured on the ground. It is divided by the ground units per pixel and
    // takes no account of the paper resolution: -2 at 1 gives 2, where 2 mm on paper would give 7.
    EXPECT_EQ(StyleLinePenWidth(-2.0L, 1, 3.5), 2);
    EXPECT_EQ(StyleLinePenWidth(-2.0L, 4, 3.5), 1); // 0.5 rounds to 0 (halves to even)
    EXPECT_EQ(StyleLinePenWidth(-6.0L, 2, 3.5), 3);
    LinearUnit = 3; // feet
    // Ground widths follow the linear unit: 10 feet are 3.048 m, which rounds to 3 pixels.
    EXPECT_EQ(StyleLinePenWidth(-10.0L, 1, 3.5), 3);
    LinearUnit = 0;

    // A drawn line of width -2 at 1 m per pixel is 2 pixels wide.
    const QImage image = Drawn(*ObjectOf(ObjectLine, "10 50, 90 50"), Style(FillEmpty, -2));
    // Walks down column 50 across the line at row 50. Only pure black counts, so a blurred edge
    // would make the number too small; the red values are collected to show the profile when the
    // check fails.
    int dark = 0;
    std::string column;
    for (int y = 40; y < 60; ++y) {
        dark += image.pixelColor(50, y) == QColor(0, 0, 0);
        column += std::to_string(image.pixelColor(50, y).red()) + " ";
    }
    EXPECT_EQ(dark, 2) << column;
}

TEST_F(npolyTest, AHoleStaysBackgroundUnderEveryFillPath) {
    struct Path {
        const char* label;
        uint8_t fillType;
        int outputMode;
    };
    // On the screen the path fill; a vector image: one poly-polygon.
    const Path paths[] = {{"path fill, opaque", FillOpaque, 0},
                          {"path fill, translucent", FillTranslucent, 0},
                          {"poly-polygon", FillOpaque, 1}};
    const QColor beige(240, 220, 160);
    for (const Path& path : paths) {
        // Both hole directions have to give the same picture, so the result may not depend on how
        // the rings turn.
        for (const char* rings : {kSquareWithHole, kSquareWithHoleSameWay}) {
            DrawingOutputMode = path.outputMode;
            const gobRecPtr polygon = ObjectOf(ObjectPolygon, rings);
            // A hole painted white would go unnoticed on white; the beige background reveals it.
            for (const QColor& background : {QColor(Qt::white), beige}) {
                const QImage image = Drawn(*polygon, Style(path.fillType), background);
                EXPECT_EQ(image.pixelColor(50, 50), background) << path.label << " " << rings;
                EXPECT_NE(image.pixelColor(20, 50), background) << path.label << " " << rings;
            }
        }
    }
}

TEST_F(npolyTest, RingRulesAndTagsReadBack) {
    // The tag text gives the box as left, top, right and bottom in pixels. The points in `filled`
    // and `empty` are pixels too, so a ground point (25, 25) is looked up at (25, 75).
    struct Row {
        const char* label;
        uint8_t kind;
        const char* vertices;
        const char* tag;
        std::vector<QPoint> filled;
        QPoint empty;
    };
    // In the first row the dropped triangle still counts for the box: its top at ground y 80 is
    // pixel row 20 and its right corner is 80, though the square alone would end at 40.
    const Row rows[] = {
        // The small part (3 kept points) is dropped; the square is drawn.
        {"three-point part dropped",
         ObjectPolygon,
         "60 60, 80 60, 70 80|10 10, 40 10, 40 40, 10 40, 10 10",
         "id=a,box=10,20,80,90",
         {QPoint(25, 75)},
         QPoint(70, 30)},
        // A single ring of 3 points is kept.
        {"three-point ring kept",
         ObjectPolygon,
         "10 10, 90 10, 50 90",
         "id=a,box=10,10,90,90",
         {QPoint(50, 60)},
         QPoint(5, 5)},
        // The vertex at 90.3 lands on the pixel of 90 and is dropped, but widens nothing; the one
        // at 9.6 is dropped too and still widens the box to 10 ... (its pixel is 10).
        {"duplicates widen the box",
         ObjectLine,
         "10 50, 9.6 50, 90 50, 90.3 50.4",
         "id=a,box=10,50,90,50",
         {QPoint(50, 50)},
         QPoint(50, 20)},
        // Parts of a line need 2 points, not the 4 of a ring: each part is drawn.
        {"line parts of two and three points kept",
         ObjectLine,
         "10 20, 40 20|10 50, 40 50, 40 80|60 90, 90 90",
         "id=a,box=10,10,90,80",
         {QPoint(25, 80), QPoint(25, 50), QPoint(40, 35), QPoint(75, 10)},
         QPoint(70, 40)},
        // A part that comes down to one pixel is dropped; the parts around it stay.
        {"one-pixel line part dropped",
         ObjectLine,
         "10 20, 40 20|50 50, 50.2 50.1|60 90, 90 90",
         "id=a,box=10,10,90,80",
         {QPoint(25, 80), QPoint(75, 10)},
         QPoint(55, 30)},
    };
    for (const Row& row : rows) {
        const gobRecPtr object = ObjectOf(row.kind, row.vertices);
        SetObjectString(object->id, "a");
        TStyleRec style = Style(FillOpaque, 0.3);
        EnhancedMetafile metafile;
        {
            // Each object is drawn twice: into a metafile with the last argument true, which gives
            // the tags, and onto an image with it false, which gives the pixels.
            MetafileCanvas canvas(metafile, ScreenCapabilities());
            DrawMapObject(canvas, *object, style, 0, 0, 1, 3.5, CanvasRect{0, 0, 100, 100}, 1, true);
        }
        std::vector<std::string> tags;
        for (const EmfRecordView& record : metafile.Records()) {
            if (const auto tag = ReadEmfTag(record))
                tags.push_back(tag->text);
        }
        // Comparing the whole list also checks the order and that there is just one opening tag
        // and one "end" for an object, however many parts it has.
        EXPECT_EQ(tags, (std::vector<std::string>{row.tag, "end"})) << row.label;
        QImage image = FilledImage(100, 100, Qt::white);
        {
            PainterCanvas canvas(&image);
            DrawMapObject(canvas, *object, style, 0, 0, 1, 3.5, CanvasRect{0, 0, 100, 100}, 1, false);
        }
        for (const QPoint& filled : row.filled)
            EXPECT_NE(image.pixelColor(filled), QColor(Qt::white))
                << row.label << " at " << filled.x() << "," << filled.y();
        EXPECT_EQ(image.pixelColor(row.empty), QColor(Qt::white)) << row.label;
    }

    // Nothing visible still writes both tags; one distinct pixel draws nothing at all.
    EnhancedMetafile metafile;
    {
        MetafileCanvas canvas(metafile, ScreenCapabilities());
        const gobRecPtr invisible = ObjectOf(ObjectPolygon, kSquare);
        DrawMapObject(canvas, *invisible, Style(FillEmpty), 0, 0, 1, 3.5, CanvasRect{0, 0, 100, 100}, 1,
                      true);
        // Both points round to the pixel column 10 and the same row, so one distinct point is left
        // and the object ends before its tags.
        const gobRecPtr dot = ObjectOf(ObjectLine, "10 10, 10.2 10.1");
        DrawMapObject(canvas, *dot, Style(FillOpaque, 1), 0, 0, 1, 3.5, CanvasRect{0, 0, 100, 100}, 1, true);
    }
    int tags = 0;
    for (const EmfRecordView& record : metafile.Records())
        tags += ReadEmfTag(record).has_value();
    // The unseen square accounts for both tags. A tagged dot would raise the number to 4.
    EXPECT_EQ(tags, 2);
}

TEST_F(npolyTest, TheClipComesBackAsItWas) {
    QImage image = FilledImage(100, 100, Qt::white);
    PainterCanvas canvas(&image);
    const gobRecPtr square = ObjectOf(ObjectPolygon, kSquare);
    DrawMapObject(canvas, *square, Style(200), 0, 0, 1, 3.5, CanvasRect{0, 0, 100, 100}, 1, false);
    QPainterPath clip;
    EXPECT_FALSE(canvas.DeviceClip(clip)); // no clip before, none after
    EXPECT_FALSE(LayerClipRect.has_value());

    // A layer clip with an outside mask: what follows is clipped to both.
    LayerClipRect = CanvasRect{0, 0, 60, 100};
    // One ring of four points. In Outside mode drawing is kept out of this corner and allowed
    // around it.
    LayerMask.points = RingsOf("0 0, 30 0, 30 30, 0 30").points;
    LayerMask.rings = {4};
    LayerMask.mode = LayerMaskMode::Outside;
    DrawMapObject(canvas, *square, Style(FillOpaque), 0, 0, 1, 3.5, CanvasRect{0, 0, 60, 100}, 1, false);
    // An ASSERT, because the path is only worth checking when a clip is set. The three points
    // stand for inside both limits, inside the mask, and right of the layer rectangle that ends at
    // 60.
    ASSERT_TRUE(canvas.DeviceClip(clip));
    EXPECT_TRUE(clip.contains(QPointF(45, 50)));
    EXPECT_FALSE(clip.contains(QPointF(15, 15)));
    EXPECT_FALSE(clip.contains(QPointF(80, 50)));
    // The next object draws within that clip.
    TStyleRec blue = Style(FillOpaque);
    blue.SetFillColour(RgbColour(0, 0, 255));
    DrawMapObject(canvas, *square, blue, 0, 0, 1, 3.5, CanvasRect{0, 0, 60, 100}, 1, false);
    // Painting is ended before the image is read, so that the pixels are complete.
    canvas.Painter().end();
    EXPECT_EQ(image.pixelColor(45, 50), QColor(0, 0, 255));
    // This pixel lies within both the square and the layer rectangle, so only the mask can keep
    // the blue away.
    EXPECT_NE(image.pixelColor(20, 20), QColor(0, 0, 255)); // masked out
    EXPECT_NE(image.pixelColor(80, 50), QColor(0, 0, 255)); // outside the layer rectangle
}

// The same polygons with holes rasterised by gdal_rasterize agree with the opaque fill except on
// edge pixels.
TEST_F(npolyTest, AgreesWithGdalRasterize) {
    // The tool is optional on a test machine; without it the comparison is skipped and does not
    // fail.
    const QString tool = QStandardPaths::findExecutable("gdal_rasterize");
    if (tool.isEmpty())
        GTEST_SKIP() << "gdal_rasterize is not installed";
    // The first shape has corners at fractions of a pixel, to try the rounding at edges; the
    // second has a triangular hole. They overlap, so both programs draw the union and one shape
    // can cover the other's hole.
    const char* const shapes[] = {
        "12.5 7.25, 81 3.5, 95.5 60, 40.25 93, 5 55, 12.5 7.25|30 30, 55.5 28, 60 58.5, 33 50, 30 30",
        "20 80, 80 80, 80 20, 20 20, 20 80|35 65, 65 65, 50 35, 35 65",
    };
    testsupport::TempFolder folder;
    std::ofstream csv(folder.file("shapes.csv"));
    csv << "id,WKT\n";
    int id = 0;
    for (const char* shape : shapes) {
        // The geometry is quoted because its commas would otherwise split the CSV field. Each bar
        // becomes "),(", which closes one ring and opens the next.
        std::string wkt = "\"POLYGON ((";
        for (const char* c = shape; *c; ++c)
            wkt += *c == '|' ? std::string("),(") : std::string(1, *c);
        csv << ++id << "," << wkt << "))\"\n";
    }
    // Closed before the tool starts, since rows still in the stream's buffer would be missing from
    // its input.
    csv.close();
    QProcess process;
    // An extent of 0 to 100 on 100 x 100 pixels makes one ground unit one pixel, as in the drawing
    // below. The layer is called "shapes" after the CSV file, and covered pixels are burnt as 255.
    process.start(tool, {"-burn", "255", "-ts", "100", "100", "-te", "0", "0", "100", "100", "-ot", "Byte",
                         "-of", "BMP", "-l", "shapes", QString::fromStdString(folder.file("shapes.csv")),
                         QString::fromStdString(folder.file("gdal.bmp"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage reference(QString::fromStdString(folder.file("gdal.bmp")));
    // A file that could not be loaded gives a null image, and there would be nothing to compare.
    ASSERT_FALSE(reference.isNull());

    QImage ours = FilledImage(100, 100, Qt::white);
    {
        PainterCanvas canvas(&ours);
        for (const char* shape : shapes) {
            // Raster rows count down from the top: flip about the bottom edge (100).
            DrawMapObject(canvas, *ObjectOf(ObjectPolygon, shape), Style(FillOpaque), 0, 0, 1, 3.5,
                          CanvasRect{0, 0, 100, 100}, 1, false);
        }
    }
    int differing = 0, agreeing = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool gdal = qGray(reference.pixel(x, y)) > 127;
            const bool filled = ours.pixelColor(x, y) != QColor(Qt::white);
            // Only pixels filled in both images are counted as agreeing. Shared background adds
            // nothing, so two empty images could not reach the 3000 asked for below.
            if (gdal == filled) {
                agreeing += gdal;
                continue;
            }
            ++differing;
            // A pixel that differs must lie on an edge: within 1 pixel of one both agree on.
            bool nearAgreement = false;
            // Both loops stop at the first hit. This matters because the flag is assigned anew for
            // each neighbour, and a later one would otherwise overwrite a match.
            for (int dy = -1; dy <= 1 && !nearAgreement; ++dy) {
                for (int dx = -1; dx <= 1 && !nearAgreement; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Pixels on the border have neighbours outside the image, which must not be
                    // read.
                    if (nx < 0 || ny < 0 || nx >= 100 || ny >= 100)
                        continue;
                    const bool otherGdal = qGray(reference.pixel(nx, ny)) > 127;
                    const bool otherOurs = ours.pixelColor(nx, ny) != QColor(Qt::white);
                    // The neighbour has to agree in both images and have the state our pixel has.
                    // A pixel filled only by us therefore needs a neighbour filled in both, so a
                    // stray pixel away from the shapes fails. The pixel itself is among those
                    // visited but never matches, as its two states differ.
                    nearAgreement = otherGdal == otherOurs && otherGdal == filled;
                }
            }
            EXPECT_TRUE(nearAgreement) << "pixel " << x << "," << y;
        }
    }
    EXPECT_GT(agreeing, 3000);
    // A limit on the total, at 4 percent of the 10000 pixels, since edges that were off by one
    // everywhere could still pass the neighbour check.
    EXPECT_LT(differing, 400);
}
