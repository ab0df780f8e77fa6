// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadMIF.h"

#include "base/nUtils.h"
#include "data/ndDBF.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* SampleMif =
    "Version 300\r\n"
    "Charset \"WindowsLatin1\"\r\n"
    "Delimiter \";\"\r\n"
    "CoordSys Earth Projection 8, 79\r\n"
    "Columns 3\r\n"
    "  Id Char(10)\r\n"
    "  Count Integer\r\n"
    "  Area Decimal(10, 2)\r\n"
    "Data\r\n"
    "\r\n"
    "Region 2\r\n"
    "  4\r\n0 0\r\n10 0\r\n10 10\r\n0 0\r\n"
    "  4\r\n20 20\r\n30 20\r\n30 30\r\n20 20\r\n"
    "    Pen (1,2,0)\r\n    Brush (2,16777215,16777215)\r\n"
    "Arc 0 0 1 1\r\n  0 90\r\n"
    "PLINE MULTIPLE 3\r\n  2\r\n0 0\r\n1 1\r\n  2\r\n2 2\r\n3 3\r\n  3\r\n4 4\r\n5 5\r\n6 6\r\n"
    "Text\r\n    \"Mill; \"\r\n    1 2 3 4.5\r\n    Font (\"Arial\",0,0,0)\r\n"
    "    Justify Right\r\n    Angle 30\r\n    Pen (1,2,0)\r\n"
    "Text \"Centred\"\r\n    7 8 9 10\r\n    Justify Center\r\n"
    "Text \"Plain\"\r\n    7 8 9 10\r\n"
    "Point 5 6\r\n    Symbol (35,0,12)\r\n"
    "Line 1 2 3 4\r\n"
    "Pline\r\n  2\r\n7 8\r\n9 10\r\n";
// The last row has no line end.
const char* SampleMid = "\"r1\";1;12.5\r\n"
                        "\"arc\";2;0\r\n"
                        "\"m\";3;0\r\n"
                        "\"t1\";4;0\r\n"
                        "\"t2\";5;0\r\n"
                        "\"t3\";6;0\r\n"
                        "\"p \"\"q\"\"\";7;0\r\n"
                        "\"l\";8;0\r\n"
                        "\"pl\";9;1.25";

std::string Vertices(const gobRec& obj) {
    std::string text;
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        text += " " + FormatReal(-6, static_cast<double>(vertex->x)) + " " +
                FormatReal(-6, static_cast<double>(vertex->y));
        if (vertex->flag & NodePenUp)
            text += " |";
    }
    return text;
}

struct Object {
    int kind;
    std::string id, name, vertices;
    int placement, angle;
    double height;
    bool severalParts;
};

std::vector<Object> ReadAll(Tvector& front) {
    std::vector<Object> objects;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get()))
        objects.push_back({obj->kind, GetObjectLongString(obj->id), GetObjectLongString(obj->name),
                           Vertices(*obj), obj->placement, obj->angle,
                           static_cast<double>(Real48::FromBytes(obj->params.data())),
                           (obj->flags & ObjectSeveralParts) != 0});
    return objects;
}

TEST(TreadMifTest, ReadsEveryKindWithItsRowThroughTheFront) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", SampleMid);
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("sample.mif", SampleMif)));
    const std::vector<Object> objects = ReadAll(front);
    const std::vector<Object> expected = {
        {2, "r1", "", " 0 0 10 0 10 10 0 0 | 20 20 30 20 30 30 20 20", 1, 0, 0, true},
        {1, "m", "", " 0 0 1 1", 1, 0, 0, false},
        {1, "m", "", " 2 2 3 3", 1, 0, 0, false},
        {1, "m", "", " 4 4 5 5 6 6", 1, 0, 0, false},
        {4, "t1", "Mill; ", " 1 2", 2, 300, 2.5, false},
        {4, "t2", "Centred", " 7 8", 1, 0, 2, false},
        {4, "t3", "Plain", " 7 8", 0, 0, 2, false},
        {3, "p \"q\"", "", " 5 6", 1, 0, 0, false},
        {1, "l", "", " 1 2 3 4", 1, 0, 0, false},
        {1, "pl", "", " 7 8 9 10", 1, 0, 0, false},
    };
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].kind, expected[i].kind);
        EXPECT_EQ(objects[i].id, expected[i].id);
        EXPECT_EQ(objects[i].name, expected[i].name);
        EXPECT_EQ(objects[i].vertices, expected[i].vertices);
        EXPECT_EQ(objects[i].severalParts, expected[i].severalParts);
        if (objects[i].kind == 4) {
            EXPECT_EQ(objects[i].placement, expected[i].placement);
            EXPECT_EQ(objects[i].angle, expected[i].angle);
            EXPECT_DOUBLE_EQ(objects[i].height, expected[i].height);
        }
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    front.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(maxY, 30);
    // A second pass reads the same objects with the same rows.
    front.Rewind();
    EXPECT_EQ(ReadAll(front).size(), expected.size());
}

TEST(TreadMifTest, IdsAreTheObjectCounterWithoutAMidOrWithCounterIds) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("sample.mif", SampleMif);
    {
        Tvector front;
        ASSERT_TRUE(front.Open(path));
        const std::vector<Object> objects = ReadAll(front);
        ASSERT_EQ(objects.size(), 10u);
        EXPECT_EQ(objects[0].id, "0");
        EXPECT_EQ(objects[1].id, "2"); // the arc was counted
        EXPECT_EQ(objects[3].id, "2");
        EXPECT_EQ(objects[4].id, "3");
    }
    folder.write("sample.mid", SampleMid);
    Tvector front;
    front.counterIds = true;
    ASSERT_TRUE(front.Open(path));
    EXPECT_EQ(ReadAll(front)[9].id, "8");
}

TEST(TreadMifTest, DeclaredDelimiterAndMidFoundWithoutRegardToCase) {
    testsupport::TempFolder folder;
    folder.write("Sample.MID", SampleMid);
    TreadMif reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("Sample.mif", SampleMif)));
    EXPECT_EQ(reader.delimiter, ';');
    ASSERT_EQ(reader.columns.size(), 3u);
    EXPECT_EQ(reader.columns[0].letter, 'S');
    EXPECT_EQ(reader.columns[0].width, 10);
    EXPECT_EQ(reader.columns[1].letter, 'I');
    EXPECT_EQ(reader.columns[2].letter, 'D');
    EXPECT_EQ(reader.columns[2].decimals, 2);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(GetObjectLongString(obj->id), "r1");
}

TEST(TreadMifTest, TruncatedObjectEndsTheReadingWithALogLine) {
    testsupport::TempFolder folder;
    std::string text = SampleMif;
    text = text.substr(0, text.find("20 20\r\n30 20"));
    ClearVectorLogLines();
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("t.mif", text)));
    EXPECT_TRUE(ReadAll(front).empty());
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("t.mif: region of 4 points"), std::string::npos)
        << VectorLogLines().back();
}

TEST(TreadMifTest, ImportsEveryMidRowIntoATable) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", SampleMid);
    for (const bool counterIds : {false, true}) {
        SCOPED_TRACE(counterIds);
        const std::string table = folder.file(counterIds ? "counted.dbf" : "rows.dbf");
        Tvector front;
        front.counterIds = counterIds;
        front.midTable = table;
        ASSERT_TRUE(front.Open(folder.write("sample.mif", SampleMif)));
        front.Rewind(); // the header is read again, the table is not made again
        ndDBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(table));
        const int first = counterIds ? 1 : 0;
        ASSERT_EQ(dbf.ColumnCount(), 3 + first);
        ASSERT_EQ(dbf.RecordCount(), 9); // the last row without a line end too
        EXPECT_EQ(dbf.ReadText(first, 6), "p \"q\"");
        EXPECT_EQ(dbf.ReadInteger(first + 1, 8), 9);
        EXPECT_DOUBLE_EQ(dbf.ReadReal(first + 2, 8), 1.25);
        if (counterIds) {
            EXPECT_EQ(dbf.ColumnName(0), "KT_ID");
            EXPECT_EQ(dbf.ReadText(0, 8), "8");
        }
    }
}

// Objects of each kind through the front into a MIF/MID pair.
void WriteSample(const std::string& path, const std::string& table = "") {
    Tvector front;
    front.attributeTable = table;
    front.attributeIdColumn = "CODE";
    ASSERT_TRUE(front.CreateFile(path));
    front.SetDecimals(3);
    gobRecPtr obj = NewObjectRecord();
    obj->kind = ObjectPolygon;
    for (const auto& [x, y, flag] : std::vector<std::tuple<double, double, uint8_t>>{{0, 0, 0},
                                                                                     {0, 10, 0},
                                                                                     {10, 10, 0},
                                                                                     {10, 0, 0},
                                                                                     {0, 0, NodePenUp},
                                                                                     {2, 2, 0},
                                                                                     {4, 2, 0},
                                                                                     {4, 4, 0},
                                                                                     {2, 2, 0}})
        AddObjectNodeFlagged(obj.get(), flag, x, y);
    SetObjectString(obj->id, "P1");
    SetObjectString(obj->name, "Pond, \"deep\"");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectLine;
    AddObjectNode(obj.get(), 1.5, 2.25);
    AddObjectNode(obj.get(), 3, 4);
    SetObjectString(obj->id, "L1");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectPoint;
    AddObjectNode(obj.get(), -5.5, 6.75);
    SetObjectString(obj->id, "W1");
    SetObjectString(obj->name, "Well");
    ASSERT_TRUE(front.WriteObject(obj.get()));
    ResetObjectRecord(obj.get());
    obj->kind = ObjectText; // texts are not written, nor is their row
    AddObjectNode(obj.get(), 1, 1);
    front.WriteObject(obj.get());
    front.Close();
}

TEST(TreadMifTest, WritesHeaderGeometryAndQuotedRows) {
    testsupport::TempFolder folder;
    WriteSample(folder.file("out.mif"));
    const std::string mif = folder.read("out.mif");
    EXPECT_EQ(mif.substr(0, mif.find("region")),
              "Version 2\r\nCharset \"WindowsLatin1\"\r\nDelimiter \",\"\r\nCoordSys Nonearth Units \"m\"\r\n"
              "Columns 2\r\n  ID char(20)\r\n  Label char(35)\r\nData\r\n\r\n");
    EXPECT_NE(mif.find("region 2\r\n  5\r\n0.000 0.000\r\n"), std::string::npos);
    EXPECT_NE(mif.find("pline\r\n  2\r\n1.500 2.250\r\n3.000 4.000\r\n    pen(1,2,0)\r\n"),
              std::string::npos);
    EXPECT_NE(mif.find("point -5.500 6.750\r\n    symbol(34,255,10)\r\n"), std::string::npos);
    EXPECT_EQ(folder.read("out.mid"), "\"P1\",\"Pond, \"\"deep\"\"\"\r\n\"L1\",\"\"\r\n\"W1\",\"Well\"\r\n");
    Tvector front;
    ASSERT_TRUE(front.Open(folder.file("out.mif")));
    const std::vector<Object> objects = ReadAll(front);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].vertices, " 0 0 0 10 10 10 10 0 0 0 | 2 2 4 2 4 4 2 2");
    EXPECT_EQ(objects[2].id, "W1");
}

TEST(TreadMifTest, WritesTheAttributeTableRowOfEachObject) {
    testsupport::TempFolder folder;
    ndDBF::TdbfMake make;
    make.AddField("CODE", 'C', 10, 0);
    make.AddField("AREA", 'N', 10, 2);
    make.AddField("NOTE", 'C', 20, 0);
    const std::string table = folder.file("attributes.dbf");
    ASSERT_TRUE(make.MakeTable(table));
    {
        ndDBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(table));
        for (const auto& [code, area, note] : std::vector<std::tuple<const char*, double, const char*>>{
                 {"W1", 1.5, "say \"hi\", twice"}, {"P1", 100.25, "pond"}}) {
            const int32_t record = dbf.AppendBlankRecord();
            dbf.WriteText(0, record, code);
            dbf.WriteReal(1, record, area);
            dbf.WriteText(2, record, note);
        }
    }
    WriteSample(folder.file("out.mif"), table);
    const std::string mif = folder.read("out.mif");
    EXPECT_NE(mif.find("Columns 3\r\n  CODE char(10)\r\n  AREA decimal (10,2)\r\n  NOTE char(20)\r\nData"),
              std::string::npos)
        << mif;
    // L1 has no row: an empty one keeps the rows paired with the objects.
    EXPECT_EQ(folder.read("out.mid"),
              "\"P1\",100.25,\"pond\"\r\n\"\",,\"\"\r\n\"W1\",1.50,\"say \"\"hi\"\", twice\"\r\n");
}

TEST(TreadMifTest, WritesAndReadsPointsUnderACommaLocale) {
    testsupport::TempFolder folder;
    std::vector<Object> objects;
    {
        testsupport::GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << "no German locale can be made on this system";
        WriteSample(folder.file("out.mif"));
        Tvector front;
        ASSERT_TRUE(front.Open(folder.file("out.mif")));
        objects = ReadAll(front);
    }
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1].vertices, " 1.5 2.25 3 4");
    EXPECT_NE(folder.read("out.mif").find("1.500 2.250"), std::string::npos);
}

// The parts of each object read through the front, by id, against the rings and parts ogrinfo
// lists for the feature of that name; texts against their anchor point.
void ExpectReadAsOgrinfoReads(const std::string& path, const std::string& idField) {
    const auto features = testsupport::OgrFeatures(path);
    ASSERT_FALSE(features.empty());
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    std::map<std::string, TpolyXyValues> parts;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        TpolyXyValues& chains = parts[GetObjectLongString(obj->id)];
        chains.emplace_back();
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            chains.back().push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
            if ((vertex->flag & NodePenUp) && vertex->next)
                chains.emplace_back();
        }
    }
    ASSERT_EQ(parts.size(), features.size());
    for (const auto& feature : features) {
        const std::string id = feature.fields.at(idField);
        // ogrinfo places a turned text at its turned anchor, which the drawing object does not
        // keep: it carries the first corner and the angle.
        if (id == "Rotated")
            continue;
        SCOPED_TRACE(id + " " + feature.wkt);
        ASSERT_TRUE(parts.count(id));
        const TpolyXyValues expected = testsupport::WktChains(feature.wkt);
        const TpolyXyValues& ours = parts[id];
        ASSERT_EQ(ours.size(), expected.size());
        for (size_t c = 0; c < expected.size(); ++c) {
            ASSERT_EQ(ours[c].size(), expected[c].size());
            for (size_t p = 0; p < expected[c].size(); ++p) {
                EXPECT_NEAR(ours[c][p].x, expected[c][p].x, 1e-9);
                EXPECT_NEAR(ours[c][p].y, expected[c][p].y, 1e-9);
            }
        }
    }
}

// A MIF/MID pair made by ogr2ogr, its MID rows re-cut at the delimiter given.
std::string OgrMadePair(testsupport::TempFolder& folder, char delimiter) {
    const std::string source =
        folder.write("src.csv", "WKT,name,txt,OGR_STYLE\r\n"
                                "\"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 "
                                "2))\",Holed,\"commas, and \"\"quotes\"\"\",\r\n"
                                "\"MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))\",Multi,\"a;b\",\r\n"
                                "\"POINT(5 6)\",Pt,\"tab\there\",\r\n"
                                "\"POINT(7 8)\",Label,x,\"LABEL(t:\"\"Say, hi\"\",p:3)\"\r\n"
                                "\"POINT(9 9)\",Rotated,y,\"LABEL(t:\"\"Turned\"\",a:30,p:2)\"\r\n"
                                "\"LINESTRING(1 2,3 4)\",Ln,,\r\n"
                                "\"LINESTRING(1 2,3 4,5.25 -7.125)\",Pl,three,\r\n");
    const std::string target = folder.file("ogr.mif");
    std::string output;
    EXPECT_TRUE(testsupport::RunOgrTool("ogr2ogr",
                                        {"-f", "MapInfo File", "-dsco", "FORMAT=MIF", target, source, "-oo",
                                         "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO", "-sql",
                                         "SELECT name, txt, OGR_STYLE FROM src"},
                                        output))
        << output;
    if (delimiter != ',') {
        std::string mif = folder.read("ogr.mif");
        mif.replace(mif.find("Delimiter \",\""), 13, std::string("Delimiter \"") + delimiter + "\"");
        folder.write("ogr.mif", mif);
        std::string mid = folder.read("ogr.mid");
        for (size_t at = 0; (at = mid.find("\",\"", at)) != std::string::npos; at += 3)
            mid[at + 1] = delimiter;
        folder.write("ogr.mid", mid);
    }
    return target;
}

TEST(TreadMifInteropTest, ReadsOgrMadePairsAsOgrinfoReportsThem) {
    REQUIRE_OGR_TOOL("ogr2ogr");
    REQUIRE_OGR_TOOL("ogrinfo");
    for (const char delimiter : {',', ';', '\t'}) {
        SCOPED_TRACE(std::string("delimiter ") + (delimiter == '\t' ? "TAB" : std::string(1, delimiter)));
        testsupport::TempFolder folder;
        const std::string path = OgrMadePair(folder, delimiter);
        ExpectReadAsOgrinfoReads(path, "name");
        // The text with its justification and the row values as ogrinfo gives them.
        Tvector front;
        front.midTable = folder.file("rows.dbf");
        ASSERT_TRUE(front.Open(path));
        const std::vector<Object> objects = ReadAll(front);
        ASSERT_EQ(objects.size(), 8u);
        EXPECT_EQ(objects[4].name, "Say, hi");
        EXPECT_EQ(objects[4].placement, 2);
        EXPECT_EQ(objects[4].angle, 0);
        EXPECT_EQ(objects[5].name, "Turned");
        EXPECT_EQ(objects[5].placement, 1);
        EXPECT_EQ(objects[5].angle, 300);
        ndDBF::Tdbf rows;
        ASSERT_TRUE(rows.OpenTable(folder.file("rows.dbf")));
        const auto features = testsupport::OgrFeatures(path);
        ASSERT_EQ(rows.RecordCount(), static_cast<int32_t>(features.size()));
        for (int32_t r = 0; r < rows.RecordCount(); ++r) {
            EXPECT_EQ(rows.ReadText(0, r), features[static_cast<size_t>(r)].fields.at("name"));
            EXPECT_EQ(rows.ReadText(1, r), features[static_cast<size_t>(r)].fields.at("txt"));
        }
    }
}

TEST(TreadMifInteropTest, OgrinfoReadsOurPairWithEqualGeometryAndRows) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    WriteSample(folder.file("ours.mif"));
    ExpectReadAsOgrinfoReads(folder.file("ours.mif"), "ID");
    const auto features = testsupport::OgrFeatures(folder.file("ours.mif"));
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].fields.at("Label"), "Pond, \"deep\"");
    EXPECT_EQ(features[0].wkt, "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))");
}

} // namespace
