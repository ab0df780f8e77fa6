// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TDlgRMS.h"

#include "raster/BMPframe.h"
#include "raster/nbBitmap.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "layout/nValue.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "surface/nDlgCalib.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The first free name in order is taken, which is why a gap is filled before the list grows. After
// Z the names count on as numbers whose digits are letters with A as zero: 26 is written BA and 27
// is BB, so AA does not occur.
TEST(ControlPointNames, LettersThenTwoLettersStartingAtBA) {
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.push_back(std::string(1, c));
    std::vector<std::string> withBA = letters;
    // Lower case on purpose: the name must count as taken here too, or BA would be given out
    // twice.
    withBA.push_back("ba");
    std::vector<std::string> gap = {"A", "C"};
    EXPECT_EQ(NextControlPointName({}), "A");
    EXPECT_EQ(NextControlPointName(gap), "B");
    EXPECT_EQ(NextControlPointName({"a"}), "B") << "taken names match without regard to case";
    EXPECT_EQ(NextControlPointName(letters), "BA");
    EXPECT_EQ(NextControlPointName(withBA), "BB");
}

// Supplies what a rectification needs: a scan whose quarters can be told apart, control points
// computed from a known turn, scale and shift, and an answer for the calibration dialog that opens
// while saving.
class GeoreferenceByPoints : public rasterfixtures::InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
    }
    // An uncalibrated bitmap of four coloured quarters, so that a turn the wrong way shows.
    static QRgb QuarterColour(int x, int yUp, int width, int height) {
        static const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 220), qRgb(90, 90, 0)};
        // The right half adds 1 and the upper half adds 2, with yUp counted from the bottom. In a
        // 300 x 200 image (280, 40) gives 1, green, and (30, 160) gives 2, blue.
        return colours[(x >= width / 2 ? 1 : 0) + (yUp >= height / 2 ? 2 : 0)];
    }
    std::string Image(int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        // QImage counts rows from the top while control points count from the bottom, so the row
        // is turned over before its colour is looked up.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, QuarterColour(x, height - 1 - y, width, height));
        const std::string file = m_folder.file("scan.bmp");
        EXPECT_TRUE(image.save(QString::fromStdString(file), "BMP"));
        return file;
    }
    // Answers the calibration choice with the option, or cancels it (-1).
    static void AnswerCalibration(int option) {
        // Has to be called before the save that opens the dialog, since the save blocks while the
        // dialog is up. The option is captured by value because the lambda runs after this
        // function has returned.
        testsupport::WhenModalShows([option](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* choice = dynamic_cast<TDlgCalib*>(dialog->HostedFrame);
            ASSERT_NE(choice, nullptr);
            // A rectified image is always given a calibration here, so the choice of none must be
            // hidden or disabled.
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
        // With Y pointing up, these signs turn clockwise: at 90 degrees the pixel (1, 0) goes to
        // (0, -1), from right to down.
        const double turn = degrees * std::numbers::pi / 180;
        // One point lies in each quarter of a 300 x 200 image, so the four colours differ from
        // point to point. Y is counted from the bottom.
        const double pixels[4][2] = {{20, 30}, {280, 40}, {260, 170}, {30, 160}};
        std::vector<refPt> points(4);
        for (int i = 0; i < 4; ++i) {
            refPt& point = points[i];
            point.name = std::string(1, static_cast<char>('A' + i));
            // Both pairs of pixel coordinates get the same values, so code that reads either of
            // them sees the same point.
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
    // Must come before SaveRectified, which asks for the calibration while it runs.
    AnswerCalibration(CalibrationGeoTiff);
    std::string error;
    ASSERT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Saved) << error;
    const auto ours = rasterfixtures::GdalInfo(target);
    ASSERT_TRUE(ours);
    // The pixel size is the fit's scale. The row step is negative because rows run down while
    // world Y runs up, and the zero skew term shows that the turn was worked into the pixels and
    // not left to the transform.
    EXPECT_NEAR(ours->transform[1], 2.0, 1e-9);
    EXPECT_NEAR(ours->transform[5], -2.0, 1e-9);
    EXPECT_EQ(ours->transform[2], 0);
    // The bounding box of a 300 x 200 image turned by 17 degrees.
    const double turn = 17 * std::numbers::pi / 180;
    // For 17 degrees this is 300 x 0.956 + 200 x 0.292, about 345 columns, and the height comes to
    // about 279 rows. Two pixels are allowed for rounding at the edges.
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
    // A first-order polynomial contains the similarity as a special case, so with exact points
    // both programs should cover the same ground. Nearest neighbour mixes no colours.
    ASSERT_TRUE(rasterfixtures::Run(
        rasterfixtures::Tool("gdalwarp"),
        {"-order", "1", "-r", "near", m_folder.file("gcps.tif"), m_folder.file("warped.tif")}));
    const auto peer = rasterfixtures::GdalInfo(m_folder.file("warped.tif"));
    ASSERT_TRUE(peer);
    // gdalwarp picks its own output resolution, so the two edges can differ by a pixel of the
    // coarser image without either being wrong.
    const double tolerance = std::max(ours->transform[1], peer->transform[1]);
    auto edges = [](const rasterfixtures::GdalRaster& raster) {
        // In order left, bottom, right and top. The transform starts at the top left corner, and
        // t[5] is negative, so adding the height times t[5] goes down to the bottom.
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
        // Inverts the transform of an image without skew. For the row both the difference and the
        // step are negative, which gives a positive index.
        const int column = static_cast<int>((point.worldX - ours->transform[0]) / ours->transform[1]);
        const int row = static_cast<int>((point.worldY - ours->transform[3]) / ours->transform[5]);
        ASSERT_TRUE(column >= 0 && column < pixels->width && row >= 0 && row < pixels->height) << point.name;
        const uint8_t* rgb = pixels->Pixel(column, row);
        const QRgb expected =
            QuarterColour(static_cast<int>(point.imageX), static_cast<int>(point.imageY), width, height);
        // The points lie at least 60 scan pixels from the lines between the quarters, so being a
        // pixel off in the output cannot change the colour; a wrong turn or a mirrored image
        // would.
        EXPECT_EQ(qRgb(rgb[0], rgb[1], rgb[2]), expected) << point.name;
    }
}

TEST_F(GeoreferenceByPoints, UnturnedFitKeepsTheImageSizeAndWritesAWorldFile) {
    const std::string image = Image(120, 80);
    std::vector<refPt> points = Points(0, 0.5, 1000, 2000);
    TsimilarityFit fit;
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
    // The comparison is exact on purpose: a tiny leftover angle would make the bounding box differ
    // from the image, and the size checked below would no longer be certain.
    ASSERT_EQ(fit.rotation, 0);
    AnswerCalibration(CalibrationWorldFile);
    std::string error;
    const std::string target = m_folder.file("placed.bmp");
    ASSERT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Saved) << error;
    Tmapbits back;
    back.LoadImage(target);
    ASSERT_FALSE(back.LoadFailed());
    // Without a turn the image is just placed, so it keeps its 120 x 80 pixels, and at scale 0.5
    // it covers 60 x 40 units.
    EXPECT_EQ(back.width(), 120);
    EXPECT_EQ(back.height(), 80);
    EXPECT_TRUE(back.Calibrated());
    EXPECT_NEAR(back.MetresPerPixel(), 0.5, 1e-6);
    // The shift is where pixel (0, 0) at the bottom left lands, so it shows up directly as the
    // left and bottom edges.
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
    // Cancelling is an outcome of its own, told apart from both success and an error.
    EXPECT_EQ(SaveRectified(image, points, fit, target, error), TrectifyOutcome::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(GeoreferenceByPoints, ControlPointFilesAndDrawingsGiveTheirPoints) {
    const std::string clp = m_folder.file("saved.clp");
    // The quotes keep the comma inside the first name; split at every comma, the list would give
    // four points and not three.
    platform::WritePrivateProfileString("ref", "refs", "\"Mill, north\",Gate,Lost", clp);
    // Few keys are written on purpose, since keys or whole sections that are absent must still
    // give usable points.
    platform::WritePrivateProfileString("Mill, north", "image x", "12.5", clp);
    platform::WritePrivateProfileString("Mill, north", "geo y", "7000", clp);
    platform::WritePrivateProfileString("Gate", "ignore", "YES", clp);
    const std::vector<refPt> fromFile = ReadControlPoints(clp);
    ASSERT_EQ(fromFile.size(), 3u);
    EXPECT_EQ(fromFile[0].name, "Mill, north");
    EXPECT_EQ(fromFile[0].fitImageX, 12.5);
    EXPECT_EQ(fromFile[0].worldY, 7000);
    EXPECT_FALSE(fromFile[0].ignore);
    // The flag matches without regard to case: YES counts here, and yes counts in the test that
    // loads points into the form.
    EXPECT_TRUE(fromFile[1].ignore);
    EXPECT_EQ(fromFile[2].worldX, 0) << "a point without a section reads as 0";

    const std::string drawing = m_folder.file("marks.dra");
    {
        // The writer is closed and goes out of scope before ReadControlPoints opens the same
        // drawing.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(drawing));
        gobRecPtr mark = ObjectFromText(3, "350 450");
        SetObjectString(mark->id, "M7");
        // The extents follow from the geometry, so they are worked out before the object is
        // written.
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
    // A drawing has one position for a mark, so it serves as both the pixel and the world position
    // of the point.
    EXPECT_EQ(fromDrawing[0].fitImageX, 350);
    EXPECT_EQ(fromDrawing[0].worldY, 450);

    // The content has the form of a point list, and a name without a section would still count as
    // a point, so it is the kind of file that rules it out.
    EXPECT_TRUE(ReadControlPoints(m_folder.write("notes.txt", "[ref]\nrefs=A\n")).empty());
}

// The form as the user works it: clicks on the view in point mode, values typed into the grid.
class GeoreferencingForm : public GeoreferenceByPoints {
protected:
    // The base goes first: it sets up the folder the scan is written to and the application the
    // form needs.
    void SetUp() override {
        GeoreferenceByPoints::SetUp();
        m_image = Image(300, 200);
    }
    std::unique_ptr<TDlgRMS> Open() {
        auto form = std::make_unique<TDlgRMS>(nullptr, m_image);
        form->resize(900, 640);
        form->show();
        // Showing the form and handling the pending events gives the view its final size. At()
        // converts through that size and zoom, so clicks worked out earlier would land elsewhere.
        QApplication::processEvents();
        form->View->SetMode(TBMPframe::Points);
        return form;
    }
    // sendEvent delivers at once, so the form has reacted when this returns. On release the set of
    // held buttons is empty, because Qt reports the state after the event.
    static void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Rounds to a whole view pixel, so a click can land slightly beside the image position asked
    // for. Tests therefore compare with a tolerance or with the position the form stored.
    static QPoint At(TDlgRMS& form, double pixelX, double pixelY) {
        return form.View->ViewOfPixel(pixelX, pixelY).toPoint();
    }
    static void Click(TDlgRMS& form, double pixelX, double pixelY) {
        const QPoint at = At(form, pixelX, pixelY);
        Mouse(form.View->view, QEvent::MouseButtonPress, at);
        Mouse(form.View->view, QEvent::MouseButtonRelease, at);
    }
    // Types the value into the grid cell of the point (logical column 2 to 5).
    static void Type(TDlgRMS& form, int point, int column, double value) {
        // Prepared before GridClick, which opens the value dialog and blocks until it is closed.
        // The text has two decimals, so a typed value is rounded to 0.01.
        testsupport::WhenModalShows([value](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* field = dynamic_cast<TValue*>(dialog->HostedFrame);
            ASSERT_NE(field, nullptr);
            field->Edit1->setText(QString::fromStdString(FormatFixed(value, 2)));
            dialog->OKBut->click();
        });
        // Row 0 of the grid is the heading, hence the point's index plus 1. Columns 2 and 3 hold
        // the pixel position, 4 and 5 the world position.
        form.Grid->GridSelectCell(point + 1, column);
        form.Grid->GridClick();
    }
    static std::string Label(const TDlgRMS& form) { return form.RmsLabel->text().toStdString(); }

    std::string m_image;
};

TEST_F(GeoreferencingForm, ClickedPointsStartAtTheirPixelsAndFitUnturnedAtScaleOne) {
    auto form = Open();
    // The starting text has a capital E and the text written after a fit does not, so the next
    // check also proves that the label was updated.
    EXPECT_EQ(Label(*form), "RMS Error: 0.00");
    Click(*form, 40, 50);
    EXPECT_EQ(Label(*form), "RMS error: 0.00") << "one point is no fit";
    Click(*form, 250, 160);
    ASSERT_EQ(form->Grid->Points.size(), 2u);
    // The grid's points and the view's flags are two lists with the same order, so one index must
    // mean the same point in both.
    ASSERT_EQ(form->View->Flags().size(), 2u);
    EXPECT_EQ(form->Grid->Points[0].name, "A");
    EXPECT_EQ(form->View->Flags()[1].name, "B");
    EXPECT_NEAR(form->Grid->Points[1].worldX, 250, 0.5);
    // A new point takes its pixel position as its world position. World and pixel then agree
    // exactly, even where the click was rounded, and the fit has scale 1 and no turn.
    EXPECT_NEAR(form->Grid->Points[1].worldY, form->Grid->Points[1].imageY, 1e-9);
    EXPECT_NEAR(form->Grid->Similarity.scale, 1, 1e-12);
    EXPECT_NEAR(form->Grid->Similarity.rotation, 0, 1e-12);
    EXPECT_EQ(Label(*form), "RMS error: 0.00");
    EXPECT_TRUE(form->DeleteButton->isEnabled());
    // The working file holds both points as they were made.
    EXPECT_EQ(platform::GetPrivateProfileString("ref", "refs", "", form->WorkingFile()), "A,B");
}

TEST_F(GeoreferencingForm, TypedWorldPositionsRefitAndShowTheError) {
    auto form = Open();
    // Three points whose world positions are the pixels doubled and shifted, the third a
    // little off.
    const double pixels[3][2] = {{30, 40}, {270, 50}, {150, 180}};
    for (const auto& pixel : pixels)
        Click(*form, pixel[0], pixel[1]);
    ASSERT_EQ(form->Grid->Points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const refPt& point = form->Grid->Points[static_cast<size_t>(i)];
        // The world values are derived from the stored pixel and not from the one clicked, so
        // rounding adds no error of its own. The third X gets 3 extra: a pixel X of 150 becomes
        // 1303 where 1300 would fit.
        Type(*form, i, 4, 2 * point.imageX + 1000 + (i == 2 ? 3 : 0));
        Type(*form, i, 5, 2 * point.imageY + 5000);
    }
    // The tolerance leaves room for the third point, which pulls the scale slightly away from 2.
    EXPECT_NEAR(form->Grid->Similarity.scale, 2, 0.05);
    // The label is the root mean square of the residuals the form worked out.
    std::vector<refPt> points = form->Grid->Points;
    double sum = 0;
    for (const refPt& point : points) {
        double x = 0, y = 0;
        // Works the residual out anew as the distance between the typed world position and where
        // the fit puts the pixel, so the label is not merely compared with the form's own numbers.
        form->Grid->TransformPoint(point.fitImageX, point.fitImageY, x, y);
        EXPECT_NEAR(point.residual, std::hypot(point.worldX - x, point.worldY - y), 1e-9);
        sum += point.residual * point.residual;
    }
    const double rms = std::sqrt(sum / 3);
    // Keeps the label check from passing on a fit that is exact, where both sides would read 0.00.
    EXPECT_GT(rms, 0.5);
    EXPECT_EQ(Label(*form), "RMS error: " + FormatFixed(rms, 2));
    // The flag took the typed world position.
    EXPECT_EQ(form->View->Flags()[2].worldX, form->Grid->Points[2].worldX);

    // Ignoring the odd point: its row and flag stay, the other two fit exactly.
    form->Grid->GridSelectCell(3, 0);
    // A click in column 0 switches the ignore flag and opens no dialog, so no answer is prepared.
    // Grid row 3 is the third point.
    form->Grid->GridClick();
    ASSERT_EQ(form->Grid->Points.size(), 3u);
    EXPECT_TRUE(form->Grid->Points[2].ignore);
    EXPECT_EQ(form->View->Flags().size(), 3u);
    // Two points always fit exactly: they give four equations for the four unknowns, namely scale,
    // turn and the two shifts.
    EXPECT_EQ(Label(*form), "RMS error: 0.00");
    EXPECT_GT(form->Grid->Points[2].residual, 1) << "an ignored point keeps its residual";
}

TEST_F(GeoreferencingForm, PressOnAFlagSelectsItAndADragMovesItsPoint) {
    auto form = Open();
    Click(*form, 40, 50);
    Click(*form, 250, 160);
    Click(*form, 100, 100);
    ASSERT_EQ(form->Grid->Points.size(), 3u);
    const QPoint from = At(*form, 250, 160);
    Mouse(form->View->view, QEvent::MouseButtonPress, from);
    // The press alone selects, before any movement; the index is that of point B, the second one
    // clicked.
    EXPECT_EQ(form->Grid->Selected, 1);
    const QPoint to = from + QPoint(30, -20);
    Mouse(form->View->view, QEvent::MouseMove, to);
    Mouse(form->View->view, QEvent::MouseButtonRelease, to);
    EXPECT_EQ(form->Grid->Points.size(), 3u) << "a drag of a flag makes no new point";
    // The point goes to where the mouse is. That is a whole view pixel, so converting it back
    // needs no tolerance for rounding.
    const QPointF moved = form->View->PixelOfView(to);
    EXPECT_NEAR(form->Grid->Points[1].fitImageX, moved.x(), 1e-9);
    EXPECT_NEAR(form->Grid->Points[1].imageY, moved.y(), 1e-9);
    // The working file follows the drag as well, with six decimals.
    EXPECT_EQ(platform::GetPrivateProfileString("B", "image x", "", form->WorkingFile()),
              FormatFixed(moved.x(), 6));
    // Its world position stayed where it was clicked, so the fit no longer matches exactly.
    EXPECT_NE(Label(*form), "RMS error: 0.00");

    // Deleting the selected point removes its flag and row; the rest move up.
    form->DeleteButton->click();
    ASSERT_EQ(form->Grid->Points.size(), 2u);
    ASSERT_EQ(form->View->Flags().size(), 2u);
    // Names are not given out anew when a point goes: C moves to index 1 and is still called C.
    EXPECT_EQ(form->View->Flags()[1].name, "C");
    EXPECT_EQ(form->Grid->Points[1].name, "C");
    EXPECT_FALSE(platform::ProfileSectionExists(form->WorkingFile(), "B"));
    // No row is chosen between the deletions, so this works only because a selection remains after
    // each one as long as points are left.
    form->DeleteButton->click();
    EXPECT_EQ(Label(*form), "RMS error: 0.00") << "fewer than two points show no error";
    form->DeleteButton->click();
    EXPECT_FALSE(form->DeleteButton->isEnabled());
    // A new click takes the first free name again.
    Click(*form, 60, 60);
    ASSERT_EQ(form->Grid->Points.size(), 1u);
    // With all points deleted every name is free again, so naming starts from the beginning and
    // does not go on after C.
    EXPECT_EQ(form->Grid->Points.back().name, "A");
}

TEST_F(GeoreferencingForm, PointsOnOnePixelKeepTheLastFit) {
    auto form = Open();
    Click(*form, 40, 50);
    Click(*form, 250, 160);
    // Both points moved onto one pixel through the grid.
    Type(*form, 1, 2, 40);
    Type(*form, 1, 3, 50);
    Type(*form, 0, 2, 40);
    // Taken before the last edit, the one that puts both points on (40, 50) for certain. Points
    // without any distance between them determine neither scale nor turn, so the fit must stay as
    // it was.
    const TsimilarityFit before = form->Grid->Similarity;
    Type(*form, 0, 3, 50);
    EXPECT_EQ(form->Grid->Points[1].fitImageX, 40);
    // The edit itself is kept and reaches the flag, though no new fit comes of it.
    EXPECT_EQ(form->View->Flags()[1].pixelY, 50);
    EXPECT_EQ(Label(*form), "RMS error: the points share one pixel");
    // Compared exactly, because the old fit has to be left untouched and not worked out again to
    // nearly the same numbers.
    EXPECT_EQ(form->Grid->Similarity.scale, before.scale);
    EXPECT_EQ(form->Grid->Similarity.rotation, before.rotation);
    EXPECT_EQ(form->Grid->Similarity.shiftX, before.shiftX);
    EXPECT_TRUE(std::isfinite(form->Grid->Similarity.scale));
}

TEST_F(GeoreferencingForm, LoadedPointsReplaceTheFormsAndSaveCopiesTheWorkingFile) {
    const std::string clp = m_folder.file("field.clp");
    platform::WritePrivateProfileString("ref", "refs", "P,Q,R", clp);
    // From P to Q the pixels differ by (190, 10) and the world by (380, 20), which is scale 2
    // without a turn. R would then belong at X 5180 but has 5300, so a fit that included it would
    // miss 2.
    const double rows[3][4] = {{10, 20, 5000, 6000}, {200, 30, 5380, 6020}, {100, 150, 5300, 6260}};
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('P' + i));
        platform::WritePrivateProfileString(name, "image x", FormatFixed(rows[i][0], 6), clp);
        platform::WritePrivateProfileString(name, "image y", FormatFixed(rows[i][1], 6), clp);
        platform::WritePrivateProfileString(name, "geo x", FormatFixed(rows[i][2], 6), clp);
        platform::WritePrivateProfileString(name, "geo y", FormatFixed(rows[i][3], 6), clp);
    }
    platform::WritePrivateProfileString("R", "ignore", "yes", clp);

    auto form = Open();
    // A point of the old set under a name the file uses: its stored world position must not
    // survive into the loaded set.
    for (int i = 0; i < 16; ++i)
        Click(*form, 5 + 15 * i, 100);
    // Sixteen clicks are needed because P is the sixteenth letter; the name must be in use before
    // the file brings its own P.
    ASSERT_EQ(form->Grid->Points[15].name, "P");
    Type(*form, 15, 4, 1);
    form->LoadPoints(clp);
    ASSERT_EQ(form->Grid->Points.size(), 3u);
    ASSERT_EQ(form->View->Flags().size(), 3u);
    EXPECT_EQ(form->View->Flags()[0].worldX, 5000);
    EXPECT_EQ(form->View->Flags()[1].pixelX, 200);
    EXPECT_TRUE(form->Grid->Points[2].ignore);
    EXPECT_NEAR(form->Grid->Similarity.scale, 2, 1e-6) << "the ignored point takes no part";
    // If loading merely added to the working file, the 1 typed for the old P could still be found
    // here.
    EXPECT_EQ(platform::GetPrivateProfileString("P", "geo x", "", form->WorkingFile()), "5000.000000");
    EXPECT_EQ(platform::GetPrivateProfileString("R", "ignore", "", form->WorkingFile()), "yes");
    // The sections of points that the loaded file does not contain have to go too, or they would
    // be copied along on saving.
    EXPECT_FALSE(platform::ProfileSectionExists(form->WorkingFile(), "A"));

    // Saved as a control-point file, it loads back as the same points.
    const std::string copy = m_folder.file("copy.clp");
    ASSERT_TRUE(platform::CopyFileReplacing(form->WorkingFile(), copy));
    const std::vector<refPt> back = ReadControlPoints(copy);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].worldY, 6020);
    EXPECT_TRUE(back[2].ignore);
}

TEST_F(GeoreferencingForm, TheWorkingFileGoesWithTheFormAndALeftoverIsNotLoaded) {
    const std::string working = TempFolder() + "rms.ini";
    // Stands for a file left behind by an earlier run, so it must be written before the form
    // opens.
    platform::WritePrivateProfileString("ref", "refs", "Old", working);
    platform::WritePrivateProfileString("Old", "geo x", "1", working);
    {
        auto form = Open();
        EXPECT_EQ(form->WorkingFile(), working);
        EXPECT_TRUE(form->Grid->Points.empty());
        Click(*form, 40, 50);
        // The first click writes the new set, and the leftover section must not remain beside it.
        EXPECT_FALSE(platform::ProfileSectionExists(working, "Old"));
        EXPECT_TRUE(std::filesystem::exists(working));
    }
    // The form was destroyed at the end of the inner block, and that is what removes the file.
    EXPECT_FALSE(std::filesystem::exists(working));
}

TEST_F(GeoreferencingForm, SplitterAndResizeKeepGridAndViewLaidOut) {
    auto form = Open();
    Click(*form, 40, 50);
    Click(*form, 250, 160);
    // The grid does not have to start at the left edge, so its expected width is what remains from
    // there to the right edge.
    const int gridLeft = form->Grid->x();
    EXPECT_EQ(form->Grid->y(), 0);
    EXPECT_EQ(form->Grid->width(), form->width() - gridLeft);
    EXPECT_EQ(form->Panel1->y(), form->Grid->height() + 1);
    // QRect's bottom() is the last row inside the rectangle, so the first row below is one more.
    // For the same reason the view ends at the form's height minus 1.
    EXPECT_EQ(form->View->y(), form->Panel1->geometry().bottom() + 1);
    EXPECT_EQ(form->View->geometry().bottom(), form->height() - 1);

    // The splitter dragged 80 pixels down: the grid grows, the view starts below it.
    const int before = form->Grid->height();
    // The handlers are called directly in the order of a real drag; the press fixes the point the
    // movement is measured from.
    form->PanelMouseDown({100, 2});
    form->PanelMouseMove({100, 81});
    form->PanelMouseUp({100, 81});
    EXPECT_EQ(form->Grid->height(), before + 80);
    EXPECT_EQ(form->View->y(), form->Panel1->geometry().bottom() + 1);
    // It is stopped short of the bottom edge.
    form->PanelMouseDown({100, 2});
    // Far below the form on purpose: without a limit the view would be left with no height.
    form->PanelMouseMove({100, 5000});
    form->PanelMouseUp({100, 5000});
    EXPECT_GT(form->View->height(), 0);
    EXPECT_LT(form->Grid->height(), form->height());

    form->resize(1000, 700);
    QApplication::processEvents();
    // The extra width goes to the grid and the view, while the space left of the grid keeps its
    // size.
    EXPECT_EQ(form->Grid->width(), 1000 - gridLeft);
    EXPECT_EQ(form->View->width(), 1000);
    EXPECT_EQ(form->View->geometry().bottom(), 699);
}

TEST_F(GeoreferencingForm, TheFormShowsItsGridButtonsAndFlaggedImage) {
    auto form = Open();
    form->resize(760, 520);
    QApplication::processEvents();
    // The zoom is set after the resize and before the clicks, because the clicks are converted
    // through it and the picture needs the whole scan in view.
    form->View->ShowEntireImage();
    Click(*form, 40, 50);
    Click(*form, 250, 160);
    // Fixes which row is highlighted, so the picture does not depend on what the clicks left
    // selected.
    form->Grid->SelectRow(1);
    QApplication::processEvents();
    EXPECT_EQ(testsupport::GoldenMismatch(form->grab().toImage(),
                                          std::string(KTX_RASTER_TEST_DATA) + "/georeferencing_form.png"),
              "");
}

} // namespace
