// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TPolyMerge.h"

#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/vectortools/PolygonChecks.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

using livetest::MakeObject;
using vectortest::GeosPolygonArea;
using vectortest::PolygonsOf;
using vectortest::WriteObjects;

// Runs the polygon overlay on two squares that overlap in one corner and checks the areas, ids and
// inherited table rows that come out. The fixture writes the drawings and tables to its own
// folder, and Link stores the table settings the merge looks up by drawing path, so linking must
// come before RunPolyMerge. Results land at fixed paths shared by all runs, so a test has to read
// one result before it starts the next. The last two tests drive the same merge through its frame
// and compare a picture of it.
class Overlay : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return m_folder.file(name); }
    // One square polygon per file: a (0..10) with id "A1", b (5..15) with id "B1".
    void WriteTwoSquares() {
        std::vector<gobRecPtr> first, second;
        first.push_back(MakeObject(ObjectPolygon, "A1", "0 0, 10 0, 10 10, 0 10, 0 0"));
        second.push_back(MakeObject(ObjectPolygon, "B1", "5 5, 15 5, 15 15, 5 15, 5 5"));
        WriteObjects(File("a.dra"), first);
        WriteObjects(File("b.dra"), second);
    }
    std::vector<std::string> Files() const { return {File("a.dra"), File("b.dra")}; }
    // A dBase table of text columns with one record per row.
    std::string WriteTable(const std::string& name, const std::vector<std::string>& fields,
                           const std::vector<std::vector<std::string>>& rows) {
        // CreateDataTable takes the table layout from a text file with one field description per
        // line, such as "ID,10,C,0", so the list is written first.
        std::string list;
        for (const std::string& field : fields)
            list += field + "\n";
        m_folder.write(name + ".txt", list);
        const std::string table = File(name + ".dbf");
        EXPECT_TRUE(CreateDataTable(table, "", File(name + ".txt")));
        nDataRead::TdataRead reader;
        EXPECT_TRUE(reader.Open(table));
        for (const auto& row : rows) {
            // Values are placed by position, so a row must follow the order of the fields; a
            // shorter row leaves its last columns unset.
            const int32_t record = reader.AppendRecord();
            for (size_t column = 0; column < row.size(); ++column)
                reader.SetText(static_cast<int>(column), record, row[column]);
        }
        reader.Close();
        return table;
    }
    // The drawing's path is the settings section. "link" names the column whose text is matched
    // with the object ids, so a record "A1" belongs to polygon A1, and a column is inherited when
    // its own name is set to "yes".
    static void Link(const std::string& drawing, const std::string& table,
                     const std::vector<std::string>& columns) {
        IniWriteText(PolyMergeSettingsPath(), drawing, "database", table);
        IniWriteText(PolyMergeSettingsPath(), drawing, "table", "");
        IniWriteText(PolyMergeSettingsPath(), drawing, "link", "ID");
        for (const std::string& column : columns)
            IniWriteText(PolyMergeSettingsPath(), drawing, column, "yes");
    }
    // Sorting makes the areas comparable without relying on the order in which the merge writes
    // its polygons.
    static std::vector<double> SortedAreas() {
        std::vector<double> areas;
        for (const gobRecPtr& polygon : PolygonsOf(PolyMergeResultPath()))
            areas.push_back(GeosPolygonArea(*polygon));
        std::sort(areas.begin(), areas.end());
        return areas;
    }
};

TEST_F(Overlay, SplitsOverlappingPolygonsAndKeepsTheCommonPartOnRequest) {
    WriteTwoSquares();
    testsupport::Geos geos;
    const auto a = geos.Box(0, 0, 10, 10), b = geos.Box(5, 5, 15, 15);
    // GEOS supplies the expected values: the squares share 5..10 in both directions, so the common
    // part is 25 and each remainder is 100 - 25 = 75.
    const double common = geos.Area(geos.Own(GEOSIntersection_r(geos.Handle(), a.get(), b.get())).get());
    const double onlyA = geos.Area(geos.Own(GEOSDifference_r(geos.Handle(), a.get(), b.get())).get());
    const double onlyB = geos.Area(geos.Own(GEOSDifference_r(geos.Handle(), b.get(), a.get())).get());
    struct Row {
        const char* label;
        bool intersect, keepCommon;
        std::vector<double> areas;
    } rows[] = {
        {"crossings found", true, false, {common, onlyA, onlyB}},
        {"only the common part", true, true, {common}},
    };
    for (Row& row : rows) {
        // Options are made anew for each row, so nothing set for one case carries over into the
        // next.
        TpolyMergeOptions options;
        options.findIntersections = row.intersect;
        options.keepCommon = row.keepCommon;
        ASSERT_TRUE(RunPolyMerge(Files(), options)) << row.label;
        // The expected areas need the same order as SortedAreas; common, onlyA, onlyB becomes 25,
        // 75, 75.
        std::sort(row.areas.begin(), row.areas.end());
        const std::vector<double> areas = SortedAreas();
        // The sizes must agree before the loop below, which indexes both lists with one counter.
        ASSERT_EQ(areas.size(), row.areas.size()) << row.label;
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], row.areas[i], 1e-6) << row.label;
        // Ids run from 0 in file order.
        const auto polygons = PolygonsOf(PolyMergeResultPath());
        for (size_t i = 0; i < polygons.size(); ++i)
            EXPECT_EQ(GetObjectString(polygons[i]->id), std::to_string(i)) << row.label;
    }
}

TEST_F(Overlay, KeepingCommonPolygonsNeedsTheIntersections) {
    WriteTwoSquares();
    TpolyMergeOptions plain;
    ASSERT_TRUE(RunPolyMerge(Files(), plain));
    // Read now, because the second run writes to the same result path.
    const std::vector<double> without = SortedAreas();
    TpolyMergeOptions keep;
    // findIntersections stays at its default here, so keepCommon is on by itself and must have no
    // effect.
    keep.keepCommon = true;
    ASSERT_TRUE(RunPolyMerge(Files(), keep));
    EXPECT_EQ(SortedAreas(), without);
    // Two empty results would also compare equal, so this makes sure there was something to
    // compare.
    EXPECT_FALSE(without.empty());
}

TEST_F(Overlay, InheritsTheMarkedColumnsOfEachSourceTable) {
    WriteTwoSquares();
    // The SKIP column exists in the table but is not marked, which lets the test tell inherited
    // columns from merely present ones.
    Link(File("a.dra"), WriteTable("ta", {"ID,10,C,0", "Name,20,C,0", "SKIP,5,C,0"}, {{"A1", "west", "x"}}),
         {"Name"});
    Link(File("b.dra"), WriteTable("tb", {"ID,10,C,0", "NAME,8,C,0", "CODE,6,C,0"}, {{"B1", "east", "77"}}),
         {"NAME", "CODE"});
    TpolyMergeOptions options;
    options.findIntersections = true;
    options.inheritAttributes = true;
    ASSERT_TRUE(RunPolyMerge(Files(), options));
    nDataRead::TdataRead merged;
    ASSERT_TRUE(merged.Open(PolyMergeTablePath()));
    // Column 0 holds the polygon's id, followed by the shared name column and CODE, which comes
    // from the second table alone.
    ASSERT_EQ(merged.ColumnCount(), 3);
    // "Name" and "NAME" are one column, with the first table's width.
    EXPECT_EQ(merged.ColumnIndex("name"), 1);
    EXPECT_EQ(merged.ColumnWidth(1), 20);
    EXPECT_EQ(merged.ColumnIndex("SKIP"), -1);
    const auto polygons = PolygonsOf(PolyMergeResultPath());
    // Record n describes polygon n, so the loop can read both with the same index.
    ASSERT_EQ(merged.RecordCount(), static_cast<int32_t>(polygons.size()));
    for (size_t n = 0; n < polygons.size(); ++n) {
        std::string serial, place, code;
        merged.GetText(0, static_cast<int32_t>(n), serial);
        merged.GetText(1, static_cast<int32_t>(n), place);
        merged.GetText(2, static_cast<int32_t>(n), code);
        EXPECT_EQ(serial, GetObjectString(polygons[n]->id));
        const double area = GeosPolygonArea(*polygons[n]);
        long double x = 0, y = 0;
        ASSERT_TRUE(ObjectLabelPoint(polygons[n].get(), x, y));
        // These tests place a piece by its label point and need just two sides of each square,
        // since a piece never leaves the union. A point such as 7 7 is in both, 2 2 only in a, and
        // 12 12 only in b.
        const bool inA = x < 10 && y<10, inB = x> 5 && y > 5;
        // The later file's value wins where both hold the polygon.
        EXPECT_EQ(place, inB ? "east" : "west") << area;
        // The first table has no CODE column, so a piece lying in square a alone gets an empty
        // text there.
        EXPECT_EQ(code, inB ? "77" : "") << area;
        EXPECT_TRUE(inA || inB);
    }
}

TEST_F(Overlay, NoMarkedColumnMakesNoTableAndAnOldOneIsNotSaved) {
    WriteTwoSquares();
    // The table is linked but the list of marked columns is empty, so there is nothing to inherit
    // even though inheritAttributes is on.
    Link(File("a.dra"), WriteTable("ta", {"ID,10,C,0", "Name,20,C,0"}, {{"A1", "west"}}), {});
    // A table an earlier run left behind.
    ASSERT_TRUE(platform::ReplaceFileContent(PolyMergeTablePath(), "stale"));
    TpolyMergeOptions options;
    options.findIntersections = true;
    options.inheritAttributes = true;
    ASSERT_TRUE(RunPolyMerge(Files(), options));
    // The run has to remove the stale table; otherwise a later save would pair it with polygons it
    // does not describe.
    EXPECT_FALSE(OsFileIsThere(PolyMergeTablePath()));
    // The false result reports the absent table, yet the drawing is still written, so a caller
    // cannot take false to mean that nothing was saved.
    EXPECT_FALSE(SavePolyMergeResult(File("out.dra"), File("out.dbf"), ""));
    EXPECT_FALSE(OsFileIsThere(File("out.dbf")));
    EXPECT_EQ(PolygonsOf(File("out.dra")).size(), 3u) << "the drawing is saved all the same";
}

TEST_F(Overlay, TheFrameRunsAndClearsAResult) {
    WriteTwoSquares();
    TPolyMerge frame;
    // With no files in the list there is nothing to run.
    EXPECT_FALSE(frame.Button3->isEnabled());
    frame.AddFile(File("a.dra"));
    frame.AddFile(File("b.dra"));
    EXPECT_TRUE(frame.Button3->isEnabled());
    EXPECT_FALSE(frame.KeepBox->isEnabled());
    // KeepBox depends on option1 in the same way that keepCommon depends on findIntersections in
    // the options.
    frame.option1->setChecked(true);
    EXPECT_TRUE(frame.KeepBox->isEnabled());
    frame.KeepBox->setChecked(true);
    frame.Button3->click();
    // Only the 5 by 5 common square is left, which shows that both boxes reached the merge
    // options.
    EXPECT_EQ(PolygonsOf(PolyMergeResultPath()).size(), 1u);
    // A finished result blocks another run until Button4 clears it, while Button5 is enabled only
    // as long as the result is there.
    EXPECT_FALSE(frame.Button3->isEnabled());
    EXPECT_TRUE(frame.Button5->isEnabled());
    EXPECT_TRUE(OsFileIsThere(TempFolder() + "polys.emf"));
    frame.ShowPointer(100, 50);
    // 15 ground units over 10000 tenths of a millimetre: 0.0015 per 0.1 mm.
    EXPECT_EQ(frame.Label1->text().toStdString(), "1.50m  0.75m");
    frame.Button4->click();
    // No file is added again before this, so clearing drops the result but keeps the file list.
    EXPECT_TRUE(frame.Button3->isEnabled());
    EXPECT_FALSE(frame.Button5->isEnabled());
}

} // namespace

namespace {

TEST_F(Overlay, FrameLooksAsBefore) {
    WriteTwoSquares();
    auto* frame = new TPolyMerge;
    frame->AddFile(File("a.dra"));
    frame->AddFile(File("b.dra"));
    // The list shows full paths, which differ from run to run.
    frame->FileList->item(0)->setText("a.dra");
    frame->FileList->item(1)->setText("b.dra");
    // GoldenMismatch returns an empty text when the pictures agree; comparing it with "" makes a
    // failure print what it returned.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Intersect lines and polygons"),
                                          std::string(KTX_VECTORTOOLS_TEST_DATA) + "/intersect_files.png"),
              "");
}

} // namespace
