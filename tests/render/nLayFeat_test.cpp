// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLayFeat.h"

#include "base/bPolyIni.h"
#include "render/dPaint.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

using namespace rendertest;

namespace {

// Tests how features get their styles, how a layer is drawn with them and how the page that edits
// them keeps its keys. The table tests write an ini section, load it and query names; the drawing
// tests run a two-line DXF through DrawProjectLayers and count coloured pixels. The page tests
// open a TLayFeat on a project file, click or load, end the page and read the keys back. The
// loaded table is shared by these routines rather than owned by a layer, so the tests also check
// that drawing and the page leave it empty.
struct FeatureRow {
    const char* label;
    const char* section; // the keys of [layer]
    const char* name;
    // 0 is expected while no table is loaded, -1 when a table is loaded but lacks the name.
    int32_t style;
    // The size is the Features count cut to the number of keys in the section: 999999999 with two
    // keys gives 2, and 3 with only the Features key gives 1.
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
        // The same file is rewritten for each row, so a load has to replace the table of the row
        // before; entries left over would show in the size.
        const std::string file = folder.write("layer.ini", std::string("[layer]\n") + row.section);
        LoadFeatureTable(file, "layer");
        EXPECT_EQ(FeatureStyle(row.name), row.style) << row.label;
        EXPECT_EQ(FeatureTableSize(), row.size) << row.label;
    }
    // With the table cleared a name gets style 0 again, as in the first row, and not -1.
    ClearFeatureTable();
    EXPECT_EQ(FeatureStyle("anything"), 0);
    // Codes are padded with zeros to four digits; longer ones are kept whole.
    EXPECT_EQ(NtfFeatureName(12), "0012");
    EXPECT_EQ(NtfFeatureName(12345), "12345");
}

// Two lines of a DXF drawing on the layers ROADS (low) and RIVERS (high).
std::string TwoLayerDxf(const ProjectFixture& fixture) {
    // Group 8 holds the layer, 10 and 20 the start, 11 and 21 the end. Both ends share one height,
    // so the line is level from x 10 to 190 and its ink stays in a few pixel rows.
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

    // The features text goes into the layer's own section, so an empty string leaves the layer
    // without a Features key.
    QImage Drawn(const std::string& features) {
        const std::string project =
            m_fixture.write("dxf.geo", m_fixture.MapSection(1) +
                                           m_fixture.Layer(1, TwoLayerDxf(m_fixture), features, "1", "dxf"));
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        // EXPECT is used because gtest's ASSERT macros need a function that returns nothing, and
        // this one returns the image.
        EXPECT_TRUE(DrawProjectLayers(canvas, project, {0, 0, kViewWidth, kViewHeight}, 0, 0, kViewWidth,
                                      kViewHeight, 1, 4, 0, true, "", nullptr));
        return image;
    }
    // Pixels not white along the row of the line at ground height y.
    int Inked(const QImage& image, int y) {
        // Ground heights grow upwards and image rows downwards, so height 30 lies on row
        // kViewHeight - 30.
        const int row = kViewHeight - y;
        // Five full rows, from two above to two below the line, less their white pixels. 0
        // therefore means that nothing was drawn there.
        return kViewWidth * 5 -
               testsupport::CountColour(image, QColor(255, 255, 255), 0, row - 2, kViewWidth - 1, row + 2);
    }

    ProjectFixture m_fixture;
};

TEST_F(FeatureLayerTest, FeaturesOfTheTableAreDrawnInTheirStylesAndTheOthersLeftOut) {
    const QImage image = Drawn("Features=1\nFeature 1=\"ROADS\",3\n");
    // The window stops 10 short of both line ends and takes 3 rows either side of height 30, so
    // small shifts of the drawing do not matter.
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
    // A count without entries still loads a table, and no layer name of the drawing is found in
    // it, unlike the case of no key at all.
    const QImage none = Drawn("Features=2\n");
    EXPECT_EQ(Inked(none, 30), 0);
    EXPECT_EQ(Inked(none, 110), 0);
}

} // namespace

namespace {

// A DXF file of entities on the layers.
std::string LayersDxf(const testsupport::TempFolder& folder, const std::string& name,
                      std::initializer_list<const char*> layers) {
    std::string entities;
    for (const char* layer : layers)
        entities += std::string("  0\nPOINT\n  8\n") + layer + "\n 10\n1.0\n 20\n1.0\n 30\n0.0\n";
    return folder.write(name, "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n");
}

// Four layer names in two files, with ROADS and roads differing only in case. SetUp writes the
// project afresh before each test, so a page first meets a layer without feature keys.
class FeaturesPageTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        LayersDxf(m_folder, "a.dxf", {"ROADS", "RIVERS"});
        LayersDxf(m_folder, "b.dxf", {"roads", "WOODS"});
        m_project = m_folder.write("p.geo", "[Map]\nlayers=1\n[Map-layer 1]\nfile type=dxf\ndirectory=" +
                                                m_folder.path() + "\nfiles=2\nfile 1=a.dxf\nfile 2=b.dxf\n");
    }
    std::string Key(const std::string& key) {
        std::string value;
        IniText(m_project, "Map-layer 1", key, value);
        return value;
    }

    testsupport::TempFolder m_folder;
    std::string m_project;
};

TEST_F(FeaturesPageTest, FeaturesOfAllFilesAreListedOnceAllActiveWithTheirRowStyles) {
    {
        // The inner block ends the page before the keys are read from the file.
        TLayFeat page(nullptr, m_project, "Map-layer 1");
        ASSERT_EQ(page.Features().size(), 3u) << "ROADS of both files gives one row";
        const char* names[] = {"RIVERS", "ROADS", "WOODS"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(page.Features()[i].name, names[i]);
            EXPECT_TRUE(page.Features()[i].active);
            // Without stored styles a feature starts with its row index as style: RIVERS 0, ROADS
            // 1, WOODS 2.
            EXPECT_EQ(page.Features()[i].style, static_cast<int32_t>(i));
        }
        EXPECT_EQ(page.grid->rowCount(), 4) << "a header row and one per feature";
        // The column comes first, then the row. Row 0 is the header, so row 2 is Features()[1].
        page.gridSelectCell(1, 2); // ROADS off
        page.gridSelectCell(1, 0); // the header row does nothing
    }
    // The count stays at 3 with ROADS off, while only active features get entries. These are
    // numbered without gaps, so WOODS moves up to Feature 2 and keeps its style 2.
    EXPECT_EQ(Key("Features"), "3");
    EXPECT_EQ(Key("Feature 1"), "\"RIVERS\",0");
    EXPECT_EQ(Key("Feature 2"), "\"WOODS\",2");
    EXPECT_EQ(Key("Feature 3"), "none");
    EXPECT_EQ(Key("ignore bounding box"), "no");

    // Read back: ROADS stays off; all off writes the count and no entries.
    {
        TLayFeat page(nullptr, m_project, "Map-layer 1");
        EXPECT_FALSE(page.Features()[1].active);
        EXPECT_EQ(page.Features()[2].style, 2);
        EXPECT_EQ(FeatureTableSize(), 0) << "the page empties the table";
        // The handler tells its buttons apart by the pointer passed: Button5 switches the features
        // off, Button4 in the next test switches them on.
        page.Button4Click(page.Button5);
    }
    EXPECT_EQ(Key("Features"), "3");
    EXPECT_EQ(Key("Feature 1"), "none");
}

TEST_F(FeaturesPageTest, FirstStyleForAllAndFeatureSetsOfOtherFiles) {
    const std::string set =
        m_folder.write("mine.mft", "[Features]\nFeatures=1\nFeature 1=\"WOODS\",5\nstyles=none\n");
    {
        TLayFeat page(nullptr, m_project, "Map-layer 1");
        // Features that the set does not list are switched off; WOODS is listed and takes style 5.
        page.LoadFeatures(set, "Features");
        EXPECT_FALSE(page.Features()[0].active);
        EXPECT_TRUE(page.Features()[2].active);
        EXPECT_EQ(page.Features()[2].style, 5);
        page.Button4Click(page.Button4);
        // WOODS came in with style 5 and has to leave with 0, the style of the first row.
        page.Button6Click();
        for (const auto& feature : page.Features())
            EXPECT_EQ(feature.style, 0) << feature.name;
        page.SaveFeatures(set, "Features");
    }
    EXPECT_EQ(IniColourOr(set, "Features", "Features", 0), 3);
    std::string value;
    // Entries cover active features only, so WOODS can be number 3 only if RIVERS and ROADS were
    // switched on again.
    IniText(set, "Features", "Feature 3", value);
    EXPECT_EQ(value, "\"WOODS\",0");
}

} // namespace

namespace {

TEST(NtfFeaturesPage, FeatureCodesAreWrittenWithFourDigits) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    testsupport::NtfFileBuilder file;
    file.Volume().Database("LAND-LINE.93").FeatureClass(12, "Hedge").FeatureClass(1211, "Name");
    file.Section(415000, 125000);
    folder.write("SU12NE.ntf", file.End().Bytes());
    const std::string project =
        folder.write("p.geo", "[Map]\nlayers=1\n[Map-layer 1]\nfile type=ntf\ndirectory=" + folder.path() +
                                  "\nfiles=1\nfile 1=SU12NE.ntf\nstyles=" + folder.file("os.stl") + "\n");
    {
        TLayFeat page(nullptr, project, "Map-layer 1");
        ASSERT_EQ(page.Features().size(), 2u);
        EXPECT_EQ(page.Features()[0].name, "Hedge");
        EXPECT_EQ(page.Features()[0].code, 12);
        EXPECT_EQ(page.Features()[1].code, 20) << "1211 is the program's code 20";
    }
    std::string value;
    IniText(project, "Map-layer 1", "Feature 1", value);
    // NTF features are stored by code without quotes, and their first style is the code itself,
    // not the row index: code 12 gives 12.
    EXPECT_EQ(value, "0012,12");
    IniText(project, "Map-layer 1", "Feature 2", value);
    EXPECT_EQ(value, "0020,20");
    EXPECT_FALSE(IniYesNo(project, "Map-layer 1", "ignore bounding box", false)) << "DXF layers only";
    // The check before would also pass for a stored no, so the raw text is read to show that the
    // key was not written.
    IniText(project, "Map-layer 1", "ignore bounding box", value);
    EXPECT_EQ(value, "none");
}

TEST(WebFeaturesPage, AWebLayerListsTheFeaturesOfItsPages) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const auto page = [&](const std::string& name, const std::string& feature) {
        folder.write("news/" + name, "<HTML><HEAD><META NAME=\"GEO REFERENCE\" CONTENT=\"10, 20\">"
                                     "<META NAME=\"GEO FEATURE\" CONTENT=\"" + feature + "\"></HEAD></HTML>\n");
    };
    page("a.htm", "Rivers");
    page("b.htm", "floods");
    page("c.htm", "Rivers");
    // Neither gwb file is written here, so the names have to come from the pages in the web
    // directory.
    const std::string project = folder.write(
        "p.geo", "[Map]\nlayers=1\n[Map-layer 1]\nfile type=gwb\nfiles=2\nfile 1=news.gwb\nfile 2=other.gwb\n"
                 "web directory=" + folder.file("news") + "\nweb interval=0\n");
    TLayFeat features(nullptr, project, "Map-layer 1");
    // Rivers stands on two pages but gives one row. The order ignores case: by character codes
    // Rivers would come before floods.
    ASSERT_EQ(features.Features().size(), 2u);
    EXPECT_EQ(features.Features()[0].name, "floods");
    EXPECT_EQ(features.Features()[1].name, "Rivers");
}

} // namespace
