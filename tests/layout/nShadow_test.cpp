// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nShadow.h"

#include "base/nFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

// Draws the same word on the same ground for each effect, so two results can differ only by the
// effect.
QImage Title(int effect) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(200, 60);
    // A mid-tone ground, so that OR (translucent) and AND (shadow) both show.
    image.fill(QColor(70, 100, 130));
    {
        // The inner block ends the canvas, and with it the painting, before the image is returned.
        platform::PainterCanvas canvas(&image);
        canvas.SelectFont(MakeFont(36, 0, true, false, "DejaVu Sans"));
        canvas.SetTextColour(platform::RgbColour(200, 0, 0));
        canvas.SetTextAlign(platform::AlignCentre | platform::AlignBaseline);
        DrawEffectText(canvas, 0, 0, "Map", effect, 36, 40, 200);
    }
    return image;
}

TEST(TextEffects, WidthsAreNeverZero) {
    const struct {
        double size;
        int line;
        int shadow;
    } rows[] = {{10, 1, 1}, {29, 1, 1}, {30, 1, 2}, {74, 1, 4}, {75, 2, 4}, {200, 4, 10}};
    for (const auto& row : rows) {
        EXPECT_EQ(EffectLineWidth(row.size), row.line) << row.size;
        EXPECT_EQ(EffectShadowOffset(row.size), row.shadow) << row.size;
    }
}

TEST(TextEffects, NoneAndUnknownEffectsDrawNothing) {
    const QImage blank = Title(-1);
    // The numbers just outside the valid range of 1 to 11, and one far beyond it.
    for (int effect : {0, 12, 40})
        EXPECT_EQ(Title(effect), blank) << effect;
}

TEST(TextEffects, EachEffectMatchesItsPictureAndDiffersFromTheOthers) {
    std::vector<QImage> drawn;
    const QImage blank = Title(0);
    for (int effect = 1; effect <= 11; ++effect) {
        drawn.push_back(Title(effect));
        // Without this, a stored picture of the bare ground would let an effect that draws nothing
        // pass.
        EXPECT_GT(testsupport::DifferingPixelShare(drawn.back(), blank, 20), 0.01) << effect;
        const std::string name = "effect_" + std::to_string(effect) + ".png";
        EXPECT_EQ(testsupport::GoldenMismatch(drawn.back(), std::string(KTX_LAYOUT_TEST_DATA) + "/" + name),
                  "")
            << name;
    }
    // Compares each pair once. Index 0 holds effect 1, hence the + 1 in the message.
    for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b)
            EXPECT_NE(drawn[a], drawn[b]) << a + 1 << " and " << b + 1;
}

} // namespace
