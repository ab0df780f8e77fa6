// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadVXP.h"

#include "base/nUtils.h"
#include "formats/av_Idrisi.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

gobRecPtr MakeObject(uint8_t kind, const std::vector<std::tuple<double, double, uint8_t>>& vertices,
                     const std::string& id, int32_t style = 0) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    obj->styleNumber = style;
    for (const auto& [x, y, flag] : vertices)
        AddObjectNodeFlagged(obj.get(), flag, x, y);
    // Only the id is set. A name that shows up after reading back must therefore come from the
    // file.
    SetObjectString(obj->id, id);
    return obj;
}

// Parts and flags of an object: "x y/flag" per vertex.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " " + GetObjectLongString(obj.name) + ":";
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        // The whole flag value is written out, not only the pen-up bit, so the tests can also see
        // the key flag, 16.
        text += " " + FormatReal(-6, static_cast<double>(vertex->x)) + " " +
                FormatReal(-6, static_cast<double>(vertex->y)) + "/" + std::to_string(vertex->flag);
    }
    return text;
}

std::vector<std::string> ReadAll(const std::string& path) {
    Tvector front;
    std::vector<std::string> objects;
    if (!front.Open(path))
        return objects;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

// A polygon of two parts (the first closed by the pen-up vertex) and a line, written through
// the front with the id mode.
void WritePolygons(const std::string& path, int32_t idMode, int32_t featureCount) {
    Tvector front;
    front.SetOutputKind(ObjectPolygon);
    front.idMode = idMode;
    // The count announced here need not be right: the file shows the features really written.
    front.featureCount = featureCount;
    ASSERT_TRUE(front.CreateFile(path));
    // Two decimals are set after the file is created and hold for the coordinates and for the box
    // of each feature.
    front.SetDecimals(2);
    auto polygon = MakeObject(
        ObjectPolygon,
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, NodePenUp}, {40, 50, 0}, {50, 50, 0}, {40, 50, 0}}, "P-1",
        7);
    ASSERT_TRUE(front.WriteObject(polygon.get()));
    auto line = MakeObject(ObjectLine, {{1, 2, 0}, {3, 4, 0}}, "L-1");
    front.WriteObject(line.get()); // another kind: nothing written, no number taken
    auto second = MakeObject(ObjectPolygon, {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}}, "P-2", 8);
    ASSERT_TRUE(front.WriteObject(second.get()));
    front.Close();
}

TEST(TidrisiVTest, WritesFeaturesOfTheLayerKindWithTheCountWritten) {
    testsupport::TempFolder folder;
    WritePolygons(folder.file("parcels.vxp"), 0, 5);
    const std::string text = folder.read("parcels.vxp");
    // The text up to the first empty line is the header. It announces 2 features though 5 were
    // promised, and the blanks after the number leave room for a longer count without moving the
    // rest.
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n") + 4),
              "Vector Layer Name  : parcels\r\nVector Layer Type  : Polygon\r\nReference System   : plane\r\n"
              "Reference Units    : m\r\nUnit Distance      : 1\r\nID/Value Type      : Integer\r\n"
              "Number of Features : 2          \r\n\r\n");
    // The box spans both parts, up to 50, and not only the first, which ends at 10.
    EXPECT_NE(
        text.find("Feature Number     : 1\r\nID or Value        : 1\r\nMinimum X          : 0.00\r\n"
                  "Maximum X          : 50.00\r\nMinimum Y          : 0.00\r\nMaximum Y          : 50.00\r\n"
                  "Number of Parts    : 2\r\n\r\nPart Number        : 1\r\nNumber of Vertices : 4\r\n"
                  "Coordinates (X,Y)  : 0.00  0.00\r\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "                   : 40.00  50.00\r\n\r\nFeature Number     : 2\r\nID or Value        : 2\r\n"),
        std::string::npos);
    EXPECT_EQ(text.find("3.00"), std::string::npos); // the line left no trace
}

TEST(TidrisiVTest, WritesPointsUnderACommaLocale) {
    testsupport::TempFolder folder;
    {
        // This locale writes a comma for the decimal point. The file is written under it and must
        // still have points, or the numbers could not be read back elsewhere.
        testsupport::GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << "no German locale can be made on this system";
        WritePolygons(folder.file("p.vxp"), 0, 0);
    }
    EXPECT_NE(folder.read("p.vxp").find("Coordinates (X,Y)  : 0.00  0.00\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll(folder.file("p.vxp")).size(), 2u);
}

TEST(TidrisiVTest, IdModeChoosesStyleNumberIdTextOrFeatureNumber) {
    testsupport::TempFolder folder;
    // Mode 1 takes the style number 7, mode 2 the id text P-1, and mode 0 the running number of
    // the feature. 5 is no known mode and falls back to the number as well.
    for (const auto& [mode, first] :
         std::vector<std::pair<int32_t, const char*>>{{1, "7"}, {2, "P-1"}, {0, "1"}, {5, "1"}}) {
        SCOPED_TRACE(mode);
        WritePolygons(folder.file("ids.vxp"), mode, 0);
        EXPECT_NE(folder.read("ids.vxp").find(std::string("ID or Value        : ") + first + "\r\n"),
                  std::string::npos);
    }
}

TEST(TidrisiVTest, ReadsPartsWithKeyAndPenUpFlagsAndTheIdAsName) {
    testsupport::TempFolder folder;
    // Mode 2 puts the id text into the file, so P-1 and P-2 can be looked for as names.
    WritePolygons(folder.file("p.vxp"), 2, 0);
    const std::vector<std::string> objects = ReadAll(folder.file("p.vxp"));
    ASSERT_EQ(objects.size(), 2u);
    // The first and last vertex of each part carry the key flag 16. The closing vertex of the
    // first part has the pen-up as well, 128 + 16 = 144; the last part ends without it.
    EXPECT_EQ(objects[0], "2 P-1: 0 0/16 10 0/0 10 10/0 0 0/144 40 50/16 50 50/0 40 50/16");
    EXPECT_EQ(objects[1], "2 P-2: 5 5/16 6 5/0 6 6/0 5 5/16");
}

TEST(TidrisiVTest, BothWritersReadBackThroughBothReaders) {
    testsupport::TempFolder folder;
    WritePolygons(folder.file("older.vxp"), 2, 0);
    {
        av_Idrisi::Tidrisi writer;
        // The newer writer is given its kind between creating the file and writing the header,
        // since the header names the layer type.
        writer.CreateWriter(folder.file("newer.vxp"));
        writer.kind = VecKind::Polygon;
        writer.WriteHeader();
        TvecObject object;
        object.SetKind(VecKind::Polygon);
        object.idText = "P-1";
        // These are the vertices of WritePolygons, with the parts as separate chains where the
        // older record uses a pen-up vertex.
        object.geometry.chains = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{40, 50}, {50, 50}, {40, 50}}};
        writer.WriteObject(object);
        object.idText = "P-2";
        object.geometry.chains = {{{5, 5}, {6, 5}, {6, 6}, {5, 5}}};
        writer.WriteObject(object);
    }
    // Two files that both failed to open would also be equal here, so the loop below checks the
    // content itself.
    EXPECT_EQ(ReadAll(folder.file("older.vxp")), ReadAll(folder.file("newer.vxp")));
    for (const char* name : {"older.vxp", "newer.vxp"}) {
        SCOPED_TRACE(name);
        av_Idrisi::Tidrisi reader;
        ASSERT_TRUE(reader.Open(folder.file(name)));
        shapeRec geometry;
        ASSERT_TRUE(reader.ReadObject(geometry));
        EXPECT_EQ(reader.IdText(), "P-1");
        ASSERT_EQ(geometry.chains.size(), 2u);
        EXPECT_EQ(geometry.chains[0].size(), 4u);
        ASSERT_EQ(geometry.chains[1].size(), 3u);
        // The second vertex of the second part: the parts have to be kept apart for this index to
        // find 50 50.
        EXPECT_EQ(geometry.chains[1][1].x, 50);
        EXPECT_EQ(geometry.chains[1][1].y, 50);
        ASSERT_TRUE(reader.ReadObject(geometry));
        EXPECT_EQ(reader.IdText(), "P-2");
        // The end of the file must be reported as such, with no third object made from what is
        // left.
        EXPECT_FALSE(reader.ReadObject(geometry));
    }
}

TEST(TidrisiVTest, LaterChangeOfTheFrontKindChangesTheLayerKind) {
    testsupport::TempFolder folder;
    {
        Tvector front;
        front.SetOutputKind(ObjectLine);
        ASSERT_TRUE(front.CreateFile(folder.file("k.vxp")));
        auto line = MakeObject(ObjectLine, {{1, 2, 0}, {3, 4, 0}}, "L");
        auto point = MakeObject(ObjectPoint, {{5, 6, 0}}, "P");
        ASSERT_TRUE(front.WriteObject(line.get()));
        // The header is already written and keeps the type Line; the change affects only which
        // objects are taken from here on.
        front.SetOutputKind(ObjectPoint);
        // The line no longer has the layer's kind. It is passed over and takes no number, yet the
        // call still reports success.
        ASSERT_TRUE(front.WriteObject(line.get()));
        ASSERT_TRUE(front.WriteObject(point.get()));
        front.Close();
    }
    const std::string text = folder.read("k.vxp");
    EXPECT_NE(text.find("Vector Layer Type  : Line"), std::string::npos);
    // The first line and the point count, the passed-over line does not, so the point becomes
    // feature 2. Its six decimals are the default, as none were set.
    EXPECT_NE(text.find("Number of Features : 2 "), std::string::npos);
    EXPECT_NE(
        text.find(
            "Feature Number     : 2\r\nID or Value        : 2\r\nCoordinates (X,Y)  : 5.000000  6.000000"),
        std::string::npos)
        << text;
}

TEST(TidrisiVTest, PointAndLineLayersAndATruncatedFeature) {
    testsupport::TempFolder folder;
    const std::string head =
        "Vector Layer Name  : t\r\nVector Layer Type  : point\r\nReference System   : plane\r\n"
        "Reference Units    : m\r\nUnit Distance      : 1\r\nID/Value Type      : Integer\r\n"
        "Number of Features : 2\r\n\r\n";
    // The second feature ends before its coordinates. It is dropped without an object, although
    // the header promises two, and the layer type is accepted in small letters.
    EXPECT_EQ(ReadAll(folder.write("p.vxp", head + "Feature Number     : 1\r\nID or Value        : a\r\n"
                                                   "Coordinates (X,Y)  : 1.5  -2\r\n\r\n"
                                                   "Feature Number     : 2\r\nID or Value        : b\r\n")),
              std::vector<std::string>{"3 a: 1.5 -2/16"});
    std::string lines = head;
    // Capitals and the plural are accepted as the name of the line type.
    lines.replace(lines.find("point"), 5, "LINES");
    // Three vertices are announced and two follow. Unlike the point without coordinates, the line
    // is kept with what it has, and the last vertex read gets the key flag.
    EXPECT_EQ(ReadAll(folder.write("l.vxp", lines + "Feature Number     : 1\r\nID or Value        : r\r\n"
                                                    "Number of Vertices : 3\r\nCoordinates (X,Y)  : 0  0\r\n"
                                                    "                   : 1  1\r\n")),
              std::vector<std::string>{"1 r: 0 0/16 1 1/16"});
}

} // namespace
