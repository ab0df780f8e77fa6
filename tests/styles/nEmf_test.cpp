// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmf.h"

#include "platform/CanvasFont.h"
#include "platform/MetafilePlayer.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using platform::CanvasRect;

namespace {

// Records drawings in a Temf and checks the mapping, the records and the played-back pixels, then
// moves on to files, the clipboard and page previews. The usual path is to set the size in
// millimetres, draw on the canvas, close it, and play or read the metafile. The helper turns a
// length into device pixels from the screen's own pixel and millimetre sizes, so the expected
// values follow the machine the tests run on. Each test calls QtTestApp before it touches a
// metafile.
int PagePixels(double millimetres, int pixels, int deviceMm) {
    return static_cast<int>(std::lround(millimetres * pixels / deviceMm));
}

} // namespace

TEST(Temf, TenthsOfAMillimetreFromTheTopOrTheBottomCorner) {
    testsupport::QtTestApp();
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    // 1000 units of a tenth of a millimetre are 100 mm, so this is the pixel where logical 1000
    // has to land.
    const int page = PagePixels(100, screen.pixelWidth, screen.mmWidth);
    struct Case {
        const char* label;
        // With y up, logical 0 lies on the bottom edge, so the same line ends top right: device y
        // 0 instead of page, and row 2 instead of 197 in the played picture.
        bool yUp;
        int endX, endY;       // device pixel of logical (1000, 1000)
        int cornerX, cornerY; // the corner of a 200 x 200 picture the line ends in
    } cases[] = {{"y down", false, page, page, 197, 197}, {"y up", true, page, 0, 197, 2}};
    for (const Case& c : cases) {
        Temf metafile;
        metafile.YAxisUp = c.yUp;
        metafile.SetWidthMm(100);
        metafile.SetHeightMm(100);
        TmyCanvas& canvas = metafile.Canvas();
        EXPECT_EQ(MmToEmfX(canvas, 50), 500);
        // 0.06 mm is 0.6 of a unit; cutting off the fraction would give 0.
        EXPECT_EQ(MmToEmfY(canvas, 0.06), 1) << "rounded";
        double x, y;
        canvas.LogicalToDevice(1000, 1000, x, y);
        EXPECT_NEAR(x, c.endX, 1) << c.label;
        EXPECT_NEAR(y, c.endY, 1) << c.label;
        // A width of 20 units is 2 mm, or 4 pixels when 100 mm are played into 200 pixels. That is
        // thick enough to cover the checked pixel close to the corner.
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 20, 0});
        canvas.MoveTo(0, 0);
        canvas.LineTo(1000, 1000);
        // The recording has to be finished before it can be played.
        metafile.CloseCanvas();
        QImage image = testsupport::WhiteImage(200, 200);
        {
            // The inner block destroys the canvas before the pixels are read, so nothing is still
            // painting on the image.
            platform::PainterCanvas target(&image);
            metafile.Play(target, CanvasRect{0, 0, 200, 200});
        }
        EXPECT_EQ(image.pixelColor(c.cornerX, c.cornerY), QColor(0, 0, 0)) << c.label;
        // 199 - cornerY mirrors the row, 197 to 2 and 2 to 197. White there shows that the line
        // did not run along the other diagonal.
        EXPECT_EQ(image.pixelColor(c.cornerX, 199 - c.cornerY), QColor(255, 255, 255)) << c.label;
    }
}

TEST(Temf, PixelSizesComeFromTheMetafileUnlessSet) {
    testsupport::QtTestApp();
    Temf metafile;
    metafile.SetWidthMm(100);
    // Until a pixel width is set, the getter passes on what the metafile derives from its
    // millimetres.
    EXPECT_EQ(metafile.WidthPixels(), metafile.Metafile().PixelWidth());
    EXPECT_EQ(metafile.Metafile().HundredthMmWidth(), 10000);
    metafile.SetWidthPixels(500);
    EXPECT_EQ(metafile.WidthPixels(), 500);
    metafile.SetHeightMm(12.345);
    // 12.345 mm is nominally 1234.5 hundredths, which goes to the even 1234; rounding halves up
    // would give 1235.
    EXPECT_EQ(metafile.Metafile().HundredthMmHeight(), 1234) << "hundredths, halves to even";
}

TEST(Temf, PlayFittedCentresThePicturesProportions) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        // A 200 x 100 picture fills the width of the 100 x 100 target at half size. It is then 50
        // high, and the spare 50 rows are split into 25 above and 25 below. The tall picture works
        // the same way with columns.
        double width, height;
        CanvasRect expected;
    } cases[] = {{"twice as wide as high", 200, 100, {0, 25, 100, 75}},
                 {"twice as high as wide", 50, 100, {25, 0, 75, 100}},
                 {"no height", 50, 0, {-1, -1, -1, -1}}};
    for (const Case& c : cases) {
        Temf metafile;
        metafile.SetWidthMm(c.width);
        metafile.SetHeightMm(c.height);
        metafile.Canvas().SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        // Reaches past the picture on all sides: the largest one is 2000 units wide, so the fill
        // covers it whatever the case.
        metafile.Canvas().Rectangle(-10, -10, 5000, 5000);
        metafile.CloseCanvas();
        testsupport::RecordingCanvas target;
        // No fitted rectangle here has these values, so the case without height can show that the
        // result is left untouched when there is nothing to fit.
        CanvasRect used{-1, -1, -1, -1};
        metafile.PlayFitted(target, CanvasRect{0, 0, 100, 100}, used);
        EXPECT_EQ(used, c.expected) << c.label;
        // Without a height there are no proportions, and nothing at all may reach the target.
        EXPECT_EQ(target.OfKind("rectangle").size(), c.height > 0 ? 1u : 0u) << c.label;
    }
}

TEST(Temf, SpacedTextWritesEachCharacterAtItsMeasuredPlace) {
    testsupport::QtTestApp();
    Temf metafile;
    metafile.SetWidthMm(100);
    metafile.SetHeightMm(20);
    TmyCanvas& canvas = metafile.Canvas();
    platform::FontSpec font = canvas.Font();
    // A negative height asks for the character height rather than the cell height, here 5 mm.
    font.height = -50;
    canvas.SelectFont(font);
    platform::CanvasSize size;
    // Measuring leaves ReferenceCanvas with a font ten times as large, -500 for -50, while the
    // size comes back in the canvas's own units and agrees with its own measurements to within 1.
    EmfTextExtent(canvas, "Wavy", size);
    EXPECT_NEAR(size.width, canvas.TextWidth("Wavy"), 1);
    EXPECT_NEAR(size.height, canvas.TextExtent("Wavy").height, 1);
    EXPECT_EQ(canvas.ReferenceCanvas->Font().height, -500) << "the reference keeps the enlarged font";

    EmfSetTextAlign(canvas, platform::AlignRight | platform::AlignBaseline);
    EmfTextOutSpaced(canvas, 900, 150, "Wavy");
    // However the single characters are placed, the caller must find its alignment unchanged
    // afterwards.
    EXPECT_EQ(canvas.TextAlign(), static_cast<unsigned>(platform::AlignRight | platform::AlignBaseline));
    metafile.CloseCanvas();
    std::vector<platform::EmrTextRecord> texts;
    // Keeps the wide text records alone, in the order they were recorded, so the index below is
    // the position in the word.
    for (const auto& record : metafile.Metafile().Records())
        if (const auto text = record.type == platform::EmrExtTextOutW ? platform::EmrTextRecord::Read(record)
                                                                      : std::nullopt)
            texts.push_back(*text);
    ASSERT_EQ(texts.size(), 4u) << "one text record per character";
    EXPECT_EQ(texts[0].text, "W");
    // Right alignment at 900 puts the left edge of the whole word at 900 less its measured width,
    // and that is where the first character goes.
    EXPECT_EQ(texts[0].reference, (platform::CanvasPoint{900 - size.width, 150}));
    // The last character ends where the text was asked to end.
    const int lastAdvance = platform::MeasureText(font, "y").width;
    EXPECT_NEAR(texts[3].reference.x + lastAdvance, 900, 2);
    EXPECT_LT(texts[1].reference.x, texts[2].reference.x);
}

TEST(Temf, SavesLoadsAndSaysWhichFileFailed) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    ASSERT_TRUE(SaveBlankEmf(folder.file("blank.emf"), 210, 297));
    // left starts at -1 so that the 0 expected below can only have come from the call.
    double width = 0, height = 0, left = -1, bottom = -1, right = 0, top = 0;
    ASSERT_TRUE(EmfFileSizeMm(folder.file("blank.emf"), width, height));
    EXPECT_DOUBLE_EQ(width, 210);
    EXPECT_DOUBLE_EQ(height, 297);
    ASSERT_TRUE(EmfFileExtentMetres(folder.file("blank.emf"), left, bottom, right, top));
    EXPECT_DOUBLE_EQ(left, 0);
    // The extent is in metres, so 210 mm reads as 0.21.
    EXPECT_DOUBLE_EQ(right, 0.21);
    EXPECT_DOUBLE_EQ(top, 0.297);
    int pixelWidth = 0, pixelHeight = 0;
    ASSERT_TRUE(EmfFileSizePixels(folder.file("blank.emf"), pixelWidth, pixelHeight));
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    EXPECT_EQ(pixelWidth, PagePixels(210, screen.pixelWidth, screen.mmWidth));

    Temf metafile;
    EXPECT_FALSE(metafile.LoadFromFile(folder.write("bad.emf", "not a metafile at all")));
    EXPECT_NE(metafile.FileError().find("bad.emf"), std::string::npos);
    // Saving does not create the folder, so this fails, and the error has to name the path that
    // was asked for.
    EXPECT_FALSE(metafile.SaveToFile(folder.file("missing folder/x.emf")));
    EXPECT_NE(metafile.FileError().find("missing folder/x.emf"), std::string::npos);
    // The two failures before must leave the object usable.
    ASSERT_TRUE(metafile.LoadFromFile(folder.file("blank.emf")));
    EXPECT_DOUBLE_EQ(metafile.WidthMm(), 210);

    // Recording again after saving starts a new recording that replaces the old one.
    metafile.Canvas().Rectangle(0, 0, 10, 10);
    metafile.Clear();
    EXPECT_TRUE(metafile.Metafile().Empty());
    // Clearing drops the recording but keeps the size: 210 mm are 21000 hundredths.
    EXPECT_EQ(metafile.Metafile().HundredthMmWidth(), 21000);
}

TEST(Temf, TheClipboardGetsTheMetafile180MillimetresWideAndAPicture) {
    testsupport::QtTestApp();
    Temf metafile;
    metafile.SetWidthMm(90);
    metafile.SetHeightMm(30);
    metafile.Canvas().Rectangle(0, 0, 900, 300);
    ASSERT_TRUE(metafile.CopyToClipboard());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data("image/x-emf");
    platform::EnhancedMetafile copy;
    std::string message;
    ASSERT_TRUE(copy.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "clipboard",
                                   message))
        << message;
    // The copy is scaled to 180 mm wide, here by two, and the height follows, so 30 mm become 60.
    EXPECT_EQ(copy.HundredthMmWidth(), 18000);
    EXPECT_EQ(copy.HundredthMmHeight(), 6000);
    EXPECT_TRUE(data->hasImage());

    Temf empty;
    EXPECT_FALSE(empty.CopyToClipboard()) << "no width: no proportions to copy by";
}

TEST(Temf, PageSheetsAndFittedPreviewsAreDrawnWithTheirShadows) {
    testsupport::QtTestApp();
    testsupport::RecordingCanvas canvas;
    // At 0.001 metres to a pixel, one millimetre is one pixel, so the sheet measures 210 x 297
    // pixels and reaches upwards from 0 to -297.
    DrawPageSheet(canvas, 0, 210, 297, 0, 0, 0.001);
    EXPECT_EQ(PageSheet.lastPageRect, (CanvasRect{0, -297, 210, 0}));
    EXPECT_DOUBLE_EQ(PageSheet.pixelsPerMm, 1);
    EXPECT_DOUBLE_EQ(PageSheet.pageHeightMetres, 0.297);
    auto rectangles = canvas.OfKind("rectangle");
    ASSERT_EQ(rectangles.size(), 3u);
    // The order is shadow, sheet, frame, each painted over the one before. The shadow is the sheet
    // moved by 10 pixels right and down, from (0, -297) to (10, -287).
    EXPECT_EQ(rectangles[0].points, (std::vector<platform::CanvasPoint>{{10, -287}, {220, 10}}))
        << "shadow, 1 cm";
    EXPECT_EQ(rectangles[0].brush.colour, platform::RgbColour(128, 128, 128));
    EXPECT_EQ(rectangles[1].brush.colour, platform::RgbColour(255, 255, 255));
    EXPECT_EQ(rectangles[2].pen.colour, platform::RgbColour(192, 192, 192));
    // The frame has no fill, otherwise it would paint over the sheet.
    EXPECT_EQ(rectangles[2].brush.style, platform::BrushStyle::Null);

    testsupport::RecordingCanvas flipped;
    DrawPageSheet(flipped, 500, 210, 297, 0, 0, 0.001);
    // A height of 500 mirrors y as 500 - y, so -297 becomes 797 and 0 becomes 500.
    EXPECT_EQ(flipped.OfKind("rectangle")[1].points,
              (std::vector<platform::CanvasPoint>{{0, 797}, {210, 500}}));
    EXPECT_EQ(PageSheet.lastPageRect, (CanvasRect{0, -297, 210, 0})) << "kept before the flip";

    Temf picture;
    picture.SetWidthMm(100);
    picture.SetHeightMm(50);
    picture.CloseCanvas();
    testsupport::RecordingCanvas preview;
    DrawEmfFitted(preview, CanvasRect{0, 0, 104, 104}, picture.Metafile(), true);
    rectangles = preview.OfKind("rectangle");
    ASSERT_GE(rectangles.size(), 2u);
    // The shadow takes 4 of the 104 pixels, leaving 100 x 100 for the picture. At 2 to 1 it fills
    // rows 25 to 75, and its shadow lies 4 further right and down.
    EXPECT_EQ(rectangles[0].points, (std::vector<platform::CanvasPoint>{{4, 29}, {104, 79}}));
    EXPECT_EQ(rectangles[1].points, (std::vector<platform::CanvasPoint>{{0, 25}, {100, 75}}));
}
