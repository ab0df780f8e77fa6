// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "actions/SurfaceActionEntry.h"
#include "raster/ImageCalibration.h"
#include "raster/TBlendDlg.h"
#include "raster/nbBitmap.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalScript.h"

#include <QImage>
#include <QSlider>

#include <fstream>

namespace {

using actiontest::ActionTest;

// Runs the blend action in two ways: as a script step through Run, and directly through
// SurfaceActionEntry. Each test queues its answer to the modal dialogue in a ModalScript before it
// starts the action. The files it makes go into the fixture's folder.
class SurfaceBitmapActions : public ActionTest {
protected:
    // The calibration spans 100 to 116 on both axes, 16 units for 16 pixels, so layers made here
    // cover the same ground. The checks are EXPECT because gtest's ASSERT macros can't be used in
    // a function that returns a value.
    std::string Layer(const std::string& name, QColor colour) {
        QImage image(16, 16, QImage::Format_RGB888);
        image.fill(colour);
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        EXPECT_TRUE(SaveImageCalibration(path, false, 100, 100, 116, 116, 1));
        return path;
    }
};

// 7602: the blend dialogue writes the composite to the step's target.
TEST_F(SurfaceBitmapActions, TheBlendActionWritesTheCompositeToTheTarget) {
    const std::string red = Layer("red.bmp", Qt::red);
    const std::string blue = Layer("blue.bmp", Qt::blue);
    // Must be queued before Run, which doesn't return until the dialogue is closed.
    testsupport::ModalScript script({[&](QWidget* modal) {
        auto* frame = testsupport::HostedFrameOf<TBlendDlg>(modal);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->AddLayer(red));
        ASSERT_TRUE(frame->AddLayer(blue));
        frame->TrackBar1->setValue(100);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    const std::string target = Path("blend.tif");
    EXPECT_EQ(Run({"code=7602\ntarget=" + target + "\n"}), kActionDone);
    EXPECT_EQ(script.Left(), 0u);
    Tmapbits composite;
    composite.LoadImage(target);
    ASSERT_EQ(composite.size(), QSize(16, 16));
    // With the slider at 100 the layer added second covers the first completely: pure blue, with
    // no red left.
    EXPECT_EQ(composite.pixel(8, 8), qRgb(0, 0, 255));
}

TEST_F(SurfaceBitmapActions, ACancelledBlendAnswersFalse) {
    testsupport::ModalScript script({[](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
    std::string answer;
    // The direct entry reports through the answer string instead of a result code.
    SurfaceActionEntry(answer, 0, 7602, 0, "", Path("none.bmp"), "", "step 1", nullptr);
    EXPECT_EQ(answer, "false");
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("none.bmp")));
}

TEST_F(SurfaceBitmapActions, TheBlendActionListsItsTarget) {
    EXPECT_EQ(DispatchAction(7602, "", "", kActionTitle), kActionDone);
    EXPECT_EQ(TitleText, "Blend bitmaps dialogue");
    const std::string list = Path("list.txt");
    ASSERT_TRUE(WriteActionParameterList(7602, list));
    std::ifstream in(list);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Last updated: 25/4/2002\r");
    EXPECT_EQ(second, "target=  !required\r");
}

} // namespace
