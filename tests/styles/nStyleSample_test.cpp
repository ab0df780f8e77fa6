// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleSample.h"

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>
#include <string>

namespace {

class StyleSampleTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        DefaultStyle(0, m_style);
        // Black fill and black lines on the white test image let InkBox find whatever was drawn.
        m_style.SetFillType(FillOpaque);
        m_style.SetFillColour(0x000000);
        m_style.SetLineColour(0x000000);
    }
    QImage Sample(int kind, int shape, const std::string& caption, const TStyleRec& style, int width,
                  int height) const {
        QImage image = testsupport::WhiteImage(width, height);
        platform::PainterCanvas canvas(&image);
        DrawStyleSample(nullptr, canvas, kind, shape, caption, style, TRect{0, 0, width, height});
        return image;
    }
    // The box of the pixels that are not white: left, top, right, bottom.
    static TRect InkBox(const QImage& image, int fromX = 0) {
        // The box starts inside out, so the first inked pixel sets all four sides. A blank 100 x
        // 40 image returns 100, 40, -1, -1. Right and bottom are the last inked pixels themselves,
        // not one past them as in a drawing rectangle.
        TRect box{image.width(), image.height(), -1, -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    TStyleRec m_style;
};

} // namespace

TEST_F(StyleSampleTest, OutlinesAndLinesFollowTheRectangle) {
    const std::vector<TsamplePoint> ellipse = SampleOutline(1, TRect{0, 0, 100, 40});
    ASSERT_EQ(ellipse.size(), 31u);
    for (const TsamplePoint& p : ellipse) {
        // The outline keeps 2 units from the left and right edges and runs from y = 2 to 37. The
        // centre is therefore (50, 19.5) with half axes 48 and 17.5, and each point must satisfy
        // the ellipse equation.
        const double dx = (p.x - 50) / 48, dy = (p.y - 19.5) / 17.5;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9) << p.x << " " << p.y;
    }
    EXPECT_NEAR(ellipse[0].y, 37, 1e-9) << "the first point lies at the top of the y-up sample";
    // Thirty steps close the outline, so point 15 lies half a turn from point 0, at the opposite
    // end.
    EXPECT_NEAR(ellipse[15].y, 2, 1e-9);

    const std::vector<TsamplePoint> leaf = SampleOutline(2, TRect{0, 0, 100, 40});
    ASSERT_EQ(leaf.size(), 31u);
    EXPECT_NEAR(leaf[0].x, 98, 1e-9);
    EXPECT_NEAR(leaf[15].x, 2, 1e-9);

    // A rectangle away from the origin shows that the margins are added to its own edges: x from
    // 10 + 2 to 110 - 2, y from 20 + 6 to 60 - 6. Five points describe four corners, the last
    // repeating the first to close the shape.
    const std::vector<TsamplePoint> box = SampleOutline(0, TRect{10, 20, 110, 60});
    ASSERT_EQ(box.size(), 5u);
    EXPECT_EQ(box.front().x, box.back().x);
    EXPECT_EQ(box.front().y, box.back().y);
    EXPECT_EQ(box[0].x, 12);
    EXPECT_EQ(box[0].y, 26);
    EXPECT_EQ(box[2].x, 108);
    EXPECT_EQ(box[2].y, 54);

    // A quarter of the height, cut to whole pixels: 61 / 4 swings 15.
    const std::vector<TsamplePoint> line = SampleLinePoints(TRect{0, 0, 50, 61});
    ASSERT_EQ(line.size(), 11u);
    EXPECT_EQ(line[10].x, 50);
    // One full sine wave is spread over ten steps, so dividing by the sine gives back the swing of
    // 15. Point 5 is left out because its sine is practically zero; it is checked separately to
    // lie on the middle line.
    for (int i : {1, 2, 3, 6})
        EXPECT_NEAR((line[i].y - 30.5) / std::sin(i * std::numbers::pi / 5), 15, 1e-9) << i;
    EXPECT_NEAR(line[5].y, 30.5, 1e-9);
}

TEST_F(StyleSampleTest, TheCopyTakesPaperSizesAndDropsCaptionsItShouldNotShow) {
    // One style byte decides for each kind of sample whether the caption stays. For symbols it
    // works the other way round: 1 hides the label and 0 shows it.
    struct Case {
        const char* label;
        int kind;
        size_t flagOffset;
        uint8_t flag;
        bool kept;
    };
    const Case cases[] = {
        {"line not labelled", SampleLine, StyleOffset::LabelLines, 0, false},
        {"line labelled", SampleLine, StyleOffset::LabelLines, 1, true},
        {"polygon not labelled", SamplePolygon, StyleOffset::LabelPolygons, 0, false},
        {"polygon labelled", SamplePolygon, StyleOffset::LabelPolygons, 1, true},
        {"symbol without label", SamplePoint, StyleOffset::SymbolLabelFlags, 1, false},
        {"symbol with label", SamplePoint, StyleOffset::SymbolLabelFlags, 0, true},
        {"polygon and symbol keep it whatever the flag", SamplePolygonAndSymbol, StyleOffset::LabelPolygons,
         0, true},
    };
    for (const Case& c : cases) {
        TStyleRec style = m_style;
        style.SetByte(c.flagOffset, c.flag);
        // The caption is set anew for each case because SampleStyleOf empties it in place when it
        // should not be shown.
        std::string caption = "Abc";
        SampleStyleOf(c.kind, style, caption);
        EXPECT_EQ(caption.empty(), !c.kept) << c.label;
    }

    TStyleRec ground = m_style;
    // Negative sizes are measured on the ground and mean nothing without a map scale. The copy
    // gets fixed paper sizes instead: label height 3, line width 0.4 and symbol size 3.
    ground.SetLabelHeight(-12);
    ground.SetLineWidth(-2.5);
    ground.SetSymbolSize(-20);
    std::string caption = "Abc";
    const TStyleRec copy = SampleStyleOf(SampleLine, ground, caption);
    EXPECT_NEAR(static_cast<double>(copy.LabelHeight()), 3.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(copy.LineWidth()), 0.4, 1e-9);
    EXPECT_EQ(copy.EdgeEffectWidth(), 500);
    EXPECT_NEAR(static_cast<double>(copy.SymbolSize()), 3.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(ground.LineWidth()), -2.5, 1e-9) << "the caller's record is not changed";
    // With paper sizes in the record nothing has to be replaced, so the copy must match byte for
    // byte.
    EXPECT_EQ(SampleStyleOf(SampleLine, m_style, caption).bytes, m_style.bytes) << "paper sizes stay";
}

TEST_F(StyleSampleTest, DataLabelTextAndPictureBox) {
    TStyleRec style = m_style;
    style.SetSymbolColour(255);
    style.SetFontName("Liberation Sans");
    style.SetByte(StyleOffset::Bold, 1);
    style.SetLabelColour(65280);
    // The height is written with one decimal, so 2.54 appears as 2.5 in the text.
    style.SetLabelHeight(2.54);
    style.SetLineColour(16711680);
    EXPECT_EQ(SampleDataLabelText(style), "255,Liberation Sans,yes,no,65280,2.5,16711680");

    // The picture keeps its proportions and sits at the top left of the rectangle. 200 x 100 is
    // halved to 100 x 50; in the next check 100 x 200 becomes 50 x 100, which from left 10 ends at
    // 60.
    EXPECT_EQ(SamplePictureBox(200, 100, TRect{0, 0, 100, 100}), (TRect{0, 0, 100, 50}));
    EXPECT_EQ(SamplePictureBox(100, 200, TRect{10, 10, 110, 110}), (TRect{10, 10, 60, 110}));
    // A picture without width has no proportions to keep, so the box is empty.
    EXPECT_EQ(SamplePictureBox(0, 100, TRect{0, 0, 100, 100}), (TRect{0, 0, 0, 0}));
}

TEST_F(StyleSampleTest, PolygonAndLineSamplesDrawWhereTheirPointsLie) {
    // Without an outline the ink is the fill alone, and a pen's width cannot push the box
    // outwards.
    m_style.SetLineType(LineNone);
    const TRect ellipse = InkBox(Sample(SamplePolygon, 1, "", m_style, 100, 40));
    EXPECT_NEAR(ellipse.left, 2, 1.5);
    EXPECT_NEAR(ellipse.right, 98, 1.5);
    EXPECT_NEAR(ellipse.top, 3, 1.5) << "y-up: the logical top 37 is 3 pixels below the image's top";
    // The logical bottom 2 lands at 40 - 2 = 38 in the image, whose rows count downwards.
    EXPECT_NEAR(ellipse.bottom, 38, 1.5);

    TStyleRec line = m_style;
    line.SetLineType(LineSolid);
    line.SetLineWidth(0.1);
    const TRect wave = InkBox(Sample(SampleLine, 0, "", line, 100, 60));
    // The height of 60 gives a swing of 15. The points lie a tenth of a wave apart and miss the
    // crest; the highest reaches sin(72 degrees) = 0.951, so the wave is about 28.5 pixels high
    // instead of 30.
    EXPECT_NEAR(wave.bottom - wave.top, 2 * 15 * std::sin(2 * std::numbers::pi / 5), 2.5);

    // A caption the style does not show changes nothing; one it shows is written.
    line.SetByte(StyleOffset::LabelLines, 0);
    EXPECT_EQ(Sample(SampleLine, 0, "Abc", line, 100, 60), Sample(SampleLine, 0, "", line, 100, 60));
    line.SetByte(StyleOffset::LabelLines, 1);
    EXPECT_NE(Sample(SampleLine, 0, "Abc", line, 100, 60), Sample(SampleLine, 0, "", line, 100, 60));
}

TEST_F(StyleSampleTest, SymbolsOnTheGroundShowAtPaperSizeAndLargeCodesBesidePolygonsAsSquares) {
    TStyleRec ground = m_style;
    ground.SetByte(StyleOffset::SymbolCode, 1);
    // The colour value holds red in its lowest byte, so this is the pure red counted below.
    ground.SetSymbolColour(0x0000FF);
    ground.SetSymbolSize(-20);
    TStyleRec paper = ground;
    paper.SetSymbolSize(3.0);
    const QImage point = Sample(SamplePoint, 0, "", ground, 60, 60);
    // Makes sure that a symbol was drawn at all, since two blank images would also pass the
    // comparison that follows.
    EXPECT_GT(testsupport::CountColour(point, QColor(255, 0, 0), 0, 0, 59, 59), 20);
    EXPECT_EQ(point, Sample(SamplePoint, 0, "", paper, 60, 60));

    // Kind 0 draws the symbol right of the rectangle: an arrow (100) becomes a square (0).
    TStyleRec arrow = m_style;
    arrow.SetByte(StyleOffset::SymbolCode, 100);
    arrow.SetSymbolSize(3.0);
    TStyleRec square = arrow;
    square.SetByte(StyleOffset::SymbolCode, 0);
    // The image is twice as wide as the 60-pixel sample rectangle, which leaves room for the
    // symbol drawn to its right.
    QImage withArrow = testsupport::WhiteImage(120, 40);
    QImage withSquare = testsupport::WhiteImage(120, 40);
    {
        // Both canvases live in this block so that painting has ended before the images are read.
        platform::PainterCanvas a(&withArrow);
        DrawStyleSample(nullptr, a, SamplePolygonAndSymbol, 0, "", arrow, TRect{0, 0, 60, 40});
        platform::PainterCanvas b(&withSquare);
        DrawStyleSample(nullptr, b, SamplePolygonAndSymbol, 0, "", square, TRect{0, 0, 60, 40});
    }
    EXPECT_LE(InkBox(withArrow, 61).right, 119) << "a symbol stands beside the polygon";
    EXPECT_GE(InkBox(withArrow, 61).left, 61);
    EXPECT_EQ(withArrow, withSquare);
}

TEST_F(StyleSampleTest, PicturesFillTheirFittedBoxUpright) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    // The top ten rows are blue, so a picture drawn upside down is noticed. Fitted into 100 x 50
    // the band is about five rows high: row 1 is blue, row 30 red and row 70 below the picture.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 10; ++y)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    const std::string path = m_folder.path() + "picture.bmp";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    const QImage sample = Sample(SamplePicture, 0, path, m_style, 100, 100);
    EXPECT_EQ(sample.pixelColor(50, 1), QColor(0, 0, 255)) << "the picture's top row at the top";
    EXPECT_EQ(sample.pixelColor(50, 30), QColor(255, 0, 0));
    EXPECT_EQ(sample.pixelColor(50, 70), QColor(Qt::white)) << "the lower half stays as it was";
    EXPECT_EQ(Sample(SamplePicture, 0, m_folder.path() + "missing.bmp", m_style, 100, 100),
              testsupport::WhiteImage(100, 100));

    // The same picture as a metafile is played into the box.
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    platform::EnhancedMetafile metafile;
    // A metafile gives its size in hundredths of a millimetre, so 200 pixels are converted with
    // the screen's millimetres per pixel. The factor 100.0 comes before the division and keeps it
    // from being cut to whole numbers.
    metafile.SetHundredthMmWidth(
        static_cast<int>(std::nearbyint(200 * 100.0 * screen.mmWidth / screen.pixelWidth)));
    metafile.SetHundredthMmHeight(
        static_cast<int>(std::nearbyint(100 * 100.0 * screen.mmHeight / screen.pixelHeight)));
    {
        // The recording canvas ends with this block, before the metafile is saved.
        platform::MetafileCanvas recording(metafile, screen);
        recording.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        recording.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        // With a null pen a rectangle is filled one pixel short at the right and bottom. 201 x 101
        // therefore covers 200 x 100 pixels, and the height of 11 below gives the ten blue rows.
        recording.Rectangle(0, 0, 201, 101);
        recording.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 255)});
        recording.Rectangle(0, 0, 201, 11);
    }
    std::string message;
    // The extension is in capitals to show that a metafile is recognised whatever the letter case.
    const std::string emf = m_folder.path() + "picture.EMF";
    ASSERT_TRUE(metafile.SaveToFile(emf, message)) << message;
    const QImage played = Sample(SamplePicture, 0, emf, m_style, 100, 100);
    EXPECT_EQ(played.pixelColor(50, 1), QColor(0, 0, 255)) << "the metafile's top at the top";
    EXPECT_EQ(played.pixelColor(50, 30), QColor(255, 0, 0));
    EXPECT_EQ(played.pixelColor(50, 70), QColor(Qt::white));
}
