// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFlood.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"

#include <QPainter>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGrey = 0xFFC0C0C0;

// A black picture with white rectangles (left, top, right, bottom, inclusive).
QImage Area(int width, int height, const std::vector<QRect>& white) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kBlack);
    for (const QRect& r : white)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                picture.setPixel(x, y, kWhite);
    return picture;
}

// "x y" of every vertex in pixels, for one metre per pixel, left 0 and bottom 0.
std::string Pixels(const gobRec& polygon, int height) {
    std::string text;
    for (const gobNodeRec* v = polygon.first.get(); v; v = v->next.get())
        text += (text.empty() ? "" : ", ") + std::to_string(static_cast<int>(v->x.ToDouble())) + " " +
                std::to_string(height - static_cast<int>(v->y.ToDouble()));
    return text;
}

class Flood : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        FloodPreviewColour = -1;
        FloodSeedX = -999;
        FloodDripX = -999;
        FloodPreviewShown = false;
        FloodSuppressPreview = false;
        m_savedSwitches = PreferenceSwitches;
        PreferenceSwitches.showPaintDrip = true;
        PreferenceSwitches.previewFloodFill = true;
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        PreferenceSwitches = m_savedSwitches;
        platform::ClearRecordedMessages();
        LiveTest::TearDown();
    }

private:
    TpreferenceSwitches m_savedSwitches;
};

TEST_F(Flood, ASquareTracesToTheRingOfPixelsRoundIt) {
    const QImage picture = Area(40, 40, {QRect(QPoint(10, 10), QPoint(19, 19))});
    gobRecPtr polygon;
    ASSERT_EQ(TraceFloodPixels(picture, 15, 15, polygon, 1, 0, 0), FloodTraced);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->kind, ObjectPolygon);
    // The walk starts below the click on the bottom edge and runs round anticlockwise on the
    // screen through the outside pixels beside the area; a corner pixel diagonal to the area is
    // passed by, so the corners are cut. The points between the start and the first corner stay.
    EXPECT_EQ(Pixels(*polygon, 40),
              "15 20, 19 20, 20 18, 20 10, 18 9, 10 9, 9 11, 9 19, 11 20, 14 20, 15 20");
    EXPECT_EQ(polygon->first->flag, 16);
    EXPECT_EQ(polygon->last->flag, 16);
    EXPECT_EQ(polygon->first->next->flag, 0);
}

TEST_F(Flood, GroundCoordinatesFollowTheViewAndTheScale) {
    const QImage picture = Area(40, 40, {QRect(QPoint(10, 10), QPoint(19, 19))});
    gobRecPtr polygon;
    ASSERT_EQ(TraceFloodPixels(picture, 15, 15, polygon, 2.5, 1000, 500), FloodTraced);
    RecalcObjectExtents(polygon.get());
    EXPECT_EQ(polygon->xmin.ToDouble(), 9 * 2.5 + 1000);
    EXPECT_EQ(polygon->ymax.ToDouble(), (40 - 9) * 2.5 + 500);
}

struct FailureCase {
    const char* label;
    int width, height;
    std::vector<QRect> white;
    int x, y;
    TfloodFailure failure;
};

TEST_F(Flood, AreasThatTouchTheEdgeRunAwayOrHoldOnePixelMakeNoPolygon) {
    const FailureCase cases[] = {
        {"reaches the bottom below the click",
         40,
         40,
         {QRect(QPoint(10, 10), QPoint(19, 39))},
         15,
         12,
         FloodOutsideEdge},
        {"touches the left edge", 40, 40, {QRect(QPoint(0, 10), QPoint(19, 19))}, 15, 12, FloodOutsideEdge},
        {"touches the top edge", 40, 40, {QRect(QPoint(10, 0), QPoint(19, 19))}, 15, 12, FloodOutsideEdge},
        {"one pixel", 40, 40, {QRect(QPoint(20, 20), QPoint(20, 20))}, 20, 20, FloodTooSmall},
        {"a boundary beyond 30000 points",
         7600,
         20,
         {QRect(QPoint(1, 1), QPoint(7598, 18))},
         100,
         10,
         FloodExcessive},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        gobRecPtr polygon;
        EXPECT_EQ(TraceFloodPixels(Area(c.width, c.height, c.white), c.x, c.y, polygon, 1, 0, 0), c.failure);
        EXPECT_EQ(polygon, nullptr);
    }
}

TEST_F(Flood, APassageIsNeverCrossedAtACorner) {
    // Two squares touching only at one corner: the trace keeps to the first.
    const QImage picture =
        Area(40, 40, {QRect(QPoint(5, 5), QPoint(9, 9)), QRect(QPoint(10, 10), QPoint(14, 14))});
    gobRecPtr polygon;
    ASSERT_EQ(TraceFloodPixels(picture, 7, 7, polygon, 1, 0, 0), FloodTraced);
    RecalcObjectExtents(polygon.get());
    EXPECT_EQ(polygon->xmax.ToDouble(), 10);
    EXPECT_EQ(polygon->ymin.ToDouble(), 40 - 10);
}

TEST_F(Flood, AFailedTraceTellsTheUserAndAMadePolygonIsNamed) {
    gobRecPtr polygon;
    EXPECT_FALSE(
        TraceFloodBoundary(Area(40, 40, {QRect(QPoint(10, 10), QPoint(19, 39))}), 15, 12, polygon, 1, 0, 0));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "The flood fill must not touch the outside edge");
    ASSERT_TRUE(
        TraceFloodBoundary(Area(40, 40, {QRect(QPoint(10, 10), QPoint(19, 19))}), 15, 15, polygon, 1, 0, 0));
    EXPECT_FALSE(GetObjectString(polygon->id).empty());
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
}

TEST_F(Flood, ThePreviewTintsEachAreaOnceAndErasingRestoresThePicture) {
    const QImage original =
        Area(40, 40, {QRect(QPoint(5, 5), QPoint(15, 15)), QRect(QPoint(20, 5), QPoint(30, 15))});
    QImage picture = original.copy();
    ShowFloodPreview(picture, 10, 8, 40);
    EXPECT_EQ(picture.pixel(6, 6), kGrey);
    EXPECT_EQ(picture.pixel(25, 6), kWhite);
    EXPECT_EQ(FloodPreviewColour, 0xC0C0C0);
    // The drip runs from the cursor to the area's lower edge (row 16) in inverted dots.
    EXPECT_EQ(FloodDripTop, 8);
    EXPECT_EQ(FloodDripBottom, 16);
    EXPECT_EQ(picture.pixel(10, 8), 0xFF3F3F3F);
    EXPECT_EQ(picture.pixel(10, 9), kGrey);

    // Within the tinted area nothing is tinted again; the drip follows.
    ShowFloodPreview(picture, 12, 9, 40);
    EXPECT_EQ(FloodSeedX, 10);
    // Another white area: the old tint goes first.
    ShowFloodPreview(picture, 25, 8, 40);
    EXPECT_EQ(picture.pixel(6, 6), kWhite);
    EXPECT_EQ(picture.pixel(21, 6), kGrey);
    EraseFloodPreview(picture);
    EXPECT_EQ(picture, original);
    EXPECT_FALSE(FloodPreviewShown);
}

TEST_F(Flood, TheTintReachesEveryPixelOfAWindingArea) {
    // A comb: a white block with black teeth down from its top and up from its bottom, so that
    // the area winds left and right, and a separate white square that must stay white.
    QImage picture =
        Area(60, 40, {QRect(QPoint(2, 2), QPoint(45, 37)), QRect(QPoint(50, 10), QPoint(57, 20))});
    for (int tooth = 6; tooth < 44; tooth += 8)
        for (int y = 2; y <= 30; ++y)
            picture.setPixel(tooth, y, kBlack);
    for (int tooth = 10; tooth < 44; tooth += 8)
        for (int y = 9; y <= 37; ++y)
            picture.setPixel(tooth, y, kBlack);
    ShowFloodPreview(picture, 3, 3, 40);
    EraseFloodPreview(picture);
    ShowFloodPreview(picture, 3, 3, 40);
    int white = 0, grey = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            white += picture.pixel(x, y) == kWhite;
            grey += picture.pixel(x, y) == kGrey;
        }
    // Only the drip's inverted dots are neither.
    EXPECT_EQ(white, 0);
    EXPECT_GT(grey, 1000);
    EXPECT_EQ(picture.pixel(53, 15), kWhite);
}

TEST_F(Flood, TheTintCoversExactlyTheAreaRoundTheSeedInNoisyPictures) {
    // Black and white noise of sizes round the lengths the fill looks at together, each seed's
    // tint against the 4-connected white area found pixel by pixel (the drip's column left out).
    std::mt19937 random(5);
    for (const QSize size : {QSize(9, 9), QSize(17, 12), QSize(37, 23), QSize(64, 16), QSize(70, 40)}) {
        for (int blackShare : {10, 35, 55}) {
            QImage original(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    original.setPixel(x, y, static_cast<int>(random() % 100) < blackShare ? kBlack : kWhite);
            const int seedX = size.width() / 2, seedY = size.height() / 2;
            original.setPixel(seedX, seedY, kWhite);
            std::vector<char> inArea(static_cast<size_t>(size.width() * size.height()), 0);
            std::vector<QPoint> open{{seedX, seedY}};
            inArea[static_cast<size_t>(seedY * size.width() + seedX)] = 1;
            while (!open.empty()) {
                const QPoint p = open.back();
                open.pop_back();
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    const size_t at = static_cast<size_t>(q.y() * size.width() + q.x());
                    if (q.x() >= 0 && q.y() >= 0 && q.x() < size.width() && q.y() < size.height() &&
                        !inArea[at] && original.pixel(q) == kWhite) {
                        inArea[at] = 1;
                        open.push_back(q);
                    }
                }
            }
            FloodSeedX = -999;
            FloodDripX = -999;
            FloodPreviewColour = -1;
            QImage picture = original.copy();
            ShowFloodPreview(picture, seedX, seedY, size.height());
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb expected =
                        inArea[static_cast<size_t>(y * size.width() + x)] ? kGrey : original.pixel(x, y);
                    wrong += x != seedX && picture.pixel(x, y) != expected;
                }
            EXPECT_EQ(wrong, 0) << size.width() << "x" << size.height() << ", " << blackShare << "% black";
            EraseFloodPreview(picture);
            EXPECT_EQ(picture, original)
                << size.width() << "x" << size.height() << ", " << blackShare << "% black";
        }
    }
}

TEST_F(Flood, WithoutTheFillSettingOnlyTheDripIsDrawn) {
    PreferenceSwitches.previewFloodFill = false;
    const QImage original = Area(40, 40, {QRect(QPoint(5, 5), QPoint(15, 15))});
    QImage picture = original.copy();
    ShowFloodPreview(picture, 10, 8, 40);
    EXPECT_EQ(picture.pixel(6, 6), kWhite);
    EXPECT_NE(picture, original);
    EraseFloodPreview(picture);
    EXPECT_EQ(picture, original);
    // While suppressed nothing is drawn.
    FloodSuppressPreview = true;
    ShowFloodPreview(picture, 10, 8, 40);
    EXPECT_EQ(picture, original);
}

} // namespace
