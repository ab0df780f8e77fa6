// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nButtonFace.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Gives the colour without its alpha, since QColor built from a QRgb is opaque, so it compares
// equal to the plain colours in the tests.
QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

} // namespace

TEST(ButtonFaces, RaisedAndSunkenFacesWithTheirEdgesAndArrows) {
    testsupport::QtTestApp();
    const QColor face(255, 255, 200);
    // Blue is the colour looked for where an arrow should be; the other three are edge colours.
    const QColor blue(0, 0, 255), white(255, 255, 255), grey(128, 128, 128), black(0, 0, 0);
    struct Row {
        const char* label;
        int arrow;
        bool pressed;
        QColor topEdge, bottomEdge;
        bool rightArrow, downArrow;
    } rows[] = {
        {"raised, arrow right", ButtonArrowRight, false, white, grey, true, false},
        {"raised, arrow down", ButtonArrowDown, false, white, grey, false, true},
        {"raised, no arrow", ButtonArrowNone, false, white, grey, false, false},
        {"sunken", ButtonArrowRight, true, black, white, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QImage image = testsupport::WhiteImage(60, 30);
        // Neither the face nor an edge has this near-black, so a pixel painted outside the face
        // shows, and so does a white edge that was left out.
        image.fill(QColor(10, 10, 10));
        platform::PainterCanvas canvas(&image);
        // A pen unlike any plain one, so a face that leaves its own pen selected fails the
        // comparison after the call.
        const platform::PenSpec pen{platform::PenStyle::Dash, 3, platform::RgbColour(1, 2, 3)};
        canvas.SelectPen(pen);
        canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 200)});
        // Height 20 and width 40 from (5, 5) cover x 5 to 44 and y 5 to 24, which is why the far
        // edges are read at 44 and 24.
        DrawButtonFaceEx(canvas, 5, 5, row.arrow, platform::RgbColour(255, 255, 200), false, row.pressed, "",
                         20, 40);
        EXPECT_EQ(canvas.Pen(), pen);
        EXPECT_EQ(At(image, 20, 5), row.topEdge);
        EXPECT_EQ(At(image, 5, 15), row.topEdge);
        EXPECT_EQ(At(image, 20, 24), row.bottomEdge);
        EXPECT_EQ(At(image, 44, 15), row.bottomEdge);
        EXPECT_EQ(At(image, 30, 12), face);
        EXPECT_EQ(At(image, 4, 4), QColor(10, 10, 10)); // nothing outside the face
        // The right arrow is looked for at the left end, the down arrow at the middle of the width
        // (5 + 20) near the bottom. The sunken row asks for a right arrow but expects no blue at
        // either point.
        EXPECT_EQ(At(image, 9, 12) == blue, row.rightArrow);
        EXPECT_EQ(At(image, 25, 19) == blue, row.downArrow);
    }
}

TEST(ButtonFaces, TheCaptionIsClippedToTheFace) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(120, 30);
    platform::PainterCanvas canvas(&image);
    platform::FontSpec font;
    font.height = -14;
    font.face = "Liberation Sans";
    canvas.SelectFont(font);
    DrawLightButton(canvas, 0, 0, false, "A caption far longer than the face", 20, 50);
    // Black text inside the face, none to its right.
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 0), 14, 1, 47, 18), 5);
    // The face is 50 wide, so its last column is 49, and that column has to stay free of black
    // too. The count inside the face comes first because a caption that was never written would
    // pass this check alone.
    EXPECT_EQ(testsupport::CountColour(image, QColor(0, 0, 0), 49, 0, 119, 29), 0);
}
