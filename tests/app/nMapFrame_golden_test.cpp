// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame drawing a small project into its panel, compared with pictures kept beside the
// tests (KTX_UPDATE_GOLDEN=1 writes them anew).
#include "app/nMapFrame.h"

#include "tests/app/AppFixture.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"

#include <cstdlib>

namespace {

using rendertest::ProjectFixture;

// Draws a two-layer project through a real map frame and checks the panel's picture in two ways:
// single ground points by colour, and the whole image against a stored one. SetUp writes the
// drawings, then the project that names them, and only then builds the frame. The pictures depend
// on an 800 by 600 panel, so SetUp insists on that size. The test changes the view step by step,
// and each check reads the picture left by the step before it.
class MapFrameGoldenTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_project = std::make_unique<ProjectFixture>();
        const std::string fields =
            m_project->Drawing("fields.dra", {ProjectFixture::Square(10, 10, 60, "F1", 1),
                                              ProjectFixture::Square(120, 20, 50, "F2", 2)});
        const std::string roads =
            m_project->Drawing("roads.dra", {{ObjectLine, "0 100, 200 100", "R1", 3},
                                             {ObjectPolygon, "30 30, 50 30, 50 50, 30 50, 30 30", "S1", 4},
                                             {ObjectLine, "100 0, 100 150", "R2", 3}});
        m_workingCopy = m_project->write("KT1.geo", m_project->MapSection(2) + m_project->Layer(1, fields) +
                                                        m_project->Layer(2, roads));
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->SetWorkingCopy(m_workingCopy, 1);
        // The extra item height on each side is taken up by the frame's controls, leaving exactly
        // 800 by 600 for the panel.
        const int border = ScaledItemHeight();
        m_frame->resize(800 + border, 600 + border);
        m_frame->BuildControls();
        ASSERT_EQ(m_frame->MapPanel()->size(), QSize(800, 600));
    }
    void TearDown() override {
        // The frame goes first, while the project files it was opened on still exist.
        m_frame.reset();
        m_project.reset();
        AppTest::TearDown();
    }
    void ExpectGolden(const std::string& name) {
        const QImage& image = m_frame->MapPanel()->Picture();
        const std::string goldenPath = std::string(KTX_APP_TEST_DATA) + "/" + name;
        // With the variable set, the picture is saved and nothing is compared, so such a run
        // proves nothing about the drawing.
        if (std::getenv("KTX_UPDATE_GOLDEN")) {
            ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
            return;
        }
        const QImage golden(QString::fromStdString(goldenPath));
        ASSERT_FALSE(golden.isNull()) << goldenPath;
        // The stored picture is converted to the panel's format first, so that like pixels are
        // compared. A share below 0.005 of 480000 pixels allows fewer than 2400 to differ.
        EXPECT_LT(
            testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
            0.005)
            << name;
    }
    // The colour of the ground point in the panel's picture.
    QColor At(double x, double y) {
        // Rows count down from the top edge while y grows upwards. At 0.25 metres per pixel,
        // centred on (100, 75), the left edge is 0 and the top 150, so (40, 40) falls on column
        // 160, row 440.
        double column = (x - m_frame->viewLeft) / m_frame->MetresPerPixel();
        double row = (m_frame->viewTop - y) / m_frame->MetresPerPixel();
        return m_frame->MapPanel()->Picture().pixelColor(static_cast<int>(column), static_cast<int>(row));
    }

    std::unique_ptr<ProjectFixture> m_project;
    std::string m_workingCopy;
    std::unique_ptr<TMapFrame> m_frame;
};

TEST_F(MapFrameGoldenTest, ShowsTheProjectThenAPannedAndAZoomedView) {
    m_frame->SetCentreX(100);
    m_frame->SetCentreY(75);
    m_frame->SetMetresPerPixel(0.25);
    m_frame->Redraw();
    // Both layers cover (40, 40), and the second one must win; (20, 20) lies in the first layer's
    // square alone.
    EXPECT_EQ(At(40, 40), platform::QColorOf(rendertest::kSandYellow));
    EXPECT_EQ(At(20, 20), platform::QColorOf(rendertest::kFieldGreen));
    EXPECT_GT(m_frame->paintCount, 0) << "the drawing reports back to the frame";
    ExpectGolden("map_frame.png");

    m_frame->GoTo(130, 95);
    EXPECT_EQ(At(140, 30), platform::QColorOf(rendertest::kLakeBlue));
    ExpectGolden("map_frame_panned.png");

    m_frame->SetMetresPerPixel(0.1);
    m_frame->Redraw();
    // At 0.1 the panel spans 80 by 60 metres, so this point is near the bottom edge of the view.
    // The next one, (110, 110), lies off both squares and both lines.
    EXPECT_EQ(At(140, 67), platform::QColorOf(rendertest::kLakeBlue));
    EXPECT_EQ(At(110, 110), QColor(Qt::white));
    ExpectGolden("map_frame_zoomed.png");
    EXPECT_EQ(m_frame->zoomHistory.size(), 3u);
}

} // namespace
