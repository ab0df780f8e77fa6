// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npNode.h"

#include "base/Real48.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/NetShapes.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Checks how Tnet turns a drawing into polygons. Load cuts the objects into links between nodes
// and puts points, attributes and an index into work files in the temporary folder;
// DissolveSharedBoundaries may then retire links; FormPolygons walks the rest and writes the
// target. The tests read the network's own records between these steps as well as the final
// drawing. Work files are named after the source, so networks loaded from the same source share
// file names.
class NetTest : public LineToolTest {
protected:
    // Loads the objects into the network from "source.dra".
    void LoadObjects(Tnet& net, const std::vector<gobRecPtr>& objects) {
        // A failing ASSERT leaves only this helper, not the calling test, which then runs on with
        // an unloaded network.
        ASSERT_TRUE(WriteDrawing(source, objects));
        ASSERT_TRUE(net.Load(source));
    }
    void LoadShapes(Tnet& net, const std::vector<NetShape>& shapes) {
        ASSERT_TRUE(WriteNetShapes(source, shapes));
        ASSERT_TRUE(net.Load(source));
    }
    // Retired links stay in the vector with active cleared, so that link numbers remain valid;
    // links.size() therefore does not tell how many are still in use.
    int ActiveLinks(const Tnet& net) const {
        int active = 0;
        for (const netLinkRec& link : net.links)
            active += link.active ? 1 : 0;
        return active;
    }
    // Member initialisers run after the base class is constructed, so its files folder already
    // exists here.
    std::string source = files.file("source.dra");
    std::string target = files.file("target.dra");
};

struct Written {
    std::string shape;
    std::string name;
    std::string id;
    int style;
};

// Order counts: polygon i of the file is held against entry i. Every ring must also be clockwise,
// whichever way its links were digitised.
void ExpectPolygons(const std::string& path, const std::vector<Written>& expected) {
    const std::vector<gobRecPtr> polygons = ReadDrawing(path);
    // The sizes must agree before the loop, which indexes expected by the polygon's position.
    ASSERT_EQ(polygons.size(), expected.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        SCOPED_TRACE("polygon " + std::to_string(i));
        const gobRec& polygon = *polygons[i];
        EXPECT_EQ(polygon.kind, ObjectPolygon);
        EXPECT_EQ(ShapeMismatch(polygon, expected[i].shape, 1e-7), "");
        EXPECT_EQ(GetObjectString(polygon.name), expected[i].name);
        EXPECT_EQ(GetObjectString(polygon.id), expected[i].id);
        EXPECT_EQ(polygon.styleNumber, expected[i].style);
        EXPECT_TRUE(IsClockwise(&polygon));
    }
}

} // namespace

TEST_F(NetTest, FormsTheFacesOfRingsAndLines) {
    struct Row {
        const char* label;
        std::vector<NetShape> shapes;
        bool dissolve;
        std::vector<Written> expected;
    };
    // In the shape text a star makes an inner vertex a node, so the ring goes on as a new link,
    // and a tilde takes the keep bit off a vertex. A ring made of a single link gives only its
    // inside. A ring of two links gives a second polygon with the same outline for its outside,
    // which is why some rows expect one more polygon than there are areas. Polygons without input
    // attributes are named by their loop number.
    const std::vector<Row> rows = {
        {"a clockwise ring is written once with its attributes, its outside never",
         {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "lake", "L1", 7}},
         false,
         {{"0 0, 0 10, 10 10, 10 0, 0 0", "lake", "L1", 7}}},
        {"an anticlockwise ring is turned and takes its loop number and the link's style",
         {{ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0", "lake", "L1", 7}},
         false,
         {{"0 0, 0 10, 10 10, 10 0, 0 0", "1", "1", 7}}},
        {"two rings apart give two polygons",
         {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1},
          {ObjectPolygon, "20 0, 20 5, 25 5, 25 0, 20 0", "b", "B", 2}},
         false,
         {{"0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1}, {"20 0, 20 5, 25 5, 25 0, 20 0", "b", "B", 2}}},
        {"a ring of two lines gives its inside and its outside",
         {{ObjectLine, "0 0, 0 10, 10 10", "", "", 3}, {ObjectLine, "10 10, 10 0, 0 0", "", "", 4}},
         false,
         {{"0 0, 0 10, 10 10, 10 0, 0 0", "0", "0", 4}, {"10 10, 10 0, 0 0, 0 10, 10 10", "1", "1", 4}}},
        {"two polygons digitising one edge keep their faces apart",
         {{ObjectPolygon, "10 0, 0 0, 0 10, 10 10*, 10 0", "a", "A", 1},
          {ObjectPolygon, "10 10, 20 10, 20 0, 10 0*, 10 10", "b", "B", 2}},
         false,
         {{"10 0, 0 0, 0 10, 10 10, 10 0", "a", "A", 1}, {"10 0, 10 10, 20 10, 20 0, 10 0", "b", "B", 2}}},
        {"their shared edge dissolved, they make one polygon under the number on its right, and the "
         "outside of the ring of two links",
         {{ObjectPolygon, "10 0, 0 0, 0 10, 10 10*, 10 0", "a", "A", 1},
          {ObjectPolygon, "10 10, 20 10, 20 0, 10 0*, 10 10", "b", "B", 2}},
         true,
         {{"10 0, 0 0, 0 10, 10 10, 20 10, 20 0, 10 0", "a", "A", 2},
          {"10 10, 20 10, 20 0, 10 0, 0 0, 0 10, 10 10", "1", "1", 2}}},
        {"a dangling tree and an isolated line vanish",
         {{ObjectPolygon, "10 10, 10 0, 0 0, 0 10, 10 10", "r", "R", 5},
          {ObjectLine, "10 10, 15 15", "", "", 0},
          {ObjectLine, "15 15, 20 15", "", "", 0},
          {ObjectLine, "15 15, 15 20, 15 25", "", "", 0},
          {ObjectLine, "30 30, 40 40", "", "", 0}},
         false,
         {{"10 10, 10 0, 0 0, 0 10, 10 10", "r", "R", 5}}},
        {"a line without keep bits forms no link",
         {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1},
          {ObjectLine, "1 11~, 5 15~, 9 11~", "", "", 9}},
         false,
         {{"0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Tnet net;
        ASSERT_TRUE(WriteNetShapes(source, row.shapes));
        ASSERT_TRUE(net.Load(source));
        // Dissolving has to come between loading and forming: it works on the links, and the walk
        // then sees only those still active.
        if (row.dissolve)
            net.DissolveSharedBoundaries();
        ASSERT_TRUE(net.FormPolygons(target));
        // The counter has to agree with what is in the file, so a face that was skipped may not be
        // counted.
        EXPECT_EQ(net.polygonsWritten, static_cast<int32_t>(row.expected.size()));
        ExpectPolygons(target, row.expected);
        EXPECT_TRUE(LineToolLogLines().empty());
    }
}

TEST_F(NetTest, CuttersRecordNoAttributesAndDissolveAway) {
    const std::vector<NetShape> shapes = {
        {ObjectPolygon, "5 0, 0 0, 0 10, 5 10*, 10 10, 10 0, 5 0", "field", "F", 2},
        {ObjectLine, "5 0, 5 10", "", "cutter", 8},
    };
    ASSERT_TRUE(WriteNetShapes(source, shapes));
    {
        // This network lives in its own block because the second one loads the same source and so
        // uses the same work file names.
        Tnet net;
        ASSERT_TRUE(net.Load(source));
        // Only the field has an attribute record, so its number 0 is the last one given and the
        // index holds a single entry of 4 bytes.
        EXPECT_EQ(net.inputPolygonCounter, 0);
        EXPECT_EQ(platform::StatPath(net.indexFileName).size, 4u);
        // The field starts at 5 0 and has a node at 5 10, which makes two links; the cutter is
        // loaded last. It has polygon 0, the field, on both sides, and its own style 8 is not
        // recorded.
        const netLinkRec& cut = net.links.back();
        EXPECT_EQ(cut.flags, NetCutterLink);
        EXPECT_EQ(cut.rightPolygon, 0);
        EXPECT_EQ(cut.leftPolygon, 0);
        EXPECT_EQ(cut.style, 0);
        // Kept, the cutter divides the field into two halves that both carry its mark.
        ASSERT_TRUE(net.FormPolygons(target));
        const std::vector<gobRecPtr> halves = ReadDrawing(target);
        ASSERT_EQ(halves.size(), 2u);
        for (const gobRecPtr& half : halves) {
            EXPECT_NE(half->flags & NetCutterLink, 0);
            EXPECT_EQ(GetObjectString(half->name), "field");
            EXPECT_NEAR(static_cast<double>(PolygonArea(half.get())), 50, 1e-9);
        }
    }
    Tnet net;
    ASSERT_TRUE(net.Load(source));
    // Both sides of the cutter name the same polygon, so it goes, and the field comes back whole
    // with an area of 100 and without the cutter mark.
    net.DissolveSharedBoundaries();
    EXPECT_FALSE(net.links.back().active);
    ASSERT_TRUE(net.FormPolygons(target));
    const std::vector<gobRecPtr> whole = ReadDrawing(target);
    ASSERT_EQ(whole.size(), 2u); // the field, and the outside of its ring of two links
    EXPECT_EQ(GetObjectString(whole[0]->name), "field");
    EXPECT_EQ(whole[0]->flags & NetCutterLink, 0);
    EXPECT_NEAR(static_cast<double>(PolygonArea(whole[0].get())), 100, 1e-9);
}

TEST_F(NetTest, SnapsNodesAndDropsShortLinksByTheFileTolerance) {
    // Extents 10000 wide: nodes snap within 0.001 on both axes, links must be longer than that.
    const std::vector<NetShape> shapes = {
        {ObjectLine, "0 0, 0 10, 10 10", "", "", 0},
        {ObjectLine, "10.0009 9.9991, 10 0, 0.0004 -0.0009", "", "", 0},
        {ObjectLine, "5000 5000, 5000.0006 5000", "", "", 0},
        {ObjectLine, "10000 10000, 10000 10000.002", "", "", 0},
    };
    Tnet net;
    LoadShapes(net, shapes);
    // The extents reach slightly past 10000, with y running from -0.0009 to 10000.002, so the
    // tolerance is compared with a small margin.
    EXPECT_NEAR(net.tolerance, 0.001, 1e-8);
    EXPECT_EQ(net.minimumLinkLength, net.tolerance);
    // (0, 0) and (10, 10) are shared; the short stretch is no link; the last line's ends lie
    // 0.002 apart and make two nodes.
    ASSERT_EQ(net.nodes.size(), 5u);
    // The second line starts 0.0009 off 10 10 on each axis. That is about 0.0013 as a straight
    // distance, but each axis is within 0.001, so it snaps. The last line is 0.002 long and stays
    // a link; the one of 0.0006 does not.
    EXPECT_EQ(net.links.size(), 3u);
    EXPECT_EQ(net.links[1].startNode, net.links[0].endNode);
    EXPECT_EQ(net.links[1].endNode, net.links[0].startNode);
}

TEST_F(NetTest, ASecondLinkInTheSameDirectionGivesItsPolygonToTheFirst) {
    const std::vector<NetShape> shapes = {
        {ObjectPolygon, "10 0, 0 0, 0 10, 10 10*, 10 0", "a", "A", 1},
        // Its shared stretch leaves both ends 6e-6 rad off the first polygon's.
        {ObjectPolygon, "10 10, 20 10, 20 0, 10 0*, 10.00003 5, 10 10", "b", "B", 2},
    };
    Tnet net;
    LoadShapes(net, shapes);
    // Links 0 and 1 come from polygon a, 2 and 3 from b. Links 1 and 3 are the same edge,
    // digitised in opposite directions.
    ASSERT_EQ(net.links.size(), 4u);
    EXPECT_TRUE(net.links[1].active);
    // Link 1 runs south with a on its right. Link 3 runs north with b on its right, which is the
    // left of link 1, so b's number 1 goes there before link 3 is retired.
    EXPECT_EQ(net.links[1].rightPolygon, 0);
    EXPECT_EQ(net.links[1].leftPolygon, 1);
    EXPECT_FALSE(net.links[3].active);
    // Four links would give each of the two nodes four arms; both arms of the retired link must be
    // gone.
    for (const nodeRec& node : net.nodes)
        EXPECT_EQ(node.arms.size(), 3u);
}

TEST_F(NetTest, ArmsRunClockwiseAndTheWalkTakesTheSharpestRightTurn) {
    // Spokes to the north, east and south of the centre, closed by two arcs in the east.
    const std::vector<NetShape> shapes = {
        {ObjectLine, "0 0, 0 10", "", "", 0},           {ObjectLine, "0 0, 10 0", "", "", 0},
        {ObjectLine, "0 0, 0 -10", "", "", 0},          {ObjectLine, "0 10, 10 10, 10 0", "", "", 0},
        {ObjectLine, "10 0, 10 -10, 0 -10", "", "", 0},
    };
    Tnet net;
    LoadShapes(net, shapes);
    // The centre is the first vertex loaded and so becomes node 0. Bearings are clockwise from
    // north in radians and stored as float, hence the float comparisons.
    const nodeRec& centre = net.nodes[0];
    ASSERT_EQ(centre.arms.size(), 3u);
    EXPECT_FLOAT_EQ(centre.arms[0].bearing, 0);
    EXPECT_FLOAT_EQ(centre.arms[1].bearing, static_cast<float>(std::numbers::pi / 2));
    EXPECT_FLOAT_EQ(centre.arms[2].bearing, static_cast<float>(std::numbers::pi));
    // The three loops get numbers, and the written faces take theirs as name and id. The outside
    // uses up a number without being written, so the names are 0 and 2.
    ASSERT_TRUE(net.FormPolygons(target));
    // All three spokes run away from the centre. A loop lies on the right of its walk, so a walk
    // arriving against a spoke enters its number on the spoke's left, and one leaving along a
    // spoke on its right.
    const netLinkRec& north = net.links[0];
    const netLinkRec& east = net.links[1];
    const netLinkRec& south = net.links[2];
    // Arriving from the south leaves to the east (the south-east quarter), from the east leaves
    // to the north (the north-east quarter), from the north leaves to the south (the outside).
    EXPECT_EQ(south.leftPolygon, east.rightPolygon);
    EXPECT_EQ(east.leftPolygon, north.rightPolygon);
    EXPECT_EQ(north.leftPolygon, south.rightPolygon);
    // The outside meets the centre with three arms: it is not written.
    ExpectPolygons(target, {{"0 0, 0 10, 10 10, 10 0, 0 0", "0", "0", 0},
                            {"0 0, 10 0, 10 -10, 0 -10, 0 0", "2", "2", 0}});
}

// The returned value is the arm's id, not its place in the list. Arms are added here in link
// order, so up to the first removal each id equals its link number.
TEST_F(NetTest, AddArmKeepsBearingOrderAndNotesTheSameDirection) {
    Tnet net;
    const int32_t node = net.AddNode(0, 0);
    EXPECT_EQ(net.AddArm(node, 0, 0, 1.0), 0);
    EXPECT_EQ(net.AddArm(node, 1, 1, -std::numbers::pi / 2), 1); // west: 3π/2
    EXPECT_EQ(net.AddArm(node, 0, 2, 0.5), 2);
    EXPECT_FALSE(net.duplicateSeen);
    // 1.00005 is only 0.00005 from the arm at 1.0, which counts as the same direction. The arm is
    // still inserted, after the one it matches, and duplicateLink names the link of that earlier
    // arm.
    EXPECT_EQ(net.AddArm(node, 0, 3, 1.00005), 3);
    EXPECT_TRUE(net.duplicateSeen);
    EXPECT_EQ(net.duplicateLink, 0);
    std::vector<int32_t> order;
    for (const armRec& arm : net.nodes[node].arms)
        order.push_back(arm.link);
    EXPECT_EQ(order, (std::vector<int32_t>{2, 0, 3, 1}));
    // ArmIndex looks an id up in bearing order: id 1 at 3π/2 comes last, at index 3. An unknown id
    // gives the number of arms, one past the last index.
    EXPECT_EQ(net.ArmIndex(node, 1), 3);
    EXPECT_EQ(net.ArmIndex(node, 9), 4);
    // Removing an arm shifts the later ones down, so an index kept from before is stale while an
    // id still finds its arm: id 3 moves from index 2 to 1.
    net.RemoveArm(node, 0);
    EXPECT_EQ(net.ArmIndex(node, 3), 1);
    EXPECT_EQ(net.AddArm(node, 0, 4, 2.0), 4); // ids are never reused
    for (int16_t id : {2, 3, 1, 4})
        net.RemoveArm(node, id);
    // A node that loses its last arm is switched off but stays in the vector, so the numbers of
    // other nodes do not shift.
    EXPECT_FALSE(net.nodes[node].active);
}

TEST_F(NetTest, WorkFilesHoldPointsAttributesAndIndexFieldByField) {
    std::vector<gobRecPtr> objects;
    objects.push_back(
        Named(ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0"), "lake", "L1", 0x12345));
    objects.push_back(Named(ObjectFromText(ObjectPolygon, "20 0, 20 4, 24 4, 20 0"), "", "", 3));
    Tnet net;
    LoadObjects(net, objects);
    EXPECT_EQ(net.pointsFileName, temp.path() + "source.$$$");
    EXPECT_EQ(net.attributesFileName, temp.path() + "source.pol");
    EXPECT_EQ(net.indexFileName, temp.path() + "source.ind");

    const std::string attributes = temp.read("source.pol");
    std::string expected;
    // Builds the number byte by byte, lowest first, so the expected text does not depend on the
    // machine's byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected += static_cast<char>(v >> (8 * i));
    };
    // A record starts with the sizes of its name and id blocks. A block is 4 zero bytes, a length
    // byte, the text and a closing zero: 4 + 1 + 4 + 1 = 10 for lake, 4 + 1 + 2 + 1 = 8 for L1.
    u32(10);
    u32(8);
    // The style is stored in 16 bits, so 0x12345 keeps only 0x2345, low byte first.
    expected += std::string("\x45\x23", 2);
    expected += std::string(4, '\0') + "\x04lake" + std::string(1, '\0');
    expected += std::string(4, '\0') + "\x02L1" + std::string(1, '\0');
    // The index holds the offset of each record in the attributes file. The first takes 4 + 4 + 2
    // + 10 + 8 = 28 bytes, so the second starts at 28.
    const auto second = static_cast<uint32_t>(expected.size());
    u32(0);
    u32(0);
    // The explicit length keeps the zero byte, at which a plain C string would end. With empty
    // name and id the record stops after the style.
    expected += std::string("\x03\x00", 2);
    EXPECT_EQ(attributes, expected);
    const std::string index = temp.read("source.ind");
    ASSERT_EQ(index.size(), 8u);
    EXPECT_EQ(platform::ReadU32LE(reinterpret_cast<const uint8_t*>(index.data())), 0u);
    EXPECT_EQ(platform::ReadU32LE(reinterpret_cast<const uint8_t*>(index.data()) + 4), second);

    const std::string points = temp.read("source.$$$");
    // A point is two 8-byte floats, x then y, so the second vertex, 0 10, starts at byte 16 and
    // the second link, after five points, at 5 * 16 = 80.
    ASSERT_EQ(points.size(), (5u + 4u) * 16);
    const auto* bytes = reinterpret_cast<const uint8_t*>(points.data());
    EXPECT_EQ(platform::ReadF64LE(bytes + 16), 0.0);
    EXPECT_EQ(platform::ReadF64LE(bytes + 24), 10.0);
    ASSERT_EQ(net.links.size(), 2u);
    EXPECT_EQ(net.links[1].pointsOffset, 80u);
    // Link points are read through a file that has to be opened first; the read fills pointBuffer
    // with the vertices of that one link.
    ASSERT_TRUE(net.OpenPoints());
    ASSERT_TRUE(net.ReadLinkPoints(1));
    ASSERT_EQ(net.pointBuffer.size(), 4u);
    EXPECT_EQ(net.pointBuffer[2].x, 24);
    net.ClosePoints();

    // Release deletes the work files as well as emptying the network, so nothing can be read from
    // it afterwards.
    net.Release();
    for (const char* name : {"source.$$$", "source.pol", "source.ind"})
        EXPECT_FALSE(FileIsThere(temp.file(name))) << name;
    EXPECT_TRUE(net.nodes.empty());
    EXPECT_TRUE(net.links.empty());
}

TEST_F(NetTest, MergedChainsAreAppendedToThePointsFile) {
    const std::vector<NetShape> shapes = {
        {ObjectPolygon, "10 10, 10 0, 0 0, 0 10, 10 10", "r", "R", 5},
        {ObjectLine, "10 10, 15 15", "", "", 0},
        {ObjectLine, "15 15, 15 20, 15 25", "", "", 0},
    };
    Tnet net;
    LoadShapes(net, shapes);
    // The size is taken before forming, since merging adds points at the end and leaves the loaded
    // ones in place.
    const uint64_t loaded = platform::StatPath(net.pointsFileName).size;
    ASSERT_TRUE(net.FormPolygons(target));
    // The two dangling links became one of 4 points before it went.
    EXPECT_EQ(platform::StatPath(net.pointsFileName).size, loaded + 4 * 16);
    EXPECT_EQ(ActiveLinks(net), 1);
    // The links of 2 and 3 points share 15 15, which is kept once, giving 4. Link 2 takes over the
    // merged chain and now starts at node 0, the corner 10 10; link 1 is retired. Being a dangle,
    // link 2 is then switched off too, leaving the ring.
    EXPECT_FALSE(net.links[1].active);
    EXPECT_EQ(net.links[2].pointCount, 4);
    EXPECT_EQ(net.links[2].startNode, 0);
    EXPECT_EQ(net.links[2].rightPolygon, NetLaterPart);
}

TEST_F(NetTest, LaterPartsStartNodesAndCarryNoPolygonOnTheLeft) {
    // The first vertex of the second part becomes a node after the pen-up; its last is marked
    // when the object is written.
    const std::vector<NetShape> shapes = {
        {ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0*; 2 2, 2 4, 4 4, 4 2, 2 2", "a", "A", 1},
    };
    Tnet net;
    LoadShapes(net, shapes);
    ASSERT_EQ(net.links.size(), 2u);
    // Both parts belong to polygon 0 on their right. Only the left value tells the first part of
    // an object from a later one.
    EXPECT_EQ(net.links[0].leftPolygon, NetNoPolygon);
    EXPECT_EQ(net.links[1].leftPolygon, NetLaterPart);
    EXPECT_EQ(net.links[1].rightPolygon, 0);
}

TEST_F(NetTest, AnOpenEndFormsNoLink) {
    // A line's or part's last vertex without the keep bit: the link started at its first vertex
    // is never finished, and the polygons are formed as if it were not there.
    const std::vector<std::vector<NetShape>> sources = {
        {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1},
         {ObjectLine, "0 10, 5 15, 8 18~", "", "", 9}},
        {{ObjectPolygon, "20 0, 20 5, 25 5, 25 0, 20 0~; 0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1}},
    };
    // In the second source the open part is the first, so the surviving link comes from the later
    // part and must still find the polygon's attributes.
    for (const std::vector<NetShape>& shapes : sources) {
        ASSERT_TRUE(WriteNetShapes(source, shapes));
        Tnet net;
        ASSERT_TRUE(net.Load(source));
        EXPECT_EQ(net.links.size(), 1u);
        ASSERT_TRUE(net.FormPolygons(target));
        ExpectPolygons(target, {{"0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1}});
    }
}

TEST_F(NetTest, WorkFileFaultsAreLoggedAndLeaveTheTarget) {
    const std::vector<NetShape> shapes = {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "a", "A", 1}};
    ASSERT_TRUE(WriteNetShapes(source, shapes));
    const std::string before = "old target";
    files.write("target.dra", before);

    Tnet net;
    ASSERT_TRUE(net.Load(source));
    // A points file lost between loading and forming.
    ASSERT_TRUE(platform::RemoveFile(net.pointsFileName));
    // The target must survive a failed run, so the points have to prove readable before the old
    // file is replaced.
    EXPECT_FALSE(net.FormPolygons(target));
    EXPECT_EQ(files.read("target.dra"), before);
    ASSERT_EQ(LineToolLogLines().size(), 1u);

    // The log is emptied before each case, so the count of one line applies to that case alone.
    ClearLineToolLogLines();
    SetTempFolder(files.file("missing/"));
    Tnet unmade;
    EXPECT_FALSE(unmade.Load(source));
    // Forming after a failed load fails as well but adds no line of its own: the log still holds
    // just the one from Load.
    EXPECT_FALSE(unmade.FormPolygons(target));
    EXPECT_EQ(files.read("target.dra"), before);
    EXPECT_EQ(LineToolLogLines().size(), 1u);

    ClearLineToolLogLines();
    SetTempFolder(temp.path());
    Tnet missing;
    EXPECT_FALSE(missing.Load(files.file("nothing.dra")));
    EXPECT_EQ(LineToolLogLines().size(), 1u);
}
