// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nScript.h"

#include "base/nDefault.h"
#include "platform/Canvas.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

using namespace rendertest;

namespace {

const QColor kWhite(255, 255, 255);

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, kViewHeight - y);
}

class ScriptDrawTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        m_fields = m_fixture.Drawing("fields.dra", {ProjectFixture::Square(10, 10, 60, "F1", 1),
                                                    ProjectFixture::Square(120, 20, 50, "F2", 2)});
        m_roads =
            m_fixture.Drawing("roads.dra", {{ObjectLine, "0 100, 200 100", "R1", 3},
                                            {ObjectPolygon, "30 30, 50 30, 50 50, 30 50, 30 30", "S1", 4}});
    }

    std::string TwoLayerProject(const std::string& more = "") {
        return m_fixture.write("fixture.geo", m_fixture.MapSection(2, more) + m_fixture.Layer(1, m_fields) +
                                                  m_fixture.Layer(2, m_roads));
    }

    QImage Drawn(const std::string& project, bool direct, const std::string& lineFile = "",
                 const TafterLayer& afterLayer = nullptr) {
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, lineFile, direct, afterLayer);
        return image;
    }

    ProjectFixture m_fixture;
    std::string m_fields, m_roads;
};

} // namespace

TEST_F(ScriptDrawTest, DrawsTheLayersInOrderDirectAndThroughTheMetafile) {
    const std::string project = TwoLayerProject();
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "through the metafile");
        const QImage image = Drawn(project, direct);
        EXPECT_EQ(At(image, 20, 20), ColourOf(kFieldGreen));
        EXPECT_EQ(At(image, 140, 40), ColourOf(kLakeBlue));
        EXPECT_EQ(At(image, 40, 40), ColourOf(kSandYellow)) << "layer 2 lies over layer 1";
        EXPECT_EQ(At(image, 100, 120), kWhite);
        EXPECT_GT(testsupport::CountColour(image, ColourOf(kRoadRed), 90, 45, 110, 55), 20) << "the road";
    }
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ScriptDrawTest, DirectAndMetafileDrawingsAgree) {
    const std::string project = TwoLayerProject();
    const QImage direct = Drawn(project, true);
    const QImage recorded = Drawn(project, false);
    if (std::getenv("KTX_KEEP_IMAGES")) {
        direct.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/direct.png"));
        recorded.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/recorded.png"));
    }
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(direct, recorded, 48, 1), 0.002);
}

TEST_F(ScriptDrawTest, MatchesItsGoldenImage) {
    const QImage image = Drawn(TwoLayerProject(), true);
    const std::string goldenPath = std::string(KTX_RENDER_TEST_DATA) + "/script_draw.png";
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
              0.005);
}

TEST_F(ScriptDrawTest, LeavesHitRecordsOfEachLayer) {
    Drawn(TwoLayerProject(), true);
    EXPECT_EQ(m_fixture.read("layer1.dat").size(), 2 * kHitRecordBytes);
    const std::string second = m_fixture.read("layer2.dat");
    ASSERT_EQ(second.size(), 2 * kHitRecordBytes);
    EXPECT_EQ(second.substr(0, 3), std::string("\x02R1"));
}

TEST_F(ScriptDrawTest, LineFileIsMadeAfreshAndEndsWithTheViewBox) {
    const TpreferenceSwitches saved = PreferenceSwitches;
    PreferenceSwitches.snapToVectorLines = true;
    const std::string lineFile = m_fixture.file("KTline1.dra");
    const std::string project = TwoLayerProject();
    Drawn(project, true, lineFile);
    Drawn(project, true, lineFile); // a second drawing replaces the first's line work
    PreferenceSwitches = saved;

    Tvector reader;
    ASSERT_TRUE(reader.Open(lineFile));
    auto object = NewObjectRecord();
    std::vector<std::string> ids;
    std::vector<PointXYF> last;
    uint8_t lastKind = 0;
    while (reader.ReadObject(object.get())) {
        ids.push_back(GetObjectString(object->id));
        last = VerticesOf(*object);
        lastKind = object->kind;
    }
    ASSERT_EQ(ids.size(), 5u) << "two fields, a road, a square and the box";
    EXPECT_EQ(lastKind, ObjectLine);
    ASSERT_EQ(last.size(), 5u);
    const double expected[5][2] = {{0, 0}, {200, 0}, {200, 150}, {0, 150}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(static_cast<double>(last[i].x), expected[i][0], 1e-6) << i;
        EXPECT_NEAR(static_cast<double>(last[i].y), expected[i][1], 1e-6) << i;
    }
}

TEST_F(ScriptDrawTest, BackgroundsAreDrawnFirstWithoutTheirFurniture) {
    const std::string sand = m_fixture.Drawing("sand.dra", {ProjectFixture::Square(0, 0, 200, "B1", 4)});
    const std::string background =
        m_fixture.write("background.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, sand));
    const std::string project =
        TwoLayerProject("backgrounds=1\n[map-background 1]\nfilename=" + background + "\n");
    const QImage image = Drawn(project, true);
    EXPECT_EQ(At(image, 100, 120), ColourOf(kSandYellow))
        << "the background shows where the project has nothing";
    EXPECT_EQ(At(image, 20, 20), ColourOf(kFieldGreen)) << "the project lies over it";
}

TEST_F(ScriptDrawTest, MissingMetresPerPixelIsReportedAndNothingIsDrawn) {
    const std::string project =
        m_fixture.write("nompp.geo", "[Project]\ntype=map\n[Map]\nlayers=1\n" + m_fixture.Layer(1, m_fields));
    const QImage image = Drawn(project, true);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "ScriptDraw: " + project + "\rnone");
    EXPECT_EQ(testsupport::CountColour(image, kWhite, 0, 0, kViewWidth - 1, kViewHeight - 1),
              kViewWidth * kViewHeight);
}

TEST_F(ScriptDrawTest, ADrawingOfTheSameCanvasAskedMeanwhileIsQueued) {
    const std::string project = TwoLayerProject();
    QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
    platform::PainterCanvas canvas(&image);
    int layersDrawn = 0;
    bool askedAgain = false;
    const TafterLayer afterLayer = [&]() {
        ++layersDrawn;
        if (!askedAgain) {
            askedAgain = true;
            // Not drawn inside this drawing: the count goes on from 1 to 2 before it starts.
            ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, "", true,
                       [&]() { layersDrawn += 10; });
            EXPECT_EQ(layersDrawn, 1);
        }
    };
    ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, "", true, afterLayer);
    EXPECT_EQ(layersDrawn, 22) << "the first drawing's two layers, then the queued drawing's two";
}
