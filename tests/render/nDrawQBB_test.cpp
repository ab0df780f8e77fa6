// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDrawQBB.h"

#include "base/af_Base.h"
#include "render/dPaint.h"
#include "styles/au_styleLayer.h"
#include "styles/au_styleMan.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

// Checks the painter of Quarrybook files: its view box, when it opens a file, the styles it makes
// from captions and line types, and its hit tests. A small site is written to disk for each test
// and drawn at one metre a pixel on an image of this size, so ground and pixel coordinates differ
// only in the direction of y. DrawQuarrybookFile and DrawVectorFile work through the shared
// painter that QuarrybookPainter returns, so the drawing has to come first and its hit areas are
// read from that painter afterwards.
constexpr int kSize = 100;

// Ends every line, the last one too, with a carriage return and line feed.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Metres over the ground square 0..100: a polygon captioned "DARFUR" (10..40 both ways), one
// captioned "Darfur" (60..90), a line of type 1 along y 95 and one of type 2 along y 50. The
// polygons' own edges are lines of type 0.
const std::string Site = Lines({
    "[header]",
    "units=metres",
    "bounds=0, 0, 100, 100",
    "[points]",
    "count=0",
    "[lines]",
    "count=4",
    "1=start=1,count=5,left=1,right=-1,id=E1",
    "2=start=6,count=5,left=2,right=-1,id=E2",
    "3=start=11,count=2,level=1,id=L3,caption=Track",
    "4=start=13,count=2,level=2,id=L4",
    "[loops]",
    "count=2",
    "1=lines=1",
    "2=lines=2",
    "[polygons]",
    "count=2",
    "1=loops=1,caption=DARFUR,id=P1",
    "2=loops=2,caption=Darfur,id=P2",
    "[vertices]",
    "count=14",
    "1=10,10",
    "2=40,10",
    "3=40,40",
    "4=10,40",
    "5=10,10",
    "6=60,60",
    "7=90,60",
    "8=90,90",
    "9=60,90",
    "10=60,60",
    "11=5,95",
    "12=95,95",
    "13=5,50",
    "14=95,50",
});

// Writes the site into a folder of its own before each test, so a test may delete the file without
// harm to the others.
class QuarrybookTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_site = m_folder.write("site.qbb", Site);
    }
    // The colour at a ground point (one metre a pixel, y up).
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, kSize - 1 - y); }

    testsupport::TempFolder m_folder;
    std::string m_site;
};

TEST_F(QuarrybookTest, ViewBoxFollowsCentreScaleAndRectangle) {
    TDrawQBB painter;
    EXPECT_EQ(painter.metresPerPixel, 1);
    // The resolution of a new painter comes from the style manager, not from a constant of its
    // own.
    EXPECT_EQ(painter.pixelsPerMM, StyleMan().pixelsPerMM);
    painter.SetRect(platform::CanvasRect{0, 0, 800, 600});
    painter.SetMetresPerPixel(2);
    painter.SetCentreX(1000);
    painter.SetCentreY(500);
    // 800 by 600 pixels at 2 metres each cover 1600 by 1200 metres. Half of that on each side of
    // (1000, 500) gives x 200 to 1800 and y -100 to 1100.
    EXPECT_DOUBLE_EQ(painter.leftX, 200);
    EXPECT_DOUBLE_EQ(painter.bottomY, -100);
    EXPECT_DOUBLE_EQ(painter.rightX, 1800);
    EXPECT_DOUBLE_EQ(painter.topY, 1100);
    EXPECT_EQ(painter.width, 800);
    EXPECT_EQ(painter.height, 600);
}

TEST_F(QuarrybookTest, TheSameFileIsOpenedOnce) {
    TDrawQBB painter;
    painter.Open(m_site);
    ASSERT_EQ(painter.styleLayer->Files(), std::vector<std::string>{m_site});
    // Gone from the disk: opening it again would leave the layer without it.
    const std::string copy = m_folder.file("copy.qbb");
    std::filesystem::copy_file(m_site, copy);
    // With the file deleted, the second Open can keep the layer filled only by seeing that the
    // path is the one it already has.
    std::filesystem::remove(m_site);
    painter.Open(m_site);
    EXPECT_EQ(painter.styleLayer->Files(), std::vector<std::string>{m_site});
    // The copy has the same content under another path, and it replaces the first file in the
    // layer instead of joining it.
    painter.Open(copy);
    EXPECT_EQ(painter.styleLayer->Files(), std::vector<std::string>{copy});
    EXPECT_EQ(painter.file, copy);
    // A failed open also drops the file that was there before: both the layer and the file name
    // end up empty.
    painter.Open(m_folder.file("missing.qbb"));
    EXPECT_TRUE(painter.styleLayer->Files().empty());
    EXPECT_EQ(painter.file, "");
}

TEST_F(QuarrybookTest, StylesComeFromTheObjectsAndHitsAnswer) {
    QImage image = testsupport::WhiteImage(kSize, kSize);
    {
        platform::PainterCanvas canvas(&image);
        DrawQuarrybookFile(canvas, platform::CanvasRect{0, 0, kSize, kSize}, m_site, 0, 0, kSize, kSize, 1, 4,
                           true);
    }
    // Generated fills keep the default translucency: red at 60 % over white.
    const QColor red(255, 103, 103);
    EXPECT_EQ(At(image, 25, 30), red) << "captioned DARFUR: red";
    // Inside the second polygon, whose caption differs from the first only in letter case. Equal
    // red and green below 250 mean grey, and not the white of the background.
    const QColor other = At(image, 75, 70);
    EXPECT_NE(other, red) << "Darfur in other letters is not DARFUR";
    EXPECT_EQ(other.red(), other.green());
    EXPECT_LT(other.red(), 250) << "grey";
    // Ground y 95 is pixel row 4, so rows 3 to 5 are searched from x 10 to 90. More than 20 pure
    // blue pixels are enough; the whole length need not match.
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 255), 10, kSize - 1 - 96, 90, kSize - 1 - 94), 20)
        << "the line of type 1 is blue";
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 255, 0), 10, kSize - 1 - 51, 90, kSize - 1 - 49), 20)
        << "other lines are green";

    TDrawQBB& painter = QuarrybookPainter();
    // HitTest takes pixel coordinates with y downwards, so the ground y is turned by hand: 30
    // becomes row 69.
    EXPECT_TRUE(painter.HitTest(25, kSize - 1 - 30));
    // The text is the number of the entry in its section, "1", and not the id=P1 given on the same
    // line. The line hit below gives "4" in the same way.
    EXPECT_EQ(painter.hitText, "1") << "the polygon's id text";
    EXPECT_TRUE(painter.HitTest(50, kSize - 1 - 50));
    EXPECT_EQ(painter.hitText, "4");
    // hitIndex is a position in the list of hit areas of the last drawing, so it has to be used
    // before the next one. Kind 2 there is a line.
    const TpolyRec& line = painter.styleLayer->ScreenHit().Item(painter.hitIndex);
    EXPECT_EQ(line.kind, 2);
    // Pixel (97, 3) is ground (97, 96), past the end of the upper line at x 95. A miss also clears
    // the text and index of the hit before it.
    EXPECT_FALSE(painter.HitTest(97, 3));
    EXPECT_EQ(painter.hitText, "");
    EXPECT_EQ(painter.hitIndex, -1);
}

TEST_F(QuarrybookTest, VectorLayersHandQuarrybookFilesToTheirPainter) {
    QImage image = testsupport::WhiteImage(kSize, kSize);
    {
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kSize, kSize}, 1);
        TvectorFileDrawing drawing;
        drawing.file = m_site;
        drawing.rect = platform::CanvasRect{0, 0, kSize, kSize};
        drawing.rightX = kSize;
        drawing.topY = kSize;
        drawing.metresPerPixel = 1;
        drawing.rectHeight = kSize;
        drawing.hitAble = false;
        DrawVectorFile(canvas, drawing);
        // The canvas has to come back with the default transform, or later drawing would be placed
        // by the one used here.
        EXPECT_EQ(canvas.WorldTransformNow(), platform::WorldTransform{});
    }
    EXPECT_EQ(At(image, 25, 30), QColor(255, 103, 103)) << "drawn the right way up";
    // The place where the first polygon would show if the picture were upside down.
    EXPECT_EQ(At(image, 25, 70), QColor(255, 255, 255));
    // The painter is shared, so areas from an earlier hit-able drawing must not remain after this
    // one.
    EXPECT_EQ(QuarrybookPainter().styleLayer->ScreenHit().Count(), 0) << "not hit-able: no hit areas";
}

} // namespace
