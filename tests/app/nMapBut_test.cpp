// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapBut.h"

#include "app/dSpot.h"
#include "base/nLanguage.h"
#include "base/nUtils.h"
#include "tests/support/QtTestApp.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests the map's tool and push buttons, which paint their own faces and report clicks through
// onClick, and the spot marks drawn on some of them. Each test makes its buttons through Button,
// which puts them in one parent widget and adds the command of each click to a list, so both the
// count and the order of clicks can be checked. Faces are compared pixel by pixel, so SetUp fixes
// the global scaling factor at 1 and TearDown puts the old one back.
class ToolButtons : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_row = std::make_unique<QWidget>();
        m_savedFactor = ScreenScalingFactor;
        ScreenScalingFactor = 1;
    }
    void TearDown() override { ScreenScalingFactor = m_savedFactor; }

    // The parent m_row owns the button, so a test never deletes it. The callback keeps a reference
    // to the list, which must outlive the clicks.
    TmapBut* Button(int32_t command, int mode, std::vector<int32_t>& fired) {
        auto* button = new TmapBut(m_row.get());
        button->SetCommand(command);
        button->SetMode(mode);
        button->resize(16, 16);
        button->onClick = [&fired](TmapBut& b) { fired.push_back(b.command); };
        return button;
    }

    std::unique_ptr<QWidget> m_row;
    double m_savedFactor = 1;
};

// Counts exact matches only; a blended pixel at an edge is not counted.
int CountColour(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

TEST_F(ToolButtons, ToolButtonFiresOnPressAndRaisesTheOtherToolButtons) {
    std::vector<int32_t> fired;
    // Mode 1 makes a tool button that stays down, mode 0 a push button that springs back.
    TmapBut* zoom = Button(1, 1, fired);
    TmapBut* pan = Button(2, 1, fired);
    TmapBut* push = Button(1112, 0, fired);
    EXPECT_EQ(zoom->tag, TmapBut::ToolTag);
    EXPECT_EQ(push->tag, 0);

    QTest::mousePress(zoom, Qt::LeftButton);
    EXPECT_EQ(fired, std::vector<int32_t>{1});
    QTest::mouseRelease(zoom, Qt::LeftButton);
    EXPECT_EQ(zoom->pressedOffset, 1) << "a tool button stays down";

    QTest::mousePress(pan, Qt::LeftButton);
    EXPECT_EQ(zoom->pressedOffset, 0);
    EXPECT_EQ(pan->pressedOffset, 1);

    // A push button fires on release, springs back and leaves the tool buttons as they are.
    QTest::mousePress(push, Qt::LeftButton);
    // Still only the two tool commands: pressing the push button has added nothing yet.
    EXPECT_EQ(fired, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(push->pressedOffset, 1);
    QTest::mouseRelease(push, Qt::LeftButton);
    EXPECT_EQ(fired, (std::vector<int32_t>{1, 2, 1112}));
    EXPECT_EQ(push->pressedOffset, 0);
    EXPECT_EQ(pan->pressedOffset, 1);

    // The dispatcher shows the current tool without firing it.
    zoom->PressQuietly();
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(zoom->pressedOffset, 1);
    EXPECT_EQ(pan->pressedOffset, 0);
}

TEST_F(ToolButtons, CommandGivesBitmapAndHintFromTheInterfaceTexts) {
    std::vector<int32_t> fired;
    const struct {
        int32_t command;
        const char* bitmap;
    } rows[] = {{1, "zoomtool"}, {66, "selecttool"}, {1112, "left80"},     {1119, "down80"},
                {1127, "rat"},   {8624, "minimize"}, {1109, "INSPECTBM2"}, {1138, "extract"}};
    for (const auto& row : rows) {
        TmapBut* button = Button(row.command, 0, fired);
        EXPECT_EQ(BitmapNameOfCommand(row.command), row.bitmap);
        EXPECT_FALSE(button->bitmap.isNull()) << row.bitmap;
        EXPECT_EQ(button->toolTip().toStdString(), TextOfId(row.command));
    }
    // The loop compares the hint with TextOfId, which would also hold if both were empty; this
    // literal pins one real text.
    EXPECT_EQ(Button(1112, 0, fired)->toolTip(), "Pan left 80%");
}

TEST_F(ToolButtons, CommandWithoutBitmapShowsAnEmptyFace) {
    std::vector<int32_t> fired;
    TmapBut* button = Button(8, 0, fired);
    EXPECT_TRUE(button->bitmap.isNull());
    EXPECT_EQ(button->toolTip().toStdString(), TextOfId(8));
    const QImage face = button->Picture();
    // The face is 16 pixels square with a bevel one pixel wide, which leaves 14 x 14 = 196 pixels
    // inside.
    EXPECT_EQ(CountColour(face, QColor(192, 192, 192)), 14 * 14) << "silver inside the bevel";
}

TEST_F(ToolButtons, PressedFaceTurnsLightGreyWithASunkenEdge) {
    std::vector<int32_t> fired;
    TmapBut* button = Button(8, 1, fired);
    button->PressQuietly();
    const QImage face = button->Picture();
    EXPECT_EQ(CountColour(face, QColor(220, 220, 220)), 14 * 14);
    // Pressed, the left edge is black and the right edge white. After Release the left edge is
    // white again.
    EXPECT_EQ(face.pixelColor(0, 5), QColor(0, 0, 0));
    EXPECT_EQ(face.pixelColor(15, 5), QColor(255, 255, 255));
    button->Release();
    EXPECT_EQ(button->Picture().pixelColor(0, 5), QColor(255, 255, 255));
}

TEST_F(ToolButtons, NavigationButtonIsASpotOnGreen) {
    std::vector<int32_t> fired;
    TmapBut* button = Button(1111, 0, fired);
    const QImage face = button->Picture();
    EXPECT_GT(CountColour(face, QColor(0, 255, 0)), 100);
    EXPECT_EQ(face.pixelColor(8, 6), QColor(0, 0, 0)) << "the cross lines of mark 1";
    EXPECT_EQ(face.pixelColor(8, 3), QColor(0, 0, 0)) << "the circle's top";
    // Two pixels left of the cross line at (8, 6) and inside the circle, so the fill itself shows
    // here.
    EXPECT_EQ(face.pixelColor(6, 6), QColor(0, 255, 0)) << "filled green";
}

TEST_F(ToolButtons, CaptionIsCutToFifteenCharactersAndDrawn) {
    std::vector<int32_t> fired;
    TmapBut* button = Button(8, 1, fired);
    button->resize(60, 30);
    // Taken after the resize, so that the two pictures can differ only by the caption.
    const QImage plain = button->Picture();
    button->SetCaption("A caption longer than fifteen");
    // Spaces count too: "A caption " is 10 characters and "longe" makes 15.
    EXPECT_EQ(button->caption, "A caption longe");
    EXPECT_NE(button->Picture(), plain);
    button->SetCommand(1);
    EXPECT_TRUE(button->caption.empty()) << "a new command clears the caption";
}

TEST(SpotMark, ShapesAndMarks) {
    // Pen and brush have different colours so that a pixel tells what drew it: blue for outlines
    // and the mark 1 cross, red for the fill. Mark 2 comes out black whatever the pen and brush
    // are.
    const auto draw = [](int mark, int shape) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 255));
        painter.setBrush(QColor(255, 0, 0));
        DrawSpotMark(painter, 10, 10, mark, shape);
        return image;
    };
    EXPECT_EQ(draw(0, 1).pixelColor(5, 5), QColor(0, 0, 255)) << "square corner";
    EXPECT_EQ(draw(0, 1).pixelColor(10, 10), QColor(255, 0, 0)) << "filled";
    EXPECT_EQ(draw(2, 1).pixelColor(11, 10), QColor(0, 0, 0)) << "mark 2 is black";
    EXPECT_EQ(draw(1, 0).pixelColor(10, 8), QColor(0, 0, 255)) << "mark 1 cross";
    EXPECT_EQ(draw(1, 3).pixelColor(10, 12), QColor(255, 0, 0)) << "no cross on a triangle";
    // Black at (10, 12), two pixels below the centre; the same pixel is red in the line above,
    // where mark 1 leaves the triangle plain.
    EXPECT_EQ(draw(2, 3).pixelColor(10, 12), QColor(0, 0, 0)) << "the triangle's mark sits lower";
    EXPECT_EQ(draw(1, 6), draw(0, 6)) << "shape 6 draws nothing";
    // Two equal pictures could still hold the same drawing, so shape 6 is also compared with an
    // untouched white image.
    QImage blank(20, 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(draw(0, 6), blank);
}

} // namespace
