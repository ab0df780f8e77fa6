// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TDlgRMS.h"

#include "raster/nbBitmap.h"

#include "base/nKTdlg.h"
#include "platform/Profile.h"
#include "surface/nDlgCalib.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

TEST(ControlPointNames, LettersThenTwoLettersStartingAtBA) {
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.push_back(std::string(1, c));
    std::vector<std::string> withBA = letters;
    withBA.push_back("ba");
    std::vector<std::string> gap = {"A", "C"};
    EXPECT_EQ(NextControlPointName({}), "A");
    EXPECT_EQ(NextControlPointName(gap), "B");
    EXPECT_EQ(NextControlPointName({"a"}), "B") << "taken names match without regard to case";
    EXPECT_EQ(NextControlPointName(letters), "BA");
    EXPECT_EQ(NextControlPointName(withBA), "BB");
}

class GeoreferenceByPoints : public rasterfixtures::InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
    }
    // An uncalibrated bitmap of four coloured quarters, so that a turn the wrong way shows.
    static QRgb QuarterColour(int x, int yUp, int width, int height) {
        static const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 220), qRgb(90, 90, 0)};
        return colours[(x >= width / 2 ? 1 : 0) + (yUp >= height / 2 ? 2 : 0)];
    }
    std::string Image(int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, QuarterColour(x, height - 1 - y, width, height));
        const std::string file = m_folder.file("scan.bmp");
        EXPECT_TRUE(image.save(QString::fromStdString(file), "BMP"));
        return file;
    }
    // Answers the calibration choice with the option, or cancels it (-1).
    static void AnswerCalibration(int option) {
        testsupport::WhenModalShows([option](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* choice = dynamic_cast<TDlgCalib*>(dialog->HostedFrame);
            ASSERT_NE(choice, nullptr);
            EXPECT_FALSE(choice->NoneButton->isVisible() && choice->NoneButton->isEnabled())
                << "no \"No calibration\" choice";
            if (option < 0) {
                dialog->CancelBut->click();
                return;
            }
            (option == CalibrationGeoTiff ? choice->GeoTiffButton : choice->WorldButton)->setChecked(true);
            dialog->OKBut->click();
        });
    }
    // Four points at the image's corners region with their world positions under a clockwise
    // turn, a scale and a shift.
    static std::vector<refPt> Points(double degrees, double scale, double shiftX, double shiftY) {
        const double turn = degrees * std::numbers::pi / 180;
        const double pixels[4][2] = {{20, 30}, {280, 40}, {260, 170}, {30, 160}};
        std::vector<refPt> points(4);
        for (int i = 0; i < 4; ++i) {
            refPt& point = points[i];
            point.name = std::string(1, static_cast<char>('A' + i));
            point.imageX = point.fitImageX = pixels[i][0];
            point.imageY = point.fitImageY = pixels[i][1];
            point.worldX = scale * (pixels[i][0] * std::cos(turn) + pixels[i][1] * std::sin(turn)) + shiftX;
            point.worldY = scale * (-pixels[i][0] * std::sin(turn) + pixels[i][1] * std::cos(turn)) + shiftY;
        }
        return points;
    }
};

TEST_F(GeoreferenceByPoints, TurnedCopyCoversTheGroundThePeerWarpsTo) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    REQUIRE_RASTER_TOOL("gdal_translate");
    REQUIRE_RASTER_TOOL("gdalwarp");
    const int width = 300, height = 200;
    const std::string image = Image(width, height);
    std::vector<refPt> points = Points(17, 2.0, 500000, 180000);
    TsimilarityFit fit;
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);

    const std::string target = m_folder.file("rectified.tif");
    AnswerCalibration(CalibrationGeoTiff);
    std::string error;
    ASSERT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Saved) << error;
    const auto ours = rasterfixtures::GdalInfo(target);
    ASSERT_TRUE(ours);
    EXPECT_NEAR(ours->transform[1], 2.0, 1e-9);
    EXPECT_NEAR(ours->transform[5], -2.0, 1e-9);
    EXPECT_EQ(ours->transform[2], 0);
    // The bounding box of a 300 x 200 image turned by 17 degrees.
    const double turn = 17 * std::numbers::pi / 180;
    EXPECT_NEAR(ours->width, width * std::cos(turn) + height * std::sin(turn), 2);
    EXPECT_NEAR(ours->height, width * std::sin(turn) + height * std::cos(turn), 2);

    // The peer: the same points as ground control points (lines counted from the top), warped
    // by a first-order polynomial.
    std::vector<std::string> translate = {"-of", "GTiff"};
    for (const refPt& point : points) {
        translate.push_back("-gcp");
        for (double value : {point.imageX, height - point.imageY, point.worldX, point.worldY})
            translate.push_back(std::to_string(value));
    }
    translate.push_back(image);
    translate.push_back(m_folder.file("gcps.tif"));
    ASSERT_TRUE(rasterfixtures::Run(rasterfixtures::Tool("gdal_translate"), translate));
    ASSERT_TRUE(rasterfixtures::Run(
        rasterfixtures::Tool("gdalwarp"),
        {"-order", "1", "-r", "near", m_folder.file("gcps.tif"), m_folder.file("warped.tif")}));
    const auto peer = rasterfixtures::GdalInfo(m_folder.file("warped.tif"));
    ASSERT_TRUE(peer);
    const double tolerance = std::max(ours->transform[1], peer->transform[1]);
    auto edges = [](const rasterfixtures::GdalRaster& raster) {
        const auto& t = raster.transform;
        return std::array<double, 4>{t[0], t[3] + raster.height * t[5], t[0] + raster.width * t[1], t[3]};
    };
    const auto ourEdges = edges(*ours), peerEdges = edges(*peer);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ourEdges[i], peerEdges[i], tolerance) << "edge " << i;

    // Each control point's world position shows the colour of its place in the scan.
    const auto pixels = rasterfixtures::GdalPixels(target, m_folder.file("rectified.ppm"));
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->channels, 3);
    for (const refPt& point : points) {
        const int column = static_cast<int>((point.worldX - ours->transform[0]) / ours->transform[1]);
        const int row = static_cast<int>((point.worldY - ours->transform[3]) / ours->transform[5]);
        ASSERT_TRUE(column >= 0 && column < pixels->width && row >= 0 && row < pixels->height) << point.name;
        const uint8_t* rgb = pixels->Pixel(column, row);
        const QRgb expected =
            QuarterColour(static_cast<int>(point.imageX), static_cast<int>(point.imageY), width, height);
        EXPECT_EQ(qRgb(rgb[0], rgb[1], rgb[2]), expected) << point.name;
    }
}

TEST_F(GeoreferenceByPoints, UnturnedFitKeepsTheImageSizeAndWritesAWorldFile) {
    const std::string image = Image(120, 80);
    std::vector<refPt> points = Points(0, 0.5, 1000, 2000);
    TsimilarityFit fit;
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
    ASSERT_EQ(fit.rotation, 0);
    AnswerCalibration(CalibrationWorldFile);
    std::string error;
    const std::string target = m_folder.file("placed.bmp");
    ASSERT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Saved) << error;
    Tmapbits back;
    back.LoadImage(target);
    ASSERT_FALSE(back.LoadFailed());
    EXPECT_EQ(back.width(), 120);
    EXPECT_EQ(back.height(), 80);
    EXPECT_TRUE(back.Calibrated());
    EXPECT_NEAR(back.MetresPerPixel(), 0.5, 1e-6);
    EXPECT_NEAR(back.Left(), 1000, 1e-3);
    EXPECT_NEAR(back.Bottom(), 2000, 1e-3);
}

TEST_F(GeoreferenceByPoints, CancelledCalibrationWritesNothing) {
    const std::string image = Image(60, 40);
    std::vector<refPt> points = Points(30, 1.0, 0, 0);
    TsimilarityFit fit;
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
    AnswerCalibration(-1);
    std::string error;
    const std::string target = m_folder.file("never.tif");
    EXPECT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(GeoreferenceByPoints, ControlPointFilesAndDrawingsGiveTheirPoints) {
    const std::string clp = m_folder.file("saved.clp");
    platform::WritePrivateProfileString("ref", "refs", "\"Mill, north\",Gate,Lost", clp);
    platform::WritePrivateProfileString("Mill, north", "image x", "12.5", clp);
    platform::WritePrivateProfileString("Mill, north", "geo y", "7000", clp);
    platform::WritePrivateProfileString("Gate", "ignore", "YES", clp);
    const std::vector<refPt> fromFile = ReadControlPoints(clp);
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[0].name, "Mill, north");
    EXPECT_EQ(fromFile[0].fitImageX, 12.5);
    EXPECT_EQ(fromFile[0].worldY, 7000);
    EXPECT_FALSE(fromFile[0].ignore);
    EXPECT_TRUE(fromFile[1].ignore);
    EXPECT_EQ(fromFile[2].worldX, 0) << "a point without a section reads as 0";

    const std::string drawing = m_folder.file("marks.dra");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(drawing));
        gobRecPtr mark = ObjectFromText(3, "350 450");
        SetObjectString(mark->id, "M7");
        RecalcObjectExtents(mark.get());
        ASSERT_TRUE(out.WriteObject(mark.get()));
        gobRecPtr line = ObjectFromText(1, "0 0, 10 10");
        RecalcObjectExtents(line.get());
        ASSERT_TRUE(out.WriteObject(line.get()));
        out.Close();
    }
    const std::vector<refPt> fromDrawing = ReadControlPoints(drawing);
    ASSERT_EQ(fromDrawing.size(), 1u) << "only point symbols are control points";
    EXPECT_EQ(fromDrawing[0].name, "M7");
    EXPECT_EQ(fromDrawing[0].fitImageX, 350);
    EXPECT_EQ(fromDrawing[0].worldY, 450);

    EXPECT_TRUE(ReadControlPoints(m_folder.write("notes.txt", "[ref]\nrefs=A\n")).empty());
}

} // namespace
