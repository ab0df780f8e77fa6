// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsBlank.h"

#include "base/nFilePick2.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "surface/nsTer.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Tests the making of a blank surface, from the extent taken from a source file to the grid
// written on OK. The fixture makes small drawings and bitmaps in a temporary folder to serve as
// sources. BlankSurfaceExtent is tried directly, while OpenBlankDialog is run through a script
// that acts on the modal windows in the order they open. The grid is then opened again to check
// its size and contents.
class BlankDialog : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The file picker starts in the remembered folder, so the bare name typed into it later
        // ends up in the temporary folder.
        RememberLocation(kGeneralPickSlot, m_folder.path());
    }
    std::string Drawing(const std::string& name, const std::string& coordinates) {
        const std::string path = m_folder.file(name);
        draFileRecPtr file;
        EXPECT_TRUE(CreateDrawingFile(file, path));
        auto line = ObjectFromText(1, coordinates);
        EXPECT_TRUE(WriteDrawingObject(file.get(), line.get()));
        // The drawing is closed before its path is returned, so that the code under test opens a
        // finished file.
        CloseDrawingFile(file);
        return path;
    }
    std::string Bitmap(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::white);
        const std::string path = m_folder.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }
};

TEST_F(BlankDialog, TheExtentComesFromTheSource) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Names that stand for no file still succeed, with an extent reaching to 1000 on both axes.
    for (const std::string none : {"", "none", "folder\\"}) {
        ASSERT_TRUE(BlankSurfaceExtent(none, minX, minY, maxX, maxY)) << none;
        EXPECT_EQ(maxX, 1000);
        EXPECT_EQ(maxY, 1000);
    }
    const std::string bitmap = Bitmap("photo.bmp", 40, 30);
    EXPECT_FALSE(BlankSurfaceExtent(bitmap, minX, minY, maxX, maxY)) << "no calibration";
    // A world file: the edges from the size in the header and the pixel size of 2.
    ASSERT_TRUE(SaveImageCalibration(bitmap, true, 500, 700, 580, 760, 2));
    // 40 pixels of 2 units reach from 500 to 580, and 30 pixels from 700 to 760.
    ASSERT_TRUE(BlankSurfaceExtent(bitmap, minX, minY, maxX, maxY));
    EXPECT_EQ(minX, 500);
    EXPECT_EQ(minY, 700);
    EXPECT_EQ(maxX, 580);
    EXPECT_EQ(maxY, 760);
    // Two bytes are enough for the BMP signature but hold no width or height, so there is no
    // extent to give.
    EXPECT_FALSE(BlankSurfaceExtent(m_folder.write("short.bmp", "BM"), minX, minY, maxX, maxY));
}

TEST_F(BlankDialog, ADrawingGivesItsExtentAndOkWritesTheGrid) {
    const std::string drawing = Drawing("plan.dra", "0 0, 2000 1000");
    // The first step handles the dialogue itself, the second the file picker that its OK button
    // opens.
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* frame = testsupport::HostedFrameOf<TblankDlg>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         EXPECT_EQ(modal->windowTitle().toStdString(),
                                                   "Blank surface [..." + drawing.substr(drawing.size() - 40) + "]");
                                         EXPECT_EQ(frame->MaxXEdit->text(), "2000");
                                         EXPECT_EQ(frame->MaxYEdit->text(), "1000");
                                         // The proposed cell of 20 gives 2000 / 20 + 1 = 101
                                         // columns and 1000 / 20 + 1 = 51 rows: the grid has
                                         // points on both edges, hence the one extra.
                                         EXPECT_EQ(frame->CellEdit->text(), "20");
                                         EXPECT_EQ(frame->CountLine->text(), "Cols = 101   Rows = 51");
                                         // Doubling the cell gives 2000 / 40 + 1 = 51 columns and
                                         // 1000 / 40 + 1 = 26 rows, the size expected of the
                                         // written file.
                                         frame->CellEdit->setText("40");
                                         frame->EditChange(frame->CellEdit);
                                         EXPECT_EQ(frame->CountLine->text(), "Cols = 51   Rows = 26");
                                         // Text that is no number leaves the last good width of 40
                                         // in force, and OK then uses it.
                                         frame->CellEdit->setText("x");
                                         frame->EditChange(frame->CellEdit);
                                         EXPECT_EQ(frame->cellWidth, 40);
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     },
                                     testsupport::TypeIntoPicker("blank.ter")});
    ASSERT_TRUE(OpenBlankDialog(drawing));
    // Nothing left in the script proves that the picker did open after the dialogue.
    EXPECT_EQ(script.Left(), 0u);
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_folder.file("blank.ter")));
    EXPECT_EQ(grid.Columns(), 51);
    EXPECT_EQ(grid.Rows(), 26);
    EXPECT_EQ(grid.NullValue(), -99);
    // Starts at 1 so that the 0 expected below can only have come from the grid. Cell 50, 25 is
    // the last column and row, counted from 0, and its 0 is a real height because null is -99.
    double value = 1;
    EXPECT_TRUE(grid.ReadCell(value, 50, 25));
    EXPECT_EQ(value, 0);
}

TEST_F(BlankDialog, AnUncalibratedImageIsRefusedWithoutADialogue) {
    const std::string bitmap = Bitmap("photo.bmp", 10, 10);
    EXPECT_FALSE(OpenBlankDialog(bitmap));
    // The refusal is a single recorded message; no script is set up here, as no modal window is
    // expected.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "\"" + bitmap + "\" is not calibrated");
}

TEST_F(BlankDialog, TheFrameLooksAsDesigned) {
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TblankDlg(0, 0, 2000, 1000), "Blank surface []"),
                                          std::string(KTX_SURFACE_TEST_DATA) + "/blank_form.png"),
              "");
}

} // namespace
