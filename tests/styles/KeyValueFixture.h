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
#include <memory>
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

// The box round the pixels that differ from white by more than the tolerance (none: an empty
// rectangle at 0, 0).
inline platform::CanvasRect InkBox(const QImage& image, int tolerance = 60) {
    platform::CanvasRect box{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (255 - pixel.red() > tolerance || 255 - pixel.green() > tolerance ||
                255 - pixel.blue() > tolerance) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    if (box.right < 0)
        return platform::CanvasRect{};
    return box;
}

// A canvas over an image that also notes what the painters ask of it: every text written (with
// the font, alignment and world transform then in force), every path stroked (with the pen) and
// every translucent copy (with its rectangle).
class NotingCanvas : public platform::PainterCanvas {
public:
    struct Text {
        std::string text;
        int x = 0, y = 0;
        unsigned align = 0;
        platform::FontSpec font;
        platform::WorldTransform world;
        bool inPath = false;
    };
    explicit NotingCanvas(QImage* image) : platform::PainterCanvas(image) {}
    void TextOut(int x, int y, const std::string& text) override {
        texts.push_back(Text{text, x, y, TextAlign(), Font(), WorldTransformNow(), RecordingPath()});
        platform::PainterCanvas::TextOut(x, y, text);
    }
    void StrokePath() override {
        strokes.push_back(Pen());
        platform::PainterCanvas::StrokePath();
    }
    void AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) override {
        blends.push_back(platform::CanvasRect{x1, y1, x2, y2});
        platform::PainterCanvas::AlphaBlendImage(x1, y1, x2, y2, image, alpha);
    }
    // The texts written onto the target (not into paths).
    std::vector<Text> Written() const {
        std::vector<Text> written;
        for (const Text& text : texts)
            if (!text.inPath)
                written.push_back(text);
        return written;
    }

    std::vector<Text> texts;
    std::vector<platform::PenSpec> strokes;
    std::vector<platform::CanvasRect> blends;
};

// A painter drawing onto a white image of the size through a noting canvas, at 4 pixels per
// millimetre.
class PainterOnImageTest : public KeyValueDrawingTest {
protected:
    PainterOnImageTest(int width, int height) : m_width(width), m_height(height) {}
    void SetUp() override {
        KeyValueDrawingTest::SetUp();
        StyleMan().pixelsPerMM = 4;
        image = testsupport::WhiteImage(m_width, m_height);
        canvas = std::make_unique<NotingCanvas>(&image);
        painter = std::make_unique<TstyleDraw2>();
    }
    void TearDown() override {
        painter.reset();
        canvas.reset();
        KeyValueDrawingTest::TearDown();
    }
    void LoadStyle(const std::string& keys) {
        Load(*painter, keys);
        painter->canvas = canvas.get();
    }

    QImage image;
    std::unique_ptr<NotingCanvas> canvas;
    std::unique_ptr<TstyleDraw2> painter;

private:
    int m_width;
    int m_height;
};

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
