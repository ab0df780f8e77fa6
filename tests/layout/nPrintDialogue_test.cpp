// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrintDialogue.h"

#include "base/nDefault.h"
#include "layout/nPrnRaster.h"
#include "layout/nPrnStretch.h"
#include "platform/Registry.h"
#include "tests/layout/PrintFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using printtest::A4Printer;
using printtest::BlackPage;
using testsupport::FakePrintService;

// Works on sheet numbers alone, without a printer. The result holds the index of a selected sheet
// once for each copy, so three copies of two sheets give 0, 0, 0, 1, 1, 1 and not 0, 1 three times
// over. No copies, a negative count or no selected sheet give an empty list.
TEST(SheetPrintOrder, EachSelectedSheetWithItsCopiesBeforeTheNext) {
    EXPECT_EQ(SheetPrintOrder({true, false, true, true}, 1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(SheetPrintOrder({true, true}, 3), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(SheetPrintOrder({true, true}, 0).empty());
    EXPECT_TRUE(SheetPrintOrder({true, true}, -2).empty());
    EXPECT_TRUE(SheetPrintOrder({false, false}, 2).empty());
}

// The desktop's save dialog answers with the target.
void AnswerSaveDialog(const std::string& target) {
    // A global switch that has to be set before the button is clicked, as it decides which save
    // dialog the program opens.
    PreferenceSwitches.useWindowsFilePicker = true;
    // This only registers the answer, which runs later while the modal dialog blocks the click. So
    // it has to be called before the click, and the target is captured by value because this
    // function has returned by then.
    testsupport::WhenModalShows([target](QWidget* modal) {
        auto* picker = qobject_cast<QFileDialog*>(modal);
        // If some other window comes up, it is closed as well as reported. Otherwise the blocked
        // call would never return and the test would hang.
        if (picker == nullptr) {
            ADD_FAILURE() << "not the save dialog";
            modal->close();
            return;
        }
        picker->selectFile(QString::fromStdString(target));
        // QFileDialog makes accept() protected while QDialog has it public, so the call goes
        // through the base class. It is virtual and still runs the file dialog's version.
        static_cast<QDialog*>(picker)->accept();
    });
}

// Drives the dialogue against a shared manager and two fake printers. A test writes a black page
// to a file, loads it, changes factor, selection or copies through the controls, and then looks at
// the documents the service recorded. Tests of blocking calls register with WhenModalShows
// beforehand what is to happen in the window.
class PrintDialogue : public printtest::PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // The service comes before CreatePrintManager, because the manager reads the printers as
        // it is made. The laser is first and becomes current; its 254 dpi give ten pixels a
        // millimetre for the pixel checks.
        m_service = std::make_unique<FakePrintService>(
            std::vector{A4Printer("laser", 254), A4Printer("inkjet", 300)});
        CreatePrintManager();
    }
    void TearDown() override {
        // The reverse of SetUp: the base class clears up while the service still exists, and the
        // service goes last.
        PrintTest::TearDown();
        m_service.reset();
    }
    // The name is the same on each call, so a second page in one test replaces the first. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string PageFile(double width, double height) {
        const std::string file = m_folder.file("preview.emf");
        std::string message;
        EXPECT_TRUE(BlackPage(width, height).SaveToFile(file, message)) << message;
        return file;
    }
    // Column 20 is 2 mm from the left at ten pixels a millimetre, where the cut line of an inner
    // edge lies. The numbers suit portrait A4 from the laser, 2970 pixels high, and not the 300
    // dpi inkjet.
    int LeftCutLine(size_t document) const {
        return testsupport::CountColour(m_service->documents.at(document).image, QColor(128, 128, 128), 20, 0,
                                        20, 2969);
    }
    std::unique_ptr<FakePrintService> m_service;
};

TEST_F(PrintDialogue, APageThatFitsIsOneSheetWithTheSelectButtonsOff) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    EXPECT_EQ(dialog.Columns() * dialog.Rows(), 1);
    // With one sheet there is nothing to choose between.
    EXPECT_FALSE(dialog.SelectAllBut->isEnabled());
    EXPECT_EQ(dialog.Multiplier->currentText(), "100");
    EXPECT_EQ(dialog.PaperLabel->text(), "A4 portrait  254dpi");
    EXPECT_EQ(dialog.PrinterList->count(), 2);
    EXPECT_EQ(dialog.PrinterList->currentText(), "laser");
    EXPECT_TRUE(dialog.Details->toPlainText().endsWith("Sheets of paper required: 1 x 1"));
    // Asked with isVisibleTo because the dialogue has not been shown; isVisible would be false
    // here whatever the label's own state.
    EXPECT_FALSE(dialog.Label2->isVisibleTo(&dialog));
}

TEST_F(PrintDialogue, AFactorOfTwoHundredTilesAndAClickedSheetIsSkipped) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    // At 200 per cent the page is 400 x 560 mm: 400 / 206 = 1.94 and 560 / 293 = 1.91, so two
    // sheets each way.
    dialog.Multiplier->setCurrentText("200");
    EXPECT_DOUBLE_EQ(dialog.SizeFactor(), 2.0);
    ASSERT_EQ(dialog.Columns(), 2);
    ASSERT_EQ(dialog.Rows(), 2);
    // The details show the count for the factor now in force, not the one before.
    EXPECT_TRUE(dialog.Details->toPlainText().endsWith("Sheets of paper required: 2 x 2"))
        << dialog.Details->toPlainText().toStdString();
    EXPECT_EQ(dialog.Selection(), std::vector<bool>(4, true));
    EXPECT_TRUE(dialog.SelectAllBut->isEnabled());

    dialog.Preview->repaint(); // the sheet rectangles come with the painting
    QImage shown(dialog.Preview->size(), QImage::Format_RGB32);
    dialog.Preview->render(&shown);
    ASSERT_EQ(dialog.SheetRects().size(), 4u);
    // Sheets are numbered along the rows, so index 1 is the right one in the top row. A click in
    // its rectangle turns that sheet alone off.
    dialog.PreviewClick(dialog.SheetRects()[1].center());
    EXPECT_EQ(dialog.Selection(), (std::vector<bool>{true, false, true, true}));

    // A typed word puts 100 back and keeps the factor.
    dialog.Multiplier->setCurrentText("abc");
    EXPECT_EQ(dialog.Multiplier->currentText(), "100");
    EXPECT_DOUBLE_EQ(dialog.SizeFactor(), 2.0);

    dialog.show();
    dialog.PrintButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The documents are sheets 0, 2 and 3, in that order. The index given to LeftCutLine below is
    // therefore the document's, not the sheet's.
    EXPECT_EQ(m_service->documents.size(), 3u);
    // Sheet 0 has no cut line on its left; sheets 2 and 3 (second row) do only from column 1.
    EXPECT_EQ(LeftCutLine(0), 0);
    EXPECT_EQ(LeftCutLine(1), 0);
    EXPECT_GT(LeftCutLine(2), 300);
}

// The selection belongs to a number of sheets. As long as that number stays the user's choice is
// kept, and when it changes the choice is replaced by all sheets selected.
TEST_F(PrintDialogue, TheSelectionStaysWhileTheSheetCountStays) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    dialog.Multiplier->setCurrentText("200");
    dialog.SelectAll(false);
    // 190 per cent gives 380 x 532 mm, still two by two, so the empty selection must survive.
    dialog.Multiplier->setCurrentText("190");
    EXPECT_EQ(dialog.Columns() * dialog.Rows(), 4);
    EXPECT_EQ(dialog.Selection(), std::vector<bool>(4, false));
    // 300 per cent gives 600 x 840 mm, which needs three by three. Nine sheets no longer match the
    // old four flags, so they start afresh.
    dialog.Multiplier->setCurrentText("300");
    EXPECT_EQ(dialog.Selection(),
              std::vector<bool>(static_cast<size_t>(dialog.Columns() * dialog.Rows()), true));
}

TEST_F(PrintDialogue, CopiesPrintEachSheetInTurnAsItsOwnDocuments) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    dialog.Multiplier->setCurrentText("200");
    dialog.SelectAll(false);
    dialog.PreviewClick(QPoint(-1000, -1000)); // outside every sheet: nothing changes
    bool failed = false;
    const std::vector<bool> two = {false, true, false, true};
    // Sheets 1 and 3 (the right column): both have a left cut line, only sheet 3 a top one.
    EXPECT_EQ(PrintSheets(*PrintManager(), BlackPage(200, 280), 2, 2, two, 2.0, 3, failed), 6);
    EXPECT_FALSE(failed);
    ASSERT_EQ(m_service->documents.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        const int top =
            testsupport::CountColour(m_service->documents[k].image, QColor(128, 128, 128), 0, 20, 2099, 20);
        // Documents 0 to 2 are the copies of sheet 1 in the top row, and 3 to 5 those of sheet 3
        // below it. A top line from the third on shows that the copies of a sheet stay together.
        EXPECT_EQ(top > 300, k >= 3) << k;
        EXPECT_GT(LeftCutLine(k), 300) << k;
    }
}

TEST_F(PrintDialogue, NoCopiesPrintNothingAndTheDialogueStaysOpen) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    dialog.show();
    // A number below one and a text that is no number are treated alike: nothing is printed and
    // the user can correct the entry.
    for (const char* copies : {"0", "-1", "many"}) {
        dialog.Copies->setText(copies);
        dialog.PrintButton->click();
        EXPECT_TRUE(dialog.isVisible()) << copies;
    }
    EXPECT_TRUE(m_service->documents.empty());
}

TEST_F(PrintDialogue, APrinterFailureIsNotAnsweredAsPrinted) {
    // Set after SetUp has made the manager, so the failure shows when printing is tried and not
    // when the printers are read.
    m_service->printers[0].failsToPrint = true;
    const std::string file = PageFile(200, 280);
    // Registered first, because ShowPrintDialogue blocks until its window closes. The button is
    // found by its object name, so renaming it breaks this test.
    testsupport::WhenModalShows(
        [](QWidget* modal) { modal->findChild<QPushButton*>("PrintButton")->click(); });
    EXPECT_FALSE(ShowPrintDialogue(file));
}

TEST_F(PrintDialogue, ThePrintButtonOfTheShownDialoguePrintsThePage) {
    const std::string file = PageFile(200, 280);
    testsupport::WhenModalShows(
        [](QWidget* modal) { modal->findChild<QPushButton*>("PrintButton")->click(); });
    EXPECT_TRUE(ShowPrintDialogue(file));
    ASSERT_EQ(m_service->documents.size(), 1u);
    EXPECT_EQ(m_service->documents[0].printer, "laser");
    // 199 by 279 mm, just inside the far corner of the 200 x 280 mm page. Black there means that
    // it was printed at full size.
    EXPECT_EQ(m_service->documents[0].image.pixelColor(1990, 2790), QColor(0, 0, 0));
}

TEST_F(PrintDialogue, ChangingPrinterAndOrientationUpdatesTheTexts) {
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
    dialog.PrinterList->setCurrentText("inkjet");
    // Called by hand, so the test does not depend on a change made from code running the handler.
    dialog.PrinterListChange();
    EXPECT_EQ(dialog.PaperLabel->text(), "A4 portrait  300dpi");
    dialog.OrientationClick(true);
    EXPECT_EQ(dialog.PaperLabel->text(), "A4 landscape  300dpi");
    EXPECT_TRUE(dialog.LandscapeButton->isChecked());
    // Landscape A4 is 297 mm across, 210 mm down: the 280 mm page needs two rows now.
    EXPECT_EQ(dialog.Columns(), 1);
    // Landscape leaves 210 - 4 = 206 mm of height, and 280 / 206 = 1.36 gives two rows. The width
    // of 200 mm is well within one sheet.
    EXPECT_EQ(dialog.Rows(), 2);
}

class PrintDialogueWithoutPrinter : public printtest::PrintTest {};

TEST_F(PrintDialogueWithoutPrinter, StillSavesThePageAsAMetafile) {
    // A service with no printers, again made before the manager. Loading and saving a page must
    // work without one, while printing and set-up are switched off.
    FakePrintService service;
    CreatePrintManager();
    const std::string file = m_folder.file("page.emf");
    std::string message;
    ASSERT_TRUE(BlackPage(100, 50).SaveToFile(file, message));
    TPrnDlg dialog;
    ASSERT_TRUE(dialog.Load(file));
    // The list is not left empty but holds one entry with the manager's substitute name.
    EXPECT_EQ(dialog.PrinterList->count(), 1);
    EXPECT_EQ(dialog.PrinterList->itemText(0), "no printer");
    EXPECT_FALSE(dialog.PrintButton->isEnabled());
    EXPECT_FALSE(dialog.SetUpButton->isEnabled());
    EXPECT_TRUE(dialog.PrnToEMF->isEnabled());

    const std::string target = m_folder.file("saved.emf");
    AnswerSaveDialog(target);
    dialog.show();
    dialog.PrnToEMF->click();
    // Saving closes the dialogue with a result of its own, so a caller can tell it from printing.
    EXPECT_EQ(dialog.result(), TPrnDlg::kSaved);
    platform::EnhancedMetafile saved;
    ASSERT_TRUE(saved.LoadFromFile(target, message)) << message;
    // The width is in hundredths of a millimetre, so 10000 is the page's 100 mm.
    EXPECT_EQ(saved.HundredthMmWidth(), 10000);
    EXPECT_EQ(saved.ByteSize(), BlackPage(100, 50).ByteSize());
}

TEST_F(PrintDialogue, WithTheCompositionBitmapTheRasterButtonSavesABitmap) {
    CompositionBitmap = std::make_unique<QImage>(200, 280, QImage::Format_RGB32);
    CompositionBitmap->fill(Qt::black);
    // Needs the bitmap set above, from which it makes the preview. Here both sides grow fourfold,
    // which keeps the proportions.
    MakeCompositionPreview();
    ASSERT_TRUE(CompositionPreview);
    EXPECT_EQ(CompositionPreview->width(), 800);
    EXPECT_EQ(CompositionPreview->height(), 1120);
    const std::string target = m_folder.file("page.bmp");
    {
        TPrnDlg dialog;
        ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
        // With a composition bitmap the page can be saved as pixels only, so the metafile button
        // is off.
        EXPECT_FALSE(dialog.PrnToEMF->isEnabled());
        EXPECT_TRUE(dialog.PrnToRaster->isEnabled());
        AnswerSaveDialog(target);
        dialog.show();
        dialog.PrnToRaster->click();
        EXPECT_EQ(dialog.result(), TPrnDlg::kSaved);
    }
    // The file has the size of the composition bitmap itself, not the 800 x 1120 of the preview.
    EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(200, 280));
    // Closing the dialogue freed the composition bitmaps.
    EXPECT_FALSE(CompositionBitmap);
    EXPECT_FALSE(CompositionPreview);
}

// Without a composition bitmap the raster button hands the page to the raster export; the
// dialogue closes when that writes the file and stays when it is cancelled.
TEST_F(PrintDialogue, WithoutACompositionBitmapTheRasterButtonExportsThePage) {
    const std::string target = m_folder.file("page.bmp");
    // The cancelled pass comes first, so the file checked at the end can come only from the
    // second.
    for (const bool written : {false, true}) {
        TPrnDlg dialog;
        ASSERT_TRUE(dialog.Load(PageFile(200, 280)));
        EXPECT_TRUE(dialog.PrnToRaster->isEnabled());
        bool sawForm = false;
        // Capturing by reference works here because the click below does not return until the form
        // has closed, so the locals are still alive.
        testsupport::WhenModalShows([&](QWidget* modal) {
            auto* form = dynamic_cast<TPrnRaster*>(modal);
            // Inside a lambda an ASSERT leaves just the lambda, not the test. The check of sawForm
            // after the click catches that case.
            ASSERT_NE(form, nullptr);
            sawForm = true;
            if (!written) {
                form->reject();
                return;
            }
            // The height comes before the width: 280, 200 gives the picture of 200 x 280 checked
            // at the end.
            EXPECT_TRUE(form->Export(target, TPrnRaster::FormatBmp, 280, 200, 24));
            form->accept();
        });
        dialog.show();
        dialog.PrnToRaster->click();
        EXPECT_TRUE(sawForm);
        // Zero is the result a dialogue has before it is closed, so it shows that cancelling the
        // export left this one open.
        EXPECT_EQ(dialog.result(), written ? TPrnDlg::kSaved : 0) << written;
    }
    EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(200, 280));
}

TEST_F(PrintDialogue, StretchBarsSetTheFactorsAndOkSavesThem) {
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* stretch = static_cast<TPrnStretch*>(modal);
        EXPECT_EQ(stretch->windowTitle(), "laser");
        // The bars count tenths of a per cent from 100: 5 is 100.5 per cent or a factor of 1.005,
        // and -12 is 98.8 per cent or 0.988.
        stretch->WidthBar->setValue(5);
        stretch->LengthBar->setValue(-12);
        EXPECT_EQ(stretch->WidthLabel->text(), "Width stretch = 100.5 %");
        EXPECT_EQ(stretch->LengthLabel->text(), "Length stretch = 98.8 %");
        modal->findChild<QPushButton*>("OK")->click();
    });
    ShowStretchDialog();
    EXPECT_DOUBLE_EQ(PrintManager()->StretchWidth, 1.005);
    EXPECT_DOUBLE_EQ(PrintManager()->StretchHeight, 0.988);
    const std::string subkey = std::string(kPrintersKey) + "\\laser";
    // The factor is saved with 17 significant digits. The double nearest to 1.005 lies just below
    // it and reads so in full, and the text gives back exactly the same number.
    EXPECT_EQ(platform::ReadUserRegistryText(subkey, "stretch width").value_or(""), "1.0049999999999999");
}

TEST_F(PrintDialogue, LooksAsItDid) {
    TPrnDlg dialog;
    // An A3 page needs several A4 sheets, so the picture also covers the tiled preview with its
    // sheets selected.
    ASSERT_TRUE(dialog.Load(PageFile(297, 420)));
    dialog.SelectAll(true);
    QImage picture(dialog.size(), QImage::Format_RGB32);
    dialog.render(&picture);
    // An empty text means that the picture matches the stored one; otherwise it says what differs.
    // A deliberate change to the dialogue's looks needs a new stored picture.
    EXPECT_EQ(testsupport::GoldenMismatch(picture, std::string(KTX_LAYOUT_TEST_DATA) + "/print_dialogue.png"),
              "");
}

} // namespace
