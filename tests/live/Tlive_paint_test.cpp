// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "live/TliveLay.h"
#include "platform/Canvas.h"
#include "tests/live/LiveFixture.h"

#include <QImage>

#include <memory>

namespace {

bool IsRed(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(255, 0, 0);
}
bool IsBlue(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 255);
}

int InkIn(const QImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

// The overlay on a 200 x 100 panel with a white map picture; view top left (0, 100), 1 m per
// pixel, so ground (x, y) is pixel (x, 100 - y).
class Overlay : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        panel = std::make_unique<TMapPanel>(nullptr);
        panel->resize(200, 100);
        panel->Picture() = QImage(200, 100, QImage::Format_RGB32);
        panel->Picture().fill(Qt::white);
        live.SetNumber(6);
        live.panel = panel.get();
        state.panel = panel.get();
        state.live = &live;
        state.viewLeft = 0;
        state.viewTop = 100;
        state.metresPerPixel = 1;
        state.vertexMarkStyle = 1;
        panel->tool = LiveToolLine;
    }
    void TearDown() override {
        panel.reset();
        LiveTest::TearDown();
    }
    const QImage& Display() { return panel->DisplayPicture(); }

    std::unique_ptr<TMapPanel> panel;
    TliveLay live;
    Tlive state;
};

TEST_F(Overlay, MarksGrowByTwoPixelsWithTheThickLineOption) {
    // A part start at (20, 50), a plain vertex at (100, 50), a key vertex at (100, 10).
    state.points = {{20, 50, 0x10}, {100, 50, 0}, {100, 10, 0x10}};
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        state.lineOption = option;
        state.Paint();
        const int e = option == 1 ? 2 : 0;
        const QImage& image = Display();
        EXPECT_EQ(panel->ShownPicture(), &panel->DisplayPicture());
        // The plain vertex: a square filled red, 2 + e pixels each side (off the blue path).
        EXPECT_TRUE(IsRed(image, 100 + 1 + e, 50 - 1 - e));
        EXPECT_FALSE(IsRed(image, 100 + 3 + e, 50 - 3 - e));
        // The key vertex: an outlined square 3 + e pixels each side, hollow inside.
        EXPECT_TRUE(IsBlue(image, 100 - 3 - e, 90 + 1));
        EXPECT_FALSE(IsBlue(image, 98, 90 + 1));
        // The part start: a circle of radius 4 + e filled red.
        EXPECT_TRUE(IsRed(image, 20, 50 - 2 - e));
        EXPECT_FALSE(IsRed(image, 20, 50 - 6 - e));
        // The path between the points, as wide as the option says.
        EXPECT_TRUE(IsBlue(image, 60, 50));
        EXPECT_EQ(IsBlue(image, 60, 51), option == 1);
    }
}

TEST_F(Overlay, StarToolsDrawNoPathBetweenThePoints) {
    state.points = {{20, 50, 0x10}, {100, 50, 0}};
    panel->tool = LiveToolStarTape;
    state.Paint();
    EXPECT_FALSE(IsBlue(Display(), 60, 50));
    panel->tool = LiveToolLine;
    state.Paint();
    EXPECT_TRUE(IsBlue(Display(), 60, 50));
}

TEST_F(Overlay, WithoutPointsThePaintShowsTheMapAndTheBandDoesNothing) {
    panel->Picture().setPixel(5, 5, qRgb(0, 255, 0));
    state.Paint();
    EXPECT_EQ(Display().pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(panel->ShownPicture(), &panel->DisplayPicture());
    state.DrawRubberBand(50, 50);
    EXPECT_EQ(panel->ShownPicture(), &panel->DisplayPicture());
}

TEST_F(Overlay, AMeasuredSegmentShorterThan21PixelsCarriesNoLength) {
    panel->tool = LiveToolSimpleDimension;
    state.vertexMarkStyle = 0;
    state.points = {{20, 50, 0x10}};
    state.Paint();
    const struct {
        double length;
        bool text;
    } cases[] = {{20, false}, {21, true}, {150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        state.DrawRubberBand(20 + c.length, 50);
        ASSERT_EQ(panel->ShownPicture(), &panel->BandPicture());
        const QImage& band = panel->BandPicture();
        EXPECT_GT(InkIn(band, 21, 50, 20 + static_cast<int>(c.length), 51), 0);
        const int middle = 20 + static_cast<int>(c.length / 2);
        EXPECT_EQ(InkIn(band, middle - 15, 25, middle + 15, 44) > 0, c.text);
        // The band is drawn over the composed picture, never over an earlier band.
        state.DrawRubberBand(20 + c.length, 50);
    }
    state.DrawRubberBand(25, 50);
    EXPECT_EQ(InkIn(panel->BandPicture(), 60, 0, 200, 100), 0);
}

TEST_F(Overlay, TheRubberBandOfOtherToolsIsDashedFromTheLastPoint) {
    state.vertexMarkStyle = 0;
    state.points = {{20, 80, 0x10}, {20, 50, 0}};
    state.Paint();
    state.DrawRubberBand(120, 50);
    const QImage& band = panel->BandPicture();
    int blue = 0;
    for (int x = 22; x < 118; ++x)
        blue += IsBlue(band, x, 50);
    EXPECT_GT(blue, 30);
    EXPECT_LT(blue, 70);

    panel->tool = LiveToolCircle;
    state.points = {{100, 50, 0x10}};
    state.Paint();
    state.DrawRubberBand(130, 50);
    // The circle through the cursor: a dotted ring of radius 30 about the first point.
    EXPECT_GT(InkIn(panel->BandPicture(), 95, 15, 105, 25), 0);
}

TEST_F(Overlay, TheEditBoxTransformMovesThePointsAsDrawn) {
    panel->tool = LiveToolEditObject;
    live.current->kind = ObjectLine;
    state.points = {{20, 50, 0x10}, {60, 50, 0x10}};
    state.Paint();
    EXPECT_EQ(state.drawnMinX, 20);
    EXPECT_EQ(state.drawnMaxX, 60);
    EXPECT_EQ(live.current->count, 2);
}

} // namespace

namespace {

TEST_F(Overlay, TheSnapGridShowsItsPointsOnceTheyAreFivePixelsApart) {
    live.centreX = 100;
    live.centreY = 50;
    live.metresPerPixel = 1;
    QImage image(200, 100, QImage::Format_RGB32);
    for (const double spacing : {10.0, 4.0}) {
        SCOPED_TRACE(spacing);
        SnapGridSpacing = spacing;
        image.fill(Qt::white);
        {
            platform::PainterCanvas canvas(&image);
            live.DrawSnapGrid(canvas);
        }
        // Ground (20, 20) is pixel (20, 80); (25, 20) lies between the points.
        EXPECT_EQ(IsRed(image, 20, 80), spacing == 10);
        EXPECT_FALSE(IsRed(image, 25, 80));
    }
    SnapGridSpacing = 0;
}

} // namespace
