// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadDXF.h"

#include "platform/MessageService.h"
#include "project/nAddLayer.h"
#include "tests/formats/DxfFixtures.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using dxffixtures::Drawing;
using dxffixtures::Groups;

// Checks TreadDXF in both directions, mostly on small drawings put together from group code and
// value pairs, and on files made by ezdxf where that is installed. ReadFile opens a path and
// ReadAll copies every object into a Read, so that expected names, ids and vertices compare as
// plain values. Later tests bound the expansion of blocks, compare with GDAL, and write drawings
// through Tvector to examine the text. Recorded messages and the vector log outlive a reader, so
// tests that count their entries clear them first.
struct Read {
    int kind;
    std::string name;
    std::string id;
    std::vector<std::pair<double, double>> vertices;
};

// Reads on from the reader's present position and under the layer list it holds at that moment.
// The one object record is used again for each call, so names and vertices are copied out before
// the next read.
std::vector<Read> ReadAll(TreadDXF& reader) {
    std::vector<Read> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        Read r{obj->kind, GetObjectLongString(obj->name), GetObjectLongString(obj->id), {}};
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
            r.vertices.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
        }
        objects.push_back(std::move(r));
    }
    return objects;
}

// A file that cannot be opened gives the same empty list as a drawing without objects. Tests that
// must tell the two apart open the reader themselves and assert on OpenFile. The switch for the
// header box is set before opening.
std::vector<Read> ReadFile(const std::string& path, bool ignoreHeaderExtents = false) {
    TreadDXF reader;
    reader.ignoreHeaderExtents = ignoreHeaderExtents;
    if (!reader.OpenFile(path)) {
        return {};
    }
    return ReadAll(reader);
}

// A header section with a box from 0 to 100 on both axes. It has no EOF pair, so a Drawing can be
// appended to it.
const std::string Header = Groups({{0, "SECTION"},
                                   {2, "HEADER"},
                                   {9, "$EXTMIN"},
                                   {10, "0"},
                                   {20, "0"},
                                   {9, "$EXTMAX"},
                                   {10, "100"},
                                   {20, "100"},
                                   {0, "ENDSEC"}});

TEST(TreadDXF, EdgeCasesAsTable) {
    testsupport::TempFolder folder;
    // Bit 1 of group 70 marks the polyline as closed. Only four vertices are stored, and the
    // reader has to repeat the first one as the fifth.
    const std::string lw = Groups({{0, "LWPOLYLINE"},
                                   {8, "walls"},
                                   {90, "4"},
                                   {70, "1"},
                                   {10, "0"},
                                   {20, "0"},
                                   {10, "4"},
                                   {20, "0"},
                                   {10, "4"},
                                   {20, "4"},
                                   {10, "0"},
                                   {20, "4"}});
    // The point (500, 500) lies outside the 0 to 100 box of Header and near lies inside, so a
    // reader that clipped to the box would return only one of them.
    const std::string far = Groups({{0, "POINT"}, {8, "A"}, {10, "500"}, {20, "500"}});
    const std::string near = Groups({{0, "POINT"}, {8, "A"}, {10, ".5"}, {20, "1"}});
    const std::string g8 = Groups({{0, "POLYLINE"},
                                   {8, "G8040202"},
                                   {30, "12.5"},
                                   {0, "VERTEX"},
                                   {10, "1"},
                                   {20, "1"},
                                   {0, "VERTEX"},
                                   {10, "2"},
                                   {20, "2"},
                                   {0, "SEQEND"}});
    // Group 50 turns the text to 90 degrees, so its second vertex lies straight above the first.
    // Ten characters of height 1 reach from y 2 to 8.5, which is 0.65 of the height for each
    // character.
    const std::string text =
        Groups({{0, "TEXT"}, {8, "labels"}, {1, "Mixed Case"}, {10, "1"}, {20, "2"}, {40, "1"}, {50, "90"}});
    // Group 999 is a comment in DXF and yields no object. The point put after it shows that the
    // reader finds the next pair correctly once the long value has been cut.
    const std::string longValue = Groups({{999, std::string(400, 'x')}});
    const struct Case {
        const char* label;
        std::string text;
        bool ignoreHeader;
        // The kinds that occur here are 1 for a line, 2 for a polygon, 3 for a point and 4 for a
        // text. The ids of points count up from 0 in file order.
        std::vector<std::string> expected; // kind name id vertices
    } cases[] = {
        {"a closed LWPOLYLINE of 4 vertices is a polygon of 5; the layer reads upper-cased",
         Drawing("", lw),
         false,
         {"2 WALLS 0 (0 0)(4 0)(4 4)(0 4)(0 0)"}},
        {"\".5\" reads 0.5", Drawing("", near), false, {"3 A 0 (0.5 1)"}},
        {"a stale header box drops no object",
         Header + Drawing("", far + near),
         false,
         {"3 A 0 (500 500)", "3 A 1 (0.5 1)"}},
        {"ignoring the header box keeps every object",
         Header + Drawing("", far + near),
         true,
         {"3 A 0 (500 500)", "3 A 1 (0.5 1)"}},
        {"a G8040202 polyline is named after its group 30 on G8040201",
         Drawing("", g8),
         false,
         {"1 12.5 0 (1 1)(2 2)"}},
        {"a text keeps its case, has two vertices along its angle, its layer as id",
         Drawing("", text),
         false,
         {"4 Mixed Case LABELS (1 2)(1 8.5)"}},
        {"a value over 255 characters is cut, not the end of the file",
         Drawing("", longValue + near),
         false,
         {"3 A 0 (0.5 1)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const Read& r : ReadFile(folder.write("case.dxf", c.text), c.ignoreHeader)) {
            std::string line = std::to_string(r.kind) + " " + r.name + " " + r.id + " ";
            for (const auto& [x, y] : r.vertices) {
                char point[64];
                // Without the rounding, a tiny remainder where 0 is meant would print in exponent
                // form and fail the comparison of text. Nine decimals remove it and leave values
                // such as 0.5 and 8.5 as they are.
                std::snprintf(point, sizeof point, "(%g %g)", std::round(x * 1e9) / 1e9,
                              std::round(y * 1e9) / 1e9);
                line += point;
            }
            got.push_back(line);
        }
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

// Every cut of a drawing ends the reading: at a header variable, inside a block, an insert, an
// entity or a group pair.
TEST(TreadDXF, EveryTruncationOfADrawingEnds) {
    testsupport::TempFolder folder;
    const std::string text =
        Header +
        Drawing(dxffixtures::BlockText("B", ""),
                Groups({{0, "INSERT"},
                        {8, "L"},
                        {2, "B"},
                        {66, "1"},
                        {10, "1"},
                        {20, "1"},
                        {0, "ATTRIB"},
                        {1, "v"},
                        {2, "T"},
                        {0, "SEQEND"}}) +
                    Groups({{0, "POLYLINE"}, {8, "P"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "SEQEND"}}));
    platform::ClearRecordedMessages();
    // Both ends are included: length 0 gives an empty file, and the last pass reads the whole
    // drawing.
    for (size_t length = 0; length <= text.size(); ++length) {
        // A cut may lose objects but must not produce more than three. The length is printed on
        // failure, which is enough to rebuild the text that failed.
        EXPECT_LE(ReadFile(folder.write("cut.dxf", text.substr(0, length))).size(), 3u) << length;
    }
    // Cut drawings may leave messages that this test does not look at. They are dropped so that
    // later tests do not count them.
    platform::ClearRecordedMessages();
}

TEST(TreadDXF, ExtentsWithoutAHeaderBoxAreThoseOfTheObjects) {
    testsupport::TempFolder folder;
    // The two entities share the work of setting the box: the point gives min x -3, while the line
    // gives min y 1 and the maxima 20 and 30.
    const std::string entities =
        Groups({{0, "POINT"}, {8, "A"}, {10, "-3"}, {20, "7"}}) +
        Groups({{0, "LINE"}, {8, "B"}, {10, "1"}, {20, "1"}, {11, "20"}, {21, "30"}});
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("no-header.dxf", Drawing("", entities))));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), std::vector<double>({-3, 1, 20, 30}));
    gobRecPtr obj = NewObjectRecord();
    int count = 0;
    // Both objects must still arrive although the extents were asked for first, so measuring the
    // file may not use up its objects.
    while (front.ReadObject(obj.get())) {
        ++count;
    }
    EXPECT_EQ(count, 2);
}

// A header box measured before objects were added drops none of them: the extents grow to hold
// every object, and a box larger than the objects stays as it is.
TEST(TreadDXF, AStaleHeaderBoxIsWidenedToTheObjects) {
    testsupport::TempFolder folder;
    std::string entities;
    // The points run along the diagonal from -200 to 17 * 40 - 200 = 480. Those at 0, 40 and 80
    // lie inside the header box and the other fifteen outside, on both sides of it.
    for (int i = 0; i < 18; ++i) {
        const std::string at = std::to_string(i * 40 - 200);
        entities += Groups({{0, "POINT"}, {8, "A"}, {10, at}, {20, at}});
    }
    const struct Case {
        const char* label;
        std::string text;
        // In the order min x, min y, max x, max y. The single point at (10, 20) must not shrink
        // the header's 0 to 100.
        std::vector<double> extents;
        size_t objects;
    } cases[] = {
        {"objects outside the box", Header + Drawing("", entities), {-200, -200, 480, 480}, 18},
        {"a box larger than the objects",
         Header + Drawing("", Groups({{0, "POINT"}, {8, "A"}, {10, "10"}, {20, "20"}})),
         {0, 0, 100, 100},
         1},
    };
    for (const Case& c : cases) {
        Tvector front;
        ASSERT_TRUE(front.Open(folder.write("stale.dxf", c.text))) << c.label;
        double minX, minY, maxX, maxY;
        front.GetExtents(minX, minY, maxX, maxY);
        EXPECT_EQ(std::vector<double>({minX, minY, maxX, maxY}), c.extents) << c.label;
        gobRecPtr obj = NewObjectRecord();
        size_t count = 0;
        while (front.ReadObject(obj.get())) {
            ++count;
        }
        EXPECT_EQ(count, c.objects) << c.label;
        front.Close();
    }
}

TEST(TreadDXF, ListLayersWithoutATableListsTheEntitiesLayers) {
    testsupport::TempFolder folder;
    // The layer roads occurs twice and in lower case, and Rivers comes after it. The expected list
    // therefore shows three things at once: names in upper case, each listed once, and in
    // alphabetical order.
    const std::string entities = Groups({{0, "POINT"}, {8, "roads"}, {10, "1"}, {20, "1"}}) +
                                 Groups({{0, "POINT"}, {8, "Rivers"}, {10, "1"}, {20, "1"}}) +
                                 Groups({{0, "POINT"}, {8, "roads"}, {10, "1"}, {20, "1"}});
    TreadDXF reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("layers.dxf", Drawing("", entities))));
    EXPECT_EQ(reader.ListLayers(), (std::vector<std::string>{"RIVERS", "ROADS"}));
    // The filter is set after opening and after ListLayers, and still applies to the reading that
    // follows. It also shows that listing the layers leaves the entities to be read.
    reader.layers = {"rivers"};
    EXPECT_EQ(ReadAll(reader).size(), 1u) << "the layer list filters without regard to case";
    // The digits after G8040 give the code, here 201. A name one character shorter gives 0.
    EXPECT_EQ(TreadDXF::FeatureCode("G8040201"), 201);
    EXPECT_EQ(TreadDXF::FeatureCode("G804020"), 0);
}

// The front keeps the reader's layer list as it stands once the file is open; the layers given
// for the reading are the filter.
TEST(TreadDXF, TheFrontHoldsTheReadersLayerListAfterOpening) {
    testsupport::TempFolder folder;
    const std::string entities = Groups({{0, "POINT"}, {8, "ROADS"}, {10, "1"}, {20, "1"}}) +
                                 Groups({{0, "POINT"}, {8, "RIVERS"}, {10, "2"}, {20, "2"}});
    const std::string path = folder.write("layers.dxf", Drawing("", entities));
    Tvector front;
    // A value left from an earlier file must not act as a filter. Opening replaces it with the
    // reader's own list, which is empty here because no output layers were given.
    front.dxfLayers = {"left from before"};
    ASSERT_TRUE(front.Open(path));
    EXPECT_TRUE(front.dxfLayers.empty());
    front.Close();
    // The layers for the reading are set before Open, which hands them to the reader and shows
    // them again in dxfLayers.
    front.dxfOutputLayers = {"RIVERS"};
    ASSERT_TRUE(front.Open(path));
    EXPECT_EQ(front.dxfLayers, std::vector<std::string>{"RIVERS"});
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // ROADS stands first in the file, so getting RIVERS from the first call means that the other
    // point was skipped and not merely read later.
    EXPECT_EQ(GetObjectLongString(obj->name), "RIVERS");
    EXPECT_FALSE(front.ReadObject(obj.get())) << "the list filters";
    front.Close();
}

TEST(TreadDXF, BlockFaultsAndBounds) {
    testsupport::TempFolder folder;
    platform::ClearRecordedMessages();
    // This point follows each faulty or deep insert. Whether it turns up in the result tells if
    // the reading went on or ended there.
    const std::string after = Groups({{0, "POINT"}, {8, "After"}, {10, "5"}, {20, "5"}});
    // An insert of an unknown block ends the whole reading: the valid point after it is not
    // returned, and one message names the block.
    EXPECT_TRUE(ReadFile(folder.write("missing.dxf",
                                      Drawing("", Groups({{0, "INSERT"}, {8, "L"}, {2, "NOPE"}}) + after)))
                    .empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "block not found: NOPE");
    platform::ClearRecordedMessages();
    // An ENDBLK among the entities closes no insert, and it also ends the reading before the
    // point.
    EXPECT_TRUE(ReadFile(folder.write("endblk.dxf", Drawing("", Groups({{0, "ENDBLK"}}) + after))).empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "insert not found");
    platform::ClearRecordedMessages();

    // The block gives its own content once. The insert of LOOP inside it is passed over and the
    // reading goes on, unlike the two faults above.
    const auto loop = ReadFile(folder.write(
        "loop.dxf", Drawing(dxffixtures::BlockText("LOOP", "LOOP"),
                            Groups({{0, "INSERT"}, {8, "L"}, {2, "LOOP"}, {10, "0"}, {20, "0"}}) + after)));
    ASSERT_EQ(loop.size(), 2u) << "a block that inserts itself is not expanded a second time";
    EXPECT_EQ(loop[1].name, "AFTER");

    std::string blocks;
    // Forty blocks form a chain, each inserting the next, and B39 inserts nothing. No block
    // repeats, so only a limit on depth can stop the expansion, not the check for a block inside
    // itself.
    for (int level = 0; level < 40; ++level) {
        blocks += dxffixtures::BlockText("B" + std::to_string(level),
                                         level < 39 ? "B" + std::to_string(level + 1) : "");
    }
    ClearVectorLogLines();
    // The levels B0 to B31 give one object each, 32 in all, and the point makes 33. B32 is the
    // first block beyond the limit, so the log names it.
    const auto deep = ReadFile(folder.write(
        "deep.dxf",
        Drawing(blocks, Groups({{0, "INSERT"}, {8, "L"}, {2, "B0"}, {10, "0"}, {20, "0"}}) + after)));
    EXPECT_EQ(deep.size(), 33u) << "32 levels expanded, then the point after the insert";
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines()[0].find("B32"), std::string::npos) << VectorLogLines()[0];
    ClearVectorLogLines();
}

// The bound counts what one file's inserts make, every level and every insert together, and is
// checked before an insert outside blocks is expanded: a bomb of a few kilobytes is refused at
// once, whole, with a line naming the file and the block.
TEST(TreadDXF, BlockExpansionIsWeighedBeforeItStarts) {
    testsupport::TempFolder folder;
    for (const dxffixtures::ExpansionCase& c : dxffixtures::ExpansionCases()) {
        // Cleared for each case, so that the count of one line or none below belongs to this
        // drawing alone.
        ClearVectorLogLines();
        TreadDXF reader;
        // Each case brings its own limit, set before the file is opened, so that small drawings
        // can reach it.
        reader.expansionLimit = c.limit;
        ASSERT_TRUE(reader.OpenFile(folder.write("bomb.dxf", dxffixtures::ExpansionDrawing(c))));
        const auto read = ReadAll(reader);
        // The extra object is the point after the insert. It must arrive whether or not the block
        // was refused, so a refusal costs the insert and not the rest of the file.
        ASSERT_EQ(read.size(), c.linesRead + 1) << c.label;
        EXPECT_EQ(read.back().name, "AFTER") << c.label;
        const auto& log = VectorLogLines();
        ASSERT_EQ(log.size(), c.refused ? 1u : 0u) << c.label;
        if (c.refused) {
            // A search with rfind from position 0 can match only at the start, so the line has to
            // begin with the file name without its folder.
            EXPECT_EQ(log[0].rfind("bomb.dxf: block D0 not expanded", 0), 0u) << c.label << ": " << log[0];
        }
    }
    ClearVectorLogLines();
}

// ezdxf's drawing gives GDAL's coordinates, entity by entity; its binary form the same objects.
TEST(TreadDXF, EzdxfDrawingsInAsciiAndBinaryGiveGdalCoordinates) {
    testsupport::TempFolder folder;
    // The fixtures are written by a Python script using ezdxf. On a machine without it the test is
    // skipped, not failed.
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    const auto ascii = ReadFile(folder.file("entities.dxf"));
    const auto binary = ReadFile(folder.file("entities_bin.dxf"));
    // Equal counts are asserted before the loop, because it uses the same index on both lists.
    ASSERT_EQ(binary.size(), ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) {
        EXPECT_EQ(binary[i].kind, ascii[i].kind);
        EXPECT_EQ(binary[i].name, ascii[i].name);
        ASSERT_EQ(binary[i].vertices.size(), ascii[i].vertices.size());
        for (size_t p = 0; p < ascii[i].vertices.size(); ++p) {
            EXPECT_NEAR(binary[i].vertices[p].first, ascii[i].vertices[p].first, 1e-6);
            EXPECT_NEAR(binary[i].vertices[p].second, ascii[i].vertices[p].second, 1e-6);
        }
    }
    // With this option GDAL returns the entities of an inserted block one by one and not merged
    // into one feature. Only then do its features match the reader's objects by index.
    const auto features =
        peers::Features(folder.file("entities.dxf"), {"--config", "DXF_MERGE_BLOCK_GEOMETRIES", "FALSE"});
    // The comparison of the ASCII and binary forms has already run by now. Without ogr2ogr,
    // everything below is left out, including the checks on names at the end.
    if (!features) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    ASSERT_EQ(ascii.size(), features->size());
    for (size_t i = 0; i < ascii.size(); ++i) {
        const Txyvalues& theirs = (*features)[i].parts.at(0);
        const auto& ours = ascii[i].vertices;
        // A circle in steps of 4 degrees has 90 points and its first one repeated, which makes 91.
        // The count alone picks it out, so another object with 91 vertices added to the fixture
        // would be passed over as well.
        if (ours.size() == 91) {
            continue; // the circle: its outline points differ from GDAL's (see the newer reader's test)
        }
        // A text has its anchor first; 6-byte reals hold about 11 digits.
        const size_t compared = ascii[i].kind == ObjectText ? 1 : ours.size();
        ASSERT_EQ(ascii[i].kind == ObjectText ? 1 : ours.size(), theirs.size()) << "object " << i;
        for (size_t p = 0; p < compared; ++p) {
            EXPECT_NEAR(ours[p].first, theirs[p].x, 1e-7) << "object " << i;
            EXPECT_NEAR(ours[p].second, theirs[p].y, 1e-7) << "object " << i;
        }
    }
    EXPECT_EQ(ascii[0].kind, ObjectPolygon);
    EXPECT_EQ(ascii[3].name, "Hello World");
    EXPECT_EQ(ascii[4].name, "BLOCKS") << "an inserted entity takes the insert's layer";
}

TEST(TreadDXF, AttributesOfAnInsertFillTheTagsValues) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    TreadDXF reader;
    ASSERT_TRUE(reader.OpenFile(folder.file("attributes.dxf")));
    // The tags are known as soon as the file is open, before any object has been read.
    EXPECT_EQ(reader.attributeTags, (std::vector<std::string>{"NAME", "POWER_RATIN"}));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    // The first object is a circle: 90 steps of 4 degrees and the closing vertex.
    EXPECT_EQ(obj->count, 91);
    // The values stand in the order of attributeTags, so "Pump 1" belongs to NAME and "7.5" to
    // POWER_RATIN. They are checked after the object has been read.
    EXPECT_EQ(reader.attributeValues, (std::vector<std::string>{"Pump 1", "7.5"}));
}

struct Box {
    double minX, minY, maxX, maxY;
};

// The box starts inside out, so the first vertex replaces all four sides. A Read without vertices
// returns it inside out.
Box BoxOf(const Read& read) {
    Box box{1e300, 1e300, -1e300, -1e300};
    for (const auto& [x, y] : read.vertices) {
        box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
    }
    return box;
}

// Drawing programs write filled polygons as HATCH entities: each boundary path is one part of
// a polygon, arcs and bulges as points along them; such a file is a layer.
TEST(TreadDXF, HatchBoundaryPathsArePolygons) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    const std::string path = folder.file("hatches.dxf");
    TreadDXF reader;
    ASSERT_TRUE(reader.OpenFile(path));
    std::vector<Read> read;
    // ReadAll keeps no flags, so this test has its own loop. The three lists grow together and
    // share one index.
    std::vector<std::vector<uint8_t>> vertexFlags;
    std::vector<uint8_t> objectFlags;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        Read r{obj->kind, GetObjectLongString(obj->name), GetObjectLongString(obj->id), {}};
        std::vector<uint8_t> flags;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
            r.vertices.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
            flags.push_back(v->flag);
        }
        read.push_back(std::move(r));
        vertexFlags.push_back(std::move(flags));
        objectFlags.push_back(obj->flags);
    }
    ASSERT_EQ(read.size(), 5u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].kind, ObjectPolygon) << read[i].name;
        // The first object has two parts: it starts at (0, 0) and ends at (4, 4), so comparing its
        // ends says nothing about its rings. Its full vertex list is checked below instead.
        if (i > 0) {
            EXPECT_EQ(read[i].vertices.front(), read[i].vertices.back())
                << read[i].name << ": the ring is closed";
        }
    }
    // The square with its hole: two parts, the first ending with the pen lifted.
    EXPECT_EQ(read[0].name, "PARCELS");
    EXPECT_EQ(read[0].vertices,
              (std::vector<std::pair<double, double>>{
                  {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}));
    // Vertex 4 closes the outer ring at (0, 0), and the pen lifts there before the move to the
    // hole. Vertex 9 closes the hole and is the last one, so it carries no such flag.
    EXPECT_NE(vertexFlags[0][4] & NodePenUp, 0);
    EXPECT_EQ(vertexFlags[0][9] & NodePenUp, 0);
    EXPECT_NE(objectFlags[0] & ObjectSeveralParts, 0);
    // A bulge of 1 is a half circle below its chord, points at most 4 degrees apart.
    const Box pond = BoxOf(read[1]);
    EXPECT_NEAR(pond.minY, -5, 0.01);
    EXPECT_EQ(pond.maxY, 10);
    // A half circle in steps of at most 4 degrees needs at least 45 steps, which put 44 points
    // between its ends. With the five vertices of a closed ring of four corners that makes 49.
    EXPECT_GE(read[1].vertices.size(), 45u + 4u);
    EXPECT_EQ(objectFlags[1] & ObjectSeveralParts, 0);
    // An edge path of a line and a half circle above it.
    const Box field = BoxOf(read[2]);
    EXPECT_EQ(read[2].name, "FIELDS");
    // The path spans 40 to 50, so the half circle has radius 5. With points 4 degrees apart the
    // nearest may lie 2 degrees off the top and 5 * (1 - cos 2) = 0.003 too low, which the
    // tolerance of 0.01 allows.
    EXPECT_NEAR(field.maxY, 5, 0.01);
    EXPECT_EQ(field.minY, 0);
    EXPECT_EQ(field.minX, 40);
    EXPECT_EQ(field.maxX, 50);
    // A hatch of a block, placed by each insert.
    EXPECT_EQ(read[3].vertices.at(2), std::make_pair(101.0, 1.0));
    EXPECT_EQ(read[4].vertices.at(2), std::make_pair(202.0, 2.0));
    EXPECT_EQ(read[4].name, "TILES");
    EXPECT_TRUE(LayerFileIsUsable(path)) << "Add layer takes a drawing of hatches";
}

// An array insert places its block once per copy, row by row, along the insert's turned axes;
// the copies count against the bound of expansion like any insert.
TEST(TreadDXF, ArrayInsertsPlaceEveryCopy) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    const std::string path = folder.file("minsert.dxf");
    const auto read = ReadFile(path);
    ASSERT_EQ(read.size(), 51u) << "5 rows of 10 lines, then the point";
    EXPECT_EQ(read[0].name, "FENCE");
    EXPECT_EQ(read[0].vertices, (std::vector<std::pair<double, double>>{{100, 200}, {100, 201}}));
    EXPECT_EQ(read[1].vertices.at(0), std::make_pair(100.0, 202.0))
        << "the next column, 2 along the turned x axis";
    EXPECT_EQ(read[10].vertices.at(0), std::make_pair(97.0, 200.0))
        << "the next row, 3 along the turned y axis";
    // Object 49 is row 4, column 9, counted from 0. With the axes turned, columns move up by 2 and
    // rows move left by 3, which gives x = 100 - 4 * 3 = 88 and y = 200 + 9 * 2 = 218.
    EXPECT_EQ(read[49].vertices.at(0), std::make_pair(88.0, 218.0));
    EXPECT_EQ(read[50].name, "AFTER");

    ClearVectorLogLines();
    TreadDXF bounded;
    bounded.expansionLimit = {10, 1000}; // a copy is the insert and its line: five copies
    ASSERT_TRUE(bounded.OpenFile(path));
    const auto cut = ReadAll(bounded);
    // Five copies at a cost of two use up the bound of 10. They stay in the result, so an array is
    // cut short here and not dropped whole, and the point after it is the sixth object.
    ASSERT_EQ(cut.size(), 6u);
    EXPECT_EQ(cut.back().name, "AFTER");
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_EQ(VectorLogLines()[0].rfind("minsert.dxf: block POST not expanded", 0), 0u)
        << VectorLogLines()[0];
    ClearVectorLogLines();
}

// Copies of an array insert inside a block count as work even when their block is empty: a
// billion of them end at the bound, with its log line.
TEST(TreadDXF, ArraysOfEmptyBlocksEndAtTheBound) {
    testsupport::TempFolder folder;
    // GRID holds an array of 32000 columns and 32000 rows of EMPTY, or 1,024,000,000 copies. None
    // of them makes an object, so a bound that counted only objects would never be reached.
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
    ClearVectorLogLines();
    TreadDXF reader;
    reader.expansionLimit = {1000, 1000};
    ASSERT_TRUE(reader.OpenFile(folder.write("empty_array.dxf", text)));
    const auto read = ReadAll(reader);
    // Only the point after the insert is left, and the reading gets that far because the copies
    // stop at the bound.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "AFTER");
    ASSERT_EQ(VectorLogLines().size(), 1u);
    // The line names EMPTY, the block being copied, and not GRID, which the drawing itself
    // inserts.
    EXPECT_NE(VectorLogLines()[0].find("EMPTY not expanded"), std::string::npos) << VectorLogLines()[0];
    ClearVectorLogLines();
}

// Release 12 writes binary DXF with one-byte group codes: it reads as its ASCII twin.
TEST(TreadDXF, ReleaseTwelveBinaryReadsAsItsAsciiTwin) {
    testsupport::TempFolder folder;
    if (!dxffixtures::MakeEzdxfFixtures(folder.path())) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    const auto ascii = ReadFile(folder.file("r12.dxf"));
    const auto binary = ReadFile(folder.file("r12_bin.dxf"));
    // The ASCII count is fixed first, since two empty readings would otherwise agree with each
    // other.
    ASSERT_EQ(ascii.size(), 5u);
    ASSERT_EQ(binary.size(), ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) {
        EXPECT_EQ(binary[i].kind, ascii[i].kind) << i;
        EXPECT_EQ(binary[i].name, ascii[i].name) << i;
        ASSERT_EQ(binary[i].vertices.size(), ascii[i].vertices.size()) << i;
        for (size_t p = 0; p < ascii[i].vertices.size(); ++p) {
            EXPECT_NEAR(binary[i].vertices[p].first, ascii[i].vertices[p].first, 1e-6) << i;
            EXPECT_NEAR(binary[i].vertices[p].second, ascii[i].vertices[p].second, 1e-6) << i;
        }
    }
    EXPECT_EQ(ascii[1].kind, ObjectPolygon) << "the closed polyline";
    EXPECT_EQ(ascii[3].name, "Station");
    EXPECT_EQ(ascii[4].vertices.at(1), std::make_pair(32.0, 32.0)) << "the insert, scaled by 2";
}

// Writing through the front, as the export tools do.
std::string WriteDrawing(const testsupport::TempFolder& folder, const std::string& name,
                         const std::vector<std::pair<gobRecPtr, std::string>>& objects) {
    const std::string path = folder.file(name);
    Tvector front;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a string.
    EXPECT_TRUE(front.CreateFile(path));
    for (const auto& [obj, layer] : objects) {
        front.WriteObjectOnLayer(obj.get(), layer);
    }
    // The text is read back only after closing, so the checks see the finished file with the
    // extents in its header and EOF at its end.
    front.Close();
    return folder.read(name);
}

// penUpAfter counts vertices from 1, and 0 lifts the pen nowhere, because index is raised before
// the comparison. Both are eight bits wide, so the list has to stay below 256 points.
gobRecPtr Object(uint8_t kind, std::initializer_list<std::pair<double, double>> points,
                 uint8_t penUpAfter = 0) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    uint8_t index = 0;
    for (const auto& [x, y] : points) {
        AddObjectNodeFlagged(obj.get(), ++index == penUpAfter ? NodePenUp : 0, x, y);
    }
    return obj;
}

TEST(TreadDXF, WritesR12Entities) {
    testsupport::TempFolder folder;
    // Held to the end of the test, so every number is written while the locale has a decimal
    // comma. The search for ',' further down shows that none reaches the file.
    dxffixtures::CommaLocale comma;
    std::vector<std::pair<gobRecPtr, std::string>> objects;
    objects.emplace_back(Object(ObjectLine, {{0, 0}, {1.5, 2}}), "my roads");
    objects.emplace_back(Object(ObjectLine, {{0, 0}, {1, 1}, {2, 0}}), "0");
    // The pen lifts after the fourth vertex, which closes the outer triangle at (0, 0). The other
    // four vertices are the hole, and each ring is written as a POLYLINE of its own.
    objects.emplace_back(
        Object(ObjectPolygon, {{0, 0}, {0, 9}, {9, 9}, {0, 0}, {2, 2}, {3, 2}, {3, 3}, {2, 2}}, 4), "0");
    gobRecPtr text = Object(ObjectText, {{5, 5}});
    // Object angles count tenths of a degree: 450 is written as 45.00 in group 50.
    text->angle = 450;
    // The size sits in the first bytes of params as a six-byte real. The 10 stored here comes out
    // as 7.000000 in group 40, a text height of 0.7 times the size.
    Real48(10.0).ToBytes(text->params.data());
    SetObjectString(text->name, "Line one\r\nline two");
    objects.emplace_back(std::move(text), "0");
    const std::string dxf = WriteDrawing(folder, "out.dxf", objects);
    EXPECT_NE(
        dxf.find(
            "  0\r\nLINE\r\n  8\r\nmy_roads\r\n 10\r\n0.000000\r\n 20\r\n0.000000\r\n 11\r\n1.500000\r\n"),
        std::string::npos)
        << "a line of two vertices is a LINE; the blank of its layer an underscore";
    size_t polylines = 0;
    for (size_t at = dxf.find("POLYLINE"); at != std::string::npos; at = dxf.find("POLYLINE", at + 1)) {
        ++polylines;
    }
    EXPECT_EQ(polylines, 3u) << "one for the three-vertex line, two for the polygon with a hole";
    EXPECT_NE(dxf.find(" 50\r\n45.00\r\n"), std::string::npos);
    // The carriage return and the line feed each become a blank, hence two blanks. A line break
    // left in the value would split the group pair and shift every pair after it.
    EXPECT_NE(dxf.find("  1\r\nLine one  line two\r\n"), std::string::npos);
    EXPECT_NE(dxf.find(" 40\r\n7.000000\r\n"), std::string::npos);
    // The largest x and y come from the polygon's corner at (9, 9).
    EXPECT_NE(dxf.find("$EXTMAX\r\n 10\r\n       9.000000\r\n 20\r\n       9.000000\r\n"), std::string::npos)
        << dxf;
    EXPECT_EQ(dxf.find(','), std::string::npos);

    // With no objects the minimum keeps a huge value, 9.9e+32, and the ENTITIES section closes at
    // once. The file is still complete up to EOF.
    const std::string empty = WriteDrawing(folder, "empty.dxf", {});
    EXPECT_NE(empty.find("$EXTMIN\r\n 10\r\n 9.90000000e+32\r\n 20\r\n 9.90000000e+32\r\n"),
              std::string::npos)
        << empty;
    EXPECT_NE(empty.find("ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"), std::string::npos);

    const std::string python = peers::PythonWithEzdxf();
    // ezdxf and ogr2ogr are optional here. Where one is absent its block is passed over, and the
    // checks on the text above still count.
    if (!python.empty()) {
        const auto audit = peers::Run(python, {"-c",
                                               "import sys, ezdxf\n"
                                               "doc = ezdxf.readfile(sys.argv[1])\n"
                                               "a = doc.audit()\n"
                                               "print(len(a.errors), len(a.fixes), len(doc.modelspace()))\n",
                                               folder.file("out.dxf")});
        ASSERT_TRUE(audit);
        // No errors, no repairs and five entities: one LINE, three POLYLINEs and one TEXT. GDAL
        // must find the same five below.
        EXPECT_EQ(*audit, "0 0 5\n");
    }
    const auto features = peers::Features(folder.file("out.dxf"));
    if (features) {
        ASSERT_EQ(features->size(), 5u);
        EXPECT_DOUBLE_EQ((*features)[0].parts[0][1].x, 1.5);
        EXPECT_EQ((*features)[0].properties.at("Layer"), "my_roads");
        // Features come in file order, so index 4 is the text, the last object written.
        EXPECT_EQ((*features)[4].properties.at("Text"), "Line one  line two");
    }
}

TEST(TreadDXF, ExportingADrawingPutsEveryEntityOnItsName) {
    testsupport::TempFolder folder;
    const std::string drawing = folder.file("roads.dra");
    {
        Tvector front;
        ASSERT_TRUE(front.CreateFile(drawing));
        // Neither object is given a layer or a name. The layer ROADS in the result can therefore
        // come only from the name of the drawing file, roads.dra, in upper case.
        gobRecPtr line = Object(ObjectLine, {{0, 0}, {100, 100}});
        front.WriteObject(line.get());
        gobRecPtr point = Object(ObjectPoint, {{50, 50}});
        front.WriteObject(point.get());
        front.Close();
    }
    TreadDXF writer;
    // The drawing was closed at the end of the block above, so the export opens a finished file.
    ASSERT_TRUE(writer.ExportDrawing(drawing, folder.file("roads.dxf")));
    const std::string dxf = folder.read("roads.dxf");
    EXPECT_NE(dxf.find("LINE\r\n  8\r\nROADS\r\n"), std::string::npos) << dxf;
    EXPECT_NE(dxf.find("POINT\r\n  8\r\nROADS\r\n"), std::string::npos) << dxf;
    // Reading the export back closes the circle: the layer written for each entity returns as the
    // object's name.
    const auto read = ReadFile(folder.file("roads.dxf"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "ROADS");
}

} // namespace
