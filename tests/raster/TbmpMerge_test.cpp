// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TMergeDlg.h"
#include "raster/TbmpMerge.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "vector/bReadDRA.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace rasterfixtures;

// Checks the joining of calibrated images into one mosaic, both in the class that does the work
// and in the dialogue around it. Each added image brings its ground box; the union of the boxes,
// the finest resolution and the greatest depth then fix the size and format of the output. The
// dialogue adds an extract box that narrows what is saved. The helpers build small images with
// known ground positions, so the expected sizes follow by plain arithmetic. Refusals are read from
// the recorded message boxes. The program's temporary folder is swapped for the test's own and put
// back afterwards.
class MosaicTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }

    // The image as a BMP with a calibration trailer: left edge, bottom edge, metres per pixel.
    std::string Calibrated(const std::string& name, const QImage& image, double left, double bottom, double m) {
        const std::string path = m_folder.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        // The calibration is added after the image is written, since the save creates the file.
        // Right and top follow from the size: 20 x 10 pixels at 1 metre from (1000, 2000) reach
        // (1020, 2010).
        EXPECT_TRUE(SaveImageCalibration(path, false, left, bottom, left + image.width() * m,
                                         bottom + image.height() * m, m));
        return path;
    }
    static QImage Filled(int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(colour);
        return image;
    }
    // An 8-bit image whose palette is a ramp of reds.
    static QImage RedRamp(int w, int h) {
        QImage image(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 0, 0));
        image.setColorTable(table);
        // For an indexed image fill takes a palette index, so each pixel shows entry 200, which is
        // qRgb(200, 0, 0).
        image.fill(200);
        return image;
    }
    static QImage Mono(int w, int h) {
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Index 0 is black in the table above, so the image is wholly black.
        image.fill(0);
        return image;
    }
    // Writes a drawing with one polygon to serve as a mask. At least one corner is needed, as the
    // first is read again to close the ring.
    std::string Polygon(const std::string& name, const std::vector<std::pair<double, double>>& corners) const {
        draFileRecPtr drawing;
        EXPECT_TRUE(CreateDrawingFile(drawing, m_folder.file(name)));
        gobRecPtr polygon = NewObjectRecord();
        polygon->kind = ObjectPolygon;
        for (const auto& [x, y] : corners)
            AddObjectNode(polygon.get(), x, y);
        AddObjectNode(polygon.get(), corners[0].first, corners[0].second);
        EXPECT_TRUE(WriteDrawingObject(drawing.get(), polygon.get()));
        // The drawing is closed before its path is handed out, so the mosaic reads a finished
        // file.
        CloseDrawingFile(drawing);
        return m_folder.file(name);
    }
    // Searches all messages recorded since the last clearing, so a test that repeats a step must
    // clear them in between.
    static bool Told(const std::string& text) {
        for (const auto& box : platform::RecordedMessages())
            if (box.request.text == text)
                return true;
        return false;
    }

    std::string m_savedTemp;
};

TEST(MosaicSizes, KilobytesUpToAMegabyteThenMegabytes) {
    EXPECT_EQ(MosaicSizeText(0), "0.00 Kb");
    // Exactly one megabyte is still given in kilobytes; one byte more changes the unit.
    EXPECT_EQ(MosaicSizeText(1048576), "1024.00 Kb");
    EXPECT_EQ(MosaicSizeText(1048577), "1.00 Mb");
    // 5 * 2^32 bytes / 2^20 = 20480. The count needs 64 bits, as it would not fit in 32.
    EXPECT_EQ(MosaicSizeText(uint64_t{5} << 32), "20480.00 Mb");
}

TEST_F(MosaicTest, TheFinestImageSetsTheResolutionUntilItIsRemoved) {
    const std::string coarse = Calibrated("coarse.bmp", Filled(20, 10, Qt::red), 1000, 2000, 1);
    const std::string fine = Calibrated("fine.bmp", Filled(20, 20, Qt::blue), 1010, 2005, 0.5);
    TbmpMerge merge;
    ASSERT_TRUE(merge.AddFile(coarse, ""));
    ASSERT_TRUE(merge.AddFile(fine, ""));
    EXPECT_NEAR(merge.metresPerPixel, 0.5, 1e-9);
    // The union runs from 1000 to 1020 in X, since the fine image ends at 1010 + 20 * 0.5 = 1020.
    // That is 20 / 0.5 = 40 pixels.
    EXPECT_EQ(merge.width, 40);
    EXPECT_EQ(merge.height, 30); // 2000 .. 2015
    EXPECT_NEAR(merge.xmax, 1020, 1e-6);
    EXPECT_NEAR(merge.ymax, 2015, 1e-6);
    // Three bytes a pixel without row padding: 40 * 30 * 3 = 3600.
    EXPECT_EQ(merge.size, 40u * 30u * 3u);
    merge.RemoveFile(fine);
    // Removal works the values out again from what is left, so the coarse image's 1 metre and 20 x
    // 10 pixels return.
    EXPECT_NEAR(merge.metresPerPixel, 1, 1e-9);
    EXPECT_EQ(merge.width, 20);
    EXPECT_EQ(merge.height, 10);
    EXPECT_EQ(merge.files, std::vector<std::string>{coarse});
    EXPECT_EQ(merge.tiles.size(), 1u);
}

TEST_F(MosaicTest, TheDeepestImageSetsTheOutputAndTheFirstItsPalette) {
    struct Row {
        const char* label;
        std::vector<QImage> images;
        QImage::Format format;
        QRgb firstEntry;
    };
    const Row rows[] = {
        {"8-bit then 1-bit", {RedRamp(8, 8), Mono(8, 8)}, QImage::Format_Indexed8, qRgb(0, 0, 0)},
        {"1-bit alone", {Mono(8, 8)}, QImage::Format_Mono, qRgb(0, 0, 0)},
        {"8-bit then 24-bit", {RedRamp(8, 8), Filled(8, 8, Qt::green)}, QImage::Format_RGB888, 0},
        {"24-bit then 1-bit", {Filled(8, 8, Qt::green), Mono(8, 8)}, QImage::Format_RGB888, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TbmpMerge merge;
        // The images are set side by side, each 8 metres further right at 1 metre per pixel. Two
        // of them make a mosaic 16 pixels wide with no overlap.
        for (size_t i = 0; i < row.images.size(); ++i)
            ASSERT_TRUE(merge.AddFile(Calibrated(std::string(row.label) + std::to_string(i) + ".bmp", row.images[i],
                                                 100 + 8 * static_cast<double>(i), 100, 1),
                                      ""));
        EXPECT_EQ(merge.OutputFormat(), row.format);
        const std::string target = m_folder.file(std::string(row.label) + " out.bmp");
        ASSERT_TRUE(merge.Save(target));
        const QImage saved(QString::fromStdString(target));
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.width(), 8 * static_cast<int>(row.images.size()));
        if (row.format == QImage::Format_Indexed8) {
            ASSERT_EQ(saved.colorCount(), 256);
            EXPECT_EQ(saved.color(200), qRgb(200, 0, 0)) << "the first image's palette";
            // Column 2 lies in the first image and column 10, checked next, in the second.
            EXPECT_EQ(saved.pixel(2, 2), qRgb(200, 0, 0));
            // The 1-bit black has to find its match in the red ramp, where entry 0 is black.
            EXPECT_EQ(qRed(saved.pixel(10, 2)), 0) << "the 1-bit image's black";
        }
        int32_t w = 0, h = 0, depth = 0;
        ImageSizeAndKind(target, w, h, depth);
        // The depth is read from the saved file, so this covers what was written and not just what
        // OutputFormat announced.
        EXPECT_EQ(depth, row.format == QImage::Format_Mono ? 1 : row.format == QImage::Format_Indexed8 ? 8 : 24);
    }
}

// Sizes beyond 4 GiB are counted whole: the mosaic is refused with its true size.
TEST_F(MosaicTest, AMosaicTooLargeIsRefusedWithItsTrueSize) {
    TMergeDlg frame;
    ASSERT_TRUE(frame.AddImage(Calibrated("big.bmp", Filled(100, 100, Qt::red), 0, 0, 1), ""));
    frame.Merge.SetResolution(0.0001);
    // 100 metres / 0.0001 = 1000000 pixels each way, and 10^12 pixels * 3 bytes = 3 * 10^12 bytes.
    EXPECT_EQ(frame.Merge.width, 1000000);
    EXPECT_EQ(frame.Merge.size, uint64_t{3000000000000});
    const std::string target = m_folder.file("big out.bmp");
    EXPECT_FALSE(frame.SaveMosaicTo(target));
    // The refusal comes before anything is written, so no partial file is left.
    EXPECT_FALSE(std::filesystem::exists(target));
    // The text gives the size in megabytes, 3e12 / 1048576 = 2861022.95.
    EXPECT_TRUE(Told("Insufficient memory available for image (" + FormatFixed(3e12 / 1048576, 2) + " Mb)"));
    // The union box is back after the refused save.
    EXPECT_NEAR(frame.Merge.xmax, 100, 1e-6);
}

TEST_F(MosaicTest, TransparentWhiteLeavesTheEarlierImageShowing) {
    QImage spotted = Filled(10, 10, Qt::white);
    spotted.setPixelColor(5, 5, Qt::blue);
    const std::string under = Calibrated("under.bmp", Filled(10, 10, Qt::red), 0, 0, 1);
    const std::string over = Calibrated("over.bmp", spotted, 0, 0, 1);
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TbmpMerge merge;
        merge.transparentWhite = transparent;
        // The order of adding is the order of drawing: the red image goes down first and the white
        // one with the blue spot covers it.
        ASSERT_TRUE(merge.AddFile(under, ""));
        ASSERT_TRUE(merge.AddFile(over, ""));
        // The starting size does not matter, since Draw gives the bitmap the size of the mosaic.
        // The pixels read below lie far outside 1 x 1.
        QImage bitmap(1, 1, QImage::Format_RGB888);
        ASSERT_TRUE(merge.Draw(bitmap));
        EXPECT_EQ(bitmap.pixel(2, 2), transparent ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        // The blue spot shows either way; transparency applies to white pixels alone.
        EXPECT_EQ(bitmap.pixel(5, 5), qRgb(0, 0, 255));
    }
}

TEST_F(MosaicTest, AMaskedImageIsClippedToItsPolygons) {
    const std::string image = Calibrated("masked.bmp", Filled(20, 20, Qt::red), 0, 0, 1);
    TbmpMerge merge;
    ASSERT_TRUE(merge.AddFile(image, Polygon("mask.dra", {{5, 5}, {15, 5}, {15, 15}, {5, 15}})));
    EXPECT_TRUE(merge.HasMask(0));
    // Only one image was added, so index 1 is past the end, and the answer is false.
    EXPECT_FALSE(merge.HasMask(1));
    QImage bitmap(1, 1, QImage::Format_RGB888);
    ASSERT_TRUE(merge.Draw(bitmap));
    // The mask covers 5 to 15 both ways. The middle (10, 10) is inside it, while (2, 2) and (17,
    // 17) are outside and keep the white background.
    EXPECT_EQ(bitmap.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(17, 17), qRgb(255, 255, 255));
}

TEST_F(MosaicTest, AnUncalibratedImageIsRefused) {
    const std::string plain = m_folder.file("plain.bmp");
    ASSERT_TRUE(Filled(8, 8, Qt::red).save(QString::fromStdString(plain), "BMP"));
    const std::string tiff = m_folder.file("plain.tif");
    ASSERT_TRUE(WritePatternTiff(tiff, 8, 8));
    TMergeDlg frame;
    for (const std::string& image : {plain, tiff}) {
        SCOPED_TRACE(image);
        // Without this the second image would pass on the message left by the first.
        platform::ClearRecordedMessages();
        EXPECT_FALSE(frame.AddImage(image, ""));
        EXPECT_TRUE(Told("This file has not been calibrated"));
        EXPECT_EQ(frame.ListBox1->count(), 0);
        EXPECT_TRUE(frame.Merge.files.empty());
    }
}

TEST_F(MosaicTest, TheExtractFieldsKeepMinimaBelowMaxima) {
    TMergeDlg frame;
    // The mask is only a name here, as the test writes no such drawing. Adding the image still
    // succeeds and marks the list entry with " + mask".
    ASSERT_TRUE(frame.AddImage(Calibrated("a.bmp", Filled(40, 20, Qt::red), 1000, 2000, 1), "mask.dra"));
    EXPECT_EQ(frame.ListBox1->item(0)->text().toStdString(), m_folder.file("a.bmp") + " + mask");
    EXPECT_EQ(frame.Edit2->text(), "40");
    EXPECT_EQ(frame.Label9->text(), "Image height: 20 pixels");
    EXPECT_EQ(frame.Label10->text().toStdString(), "Size: " + MosaicSizeText(40 * 20 * 3));
    // The extract equals the whole mosaic at first, and then no extract size is shown.
    EXPECT_EQ(frame.Label11->text(), "");
    // Half the width: half the size.
    frame.Edit5->setText("1020");
    emit frame.Edit5->textEdited(frame.Edit5->text());
    EXPECT_DOUBLE_EQ(frame.ExtractXMax, 1020);
    EXPECT_EQ(frame.Label11->text().toStdString(), "Extract size: " + MosaicSizeText(20 * 20 * 3));
    // A max X not above min X is not taken.
    frame.Edit5->setText("1000");
    emit frame.Edit5->textEdited(frame.Edit5->text());
    // 1000 equals min X, which would leave no width, so the earlier 1020 stays.
    EXPECT_DOUBLE_EQ(frame.ExtractXMax, 1020);
    frame.Edit3->setText("abc");
    emit frame.Edit3->textEdited(frame.Edit3->text());
    // Text that is no number leaves the earlier minimum in force.
    EXPECT_DOUBLE_EQ(frame.ExtractXMin, 1000);
    // The extract is saved at the resolution: 20 x 20 pixels placed at its box.
    const std::string target = m_folder.file("extract.bmp");
    ASSERT_TRUE(frame.SaveMosaicTo(target));
    EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(20, 20));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(ReadImageCalibration(target, x1, y1, x2, y2, 20, 20));
    EXPECT_NEAR(x1, 1000, 1e-6);
    EXPECT_NEAR(x2, 1020, 1e-6);
    // Only X was narrowed, so the top edge is still that of the whole image, 2000 + 20.
    EXPECT_NEAR(y2, 2020, 1e-6);
}

TEST_F(MosaicTest, RemovingTheLastImageEmptiesTheFields) {
    TMergeDlg frame;
    ASSERT_TRUE(frame.AddImage(Calibrated("only.bmp", Filled(10, 10, Qt::red), 0, 0, 2), ""));
    EXPECT_EQ(frame.Edit1->text(), "2");
    EXPECT_FALSE(frame.Button2->isEnabled());
    // Removal works on the selected row, so the button comes on with a selection and goes off
    // again once the list is empty.
    frame.ListBox1->setCurrentRow(0);
    EXPECT_TRUE(frame.Button2->isEnabled());
    frame.Button2->click();
    EXPECT_EQ(frame.ListBox1->count(), 0);
    EXPECT_FALSE(frame.Button2->isEnabled());
    // With no image left the resolution goes back to 1 and the extents to 0.
    EXPECT_EQ(frame.Edit1->text(), "1");
    EXPECT_EQ(frame.Edit6->text(), "0");
    EXPECT_EQ(frame.Label9->text(), "Image height: 0 pixels");
    // The empty state has its own text, unlike MosaicSizeText(0), which gives "0.00 Kb".
    EXPECT_EQ(frame.Label10->text(), "Size: 0 Kb");
}

TEST_F(MosaicTest, DraggingAnEdgeMovesTheExtract) {
    TMergeDlg frame;
    frame.resize(620, 430);
    ASSERT_TRUE(frame.AddImage(Calibrated("drag.bmp", Filled(100, 100, Qt::red), 0, 0, 1), ""));
    (void)Picture(&frame); // paints the preview, which places the extract rectangle
    // A copy, so the positions below are all measured from the rectangle as it was before the
    // drag.
    const QRect covered = frame.Covered;
    ASSERT_GT(covered.width(), 0);
    // The right edge is hot near its line; dragging it to the middle halves the extract.
    const QPoint onRight(covered.right() + 1, covered.center().y());
    // The move before the press finds the edge under the mouse, and the press then takes hold of
    // it.
    frame.previewMouseMove(onRight);
    EXPECT_EQ(frame.HotEdges(), 4);
    frame.previewMouseDown(onRight);
    frame.previewMouseMove(QPoint(covered.left() + covered.width() / 2, onRight.y()));
    // The release adds no movement: the null point given here leaves the extract where the last
    // move put it.
    frame.previewMouseUp(QPoint());
    // The mouse moves in whole preview pixels, so the middle is met only to within a metre or so.
    EXPECT_NEAR(frame.ExtractXMax, 50, 1.5);
    EXPECT_DOUBLE_EQ(frame.ExtractXMin, 0);
    EXPECT_EQ(frame.Label11->text().left(14), "Extract size: ");
}

// What gdalinfo reads of a GeoTIFF mosaic: the union box at the finest resolution.
TEST_F(MosaicTest, AGeoTiffMosaicCoversTheUnionAtTheResolution) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    TbmpMerge merge;
    merge.calibrationMode = 3;
    ASSERT_TRUE(merge.AddFile(Calibrated("west.bmp", Filled(20, 10, Qt::red), 5000, 7000, 1), ""));
    ASSERT_TRUE(merge.AddFile(Calibrated("east.bmp", Filled(20, 20, Qt::blue), 5020, 7005, 0.5), ""));
    const std::string target = m_folder.file("mosaic.tif");
    ASSERT_TRUE(merge.Save(target));
    const std::optional<GdalRaster> info = GdalInfo(target);
    ASSERT_TRUE(info.has_value());
    // East ends at 5020 + 20 * 0.5 = 5030, so the union is 30 metres wide: 30 / 0.5 = 60 pixels.
    // In Y it runs from 7000 to 7015, which makes 30 rows.
    EXPECT_EQ(info->width, 60);
    EXPECT_EQ(info->height, 30);
    EXPECT_EQ(info->bands, 3);
    EXPECT_NEAR(info->transform[0], 5000, 1e-6);
    EXPECT_NEAR(info->transform[1], 0.5, 1e-9);
    // In a GDAL transform, entry 3 is the top edge and entry 5 the row step, negative because rows
    // run downwards.
    EXPECT_NEAR(info->transform[3], 7015, 1e-6);
    EXPECT_NEAR(info->transform[5], -0.5, 1e-9);
}

TEST_F(MosaicTest, TheMosaicFrameLooksAsDesigned) {
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TMergeDlg, "Mosaic and clip calibrated bitmaps"),
                                          std::string(KTX_RASTER_TEST_DATA) + "/mosaic_form.png"),
              "");
}

} // namespace
