// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Mif.h"

#include "data/ColumnTypes.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "vector/DelimitedText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using av_Mif::Tmif;

const char* SampleMif =
    "Version 300\r\n"
    "Charset \"WindowsLatin1\"\r\n"
    "Delimiter \";\"\r\n"
    "CoordSys Earth Projection 8, 79 Bounds (-100, -200.5) (1000, 2000)\r\n"
    "Columns 4\r\n"
    "  Id Char(10)\r\n"
    "  Count Integer\r\n"
    "  Area Decimal(10, 2)\r\n"
    "  Label char (30)\r\n"
    "Data\r\n"
    "\r\n"
    "Region 2\r\n"
    "  4\r\n0 0\r\n10 0\r\n10 10\r\n0 0\r\n"
    "  4\r\n20 20\r\n30 20\r\n30 30\r\n20 20\r\n"
    "    Pen (1,2,0)\r\n    Brush (2,16777215,16777215)\r\n"
    "Arc 0 0 1 1\r\n  0 90\r\n"
    "PLINE MULTIPLE 3\r\n  2\r\n0 0\r\n1 1\r\n  2\r\n2 2\r\n3 3\r\n  3\r\n4 4\r\n5 5\r\n6 6\r\n"
    "Text\r\n    \"region\"\r\n    1 2 3 4\r\n    Justify Right\r\n"
    "Point 5 6\r\n    Symbol (35,0,12)\r\n"
    "Line 1 2 3 4\r\n"
    "Pline\r\n  2\r\n7 8\r\n9 10\r\n";
const char* SampleMid = "\"r1\";1;12.5;\"Two parts; \"\"quoted\"\"\"\r\n"
                        "\"arc\";2;0;\"\"\r\n"
                        "\"m\";3;0;\"sections\"\r\n"
                        "\"t\";4;0;\"text\"\r\n"
                        "\"p\";5;0;\"well\"\r\n"
                        "\"l\";6;0;\"\"\r\n"
                        "\"pl\";7;1.25;\"last\"";

struct Read {
    int32_t id;
    int32_t kind;
    std::vector<size_t> chainSizes;
    std::string idText;
    std::string caption;
};

std::vector<Read> ReadAll(Tmif& reader) {
    std::vector<Read> objects;
    shapeRec geometry;
    while (reader.ReadObject(geometry)) {
        Read read{geometry.id, geometry.kind, {}, reader.IdText(), reader.CaptionText()};
        for (const Txyvalues& chain : geometry.chains)
            read.chainSizes.push_back(chain.size());
        objects.push_back(read);
    }
    return objects;
}

TEST(TmifTest, ReadsHeaderColumnsBoundsAndDelimiter) {
    testsupport::TempFolder folder;
    folder.write("sample.MID", SampleMid); // found without regard to case
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.mif", SampleMif)));
    EXPECT_EQ(reader.Delimiter(), ';');
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(reader.GetExtents(minX, minY, maxX, maxY));
    EXPECT_EQ(minX, -100);
    EXPECT_EQ(minY, -200.5);
    EXPECT_EQ(maxX, 1000);
    EXPECT_EQ(maxY, 2000);
    const Tcolumns& columns = reader.Columns();
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Column(0)->name, "Id");
    EXPECT_EQ(columns.Column(0)->type, ColumnTypeText);
    EXPECT_EQ(columns.Column(0)->width, 10);
    EXPECT_EQ(columns.Column(1)->type, ColumnTypeInteger);
    EXPECT_EQ(columns.Column(2)->type, ColumnTypeDecimal);
    EXPECT_EQ(columns.Column(2)->decimals, 2);
    EXPECT_EQ(columns.Column(3)->width, 30);
}

TEST(TmifTest, ReadsObjectsWithTheirRowsAndPassesOverOthers) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", SampleMid);
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.mif", SampleMif)));
    reader.SetIdColumn("id");
    reader.SetCaptionColumn("LABEL");
    const std::vector<Read> objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 7u);
    const std::vector<Read> expected = {{0, 6, {4, 4}, "r1", "Two parts; \"quoted\""},
                                        {2, 2, {2}, "m", "sections"},
                                        {2, 2, {2}, "m", "sections"},
                                        {2, 2, {3}, "m", "sections"},
                                        {4, 1, {1}, "p", "well"},
                                        {5, 2, {2}, "l", ""},
                                        {6, 2, {2}, "pl", "last"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(objects[i].id, expected[i].id) << i;
        EXPECT_EQ(objects[i].kind, expected[i].kind) << i;
        EXPECT_EQ(objects[i].chainSizes, expected[i].chainSizes) << i;
        EXPECT_EQ(objects[i].idText, expected[i].idText) << i;
        EXPECT_EQ(objects[i].caption, expected[i].caption) << i;
    }
    EXPECT_EQ(VarToReal(reader.Values()[2]), 1.25);
}

TEST(TmifTest, CounterIdsTakeNoRows) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", SampleMid);
    Tmif reader;
    reader.counterIds = true;
    ASSERT_TRUE(reader.Open(folder.write("sample.mif", SampleMif)));
    const std::vector<Read> objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[4].idText, "4");
}

TEST(TmifTest, TruncatedObjectEndsTheReading) {
    testsupport::TempFolder folder;
    std::string text = SampleMif;
    text = text.substr(0, text.find("20 20\r\n30 20"));
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.write("t.mif", text)));
    shapeRec geometry;
    EXPECT_FALSE(reader.ReadObject(geometry));
    EXPECT_FALSE(reader.ReadObject(geometry));
}

// Objects of each kind written by us and read back by our reader.
void WriteSample(const std::string& path, const Tcolumns* columns) {
    Tmif writer;
    ASSERT_TRUE(writer.CreateFile(path, columns, ""));
    writer.decimals = 3;
    shapeRec polygon;
    polygon.kind = 6;
    polygon.chains = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}};
    std::vector<TVariant> values = {TVariant::Text("Mill, \"old\""), TVariant::Integer(42),
                                    TVariant::Real(3.25)};
    EXPECT_TRUE(writer.WriteGeometry(polygon, "P1", "Pond, \"deep\"\r\nsecond line", values));
    shapeRec line;
    line.kind = 2;
    line.chains = {{{1.5, 2.25}, {3, 4}, {5.125, 6}}, {{7, 8}, {9, 10}}};
    EXPECT_TRUE(writer.WriteGeometry(line, "L1", "Lane"));
    shapeRec point;
    point.kind = 1;
    point.chains = {{{-5.5, 6.75}}};
    EXPECT_TRUE(writer.WriteGeometry(point, "W1", "Well"));
    shapeRec text;
    text.kind = 20;
    text.chains = {{{1, 1}}};
    EXPECT_FALSE(writer.WriteGeometry(text, "T", "no text objects"));
    writer.SetBounds(-5.5, 0, 10, 10);
    EXPECT_TRUE(writer.Finish());
}

TEST(TmifTest, WrittenPairReadsBack) {
    testsupport::TempFolder folder;
    WriteSample(folder.file("out.mif"), nullptr);
    const std::string mif = folder.read("out.mif");
    EXPECT_EQ(mif.substr(0, mif.find("Data")),
              "Version 2\r\nCharset \"WindowsLatin1\"\r\nDelimiter \",\"\r\n"
              "CoordSys Nonearth Units \"m\" Bounds ( -5.500,0.000) (10.000,10.000)\r\n"
              "Columns 2\r\n  ID char(20)\r\n  Label char(35)\r\n");
    EXPECT_EQ(folder.read("out.mid"),
              "\"P1\",\"Pond, \"\"deep\"\"|second line\"\r\n\"L1\",\"Lane\"\r\n\"W1\",\"Well\"\r\n");
    Tmif reader;
    ASSERT_TRUE(reader.Open(folder.file("out.mif")));
    reader.SetIdColumn("ID");
    reader.SetCaptionColumn("Label");
    const std::vector<Read> objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].chainSizes, (std::vector<size_t>{5, 4}));
    EXPECT_EQ(objects[0].caption, "Pond, \"deep\"|second line");
    EXPECT_EQ(objects[1].chainSizes, std::vector<size_t>{3});
    EXPECT_EQ(objects[2].chainSizes, std::vector<size_t>{2});
    EXPECT_EQ(objects[3].kind, 1);
    EXPECT_EQ(objects[3].idText, "W1");
}

TEST(TmifTest, WritesAndReadsPointsUnderACommaLocale) {
    // A desktop language with a decimal comma must not change the file.
    testsupport::TempFolder folder;
    shapeRec geometry;
    {
        testsupport::GermanLocale german;
        if (!german.active())
            GTEST_SKIP() << "no German locale can be made on this system";
        WriteSample(folder.file("out.mif"), nullptr);
        Tmif reader;
        ASSERT_TRUE(reader.Open(folder.file("out.mif")));
        ASSERT_TRUE(reader.ReadObject(geometry));
        ASSERT_TRUE(reader.ReadObject(geometry));
    }
    EXPECT_EQ(geometry.chains[0][0].y, 2.25);
    EXPECT_NE(folder.read("out.mif").find("1.500 2.250"), std::string::npos);
}

Tcolumns SampleColumns() {
    Tcolumns columns;
    columns.SetCount(3);
    columns.ParseDefinition(0, "name=Name,type=text string,width=30");
    columns.ParseDefinition(1, "name=Count,type=integer");
    columns.ParseDefinition(2, "name=Area,type=decimal,width=10,dec places=2");
    return columns;
}

TEST(TmifTest, WritesTheColumnModelAsColumnsAndRows) {
    testsupport::TempFolder folder;
    const Tcolumns columns = SampleColumns();
    WriteSample(folder.file("cols.mif"), &columns);
    const std::string mif = folder.read("cols.mif");
    EXPECT_NE(
        mif.find("Columns 3\r\n  Name char(30)\r\n  Count integer\r\n  Area decimal (10,2)\r\nData\r\n"),
        std::string::npos)
        << mif;
    const std::string mid = folder.read("cols.mid");
    EXPECT_EQ(mid.substr(0, mid.find("\r\n")), "\"Mill, \"\"old\"\"\",42,3.25");
}

// ogrinfo's reading of a file against ours: for every object ogrinfo lists (texts aside), the
// same chains, and the id and caption columns as ogrinfo gives their fields.
void ExpectReadAsOgrinfoReads(const std::string& path, const std::string& idColumn,
                              const std::string& captionColumn) {
    const auto features = testsupport::OgrFeatures(path);
    ASSERT_FALSE(features.empty());
    Tmif reader;
    ASSERT_TRUE(reader.Open(path));
    reader.SetIdColumn(idColumn);
    reader.SetCaptionColumn(captionColumn);
    std::map<int32_t, TpolyXyValues> chains;
    std::map<int32_t, std::pair<std::string, std::string>> texts;
    shapeRec geometry;
    while (reader.ReadObject(geometry)) {
        for (const Txyvalues& chain : geometry.chains)
            chains[geometry.id].push_back(chain);
        texts[geometry.id] = {reader.IdText(), reader.CaptionText()};
    }
    size_t compared = 0;
    for (size_t i = 0; i < features.size(); ++i) {
        const auto id = static_cast<int32_t>(i);
        if (!chains.count(id))
            continue; // a text, which this reader passes over
        ++compared;
        const TpolyXyValues expected = testsupport::WktChains(features[i].wkt);
        ASSERT_EQ(chains[id].size(), expected.size()) << features[i].wkt;
        for (size_t c = 0; c < expected.size(); ++c) {
            ASSERT_EQ(chains[id][c].size(), expected[c].size()) << features[i].wkt;
            for (size_t p = 0; p < expected[c].size(); ++p) {
                EXPECT_NEAR(chains[id][c][p].x, expected[c][p].x, 1e-9) << features[i].wkt;
                EXPECT_NEAR(chains[id][c][p].y, expected[c][p].y, 1e-9) << features[i].wkt;
            }
        }
        EXPECT_EQ(texts[id].first, features[i].fields.at(idColumn)) << i;
        EXPECT_EQ(texts[id].second, features[i].fields.at(captionColumn)) << i;
    }
    EXPECT_GT(compared, 0u);
}

// A MIF/MID pair made by ogr2ogr from a CSV of geometries, with its MID rows re-cut at the
// delimiter given (ogr2ogr writes commas).
std::string OgrMadePair(testsupport::TempFolder& folder, char delimiter) {
    const std::string source = folder.write(
        "src.csv", "WKT,name,txt,OGR_STYLE\r\n"
                   "\"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 4,4 4,4 2,2 2))\",Holed,\"commas, and "
                   "\"\"quotes\"\"\",\r\n"
                   "\"MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))\",Two,plain,\r\n"
                   "\"MULTILINESTRING((0 0,1 1),(2 2,3 3,4 5))\",Multi,\"a;b\",\r\n"
                   "\"POINT(5 6)\",Pt,\"tab\there\",\r\n"
                   "\"POINT(7 8)\",Label,x,\"LABEL(t:\"\"Say, \"\"\"\"hi\"\"\"\"\"\",a:30,p:2)\"\r\n"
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

TEST(TmifInteropTest, ReadsOgrMadePairsAsOgrinfoReportsThem) {
    REQUIRE_OGR_TOOL("ogr2ogr");
    REQUIRE_OGR_TOOL("ogrinfo");
    for (const char delimiter : {',', ';', '\t'}) {
        testsupport::TempFolder folder;
        SCOPED_TRACE(std::string("delimiter ") + (delimiter == '\t' ? "TAB" : std::string(1, delimiter)));
        ExpectReadAsOgrinfoReads(OgrMadePair(folder, delimiter), "name", "txt");
    }
}

TEST(TmifInteropTest, OgrinfoReadsOurPairWithEqualGeometryAndRows) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    WriteSample(folder.file("ours.mif"), nullptr);
    ExpectReadAsOgrinfoReads(folder.file("ours.mif"), "ID", "Label");
    const Tcolumns columns = SampleColumns();
    WriteSample(folder.file("cols.mif"), &columns);
    const auto features = testsupport::OgrFeatures(folder.file("cols.mif"));
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].fields.at("Name"), "Mill, \"old\"");
    EXPECT_EQ(features[0].fields.at("Count"), "42");
    EXPECT_EQ(features[0].fields.at("Area"), "3.25");
    EXPECT_EQ(features[1].wkt, "MULTILINESTRING ((1.5 2.25,3 4,5.125 6.0),(7 8,9 10))");
}

} // namespace
