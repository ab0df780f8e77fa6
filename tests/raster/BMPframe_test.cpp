// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BMPframe.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "data/ndDataPick.h"
#include "layout/nValue.h"
#include "platform/MessageService.h"
#include "raster/BMPcalib.h"
#include "raster/DlgBitmap.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/LargeBitmap.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::WhenModalShows;

// Calibrates a small patterned BMP through the bitmap frame as a user would, with clicks, drags
// and answered dialogs, and then reads the placement back from the image file. Each answer is
// registered before the click or call that opens its dialog, and chained answers register the next
// one just before pressing OK. The fixture owns the frame and redirects the program's global
// temporary folder and scale for the length of a test. Further tests cover zooming, panning, the
// working copy and the finished form.
constexpr int kWidth = 100;
constexpr int kHeight = 80;

class CalibrationView : public testsupport::DialogTest {
protected:
    // The global scale and temporary folder are saved before they are replaced, so TearDown can
    // hand them back to later tests. The image is saved before the frame opens it, and natural
    // scale gives zoom 1, on which the pixel distances in the tests rely.
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        m_savedScale = CurrentScaleValue;
        CurrentScaleValue = 10000;
        std::filesystem::create_directories(m_folder.path() + "temp");
        SetTempFolder(m_folder.path() + "temp/");
        m_image = m_folder.file("scan.bmp");
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.setPixel(x, y, rasterfixtures::PatternColour(x, y));
        ASSERT_TRUE(image.save(QString::fromStdString(m_image), "BMP"));
        m_frame = std::make_unique<TBMPframe>();
        m_frame->resize(400, 300);
        m_frame->OpenImage(m_image);
        m_frame->ShowNaturalScale();
    }
    // The frame goes first, while the temporary folder is still the redirected one, because
    // destroying it also removes its working copy. The globals follow, and the base class is torn
    // down last.
    void TearDown() override {
        m_frame.reset();
        SetTempFolder(m_savedTemp);
        CurrentScaleValue = m_savedScale;
        DialogTest::TearDown();
    }
    // Press and release at one point without a move between them, which the frame takes as a click
    // and not as a box or a pan.
    void Click(QPoint at) {
        m_frame->ViewMouseDown(at);
        m_frame->ViewMouseUp(at);
    }
    void Drag(QPoint from, QPoint to) {
        m_frame->ViewMouseDown(from);
        m_frame->ViewMouseMove(to);
        m_frame->ViewMouseUp(to);
    }
    struct Placement {
        double left = 0, top = 0, size = 0;
        int32_t source = 0;
    };
    // Reads the placement from the file itself, so it shows what was stored and not what the frame
    // remembers. ImageCalibrationSource is a global that tells where the calibration came from, so
    // it is read after the ImageExtent call it belongs to.
    Placement Stored() const {
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        Placement placed;
        placed.size = ImageExtent(m_image, xmin, ymin, xmax, ymax);
        placed.left = xmin;
        placed.top = ymax;
        placed.source = ImageCalibrationSource;
        return placed;
    }

    std::string m_image;
    std::unique_ptr<TBMPframe> m_frame;
    std::string m_savedTemp;
    double m_savedScale = 0;
};

// Answers the next "Calibrate scan" with the ordinates, then runs the follow-up on OK.
void AnswerScan(double x, double y, std::function<void()> next = {}) {
    // The values are captured by copy because the handler runs later, after this function has
    // returned.
    WhenModalShows([x, y, next](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TBMPcalib*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        frame->XOrdinate->setText(QString::number(x));
        frame->YOrdinate->setText(QString::number(y));
        // The follow-up must run before OK is pressed: the click may open the next dialog at once,
        // and its answer has to be waiting by then.
        if (next)
            next();
        dialog->OKBut->click();
    });
}

// Works like AnswerScan, for the dialog that asks for a single value; the follow-up again runs
// before OK.
void AnswerValue(const QString& text, std::function<void()> next = {}) {
    WhenModalShows([text, next](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TValue*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        frame->Edit1->setText(text);
        if (next)
            next();
        dialog->OKBut->click();
    });
}

// Picks the row of the next list picker and reports how many rows it offered.
void AnswerList(int row, int* offered = nullptr) {
    // The count is written when the dialog shows, so the variable behind the pointer must live
    // until then.
    WhenModalShows([row, offered](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TeasyList*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        if (offered)
            *offered = frame->ListBox->count();
        frame->ListBox->setCurrentRow(row);
        dialog->OKBut->click();
    });
}

void CancelNext() {
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
}

TEST_F(CalibrationView, TwoClicksAndADistanceCalibrateTheImage) {
    m_frame->SetCalibrationKind(TBMPframe::PointsAndDistance);
    m_frame->SetMode(TBMPframe::Points);
    const QPoint first(150, 140);
    const QPoint second(180, 100); // 30 right, 40 up: 50 view pixels at zoom 1
    // Taken before the click, so the expected placement rests on the view as it was when the point
    // was chosen.
    const QPointF reference = m_frame->PixelOfView(first);
    AnswerScan(5000, 7000);
    Click(first);
    ASSERT_EQ(m_frame->Step(), 1);
    ASSERT_EQ(m_frame->Flags().size(), 1u);
    EXPECT_EQ(m_frame->StatusText(2), "Click on a second point a known distance from the first");

    // Two dialogs follow one click: the distance first, then the list of techniques. The list's
    // answer is registered from inside the first one, just before its OK.
    AnswerValue("250", [] { AnswerList(0); });
    Click(second);
    EXPECT_EQ(m_frame->Step(), 0);
    EXPECT_TRUE(m_frame->Flags().empty());
    const Placement placed = Stored();
    EXPECT_EQ(placed.source, CalibrationTrailer);
    // 250 ground units over 50 pixels gives 5 per pixel.
    EXPECT_NEAR(placed.size, 5, 1e-6);
    EXPECT_NEAR(placed.left, 5000 - reference.x() * 5, 1e-3);
    // Pixel y counts up from the bottom edge, so the top lies kHeight - y pixels above the
    // reference point.
    EXPECT_NEAR(placed.top, 7000 + (kHeight - reference.y()) * 5, 1e-3);
    // The chosen row is remembered counting from 1, so row 0 reads back as technique 1.
    EXPECT_EQ(m_frame->Technique(), 1);
}

TEST_F(CalibrationView, ATrailerCalibrationRemovesAnOldWorldFile) {
    // The world file would be read first and keep the image in its old place.
    m_folder.write("scan.bpw", "2\r\n0\r\n0\r\n-2\r\n100\r\n900\r\n");
    // Makes sure the world file is really in force first; otherwise its removal below would prove
    // nothing.
    ASSERT_EQ(Stored().source, CalibrationWorldFile);
    AnswerList(0);
    ASSERT_TRUE(m_frame->SaveCalibration(5000, 7000, 5));
    EXPECT_EQ(m_frame->Technique(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("scan.bpw")));
    const Placement placed = Stored();
    EXPECT_EQ(placed.source, CalibrationTrailer);
    EXPECT_NEAR(placed.left, 5000, 1e-3);
    EXPECT_NEAR(placed.top, 7000, 1e-3);
}

TEST_F(CalibrationView, ASecondClickOnTheSamePixelIsRefused) {
    m_frame->SetCalibrationKind(TBMPframe::PointsAndDistance);
    m_frame->SetMode(TBMPframe::Points);
    // The file's bytes are kept, since a trailer stored in the image by mistake would change them.
    const std::string before = m_folder.read("scan.bmp");
    AnswerScan(5000, 7000);
    Click({150, 140});
    Click({150, 140});
    // The refusal keeps the reference point, so the user can go on with another second click
    // without typing the ordinates again.
    EXPECT_EQ(m_frame->Step(), 1);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Click on a point away from the reference point");
    EXPECT_EQ(m_folder.read("scan.bmp"), before);
}

TEST_F(CalibrationView, CancelledDialogsLeaveImageAndCalibration) {
    m_frame->SetCalibrationKind(TBMPframe::PointsAndDistance);
    m_frame->SetMode(TBMPframe::Points);
    const std::string before = m_folder.read("scan.bmp");
    // Cancelling the ordinates of the first point undoes the click: no step is taken and no flag
    // stays behind.
    CancelNext();
    Click({150, 140});
    EXPECT_EQ(m_frame->Step(), 0);
    EXPECT_TRUE(m_frame->Flags().empty());
    // The distance cancelled: back to the first step, nothing stored.
    AnswerScan(5000, 7000);
    Click({150, 140});
    CancelNext();
    Click({180, 100});
    EXPECT_EQ(m_frame->Step(), 0);
    // A cancelled technique stores nothing and is asked again next time.
    CancelNext();
    EXPECT_FALSE(m_frame->SaveCalibration(1, 2, 3));
    // -1 means no technique has been chosen, so a cancelled list must not leave a value that would
    // suppress the question later.
    EXPECT_EQ(m_frame->Technique(), -1);
    EXPECT_EQ(m_folder.read("scan.bmp"), before);
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("scan.bpw")));
}

TEST_F(CalibrationView, PointsOnTheSameBearingStoreOnlyTheCalibration) {
    m_frame->AddFlag("1", 10, 10, 1000, 1000);
    // Both pairs run straight up: 50 pixels in the image and 100 units north on the ground. That
    // gives a size of 2 and no rotation.
    m_frame->AddFlag("2", 10, 60, 1000, 1100);
    int offered = 0;
    AnswerList(1, &offered); // the world file; no "Transform file" dialog comes first
    m_frame->RotateAndCalibrate();
    EXPECT_EQ(offered, 2);
    const Placement placed = Stored();
    EXPECT_EQ(placed.source, CalibrationWorldFile);
    EXPECT_NEAR(placed.size, 2, 1e-9);
    // The first point is 10 pixels from the left edge, so the edge is at 1000 - 10 x 2 = 980. The
    // top is 1000 - 20 + 160 = 1140.
    EXPECT_NEAR(placed.left, 980, 1e-6);
    EXPECT_NEAR(placed.top, 1000 - 10 * 2 + kHeight * 2, 1e-6);
    // An unrotated image keeps its dimensions, which shows that the pixels were not resampled into
    // a new grid.
    EXPECT_EQ(QImage(QString::fromStdString(m_image)).size(), QSize(kWidth, kHeight));
}

TEST_F(CalibrationView, TwoPointsTurnTheScanIntoTheGridAndPlaceIt) {
    // White with a red block in the top left corner; image north is ground east, so the image
    // turns a quarter clockwise and the block ends in the top right corner.
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(m_image), "BMP"));
    // The fixture has already opened the patterned image under this name, so the frame must load
    // the new content.
    m_frame->OpenImage(m_image);
    m_frame->AddFlag("1", 30, 50, 1000, 1000);
    // The second point is 20 pixels up in the image but 20 units east on the ground: a quarter
    // turn at a size of 1.
    m_frame->AddFlag("2", 30, 70, 1020, 1000);
    std::string note;
    WhenModalShows([&note](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        note = modal->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
        // Registered before OK, because accepting the rotation leads on to the list of calibration
        // techniques.
        AnswerList(0);
        dialog->OKBut->click(); // overwrite the original
    });
    m_frame->RotateAndCalibrate();
    EXPECT_EQ(note, "This process require rotating the image by 90.00 degrees.Do you want to permanently "
                    "overwrite the original image or create a new file?");
    const QImage turned(QString::fromStdString(m_image));
    // The sides swap. One pixel of slack is allowed, and the checks below use the real size of the
    // turned image instead of the nominal one.
    ASSERT_NEAR(turned.width(), kHeight, 1);
    ASSERT_NEAR(turned.height(), kWidth, 1);
    // Sampled a few pixels inside the 10 pixel block, so that a one pixel difference at the edge
    // does not matter.
    EXPECT_EQ(turned.pixel(turned.width() - 3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(2, 2), qRgb(255, 255, 255));
    // The second point, turned a quarter clockwise about the centre, lies where it belongs:
    // (-20, 30) from the old centre becomes (30, 20) from the new one.
    const Placement placed = Stored();
    EXPECT_NEAR(placed.size, 1, 1e-9);
    // Rebuilds the ground position from the stored left edge and the pixel's offset from the
    // centre. For y the height from the bottom is first turned into a distance from the top, where
    // the stored placement starts.
    const double x = placed.left + (turned.width() / 2.0 + 30) * placed.size;
    const double y = placed.top - (turned.height() - (turned.height() / 2.0 + 20)) * placed.size;
    EXPECT_NEAR(x, 1020, 1e-6);
    EXPECT_NEAR(y, 1000, 1e-6);
}

TEST_F(CalibrationView, GeoTiffIsOfferedOnlyForTiffImages) {
    int offered = 0;
    AnswerList(0, &offered);
    m_frame->ChooseCalibrationTechnique();
    // A BMP gets two choices, the trailer and the world file; a TIFF gets GeoTIFF as a third row,
    // which is answered as technique 3.
    EXPECT_EQ(offered, 2);
    const std::string tiff = m_folder.file("scan.tif");
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(tiff, 20, 10));
    TBMPframe frame;
    frame.resize(300, 200);
    frame.OpenImage(tiff);
    AnswerList(2, &offered);
    EXPECT_EQ(frame.ChooseCalibrationTechnique(), 3);
    EXPECT_EQ(offered, 3);
}

TEST_F(CalibrationView, ZoomBoxesInEitherDirectionAndClicksZoomBack) {
    m_frame->SetMode(TBMPframe::ZoomBox);
    const int width = m_frame->view->width();
    // The box is 200 pixels wide and 50 high, and its width sets the expected zoom. Starting at
    // the right checks that the corners may come in any order.
    Drag({300, 100}, {100, 150}); // right to left
    EXPECT_NEAR(m_frame->Zoom(), width / 200.0, 1e-9);
    // In this mode a click without a drag steps back through the zoom history, here to the zoom
    // before the box.
    Click({50, 50});
    EXPECT_DOUBLE_EQ(m_frame->Zoom(), 1);
    // No history and zoom 1: the entire image; then back to zoom 1.
    Click({50, 50});
    // The entire image is fitted with 10 pixels to spare, and the tighter of the two directions
    // decides.
    const double entire = std::min((m_frame->view->height() - 10.0) / kHeight, (width - 10.0) / kWidth);
    EXPECT_NEAR(m_frame->Zoom(), entire, 1e-9);
    Click({50, 50});
    EXPECT_DOUBLE_EQ(m_frame->Zoom(), 1);
}

TEST_F(CalibrationView, PanMovesTheCentreAgainstTheDrag) {
    const double centreX = m_frame->LargeImage()->CentreX;
    const double centreY = m_frame->LargeImage()->CentreY;
    m_frame->SetMode(TBMPframe::Pan);
    Drag({100, 100}, {120, 90});
    EXPECT_NEAR(m_frame->LargeImage()->CentreX, centreX - 20, 1e-9);
    // The drag goes up by 10 in view coordinates, which count down, while image rows count up. The
    // picture moves with the mouse, so the centre drops by 10.
    EXPECT_NEAR(m_frame->LargeImage()->CentreY, centreY - 10, 1e-9);
    // The view shows the image's pixels where they lie.
    const QPointF pixel = m_frame->PixelOfView({150, 150});
    const QPoint back = m_frame->ViewOfPixel(pixel.x(), pixel.y()).toPoint();
    // Going from view to pixel and back must return the same point after rounding; clicks and
    // drawn flags depend on the two conversions agreeing.
    EXPECT_EQ(back, QPoint(150, 150));
}

TEST_F(CalibrationView, TheWorkingCopyGoesWithTheFrame) {
    const std::string copy = m_frame->WorkingCopy();
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(std::filesystem::exists(copy));
    // Destroying the frame must remove the copy it works on and leave the user's own image alone.
    m_frame.reset();
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(m_image));
}

TEST_F(CalibrationView, TheFormShowsTheImageWithItsFlags) {
    TDlgBitmap form(0, "");
    form.SetFile(m_image);
    // The flag sits at the middle of the 100 x 80 image, so the stored picture also covers where
    // flags are drawn.
    form.Frame()->AddFlag("reference point", 50, 40, 0, 0);
    EXPECT_EQ(form.windowTitle().toStdString(), "Bitmap utilities: scan.bmp");
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&form),
                                          std::string(KTX_RASTER_TEST_DATA) + "/bitmap_utilities_form.png"),
              "");
}

} // namespace
