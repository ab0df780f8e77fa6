// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nbBitmap.h"

#include "base/nOS.h"
#include "base/npWait.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"
#include "vector/bReadDRA.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using rasterfixtures::InTempFolderTest;

// Drives Tmapbits, an image that carries its position on the ground, through loading, saving,
// rescaling, rotating, cropping, cleaning, band maths and polygon masking. Draw and Pattern put
// known pixels into a bitmap and Place gives it a position; the tests then compare pixels, edges
// and format with expected values, with Rows turning an image back into text like that given to
// Draw. Files live in the fixture's temporary folder. A few tests also change process-wide state,
// such as the system version and the progress window, and have to put it back themselves.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A bitmap made from text rows: "#" black, "." white, "r" red, "b" blue.
void Draw(Tmapbits& bitmap, const std::vector<std::string>& rows,
          QImage::Format format = QImage::Format_RGB32) {
    // The width comes from the first row, so there must be at least one row and the others must be
    // no shorter than it.
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            image.setPixel(x, y,
                           c == '#'   ? kBlack
                           : c == 'r' ? qRgb(255, 0, 0)
                           : c == 'b' ? qRgb(0, 0, 255)
                                      : kWhite);
        }
    // Assigning through the QImage base replaces the pixels and leaves the calibration held by
    // Tmapbits as it was. Threshold dithering keeps black and white exact in the one-bit form; a
    // red pixel would turn into one of the two.
    static_cast<QImage&>(bitmap) = format == QImage::Format_Mono
                                       ? image.convertToFormat(format, Qt::ThresholdDither)
                                       : image.convertToFormat(format);
}

// The reverse of Draw for black, white and red; any other colour, blue among them, becomes a
// question mark.
std::vector<std::string> Rows(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xFF000000;
            row += colour == kBlack ? '#' : colour == kWhite ? '.' : colour == qRgb(255, 0, 0) ? 'r' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A picture whose pixels all differ.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rasterfixtures::PatternColour(x, y));
    return image;
}

// Takes the bottom-left corner; the right and top edges follow from the size in pixels, so a 100 x
// 50 image at (1000, 2000) with 1 metre a pixel ends at (1100, 2050).
void Place(Tmapbits& bitmap, double left, double bottom, double metresPerPixel) {
    bitmap.SetMetresPerPixel(metresPerPixel);
    bitmap.SetLeft(left);
    bitmap.SetBottom(bottom);
}

class TmapbitsTest : public InTempFolderTest {
protected:
    std::string File(const std::string& name) const { return m_folder.file(name); }

    // A drawing file of one polygon through the corners given.
    std::string Polygon(const std::string& name,
                        const std::vector<std::pair<double, double>>& corners) const {
        draFileRecPtr drawing;
        EXPECT_TRUE(CreateDrawingFile(drawing, File(name)));
        gobRecPtr polygon = NewObjectRecord();
        polygon->kind = ObjectPolygon;
        for (const auto& [x, y] : corners)
            AddObjectNode(polygon.get(), x, y);
        // The first corner is added again at the end to close the ring.
        AddObjectNode(polygon.get(), corners[0].first, corners[0].second);
        EXPECT_TRUE(WriteDrawingObject(drawing.get(), polygon.get()));
        CloseDrawingFile(drawing);
        return File(name);
    }
};

// Each case starts from the same 100 x 50 picture at (1000, 2000) with 1 metre a pixel, runs one
// operation and compares size, edges and scale with the expected values. A refused operation must
// leave everything as it was, which is why those cases repeat the starting values with the
// identity mapping.
TEST_F(TmapbitsTest, EveryOperationKeepsPixelsAndGroundEdgesTogether) {
    testsupport::QtTestApp();
    struct Expected {
        int width, height;
        double left, bottom, right, top, metresPerPixel;
    };
    struct Case {
        const char* label;
        std::function<bool(Tmapbits&)> operation;
        bool result;
        Expected after;
        // The source pixel each result pixel shows; none for white.
        std::function<std::optional<QPoint>(int x, int y)> sourceOf;
    };
    const auto same = [](int x, int y) { return std::optional<QPoint>(QPoint(x, y)); };
    // Rescaling keeps the left, bottom and right edges. With 0.333 the size 33.3 x 16.65 becomes
    // 33 x 17, the scale is 100 / 33 metres a pixel, and the top moves to about 2051.5. Rotating
    // keeps the centre, so the quarter turn's 50 metres of width run from 1025 to 1075 and its 100
    // metres of height from 1975 to 2075. Halving takes the later of two source pixels, because
    // the centre of result pixel 0 falls on source position 1, the border between them.
    const Case cases[] = {
        {"rescale by 2",
         [](Tmapbits& b) { return b.Rescale(2); },
         true,
         {200, 100, 1000, 2000, 1100, 2050, 0.5},
         [](int x, int y) { return std::optional<QPoint>(QPoint(x / 2, y / 2)); }},
        {"rescale to a rounded size",
         [](Tmapbits& b) { return b.Rescale(0.333); },
         true,
         {33, 17, 1000, 2000, 1100, 2000 + 17 * 100.0 / 33, 100.0 / 33},
         nullptr},
        {"rescale below a pixel",
         [](Tmapbits& b) { return b.Rescale(0.001); },
         false,
         {100, 50, 1000, 2000, 1100, 2050, 1},
         same},
        // The centre (1050, 2025) stays.
        {"rotate a quarter turn",
         [](Tmapbits& b) { return b.Rotate(1, 90); },
         true,
         {50, 100, 1025, 1975, 1075, 2075, 1},
         [](int x, int y) { return std::optional<QPoint>(QPoint(y, 49 - x)); }},
        {"rotate and halve",
         [](Tmapbits& b) { return b.Rotate(0.5, 0); },
         true,
         {50, 25, 1000, 2000, 1100, 2050, 2},
         [](int x, int y) { return std::optional<QPoint>(QPoint(2 * x + 1, 2 * y + 1)); }},
        {"crop wholly left of the image",
         [](Tmapbits& b) { return b.Crop(500, 2000, 900, 2050); },
         false,
         {100, 50, 1000, 2000, 1100, 2050, 1},
         same},
        {"crop wholly above the image",
         [](Tmapbits& b) { return b.Crop(1000, 3000, 1100, 3050); },
         false,
         {100, 50, 1000, 2000, 1100, 2050, 1},
         same},
        {"crop inside, off the pixel grid",
         [](Tmapbits& b) { return b.Crop(1010.3, 2009.8, 1030.4, 2040.2); },
         true,
         {20, 30, 1010, 2010, 1030, 2040, 1},
         [](int x, int y) { return std::optional<QPoint>(QPoint(x + 10, y + 10)); }},
        {"crop past the edges",
         [](Tmapbits& b) { return b.Crop(1090, 1000, 1500, 2005); },
         true,
         {10, 5, 1090, 2000, 1100, 2005, 1},
         [](int x, int y) { return std::optional<QPoint>(QPoint(x + 90, y + 45)); }},
    };
    // The crops snap to whole pixels: 1010.3 .. 1030.4 becomes columns 10 to 30 and 2009.8 ..
    // 2040.2 becomes heights 10 to 40. Heights count from the bottom, so the first row kept is 50
    // - 40 = 10. A crop reaching past the edges is cut to the image: 1090 .. 1500 leaves 10
    // columns and 1000 .. 2005 leaves 5 rows, beginning at row 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Tmapbits bitmap;
        static_cast<QImage&>(bitmap) = Pattern(100, 50);
        Place(bitmap, 1000, 2000, 1);
        const QImage before = bitmap.copy();
        EXPECT_EQ(c.operation(bitmap), c.result);
        EXPECT_EQ(bitmap.width(), c.after.width);
        EXPECT_EQ(bitmap.height(), c.after.height);
        EXPECT_NEAR(bitmap.Left(), c.after.left, 1e-9);
        EXPECT_NEAR(bitmap.Bottom(), c.after.bottom, 1e-9);
        EXPECT_NEAR(bitmap.Right(), c.after.right, 1e-9);
        EXPECT_NEAR(bitmap.Top(), c.after.top, 1e-9);
        EXPECT_NEAR(bitmap.MetresPerPixel(), c.after.metresPerPixel, 1e-12);
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
        // The case with a rounded size gives no mapping, so its pixels are not compared.
        if (!c.sourceOf)
            continue;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const std::optional<QPoint> from = c.sourceOf(x, y);
                ASSERT_EQ(bitmap.pixel(x, y), from ? before.pixel(*from) : kWhite) << x << "," << y;
            }
    }
}

// The turned image tile by tile is the turned image: every pixel takes the source pixel its
// centre turns back to, with no seam between tiles or between a tile's two triangles.
TEST_F(TmapbitsTest, ATiledRotationLeavesNoSeams) {
    testsupport::QtTestApp();
    const int width = 1100, height = 620;
    Tmapbits bitmap;
    static_cast<QImage&>(bitmap) = Pattern(width, height);
    const QImage source = bitmap.copy();
    const double angle = 30;
    ASSERT_TRUE(bitmap.Rotate(1, angle));
    const double radians = angle * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
    // The result is the box around the turned image: 1100 * cos 30 + 620 * sin 30 = 1262.6 gives a
    // width of 1263, and 550 + 536.9 gives a height of 1087.
    EXPECT_EQ(bitmap.width(), static_cast<int>(std::nearbyint(width * c + height * s)));
    EXPECT_EQ(bitmap.height(), static_cast<int>(std::nearbyint(width * s + height * c)));
    int checked = 0, wrong = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            // The pixel's centre is taken relative to the middle of the result, turned back by the
            // angle, and moved to the middle of the source. Without the 0.5 the position would be
            // that of the pixel's corner, and the wrong source pixel would often be expected.
            const double dx = x + 0.5 - bitmap.width() / 2.0, dy = y + 0.5 - bitmap.height() / 2.0;
            const double u = dx * c + dy * s + width / 2.0, v = -dx * s + dy * c + height / 2.0;
            // Pixels whose centre turns back onto a pixel border may fall either way.
            const double nearBorder = 1e-6;
            if (std::fabs(u - std::round(u)) < nearBorder || std::fabs(v - std::round(v)) < nearBorder)
                continue;
            const bool inside = u >= 0 && u < width && v >= 0 && v < height;
            const QRgb expected = inside ? source.pixel(static_cast<int>(u), static_cast<int>(v)) : kWhite;
            ++checked;
            wrong += bitmap.pixel(x, y) != expected;
        }
    // Guards the test itself, since a loop that skipped nearly everything would also find no wrong
    // pixels.
    EXPECT_GT(checked, bitmap.width() * bitmap.height() * 99 / 100);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TmapbitsTest, AFailedRotationKeepsImageAndCalibration) {
    testsupport::QtTestApp();
    platform::ClearRecordedMessages();
    Tmapbits bitmap;
    static_cast<QImage&>(bitmap) = Pattern(10, 6);
    Place(bitmap, 100, 200, 2);
    // A scale of 0 leaves no pixels to draw, so the call has to fail; the top edge stays at 200 +
    // 6 * 2 = 212.
    EXPECT_FALSE(bitmap.Rotate(0, 45));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "rotate error");
    EXPECT_EQ(bitmap.width(), 10);
    EXPECT_DOUBLE_EQ(bitmap.Left(), 100);
    EXPECT_DOUBLE_EQ(bitmap.MetresPerPixel(), 2);
    EXPECT_DOUBLE_EQ(bitmap.Top(), 212);
}

TEST_F(TmapbitsTest, RotatingKeepsThePaletteOfIndexedBitmaps) {
    testsupport::QtTestApp();
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        Tmapbits bitmap;
        Draw(bitmap, {"#..", "...", "..#", "..."}, format);
        const QList<QRgb> palette = bitmap.colorTable();
        ASSERT_TRUE(bitmap.Rotate(1, 90));
        EXPECT_EQ(bitmap.format(), format);
        EXPECT_EQ(bitmap.colorTable(), palette);
        // The quarter turn sends source pixel (x, y) of this 3 x 4 picture to (3 - y, x), so the
        // dot at (0, 0) moves to (3, 0) and the one at (2, 2) to (1, 2).
        EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"...#", "....", ".#.."}));
    }
}

TEST_F(TmapbitsTest, CleaningDotsKeepsDotsOnTheBorderAndDotsWithNeighbours) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        bool blocks;
        std::vector<std::string> before, after;
    };
    // A dot is removed when it lies inside the image and has no ink next to it. With blocks set, a
    // 2 x 2 block is treated likewise: alone it goes, while the same block with one more dot at
    // (3, 2) stays whole.
    const Case cases[] = {
        {"a lone dot inside", false, {".....", "..#..", "....."}, {".....", ".....", "....."}},
        {"a dot on the border", false, {"#....", ".....", "....."}, {"#....", ".....", "....."}},
        {"two dots side by side", false, {".....", ".##..", "....."}, {".....", ".##..", "....."}},
        {"a coloured dot is ink", false, {".....", ".r...", "....."}, {".....", ".....", "....."}},
        {"a 2 x 2 block with blocks",
         true,
         {"......", ".##...", ".##...", "......"},
         {"......", "......", "......", "......"}},
        {"a 2 x 2 block without blocks",
         false,
         {"......", ".##...", ".##...", "......"},
         {"......", ".##...", ".##...", "......"}},
        {"a 2 x 2 block touching more ink",
         true,
         {"......", ".##...", ".###..", "......"},
         {"......", ".##...", ".###..", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
            if (format == QImage::Format_Indexed8 &&
                std::string(c.label).find("coloured") != std::string::npos)
                continue;
            Tmapbits bitmap;
            Draw(bitmap, c.before, format);
            EXPECT_TRUE(bitmap.CleanDots(c.blocks));
            EXPECT_EQ(Rows(bitmap), c.after);
            EXPECT_EQ(bitmap.format(), format);
        }
    }
}

TEST_F(TmapbitsTest, CleaningPatchesKeepsTheLargeOnesBlackOnWhite) {
    testsupport::QtTestApp();
    const std::vector<std::string> picture = {
        "#.........",
        ".#...rr...",
        "......####",
        "..#.......",
    };
    struct Case {
        const char* label;
        int minimum;
        bool corners;
        int extent;
        std::vector<std::string> after;
    };
    // The picture holds a diagonal pair, a single dot and a horizontal run of 4. Joined through
    // corners the pair counts 2 pixels and reaches the minimum of 2; joined through sides it falls
    // into two patches of 1. The run has fewer than 10 pixels but is 4 long, so an extent of 4
    // saves it and an extent of 5 does not. An extent of 0 switches that rule off, or the single
    // dot would stay.
    const Case cases[] = {
        {"corners join the diagonal pair",
         2,
         true,
         0,
         {"#.........", ".#........", "......####", ".........."}},
        {"sides only", 2, false, 0, {"..........", "..........", "......####", ".........."}},
        {"a long patch reaches the extent",
         10,
         false,
         4,
         {"..........", "..........", "......####", ".........."}},
        {"nothing is large enough", 10, true, 5, {"..........", "..........", "..........", ".........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Colours other than black are never patches.
        std::vector<std::string> blackOnly = picture;
        // A one-bit bitmap has no red and would turn it into black or white, so the red pixels are
        // made white there; the RGB32 form keeps them, and both must give the same rows.
        for (std::string& row : blackOnly)
            std::replace(row.begin(), row.end(), 'r', '.');
        Tmapbits bitmap;
        Draw(bitmap, blackOnly, QImage::Format_Mono);
        Tmapbits colour;
        Draw(colour, picture);
        for (Tmapbits* b : {&bitmap, &colour}) {
            EXPECT_TRUE(b->CleanSmallPatches(c.minimum, c.corners, c.extent));
            EXPECT_EQ(Rows(*b), c.after);
        }
    }
    // The fill keeps a patch of any size whole.
    Tmapbits large;
    static_cast<QImage&>(large) = QImage(200, 200, QImage::Format_Mono);
    large.setColorTable({kBlack, kWhite});
    // Index 0 is black, so filling with 0 and whitening one corner leaves a single patch of 40000
    // - 1 = 39999 pixels, exactly the minimum, and it must be kept.
    large.fill(0);
    large.setPixel(199, 199, 1);
    ASSERT_TRUE(large.CleanSmallPatches(39999, false, 0));
    EXPECT_EQ(large.LastPatch().pixels.size(), 39999u);
    EXPECT_EQ(large.LastPatch().extent, 200);
    EXPECT_EQ(large.pixelIndex(100, 100), 0);
}

// Pixels for which the expression holds become black, the others white. White has a red value of
// 255, so it passes the first expression along with the red pixels. The lower-case name here and
// the upper-case ones below are both accepted.
TEST_F(TmapbitsTest, BandMathsMakesAMonochromeBitmapOfTheExpression) {
    testsupport::QtTestApp();
    Tmapbits bitmap;
    Draw(bitmap, {"rb#.", "bbrr"});
    ASSERT_TRUE(bitmap.BandMaths("red > 128"));
    EXPECT_EQ(bitmap.format(), QImage::Format_Mono);
    EXPECT_EQ(bitmap.BitsPerPixel(), 1);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"#..#", "..##"}));

    Tmapbits both;
    Draw(both, {"rb#."});
    ASSERT_TRUE(both.BandMaths("(RED < 10) AND (GREEN < 10)"));
    EXPECT_EQ(Rows(both), (std::vector<std::string>{".##."}));

    Tmapbits untouched;
    Draw(untouched, {"rb#."});
    // Both expressions are malformed: two terms with no operator between them, and a number added
    // to a text. The failure leaves the format and pixels alone; blue shows as a question mark
    // because Rows has no letter for it.
    EXPECT_FALSE(untouched.BandMaths("(RED > 128)(GREEN)"));
    EXPECT_FALSE(untouched.ErrorText().empty());
    EXPECT_FALSE(untouched.BandMaths("RED + \"text\" > 2"));
    EXPECT_EQ(untouched.format(), QImage::Format_RGB32);
    EXPECT_EQ(Rows(untouched)[0], "r?#.");
}

TEST_F(TmapbitsTest, PolygonsMaskOrClipTheImage) {
    testsupport::QtTestApp();
    // A 10 x 10 image of 1 m pixels from (0, 0); the polygon covers x 2 .. 6, y 4 .. 8.
    const std::string square = Polygon("square.dra", {{2, 4}, {6, 4}, {6, 8}, {2, 8}});
    Tmapbits masked;
    Draw(masked, std::vector<std::string>(10, "##########"));
    Place(masked, 0, 0, 1);
    // With the top at 10, heights 4 .. 8 cover rows 2 to 5, and the columns are 2 to 5 as well.
    // Masking whitens those pixels and keeps the size, so rows 1 and 6 stay black right across.
    ASSERT_TRUE(masked.MaskPolygons(square));
    EXPECT_EQ(Rows(masked)[1], "##########");
    EXPECT_EQ(Rows(masked)[3], "##....####");
    EXPECT_EQ(Rows(masked)[5], "##....####");
    EXPECT_EQ(Rows(masked)[6], "##########");

    Tmapbits clipped;
    Draw(clipped, std::vector<std::string>(10, "##########"), QImage::Format_Indexed8);
    Place(clipped, 0, 0, 1);
    // Clipping cuts the image down to the box around the polygon, here 4 x 4, and moves the
    // bottom-left corner to (2, 4).
    ASSERT_TRUE(clipped.ClipToPolygons(square));
    EXPECT_EQ(clipped.width(), 4);
    EXPECT_EQ(clipped.height(), 4);
    EXPECT_DOUBLE_EQ(clipped.Left(), 2);
    EXPECT_DOUBLE_EQ(clipped.Bottom(), 4);
    EXPECT_EQ(Rows(clipped), std::vector<std::string>(4, "####"));

    // A drawing elsewhere on the ground changes nothing.
    const std::string far = Polygon("far.dra", {{200, 400}, {206, 400}, {206, 408}});
    Tmapbits untouched;
    Draw(untouched, std::vector<std::string>(10, "##########"));
    Place(untouched, 0, 0, 1);
    EXPECT_FALSE(untouched.ClipToPolygons(far));
    EXPECT_EQ(untouched.width(), 10);
    EXPECT_EQ(Rows(untouched)[0], "##########");
}

TEST_F(TmapbitsTest, CalibrationFilesKeepTheGroundWidth) {
    Tmapbits bitmap;
    static_cast<QImage&>(bitmap) = Pattern(100, 10);
    Place(bitmap, 1000.25, -20, 0.5);
    // The section written first shows that saving replaces the whole file, since it is absent from
    // the text read back.
    m_folder.write("cal.ini", "[other]\r\nkey=value\r\n");
    ASSERT_TRUE(bitmap.SaveCalibrationIni(File("cal.ini")));
    EXPECT_EQ(
        m_folder.read("cal.ini"),
        "[calibration]\r\nx1=1000.250000\r\ny1=-20.000000\r\nmetres per pixel=0.500000\r\nwidth=100\r\n");

    Tmapbits wider;
    static_cast<QImage&>(wider) = Pattern(200, 10);
    // The file describes 100 pixels of 0.5 metres, which is 50 metres of ground. Spread over 200
    // pixels that gives 0.25 metres a pixel, and the right edge stays at 1050.25.
    wider.LoadCalibrationIni(File("cal.ini"));
    EXPECT_DOUBLE_EQ(wider.Left(), 1000.25);
    EXPECT_DOUBLE_EQ(wider.Bottom(), -20);
    EXPECT_DOUBLE_EQ(wider.MetresPerPixel(), 0.25);
    EXPECT_DOUBLE_EQ(wider.Right(), 1050.25);

    // A file that says nothing of the width keeps its metres per pixel.
    m_folder.write("nowidth.ini", "[calibration]\r\nx1=5\r\ny1=6\r\nmetres per pixel=2\r\n");
    wider.LoadCalibrationIni(File("nowidth.ini"));
    EXPECT_DOUBLE_EQ(wider.MetresPerPixel(), 2);
    EXPECT_DOUBLE_EQ(wider.Top(), 26);
}

TEST_F(TmapbitsTest, ABitmapIsCalibratedByItsWorldFileOnly) {
    testsupport::QtTestApp();
    const QImage picture = Pattern(20, 10);
    ASSERT_TRUE(picture.save(QString::fromStdString(File("plain.bmp"))));
    Tmapbits plain;
    plain.LoadImage(File("plain.bmp"));
    EXPECT_FALSE(plain.LoadFailed());
    EXPECT_FALSE(plain.Calibrated());
    EXPECT_EQ(plain.BitsPerPixel(), 24);
    EXPECT_EQ(plain.format(), QImage::Format_RGB888);
    EXPECT_EQ(plain.pixel(3, 4), picture.pixel(3, 4));

    ASSERT_TRUE(picture.save(QString::fromStdString(File("placed.bmp"))));
    ASSERT_TRUE(SaveImageCalibration(File("placed.bmp"), true, 500, 600, 550, 625, 2.5));
    Tmapbits placed;
    placed.LoadImage(File("placed.bmp"));
    EXPECT_TRUE(placed.Calibrated());
    EXPECT_DOUBLE_EQ(placed.MetresPerPixel(), 2.5);
    EXPECT_DOUBLE_EQ(placed.Left(), 500);
    EXPECT_DOUBLE_EQ(placed.Bottom(), 600);
    EXPECT_DOUBLE_EQ(placed.Top(), 625);

    // Without calibration the edges are plain pixel counts: the origin is 0 and a pixel is one
    // unit, hence 20 and 10.
    placed.ClearCalibration();
    EXPECT_FALSE(placed.Calibrated());
    EXPECT_DOUBLE_EQ(placed.Right(), 20);
    EXPECT_DOUBLE_EQ(placed.Top(), 10);

    Tmapbits missing;
    missing.LoadImage(File("missing.tif"));
    EXPECT_TRUE(missing.LoadFailed());
}

TEST_F(TmapbitsTest, EachLoadReadsItsOwnFileWithWhatTheReaderWasGiven) {
    testsupport::QtTestApp();
    // An Idrisi image of two cells coloured by a palette file given before the load.
    m_folder.write("cells.rdc",
                   "data type   : byte\r\nfile type   : binary\r\ncolumns     : 2\r\nrows        : 1\r\n"
                   "min. X      : 10\r\nmax. X      : 14\r\nmin. Y      : 20\r\nmax. Y      : 22\r\n"
                   "min. value  : 0\r\nmax. value  : 255\r\n");
    m_folder.write("cells.rst", std::string("\x00\x80", 2));
    // The colours follow 18 leading bytes, and entry i is red i, green 0, blue 255 - i, so the
    // second cell's value 128 shows as (128, 0, 127).
    std::string palette(18, ' ');
    for (int i = 0; i < 256; ++i)
        palette += std::string{static_cast<char>(i), 0, static_cast<char>(255 - i)};
    m_folder.write("cells.smp", palette);
    Tmapbits bitmap;
    bitmap.Reader().LoadPaletteFile(File("cells.smp"));
    bitmap.LoadImage(File("cells.rst"));
    ASSERT_FALSE(bitmap.LoadFailed()) << bitmap.ErrorText();
    EXPECT_TRUE(bitmap.Calibrated());
    EXPECT_DOUBLE_EQ(bitmap.MetresPerPixel(), 2);
    EXPECT_DOUBLE_EQ(bitmap.Top(), 22);
    EXPECT_EQ(bitmap.pixel(1, 0), qRgb(128, 0, 127));

    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("second.tif"), 3, 2));
    // Loading again into the same bitmap must drop the earlier picture and its calibration, as
    // this TIFF brings none.
    bitmap.LoadImage(File("second.tif"));
    ASSERT_FALSE(bitmap.LoadFailed()) << bitmap.ErrorText();
    EXPECT_EQ(bitmap.width(), 3);
    EXPECT_FALSE(bitmap.Calibrated());
    EXPECT_EQ(bitmap.pixel(2, 1), rasterfixtures::PatternColour(2, 1) | 0xFF000000);
}

TEST_F(TmapbitsTest, MonochromeBitmapsWithAWhiteFirstColourAreInvertedOnTheOldSystemsOnly) {
    testsupport::QtTestApp();
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    ASSERT_TRUE(mono.save(QString::fromStdString(File("white-first.bmp"))));
    // The version is shared by the whole process, so it is put back after the loop.
    const int32_t version = nOS::OS().VersionCode;
    for (const int32_t system : {98, 101, 90}) {
        SCOPED_TRACE(system);
        nOS::OS().VersionCode = system;
        Tmapbits bitmap;
        bitmap.LoadImage(File("white-first.bmp"));
        EXPECT_EQ(bitmap.BitsPerPixel(), 1);
        // Of the three versions tried only 98 switches inversion on, and the reader's flag has to
        // agree with the bitmap's.
        EXPECT_EQ(bitmap.InvertOneBit, system == 98);
        EXPECT_EQ(bitmap.Reader().InvertOneBit, system == 98);
    }
    nOS::OS().VersionCode = version;
}

TEST_F(TmapbitsTest, ImagesRoundTripThroughEveryFormatWithTheirCalibration) {
    testsupport::QtTestApp();
    Tmapbits source;
    static_cast<QImage&>(source) = Pattern(12, 7);
    Place(source, 3000, 4000, 0.5);
    struct Case {
        const char* file;
        int mode;
        // False for JPEG, whose lossy compression changes pixels; size and calibration are still
        // compared.
        bool exact;
    };
    const Case cases[] = {{"copy.tif", 3, true},
                          {"copy.tif", 2, true},
                          {"copy.bmp", 1, true},
                          {"copy.rst", 0, true},
                          {"copy.jpg", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(c.mode));
        // A world file left by an earlier case could supply the calibration that this case should
        // bring itself. Removing a file that does not exist is no error.
        std::filesystem::remove(File("copy.tfw"));
        ASSERT_TRUE(source.SaveImage(File(c.file), c.mode)) << source.ErrorText();
        Tmapbits copy;
        copy.LoadImage(File(c.file));
        ASSERT_FALSE(copy.LoadFailed()) << copy.ErrorText();
        EXPECT_TRUE(copy.Calibrated());
        // The trailer holds 6-byte reals.
        EXPECT_NEAR(copy.Left(), 3000, 1e-6);
        EXPECT_NEAR(copy.Bottom(), 4000, 1e-6);
        EXPECT_NEAR(copy.MetresPerPixel(), 0.5, 1e-9);
        EXPECT_EQ(copy.width(), 12);
        if (!c.exact)
            continue;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(copy.pixel(x, y), source.pixel(x, y)) << x << "," << y;
    }
}

TEST_F(TmapbitsTest, AnAbortedProgressWindowStopsEveryOperation) {
    testsupport::QtTestApp();
    Tmapbits bitmap;
    static_cast<QImage&>(bitmap) = Pattern(8, 8);
    ProgressStart(nullptr, "Bitmap", 1);
    // The flag stays set for the whole list, so each operation meets an already aborted window and
    // has to return false with width and format unchanged.
    ProgressWindow()->aborted = true;
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"rescale", [&] { return bitmap.Rescale(2); }},
        {"rotate", [&] { return bitmap.Rotate(1, 30); }},
        {"crop", [&] { return bitmap.Crop(1, 1, 4, 4); }},
        {"clean dots", [&] { return bitmap.CleanDots(true); }},
        {"clean patches", [&] { return bitmap.CleanSmallPatches(5, true, 0); }},
        {"band maths", [&] { return bitmap.BandMaths("RED > 1"); }},
    };
    for (const auto& [label, operation] : operations) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(operation());
        EXPECT_EQ(bitmap.width(), 8);
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    }
    bitmap.LoadImage(File("nothing.bmp"));
    EXPECT_TRUE(bitmap.FileName().empty());
    // Without this the aborted window would still be there for the tests that follow.
    ProgressClose();
}

} // namespace

// 16-bit bitmap files keep the colours their bit fields give: six bits of green in a 5-6-5 file.
TEST_F(TmapbitsTest, SixteenBitBitmapsAreReadAsTheirBitFieldsSay) {
    testsupport::QtTestApp();
    // One step of green is 255 / 63, about 4, with six bits and 255 / 31, about 8, with five, so
    // the corner pixel tells which layout was used to read the file.
    const struct {
        const char* name;
        QColor corner;
        QImage::Format format;
    } cases[] = {
        {"rgb565.bmp", QColor(0, 4, 0), QImage::Format_RGB16},
        {"rgb555.bmp", QColor(0, 8, 0), QImage::Format_RGB555},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Tmapbits bitmap;
        bitmap.LoadImage(std::string(KTX_RASTER_TEST_DATA) + "/" + each.name);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.format(), each.format);
        EXPECT_EQ(bitmap.BitsPerPixel(), 16);
        EXPECT_EQ(QColor(bitmap.pixel(7, 5)), each.corner);
    }
}
