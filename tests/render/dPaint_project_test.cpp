// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "platform/Canvas.h"
#include "platform/EmfRecords.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "styles/nEmfTag.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>

#include <stdexcept>

using namespace rendertest;

namespace {

// Draws small projects through DrawProject and checks the pixels, the comment tags of a metafile
// recording or the recorded messages. Project() writes a project with one field layer, Drawn()
// paints a project onto a white image, and Tags() records it and reads the tags back. The messages
// and DrawingScale are shared beyond a single test, so SetUp clears the messages before each one.
const QColor kWhite(255, 255, 255);
constexpr platform::CanvasRect kView{0, 0, kViewWidth, kViewHeight};

// The corner coordinates are inclusive, hence the minus one. A result of kViewWidth * kViewHeight
// means that nothing visible was drawn.
int WhitePixels(const QImage& image) {
    return testsupport::CountColour(image, kWhite, 0, 0, image.width() - 1, image.height() - 1);
}

class ProjectPainterTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        m_field = m_fixture.Drawing("field.dra", {ProjectFixture::Square(10, 10, 50, "F1", 1)});
    }

    // Each call writes to the same painted.geo, so a project has to be drawn before the next one
    // is made. The layer uses m_field, which SetUp must have written.
    std::string Project(const std::string& mapKeys, int layers = 1) {
        return m_fixture.write("painted.geo",
                               m_fixture.MapSection(layers, mapKeys) + m_fixture.Layer(1, m_field));
    }

    // The project drawn for the fixture's view (centre (100, 75), 1 metre per pixel at 4 pixels
    // per millimetre: scale 4000).
    QImage Drawn(const std::string& project, int furnitureMode = 0, platform::WindowId owner = 0,
                 const TafterLayer& afterLayer = nullptr) {
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        DrawProject(canvas, project, kView, 100, 75, 4000, 4, owner, furnitureMode, true, "", afterLayer);
        return image;
    }

    // The comment tags a recording of the project holds, and how many records come before the
    // first of them.
    std::vector<std::string> Tags(const std::string& project, const platform::CanvasRect& rect,
                                  double centreX, double centreY, double scale, double pixelsPerMM,
                                  bool direct, const std::string& lineFile = "") {
        platform::EnhancedMetafile metafile;
        {
            // The canvas has a block of its own so that it is gone, and the recording ended,
            // before the records are read below.
            platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
            DrawProject(canvas, project, rect, centreX, centreY, scale, pixelsPerMM, 0, 0, direct, lineFile,
                        nullptr);
        }
        std::vector<std::string> tags;
        // Reset here because the fixture keeps the count after the call. It grows until the first
        // tag turns up; in a recording without tags it counts all the rectangles and polygons.
        m_drawnBeforeTag = 0;
        for (const auto& record : metafile.Records()) {
            if (const auto tag = ReadEmfTag(record))
                tags.push_back(tag->text);
            else if (tags.empty() &&
                     (record.type == platform::EmrRectangle || record.type == platform::EmrPolygon16 ||
                      record.type == platform::EmrPolygon))
                ++m_drawnBeforeTag;
        }
        return tags;
    }

    ProjectFixture m_fixture;
    std::string m_field;
    int m_drawnBeforeTag = 0;
};

} // namespace

TEST_F(ProjectPainterTest, ViewBoxAndOneCalibrationTagBeforeTheBackground) {
    const std::string project = Project("Background colour=0,0,255\n");
    const std::string lineFile = m_fixture.file("KTline1.dra");
    // Scale 5000 at 4 pixels per millimetre: 1.25 metres per pixel.
    const auto tags = Tags(project, {0, 0, 400, 200}, 1000, 2000, 5000, 4, false, lineFile);
    ASSERT_EQ(tags.size(), 1u);
    // 400 by 200 pixels at 1.25 metres are 500 by 250 metres. Around the centre (1000, 2000) the
    // left edge is 1000 - 250 = 750 and the bottom edge 2000 - 125 = 1875.
    EXPECT_EQ(tags[0], "calibration=750.00,1875.00,1.25000000");
    // The project has a blue background, so a count of zero shows that the tag was recorded ahead
    // of its fill.
    EXPECT_EQ(m_drawnBeforeTag, 0);

    Tvector reader;
    ASSERT_TRUE(reader.Open(lineFile));
    auto box = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(box.get()));
    const auto vertices = VerticesOf(*box);
    // The view box is a closed ring that repeats its first vertex, so vertices 0 and 2 are
    // opposite corners: bottom left and top right.
    ASSERT_EQ(vertices.size(), 5u);
    EXPECT_DOUBLE_EQ(static_cast<double>(vertices[0].x), 750);
    EXPECT_DOUBLE_EQ(static_cast<double>(vertices[0].y), 1875);
    EXPECT_DOUBLE_EQ(static_cast<double>(vertices[2].x), 1250);
    EXPECT_DOUBLE_EQ(static_cast<double>(vertices[2].y), 2125);

    EXPECT_TRUE(Tags(project, {0, 0, 400, 200}, 1000, 2000, 5000, 4, true).empty()) << "drawing directly";
}

TEST_F(ProjectPainterTest, NegativePixelsPerMillimetreIsTenAndTheScaleStateComesBack) {
    // Values that the draw below would not arrive at itself, so that finding them again afterwards
    // proves they were restored.
    DrawingScale = TdrawingScale{3.5, 1 / 3.5, 2};
    TdrawingScale during;
    QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
    {
        platform::PainterCanvas canvas(&image);
        // The callback runs inside DrawProject, the one moment when the scale of the drawing can
        // be seen before the old state returns.
        DrawProject(canvas, Project(""), kView, 100, 75, 5000, -1, 0, 0, true, "",
                    [&]() { during = DrawingScale; });
    }
    EXPECT_DOUBLE_EQ(during.pixelsPerMM, 10);
    EXPECT_DOUBLE_EQ(during.mmPerPixel, 0.1);
    // Scale 5000 is 5 metres per millimetre, and over 10 pixels per millimetre that gives 0.5
    // metres per pixel.
    EXPECT_DOUBLE_EQ(during.metresPerPixel, 0.5);
    EXPECT_DOUBLE_EQ(DrawingScale.pixelsPerMM, 3.5);
    EXPECT_DOUBLE_EQ(DrawingScale.metresPerPixel, 2);
    const auto tags = Tags(Project(""), kView, 100, 75, 5000, -1, false);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0], "calibration=50.00,37.50,0.50000000");
}

TEST_F(ProjectPainterTest, BackgroundColourFillsUnlessNoneOrFurnitureOnly) {
    const QImage blue = Drawn(Project("Background colour=0,0,255\n"));
    EXPECT_EQ(blue.pixelColor(150, 20), QColor(0, 0, 255));
    // Image rows count downwards and ground y upwards, so 30 rows above the bottom edge is near
    // ground y 30, inside the field.
    EXPECT_EQ(blue.pixelColor(30, kViewHeight - 30), ColourOf(kFieldGreen)) << "the layer over it";

    const QImage none = Drawn(Project("Background colour=none\n"));
    EXPECT_EQ(none.pixelColor(150, 20), kWhite);
    EXPECT_EQ(none.pixelColor(30, kViewHeight - 30), ColourOf(kFieldGreen));

    const QImage furnitureOnly = Drawn(Project("Background colour=0,0,255\n"), 3);
    EXPECT_EQ(WhitePixels(furnitureOnly), kViewWidth * kViewHeight) << "no fill and no layers";
}

TEST_F(ProjectPainterTest, PageSheetIsDrawnOnlyForAnOwnerWindow) {
    const std::string page = m_fixture.write(
        "page.geo",
        "[Project]\ntype=page\npaper width=100\npaper height=75\n[Map]\nlayers=0\nmetres per pixel=1\n");
    // A view of paper metres at 1 mm a pixel: scale 0.001 x 1000 x 4.
    const auto drawn = [&](platform::WindowId owner) {
        // A ground that is neither white nor grey, so the white sheet and its shadow both stand
        // out from untouched pixels.
        QImage image = rendertest::FilledImage(kViewWidth, kViewHeight, QColor(90, 90, 200));
        platform::PainterCanvas canvas(&image);
        DrawProject(canvas, page, kView, 0.1, 0.075, 4, 4, owner, 0, true, "", nullptr);
        return image;
    };
    const QImage panel = drawn(1);
    // At 1 mm per pixel the sheet covers 100 by 75 pixels in the lower left quarter of the view.
    // Column 105 is just right of it, in the shadow, and (150, 30) is clear of both.
    EXPECT_EQ(panel.pixelColor(50, 110), kWhite) << "the sheet";
    EXPECT_NE(panel.pixelColor(105, 110), QColor(90, 90, 200)) << "its shadow";
    EXPECT_EQ(panel.pixelColor(150, 30), QColor(90, 90, 200));
    EXPECT_EQ(testsupport::CountColour(drawn(0), QColor(90, 90, 200), 0, 0, kViewWidth - 1, kViewHeight - 1),
              kViewWidth * kViewHeight);
}

TEST_F(ProjectPainterTest, FailingLayersAreRetriedAtOneMetrePerPixelThenReported) {
    std::vector<double> metresPerPixel;
    Drawn(Project(""), 0, 0, [&]() {
        // Noted before the throw, so a failed attempt is counted too. The callback throws on each
        // call, which makes the retry fail as well.
        metresPerPixel.push_back(DrawingScale.metresPerPixel);
        throw std::runtime_error("repaint failed");
    });
    // Two calls mean one retry and no more. Drawn returned normally, so the exception did not
    // leave DrawProject.
    ASSERT_EQ(metresPerPixel.size(), 2u);
    EXPECT_DOUBLE_EQ(metresPerPixel[0], 4000.0 / 1000 / 4);
    EXPECT_DOUBLE_EQ(metresPerPixel[1], 1.0);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Redraw failed [4]");
}

TEST_F(ProjectPainterTest, BareDrawingFilesAreDrawnAndOtherNamesAreNot) {
    const QImage drawing = Drawn(m_field);
    EXPECT_NE(drawing.pixelColor(30, kViewHeight - 30), kWhite);
    EXPECT_EQ(drawing.pixelColor(150, 30), kWhite);
    EXPECT_TRUE(FileIsThere(m_fixture.file("emf1.emf")));

    // The text has a [Map] section but a .txt name, and the image stays white. The project drawn
    // after it shows that the same view does get painted for a .geo file.
    const std::string text = m_fixture.write("notes.txt", "[Map]\nlayers=1\n");
    EXPECT_EQ(WhitePixels(Drawn(text)), kViewWidth * kViewHeight);
    EXPECT_LT(WhitePixels(Drawn(Project(""))), kViewWidth * kViewHeight);
    const QImage zeroScale = [&]() {
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        DrawProject(canvas, Project(""), kView, 100, 75, 0, 4, 0, 0, true, "", nullptr);
        return image;
    }();
    EXPECT_EQ(WhitePixels(zeroScale), kViewWidth * kViewHeight) << "scale 0 draws nothing";
    // Neither the text file nor scale 0 counts as a failed redraw, so no message is recorded for
    // them.
    EXPECT_TRUE(platform::RecordedMessages().empty());
}
