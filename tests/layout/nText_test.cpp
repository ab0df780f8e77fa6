// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nText.h"

#include "base/nFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The first and last inked columns of the image.
std::pair<int, int> InkedColumns(const QImage& image) {
    // The start values lie outside the image so that the first inked pixel replaces both. A blank
    // image 400 wide gives {400, -1}, with first greater than last.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

class SpacedText : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }
    // Each call also stores the measured widths of its text, so the members belong to the latest
    // call. The text must not be empty, as taking its last letter would throw.
    QImage Draw(int spacing, const std::string& text) {
        QImage image = testsupport::WhiteImage(400, 40);
        platform::PainterCanvas canvas(&image);
        canvas.SelectFont(MakeFont(20, 0, false, false, "DejaVu Sans"));
        DrawSpacedText(canvas, 200, 5, spacing, text);
        m_width = SpacedTextWidthPercent(canvas, text, spacing);
        m_natural = canvas.TextWidth(text);
        m_last = canvas.TextWidth(text.substr(text.size() - 1));
        return image;
    }
    int m_width = 0;
    int m_natural = 0;
    int m_last = 0;
};

TEST_F(SpacedText, WidthScalesAllButTheLastLetter) {
    Draw(100, "NORTH");
    EXPECT_EQ(m_width, m_natural);
    Draw(150, "NORTH");
    // No gap follows the last letter, so it is not stretched. With a natural width of 100 and a
    // last letter of 20, 150 percent gives 80 * 1.5 + 20 = 140.
    EXPECT_EQ(m_width, static_cast<int>(std::lround((m_natural - m_last) * 1.5 + m_last)));
}

TEST_F(SpacedText, NormalSpacingWritesNaturalPositionsCentredOnX) {
    const QImage spaced = Draw(100, "NORTH");
    QImage plain = testsupport::WhiteImage(400, 40);
    {
        // The block ends the painting before the image is compared. The width used to centre the
        // text comes from the Draw call above.
        platform::PainterCanvas canvas(&plain);
        canvas.SelectFont(MakeFont(20, 0, false, false, "DejaVu Sans"));
        canvas.TextOut(200 - m_natural / 2, 5, "NORTH");
    }
    // Letters placed one by one land on whole units, the whole text on its own advances.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(spaced, plain, 48, 1), 0.01);
    const auto [first, last] = InkedColumns(spaced);
    // The few pixels allowed cover the blank margins inside the outer letters, which count in the
    // width but carry no ink.
    EXPECT_NEAR((first + last) / 2.0, 200, 3);
}

TEST_F(SpacedText, WideSpacingSpreadsLettersAndDoublesBlanks) {
    const auto normal = InkedColumns(Draw(100, "A B"));
    const auto wide = InkedColumns(Draw(150, "A B"));
    EXPECT_NEAR((wide.first + wide.second) / 2.0, 200, 3);
    // The blank is doubled: wider than 1.5 times the plain spread.
    EXPECT_GT(wide.second - wide.first, 1.5 * (normal.second - normal.first));
    const auto doubledByHand = InkedColumns(Draw(150, "A  B"));
    EXPECT_LT(std::abs((doubledByHand.second - doubledByHand.first) - (wide.second - wide.first)), 100);
}

} // namespace
