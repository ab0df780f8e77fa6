// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "raster/nbRead.h"
#include "render/npoly.h"
#include "styles/nEmf.h"
#include "tests/render/ProjectFixture.h"
#include "tests/render/SurfaceGrids.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace rendertest;

namespace {

// Draws small projects into an image with DrawProjectLayers and checks the pixels, the hit record
// files, the messages and how often the callback between layers ran. The fixture writes drawings
// and project files to a folder, Drawn paints one project, and At reads a pixel by its map
// position. One map unit is one pixel in that view, so coordinates in the tests can be compared
// directly with those of the shapes. Many tests run both ways of drawing, straight onto the canvas
// and through a recording, as both must give the same picture. Key state and recorded messages are
// shared by the whole run and are cleared before each test.
const QColor kWhite(255, 255, 255);

// Map y counts upwards and image rows downwards. y runs from 1, the bottom row, to kViewHeight,
// the top row; 0 would fall just outside the image.
QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, kViewHeight - y);
}

// TintColour takes its amount from the global StyleTint and changes the value in place, so the
// global is set for this one call and put back; otherwise the next drawing would be tinted as
// well.
QColor Tinted(platform::ColourRef colour, int tint) {
    const int saved = StyleTint;
    StyleTint = tint;
    uint32_t value = colour;
    TintColour(value);
    StyleTint = saved;
    return ColourOf(value);
}

// Holds the inputs used by many tests and the outcome of the latest drawing, which Drawn leaves in
// m_result and m_layersDone.
class LayerPainterTest : public ::testing::Test {
public:
    void SetUp() override {
        // The Qt application has to exist before anything is painted.
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        platform::ReleaseAllKeys();
        // The square starts at the view's lower left corner and is as wide as the view, so where
        // it is the only layer, a pixel that is not green was cut off or changed by something
        // else.
        m_field = m_fixture.Drawing("field.dra", {ProjectFixture::Square(0, 0, 200, "F1", 1)});
        // The mask covers the lower left of the view: placed y up, as the objects are.
        m_mask = m_fixture.Drawing("mask.dra",
                                   {{ObjectPolygon, "-10 -10, 100 -10, 100 60, -10 60, -10 -10", "M", 0}});
    }
    void TearDown() override { platform::ReleaseAllKeys(); }

    // The layers of the project in the view of the fixture, drawn as the project painter draws
    // them; counts the after-layer calls.
    QImage Drawn(const std::string& project, bool direct, const TafterLayer& afterLayer = nullptr) {
        // Each drawing starts on a new white image, so white means that nothing was drawn there.
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        // Counts before it calls the test's own callback, so that callback can read the number of
        // the layer just finished.
        const TafterLayer counted = [&]() {
            ++m_layersDone;
            if (afterLayer)
                afterLayer();
        };
        // Without a caller between the layers a null function is passed; then nothing is counted
        // and the test's callback does not run.
        m_result =
            DrawProjectLayers(canvas, project, {0, 0, kViewWidth, kViewHeight}, 0, 0, kViewWidth, kViewHeight,
                              1, 4, 0, direct, "", m_callerBetweenLayers ? counted : nullptr);
        return image;
    }

    // The intensity of 60 is what the mask test expects back as a tint of 60 or -60, depending on
    // the mode.
    std::string MaskedProject(int mode) {
        return m_fixture.write("masked.geo",
                               m_fixture.MapSection(1) +
                                   m_fixture.Layer(1, m_field,
                                                   "mask=" + std::to_string(mode) + "\nmask file=" + m_mask +
                                                       "\nmask intensity=60\n"));
    }

    ProjectFixture m_fixture;
    // Paths of the drawings that SetUp writes, ready to be put into a project's text.
    std::string m_field, m_mask;
    // Drawn adds to this and does not clear it, so a test that draws in a loop and checks the
    // count has to set it to 0 itself.
    int m_layersDone = 0;
    // What DrawProjectLayers returned for the latest drawing.
    bool m_result = false;
    // Off: the drawing runs without a caller between its layers (and counts none).
    bool m_callerBetweenLayers = true;
};

} // namespace

// The mask reaches to x 100 and y 60. (50, 30) lies inside it, (150, 30) to its right and (50,
// 120) above it, so both edges are tested.
TEST_F(LayerPainterTest, MaskModesClipInsideOutsideAndDrawTwiceUnderOneNumber) {
    const QColor green = ColourOf(kFieldGreen);
    // Modes 1 and 2 draw one side and leave the other white. Modes 3 and 4 draw the inside plainly
    // and the outside tinted, which takes a second run over the layer.
    const struct {
        int mode;
        QColor inside, outside;
        int runs;
    } rows[] = {
        {1, green, kWhite, 1},
        {2, kWhite, green, 1},
        {3, green, Tinted(kFieldGreen, 60), 2},
        {4, green, Tinted(kFieldGreen, -60), 2},
    };
    for (const bool direct : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE("mask mode " + std::to_string(row.mode) + (direct ? " direct" : " recorded"));
            // The count is checked per row, so what the previous row left has to go.
            m_layersDone = 0;
            const QImage image = Drawn(MaskedProject(row.mode), direct);
            EXPECT_TRUE(m_result);
            EXPECT_EQ(At(image, 50, 30), row.inside);
            EXPECT_EQ(At(image, 150, 30), row.outside);
            EXPECT_EQ(At(image, 50, 120), row.outside);
            EXPECT_EQ(m_layersDone, row.runs);
            EXPECT_EQ(m_fixture.read("layer2.dat"), "") << "the second run keeps the layer's number";
            // One record for the one object, although modes 3 and 4 draw it twice; a second record
            // would list the same object again.
            EXPECT_EQ(m_fixture.read("layer1.dat").size(), kHitRecordBytes);
            // Tint, grey and mask are globals used while drawing. If the second run left them set,
            // the next layer or drawing would take them over.
            EXPECT_EQ(StyleTint, 0);
            EXPECT_FALSE(LayerGrey);
            EXPECT_TRUE(LayerMask.Empty());
        }
    }
}

TEST_F(LayerPainterTest, MissingMaskFileTurnsTheMaskOff) {
    // Mode 3 would tint the point (150, 75), outside the usual mask, and run twice. The plain
    // green and the single run show that the layer is drawn as if it had no mask.
    const std::string project =
        m_fixture.write("nomask.geo", m_fixture.MapSection(1) +
                                          m_fixture.Layer(1, m_field, "mask=3\nmask file=missing.dra\n"));
    const QImage image = Drawn(project, true);
    EXPECT_EQ(At(image, 150, 75), ColourOf(kFieldGreen));
    EXPECT_EQ(m_layersDone, 1);
}

TEST_F(LayerPainterTest, HiddenLayersAreSkippedUnlessTheyAreTheLiveLayer) {
    const std::string hidden =
        m_fixture.write("hidden.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, m_field, "hidden=yes\n"));
    EXPECT_EQ(At(Drawn(hidden, true), 50, 75), kWhite);
    // Differs from the project above only by "mode=-2", which makes this the live layer and
    // outweighs "hidden=yes".
    const std::string live = m_fixture.write(
        "live.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, m_field, "hidden=yes\nmode=-2\n"));
    EXPECT_EQ(At(Drawn(live, true), 50, 75), ColourOf(kFieldGreen));
}

// An Escape pressed before the drawing began (closing a dialog) does not stop it after its first
// layer.
TEST_F(LayerPainterTest, AnEscapePressedBeforeTheDrawingDoesNotStopIt) {
    // Covers 120 to 170 by 20 to 70 on top of the field, so (125, 25) is blue only if the second
    // layer was drawn after the first.
    const std::string lake = m_fixture.Drawing("lake.dra", {ProjectFixture::Square(120, 20, 50, "L1", 2)});
    const std::string project = m_fixture.write(
        "two.geo", m_fixture.MapSection(2) + m_fixture.Layer(1, m_field) + m_fixture.Layer(2, lake));
    // The key is up again when the drawing starts, but the press has taken place; a drawing that
    // still counted it would end after the first layer.
    platform::SetKeyDown(platform::KeyEscape, true);
    platform::SetKeyDown(platform::KeyEscape, false);
    EXPECT_EQ(At(Drawn(project, true), 125, 25), ColourOf(kLakeBlue)) << "the second layer is drawn";
}

TEST_F(LayerPainterTest, LayersOfOtherTypesOrWithoutFilesDrawNothing) {
    m_fixture.write("roads.mif", "Version 300\n");
    // The first layer's file has a heading but no regions. The second names a real drawing, yet
    // "files=0" means that it is not opened.
    const std::string project = m_fixture.write(
        "others.geo", m_fixture.MapSection(2) +
                          m_fixture.Layer(1, m_fixture.file("roads.mif"), "", "internal", "mif") +
                          "[Map-layer 2]\nfile type=dra\nfiles=0\nfile 1=" + m_field + "\n");
    const QImage image = Drawn(project, false);
    // The bounds are inclusive, hence the -1; the count must equal the whole area, so not one
    // pixel may be drawn.
    EXPECT_EQ(testsupport::CountColour(image, kWhite, 0, 0, kViewWidth - 1, kViewHeight - 1),
              kViewWidth * kViewHeight);
    EXPECT_EQ(m_fixture.read("layer1.dat"), "") << "no hit records for a MapInfo file";
    EXPECT_EQ(m_layersDone, 2) << "the callback follows every layer";
}

TEST_F(LayerPainterTest, EscapeDuringTheThirdOfFiveLayersStopsButStillShowsTheMetafile) {
    std::string text = m_fixture.MapSection(5);
    // The strips are 30 wide and start 35 apart: the first covers 5 to 35, the second 40 to 70.
    // They do not overlap, so each shows whether its own layer was drawn.
    for (int n = 1; n <= 5; ++n) {
        const std::string drawing =
            m_fixture.Drawing("strip" + std::to_string(n) + ".dra",
                              {ProjectFixture::Square(n * 35 - 30, 10, 30, "S", n % 2 + 1)});
        text += m_fixture.Layer(n, drawing);
    }
    const std::string project = m_fixture.write("five.geo", text);
    const QImage image = Drawn(project, false, [&]() {
        // The count has already gone up, so 3 means that the third layer is finished. The key
        // stays down until TearDown releases it.
        if (m_layersDone == 3)
            platform::SetKeyDown(platform::KeyEscape, true);
    });
    EXPECT_EQ(m_layersDone, 3);
    // The points are the strips' centres, from x 20 to 160. In a recorded drawing the first three
    // can be seen only if the recording is still played after the stop.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(At(image, n * 35 - 15, 25) != kWhite, n <= 3) << "layer " << n;
}

TEST_F(LayerPainterTest, PageMetafileLayerIsPlacedByItsPaperSize) {
    // The page is 100 by 75 mm and the rectangle 1001 by 751, so the canvas counts in tenths of a
    // millimetre, and the extra unit covers the far edges. The null pen keeps an outline out of
    // the picture.
    Temf page;
    page.SetWidthMm(100);
    page.SetHeightMm(75);
    page.Canvas().SelectBrush({platform::BrushStyle::Solid, kRoadRed});
    page.Canvas().SelectPen({platform::PenStyle::Null, 0, 0});
    page.Canvas().Rectangle(0, 0, 1001, 751);
    ASSERT_TRUE(page.SaveToFile(m_fixture.file("page.emf")));
    const std::string project =
        m_fixture.write("page.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, m_fixture.file("page.emf"),
                                                                              "", "internal", "emf"));
    // A view of paper metres: 1 mm a pixel, the page in the lower left corner.
    QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
    {
        // Calls the painter directly because Drawn has a fixed view. The block ends the canvas
        // before the pixels are read.
        platform::PainterCanvas canvas(&image);
        EXPECT_TRUE(DrawProjectLayers(canvas, project, {0, 0, kViewWidth, kViewHeight}, 0, 0, 0.2, 0.15,
                                      0.001, 4, 0, true, "", nullptr));
    }
    // At 1 mm a pixel the page is 100 wide and 75 high: (50, 40) lies on it, (150, 40) to its
    // right and (50, 110) above it.
    EXPECT_EQ(At(image, 50, 40), ColourOf(kRoadRed));
    EXPECT_EQ(At(image, 150, 40), kWhite);
    EXPECT_EQ(At(image, 50, 110), kWhite);
    // CountColour takes image rows from the top, where the page covers rows 75 to 149. The strip
    // searched lies just right of the page, and either grey counts as shadow.
    EXPECT_GT(testsupport::CountColour(image, QColor(128, 128, 128), 100, 75, 115, 150) +
                  testsupport::CountColour(image, QColor(192, 192, 192), 100, 75, 115, 150),
              0)
        << "the first layer's page lies on a sheet with its shadow";
}

TEST_F(LayerPainterTest, DrawingDirectlyIntoAnOffsetRectangleMatchesTheRecordedDrawing) {
    const std::string project = m_fixture.write(
        "offset.geo",
        m_fixture.MapSection(1) +
            m_fixture.Layer(1, m_fixture.Drawing("small.dra", {ProjectFixture::Square(20, 20, 40, "Q", 2)})));
    QImage images[2];
    // The direct drawing goes to index 0 and the recorded one to index 1. The target rectangle
    // starts at (30, 20), so a drawing that ignored its origin would be shifted.
    for (const bool direct : {true, false}) {
        QImage& image = images[direct ? 0 : 1];
        image = testsupport::WhiteImage(kViewWidth + 30, kViewHeight + 20);
        platform::PainterCanvas canvas(&image);
        DrawProjectLayers(canvas, project, {30, 20, kViewWidth + 30, kViewHeight + 20}, 0, 0, kViewWidth,
                          kViewHeight, 1, 4, 0, direct, "", nullptr);
    }
    // The map point (40, 40), the middle of the square, is at column 30 + 40 = 70 and row 20 +
    // kViewHeight - 40.
    EXPECT_EQ(images[0].pixelColor(70, 20 + kViewHeight - 40), ColourOf(kLakeBlue));
    // The two ways may round edges differently, so a share of up to 0.002, one pixel in 500, may
    // differ beyond the slack.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(images[0], images[1], 48, 1), 0.002);
}

// Counts come from the file, which may hold any number: a count beyond the sections and keys the
// project holds draws what is there and stops.
TEST_F(LayerPainterTest, CountsBeyondWhatTheProjectHoldsStopAtItsLastLayerAndFile) {
    // Two thousand million still fits a 32-bit integer, so the number reads as valid and the loops
    // have to stop at the first section, file or alternate that is missing. Only number 1 of each
    // is there.
    const std::string project = m_fixture.write(
        "counts.geo", m_fixture.MapSection(2000000000) +
                          "[Map-layer 1]\nfile type=dra\nfiles=2000000000\nfile 1=" + m_field +
                          "\nstyles=" + m_fixture.styles +
                          "\nstyle choice=internal\nalternates=2000000000\nalternate 1=0\n");
    const QImage image = Drawn(project, true);
    EXPECT_TRUE(m_result);
    // The callback runs for the one layer that exists and not for the missing numbers after it.
    EXPECT_EQ(m_layersDone, 1);
    EXPECT_EQ(At(image, 50, 75), ColourOf(kFieldGreen));
}

TEST_F(LayerPainterTest, RasterLayersDrawTheirImageWhereItLiesWithTheLayersDisplayKeys) {
    // Red on the left, blue on the right, 50 x 40 pixels of 2 metres from (50, 30) to (150, 110).
    QImage picture(50, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            picture.setPixel(x, y, x < 25 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    TbmRead writer;
    // Written empty to get a path in the test's folder; SaveBitmap then fills the file and adds
    // the world file that holds its position.
    const std::string image = m_fixture.write("photo.bmp", "");
    ASSERT_TRUE(writer.SaveBitmap(picture, image, 50, 30, 150, 110, 2.0, TbmRead::SaveWorldFile));
    // Half blended red over white gives 255 and (0 + 255) / 2 = 127. Grey is the plain mean of the
    // channels, 255 / 3 = 85, so red and blue come out alike. "red hue" counts only together with
    // "colours=processed".
    const struct {
        const char* label;
        std::string keys;
        QColor left, right;
    } rows[] = {
        {"plain", "", QColor(255, 0, 0), QColor(0, 0, 255)},
        {"half blended", "blend=50\n", QColor(255, 127, 127), QColor(127, 127, 255)},
        {"red hue taken out", "colours=processed\nred hue=0\n", QColor(0, 0, 0), QColor(0, 0, 255)},
        {"hues kept without processing", "red hue=0\n", QColor(255, 0, 0), QColor(0, 0, 255)},
        {"grey", "colours=processed\ngrayscale=yes\n", QColor(85, 85, 85), QColor(85, 85, 85)},
    };
    for (const bool direct : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (direct ? " direct" : " recorded"));
            // Messages pile up over the rows, so they are cleared to let the check below speak for
            // this drawing alone.
            platform::ClearRecordedMessages();
            const QImage drawn = Drawn(
                m_fixture.write("raster.geo", m_fixture.MapSection(1) +
                                                  m_fixture.Layer(1, image, row.keys, "internal", "bmp")),
                direct);
            EXPECT_TRUE(m_result);
            EXPECT_TRUE(platform::RecordedMessages().empty());
            // Allows 2 in each channel, because blending and scaling may round differently on the
            // two ways of drawing.
            const auto near = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                       std::abs(a.blue() - b.blue()) <= 2;
            };
            // One point near the upper left and one near the lower right, so a mirrored image
            // would show.
            EXPECT_TRUE(near(At(drawn, 60, 100), row.left)) << At(drawn, 60, 100).name().toStdString();
            EXPECT_TRUE(near(At(drawn, 140, 40), row.right)) << At(drawn, 140, 40).name().toStdString();
            // Each of these four points lies 10 units beyond one side of the image, so a shifted
            // or stretched image would colour one of them.
            EXPECT_EQ(At(drawn, 40, 100), kWhite);
            EXPECT_EQ(At(drawn, 160, 40), kWhite);
            EXPECT_EQ(At(drawn, 100, 20), kWhite);
            EXPECT_EQ(At(drawn, 100, 120), kWhite);
        }
    }
}

// An image beside the view is simply not drawn, and the layers over it are; an image that
// cannot be read is reported once, naming the file and the fault, however often it is drawn.
TEST_F(LayerPainterTest, RasterLayersBesideTheViewDrawNothingAndBrokenImagesAreReportedOnce) {
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    TbmRead writer;
    const std::string away = m_fixture.write("away.bmp", "");
    ASSERT_TRUE(writer.SaveBitmap(picture, away, 5000, 5000, 5010, 5010, 1.0, TbmRead::SaveWorldFile));
    // The field is the second layer, so its green also shows that the drawing went on after the
    // image that lies out of view.
    const std::string beside = m_fixture.write(
        "beside.geo", m_fixture.MapSection(2) + m_fixture.Layer(1, away, "", "internal", "bmp") +
                          m_fixture.Layer(2, m_field));
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "recorded");
        platform::ClearRecordedMessages();
        const QImage drawn = Drawn(beside, direct);
        EXPECT_TRUE(m_result);
        // The first message is only fetched when the check fails, and then the list is not empty.
        EXPECT_TRUE(platform::RecordedMessages().empty())
            << platform::RecordedMessages().front().request.text;
        EXPECT_EQ(At(drawn, 100, 100), ColourOf(kFieldGreen));
        EXPECT_EQ(At(drawn, 100, 140), ColourOf(kFieldGreen));
    }

    // The first path is never written. The second file starts with the letters "BM" of a bitmap
    // but goes on as plain words, so it can be opened but not decoded.
    const std::string gone = m_fixture.file("gone.bmp");
    const std::string noise = m_fixture.write("noise.bmp", "BM this is no bitmap at all, only words");
    for (const std::string& broken : {gone, noise}) {
        SCOPED_TRACE(broken);
        platform::ClearRecordedMessages();
        const std::string project = m_fixture.write(
            "broken.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, broken, "", "internal", "bmp"));
        // Draws directly, recorded and directly again; the three together may leave only one
        // message.
        for (int pan = 0; pan < 3; ++pan)
            Drawn(project, pan % 2 == 0);
        // ASSERT and not EXPECT, because the next line takes the first message and there must be
        // one.
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        const std::string& text = platform::RecordedMessages().front().request.text;
        // rfind from position 0 tests how the text begins. The file is named twice, once for the
        // layer and once at the head of the fault; the wording of the fault is left open.
        EXPECT_EQ(text.rfind("redraw failed [4a]: " + broken + "\r" + broken + ": ", 0), 0u) << text;
    }
}

// A layer that leaves no hit records leaves no work file: neither an empty one of its own nor
// the records of an earlier drawing, which would point the cursor at objects no longer drawn.
// A MIF/MID pair as another program writes it (the text of ogr2ogr -f "MapInfo File" -dsco
// FORMAT=MIF for two polygons) is a layer like the other vector files: its regions are drawn.
TEST_F(LayerPainterTest, MapInfoLayersDrawTheirRegions) {
    // Each region repeats its first corner as the fifth point. They cover 10 to 60 by 10 to 60 and
    // 120 to 180 by 20 to 120.
    const std::string regions = "Region 1\n  5\n10 10\n60 10\n60 60\n10 60\n10 10\n    Pen (1,2,0)\n"
                                "    Brush (1,0,16777215)\n"
                                "Region 1\n  5\n120 20\n180 20\n180 120\n120 120\n120 20\n    Pen (1,2,0)\n"
                                "    Brush (1,0,16777215)\n";
    const std::string mif =
        m_fixture.write("parcels.mif", "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\n"
                                       "Columns 1\n  name Char(254)\nData\n\n" +
                                           regions);
    // Holds one line for each region, in the same order, matching the single column that the
    // heading declares.
    m_fixture.write("parcels.mid", "\"west\"\n\"east\"\n");
    // The layer asks for style 1 and not for "internal", which is why the regions are expected in
    // the field's green and not in the pen and brush of the file.
    const std::string project =
        m_fixture.write("mif.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, mif, "", "1", "mif"));
    const QImage image = Drawn(project, true);
    EXPECT_TRUE(m_result);
    EXPECT_EQ(At(image, 35, 35), ColourOf(kFieldGreen)) << "inside the first region";
    EXPECT_EQ(At(image, 150, 100), ColourOf(kFieldGreen)) << "inside the second region";
    EXPECT_EQ(At(image, 90, 140), kWhite) << "outside both";
}

TEST_F(LayerPainterTest, LayersWithoutHitRecordsLeaveNoWorkFile) {
    // Layer 2 names a file that does not exist and layer 3 has an object far outside the view, so
    // only layer 1 can leave a record.
    const std::string project = m_fixture.write(
        "work.geo", m_fixture.MapSection(3) + m_fixture.Layer(1, m_field) +
                        m_fixture.Layer(2, m_fixture.file("absent.dra")) +
                        m_fixture.Layer(3, m_fixture.Drawing(
                                               "far.dra", {ProjectFixture::Square(5000, 5000, 10, "X", 1)})));
    // All four combinations, since the work files must come out the same with or without a
    // recording and a caller between the layers.
    const struct {
        bool direct, callerBetweenLayers;
    } rows[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.direct ? "direct" : "recorded") +
                     (row.callerBetweenLayers ? ", caller between layers" : ""));
        // Old records are planted again for each row, so their absence afterwards shows that the
        // drawing removed them.
        m_fixture.write("layer2.dat", "records of an earlier drawing");
        m_fixture.write("layer3.dat", "records of an earlier drawing");
        m_callerBetweenLayers = row.callerBetweenLayers;
        Drawn(project, row.direct);
        EXPECT_TRUE(m_result);
        EXPECT_EQ(m_fixture.read("layer1.dat").size(), kHitRecordBytes);
        // Collects each leftover ".dat" or ".part" file except layer1.dat, so files under
        // unexpected names are found too.
        std::vector<std::string> workFiles;
        for (const std::string& name : platform::FolderEntries(m_fixture.file("")))
            if (name != "layer1.dat" &&
                (name.find(".dat") != std::string::npos || name.find(".part") != std::string::npos))
                workFiles.push_back(name);
        EXPECT_TRUE(workFiles.empty()) << workFiles.front();
    }
}

// A relative path of a layer counts from the project's folder, whatever the working folder.
TEST_F(LayerPainterTest, RelativeLayerPathsCountFromTheProjectsFolder) {
    // The same drawing is put both in the project's folder and in "maps", so each spelling below
    // has a file to find. The backslash in a key has to work as a folder separator.
    std::filesystem::create_directories(m_fixture.file("maps"));
    m_fixture.Drawing("maps/field.dra", {ProjectFixture::Square(0, 0, 200, "F1", 1)});
    const struct {
        const char* label;
        const char* keys;
    } rows[] = {
        {"a bare name", "file 1=field.dra\n"},
        {"a folder and a name", "file 1=maps\\field.dra\n"},
        {"a relative directory key", "directory=maps\nfile 1=field.dra\n"},
    };
    m_fixture.Drawing("field.dra", {ProjectFixture::Square(0, 0, 200, "F1", 1)});
    // An empty folder becomes the working folder, so a path resolved against it would find nothing
    // and leave the view white.
    const testsupport::TempFolder elsewhere;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    for (const auto& row : rows) {
        // The layer section is written out here because the rows differ in the very keys that
        // locate the file.
        const std::string project = m_fixture.write(
            "relative.geo", m_fixture.MapSection(1) + "[Map-layer 1]\nfile type=dra\nfiles=1\n" + row.keys +
                                "styles=" + m_fixture.styles + "\nstyle choice=internal\n");
        EXPECT_EQ(At(Drawn(project, true), 50, 75), ColourOf(kFieldGreen)) << row.label;
    }
    // The working folder belongs to the whole process. It is put back here, before the temporary
    // folder is removed at the end of the test.
    std::filesystem::current_path(before);
}

// A photograph is drawn over the layers below it as it is, not combined with them, unless its
// layer asks for a blend or says it is not opaque.
TEST_F(LayerPainterTest, JpegLayersAreOpaqueUnlessTheLayerSaysOtherwise) {
    QImage picture(60, 60, QImage::Format_RGB32);
    picture.fill(qRgb(200, 200, 250));
    TbmRead writer;
    const std::string photo = m_fixture.write("photo.jpg", "");
    ASSERT_TRUE(writer.SaveBitmap(picture, photo, 40, 40, 100, 100, 1.0, TbmRead::SaveWorldFile));
    const QColor green = ColourOf(kFieldGreen);
    // A blend of 50 gives the mean of photo and field. "opaque=no" joins the two by a bitwise AND,
    // so a channel keeps only the bits set in both.
    const struct {
        const char* label;
        std::string keys;
        QColor expected;
    } rows[] = {
        {"by default", "", QColor(200, 200, 250)},
        {"blended", "blend=50\n",
         QColor((200 + green.red()) / 2, (200 + green.green()) / 2, (250 + green.blue()) / 2)},
        // Drawn through the layers below: each channel the lesser bits of both.
        {"said not opaque", "opaque=no\n",
         QColor(200 & green.red(), 200 & green.green(), 250 & green.blue())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        platform::ClearRecordedMessages();
        const QImage drawn =
            Drawn(m_fixture.write("photo.geo", m_fixture.MapSection(2) + m_fixture.Layer(1, m_field) +
                                                   m_fixture.Layer(2, photo, row.keys, "internal", "jpg")),
                  true);
        EXPECT_TRUE(platform::RecordedMessages().empty());
        // (70, 70) is in the middle of the photo. JPEG is lossy, hence the tolerance of 4; (20,
        // 20) lies beside the photo and must be the exact green.
        const QColor at = At(drawn, 70, 70);
        EXPECT_LE(std::abs(at.red() - row.expected.red()), 4) << at.name().toStdString();
        EXPECT_LE(std::abs(at.green() - row.expected.green()), 4) << at.name().toStdString();
        EXPECT_LE(std::abs(at.blue() - row.expected.blue()), 4) << at.name().toStdString();
        EXPECT_EQ(At(drawn, 20, 20), green);
    }
}

// A terrain layer: a grid from (50, 30) to (150, 100) rising eastwards from 50 to 150, coloured
// from red to blue, drawn where it lies on the map, straight or through the recording.
TEST_F(LayerPainterTest, TerrainLayersDrawTheirGridWithTheLayersSurfaceKeys) {
    // 11 by 8 points at a spacing of 10 span 100 by 70. The height at each point is its x, so
    // colour can be worked out from position.
    const std::string grid = rendertest::WriteSurfaceGridAt(m_fixture.file("hills.ter"), 11, 8,
                                                            [](double x, double) { return x; }, 50, 30, 10);
    // The colours are single numbers with red in the lowest byte: 255 is pure red, and 16711680,
    // which is 255 times 65536, is pure blue.
    const std::string keys = "colours=custom\nlow colour=255\nhigh colour=16711680\n";
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "recorded");
        const QImage drawn = Drawn(
            m_fixture.write("terrain.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, grid, keys, "internal", "ter")),
            direct);
        EXPECT_TRUE(m_result);
        // At x 52 the height is 2 hundredths of the way up, so red is near 250 and blue near 5. x
        // 148 is the reverse, and x 100 is halfway, about 128 each.
        const QColor west = At(drawn, 52, 60);
        const QColor middle = At(drawn, 100, 60);
        const QColor east = At(drawn, 148, 60);
        EXPECT_GT(west.red(), 240) << west.name().toStdString();
        EXPECT_LT(west.blue(), 15);
        EXPECT_NEAR(middle.red(), 128, 3);
        EXPECT_NEAR(middle.blue(), 128, 3);
        EXPECT_GT(east.blue(), 240);
        // The four points lie 5 units beyond each side of the grid, where nothing may be painted.
        EXPECT_EQ(At(drawn, 45, 60), kWhite);
        EXPECT_EQ(At(drawn, 155, 60), kWhite);
        EXPECT_EQ(At(drawn, 100, 25), kWhite);
        EXPECT_EQ(At(drawn, 100, 105), kWhite);
    }
    const std::string missing = m_fixture.file("gone.ter");
    const QImage none = Drawn(
        m_fixture.write("gone.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, missing, keys, "internal", "ter")),
        true);
    EXPECT_EQ(testsupport::CountColour(none, kWhite, 0, 0, kViewWidth - 1, kViewHeight - 1), kViewWidth * kViewHeight)
        << "a missing surface file draws nothing";
}

// Custom colours, shadow and contours of a small hill, against the picture kept for it.
TEST_F(LayerPainterTest, TerrainLayerWithShadowAndContoursLooksAsBefore) {
    // The cone drops by 0.6 a unit from (100, 75) and is tilted by 0.2 a unit eastwards. Heights
    // run from about 35 in the western corners to about 117 beside the top, so a spacing of 10
    // gives several contours.
    const std::string grid = rendertest::WriteSurfaceGridAt(m_fixture.file("hill.ter"), 19, 14, [](double x, double y) {
        return 100 - 0.6 * std::hypot(x - 100, y - 75) + 0.2 * x;
    }, 10, 10, 10);
    // The surface colours are given as red, green, blue triples here, a form the keys accept
    // besides the single number used for the contours.
    const std::string keys = "colours=custom\nlow colour=0,128,0\nhigh colour=255,255,255\nwith shadow=yes\n"
                             "with contours=yes\ncontour spacing=10\ncontour colour=128\npaleness=10\n";
    const QImage drawn =
        Drawn(m_fixture.write("hill.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, grid, keys, "internal", "ter")),
              true);
    // GoldenMismatch returns a description of the difference, so an empty string means that the
    // pictures agree. A deliberate change to shading or contours needs a new stored picture.
    EXPECT_EQ(testsupport::GoldenMismatch(drawn, std::string(KTX_RENDER_TEST_DATA) + "/terrain_layer.png"), "");
}
