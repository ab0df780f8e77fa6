// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/au_Symbol.h"

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using au_Symbol::Tsymbol;

constexpr int kSide = 100;
constexpr int kCentre = 50;
const QColor kRed(255, 0, 0);

// The symbol drawn at the middle of a white square, black pen, red fill.
QImage Drawn(int code, double size, double angle = 0, const std::function<void(Tsymbol&)>& setUp = {}) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(kSide, kSide);
    platform::PainterCanvas canvas(&image);
    Tsymbol symbol;
    symbol.fillColour = platform::RgbColour(255, 0, 0);
    if (setUp)
        setUp(symbol);
    symbol.Draw(canvas, kCentre, kCentre, code, size, angle);
    return image;
}

// The box of the pixels that are not white; an empty box for a white image.
QRect Inked(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(BuiltInSymbol, SmallSizesDrawADotAndFromFourTheShape) {
    EXPECT_EQ(Inked(Drawn(1, 1.5)), QRect(50, 50, 1, 1)) << "one pixel below 2";
    EXPECT_EQ(Drawn(1, 1.5).pixelColor(50, 50), QColor(Qt::black)) << "in the pen colour";
    const QRect dot = Inked(Drawn(1, 3));
    EXPECT_GE(dot.left(), 49);
    EXPECT_LE(dot.right(), 51);
    EXPECT_GE(dot.width(), 2) << "the small square from x - 1 to x + 1";
    EXPECT_GE(Inked(Drawn(1, 4)).width(), 4) << "size 4 draws the circle";
    EXPECT_TRUE(Inked(Drawn(0, 30)).isEmpty()) << "code 0 draws nothing";
}

TEST(BuiltInSymbol, SolidCodesAreFilledAndEmptyOnesOnlyOutlined) {
    const QImage solid = Drawn(1, 20);
    const QImage empty = Drawn(2, 20);
    EXPECT_EQ(solid.pixelColor(kCentre, kCentre), kRed);
    EXPECT_EQ(empty.pixelColor(kCentre, kCentre), QColor(Qt::white));
    for (const QImage* ring : {&solid, &empty}) {
        const QRect box = Inked(*ring);
        EXPECT_NEAR(box.width(), 21, 1);
        EXPECT_NEAR(box.height(), 21, 1);
        EXPECT_NEAR(box.center().x(), kCentre, 1);
    }
    EXPECT_EQ(Drawn(4, 20).pixelColor(kCentre, kCentre), QColor(Qt::white));
    EXPECT_EQ(Drawn(7, 20).pixelColor(kCentre, kCentre), kRed);
}

// Symbol units to pixels: the tip of the triangle lies at along 0.5, which points down the
// screen; a half turn points it up, and a quarter turn anticlockwise on the screen sends the
// along-axis to the right. Flipped, along points up.
TEST(BuiltInSymbol, AnglesTurnAnticlockwiseAndFlipPointsTheAxisUp) {
    const double pi = std::numbers::pi;
    EXPECT_NEAR(Inked(Drawn(5, 20)).bottom(), kCentre + 10, 1);
    EXPECT_NEAR(Inked(Drawn(5, 20)).top(), kCentre - 5, 1);
    EXPECT_NEAR(Inked(Drawn(5, 20, pi)).top(), kCentre - 10, 1);
    EXPECT_NEAR(Inked(Drawn(5, 20, pi)).bottom(), kCentre + 5, 1);
    const QRect quarter = Inked(Drawn(9, 40, pi / 2));
    EXPECT_NEAR(quarter.right(), kCentre + 20, 1) << "the arrow's tip goes right";
    EXPECT_NEAR(quarter.left(), kCentre - 20, 1);
    EXPECT_NEAR(Inked(Drawn(5, 20, 0, [](Tsymbol& s) { s.flip = true; })).top(), kCentre - 10, 1);
}

TEST(BuiltInSymbol, NarrowArrowsScaleTheirWidthOnly) {
    const QRect full = Inked(Drawn(9, 20));
    const QRect half = Inked(Drawn(11, 20));
    EXPECT_NEAR(full.width(), 21, 1);
    EXPECT_NEAR(half.width(), 11, 1) << "the head spans 10 pixels across";
    EXPECT_EQ(half.height(), full.height());
    EXPECT_NEAR(Inked(Drawn(10, 20)).width(), 16, 1);
    EXPECT_NEAR(Inked(Drawn(12, 20)).width(), 6, 1);
    // The width percent is put back after a narrow arrow.
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(kSide, kSide);
    platform::PainterCanvas canvas(&image);
    Tsymbol symbol;
    symbol.Draw(canvas, kCentre, kCentre, 12, 20, 0);
    EXPECT_EQ(symbol.widthPercent, 100);
}

TEST(BuiltInSymbol, CodesWithoutAShapeDrawACircleOfTheSize) {
    for (int code : {15, 2000, 99}) {
        const QRect box = Inked(Drawn(code, 30));
        EXPECT_NEAR(box.left(), kCentre - 15, 1) << code;
        EXPECT_NEAR(box.right(), kCentre + 15, 1) << code;
        EXPECT_EQ(Drawn(code, 30).pixelColor(kCentre, kCentre), kRed) << code;
    }
}

// A group is its single symbol three times at 0.4 times the size, at fixed offsets.
TEST(BuiltInSymbol, GroupsRepeatTheirSymbolThreeTimesAtTwoFifthsTheSize) {
    struct Row {
        int group;
        int single;
        int secondDown;
    };
    for (const Row& row :
         {Row{101, 100, 8}, Row{103, 102, 8}, Row{105, 104, 8}, Row{107, 106, 8}, Row{109, 108, 10}}) {
        const QImage group = Drawn(row.group, 30);
        QImage expected = testsupport::WhiteImage(kSide, kSide);
        platform::PainterCanvas canvas(&expected);
        Tsymbol single;
        single.fillColour = platform::RgbColour(255, 0, 0);
        single.Draw(canvas, kCentre - 8, kCentre, row.single, 12, 0);
        single.Draw(canvas, kCentre + 4, kCentre + row.secondDown, row.single, 12, 0);
        single.Draw(canvas, kCentre + 8, kCentre - 8, row.single, 12, 0);
        EXPECT_EQ(group, expected) << row.group;
        EXPECT_FALSE(Inked(group).isEmpty()) << row.group;
    }
    // Below size 10 the members fall under 4 pixels and become dots.
    EXPECT_LE(Inked(Drawn(101, 9)).width(), 9);
}

TEST(BuiltInSymbol, StrokedCodesUseTheFourfoldPenAndMergePenMixesWithTheBackground) {
    // Code 17's strokes are four pixels wide: a row through the middle crosses them both.
    const QImage cross = Drawn(17, 40);
    int inked = 0;
    for (int x = 0; x < kSide; ++x)
        inked += cross.pixelColor(x, kCentre + 10) != QColor(Qt::white);
    EXPECT_GE(inked, 8);
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(kSide, kSide);
    image.fill(QColor(0, 0, 255));
    platform::PainterCanvas canvas(&image);
    Tsymbol symbol;
    symbol.penColour = platform::RgbColour(255, 0, 0);
    symbol.copyPen = false;
    symbol.Draw(canvas, kCentre, kCentre, 122, 40, 0);
    EXPECT_EQ(image.pixelColor(kCentre, kCentre + 10), QColor(255, 0, 255)) << "pen merged with blue";
}

// Every code on one sheet, each cell checked against the same cell of the golden sheet.
TEST(BuiltInSymbol, EveryCodeMatchesItsGoldenPicture) {
    testsupport::QtTestApp();
    std::vector<int> codes;
    for (int code = 0; code <= 17; ++code)
        codes.push_back(code);
    for (int code = 100; code <= 125; ++code)
        codes.push_back(code);
    codes.insert(codes.end(), {1000, 1001, 2000});
    constexpr int cell = 64;
    constexpr int columns = 8;
    const int rows = (static_cast<int>(codes.size()) + columns - 1) / columns;
    QImage sheet = testsupport::WhiteImage(cell * columns, cell * rows * 2);
    platform::PainterCanvas canvas(&sheet);
    Tsymbol symbol;
    symbol.fillColour = platform::RgbColour(40, 160, 40);
    for (size_t i = 0; i < codes.size(); ++i) {
        const int left = static_cast<int>(i % columns) * cell;
        const int top = static_cast<int>(i / columns) * cell;
        symbol.Draw(canvas, left + cell / 2, top + cell / 2, codes[i], 44, 0);
        // The lower half of the sheet: turned by 30 degrees.
        symbol.Draw(canvas, left + cell / 2, top + rows * cell + cell / 2, codes[i], 44,
                    std::numbers::pi / 6);
    }
    const std::string golden = std::string(KTX_ACTIONS_TEST_DATA) + "/symbols.png";
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(sheet.save(QString::fromStdString(golden)));
        return;
    }
    const QImage expected = QImage(QString::fromStdString(golden)).convertToFormat(sheet.format());
    ASSERT_EQ(expected.size(), sheet.size()) << golden;
    for (size_t i = 0; i < codes.size() * 2; ++i) {
        const size_t index = i % codes.size();
        const QRect area(static_cast<int>(index % columns) * cell,
                         static_cast<int>(index / columns + (i >= codes.size() ? rows : 0)) * cell, cell,
                         cell);
        EXPECT_LT(testsupport::DifferingPixelShareWithSlack(sheet.copy(area), expected.copy(area), 48, 1),
                  0.01)
            << "code " << codes[index] << (i >= codes.size() ? " turned" : "");
    }
}

} // namespace
