// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_SHP.h"

#include "data/ad_base.h"
#include "tests/formats/PeerShapefiles.h"
#include "tests/formats/PeerTools.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sets kind and chains and leaves the other fields as shapeRec starts them. Kind 1 is a point
// here, 2 a line and 6 a polygon. Callers keep the result in a variable because the writers are
// given its address.
shapeRec Shape(int32_t kind, std::vector<Txyvalues> chains) {
    shapeRec shape;
    shape.kind = kind;
    shape.chains = std::move(chains);
    return shape;
}

struct ReadObject {
    int32_t kind;
    int32_t id;
    std::vector<Txyvalues> chains;
    std::string idText;
    std::string caption;
};

// Copies each object out, since one shapeRec is filled again for each of them. The default box has
// x1 equal to x2, which turns the box search off. The end of the file and a damaged record end the
// loop the same way, and LastError is not looked at, so callers check the number of objects.
std::vector<ReadObject> ReadAll(const std::string& path, double x1 = 0, double y1 = 0, double x2 = 0,
                                double y2 = 0, const std::string& idColumn = "",
                                const std::string& captionColumn = "") {
    shapeRec geometry;
    auto reader = Tshp::CreateReader(path);
    // The reader fills this record through the pointer, so it has to be set before the first
    // ReadObject. geometry is declared ahead of reader and therefore outlives it.
    reader->geometry = &geometry;
    reader->SetIdColumn(idColumn);
    reader->SetCaptionColumn(captionColumn);
    std::vector<ReadObject> objects;
    while (reader->ReadObject(x1, y1, x2, y2)) {
        objects.push_back({geometry.kind, geometry.id, geometry.chains, reader->idText, reader->caption});
    }
    return objects;
}

// A closed ring, with the first point repeated at the end. It runs clockwise, as the shapefile
// format wants an outer ring, while Hole runs counter-clockwise; shpdump checks this ordering in a
// later test.
const Txyvalues Square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
const Txyvalues Hole{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};

// Writes a polygon with a hole, a two-part line and two points through three writers.
void WriteSamples(const testsupport::TempFolder& folder) {
    {
        // The block destroys the writer before a test opens the files. With a null column model
        // the table gets the columns ID and CAPTION, filled from idText and caption.
        auto writer = Tshp::CreateWriter(folder.file("polygons.shp"), nullptr, 6);
        shapeRec polygon = Shape(6, {Square, Hole});
        writer->geometry = &polygon;
        writer->idText = "P1";
        writer->caption = "Field";
        ASSERT_TRUE(writer->WriteObject());
    }
    {
        // Kind 0 leaves the choice to the first object written, here a line. Its two parts hold 2
        // + 3 = 5 points, which shpdump reports as nVertices=5, nParts=2.
        auto writer = Tshp::CreateWriter(folder.file("lines.shp"), nullptr, 0);
        shapeRec line = Shape(2, {{{0, 0}, {5, 5}}, {{20, 20}, {30, 20}, {30, 30}}});
        writer->geometry = &line;
        ASSERT_TRUE(writer->WriteObject());
        shapeRec point = Shape(1, {{{1, 1}}});
        writer->geometry = &point;
        EXPECT_FALSE(writer->WriteObject()) << "the first object fixed the kind: lines";
    }
    {
        auto writer = Tshp::CreateWriter(folder.file("points.shp"), nullptr, 1);
        shapeRec point = Shape(1, {{{1.5, -2.25}}});
        writer->geometry = &point;
        writer->caption = "Well";
        ASSERT_TRUE(writer->WriteObject());
        point.chains = {{{100, 200}}};
        writer->caption = "Spring";
        ASSERT_TRUE(writer->WriteObject());
    }
}

TEST(Tshp, WrittenFilesReadBackWithEveryChainAndTheirTexts) {
    testsupport::TempFolder folder;
    WriteSamples(folder);

    const auto polygons = ReadAll(folder.file("polygons.shp"), 0, 0, 0, 0, "ID", "CAPTION");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].kind, 6);
    EXPECT_EQ(polygons[0].id, 1);
    ASSERT_EQ(polygons[0].chains.size(), 2u);
    EXPECT_EQ(polygons[0].chains[1].size(), Hole.size());
    EXPECT_EQ(polygons[0].idText, "P1");
    EXPECT_EQ(polygons[0].caption, "Field");

    // Both parts of the line were written; each reads back as its own line in chain 0.
    const auto lines = ReadAll(folder.file("lines.shp"));
    // One record of two parts gives two objects in file order, and both carry the id of their
    // record.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, 2);
    ASSERT_EQ(lines[1].chains.size(), 1u);
    EXPECT_EQ(lines[1].chains[0].size(), 3u);
    EXPECT_EQ(lines[0].id, lines[1].id);

    const auto points = ReadAll(folder.file("points.shp"), 0, 0, 0, 0, "", "caption");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].chains[0][0].y, -2.25);
    EXPECT_EQ(points[1].caption, "Spring");
}

TEST(Tshp, HeaderBoundsCoverEveryPointWritten) {
    testsupport::TempFolder folder;
    WriteSamples(folder);
    auto reader = Tshp::CreateReader(folder.file("lines.shp"));
    EXPECT_DOUBLE_EQ(reader->Bounds().minX, 0);
    EXPECT_DOUBLE_EQ(reader->Bounds().maxX, 30);
    EXPECT_DOUBLE_EQ(reader->Bounds().maxY, 30);
}

TEST(Tshp, SearchBoxPassesMeetingPartsAndEqualXPassesAll) {
    testsupport::TempFolder folder;
    WriteSamples(folder);
    // The box is tested against each part, not the record: the record spans 0 to 30 and would let
    // both parts through, but the first ends at 5 and just the second, 20 to 30, meets 25 to 40.
    EXPECT_EQ(ReadAll(folder.file("lines.shp"), 25, 25, 40, 40).size(), 1u);
    EXPECT_EQ(ReadAll(folder.file("lines.shp"), 500, 500, 600, 600).size(), 0u);
    // Both x values are 5, so the box is ignored although its y values differ. Neither point,
    // (1.5, -2.25) or (100, 200), lies in it, yet both come back.
    EXPECT_EQ(ReadAll(folder.file("points.shp"), 5, 5, 5, 6).size(), 2u);
    EXPECT_EQ(ReadAll(folder.file("points.shp"), 90, 190, 110, 210).size(), 1u);
}

TEST(Tshp, ColumnModelGivesTheTableItsColumns) {
    testsupport::TempFolder folder;
    Tcolumns columns;
    columns.AddNamedColumn("NAME");
    columns.Column(0)->SetType(ColumnTypeText);
    columns.Column(0)->width = 20;
    columns.AddNamedColumn("DEPTH");
    columns.Column(1)->SetType(ColumnTypeDecimal);
    columns.Column(1)->width = 10;
    columns.Column(1)->decimals = 2;
    {
        auto writer = Tshp::CreateWriter(folder.file("wells.shp"), &columns, 1);
        shapeRec point = Shape(1, {{{1, 1}}});
        writer->geometry = &point;
        // One value for each column of the model, in the order the columns were added. 12.5 fits
        // the two decimals of DEPTH and so comes back unchanged.
        writer->attributeValues = {TVariant::Text("North"), TVariant::Real(12.5)};
        ASSERT_TRUE(writer->WriteObject());
    }
    shapeRec geometry;
    auto reader = Tshp::CreateReader(folder.file("wells.shp"));
    reader->geometry = &geometry;
    // The names are known before an object is read, and the model's columns stand in place of ID
    // and CAPTION.
    EXPECT_EQ(reader->ColumnNames(), (std::vector<std::string>{"NAME", "DEPTH"}));
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(VarToReal(reader->FieldValue(1)), 12.5);
}

TEST(Tshp, CompanionsAreFoundWhateverTheirCase) {
    testsupport::TempFolder folder;
    WriteSamples(folder);
    // Where file names are case sensitive, points.dbf no longer exists after this, so the caption
    // can be found only by a search that ignores case.
    ASSERT_EQ(std::rename(folder.file("points.dbf").c_str(), folder.file("points.DBF").c_str()), 0);
    const auto points = ReadAll(folder.file("points.shp"), 0, 0, 0, 0, "", "CAPTION");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].caption, "Well");
}

// Damaged files end the reading with the fault named; nothing is allocated from a bad count.
TEST(Tshp, DamagedRecordsEndTheReadingWithTheirFault) {
    testsupport::TempFolder folder;
    WriteSamples(folder);
    const std::string good = folder.read("lines.shp");
    struct Case {
        const char* label;
        size_t offset; // into the file
        std::string bytes;
        size_t cutTo; // 0: not cut
    };
    // Gives the four bytes in the machine's own order, which on a little-endian machine is the
    // order of the counts and part starts in a record. The content length is big-endian in the
    // format, so that case spells its bytes out.
    const auto le32 = [](int32_t v) {
        std::string s(4, '\0');
        std::memcpy(s.data(), &v, 4);
        return s;
    };
    // Offsets follow the shapefile layout: 100 bytes of file header, 8 of record header with the
    // content length at 104, then type and box in 36 bytes, the part count at 144, the point count
    // at 148 and part starts from 152. The cut leaves 230 of 240 bytes, inside the last point.
    // 0x40000000 parts of 4 bytes make 2^32 bytes, which wraps to 0 in 32 bits. Start 99 is given
    // to the second part of a line with 5 points.
    const Case cases[] = {
        {"cut inside the record", 0, "", good.size() - 10},
        {"content length beyond the file", 104, std::string("\x7f\xff\xff\xff", 4), 0},
        {"huge part count", 100 + 8 + 36, le32(0x40000000), 0},
        {"negative point count", 100 + 8 + 40, le32(-5), 0},
        {"part start beyond the points", 100 + 8 + 44 + 4, le32(99), 0},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        if (c.cutTo != 0) {
            bytes.resize(c.cutTo);
        }
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        const std::string path = folder.write("damaged.shp", bytes);
        shapeRec geometry;
        auto reader = Tshp::CreateReader(path);
        reader->geometry = &geometry;
        int read = 0;
        while (reader->ReadObject(0, 0, 0, 0)) {
            ++read;
        }
        // No part may come out before the whole record is checked: in the last case the first part
        // is still sound, but it is not returned either. The message counts records from 1.
        EXPECT_EQ(read, 0) << c.label;
        EXPECT_NE(reader->LastError().find("record 1"), std::string::npos)
            << c.label << ": " << reader->LastError();
    }
}

TEST(Tshp, FileOfOnlyAHeaderHasNoObjects) {
    testsupport::TempFolder folder;
    WriteSamples(folder);
    const std::string path = folder.write("empty.shp", folder.read("points.shp").substr(0, 100));
    EXPECT_TRUE(ReadAll(path).empty());
    // Longer than a header, so its size alone does not rule it out. ReadAll uses the reader
    // unchecked, so CreateReader has to return one for such a file too.
    const std::string notShape = folder.write("other.shp", std::string(200, 'x'));
    EXPECT_TRUE(ReadAll(notShape).empty());
}

// Shapefiles of ours pass shapelib's own dump tools and GDAL's reader.
TEST(Tshp, WrittenFilesPassShapelibAndGdal) {
    const std::string shpdump = peers::Tool("shpdump");
    const std::string dbfdump = peers::Tool("dbfdump");
    const std::string ogrinfo = peers::Tool("ogrinfo");
    if (shpdump.empty() || dbfdump.empty() || ogrinfo.empty()) {
        GTEST_SKIP() << "shpdump, dbfdump or ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    WriteSamples(folder);
    const auto dump = peers::Run(shpdump, {"-validate", folder.file("polygons.shp")});
    ASSERT_TRUE(dump);
    EXPECT_NE(dump->find("Shapefile Type: Polygon   # of Shapes: 1"), std::string::npos) << *dump;
    // The 10 vertices are the 5 points of Square and the 5 of Hole, closing points counted.
    EXPECT_NE(dump->find("nVertices=10, nParts=2"), std::string::npos) << *dump;
    EXPECT_NE(dump->find("0 object has invalid ring orderings"), std::string::npos) << *dump;
    const auto lines = peers::Run(shpdump, {folder.file("lines.shp")});
    ASSERT_TRUE(lines);
    EXPECT_NE(lines->find("nVertices=5, nParts=2"), std::string::npos) << *lines;
    EXPECT_NE(lines->find("Bounds:(0,0, 0)\n      to (30,30, 0)"), std::string::npos) << *lines;
    const auto table = peers::Run(dbfdump, {folder.file("points.dbf")});
    ASSERT_TRUE(table);
    EXPECT_NE(table->find("Spring"), std::string::npos) << *table;
    const auto info = peers::Run(ogrinfo, {"-ro", "-al", folder.file("points.shp")});
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Feature Count: 2"), std::string::npos) << *info;
    EXPECT_NE(info->find("POINT (100 200)"), std::string::npos) << *info;
    EXPECT_NE(info->find("CAPTION (String) = Well"), std::string::npos) << *info;
}

// Shapefiles made by ogr2ogr read as GDAL reports them: multipart lines part by part, polygons
// with their holes, multipoints point by point, Z values dropped, null shapes passed over.
TEST(Tshp, PeerMadeShapefilesReadAsGdalReportsThem) {
    testsupport::TempFolder folder;
    const auto files = peershapes::Make(folder);
    if (!files) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    for (const peershapes::File& file : *files) {
        const auto objects = ReadAll(file.path, 0, 0, 0, 0, "name", "name");
        ASSERT_EQ(objects.size(), file.objects.size()) << file.label;
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i].idText, file.objects[i].name) << file.label << " object " << i;
            EXPECT_TRUE(peershapes::SameParts(objects[i].chains, file.objects[i].parts))
                << file.label << " object " << i;
        }
    }
}

TEST(Tshp, TheTableNamesItsCodePageAndTablesThatNameTheirsReadInIt) {
    testsupport::TempFolder folder;
    {
        auto writer = Tshp::CreateWriter(folder.file("wells.shp"), nullptr, 1);
        shapeRec point = Shape(1, {{{1, 1}}});
        writer->geometry = &point;
        writer->caption = "Brunnen Öl";
        ASSERT_TRUE(writer->WriteObject());
    }
    // Byte 29 of a dBASE header names the code page. The .cpg beside it says the same as bare
    // text, with no line end after the number.
    EXPECT_EQ(static_cast<uint8_t>(folder.read("wells.dbf")[29]), 0x57) << "Windows-1252";
    EXPECT_EQ(folder.read("wells.cpg"), "1252");
    EXPECT_EQ(ReadAll(folder.file("wells.shp"), 0, 0, 0, 0, "", "CAPTION").at(0).caption, "Brunnen Öl");

    // A table of UTF-8 text that says so in its ".cpg", as GDAL writes one.
    const std::string ogr2ogr = peers::Tool("ogr2ogr");
    if (ogr2ogr.empty()) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    // Cyrillic letters do not exist in Windows-1252, so this text comes back right only if the
    // reader follows the .cpg; read in the page our own tables use, it would be garbled.
    const std::string csv = folder.write("names.csv", "WKT,name\n\"POINT (1 2)\",Größe Жук\n");
    ASSERT_TRUE(peers::Run(ogr2ogr, {"-f", "ESRI Shapefile", "-lco", "ENCODING=UTF-8", folder.file("names.shp"), csv}));
    ASSERT_EQ(folder.read("names.cpg").substr(0, 5), "UTF-8");
    const auto objects = ReadAll(folder.file("names.shp"), 0, 0, 0, 0, "name", "name");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].caption, "Größe Жук");
}

} // namespace
