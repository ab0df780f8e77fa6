// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of key=value fills and lines share: a painter loaded from a comma text, a
// polygon filled as the style painter fills it (clipped to the ring, over its bounding box), and
// the comparison of an atlas of cells with its golden image.
#include "styles/Tclip.h"
#include "styles/au_styleSet2.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace kvtest {

class KeyValueDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        FreeStyleMan();
        SharedClip();
    }
    void TearDown() override { FreeStyleMan(); }

    static void Load(TstyleDraw2& painter, const std::string& commaText) {
        TstringKeys keys;
        keys.SetCommaText(commaText);
        painter.LoadKeys(keys.items);
    }
};

inline platform::CanvasRect BoxOf(const TpixelPoints& ring) {
    platform::CanvasRect box{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
    for (const auto& point : ring) {
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    return box;
}

// How many pixels of the rectangle (inclusive edges) lie within the tolerance of the colour in
// each of red, green and blue.
inline int CountNear(const QImage& image, const QColor& colour, int tolerance, int left, int top, int right,
                     int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) <= tolerance &&
                     std::abs(pixel.green() - colour.green()) <= tolerance &&
                     std::abs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

inline TpixelPoints Square(int left, int top, int right, int bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// The fill of the ring, clipped to it.
inline void FillRing(platform::DeviceContext& canvas, Tfill2& fill, const TpixelPoints& ring) {
    canvas.BeginPath();
    canvas.Polygon(ring.data(), static_cast<int>(ring.size()));
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::Copy);
    fill.Draw(canvas, BoxOf(ring));
    canvas.RemoveClip();
}

// Compares each cell of the atlas with the golden image of that name (tests/data/styles), with
// a tolerance for smoothing. KTX_UPDATE_GOLDEN=1 writes the golden image afresh instead: look at
// it before committing it.
inline void ExpectMatchesGolden(const QImage& atlas, const std::string& name, int cellWidth, int cellHeight,
                                const std::vector<std::string>& labels) {
    const std::string path = std::string(KTX_STYLES_TEST_DATA) + "/" + name;
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(atlas.save(QString::fromStdString(path)));
        GTEST_SKIP() << "wrote " << path;
    }
    const QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << path;
    ASSERT_EQ(golden.size(), atlas.size());
    const int columns = atlas.width() / cellWidth;
    for (size_t cell = 0; cell < labels.size(); ++cell) {
        const QRect area(static_cast<int>(cell % columns) * cellWidth,
                         static_cast<int>(cell / columns) * cellHeight, cellWidth, cellHeight);
        EXPECT_LT(testsupport::DifferingPixelShareWithSlack(atlas.copy(area), golden.copy(area), 48, 1), 0.01)
            << labels[cell];
    }
}

} // namespace kvtest
