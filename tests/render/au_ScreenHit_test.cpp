// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_ScreenHit.h"

#include "tests/support/GeosReference.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using platform::CanvasPoint;

// Exercises TscreenHit by adding points, lines and polygons and then asking which of them lies
// under a pixel. An add returns the index that HitTest later answers with, and -1 stands for no
// region in both. The fixture supplies a clip of 400 by 300 and a canvas, which only lines need.
// The closing tests check areas and containment against GEOS, and many lookups against a plain
// walk of the sorted order.
std::vector<CanvasPoint> Square(int left, int top, int side) {
    return {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}, {left, top}};
}

class ScreenHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        image = testsupport::WhiteImage(400, 300);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
        hits.SetClip(platform::CanvasRect{0, 0, 400, 300});
    }
    QImage image;
    // Declared after the image it paints on, so it is destroyed first and its pointer to the image
    // never dangles.
    std::unique_ptr<platform::PainterCanvas> canvas;
    TscreenHit hits;
};

TEST_F(ScreenHitTest, PixelProbes) {
    const int point = hits.AddPoint(50, 50, "Well", "P1");
    const int line = hits.AddLine(*canvas, {{100, 100}, {200, 100}}, "Road", "L1");
    // AddPolygon takes all rings in one list and splits it by the counts. Square repeats its first
    // corner, so each ring counts 5 points, not 4.
    std::vector<CanvasPoint> holed = Square(250, 50, 100);
    const std::vector<CanvasPoint> hole = Square(280, 80, 40);
    holed.insert(holed.end(), hole.begin(), hole.end());
    const int field = hits.AddPolygon(holed, {5, 5}, "Field", "F1");
    const int pond = hits.AddPolygon(Square(290, 90, 20), {5}, "Pond", "F2");
    // The probes bracket each region's reach. A point at 50 is hit at 46 but not at 54, so its
    // reach is uneven; the line at y 100 takes 97 and 103 but not 96 or 104.
    const struct {
        const char* label;
        int x, y, expected;
    } probes[] = {
        {"the point itself", 50, 50, point},
        {"4 left and 4 above a point", 46, 46, point},
        {"4 right of a point", 54, 50, -1},
        {"4 below a point", 50, 54, -1},
        {"on a line", 150, 100, line},
        {"3 above a line", 150, 97, line},
        {"3 below a line", 150, 103, line},
        {"4 above a line", 150, 96, -1},
        {"4 below a line", 150, 104, -1},
        {"at a line's end", 200, 100, line},
        {"past a line's end", 201, 100, -1},
        {"inside a polygon", 260, 60, field},
        {"in a hole", 285, 85, -1},
        {"in a smaller polygon inside the hole", 300, 100, pond},
        {"nowhere", 10, 250, -1},
    };
    for (const auto& probe : probes)
        EXPECT_EQ(hits.HitTest(probe.x, probe.y), probe.expected) << probe.label;
    EXPECT_EQ(hits.Item(field).caption, "Field");
    EXPECT_EQ(hits.Item(field).idText, "F1");
    EXPECT_EQ(hits.Item(line).kind, 2);
    // The hole is subtracted: 10000 - 1600 = 8400.
    EXPECT_DOUBLE_EQ(hits.Item(field).area, 100 * 100 - 40 * 40);
    // The line's pen stays on the canvas.
    EXPECT_EQ(canvas->Pen().width, 6);
    EXPECT_EQ(canvas->Pen().cap, platform::PenCap::Flat);
}

TEST_F(ScreenHitTest, SmallestAreaWinsAndEqualAreasLatestFirst) {
    const int big = hits.AddPolygon(Square(0, 0, 200), {5}, "", "big");
    const int first = hits.AddPolygon(Square(50, 50, 20), {5}, "", "first");
    const int second = hits.AddPolygon(Square(55, 55, 20), {5}, "", "second");
    const int point = hits.AddPoint(150, 150, "", "dot");
    // Pixel (60, 60) is in both squares of area 400 and in the big one of 40000, so only the tie
    // rule decides. (52, 52) is left of the second square, which starts at 55.
    EXPECT_EQ(hits.HitTest(60, 60), second) << "equal areas: the later first";
    EXPECT_EQ(hits.HitTest(52, 52), first);
    EXPECT_EQ(hits.HitTest(150, 150), point) << "a point on a polygon wins";
    EXPECT_EQ(hits.HitTest(190, 10), big);
    EXPECT_EQ(hits.SortedItem(0).idText, "dot");
    EXPECT_EQ(hits.SortedItem(1).idText, "second");
    EXPECT_EQ(hits.SortedItem(3).idText, "big");
    // Adding after a test puts the order out of date; it is rebuilt.
    const int tiny = hits.AddPolygon(Square(58, 58, 4), {5}, "", "tiny");
    // The new square has area 16 and covers 58 to 62, so it must now come ahead of the 400s found
    // before.
    EXPECT_EQ(hits.HitTest(59, 59), tiny);
    hits.Clear();
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_EQ(hits.HitTest(59, 59), -1);
}

TEST_F(ScreenHitTest, PolygonsAreCutToTheClip) {
    hits.SetClip(platform::CanvasRect{0, 0, 100, 100});
    EXPECT_EQ(hits.AddPolygon(Square(200, 200, 30), {5}, "", "away"), -1);
    EXPECT_EQ(hits.Count(), 0);
    const int cut = hits.AddPolygon(Square(50, 50, 100), {5}, "", "cut");
    // Index 0 shows that the polygon refused above took up no slot.
    ASSERT_EQ(cut, 0);
    EXPECT_EQ(hits.Item(cut).box, (platform::CanvasRect{50, 50, 100, 100}));
    // The square from 50 to 150 keeps only 50 to 100 on each axis, and the area is that of the cut
    // shape, 2500 rather than 10000.
    EXPECT_DOUBLE_EQ(hits.Item(cut).area, 50 * 50);
    EXPECT_EQ(hits.HitTest(120, 120), -1);
}

TEST_F(ScreenHitTest, LinesKeepTheirPointsInLogicalUnits) {
    canvas->SetWindowOrigin(-20, -10);
    hits.AddLine(*canvas, {{0, 0}, {50, 0}}, "", "L");
    EXPECT_EQ(hits.HitTest(25, 0), 0);
    EXPECT_EQ(hits.HitTest(25, 10), -1);
    // The stored points are shifted by the window origin, (0, 0) becoming (-20, -10), while the
    // lookups above still go by the coordinates given to AddLine.
    EXPECT_EQ(hits.Item(0).points.front(), (CanvasPoint{-20, -10}));
}

TEST_F(ScreenHitTest, AreaAndContainsAgreeWithGeos) {
    testsupport::Geos geos;
    const std::vector<CanvasPoint> outer{{10, 10}, {180, 30}, {150, 160}, {60, 120}, {20, 170}, {10, 10}};
    const std::vector<CanvasPoint> hole{{60, 50}, {110, 60}, {90, 100}, {60, 50}};
    std::vector<CanvasPoint> points = outer;
    points.insert(points.end(), hole.begin(), hole.end());
    const int index = hits.AddPolygon(points, {6, 4}, "", "P");
    const auto polygon = geos.Polygon({outer, hole});
    EXPECT_NEAR(hits.Item(index).area, geos.Area(polygon.get()), 1e-9);
    int compared = 0;
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 200; x += 3) {
            double distance = 0;
            // The half steps to the pixel's centre, so that GEOS judges the same spot that the
            // pixel stands for.
            const bool inside = geos.Contains(polygon.get(), x + 0.5, y + 0.5, distance);
            // A pixel's corner is about 0.71 from its centre, so 0.75 leaves out every pixel the
            // outline could cut, where whole-pixel and exact answers may differ.
            if (distance < 0.75)
                continue; // a pixel the outline runs through
            EXPECT_EQ(hits.HitTest(x, y) == index, inside) << x << ", " << y;
            ++compared;
        }
    // The grid has 67 by 67 = 4489 probes; this makes sure the skipping has not emptied the
    // comparison.
    EXPECT_GT(compared, 3000);
}

} // namespace

namespace {

TEST_F(ScreenHitTest, LookUpsOverManyRegionsAnswerAsAWalkOfTheWholeOrder) {
    // Many small regions, some polygons over most of the view (listed apart from the grid) and
    // points and lines near and past the view's edges.
    uint32_t state = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
    // each run. The result lies in 0 to n - 1, so n must be positive.
    const auto below = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 3000; ++i) {
        const int x = below(440) - 20, y = below(340) - 20;
        switch (below(4)) {
        case 0:
            hits.AddPoint(x, y, "", "");
            break;
        case 1:
            hits.AddLine(*canvas, {{x, y}, {x + below(30) - 15, y + below(30) - 15}}, "", "");
            break;
        default:
            // Sides run from 2 to 31, but when i is a multiple of 97 they may reach 381, which
            // gives the few polygons that span most of the view.
            hits.AddPolygon(Square(x, y, 2 + below(i % 97 == 0 ? 380 : 30)), {5}, "", "");
            break;
        }
    }
    int found = 0;
    for (int probe = 0; probe < 3000; ++probe) {
        const int x = below(420) - 10, y = below(320) - 10;
        int expected = -1;
        // The reference answer is the first region in sorted order whose box holds the pixel, with
        // right and bottom edges excluded. Where there is no finer region, the box alone decides.
        for (int position = 0; position < hits.Count() && expected < 0; ++position) {
            const TpolyRec& region = hits.SortedItem(position);
            if (x >= region.box.left && x < region.box.right && y >= region.box.top &&
                y < region.box.bottom && (!region.region || region.region->Contains(x, y)))
                expected = region.index;
        }
        ASSERT_EQ(hits.HitTest(x, y), expected) << x << ", " << y;
        found += expected >= 0;
    }
    // Guards against a run in which nearly all probes miss and agreement would prove little.
    EXPECT_GT(found, 1000);
}

} // namespace
