// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nScale.h"

#include "base/nUtils.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// Sets the global ScreenScalingFactor for one scope and restores the previous value at its end, so
// that each test can pick its own factor without changing the results of the next.
class ScalingFactor {
public:
    explicit ScalingFactor(double factor) : m_saved(ScreenScalingFactor) { ScreenScalingFactor = factor; }
    ~ScalingFactor() { ScreenScalingFactor = m_saved; }

private:
    double m_saved;
};

} // namespace

// The sign of the height is kept. With factor 1.0 at 96 dpi the height stays as it is, while the
// larger factors are damped by 0.9. At 120 dpi, 11 x 96 / 120 gives the 8.8 noted below.
TEST(ScaledFontHeight, FollowsFactorResolutionAndMinimum) {
    struct Row {
        int height;
        double factor;
        int dpi;
        int expected;
    };
    const Row rows[] = {
        {-11, 1.0, 96, -11},  {-11, 1.5, 96, -15},    // 16.5 x 0.9 = 14.85
        {-11, 1.0, 120, -11},                         // 8.8 raised to 11
        {14, 1.0, 96, 14},    {-20, 2.0, 96, -36},    // 36.0
        {-13, 1.04, 96, -12},                         // 13.52 x 0.9 = 12.168: the fraction is below 0.2
        {-14, 1.0, 96, -14},  {-100, 1.25, 96, -113}, // 112.5
    };
    for (const auto& row : rows)
        EXPECT_EQ(ScaledFontHeightFor(row.height, row.factor, row.dpi), row.expected)
            << row.height << " " << row.factor << " " << row.dpi;
}

TEST(ScaledPixels, MultipliesByTheFactor) {
    ScalingFactor factor(1.5);
    EXPECT_EQ(ScaledPixels(16), 24);
    EXPECT_EQ(ScaledItemHeight(), 24);
    EXPECT_EQ(ScaledRowHeight(), 38);      // 37.5 rounds up
    // The 0.9 is not applied here: ScaledFontHeightFor turns a height of 11 into 15 at this
    // factor.
    EXPECT_EQ(ScaledBaseFontHeight(), 17); // 16.5
}

TEST(ScaleControl, ScalesAFormWithItsChildrenAndAFrameOnlyOnce) {
    // Qt needs its application object before the first widget is built.
    testsupport::QtTestApp();
    ScalingFactor factor(1.5);
    QWidget form;
    form.resize(200, 100);
    auto* button = new QPushButton("OK", &form);
    button->setGeometry(10, 20, 80, 24);
    auto* label = new QLabel("Title", &form);
    label->setGeometry(0, 0, 50, 14);
    // The tag gives the label a font height of 20, where the form uses 11.
    label->setProperty("tag", 20);
    ScaleControl(&form);
    EXPECT_EQ(form.width(), 300);
    EXPECT_EQ(form.height(), 150);
    // Position and size are both multiplied: 10, 20, 80, 24 become 15, 30, 120, 36.
    EXPECT_EQ(button->geometry(), QRect(15, 30, 120, 36));
    EXPECT_EQ(FontHeightOf(form.font()), ScaledFontHeight(-11));
    EXPECT_TRUE(button->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(FontHeightOf(label->font()), ScaledFontHeight(-20));

    QWidget frame;
    MarkAsFrame(&frame);
    frame.setGeometry(0, 0, 100, 40);
    auto* inner = new QPushButton("Go", &frame);
    inner->setGeometry(4, 4, 40, 20);
    ScaleControl(&frame);
    EXPECT_EQ(frame.size(), QSize(150, 60));
    const QRect once = inner->geometry();
    // The mark makes this second call do nothing. Scaling again would give 225 by 90.
    ScaleControl(&frame);
    EXPECT_EQ(frame.size(), QSize(150, 60));
    EXPECT_EQ(inner->geometry(), once);
}
