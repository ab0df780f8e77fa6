// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MetafilePlayer.h"

#include "platform/MetafileCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The tests build a metafile, either recorded through a MetafileCanvas or written record by
// record, play it onto an image and read single pixels back. Comparing with these colours is
// exact, so a sampled pixel has to lie clear of a shape's edge, where a blend of both colours
// could appear.
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// A metafile of a 100 x 50 mm page, recorded in the reference device's pixels (no mapping).
EnhancedMetafile Recorded(const std::function<void(MetafileCanvas&)>& draw) {
    // The frame is in hundredths of a millimetre, so 10000 by 5000 is the 100 by 50 mm page. It is
    // set before the canvas is made, and playing maps this frame, not the extent of what was
    // drawn, onto the target rectangle.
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
    // Holds the records that follow the header. They are kept apart because the header, which
    // comes first in the file, needs their count.
    ByteWriter body;
    // Has to grow by one for each record put in the body, since Finish derives the header's record
    // count from it.
    uint32_t records = 0;
    template <typename Record> void Add(const Record& record) {
        record.Write(body);
        ++records;
    }
    void AddEmpty(uint32_t type) {
        WriteEmptyRecord(body, type);
        ++records;
    }
    // Puts header, body and end record together and loads the bytes as a file would be loaded.
    // Slot 0 of a metafile's handle table is reserved, so the default of 4 leaves handles 1 to 3
    // for objects; a test that creates more has to pass a larger number.
    EnhancedMetafile Finish(uint16_t handles = 4) {
        EmfHeader header;
        // 10000 hundredths of a millimetre are 100 mm, and the device has 1000 pixels on 100 mm,
        // so the frame is 1000 device pixels wide and high. Rendered at 100 by 100, a record's
        // coordinate 500 lands on image pixel 50.
        header.frame = {0, 0, 10000, 10000};
        header.device = {1000, 1000};
        header.millimetres = {100, 100};
        header.handles = handles;
        // The header and the end record count too, hence 2 more than were added.
        header.records = records + 2;
        ByteWriter out;
        header.Write(out);
        out.Raw(body.Bytes().data(), body.Size());
        EmrEndOfFile().Write(out);
        // The file's total length stands at byte 48 of the header and is known only once the end
        // record is written, so it is patched in afterwards.
        out.PatchU32(48, static_cast<uint32_t>(out.Size()));
        EnhancedMetafile metafile;
        std::string message;
        // An ASSERT needs a function that returns void, so a failed load is reported here and the
        // test goes on with the metafile as it is.
        EXPECT_TRUE(metafile.LoadFromBytes(out.Bytes().data(), out.Size(), "hand.emf", message)) << message;
        return metafile;
    }
};

// Takes handle 1 for the brush, so a test that creates further objects after this call starts at
// handle 2. Without a pen the shapes have no outline and their edges show the fill alone.
void SelectRedBrushAndNoPen(HandWritten& file) {
    file.Add(EmrCreateBrushRecord{1, EmfBrushSolid, RgbColour(255, 0, 0), 0});
    file.Add(EmrValue{EmrSelectObject, 1});
    // The flag marks the number as a stock object; without it the value would be looked up as a
    // handle of the file's own table.
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockNullPen});
}

} // namespace

TEST(MetafilePlayer, TheFrameFillsTheRectangleOfTheCanvas) {
    testsupport::QtTestApp();
    const DeviceCapabilities screen = ScreenCapabilities();
    // The recording has no mapping, so its units are the reference device's pixels, and the 100 mm
    // of the page have to be converted with the screen's own pixels per millimetre. The result
    // differs between machines, which is why it is not a constant.
    const int pageWidth = static_cast<int>(std::lround(100.0 * screen.pixelWidth / screen.mmWidth));
    const int pageHeight = static_cast<int>(std::lround(50.0 * screen.pixelHeight / screen.mmHeight));
    const EnhancedMetafile page = Recorded([&](MetafileCanvas& canvas) {
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        // The right and bottom edges are left out, and with no pen the shape is one pixel smaller
        // still. The extra 1 makes up for it, so the fill reaches the edge of the frame.
        canvas.Rectangle(0, 0, pageWidth + 1, pageHeight + 1);
    });
    QImage image = testsupport::WhiteImage(200, 120);
    {
        PainterCanvas canvas(&image);
        // Logical units of two pixels on the target: the rectangle is in those units.
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(1, 1);
        canvas.SetViewportExtent(2, 2);
        // With two pixels to a unit, the rectangle from (10, 20) to (60, 45) becomes pixels 20 to
        // 120 across and 40 to 90 down, which is 100 by 50 pixels.
        PlayMetafile(canvas, page, CanvasRect{10, 20, 60, 45});
        EXPECT_EQ(canvas.WorldTransformNow(), WorldTransform{}) << "the canvas's state comes back";
        // A state that playing saved and did not restore would be counted here.
        EXPECT_EQ(canvas.SavedStates(), 0);
    }
    EXPECT_EQ(testsupport::CountColour(image, kRed, 0, 0, 199, 119), 100 * 50);
    EXPECT_EQ(image.pixelColor(20, 40), kRed);
    // The last pixel inside: the right and bottom edges, 120 and 90, are exclusive, so the next
    // check finds the ground there.
    EXPECT_EQ(image.pixelColor(119, 89), kRed);
    EXPECT_EQ(image.pixelColor(120, 90), kWhite);
}

TEST(MetafilePlayer, AMetafileClipsOnlyWithinTheClipItWasPlayedIn) {
    testsupport::QtTestApp();
    const EnhancedMetafile escaping = Recorded([](MetafileCanvas& canvas) {
        // The recording tries to drop every limit on where it may draw, and then paints far beyond
        // its page. Played back, this may lift only clips the metafile set itself, never the one
        // the caller had in force.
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
        // An unusual pen, so that a default pen left behind by playing could not pass for the
        // caller's own.
        canvas.SelectPen(PenSpec{PenStyle::Dot, 3, 0x123456});
        PlayMetafile(canvas, escaping, CanvasRect{0, 0, 100, 100});
        EXPECT_EQ(canvas.Pen(), (PenSpec{PenStyle::Dot, 3, 0x123456}));
    }
    // The caller's clip spans 20 to 40 both ways. A higher count means that the metafile escaped
    // it, a lower one that its own clipping cut too much.
    EXPECT_EQ(testsupport::CountColour(image, kRed, 0, 0, 99, 99), 20 * 20);
}

TEST(MetafilePlayer, RecordsOfOtherWritersPlay) {
    testsupport::QtTestApp();
    HandWritten file;
    SelectRedBrushAndNoPen(file);
    // Metric mapping: 0.1 mm units, y up from the origin, which the viewport puts at the bottom.
    file.Add(EmrValue{EmrSetMapMode, static_cast<uint32_t>(MapMode::LoMetric)});
    // At 10 pixels to a millimetre a unit of 0.1 mm is one device pixel. With the origin at y 1000
    // and y going up, the rectangle's top of 100 lies at 1000 - 100 = 900, so it covers image
    // pixels 0 to 10 across and 90 to 100 down.
    file.Add(EmrPair{EmrSetViewportOrgEx, 0, 1000});
    file.Add(EmrBox{EmrRectangle, {0, 100, 100, 0}});            // 1 x 1 cm in the bottom-left corner
    file.Add(EmrValue{EmrRestoreDC, static_cast<uint32_t>(-1)}); // nothing saved: passed over
    file.Add(EmrValue{EmrSelectObject, 40});                     // past the handle table
    // Back to plain device pixels, or the polygon below would still be drawn with y going up from
    // the shifted origin.
    file.Add(EmrValue{EmrSetMapMode, static_cast<uint32_t>(MapMode::Text)});
    file.Add(EmrPair{EmrSetViewportOrgEx, 0, 0});
    file.Add(EmrClipRegionRecord{static_cast<uint32_t>(ClipCombine::Copy), {{500, 0, 1000, 500}}});
    // Reaches 100 units past the clip region on the left and at the bottom, so clipping is what
    // keeps pixels (45, 25) and (75, 55) white. Its red fill also shows that the restore and the
    // selection passed over above left the first brush in force.
    file.Add(EmrPoly{EmrPolygon16, {}, {{400, 0}, {1000, 0}, {1000, 600}, {400, 600}}});
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockBlackPen});
    // Halfway along a Bezier curve the points weigh 1, 3, 3 and 1 eighths: x is (500 + 3000 + 3000
    // + 1000) / 8 = 937.5 and y is 500 / 8 = 62.5. At ten units to an image pixel this is the
    // point looked for below.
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
        // The callback gets the records in file order and decides about each one: nothing is drawn
        // unless it calls Play, and returning false ends the enumeration.
        EnumerateMetafile(canvas, metafile, CanvasRect{0, 0, 400, 200},
                          [&](MetafilePlayback& playback, const EmfRecordView& record) {
                              seen.push_back(record.type);
                              // The first rectangle is the fourth record, so the size is 4 and it
                              // is played. At the second the size is 5, and it is noted in the
                              // list but not drawn.
                              if (record.type == EmrRectangle && seen.size() > 4)
                                  return false;
                              // The records that create and select the brush have to be played as
                              // well, or the rectangle would be filled with whatever brush the
                              // canvas had.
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
        // The inner picture is given half the reference device's width in pixels and a height of
        // 100 pixels. The sizes worked out further down depend on these same two numbers.
        PlayMetafile(canvas, inner, CanvasRect{0, 0, canvas.Reference().pixelWidth / 2, 100});
    });
    bool comment = false;
    // Only comment records are read as such, since the type is tested first. The length of 3 tells
    // the tag from other comments a recording might hold.
    for (const EmfRecordView& record : outer.Records())
        comment =
            comment || (record.type == EmrGdiComment && EmrCommentRecord::Read(record)->data.size() == 3);
    EXPECT_TRUE(comment);
    const DeviceCapabilities screen = ScreenCapabilities();
    // Has to be the same integer division as in the recording, so that an odd screen width is
    // rounded alike.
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
        // Scales the outer page so that its inner picture comes out at 200 by 100. With a page 400
        // pixels wide and a half of 500, the page is drawn 200 * 400 / 500 = 160 wide, and the
        // inner picture 500 * 160 / 400 = 200. What lies beyond the image is cut off.
        PlayMetafile(canvas, outer,
                     CanvasRect{0, 0, static_cast<int>(std::lround(200 * pageWidth / half)),
                                static_cast<int>(std::lround(100 * pageHeight / 100))});
    }
    // Exact equality can't be asked for: the nested picture goes through two mappings with sizes
    // rounded to whole numbers, which may shift the edge of the ellipse slightly.
    EXPECT_LT(testsupport::DifferingPixelShare(direct, nested, 64), 0.03);
}

TEST(MetafilePlayer, MixModesFillModesAndBlendsActWhenPlayedOntoAnImage) {
    testsupport::QtTestApp();
    // Two rings of four points, both in the same direction. The winding number inside the inner
    // one is therefore 2, which the winding rule fills and the alternate rule would leave as a
    // hole.
    const CanvasPoint points[] = {{10, 10}, {90, 10}, {90, 40}, {10, 40},
                                  {30, 20}, {70, 20}, {70, 30}, {30, 30}};
    const int counts[] = {4, 4};
    const EnhancedMetafile metafile = Recorded([&](MetafileCanvas& canvas) {
        canvas.SetMapMode(MapMode::Anisotropic);
        // A window of 100 by 50 on the page's size in pixels makes one unit a millimetre, and so
        // one pixel of the 100 by 50 image rendered below.
        canvas.SetWindowExtent(100, 50);
        const DeviceCapabilities& device = canvas.Reference();
        canvas.SetViewportExtent(static_cast<int>(std::lround(100.0 * device.pixelWidth / device.mmWidth)),
                                 static_cast<int>(std::lround(50.0 * device.pixelHeight / device.mmHeight)));
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255), HatchStyle::Horizontal});
        canvas.SetPolyFillMode(PolyFillMode::Winding);
        canvas.PolyPolygon(points, counts, 2);
        // From here on drawing combines with what is there. The rectangle's strip from 0 to 20
        // lies partly on bare ground and partly on the polygon, which begins at x 10, so it shows
        // both results.
        canvas.SetMixMode(MixXorPen);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 255, 0), HatchStyle::Horizontal});
        canvas.Rectangle(0, 0, 20, 50);
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(QColor(0, 0, 0));
        // Black at 128 of 255 over white leaves 255 * (1 - 128 / 255) = 127 in each channel. The
        // sampled pixel (95, 45) lies outside the polygon and the strip, so nothing else has
        // touched it.
        canvas.AlphaBlendImage(80, 0, 100, 50, pixel, 128);
    });
    std::vector<uint32_t> types;
    for (const EmfRecordView& record : metafile.Records())
        types.push_back(record.type);
    // The pixels alone would not show how the picture was stored; the fill mode and the blend have
    // to be records of their own.
    EXPECT_NE(std::find(types.begin(), types.end(), EmrSetPolyFillMode), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), EmrAlphaBlend), types.end());

    const QImage image = RenderMetafile(metafile, 100, 50);
    EXPECT_EQ(image.pixelColor(50, 25), QColor(0, 0, 255));     // winding: the inner ring is filled
    EXPECT_EQ(image.pixelColor(5, 45), QColor(0, 0, 255));      // white XOR yellow
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 255, 255)); // blue XOR yellow
    EXPECT_NEAR(image.pixelColor(95, 45).red(), 127, 3);
}

namespace {

// A record that HandWritten takes as it is: bytes made by the test itself.
struct RawRecord {
    // Must hold exactly one complete record, with its type and size, because Add counts one record
    // for each call and the bytes are copied unchanged.
    std::vector<uint8_t> bytes;
    void Write(ByteWriter& out) const { out.Raw(bytes.data(), bytes.size()); }
};

// A stretch-bitmap record of a bitmap with the header fields and bits given: the 40-byte info
// header, the palette, the bits, drawn into the destination box.
RawRecord BitmapRecord(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression,
                       const std::vector<QRgb>& palette, const std::vector<uint8_t>& bits, CanvasRect box) {
    ByteWriter out;
    {
        // The writer lives in a block of its own, so it is finished with the record before the
        // bytes are copied out at the end.
        EmfRecordWriter record(out, EmrStretchDIBits);
        // Each palette colour takes 4 bytes, so three colours give 40 + 12 = 52, and the bits then
        // begin at 80 + 52 = 132 from the start of the record.
        const uint32_t infoSize = 40 + 4 * static_cast<uint32_t>(palette.size());
        out.I32(box.left);
        out.I32(box.top);
        out.I32(box.right);
        out.I32(box.bottom);
        out.I32(box.left); // destination
        out.I32(box.top);
        out.I32(0); // source
        out.I32(0);
        out.I32(width);
        // The size of the source is positive even for a bitmap stored from the top down, which the
        // info header expresses with a negative height.
        out.I32(std::abs(height));
        // The record's type and size take 8 bytes and the 18 fixed fields 72, which makes 80.
        // Adding or removing a field would move this offset and that of the bits.
        out.U32(80); // the info header right after the fixed fields
        out.U32(infoSize);
        out.U32(80 + infoSize);
        out.U32(static_cast<uint32_t>(bits.size()));
        out.U32(0);          // palette colours
        out.U32(0x00CC0020); // copy
        out.I32(box.Width());
        out.I32(box.Height());
        out.U32(40);
        out.I32(width);
        out.I32(height);
        out.U16(1);
        out.U16(bitsPerPixel);
        out.U32(compression);
        out.U32(static_cast<uint32_t>(bits.size()));
        out.I32(0);
        out.I32(0);
        // With 0 here a reader would expect the full palette for the depth, 256 colours at 8 bits,
        // and would take the bits for colours.
        out.U32(static_cast<uint32_t>(palette.size()));
        out.U32(0);
        for (const QRgb colour : palette) {
            // Palette entries are stored as blue, green, red and an unused byte, not in the order
            // of QRgb.
            out.U8(static_cast<uint8_t>(qBlue(colour)));
            out.U8(static_cast<uint8_t>(qGreen(colour)));
            out.U8(static_cast<uint8_t>(qRed(colour)));
            out.U8(0);
        }
        out.Raw(bits.data(), bits.size());
    }
    return RawRecord{out.Bytes()};
}

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 160, 0);

} // namespace

// The metafile's 1000 device pixels fill 100 image pixels: ten to a pixel.
TEST(MetafilePlayer, ArcsChordsPiesAndRoundedRectanglesFollowTheirCurves) {
    testsupport::QtTestApp();
    // Both rounds use the same radials, so inside each shape the two directions fill complementary
    // parts, and what is red in one round is white in the other.
    for (const bool clockwise : {false, true}) {
        // A new file for each round, so that the arc direction starts from its default,
        // anticlockwise.
        HandWritten file;
        SelectRedBrushAndNoPen(file);
        if (clockwise)
            file.Add(EmrValue{EmrSetArcDirection, 2});
        // From the east radial to the north one: anticlockwise the top right quarter.
        file.Add(EmrArcRecord{EmrPie, {0, 0, 400, 400}, {400, 200}, {200, -300}});
        // From the east to the west: the upper half.
        file.Add(EmrArcRecord{EmrChord, {500, 0, 900, 400}, {900, 200}, {500, 200}});
        const QImage image = RenderMetafile(file.Finish(), 100, 100);
        // The pie's centre is at image pixel (20, 20), so this is its top right quarter. Clockwise
        // from east to north goes the long way round and fills the other three.
        EXPECT_EQ(image.pixelColor(28, 12), clockwise ? kWhite : kRed) << clockwise;
        EXPECT_EQ(image.pixelColor(12, 28), clockwise ? kRed : kWhite) << clockwise;
        EXPECT_EQ(image.pixelColor(12, 12), clockwise ? kRed : kWhite) << clockwise;
        EXPECT_EQ(image.pixelColor(70, 10), clockwise ? kWhite : kRed) << clockwise;
        EXPECT_EQ(image.pixelColor(70, 30), clockwise ? kRed : kWhite) << clockwise;
        // 16 pixels from the centre both ways is a distance of about 22.6, more than the radius of
        // 20, though still within the box.
        EXPECT_EQ(image.pixelColor(36, 36), kWhite) << "outside the circle";
    }

    HandWritten file;
    SelectRedBrushAndNoPen(file);
    // The corner ellipse is 200 across, which is a radius of 10 image pixels. The corner's centre
    // is at (10, 60), and pixel (1, 51) is over 12 pixels away from it; the top edge is straight
    // from 10 to 30.
    file.Add(EmrRoundRectRecord{{0, 500, 400, 900}, {200, 200}});
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockBlackPen});
    // The same radial twice: the whole ellipse, as a line.
    file.Add(EmrArcRecord{EmrArc, {500, 500, 900, 900}, {900, 700}, {900, 700}});
    // A line from the current position to the arc, the quarter to the north, and on from there.
    file.Add(EmrPair{EmrMoveToEx, 0, 990});
    // The ellipse's centre, (200, 1050), lies below the picture. The quarter ends at (200, 950),
    // which becomes the current position, so the next line runs down image column 20 from row 95
    // to 99.
    file.Add(EmrArcRecord{EmrArcTo, {100, 950, 300, 1150}, {300, 1050}, {200, 950}});
    file.Add(EmrPair{EmrLineTo, 200, 990});
    const QImage image = RenderMetafile(file.Finish(), 100, 100);
    EXPECT_EQ(image.pixelColor(20, 70), kRed);
    EXPECT_EQ(image.pixelColor(20, 51), kRed) << "the straight middle of the top edge";
    EXPECT_EQ(image.pixelColor(1, 51), kWhite) << "the rounded corner";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 88, 68, 91, 72), 0) << "the east of the circle";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 68, 49, 72, 52), 0) << "its north";
    // The red brush is still selected, but an arc is only a line and fills nothing.
    EXPECT_EQ(image.pixelColor(70, 70), kWhite) << "its inside";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 10, 98, 29, 99), 0) << "the line to the arc";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 19, 96, 21, 99), 0) << "the line on from its end";
}

TEST(MetafilePlayer, RegionsAreFilledFramedPaintedAndInverted) {
    testsupport::QtTestApp();
    HandWritten file;
    SelectRedBrushAndNoPen(file);
    file.Add(EmrCreateBrushRecord{2, EmfBrushSolid, RgbColour(0, 160, 0), 0});
    // Filled with brush 2; painted with the brush in force (red); framed 50 wide with brush 2;
    // inverted over the painted one.
    file.Add(EmrRegionRecord{EmrFillRgn, {}, 2, {}, {{0, 0, 200, 200}, {200, 0, 300, 100}}});
    // The brush's place holds 0 because painting takes the brush selected in the canvas; only
    // filling and framing name one.
    file.Add(EmrRegionRecord{EmrPaintRgn, {}, 0, {}, {{500, 0, 900, 400}}});
    file.Add(EmrRegionRecord{EmrFrameRgn, {}, 2, {50, 50}, {{0, 500, 400, 900}}});
    file.Add(EmrRegionRecord{EmrInvertRgn, {}, 0, {}, {{500, 0, 700, 400}}});
    const QImage image = RenderMetafile(file.Finish(), 100, 100);
    EXPECT_EQ(image.pixelColor(10, 10), kGreen);
    EXPECT_EQ(image.pixelColor(25, 5), kGreen) << "the region's second rectangle";
    // Inside the region's bounding box but in neither of its rectangles: filling the bounds would
    // colour it.
    EXPECT_EQ(image.pixelColor(25, 15), kWhite);
    EXPECT_EQ(image.pixelColor(80, 20), kRed) << "painted with the brush selected";
    // The inverted part ends at 700, so the painted region keeps its red at pixel (80, 20), and
    // here each channel is turned round: (255, 0, 0) becomes (0, 255, 255).
    EXPECT_EQ(image.pixelColor(60, 20), QColor(0, 255, 255)) << "red inverted";
    EXPECT_EQ(image.pixelColor(2, 70), kGreen) << "the frame";
    EXPECT_EQ(image.pixelColor(20, 70), kWhite) << "inside the frame";
    // The frame is 50 units or 5 pixels wide and lies inside the region, so along the bottom it
    // covers rows 85 to 90.
    EXPECT_EQ(image.pixelColor(20, 88), kGreen);
}

// Boxes at the ends of the coordinate range are drawn without their arithmetic overflowing.
TEST(MetafilePlayer, ShapesAtTheEndsOfTheCoordinateRange) {
    testsupport::QtTestApp();
    // The width of such a box is 4294967295, which does not fit into 32 signed bits. Even a plain
    // subtraction of its edges needs a wider type.
    constexpr int32_t lowest = INT32_MIN, highest = INT32_MAX;
    HandWritten file;
    SelectRedBrushAndNoPen(file);
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockBlackPen});
    // An ellipse far bigger than the picture passes outside it.
    file.Add(EmrArcRecord{EmrArc, {lowest, lowest, highest, highest}, {highest, 0}, {highest, 0}});
    file.Add(EmrArcRecord{EmrPie, {lowest, lowest, highest, highest}, {highest, 0}, {0, lowest}});
    file.Add(EmrRoundRectRecord{{lowest, lowest, highest, highest}, {highest, highest}});
    const QImage arcs = RenderMetafile(file.Finish(), 100, 100);
    // Only black is counted, because the pie and the rounded rectangle are filled with the red
    // brush and may well cover the picture.
    EXPECT_EQ(testsupport::CountColour(arcs, kBlack, 0, 0, 99, 99), 0);

    HandWritten whole;
    SelectRedBrushAndNoPen(whole);
    whole.Add(EmrRegionRecord{EmrPaintRgn, {}, 0, {}, {{lowest, lowest, highest, highest}}});
    // The frame's strips are 2147483647 wide. Measured from the right edge, the strip covers 0 and
    // up, and so does the one at the bottom, so the picture lies wholly within the frame.
    whole.Add(EmrRegionRecord{EmrFrameRgn, {}, 1, {highest, highest}, {{lowest, lowest, highest, highest}}});
    const QImage painted = RenderMetafile(whole.Finish(), 100, 100);
    EXPECT_EQ(testsupport::CountColour(painted, kRed, 0, 0, 99, 99), 100 * 100) << "the whole picture";
}

TEST(MetafilePlayer, PolyDrawFiguresMoveLineCurveAndClose) {
    testsupport::QtTestApp();
    HandWritten file;
    file.Add(EmrValue{EmrSelectObject, kStockObject | StockBlackPen});
    using Draw = EmrPolyDrawRecord;
    // There is one type for each point. The closing flag is added to the type of a figure's last
    // point, here drawing from (500, 500) back to (100, 100); the following move starts anew
    // without a line. Curve points come in threes: two control points and the end.
    file.Add(Draw{EmrPolyDraw16,
                  {},
                  {{100, 100}, {500, 100}, {500, 500}, {600, 600}, {700, 100}, {800, 500}, {900, 900}},
                  {Draw::kMoveTo, Draw::kLineTo, Draw::kLineTo | Draw::kCloseFigure, Draw::kMoveTo,
                   Draw::kBezierTo, Draw::kBezierTo, Draw::kBezierTo}});
    const QImage image = RenderMetafile(file.Finish(), 100, 100);
    EXPECT_GT(testsupport::CountColour(image, kBlack, 28, 9, 32, 11), 0) << "the first line";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 29, 28, 31, 32), 0)
        << "the closing line back to the start";
    EXPECT_GT(testsupport::CountColour(image, kBlack, 88, 88, 91, 91), 0) << "the curve's end";
    EXPECT_EQ(testsupport::CountColour(image, kBlack, 63, 63, 67, 67), 0) << "no line across the jump";
}

TEST(MetafilePlayer, UserStylePensDrawTheirDashesAndRecordThem) {
    testsupport::QtTestApp();
    HandWritten file;
    EmrExtCreatePenRecord dashed;
    dashed.handle = 1;
    // Flat caps keep the dashes at their length. Square or round ones would add half the pen's
    // width, 10 units or one image pixel, at both ends of each dash and narrow the gaps.
    dashed.style = EmfPenGeometric | EmfPenUserStyle | EmfPenCapFlat;
    dashed.width = 20;
    dashed.dashes = {100, 100};
    file.Add(dashed);
    file.Add(EmrValue{EmrSelectObject, 1});
    file.Add(EmrPoly{EmrPolyline16, {}, {{0, 500}, {1000, 500}}});
    const EnhancedMetafile metafile = file.Finish();
    const QImage image = RenderMetafile(metafile, 100, 100);
    // Dashes of 10 pixels and gaps of 10 along the row.
    EXPECT_EQ(image.pixelColor(5, 50), kBlack);
    EXPECT_EQ(image.pixelColor(15, 50), kWhite);
    EXPECT_EQ(image.pixelColor(25, 50), kBlack);
    const int drawn = testsupport::CountColour(image, kBlack, 0, 50, 99, 50);
    // Five dashes of 10 pixels make 50 of the row's 100. The limits leave room for the ends of the
    // dashes but exclude a solid line and an empty row.
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 60);

    // Played into a recording the pen keeps its dashes.
    const EnhancedMetafile copy = Recorded([&](MetafileCanvas& canvas) {
        PlayMetafile(canvas, metafile, {0, 0, 100, 100});
    });
    bool found = false;
    for (const EmfRecordView& record : copy.Records()) {
        if (record.type != EmrExtCreatePen)
            continue;
        const auto pen = EmrExtCreatePenRecord::Read(record);
        ASSERT_TRUE(pen.has_value());
        // The style also carries the pen's type and cap, so the line style has to be masked out
        // before it is compared.
        EXPECT_EQ(pen->style & EmfPenStyleMask, EmfPenUserStyle);
        // The lengths remain the logical units of the original record, although the picture was
        // played into a rectangle of another size.
        EXPECT_EQ(pen->dashes, (std::vector<uint32_t>{100, 100}));
        found = true;
    }
    // Without this the test would pass if the recording held no such pen record at all.
    EXPECT_TRUE(found);
}

// A path widened by a 10-pixel pen and filled covers 5 pixels either side of its line, drawn
// straight onto an image and played from a recording alike.
TEST(MetafilePlayer, AWidenedPathFillsWhatItsStrokeWouldCover) {
    testsupport::QtTestApp();
    // Takes the common base of both canvases, so the same calls draw onto the image and into the
    // recording.
    const auto draw = [](DeviceContext& canvas) {
        canvas.SelectPen(PenSpec{PenStyle::Solid, 10, RgbColour(0, 0, 0), PenCap::Flat, PenJoin::Miter});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
        // The outline of a widened line can overlap itself, as at the corner. Winding fills such
        // places, while the alternate rule could leave holes in them.
        canvas.SetPolyFillMode(PolyFillMode::Winding);
        const CanvasPoint line[3] = {{20, 50}, {60, 50}, {60, 90}};
        canvas.BeginPath();
        canvas.Polyline(line, 3);
        canvas.EndPath();
        // Replaces the line with the outline of its stroke, using the pen selected at this moment.
        // The pen therefore has to be chosen before, and the path ended; the fill afterwards uses
        // only the brush.
        canvas.WidenPath();
        canvas.FillPath();
    };
    QImage direct = testsupport::WhiteImage(100, 100);
    {
        PainterCanvas canvas(&direct);
        draw(canvas);
    }
    // A page of 10 x 10 mm whose logical units are tenths of a millimetre.
    EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(1000);
    metafile.SetHundredthMmHeight(1000);
    {
        MetafileCanvas canvas(metafile, ScreenCapabilities());
        const DeviceCapabilities device = canvas.Reference();
        canvas.SetMapMode(MapMode::Anisotropic);
        // 100 units on 10 mm, rendered onto 100 pixels, give one pixel to a unit. The coordinates
        // checked below thus hold for both images.
        canvas.SetWindowExtent(100, 100);
        canvas.SetViewportExtent(static_cast<int>(std::lround(10.0 * device.pixelWidth / device.mmWidth)),
                                 static_cast<int>(std::lround(10.0 * device.pixelHeight / device.mmHeight)));
        draw(canvas);
    }
    const QImage played = RenderMetafile(metafile, 100, 100);
    // The cast gives both pointers the same type, which the braced list needs: one image is const
    // and the other is not.
    for (const QImage* image : {static_cast<const QImage*>(&direct), &played}) {
        const auto at = [&](int x, int y) { return image->pixelColor(x, y); };
        EXPECT_EQ(at(40, 47), kRed) << "inside the widened line";
        EXPECT_EQ(at(40, 53), kRed);
        EXPECT_EQ(at(58, 80), kRed) << "the second segment";
        EXPECT_EQ(at(40, 42), kWhite) << "beyond half the pen's width";
        // The line starts at x 20. A square cap would reach 5 pixels back to 15 and cover this
        // pixel.
        EXPECT_EQ(at(16, 50), kWhite) << "flat at its start";
        EXPECT_EQ(at(40, 50), kRed) << "filled, not stroked: no black outline";
    }
}

TEST(MetafilePlayer, RunLengthAndEmbeddedPictureBitmapsAreDrawn) {
    testsupport::QtTestApp();
    // The run-length codes refer to these by index: 0 is white, 1 is red and 2 is blue.
    const std::vector<QRgb> palette = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    // 8 bits: the bottom row 2 red then 2 blue, an end of row, the top row a literal run of
    // red, blue, red, blue (padded to a word), the end.
    const std::vector<uint8_t> rle8 = {2, 1, 2, 2, 0, 0, 0, 4, 1, 2, 1, 2, 0, 1};
    // 4 bits: the bottom row 4 pixels alternating red and blue, then a jump of one row up and
    // one column in, one blue pixel, the end.
    const std::vector<uint8_t> rle4 = {4, 0x12, 0, 0, 0, 2, 1, 0, 1, 0x22, 0, 1};
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    HandWritten file;
    // The fourth argument is the bitmap's compression number: 1 for run lengths of 8 bits, 2 for
    // those of 4 bits and 5 for an embedded PNG. Four by two pixels on 400 by 200 units cover 10
    // by 10 image pixels each, so the samples at 5, 15, 25 and 35 hit their centres.
    file.Add(BitmapRecord(4, 2, 8, 1, palette, rle8, {0, 0, 400, 200}));
    file.Add(BitmapRecord(4, 2, 4, 2, palette, rle4, {0, 500, 400, 700}));
    // An embedded picture brings its own colours and size, so the palette stays empty and the bits
    // are the PNG file's bytes. Its two pixels meet at image column 80.
    file.Add(
        BitmapRecord(2, 1, 24, 5, {}, std::vector<uint8_t>(png.begin(), png.end()), {600, 0, 1000, 200}));
    // Codes that run past their data draw nothing.
    file.Add(BitmapRecord(4, 2, 8, 1, palette, {0, 9, 1}, {600, 500, 1000, 700}));
    const QImage image = RenderMetafile(file.Finish(), 100, 100);
    // The stretch smooths the edges between the bitmap's pixels.
    const auto near = [&](int x, int y, const QColor& colour) {
        const QColor drawn = image.pixelColor(x, y);
        // Red and blue differ by 255 in two channels, so 48 allows for smoothing without taking
        // one for the other.
        return std::abs(drawn.red() - colour.red()) < 48 && std::abs(drawn.green() - colour.green()) < 48 &&
               std::abs(drawn.blue() - colour.blue()) < 48;
    };
    const QColor blue(0, 0, 255);
    EXPECT_TRUE(near(5, 15, kRed)) << "8 bits, bottom row";
    EXPECT_TRUE(near(35, 15, blue));
    EXPECT_TRUE(near(15, 5, blue)) << "8 bits, top row literally";
    EXPECT_TRUE(near(25, 5, kRed));
    EXPECT_TRUE(near(5, 65, kRed)) << "4 bits, bottom row";
    EXPECT_TRUE(near(15, 65, blue));
    EXPECT_TRUE(near(15, 55, blue)) << "4 bits, after the jump";
    EXPECT_TRUE(near(5, 55, kWhite)) << "not reached: palette colour 0";
    EXPECT_TRUE(near(70, 10, kRed)) << "PNG";
    EXPECT_TRUE(near(90, 10, blue));
    // The codes announce nine literal pixels, but only one byte follows. The reader has to stop
    // there instead of reading on.
    EXPECT_TRUE(near(80, 60, kWhite)) << "a bitmap whose codes run past its data";
}

namespace {

// A picture of many records, large enough to be played in bands: wide and thin lines crossing
// the whole page, fills under both fill modes, hatches, an exclusive-or pen, paths stroked, filled
// and made the clip, saved and restored states, and texts plain, turned and with ligatures.
void DrawManyRecords(MetafileCanvas& canvas) {
    // Multiplies before dividing, so that whole-number division loses less than a pixel, and never
    // divides by zero if the device reports no size.
    const int width = canvas.Reference().pixelWidth * 100 / std::max(1, canvas.Reference().mmWidth);
    const int height = canvas.Reference().pixelHeight * 50 / std::max(1, canvas.Reference().mmHeight);
    // A fixed seed makes the picture repeatable, so a failure can be reproduced.
    uint32_t seed = 5;
    const auto next = [&seed](int range) {
        // The arithmetic is unsigned because it is meant to wrap around at 32 bits, which would be
        // undefined for signed numbers.
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after short periods, so they are shifted out.
        // The result is 0 to range - 1, and the range must be positive.
        return static_cast<int>((seed >> 12) % static_cast<uint32_t>(range));
    };
    FontSpec plain;
    plain.face = "Liberation Sans";
    plain.height = -11;
    FontSpec turned = plain;
    turned.face = "DejaVu Sans";
    turned.escapement = 450;
    for (int i = 0; i < 4000; ++i) {
        // Lines cross the whole page, often from band to band; shapes are smaller.
        const bool line = i % 10 < 2 || i % 10 == 4 || i % 10 == 8;
        const int reach = line ? width + 40 : 60;
        // Runs from 20 before the page to 19 past it, so that shapes also cross the edges of the
        // picture.
        const CanvasPoint centre{next(width + 40) - 20, next(height + 40) - 20};
        std::vector<CanvasPoint> points;
        // Lines get 2 to 6 points and shapes 3 to 14, so a polygon of the second kind has at least
        // its three corners.
        const int count = line ? 2 + next(5) : 3 + next(12);
        for (int k = 0; k < count; ++k)
            points.push_back(line ? CanvasPoint{next(reach) - 20, next(height + 40) - 20}
                                  : CanvasPoint{centre.x + next(reach) - reach / 2, centre.y + next(reach) - reach / 2});
        switch (i % 10) {
        case 0:
        case 1:
            canvas.SelectPen(PenSpec{PenStyle::Solid, i % 2 == 0 ? 0 : 3, RgbColour(next(256), 0, 90)});
            canvas.Polyline(points.data(), count);
            break;
        case 2:
            canvas.SelectPen(PenSpec{PenStyle::Dash, 0, RgbColour(0, next(256), 0)});
            canvas.SelectBrush(BrushSpec{BrushStyle::Hatched, RgbColour(0, 0, 255), HatchStyle::DiagonalCross});
            canvas.Polygon(points.data(), count);
            break;
        case 3: {
            // The mode stays in force after this case, so later polygons and paths are filled
            // under both rules as well.
            canvas.SetPolyFillMode(i % 20 == 3 ? PolyFillMode::Winding : PolyFillMode::Alternate);
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(next(256), next(256), 200)});
            canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
            // Splits the points into two figures without losing one: 7 become 4 and 3. With 6 the
            // second would have only 2, too few for an area, and the case draws nothing.
            const int counts[2] = {count / 2 + 1, count - count / 2 - 1};
            if (counts[1] >= 3)
                canvas.PolyPolygon(points.data(), counts, 2);
            break;
        }
        case 4:
            // Exclusive-or shows what copying would hide: a pixel drawn twice by the same record,
            // for instance by two bands, returns to its old colour. The mode is set back below, so
            // that the other cases draw plainly.
            canvas.SetMixMode(MixXorPen);
            canvas.SelectPen(PenSpec{PenStyle::Solid, 2, RgbColour(255, 255, 0), PenCap::Flat, PenJoin::Bevel});
            canvas.Polyline(points.data(), count);
            canvas.SetMixMode(MixCopyPen);
            break;
        case 5:
            canvas.SelectFont(i % 20 == 5 ? plain : turned);
            canvas.SetTextColour(RgbColour(next(128), 0, 0));
            // The text with ligatures comes at i = 5, 35, 65 and so on, which falls on the plain
            // and the turned font in turn.
            canvas.TextOut(points[0].x, points[0].y, i % 30 == 5 ? "office fi" : "Q" + std::to_string(i));
            break;
        case 6:
            canvas.BeginPath();
            canvas.Polygon(points.data(), count);
            canvas.EndPath();
            canvas.SelectPen(PenSpec{PenStyle::Solid, 2, RgbColour(0, 120, 0), PenCap::Square, PenJoin::Bevel});
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(200, 200, 0)});
            if (i % 20 == 6)
                canvas.StrokeAndFillPath();
            else
                canvas.StrokePath();
            break;
        case 7:
            if (i % 40 == 7) {
                // Everything up to a restoring is clipped to a path.
                canvas.SaveState();
                canvas.BeginPath();
                canvas.Ellipse(points[0].x - 60, points[0].y - 40, points[0].x + 60, points[0].y + 40);
                canvas.EndPath();
                canvas.SelectClipPath(ClipCombine::Copy);
            } else if (i % 40 == 27) {
                // Ends what was saved 20 steps earlier, including the pens, brushes and clips set
                // since. As 4000 is a whole number of 40-step rounds, each saving has its
                // restoring and none is left open at the end.
                canvas.RestoreState(-1);
            } else {
                canvas.SelectPen(PenSpec{PenStyle::Solid, 0, RgbColour(60, 60, 60)});
                canvas.Rectangle(points[0].x, points[0].y, points[0].x + next(30), points[0].y + next(30));
            }
            break;
        case 8:
            // Intersecting with the same rectangle again changes nothing more, so repeating this
            // does not shrink the clip.
            canvas.IntersectClipRect(0, 0, width, height);
            canvas.SelectPen(PenSpec{PenStyle::Solid, 5, RgbColour(0, 0, next(256)), PenCap::Flat, PenJoin::Miter});
            canvas.Polyline(points.data(), std::min(count, 4));
            break;
        default:
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(90, next(256), 90)});
            canvas.Ellipse(points[0].x, points[0].y, points[0].x + next(40), points[0].y + next(20));
            break;
        }
    }
}

// Plays the metafile onto the image through a canvas with a pen and a clip of its own, then draws
// with them; by bands or one record after another.
QImage PlayedOnto(const EnhancedMetafile& metafile, const CanvasRect& rectangle, QImage image, bool recordByRecord) {
    // The image is a parameter by value. Drawing detaches it from the caller's copy, so the same
    // ground can be used for both ways of playing.
    PainterCanvas canvas(&image);
    canvas.SelectPen(PenSpec{PenStyle::Solid, 4, RgbColour(1, 2, 3)});
    // Wider than the rectangle played into, which ends at (613, 407), so it cuts nothing from the
    // picture, but narrower than the image, so that losing it would show.
    canvas.IntersectClipRect(0, 0, 620, 412);
    if (recordByRecord) {
        EnumerateMetafile(canvas, metafile, rectangle, [](MetafilePlayback& playback, const EmfRecordView& record) {
            playback.Play(record);
            return true;
        });
    } else {
        PlayMetafile(canvas, metafile, rectangle);
    }
    EXPECT_EQ(canvas.Pen().width, 4);
    EXPECT_EQ(canvas.MixModeNow(), MixCopyPen);
    // The box reaches past the clip on purpose. Its left side, 4 pixels wide around x 610, shows
    // the pen, and its part beyond x 620 must stay undrawn.
    canvas.Rectangle(610, 400, 630, 420);
    return image;
}

} // namespace

// A large metafile played onto an image draws the same pixels as playing it one record after
// another, whether it was recorded here or read from a file, and leaves the canvas's state as
// it was.
TEST(MetafilePlayer, ALargePictureDrawsAsPlayingItRecordByRecord) {
    testsupport::QtTestApp();
    const EnhancedMetafile recorded = Recorded(DrawManyRecords);
    // Keeps the comparison meaningful: a picture that became much smaller might no longer be
    // played in bands, and both sides would then do the same.
    ASSERT_GT(recorded.ByteSize(), 512u * 1024u) << recorded.ByteSize();
    const std::vector<uint8_t> file = recorded.FileBytes();
    EnhancedMetafile read;
    std::string message;
    ASSERT_TRUE(read.LoadFromBytes(file.data(), file.size(), "many.emf", message)) << message;
    const CanvasRect rectangle{13, 7, 613, 407};
    const struct {
        const EnhancedMetafile* metafile;
        QImage::Format format;
    } plays[] = {{&recorded, QImage::Format_RGB32},
                 {&recorded, QImage::Format_ARGB32_Premultiplied},
                 {&read, QImage::Format_RGB32}};
    for (const auto& [metafile, format] : plays) {
        QImage ground(630, 420, format);
        // Neither white nor a colour of the check below, so a background wrongly painted white
        // would be noticed.
        ground.fill(QColor(250, 240, 230));
        const QImage image = PlayedOnto(*metafile, rectangle, ground, false);
        // The tolerance and the permitted share are both zero: each pixel has to be identical,
        // also along smoothed edges and where bands meet.
        EXPECT_EQ(testsupport::DifferingPixelShare(image, PlayedOnto(*metafile, rectangle, ground, true), 0), 0.0);
        // The canvas's pen and clip drew the last rectangle as they were before the playing.
        EXPECT_EQ(image.pixelColor(610, 408), QColor(1, 2, 3));
        EXPECT_EQ(image.pixelColor(625, 408), QColor(250, 240, 230));
    }
}
