// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export wizard's runs: every pair of codes the menus reach, driven through the
// pages with preset values, the outputs read back.
#include "vectortools/nVecImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "formats/niReadNTF.h"
#include "platform/KeyState.h"
#include "platform/Mounts.h"
#include "surface/nVecDecimal.h"
#include "surface/nVecImport1.h"
#include "surface/nVecImport2.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/MdbFixture.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/OgrTool.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/vector/ObjectText.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/nVector.h"
#include "vectortools/nNTFdlg.h"
#include "vectortools/nVecExport.h"
#include "vectortools/nVecPoints.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Kind and coordinate text ("x y, x y, ...") go to ObjectFromText; the same string then becomes
// both id and name, so a test can recognise the object by either field after a round trip through
// a format that keeps just one of them.
gobRecPtr Object(uint8_t kind, const std::string& coordinates, const std::string& id = {}) {
    gobRecPtr obj = ObjectFromText(kind, coordinates);
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, id);
    return obj;
}

// Binary mode keeps the bytes as they are on disk, carriage returns included. A file that cannot
// be opened gives an empty string rather than a failure, so a test that counts something in the
// result also needs a check that the file exists.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Matches do not overlap, because the search resumes behind the last hit: "aa" occurs twice in
// "aaaa". The part must not be empty, since its length is the step forward and a step of zero
// would never reach the end.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A dBase table of text columns ("NAME,20" each) with the rows given.
void WriteTable(const std::string& file, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows) {
    // One line per column, ended by CR LF: the columns ID and NAME give "ID,20,C,0" and
    // "NAME,20,C,0".
    std::string fields;
    for (const std::string& column : columns)
        fields += column + ",20,C,0\r\n";
    const std::string definition = file + ".def";
    // The stream is a temporary that dies at the end of this statement, so the definition is
    // flushed and closed before CreateDataTable reads it.
    std::ofstream(definition, std::ios::binary) << fields;
    // A failed ASSERT leaves this helper only, and works here because the function returns void.
    // The calling test carries on and fails later at whatever it expects of the table.
    ASSERT_TRUE(CreateDataTable(file, "", definition));
    std::filesystem::remove(definition);
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(file));
    for (const auto& row : rows) {
        // The new record's index is used for its cells; a negative one means that nothing was
        // appended. A row may be shorter than the column list, in which case its last cells are
        // left unset.
        const int32_t record = table.AppendRecord();
        ASSERT_GE(record, 0);
        for (size_t column = 0; column < row.size(); ++column)
            ASSERT_TRUE(table.SetText(static_cast<int>(column), record, row[column]));
    }
}

// Every record of a table as its column names and texts.
std::vector<std::map<std::string, std::string>> ReadTable(const std::string& file) {
    // A table that does not open gives an empty list, the same as a table without records. Callers
    // therefore assert the size before they index into the result.
    std::vector<std::map<std::string, std::string>> records;
    nDataRead::TdataRead table;
    if (!table.Open(file))
        return records;
    for (int32_t record = 0; record < table.RecordCount(); ++record) {
        // Keyed by column name, the map loses the order of the columns, and two columns of one
        // name would leave just the later text. Where the order matters the tests ask ColumnNames.
        std::map<std::string, std::string> fields;
        for (int column = 0; column < table.ColumnCount(); ++column) {
            std::string name, text;
            table.ColumnName(column, name);
            table.GetText(column, record, text);
            // Text fields of a dBase table are filled up with blanks to their width, so "Oak" in a
            // column of 20 would not compare equal without the trim.
            fields[name] = BasicTrimBlanks(text);
        }
        records.push_back(fields);
    }
    return records;
}

// Names come in the order of the table's columns, which is what a test needs to see that "ID"
// stands first. As in ReadTable, a file that does not open gives an empty list.
std::vector<std::string> ColumnNames(const std::string& file) {
    std::vector<std::string> names;
    nDataRead::TdataRead table;
    if (!table.Open(file))
        return names;
    for (int column = 0; column < table.ColumnCount(); ++column) {
        std::string name;
        table.ColumnName(column, name);
        names.push_back(name);
    }
    return names;
}

// The (code, value) pairs of a DXF text.
std::vector<std::pair<std::string, std::string>> DxfGroups(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> groups;
    std::istringstream in(text);
    std::string code, value;
    // A DXF text is a sequence of line pairs, so two lines are taken per turn and the loop stays
    // in step only if nothing else reads from the stream. A last code without its value line is
    // dropped.
    while (std::getline(in, code) && std::getline(in, value)) {
        const auto trim = [](std::string& t) {
            // std::getline leaves the CR of a CR LF ending on the line, and writers may pad group
            // codes with blanks. Both must go or a comparison such as code == "0" fails.
            while (!t.empty() && (t.back() == '\r' || t.back() == ' '))
                t.pop_back();
            // The index of the first character that is not a blank is also the number of
            // characters to erase: "  0" gives 2 and leaves "0". For an empty string the index is
            // npos, and erase then has nothing to remove.
            t.erase(0, t.find_first_not_of(' '));
        };
        trim(code);
        trim(value);
        groups.emplace_back(code, value);
    }
    return groups;
}

// A DXF whose block "TREE" defines the attributes SPECIES and HEIGHT: two inserts of it with
// their values, and a line that carries none.
std::string DxfWithAttributes() {
    // One INSERT of the block with its two ATTRIB entities and the closing SEQEND. Group 66 with
    // value 1 announces that attributes follow; in each ATTRIB group 1 holds the value and group 2
    // the tag that ties it to the block's definition.
    const auto insert = [](const char* x, const char* y, const char* species, const char* height) {
        return std::string("0\nINSERT\n8\nTREES\n66\n1\n2\nTREE\n10\n") + x + "\n20\n" + y +
               "\n0\nATTRIB\n8\nTREES\n10\n" + x + "\n20\n" + y + "\n40\n1\n1\n" + species +
               "\n2\nSPECIES\n70\n0\n0\nATTRIB\n8\nTREES\n10\n" + x + "\n20\n" + y + "\n40\n1\n1\n" + height +
               "\n2\nHEIGHT\n70\n0\n0\nSEQEND\n8\nTREES\n";
    };
    // The ATTDEF entities stand in the order SPECIES, HEIGHT, and the test expects the table's
    // columns in that same order. The entities section holds insert, insert, line, so the third
    // record is the one whose attribute fields must stay blank.
    return std::string("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
                       "0\nBLOCK\n8\n0\n2\nTREE\n70\n2\n10\n0\n20\n0\n"
                       "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\n3\nSpecies\n2\nSPECIES\n70\n0\n"
                       "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\n3\nHeight\n2\nHEIGHT\n70\n0\n"
                       "0\nPOINT\n8\nTREES\n10\n0\n20\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n") +
           insert("100", "200", "Oak", "12") + insert("150", "250", "Ash", "8") +
           "0\nLINE\n8\nROADS\n10\n100\n20\n200\n11\n300\n21\n300\n0\nENDSEC\n0\nEOF\n";
}

// Every test works in its own folder, with the program's temp folder moved to "tmp/" inside it.
// That lets a test look for left-over work files by their exact names, and keeps runs from meeting
// each other's files. Most tests get a filled-in wizard from Wizard(), start the run with one more
// NextButtonClick, and read the target back.
class WizardRun : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The present temp folder must be remembered before it is replaced below, as TearDown puts
        // it back for whatever runs next.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "tmp");
        SetTempFolder(m_folder.path() + "tmp/");
    }
    void TearDown() override {
        // A test that ends early can leave progress windows open, and they can be nested, so they
        // are closed until none is left.
        while (ProgressWindow())
            ProgressClose();
        // Takes back the mount table that the network tests install; otherwise later tests would
        // see their own folders through it.
        platform::SetMountedVolumesForTests(std::nullopt);
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }

    // A small drawing in degrees: a line, a polygon and a point symbol.
    std::string Mixed(const std::string& name = "mixed.dra") {
        std::vector<gobRecPtr> objects;
        // The order line, polygon, point matters to several tests: formats that hold one kind take
        // that of the first object, so they export the line alone, and the reference reader's
        // geometry kinds are compared in this order.
        objects.push_back(Object(ObjectLine, "1 50, 1.5 50.5, 2 50.25", "road"));
        objects.push_back(Object(ObjectPolygon, "1 50, 2 50, 2 51, 1 51, 1 50", "field"));
        objects.push_back(Object(ObjectPoint, "1.25 50.75", "well"));
        const std::string path = m_folder.file(name);
        WriteObjects(path, objects);
        return path;
    }

    // A wizard whose pages hold a source and a target, as the user leaves them.
    std::unique_ptr<TvecImport> Wizard(int32_t code, bool exportMode, const std::string& source,
                                       const std::string& target, bool preview = false) {
        // Brings the wizard to its target page and stops there; nothing is converted yet. The
        // caller may still change options on the pages, and its next NextButtonClick starts the
        // run.
        auto wizard = std::make_unique<TvecImport>(code, exportMode);
        wizard->ShowStep(1);
        wizard->SourcePage->UseSourceFile(source);
        wizard->NextButtonClick();
        // The number of pages between source and target differs by format and direction, so the
        // loop clicks on until the target step is reached. Each page in between has to accept the
        // values it opens with.
        while (wizard->CurrentStep() < wizard->TargetStep)
            wizard->NextButtonClick();
        // Set after the target page is reached, because arriving there fills in a proposed name
        // that would replace an earlier value. A test that goes back and forward again must set
        // the target anew for the same reason.
        wizard->TargetPage->TargetFile = target;
        wizard->TargetPage->PreviewBox->setChecked(preview);
        return wizard;
    }

    // Lists the kinds in file order with repeats, so comparing the result with a one-element
    // vector checks the number of objects as well as their kind.
    static std::vector<uint8_t> Kinds(const std::string& path) {
        std::vector<uint8_t> kinds;
        for (const gobRecPtr& obj : ReadObjects(path))
            kinds.push_back(obj->kind);
        return kinds;
    }

    // The temp folder that was in force before SetUp, held until TearDown restores it.
    std::string m_savedTemp;
};

// Each export code of the menu writes the drawing, and (where it is a source too) the import of
// what it wrote gives the objects back.
TEST_F(WizardRun, EveryMenuCodePairConvertsAndReadsBack) {
    const std::string drawing = Mixed();
    // A 0 in the exported column turns the count check off for that row. A 1 stands for the
    // formats that take a single kind: of the drawing's three objects just the line is written.
    const struct {
        const char* label;
        int32_t code;
        size_t exported;  // objects read back from the export (through the vector front)
        bool importsBack; // the code is also an import source
    } rows[] = {
        {"DXF", FileTypeDxf, 3, true},
        {"export file", FileTypeExport, 3, true},
        {"shapefile, first object's type", FileTypeShape, 1, true},
        {"MIF", FileTypeMif, 3, true},
        {"UNGEN, first object's type", FileTypeUngenerate, 1, true},
        {"Idrisi, first object's type", FileTypeIdrisiVector, 1, true},
        {"BNA", FileTypeAtlas, 3, true},
        {"XY survey", FileTypeSurvey, 0, true},
        {"location list", FileTypeLocation, 0, false},
        {"dBase points", FileTypeDbase, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = m_folder.file(std::string("out.") + FileTypeExtension(row.code));
        auto exporter = Wizard(row.code, true, drawing, target);
        exporter->NextButtonClick();
        ASSERT_TRUE(FileIsThere(target));
        // The run writes to a work name in the temp folder and then moves the result to the
        // target. The work file must be gone afterwards, which tells a move from a copy.
        EXPECT_FALSE(FileIsThere(exporter->OutputName.empty()
                                     ? ""
                                     : m_folder.file("tmp/vecImport." + FileTypeExtension(row.code))));
        if (row.exported > 0)
            EXPECT_EQ(ReadObjects(target).size(), row.exported);
        if (!row.importsBack)
            continue;
        // The extension goes into the name so that the drawings read back from the different
        // formats lie side by side in the one folder.
        const std::string back = m_folder.file(std::string("back_") + FileTypeExtension(row.code) + ".dra");
        auto importer = Wizard(row.code, false, target, back);
        importer->NextButtonClick();
        ASSERT_TRUE(FileIsThere(back));
        // A lower bound is enough for all rows, since the formats differ in how many objects come
        // back. The exact check is the next one: the wizard's own counter must agree with what the
        // file holds.
        EXPECT_GE(ReadObjects(back).size(), 1u);
        EXPECT_EQ(importer->ObjectsWritten, static_cast<int32_t>(ReadObjects(back).size()));
    }
}

// The import-only sources, each from a small file of its format, into drawing files.
TEST_F(WizardRun, ForeignSourcesImportThroughTheirReaders) {
    using namespace foreignfiles;
    // Four boundary chains around one square between counties 001 and 003.
    std::string chains;
    // The fifth corner repeats the first, so chain i can run from corner i to corner i + 1 without
    // a special case: the last chain goes from (-90, 41) to (-90, 40) and closes the ring.
    const double corners[][2] = {{-90, 40}, {-89, 40}, {-89, 41}, {-90, 41}, {-90, 40}};
    for (int i = 0; i < 4; ++i) {
        Tchain chain{std::to_string(i + 1), "", "F1"};
        // With a different county on the right than on the left, each chain counts as a county
        // boundary, and the four together can be joined into a polygon.
        chain.countyRight = "003";
        chain.startX = corners[i][0];
        chain.startY = corners[i][1];
        chain.endX = corners[i + 1][0];
        chain.endY = corners[i + 1][1];
        chains += Rt1(chain);
    }
    std::string dlg;
    for (const std::string& record : kDlgRecords)
        dlg += record + "\n";
    const struct {
        const char* label;
        int32_t code;
        std::string file;
        uint8_t onlyKind; // 0: any kinds
    } rows[] = {
        {"ArcInfo export", FileTypeArcInfoExport, m_folder.write("cov.e00", E00Coverage(true)), 0},
        {"DLG", FileTypeDigitalLineGraph, m_folder.write("quad.dlg", dlg), 0},
        {"land use", FileTypeLandUse, m_folder.write("quad.grs", GrsQuadrangle(1)), 0},
        {"TIGER county boundaries as polygons", FileTypeTigerLine, m_folder.write("county.rt1", chains),
         ObjectPolygon},
        {"CSV points", FileTypeCsv, m_folder.write("wells.csv", "ID,X,Y\nw1,1.5,50.5\nw2,2,51\n"),
         ObjectPoint},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = m_folder.file(std::string("import_") + std::to_string(row.code) + ".dra");
        auto wizard = Wizard(row.code, false, row.file, target);
        // The box is set when its page has already been passed, so the choice must still count at
        // the moment the run starts.
        if (row.code == FileTypeTigerLine)
            wizard->TigerPage->County->setChecked(true);
        // When every object turns out to be a polygon the run asks whether to check the topology.
        // The prepared No lets it finish without that pass.
        platform::SetNextMessageAnswer(platform::AnswerNo);
        wizard->NextButtonClick();
        const auto objects = ReadObjects(target);
        EXPECT_FALSE(objects.empty());
        if (row.onlyKind != 0)
            for (const gobRecPtr& obj : objects)
                EXPECT_EQ(obj->kind, row.onlyKind);
    }
}

// A shapefile's header states its extents: a first vertex within 1% of their size outside them
// is kept, one beyond is dropped.
TEST_F(WizardRun, FilterBoxKeepsObjectsJustOutsideTheStatedExtents) {
    const std::string drawing = m_folder.file("wells.dra");
    {
        std::vector<gobRecPtr> objects;
        // The stated box will be 100 wide, so the margin is 1: the point at 100.5 is half a unit
        // outside and stays, the one at 102 is two units outside and goes. The coordinates double
        // as the id.
        for (const char* point : {"0 0", "50 50", "100.5 50", "102 50", "100 100"})
            objects.push_back(Object(ObjectPoint, point, point));
        WriteObjects(drawing, objects);
    }
    const std::string shapefile = m_folder.file("wells.shp");
    Wizard(FileTypeShape, true, drawing, shapefile)->NextButtonClick();
    // All five must be in the shapefile first, so that a point missing at the end was dropped by
    // the import and not by the export.
    ASSERT_EQ(ReadObjects(shapefile).size(), 5u);
    {
        // The header's box (bytes 36 to 67, little-endian doubles) says 0 0 to 100 100.
        std::fstream file(shapefile, std::ios::in | std::ios::out | std::ios::binary);
        // Order is smallest x, smallest y, largest x, largest y. The box has to be narrowed by
        // hand because true extents would take in the point at 102 and nothing would be dropped.
        // Opening for reading and writing keeps the rest of the file, and the closing brace ends
        // the stream before the import reads it.
        const double box[4] = {0, 0, 100, 100};
        file.seekp(36);
        file.write(reinterpret_cast<const char*>(box), sizeof box);
    }
    const std::string target = m_folder.file("wells_back.dra");
    Wizard(FileTypeShape, false, shapefile, target)->NextButtonClick();
    std::vector<double> kept;
    for (const gobRecPtr& obj : ReadObjects(target))
        kept.push_back(obj->first->x.ToDouble());
    // The survivors come in source order, so 100.5 stands before 100; just 102 is missing.
    EXPECT_EQ(kept, (std::vector<double>{0, 50, 100.5, 100}));
}

// Too few vertices for the kind: a polygon needs 4, a line 2.
TEST_F(WizardRun, ObjectsWithTooFewVerticesAreDropped) {
    // The number after the two names is the vertex count. The triangle closes on itself with 3
    // vertices, one short of the 4 a polygon needs; the square has 5; the single point is held to
    // neither limit.
    const std::string source = m_folder.write("few.bna", "\"tri\",\"\",3\n0,0\n10,0\n0,0\n"
                                                         "\"sq\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                                         "\"p\",\"\",1\n5,5\n");
    const std::string target = m_folder.file("few.dra");
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Wizard(FileTypeAtlas, false, source, target)->NextButtonClick();
    std::vector<std::string> ids;
    for (const gobRecPtr& obj : ReadObjects(target))
        ids.push_back(GetObjectString(obj->name) + GetObjectString(obj->id));
    EXPECT_EQ(ids.size(), 2u) << "the square and the point";
}

// The page's automatic choice is on by default and takes the type of the first object, which is a
// line in Mixed(). The polygon and the point are then passed over. The index file must arrive next
// to the shapefile too.
TEST_F(WizardRun, ShapefileExportWithTheFirstObjectsTypeWritesOnlyThatKind) {
    auto wizard = Wizard(FileTypeShape, true, Mixed(), m_folder.file("roads.shp"));
    ASSERT_TRUE(wizard->ShapePage->Automatic->isChecked());
    wizard->NextButtonClick();
    EXPECT_EQ(Kinds(m_folder.file("roads.shp")), std::vector<uint8_t>{ObjectLine});
    EXPECT_TRUE(FileIsThere(m_folder.file("roads.shx")));
}

TEST_F(WizardRun, KmlExportWritesTheSameWithAndWithoutPreview) {
    const std::string drawing = Mixed();
    auto direct = Wizard(FileTypeKml, true, drawing, m_folder.file("direct.kml"));
    direct->NextButtonClick();
    const std::string written = Slurp(m_folder.file("direct.kml"));
    // One Placemark is written per object, so the count stands for the number of objects in the
    // file.
    EXPECT_EQ(Occurrences(written, "<Placemark>"), 3u);

    auto previewed = Wizard(FileTypeKml, true, drawing, m_folder.file("seen.kml"), true);
    // With preview the work is split over two clicks: this one converts into the temp folder and
    // shows the result, the second moves the file to its target.
    previewed->NextButtonClick();
    // The preview has no page of its own in the count, so its step number lies beyond PageCount.
    EXPECT_GT(previewed->CurrentStep(), previewed->PageCount()) << "the preview step shows";
    EXPECT_FALSE(FileIsThere(m_folder.file("seen.kml"))) << "nothing is saved before Confirm save";
    EXPECT_EQ(previewed->NextButton->text(), "Confirm save");
    previewed->NextButtonClick();
    ASSERT_TRUE(FileIsThere(m_folder.file("seen.kml")));
    EXPECT_EQ(Occurrences(Slurp(m_folder.file("seen.kml")), "<Placemark>"), 3u);
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/vecImport.kml")));
}

TEST_F(WizardRun, ExtentsBeyondTheEarthAreRefusedWithTheFactorThatFits) {
    // Millimetres, which no drawing file can hold as metres.
    const std::string source = m_folder.file("huge.bna");
    // A count of -2 makes an open line of two vertices. Its largest x is 25,000,000, too far for
    // metres on the earth; times 0.001 it becomes 25,000, which fits.
    std::ofstream(source) << "\"far\",\"\",-2\n24000000,1000\n25000000,2000\n";
    const std::string target = m_folder.file("huge.dra");
    auto wizard = Wizard(FileTypeAtlas, false, source, target);
    wizard->NextButtonClick();
    EXPECT_TRUE(wizard->ExtentsRefused);
    EXPECT_FALSE(FileIsThere(target)) << "nothing is written";
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "Bounding box in metres exceeds terrestial limits.\rSuggested multiplication factor = 0.001");
    // The refused run leaves its suggested factor in the page's field, so the user has just to go
    // on.
    EXPECT_EQ(wizard->TargetPage->ScaleEdit->text(), "0.001");

    // Calling the edit's handler makes the page take over the factor now in the field. The same
    // wizard is then put back on its target step and run again, which must also clear the refusal
    // flag.
    wizard->TargetPage->Edit1Change();
    wizard->ShowStep(wizard->TargetStep);
    wizard->NextButtonClick();
    EXPECT_FALSE(wizard->ExtentsRefused);
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 1u);
    // The first x, 24,000,000, times 0.001 gives 24,000; the tolerance allows for rounding in the
    // multiplication and in the drawing's number format.
    EXPECT_NEAR(objects[0]->first->x.ToDouble(), 24000, 1e-6);
}

TEST_F(WizardRun, AllPolygonImportOffersTheJunctionPassOnlyWhenEveryObjectIsAPolygon) {
    const std::string polygons = m_folder.file("parcels.bna");
    const std::string mixed = m_folder.file("mixed.bna");
    {
        // Two squares that share the side from (10, 0) to (10, 10). In the first square those are
        // vertices 1 and 2, the two that the check further down expects to be flagged.
        std::ofstream(polygons) << "\"a\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                   "\"b\",\"\",5\n10,0\n20,0\n20,10\n10,10\n10,0\n";
        std::ofstream(mixed) << "\"a\",\"\",5\n0,0\n10,0\n10,10\n0,10\n0,0\n"
                                "\"r\",\"\",-2\n0,0\n20,10\n";
    }
    const std::string question = "do you want to check polygon topology? (Can be very slow for large files)";
    // Looks through all recorded messages rather than at the last, since the question need not be
    // the final thing the run says.
    const auto asked = [&] {
        for (const auto& message : platform::RecordedMessages())
            if (message.request.text == question)
                return true;
        return false;
    };
    platform::SetNextMessageAnswer(platform::AnswerYes);
    Wizard(FileTypeAtlas, false, polygons, m_folder.file("parcels.dra"))->NextButtonClick();
    EXPECT_TRUE(asked());
    const auto flagged = ReadObjects(m_folder.file("parcels.dra"));
    ASSERT_EQ(flagged.size(), 2u);
    // Inner vertices: the drawing file marks the part's ends itself.
    std::vector<int> kept;
    // The first square has 5 nodes, so the loop looks at 1, 2 and 3 and leaves out 0 and 4. Nodes
    // 1 and 2 end the shared side; node 3 at (0, 10) touches nothing else and must stay unflagged.
    int index = 0;
    for (const gobNodeRec* node = flagged[0]->first.get(); node; node = node->next.get(), ++index)
        if ((node->flag & NodeKeep) != 0 && index > 0 && index + 1 < flagged[0]->count)
            kept.push_back(index);
    EXPECT_EQ(kept, (std::vector<int>{1, 2})) << "the answer Yes flagged the shared side's ends";

    // Without this the question from the first run would still be on record and asked() would be
    // true whatever the second run does.
    platform::ClearRecordedMessages();
    Wizard(FileTypeAtlas, false, mixed, m_folder.file("mixed.dra"))->NextButtonClick();
    EXPECT_FALSE(asked()) << "one line suppresses the offer";
}

TEST_F(WizardRun, MasterMapImportOfPolygonsNeverOffersTheJunctionPass) {
    // Wraps one closed ring of coordinates in the member and area elements that the reader
    // expects, with the id and the coordinates as the sole differences between areas.
    const auto area = [](const std::string& fid, const std::string& coordinates) {
        return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + fid +
               "'>\n<osgb:featureCode>10021</osgb:featureCode>\n<osgb:theme>Land</osgb:theme>\n"
               "<osgb:descriptiveGroup>Land</osgb:descriptiveGroup>\n<osgb:polygon>\n<gml:Polygon>\n"
               "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>" +
               coordinates +
               "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>\n</gml:Polygon>\n</osgb:polygon>\n"
               "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
    };
    // The two areas are neighbours along x = 1010 and the stated extent covers both. This is the
    // same layout of polygons for which the BNA import does ask its question.
    const std::string source = m_folder.write(
        "tile.gml", "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='GDS-1'>\n"
                    "<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n"
                    "<gml:coordinates>1000,2000 1020,2010</gml:coordinates>\n</osgb:Rectangle>\n"
                    "</osgb:queryExtent>\n" +
                        area("1", "1000,2000 1010,2000 1010,2010 1000,2010 1000,2000") +
                        area("2", "1010,2000 1020,2000 1020,2010 1010,2010 1010,2000") +
                        "</osgb:FeatureCollection>\n");
    const std::string target = m_folder.file("tile.dra");
    auto wizard = Wizard(FileTypeGml, false, source, target);
    wizard->NextButtonClick();
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 2u);
    // Shows that the run did see polygons alone. The missing question is therefore due to the kind
    // of source, not to some other object among them.
    EXPECT_TRUE(wizard->OnlyPolygons);
    // Searches for a part of the question, so a change in the rest of its wording would not let it
    // slip through.
    for (const auto& message : platform::RecordedMessages())
        EXPECT_EQ(message.request.text.find("check polygon topology"), std::string::npos);
}

TEST_F(WizardRun, FolderImportKeepsSourcesApartThatDifferAfterTheirFirstDot) {
    const std::string folder = m_folder.path() + "src/";
    std::filesystem::create_directories(folder);
    // A name cut at its first dot would turn both sources into "a.dra", and the second result
    // would replace the first. One object in the first file and two in the second show which
    // source each target came from.
    std::ofstream(folder + "a.v1.bna") << "\"one\",\"\",1\n1,1\n";
    std::ofstream(folder + "a.v2.bna") << "\"two\",\"\",1\n2,2\n\"three\",\"\",1\n3,3\n";
    // Made by hand because Wizard() sets a single source file, while this test needs a folder.
    auto wizard = std::make_unique<TvecImport>(FileTypeAtlas, false);
    wizard->ShowStep(1);
    wizard->SourcePage->UseSourceFolder(folder);
    ASSERT_EQ(wizard->SourcePage->Files.size(), 2u);
    wizard->NextButtonClick();
    // This folder does not exist yet; the test leaves its creation to the run.
    wizard->TargetPage->TargetFolder = m_folder.path() + "out";
    wizard->NextButtonClick();
    EXPECT_EQ(ReadObjects(m_folder.path() + "out/a.v1.dra").size(), 1u);
    EXPECT_EQ(ReadObjects(m_folder.path() + "out/a.v2.dra").size(), 2u);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "a folder run never asks";

    auto merging = std::make_unique<TvecImport>(FileTypeAtlas, false);
    merging->ShowStep(1);
    merging->SourcePage->UseSourceFolder(folder);
    merging->NextButtonClick();
    merging->TargetPage->MergeRadio->setChecked(true);
    // In Qt setChecked does not emit clicked, so the handler a user's click would start is called
    // directly.
    merging->TargetPage->RadioButton1Click();
    // Merging needs one target file and none has been named, so this click ends in a message. The
    // wizard stays usable: once the name is set, the same click does the merge.
    merging->NextButtonClick();
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "no target file has been named");
    merging->TargetPage->TargetFile = m_folder.file("merged.dra");
    merging->NextButtonClick();
    // The ids are numbered on across the sources, one object from the first file and two from the
    // second, instead of starting again at 0 for each.
    EXPECT_EQ(vectortest::Ids(ReadObjects(m_folder.file("merged.dra"))),
              (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(WizardRun, NetworkSourceIsReadFromALocalCopyWithItsCompanions) {
    const std::string share = m_folder.path() + "share/";
    std::filesystem::create_directories(share);
    // The shapefile is placed in the folder before the mount table is set, so this export still
    // sees an ordinary local folder.
    auto exporter = Wizard(FileTypeShape, true, Mixed(), share + "roads.shp");
    exporter->NextButtonClick();
    ASSERT_TRUE(FileIsThere(share + "roads.shx"));
    platform::MountedVolume remote;
    remote.device = "server:/export";
    // The share's path ends in a slash and a mount point is written without one, so the last
    // character is cut off.
    remote.mountPoint = share.substr(0, share.size() - 1);
    remote.fileSystem = "nfs4";
    remote.type = platform::DriveType::Remote;
    platform::MountedVolume local;
    local.device = "/dev/sda1";
    // Both mount points, "/" and the share's folder, are beginnings of the source's path. The
    // assertion below holds only if the longer one decides, so that the file counts as lying on
    // the network.
    local.mountPoint = "/";
    local.fileSystem = "ext4";
    local.type = platform::DriveType::Fixed;
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{local, remote});
    ASSERT_TRUE(OnNetworkDrive(share + "roads.shp"));

    // The target on the share too: written to the work name and moved with its companions.
    auto importer = Wizard(FileTypeShape, false, share + "roads.shp", share + "roads.dra");
    importer->NextButtonClick();
    // One object, since the export took the line alone from the three in the drawing.
    EXPECT_EQ(ReadObjects(share + "roads.dra").size(), 1u);
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/roads.shp"))) << "the local copy is deleted";
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/roads.shx")));
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/vecImport.dra")));
}

TEST_F(WizardRun, MovingOverATargetKeepsItWholeUntilTheNewOneIsInPlace) {
    const std::string target = m_folder.write("target.dra", "old");
    const std::string output = m_folder.write("tmp/out.dra", "new");
    // A source that is not there must be reported as false, and the old target must still have its
    // content.
    EXPECT_FALSE(MoveFileOver(m_folder.file("tmp/missing.dra"), target));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_TRUE(MoveFileOver(output, target));
    EXPECT_EQ(Slurp(target), "new");
    // The file is moved, so its old name no longer exists.
    EXPECT_FALSE(FileIsThere(output));
}

// The menu's entry runs the wizard modally; here the user picks a BNA file, keeps the proposed
// target, turns preview off and finishes.
TEST_F(WizardRun, ImportEntryRunsTheWizardModally) {
    const std::string source = m_folder.file("pond.bna");
    std::ofstream(source) << "\"p\",\"Pond\",1\n5,5\n";
    bool driven = false;
    int tries = 0;
    QTimer driver;
    // RunImportWizard does not return until the dialog closes, so the user's part has to be played
    // from a timer that fires inside the dialog's event loop.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* wizard = dynamic_cast<TvecImport*>(modal);
        // Ticks before any dialog is up find no modal widget and are not counted. If another box
        // appears, or the wizard stays open after it was driven, it is closed after more than 50
        // ticks of 10 ms, about half a second, and the test fails instead of hanging.
        if (!wizard || driven) {
            if (modal && ++tries > 50)
                modal->close(); // never wait on a box the test did not expect
            return;
        }
        // Set before the clicks, because the run can process events and another tick could arrive
        // while it works; that tick must not drive the wizard a second time.
        driven = true;
        EXPECT_EQ(wizard->windowTitle().toStdString(),
                  "Import " + FileTypeFilter(FileTypeAtlas) + " as DRA file");
        wizard->SourcePage->UseSourceFile(source);
        wizard->NextButtonClick();
        // The proposed target is the source's folder and name with the drawing's extension:
        // "pond.bna" gives "pond.dra".
        EXPECT_EQ(wizard->TargetPage->TargetFile, m_folder.file("pond.dra"));
        wizard->TargetPage->PreviewBox->setChecked(false);
        wizard->NextButtonClick();
    });
    driver.start(10);
    EXPECT_EQ(RunImportWizard(FileTypeAtlas), mrOk);
    EXPECT_TRUE(driven);
    EXPECT_EQ(ReadObjects(m_folder.file("pond.dra")).size(), 1u);
}

// "Save attributes to database": the attribute values of each entity go into a table beside the
// drawing, one record per object in object order, "ID" first.
TEST_F(WizardRun, DxfImportSavesTheEntitiesAttributesBesideTheDrawing) {
    const std::string source = m_folder.write("trees.dxf", DxfWithAttributes());
    const std::string target = m_folder.file("trees.dra");
    auto wizard = Wizard(FileTypeDxf, false, source, target);
    // The option can be used only when the chosen file defines attributes, so the wizard has
    // already looked into the source by now.
    ASSERT_TRUE(wizard->FeatureInPage->SaveAttributes->isEnabled()) << "the file defines attributes";
    ASSERT_TRUE(wizard->FeatureInPage->SaveAttributes->isChecked());
    wizard->NextButtonClick();
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(ColumnNames(m_folder.file("trees.dbf")), (std::vector<std::string>{"ID", "SPECIES", "HEIGHT"}));
    const auto records = ReadTable(m_folder.file("trees.dbf"));
    ASSERT_EQ(records.size(), objects.size());
    // The ID column is the link between table and drawing: record i must carry the id of object i.
    // Equal counts alone would not show records in the wrong order.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(records[i].at("ID"), BasicTrimBlanks(GetObjectString(objects[i]->id))) << i;
    EXPECT_EQ(records[0].at("SPECIES"), "Oak");
    EXPECT_EQ(records[0].at("HEIGHT"), "12");
    EXPECT_EQ(records[1].at("SPECIES"), "Ash");
    EXPECT_EQ(records[2].at("SPECIES"), "") << "the line carries no attributes";
    // The table is built under a temporary name of its own and must not be left behind.
    EXPECT_FALSE(FileIsThere(m_folder.file("tmp/vecTemp.dbf")));

    // Unchecked, no table is made.
    const std::string plain = m_folder.file("plain.dra");
    auto without = Wizard(FileTypeDxf, false, source, plain);
    without->FeatureInPage->SaveAttributes->setChecked(false);
    // Wizard() has already passed the pages, so the test steps back one and goes forward again
    // with the box cleared. Arriving at the target page proposes a name once more, so target and
    // preview are set again below.
    without->ShowStep(without->TargetStep - 1);
    without->NextButtonClick();
    without->TargetPage->TargetFile = plain;
    without->TargetPage->PreviewBox->setChecked(false);
    without->NextButtonClick();
    EXPECT_EQ(ReadObjects(plain).size(), 3u);
    EXPECT_FALSE(FileIsThere(m_folder.file("plain.dbf")));
}

// The arrow text height of the decimal page is the height of the text lines below each arrow.
TEST_F(WizardRun, DxfExportWritesArrowTextsAtThePagesHeight) {
    const std::string drawing = m_folder.file("gates.dra");
    {
        std::vector<gobRecPtr> objects;
        objects.push_back(Object(ObjectArrow, "0 0, 10 10", "Gate"));
        WriteObjects(drawing, objects);
    }
    // Runs one export and returns the height (group 40) of the TEXT entity that reads "Gate"
    // (group 1). The height is part of the file name, giving "gates.dxf" and "gates25.dxf", so the
    // runs do not overwrite each other. An empty height leaves the page's default alone.
    const auto textHeight = [&](const std::string& height) {
        const std::string target = m_folder.file("gates" + height + ".dxf");
        auto wizard = Wizard(FileTypeDxf, true, drawing, target);
        if (!height.empty()) {
            wizard->DecimalPage->TextHeightEdit->setText(QString::fromStdString(height));
            wizard->DecimalPage->Edit2Change();
        }
        wizard->NextButtonClick();
        const auto groups = DxfGroups(Slurp(target));
        // Stays like this if no matching text turns up; strtod then returns 0, which equals
        // neither expected height.
        std::string found = "no text";
        bool inText = false;
        std::string text, size;
        for (const auto& [code, value] : groups) {
            // Code 0 starts the next entity, so this is the point at which the previous one is
            // complete and can be judged. The last text is covered as well, since an ENDSEC and an
            // EOF follow it.
            if (code == "0") {
                if (inText && text == "Gate")
                    found = size;
                inText = value == "TEXT";
                text.clear();
                size.clear();
            } else if (inText && code == "1") {
                text = value;
            } else if (inText && code == "40") {
                size = value;
            }
        }
        return std::strtod(found.c_str(), nullptr);
    };
    EXPECT_DOUBLE_EQ(textHeight(""), 10) << "the page's default";
    EXPECT_DOUBLE_EQ(textHeight("25"), 25);
}

// In folder mode each drawing's records come from its own table, with the link column and the
// columns chosen for the first.
TEST_F(WizardRun, FolderShapefileExportTakesEachDrawingsOwnTable) {
    const std::string folder = m_folder.path() + "maps/";
    std::filesystem::create_directories(folder);
    {
        // Id "1" occurs in both drawings but means Ash in the first table and Cedar in the second.
        // If the run kept using the first table, the second shapefile would come out with Ash.
        std::vector<gobRecPtr> first;
        first.push_back(Object(ObjectPoint, "1 50", "1"));
        first.push_back(Object(ObjectPoint, "2 51", "2"));
        WriteObjects(folder + "a.dra", first);
        std::vector<gobRecPtr> second;
        second.push_back(Object(ObjectPoint, "3 52", "1"));
        WriteObjects(folder + "b.dra", second);
    }
    WriteTable(folder + "a.dbf", {"ID", "NAME"}, {{"1", "Ash"}, {"2", "Birch"}});
    WriteTable(folder + "b.dbf", {"ID", "NAME"}, {{"1", "Cedar"}});
    auto wizard = std::make_unique<TvecImport>(FileTypeShape, true);
    wizard->ShowStep(1);
    wizard->SourcePage->UseSourceFolder(folder);
    ASSERT_EQ(wizard->SourcePage->Files.size(), 2u);
    wizard->NextButtonClick();
    // The page is bound to the first drawing's table with ID as the link column. For the other
    // drawing the run has to find the table that lies beside it and apply the same link and
    // columns.
    ASSERT_TRUE(wizard->DataPage->Rebind(folder + "a.dbf", "", "ID"));
    wizard->DataPage->SelectedDatabase->setChecked(true);
    for (int i = 0; i < wizard->DataPage->Columns->count(); ++i)
        wizard->DataPage->Columns->item(i)->setSelected(true);
    while (wizard->CurrentStep() < wizard->TargetStep)
        wizard->NextButtonClick();
    wizard->TargetPage->TargetFolder = m_folder.path() + "out";
    wizard->NextButtonClick();
    // A missing column gives a readable marker in the comparison, where at() would throw and end
    // the test without showing what was found.
    const auto names = [](const std::string& table) {
        std::vector<std::string> found;
        for (const auto& record : ReadTable(table))
            found.push_back(record.count("NAME") ? record.at("NAME") : "no NAME");
        return found;
    };
    EXPECT_EQ(names(m_folder.path() + "out/a.dbf"), (std::vector<std::string>{"Ash", "Birch"}));
    EXPECT_EQ(names(m_folder.path() + "out/b.dbf"), std::vector<std::string>{"Cedar"});
    EXPECT_EQ(ReadObjects(m_folder.path() + "out/b.shp").size(), 1u);
}

// The NTF page's reader, renewed for the run with the page's selection as its filter.
TEST_F(WizardRun, NtfImportReadsThroughThePagesReaderWithItsSelection) {
    testsupport::NtfFileBuilder file;
    // Two feature codes with one point each, so a selection of one code must leave exactly one
    // object.
    file.Volume(2).Database("LAND-LINE.93").FeatureClass(21, "Wells").FeatureClass(49, "Posts");
    file.Section(415000, 125000).Point(1, 21).Geometry(1, {{1, 1}}).Point(2, 49).Geometry(2, {{2, 2}});
    const std::string source = m_folder.write("SU12NE.ntf", file.End().Bytes());
    auto wizard = std::make_unique<TvecImport>(FileTypeNtf, false);
    wizard->ShowStep(1);
    wizard->SourcePage->UseSourceFile(source);
    wizard->NextButtonClick();
    QListWidget* list = wizard->NtfPage->FeatureList;
    ASSERT_EQ(list->count(), 2);
    // The feature code is kept as the item's user data; just the item for 21 is selected, and
    // SelectedFeatures must then hand the run "21" as its filter.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(list->item(i)->data(Qt::UserRole).toInt() == 21);
    ASSERT_EQ(wizard->NtfPage->SelectedFeatures(), "21");
    wizard->NextButtonClick();
    const std::string target = m_folder.file("wells.dra");
    wizard->TargetPage->TargetFile = target;
    wizard->TargetPage->PreviewBox->setChecked(false);
    wizard->NextButtonClick();
    EXPECT_FALSE(wizard->ReadError);
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 1u) << "only the selected feature";
    EXPECT_EQ(objects[0]->kind, ObjectPoint);

    // A source that does not read: "error encountered", and the read-error flag.
    auto broken = std::make_unique<TvecImport>(FileTypeNtf, false);
    broken->ShowStep(1);
    broken->SourcePage->UseSourceFile(source);
    broken->NextButtonClick();
    broken->NtfPage->Button1Click();
    broken->NextButtonClick();
    // The file is removed after the page has read it but before the run. Since the run opens its
    // reader anew, it fails at that point, and no target may appear.
    std::filesystem::remove(source);
    broken->TargetPage->TargetFile = m_folder.file("none.dra");
    broken->TargetPage->PreviewBox->setChecked(false);
    broken->NextButtonClick();
    EXPECT_TRUE(broken->ReadError);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "error encountered");
    EXPECT_FALSE(FileIsThere(m_folder.file("none.dra")));
}

// Boundary-Line data: only the polygons are written, not the links they are made of.
TEST_F(WizardRun, NtfBoundaryImportWritesOnlyItsPolygons) {
    const std::string source = m_folder.write("boundary.ntf", testsupport::BoundaryLine(2001));
    std::set<uint8_t> kindsInFile;
    {
        TreadNTF reader;
        ASSERT_TRUE(reader.OpenFile(source));
        // One record serves for all reads and is refilled each time; the loop ends when ReadObject
        // returns false. The reader goes out of scope before the wizard opens the same file.
        for (gobRecPtr obj = NewObjectRecord(); reader.ReadObject(obj.get());)
            kindsInFile.insert(obj->kind);
    }
    // If the source held polygons alone, the final check would pass without anything having been
    // left out.
    ASSERT_GT(kindsInFile.size(), 1u) << "the file holds more than polygons";
    auto wizard = std::make_unique<TvecImport>(FileTypeNtf, false);
    wizard->ShowStep(1);
    wizard->SourcePage->UseSourceFile(source);
    wizard->NextButtonClick();
    wizard->NtfPage->Button1Click();
    wizard->NextButtonClick();
    const std::string target = m_folder.file("boundary.dra");
    wizard->TargetPage->TargetFile = target;
    wizard->TargetPage->PreviewBox->setChecked(false);
    platform::SetNextMessageAnswer(platform::AnswerNo);
    wizard->NextButtonClick();
    // Comparing with a single-element vector also demands that exactly one polygon is written.
    EXPECT_EQ(Kinds(target), std::vector<uint8_t>{ObjectPolygon});
}

// County boundaries are turned into polygons also when the output is previewed first.
TEST_F(WizardRun, TigerCountyImportWithPreviewSavesPolygons) {
    using namespace foreignfiles;
    std::string chains;
    // The same closed square of four chains as in the import without preview: each chain ends
    // where the next begins, and the fifth corner repeats the first.
    const double corners[][2] = {{-90, 40}, {-89, 40}, {-89, 41}, {-90, 41}, {-90, 40}};
    for (int i = 0; i < 4; ++i) {
        Tchain chain{std::to_string(i + 1), "", "F1"};
        chain.countyRight = "003";
        chain.startX = corners[i][0];
        chain.startY = corners[i][1];
        chain.endX = corners[i + 1][0];
        chain.endY = corners[i + 1][1];
        chains += Rt1(chain);
    }
    const std::string target = m_folder.file("county.dra");
    auto wizard = Wizard(FileTypeTigerLine, false, m_folder.write("county.rt1", chains), target, true);
    wizard->TigerPage->County->setChecked(true);
    // The joined county is a polygon, so the topology question can come up here too and is
    // answered No.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    wizard->NextButtonClick();
    EXPECT_FALSE(FileIsThere(target)) << "nothing is saved before Confirm save";
    // An assertion rather than an expectation: the next click means "save" only while the preview
    // is showing.
    ASSERT_EQ(wizard->NextButton->text(), "Confirm save");
    wizard->NextButtonClick();
    const std::vector<uint8_t> kinds = Kinds(target);
    // Guards the loop below, which would pass without checking anything if no object had been
    // saved.
    ASSERT_FALSE(kinds.empty());
    for (uint8_t kind : kinds)
        EXPECT_EQ(kind, ObjectPolygon);
}

// A VectorMap tile: its extent is the tile's, so a member outside it is dropped.
TEST_F(WizardRun, VectorMapImportKeepsTheMembersOfItsTile) {
    const auto road = [](const std::string& coordinates) {
        return "<osgb:roadCLineMember><osgb:RoadCLine><osgb:featureCode>15033</osgb:featureCode>"
               "<osgb:featureDescription>Road</osgb:featureDescription><osgb:polyline><gml:LineString>"
               "<gml:coordinates>" +
               coordinates +
               "</gml:coordinates></gml:LineString></osgb:polyline></osgb:RoadCLine>"
               "</osgb:roadCLineMember>\n";
    };
    // The tile spans 100 to 5100 in x and 200 to 5200 in y. The first two roads lie inside it, the
    // third near 90000 far outside.
    const std::string source = m_folder.write(
        "tile.vml",
        "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection "
        "xmlns:osgb='http://example.org/osgb' "
        "xmlns:gml='http://www.opengis.net/gml'>\n<osgb:tileExtent><osgb:Rectangle><gml:coordinates>100,200 "
        "5100,5200</gml:coordinates></osgb:Rectangle></osgb:tileExtent>\n" +
            road("150,250 300,400") + road("1000,1000 2000,3000") + road("90000,90000 90100,90100") +
            "</osgb:FeatureCollection>\n");
    const std::string target = m_folder.file("tile.dra");
    Wizard(FileTypeVectorMapLocal, false, source, target)->NextButtonClick();
    const auto objects = ReadObjects(target);
    ASSERT_EQ(objects.size(), 2u);
    // The second object starts at x = 1000, so the two roads inside were kept in their order and
    // the one dropped was the third.
    EXPECT_DOUBLE_EQ(objects[1]->first->x.ToDouble(), 1000);
}

// Point tables of a desktop database and of a workbook, through the point-table page.
TEST_F(WizardRun, AccessAndExcelPointTablesImportAsPointSymbols) {
    testsupport::MdbTableSpec wells;
    wells.name = "Wells";
    wells.columns = {{"ID", 10, 20}, {"X", 7}, {"Y", 7}};
    wells.rows = {{std::string("w1"), 1.5, 50.5}, {std::string("w2"), 2.0, 51.0}};
    const std::string mdb = m_folder.write("survey.mdb", testsupport::BuildMdb({wells}));
    const std::string xls = m_folder.file("survey.xls");
    // The workbook is made by a Python script with xlwt. Where that cannot run the result is
    // false, and the Excel row below is skipped with a note instead of failing. Its three points
    // against two in the database keep the two sources distinguishable.
    const bool haveXls = testsupport::RunWorkbookScript(R"(
import sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Wells")
for column, name in enumerate(["ID", "X", "Y"]):
    sheet.write(0, column, name)
for row, values in enumerate([("w1", 1.5, 50.5), ("w2", 2.0, 51.0), ("w3", 1.75, 50.25)]):
    for column, value in enumerate(values):
        sheet.write(row + 1, column, value)
book.save(sys.argv[1])
)",
                                                        {xls});
    const struct {
        const char* label;
        int32_t code;
        std::string file;
        size_t points;
    } rows[] = {{"Access", FileTypeAccess, mdb, 2}, {"Excel", FileTypeExcel, xls, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.code == FileTypeExcel && !haveXls) {
            std::cout << "no python with xlwt: the workbook import is not tried\n";
            continue;
        }
        auto wizard = std::make_unique<TvecImport>(row.code, false);
        wizard->ShowStep(1);
        wizard->SourcePage->UseSourceFile(row.file, "Wells");
        wizard->NextButtonClick();
        // The page picks the coordinate column from the column names by itself; the test never
        // sets it.
        ASSERT_EQ(wizard->PointsPage->XColumn->currentText(), "X");
        while (wizard->CurrentStep() < wizard->TargetStep)
            wizard->NextButtonClick();
        const std::string target = m_folder.file(std::string(row.label) + ".dra");
        wizard->TargetPage->TargetFile = target;
        wizard->TargetPage->PreviewBox->setChecked(false);
        wizard->NextButtonClick();
        const auto objects = ReadObjects(target);
        ASSERT_EQ(objects.size(), row.points);
        EXPECT_EQ(objects[0]->kind, ObjectPoint);
        EXPECT_DOUBLE_EQ(objects[0]->first->x.ToDouble(), 1.5);
        EXPECT_DOUBLE_EQ(objects[1]->first->y.ToDouble(), 51.0);
    }
}

// With preview, Escape held down ends the reading of a drawing file; what was passed is still
// saved by "Confirm save".
TEST_F(WizardRun, EscapeInPreviewEndsTheReadingAndTheOutputIsStillPlaced) {
    const std::string drawing = Mixed();
    auto wizard = Wizard(FileTypeKml, true, drawing, m_folder.file("cut.kml"), true);
    // The key is put down before the run starts, so the reading finds Escape pressed as soon as it
    // looks. It is released straight after the run, before the save click and before other tests
    // can see it.
    platform::SetKeyDown(platform::KeyEscape, true);
    wizard->NextButtonClick();
    platform::ReleaseAllKeys();
    EXPECT_LT(wizard->ObjectsWritten, 3);
    EXPECT_EQ(wizard->NextButton->text(), "Confirm save");
    wizard->NextButtonClick();
    ASSERT_TRUE(FileIsThere(m_folder.file("cut.kml")));
    // However many objects got through, the saved file must hold exactly as many as the wizard
    // counted, so the cut-short output is still complete in itself.
    EXPECT_EQ(Occurrences(Slurp(m_folder.file("cut.kml")), "<Placemark>"),
              static_cast<size_t>(wizard->ObjectsWritten));
}

// GDAL reads back what each export wrote: its count and kinds of objects, and the attribute
// table of a shapefile; shapelib finds the moved shapefile's index and table consistent.
TEST_F(WizardRun, ExportsReadBackThroughTheReferenceReaders) {
    REQUIRE_OGR_TOOL("ogrinfo");
    const std::string drawing = Mixed();
    // In DXF the polygon comes back as a LINESTRING, since it is written as a closed polyline
    // there; the shapefile holds the first object's kind alone, hence a single entry.
    const struct {
        const char* label;
        int32_t code;
        std::vector<std::string> kinds; // geometry text beginnings, in order
    } rows[] = {
        {"KML", FileTypeKml, {"LINESTRING", "POLYGON", "POINT"}},
        {"MIF", FileTypeMif, {"LINESTRING", "POLYGON", "POINT"}},
        {"DXF", FileTypeDxf, {"LINESTRING", "LINESTRING", "POINT"}},
        {"shapefile", FileTypeShape, {"LINESTRING"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = m_folder.file(std::string("peer.") + FileTypeExtension(row.code));
        Wizard(row.code, true, drawing, target)->NextButtonClick();
        const auto features = testsupport::OgrFeatures(target);
        ASSERT_EQ(features.size(), row.kinds.size());
        // rfind with start 0 can match only at the beginning, so this tests that the geometry text
        // starts with the expected kind, whatever coordinates follow.
        for (size_t i = 0; i < features.size(); ++i)
            EXPECT_EQ(features[i].wkt.rfind(row.kinds[i], 0), 0u) << features[i].wkt;
        // KML is only exported in this test; the other three formats are also read back by the
        // wizard.
        if (row.code == FileTypeKml)
            continue;
        // The import of the same file finds as many objects as GDAL does.
        const std::string back = m_folder.file(std::string("peer_") + FileTypeExtension(row.code) + ".dra");
        platform::SetNextMessageAnswer(platform::AnswerNo);
        Wizard(row.code, false, target, back)->NextButtonClick();
        EXPECT_EQ(ReadObjects(back).size(), features.size());
    }

    // A shapefile with its table, written to a network share and moved there with its companions.
    WriteTable(m_folder.file("mixed.dbf"), {"ID", "NAME"}, {{"road", "Mill Lane"}, {"well", "Town well"}});
    const std::string share = m_folder.path() + "share/";
    std::filesystem::create_directories(share);
    platform::MountedVolume remote;
    remote.device = "server:/export";
    // As in the network import test, the mount point is the share's path without its final slash,
    // and the longer of the two mount points has to decide that the target is remote.
    remote.mountPoint = share.substr(0, share.size() - 1);
    remote.fileSystem = "nfs4";
    remote.type = platform::DriveType::Remote;
    platform::MountedVolume local;
    local.device = "/dev/sda1";
    local.mountPoint = "/";
    local.fileSystem = "ext4";
    local.type = platform::DriveType::Fixed;
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{local, remote});
    auto wizard = Wizard(FileTypeShape, true, drawing, share + "roads.shp");
    // The table is bound after Wizard() has passed the data page, so the run must use what the
    // page holds when it starts. Ids link the two: the exported line is "road", and its record
    // says "Mill Lane".
    ASSERT_TRUE(wizard->DataPage->Rebind(m_folder.file("mixed.dbf"), "", "ID"));
    wizard->DataPage->SelectedDatabase->setChecked(true);
    for (int i = 0; i < wizard->DataPage->Columns->count(); ++i)
        wizard->DataPage->Columns->item(i)->setSelected(true);
    wizard->NextButtonClick();
    ASSERT_TRUE(FileIsThere(share + "roads.shx"));
    const auto roads = testsupport::OgrFeatures(share + "roads.shp");
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_EQ(roads[0].fields.count("NAME") ? roads[0].fields.at("NAME") : "", "Mill Lane");
    std::string shapes, records;
    // These two tools are optional: if either does not run, its check is skipped. One shape and
    // one record together show that the moved shapefile and its table still match.
    if (testsupport::RunOgrTool("shpdump", {share + "roads.shp"}, shapes) &&
        testsupport::RunOgrTool("dbfdump", {"-m", share + "roads.dbf"}, records)) {
        EXPECT_EQ(Occurrences(shapes, "Shape:"), 1u) << shapes;
        EXPECT_EQ(Occurrences(records, "Record:"), 1u) << records;
    }
}

TEST_F(WizardRun, FormatPageLooksAsDesigned) {
    TvecImport wizard(FileTypeUngenerate, true);
    wizard.ShowStep(2);
    // Also fixes the length of this wizard: an export with this code has five steps, and the
    // choice of object type is the second.
    EXPECT_EQ(wizard.StepLabel->text(), "Step 2 of 5: Choose object type");
    // GoldenMismatch returns a description of the difference from the stored picture, so an empty
    // text means that they agree and a failure prints the reason.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&wizard), std::string(KTX_VECTORTOOLS_TEST_DATA) +
                                                                "/export_wizard_object_type.png"),
              "");
}

} // namespace
