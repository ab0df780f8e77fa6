// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyPrint.h"

#include "base/npWait.h"
#include "platform/Canvas.h"
#include "tests/styles/StyleSetFixture.h"
#include "base/nKTdlg.h"
#include "layout/nPrintBase2.h"
#include "tests/support/FakePrintService.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/DialogFixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

using namespace stylesettest;

// Tests printing a style set as sample pages, from the page layout up to the print dialog.
// TStylePanel reads the set file and works out the strips per page and the page count from
// caption, range and page size; RenderPage then gives one page as a metafile. PrintStylePages
// hands these pages to a callback, and TStyPrint is the dialog frame that edits the panel's
// settings. Each test starts from a file of thirty styles written in SetUp.
class StylePrintTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_set = m_folder.path() + "thirty.stl";
        WriteStyleSet(m_set, 30, kStyleRecordNamed);
    }
    std::string m_set;
};

TEST_F(StylePrintTest, StripsPerPageAndPagesFollowCaptionAndRange) {
    TStylePanel panel(m_set);
    EXPECT_EQ(panel.Count(), 30);
    // Strips are 20 mm high and start 15 mm down, so 13 of them end at 275 mm. Thirty styles fill
    // the pages as 13, 13 and 4; with the caption the top moves to 23, and they go as 12, 12 and
    // 6.
    EXPECT_EQ(panel.StylesPerPage(), 13);
    EXPECT_EQ(panel.Pages(), 3);
    panel.SetCaption("Roads");
    EXPECT_EQ(panel.Top(), 23);
    EXPECT_EQ(panel.StylesPerPage(), 12);
    EXPECT_EQ(panel.Pages(), 3);
    // A first style beyond the set is pulled back to 29, the last of the thirty, which leaves one
    // style on one page.
    panel.SetFirst(40);
    EXPECT_EQ(panel.First(), 29);
    EXPECT_EQ(panel.Pages(), 1);
    // The last style is clamped to 0 but does not drag the first one along. First 29 after last 0
    // is an empty range, so there are no pages and RenderPage gives null.
    panel.SetLast(-5);
    EXPECT_EQ(panel.Last(), 0);
    EXPECT_EQ(panel.Pages(), 0);
    EXPECT_EQ(panel.RenderPage(0), nullptr);
    panel.SetFirst(0);
    panel.SetLast(29);
    // A height of 40 has no room for a single strip. Zero strips per page must still end in a null
    // page.
    panel.SetPageSize(40);
    EXPECT_EQ(panel.StylesPerPage(), 0);
    EXPECT_EQ(panel.RenderPage(0), nullptr);

    TStylePanel missing(m_folder.path() + "missing.stl");
    EXPECT_EQ(missing.Count(), 0);
    // With no styles the last index is -1, below the first, which makes the range empty.
    EXPECT_EQ(missing.Last(), -1);
    EXPECT_EQ(missing.Pages(), 0);
    EXPECT_EQ(missing.RenderPage(0), nullptr);
}

// The last page of 30 styles holds 4 strips: each strip shows its style's fill, the slots after
// the last style stay white.
TEST_F(StylePrintTest, PagesHoldTheirStrips) {
    {
        // The inner block closes the file before the panel reads it. All styles get the same
        // opaque blue, so a strip can be told from blank paper by colour.
        std::ofstream out(m_set, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 30; ++i) {
            TStyleRec style = NumberedStyle(i);
            style.SetFillType(FillOpaque);
            style.SetFillColour(ColourOf(0, 0, 255));
            out.write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
        }
    }
    TStylePanel panel(m_set);
    std::unique_ptr<Temf> page = panel.RenderPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(panel.RenderPage(3), nullptr);
    QImage image(210, 297, QImage::Format_RGB32); // 1 pixel a millimetre
    image.fill(Qt::white);
    {
        // The canvas ends with its block, so painting on the image is finished before pixels are
        // read.
        platform::PainterCanvas canvas(&image);
        page->Play(canvas, platform::CanvasRect{0, 0, 210, 297});
    }
    const auto blue = [&image](int x, int y) {
        // Limits instead of an exact colour allow for blended pixels; white is ruled out by its
        // high red.
        return image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 80;
    };
    for (int slot = 0; slot < 13; ++slot) {
        const int y = 15 + 20 * slot + 10; // the middle of the strip's polygon (3 to 17 mm)
        // Pages 0 and 1 take 26 styles, so slots 0 to 3 are filled here. Slot 3 is sampled at y 85
        // and is blue; slot 4 at y 105 is white.
        EXPECT_EQ(blue(15 + 26, y), slot < 4) << slot;
    }
}

TEST_F(StylePrintTest, AbortStopsTheRemainingPages) {
    TStylePanel panel(m_set);
    int pages = 0;
    EXPECT_EQ(PrintStylePages(panel, [&pages](Temf&) { ++pages; }), 3);
    EXPECT_EQ(pages, 3);
    pages = 0;
    EXPECT_EQ(PrintStylePages(panel,
                              [&pages](Temf&) {
                                  ++pages;
                                  // Abort is pressed while the first page is being handled. That
                                  // page still counts, and the loop has to stop before the second,
                                  // so the result is 1 and not 3.
                                  ProgressWindow()->AbortButtonClick();
                              }),
              1);
    EXPECT_EQ(pages, 1);
}

TEST_F(StylePrintTest, TheDialogShowsWhatTheRangeGives) {
    TStyPrint frame(nullptr, m_set, "");
    EXPECT_EQ(frame.CountLine->text().toStdString(), "30 style in set,  13 styles per page");
    EXPECT_EQ(frame.PagesLine->text().toStdString(), "3 pages");
    frame.StartEdit->setText(QStringLiteral("40"));
    frame.StartChange();
    frame.FinishEdit->setText(QStringLiteral("-5"));
    frame.FinishChange();
    EXPECT_EQ(frame.PagesLine->text().toStdString(), "0 pages");
    // Text that is not a number leaves the range as it was: the last style stays at the 0 that
    // came from "-5".
    frame.FinishEdit->setText(QStringLiteral("abc"));
    frame.FinishChange();
    EXPECT_EQ(frame.Panel().Last(), 0);
    frame.StartEdit->setText(QStringLiteral("0"));
    frame.StartChange();
    frame.FinishEdit->setText(QStringLiteral("29"));
    frame.FinishChange();
    frame.CaptionEdit->setText(QStringLiteral("Roads"));
    frame.CaptionChange();
    EXPECT_EQ(frame.CountLine->text().toStdString(), "30 style in set,  12 styles per page");
}

TEST_F(StylePrintTest, OkPrintsEveryPageInPortraitAndPutsTheOrientationBack) {
    testsupport::ScopedEnvironment environment;
    // The config folder and the fake print service are put in place before the print manager is
    // created, so it works with the test's own settings and printer.
    environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg");
    testsupport::FakePrinter laser;
    laser.name = "laser";
    laser.dpi = 100;
    testsupport::FakePrintService service({laser});
    CreatePrintManager();
    // Starting in landscape makes both halves of the test visible: the pages must come out in
    // portrait, and the manager must be back in landscape afterwards.
    PrintManager()->SetOrientation(true);
    std::string printerLine;
    // Has to be prepared before PrintStyleSet, which does not return until the dialog is closed.
    // The printer line is copied out first, as the labels go away with the dialog.
    testsupport::WhenModalShows([&](QWidget* modal) {
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (label->text().startsWith("Printer:"))
                printerLine = label->text().toStdString();
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->OKBut->click();
    });
    PrintStyleSet(m_set, "");
    EXPECT_EQ(printerLine, "Printer: laser  A4 portrait");
    // Each of the three pages arrives as a document of its own.
    ASSERT_EQ(service.documents.size(), 3u);
    EXPECT_EQ(service.documents[0].settings.orientation, platform::kPortrait);
    EXPECT_TRUE(PrintManager()->Landscape);
    // Released by hand while the fake service is still alive, since the local service is destroyed
    // when the test ends.
    FreePrintManager();
}
