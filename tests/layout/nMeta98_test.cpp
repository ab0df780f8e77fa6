// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nMeta98.h"

#include "base/nDefault.h"
#include "platform/MetafileCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <functional>

using platform::CanvasRect;

namespace {

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Paints far past the 100 x 100 test images on every side, so the red that remains shows exactly
// where clipping let it through. The null pen keeps an outline from adding to the edges.
void FillEverything(platform::DeviceContext& canvas) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    canvas.Rectangle(-100, -100, 500, 500);
}

// The red share of the image as a rectangle: its left, top, right and bottom (inclusive).
CanvasRect RedBox(const QImage& image) {
    // Starts inside out, so the first red pixel sets all four sides. An image with no red keeps a
    // right and bottom of -1, which matches none of the expected boxes.
    CanvasRect box{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == kRed) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// A metafile recorded in pixels of the screen, on a page as large as 100 x 100 of them.
platform::EnhancedMetafile Recorded(const std::function<void(platform::DeviceContext&)>& draw) {
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    platform::EnhancedMetafile metafile;
    // The page size is given in hundredths of a millimetre: 100 pixels times the millimetres per
    // pixel, times 100. Played into a 100 x 100 rectangle, one recorded unit then falls on one
    // image pixel, which lets the tests name pixels directly.
    metafile.SetHundredthMmWidth(100 * screen.mmWidth * 100 / screen.pixelWidth);
    metafile.SetHundredthMmHeight(100 * screen.mmHeight * 100 / screen.pixelHeight);
    platform::MetafileCanvas canvas(metafile, screen);
    draw(canvas);
    return metafile;
}

QImage Played(const platform::EnhancedMetafile& metafile, bool fullFilter, bool clip = true) {
    // The filter is chosen by this global switch, not by a parameter, so it must be set before
    // playing and is set back to false afterwards for the other tests.
    PreferenceSwitches.win95DottedLines = fullFilter;
    QImage image = testsupport::WhiteImage(100, 100);
    {
        // The inner block ends the painter canvas before the image is returned.
        platform::PainterCanvas canvas(&image);
        PlayMetafileClipped(canvas, metafile, CanvasRect{0, 0, 100, 100}, clip);
    }
    PreferenceSwitches.win95DottedLines = false;
    return image;
}

// Inserts an end record before the record of the type (its n-th occurrence).
platform::EnhancedMetafile WithEndBefore(const platform::EnhancedMetafile& metafile, uint32_t type,
                                         int occurrence) {
    // Works on the bytes of the file because a normal recording has no end record in its middle.
    // Each record starts with its type and, four bytes on, its size in bytes, so adding the size
    // leads to the next record.
    std::vector<uint8_t> bytes = metafile.FileBytes();
    size_t offset = 0;
    int seen = 0;
    while (offset < bytes.size()) {
        // The count goes up only when the type matches, as the second half of the condition is not
        // evaluated otherwise.
        if (platform::ReadU32LE(bytes.data() + offset) == type && ++seen == occurrence)
            break;
        offset += platform::ReadU32LE(bytes.data() + offset + 4);
    }
    platform::ByteWriter end;
    platform::EmrEndOfFile().Write(end);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), end.Bytes().begin(), end.Bytes().end());
    // Byte 48 of the header holds the length of the whole file, which has grown by the inserted
    // record.
    platform::WriteU32LE(bytes.data() + 48, static_cast<uint32_t>(bytes.size()));
    platform::EnhancedMetafile result;
    std::string message;
    EXPECT_TRUE(result.LoadFromBytes(bytes.data(), bytes.size(), "ends.emf", message)) << message;
    return result;
}

} // namespace

TEST(nMeta98, PushedRectanglesClipWithinTheBaseAndPopsGoBackToTheRectangleAlone) {
    testsupport::QtTestApp();
    // Right and bottom are exclusive in a clip rectangle but inclusive in RedBox, so a clip up to
    // 80 shows as 79.
    const CanvasRect base{0, 0, 80, 80};
    struct Case {
        const char* label;
        const CanvasRect* base;
        // With no pops, the inner rectangle from 40 and the base up to 80 leave 40 to 79. After
        // one pop the outer rectangle, 20 to 120, applies without the base, so red runs on to the
        // image's edge at 99. After two pops the base alone is back, 0 to 79.
        int pops;
        CanvasRect expected;
    } cases[] = {{"base and innermost", &base, 0, {40, 40, 79, 79}},
                 {"inner popped: the outer alone, past the base", &base, 1, {20, 20, 99, 99}},
                 {"all popped: the base", &base, 2, {0, 0, 79, 79}},
                 {"without base: the innermost", nullptr, 0, {40, 40, 99, 99}},
                 {"without base, all popped: everything", nullptr, 2, {0, 0, 99, 99}}};
    for (const Case& c : cases) {
        // The base is global and has to be in place before the first push, which clips against it.
        SetBaseClipRect(c.base);
        QImage image = testsupport::WhiteImage(100, 100);
        {
            platform::PainterCanvas canvas(&image);
            PushClipRect(canvas, CanvasRect{20, 20, 120, 120});
            PushClipRect(canvas, CanvasRect{40, 40, 140, 140});
            for (int i = 0; i < c.pops; ++i)
                PopClipRect(canvas);
            FillEverything(canvas);
            // Undoes the pushes a case left in place, so that two pushes meet two pops and the
            // next case starts with an empty stack.
            for (int i = c.pops; i < 2; ++i)
                PopClipRect(canvas);
        }
        EXPECT_EQ(RedBox(image), c.expected) << c.label;
        EXPECT_EQ(ClipStackDepth(), 0) << c.label;
    }
    // The base was handed over as a pointer to a local of this test, so it must be cleared before
    // that local goes away.
    SetBaseClipRect(nullptr);
}

TEST(nMeta98, ClippedPlayingKeepsAMetafileInsideItsRectangle) {
    testsupport::QtTestApp();
    // Its rectangle runs from -100 to 500 on a page of 100 x 100, so it reaches beyond any
    // rectangle it is played into here.
    const platform::EnhancedMetafile spilling = Recorded(FillEverything);
    QImage image = testsupport::WhiteImage(100, 100);
    {
        platform::PainterCanvas canvas(&image);
        // The 100-unit page is scaled down to 40 x 40 pixels. The drawing would still cover the
        // whole image, as the unclipped run below shows, so only the clip holds the red to 20..59
        // and 30..69.
        PlayMetafileClipped(canvas, spilling, CanvasRect{20, 30, 60, 70}, true);
    }
    EXPECT_EQ(RedBox(image), (CanvasRect{20, 30, 59, 69}));
    image = testsupport::WhiteImage(100, 100);
    {
        platform::PainterCanvas canvas(&image);
        PlayMetafileClipped(canvas, spilling, CanvasRect{20, 30, 60, 70}, false);
    }
    EXPECT_EQ(RedBox(image), (CanvasRect{0, 0, 99, 99})) << "unclipped, it spills over";
    EXPECT_EQ(ClipStackDepth(), 0);
}

TEST(nMeta98, TheFullFilterDrawsExtendedPensOutsideTheirBracketsAsPlainPens) {
    testsupport::QtTestApp();
    auto line = [](platform::DeviceContext& canvas, int y) {
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 12, platform::RgbColour(255, 0, 0),
                                           platform::PenCap::Flat, platform::PenJoin::Miter});
        canvas.MoveTo(30, y);
        canvas.LineTo(70, y);
        // Puts the default pen back, so each line selects its wide pen anew, inside or outside the
        // brackets as the case may be.
        canvas.SelectPen(platform::PenSpec{});
    };
    const std::string open = "VALID PEN", close = "VALID PEN END";
    const platform::EnhancedMetafile metafile = Recorded([&](platform::DeviceContext& canvas) {
        line(canvas, 20); // outside the brackets
        // The brackets are comment records holding just the letters, without a closing zero. They
        // mark the stretch in which extended pens are left as recorded.
        canvas.Comment(reinterpret_cast<const uint8_t*>(open.data()), open.size());
        line(canvas, 50); // inside: the painter made this pen on purpose
        canvas.Comment(reinterpret_cast<const uint8_t*>(close.data()), close.size());
        line(canvas, 80);
    });
    struct Case {
        const char* label;
        bool full;
        bool roundEnds[3];
    } cases[] = {{"light filter: every pen as it is", false, {false, false, false}},
                 {"full filter: plain pens outside the brackets", true, {true, false, true}}};
    for (const Case& c : cases) {
        const QImage image = Played(metafile, c.full);
        const int rows[3] = {20, 50, 80};
        for (int i = 0; i < 3; ++i) {
            // The middle of the line must be red under both filters: a pen may be changed, but its
            // line is not dropped.
            EXPECT_EQ(image.pixelColor(50, rows[i]), kRed) << c.label << ", line " << i;
            EXPECT_EQ(image.pixelColor(26, rows[i]) == kRed, c.roundEnds[i]) << c.label << ", line " << i;
        }
    }
    // The flag outlives the playing, so a closing bracket that was missed would still show here.
    EXPECT_FALSE(PensValid()) << "the closing bracket was met";
}

TEST(nMeta98, OnlyTheFullFilterStopsAtAnEndRecord) {
    testsupport::QtTestApp();
    // The second rectangle record is the one at 60, so the end record lands between the two
    // squares: the first lies before it, the second after it.
    const platform::EnhancedMetafile twoParts =
        WithEndBefore(Recorded([](platform::DeviceContext& canvas) {
                          canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
                          canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                                                 platform::RgbColour(255, 0, 0)});
                          canvas.Rectangle(0, 0, 40, 40);
                          canvas.Rectangle(60, 60, 100, 100);
                      }),
                      platform::EmrRectangle, 2);
    const QImage light = Played(twoParts, false);
    EXPECT_EQ(light.pixelColor(10, 10), kRed);
    EXPECT_EQ(light.pixelColor(80, 80), kRed) << "records after the end record are still played";
    const QImage full = Played(twoParts, true);
    // The first square shows that playing stopped at the end record and did not refuse the
    // metafile as a whole.
    EXPECT_EQ(full.pixelColor(10, 10), kRed);
    EXPECT_EQ(full.pixelColor(80, 80), kWhite);
}

TEST(nMeta98, CompactTextDrawsItsFirstCharacterAtTheCurrentPosition) {
    testsupport::QtTestApp();
    // Another program's metafile: a move, then a compact text record for far away.
    const platform::EnhancedMetafile recorded = Recorded([](platform::DeviceContext& canvas) {
        platform::FontSpec font;
        font.height = -30;
        canvas.SelectFont(font);
        // Sets the current position that the text is expected to use in place of its own reference
        // point.
        canvas.MoveTo(10, 10);
    });
    std::vector<uint8_t> bytes = recorded.FileBytes();
    platform::ByteWriter text;
    {
        platform::EmfRecordWriter record(text, platform::EmrSmallTextOut);
        // The record's own reference point, 500, 500, lies far outside the 100 x 100 image, so
        // text drawn there would leave no ink at all.
        text.I32(500);
        text.I32(500);
        // Two characters, stored in one byte each and with no rectangle before them, as the flags
        // in the next field say. The reader needs those flags to find where the text starts.
        text.U32(2);
        text.U32(platform::EmfTextNoRect | platform::EmfTextSmallChars);
        text.U32(1);
        text.F32(0);
        text.F32(0);
        text.Raw(std::string("WW"));
    }
    // The end record takes the last 20 bytes of the file, so this puts the text just before it,
    // after the font selection and the move.
    bytes.insert(bytes.end() - 20, text.Bytes().begin(), text.Bytes().end());
    // As in WithEndBefore, the file length in the header has to follow the inserted bytes.
    platform::WriteU32LE(bytes.data() + 48, static_cast<uint32_t>(bytes.size()));
    platform::EnhancedMetafile metafile;
    std::string message;
    ASSERT_TRUE(metafile.LoadFromBytes(bytes.data(), bytes.size(), "text.emf", message)) << message;
    // Both filters must place the text in the same way.
    for (const bool full : {false, true}) {
        const QImage image = Played(metafile, full);
        // Ink is every pixel that is not pure white, so softened edges of the letter count too.
        // More than 20 such pixels rules out an empty image, for which the comparison below would
        // hold as well.
        const int ink = 10000 - testsupport::CountColour(image, kWhite, 0, 0, 99, 99);
        // Ink in the top left quarter equal to the ink in the whole image means that nothing was
        // drawn outside that quarter.
        const int nearPosition = 50 * 50 - testsupport::CountColour(image, kWhite, 0, 0, 49, 49);
        EXPECT_GT(ink, 20) << full;
        EXPECT_EQ(nearPosition, ink) << "drawn at the current position";
        // One character: the ink of one W, not two.
        int rightmost = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.pixelColor(x, y) != kWhite)
                    rightmost = std::max(rightmost, x);
        // Starting at x = 10, the letter gets 40 pixels of room.
        EXPECT_LT(rightmost, 10 + 40) << full;
    }
}
