// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrintBase2.h"

#include "platform/Registry.h"
#include "tests/layout/PrintFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace {

using printtest::A4Printer;
using testsupport::FakePrinter;
using testsupport::FakePrintService;

// Checks what Tprint settles while it is constructed, such as the current printer, its page and
// margins, the stretch factors and the composition printer, and what it leaves in the registry for
// the next one. The fixture holds no service of its own because the tests need different printers.
// Each test that makes a manager first sets up a FakePrintService, together with the margins or
// registry values it wants found, since the constructor reads them.
class PrinterManager : public printtest::PrintTest {};

// Without a printer the manager still offers a usable page, so layouts can be computed. Status 0
// stands for no printers, apart from the -1 of a printer that gives no resolution and the 1 of a
// working one.
TEST_F(PrinterManager, WithoutPrintersTheDefaultA4PageIsUsedAndNothingPrints) {
    FakePrintService service;
    Tprint manager;
    EXPECT_FALSE(manager.PrintersAvailable);
    EXPECT_EQ(manager.Status, 0);
    EXPECT_EQ(manager.Resolution, 300);
    EXPECT_EQ(manager.CurrentPrinterName, "no printer");
    EXPECT_EQ(manager.PaperNameText, "A4 portrait");
    EXPECT_EQ(manager.SizeText, "210mm x 297mm");
    // The width of the default page in pixels: 210 mm at 300 dpi is 210 / 25.4 * 300 = 2480.3, cut
    // to whole pixels.
    EXPECT_EQ(manager.PhysicalWidth, 2480);
    EXPECT_DOUBLE_EQ(manager.PrintableWidth, 206);
    // The free function has a wording of its own for this case, different from the manager's field
    // of the same name. The two texts are not interchangeable.
    EXPECT_EQ(CurrentPrinterName(), "No printer available");

    // The user is told once that there is no printer. Messages are recorded in the tests instead
    // of shown, so this call does not block.
    EXPECT_FALSE(manager.PrinterSetup());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "No printer is available");
    // Printing itself just answers false.
    EXPECT_FALSE(manager.PrintMetafile(printtest::BlackPage(100, 100)));
    EXPECT_TRUE(service.documents.empty());
}

TEST_F(PrinterManager, APrinterWithoutResolutionGivesTheDefaultPageAndStatusMinusOne) {
    // The second argument is the resolution. A printer that reports 0 is still counted as present,
    // but the page has to come from the defaults, because sizes in millimetres are found by
    // dividing by the resolution.
    FakePrintService service({A4Printer("broken", 0)});
    Tprint manager;
    EXPECT_TRUE(manager.PrintersAvailable);
    EXPECT_EQ(manager.Status, -1);
    EXPECT_EQ(manager.Resolution, 300);
    EXPECT_DOUBLE_EQ(manager.PageWidth, 210);
}

TEST_F(PrinterManager, PageMarginsAddTheUnprintableStripToTheUsersMargins) {
    FakePrinter printer = A4Printer("laser");
    printer.offsetX = 118; // 5 mm at 600 dpi, near enough
    printer.offsetY = 0;
    FakePrintService service({printer});
    // The margin the user sets is in millimetres and the printer's strip in pixels, so the strip
    // is converted before the two are added.
    Margins("left", "5");
    Tprint manager;
    EXPECT_EQ(manager.Status, 1);
    EXPECT_EQ(manager.CurrentPrinterName, "laser");
    EXPECT_EQ(manager.Resolution, 600);
    // The page is a whole number of pixels, and a pixel at 600 dpi is 0.042 mm, hence the
    // tolerance.
    EXPECT_NEAR(manager.PageWidth, 210, 0.05);
    // 118 pixels at 600 / 25.4 = 23.62 a millimetre are 4.995 mm, which makes a left margin of
    // 9.995 mm.
    EXPECT_NEAR(manager.LeftMargin, 5 + 118 / (600 / 25.4), 1e-9);
    EXPECT_DOUBLE_EQ(manager.TopMargin, 0);
    EXPECT_DOUBLE_EQ(manager.InnerLeft, manager.LeftMargin + 2);
    // The left inset is taken off on both sides, so a left margin narrows the page twice. Here
    // that leaves about 210 - 2 * 11.995 = 186 mm. The height has no top margin and loses only the
    // 2 mm at each end.
    EXPECT_DOUBLE_EQ(manager.PrintableWidth, manager.PageWidth - 2 * manager.InnerLeft);
    EXPECT_DOUBLE_EQ(manager.PrintableHeight, manager.PageHeight - 4);
    EXPECT_EQ(CurrentPrinterName(), "laser");
}

// Width and length describe the paper held upright, also in the landscape case. The two texts are
// what is expected after turning.
struct PaperCase {
    const char* label;
    int width; // tenths of a millimetre
    int length;
    bool landscape;
    const char* name;
    const char* sizeText;
};

void PrintTo(const PaperCase& c, std::ostream* out) {
    *out << c.label;
}

class PaperNames : public printtest::PrintTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperNames, NameTheCommonSizesInWholeMillimetres) {
    const PaperCase& c = GetParam();
    // 254 dpi: ten pixels a millimetre, so the page is exactly the paper.
    FakePrinter printer = A4Printer("plotter", 254);
    // Replaces the printer's list, so the size under test is the sole paper and the manager has
    // nothing else to pick.
    printer.papers = {{256, c.width, c.length}};
    FakePrintService service({printer});
    Tprint manager;
    // Turning the page swaps its sides before the name and size are made up: the A3 case is stored
    // as 297 x 420 mm and reads as 420mm x 297mm.
    manager.SetOrientation(c.landscape);
    EXPECT_EQ(manager.PaperName(), c.name);
    EXPECT_EQ(manager.PaperSizeText(), c.sizeText);
    EXPECT_EQ(manager.OrientationText(), c.landscape ? "Landscape" : "Portrait");
}

// Letter shows the rounding of the size text: 215.9 mm becomes 216 and 279.4 mm becomes 279, while
// the paper is still recognised by name.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PaperNames,
    ::testing::Values(PaperCase{"A0", 8410, 11880, false, "A0 portrait", "841mm x 1188mm"},
                      PaperCase{"A0PlusOne", 8410, 11890, false, "portrait", "841mm x 1189mm"},
                      PaperCase{"A3Landscape", 2970, 4200, true, "A3 landscape", "420mm x 297mm"},
                      PaperCase{"Letter", 2159, 2794, false, "Letter portrait", "216mm x 279mm"}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.label); });

// The stored text goes to both the width and the height factor, and both are expected to come out
// the same.
struct StretchCase {
    const char* label;
    const char* stored; // null: no value
    double expected;
};

void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.label;
}

class StoredStretch : public printtest::PrintTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StoredStretch, FactorsFurtherThanThreePerCentFromOneAreReset) {
    const StretchCase& c = GetParam();
    // Each printer has a subkey of its own name under the printers key. It must match the name of
    // the fake printer made below, or the manager would not find the values.
    const std::string subkey = std::string(kPrintersKey) + "\\laser";
    // The settings text is stored together with its length, here 19 characters. Both are written
    // so that the printer looks properly remembered and the stretch values are the one thing that
    // varies.
    platform::WriteUserRegistryText(subkey, "size",
                                    std::to_string(std::string("9,2100,2970,1,600,0").size()));
    platform::WriteUserRegistryText(subkey, "dm", "9,2100,2970,1,600,0");
    // Null leaves the values out altogether, which is a different case from a text that is not a
    // number.
    if (c.stored != nullptr) {
        platform::WriteUserRegistryText(subkey, "stretch width", c.stored);
        platform::WriteUserRegistryText(subkey, "stretch height", c.stored);
    }
    FakePrintService service({A4Printer("laser")});
    Tprint manager;
    EXPECT_DOUBLE_EQ(manager.StretchWidth, c.expected);
    EXPECT_DOUBLE_EQ(manager.StretchHeight, c.expected);
}

// 1.029 and 0.971 lie within three per cent of one and are kept. 1.04 and 0.96 lie outside and go
// back to 1, not to the nearest limit.
INSTANTIATE_TEST_SUITE_P(
    Factors, StoredStretch,
    ::testing::Values(StretchCase{"Missing", nullptr, 1.0}, StretchCase{"Up", "1.029", 1.029},
                      StretchCase{"Down", "0.971", 0.971}, StretchCase{"TooFarUp", "1.04", 1.0},
                      StretchCase{"TooFarDown", "0.96", 1.0}, StretchCase{"NotANumber", "wide", 1.0}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.label); });

// The resolution is in pixels a millimetre. An empty content still makes a file, unlike null.
struct ComposeCase {
    const char* label;
    const char* content; // null: no file
    double resolution;
};

void PrintTo(const ComposeCase& c, std::ostream* out) {
    *out << c.label;
}

class ComposeFile : public printtest::PrintTest, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(ComposeFile, FirstLineSetsTheCompositionResolution) {
    const ComposeCase& c = GetParam();
    // Written before the manager is constructed, which is when the file is read. The stream is a
    // temporary, so the file is closed and complete at the end of the statement.
    if (c.content != nullptr)
        std::ofstream(BaseFolder + "compose.txt") << c.content;
    FakePrintService service({A4Printer("laser")});
    Tprint manager;
    // The result is a global, not a member of the manager, and the constructor sets it.
    EXPECT_DOUBLE_EQ(CompositionResolution, c.resolution);
}

// A file whose line is no use gives 10, but a missing file leaves 0. Whole numbers are wanted:
// 12.5 is refused rather than cut to 12. Both 0 and 51 are refused as out of range.
INSTANTIATE_TEST_SUITE_P(Lines, ComposeFile,
                         ::testing::Values(ComposeCase{"TwentyFive", "25\n", 25},
                                           ComposeCase{"Zero", "0\n", 10}, ComposeCase{"FiftyOne", "51", 10},
                                           ComposeCase{"Word", "abc\n", 10},
                                           ComposeCase{"Fraction", "12.5\n", 10},
                                           ComposeCase{"Empty", "", 10}, ComposeCase{"Missing", nullptr, 0}),
                         [](const ::testing::TestParamInfo<ComposeCase>& info) {
                             return std::string(info.param.label);
                         });

// Makes a 300 dpi printer that has A4 and one wide paper. Its largest extent equals the wide
// paper, so both ways of asking for the width agree: 9140 gives a paper of 914 x 1214 mm.
FakePrinter Plotter(const std::string& name, int widestWidth, int code = 99) {
    FakePrinter printer = A4Printer(name, 300);
    printer.papers = {{9, 2100, 2970}, {code, widestWidth, widestWidth + 3000}};
    printer.extentWidth = widestWidth;
    printer.extentLength = widestWidth + 3000;
    return printer;
}

TEST_F(PrinterManager, TheCompositionPrinterIsTheOneWithTheWidestPaperAndItIsCached) {
    // Both plotters have the same width on purpose, to show how a tie is settled. The laser comes
    // first and so becomes the current printer, which has nothing to do with the choice for
    // composition.
    FakePrintService service({A4Printer("laser"), Plotter("roll", 9140), Plotter("wide", 9140)});
    {
        // The first manager has to be gone before the cache is altered and a second one reads it.
        Tprint manager;
        // Wider than the program's own device (A0, 841 mm); of two equal widths the first.
        EXPECT_EQ(manager.CompositionPrinterName, "roll");
        EXPECT_EQ(manager.CompositionPaper, 99);
        EXPECT_NEAR(manager.CompositionWidth, 914, 0.1);
        EXPECT_EQ(manager.CurrentPrinterName, "laser");
    }
    // Cached as the widest width in tenths of a millimetre, then the paper code. The program's own
    // device gets an entry like the printers.
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, "roll").value_or(""), "9140,99");
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, "laser").value_or(""), "2100,9");
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, kCompositionPrinterName).value_or(""), "8410,256");

    // The cache is believed: a printer that has its value is not asked again (asked, "wide"
    // would tie with "roll" on paper code 99).
    platform::WriteUserRegistryText(kPrintersKey, "wide", "9990,98");
    // The cached 9990 beats the 9140 of the roll. The paper code 98 can come only from the cache,
    // since the printer itself lists 99.
    Tprint again;
    EXPECT_EQ(again.CompositionPrinterName, "wide");
    EXPECT_EQ(again.CompositionPaper, 98);
}

// The program's own device takes part in the search with a width of 841 mm. An A4 laser is
// narrower, so the device wins.
TEST_F(PrinterManager, WithoutWiderPrintersTheProgramsOwnDeviceComposesUpToA0) {
    FakePrintService service({A4Printer("laser")});
    Tprint manager;
    EXPECT_EQ(manager.CompositionPrinterName, kCompositionPrinterName);
    EXPECT_EQ(manager.CompositionPaper, 256);
    EXPECT_NEAR(manager.CompositionWidth, 841, 1e-9);
    EXPECT_NEAR(manager.CompositionHeight, 1189, 1e-9);
    // The argument chooses landscape. The device has 254 dpi, ten pixels a millimetre, so 841 x
    // 1189 mm are 8410 x 11890 pixels. In landscape the sides are swapped, in pixels and in
    // millimetres alike.
    const std::optional<platform::DeviceCapabilities> portrait = manager.ReferenceDC(false);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->pixelWidth, 8410);
    EXPECT_EQ(portrait->pixelHeight, 11890);
    EXPECT_EQ(portrait->logicalDpiX, 254);
    const std::optional<platform::DeviceCapabilities> landscape = manager.ReferenceDC(true);
    ASSERT_TRUE(landscape);
    EXPECT_EQ(landscape->pixelWidth, 11890);
    EXPECT_EQ(landscape->mmHeight, 841);
}

TEST_F(PrinterManager, AUserSizeInThePaperListTakesTheLargestExtentAsItsWidth) {
    FakePrinter printer = A4Printer("roll", 300);
    // The listed paper is wider than the extent, but the user size wins.
    printer.papers = {{8, 9500, 9600}, {256, 100, 100}, {9, 2100, 2970}};
    printer.extentWidth = 9200;
    printer.extentLength = 0; // no length: the width again
    FakePrintService service({printer});
    Tprint manager;
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, "roll").value_or(""), "9200,256");
    EXPECT_EQ(manager.CompositionPrinterName, "roll");
    EXPECT_NEAR(manager.CompositionWidth, 920, 0.1);
    // With no length in the extent the paper is taken as square, 920 by 920 mm.
    EXPECT_NEAR(manager.CompositionHeight, 920, 0.1);
}

// A stored choice is not weighed against the others. The laser stays although both the roll and
// the program's own device are wider.
TEST_F(PrinterManager, AChosenCompositionPrinterIsKeptUnlessItIsGone) {
    platform::WriteUserRegistryText(kPrintersKey, "composition printer", "laser");
    {
        FakePrintService service({A4Printer("laser"), Plotter("roll", 9140)});
        Tprint manager;
        EXPECT_EQ(manager.CompositionPrinterName, "laser");
    }
    // No installed printer has this name, so the manager falls back on the search, and the roll
    // wins with 914 mm.
    platform::WriteUserRegistryText(kPrintersKey, "composition printer", "sold");
    FakePrintService service({A4Printer("laser"), Plotter("roll", 9140)});
    Tprint manager;
    EXPECT_EQ(manager.CompositionPrinterName, "roll");
}

TEST_F(PrinterManager, SettingsAreRememberedPerPrinterAndTheLastOneBecomesCurrent) {
    FakePrintService service({A4Printer("laser"), A4Printer("inkjet", 300)});
    {
        // By the end of this scope the settings are in the registry. The checks of the registry
        // and of a fresh manager stand after it for that reason.
        Tprint manager;
        manager.SelectPrinter("inkjet");
        EXPECT_EQ(manager.Resolution, 300);
        manager.StretchWidth = 1.02;
        manager.SetOrientation(true);
        EXPECT_TRUE(manager.Landscape);
        // Landscape is already applied to the page sizes and not just remembered.
        EXPECT_GT(manager.PageWidth, manager.PageHeight);
        manager.SelectPrinter("nobody"); // not installed: nothing changes
        EXPECT_EQ(manager.CurrentPrinterName, "inkjet");
    }
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, "default").value_or(""), "inkjet");
    // Gets no selection of its own: printer, orientation and stretch all have to come from the
    // registry.
    Tprint later;
    EXPECT_EQ(later.CurrentPrinterName, "inkjet");
    EXPECT_TRUE(later.Landscape);
    EXPECT_DOUBLE_EQ(later.StretchWidth, 1.02);
    EXPECT_EQ(later.PaperNameText, "A4 landscape");
}

TEST_F(PrinterManager, TheSetUpDialogsChoiceBecomesCurrentAndIsSaved) {
    FakePrintService service({A4Printer("laser"), A4Printer("inkjet", 300)});
    Tprint manager;
    // The fake dialogue cancels unless told to confirm. A cancelled set-up answers false and
    // leaves the current printer alone.
    EXPECT_FALSE(manager.PrinterSetup()); // cancelled
    EXPECT_EQ(manager.CurrentPrinterName, "laser");
    service.setupConfirms = true;
    service.setupChoice = "inkjet";
    EXPECT_TRUE(manager.PrinterSetup());
    EXPECT_EQ(manager.CurrentPrinterName, "inkjet");
    // Read while the manager still exists, so the choice is saved at once and not first when the
    // manager goes.
    EXPECT_EQ(platform::ReadUserRegistryText(kPrintersKey, "default").value_or(""), "inkjet");
}

TEST_F(PrinterManager, ClearingStoredPrintersForgetsTheKeyAndEverySubkey) {
    FakePrintService service({A4Printer("laser")});
    {
        Tprint manager;
        // Makes sure that there is a subkey to delete. The manager goes at the end of the scope,
        // before the key is cleared.
        manager.SavePrinterSettings();
    }
    // A neighbouring key under the same parent. It has to survive, which shows that the clearing
    // does not reach above the printers key.
    platform::WriteUserRegistryText("software\\Kartolo\\shared\\Other", "kept", "yes");
    // Without this check the later ones would also pass if nothing had ever been stored.
    ASSERT_TRUE(platform::ReadUserRegistryText(std::string(kPrintersKey) + "\\laser", "dm"));
    ClearStoredPrinters();
    EXPECT_FALSE(platform::OpenUserRegistryKey(kPrintersKey, false));
    EXPECT_FALSE(platform::ReadUserRegistryText(std::string(kPrintersKey) + "\\laser", "dm"));
    EXPECT_FALSE(platform::ReadUserRegistryText(kPrintersKey, "default"));
    EXPECT_EQ(platform::ReadUserRegistryText("software\\Kartolo\\shared\\Other", "kept").value_or(""), "yes");
}

TEST_F(PrinterManager, DeviceModeTextsRoundTripAndForeignTextsAreRefused) {
    // In the text the fields stand in this order: paper code, width, length, orientation,
    // resolution and one more number.
    const platform::PrinterSettings settings{256, 9140, 12000, platform::kLandscape, 600, 15};
    platform::PrinterSettings read;
    ASSERT_TRUE(platform::DecodePrinterSettings(platform::EncodePrinterSettings(settings), read));
    EXPECT_EQ(read, settings);
    // Refused in turn: nothing, too few fields, an orientation of 3, a width of 0 and a stray
    // character after the last number.
    for (const char* text : {"", "9,2100", "9,2100,2970,3,600,0", "9,0,2970,1,600,0", "9,2100,2970,1,600,0x"})
        EXPECT_FALSE(platform::DecodePrinterSettings(text, read)) << text;
    // A refused text must leave the output as it was, here with the values of the round trip
    // above.
    EXPECT_EQ(read, settings);
}

// PrintManager() gives the one shared manager. It is null again once freed, so callers that may
// run late have to check it.
TEST_F(PrinterManager, TheManagerMadeAtStartIsFreedAtTheEnd) {
    FakePrintService service({A4Printer("laser")});
    CreatePrintManager();
    ASSERT_NE(PrintManager(), nullptr);
    EXPECT_EQ(PrintManager()->CurrentPrinterName, "laser");
    FreePrintManager();
    EXPECT_EQ(PrintManager(), nullptr);
}

// Needs neither the fixture nor a print service, because both functions merely answer with a name.
// For the plotter that is the first argument followed by the word printer.
TEST(CompositionPrinterInstall, InstallsNothingAndNamesTheProgramsOwnDevice) {
    EXPECT_EQ(InstallCompositionPrinter(), kCompositionPrinterName);
    EXPECT_EQ(InstallPlotterPrinter("Site", "site.pcd"), "Site printer");
}

} // namespace
