// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/niImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/FileOperations.h"
#include "platform/MessageService.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/support/NtfFixture.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using geometrytest::LineToolTest;
using niImport::TimportEnd;

// Every object of a vector file read through the front, in file order.
std::vector<gobRecPtr> ReadThroughFront(const std::string& path) {
    // A file that can't be opened gives an empty list, just like a file without objects. A test
    // that expects no objects must therefore check the opening separately.
    std::vector<gobRecPtr> objects;
    Tvector front;
    if (!front.Open(path))
        return objects;
    // Each round needs a new record because the previous one was moved into the list. The record
    // offered to the read that fails is dropped.
    for (gobRecPtr obj = NewObjectRecord(); front.ReadObject(obj.get()); obj = NewObjectRecord())
        objects.push_back(std::move(obj));
    return objects;
}

// The order of the objects is kept, so comparing two lists of names checks the sequence as well as
// the content.
std::vector<std::string> NamesOf(const std::vector<gobRecPtr>& objects) {
    std::vector<std::string> names;
    for (const gobRecPtr& obj : objects)
        names.push_back(GetObjectString(obj->name));
    return names;
}

std::vector<int> KindsOf(const std::vector<gobRecPtr>& objects) {
    std::vector<int> kinds;
    for (const gobRecPtr& obj : objects)
        kinds.push_back(obj->kind);
    return kinds;
}

// Gives the conversion tests their sources. A test writes a drawing or a foreign file into the
// files folder, runs one niImport function on it and reads the target back through
// ReadThroughFront, so a conversion is judged by what a reader finds in its output.
class Import : public LineToolTest {
protected:
    // A drawing of a polygon, a line, a point and a second line, each named.
    std::string MixedDrawing() {
        // The order matters to the tests: the polygon comes first, so an export that takes its
        // kind from the first object picks polygons. There are two lines and one of each other
        // kind, which makes a wrong selection show in the count.
        std::vector<gobRecPtr> objects;
        objects.push_back(geometrytest::Named(
            geometrytest::ObjectOfChain(ObjectPolygon, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), "field",
            "F1", 3));
        objects.push_back(
            geometrytest::Named(geometrytest::ObjectOfChain(ObjectLine, {{0, 0}, {20, 5}}), "lane", "L1", 4));
        objects.push_back(
            geometrytest::Named(geometrytest::ObjectOfChain(ObjectPoint, {{5, 5}}), "well", "P1", 5));
        objects.push_back(
            geometrytest::Named(geometrytest::ObjectOfChain(ObjectLine, {{1, 1}, {2, 9}}), "track", "L2", 4));
        const std::string path = files.file("mixed.dra");
        EXPECT_TRUE(geometrytest::WriteDrawing(path, objects));
        return path;
    }
    // Lines on three DXF layers.
    std::string LayeredDxf() {
        // DXF text alternates a group code line with a value line: 0 starts an entity, 8 names its
        // layer, 10 and 20 give the start and 11 and 21 the end. Each line here runs from 0 0 to
        // 10 5, so only the layers differ. ROADS is also the beginning of ROADS2, which exposes a
        // filter that compares prefixes.
        std::string text = "0\nSECTION\n2\nENTITIES\n";
        for (const char* layer : {"ROADS", "ROADS2", "RIVERS"})
            text += std::string("0\nLINE\n8\n") + layer + "\n10\n0\n20\n0\n11\n10\n21\n5\n";
        return files.write("layers.dxf", text + "0\nENDSEC\n0\nEOF\n");
    }
};

TEST_F(Import, DxfLayersAreFilteredByExactName) {
    const std::string dxf = LayeredDxf();
    // Both none and an empty filter keep everything. Kept lines stay in file order, so
    // RIVERS,ROADS2 still gives ROADS2 first. The comparison minds case: roads matches no layer,
    // and the import still ends as Done with an empty drawing.
    const struct {
        const char* filter;
        std::vector<std::string> kept;
    } rows[] = {
        {"none", {"ROADS", "ROADS2", "RIVERS"}},
        {"", {"ROADS", "ROADS2", "RIVERS"}},
        {"ROADS", {"ROADS"}},
        {"RIVERS,ROADS2", {"ROADS2", "RIVERS"}},
        {"roads", {}},
    };
    for (const auto& row : rows) {
        const std::string target = files.file("layers.dra");
        // Every row writes the same target, so objects left from the row before would show up in
        // the names.
        ASSERT_EQ(niImport::ImportDxf(dxf, target, row.filter), TimportEnd::Done) << row.filter;
        EXPECT_EQ(NamesOf(ReadThroughFront(target)), row.kept) << row.filter;
    }
    const std::string list = files.file("layers.txt");
    ASSERT_TRUE(niImport::ListDxfLayers(dxf, list));
    // The list is sorted by name, unlike the file, where RIVERS comes last, and each name ends
    // with a carriage return and line feed.
    EXPECT_EQ(files.read("layers.txt"), "RIVERS\r\nROADS\r\nROADS2\r\n");
}

TEST_F(Import, AShapefileImportsAsTheReaderReadsItWithItsTable) {
    const std::string drawing = MixedDrawing();
    const std::string shapefile = files.file("lines.shp");
    // The export also leaves lines.dbf beside the shapefile; its content is compared with the
    // imported table at the end.
    ASSERT_EQ(niImport::ExportShape(drawing, shapefile, "line"), TimportEnd::Done);
    const std::string imported = files.file("lines.dra");
    const std::string table = files.file("tables/lines.dbf");
    // The table goes to a folder of its own, because lines.dbf beside the shapefile already exists
    // and would hide an import that wrote no table.
    std::filesystem::create_directories(files.file("tables"));
    ASSERT_EQ(niImport::ImportShape(shapefile, imported, table), TimportEnd::Done);
    const std::vector<gobRecPtr> read = ReadThroughFront(shapefile);
    const std::vector<gobRecPtr> written = ReadThroughFront(imported);
    ASSERT_EQ(read.size(), 2u) << "the two lines";
    // The sizes must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(written.size(), read.size());
    for (size_t k = 0; k < read.size(); ++k) {
        // The drawing writer marks the lines it wrote; nothing else may differ.
        EXPECT_TRUE(written[k]->flags & ObjectWritten) << k;
        written[k]->flags &= static_cast<uint8_t>(~ObjectWritten);
        EXPECT_EQ(geometrytest::ObjectDifference(*read[k], *written[k]), "") << k;
    }
    EXPECT_EQ(files.read("tables/lines.dbf"), files.read("lines.dbf"));
    // A missing source ends as Failed, and the fault text names the file so that the user can tell
    // which one was meant.
    EXPECT_EQ(niImport::ImportShape(files.file("missing.shp"), imported, "none"), TimportEnd::Failed);
    EXPECT_NE(niImport::ImportFaultText().find("missing.shp"), std::string::npos);
}

TEST_F(Import, TypeWordsPickTheKindOfAnExport) {
    // Case is ignored for the known words. Other words fall back differently for each format: area
    // becomes a polygon for shapefiles, a point for Idrisi files and 0 for Ungenerate files. With
    // none, the last two both give 0, while shapefiles take polygons.
    const struct {
        const char* word;
        int shape, idrisi, ungen;
    } rows[] = {
        {"polygon", ObjectPolygon, ObjectPolygon, ObjectPolygon},
        {"Line", ObjectLine, ObjectLine, ObjectLine},
        {"POINT", ObjectPoint, ObjectPoint, ObjectPoint},
        {"none", ObjectPolygon, 0, 0},
        {"area", ObjectPolygon, ObjectPoint, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(niImport::ShapeExportKind(row.word), row.shape) << row.word;
        EXPECT_EQ(niImport::IdrisiExportKind(row.word), row.idrisi) << row.word;
        EXPECT_EQ(niImport::UngenExportKind(row.word), row.ungen) << row.word;
    }
}

TEST_F(Import, ExportsKeepOnlyTheirKind) {
    const std::string drawing = MixedDrawing();
    const std::string points = files.file("points.shp");
    ASSERT_EQ(niImport::ExportShape(drawing, points, "point"), TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(points)), std::vector<int>{ObjectPoint});
    const std::string first = files.file("first.vxp");
    // The word none leaves the kind open, so the drawing's first object, the polygon, decides it,
    // and the lines and the point are left out.
    ASSERT_EQ(niImport::ExportIdrisiVector(drawing, first, "none"), TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(first)), std::vector<int>{ObjectPolygon}) << "the first object's kind";
    const std::string lines = files.file("lines.vxp");
    ASSERT_EQ(niImport::ExportIdrisiVector(drawing, lines, "line"), TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(lines)), (std::vector<int>{ObjectLine, ObjectLine}));
    const std::string list = files.file("lines.lin");
    ASSERT_EQ(niImport::ExportUngen(drawing, list, "line", -1), TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(list)), (std::vector<int>{ObjectLine, ObjectLine}));
}

TEST_F(Import, AStoppedConversionIsNotDone) {
    const std::string drawing = MixedDrawing();
    const std::string target = files.file("stopped.shp");
    // The progress window must be open and already aborted before the export starts, so that the
    // conversion meets the stop while it runs. The order makes the result independent of timing.
    ASSERT_TRUE(ProgressStart(nullptr, "converting", 0));
    ProgressWindow()->AbortButtonClick();
    EXPECT_EQ(niImport::ExportShape(drawing, target, "line"), TimportEnd::Aborted);
    ProgressClose();
    EXPECT_NE(niImport::ImportFaultText().find("stopped"), std::string::npos);
    // What was written is a whole file: its header agrees with its length.
    EXPECT_TRUE(ReadThroughFront(target).empty());
    // ReadThroughFront also returns nothing for a file it can't open, so only this second opening
    // proves that the stopped export left a readable file.
    Tvector front;
    EXPECT_TRUE(front.Open(target));
}

TEST_F(Import, AShapefileThatMayNotBeWrittenIsInUse) {
    const std::string drawing = MixedDrawing();
    // A folder of the target's name can never be written as a file, whoever runs the test.
    const std::string target = files.file("roads.shp");
    std::filesystem::create_directories(target);
    EXPECT_EQ(niImport::ExportShape(drawing, target, "line"), TimportEnd::Failed);
    // The number of messages is asserted first because the next line reads element 0.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "Shape file export failed\r" + target + " is being used");
    // A shapefile has an index file beside it; its absence shows that the export gave up before it
    // created any companion.
    EXPECT_FALSE(FileIsThere(files.file("roads.shx"))) << "nothing is written";
}

} // namespace

namespace {

// Runs conversions that are described by the keys of a section in a text file instead of by
// function arguments. The source and target types follow from the file names, and the remaining
// keys are options.
class SectionConversion : public Import {
protected:
    // The second argument of Point is the feature code, so this file holds one feature of code 21
    // and one of 49, each with a single vertex.
    std::string NtfPoints() {
        testsupport::NtfFileBuilder file;
        file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
        file.Point(1, 21).Geometry(1, {{1, 1}}).Point(2, 49).Geometry(2, {{2, 2}});
        return files.write("SU12NE.ntf", file.End().Bytes());
    }
    // Each call rewrites the same file with one section, so callers must ask for step 1 by that
    // name. The keys are passed with their line ends.
    std::string Section(const std::string& keys) { return files.write("convert.act", "[step 1]\n" + keys); }
};

TEST_F(SectionConversion, AShapefileKeepsItsTableThroughTheWorkFiles) {
    const std::string shapefile = files.file("in.shp");
    ASSERT_EQ(niImport::ExportShape(MixedDrawing(), shapefile, "line"), TimportEnd::Done);
    const std::string target = files.file("out.shp");
    // No key names a table, yet the attributes must follow the shapes. They travel through vec.dra
    // and vec.dbf in the temporary folder.
    ASSERT_EQ(niImport::ConvertVectorBySection(
                  Section("source=" + shapefile + "\ntarget=" + target + "\ntype=line\n"), "step 1"),
              TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(target)), (std::vector<int>{ObjectLine, ObjectLine}));
    EXPECT_EQ(files.read("out.dbf"), files.read("in.dbf"));
    // The condition is an OR, so the check fails if even one of the two work files is left.
    EXPECT_FALSE(FileIsThere(temp.file("vec.dra")) || FileIsThere(temp.file("vec.dbf")))
        << "work files removed";
}

TEST_F(SectionConversion, DecimalsDefaultToSixAndUnknownTypesWriteNothing) {
    const std::string drawing = MixedDrawing();
    const std::string list = files.file("out.loc");
    // A negative number of places counts as not given, so the lane's end at x = 20 is written as
    // 20.000000.
    ASSERT_EQ(niImport::ConvertVectorBySection(
                  Section("source=" + drawing + "\ntarget=" + list + "\ndecimal places=-3\n"), "step 1"),
              TimportEnd::Done);
    EXPECT_NE(files.read("out.loc").find("20.000000"), std::string::npos) << files.read("out.loc");
    ASSERT_EQ(niImport::ConvertVectorBySection(
                  Section("source=" + drawing + "\ntarget=" + list + "\ndecimal places=2\n"), "step 1"),
              TimportEnd::Done);
    EXPECT_NE(files.read("out.loc").find("20.00"), std::string::npos) << files.read("out.loc");
    // The search for 20.00 would also succeed in 20.000000, so the missing third zero is what
    // proves that exactly two places were written.
    EXPECT_EQ(files.read("out.loc").find("20.000"), std::string::npos) << files.read("out.loc");
    // The first pair has a source type that can't be converted and a good target, the second a
    // good source and a target type that can't be written. Both must fail with a fault text about
    // the file type.
    for (const std::string& keys :
         {"source=" + files.write("in.txt", "EXP  0") + "\ntarget=" + files.file("e.dra"),
          "source=" + drawing + "\ntarget=" + files.file("e.gml")}) {
        EXPECT_EQ(niImport::ConvertVectorBySection(Section(keys + "\n"), "step 1"), TimportEnd::Failed)
            << keys;
        EXPECT_NE(niImport::ImportFaultText().find("file type"), std::string::npos);
    }
    // The types have to be judged before a target is opened, or an empty file would be left
    // behind.
    EXPECT_FALSE(FileIsThere(files.file("e.dra")));
    EXPECT_FALSE(FileIsThere(files.file("e.gml")));
}

TEST_F(Import, ExportFilesGoBothWays) {
    // The drawing goes out to the export format and back again. Kinds and names are compared in
    // order; vertices are not, since the export writes a limited number of decimals.
    const std::string drawing = MixedDrawing();
    const std::string exported = files.file("mixed.kte");
    ASSERT_EQ(niImport::ExportKte(drawing, exported, "none", 2), TimportEnd::Done);
    const std::string back = files.file("back.dra");
    ASSERT_EQ(niImport::ImportKte(exported, back, "none"), TimportEnd::Done);
    EXPECT_EQ(KindsOf(ReadThroughFront(back)), KindsOf(ReadThroughFront(drawing)));
    EXPECT_EQ(NamesOf(ReadThroughFront(back)), NamesOf(ReadThroughFront(drawing)));
}

} // namespace

namespace {

TEST_F(Import, MifExportsTakeTheirColumnsFromTheDatabase) {
    const std::string drawing = MixedDrawing();
    const std::string shapefile = files.file("lines.shp");
    ASSERT_EQ(niImport::ExportShape(drawing, shapefile, "line"), TimportEnd::Done);
    const std::string plain = files.file("plain.mif");
    // Written without a database, this file is the yardstick: the linked export below has the same
    // objects, so a difference must come from the database or the decimals.
    ASSERT_EQ(niImport::ExportMif(drawing, plain, "none", "none", "none", "none", -1), TimportEnd::Done);
    const std::string linked = files.file("linked.mif");
    ASSERT_EQ(niImport::ExportMif(drawing, linked, files.file("lines.dbf"), "none", "none", "none", 3),
              TimportEnd::Done);
    EXPECT_NE(files.read("linked.mif"), files.read("plain.mif"));
    EXPECT_NE(files.read("linked.mif").find("Columns"), std::string::npos);
    EXPECT_TRUE(FileIsThere(files.file("lines.dbf"))) << "a dBase database is used in place and kept";
    EXPECT_FALSE(FileIsThere(temp.file("mif.dbf")));
}

} // namespace

namespace {

// Builds small dBase tables for the conversions between tables and points. The columns and rows
// are given as text, so that each test shows its whole table in one place.
class DbfPoints : public Import {
protected:
    // A dBase table of the columns (field list lines) holding the rows of texts.
    std::string Table(const std::string& name, const std::string& fields,
                      const std::vector<std::vector<std::string>>& rows) {
        const std::string table = files.file(name);
        // The field list is written beside the table as a text file, one line per column with
        // name, width, type and decimals: LONG,10,N,3 is a number ten wide with three decimals. A
        // result of 0 or less counts as a failure.
        EXPECT_GT(WriteDbfHeader(table, files.write(name + ".txt", fields)), 0);
        nDataRead::TdataRead writer;
        // The header alone makes a table without records, so it can be opened at once and filled
        // by appending.
        EXPECT_TRUE(writer.Open(table));
        for (const auto& row : rows) {
            const int32_t record = writer.AppendRecord();
            // A row shorter than the column list leaves its last columns unset.
            for (size_t column = 0; column < row.size(); ++column)
                writer.SetText(static_cast<int>(column), record, row[column]);
        }
        // The table is closed before its path is handed out, so that the code under test opens a
        // finished file.
        writer.Close();
        return table;
    }
};

TEST_F(DbfPoints, CoordinateColumnsByNameAndIdsByColumnOrRecord) {
    // No column is called X or Y, so LONG and LAT must be found instead. ID is the last column,
    // which shows that it is picked by its name and not by its position.
    const std::string wells = Table("wells.dbf", "NAME,8,C,0\r\nLONG,10,N,3\r\nLAT,10,N,3\r\nID,6,C,0\r\n",
                                    {{"north", "1.5", "2.5", "W1"}, {"south", "3", "4", "W2"}});
    const std::string target = files.file("wells.dra");
    ASSERT_EQ(niImport::ImportDbfPoints(wells, target, "none"), TimportEnd::Done);
    auto points = ReadThroughFront(target);
    EXPECT_EQ(NamesOf(points), (std::vector<std::string>{"W1", "W2"})) << "the column named id";
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(geometrytest::VertexText(*points[0]), "1.5 2.5");
    EXPECT_EQ(GetObjectString(points[1]->id), "W2");

    // A column given by name takes precedence over the one called ID.
    ASSERT_EQ(niImport::ImportDbfPoints(wells, target, "NAME"), TimportEnd::Done);
    EXPECT_EQ(NamesOf(ReadThroughFront(target)), (std::vector<std::string>{"north", "south"}));

    // X stands behind both others and LAT lies between them, so neither position nor the last
    // match may decide. Taking LAT would give 8 99 instead of 8 7. Without an ID column the points
    // are named by record number, counted from 0.
    const std::string plain =
        Table("plain.dbf", "Y,10,N,3\r\nLAT,10,N,3\r\nX,10,N,3\r\n", {{"7", "99", "8"}});
    ASSERT_EQ(niImport::ImportDbfPoints(plain, target, "none"), TimportEnd::Done);
    points = ReadThroughFront(target);
    EXPECT_EQ(NamesOf(points), std::vector<std::string>{"0"}) << "the record number";
    EXPECT_EQ(geometrytest::VertexText(*points[0]), "8 7") << "y wins over a later lat";
}

TEST_F(DbfPoints, ATableWithoutCoordinatesWritesNothing) {
    // LAT could serve as Y, but nothing can serve as X, and one coordinate isn't enough.
    const std::string names = Table("names.dbf", "NAME,8,C,0\r\nLAT,10,N,3\r\n", {{"a", "1"}});
    const std::string target = files.file("none.dra");
    EXPECT_EQ(niImport::ImportDbfPoints(names, target, "none"), TimportEnd::Failed);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "X and/or Y column not found");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "DBF Import failed");
    // The columns are looked up before the drawing is created, so a refused table leaves no empty
    // target.
    EXPECT_FALSE(FileIsThere(target));
}

} // namespace

namespace {

TEST_F(DbfPoints, PointsGoToATableWithTheirLinkedValues) {
    // The line stands between the two points, so a record number that counted skipped objects
    // would put P2 in the wrong row.
    std::vector<gobRecPtr> objects;
    objects.push_back(geometrytest::Named(geometrytest::ObjectOfChain(ObjectPoint, {{5, 6}}), "a", "P1", 1));
    objects.push_back(
        geometrytest::Named(geometrytest::ObjectOfChain(ObjectLine, {{0, 0}, {1, 1}}), "b", "L1", 1));
    objects.push_back(geometrytest::Named(geometrytest::ObjectOfChain(ObjectPoint, {{7, 8}}), "c", "P2", 1));
    const std::string drawing = files.file("points.dra");
    ASSERT_TRUE(geometrytest::WriteDrawing(drawing, objects));
    // P1 has to pass q9, match p1 in spite of the case and stop there, giving 12.5 and not the 99
    // of the later exact match. P2 has no record at all.
    const std::string database =
        Table("depths.dbf", "WELL,6,C,0\r\nDEPTH,6,N,1\r\n", {{"q9", "1.0"}, {"p1", "12.5"}, {"P1", "99"}});
    const std::string target = files.file("out/points.dbf");
    std::filesystem::create_directories(files.file("out"));
    ASSERT_EQ(niImport::ExportDbfPoints(drawing, target, database, "WELL", 2), TimportEnd::Done);
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(target));
    ASSERT_EQ(table.RecordCount(), 2) << "the line is no point";
    ASSERT_EQ(table.ColumnCount(), 4) << "ID, X, Y and the database's columns but the link";
    std::string text;
    table.ColumnName(3, text);
    EXPECT_EQ(text, "DEPTH");
    table.GetText(0, 0, text);
    EXPECT_EQ(text, "P1");
    // The column comes first and the record second: column 1 is X, and record 0 is the point at 5
    // 6.
    EXPECT_DOUBLE_EQ(table.GetReal(1, 0), 5);
    EXPECT_DOUBLE_EQ(table.GetReal(2, 1), 8);
    EXPECT_DOUBLE_EQ(table.GetReal(3, 0), 12.5) << "the first record linked, in any case";
    EXPECT_DOUBLE_EQ(table.GetReal(3, 1), 0) << "no linked record: nothing carried";
    // The table is closed here because the next export writes to the same path.
    table.Close();
    EXPECT_FALSE(FileIsThere(temp.file("fields.txt")));
    // A link column that doesn't exist is no error: the export still ends as Done and writes just
    // ID, X and Y.
    ASSERT_EQ(niImport::ExportDbfPoints(drawing, target, database, "NOSUCH", -1), TimportEnd::Done);
    ASSERT_TRUE(table.Open(target));
    EXPECT_EQ(table.ColumnCount(), 3) << "a database without the link column is not used";
}

} // namespace

namespace {

// Each source type the conversion reads arrives in the drawing as the front reads it.
TEST_F(SectionConversion, EverySourceTypeIsRoutedToItsImport) {
    const std::string drawing = MixedDrawing();
    struct Made {
        std::string path;
        TimportEnd end;
    };
    // The exports run while the array is being built, in the order written. Their results are
    // stored and asserted in the loop, where the failing path can be named.
    const Made made[] = {
        {files.file("m.shp"), niImport::ExportShape(drawing, files.file("m.shp"), "line")},
        {files.file("m.vxp"), niImport::ExportIdrisiVector(drawing, files.file("m.vxp"), "line")},
        {files.file("m.kte"), niImport::ExportKte(drawing, files.file("m.kte"), "none", 3)},
        {files.file("m.mif"),
         niImport::ExportMif(drawing, files.file("m.mif"), "none", "none", "none", "none", 3)},
        {files.file("m.dxf"), niImport::ExportDxf(drawing, files.file("m.dxf"))},
        {files.file("m.loc"), niImport::CopyVectorFile(drawing, files.file("m.loc"), 3)},
        {files.file("m.dbf"), niImport::ExportDbfPoints(drawing, files.file("m.dbf"), "none", "none", 3)},
        {drawing, TimportEnd::Done},
        {NtfPoints(), TimportEnd::Done},
    };
    for (const Made& source : made) {
        ASSERT_EQ(source.end, TimportEnd::Done) << source.path;
        const std::string target = files.file("routed.dra");
        // The target is shared by all rounds; without the deletion a conversion that wrote nothing
        // could pass on the drawing of the round before.
        DeleteFileIfThere(target);
        ASSERT_EQ(niImport::ConvertVectorBySection(
                      Section("source=" + source.path + "\ntarget=" + target + "\n"), "step 1"),
                  TimportEnd::Done)
            << source.path << ": " << niImport::ImportFaultText();
        // The comparison is with the source file and not with the first drawing, because some
        // exports hold a single kind: m.shp has the two lines, m.dbf the one point.
        const auto expected = ReadThroughFront(source.path);
        EXPECT_FALSE(expected.empty()) << source.path;
        EXPECT_EQ(KindsOf(ReadThroughFront(target)), KindsOf(expected)) << source.path;
    }
}

} // namespace

namespace {

TEST_F(Import, NtfFeaturesAreChosenByCode) {
    testsupport::NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
    // One feature has code 21 and the other 49, so a filter on one code must keep exactly one
    // object.
    file.Point(1, 21).Geometry(1, {{1, 1}}).Point(2, 49).Geometry(2, {{2, 2}});
    const std::string ntf = files.write("SU12NE.ntf", file.End().Bytes());
    const std::string target = files.file("ntf.dra");
    const struct {
        const char* features;
        size_t objects;
    } rows[] = {{"none", 2}, {"", 2}, {"21", 1}, {"49,21", 2}};
    // Both none and an empty list keep all features. In 49,21 the codes stand in the opposite
    // order to the file, which must not matter.
    for (const auto& row : rows) {
        ASSERT_EQ(niImport::ImportNtf(ntf, target, row.features, "none", "none", false), TimportEnd::Done)
            << row.features;
        EXPECT_EQ(ReadThroughFront(target).size(), row.objects) << row.features;
    }
    // Points alone close no area: no polygon holds a seed, and the converted objects stay.
    const std::string polygons = files.file("polygons.dra");
    EXPECT_EQ(niImport::ImportNtf(ntf, polygons, "none", "none", "none", true), TimportEnd::Failed);
    EXPECT_EQ(ReadThroughFront(polygons).size(), 2u);
}

TEST_F(Import, NtfPolygonsAreBuiltRoundTheirSeedPoints) {
    testsupport::NtfFileBuilder file;
    file.Volume(2).Database("LAND-LINE.93").Section(415000, 125000);
    // The ring returns to its first vertex and so encloses a square from 1000 to 3000 each way.
    // The seed at 2000 2000 lies in its middle.
    file.Line(1, 1).Geometry(101, {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}, {1000, 1000}});
    file.Point(2, 49).Geometry(102, {{2000, 2000}});
    const std::string ntf = files.write("SU12NW.ntf", file.End().Bytes());
    const std::string target = files.file("seeded.dra");
    ASSERT_EQ(niImport::ImportNtf(ntf, target, "none", "none", "none", true), TimportEnd::Done);
    const auto objects = ReadThroughFront(target);
    // One object means that the polygon replaces the line and the seed point in the drawing
    // instead of being added to them.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectPolygon);
}

} // namespace
