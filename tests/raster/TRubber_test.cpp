// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TRubber.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "raster/TDlgRubber.h"
#include "raster/TrubberData.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the rubber sheet frame and its window against a model that belongs to a live layer. Each
// test starts with a fresh layer holding a fresh model, changes the model or the frame's fields,
// and reads the outcome back through the model or the enabled state of the buttons. The frame gets
// a bare pointer to the layer, so the layer has to outlive it. Closing the window takes the model
// away, after which the model accessor may not be used until a new one is set.
class RubberFrame : public rasterfixtures::InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
        m_live = std::make_unique<TliveLay>();
        m_live->SetRubber(std::make_unique<TrubberData>());
    }
    void TearDown() override {
        // The layer and its model go first, while the base fixture's set-up still stands.
        m_live.reset();
        InTempFolderTest::TearDown();
    }
    TrubberData& Model() { return *m_live->Rubber(); }
    std::unique_ptr<TliveLay> m_live;
};

TEST_F(RubberFrame, ATallImageGetsCellsOfATenthOfItsHeight) {
    const std::string image = m_folder.file("tall.bmp");
    QImage tall(20, 40, QImage::Format_RGB32);
    tall.fill(Qt::white);
    ASSERT_TRUE(tall.save(QString::fromStdString(image)));
    TRubber frame(nullptr, m_live.get());
    frame.SetupGrid(image);
    // Pixel extent 0..20 x 0..40: the 10 x 10 grid spans the height and reaches past the right edge.
    EXPECT_DOUBLE_EQ(Model().cell, 4);
    // Five of the ten cells, 4 units each, lie on either side of the centre: 5 * 4 = 20.
    EXPECT_DOUBLE_EQ(Model().centreY, 20);
    EXPECT_DOUBLE_EQ(Model().centreX, 20);
    EXPECT_DOUBLE_EQ(Model().viewMetresPerPixel, 40.0 / 500);
    EXPECT_DOUBLE_EQ(Model().OriginX(), 0);
    // Nodes stand at cell corners, one more than the cells each way: 11 * 11 = 121.
    EXPECT_EQ(Model().FineNodes().size(), 121u);
}

TEST_F(RubberFrame, WithoutAnImageCellsAreFiftyViewPixelsInWholeUnits) {
    Model().SetView(0.5, 300, 400);
    TRubber frame(nullptr, m_live.get());
    frame.SetupGrid("");
    EXPECT_DOUBLE_EQ(Model().cell, 25);
    EXPECT_DOUBLE_EQ(Model().centreX, 300);
    Model().SetView(0.33, 300, 400);
    frame.SetupGrid("");
    // 50 * 0.33 = 16.5, which is taken to the whole unit 17.
    EXPECT_DOUBLE_EQ(Model().cell, 17);
}

TEST_F(RubberFrame, ApplyWaitsForTheRefreshAndForAnActiveSheetWithAnImage) {
    TRubber frame(nullptr, m_live.get());
    QPushButton windowRefresh;
    // With this pointer set, a pending change shows on the button it names, here a local one in
    // place of the window's.
    frame.refreshButton = &windowRefresh;
    frame.SetMode(false);
    Model().SetActive(false);
    frame.UpdateEnabling();
    EXPECT_FALSE(frame.permanentBut->isEnabled());
    EXPECT_FALSE(frame.saveBut->isEnabled());
    EXPECT_FALSE(frame.RadioButton1->isEnabled()) << "no live bitmap";
    Model().SetActive(true);
    frame.UpdateEnabling();
    EXPECT_TRUE(frame.permanentBut->isEnabled());
    // A pending change blocks Apply even though the sheet is active and has its image.
    frame.SetPending(true);
    EXPECT_TRUE(windowRefresh.isEnabled());
    EXPECT_FALSE(frame.permanentBut->isEnabled());
    frame.Refresh();
    EXPECT_FALSE(windowRefresh.isEnabled());
    EXPECT_TRUE(frame.permanentBut->isEnabled());
    // Without an image Apply does not need the sheet switched on.
    Model().SetActive(false);
    frame.SetMode(true);
    frame.UpdateEnabling();
    EXPECT_TRUE(frame.permanentBut->isEnabled());
}

TEST_F(RubberFrame, TypedValuesRebuildTheGridAndWaitForARefresh) {
    Model().cell = 10;
    Model().BuildGrid(true);
    TRubber frame(nullptr, m_live.get());
    frame.SetMode(true);
    frame.ShowValues();
    frame.xstepsedit->setText("4");
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to run the
    // frame's handler.
    emit frame.xstepsedit->textEdited("4");
    EXPECT_EQ(Model().columns, 4);
    // 4 columns give 5 node columns, and the untouched 10 rows give 11 node rows.
    EXPECT_EQ(Model().FineNodes().size(), 5u * 11u);
    EXPECT_TRUE(frame.RefreshBut->isEnabled());
    frame.xstepsedit->setText("0");
    emit frame.xstepsedit->textEdited("0");
    EXPECT_EQ(Model().columns, 4) << "a grid of no cells is refused";
    frame.revolveedit->setText("30");
    emit frame.revolveedit->textEdited("30");
    // The field is in degrees and the model in radians: 30 degrees is pi / 6.
    EXPECT_NEAR(Model().revolve, 0.5235987755982988, 1e-15);
}

TEST_F(RubberFrame, ClosingTheWindowFreesTheModelAndTheConvertedCopy) {
    platform::ReplaceFileContent(TempFolder() + "rub.bmp", "copy");
    auto* window = new TDlgRubber(nullptr, m_live.get(), FileTypeTiff);
    EXPECT_EQ(window->windowTitle().toStdString(), "Rubber sheet manager");
    delete window;
    EXPECT_EQ(m_live->Rubber(), nullptr);
    EXPECT_FALSE(platform::ReadWholeFile(TempFolder() + "rub.bmp").has_value());
    // A bitmap of its own kind was never copied: the name is left alone.
    m_live->SetRubber(std::make_unique<TrubberData>());
    platform::ReplaceFileContent(TempFolder() + "rub.bmp", "someone's");
    delete new TDlgRubber(nullptr, m_live.get(), FileTypeBitmap);
    EXPECT_TRUE(platform::ReadWholeFile(TempFolder() + "rub.bmp").has_value());
}

} // namespace
