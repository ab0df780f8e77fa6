// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MetafilePlayer.h"

#include "platform/MetafileCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace platform;

namespace {

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// A metafile of a 100 x 50 mm page, recorded in the reference device's pixels (no mapping).
EnhancedMetafile Recorded(const std::function<void(MetafileCanvas&)>& draw) {
    EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(10000);
    metafile.SetHundredthMmHeight(5000);
    MetafileCanvas canvas(metafile, ScreenCapabilities());
    draw(canvas);
    return metafile;
}

// Records written one by one after a header for a device of 1000 x 1000 pixels on 100 x 100 mm
// and a frame of the same size, as another program might write them.
struct HandWritten {
    ByteWriter body;
    uint32_t records = 0;
    template <typename Record> void Add(const Record& record) {
        record.Write(body);
        ++records;
    }
    void AddEmpty(uint32_t type) {
        WriteEmptyRecord(body, type);
        ++records;
    }
    EnhancedMetafile Finish(uint16_t handles = 4) {
        EmfHeader header;
        header.frame = {0, 0, 10000, 10000};
        header.device = {1000, 1000};
        header.millimetres = {100, 100};
        header.handles = handles;
        header.records = records + 2;
        ByteWriter out;
        header.Write(out);
        out.Raw(body.Bytes().data(), body.Size());
        EmrEndOfFile().Write(out);
        out.PatchU32(48, static_cast<uint32_t>(out.Size()));
        EnhancedMetafile metafile;
        std::string message;
        EXPECT_TRUE(metafile.LoadFromBytes(out.Bytes().data(), out.Size(), "hand.emf", message)) << message;
        return metafile;
    }
};

void SelectRedBrushAndNoPen(HandWritten& file) {
    file.Add(EmrCreateBrushRecord{1, EmfBrushSolid, RgbColour(255, 0, 0), 0});
    file.Add(EmrValue{EmrSelectObject, 1});
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockNullPen});
}

} // namespace

TEST(MetafilePlayer, TheFrameFillsTheRectangleOfTheCanvas) {
    testsupport::QtTestApp();
    const DeviceCapabilities screen = ScreenCapabilities();
    const int pageWidth = static_cast<int>(std::lround(100.0 * screen.pixelWidth / screen.mmWidth));
    const int pageHeight = static_cast<int>(std::lround(50.0 * screen.pixelHeight / screen.mmHeight));
    const EnhancedMetafile page = Recorded([&](MetafileCanvas& canvas) {
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        canvas.Rectangle(0, 0, pageWidth + 1, pageHeight + 1);
    });
    QImage image = testsupport::WhiteImage(200, 120);
    {
        PainterCanvas canvas(&image);
        // Logical units of two pixels on the target: the rectangle is in those units.
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(1, 1);
        canvas.SetViewportExtent(2, 2);
        PlayMetafile(canvas, page, CanvasRect{10, 20, 60, 45});
        EXPECT_EQ(canvas.WorldTransformNow(), WorldTransform{}) << "the canvas's state comes back";
        EXPECT_EQ(canvas.SavedStates(), 0);
    }
    EXPECT_EQ(testsupport::CountColour(image, kRed, 0, 0, 199, 119), 100 * 50);
    EXPECT_EQ(image.pixelColor(20, 40), kRed);
    EXPECT_EQ(image.pixelColor(119, 89), kRed);
    EXPECT_EQ(image.pixelColor(120, 90), kWhite);
}

TEST(MetafilePlayer, AMetafileClipsOnlyWithinTheClipItWasPlayedIn) {
    testsupport::QtTestApp();
    const EnhancedMetafile escaping = Recorded([](MetafileCanvas& canvas) {
        canvas.RemoveClip();
        canvas.SetMetaRegion();
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        canvas.Rectangle(-5000, -5000, 5000, 5000);
    });
    QImage image = testsupport::WhiteImage(100, 100);
    {
        PainterCanvas canvas(&image);
        canvas.IntersectClipRect(20, 20, 40, 40);
        canvas.SelectPen(PenSpec{PenStyle::Dot, 3, 0x123456});
        PlayMetafile(canvas, escaping, CanvasRect{0, 0, 100, 100});
        EXPECT_EQ(canvas.Pen(), (PenSpec{PenStyle::Dot, 3, 0x123456}));
    }
    EXPECT_EQ(testsupport::CountColour(image, kRed, 0, 0, 99, 99), 20 * 20);
}

TEST(MetafilePlayer, RecordsOfOtherWritersPlay) {
    testsupport::QtTestApp();
    HandWritten file;
    SelectRedBrushAndNoPen(file);
    // Metric mapping: 0.1 mm units, y up from the origin, which the viewport puts at the bottom.
    file.Add(EmrValue{EmrSetMapMode, static_cast<uint32_t>(MapMode::LoMetric)});
    file.Add(EmrPair{EmrSetViewportOrgEx, 0, 1000});
    file.Add(EmrBox{EmrRectangle, {0, 100, 100, 0}});            // 1 x 1 cm in the bottom-left corner
    file.Add(EmrValue{EmrRestoreDC, static_cast<uint32_t>(-1)}); // nothing saved: passed over
    file.Add(EmrValue{EmrSelectObject, 40});                     // past the handle table
    file.Add(EmrValue{EmrSetMapMode, static_cast<uint32_t>(MapMode::Text)});
    file.Add(EmrPair{EmrSetViewportOrgEx, 0, 0});
    file.Add(EmrClipRegionRecord{static_cast<uint32_t>(ClipCombine::Copy), {{500, 0, 1000, 500}}});
    file.Add(EmrPoly{EmrPolygon16, {}, {{400, 0}, {1000, 0}, {1000, 600}, {400, 600}}});
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockBlackPen});
    file.Add(EmrPoly{EmrPolyBezier16, {}, {{500, 0}, {1000, 0}, {1000, 0}, {1000, 500}}});
    const EnhancedMetafile metafile = file.Finish();
    const QImage image = RenderMetafile(metafile, 100, 100);
    EXPECT_EQ(image.pixelColor(5, 95), kRed) << "the metric square at the bottom left";
    EXPECT_EQ(image.pixelColor(15, 85), kWhite);
    EXPECT_EQ(image.pixelColor(75, 25), kRed) << "inside the clip region";
    EXPECT_EQ(image.pixelColor(45, 25), kWhite) << "left of the clip region";
    EXPECT_EQ(image.pixelColor(75, 55), kWhite) << "below the clip region";
    // The curve passes (93.75, 6.25) halfway.
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 0), 92, 5, 95, 8), 0);
    EXPECT_EQ(image.pixelColor(97, 2), kRed) << "the curve bends inside its control points";
}

TEST(MetafilePlayer, EnumerationStopsWhenTheFilterSaysSoAndPlaysWhatItPlays) {
    testsupport::QtTestApp();
    const EnhancedMetafile metafile = Recorded([](MetafileCanvas& canvas) {
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        canvas.Rectangle(0, 0, 10, 10);
        canvas.Rectangle(20, 20, 30, 30);
    });
    QImage image = testsupport::WhiteImage(400, 200);
    std::vector<uint32_t> seen;
    {
        PainterCanvas canvas(&image);
        EnumerateMetafile(canvas, metafile, CanvasRect{0, 0, 400, 200},
                          [&](MetafilePlayback& playback, const EmfRecordView& record) {
                              seen.push_back(record.type);
                              if (record.type == EmrRectangle && seen.size() > 4)
                                  return false;
                              playback.Play(record);
                              return true;
                          });
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{EmrHeader, EmrCreateBrushIndirect, EmrSelectObject, EmrRectangle,
                                           EmrRectangle}));
    EXPECT_EQ(image.pixelColor(4, 4), kRed);
    EXPECT_EQ(image.pixelColor(25, 25), kWhite);
}

TEST(MetafilePlayer, PlayingIntoARecordingKeepsThePictureAndItsComments) {
    testsupport::QtTestApp();
    const EnhancedMetafile inner = Recorded([](MetafileCanvas& canvas) {
        const uint8_t tag[3] = {'t', 'a', 'g'};
        canvas.Comment(tag, 3);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        canvas.Ellipse(20, 20, 180, 90);
    });
    const EnhancedMetafile outer = Recorded([&](MetafileCanvas& canvas) {
        PlayMetafile(canvas, inner, CanvasRect{0, 0, canvas.Reference().pixelWidth / 2, 100});
    });
    bool comment = false;
    for (const EmfRecordView& record : outer.Records())
        comment =
            comment || (record.type == EmrGdiComment && EmrCommentRecord::Read(record)->data.size() == 3);
    EXPECT_TRUE(comment);
    const DeviceCapabilities screen = ScreenCapabilities();
    const int half = screen.pixelWidth / 2;
    // The inner picture filled half the outer page's width and 100 of its pixels in height.
    QImage direct = testsupport::WhiteImage(200, 100);
    {
        PainterCanvas canvas(&direct);
        PlayMetafile(canvas, inner, CanvasRect{0, 0, 200, 100});
    }
    const double pageWidth = 100.0 * screen.pixelWidth / screen.mmWidth;
    const double pageHeight = 50.0 * screen.pixelHeight / screen.mmHeight;
    QImage nested = testsupport::WhiteImage(200, 100);
    {
        PainterCanvas canvas(&nested);
        PlayMetafile(canvas, outer,
                     CanvasRect{0, 0, static_cast<int>(std::lround(200 * pageWidth / half)),
                                static_cast<int>(std::lround(100 * pageHeight / 100))});
    }
    EXPECT_LT(testsupport::DifferingPixelShare(direct, nested, 64), 0.03);
}

TEST(MetafilePlayer, MixModesFillModesAndBlendsActWhenPlayedOntoAnImage) {
    testsupport::QtTestApp();
    const CanvasPoint points[] = {{10, 10}, {90, 10}, {90, 40}, {10, 40},
                                  {30, 20}, {70, 20}, {70, 30}, {30, 30}};
    const int counts[] = {4, 4};
    const EnhancedMetafile metafile = Recorded([&](MetafileCanvas& canvas) {
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(100, 50);
        const DeviceCapabilities& device = canvas.Reference();
        canvas.SetViewportExtent(static_cast<int>(std::lround(100.0 * device.pixelWidth / device.mmWidth)),
                                 static_cast<int>(std::lround(50.0 * device.pixelHeight / device.mmHeight)));
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255), HatchStyle::Horizontal});
        canvas.SetPolyFillMode(PolyFillMode::Winding);
        canvas.PolyPolygon(points, counts, 2);
        canvas.SetMixMode(MixXorPen);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 255, 0), HatchStyle::Horizontal});
        canvas.Rectangle(0, 0, 20, 50);
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(QColor(0, 0, 0));
        canvas.AlphaBlendImage(80, 0, 100, 50, pixel, 128);
    });
    std::vector<uint32_t> types;
    for (const EmfRecordView& record : metafile.Records())
        types.push_back(record.type);
    EXPECT_NE(std::find(types.begin(), types.end(), EmrSetPolyFillMode), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), EmrAlphaBlend), types.end());

    const QImage image = RenderMetafile(metafile, 100, 50);
    EXPECT_EQ(image.pixelColor(50, 25), QColor(0, 0, 255));     // winding: the inner ring is filled
    EXPECT_EQ(image.pixelColor(5, 45), QColor(0, 0, 255));      // white XOR yellow
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 255, 255)); // blue XOR yellow
    EXPECT_NEAR(image.pixelColor(95, 45).red(), 127, 3);
}
