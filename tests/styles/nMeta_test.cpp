// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nMeta.h"

#include "platform/MessageService.h"
#include "platform/PrinterList.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "layout/nPrintBase2.h"
#include "tests/support/FakePrintService.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Records pages through Tmeta and checks where logical points land, which device the page is
// measured against, and how a saved page plays back. Scale, size and mapping kind are set first,
// because PageCanvas builds the canvas from them once and then returns the same one. A corner is
// given as a share of the page, so one table serves any screen. A printer page uses the print
// manager's device if there is one; otherwise it falls back to the screen and says why in
// LastError.
struct Corner {
    int x, y;                // logical
    double deviceX, deviceY; // share of the page's width and height on the device
};

} // namespace

TEST(Tmeta, MappingKindsPutTheCornersOfAPage) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        int kind;
        std::vector<Corner> corners;
    };
    // At a scale of 10, a 210 x 297 mm page is 2100 x 2970 units. With y down the origin is the
    // top left corner; with y up it is the bottom left, so (0, 0) has the vertical share 1.
    const std::vector<Case> cases = {
        {"kind 1, y down", 1, {{0, 0, 0, 0}, {2100, 2970, 1, 1}}},
        {"kind 5 is kind 1", 5, {{2100, 2970, 1, 1}}},
        {"kind 0, y up", 0, {{0, 0, 0, 1}, {0, 2970, 0, 0}, {2100, 2970, 1, 0}}},
        {"kind 2, y up", 2, {{0, 0, 0, 1}, {0, 2970, 0, 0}}},
    };
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    // Left unrounded, so half a pixel is enough tolerance for the corners.
    const double pageWidth = 210.0 * screen.pixelWidth / screen.mmWidth;
    const double pageHeight = 297.0 * screen.pixelHeight / screen.mmHeight;
    for (const bool forScreen : {false, true}) {
        for (const Case& c : cases) {
            auto page = forScreen ? Tmeta::CreateForScreen() : Tmeta::CreateForPrinter();
            // A printer page has ten times the extent of a screen page, yet both have to put the
            // corners in the same places.
            EXPECT_EQ(page->ExtentUnits(), forScreen ? 10000 : 100000);
            page->Scale = 10;
            page->Width = 210;
            page->Height = 297;
            page->MappingKind = c.kind;
            platform::MetafileCanvas& canvas = page->PageCanvas();
            EXPECT_EQ(canvas.Mapping(), platform::MapMode::Anisotropic);
            for (const Corner& corner : c.corners) {
                double x, y;
                canvas.LogicalToDevice(corner.x, corner.y, x, y);
                EXPECT_NEAR(x, corner.deviceX * pageWidth, 0.5)
                    << c.label << " " << corner.x << "," << corner.y;
                EXPECT_NEAR(y, corner.deviceY * pageHeight, 0.5)
                    << c.label << " " << corner.x << "," << corner.y;
            }
        }
    }
    auto untouched = Tmeta::CreateForScreen();
    untouched->MappingKind = 4;
    untouched->Width = 10;
    untouched->Height = 10;
    EXPECT_EQ(untouched->PageCanvas().Mapping(), platform::MapMode::Text)
        << "kind 4 keeps the context's mapping";
}

TEST(Tmeta, PrinterPagesRecordAgainstTheCompositionReferenceInTenthsOfAMillimetre) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    testsupport::ScopedEnvironment environment;
    // Settings are looked up in the temporary folder, so those of the user running the test cannot
    // change the result.
    environment.set("XDG_CONFIG_HOME", folder.path());
    testsupport::FakePrinter laser;
    laser.name = "laser";
    // The fake service has to be in place before the print manager is created, which would
    // otherwise find the machine's own printers.
    testsupport::FakePrintService service({laser});
    CreatePrintManager();
    auto page = Tmeta::CreateForPrinter();
    page->Scale = 10;
    page->Width = 300;
    page->Height = 200;
    page->PageCanvas();
    page->EndPage();
    EXPECT_EQ(page->LastError(), "");
    // 300 mm give 3000 pixels, so a pixel of this device is a tenth of a millimetre.
    EXPECT_EQ(page->Metafile().PixelWidth(), 3000);
    // The program's composition device (A0), turned to the landscape page.
    EXPECT_EQ(page->Metafile().Header().device.width, 11890);
    // A0 is 841 x 1189 mm. In tenths, and with the sides swapped for a page wider than high, that
    // makes 11890 x 8410.
    EXPECT_EQ(page->Metafile().Header().device.height, 8410);
    // The manager is shared by the whole program; the next test relies on there being none.
    FreePrintManager();
}

TEST(Tmeta, TheCanvasStartsWhiteAndOpaqueAndRecordsAgainstTheScreenWithoutAPrinter) {
    testsupport::QtTestApp();
    auto page = Tmeta::CreateForPrinter();
    page->Scale = 10;
    page->Width = 100;
    page->Height = 50;
    platform::MetafileCanvas& canvas = page->PageCanvas();
    // There is no print manager here, and the message depends on whether the machine has a printer
    // at all.
    EXPECT_EQ(page->LastError(),
              platform::HasCurrentPrinter() ? "Printer not loaded" : "No printer drivers available");
    EXPECT_EQ(canvas.Background(), platform::BackgroundMode::Opaque);
    EXPECT_EQ(canvas.BackgroundColour(), platform::RgbColour(255, 255, 255));
    EXPECT_EQ(canvas.Brush().colour, platform::RgbColour(255, 255, 255));
    EXPECT_EQ(canvas.Pen().colour, 0u);
    EXPECT_EQ(&page->PageCanvas(), &canvas) << "made once";
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    // 100 mm are 10000 hundredths and an inch is 2540, so at 96 dpi the width is 377.95, rounded
    // to 378.
    EXPECT_EQ(page->Metafile().PixelWidth(),
              static_cast<int>(std::nearbyint(10000.0 * screen.logicalDpiY / 2540)));
    int x = 0, y = 0;
    page->MmToUnits(x, y, 21.0, 29.7);
    EXPECT_EQ(x, 210);
    EXPECT_EQ(y, 297);
    EXPECT_TRUE(Tmeta::CreateForScreen()->LastError().empty());

    // Another context mapped directly shares the page's units (the extents of the last canvas).
    testsupport::RecordingCanvas other;
    page->SetMapping(other, 5000, 1);
    // The second context must get the page's window extent, or the same coordinates would land
    // elsewhere on it.
    EXPECT_EQ(other.MappingState().windowExtent.x, page->WindowExtentX());
    EXPECT_EQ(other.MappingState().viewportExtent.x, page->ExtentUnits());
}

TEST(Tmeta, APageDrawnUpwardsPlaysUpwardsAndLoadsBack) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    auto page = Tmeta::CreateForPrinter();
    page->Scale = 10;
    page->Width = 100;
    page->Height = 100;
    page->MappingKind = 0;
    platform::MetafileCanvas& canvas = page->PageCanvas();
    // Without a pen there is no outline that could add to the red pixels counted below.
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    canvas.Rectangle(0, 0, 250, 250); // the bottom-left quarter of a quarter
    ASSERT_TRUE(page->SavePage(folder.file("page.emf"))) << page->FileError();

    auto loaded = Tmeta::CreateForScreen();
    ASSERT_TRUE(loaded->LoadFromFile(folder.file("page.emf")));
    // The size was never set on this object, so it can only come from the file.
    EXPECT_DOUBLE_EQ(loaded->Width, 100);
    EXPECT_DOUBLE_EQ(loaded->Height, 100);
    QImage image = testsupport::WhiteImage(100, 100);
    {
        platform::PainterCanvas target(&image);
        loaded->StretchDraw(target, platform::CanvasRect{0, 0, 100, 100});
    }
    // Row 90 lies within the 25 rows above the bottom edge and row 60 above them; a page played
    // upside down would be white at row 90.
    EXPECT_EQ(image.pixelColor(10, 90), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 60), QColor(255, 255, 255));
    // 250 of 1000 units are 25 of 100 pixels, so the square has 625. One extra row and column
    // would make 676, which the tolerance of 60 allows.
    EXPECT_NEAR(testsupport::CountColour(image, QColor(255, 0, 0), 0, 0, 99, 99), 625, 60);
}

TEST(Tmeta, LoadingTellsOfFilesThatAreThereButCannotBeRead) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    // The recorded messages are shared between tests, so earlier ones are dropped before counting.
    platform::ClearRecordedMessages();
    auto page = Tmeta::CreateForScreen();
    EXPECT_FALSE(page->LoadFromFile(folder.file("missing.emf")));
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a missing file gives false without a message";
    // 2 x 1048576 + 524288 bytes are exactly two and a half times 1048576, shown as 2.500 Mb.
    EXPECT_FALSE(page->LoadFromFile(folder.write("broken.emf", std::string(2 * 1048576 + 524288, 'x'))));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string& text = platform::RecordedMessages()[0].request.text;
    // Searching backwards from position 0 can match only at the start. The memory figure differs
    // between machines, so just the text before it and the unit after it are compared.
    EXPECT_EQ(text.rfind("Image loading failed\rImage size: 2.500 Mb\rMemory: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " Mb");
    platform::ClearRecordedMessages();
}
