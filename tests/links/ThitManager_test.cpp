// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/ThitManager.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "tests/support/GeosReference.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The kind may be 0 for a query object, which has no kind of its own. What it stands for then
// depends on whether its points close.
struct Shape {
    uint8_t kind;
    std::string text;
    std::string id;
};

// The extents are computed after the points are set, because a record built from text has to carry
// its bounding box before it is written or used in a search.
gobRecPtr MakeObject(const Shape& shape) {
    gobRecPtr object = ObjectFromText(shape.kind, shape.text);
    SetObjectString(object->id, shape.id);
    SetObjectString(object->name, shape.id);
    RecalcObjectExtents(object.get());
    return object;
}

// A failed ASSERT leaves this helper but not the test that called it, so the test goes on with an
// incomplete file.
void WriteObjects(const std::string& path, const std::vector<Shape>& shapes) {
    Tvector writer;
    ASSERT_TRUE(writer.CreateFile(path)) << path;
    for (const Shape& shape : shapes) {
        gobRecPtr object = MakeObject(shape);
        ASSERT_TRUE(writer.WriteObject(object.get()));
    }
    ASSERT_TRUE(writer.Close());
}

// The shortest text that reads back as the same double.
std::string RoundTrip(double value) {
    char text[64];
    // to_chars puts no terminating zero behind the digits, so the string is built from the start
    // and the end it returns.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A set drops the order and any duplicates. Where these matter, the tests look at the list itself.
std::set<std::string> IdsOf(const ThitList& list) {
    std::set<std::string> ids;
    for (const ThitRec& hit : list)
        ids.insert(hit.id);
    return ids;
}

// A project of drawing layers in a folder of its own; the view is 1 metre per pixel.
class HitManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_project = m_folder.file("map.geo");
        IniWriteText(m_project, "Project", "type", "map");
        IniWriteText(m_project, "Map", "layers", "0");
        m_hits.projectFile = m_project;
        // The manager reports the search radius in pixels through this pointer, so a test can see
        // which range a query used.
        m_hits.panelSearchRadius = &m_radius;
    }
    // Adds a hit-able drawing layer of the files (each a list of shapes); answers its number.
    int AddLayer(const std::vector<std::vector<Shape>>& files, const std::string& type = "dra") {
        const int number = static_cast<int>(IniDoubleOr(m_project, "Map", "layers", 0)) + 1;
        const std::string section = "Map-layer " + std::to_string(number);
        IniWriteText(m_project, "Map", "layers", std::to_string(number));
        IniWriteText(m_project, section, "file type", type);
        IniWriteText(m_project, section, "files", std::to_string(files.size()));
        IniWriteText(m_project, section, "hit-able", "yes");
        for (size_t f = 0; f < files.size(); ++f) {
            const std::string name =
                "layer" + std::to_string(number) + "_" + std::to_string(f + 1) + "." + type;
            WriteObjects(m_folder.file(name), files[f]);
            IniWriteText(m_project, section, "file " + std::to_string(f + 1), m_folder.file(name));
        }
        return number;
    }
    void Set(int layer, const std::string& key, const std::string& value) {
        IniWriteText(m_project, "Map-layer " + std::to_string(layer), key, value);
    }
    // Both corners are the same, which makes this a point query at 1 metre per pixel. The selector
    // 0 searches the project's hit-able layers, and minus a layer's number searches that one
    // layer. The hits land in the manager's own list.
    bool Click(double x, double y, bool add = false, int selector = 0) {
        return m_hits.Find(add, true, x, y, x, y, 1, nullptr, selector, m_hits.hits, false);
    }

    testsupport::TempFolder m_folder;
    std::string m_project;
    ThitManager m_hits;
    // The value -1 is no valid radius, so it stays recognisable until a query has written one.
    int m_radius = -1;
};

// One object of each kind, far enough apart for a click to reach one at a time: a square from 100
// to 200, a line at y 100 from x 300 to 400, and a symbol at 500,150.
const std::vector<Shape> kSquareLineSymbol = {
    {ObjectPolygon, "100 100, 100 200, 200 200, 200 100, 100 100", "P1"},
    {ObjectLine, "300 100, 400 100", "L1"},
    {ObjectPoint, "500 150", "S1"},
};

TEST(HitQueries, DragsUnderThreePixelsArePointsAndRangesFollowTheirUnits) {
    // The larger of the two distances is measured in pixels. At 1 metre per pixel 2.9 metres is a
    // point and exactly 3 is a box, and at 2 metres per pixel 5.9 metres is 2.95 pixels and still
    // a point, while 6 metres makes a box.
    const struct {
        double x1, y1, x2, y2, metresPerPixel;
        int kind;
        double ox1, oy1, ox2, oy2;
    } drags[] = {
        {10, 10, 12.9, 7.1, 1, kPointQuery, 10, 10, 10, 10},
        {10, 10, 13, 10, 1, kBoxQuery, 10, 10, 13, 10},
        {10, 10, 10, 4, 2, kBoxQuery, 10, 4, 10, 10},
        {10, 10, 15.9, 15.9, 2, kPointQuery, 10, 10, 10, 10},
        {20, 30, 10, 5, 1, kBoxQuery, 10, 5, 20, 30},
    };
    for (const auto& drag : drags) {
        // ClassifyQuery changes the corners in place, so it works on copies of the row.
        double x1 = drag.x1, y1 = drag.y1, x2 = drag.x2, y2 = drag.y2;
        EXPECT_EQ(ClassifyQuery(x1, y1, x2, y2, drag.metresPerPixel), drag.kind) << drag.x2 << " " << drag.y2;
        // A point query has its second corner moved onto the first. A box has its corners sorted,
        // so a drag from 20,30 to 10,5 comes back as 10,5 to 20,30.
        EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}),
                  std::vector<double>({drag.ox1, drag.oy1, drag.ox2, drag.oy2}));
    }

    testsupport::TempFolder folder;
    const std::string settings = folder.file("settings.geo");
    ThitManager hits;
    // Without a range 4 pixels apply: 4 times 2.5 is 10 metres. Pixels are scaled by the view, so
    // 6 at 0.5 give 3, whereas the other units ignore the 9 metres per pixel. An unknown unit
    // counts as metres, and a range that is no number gives 0.
    const struct {
        const char* range;
        const char* units;
        double metresPerPixel;
        double metres;
    } ranges[] = {
        {nullptr, nullptr, 2.5, 10},     {"none", "none", 2, 8},           {"6", "Pixels", 0.5, 3},
        {"100", "Yards", 9, 91.4401828}, {"1", "miles", 9, 1609.34721728}, {"2.5", "Kilometres", 9, 2500},
        {"12", "Metres", 9, 12},         {"12", "furlongs", 9, 12},        {"abc", "metres", 9, 0},
    };
    for (const auto& row : ranges) {
        // Both keys are removed first, so that a null in the row means a missing key and not the
        // value of the row before.
        IniDeleteKey(settings, "Data query", "range");
        IniDeleteKey(settings, "Data query", "units");
        if (row.range)
            IniWriteText(settings, "Data query", "range", row.range);
        if (row.units)
            IniWriteText(settings, "Data query", "units", row.units);
        EXPECT_NEAR(hits.HitRange(settings, row.metresPerPixel), row.metres, 1e-9)
            << (row.range ? row.range : "-") << " " << (row.units ? row.units : "-");
    }
}

TEST_F(HitManagerTest, ClickFindsByKindAndRangeDecidesBetweenPointAndCircle) {
    AddLayer({kSquareLineSymbol});
    // The default range of 4 pixels exceeds 3.5: the click becomes a circle of 4 metres.
    EXPECT_TRUE(Click(150, 150));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));
    EXPECT_EQ(m_radius, 4);
    // The line lies at y 100, so this click is 3.5 metres off and within the circle of 4.
    EXPECT_TRUE(Click(350, 103.5));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"L1"}));
    // The symbol is 3.9 metres away here and 4.1 in the click that must miss.
    EXPECT_TRUE(Click(503.9, 150));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"S1"}));
    EXPECT_FALSE(Click(504.1, 150));
    // A circle meets a polygon whose edge it reaches from outside.
    EXPECT_TRUE(Click(97, 150));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));

    // Three pixels stay a point query: a line within 3, a symbol within the square of 3.
    IniWriteText(m_project, "Data query", "range", "3");
    // The line is 2.9 metres away, inside the range of 3, and the next click at 3.1 is outside it.
    EXPECT_TRUE(Click(350, 102.9));
    EXPECT_FALSE(Click(350, 103.1));
    // Both offsets are 2.9, a straight distance of about 4.1. The symbol is found because each
    // axis is compared on its own.
    EXPECT_TRUE(Click(502.9, 152.9));
    EXPECT_EQ(m_radius, 3);
    // A point outside a polygon does not hit it, however near.
    EXPECT_FALSE(Click(99, 150));
}

TEST_F(HitManagerTest, SecondHitWithAddTakesTheObjectOutAndObjectsOfOtherFilesStay) {
    // The first records of both files sit at the same position of their files.
    AddLayer({kSquareLineSymbol, {{ObjectPolygon, "100 100, 100 200, 200 200, 200 100, 100 100", "P2"}}});
    EXPECT_TRUE(Click(150, 150));
    ASSERT_EQ(m_hits.hits.size(), 2u);
    // The positions are equal, so a position alone does not identify an object. The file index has
    // to be compared as well, or adding P2 would be taken for a second hit on P1 and remove it.
    EXPECT_EQ(m_hits.hits[0].position, m_hits.hits[1].position);
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "P2"}));
    EXPECT_EQ(m_hits.hits[0].fileIndex, 1);
    EXPECT_EQ(m_hits.hits[1].fileIndex, 2);
    // Source 1 marks a hit from the project's layers, in contrast to 0 for the live layer.
    EXPECT_EQ(m_hits.hits[0].source, 1);
    EXPECT_EQ(m_hits.hits[0].layer, 1);

    EXPECT_TRUE(Click(350, 100, true));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "P2", "L1"}));
    // Both squares lie under the click and are in the list already, so both are taken out and just
    // L1 stays.
    EXPECT_TRUE(Click(150, 150, true));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"L1"}));
    // Without add the list starts empty, so L1 goes and the squares come back.
    EXPECT_TRUE(Click(150, 150, false));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "P2"}));
}

TEST_F(HitManagerTest, LayersOutsideTheirScalesHiddenOrNotHitAbleAreNotSearched) {
    const int layer = AddLayer({kSquareLineSymbol});
    // The scale's denominator is the pixels per millimetre times the metres per pixel times 1000
    // millimetres in a metre. The limits below are set from it.
    const double scale = PixelsPerMM() * 1 * 1000;
    // A scale equal to the limit is already outside. The value must survive the text file exactly,
    // which is why it is written with RoundTrip.
    Set(layer, "drop in", RoundTrip(scale));
    EXPECT_FALSE(Click(150, 150));
    Set(layer, "drop in", RoundTrip(scale - 1));
    EXPECT_TRUE(Click(150, 150));
    // The upper limit excludes its own value too. The lower limit still stands at one below the
    // scale, so drop out alone decides here.
    Set(layer, "drop out", RoundTrip(scale));
    EXPECT_FALSE(Click(150, 150));
    // A limit of 0 switches the check off.
    Set(layer, "drop out", "0");
    EXPECT_TRUE(Click(150, 150));
    Set(layer, "hidden", "yes");
    EXPECT_FALSE(Click(150, 150));
    // The layer is shown again, so that the next miss is due to "hit-able" alone.
    Set(layer, "hidden", "no");
    Set(layer, "hit-able", "no");
    EXPECT_FALSE(Click(150, 150));
    // One layer named by the selector is searched whether hit-able or not, with 3 pixels and
    // for one object only.
    EXPECT_TRUE(Click(150, 150, false, -layer));
    EXPECT_EQ(m_radius, 3);
    EXPECT_TRUE(Click(502.9, 150, false, -layer));
    // At 3.5 metres the symbol would be within the usual range of 4 pixels, but it is outside the
    // 3 used for a named layer.
    EXPECT_FALSE(Click(503.5, 150, false, -layer));
    // The box covers the square, the line and the symbol, yet one hit is returned.
    EXPECT_TRUE(m_hits.Find(false, true, 0, 0, 1000, 1000, 1, nullptr, -layer, m_hits.hits, false));
    EXPECT_EQ(m_hits.hits.size(), 1u);
}

TEST_F(HitManagerTest, FilteredIdsLongIdsAndWholeObjectsOnly) {
    const std::string longId(45, 'x');
    const int layer =
        AddLayer({{kSquareLineSymbol[0], kSquareLineSymbol[1], {ObjectPoint, "150 150", longId}}});
    EXPECT_TRUE(m_hits.Find(false, true, 0, 0, 1000, 1000, 1, nullptr, 0, m_hits.hits, false));
    // The id of 45 letters comes back with its first 40.
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "L1", std::string(40, 'x')}));
    // Blanks and quotes around an id are ignored and case does not matter, so l1 finds L1. An id
    // that no object has, such as P9, does no harm.
    Set(layer, "filtered ids", " \"l1\" , P9");
    EXPECT_TRUE(m_hits.Find(false, true, 0, 0, 1000, 1000, 1, nullptr, 0, m_hits.hits, false));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"L1"}));
    // An empty list of ids means no filter, not a filter that nothing passes.
    Set(layer, "filtered ids", "");
    // A box through the square: whole objects only leaves the square out.
    EXPECT_TRUE(m_hits.Find(false, true, 140, 0, 450, 250, 1, nullptr, 0, m_hits.hits, false));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "L1", std::string(40, 'x')}));
    IniWriteText(m_project, "Data query", "fully contained", "yes");
    EXPECT_TRUE(m_hits.Find(false, true, 140, 0, 450, 250, 1, nullptr, 0, m_hits.hits, false));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"L1", std::string(40, 'x')}));
    // A box inside the square meets it.
    IniWriteText(m_project, "Data query", "fully contained", "no");
    // No edge of the square crosses this box. It is found because the box lies inside it, and the
    // symbol at 150,150 is outside the box.
    EXPECT_TRUE(m_hits.Find(false, true, 110, 110, 140, 140, 1, nullptr, 0, m_hits.hits, false));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));
}

TEST_F(HitManagerTest, QueryObjectIsALineUnlessItClosesAndShapesTestByKind) {
    AddLayer({kSquareLineSymbol});
    // The two points differ, so the object acts as a line at x 350, which crosses L1 at y 100. The
    // box corners are all 0 because the object takes their place.
    gobRecPtr open = MakeObject({0, "350 50, 350 250", "q"});
    EXPECT_TRUE(m_hits.FindInProject(false, true, open.get(), 0, 0, 0, 0, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"L1"}));
    // Within the range (4 pixels) of the square's edge.
    gobRecPtr near = MakeObject({0, "203 50, 203 250", "q"});
    EXPECT_TRUE(m_hits.FindInProject(false, true, near.get(), 0, 0, 0, 0, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));
    // The first point is repeated at the end, so the object is an area. The symbol at 500,150 lies
    // inside it, more than 4 metres from its outline.
    gobRecPtr ring = MakeObject({0, "450 120, 550 120, 550 180, 450 180, 450 120", "q"});
    EXPECT_TRUE(m_hits.FindInProject(false, true, ring.get(), 0, 0, 0, 0, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"S1"}));
    // A polygon query inside the square finds it; whole objects only does not.
    gobRecPtr inside = MakeObject({ObjectPolygon, "120 120, 120 180, 180 180, 180 120, 120 120", "q"});
    EXPECT_TRUE(m_hits.FindInProject(false, true, inside.get(), 0, 0, 0, 0, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));
    IniWriteText(m_project, "Data query", "fully contained", "yes");
    // The query lies inside the square, so the square is not contained in it and does not count.
    EXPECT_FALSE(m_hits.FindInProject(false, true, inside.get(), 0, 0, 0, 0, 1));
    // This area reaches from 50 to 450 in x and holds the square and the line whole. The symbol at
    // x 500 is outside.
    gobRecPtr around = MakeObject({ObjectPolygon, "50 50, 50 250, 450 250, 450 50, 50 50", "q"});
    EXPECT_TRUE(m_hits.FindInProject(false, true, around.get(), 0, 0, 0, 0, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "L1"}));
}

TEST_F(HitManagerTest, ADatabaseLayerHitKeepsLiveHitsOutAndBackgroundsKeepTheirOwnHits) {
    const int layer = AddLayer({kSquareLineSymbol});
    // The capital letter is deliberate for the test's purpose: the action is recognised without
    // regard to case.
    Set(layer, "on hit", "Database");
    TliveLay live;
    live.SetNumber(1);
    live.parentProject = m_project;
    // The live square covers the point 150,150, as P1 does, so one click can reach both.
    gobRecPtr liveObject = MakeObject({ObjectPolygon, "140 140, 140 160, 160 160, 160 140, 140 140", "live"});
    live.AddObject(liveObject.get());
    m_hits.SetLiveLayer(&live);

    m_hits.StartQuery();
    EXPECT_TRUE(m_hits.FindInProject(false, true, nullptr, 150, 150, 150, 150, 1));
    EXPECT_EQ(m_hits.level, kOnHitDatabase);
    // Add is set, so the live object would join P1 were it not for the database level reached by
    // the search before.
    m_hits.FindInLiveLayer(true, true, m_hits.hits, nullptr, 150, 150, 150, 150, 1);
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1"}));
    m_hits.EndQuery();
    // Searching the live layer first keeps the hits of both.
    m_hits.StartQuery();
    EXPECT_TRUE(m_hits.FindInLiveLayer(false, true, m_hits.hits, nullptr, 150, 150, 150, 150, 1));
    // Add has to be true here, or the search of the project would replace the live hit found
    // first.
    EXPECT_TRUE(m_hits.FindInProject(true, true, nullptr, 150, 150, 150, 150, 1));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"P1", "live"}));
    // The hits keep the order of the searches, so the live object comes first. Its bounding box is
    // stored with the hit, hence 140 as its smallest x.
    EXPECT_EQ(m_hits.hits[0].source, 0);
    EXPECT_EQ(m_hits.hits[0].boxValid, 1);
    EXPECT_EQ(m_hits.hits[0].minX, 140);
    // Loading puts the object into the shared workObject, so each call replaces the object before
    // it. The id is read in between for that reason.
    ASSERT_TRUE(m_hits.LoadHitObject(1));
    EXPECT_EQ(GetObjectString(m_hits.workObject->id), "P1");
    ASSERT_TRUE(m_hits.LoadHitObject(0));
    EXPECT_EQ(GetObjectString(m_hits.workObject->id), "live");
    // After a live hit is loaded, hitFile refers to the live layer's drawing.
    EXPECT_EQ(m_hits.hitFile, live.LiveDrawing());
    m_hits.EndQuery();
    // The live layer is a local of this test while the manager belongs to the fixture and outlives
    // it, so the pointer is taken back.
    m_hits.SetLiveLayer(nullptr);

    // A background with a layer 1 of its own: its hit and the project's layer 1 hit both stay.
    const std::string background = m_folder.file("background.geo");
    // The background's square runs from 0 to 300 and lies under the same click as P1.
    WriteObjects(m_folder.file("back.dra"), {{ObjectPolygon, "0 0, 0 300, 300 300, 300 0, 0 0", "B1"}});
    IniWriteText(background, "Map", "layers", "1");
    IniWriteText(background, "Map-layer 1", "file type", "dra");
    IniWriteText(background, "Map-layer 1", "files", "1");
    IniWriteText(background, "Map-layer 1", "file 1", m_folder.file("back.dra"));
    IniWriteText(background, "Map-layer 1", "hit-able", "yes");
    IniWriteText(m_project, "map", "backgrounds", "1");
    IniWriteText(m_project, "map-background 1", "filename", background);
    // The database level would bring its own rule into play, so the layer goes back to a plain
    // report.
    Set(layer, "on hit", "report");
    m_hits.StartQuery();
    EXPECT_TRUE(Click(150, 150));
    EXPECT_EQ(IdsOf(m_hits.hits), std::set<std::string>({"B1", "P1"}));
    ASSERT_EQ(m_hits.hits.size(), 2u);
    // Both hits have layer number 1, and the background number tells them apart. The background's
    // hit comes first.
    EXPECT_EQ(m_hits.hits[0].background, 1);
    // The hit has to be read from the background's layer 1. Going by the layer number alone would
    // load P1.
    ASSERT_TRUE(m_hits.LoadHitObject(0));
    EXPECT_EQ(GetObjectString(m_hits.workObject->id), "B1");
}

TEST_F(HitManagerTest, LoadedHitTakesItsStyleFromTheLayersLookUp) {
    const int layer = AddLayer({kSquareLineSymbol});
    const std::string lookUp = m_folder.file("styles.txt");
    // The look-up file has a style for L1, just a colour for P1 and no entry for S1, so style 17
    // must appear on the line and not on the others.
    IniWriteText(lookUp, "look up", "L1", "style 17");
    IniWriteText(lookUp, "look up", "P1", "colour 3");
    Set(layer, "style choice", "look up");
    Set(layer, "look up", lookUp);
    ASSERT_TRUE(m_hits.Find(false, true, 0, 0, 1000, 1000, 1, nullptr, 0, m_hits.hits, false));
    for (size_t i = 0; i < m_hits.hits.size(); ++i) {
        ASSERT_TRUE(m_hits.LoadHitObject(i));
        const std::string id = GetObjectString(m_hits.workObject->id);
        if (id == "L1")
            EXPECT_EQ(m_hits.workObject->styleNumber, 17);
        else
            EXPECT_NE(m_hits.workObject->styleNumber, 17) << id;
    }
    // An index equal to the number of hits is past the end, and the answer is false.
    EXPECT_FALSE(m_hits.LoadHitObject(m_hits.hits.size()));
}

// Random shapes in a shapefile layer: a box finds what ogrinfo's spatial filter finds, and clicks
// find what GEOS says lies under them.
TEST_F(HitManagerTest, BoxesAgreeWithOgrinfoAndClicksWithGeos) {
    // A fixed seed repeats the same shapes and clicks from run to run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, 1000);
    std::uniform_real_distribution<double> size(5, 60);
    std::vector<Shape> shapes;
    for (int i = 0; i < 60; ++i) {
        const double x = place(random) + 0.37, y = place(random) + 0.61, w = size(random), h = size(random);
        const std::string id = "F" + std::to_string(i);
        // Coordinates are rounded to three decimals once, in the text. The layer's objects and the
        // shapes given to GEOS are both made from this text, so they do not differ by rounding.
        const auto at = [](double a, double b) { return FormatFixed(a, 3) + " " + FormatFixed(b, 3); };
        // The remainder deals the 60 shapes out evenly, 20 of each kind. The triangle repeats its
        // first point to close.
        switch (i % 3) {
        case 0:
            shapes.push_back(
                {ObjectPolygon,
                 at(x, y) + ", " + at(x + w, y + h / 3) + ", " + at(x + w / 2, y + h) + ", " + at(x, y), id});
            break;
        case 1:
            shapes.push_back({ObjectLine, at(x, y) + ", " + at(x + w, y + h) + ", " + at(x + 2 * w, y), id});
            break;
        default:
            shapes.push_back({ObjectPoint, at(x, y), id});
            break;
        }
    }
    // A shapefile holds one kind of shape: one layer for each.
    std::map<std::pair<int, std::string>, std::string> nameOf;
    std::vector<std::string> files;
    for (const uint8_t kind : {ObjectPolygon, ObjectLine, ObjectPoint}) {
        std::vector<Shape> ofKind;
        for (const Shape& shape : shapes)
            if (shape.kind == kind)
                ofKind.push_back(shape);
        const int layer = AddLayer({ofKind}, "shp");
        files.push_back(m_folder.file("layer" + std::to_string(layer) + "_1.shp"));
        // A shapefile's objects are known by their record numbers: the shapes' names by them.
        Tvector reader;
        ASSERT_TRUE(reader.Open(files.back()));
        gobRecPtr object = NewObjectRecord();
        // Objects are read back in the order they were written, so the k-th object is the k-th
        // shape of its kind. An object too many would make at() throw, and one too few fails the
        // count below.
        size_t k = 0;
        for (; reader.ReadObject(object.get()); ++k)
            nameOf[{layer, GetObjectString(object->id)}] = ofKind.at(k).id;
        ASSERT_EQ(k, ofKind.size());
    }
    // A hit that is missing from the map makes at() throw, so an unexpected object cannot pass
    // unnoticed.
    const auto names = [&] {
        std::set<std::string> found;
        for (const ThitRec& hit : m_hits.hits)
            found.insert(nameOf.at({hit.layer, hit.id}));
        return found;
    };

    // Without ogrinfo on the machine the boxes are left out, and the comparison with GEOS still
    // runs.
    if (!testsupport::OgrToolPath("ogrinfo").empty()) {
        // The last box is a strip 10 metres wide, still more than 3 pixels at this view, so it is
        // treated as a box like the others.
        const struct {
            double x1, y1, x2, y2;
        } boxes[] = {{100.5, 100.5, 400.5, 350.5}, {0, 0, 1000, 1000}, {700.25, 20.25, 710.25, 900.25}};
        for (const auto& box : boxes) {
            std::set<std::string> expected;
            // Each layer is a file of its own, so the expected ids are gathered over the three
            // files before one search over the layers is compared with them.
            for (const std::string& file : files)
                for (const auto& feature :
                     testsupport::OgrFeatures(file, {"-spat", FormatFixed(box.x1, 3), FormatFixed(box.y1, 3),
                                                     FormatFixed(box.x2, 3), FormatFixed(box.y2, 3)}))
                    expected.insert(BasicTrimBlanks(feature.fields.at("ID")));
            m_hits.Find(false, true, box.x1, box.y1, box.x2, box.y2, 1, nullptr, 0, m_hits.hits, false);
            EXPECT_EQ(names(), expected) << box.x1 << " " << box.y1;
        }
    }

    // Clicks at 1 m per pixel with a range of 3 pixels: polygons containing the point, lines
    // within 3 m.
    IniWriteText(m_project, "Data query", "range", "3");
    testsupport::Geos geos;
    for (int i = 0; i < 300; ++i) {
        const double x = place(random), y = place(random);
        std::set<std::string> expected;
        for (const Shape& shape : shapes) {
            if (shape.kind == ObjectPoint) {
                const gobRecPtr object = MakeObject(shape);
                // The coordinates come from the object and not from the text, so the comparison
                // uses the numbers as the object holds them.
                const double px = object->first->x.ToDouble(), py = object->first->y.ToDouble();
                // Symbols are tested with a square, each axis on its own, as the query does it.
                // GEOS would measure a straight distance and miss the corners.
                if (std::fabs(px - x) < 3 && std::fabs(py - y) < 3)
                    expected.insert(shape.id);
                continue;
            }
            const std::string wkt = shape.kind == ObjectPolygon ? "POLYGON ((" + shape.text + "))"
                                                                : "LINESTRING (" + shape.text + ")";
            const auto geometry = geos.Read(wkt);
            ASSERT_NE(geometry, nullptr) << wkt;
            const auto point = geos.Read("POINT (" + FormatFixed(x, 6) + " " + FormatFixed(y, 6) + ")");
            if (shape.kind == ObjectPolygon) {
                // The function answers 1 for true, 0 for false and 2 for an error, so the result
                // is compared with 1. A point exactly on the boundary does not count as contained.
                if (GEOSContains_r(geos.Handle(), geometry.get(), point.get()) == 1)
                    expected.insert(shape.id);
            } else {
                double distance = 0;
                GEOSDistance_r(geos.Handle(), geometry.get(), point.get(), &distance);
                // A line crossing the click has distance 0, and the limit of 3 metres is the range
                // of 3 pixels at 1 metre per pixel.
                if (distance < 3)
                    expected.insert(shape.id);
            }
        }
        Click(x, y);
        // Two empty sets agree as well, so clicks on open ground check that nothing is found
        // there.
        EXPECT_EQ(names(), expected) << x << " " << y;
    }
}

} // namespace
