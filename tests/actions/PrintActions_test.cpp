// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "layout/PaperSize.h"
#include "layout/nPrintBase2.h"
#include "platform/MetafileCanvas.h"
#include "platform/Profile.h"
#include "platform/PrinterList.h"
#include "raster/ImageCalibration.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/FakePrintService.h"

#include <QImage>

namespace {

using actiontest::ActionTest;

// Runs the print, paper-size, printer-list, map-image and chart actions as one-step scripts and
// checks what they leave behind. A test passes the keys of its step to Run, compares the returned
// action code, then looks at the report through Reported, at the files on disk, at the printer
// saved in printer.ini, or at the documents counted by a fake print service. Failure cases sit
// beside the successes, because a failed step must also leave no new file and an existing target
// untouched.
class PrintActions : public ActionTest {
protected:
    // The caller's keys go under [step 1], the section Reported reads, so they must be whole lines
    // ending in a newline. The script and report paths are the same for each call in a test.
    int Run(const std::string& step) {
        const std::string text = "[script]\ntype=action\nno waiting=yes\nreport file=" + Path("report.ini") +
                                 "\nsteps=1\n[step 1]\n" + step;
        return RunActionScript(Write("print.act", text));
    }
    std::string Reported(const std::string& key) const { return Read(Path("report.ini"), "step 1", key); }
    // A map without layers, enough for the renderer to make a page of the view.
    std::string EmptyMap() {
        // Centre 0,0 and one metre per pixel differ from what the image test puts in its step, so
        // its expected bounds can only come from the step.
        return Write("maps/empty.geo",
                     "[Project]\ntype=map\n[Map]\nlayers=0\nmetres per pixel=1\ncentre x=0\n"
                     "centre y=0\npixels per mm=4\n");
    }
};

TEST_F(PrintActions, PrintActionsPrintTheMetafileOnceAndNameThePrinter) {
    testsupport::FakePrinter laser;
    laser.name = "laser";
    testsupport::FakePrintService service({laser});
    // Freed before the first print and again at the end, so that the prints use this test's
    // service and no manager outlives the local objects.
    FreePrintManager();
    platform::EnhancedMetafile page;
    // In hundredths of a millimetre: 10000 by 5000 is a page of 100 by 50 mm.
    page.SetHundredthMmWidth(10000);
    page.SetHundredthMmHeight(5000);
    std::string message;
    const std::string file = Path("page.emf");
    ASSERT_TRUE(page.SaveToFile(file, message)) << message;

    EXPECT_EQ(Run("code=2230\nsource=" + file + "\n"), kActionDone);
    EXPECT_EQ(service.documents.size(), 1u);
    // The fake service lists only laser, yet a step naming office still prints one document and
    // saves that name as the default.
    EXPECT_EQ(Run("code=2231\nsource=" + file + "\nprinter=office\n"), kActionDone);
    EXPECT_EQ(service.documents.size(), 2u);
    EXPECT_EQ(platform::GetPrivateProfileString("Default", "printer", "", ConfigFolder + "printer.ini"), "office");
    // With no printer key the saved default goes from office back to laser, so a name given in one
    // step does not carry over to the next.
    EXPECT_EQ(Run("code=2231\nsource=" + file + "\n"), kActionDone);
    EXPECT_EQ(platform::GetPrivateProfileString("Default", "printer", "", ConfigFolder + "printer.ini"), "laser");
    // A missing metafile fails before a document is made: the count stays at the three from the
    // earlier prints.
    EXPECT_EQ(Run("code=2230\nsource=" + Path("missing.emf") + "\n"), kActionFailed);
    EXPECT_EQ(service.documents.size(), 3u);
    FreePrintManager();
}

TEST_F(PrintActions, PaperSizesInMillimetres) {
    // Names match in either letter case, and sizes in inches are converted at 25.4, so 36x48 gives
    // 914.4 by 1219.2. Landscape swaps the sides. An unknown name returns false but still yields
    // A4, turned if landscape was asked for: tabloid gives 297 by 210.
    const struct {
        const char* paper;
        bool landscape;
        double width, height;
        bool known;
    } rows[] = {
        {"A4", false, 210, 297, true},         {"a0", false, 841, 1189, true},
        {"A5", true, 210, 148, true},          {"Letter", true, 279.4, 215.9, true},
        {"legal", false, 215.9, 355.6, true},  {"EXECUTIVE", false, 184.15, 266.7, true},
        {"36x48", false, 914.4, 1219.2, true}, {"9X12", false, 228.6, 304.8, true},
        {"b5", false, 176, 250, true},         {"a6", false, 210, 297, false},
        {"tabloid", true, 297, 210, false},    {"", false, 210, 297, false},
    };
    for (const auto& row : rows) {
        // Zeroed for each row, so the A4 fallback has to be written by the call even when it
        // returns false.
        double width = 0, height = 0;
        EXPECT_EQ(PaperSize(row.paper, row.landscape, width, height), row.known) << row.paper;
        EXPECT_NEAR(width, row.width, 1e-9) << row.paper;
        EXPECT_NEAR(height, row.height, 1e-9) << row.paper;
    }
}

TEST_F(PrintActions, PaperSizeActionReportsSixDecimalsAndZeroForAnUnknownName) {
    ASSERT_EQ(Run("code=2210\npaper=Letter\nlandscape=yes\n"), kActionDone);
    EXPECT_EQ(Reported("width"), "279.400000");
    EXPECT_EQ(Reported("height"), "215.900000");
    ASSERT_EQ(Run("code=2210\n"), kActionDone) << "A4 when no paper is named";
    EXPECT_EQ(Reported("width"), "210.000000");
    EXPECT_EQ(Run("code=2210\npaper=Foolscap\n"), kActionUnknown);
    EXPECT_EQ(Reported("width"), "210.000000");
    EXPECT_EQ(Reported("height"), "297.000000");
    EXPECT_EQ(MessageText, "Get paper size: Foolscap is not a known paper size (A4 was reported)")
        << "a failed look-up is not called an unknown action";
}

TEST_F(PrintActions, PrintersAreReportedAsTheSystemListsThem) {
    ASSERT_EQ(Run("code=2221\n"), kActionDone);
    // The expected names come from the platform at run time, so the test also holds on a machine
    // with no printers.
    const std::vector<std::string> names = platform::InstalledPrinterNames();
    EXPECT_EQ(Reported("printers"), std::to_string(names.size()));
    for (size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(Reported("printer " + std::to_string(k + 1)), names[k]);
    // Keys count from 1, so with two printers this asks for printer 3, which must be absent.
    EXPECT_EQ(Reported("printer " + std::to_string(names.size() + 1)), "(missing)");
    ASSERT_EQ(Run("code=2220\n"), kActionDone);
    const std::string current = platform::CurrentPrinterName();
    EXPECT_EQ(Reported("printer"), current.empty() ? "No printer available" : current);
}

TEST_F(PrintActions, MapImagesTakeTheirSizeAndPositionFromTheStep) {
    const std::string map = EmptyMap();
    const struct {
        const char* calibration;
        int32_t source;
    } rows[] = {{"world", CalibrationWorldFile}, {"KT", CalibrationTrailer}, {"none", CalibrationNone}};
    for (const auto& row : rows) {
        // Each row has its own file name; otherwise the world file from the first row would lie
        // beside the image that should have no calibration.
        const std::string image = Path(std::string("images/view-") + row.calibration + ".bmp");
        ASSERT_EQ(
            Run("code=2111\nsource=" + map + "\ntarget=" + image +
                "\nwidth=40\nheight=30\ncentre x=1000\ncentre y=2000\nmetres per pixel=2\ncalibration=" +
                row.calibration + "\n"),
            kActionDone)
            << row.calibration;
        EXPECT_EQ(QImage(QString::fromStdString(image)).size(), QSize(40, 30)) << row.calibration;
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        ReadImageCalibration(image, xmin, ymin, xmax, ymax, 40, 30);
        // A global that ReadImageCalibration sets, so it is checked after that call and before the
        // next row.
        EXPECT_EQ(ImageCalibrationSource, row.source) << row.calibration;
        if (row.source != CalibrationNone) {
            // Half of 40 pixels at 2 metres is 40, so the left edge is 1000 - 40 = 960. Half of 30
            // pixels gives 30, so the top is 2000 + 30 = 2030.
            EXPECT_NEAR(xmin, 960, 1e-6) << row.calibration;
            EXPECT_NEAR(ymax, 2030, 1e-6) << row.calibration;
        }
    }
    const std::string drawing = Write("images/keep.dra", "not an image");
    // An unsuitable target type answers kActionUnknown, while the unreadable source below answers
    // kActionFailed.
    EXPECT_EQ(Run("code=2111\nsource=" + map + "\ntarget=" + drawing + "\n"), kActionUnknown);
    EXPECT_EQ(m_folder.read("images/keep.dra"), "not an image") << "a target it cannot write stays";
    EXPECT_EQ(
        Run("code=2111\nsource=" + Path("maps/gone.geo") + "\ntarget=" + Path("images/none.bmp") + "\n"),
        kActionFailed);
    EXPECT_FALSE(FileIsThere(Path("images/none.bmp")));
}

TEST_F(PrintActions, ASymbolNeedsValues) {
    const std::string chart = Path("charts/pie.emf");
    ASSERT_EQ(
        Run("code=2110\ntarget=" + chart + "\ntype=pie chart\nvalues=2\nvalue 1=Oak,30\nvalue 2=Ash,70\n"),
        kActionDone);
    EXPECT_TRUE(FileIsThere(chart));
    const std::string none = Path("charts/none.emf");
    EXPECT_EQ(Run("code=2110\ntarget=" + none + "\ntype=pie chart\n"), kActionUnknown);
    EXPECT_FALSE(FileIsThere(none));
    // Stays in force until the test ends, so the earlier charts had to be made first. The step
    // below has values, but its target lies outside temp.
    const TconfinedActionPaths confined({Path("temp")});
    EXPECT_EQ(Run("code=2110\ntarget=" + Path("charts/outside.emf") + "\nvalues=1\nvalue 1=Oak,30\n"),
              kActionFailed);
    EXPECT_FALSE(FileIsThere(Path("charts/outside.emf")));
}

} // namespace
