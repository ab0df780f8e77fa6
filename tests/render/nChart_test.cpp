// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nChart.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "data/nIniFile.h"
#include "platform/EmfRecords.h"
#include "platform/MetafilePlayer.h"
#include "render/dPaint.h"
#include "render/nLookUp.h"
#include "styles/nEmf.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/PointTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace rendertest;
using platform::CanvasPoint;

namespace {

// The figures of the paths of a metafile: their points in order (move and lines).
std::vector<std::vector<CanvasPoint>> PathsOf(const platform::EnhancedMetafile& metafile) {
    // A figure opens at each begin-path record and takes points only while inPath is set, so moves
    // and lines drawn outside a path bracket are left out. paths.back() relies on this: it needs
    // the figure that the begin-path record added.
    std::vector<std::vector<CanvasPoint>> paths;
    bool inPath = false;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        if (record.type == platform::EmrBeginPath) {
            inPath = true;
            paths.emplace_back();
        } else if (record.type == platform::EmrEndPath) {
            inPath = false;
        } else if (inPath && (record.type == platform::EmrMoveToEx || record.type == platform::EmrLineTo)) {
            const auto pair = platform::EmrPair::Read(record);
            paths.back().push_back({pair->x, pair->y});
        }
    }
    return paths;
}

// Clockwise from straight up, in degrees, of a point about the centre (500, 500), y down.
double AngleOf(const CanvasPoint& point) {
    // The arguments of atan2 are swapped, sideways distance first and upward distance second,
    // which turns its anticlockwise-from-right angle into clockwise-from-up. (850, 500) gives
    // atan2(350, 0) = 90; (150, 500) gives -90, which is moved to 270.
    double degrees = std::atan2(point.x - 500.0, 500.0 - point.y) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// Keeps the configuration file inside the fixture's temporary folder, because reading a chart
// colour can write it back. Each test gets a new fixture, so no colour stored by one test reaches
// the next.
class ChartTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedConfig = ConfigFileOverride;
        ConfigFileOverride = m_folder.file("ktd.ini");
    }
    void TearDown() override { ConfigFileOverride = m_savedConfig; }

    // Draws the chart of the section text; the picture when one was saved.
    std::unique_ptr<Temf> Chart(const std::string& keys) {
        // Every call in a test uses this one target. The old file goes first, or a chart that
        // failed to draw could be mistaken for the picture of the call before it.
        const std::string target = m_folder.file("chart.emf");
        DeleteFileIfThere(target);
        const std::string ini = m_folder.write("chart.ini", "[chart]\ntarget=" + target + "\n" + keys);
        // A null result stands for "no chart was made"; the tests for refused types and empty
        // charts check for it.
        if (!MakeChartFile(ini, "chart"))
            return nullptr;
        auto picture = std::make_unique<Temf>();
        // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and cannot be
        // used in a function that returns the picture.
        EXPECT_TRUE(picture->LoadFromFile(target));
        return picture;
    }

    testsupport::TempFolder m_folder;
    std::string m_savedConfig;
};

TEST_F(ChartTest, PieSectorsRunClockwiseFromUpInStepsOfFourDegrees) {
    auto pie = Chart("type=pie chart\nvalues=3\nvalue 1=a,1\nvalue 2=b,1\nvalue 3=c,2\n");
    ASSERT_TRUE(pie);
    const auto paths = PathsOf(pie->Metafile());
    ASSERT_EQ(paths.size(), 3u);
    // The values 1, 1 and 2 add up to 4, so the sectors take a quarter, a quarter and a half of
    // the turn, each starting where the one before ends.
    const double spans[][2] = {{0, 90}, {90, 180}, {180, 360}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& path = paths[i];
        // Each sector path starts at the centre; path[1] is then the first point on the arc and
        // path.back() the last.
        EXPECT_EQ(path.front(), (CanvasPoint{500, 500})) << i;
        EXPECT_NEAR(AngleOf(path[1]), spans[i][0], 0.2) << i;
        const double last = AngleOf(path.back());
        // The last sector ends straight up, where AngleOf gives 0 instead of 360.
        EXPECT_NEAR(last == 0 ? 360 : last, spans[i][1], 0.2) << i;
        // Every 4 degrees a point: 90 degrees in 22 steps (22.5 rounded to even), 180 in 45.
        EXPECT_EQ(path.size(), i < 2 ? 1u + 22 + 1 : 1u + 45 + 1) << i;
    }
    EXPECT_NEAR(std::hypot(paths[0][1].x - 500, paths[0][1].y - 500), 350, 1) << "radius 0.7 of the centre";

    // 100 degrees in 25 steps; a sector under 4 degrees is one triangle.
    auto narrow =
        Chart("type=percentage pie chart\nvalues=2\nreference size=360\nvalue 1=a,100\nvalue 2=b,3\n");
    ASSERT_TRUE(narrow);
    const auto sectors = PathsOf(narrow->Metafile());
    ASSERT_EQ(sectors.size(), 2u);
    // With a reference size of 360 a value is its own angle in degrees. The count is the centre,
    // the start of the arc and one point for each of the 25 steps.
    EXPECT_EQ(sectors[0].size(), 1u + 25 + 1);
    // 3 degrees is less than one step, which leaves the centre and the two ends of the arc. The
    // part of the turn that no value covers gets no path of its own.
    EXPECT_EQ(sectors[1].size(), 3u);
}

TEST_F(ChartTest, ReferenceSizeAndSingleValueSigns) {
    // A reference of 0 counts as 100: 25 is a quarter turn.
    auto quarter =
        Chart("type=single value percentage pie chart\nvalues=1\nreference size=0\nvalue 1=a,25\n");
    ASSERT_TRUE(quarter);
    const auto paths = PathsOf(quarter->Metafile());
    ASSERT_EQ(paths.size(), 1u);
    // 25 of 100 is 90 degrees; had the reference of 0 been used as it stands, there would be no
    // share to work out.
    EXPECT_NEAR(AngleOf(paths[0].back()), 90, 0.2);

    // A spot of 0 is still a circle of radius 2.
    auto spot = Chart("type=single value percentage spot\nvalues=1\nvalue 1=a,0\n");
    ASSERT_TRUE(spot);
    bool small = false;
    for (const platform::EmfRecordView& record : spot->Metafile().Records()) {
        if (record.type != platform::EmrEllipse)
            continue;
        // An enhanced metafile record starts with its type and size, four bytes each, so the
        // bounding box (left, top, right, bottom) begins at byte 8. Left 498 and right 502 are a
        // radius of 2 about x 500.
        const int32_t* box = reinterpret_cast<const int32_t*>(record.bytes + 8);
        small = box[0] == 498 && box[2] == 502;
    }
    EXPECT_TRUE(small);

    EXPECT_FALSE(Chart("type=pie chart\nvalues=0\n")) << "no items";
    EXPECT_FALSE(Chart("type=none\nvalues=1\nvalue 1=a,1\n"));
    EXPECT_FALSE(Chart("type=doughnut\nvalues=1\nvalue 1=a,1\n")) << "unknown kind";
    EXPECT_FALSE(Chart("type=mine,chart.so,pie\nvalues=1\nvalue 1=a,1\n")) << "library charts are not drawn";
}

TEST_F(ChartTest, HistogramBarsStandOnTheBaseInTheirColours) {
    auto bars = Chart("type=histogram\nvalues=2\nvalue 1=a,50\nvalue 2=b,100\ndata colour 1=255\n"
                      "data colour 2=-1\n");
    ASSERT_TRUE(bars);
    // Five picture units go to a pixel. (70, 40) is (350, 200), in the column of the first bar but
    // above it; (70, 75) is (350, 375), inside it; (130, 10) is (650, 50), near the top of the
    // second bar, which is twice as high.
    const QImage image = platform::RenderMetafile(bars->Metafile(), 200, 200);
    // g = 30, bars 300 wide from x 200 up to half and full height of 500, at a fifth of the size.
    EXPECT_EQ(image.pixelColor(70, 40), QColor(255, 255, 255)) << "above the half bar";
    EXPECT_EQ(image.pixelColor(70, 75), QColor(255, 0, 0)) << "the half bar";
    EXPECT_EQ(image.pixelColor(130, 10), QColor(0, 255, 0)) << "a data colour of -1 is the series' own";
    auto black = Chart("type=histogram\nvalues=1\nvalue 1=a,100\n");
    ASSERT_TRUE(black);
    // An absent key and a stored -1 differ: the first gives black, the second picks the colour of
    // the series.
    EXPECT_EQ(platform::RenderMetafile(black->Metafile(), 200, 200).pixelColor(100, 50), QColor(0, 0, 0))
        << "a missing data colour is black";
    // A huge unit histogram is cut to the picture; a graph of one item still draws.
    EXPECT_TRUE(Chart("type=unit histogram\nvalues=1\nvalue 1=a,1e12\n"));
    EXPECT_TRUE(Chart("type=cumulative graph\nvalues=1\nvalue 1=a,5\n"));
}

TEST_F(ChartTest, ChartColoursAreWrittenBackOnce) {
    // The index counts from 0 and the key in the file from 1, so index 2 is "colour 3". The file
    // does not hold that key yet, and this call both returns the default and stores it.
    EXPECT_EQ(ChartColour(2), platform::RgbColour(255, 255, 0));
    // The fallback of -1 would come back if ChartColour had not written the key.
    EXPECT_EQ(IniColourOr(ConfigFileOverride, "chart colours", "colour 3", -1),
              static_cast<int32_t>(platform::RgbColour(255, 255, 0)));
    // Changing the key after the first call shows that the colour is read from the file again
    // rather than remembered.
    IniWriteInteger(ConfigFileOverride, "chart colours", "colour 3", 77);
    EXPECT_EQ(ChartColour(2), 77u) << "a stored colour wins";
    EXPECT_EQ(ChartColour(20), platform::RgbColour(255, 255, 255));
}

// The section has labels but no values, so the number of labels sets how many sample values are
// drawn.
TEST_F(ChartTest, LegendSamplesDrawEveryKindWithSampleValues) {
    const std::string ini =
        m_folder.write("legend.ini", "[chart]\nlabels=4\nlabel 1=w\nlabel 2=x\nlabel 3=y\n"
                                     "label 4=z\nchart size=30\ntype=pie chart\n");
    Temf sample;
    sample.SetWidthMm(40);
    sample.SetHeightMm(40);
    ASSERT_TRUE(DrawChartSample(sample, ini, "chart"));
    const auto paths = PathsOf(sample.Metafile());
    ASSERT_EQ(paths.size(), 4u) << "the series 40, 30, 70, 50";
    // The second sector starts where the first ends: the series adds up to 190, and 360 * 40 / 190
    // is about 75.8 degrees. Adding 300 to both coordinates moves the centre of this smaller
    // picture, (200, 200), to the (500, 500) that AngleOf measures from.
    EXPECT_NEAR(AngleOf({paths[1][1].x + 300, paths[1][1].y + 300}), 360.0 * 40 / 190, 0.5);
    for (const char* type : {"histogram", "unit histogram", "graph", "cumulative graph",
                             "single value percentage bar chart", "single value percentage label"}) {
        // The same section is rewritten for each kind, so the sample has to read its type from the
        // file at every call.
        IniWriteText(ini, "chart", "type", type);
        Temf other;
        other.SetWidthMm(40);
        other.SetHeightMm(40);
        EXPECT_TRUE(DrawChartSample(other, ini, "chart")) << type;
    }
    IniWriteText(ini, "chart", "type", "doughnut");
    Temf unknown;
    EXPECT_FALSE(DrawChartSample(unknown, ini, "chart"));
}

// Not built on ChartTest, so it redirects the configuration file and puts it back itself.
TEST(DataChartLayer, ObjectsOfADataChartLayerGetTheirPiesFromTheLabelsFile) {
    testsupport::QtTestApp();
    ProjectFixture fixture;
    const std::string savedConfig = ConfigFileOverride;
    ConfigFileOverride = fixture.file("ktd.ini");
    const std::string field = fixture.Drawing("field.dra", {ProjectFixture::Square(60, 40, 80, "F1", 0)});
    const std::string table = fixture.file("crops.dbf");
    // The record's FID matches the id F1 of the square, which is how the object finds its values.
    // OATS 1 and RYE 3 share the pie as one quarter and three quarters.
    ASSERT_TRUE(pointtables::MakeTable(table, {{"FID", 'C', 4, 0}, {"OATS", 'N', 4, 0}, {"RYE", 'N', 4, 0}},
                                       {{"F1", "1", "3"}}));
    const std::string project = fixture.write(
        "chart.geo",
        fixture.MapSection(1) + fixture.Layer(1, field,
                                              "label=Data chart\ndatabase=" + table +
                                                  "\ntable=default\nlink column=FID\ndata labels=OATS,RYE\n"
                                                  "data chart=pie chart\ndata chart size=0\ndata caption=no\n"
                                                  "data colour 1=255\ndata colour 2=16711680\n"));
    ASSERT_TRUE(PrepareDataLayers(project, 0, 0, kViewWidth, kViewHeight, 4000));
    QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
    platform::PainterCanvas canvas(&image);
    ASSERT_TRUE(DrawProjectLayers(canvas, project, {0, 0, kViewWidth, kViewHeight}, 0, 0, kViewWidth,
                                  kViewHeight, 1, 4, 0, true, "", nullptr));
    ConfigFileOverride = savedConfig;
    // A pie of 15 mm (60 pixels) about the centre (100, 75): a quarter of oats (red) at the
    // upper right, three quarters of rye (blue) from the right round to the top.
    const int centreRow = kViewHeight - 75;
    // The probe lies 10 pixels right of the centre and 15 above it, about 34 degrees clockwise
    // from up, so inside the first 90. The two rye probes lie at about 214 and 326 degrees, and
    // all three are 18 pixels out.
    EXPECT_EQ(image.pixelColor(110, centreRow - 15), QColor(255, 0, 0)) << "oats, upper right";
    EXPECT_EQ(image.pixelColor(90, centreRow + 15), QColor(0, 0, 255)) << "rye, lower left";
    EXPECT_EQ(image.pixelColor(90, centreRow - 15), QColor(0, 0, 255)) << "rye, upper left";
}

} // namespace
