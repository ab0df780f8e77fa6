// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TRubSave.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "raster/ImageFacts.h"
#include "raster/TrubberData.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using rasterfixtures::InTempFolderTest;

// The factor is rounded up first and the extra pixels are added after: 2.1 with 1 extra gives 3 +
// 1 = 4. A factor below 1 still gives a square of one pixel.
TEST(RubberSave, SquaresRoundTheFactorUpAndAddTheExtraPixels) {
    struct Row {
        double factor;
        int extra;
        int side;
    };
    for (const Row& row :
         {Row{2, 0, 2}, Row{2.1, 0, 3}, Row{2, 1, 3}, Row{2.1, 1, 4}, Row{0.5, 0, 1}, Row{1, 0, 1}})
        EXPECT_EQ(RubberSquareSize(row.factor, row.extra), row.side) << row.factor << " + " << row.extra;
    // Three bytes per pixel in units of 1048576 bytes: 1000 x 800 x 3 = 2400000, which is 2.29.
    EXPECT_EQ(RubberSizeText(1000, 800), "2.29");
}

// Holds a model with a 20 x 20 scan on a grid centred at (1000, 2000). In the tests that save the
// unturned model the output covers 100 units each way.
class RubberSaveForm : public InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
        m_image = m_folder.file("scan.bmp");
        QImage scan(20, 20, QImage::Format_RGB32);
        scan.fill(QColor(10, 120, 200));
        ASSERT_TRUE(scan.save(QString::fromStdString(m_image)));
        m_model.cell = 10;
        m_model.centreX = 1000;
        m_model.centreY = 2000;
        // The grid is built from the cell size and the centre, so both must be set before.
        m_model.BuildGrid(true);
        m_model.bitmapFile.clear();
        ASSERT_TRUE(m_model.SetBitmap(m_image));
        // The image's pixel extent would move the grid; it stays on its centre here.
        m_model.bitmapFile.clear();
    }
    TrubberData m_model;
    std::string m_image;
};

TEST_F(RubberSaveForm, TheFormOpensAThousandPixelsWideAndWritesABmpWithItsTrailer) {
    const std::string target = m_folder.file("out.bmp");
    TRubSave form(nullptr, m_model, target);
    EXPECT_EQ(form.OutputWidth(), 1000);
    EXPECT_EQ(form.OutputHeight(), 1000);
    // 100 ground units spread over 1000 pixels.
    EXPECT_DOUBLE_EQ(form.PixelSize(), 0.1);
    // 1000 x 1000 x 3 bytes are 2.86 times 1048576.
    EXPECT_EQ(form.Label4->text().toStdString(), "Size: 2.86 Mb");
    form.OKBtn->click();
    ASSERT_TRUE(form.Rendered());
    const QImage written(QString::fromStdString(target));
    ASSERT_EQ(written.size(), QSize(1000, 1000));
    // The mask drops the alpha byte, leaving the scan's colour (10, 120, 200) as 0A78C8.
    EXPECT_EQ(written.pixel(500, 500) & 0xFFFFFF, 0x0A78C8u);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The extent is read back from the written file, so it proves what was stored and not what the
    // form holds. 950 and 1950 are the centre less half of 100 units.
    EXPECT_NEAR(ImageExtent(target, xmin, ymin, xmax, ymax), 0.1, 1e-9);
    EXPECT_NEAR(xmin, 950, 1e-6);
    EXPECT_NEAR(ymin, 1950, 1e-6);
}

TEST_F(RubberSaveForm, PixelsOutsideTheWarpedOutlineAreClippedAway) {
    m_model.SetRevolve(10);
    TRubSave form(nullptr, m_model, m_folder.file("turned.bmp"));
    form.extraPixels = 150; // squares of 200 pixels, far over the outline
    form.OKBtn->click();
    ASSERT_TRUE(form.Rendered());
    const QImage& output = form.Output();
    // The source's top-left corner becomes the outline's highest point; beside it, a few pixels
    // below the top, both edges of the outline run lower: those pixels lie outside.
    double x = 0, y = 0;
    // Goes the way a source pixel takes, first to its unwarped ground position and then through
    // the warp.
    m_model.PixelToWorld(0, 0, x, y);
    m_model.WarpPoint(x, y);
    const int c = static_cast<int>(std::lround((x - form.xmin) / form.PixelSize()));
    // Rows are counted down from ymax, so Y is subtracted from it, whereas the column is counted
    // from xmin.
    const int q = static_cast<int>(std::lround((form.ymax - y) / form.PixelSize()));
    // At a turn of 10 degrees the flatter edge has dropped about 10.6 rows at 60 columns from the
    // corner, and the other far more, so 3 rows down is outside on both sides. The point 100 rows
    // straight below the corner is inside.
    EXPECT_EQ(output.pixel(c - 60, q + 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(output.pixel(c + 60, q + 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(output.pixel(c, q + 100) & 0xFFFFFF, 0x0A78C8u);
}

TEST_F(RubberSaveForm, CancelWhileRenderingStopsWithinARowAndWritesNothing) {
    const std::string target = m_folder.file("never.bmp");
    TRubSave form(nullptr, m_model, target);
    int rows = 0;
    // Cancel is clicked from inside the rendering, after a finished row. A count of exactly 1
    // shows that the flag is looked at before the next row.
    form.rowDone = [&](int) {
        ++rows;
        form.CancelBtn->click();
    };
    form.OKBtn->click();
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(form.cancelled);
    EXPECT_FALSE(form.Rendered());
    EXPECT_FALSE(platform::ReadWholeFile(target).has_value());
}

TEST_F(RubberSaveForm, ATargetEqualToTheSourceGoesThroughTheScratchFile) {
    // SetUp left the model without a file name, so the source is named again here; the case
    // depends on source and target being the same.
    m_model.bitmapFile = m_image;
    m_model.targetImage = m_image;
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* form = static_cast<TRubSave*>(modal);
        // The first click renders, as in the tests above, and the form stays open for the second.
        form->OKBtn->click();
        form->OKBtn->click();
    });
    EXPECT_TRUE(SaveRubberSheetedImage(m_model));
    EXPECT_TRUE(m_model.saved);
    // The scan was 20 pixels wide, so 1000 shows that the source itself was replaced, and the
    // scratch file must be gone afterwards.
    EXPECT_EQ(QImage(QString::fromStdString(m_image)).width(), 1000);
    EXPECT_FALSE(platform::ReadWholeFile(TempFolder() + "savebmp.bmp").has_value());
}

TEST_F(RubberSaveForm, CancelledFormSavesNothing) {
    m_model.targetImage = m_folder.file("out.bmp");
    // Cancel comes before any rendering, so neither the file nor the model's saved mark may
    // change.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TRubSave*>(modal)->CancelBtn->click(); });
    EXPECT_FALSE(SaveRubberSheetedImage(m_model));
    EXPECT_FALSE(m_model.saved);
    EXPECT_FALSE(platform::ReadWholeFile(m_folder.file("out.bmp")).has_value());
}

TEST_F(RubberSaveForm, ATiffTargetCarriesTheOutputsGeoreference) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    TRubSave form(nullptr, m_model, TempFolder() + "savebmp.bmp");
    form.OKBtn->click();
    ASSERT_TRUE(form.Rendered());
    const std::string tiff = m_folder.file("out.tif");
    // Needs the finished BMP from the click above, because the TIFF is made from it.
    ASSERT_TRUE(form.ConvertFromBmp(tiff, 3));
    const auto info = rasterfixtures::GdalInfo(tiff);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 1000);
    EXPECT_NEAR(info->transform[0], 950, 1e-6);
    EXPECT_NEAR(info->transform[1], 0.1, 1e-9);
    // The transform starts at the top left corner, so this is the top edge, 2000 + 50, where the
    // BMP's extent was checked at its bottom, 1950.
    EXPECT_NEAR(info->transform[3], 2050, 1e-6);
}

} // namespace
