// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLayFeat.h"

#include "render/dPaint.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

struct FeatureRow {
    const char* label;
    const char* section; // the keys of [layer]
    const char* name;
    int32_t style;
    int size;
};

TEST(FeatureTable, StylesOfFeaturesByTheLayersKeys) {
    testsupport::TempFolder folder;
    const FeatureRow rows[] = {
        {"no Features key: every feature style 0", "styles=x.stl\n", "ROADS", 0, 0},
        {"count 0 empties the table", "Features=0\nFeature 1=\"ROADS\",4\n", "ROADS", 0, 0},
        {"a listed feature takes its style", "Features=2\nFeature 1=\"ROADS\",4\nFeature 2=\"RIVERS\",7\n",
         "RIVERS", 7, 2},
        {"a feature missing from the table is -1", "Features=1\nFeature 1=\"ROADS\",4\n", "LAKES", -1, 1},
        {"names match exactly", "Features=1\nFeature 1=\"ROADS\",4\n", "roads", -1, 1},
        {"the first of two entries decides", "Features=2\nFeature 1=\"A\",1\nFeature 2=\"A\",2\n", "A", 1, 2},
        {"NTF codes", "Features=1\nFeature 1=0012,3\n", "0012", 3, 1},
        {"all features off: only entries named none", "Features=3\n", "ROADS", -1, 1},
        {"a count past the keys is cut to them", "Features=999999999\nFeature 1=\"A\",5\n", "A", 5, 2},
    };
    for (const FeatureRow& row : rows) {
        const std::string file = folder.write("layer.ini", std::string("[layer]\n") + row.section);
        LoadFeatureTable(file, "layer");
        EXPECT_EQ(FeatureStyle(row.name), row.style) << row.label;
        EXPECT_EQ(FeatureTableSize(), row.size) << row.label;
    }
    ClearFeatureTable();
    EXPECT_EQ(FeatureStyle("anything"), 0);
    EXPECT_EQ(NtfFeatureName(12), "0012");
    EXPECT_EQ(NtfFeatureName(12345), "12345");
}

// Two lines of a DXF drawing on the layers ROADS (low) and RIVERS (high).
std::string TwoLayerDxf(const ProjectFixture& fixture) {
    const auto line = [](const char* layer, int y) {
        const std::string height = std::to_string(y) + ".0";
        return std::string("  0\nLINE\n  8\n") + layer + "\n 10\n10.0\n 20\n" + height +
               "\n 30\n0.0\n 11\n190.0\n 21\n" + height + "\n 31\n0.0\n";
    };
    return fixture.write("two.dxf", "  0\nSECTION\n  2\nENTITIES\n" + line("ROADS", 30) +
                                        line("RIVERS", 110) + "  0\nENDSEC\n  0\nEOF\n");
}

class FeatureLayerTest : public ::testing::Test {
public:
    void SetUp() override { testsupport::QtTestApp(); }

    QImage Drawn(const std::string& features) {
        const std::string project =
            m_fixture.write("dxf.geo", m_fixture.MapSection(1) +
                                           m_fixture.Layer(1, TwoLayerDxf(m_fixture), features, "1", "dxf"));
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        EXPECT_TRUE(DrawProjectLayers(canvas, project, {0, 0, kViewWidth, kViewHeight}, 0, 0, kViewWidth,
                                      kViewHeight, 1, 4, 0, true, "", nullptr));
        return image;
    }
    // Pixels not white along the row of the line at ground height y.
    int Inked(const QImage& image, int y) {
        const int row = kViewHeight - y;
        return kViewWidth * 5 -
               testsupport::CountColour(image, QColor(255, 255, 255), 0, row - 2, kViewWidth - 1, row + 2);
    }

    ProjectFixture m_fixture;
};

TEST_F(FeatureLayerTest, FeaturesOfTheTableAreDrawnInTheirStylesAndTheOthersLeftOut) {
    const QImage image = Drawn("Features=1\nFeature 1=\"ROADS\",3\n");
    EXPECT_GT(
        testsupport::CountColour(image, ColourOf(kRoadRed), 20, kViewHeight - 33, 180, kViewHeight - 27), 100)
        << "ROADS in the red road style";
    EXPECT_EQ(Inked(image, 110), 0) << "RIVERS is not in the table";
    EXPECT_EQ(FeatureTableSize(), 0) << "the table is cleared after the layer";
}

TEST_F(FeatureLayerTest, WithoutFeaturesEveryFeatureIsDrawnAndWithAllOffNone) {
    const QImage all = Drawn("");
    EXPECT_GT(Inked(all, 30), 100);
    EXPECT_GT(Inked(all, 110), 100);
    const QImage none = Drawn("Features=2\n");
    EXPECT_EQ(Inked(none, 30), 0);
    EXPECT_EQ(Inked(none, 110), 0);
}

} // namespace
