// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSurfDraw.h"

#include "base/bPolyIni.h"
#include "surface/nSurface.h"
#include "tests/render/SurfaceGrids.h"
#include "tests/support/OgrTool.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

using platform::RgbColour;
using rendertest::WriteSurfaceGrid;

namespace {

// The scratch image of a canvas, made before the canvas that paints on it.
struct ScratchImage {
    QImage m_image{1, 1, QImage::Format_RGB32};
};

// Records the segments drawn (MoveTo then LineTo) instead of painting them.
class SegmentCanvas : private ScratchImage, public platform::PainterCanvas {
public:
    struct Segment {
        int x1, y1, x2, y2;
    };
    // Bases are built in the order they are listed, so the image exists before the canvas takes
    // its address. As a member of this class it would be built only after the canvas.
    SegmentCanvas() : platform::PainterCanvas(&m_image) {}
    void MoveTo(int x, int y) override { m_from = {x, y}; }
    // The start point is not moved on, so each segment needs its own MoveTo; a chain of LineTo
    // calls would be recorded as lines fanning out from the last MoveTo.
    void LineTo(int x, int y) override { segments.push_back({m_from.x, m_from.y, x, y}); }
    std::vector<Segment> segments;

private:
    platform::CanvasPoint m_from;
};

// Counts the triangles handed to contouring.
class CountingPlan : public TsurfPlan {
public:
    void ContourTriangle(const TplanCorner& a, const TplanCorner& b, const TplanCorner& c) override {
        // Counts and then hands the triangle on to the real method, so the contours are still
        // drawn and can be checked in the same run.
        ++contoured;
        TsurfPlan::ContourTriangle(a, b, c);
    }
    int contoured = 0;
};

class SurfacePlanTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }
    // A plan of the grid viewed whole at one ground unit a pixel, y pixels down.
    void Frame(TsurfPlan& plan, double width, double height, double mpp = 1) {
        plan.viewLeftX = 0;
        plan.viewBottomY = 0;
        plan.viewRightX = width;
        plan.viewTopY = height;
        plan.metresPerPixel = mpp;
        // The pixel size follows from the ground size and is cut to whole pixels: 200 by 100
        // ground units at 2 a pixel give 100 by 50.
        plan.pixelRect = {0, 0, static_cast<int>(width / mpp), static_cast<int>(height / mpp)};
        plan.flip = true;
    }
    testsupport::TempFolder m_folder;
};

TEST_F(SurfacePlanTest, HeightAndSlopeColours) {
    TsurfPlan flat;
    ASSERT_TRUE(flat.Open(WriteSurfaceGrid(m_folder, "flat.ter", 3, 3, [](double, double) { return 7.0; })));
    flat.colourMode = TsurfPlan::kColourGlobalDefault;
    EXPECT_EQ(flat.HeightColour(7), RgbColour(0, 0, 0)) << "a flat surface is black";
    EXPECT_EQ(flat.HeightColour(-9999), RgbColour(255, 255, 0)) << "no height is yellow";

    TsurfPlan sunk;
    // The heights are 0, -10 and -20, so the highest point is 0 and offers no positive height to
    // scale by.
    ASSERT_TRUE(sunk.Open(WriteSurfaceGrid(m_folder, "sunk.ter", 3, 3, [](double x, double) { return -x; })));
    sunk.colourMode = TsurfPlan::kColourLocalDefault;
    EXPECT_EQ(sunk.HeightColour(-10), RgbColour(0, 0, 0)) << "local default with a highest point of 0";

    TsurfPlan ramp;
    // With columns 10 apart the heights are 0, 500 and 1000, so 500 lies half-way and takes half
    // of each channel of the high colour.
    ASSERT_TRUE(ramp.Open(WriteSurfaceGrid(m_folder, "ramp.ter", 3, 3, [](double x, double) { return 50 * x; })));
    ramp.lowColour = RgbColour(0, 0, 0);
    ramp.highColour = RgbColour(200, 100, 250);
    ramp.colourMode = TsurfPlan::kColourCustom;
    EXPECT_EQ(ramp.HeightColour(500), RgbColour(100, 50, 125));
    ramp.colourMode = TsurfPlan::kColourLocalDefault;
    EXPECT_EQ(ramp.HeightColour(1000), RgbColour(216, 208, 255)) << "the highest point takes 6000 m";
    // The same height of 1000 gets another colour here, because only the local mode stretches the
    // scale to the surface's own highest point.
    ramp.colourMode = TsurfPlan::kColourGlobalDefault;
    EXPECT_EQ(ramp.HeightColour(1000), RgbColour(104, 158, 72));
    ramp.colourMode = TsurfPlan::kColourSlope;
    EXPECT_EQ(ramp.HeightColour(1000), RgbColour(0, 0, 0)) << "other modes give black";
    // The slope is a gradient, not an angle: 0.5 is half-way between the two colours and 1, which
    // is 45 degrees, reaches the high one.
    EXPECT_EQ(ramp.SlopeColour(0.5), RgbColour(100, 50, 125));
    EXPECT_EQ(ramp.SlopeColour(1), RgbColour(200, 100, 250));
    EXPECT_EQ(ramp.SlopeColour(3), RgbColour(200, 100, 250)) << "steeper than 45 degrees stays the high colour";
}

TEST_F(SurfacePlanTest, FadeTowardsWhiteAndGreyFirstWhenNegative) {
    TsurfPlan plan;
    EXPECT_EQ(plan.FadeColour(RgbColour(255, 0, 0)), RgbColour(255, 0, 0));
    // Half of the way to 255 is added to each channel: 0 becomes 127.5, rounded to 128, and 255
    // stays.
    plan.fade = 50;
    EXPECT_EQ(plan.FadeColour(RgbColour(255, 0, 0)), RgbColour(255, 128, 128));
    // The sign only asks for grey first: the mean of 255, 0 and 0 is 85, and half of the remaining
    // 170 brings it to 170.
    plan.fade = -50;
    EXPECT_EQ(plan.FadeColour(RgbColour(255, 0, 0)), RgbColour(170, 170, 170)) << "grey 85, then half-way to white";
}

TEST_F(SurfacePlanTest, GroundToPixelCountsUpFromTheBottomWhenFlipped) {
    TsurfPlan plan;
    Frame(plan, 200, 100, 2);
    int x, y;
    // 41 / 2 and 21 / 2 are cut to 20 and 10, and the flipped y is then taken from the view's
    // height of 50 pixels.
    plan.GroundToPixel(41, 21, x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 50 - 10);
    plan.flip = false;
    plan.GroundToPixel(41, 21, x, y);
    EXPECT_EQ(y, 10);
    // Converting a double beyond the range of int is undefined in C++, so such coordinates have to
    // be limited first; the signs show that they end up on the correct side.
    plan.GroundToPixel(1e300, -1e300, x, y);
    EXPECT_GT(x, 0) << "far points stay in range";
    EXPECT_LT(y, 0);
}

// Heights 0, 5 and 20 with a spacing of 10: levels 9.999 and 19.999 cross, -0.001 does not.
TEST_F(SurfacePlanTest, ContoursCrossJustBelowEachMultipleOfTheSpacing) {
    SegmentCanvas canvas;
    // One cell of corners 0, 5 (east), 20 (north) and 20 (north-east), contoured undivided.
    TsurfPlan single;
    // One hundredth of a unit a pixel makes the view 10000 pixels wide, fine enough to tell the
    // level 9.999 from 10. The flip that Frame sets is then undone, so pixel y grows with ground y
    // and the numbers below can be compared directly.
    Frame(single, 100, 100, 0.01);
    single.flip = false;
    single.contourSpacing = 10;
    single.subdivision = 1;
    ASSERT_TRUE(single.Open(WriteSurfaceGrid(m_folder, "cell.ter", 2, 2, [](double x, double y) {
        return x == 0 && y == 0 ? 0.0 : x > 0 && y == 0 ? 5.0 : x == 0 ? 20.0 : 20.0;
    }, 0, 0, 100)));
    single.Draw(canvas);
    // The first triangle (0,0)=0, (100,0)=5, (0,100)=20: the level 9.999 enters on the edge from
    // the lowest to the highest corner, at y = 49.995, and leaves on the edge from 5 to 20.
    ASSERT_GE(canvas.segments.size(), 2u);
    EXPECT_EQ(canvas.segments[0].x1, 0);
    EXPECT_EQ(canvas.segments[0].y1, 4999);
    // On the edge from 5 to 20 the level lies (9.999 - 5) / 15 = 0.3333 of the way, at ground
    // (66.67, 33.33); cut to pixels that is 6667 and 3332.
    EXPECT_EQ(canvas.segments[0].x2, 6667);
    EXPECT_EQ(canvas.segments[0].y2, 3332);
    // 19.999 crosses it a hair from its highest corner: both ends fall on one pixel, so no segment.
    // The second triangle (100,0)=5, (100,100)=20, (0,100)=20: 9.999 from the shared diagonal,
    // and 19.999 just below its top edge.
    ASSERT_EQ(canvas.segments.size(), 3u);
    // Either end may be the one on the diagonal, as the test does not fix the direction in which
    // the segment is drawn.
    EXPECT_EQ(canvas.segments[1].y1 == 3332 || canvas.segments[1].y2 == 3332, true);
    // On the edge from 5 to 20 the level 19.999 is reached at 14.999 / 15 of the height, y =
    // 99.993, hence pixel 9999; the two top corners are equal, so the line runs along the edge.
    EXPECT_EQ(canvas.segments[2].y1, 9999);
    EXPECT_EQ(canvas.segments[2].y2, 9999);
    EXPECT_NE(canvas.segments[2].x1, canvas.segments[2].x2);
}

TEST_F(SurfacePlanTest, SubdivisionContoursEachGridTriangleAsNSquaredTriangles) {
    for (const int n : {1, 2, 3}) {
        CountingPlan plan;
        // Three by two points make two cells, so four grid triangles. Each is divided into n x n,
        // which gives 4, 16 and 36 calls.
        ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "slope.ter", 3, 2, [](double x, double) { return x; })));
        Frame(plan, 20, 10);
        plan.contourSpacing = 2;
        plan.subdivision = n;
        int columns = 0;
        plan.progress = [&columns]() { ++columns; };
        SegmentCanvas canvas;
        plan.Draw(canvas);
        EXPECT_EQ(plan.contoured, 4 * n * n) << "two cells of two triangles, subdivision " << n;
        EXPECT_EQ(columns, 4) << "progress after each column of the fill and of the contour pass";
        EXPECT_FALSE(canvas.segments.empty());
    }
}

// The contours of a cone on a 1000 x 1000 pixel view, one metre a pixel, against gdal_contour
// -i 10 of the same heights: every segment we draw lies within a pixel and a half (the pixel our
// corners are cut to, and the difference of the interpolations) of its lines, and every vertex of
// its lines that near one of our segments, in both directions on the rings clear of the apex.
TEST_F(SurfacePlanTest, ConeContoursLieWithinAPixelOfGdalContour) {
    REQUIRE_OGR_TOOL("gdal_contour");
    constexpr int kSize = 101;
    // Off the centre of the view, so that a view turned upside down would not match.
    const auto cone = [](double x, double y) { return 500 - 0.5 * std::hypot(x - 450, y - 540); };
    TsurfPlan plan;
    ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "cone.ter", kSize, kSize, cone)));
    const std::string grid = m_folder.file("cone.asc");
    {
        std::ofstream out(grid);
        // The lower left corner of this format is the outer corner of a cell, not its centre. Half
        // a cell below zero puts the centres at 0, 10 and so on up to 1000, where the points of
        // our grid lie.
        out << "ncols " << kSize << "\nnrows " << kSize << "\nxllcorner -5\nyllcorner -5\ncellsize 10\n";
        // The format lists its rows from north to south, so the highest y is written first.
        for (int r = kSize - 1; r >= 0; --r)
            for (int c = 0; c < kSize; ++c)
                out << cone(c * 10.0, r * 10.0) << (c + 1 < kSize ? " " : "\n");
    }
    std::string output;
    ASSERT_TRUE(testsupport::RunOgrTool("gdal_contour", {"-q", "-i", "10", "-a", "elev", grid,
                                                         m_folder.file("contours.shp")}, output))
        << output;
    struct Line {
        double x1, y1, x2, y2;
    };
    std::vector<Line> theirs;
    for (const auto& feature : testsupport::OgrFeatures(m_folder.file("contours.shp")))
        for (const auto& chain : testsupport::WktChains(feature.wkt))
            for (size_t i = 1; i < chain.size(); ++i)
                theirs.push_back({chain[i - 1].x, chain[i - 1].y, chain[i].x, chain[i].y});
    // With few or no reference lines the comparison below would mean nothing, so the test stops
    // here.
    ASSERT_GT(theirs.size(), 1000u);

    Frame(plan, 1000, 1000);
    plan.contourSpacing = 10;
    SegmentCanvas canvas;
    plan.Draw(canvas);
    std::vector<Line> ours;
    for (const auto& segment : canvas.segments)
        ours.push_back({segment.x1 + 0.5, 1000 - segment.y1 + 0.5, segment.x2 + 0.5, 1000 - segment.y2 + 0.5});

    // Lines by the 20-metre squares they reach, for the nearest line to a point.
    constexpr int kBucket = 20;
    // Enters a line in each square that its bounding box touches, so a long one appears in
    // several. The clamp puts the coordinate 1000, which would give square 50, into the last one,
    // 49.
    const auto index = [](const std::vector<Line>& lines) {
        std::vector<std::vector<size_t>> buckets(50 * 50);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const int c0 = std::clamp(static_cast<int>(std::min(l.x1, l.x2) / kBucket), 0, 49);
            const int c1 = std::clamp(static_cast<int>(std::max(l.x1, l.x2) / kBucket), 0, 49);
            const int r0 = std::clamp(static_cast<int>(std::min(l.y1, l.y2) / kBucket), 0, 49);
            const int r1 = std::clamp(static_cast<int>(std::max(l.y1, l.y2) / kBucket), 0, 49);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    buckets[static_cast<size_t>(r * 50 + c)].push_back(i);
        }
        return buckets;
    };
    // Searches only the point's own square and its eight neighbours. A line less than 20 metres
    // away is sure to be found; beyond that the result may be too large, up to 1e300, which still
    // fails the limit of 1.5.
    const auto nearest = [](const std::vector<Line>& lines, const std::vector<std::vector<size_t>>& buckets,
                            double x, double y) {
        double best = 1e300;
        const int c = std::clamp(static_cast<int>(x / kBucket), 0, 49);
        const int r = std::clamp(static_cast<int>(y / kBucket), 0, 49);
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (r + dr < 0 || r + dr > 49 || c + dc < 0 || c + dc > 49)
                    continue;
                for (size_t i : buckets[static_cast<size_t>((r + dr) * 50 + c + dc)]) {
                    const Line& l = lines[i];
                    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
                    const double length = dx * dx + dy * dy;
                    // The position of the foot of the perpendicular along the line, held between 0
                    // and 1 so that beyond an end the distance is to that end. A line of no length
                    // would divide by zero and uses its start.
                    const double t = length == 0 ? 0 : std::clamp(((x - l.x1) * dx + (y - l.y1) * dy) / length, 0.0, 1.0);
                    best = std::min(best, std::hypot(x - (l.x1 + t * dx), y - (l.y1 + t * dy)));
                }
            }
        return best;
    };
    // The inner limit leaves out the small rings round the peak. The outer one stays inside the
    // nearest edge of the view, 450 metres from the peak, so that whole rings are compared.
    const auto clearOfApex = [](double x, double y) {
        const double r = std::hypot(x - 450, y - 540);
        return r > 60 && r < 420;
    };
    const auto theirIndex = index(theirs);
    const auto ourIndex = index(ours);
    double worst = 0;
    size_t compared = 0;
    // Measures both ways: ours to theirs finds lines drawn where none belong, theirs to ours finds
    // lines left out. One direction alone would miss the other error.
    for (const Line& l : ours)
        for (const auto& [x, y] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}})
            if (clearOfApex(x, y)) {
                worst = std::max(worst, nearest(theirs, theirIndex, x, y));
                ++compared;
            }
    // The first end of each line is enough here, because within a chain the second end is the
    // start of the next line.
    for (const Line& l : theirs)
        if (clearOfApex(l.x1, l.y1)) {
            worst = std::max(worst, nearest(ours, ourIndex, l.x1, l.y1));
            ++compared;
        }
    // Without this count an empty set of lines would leave worst at 0 and pass the limit.
    EXPECT_GT(compared, 2000u);
    EXPECT_LE(worst, 1.5) << "Hausdorff distance in pixels";
    EXPECT_GT(worst, 0.0);
}

// Cell corners 0, 0, 0 below and 0, 255 above-right, custom black to white: the cell splits along
// the diagonal from (c + 1, r) to (c, r + 1), so the lower-left half is black throughout.
TEST_F(SurfacePlanTest, CellsSplitAlongTheDiagonalFromLowerRightToUpperLeft) {
    TsurfPlan plan;
    ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "corner.ter", 2, 2, [](double x, double y) {
        return x > 0 && y > 0 ? 255.0 : 0.0;
    }, 0, 0, 100)));
    Frame(plan, 100, 100);
    // Only the mode is set, so the black and white expected below are the plan's own initial low
    // and high colours.
    plan.colourMode = TsurfPlan::kColourCustom;
    QImage image(100, 100, QImage::Format_RGB32);
    // Blue is not a shade between black and white, so a pixel the plan leaves out stays
    // recognisable.
    image.fill(Qt::blue);
    {
        platform::PainterCanvas canvas(&image);
        plan.Draw(canvas);
    }
    // Pixel y runs down: ground (20, 70) is pixel (20, 30), below the diagonal x + y = 100.
    EXPECT_EQ(image.pixelColor(20, 30 + 2), QColor(0, 0, 0));
    // The ground point (60, 38) adds up to 98, just under the 100 of the diagonal. A cell split
    // the other way would put it in a half that includes the high corner and make it lighter.
    EXPECT_EQ(image.pixelColor(60, 60 + 2), QColor(0, 0, 0)) << "ground (60, 38)";
    // Pixel (90, 10) is about ground (90, 90). A plane from 0 on the diagonal to 255 at the corner
    // has 255 x 80 / 100 = 204 there, so 150 leaves room for the steps of the subdivision.
    EXPECT_GT(image.pixelColor(90, 10).red(), 150) << "near the high corner";
    EXPECT_NE(image.pixelColor(50, 50), QColor(Qt::blue)) << "the whole cell is filled";
}

// With shadow strength 50: a face edge on to the light darkens by half, one turned away to black.
TEST_F(SurfacePlanTest, ShadingDarkensByTheStrengthAtARightAngle) {
    const struct {
        const char* label;
        double gradient;
        // The gradient counts as an angle in radians, here 30 and 120 degrees. The ground rises
        // towards the light, so it leans away from it; the light is 60 degrees from the vertical,
        // which makes the angle to the face 90 and 180 degrees. At strength 50 the first takes
        // half of 255 and the second all of it.
        int grey;
    } rows[] = {{"edge on", std::numbers::pi / 6, 128}, {"turned away", 2 * std::numbers::pi / 3, 0}};
    for (const auto& row : rows) {
        TsurfPlan plan;
        ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "lit.ter", 6, 6,
                                               [&](double x, double) { return row.gradient * x; })));
        Frame(plan, 50, 50);
        plan.withShadow = true;
        plan.lightBearing = 90;
        plan.lightElevation = 30;
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::blue);
        {
            platform::PainterCanvas canvas(&image);
            plan.Draw(canvas);
        }
        const QColor middle = image.pixelColor(25, 25);
        EXPECT_NEAR(middle.red(), row.grey, 2) << row.label;
        // Equal red and blue mean a true grey, which also shows that the blue laid down first has
        // been painted over.
        EXPECT_EQ(middle.red(), middle.blue()) << row.label;
    }
}

TEST_F(SurfacePlanTest, PalenessComesBeforeTheFade) {
    TsurfPlan plan;
    ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "red.ter", 3, 3, [](double x, double) { return x; })));
    Frame(plan, 20, 20);
    plan.colourMode = TsurfPlan::kColourCustom;
    // Equal low and high colours give the same red at each height, so only paleness and fade act
    // on the result.
    plan.lowColour = plan.highColour = RgbColour(100, 0, 0);
    // With the two steps swapped, red 100 would become grey 33, fade to 100 and pale to 178. A
    // single level tells the two orders apart, so the check below has no tolerance.
    plan.paleness = 50;
    plan.fade = -30;
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        platform::PainterCanvas canvas(&image);
        plan.Draw(canvas);
    }
    // Paled to (178, 128, 128), grey 144, then 30 % to white: 177; grey first would round to 178.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(177, 177, 177));
}

TEST_F(SurfacePlanTest, NothingOutsideTheViewOrOfAnotherKind) {
    TsurfPlan plan;
    // The grid starts at (500, 500) and the view ends at 100, so both the fill and the contours
    // have to pass over it.
    ASSERT_TRUE(plan.Open(WriteSurfaceGrid(m_folder, "away.ter", 3, 3, [](double x, double) { return x; }, 500, 500)));
    Frame(plan, 100, 100);
    plan.colourMode = TsurfPlan::kColourGlobalDefault;
    plan.contourSpacing = 1;
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        // The plan is drawn twice: the recording canvas shows that no contour comes out, the image
        // that no fill does.
        SegmentCanvas segments;
        plan.Draw(segments);
        EXPECT_TRUE(segments.segments.empty());
        platform::PainterCanvas canvas(&image);
        plan.Draw(canvas);
    }
    QImage blue(100, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    EXPECT_EQ(image, blue);

    m_folder.write("points.csv", "x,y,z\n1,2,3\n");
    TsurfPlan table;
    if (table.Open(m_folder.file("points.csv"))) {
        Frame(table, 100, 100);
        table.colourMode = TsurfPlan::kColourGlobalDefault;
        platform::PainterCanvas canvas(&image);
        table.Draw(canvas);
        EXPECT_EQ(image, blue) << "a surface that is neither grid nor network draws nothing";
    }
}

// The tests here write a project file into the folder and hand its path to the class under test,
// which takes its settings from one section of it.
class SurfaceLayerTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }
    testsupport::TempFolder m_folder;
};

TEST_F(SurfaceLayerTest, FirstSurfaceHoldingThePointAnswersAndMissingFilesArePassedOver) {
    // Rising to the north-west, 1 in 1: gradient 1.414, aspect -45 degrees.
    const std::string west = WriteSurfaceGrid(m_folder, "west.ter", 11, 11, [](double x, double y) { return y - x; });
    const std::string high = WriteSurfaceGrid(m_folder, "high.ter", 11, 11, [](double, double) { return 1000.0; },
                                              50, 0);
    // The order of the files matters: the missing one comes first, then west over x 0 to 100, then
    // high over x 50 to 150, so the last two overlap between 50 and 100.
    const std::string project = m_folder.write(
        "layers.geo", "[Map]\nlayers=1\n[Map-layer 1]\nname=hills\nfile type=ter\nfiles=3\nfile 1=" +
                          m_folder.file("gone.ter") + "\nfile 2=" + west + "\nfile 3=" + high + "\n");
    TSurfLayer layer(project, 1);
    EXPECT_EQ(layer.Name(), "hills");
    ASSERT_EQ(layer.Surfaces().size(), 3u);
    EXPECT_EQ(layer.Surfaces()[0], nullptr) << "the missing file keeps its place, empty";
    EXPECT_EQ(layer.FirstSurface(), layer.Surfaces()[1].get());
    double height = 0;
    // Both grids hold x = 70. West gives 50 - 70 = -20 and high would give 1000, so the height
    // tells which one answered.
    ASSERT_TRUE(layer.HeightAt(height, 70, 50));
    EXPECT_NEAR(height, -20, 1e-3) << "the first surface holding the point";
    // Slope and Aspect belong to the last call of HeightAt, so they are read before the next one.
    // The gradient is the square root of 2, about 1.414, which makes roughly 81.03.
    EXPECT_NEAR(layer.Slope(), std::sqrt(2.0) * 180 / std::numbers::pi, 1e-3) << "gradient x 180 / pi";
    // The aspect of -45 degrees is brought into range by adding 360.
    EXPECT_NEAR(layer.Aspect(), 315, 1e-6) << "made non-negative";
    // Beyond x = 100 west no longer holds the point, so the search goes on to high.
    ASSERT_TRUE(layer.HeightAt(height, 140, 50));
    EXPECT_NEAR(height, 1000, 1e-6);
    EXPECT_FALSE(layer.HeightAt(height, 500, 50));
    // A point that no surface holds also clears the slope left by the call before.
    EXPECT_EQ(layer.Slope(), 0);

    const std::string onlyMissing = m_folder.write(
        "missing.geo", "[Map-layer 1]\nfiles=1\nfile 1=" + m_folder.file("gone.ter") + "\n");
    // A layer without one usable surface can still be built and asked; it answers with no surface
    // and no height.
    TSurfLayer empty(onlyMissing, 1);
    EXPECT_EQ(empty.FirstSurface(), nullptr);
    EXPECT_FALSE(empty.HeightAt(height, 0, 0));
}

TEST_F(SurfaceLayerTest, CursorPageWritesItsChoiceAtOnce) {
    const std::string project = m_folder.write("cursor.geo", "[Map-layer 2]\nshow cursor over=yes\n");
    TSurfDraw page(nullptr, project, "Map-layer 2");
    EXPECT_TRUE(page.CheckBox1->isChecked());
    EXPECT_EQ(page.CheckBox1->text().toStdString(), "Show cursor over information");
    page.CheckBox1->click();
    // The default passed is yes, so a no can only have come from the file, and it is there
    // straight after the click with no further step to save it.
    EXPECT_FALSE(IniYesNo(project, "Map-layer 2", "show cursor over", true));
    EXPECT_NE(m_folder.read("cursor.geo").find("show cursor over=no"), std::string::npos);
    page.CheckBox1->click();
    EXPECT_NE(m_folder.read("cursor.geo").find("show cursor over=yes"), std::string::npos);
}

} // namespace
