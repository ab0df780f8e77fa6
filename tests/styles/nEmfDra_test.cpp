// SPDX-License-Identifier: GPL-3.0-or-later
// Metafiles of outside writers converted to drawing objects. The fixtures in
// tests/data/styles/emf/ were made without any code of ours:
//   - one_polyline.emf, bezier_then_polygon.emf, two_rings.emf, mapping_modes.emf and
//     wide_points.emf by libEMF (Debian package libemf-dev), from make_fixtures.cpp there:
//       g++ -I/usr/include/libEMF make_fixtures.cpp -lEMF -o make_fixtures && ./make_fixtures
//     Their pictures are 100 x 100 reference pixels (wide_points.emf 40000 x 20000), each
//     point in the comments of make_fixtures.cpp;
//   - pstoedit_picture.emf by pstoedit (Debian package pstoedit) from picture.ps there:
//       pstoedit -q -f "emf:-OO" picture.ps pstoedit_picture.emf
//     pstoedit writes PostScript y upwards as record y downwards, the picture's frame drawn
//     round what it covers: converted with min x 0, max x 180 and min y 0 its objects land on
//     their PostScript coordinates less 10 on both axes.
// emf2svg-conv (Debian package emf2svg) lists the records and points of each fixture as the
// comments of make_fixtures.cpp state them.
#include "styles/nEmfDra.h"

#include "base/Real48.h"
#include "platform/ByteOrder.h"
#include "platform/EmfRecords.h"
#include "platform/FileSystem.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <regex>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vertex {
    double x;
    double y;
    // Set on the last vertex of a part that another part follows, never on the final vertex of an
    // object in the expected lists: of the ten vertices of the two-ring polygon only the fifth has
    // it.
    bool endsPart;
};

struct ObjectSeen {
    int kind;
    std::string id;
    bool severalParts;
    std::vector<Vertex> vertices;
};

std::string Fixture(const std::string& name) {
    return std::string(KTX_STYLES_TEST_DATA) + "/emf/" + name;
}

// A failed load is reported but does not stop the test: ASSERT cannot be used in a function that
// returns a value, so the caller goes on with whatever the metafile then holds.
platform::EnhancedMetafile Load(const std::string& name) {
    platform::EnhancedMetafile metafile;
    std::string message;
    EXPECT_TRUE(metafile.LoadFromFile(Fixture(name), message)) << message;
    return metafile;
}

// Copies each object out, because the same record is filled again by the next read. A drawing that
// cannot be opened gives an empty list, which the callers notice as a wrong number of objects.
std::vector<ObjectSeen> ReadObjects(const std::string& path) {
    std::vector<ObjectSeen> objects;
    const auto reader = Tvector::CreateOpen(path);
    if (!reader || !reader->open)
        return objects;
    auto obj = NewObjectRecord();
    while (reader->ReadObject(obj.get())) {
        ObjectSeen seen{obj->kind, GetObjectString(obj->id), (obj->flags & ObjectSeveralParts) != 0, {}};
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get())
            seen.vertices.push_back(
                {static_cast<double>(v->x), static_cast<double>(v->y), (v->flag & NodePenUp) != 0});
        objects.push_back(std::move(seen));
    }
    return objects;
}

// "x y, x y, ..." with a "|" after a vertex that ends a part.
std::vector<Vertex> Vertices(const std::string& text) {
    std::vector<Vertex> vertices;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::istringstream point(item);
        Vertex v{0, 0, false};
        point >> v.x >> v.y;
        std::string mark;
        // The mark is the third word of an item: "110 140 |" gives x 110, y 140 and true, while
        // for "190 140" the third read fails and the result is false.
        v.endsPart = (point >> mark) && mark == "|";
        vertices.push_back(v);
    }
    return vertices;
}

struct ExpectedObject {
    int kind;
    // Text of a number that counts the drawing records from 0, including one that gives no object:
    // the Bezier curve takes 0, so the polygon after it is 1.
    const char* id;
    const char* vertices;
};

struct ConversionCase {
    const char* label;
    const char* file;
    // Three sides of the ground rectangle are enough, as the top follows from the picture's
    // proportions: wide_points.emf, 40000 x 20000 pixels laid on 0 to 400, reaches up to y 200, at
    // 0.01 units a pixel on both axes.
    double minX, minY, maxX;
    double tolerance; // ground units
    std::vector<ExpectedObject> objects;
};

// For two_rings.emf 100 pixels span x 100 to 200, so a pixel is one unit and y runs from 50 to
// 150: the vertex 110 140 lies 10 pixels from the left edge and 10 below the top. In
// wide_points.emf the vertex 350 190 is pixel (35000, 1000), beyond the 32767 that a 16-bit point
// can hold, so such a picture needs the 32-bit records.
std::vector<ConversionCase> Cases() {
    return {
        {"a 16-bit polyline is line 0, up on the picture up on the ground",
         "one_polyline.emf",
         0,
         0,
         1000,
         0.05,
         {{ObjectLine, "0", "500 800, 800 400, 100 100"}}},
        {"a Bezier curve gives no object but takes number 0",
         "bezier_then_polygon.emf",
         0,
         0,
         1000,
         0.05,
         {{ObjectPolygon, "1", "100 100, 900 100, 500 500, 100 100"}, {ObjectLine, "2", "50 950, 950 950"}}},
        {"the rings of a poly-polygon are closed, the first ends a part",
         "two_rings.emf",
         100,
         50,
         200,
         0.01,
         {{ObjectPolygon, "0",
           "110 140, 190 140, 190 60, 110 60, 110 140 |, 130 120, 130 80, 170 80, 170 120, 130 120"}}},
        {"each line is placed by the mapping in force: text mode, y up from the bottom, tenths of a mm",
         "mapping_modes.emf",
         0,
         0,
         1000,
         0.05,
         {{ObjectLine, "0", "500 800, 600 800"},
          {ObjectLine, "1", "500 200, 600 200"},
          {ObjectLine, "2", "400 200, 800 200"}}},
        {"32-bit polylines, polygons and poly-polygons give objects too",
         "wide_points.emf",
         0,
         0,
         400,
         0.01,
         {{ObjectLine, "0", "0 200, 400 0"},
          {ObjectPolygon, "1", "350 190, 390 190, 370 150, 350 190"},
          {ObjectPolygon, "2", "330 100, 390 100, 360 10, 330 100 |, 350 80, 370 80, 360 60, 350 80"}}},
        {"a picture of another writer lands on its own coordinates",
         "pstoedit_picture.emf",
         0,
         0,
         180,
         1.5,
         {{ObjectPolygon, "0", "10 10, 70 10, 40 70, 10 10"},
          {ObjectPolygon, "1",
           "100 0, 180 0, 180 80, 100 80, 100 0 |, 120 20, 120 60, 160 60, 160 20, 120 20"}}},
    };
}

// Stops at a wrong count, because the indexing below would run past the shorter list. ASSERT needs
// a void function and leaves only this call, so the caller's next row is still checked.
void ExpectObjects(const std::vector<ObjectSeen>& seen, const std::vector<ExpectedObject>& expected,
                   double tolerance, const std::string& label) {
    ASSERT_EQ(seen.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(label + ", object " + std::to_string(i));
        EXPECT_EQ(seen[i].kind, expected[i].kind);
        EXPECT_EQ(seen[i].id, expected[i].id);
        const std::vector<Vertex> vertices = Vertices(expected[i].vertices);
        ASSERT_EQ(seen[i].vertices.size(), vertices.size());
        // Remembers whether the expected text has a bar. The object's flag for several parts must
        // agree with it both ways: set for the ring polygons, clear for a plain triangle or line.
        bool anyPartEnd = false;
        for (size_t v = 0; v < vertices.size(); ++v) {
            EXPECT_NEAR(seen[i].vertices[v].x, vertices[v].x, tolerance) << "vertex " << v;
            EXPECT_NEAR(seen[i].vertices[v].y, vertices[v].y, tolerance) << "vertex " << v;
            EXPECT_EQ(seen[i].vertices[v].endsPart, vertices[v].endsPart) << "vertex " << v;
            anyPartEnd = anyPartEnd || vertices[v].endsPart;
        }
        EXPECT_EQ(seen[i].severalParts, anyPartEnd);
    }
}

} // namespace

TEST(EmfToDrawingFile, ConvertsTheLinesAndPolygonsOfOutsideMetafiles) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    // The rows share one target name, so from the second row on the conversion also has to replace
    // an existing drawing; objects left over from the row before would change the count.
    for (const ConversionCase& row : Cases()) {
        const std::string target = folder.file("out.dra");
        std::string message;
        ASSERT_TRUE(EmfToDrawingFile(Load(row.file), target, row.minX, row.minY, row.maxX, message))
            << row.label << ": " << message;
        // Success alone is not enough: a conversion that left out a record also returns true and
        // tells of it in the message, as the test with the damaged polygon shows.
        EXPECT_EQ(message, "") << row.label;
        ExpectObjects(ReadObjects(target), row.objects, row.tolerance, row.label);
    }
}

TEST(EmfToDrawingFile, PlacesTheRecordPointsOfATextModePictureRightWayUp) {
    // A point (50, 20) of a 100 x 100 pixel picture: 20 pixels below the top edge is 80 % of the
    // way up. The default mapping and an explicit text mode place it alike.
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    platform::EnhancedMetafile metafile = Load("mapping_modes.emf");
    // With the size given in whole pixels the points are held to 0.01 units, where the table's row
    // for the same file allows 0.05.
    metafile.SetPixelWidth(100);
    metafile.SetPixelHeight(100);
    std::string message;
    ASSERT_TRUE(EmfToDrawingFile(metafile, folder.file("modes.dra"), 0, 0, 1000, message)) << message;
    const std::vector<ObjectSeen> objects = ReadObjects(folder.file("modes.dra"));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_NEAR(objects[0].vertices[0].x, 500, 0.01);
    EXPECT_NEAR(objects[0].vertices[0].y, 800, 0.01);
    // The y-up mapping of the second line turns the same record point over.
    EXPECT_NEAR(objects[1].vertices[0].y, 200, 0.01);
}

TEST(EmfToDrawingFile, LeavesOutAPolyRecordWhosePointsDoNotFitAndGoesOn) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const std::optional<std::string> bytes = platform::ReadWholeFile(Fixture("bezier_then_polygon.emf"));
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> damaged(bytes->begin(), bytes->end());
    // The polygon record (the third) claims 1000 points in its 40 bytes.
    constexpr size_t kPolygonRecord = 152;
    // Stops the test if a fixture made anew has another layout, since the two bytes changed below
    // would then belong to some other record or field.
    ASSERT_EQ(platform::ReadU32LE(damaged.data() + kPolygonRecord), platform::EmrPolygon16);
    // The count comes after type, size and bounds, 4 + 4 + 16 = 24 bytes, low byte first: 0x03E8
    // is 1000. Points start at byte 28, so there is room for (40 - 28) / 4 = 3 of them. The
    // record's size stays as it was, so that the next record can still be found.
    damaged[kPolygonRecord + 24] = 0xE8;
    damaged[kPolygonRecord + 25] = 0x03;
    platform::EnhancedMetafile metafile = Load("bezier_then_polygon.emf");
    metafile.TakeRecording(damaged);
    std::string message;
    ASSERT_TRUE(EmfToDrawingFile(metafile, folder.file("rest.dra"), 0, 0, 1000, message));
    // The message numbers records from 0, the header being the first, so the third record is
    // number 2.
    EXPECT_NE(message.find("record 2 (EMR_POLYGON16)"), std::string::npos) << message;
    const std::vector<ObjectSeen> objects = ReadObjects(folder.file("rest.dra"));
    ASSERT_EQ(objects.size(), 1u);
    // The damaged polygon still uses up number 1, just as the Bezier curve uses up 0, so the line
    // keeps the id it has in the undamaged picture.
    EXPECT_EQ(objects[0].id, "2");
}

TEST(EmfToDrawingFile, AMetafileWithoutLinesGivesAnEmptyDrawing) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    platform::EnhancedMetafile blank;
    // A size has to be set, 50 x 20 mm here, because a metafile without one is refused.
    blank.SetHundredthMmWidth(5000);
    blank.SetHundredthMmHeight(2000);
    std::string message;
    ASSERT_TRUE(EmfToDrawingFile(blank, folder.file("empty.dra"), 0, 0, 10, message)) << message;
    // A file is written even with nothing to put in it; its 24 bytes are the whole of a drawing
    // without objects.
    EXPECT_EQ(platform::StatPath(folder.file("empty.dra")).size, 24u);
}

TEST(EmfToDrawingFile, RefusesAPictureWithoutSizeAndATargetItCannotWrite) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    std::string message;
    const std::string old = folder.write("old.dra", "old content");
    // The refusal has to come before the target is touched: a conversion that opened it for
    // writing first would already have emptied the old drawing.
    EXPECT_FALSE(EmfToDrawingFile(platform::EnhancedMetafile(), old, 0, 0, 10, message));
    EXPECT_NE(message.find("no size"), std::string::npos) << message;
    EXPECT_EQ(folder.read("old.dra"), "old content");

    EXPECT_FALSE(
        EmfToDrawingFile(Load("one_polyline.emf"), folder.file("missing/deeper/new.dra"), 0, 0, 10, message));
    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
}

TEST(EmfToDrawingFile, TheOutsideReaderSeesTheFixturesPointsAsWeDo) {
    testsupport::QtTestApp();
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    if (converter.empty())
        GTEST_SKIP() << "emf2svg-conv is not installed (Debian package emf2svg)";
    testsupport::TempFolder folder;
    for (const char* name : {"one_polyline.emf", "bezier_then_polygon.emf", "two_rings.emf",
                             "mapping_modes.emf", "wide_points.emf", "pstoedit_picture.emf"}) {
        SCOPED_TRACE(name);
        const std::optional<std::string> dump =
            platform::RunAndRead(converter, {"-v", "-i", Fixture(name), "-o", folder.file("x.svg")});
        ASSERT_TRUE(dump);
        // Each poly record has a line of its points "[i]:{x,y}".
        std::vector<std::vector<platform::CanvasPoint>> theirs;
        std::istringstream lines(*dump);
        std::string line;
        // Takes the two numbers of a point, signs included: "[0]:{50,-20}" gives 50 and -20. The
        // index is matched but not kept, as the order within the line is enough.
        const std::regex pointPattern(R"(\[\d+\]:\{(-?\d+),(-?\d+)\})");
        while (std::getline(lines, line)) {
            if (line.find("Points:") == std::string::npos)
                continue;
            std::vector<platform::CanvasPoint> points;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), pointPattern);
                 it != std::sregex_iterator(); ++it)
                points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
            theirs.push_back(points);
        }
        std::vector<std::vector<platform::CanvasPoint>> ours;
        const platform::EnhancedMetafile metafile = Load(name);
        // Both lists hold raw record coordinates, before any mapping, with one entry for a record;
        // the rings of a poly-polygon stay joined in a single entry, as the dump has them on one
        // line.
        for (const platform::EmfRecordView& record : metafile.Records()) {
            if (const auto poly = platform::EmrPoly::Read(record);
                platform::IsPolyRecord(record.type) && poly)
                ours.push_back(poly->points);
            else if (const auto rings = platform::EmrPolyPoly::Read(record);
                     platform::IsPolyPolyRecord(record.type) && rings)
                ours.push_back(rings->points);
        }
        // Two empty lists would compare equal, for instance if neither side recognised a record.
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(theirs, ours);
    }
}
