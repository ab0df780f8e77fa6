// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_DXFin.h"

#include "tests/formats/DxfFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using dxffixtures::Drawing;
using dxffixtures::Groups;

// Checks the DXF reader on drawings built from group pairs, on one stored drawing and on drawings
// made with ezdxf. ReadAll gives the reader a record to fill and collects a copy of each entity
// until ReadObject returns false; the tests compare these copies, the extents and the log lines
// with expected values, or with GDAL's where ogr2ogr is installed. A reader keeps its position, so
// a second pass needs Rewind first. The bound on block expansion is set on the reader before the
// first reading or request for extents that it is meant to govern.
struct Entity {
    int32_t kind;
    Txyvalues chain;
    std::string layer;
    std::string caption;
    size_t chains;
};

// The box of four zeros, the default, lets every entity through. The reader is left pointing at
// this function's own record, so code that calls ReadObject itself afterwards must set geometry
// again.
std::vector<Entity> ReadAll(TdxfIn& reader, double x1 = 0, double y1 = 0, double x2 = 0, double y2 = 0) {
    shapeRec geometry;
    reader.geometry = &geometry;
    std::vector<Entity> entities;
    while (reader.ReadObject(x1, y1, x2, y2)) {
        // Only the first chain is copied, next to the number of chains. An entity without chains
        // makes at(0) throw, which fails the test instead of reading past the end.
        entities.push_back(
            {geometry.kind, geometry.chains.at(0), reader.layer, reader.caption, geometry.chains.size()});
    }
    return entities;
}

// The entities are copies, so they remain valid when the reader is destroyed on return.
std::vector<Entity> ReadText(const testsupport::TempFolder& folder, const std::string& text) {
    auto reader = TdxfIn::CreateReader(folder.write("drawing.dxf", text));
    return ReadAll(*reader);
}

TEST(TdxfIn, EntitiesBecomeTheirKinds) {
    testsupport::TempFolder folder;
    // Group 70 decides what becomes of a polyline: 1 closes it, 0 leaves it open and 64 marks a
    // mesh, which is not read. The LINE has a start in groups 10 and 20 but no end in 11 and 21.
    // Of the seven entities five are therefore left.
    const std::string entities =
        Groups({{0, "LWPOLYLINE"},
                {8, "Walls"},
                {90, "4"},
                {70, "1"},
                {10, "0"},
                {20, "0"},
                {10, "4"},
                {20, "0"},
                {10, "4"},
                {20, "4"},
                {10, "0"},
                {20, "4"}}) +
        Groups({{0, "POLYLINE"},
                {8, "Roads"},
                {66, "1"},
                {70, "0"},
                {0, "VERTEX"},
                {10, ".5"},
                {20, "1"},
                {0, "VERTEX"},
                {10, "2"},
                {20, "3"},
                {0, "SEQEND"}}) +
        Groups(
            {{0, "POLYLINE"}, {8, "Mesh"}, {70, "64"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "SEQEND"}}) +
        Groups({{0, "POINT"}, {8, "Wells"}, {10, "7"}, {20, "8"}}) +
        Groups({{0, "TEXT"}, {8, "Labels"}, {1, "Mixed Case"}, {10, "1"}, {20, "2"}, {40, "3"}}) +
        Groups({{0, "LINE"}, {8, "Short"}, {10, "1"}, {20, "1"}}) +
        Groups({{0, "CIRCLE"}, {8, "Rings"}, {10, "10"}, {20, "10"}, {40, "2"}});
    const auto read = ReadText(folder, Drawing("", entities));
    ASSERT_EQ(read.size(), 5u) << "the polyface mesh and the line without its end are passed over";
    EXPECT_EQ(read[0].kind, 6);
    // The start point is added again at the end, which makes 4 + 1 points.
    EXPECT_EQ(read[0].chain.size(), 5u) << "a closed LWPOLYLINE of 4 vertices is a polygon of 5";
    EXPECT_EQ(read[1].kind, 2);
    // The file has ".5", a number without a digit before the point.
    EXPECT_DOUBLE_EQ(read[1].chain[0].x, 0.5);
    EXPECT_EQ(read[2].kind, 1);
    EXPECT_EQ(read[3].kind, 20);
    EXPECT_EQ(read[3].caption, "Mixed Case");
    EXPECT_EQ(read[3].layer, "Labels");
    EXPECT_EQ(read[4].kind, 2);
    // The circle is drawn in steps of 4 degrees: 360 / 4 = 90 points and the first one again.
    ASSERT_EQ(read[4].chain.size(), 91u);
    // North of the centre means 10 + 2, the radius added to y.
    EXPECT_DOUBLE_EQ(read[4].chain[0].y, 12) << "the outline starts north of the centre";
    // An entity without a text of its own takes its layer name as caption.
    EXPECT_EQ(read[4].caption, "Rings");
}

TEST(TdxfIn, SearchBoxAndExtents) {
    testsupport::TempFolder folder;
    const std::string entities =
        Groups({{0, "POINT"}, {8, "A"}, {10, "1"}, {20, "1"}}) +
        Groups({{0, "LINE"}, {8, "B"}, {10, "10"}, {20, "10"}, {11, "20"}, {21, "30"}});
    auto reader = TdxfIn::CreateReader(folder.write("drawing.dxf", Drawing("", entities)));
    double minX, minY, maxX, maxY;
    reader->GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({1, 1, 20, 30}));
    // The line starts at 10,10, inside the box from 5 to 15; the point at 1,1 is outside.
    EXPECT_EQ(ReadAll(*reader, 5, 5, 15, 15).size(), 1u);
    // The search above has read to the end, so without Rewind the next one would find nothing.
    reader->Rewind();
    // Both x values are 3, so the box has no width and counts as no box. Both entities are
    // returned, although neither the point at x = 1 nor the line from x = 10 on touches x = 3.
    EXPECT_EQ(ReadAll(*reader, 3, 0, 3, 100).size(), 2u);
}

// "$DIMLFAC" is the factor of the lengths dimensions show, not of the drawing: coordinates stay
// as they stand; "$INSBASE" still moves them.
TEST(TdxfIn, DimensionLengthFactorLeavesCoordinatesAlone) {
    testsupport::TempFolder folder;
    const std::string header = Groups({{0, "SECTION"},
                                       {2, "HEADER"},
                                       {9, "$INSBASE"},
                                       {10, "5"},
                                       {20, "0"},
                                       {9, "$DIMLFAC"},
                                       {40, "100"},
                                       {0, "ENDSEC"}});
    const std::string line = Groups({{0, "LINE"}, {8, "A"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "3"}});
    auto reader = TdxfIn::CreateReader(folder.write("dimlfac.dxf", header + Drawing("", line)));
    double minX, minY, maxX, maxY;
    reader->GetExtents(minX, minY, maxX, maxY);
    // The base 5,0 is added to each point: x runs from 1 + 5 = 6 to 2 + 5 = 7, and y stays 1 to 3.
    // Had the factor 100 been applied, the numbers would be far off.
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({6, 1, 7, 3}));
    const auto read = ReadAll(*reader);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].chain.at(1).x, 7);
    EXPECT_EQ(read[0].chain.at(1).y, 3);
}

// A reading stopped midway starts again from the first entity; the progress runs from 0 to 100.
TEST(TdxfIn, RewindMidwayReadsAgainFromTheStart) {
    auto reader = TdxfIn::CreateReader(std::string(KTX_FORMATS_TEST_DATA) + "/blocks_inserts.dxf");
    EXPECT_EQ(reader->PercentDone(), 0);
    const auto whole = ReadAll(*reader);
    ASSERT_EQ(whole.size(), 23u);
    EXPECT_EQ(reader->PercentDone(), 100);
    reader->Rewind();
    // ReadAll left the reader pointing at a record that no longer exists, so it gets a new one
    // before ReadObject is called directly.
    shapeRec geometry;
    reader->geometry = &geometry;
    // Stopping after 7 of the 23 entities leaves the reading clearly between its start and its
    // end, where the progress has to be more than 0 and less than 100.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    }
    EXPECT_GT(reader->PercentDone(), 0);
    EXPECT_LT(reader->PercentDone(), 100);
    reader->Rewind();
    const auto again = ReadAll(*reader);
    ASSERT_EQ(again.size(), whole.size());
    // Each entity is compared down to its points, since state left over from the broken-off
    // reading could shift coordinates or layers without changing the number of entities.
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(again[i].layer, whole[i].layer) << i;
        ASSERT_EQ(again[i].chain.size(), whole[i].chain.size()) << i;
        for (size_t p = 0; p < whole[i].chain.size(); ++p) {
            EXPECT_EQ(again[i].chain[p].x, whole[i].chain[p].x) << i;
            EXPECT_EQ(again[i].chain[p].y, whole[i].chain[p].y) << i;
        }
    }
}

// The extent is that of what the bound admits when it is first asked for: lowered after opening,
// the refused insert adds nothing to it.
TEST(TdxfIn, ExtentFollowsTheBoundAtTheFirstRequest) {
    testsupport::TempFolder folder;
    const dxffixtures::ExpansionCase c = dxffixtures::ExpansionCases()[2]; // four levels, 15 lines
    const std::string path = folder.write("bomb.dxf", dxffixtures::ExpansionDrawing(c));
    double minX, minY, maxX, maxY;
    auto admitted = TdxfIn::CreateReader(path);
    admitted->expansionLimit = c.limit;
    admitted->GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({0, 0, 5, 5}));
    auto refused = TdxfIn::CreateReader(path);
    // One object less than the case needs is enough to have the whole insert refused. Only the
    // point at 5,5 is left, so both corners of the extent are that point, whereas the admitted
    // drawing reaches from 0,0 to 5,5.
    refused->expansionLimit = {c.limit.objects - 1, c.limit.vertices};
    refused->GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({5, 5, 5, 5}));
    // Raising the bound afterwards must not change the extent: it is worked out once and then
    // kept.
    refused->expansionLimit = c.limit;
    refused->GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 5) << "kept from the first request";
}

// Every cut of a drawing ends the reading: at a header variable, inside a block, an entity or a
// group pair.
TEST(TdxfIn, EveryTruncationOfADrawingEnds) {
    testsupport::TempFolder folder;
    const std::string text =
        Groups({{0, "SECTION"},
                {2, "HEADER"},
                {9, "$INSBASE"},
                {10, "0"},
                {20, "0"},
                {9, "$DIMLFAC"},
                {40, "1"},
                {0, "ENDSEC"}}) +
        Drawing(dxffixtures::BlockText("B", ""),
                Groups({{0, "INSERT"}, {8, "L"}, {2, "B"}, {10, "1"}, {20, "1"}}) +
                    Groups({{0, "POLYLINE"}, {8, "P"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "SEQEND"}}));
    // The loop runs from the empty file up to and including the whole text. The check that matters
    // most is that ReadAll returns at all, as a reader that does not notice the end of the file
    // would loop for ever; 3 is only an upper limit for what a cut drawing can give.
    for (size_t length = 0; length <= text.size(); ++length) {
        auto reader = TdxfIn::CreateReader(folder.write("cut.dxf", text.substr(0, length)));
        EXPECT_LE(ReadAll(*reader).size(), 3u) << length;
    }
}

// Inserts nest to any depth in outside files; the reader expands no block inside itself and
// nothing past 32 levels, says which block, and reads on.
TEST(TdxfIn, BlockExpansionIsBounded) {
    testsupport::TempFolder folder;
    // The block LOOP contains an insert of itself. The point after the insert shows that reading
    // goes on once the inner insert has been refused.
    const std::string selfInsert =
        Drawing(dxffixtures::BlockText("LOOP", "LOOP"),
                Groups({{0, "INSERT"}, {8, "L"}, {2, "LOOP"}, {10, "0"}, {20, "0"}}) +
                    Groups({{0, "POINT"}, {8, "After"}, {10, "5"}, {20, "5"}}));
    auto loop = TdxfIn::CreateReader(folder.write("loop.dxf", selfInsert));
    const auto loopRead = ReadAll(*loop);
    ASSERT_EQ(loopRead.size(), 2u) << "the block's line once, then the point after the insert";
    EXPECT_EQ(loopRead[1].layer, "After");
    ASSERT_FALSE(loop->LogLines().empty());
    EXPECT_NE(loop->LogLines()[0].find("LOOP"), std::string::npos);

    std::string blocks;
    // Forty blocks form a chain in which B0 inserts B1 and so on; the last, B39, inserts nothing.
    for (int level = 0; level < 40; ++level) {
        blocks += dxffixtures::BlockText("B" + std::to_string(level),
                                         level < 39 ? "B" + std::to_string(level + 1) : "");
    }
    auto deep = TdxfIn::CreateReader(folder.write(
        "deep.dxf", Drawing(blocks, Groups({{0, "INSERT"}, {8, "L"}, {2, "B0"}, {10, "0"}, {20, "0"}}))));
    // Each level contributes one line, so the blocks B0 to B31 give 32 and B32 is the first that
    // is refused, which is the name the log must show.
    EXPECT_EQ(ReadAll(*deep).size(), 32u) << "32 levels of inserts expanded";
    ASSERT_FALSE(deep->LogLines().empty());
    EXPECT_NE(deep->LogLines()[0].find("B32"), std::string::npos) << deep->LogLines()[0];
}

// The bound counts what one file's inserts make, every level and every insert together, and is
// checked before an insert outside blocks is expanded: a bomb of a few kilobytes is refused at
// once, whole, with a line naming the file and the block.
TEST(TdxfIn, BlockExpansionIsWeighedBeforeItStarts) {
    testsupport::TempFolder folder;
    for (const dxffixtures::ExpansionCase& c : dxffixtures::ExpansionCases()) {
        auto reader = TdxfIn::CreateReader(folder.write("bomb.dxf", dxffixtures::ExpansionDrawing(c)));
        reader->expansionLimit = c.limit;
        const auto read = ReadAll(*reader);
        // The extra entity is the point on the layer "After", which follows the insert and must be
        // read whether or not the insert was expanded.
        ASSERT_EQ(read.size(), c.linesRead + 1) << c.label;
        EXPECT_EQ(read.back().layer, "After") << c.label;
        const auto& log = reader->LogLines();
        // Searching with rfind from position 0 matches only at the start of the line, so the file
        // name has to come first in it.
        const bool refused = std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("bomb.dxf: block D0 not expanded", 0) == 0;
        });
        // The log is checked in both directions: a refused case must have the line and an admitted
        // one must not. The log may be empty when this fails, hence the test before log[0].
        EXPECT_EQ(refused, c.refused) << c.label << ": " << (log.empty() ? "" : log[0]);
    }
}

// ezdxf's drawing (closed LWPOLYLINE, POLYLINE, CIRCLE, TEXT, nested inserts with base points,
// rotation and scale) gives GDAL's coordinates, entity by entity.
TEST(TdxfIn, EzdxfDrawingGivesGdalCoordinates) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    const auto features =
        peers::Features(folder.file("entities.dxf"), {"--config", "DXF_MERGE_BLOCK_GEOMETRIES", "FALSE"});
    if (!features) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    auto reader = TdxfIn::CreateReader(folder.file("entities.dxf"));
    const auto read = ReadAll(*reader);
    ASSERT_EQ(read.size(), features->size());
    for (size_t i = 0; i < read.size(); ++i) {
        const Txyvalues& theirs = (*features)[i].parts.at(0);
        const Txyvalues& ours = read[i].chain;
        // A chain of 91 points is how a circle is recognised here, from its 90 steps and the
        // repeated start.
        if (ours.size() == 91) {
            // A circle: GDAL's outline has other vertices; the boxes agree within the sag of
            // our 4-degree steps (radius 5).
            const auto box = [](const Txyvalues& chain) {
                double minX = chain[0].x, maxX = chain[0].x, minY = chain[0].y, maxY = chain[0].y;
                for (const TxyRec& p : chain) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
                return std::vector<double>{minX, minY, maxX, maxY};
            };
            const auto a = box(ours);
            const auto b = box(theirs);
            for (size_t k = 0; k < 4; ++k) {
                // The sag of a chord is r * (1 - cos(half the step)). With r = 5 and half of 4
                // degrees that is about 0.003, the most by which the two boxes may differ.
                EXPECT_NEAR(a[k], b[k], 5 * (1 - std::cos(2 * 3.14159265358979 / 180)) + 1e-9) << "circle";
            }
            continue;
        }
        ASSERT_EQ(ours.size(), theirs.size()) << "entity " << i;
        for (size_t p = 0; p < ours.size(); ++p) {
            EXPECT_NEAR(ours[p].x, theirs[p].x, 1e-9) << "entity " << i << " point " << p;
            EXPECT_NEAR(ours[p].y, theirs[p].y, 1e-9) << "entity " << i << " point " << p;
        }
    }
    EXPECT_EQ(read[0].kind, 6);
    EXPECT_EQ(read[3].caption, "Hello World");
}

// The box of every chain of an entity as read.
std::vector<double> BoxOf(const std::vector<Txyvalues>& chains) {
    // The limits start the wrong way round, so the first point replaces all four. Without any
    // point the box stays inverted.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Txyvalues& chain : chains) {
        for (const TxyRec& p : chain) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return {minX, minY, maxX, maxY};
}

// Filled polygons written as HATCH entities are polygons of one chain per boundary path; their
// boxes are GDAL's, within the sag of the 4-degree steps of an arc.
TEST(TdxfIn, HatchBoundaryPathsArePolygons) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    // ReadAll keeps only the first chain of an entity, so the loop is written out here: a hole is
    // a further chain of the same polygon.
    auto reader = TdxfIn::CreateReader(folder.file("hatches.dxf"));
    shapeRec geometry;
    reader->geometry = &geometry;
    std::vector<std::vector<Txyvalues>> read;
    while (reader->ReadObject(0, 0, 0, 0)) {
        EXPECT_EQ(geometry.kind, 6);
        read.push_back(geometry.chains);
    }
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].size(), 2u) << "the square and its hole";
    // BoxOf takes a list of chains, so the hole is wrapped in a list of its own to be measured
    // without the outer square.
    EXPECT_EQ(BoxOf({read[0][1]}), (std::vector<double>{4, 4, 6, 6}));
    EXPECT_NEAR(BoxOf(read[1])[1], -5, 0.01) << "the half circle of the bulge";
    EXPECT_NEAR(BoxOf(read[2])[3], 5, 0.01) << "the half circle of the edge path";
    EXPECT_EQ(BoxOf(read[4]), (std::vector<double>{200, 0, 202, 2})) << "the block's hatch, scaled by 2";
    double minX, minY, maxX, maxY;
    reader->GetExtents(minX, minY, maxX, maxY);
    // The lower edge is left out of the exact comparison and checked with a tolerance below,
    // because it comes from an arc drawn in steps.
    EXPECT_EQ(std::vector<double>({minX, maxX, maxY}), std::vector<double>({0, 202, 10}));
    EXPECT_NEAR(minY, -5, 0.01);

    const auto features = peers::Features(folder.file("hatches.dxf"));
    // The checks above need only ezdxf. Without ogr2ogr just the comparison with GDAL is dropped.
    if (!features) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    ASSERT_EQ(features->size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const auto ours = BoxOf(read[i]);
        const auto theirs = BoxOf((*features)[i].parts);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(ours[k], theirs[k], 5 * (1 - std::cos(2 * 3.14159265358979 / 180)) + 1e-9)
                << "hatch " << i;
        }
    }
}

// An array insert places its block once per copy along the insert's turned axes; the copies
// count against the bound of expansion, with one log line when it stops them.
TEST(TdxfIn, ArrayInsertsPlaceEveryCopy) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    auto reader = TdxfIn::CreateReader(folder.file("minsert.dxf"));
    const auto read = ReadAll(*reader);
    // The copies come row by row, so read[r * 10 + c] is row r, column c, and the point stands
    // last at 50.
    ASSERT_EQ(read.size(), 51u) << "5 rows of 10 lines, then the point";
    EXPECT_EQ(read[0].chain.at(0).x, 100);
    EXPECT_EQ(read[0].chain.at(1).y, 201);
    EXPECT_EQ(read[1].chain.at(0).y, 202) << "the next column, 2 along the turned x axis";
    EXPECT_EQ(read[10].chain.at(0).x, 97) << "the next row, 3 along the turned y axis";
    // The last copy is row 4, column 9. From 100,200 the rows lead to x = 100 - 4 * 3 = 88 and the
    // columns to y = 200 + 9 * 2 = 218.
    EXPECT_EQ(read[49].chain.at(0).x, 88);
    EXPECT_EQ(read[49].chain.at(0).y, 218);
    EXPECT_EQ(read[50].layer, "After");

    auto bounded = TdxfIn::CreateReader(folder.file("minsert.dxf"));
    bounded->expansionLimit = {10, 1000}; // a copy is the insert and its line: five copies
    bounded->Rewind();
    // Ten objects allow five copies of two objects each; their five lines and the point behind the
    // insert make 6.
    EXPECT_EQ(ReadAll(*bounded).size(), 6u);
    ASSERT_EQ(bounded->LogLines().size(), 1u);
    // A result of 0 means that the line starts with this text.
    EXPECT_EQ(bounded->LogLines()[0].rfind("minsert.dxf: block POST not expanded", 0), 0u)
        << bounded->LogLines()[0];
}

// Copies of an array insert inside a block count as work even when their block is empty: a
// billion of them end at the bound, with its log line.
TEST(TdxfIn, ArraysOfEmptyBlocksEndAtTheBound) {
    testsupport::TempFolder folder;
    const std::string blocks =
        Groups({{0, "BLOCK"}, {8, "0"}, {2, "EMPTY"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}) +
        Groups({{0, "BLOCK"},
                {8, "0"},
                {2, "GRID"},
                {10, "0"},
                {20, "0"},
                {0, "INSERT"},
                {8, "L"},
                {2, "EMPTY"},
                {10, "0"},
                {20, "0"},
                {70, "32000"},
                {71, "32000"},
                {44, "1"},
                {45, "1"},
                {0, "ENDBLK"}});
    const std::string text =
        Drawing(blocks, Groups({{0, "INSERT"}, {8, "L"}, {2, "GRID"}, {10, "0"}, {20, "0"}}) +
                            Groups({{0, "POINT"}, {8, "After"}, {10, "5"}, {20, "5"}}));
    auto reader = TdxfIn::CreateReader(folder.write("empty_array.dxf", text));
    reader->expansionLimit = {1000, 1000};
    reader->Rewind();
    const auto read = ReadAll(*reader);
    // Only the point after the insert is left, since the copies hold nothing to draw.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].layer, "After");
    ASSERT_EQ(reader->LogLines().size(), 1u);
    // The log names the inner block, whose copies reached the bound, and not GRID, which the
    // drawing inserts.
    EXPECT_NE(reader->LogLines()[0].find("EMPTY not expanded"), std::string::npos) << reader->LogLines()[0];
}

// Binary DXF, with two-byte group codes and with the one-byte codes of release 12, reads as its
// ASCII twin.
TEST(TdxfIn, BinaryDrawingsReadAsTheirAsciiTwins) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    // The first pair covers the two-byte group codes and the second the one-byte codes of release
    // 12.
    for (const auto& [asciiName, binaryName] :
         {std::pair{"entities.dxf", "entities_bin.dxf"}, std::pair{"r12.dxf", "r12_bin.dxf"}}) {
        SCOPED_TRACE(binaryName);
        auto asciiReader = TdxfIn::CreateReader(folder.file(asciiName));
        auto binaryReader = TdxfIn::CreateReader(folder.file(binaryName));
        const auto ascii = ReadAll(*asciiReader);
        const auto binary = ReadAll(*binaryReader);
        // Two readers that both read nothing would agree with each other, so a minimum number of
        // entities is required first.
        ASSERT_GE(ascii.size(), 5u);
        ASSERT_EQ(binary.size(), ascii.size());
        for (size_t i = 0; i < ascii.size(); ++i) {
            EXPECT_EQ(binary[i].kind, ascii[i].kind) << i;
            EXPECT_EQ(binary[i].layer, ascii[i].layer) << i;
            EXPECT_EQ(binary[i].caption, ascii[i].caption) << i;
            ASSERT_EQ(binary[i].chain.size(), ascii[i].chain.size()) << i;
            for (size_t p = 0; p < ascii[i].chain.size(); ++p) {
                // The ASCII file holds decimal text and the binary one the doubles themselves, so
                // coordinates are compared with a small tolerance.
                EXPECT_NEAR(binary[i].chain[p].x, ascii[i].chain[p].x, 1e-9) << i;
                EXPECT_NEAR(binary[i].chain[p].y, ascii[i].chain[p].y, 1e-9) << i;
            }
        }
        // The message is built only when the check fails, and then the log has a first line for
        // front() to return.
        EXPECT_TRUE(binaryReader->LogLines().empty()) << binaryReader->LogLines().front();
    }
}

} // namespace
