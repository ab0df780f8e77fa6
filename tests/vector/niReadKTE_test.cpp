// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/niReadKTE.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/KeyState.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

using nDataRead::TdataRead;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Builds an unflagged object from its vertices. The name follows from the id: "L1" gives "name of
// L1", while the default "none" gives the name "none". The expected file texts below rely on this.
gobRecPtr MakeObject(uint8_t kind, const Points& points, const std::string& id = "none") {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    for (const auto& [x, y] : points) {
        AddObjectNode(obj.get(), x, y);
    }
    RecalcObjectExtents(obj.get());
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, id == "none" ? "none" : "name of " + id);
    return obj;
}

// A polygon of two parts: an outer square and a square hole. The first part ends with a pen-up
// vertex; keep flags mark the ends of both parts.
gobRecPtr TwoPartPolygon(const std::string& id) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = ObjectPolygon;
    obj->flags = ObjectSeveralParts;
    // Both rings are closed by repeating their first vertex, so the outer square has five entries
    // for its four corners.
    const Points outer = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const Points hole = {{20, 20}, {40, 20}, {40, 40}, {20, 20}};
    for (size_t i = 0; i < outer.size(); ++i) {
        uint8_t flag = i == 0 ? NodeKeep : 0;
        // The last outer vertex gets both flags: the pen-up parts the square from the hole. The
        // hole's own last vertex gets the keep flag alone, as no part follows it.
        if (i + 1 == outer.size()) {
            flag = NodeKeep | NodePenUp;
        }
        AddObjectNodeFlagged(obj.get(), flag, outer[i].first, outer[i].second);
    }
    for (size_t i = 0; i < hole.size(); ++i) {
        AddObjectNodeFlagged(obj.get(), i == 0 || i + 1 == hole.size() ? NodeKeep : 0, hole[i].first,
                             hole[i].second);
    }
    RecalcObjectExtents(obj.get());
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, "parcel");
    obj->styleNumber = 12;
    return obj;
}

// Collects the flags along the vertex chain in order, so that a test can compare them as one list;
// an object without vertices gives an empty list.
std::vector<uint8_t> Flags(const gobRec& obj) {
    std::vector<uint8_t> flags;
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        flags.push_back(v->flag);
    }
    return flags;
}

// Converts each coordinate to double. Exact comparison works in the tests because they use it on
// small whole numbers.
Points Vertices(const gobRec& obj) {
    Points points;
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        points.emplace_back(static_cast<double>(v->x), static_cast<double>(v->y));
    }
    return points;
}

// Gives each test a temporary data folder of its own, inside a folder made for that test. Staging
// files can then be looked for without meeting those of anything else. The former global
// TempDataFolder is put back afterwards.
class ExportFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTempData = TempDataFolder;
        TempDataFolder = folder.file("tempdata/");
        ASSERT_TRUE(CreateFolderPath(TempDataFolder));
    }
    void TearDown() override {
        TempDataFolder = m_savedTempData;
        // One test leaves Escape held down; without this release the key would still be down in
        // the tests that run after it.
        platform::ReleaseAllKeys();
    }

    // The staging files of the writer are gone once a file is finished.
    void ExpectNoStagingFileLeft() {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(TempDataFolder)) {
            left.push_back(entry.path().filename().string());
        }
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(left.empty()) << left.front();
    }

    testsupport::TempFolder folder;

private:
    std::string m_savedTempData;
};

// The attribute table of the writer: key column ID, then a text, a number with decimals, a
// whole number, a logical and a date column.
std::string WriteAttributeTable(testsupport::TempFolder& folder) {
    // The ID column links a record to the object with the same id: "P1" is the polygon and "L1"
    // the line of the round trip. The other five columns become the numbered fields of the export
    // file.
    const std::string path = folder.file("attributes.dbf");
    ndDBF::TdbfMake make;
    make.AddField("ID", 'C', 15, 0);
    make.AddField("OWNER", 'C', 20, 0);
    make.AddField("AREA", 'N', 12, 2);
    make.AddField("PLOTS", 'N', 6, 0);
    make.AddField("SOLD", 'L', 1, 0);
    make.AddField("SURVEYED", 'D', 8, 0);
    EXPECT_TRUE(make.MakeTable(path)) << make.LastError() << " " << TempFolder();
    ndDBF::Tdbf table;
    EXPECT_TRUE(table.OpenTable(path));
    const int32_t record = table.AppendBlankRecord();
    table.WriteText(0, record, "P1");
    table.WriteText(1, record, "Mrs Ågren");
    table.WriteReal(2, record, 9600.25);
    table.WriteInteger(3, record, 4);
    table.WriteLogical(4, record, true);
    table.WriteDate(5, record, EncodeDate(2021, 3, 5));
    // This record leaves AREA, PLOTS and SURVEYED blank, to show how blanks are exported: 0.00, 0
    // and an empty date.
    const int32_t other = table.AppendBlankRecord();
    table.WriteText(0, other, "L1");
    table.WriteText(1, other, "council");
    table.WriteLogical(4, other, false);
    return path;
}

TEST_F(ExportFile, RoundTripOfAComplexPolygonWithItsAttributes) {
    const std::string path = folder.file("parcels.kte");
    {
        Tvector out;
        out.SetAttributeTable(WriteAttributeTable(folder));
        ASSERT_TRUE(out.CreateFile(path));
        out.SetDecimals(2);
        auto polygon = TwoPartPolygon("P1");
        // With two decimals set, 250.126 is written as 250.13, both as a coordinate and in the
        // header's extents.
        auto line = MakeObject(ObjectLine, {{-50, 10}, {250.126, 30}}, "L1");
        EXPECT_TRUE(out.WriteObject(polygon.get()));
        EXPECT_TRUE(out.WriteObject(line.get()));
        out.Close();
    }
    ExpectNoStagingFileLeft();
    const std::string text = folder.read("parcels.kte");
    // The header comes first, with the field list, the count, the extents and the units.
    EXPECT_EQ(text.rfind("[header]\r\nfields=5\r\nfield 1=S,OWNER,20\r\nfield 2=R,AREA,2\r\n"
                         "field 3=I,PLOTS\r\nfield 4=B,SOLD\r\nfield 5=D,SURVEYED\r\nobjects=2\r\n"
                         "min x=-50.00\r\nmin y=0.00\r\nmax x=250.13\r\nmax y=100.00\r\nunits=metres\r\n",
                         0),
              0u)
        << text;
    // The field values come from the record whose ID is P1. The name is exported with one byte,
    // C5, for its first letter, though the source text uses UTF-8. Logical true becomes Y, and the
    // date has its day first, without leading zeros.
    EXPECT_NE(
        text.find("\r\n[object 1]\r\ntype=complex polygon\r\nloops=2\r\nid=P1\r\nname=parcel\r\nstyle=12\r\n"
                  "field 1=Mrs \xC5gren\r\nfield 2=9600.25\r\nfield 3=4\r\nfield 4=Y\r\nfield 5=5/3/2021\r\n"
                  "\r\n[object 1-loop 1]\r\ncoordinates=5\r\n1=0.00,0.00\r\n"),
        std::string::npos)
        << text;
    // Vertex numbering starts again at 1 in each loop.
    EXPECT_NE(text.find("[object 1-loop 2]\r\ncoordinates=4\r\n1=20.00,20.00\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("[object 2]\r\ntype=line\r\nid=L1\r\nname=name of L1\r\nstyle=0\r\nfield 1=council\r\n"
                  "field 2=0.00\r\nfield 3=0\r\nfield 4=N\r\nfield 5=\r\ncoordinates=2\r\n1=-50.00,10.00\r\n"
                  "2=250.13,30.00\r\n"),
        std::string::npos)
        << text;

    const std::string rebuilt = folder.file("rebuilt.dbf");
    Tvector in;
    // When reading, the attribute table is an output: it names the file to be rebuilt from the
    // header's field list and each object's field values.
    in.SetAttributeTable(rebuilt);
    ASSERT_TRUE(in.Open(path));
    double minX, minY, maxX, maxY;
    in.GetExtents(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, -50);
    // The extents are those written in the header, so the rounded 250.13 comes back and not
    // 250.126.
    EXPECT_DOUBLE_EQ(maxX, 250.13);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPolygon);
    EXPECT_EQ(obj->flags & ObjectSeveralParts, ObjectSeveralParts);
    EXPECT_EQ(GetObjectString(obj->id), "P1");
    EXPECT_EQ(GetObjectString(obj->name), "parcel");
    EXPECT_EQ(obj->styleNumber, 12);
    EXPECT_EQ(
        Vertices(*obj),
        (Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {20, 20}, {40, 20}, {40, 40}, {20, 20}}));
    // The file holds no flags; they are rebuilt from the loops. Each loop's ends get the keep
    // flag, and the first loop's last vertex also gets the pen-up that parts it from the hole.
    EXPECT_EQ(Flags(*obj),
              (std::vector<uint8_t>{NodeKeep, 0, 0, 0, NodeKeep | NodePenUp, NodeKeep, 0, 0, NodeKeep}));
    // One object of two has been read: 50 percent.
    EXPECT_DOUBLE_EQ(in.PercentDone(), 50);
    ASSERT_TRUE(in.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectLine);
    // A tolerance is needed because 250.13 has no exact binary form and a vertex holds fewer
    // digits than a double.
    EXPECT_NEAR(static_cast<double>(obj->last->x), 250.13, 1e-9);
    EXPECT_FALSE(in.ReadObject(obj.get()));
    in.Close();

    TdataRead table;
    table.Open(rebuilt);
    // The key column comes first, followed by the five fields, so field 1 is column 1.
    ASSERT_EQ(table.ColumnCount(), 6);
    ASSERT_EQ(table.RecordCount(), 2);
    std::string value;
    table.GetText(0, 0, value);
    EXPECT_EQ(value, "P1");
    table.GetText(1, 0, value);
    EXPECT_EQ(value, "Mrs Ågren");
    EXPECT_DOUBLE_EQ(table.GetReal(2, 0), 9600.25);
    EXPECT_EQ(table.ColumnDecimals(2), 2);
    EXPECT_EQ(table.GetInteger(3, 0), 4);
    EXPECT_TRUE(table.GetBoolean(4, 0));
    EXPECT_FALSE(table.GetBoolean(4, 1));
    EXPECT_DOUBLE_EQ(table.GetDate(5, 0), EncodeDate(2021, 3, 5));
    table.GetText(5, 1, value);
    // This accepts both an empty value and one of spaces alone.
    EXPECT_EQ(value.find_first_not_of(' '), std::string::npos) << "a blank date stays blank: " << value;
    ExpectNoStagingFileLeft();
}

TEST_F(ExportFile, AHandWrittenFileReadsAsDescribed) {
    // The type is matched without regard to case or outer spaces, as " Line " and "TEXT" show. The
    // objects leave out or spoil different keys, so that each default can be checked.
    const std::string path = folder.write(
        "hand.kte", "[header]\r\nobjects=7\r\nmin x=0\r\nmin y=0\r\nmax x=3000\r\nmax y=600\r\n"
                    "units=Feet\r\n"
                    "\r\n[object 1]\r\ntype= Line \r\nid=A7\r\nstyle=-4\r\ncoordinates=3\r\n"
                    "1=1000,0\r\n2=2000,300\r\n3=3000\r\n"
                    "\r\n[object 2]\r\ntype=note\r\ncolour=10,20,30\r\ncoordinates=1\r\n1=5,5\r\n"
                    "\r\n[object 3]\r\ntype=note\r\ncolour=-1\r\n"
                    "\r\n[object 4]\r\ntype=TEXT\r\nheight=-2\r\nname=label\r\n"
                    "coordinates=1\r\n1=1,2\r\n"
                    // object 5 has no section at all
                    "\r\n[object 6]\r\ntype=circle\r\n"
                    "\r\n[object 7]\r\ntype=line\r\n");
    TreadKTE reader;
    ASSERT_TRUE(reader.ReadHeader(path));
    EXPECT_EQ(reader.objects, 7);
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // Extents in feet are converted to metres with a foot of 0.914401828 / 3, about 0.3048006:
    // 3000 feet give 914.401828 and 600 give 182.8803656.
    EXPECT_NEAR(maxX, 914.401828, 1e-9);
    EXPECT_NEAR(maxY, 182.8803656, 1e-9);

    // One record serves all the reads, so nothing of an earlier object may show through in a later
    // one.
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectLine);
    EXPECT_EQ(GetObjectString(obj->id), "A7");
    EXPECT_EQ(GetObjectString(obj->name), "A7") << "no name: the id stands for it";
    // The negative style -4 is read as 0.
    EXPECT_EQ(obj->styleNumber, 0);
    ASSERT_EQ(obj->count, 3);
    // The expected value is passed through Real48 too, so both sides are rounded alike and can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(static_cast<double>(obj->first->x), static_cast<double>(Real48(1000 * 0.914401828 / 3)));
    EXPECT_NEAR(static_cast<double>(obj->first->x), 304.8006093, 1e-6);
    EXPECT_EQ(static_cast<double>(obj->first->y), 0);
    EXPECT_NEAR(static_cast<double>(obj->last->x), 914.401828, 1e-6);
    EXPECT_EQ(static_cast<double>(obj->last->y), 0) << "a value without a comma has y 0";
    EXPECT_EQ(Flags(*obj), (std::vector<uint8_t>{NodeKeep, 0, NodeKeep}));

    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectNote);
    EXPECT_EQ(obj->params[0], 10);
    EXPECT_EQ(obj->params[1], 20);
    EXPECT_EQ(obj->params[2], 30);
    EXPECT_EQ(GetObjectString(obj->id), "none");

    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ((std::vector<int>{obj->params[0], obj->params[1], obj->params[2]}),
              (std::vector<int>{255, 255, 220}))
        << "a negative colour is pale yellow";

    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectText);
    EXPECT_EQ(static_cast<double>(Real48::FromBytes(obj->params.data())), 5) << "a height not above 0 is 5";
    EXPECT_EQ(GetObjectString(obj->name), "label");

    ASSERT_TRUE(reader.ReadObject(obj.get())) << "a missing section reads as a point";
    EXPECT_EQ(obj->kind, ObjectPoint);
    // The previous object was a text named "label" with one vertex; the missing section leaves
    // neither behind.
    EXPECT_EQ(obj->count, 0);
    EXPECT_EQ(GetObjectString(obj->id), "none");
    EXPECT_EQ(GetObjectString(obj->name), "none");

    EXPECT_FALSE(reader.ReadObject(obj.get())) << "an unknown type ends the reading";
    // The circle that ended the reading counts as passed: 6 of 7 objects, about 85.7 percent.
    EXPECT_DOUBLE_EQ(reader.PercentDone(), 600.0 / 7.0);

    TreadKTE missing;
    EXPECT_FALSE(missing.ReadHeader(folder.file("missing.kte")));
    // The word "none" and an empty path are refused as file names, and a header that announces no
    // objects is refused as well.
    EXPECT_FALSE(missing.ReadHeader("none"));
    EXPECT_FALSE(missing.ReadHeader(""));
    TreadKTE empty;
    EXPECT_FALSE(empty.ReadHeader(folder.write("empty.kte", "[header]\r\nobjects=0\r\n")));
}

TEST_F(ExportFile, CountsBeyondTheKeysPresentReadAsMissingVertices) {
    const std::string path =
        folder.write("sparse.kte", "[header]\r\nobjects=2\r\n"
                                   "[object 1]\r\ntype=line\r\ncoordinates=6\r\n1=5,5\r\n3=7,7\r\n"
                                   "[object 2]\r\ntype=complex polygon\r\nloops=2000000000\r\n"
                                   "[object 2-loop 3]\r\ncoordinates=2000000000\r\n1=1,1\r\n2=2,1\r\n");
    TreadKTE reader;
    ASSERT_TRUE(reader.ReadHeader(path));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    // Vertices 2, 4, 5 and 6 are missing and read as 0,0; 5 and 6 repeat 4, and the last of
    // them gives its keep flag to the vertex they repeat.
    EXPECT_EQ(Vertices(*obj), (Points{{5, 5}, {0, 0}, {7, 7}, {0, 0}}));
    EXPECT_EQ(Flags(*obj), (std::vector<uint8_t>{NodeKeep, 0, 0, NodeKeep}));
    ASSERT_TRUE(reader.ReadObject(obj.get())) << "a huge count must not hang the reader";
    // Only loop 3 exists, and it has only keys 1 and 2. The absent loops add no vertices, and the
    // long run of missing vertices shrinks to a single 0,0.
    EXPECT_EQ(Vertices(*obj), (Points{{1, 1}, {2, 1}, {0, 0}}));
    // The pen-up is set here because loop 3 is not the last of the loops announced, whereas the
    // hole in the round trip was the last and ended without one.
    EXPECT_EQ(Flags(*obj), (std::vector<uint8_t>{NodeKeep, 0, NodeKeep | NodePenUp}));
}

TEST_F(ExportFile, HeaderCountsAreHeldToWhatTheFileHolds) {
    // 27 bytes that once asked for two thousand million fields, and objects far beyond the
    // sections present: neither loops its count.
    const std::string path =
        folder.write("counts.kte", "[header]\r\nfields=2000000000\r\nfield 1=I,PLOTS\r\n"
                                   "objects=2000000000\r\n"
                                   "[object 1]\r\ntype=point\r\ncoordinates=1\r\n1=3,4\r\nfield 1=7\r\n"
                                   "[object 3]\r\ntype=line\r\ncoordinates=2\r\n1=0,0\r\n2=1,1\r\n");
    {
        TreadKTE reader;
        // The table path is set before ReadHeader, which reads the field list that the table is
        // built from.
        reader.attributeTable = folder.file("counts.dbf");
        ASSERT_TRUE(reader.ReadHeader(path));
        EXPECT_EQ(reader.objects, 3) << "the highest object section bounds the count";
        gobRecPtr obj = NewObjectRecord();
        std::vector<int> kinds;
        while (reader.ReadObject(obj.get())) {
            kinds.push_back(obj->kind);
        }
        // Section 2 is missing and reads as a point between the two objects that are present, so
        // object numbers keep their places.
        EXPECT_EQ(kinds, (std::vector<int>{ObjectPoint, ObjectPoint, ObjectLine}));
    }
    TdataRead table;
    table.Open(folder.file("counts.dbf"));
    // The key column and the one field described make two columns, whatever the header's count
    // says. The field's value is found although it stands after the coordinates.
    ASSERT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.GetInteger(1, 0), 7);
}

TEST_F(ExportFile, WritingPassesOverOtherKindsAndWritesTextsNotesAndExtraKeys) {
    const std::string path = folder.file("mixed.kte");
    {
        TreadKTE writer;
        writer.CreateFile(path);
        writer.ResetExtents();
        auto circle = MakeObject(ObjectCircle, {{0, 0}, {5, 0}});
        auto embedded = MakeObject(ObjectEmbeddedFile, {{0, 0}});
        // Circles and embedded files are passed over without using up a number, so the text that
        // follows becomes object 1 and objectsDone ends at 4.
        writer.WriteObjectAll(circle.get());
        writer.WriteObjectAll(embedded.get());

        // With two vertices the rotation comes from the direction between them: from 0,0 to 10,10
        // rises at 45 degrees and is written as -45.0. Placement 1 is written as "centre".
        auto text = MakeObject(ObjectText, {{0, 0}, {10, 10}}, "T1");
        Real48(2.5).ToBytes(text->params.data());
        text->placement = 1;
        writer.WriteObjectAll(text.get());

        auto rotated = MakeObject(ObjectText, {{0, 0}}, "T2");
        // With a single vertex the rotation comes from params, in tenths of a degree, low byte
        // first: 900 is 132 + 3 * 256 and is written as 90.0. Placement 7 is written as "curved".
        rotated->params[6] = static_cast<uint8_t>(900 & 0xFF);
        rotated->params[7] = static_cast<uint8_t>(900 >> 8);
        rotated->placement = 7;
        writer.WriteObjectAll(rotated.get());

        auto note = MakeObject(ObjectNote, {{3, 4}}, "N1");
        note->params[0] = 10;
        note->params[1] = 20;
        note->params[2] = 30;
        // The extra text is split at commas into key=value pairs. Outer spaces and quotes are
        // dropped, a piece without an equals sign is left out, and "length=" is kept with an empty
        // value. With the three switches false, the note is written without name, style or
        // coordinates.
        writer.WriteObject(note.get(), false, false, false,
                           R"( layer=roads ,"area=12.5",no pair here,length=)");
        auto polygon = TwoPartPolygon("P1");
        // With the same switches false, the polygon of two parts is written as a plain "polygon"
        // and not as a "complex polygon".
        writer.WriteObject(polygon.get(), false, false, false, "");
        EXPECT_EQ(writer.objectsDone, 4);
    }
    ExpectNoStagingFileLeft();
    const std::string text = folder.read("mixed.kte");
    EXPECT_NE(text.find("objects=4\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("type=circle"), std::string::npos);
    EXPECT_NE(text.find("[object 1]\r\ntype=text\r\nid=T1\r\nname=name of T1\r\nstyle=0\r\nheight=2.500\r\n"
                        "justification=centre\r\nrotation=-45.0\r\ncoordinates=2\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[object 2]\r\ntype=text\r\nid=T2\r\nname=name of T2\r\nstyle=0\r\nheight=0.000\r\n"
                        "justification=curved\r\nrotation=90.0\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[object 3]\r\ntype=note\r\nid=N1\r\nlayer=roads\r\narea=12.5\r\nlength=\r\n"
                        "colour=10,20,30\r\n\r\n[object 4]\r\ntype=polygon\r\nid=P1\r\n"),
              std::string::npos)
        << text;

    TreadKTE reader;
    ASSERT_TRUE(reader.ReadHeader(path));
    gobRecPtr obj = NewObjectRecord();
    // The two texts are read first to reach the note, whose colour must survive although it has no
    // coordinates in the file.
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectNote);
    EXPECT_EQ((std::vector<int>{obj->params[0], obj->params[1], obj->params[2]}),
              (std::vector<int>{10, 20, 30}));
}

TEST_F(ExportFile, WritingNoObjectsGivesTheEmptyExtents) {
    const std::string path = folder.file("none.kte");
    {
        // Close is not called here; the file is finished when the writer leaves its scope.
        Tvector out;
        ASSERT_TRUE(out.CreateFile(path));
    }
    const std::string text = folder.read("none.kte");
    EXPECT_EQ(text.rfind("[header]\r\nobjects=0\r\nmin x=", 0), 0u) << text;
    const std::string extents = text.substr(text.find("min x="), text.find("units=") - text.find("min x="));
    // None of the keys in this stretch contains an "e", so one found here could only belong to an
    // exponent.
    EXPECT_EQ(extents.find_first_of("eE", 1), std::string::npos) << "fixed-point notation: " << extents;
    std::string rest = text.substr(text.find("min x=") + 6);
    double value = 0;
    ASSERT_TRUE(ParseReal(rest.substr(0, rest.find('\r')), value));
    // The extents start inverted, with a huge minimum and an equally huge negative maximum, so
    // that any ordinary object would replace both. With no objects they are written as they stand.
    EXPECT_DOUBLE_EQ(value, 9.9e32);
    rest = text.substr(text.find("max y=") + 6);
    ASSERT_TRUE(ParseReal(rest.substr(0, rest.find('\r')), value));
    EXPECT_DOUBLE_EQ(value, -9.9e32);
    // The last 14 characters are the units line with its line end, so nothing follows the header.
    EXPECT_EQ(text.substr(text.size() - 14), "units=metres\r\n");
}

TEST_F(ExportFile, TheFrontReadsExportFilesByObjectNumber) {
    const std::string path = folder.file("three.kte");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(path));
        auto a = MakeObject(ObjectPoint, {{1, 1}}, "a");
        auto b = MakeObject(ObjectLine, {{2, 2}, {3, 3}}, "b");
        auto c = MakeObject(ObjectPoint, {{4, 4}}, "c");
        // A closed ring of three entries has only two different corners. WriteObject refuses it
        // with false, and it is not counted in the file.
        auto shortPolygon = MakeObject(ObjectPolygon, {{0, 0}, {1, 0}, {0, 0}}, "d");
        EXPECT_TRUE(out.WriteObject(a.get()));
        EXPECT_TRUE(out.WriteObject(b.get()));
        EXPECT_TRUE(out.WriteObject(c.get()));
        EXPECT_FALSE(out.WriteObject(shortPolygon.get()));
    }
    Tvector in;
    ASSERT_TRUE(in.Open(path));
    EXPECT_EQ(in.CountKind(ObjectPoint), 2);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(obj.get())) << "counting rewinds";
    EXPECT_EQ(GetObjectString(obj->id), "a");
    // Seek counts from 0, so 2 is the third object. After the read, position still names the
    // object just read and not the next one.
    in.Seek(2);
    ASSERT_TRUE(in.ReadObject(obj.get()));
    EXPECT_EQ(GetObjectString(obj->id), "c");
    EXPECT_EQ(in.position, 2);
    // Three objects of three: the refused polygon has left no trace in the count.
    EXPECT_DOUBLE_EQ(in.PercentDone(), 100);
    in.Rewind();
    // The point at 1,1 lies outside the box and is skipped; the line from 2,2 to 3,3 lies inside.
    ASSERT_TRUE(in.ReadObjectInBox(obj.get(), 1.5, 1.5, 3.5, 3.5));
    EXPECT_EQ(GetObjectString(obj->id), "b");
    // After rewinding there are objects to read again, so the false result below can come only
    // from the key, not from the end of the file.
    in.Rewind();
    platform::SetKeyDown(27, true);
    EXPECT_FALSE(in.ReadObject(obj.get())) << "Escape ends the read";
}

TEST_F(ExportFile, AFileThatCannotBeMadeIsReportedByTheFront) {
    // The log is shared, so it is cleared first; otherwise lines from earlier tests would upset
    // the count of one.
    ClearVectorLogLines();
    Tvector out;
    EXPECT_FALSE(out.CreateFile(folder.file("no such folder/out.kte")));
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("out.kte"), std::string::npos) << VectorLogLines()[0];
    TreadKTE writer;
    // The two classes report the same failure differently: Tvector returns false and logs a line
    // with the file name, while TreadKTE throws. After the throw the writer must not count as
    // writing.
    EXPECT_THROW(writer.CreateFile(folder.file("no such folder/out.kte")), KteWriteError);
    EXPECT_FALSE(writer.writing);
}

// An export replaces its target only when it is whole: the old file stays while it is written
// and when a write fails.
TEST_F(ExportFile, TheOldFileStaysUntilTheExportIsWholeAndAfterAFailedOne) {
    const std::string path = folder.write("old.kte", "the old export");
    auto line = MakeObject(ObjectLine, {{2, 2}, {3, 3}}, "b");
    {
        TreadKTE writer;
        writer.CreateFile(path);
        writer.WriteObjectAll(line.get());
        // The object has been handed over, yet the target still has its old content; it is
        // replaced once Finish has succeeded.
        EXPECT_EQ(folder.read("old.kte"), "the old export");
        writer.Finish();
    }
    const std::string whole = folder.read("old.kte");
    EXPECT_EQ(whole.rfind("[header]\r\nobjects=1\r\n", 0), 0u) << whole;

    bool failed = false;
    {
        // The limit is declared before the writer, so it is still in force when the writer is
        // destroyed after a failure. Two thousand lines are far more than it allows, while the
        // single-object export above was made without it.
        const testsupport::FileSizeLimit limit(3000);
        // Without a working limit the long export would succeed and replace the file, so the test
        // stops here if the limit is not active.
        ASSERT_TRUE(limit.Active());
        TreadKTE writer;
        writer.CreateFile(path);
        // The failure may surface during any of the writes or only in Finish, so both stand inside
        // the try.
        try {
            for (int i = 0; i < 2000; ++i)
                writer.WriteObjectAll(line.get());
            writer.Finish();
        } catch (const KteWriteError&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(folder.read("old.kte"), whole) << "the old file stays";
    // A failed export must leave no partial file beside its target either.
    for (const std::string& entry : platform::FolderEntries(folder.path()))
        EXPECT_EQ(entry.find(".part"), std::string::npos) << entry;
}

} // namespace
