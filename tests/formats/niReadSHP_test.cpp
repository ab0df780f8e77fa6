// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadSHP.h"

#include "formats/av_SHP.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/formats/PeerShapefiles.h"
#include "tests/formats/PeerTools.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>


namespace {

// An object from short text: vertices "x y" separated by ",", "|" ends a part (pen-up).
gobRecPtr Object(uint8_t kind, const std::string& text, const std::string& id = "") {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    std::stringstream in(text);
    std::string token;
    double x = 0, y = 0;
    // A vertex needs two numbers, so the loop ends at the end of the text or at the first thing
    // that is not a number; a malformed text gives a shorter object, not an error. "0 0, 5 5 | 20
    // 20, 30 20" gives four vertices with the flag on the second.
    while (in >> x >> y) {
        AddObjectNode(obj.get(), x, y);
        in >> std::ws;
        const int next = in.peek();
        // The bar marks the vertex added just before it, so the flag sits on the last vertex of
        // the finished part and not on the first of the next.
        if (next == '|' && obj->last != nullptr) {
            obj->last->flag |= NodePenUp;
        }
        // The separator has to be taken out of the stream, or the next read of a number would stop
        // on it and end the loop.
        if (next == ',' || next == '|') {
            in.get();
        }
    }
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, id);
    return obj;
}

// One object as short text: kind, id, then the vertices with "|" after a pen-up vertex.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " id=" + GetObjectLongString(obj.id);
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        // %g writes at most 13 characters for a double, so two numbers and the mark fit. It also
        // keeps six significant digits only: 1234567 would show as 1.23457e+06, so test
        // coordinates have to stay short to be compared exactly.
        char point[64];
        std::snprintf(point, sizeof point, " %g %g%s", static_cast<double>(v->x), static_cast<double>(v->y),
                      (v->flag & NodePenUp) != 0 ? " |" : "");
        text += point;
    }
    return text;
}

std::vector<std::string> ReadAll(const std::string& path) {
    Tvector front;
    std::vector<std::string> objects;
    // A file that cannot be opened gives the same empty list as a file without objects; tests that
    // need to tell them apart open the front themselves.
    if (!front.Open(path)) {
        return objects;
    }
    // One record serves for all reads, so each object is turned into text before the next read
    // fills the record again. A reading that stops at damage still returns the objects before it.
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        objects.push_back(Describe(*obj));
    }
    return objects;
}

// Writes the objects through the vector front.
void WriteThroughFront(const std::string& path, const std::vector<gobRecPtr>& objects, int32_t kind = 0) {
    Tvector front;
    // The kind is given before the file is created. With the default 0 the writer is left to take
    // its kind from the objects it is handed.
    front.SetOutputKind(kind);
    // ASSERT_TRUE leaves only this helper; the calling test goes on and then fails on what it
    // reads.
    ASSERT_TRUE(front.CreateFile(path));
    for (const gobRecPtr& obj : objects) {
        // The result is not checked, because some tests hand over objects that the file does not
        // take, such as a text or a point among lines.
        front.WriteObject(obj.get());
    }
    front.Close();
}

std::vector<gobRecPtr> List(gobRecPtr a, gobRecPtr b = nullptr, gobRecPtr c = nullptr) {
    // The list is filled by moving, since a braced vector initializer would have to copy its
    // elements. Null arguments, the defaults among them, are dropped, so the list holds real
    // objects only.
    std::vector<gobRecPtr> list;
    for (gobRecPtr* p : {&a, &b, &c}) {
        if (*p) {
            list.push_back(std::move(*p));
        }
    }
    return list;
}

int32_t HeaderShapeType(const std::string& bytes) {
    // The shape type is a little-endian integer at byte 32 of the main header: 0 null, 1 point, 3
    // polyline, 5 polygon. The text must hold at least 36 bytes; nothing here checks that.
    return platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 32);
}

double HeaderValue(const std::string& bytes, size_t offset) {
    // The header box is four little-endian doubles: smallest x at offset 36, smallest y at 44,
    // largest x at 52 and largest y at 60.
    return platform::ReadF64LE(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

TEST(TreadSHP, ObjectsRoundTripThroughTheFront) {
    testsupport::TempFolder folder;
    // Polygons and lines differ in how parts come back. A polygon's rings stay in one object,
    // split by the pen-up mark, while each part of a line becomes an object of its own with the id
    // of its record.
    const struct Case {
        const char* label;
        uint8_t kind;
        const char* written;
        std::vector<std::string> read;
    } cases[] = {
        {"polygon with a hole: one object, pen-up on the outer ring's last vertex",
         ObjectPolygon,
         "0 0, 0 10, 10 10, 10 0, 0 0 | 2 2, 4 2, 4 4, 2 2",
         {"2 id=1 0 0 0 10 10 10 10 0 0 0 | 2 2 4 2 4 4 2 2"}},
        {"a line's pen-up runs become parts, read back as lines of one id",
         ObjectLine,
         "0 0, 5 5 | 20 20, 30 20",
         {"1 id=1 0 0 5 5", "1 id=1 20 20 30 20"}},
        {"point symbol", ObjectPoint, "1.5 -2.25", {"3 id=1 1.5 -2.25"}},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file("case.shp");
        WriteThroughFront(path, List(Object(c.kind, c.written)));
        EXPECT_EQ(ReadAll(path), c.read) << c.label;
    }
}

TEST(TreadSHP, PolygonPartStartsFollowThePenUp) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("two.shp");
    WriteThroughFront(path, List(Object(ObjectPolygon, "0 0, 0 1, 1 1, 0 0 | 5 5, 5 6, 6 6, 5 5")));
    const std::string bytes = folder.read("two.shp");
    // The first record starts after the 100 byte file header, and its own 8 byte header holds
    // number and length. In the content the type is at 0, the box at 4, the part count at 36, the
    // point count at 40 and the part starts from 44.
    const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + 100 + 8;
    EXPECT_EQ(platform::ReadI32LE(record), 5);
    EXPECT_EQ(platform::ReadI32LE(record + 36), 2) << "parts";
    EXPECT_EQ(platform::ReadI32LE(record + 40), 8) << "points";
    EXPECT_EQ(platform::ReadI32LE(record + 44), 0);
    // The pen-up is on vertex 3, counted from 0, so the second ring starts at point 4. A start of
    // 3 would give the closing vertex to the wrong ring.
    EXPECT_EQ(platform::ReadI32LE(record + 48), 4) << "one past the pen-up vertex";
}

TEST(TreadSHP, WriterTakesItsKindFromTheFirstLinePolygonOrPoint) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("kinds.shp");
    // The text comes first to show that it does not settle the kind; the line does. The point
    // comes after that and no longer fits the file.
    WriteThroughFront(path, List(Object(ObjectText, "100 100"), Object(ObjectLine, "0 0, 1 1"),
                                 Object(ObjectPoint, "500 500")));
    const std::string bytes = folder.read("kinds.shp");
    EXPECT_EQ(HeaderShapeType(bytes), 3);
    EXPECT_EQ(ReadAll(path), (std::vector<std::string>{"1 id=1 0 0 1 1"}));
    // This is the largest x. It would be 100 if the text had been counted and 500 if the point had
    // been.
    EXPECT_DOUBLE_EQ(HeaderValue(bytes, 52), 1) << "only objects written widen the header box";

    const std::string empty = folder.file("empty.shp");
    WriteThroughFront(empty, {});
    const std::string none = folder.read("empty.shp");
    // Without objects the file is its header alone, with the null shape type. The box keeps its
    // inverted starting values, smallest above largest, because no object has narrowed it.
    ASSERT_EQ(none.size(), 100u);
    EXPECT_EQ(HeaderShapeType(none), 0);
    EXPECT_DOUBLE_EQ(HeaderValue(none, 36), 9.9e32);
    EXPECT_DOUBLE_EQ(HeaderValue(none, 52), -9.9e32);
    EXPECT_EQ(folder.read("empty.shx").size(), 100u);
}

TEST(TreadSHP, ProjectionTextInFeetScalesEveryCoordinate) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("feet.shp");
    WriteThroughFront(path, List(Object(ObjectPoint, "1000 2000")));
    const struct {
        const char* prj;
        double factor;
    } cases[] = {
        {"PROJCS[\"x\",UNIT[\"Foot_US\",0.30480060960121924]]", 0.3048006096012192},
        {"PROJCS[\"x\",UNIT[\"foot\",0.3048]]", 0.3048},
        {"PROJCS[\"x\",UNIT[\"metre\",1]]", 1.0},
    };
    // The coordinates in the main file stay the same in all turns; only the projection text beside
    // it changes. It has to be in place before Open, as the extents are asked for before any
    // object is read.
    for (const auto& c : cases) {
        folder.write("feet.prj", c.prj);
        Tvector front;
        ASSERT_TRUE(front.Open(path));
        double minX, minY, maxX, maxY;
        front.GetExtents(minX, minY, maxX, maxY);
        // 2000 US survey feet are 609.6012192 and 2000 international feet are 609.6, so a
        // tolerance of 1e-6 is narrow enough to tell the two units apart.
        EXPECT_NEAR(maxY, 2000 * c.factor, 1e-6) << c.prj;
        gobRecPtr obj = NewObjectRecord();
        ASSERT_TRUE(front.ReadObject(obj.get()));
        EXPECT_NEAR(static_cast<double>(obj->first->x), 1000 * c.factor, 1e-6) << c.prj;
    }
}

TEST(TreadSHP, ShapefilesOfTheNewerWriterReadPartByPart) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("parts.shp");
    {
        // The inner block ends the writer's life before ReadAll opens the file.
        auto writer = Tshp::CreateWriter(path, nullptr, 2, true);
        shapeRec line;
        // The newer writer numbers its kinds differently from the front: a line is 2 here and
        // reads back as object kind 1.
        line.kind = 2;
        // Chains of two, two and three vertices make one record with three parts, which the reader
        // gives out as three lines in the same order.
        line.chains = {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, {{4, 0}, {5, 0}, {6, 1}}};
        writer->geometry = &line;
        ASSERT_TRUE(writer->WriteObject());
    }
    EXPECT_EQ(ReadAll(path),
              (std::vector<std::string>{"1 id=1 0 0 1 0", "1 id=1 2 0 3 0", "1 id=1 4 0 5 0 6 1"}));
}

std::string PointRecordFile(double x, double y, int32_t type = 1) {
    // The file length at offset 24 and the box are left zero, so the tests that use this file also
    // show that the reader finds records without relying on either.
    std::string bytes(100, '\0');
    auto* header = reinterpret_cast<uint8_t*>(bytes.data());
    // These two bytes end the big-endian file code 9994, which is 0x270a; the two bytes before
    // them stay zero.
    header[2] = 0x27;
    header[3] = 0x0a;
    platform::WriteI32LE(header + 28, 1000);
    platform::WriteI32LE(header + 32, type);
    // The record is 8 header bytes and 20 content bytes: a 4 byte type and two 8 byte coordinates.
    std::string record(28, '\0');
    auto* r = reinterpret_cast<uint8_t*>(record.data());
    // Record number and content length are big-endian, unlike the values after them. The length
    // counts 16-bit words, so 10 stands for the 20 content bytes.
    r[3] = 1;
    r[7] = 10;
    platform::WriteI32LE(r + 8, type);
    platform::WriteF64LE(r + 12, x);
    platform::WriteF64LE(r + 20, y);
    return bytes + record;
}

TEST(TreadSHP, FarAndNonFinitePointsArePassedOver) {
    testsupport::TempFolder folder;
    for (double far : {2e12, std::nan(""), HUGE_VAL}) {
        // Cutting 100 bytes off the second file leaves its bare record to follow the first. Both
        // records carry number 1. The good point has to come through, so a bad coordinate costs
        // one record and does not end the reading.
        const std::string twice = PointRecordFile(far, 1) + PointRecordFile(3, 4).substr(100);
        EXPECT_EQ(ReadAll(folder.write("far.shp", twice)), (std::vector<std::string>{"3 id=1 3 4"})) << far;
    }
}

TEST(TreadSHP, DamageEndsTheReadingWithShapeImportError) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("good.shp");
    WriteThroughFront(path, List(Object(ObjectPolygon, "0 0, 0 10, 10 10, 0 0"),
                                 Object(ObjectPolygon, "5 5, 5 6, 6 6, 5 5")));
    std::string bytes = folder.read("good.shp");
    // The second record's part count made huge.
    const size_t second = 100 + 8 + 44 + 4 + 4 * 16;
    // Past the record header and 36 bytes of content lies the part count, here byte 264. The new
    // count asks for far more part starts than the file could hold.
    platform::WriteI32LE(reinterpret_cast<uint8_t*>(bytes.data()) + second + 8 + 36, 0x3fffffff);
    const std::string damaged = folder.write("damaged.shp", bytes);
    // Messages and log lines are kept outside the test, so both lists are emptied first and the
    // counts below belong to this reading alone.
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    // The object before the damage is still delivered; the damaged record ends the reading with
    // one message to the user and a log line naming the file and the record.
    EXPECT_EQ(ReadAll(damaged).size(), 1u);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Shape import error");
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("damaged.shp: record 2"), std::string::npos)
        << VectorLogLines().back();

    platform::ClearRecordedMessages();
    // Type 31 is the multipatch shape. The content is still that of a point, so it is the type
    // alone that brings the refusal and its own message.
    EXPECT_TRUE(ReadAll(folder.write("patch.shp", PointRecordFile(1, 1, 31))).empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "ArcView Multi-Patch objects are not supported");
    // Both lists are left empty so that later tests do not find these entries.
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
}

// Shapefiles made by ogr2ogr read through the front as GDAL reports them; a null shape gives an
// object without vertices.
TEST(TreadSHP, PeerMadeShapefilesReadAsGdalReportsThem) {
    testsupport::TempFolder folder;
    const auto files = peershapes::Make(folder);
    if (!files) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    for (const peershapes::File& file : *files) {
        Tvector front;
        ASSERT_TRUE(front.Open(file.path)) << file.label;
        gobRecPtr obj = NewObjectRecord();
        std::vector<std::vector<Txyvalues>> objects;
        int empty = 0;
        while (front.ReadObject(obj.get())) {
            // Null shapes are counted apart, so the remaining objects line up by index with the
            // expected ones, which hold no entry for them.
            if (obj->count == 0) {
                ++empty;
                continue;
            }
            std::vector<Txyvalues> parts(1);
            for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
                parts.back().push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
                // A pen-up opens a new part only if a vertex follows. A mark on the last vertex
                // would otherwise leave an empty part at the end and spoil the comparison.
                if ((v->flag & NodePenUp) != 0 && v->next != nullptr) {
                    parts.emplace_back();
                }
            }
            objects.push_back(parts);
        }
        EXPECT_EQ(empty, file.nullShapes) << file.label;
        // This must stop the test on a difference, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(objects.size(), file.objects.size()) << file.label;
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_TRUE(peershapes::SameParts(objects[i], file.objects[i].parts))
                << file.label << " object " << i;
        }
    }
}

// With a table (as the import tools write), shapelib and GDAL read every record and field.
TEST(TreadSHP, WrittenFilesPassShapelibAndGdal) {
    const std::string shpdump = peers::Tool("shpdump");
    const std::string dbfdump = peers::Tool("dbfdump");
    const std::string ogrinfo = peers::Tool("ogrinfo");
    if (shpdump.empty() || dbfdump.empty() || ogrinfo.empty()) {
        GTEST_SKIP() << "shpdump, dbfdump or ogrinfo is not installed";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.file("fields.shp");
    {
        // The format writer is driven directly here, in the order its output needs: create,
        // header, objects, trailer, close. CloseFile gives the final result, and the tools read
        // the files only after it.
        TreadSHP writer;
        ASSERT_TRUE(writer.CreateOutput(path));
        writer.WriteHeader();
        for (const gobRecPtr& obj :
             List(Object(ObjectPolygon, "0 0, 0 100, 100 100, 100 0, 0 0", "Field"),
                  Object(ObjectPolygon, "0 0, 0 10, 10 10, 0 0 | 2 2, 3 2, 3 3, 2 2", "Yard"))) {
            writer.WriteObject(obj.get());
        }
        writer.WriteTrailer();
        ASSERT_TRUE(writer.CloseFile());
    }
    const auto dump = peers::Run(shpdump, {"-validate", path});
    ASSERT_TRUE(dump);
    EXPECT_NE(dump->find("Shapefile Type: Polygon   # of Shapes: 2"), std::string::npos) << *dump;
    // The second polygon has two rings of four vertices each, so one shape has to show both
    // counts.
    EXPECT_NE(dump->find("nVertices=8, nParts=2"), std::string::npos) << *dump;
    const auto table = peers::Run(dbfdump, {folder.file("fields.dbf")});
    ASSERT_TRUE(table);
    // The id text given to Object is looked for in the table, which shows that the attributes were
    // written beside the shapes.
    EXPECT_NE(table->find("Yard"), std::string::npos) << *table;
    const auto info = peers::Run(ogrinfo, {"-ro", "-al", path});
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Feature Count: 2"), std::string::npos) << *info;
    // The first polygon is 100 by 100 metres. Its area goes into the table in hectares, 10000 /
    // 10000 = 1, while its perimeter stays in metres, 4 x 100 = 400.
    EXPECT_NE(info->find("AREA (Real) = 1.000"), std::string::npos) << "10000 square metres: 1 hectare\n"
                                                                    << *info;
    EXPECT_NE(info->find("PERIMETER (Real) = 400.000"), std::string::npos) << *info;
    // The second polygon lies inside the first, so the extent of the layer is that of the first
    // alone.
    EXPECT_NE(info->find("Extent: (0.000000, 0.000000) - (100.000000, 100.000000)"), std::string::npos)
        << *info;
}

} // namespace

namespace {

// Both shapefile writers, writing polygons given as rings in the order and turning given.
struct ShapeWriter {
    const char* label;
    // Three levels are passed: polygons, their rings, and the points of each ring with the first
    // repeated at the end. The result is false when the file could not be created or completed.
    std::function<bool(const std::string& path, const std::vector<std::vector<Txyvalues>>& polygons)> write;
};

bool WriteOlder(const std::string& path, const std::vector<std::vector<Txyvalues>>& polygons) {
    TreadSHP writer;
    if (!writer.CreateOutput(path)) {
        return false;
    }
    writer.WriteHeader();
    int number = 0;
    for (const auto& rings : polygons) {
        gobRecPtr obj = NewObjectRecord();
        obj->kind = ObjectPolygon;
        for (const Txyvalues& ring : rings) {
            for (const TxyRec& point : ring) {
                AddObjectNode(obj.get(), point.x, point.y);
            }
            // Every ring ends with a pen-up here, which needs at least one point per ring: with an
            // empty first ring there would be no last vertex to mark.
            obj->last->flag |= NodePenUp;
        }
        // The mark separates parts, so the one after the last ring is taken off again. Two rings
        // of five points keep it on vertex 4 only.
        obj->last->flag &= static_cast<uint8_t>(~NodePenUp);
        SetObjectString(obj->id, "p" + std::to_string(++number));
        RecalcObjectExtents(obj.get());
        writer.WriteObject(obj.get());
    }
    writer.WriteTrailer();
    // Results of single writes are not looked at, so a failure on the way has to show in the
    // result of CloseFile.
    return writer.CloseFile();
}

bool WriteNewer(const std::string& path, const std::vector<std::vector<Txyvalues>>& polygons) {
    auto writer = Tshp::CreateWriter(path, nullptr, 6);
    int number = 0;
    for (const auto& rings : polygons) {
        shapeRec polygon;
        polygon.kind = 6;
        polygon.chains = TpolyXyValues(rings.begin(), rings.end());
        // The writer holds a pointer to the polygon of this turn, so it is set anew each time and
        // WriteObject has to run while that polygon still exists.
        writer->geometry = &polygon;
        writer->idText = "p" + std::to_string(++number);
        writer->WriteObject();
    }
    // As in WriteOlder, the outcome of the whole file is taken from the last call.
    return writer->Finish();
}

const ShapeWriter kShapeWriters[] = {{"older writer", WriteOlder}, {"newer writer", WriteNewer}};

// An outline drawn anticlockwise with a hole drawn clockwise: the turning the format does not want.
const std::vector<Txyvalues> kAnticlockwiseWithHole = {
    {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
    {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}},
};

// Twice the signed area of each part of the first record, positive for a clockwise ring.
std::vector<double> PartTurnings(const std::string& shp) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(shp.data());
    const uint8_t* content = bytes + 100 + 8;
    const int32_t parts = platform::ReadI32LE(content + 36);
    const int32_t points = platform::ReadI32LE(content + 40);
    // The points follow the part starts, so their offset depends on the part count: 44 + 4 x 2 =
    // 52 for an outline with one hole.
    const uint8_t* point = content + 44 + 4 * parts;
    std::vector<double> turnings;
    for (int32_t part = 0; part < parts; ++part) {
        const int32_t start = platform::ReadI32LE(content + 44 + 4 * part);
        // A part ends where the next one starts, read 4 bytes further on; the last part has no
        // next start and ends at the point count.
        const int32_t end = part + 1 < parts ? platform::ReadI32LE(content + 48 + 4 * part) : points;
        double sum = 0;
        // Only edges between neighbouring points are summed. No edge back to the start is needed,
        // as the rings repeat their first point at the end.
        for (int32_t i = start; i + 1 < end; ++i) {
            const double x0 = platform::ReadF64LE(point + 16 * i), y0 = platform::ReadF64LE(point + 16 * i + 8);
            const double x1 = platform::ReadF64LE(point + 16 * i + 16), y1 = platform::ReadF64LE(point + 16 * i + 24);
            // Each edge adds twice the area between it and the x axis, signed by its direction.
            // For 0 0, 0 10, 10 10, 10 0, 0 0 only the top edge counts, 10 x 20 = 200, twice the
            // area of 100; drawn the other way the sum is -200.
            sum += (x1 - x0) * (y1 + y0);
        }
        turnings.push_back(sum);
    }
    return turnings;
}

TEST(ShapefileWriters, OutlinesAreWrittenClockwiseAndHolesAnticlockwise) {
    const std::string ogrinfo = peers::Tool("ogrinfo");
    for (const ShapeWriter& writer : kShapeWriters) {
        SCOPED_TRACE(writer.label);
        testsupport::TempFolder folder;
        const std::string path = folder.file("yard.shp");
        // The outline given last: which ring is the hole follows from the rings, not their order.
        ASSERT_TRUE(writer.write(path, {kAnticlockwiseWithHole, {kAnticlockwiseWithHole[1], kAnticlockwiseWithHole[0]}}));
        // This looks at the first record only; the polygon with its rings swapped is covered by
        // the ogrinfo output below.
        const std::vector<double> turnings = PartTurnings(folder.read("yard.shp"));
        ASSERT_EQ(turnings.size(), 2u);
        EXPECT_GT(turnings[0], 0) << "the outline turns clockwise";
        EXPECT_LT(turnings[1], 0) << "the hole turns anticlockwise";
        if (!ogrinfo.empty()) {
            const auto info = peers::Run(ogrinfo, {"-ro", "-al", path});
            ASSERT_TRUE(info);
            // Two rings taken as two outlines would be reported as a MULTIPOLYGON. The whole
            // listing is searched, so this holds for the second polygon too.
            EXPECT_EQ(info->find("MULTIPOLYGON"), std::string::npos) << "the hole is a hole\n" << *info;
            EXPECT_NE(info->find("POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"), std::string::npos)
                << *info;
        }
    }
}

TEST(ShapefileWriters, AWriteThatFailsLeavesTheOldFilesAsTheyWere) {
    for (const ShapeWriter& writer : kShapeWriters) {
        SCOPED_TRACE(writer.label);
        testsupport::TempFolder folder;
        const std::string path = folder.file("parcels.shp");
        // A complete set of files has to be there first; its bytes are what the failed write must
        // leave alone.
        ASSERT_TRUE(writer.write(path, {kAnticlockwiseWithHole}));
        const std::string main = folder.read("parcels.shp");
        const std::string index = folder.read("parcels.shx");
        const std::string table = folder.read("parcels.dbf");
        ASSERT_FALSE(table.empty());
        std::vector<std::vector<Txyvalues>> many;
        // One such polygon takes 8 + 44 + 8 + 160 = 220 bytes, so 300 of them need about 66000,
        // well over the limit of 16384, and the main file cannot be completed.
        for (int i = 0; i < 300; ++i) {
            many.push_back(kAnticlockwiseWithHole);
        }
        // Starting from true, the check below passes only if the writer itself reports the
        // failure.
        bool written = true;
        {
            // The limit lives in its own block, so it has ended before the files are read back and
            // compared.
            const testsupport::FileSizeLimit limit(16384);
            // Without a working limit the write would succeed and the test would prove nothing
            // about failure.
            ASSERT_TRUE(limit.Active());
            written = writer.write(path, many);
        }

        EXPECT_FALSE(written);
        EXPECT_EQ(folder.read("parcels.shp"), main);
        EXPECT_EQ(folder.read("parcels.shx"), index);
        EXPECT_EQ(folder.read("parcels.dbf"), table);
        // The old files may be intact while an unfinished one still lies beside them, so the
        // folder is searched for those as well.
        for (const std::string& entry : platform::FolderEntries(folder.path())) {
            EXPECT_FALSE(entry.ends_with(".part")) << entry << " is left behind";
        }
    }
}

TEST(TreadSHP, TheVectorFrontWritesTheTableOfIdsUnlessItsOptionSaysNot) {
    for (const uint8_t option : {0, 1}) {
        testsupport::TempFolder folder;
        const std::string path = folder.file("wells.shp");
        {
            Tvector front;
            front.SetOutputKind(ObjectPoint);
            // The option is set before the file is created: 0 writes the table, 1 leaves it out.
            front.shapefileOption = option;
            ASSERT_TRUE(front.CreateFile(path));
            for (const char* id : {"W1", "W2"}) {
                gobRecPtr obj = Object(ObjectPoint, "1 2", id);
                front.WriteObject(obj.get());
            }
            front.Close();
        }
        if (option != 0) {
            EXPECT_FALSE(platform::StatPath(folder.file("wells.dbf")).exists);
            // Without a table there is nothing further to open for this option.
            continue;
        }
        ndDBF::Tdbf table;
        ASSERT_TRUE(table.OpenTable(folder.file("wells.dbf")));
        ASSERT_EQ(table.RecordCount(), 2);
        const int id = table.ColumnIndex("ID");
        // A missing column would give an index that cannot be used, so the test stops before
        // reading with it.
        ASSERT_GE(id, 0);
        EXPECT_EQ(table.ReadText(id, 0), "W1");
        EXPECT_EQ(table.ReadText(id, 1), "W2");
    }
}

} // namespace
