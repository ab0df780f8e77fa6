// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EmfRecords.h"
#include "platform/MetafileCanvas.h"

#include "platform/MetafilePlayer.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace platform;

namespace {

std::vector<uint32_t> TypesOf(const EnhancedMetafile& metafile) {
    std::vector<uint32_t> types;
    for (const EmfRecordView& record : metafile.Records())
        types.push_back(record.type);
    return types;
}

// A page of 100 x 50 mm drawn in tenths of a millimetre: 1000 x 500 logical units.
constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 500;

void MapTenthsOfMillimetre(DeviceContext& canvas, const DeviceCapabilities& device) {
    const double pixelsPerInch = static_cast<double>(device.pixelWidth) / device.mmWidth * 25.4;
    const int viewport = static_cast<int>(std::lround(pixelsPerInch * 10));
    canvas.SetMapMode(MapMode::Anisotropic);
    canvas.SetWindowExtent(2540, 2540);
    canvas.SetViewportExtent(viewport, viewport);
}

// Drawing calls of many kinds, as the painters make them.
void DrawScene(DeviceContext& canvas) {
    canvas.SelectPen(PenSpec{PenStyle::Solid, 8, RgbColour(200, 0, 0)});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 200)});
    canvas.Rectangle(40, 40, 300, 220);
    const CanvasPoint triangle[3] = {{350, 40}, {600, 40}, {470, 240}};
    canvas.Polygon(triangle, 3);
    canvas.SelectBrush(BrushSpec{BrushStyle::Hatched, RgbColour(0, 120, 0), HatchStyle::Cross});
    canvas.Ellipse(650, 40, 950, 240);
    // A square with a square hole.
    const CanvasPoint rings[8] = {{40, 280}, {240, 280}, {240, 470}, {40, 470},
                                  {90, 330}, {190, 330}, {190, 420}, {90, 420}};
    const int counts[2] = {4, 4};
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(230, 160, 0)});
    canvas.PolyPolygon(rings, counts, 2);
    canvas.SelectPen(PenSpec{PenStyle::Solid, 30, RgbColour(0, 0, 0), PenCap::Flat, PenJoin::Miter});
    const CanvasPoint zigzag[4] = {{280, 300}, {330, 460}, {380, 300}, {430, 460}};
    canvas.Polyline(zigzag, 4);
    canvas.SelectPen(PenSpec{PenStyle::Dash, 0, RgbColour(0, 0, 0)});
    canvas.MoveTo(460, 270);
    canvas.LineTo(960, 270);
    // Turned about a centre, and clipped, inside a saved state.
    canvas.SaveState();
    canvas.IntersectClipRect(460, 280, 700, 480);
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    const double angle = 30 * M_PI / 180;
    canvas.ModifyWorldTransform(WorldTransform{float(std::cos(angle)), float(std::sin(angle)),
                                               float(-std::sin(angle)), float(std::cos(angle)), 580, 380},
                                TransformCombine::LeftMultiply);
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(120, 0, 120)});
    canvas.Rectangle(-150, -40, 150, 40);
    canvas.RestoreState(-1);
    // A path filled, and a picture.
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 160, 160)});
    canvas.BeginPath();
    canvas.MoveTo(720, 300);
    canvas.LineTo(820, 300);
    canvas.LineTo(770, 380);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.FillPath();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(250, 220, 0));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    canvas.StretchImage(840, 300, 960, 420, picture);
    canvas.SetMixMode(MixNot);
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, 0});
    canvas.Rectangle(860, 430, 960, 490);
    canvas.SetMixMode(MixCopyPen);
}

} // namespace

TEST(MetafileCanvas, PlayingARecordingDrawsWhatTheCallsDrawDirectly) {
    testsupport::QtTestApp();
    const DeviceCapabilities screen = ScreenCapabilities();
    EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(kPageWidth * 10);
    metafile.SetHundredthMmHeight(kPageHeight * 10);
    {
        MetafileCanvas recorder(metafile, screen);
        MapTenthsOfMillimetre(recorder, screen);
        DrawScene(recorder);
    }
    const QImage played = RenderMetafile(metafile, 400, 200);

    QImage direct = testsupport::WhiteImage(400, 200);
    {
        PainterCanvas canvas(&direct);
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(kPageWidth, kPageHeight);
        canvas.SetViewportExtent(400, 200);
        DrawScene(canvas);
    }
    // Edges may fall one pixel apart: the two routes round the transform differently.
    EXPECT_LT(testsupport::DifferingPixelShare(played, direct, 64), 0.02);
    EXPECT_EQ(played.pixelColor(60, 50), QColor(0, 0, 200));
    EXPECT_EQ(played.pixelColor(56, 150), QColor(255, 255, 255)) << "the hole of the poly-polygon";
}

// The room of a recording kept when it is done serves the next recording that reserves no more:
// the next is made in that memory, and holds the same bytes as one made in new memory. A room
// larger than the limit is not kept.
TEST(MetafileCanvas, ARecordingInTheRoomOfAnEarlierOneIsTheSame) {
    testsupport::QtTestApp();
    const DeviceCapabilities screen = ScreenCapabilities();
    const auto recorded = [&](EnhancedMetafile& metafile, size_t reserve) {
        metafile.SetHundredthMmWidth(kPageWidth * 10);
        metafile.SetHundredthMmHeight(kPageHeight * 10);
        MetafileCanvas recorder(metafile, screen);
        recorder.ReserveBytes(reserve);
        MapTenthsOfMillimetre(recorder, screen);
        DrawScene(recorder);
    };
    EnhancedMetafile fresh;
    recorded(fresh, 0);
    const std::vector<uint8_t> expected = fresh.FileBytes();

    std::vector<uint8_t> room;
    room.reserve(1 << 20);
    room.assign(300, 0xAB);
    const uint8_t* const kept = room.data();
    MetafileCanvas::KeepRoom(std::move(room));
    EnhancedMetafile again;
    recorded(again, expected.size());
    std::vector<uint8_t> bytes = again.ReleaseRecording();
    EXPECT_EQ(bytes.data(), kept);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(again.Empty());

    // Given back, the room serves once; a third recording gets memory of its own.
    MetafileCanvas::KeepRoom(std::move(bytes));
    EnhancedMetafile third, fourth;
    recorded(third, expected.size());
    recorded(fourth, expected.size());
    EXPECT_EQ(third.FileBytes().size(), expected.size());
    EXPECT_EQ(third.ReleaseRecording().data(), kept);
    EXPECT_EQ(fourth.FileBytes(), expected);

    std::vector<uint8_t> huge;
    huge.reserve(MetafileCanvas::kLargestKeptRoom + 1);
    const uint8_t* const notKept = huge.data();
    MetafileCanvas::KeepRoom(std::move(huge));
    EnhancedMetafile fifth;
    recorded(fifth, expected.size());
    EXPECT_NE(fifth.ReleaseRecording().data(), notKept);
}

TEST(MetafileCanvas, ObjectsAreRecordedOnceAndDeletedWhenNoStateCanBringThemBack) {
    testsupport::QtTestApp();
    EnhancedMetafile metafile;
    MetafileCanvas canvas(metafile, ScreenCapabilities());
    const PenSpec red{PenStyle::Solid, 2, RgbColour(255, 0, 0)};
    canvas.SelectPen(red);
    canvas.SelectPen(red); // already selected: nothing recorded
    canvas.SaveState();
    canvas.SelectPen(PenSpec{PenStyle::Dot, 1, 0});        // the red pen is kept for the saved state
    canvas.SelectPen(PenSpec{PenStyle::Dot, 1, 0x00FF00}); // the dotted black one goes at once
    canvas.RestoreState(-1);                               // red again; the green one goes
    canvas.SelectPen(PenSpec{PenStyle::Solid, 0, 0, PenCap::Flat, PenJoin::Round});
    canvas.Close();
    const std::vector<uint32_t> expected = {
        EmrHeader,       EmrCreatePen,    EmrSelectObject, EmrSaveDC,       EmrCreatePen,
        EmrSelectObject, EmrCreatePen,    EmrSelectObject, EmrDeleteObject, EmrRestoreDC,
        EmrDeleteObject, EmrExtCreatePen, EmrSelectObject, EmrDeleteObject, EmrEof};
    EXPECT_EQ(TypesOf(metafile), expected);
    // Handles: red 1, dotted 2, green 3 (2 was still in use), flat 2 again.
    const std::vector<EmfRecordView> records = metafile.Records();
    EXPECT_EQ(EmrValue::Read(records[8])->value, 2u);
    EXPECT_EQ(EmrValue::Read(records[10])->value, 3u);
    EXPECT_EQ(EmrExtCreatePenRecord::Read(records[11])->handle, 2u);
    EXPECT_EQ(EmrValue::Read(records[13])->value, 1u);
    EXPECT_EQ(metafile.Header().handles, 4);

    canvas.Rectangle(0, 0, 5, 5); // after closing: not recorded
    EXPECT_EQ(TypesOf(metafile).size(), expected.size());
}

// Outside readers take only the relative form of a restore: a state counted from the first is
// recorded by its distance from the most recent one.
TEST(MetafileCanvas, RestoreOfAStateCountedFromTheFirstIsRecordedRelative) {
    testsupport::QtTestApp();
    EnhancedMetafile metafile;
    MetafileCanvas canvas(metafile, ScreenCapabilities());
    const int first = canvas.SaveState();
    canvas.SaveState();
    canvas.SaveState();
    ASSERT_TRUE(canvas.RestoreState(first));
    canvas.SaveState();
    ASSERT_TRUE(canvas.RestoreState(-1));
    canvas.Close();
    std::vector<int32_t> restores;
    for (const EmfRecordView& record : metafile.Records()) {
        if (record.type == EmrRestoreDC)
            restores.push_back(static_cast<int32_t>(EmrValue::Read(record)->value));
    }
    EXPECT_EQ(restores, (std::vector<int32_t>{-3, -1}));
    EXPECT_EQ(canvas.SavedStates(), 0);
}

TEST(MetafileCanvas, PointsPickTheirWidthAndAPageWithoutSizeIsFramedByItsDrawing) {
    testsupport::QtTestApp();
    const DeviceCapabilities screen = ScreenCapabilities();
    EnhancedMetafile metafile;
    {
        MetafileCanvas canvas(metafile, screen);
        const CanvasPoint small[2] = {{10, 20}, {110, 220}};
        const CanvasPoint large[2] = {{10, 20}, {40000, 20}};
        canvas.Polyline(small, 2);
        canvas.Polyline(large, 2);
        canvas.Polygon(small, 1); // too few points to draw: nothing recorded
    }
    EXPECT_EQ(TypesOf(metafile), (std::vector<uint32_t>{EmrHeader, EmrPolyline16, EmrPolyline, EmrEof}));
    const EmfHeader header = metafile.Header();
    EXPECT_NEAR(header.bounds.left, 10, 1);
    EXPECT_NEAR(header.bounds.right, 40000, 1);
    // The frame is the bounds in hundredths of a millimetre of the reference device.
    EXPECT_NEAR(header.frame.right, (header.bounds.right + 1.0) * screen.mmWidth * 100 / screen.pixelWidth,
                1);
    EXPECT_NEAR(header.frame.top, header.bounds.top * screen.mmHeight * 100.0 / screen.pixelHeight, 1);
}

// Outside readers size their picture by the header's bounds: a clip path covers nothing, a path
// covers what it paints once it is stroked or filled.
TEST(MetafileCanvas, BoundsHoldPaintedPathsButNotClipPaths) {
    testsupport::QtTestApp();
    EnhancedMetafile metafile;
    {
        MetafileCanvas canvas(metafile, ScreenCapabilities());
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        const CanvasPoint square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
        canvas.Polygon(square, 4);
        canvas.BeginPath();
        canvas.MoveTo(0, 0);
        canvas.LineTo(32000, 32000);
        canvas.LineTo(0, 32000);
        canvas.EndPath();
        canvas.SelectClipPath(ClipCombine::Copy);
        canvas.BeginPath();
        canvas.MoveTo(60, 20);
        canvas.LineTo(80, 20);
        canvas.LineTo(80, 70);
        canvas.EndPath();
        canvas.FillPath();
    }
    const EmfHeader header = metafile.Header();
    EXPECT_NEAR(header.bounds.left, 10, 1);
    EXPECT_NEAR(header.bounds.top, 10, 1);
    EXPECT_NEAR(header.bounds.right, 80, 1) << "the filled path counts";
    EXPECT_NEAR(header.bounds.bottom, 70, 1) << "the clip path does not";
}

TEST(MetafileCanvasPatternBrush, IsRecordedWithItsBitmapAndPlayedBackAsTiles) {
    testsupport::QtTestApp();
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(200, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 0, 200));
    tile.setPixel(0, 1, qRgb(0, 0, 200));
    platform::EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(1000);
    metafile.SetHundredthMmHeight(1000);
    {
        platform::MetafileCanvas canvas(metafile, platform::DeviceCapabilities{});
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        canvas.SelectBrush(platform::PatternBrush(tile));
        canvas.Rectangle(0, 0, 30, 30);
    }
    bool sawBrush = false;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        if (record.type != platform::EmrCreateDibPatternBrushPt)
            continue;
        const auto brush = platform::EmrDibPatternBrushRecord::Read(record);
        ASSERT_TRUE(brush);
        sawBrush = true;
        EXPECT_EQ(brush->image.convertToFormat(QImage::Format_RGB32), tile);
    }
    EXPECT_TRUE(sawBrush);
    // The file loads (the record passes the checks) and plays both colours.
    const std::vector<uint8_t> bytes = metafile.FileBytes();
    platform::EnhancedMetafile loaded;
    std::string message;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes.data(), bytes.size(), "pattern.emf", message)) << message;
    QImage image = testsupport::WhiteImage(40, 40);
    {
        platform::PainterCanvas canvas(&image);
        platform::PlayMetafile(canvas, loaded, platform::CanvasRect{0, 0, 40, 40});
    }
    EXPECT_GT(testsupport::CountColour(image, QColor(200, 0, 0), 0, 0, 39, 39), 50);
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 200), 0, 0, 39, 39), 50);
}
