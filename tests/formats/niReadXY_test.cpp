// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadXY.h"

#include "base/nUnits.h"
#include "platform/ByteOrder.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Tests the XY text converter Treadxy in both directions: survey texts are written to a temporary
// folder and read as objects, and objects are written out and compared as text or read in again.
// On the reading side ReadText opens a file, ReadAll pulls objects until ReadObject returns false,
// and ExpectVertices compares the copied points. On the writing side MakeObject builds the
// records; a test creates the output, chooses units and minutes, writes the format header and the
// objects, and must close the file before it reads the result.
struct Vertex {
    double x, y;
};

// Plain copies of an object's values, which stay valid while ReadAll fills the same record again
// for the next object.
struct ReadBack {
    int kind;
    std::string name;
    std::vector<Vertex> vertices;
    int32_t nodeNumber;
};

// Reads from the reader's current position to the end of its objects, so a second call gives the
// objects again only after a Rewind.
std::vector<ReadBack> ReadAll(Treadxy& reader) {
    std::vector<ReadBack> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        // The node number is taken from the first four bytes of params, low byte first. It is
        // copied for every kind of object, but only the node test looks at it.
        ReadBack back{obj->kind, GetObjectLongString(obj->name), {}, platform::ReadI32LE(obj->params.data())};
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            back.vertices.push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
        }
        objects.push_back(back);
    }
    return objects;
}

// The reader is local and gone on return, so a test that needs errorText or the named points has
// to open its own. EXPECT is used because a GoogleTest ASSERT cannot stand in a function that
// returns a value.
std::vector<ReadBack> ReadText(const testsupport::TempFolder& folder, const std::string& text) {
    Treadxy reader;
    EXPECT_TRUE(reader.OpenFile(folder.write("survey.xy", text)));
    return ReadAll(reader);
}

void ExpectVertices(const std::vector<Vertex>& got, const std::vector<Vertex>& want,
                    double tolerance = 1e-6) {
    // The loop indexes both lists with one counter, so unequal sizes must stop here. The ASSERT
    // leaves only this helper; the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "vertex " << i;
    }
}

TEST(XyNumbers, DegreesMinutesSecondsAndSigns) {
    // Parts between colons count as degrees, minutes and seconds: 1:30:36 is 1 + 30/60 + 36/3600 =
    // 1.51. A minus before the degrees covers the minutes too, so -10:30 is -10.5 and not -9.5,
    // while 10:-30 subtracts and gives 9.5. In -0:30 the sign has to come from the text, since a
    // zero has no size to carry it. Empty text and words give 0.
    const std::pair<const char*, double> cases[] = {
        {"30:15:00", 30.25}, {"-10:30", -10.5}, {"-10:-30", -10.5}, {"10:-30", 9.5},   {"-0:30", -0.5},
        {"  12.5", 12.5},    {"", 0},           {"north", 0},       {"1:30:36", 1.51},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_NEAR(XyNumber(text), value, 1e-12) << text;
    }
}

struct PointCase {
    const char* label;
    std::string lines; // ends with the pair
    Vertex expected;
};

// Each entry method against a point worked out by hand.
TEST(XyRead, OnePointPerEntryMethod) {
    // Three feet make a yard and 22 yards a chain, so the feet and chains cases can both be worked
    // out from this one constant.
    const double yard = kYardInMetres;
    // Bearings run clockwise from the y axis. Distances 5 and 5 from the ends of (0,0)-(0,8) meet
    // at y = 4, x = sqrt(25 - 16) = 3; negative distances choose the left side. An angle is added
    // to the bearing of the base line: 90 + 315 = 405, which is 45. Relative polar likewise gives
    // 90 + 90 = 180, so 5 units lead to (0,-5). In grades, 100 is a right angle. After MINUTES,
    // 30.15 means 30 degrees 15 minutes, which is 30.25.
    const PointCase cases[] = {
        {"coordinates", "3,4\n", {3, 4}},
        {"distance", "DISTANCE,0,0,0,8\n5,5\n", {3, 4}},
        {"distance to the left", "DISTANCE,0,0,0,8\n-5,-5\n", {-3, 4}},
        {"bearing", "BEARING,0,0,10,0\n45,315\n", {5, 5}},
        {"angle", "ANGLE,0,0,10,0\n315,45\n", {5, 5}},
        {"polar", "POLAR,100,200\n90,10\n", {110, 200}},
        {"relative polar", "RELATIVE POLAR,0,0,10,0\n90,5\n", {0, -5}},
        {"offset to the right", "OFFSET,0,0,10,0\n4,2\n", {4, -2}},
        {"feet", "FEET\n3,6\n", {yard, 2 * yard}},
        {"chains", "CHAINS\n1,0\n", {22 * yard, 0}},
        {"grades", "GRADES\nPOLAR,0,0\n100,10\n", {10, 0}},
        {"minutes",
         "MINUTES\nPOLAR,0,0\n30.15,10\n",
         {10 * std::sin(30.25 * M_PI / 180), 10 * std::cos(30.25 * M_PI / 180)}},
        {"seconds anywhere",
         "POLAR,0,0\n30:15:00,10\n",
         {10 * std::sin(30.25 * M_PI / 180), 10 * std::cos(30.25 * M_PI / 180)}},
        {"defined point by reference", "DEFINE,a,10,20\nxy,A\n", {10, 20}},
        {"remarks are dropped", "12 (easting),7 (northing)\n", {12, 7}},
        {"last line without a line end", "METRES\r\n7,8", {7, 8}},
    };
    testsupport::TempFolder folder;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ReadBack> objects = ReadText(folder, c.lines);
        // Has to hold before objects[0] is touched; mode lines such as FEET or DEFINE must not
        // produce objects of their own.
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].kind, ObjectPoint);
        ExpectVertices(objects[0].vertices, {c.expected});
    }
}

TEST(XyRead, TraversesFromLegs) {
    testsupport::TempFolder folder;
    // The named line gives the start, and each later line is a bearing and a distance: 90,10 goes
    // east to (10,0), then 0,10 north to (10,10).
    const auto compass = ReadText(folder, "COMPASS TRAVERSE\nt,0,0\n90,10\n0,10\n");
    ASSERT_EQ(compass.size(), 1u);
    ExpectVertices(compass[0].vertices, {{0, 0}, {10, 0}, {10, 10}});
    // The first leg is a bearing; later legs turn from the previous one.
    const auto angle = ReadText(folder, "ANGLE TRAVERSE\nt,0,0\n90,10\n90,10\n270,5\n");
    ASSERT_EQ(angle.size(), 1u);
    // Each turn is measured clockwise from the direction back to the previous vertex. After the
    // leg east the way back is 270, and 270 + 90 = 360 leads north to (10,10); from there the way
    // back is 180, and 180 + 270 = 450 leads east to (15,10).
    ExpectVertices(angle[0].vertices, {{0, 0}, {10, 0}, {10, 10}, {15, 10}});
}

TEST(XyRead, GroupsSeparatedByEmptyLinesGiveOneObjectEach) {
    testsupport::TempFolder folder;
    // The second separator is a CR LF among plain LF lines, so an empty line has to be recognised
    // with either line end. One pair gives a point, an open chain a line, and a chain that returns
    // to its first pair a polygon.
    const auto objects = ReadText(folder, "1,1\n\n0,0\n5,0\n\r\n0,0\n0,5\n5,5\n0,0\n");
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].kind, ObjectPoint);
    EXPECT_EQ(objects[1].kind, ObjectLine);
    EXPECT_EQ(objects[2].kind, ObjectPolygon);
    // The repeated closing vertex stays in the list: four pairs in the text, four vertices in the
    // object.
    EXPECT_EQ(objects[2].vertices.size(), 4u);
}

TEST(XyRead, ANamedLineStartsTheNextObjectInTraverseModes) {
    testsupport::TempFolder folder;
    // No empty line stands between the two traverses; the name alone ends the first one and sets a
    // new start at (100,100).
    const auto objects = ReadText(folder, "COMPASS TRAVERSE\nfirst,0,0\n90,10\nsecond,100,100\n0,1\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, "first");
    ExpectVertices(objects[0].vertices, {{0, 0}, {10, 0}});
    EXPECT_EQ(objects[1].name, "second");
    ExpectVertices(objects[1].vertices, {{100, 100}, {100, 101}});
}

TEST(XyRead, TraversesCloseByThemselvesOrByTheCompassRule) {
    testsupport::TempFolder folder;
    // Four legs of 10 m end exactly on the start, which makes a polygon without a CLOSE line. The
    // line named next ends it and becomes the second object.
    const auto exact = ReadText(folder, "COMPASS TRAVERSE\nsq,0,0\n0,10\n90,10\n180,10\n270,10\nnext,5,5\n");
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact[0].kind, ObjectPolygon);

    // Stops 1 m east of the start: each vertex moves west by 1 m times the share of the 39 m
    // travelled before it.
    const auto adjusted = ReadText(folder, "COMPASS TRAVERSE\nt,0,0\n0,10\n90,10\n180,10\n270,9\nCLOSE\n");
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0].kind, ObjectPolygon);
    // After the first leg 10 of the 39 m are travelled, so that vertex moves west by 10/39, about
    // 0.256 m. The last vertex moves by the full 1 m and lands on the start.
    ExpectVertices(adjusted[0].vertices,
                   {{0, 0}, {-10.0 / 39, 10}, {10 - 20.0 / 39, 10}, {10 - 30.0 / 39, 0}, {0, 0}}, 1e-9);
}

TEST(XyRead, NodesAreNumberedAcrossPasses) {
    testsupport::TempFolder folder;
    Treadxy reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("n.xy", "node,1,1\n\nNode,2,2\n")));
    auto objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].kind, ObjectNode);
    EXPECT_EQ(objects[0].nodeNumber, 1);
    EXPECT_EQ(objects[1].nodeNumber, 2);
    // Rewind returns to the start of the file but leaves the node counter alone, so the first node
    // of the second pass gets number 3.
    reader.Rewind();
    objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].nodeNumber, 3);
}

TEST(XyRead, CommentLinesAndBlankLinesWithNotes) {
    testsupport::TempFolder folder;
    // A line of blanks and a note is an empty one-field line: it ends the object.
    EXPECT_EQ(ReadText(folder, "0,0\n1,1\n   ! note\n2,2\n3,3\n").size(), 2u);
    // A line starting with "!" is only a comment.
    EXPECT_EQ(ReadText(folder, "0,0\n1,1\n! note\n2,2\n3,3\n").size(), 1u);
}

TEST(XyRead, LabelsNameTheVertexOfTheirLine) {
    testsupport::TempFolder folder;
    Treadxy reader;
    // The polar pair lies at (10,0), and the label in square brackets stores that place under its
    // name. The second group refers to it in other letter case.
    ASSERT_TRUE(
        reader.OpenFile(folder.write("l.xy", "POLAR,0,0\n90,10 [Corner]\n\nCOORDINATES\nxy,corner\n")));
    const auto objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 2u);
    ExpectVertices(objects[1].vertices, {{10, 0}});
    // The named point can still be looked up after the last object has been read.
    ASSERT_NE(reader.FindNamedPoint("CORNER"), nullptr);
}

TEST(XyRead, UndefinedReferencesAndAreasListingsLeaveTheirReason) {
    testsupport::TempFolder folder;
    Treadxy reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("u.xy", "xy,nowhere\n")));
    auto objects = ReadAll(reader);
    // The undefined reference does not stop the reading: an object at (0,0) is still delivered, so
    // errorText is the only sign that its place is not real.
    EXPECT_EQ(reader.errorText, "undefined reference point [nowhere]");
    ASSERT_EQ(objects.size(), 1u);
    ExpectVertices(objects[0].vertices, {{0, 0}});

    // A second reader, so that the text checked below cannot be left over from the first file.
    Treadxy areas;
    ASSERT_TRUE(areas.OpenFile(folder.write("a.xy", "AREAS\nfield,12 square metres\n")));
    EXPECT_TRUE(ReadAll(areas).empty());
    EXPECT_EQ(areas.errorText, "Areas listing cannot be re-imported");
}

TEST(XyRead, AReadFromTheStartBeginsWithTheInitialSettings) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("s.xy", "1,2\n\nPOLAR,100,100\nFEET\n0,3\n");
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    // Gives the first vertex of the next object; each call moves the shared reader on by one
    // object.
    auto firstObject = [&front]() {
        gobRecPtr obj = NewObjectRecord();
        EXPECT_TRUE(front.ReadObject(obj.get()));
        return Vertex{static_cast<double>(obj->first->x), static_cast<double>(obj->first->y)};
    };
    // The extents pass ended in POLAR mode with feet: the first pair is still plain metres.
    const Vertex first = firstObject();
    EXPECT_DOUBLE_EQ(first.x, 1);
    EXPECT_DOUBLE_EQ(first.y, 2);
    const Vertex polar = firstObject();
    // The origin 100,100 stands before the FEET line and still counts in feet, like the distance
    // that follows it. Bearing 0 and distance 3 give (100,103) feet, which is 100/3 and 103/3
    // yards.
    EXPECT_NEAR(polar.x, YardsToMetres(100.0 / 3), 1e-9);
    EXPECT_NEAR(polar.y, YardsToMetres(103.0 / 3), 1e-9);
}

// Appends the points in the order given and closes nothing: for a polygon the caller repeats the
// first point at the end. The caller owns the returned record and lends it to the writer with
// get().
gobRecPtr MakeObject(uint8_t kind, const std::string& name, const std::vector<Vertex>& points) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    SetObjectString(obj->name, name);
    SetObjectString(obj->id, name);
    for (const Vertex& point : points) {
        AddObjectNode(obj.get(), point.x, point.y);
    }
    return obj;
}

TEST(XyWrite, CompassTraverseOfASquare) {
    testsupport::TempFolder folder;
    Treadxy writer;
    ASSERT_TRUE(writer.CreateOutput(folder.file("sq.xy")));
    writer.WriteFormatHeader(XyCompassTraverse, 0, 0, 0, 0);
    gobRecPtr square = MakeObject(ObjectPolygon, "sq", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    writer.WriteObject(square.get());
    ASSERT_TRUE(writer.CloseFile());
    const std::string text = folder.read("sq.xy");
    // The comparison starts at the units line, so text written before it does not matter here.
    const std::string body = text.substr(text.find("METRES"));
    // Numbers are 12 characters wide with six decimals. Each side becomes a bearing and a length,
    // CLOSE follows the polygon's last leg, and an empty line ends the object.
    EXPECT_EQ(body, "METRES\r\nCOMPASS TRAVERSE\r\n"
                    "sq,    0.000000,    0.000000\r\n"
                    "    0.000000,   10.000000\r\n"
                    "   90.000000,   10.000000\r\n"
                    "  180.000000,   10.000000\r\n"
                    "  270.000000,   10.000000\r\n"
                    "CLOSE\r\n\r\n");
}

TEST(XyWrite, CoordinatesWithMinutesRoundTripIncludingSignsAtZeroDegrees) {
    // Seconds keep their point under a comma locale.
    testsupport::GermanLocale german;
    testsupport::TempFolder folder;
    Treadxy writer;
    ASSERT_TRUE(writer.CreateOutput(folder.file("dms.xy")));
    writer.minutes = true;
    writer.WriteFormatHeader(XyCoordinates, 0, 0, 0, 0);
    // Both x values test the split into parts. -0.5 has zero degrees, so its minus must be written
    // separately; -1.999999 is 1 degree 59 minutes 59.9964 seconds, which rounds to 60.00 seconds
    // at two decimals.
    gobRecPtr line = MakeObject(ObjectLine, "ll", {{-0.5, 51.25}, {-1.999999, 0.0001}});
    writer.WriteObject(line.get());
    ASSERT_TRUE(writer.CloseFile());
    EXPECT_NE(folder.read("dms.xy").find("ll,  -0:30:00.00,  51:15:00.00"), std::string::npos)
        << folder.read("dms.xy");
    Treadxy reader;
    ASSERT_TRUE(reader.OpenFile(folder.file("dms.xy")));
    const auto objects = ReadAll(reader);
    ASSERT_EQ(objects.size(), 1u);
    // The tolerance is a hundredth of a second in degrees, 1 / (3600 * 100), the last digit the
    // text holds.
    ExpectVertices(objects[0].vertices, {{-0.5, 51.25}, {-1.999999, 0.0001}}, 1.0 / 360000);
}

struct ModeCase {
    int32_t mode;
    int32_t units;
    bool minutes;
};

TEST(XyWrite, EveryEntryMethodRoundTrips) {
    const ModeCase cases[] = {
        {XyCoordinates, XyMetres, false},
        {XyDistance, XyMetres, false},
        {XyBearing, XyMetres, false},
        {XyAngle, XyMetres, true},
        {XyPolar, XyFeet, false},
        {XyRelativePolar, XyYards, true},
        {XyCompassTraverse, XyChains, false},
        {XyAngleTraverse, XyMetres, true},
        {XyOffset, XyMetres, false},
    };
    // The road is open, the field returns to its first point and the mark is a single point, so
    // the three kinds can be told apart after reading. All the points lie to the left of the base
    // line used below.
    const std::vector<Vertex> road = {{10, 20}, {30, 25}, {40, 60}, {-20, -10}};
    const std::vector<Vertex> field = {{0, 0}, {0, 50}, {50, 50}, {50, 0}, {0, 0}};
    const std::vector<Vertex> mark = {{77, -33}};
    testsupport::TempFolder folder;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = folder.file("mode.xy");
        Treadxy writer;
        ASSERT_TRUE(writer.CreateOutput(path));
        // Units and minutes are set before the two header calls, and the reader gets neither: it
        // has to learn them from the file.
        writer.units = c.units;
        writer.minutes = c.minutes;
        writer.WriteHeader();
        writer.WriteFormatHeader(c.mode, -50, -50, 150, -40);
        for (const auto& obj :
             {MakeObject(ObjectLine, "road", road), MakeObject(ObjectPolygon, "field", field),
              MakeObject(ObjectPoint, "mark", mark)}) {
            writer.WriteObject(obj.get());
        }
        ASSERT_TRUE(writer.CloseFile());
        Treadxy reader;
        ASSERT_TRUE(reader.OpenFile(path));
        const auto objects = ReadAll(reader);
        ASSERT_EQ(objects.size(), 3u) << folder.read("mode.xy");
        EXPECT_EQ(objects[0].kind, ObjectLine);
        EXPECT_EQ(objects[0].name, "road");
        // A millimetre of tolerance leaves room for the rounding of distances and angles in the
        // text.
        ExpectVertices(objects[0].vertices, road, 1e-3);
        EXPECT_EQ(objects[1].kind, ObjectPolygon);
        ExpectVertices(objects[1].vertices, field, 1e-3);
        EXPECT_EQ(objects[2].kind, ObjectPoint);
        ExpectVertices(objects[2].vertices, mark, 1e-3);
    }
}

TEST(XyWrite, AreasListingAndNamesWrittenWithoutFieldCharacters) {
    testsupport::TempFolder folder;
    Treadxy writer;
    ASSERT_TRUE(writer.CreateOutput(folder.file("areas.xy")));
    writer.WriteFormatHeader(XyAreas, 0, 0, 0, 0);
    // In this format a comma separates fields, an exclamation mark starts a note and a square
    // bracket starts a label. Left in a name they would split the line, so each is written as a
    // blank.
    gobRecPtr field = MakeObject(ObjectPolygon, "a,b!c[d", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    writer.WriteObject(field.get());
    ASSERT_TRUE(writer.CloseFile());
    const std::string text = folder.read("areas.xy");
    EXPECT_NE(text.find("AREAS\r\na b c d,"), std::string::npos) << text;
    Treadxy reader;
    ASSERT_TRUE(reader.OpenFile(folder.file("areas.xy")));
    EXPECT_TRUE(ReadAll(reader).empty());
}

} // namespace
