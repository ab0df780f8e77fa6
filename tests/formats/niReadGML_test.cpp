// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadGML.h"

#include "data/ad_DBF.h"
#include "formats/nGmlDlg.h"
#include "platform/KeyState.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The lower corner comes first, then the upper one. The numbers lie far from the small rings used
// in the tests, which shows whether extents were taken from here or from the geometry.
constexpr const char* QueryExtent = "<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n"
                                    "<gml:coordinates>1000.5,2000 3000,4000.25</gml:coordinates>\n"
                                    "</osgb:Rectangle>\n</osgb:queryExtent>\n";

// Without the extent block the reader has to work out the extents from the members, which costs it
// a pass over the file.
std::string Document(const std::string& members, bool withExtent = true) {
    return std::string("<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='GDS-1'>\n") +
           (withExtent ? QueryExtent : "") + members + "</osgb:FeatureCollection>\n";
}

// The theme text is written twice, as theme and as descriptiveGroup, so a matching object name
// does not tell which of the two it was read from. The feature code comes back as the style number
// unless a table maps it.
std::string Area(const std::string& fid, const std::string& theme, const std::string& rings,
                 int code = 10021) {
    return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + fid + "'>\n<osgb:featureCode>" +
           std::to_string(code) + "</osgb:featureCode>\n<osgb:theme>" + theme +
           "</osgb:theme>\n<osgb:descriptiveGroup>" + theme +
           "</osgb:descriptiveGroup>\n<osgb:polygon>\n<gml:Polygon>\n" + rings +
           "</gml:Polygon>\n</osgb:polygon>\n</osgb:TopographicArea>\n</osgb:topographicMember>\n";
}

// The hole in the first test is written with this same element, so that test shows that a second
// ring becomes a second part, not how an inner boundary element is read.
std::string Ring(const std::string& coordinates) {
    return "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>" + coordinates +
           "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>\n";
}

// This member has a theme but no descriptiveGroup, and the tests expect an empty name for it. Its
// theme is Land, which matters where a theme filter is set.
std::string Line(const std::string& fid) {
    return "<osgb:topographicMember>\n<osgb:TopographicLine fid='osgb" + fid +
           "'>\n<osgb:featureCode>10019</osgb:featureCode>\n<osgb:theme>Land</osgb:theme>\n"
           "<osgb:polyline>\n<gml:LineString><gml:coordinates>1,1 2,2</gml:coordinates></gml:LineString>\n"
           "</osgb:polyline>\n</osgb:TopographicLine>\n</osgb:topographicMember>\n";
}

// The body goes in before the anchor point, so text, placement and height are met before the
// coordinates. The 16-digit fid is too long for a 32-bit number and is compared as a string.
std::string Text(const std::string& body) {
    return "<osgb:cartographicMember>\n<osgb:CartographicText fid='osgb5000000000000001'>\n"
           "<osgb:featureCode>10026</osgb:featureCode>\n<osgb:theme>Terrain And Height</osgb:theme>\n" +
           body +
           "<osgb:anchorPoint><gml:Point><gml:coordinates>1500,2500</gml:coordinates></gml:Point>"
           "</osgb:anchorPoint>\n</osgb:CartographicText>\n</osgb:cartographicMember>\n";
}

// Vertices that carry NodePenUp get a "*", so the end of a part can be seen in the expected text;
// other vertex flags are not shown.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " " + GetObjectLongString(obj.id) + " '" +
                       GetObjectLongString(obj.name) + "' s" + std::to_string(obj.styleNumber) + " f" +
                       std::to_string(obj.flags);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        // %g writes at most 13 characters, as in -1.23457e+308, so two numbers with blank, comma
        // and star need 29 and fit the buffer.
        char point[64];
        std::snprintf(point, sizeof point, " %g,%g%s", static_cast<double>(vertex->x),
                      static_cast<double>(vertex->y), (vertex->flag & NodePenUp) != 0 ? "*" : "");
        text += point;
    }
    return text;
}

std::vector<std::string> ReadAll(niReadGML::Txml& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadNextObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

class MasterMapRead : public ::testing::Test {
protected:
    // Key state is set through free functions and is not part of the reader. Releasing it after
    // each test, even one cut short by an ASSERT, keeps a held Escape from stopping the reads of
    // the next test.
    void TearDown() override { platform::ReleaseAllKeys(); }
    testsupport::TempFolder folder;
};

TEST_F(MasterMapRead, AreaWithAHoleIsOnePolygonOfTwoParts) {
    const std::string path = folder.write(
        "hole.gml",
        Document(Area("1000000347615977", "Water", Ring("0,0 10,0 10,10 0,0") + Ring("2,2 3,2 3,3 2,2"))));
    niReadGML::Txml reader;
    ASSERT_TRUE(reader.OpenFile(path));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.GetExtents(x1, y1, x2, y2);
    // These are the corners of QueryExtent, not the 0 to 10 range of the polygon. Exact comparison
    // works because .5 and .25 have exact binary forms.
    EXPECT_EQ(x1, 1000.5);
    EXPECT_EQ(y1, 2000);
    EXPECT_EQ(x2, 3000);
    EXPECT_EQ(y2, 4000.25);
    EXPECT_EQ(reader.ExtentPasses(), 0);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadNextObject(obj.get()));
    // The star on the fourth vertex closes the outer ring. The flags value 128 belongs to the two
    // parts; polygons of one ring in the other tests show f0.
    EXPECT_EQ(Describe(*obj), "2 1000000347615977 'Water' s10021 f128 0,0 10,0 10,10 0,0* 2,2 3,2 3,3 2,2");
    // The record's own box is built from its vertices and has nothing to do with the file's
    // extents.
    EXPECT_EQ(static_cast<double>(obj->xmin), 0);
    EXPECT_EQ(static_cast<double>(obj->xmax), 10);
    EXPECT_FALSE(reader.ReadNextObject(obj.get()));
}

TEST_F(MasterMapRead, AFileWithoutAQueryExtentIsReadForItsExtentsFirst) {
    const std::string path =
        folder.write("noextent.gml", Document(Area("0001x", "Land", Ring("5,6 7,6 7,9 5,6")) +
                                                  Area("0002y", "Land", Ring("-1,20 0,20 0,21 -1,20")),
                                              false));
    niReadGML::Txml reader;
    ASSERT_TRUE(reader.OpenFile(path));
    // The pass has already been made inside OpenFile, before GetExtents is asked.
    EXPECT_EQ(reader.ExtentPasses(), 1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.GetExtents(x1, y1, x2, y2);
    // The limits come from both members: -1 and 21 from the second ring, 6 and 7 from the first.
    // Taking just one member would miss two of the four values.
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(y1, 6);
    EXPECT_EQ(x2, 7);
    EXPECT_EQ(y2, 21);
    // The import pass starts from the first member again.
    EXPECT_EQ(ReadAll(reader).size(), 2u);
}

TEST_F(MasterMapRead, LinesOnlyWhenIncludedAndPolygonsUnlessExcluded) {
    const std::string path =
        folder.write("mixed.gml", Document(Line("12345678") + Area("9", "Land", Ring("0,0 1,0 1,1 0,0"))));
    niReadGML::Txml reader;
    ASSERT_TRUE(reader.OpenFile(path));
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"2 9 'Land' s10021 f0 0,0 1,0 1,1 0,0"}));
    // The switches may be changed on an open reader, but the first ReadAll has run to the end, so
    // Rewind is needed before they can show any effect.
    reader.includeLines = true;
    reader.includePolygons = false;
    reader.Rewind();
    // fid 'osgb12345678': the identifier's first four characters ("osgb") are cut.
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"1 12345678 '' s10019 f0 1,1 2,2"}));
}

TEST_F(MasterMapRead, TextMembers) {
    struct Case {
        const char* label;
        std::string body;
        uint8_t kind;
        std::string name;
        uint8_t justification;
        int16_t angle;
        double height;
    };
    // Anchor 4 gives placement 2, 0 gives 0 and 7 gives 1. A 9 gives 0, which differs from a
    // missing anchor, where 1 stays. An empty or absent text string turns the object into a point,
    // though its placement is still read.
    const Case cases[] = {
        {"centred anchor",
         "<osgb:textString>Spot &amp; Height</osgb:textString>\n<osgb:textRendering>"
         "<osgb:anchorPosition>4</osgb:anchorPosition><osgb:orientation>1795</osgb:orientation>"
         "<osgb:height>2.5</osgb:height></osgb:textRendering>\n",
         ObjectText, "Spot & Height", 2, 1795, 2.5},
        {"anchor 0", "<osgb:textString>A</osgb:textString><osgb:anchorPosition>0</osgb:anchorPosition>",
         ObjectText, "A", 0, 0, 0},
        {"anchor 7", "<osgb:textString>A</osgb:textString><osgb:anchorPosition>7</osgb:anchorPosition>",
         ObjectText, "A", 1, 0, 0},
        {"anchor out of range",
         "<osgb:textString>A</osgb:textString><osgb:anchorPosition>9</osgb:anchorPosition>", ObjectText, "A",
         0, 0, 0},
        {"no text string", "<osgb:anchorPosition>4</osgb:anchorPosition>", ObjectPoint, "", 2, 0, 0},
        // Without an anchor position the record's own placement stays.
        {"empty text string", "<osgb:textString></osgb:textString>", ObjectPoint, "", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        niReadGML::Txml reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("text.gml", Document(Text(c.body)))));
        // A new record for every case keeps the placement, angle and height of the case before
        // from showing through where the body leaves them out.
        gobRecPtr obj = NewObjectRecord();
        ASSERT_TRUE(reader.ReadNextObject(obj.get()));
        EXPECT_EQ(obj->kind, c.kind);
        EXPECT_EQ(GetObjectLongString(obj->name), c.name);
        EXPECT_EQ(obj->placement, c.justification);
        EXPECT_EQ(obj->angle, c.angle);
        // The height is kept in the first bytes of params as a Real48, so it has to be decoded
        // before comparing; 2.5 and 0 survive that exactly.
        EXPECT_EQ(static_cast<double>(Real48::FromBytes(obj->params.data())), c.height);
        EXPECT_EQ(GetObjectLongString(obj->id), "5000000000000001");
    }
}

TEST_F(MasterMapRead, FeatureCodesTakeTheirStyleFromTheTable) {
    const std::string table = folder.file("OS_MasterMap.dbf");
    {
        // The inner scope destroys both table objects before the reader loads the same file.
        ad_DBF::TdbfMake make;
        // Just columns 0 and 4 get values below. The three between them are there to put the style
        // into column 4.
        for (const char* column : {"CODE", "B", "C", "D", "STYLE"})
            make.AddFieldLine(column, 'C', 10, 0);
        ASSERT_TRUE(make.WriteTable(table));
        ad_DBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTableFile(table));
        const int32_t record = dbf.AddBlankRecord();
        ASSERT_TRUE(dbf.PutText(0, record, "10021"));
        ASSERT_TRUE(dbf.PutText(4, record, "44"));
    }
    niReadGML::Txml reader;
    reader.LoadFeatureCodes(table);
    EXPECT_EQ(reader.FeatureCodes().size(), 1u);
    ASSERT_TRUE(reader.OpenFile(
        folder.write("codes.gml", Document(Area("1", "Land", Ring("0,0 1,0 1,1 0,0"), 10021) +
                                           Area("2", "Land", Ring("0,0 1,0 1,1 0,0"), 10053)))));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadNextObject(obj.get()));
    // Code 10021 is in the table and becomes 44. Code 10053 below is not, so the code itself stays
    // as the style number.
    EXPECT_EQ(obj->styleNumber, 44);
    ASSERT_TRUE(reader.ReadNextObject(obj.get()));
    EXPECT_EQ(obj->styleNumber, 10053);
}

TEST_F(MasterMapRead, EscapeStopsTheReading) {
    niReadGML::Txml reader;
    ASSERT_TRUE(
        reader.OpenFile(folder.write("esc.gml", Document(Area("1", "Land", Ring("0,0 1,0 1,1 0,0"))))));
    platform::SetKeyDown(platform::KeyEscape, true);
    gobRecPtr obj = NewObjectRecord();
    EXPECT_FALSE(reader.ReadNextObject(obj.get()));
    platform::SetKeyDown(platform::KeyEscape, false);
    // The stopped call did not use up the member: once the key is released, the same single
    // polygon is still delivered.
    EXPECT_TRUE(reader.ReadNextObject(obj.get()));
}

TEST(MasterMapThemes, MatchWithoutRegardToCaseBlanksAndPunctuation) {
    EXPECT_TRUE(niReadGML::SameTheme("Roads Tracks And Paths", "Roads, tracks and paths"));
    EXPECT_TRUE(niReadGML::SameTheme("Terrain And Height", "Terrain and height"));
    // The whole name has to match; a common beginning is not enough.
    EXPECT_FALSE(niReadGML::SameTheme("Land", "Landform"));
    EXPECT_FALSE(niReadGML::SameTheme("Rail", "Roads, tracks and paths"));
}

// The page sets the reader's switches and filter; the filter drops members of other themes.
TEST(GmlThemesPage, SelectedThemesFilterTheMembers) {
    // Qt widgets need an application object, so it must exist before the page is made.
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const std::string path = folder.write(
        "themes.gml", Document(Area("1", "Buildings", Ring("0,0 1,0 1,1 0,0")) +
                               Area("2", "Land", Ring("0,0 1,0 1,1 0,0")) +
                               Area("3", "Roads Tracks And Paths", Ring("0,0 1,0 1,1 0,0")) + Line("9")));
    TGmlDlg page;
    ASSERT_TRUE(page.SetSource(path));
    EXPECT_EQ(page.themeList()->count(), 9);
    // An empty filter lets all themes through. It is the state at the start and again after the
    // select-all button.
    EXPECT_TRUE(page.Reader().ThemeFilter().empty());
    EXPECT_FALSE(page.includeLinesBox()->isChecked());
    EXPECT_TRUE(page.includePolygonsBox()->isChecked());

    // Selecting an item changes the reader's filter at once; no button has to be pressed.
    page.themeList()->item(1)->setSelected(true); // Buildings
    page.themeList()->item(3)->setSelected(true); // Water
    page.themeList()->item(6)->setSelected(true); // Roads, tracks and paths
    EXPECT_EQ(page.Reader().ThemeFilter(),
              (std::vector<std::string>{"Buildings", "Water", "Roads, tracks and paths"}));
    page.includeLinesBox()->setChecked(true);
    EXPECT_TRUE(page.Reader().includeLines);
    EXPECT_EQ(ReadAll(page.Reader()),
              (std::vector<std::string>{"2 1 'Buildings' s10021 f0 0,0 1,0 1,1 0,0",
                                        "2 3 'Roads Tracks And Paths' s10021 f0 0,0 1,0 1,1 0,0"}));

    page.selectAllButton()->click();
    EXPECT_TRUE(page.Reader().ThemeFilter().empty());
    page.includePolygonsBox()->setChecked(false);
    ASSERT_TRUE(page.SetSource(path));
    EXPECT_EQ(ReadAll(page.Reader()), (std::vector<std::string>{"1 9 '' s10019 f0 1,1 2,2"}));
}

} // namespace

namespace {

// The vector front picks the converter by the file type and reads the same objects after a rewind.
TEST(MasterMapFront, ReadsThroughTheVectorFrontTwice) {
    testsupport::TempFolder folder;
    const std::string path =
        folder.write("front.gml", Document(Area("1", "Land", Ring("0,0 1,0 1,1 0,0")) +
                                           Text("<osgb:textString>A</osgb:textString>")));
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        gobRecPtr obj = NewObjectRecord();
        // The list is made anew in each pass, so objects lost or repeated after Rewind would show
        // in the second comparison.
        std::vector<uint8_t> kinds;
        while (front.ReadObject(obj.get()))
            kinds.push_back(obj->kind);
        EXPECT_EQ(kinds, (std::vector<uint8_t>{ObjectPolygon, ObjectText}));
        front.Rewind();
    }
}

} // namespace

namespace {

TEST(GmlThemesPage, LooksAsBefore) {
    testsupport::QtTestApp();
    TGmlDlg page;
    // The grab is compared with a stored picture, so the size is fixed. One theme is selected to
    // have a highlighted row in it as well.
    page.resize(360, 380);
    page.themeList()->item(1)->setSelected(true);
    page.show();
    // Pending layout and paint events are handled before the page is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(testsupport::GoldenMismatch(page.grab().toImage(),
                                          std::string(KTX_FORMATS_TEST_DATA) + "/gml_themes_page.png"),
              "");
}

} // namespace
