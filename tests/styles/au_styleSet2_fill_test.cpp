// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "base/PseudoRandom.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/styles/KeyValueFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using kvtest::FillRing;
using kvtest::Square;
using platform::RgbColour;

namespace {

// Paints fills through FillRing, mostly on a small QImage, and compares colours, counts or whole
// pictures. A test in millimetres first sets the scale in StyleMan(), then loads a style and hands
// the painter's fill to FillRing. Where the canvas lives in an inner block, painting has ended
// before the image is read.
class FillPaintingTest : public kvtest::KeyValueDrawingTest {};

const QColor kWhite(255, 255, 255);

// The rows of one column that hold a pixel darker than mid grey, from the bottom up.
std::vector<int> DarkRowsUpwards(const QImage& image, int x) {
    std::vector<int> rows;
    // Goes from the bottom up because the horizontal hatch is laid out from there, so the first
    // entry is its first line.
    for (int y = image.height() - 1; y >= 0; --y)
        if (image.pixelColor(x, y).lightness() < 128)
            rows.push_back(y);
    return rows;
}

} // namespace

// The right square starts within one box height of the image's left edge, where a diagonal
// hatch's grid start lies left of the origin.
TEST_F(FillPaintingTest, HatchesOfNeighbouringPolygonsLineUp) {
    // Hatch lines must hang on a grid common to the canvas, not on the polygon's own box. The
    // spacing is 3 x 2 = 6 pixels and the two left sides are 44 apart, no multiple of 6, so
    // vertical lines counted from each left side would jump at x 57.
    for (const char* type : {"left hatch", "right hatch", "diamond hatch", "vertical hatch",
                             "horizontal hatch", "cross hatch", "offset horizontal hatch"}) {
        StyleMan().pixelsPerMM = 2;
        TstyleDraw2 painter;
        Load(painter, std::string("fill.type=") + type + ",fill.hatch spacing=3");
        QImage apart = testsupport::WhiteImage(120, 100);
        QImage whole = testsupport::WhiteImage(120, 100);
        {
            platform::PainterCanvas canvas(&apart);
            FillRing(canvas, painter.fill, Square(13, 11, 57, 89));
            FillRing(canvas, painter.fill, Square(57, 11, 103, 89));
        }
        {
            platform::PainterCanvas canvas(&whole);
            FillRing(canvas, painter.fill, Square(13, 11, 103, 89));
        }
        EXPECT_EQ(testsupport::DifferingPixelShare(apart, whole, 0), 0)
            << type << ": lines continue across the edge";
        // Two blank images would be equal as well, so a fair number of black pixels is required.
        EXPECT_GT(testsupport::CountColour(whole, Qt::black, 13, 11, 102, 88), 200) << type;
        EXPECT_EQ(testsupport::CountColour(whole, kWhite, 0, 0, 119, 10), 120 * 11)
            << type << ": inside the clip only";
    }
}

TEST_F(FillPaintingTest, TwoHatchSpacingsAlternateFromTheFirstLine) {
    StyleMan().pixelsPerMM = 1;
    TstyleDraw2 painter;
    // The gap after the first line is the second spacing, so the rows run 60, 56, 54, 50, 48 and
    // on upwards. A line two rows thick would show as a gap of 1.
    Load(painter, "fill.type=horizontal hatch,fill.hatch spacing=2,fill.second hatch spacing=4");
    QImage image = testsupport::WhiteImage(30, 70);
    {
        platform::PainterCanvas canvas(&image);
        FillRing(canvas, painter.fill, Square(0, 0, 30, 61));
    }
    const std::vector<int> rows = DarkRowsUpwards(image, 15);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0], 60) << "the first line lies one spacing above the snapped bottom";
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i - 1] - rows[i], i % 2 == 1 ? 4 : 2) << "gap " << i;
}

// A plain fill without a colour paints the default light grey, but under a pattern that default is
// left out. A colour from the style is blended as usual: yellow at the default 60 % keeps 0.4 x
// 255 = 102 of the white's blue.
TEST_F(FillPaintingTest, APatternShowsTheColourUnderItOnlyWhenTheStyleGivesOne) {
    StyleMan().pixelsPerMM = 1;
    const struct {
        const char* keys;
        QColor between;
    } rows[] = {
        {"fill.type=left hatch,fill.hatch spacing=6", kWhite},
        {"fill.type=left hatch,fill.hatch spacing=6,fill.colour=yellow", QColor(255, 255, 102)},
        {"fill.type=vertical hatch,fill.hatch spacing=6,fill.translucency=0,fill.colour=blue",
         QColor(0, 0, 255)},
    };
    for (const auto& row : rows) {
        TstyleDraw2 painter;
        Load(painter, row.keys);
        QImage image = testsupport::WhiteImage(40, 40);
        {
            platform::PainterCanvas canvas(&image);
            FillRing(canvas, painter.fill, Square(0, 0, 40, 40));
        }
        // The area has 900 pixels. Vertical lines one pixel wide and 6 apart cover 150 and leave
        // 750, well over the 600 asked for.
        EXPECT_GT(kvtest::CountNear(image, row.between, 2, 5, 5, 34, 34), 30 * 30 * 2 / 3)
            << row.keys << ": most pixels lie between the lines";
        EXPECT_GT(testsupport::CountColour(image, Qt::black, 5, 5, 34, 34), 60) << row.keys << ": the lines";
    }
}

// Types such as marsh and bitmap fall back to a solid fill, while empty paints nothing even when a
// colour is given. Solid red with no translucency given is blended at 60 %, hence 102 in green and
// blue.
TEST_F(FillPaintingTest, FillTypesWithoutAPatternPaintTheirColourOnly) {
    StyleMan().pixelsPerMM = 1;
    const struct {
        const char* keys;
        QColor colour;
    } rows[] = {
        {"fill.type=empty,fill.colour=red,fill.translucency=0", kWhite},
        {"fill.type=solid,fill.colour=red,fill.translucency=0", QColor(255, 0, 0)},
        {"fill.type=solid,fill.colour=red", QColor(255, 102, 102)},
        {"fill.type=marsh,fill.colour=blue,fill.opacity=100", QColor(0, 0, 255)},
        {"fill.type=bitmap,fill.colour=blue,fill.opacity=100", QColor(0, 0, 255)},
        {"fill.type=,fill.colour=blue,fill.opacity=100", QColor(0, 0, 255)},
    };
    for (const auto& row : rows) {
        TstyleDraw2 painter;
        Load(painter, row.keys);
        QImage image = testsupport::WhiteImage(20, 20);
        {
            platform::PainterCanvas canvas(&image);
            FillRing(canvas, painter.fill, Square(0, 0, 20, 20));
        }
        EXPECT_EQ(kvtest::CountNear(image, row.colour, 1, 0, 0, 19, 19), 400) << row.keys;
    }
}

TEST_F(FillPaintingTest, DotScreensLieOnOffsetRows) {
    StyleMan().pixelsPerMM = 1;
    TstyleDraw2 painter;
    Load(painter, "fill.type=dots,fill.symbol spacing=5,fill.dot colour=blue");
    QImage image = testsupport::WhiteImage(40, 40);
    {
        platform::PainterCanvas canvas(&image);
        FillRing(canvas, painter.fill, Square(0, 0, 40, 40));
    }
    // With y starting at 40 + 5 = 45, rows 1 and 2 fall below the image. Row 3 at 35 has dots at x
    // 2, 7, 12 and on, row 4 at 30 has them at 0, 5, 10; half of 5 is cut to 2.
    std::set<std::pair<int, int>> expected, found;
    // Rows from one spacing below the bottom upwards; odd rows start half a spacing in.
    for (int y = 45, row = 1; y > -5; y -= 5, ++row)
        for (int x = row % 2 == 1 ? 2 : 0; x < 45; x += 5)
            if (x < 40 && y >= 0 && y < 40)
                expected.insert({x, y});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                found.insert({x, y});
    // Comparing sets catches a dot too many as well as one missing or out of place.
    EXPECT_EQ(found, expected);
}

TEST_F(FillPaintingTest, RandomDotsComeOutTheSameAtEveryRedraw) {
    StyleMan().pixelsPerMM = 1;
    TstyleDraw2 painter;
    Load(painter,
         "fill.type=dots,fill.symbol spacing=6,fill.dot size=2,fill.dot size range=3,fill.randomness=3");
    const auto draw = [&] {
        QImage image = testsupport::WhiteImage(60, 60);
        platform::PainterCanvas canvas(&image);
        FillRing(canvas, painter.fill, Square(0, 0, 60, 60));
        return image;
    };
    const QImage first = draw();
    // Moves the shared random sequence elsewhere between the drawings; a fill that simply went on
    // with it would place its dots differently.
    SetRandomSeed(12345);
    RandomReal();
    const QImage second = draw();
    EXPECT_EQ(testsupport::DifferingPixelShare(first, second, 0), 0);
    // The same painter now has no size range and no randomness. If this picture equalled the
    // first, the equality above would prove little.
    Load(painter, "fill.type=dots,fill.symbol spacing=6,fill.dot size=2");
    const QImage even = draw();
    EXPECT_GT(testsupport::DifferingPixelShare(first, even, 0), 0) << "the range and jitter do show";
}

// Spacings in millimetres are raised to a pixel, so ground units are needed to reach 0. A step of
// 0 would never get past the first line, so the fill has to drop the pattern and still paint its
// colour. One good spacing does not save it, as 3 with -2 shows.
TEST_F(FillPaintingTest, SpacingsOfNoPixelLeaveTheColourAlone) {
    const char* rows[] = {
        "units=metres,fill.type=cross hatch,fill.hatch spacing=0,fill.colour=red,fill.opacity=100",
        ("units=metres,fill.type=left hatch,fill.hatch spacing=3,fill.second hatch spacing=-2,"
         "fill.colour=red,fill.opacity=100"),
        "units=metres,fill.type=dots,fill.symbol spacing=0,fill.colour=red,fill.opacity=100",
        "units=feet,fill.type=vertical hatch,fill.hatch spacing=0,fill.colour=red,fill.opacity=100",
    };
    for (const char* keys : rows) {
        TstyleDraw2 painter;
        painter.metresPerPixel = 1;
        Load(painter, keys);
        QImage image = testsupport::WhiteImage(20, 20);
        {
            platform::PainterCanvas canvas(&image);
            FillRing(canvas, painter.fill, Square(0, 0, 20, 20));
        }
        EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 0, 0, 19, 19), 400) << keys;
    }
}

TEST_F(FillPaintingTest, OffsetHorizontalHatchesStartEveryOtherLineFurtherOut) {
    StyleMan().pixelsPerMM = 1;
    TstyleDraw2 painter;
    Load(painter, "fill.type=offset horizontal hatch,fill.hatch spacing=4");
    // The recording canvas keeps the coordinates of the calls, so line starts to the left of the
    // box can be seen.
    testsupport::RecordingCanvas canvas;
    painter.fill.Draw(canvas, platform::CanvasRect{20, 20, 60, 60});
    const auto lines = canvas.OfKind("polyline");
    ASSERT_GE(lines.size(), 4u);
    // The box's left moves out one pixel and snaps to the grid of 4: 16; odd lines one spacing more.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].points.front().x, i % 2 == 0 ? 12 : 16) << "line " << i + 1;
        EXPECT_EQ(lines[i].points.back().x, 60);
    }
}

TEST_F(FillPaintingTest, FillsMatchTheirGoldenImages) {
    StyleMan().pixelsPerMM = 4;
    // Position ties a style to its cell, so one put in the middle moves the later ones to other
    // cells of the golden image. Neighbouring literals without a comma are one entry, as with the
    // dots style.
    const std::vector<std::string> styles = {
        "fill.type=left hatch,fill.colour=yellow",
        "fill.type=right hatch,fill.hatch line.colour=blue,fill.hatch line.width=0.5",
        "fill.type=diamond hatch,fill.hatch spacing=3,fill.colour=light green,fill.fade=50",
        "fill.type=vertical hatch,fill.second hatch line.colour=red,fill.second hatch spacing=4",
        "fill.type=horizontal hatch,fill.hatch line.type=dashed,fill.hatch line.phase=50",
        "fill.type=cross hatch,fill.hatch spacing=1.5,fill.translucency=70,fill.colour=blue",
        "fill.type=offset horizontal hatch,fill.hatch line.type=dot dash,fill.hatch line.width=0.4",
        "fill.type=dots,fill.dot colour=dark green,fill.symbol spacing=2,fill.dot size "
        "range=1,fill.randomness=1",
        "fill.type=solid,fill.colour=orange,fill.translucency=0",
        "fill.type=solid,fill.colour=dark blue:30",
    };
    const int cell = 90;
    // Five columns and two rows just hold the ten styles; a longer list needs a larger atlas.
    QImage atlas = testsupport::WhiteImage(cell * 5, cell * 2);
    {
        platform::PainterCanvas canvas(&atlas);
        for (size_t i = 0; i < styles.size(); ++i) {
            TstyleDraw2 painter;
            Load(painter, styles[i]);
            // Style 7 goes to column 7 % 5 = 2 and row 7 / 5 = 1, so its cell starts at (180, 90).
            const int left = static_cast<int>(i % 5) * cell, top = static_cast<int>(i / 5) * cell;
            FillRing(
                canvas, painter.fill,
                {{left + 10, top + 10}, {left + 80, top + 20}, {left + 60, top + 80}, {left + 15, top + 65}});
        }
    }
    kvtest::ExpectMatchesGolden(atlas, "keyvalue_fills.png", cell, cell, styles);
}
