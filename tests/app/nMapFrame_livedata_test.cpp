// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "tests/app/MapFrameCommands.h"
#include "vector/nVector.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using apptest::MapFrameCommandTest;

// Checks the ways a data table reaches the live layer: taken over by an empty layer, merged into
// one that already has content, or brought along by a project layer that moves in. The fixture
// writes a small drawing and a table into the test's folder, a test hands their paths to the frame
// by command, direct call or working copy, and the live table is then read back. TempDataFolder is
// a global, so SetUp saves and redirects it and TearDown must put it back.
class MapFrameLiveDataTest : public MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        m_savedTempData = TempDataFolder;
        TempDataFolder = path("");
        // Cleared at both ends of a test, so that the check for no messages after the layer move
        // sees only its own.
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        platform::ClearRecordedMessages();
        TempDataFolder = m_savedTempData;
        MapFrameCommandTest::TearDown();
    }
    TliveLay& Live() { return *m_frame->LiveLayer(); }
    // Points with the ids, 10 m apart.
    std::string Drawing(const std::string& name, const std::vector<std::string>& ids) {
        const std::string file = path(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        double x = 100;
        // The order of the ids decides the places: the first point lies at x 100, the second at
        // 110, and y stays 100.
        for (const std::string& id : ids) {
            gobRecPtr point = NewObjectRecord();
            point->kind = ObjectPoint;
            AddObjectNode(point.get(), x, 100);
            SetObjectString(point->id, id);
            // The extents depend on the node, so they are worked out after it is added and before
            // the object is written.
            RecalcObjectExtents(point.get());
            EXPECT_TRUE(out.WriteObject(point.get()));
            x += 10;
        }
        // Closed before the path is handed back, because the callers pass it on to be read.
        out.Close();
        return file;
    }
    // A table of the ids with an owner each.
    std::string Owners(const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& rows) {
        const std::string list = path(name + ".txt");
        // The list puts PARCEL at column 0 and OWNER at column 1, and the loop below relies on
        // those numbers. The stream is a temporary, so the list is written out and closed by the
        // end of this statement, before CreateDataTable needs it. Binary mode keeps each \r\n as
        // written.
        std::ofstream(list, std::ios::binary) << "PARCEL,10,C,0\r\nOWNER,12,C,0\r\n";
        const std::string file = path(name);
        EXPECT_TRUE(CreateDataTable(file, "default", list));
        nDataRead::TdataRead table;
        EXPECT_TRUE(table.Open(file));
        // The append puts the id in column 0 and gives back the new record's number, which SetText
        // uses to put the owner in the same record.
        for (const auto& [id, owner] : rows)
            table.SetText(1, table.AppendRecordWithText(0, id), owner);
        table.Close();
        return file;
    }
    // Failures come back as words, "no table" or "none", so a failed comparison shows how far the
    // lookup got.
    std::string OwnerOf(const std::string& id) {
        nDataRead::TdataRead* table = Live().LiveTable();
        if (!table)
            return "no table";
        const int owner = table->ColumnIndex("OWNER");
        // Without a PARCEL column the first column serves as the link.
        const int link = table->ColumnIndex("PARCEL") >= 0 ? table->ColumnIndex("PARCEL") : 0;
        const int32_t record = table->FindRecord(link, id);
        if (owner < 0 || record < 0)
            return "none";
        std::string text;
        table->GetText(owner, record, text);
        return text;
    }

private:
    std::string m_savedTempData;
};

TEST_F(MapFrameLiveDataTest, AnEmptyLiveLayerTakesTheTableAsItsLiveTable) {
    const std::string drawing = Drawing("parcels.dra", {"A", "B"});
    const std::string table = Owners("owners.dbf", {{"A", "Ann"}, {"B", "Bob"}, {"C", "Cy"}});
    // The parameters travel as one text in a global atom, and the atom's number is the command's
    // parameter. The merge test passes the same form of text directly.
    m_frame->DoCommand(kLoadLiveWithData, platform::GlobalAddAtom("filename=" + drawing + ",database=" +
                                                                  table + ",table=,link=PARCEL"));
    ASSERT_TRUE(Live().HasContent());
    ASSERT_NE(Live().LiveTable(), nullptr);
    // Three and not two: C has no object in the drawing, yet its record stays.
    EXPECT_EQ(Live().LiveTable()->RecordCount(), 3);
    EXPECT_EQ(OwnerOf("B"), "Bob");
    std::string link, fields;
    // Loading also records the link in the configuration file. LiveLinkColumn gives 0 because
    // PARCEL is the table's first column.
    IniText(PathOfConfigFile(), "live fields", "link", link);
    IniText(PathOfConfigFile(), "live fields", "fields", fields);
    EXPECT_EQ(link, "PARCEL");
    EXPECT_EQ(fields, "2");
    EXPECT_EQ(LiveLinkColumn(), 0);
}

TEST_F(MapFrameLiveDataTest, ALayerWithContentMergesTheTableByTheLink) {
    Live().AddFile(Drawing("first.dra", {"A"}));
    const std::string drawing = Drawing("second.dra", {"B"});
    // The id is in lower case on purpose: it must find object B, so the link has to match without
    // regard to case.
    const std::string table = Owners("owners.dbf", {{"b", "Bob"}, {"Z", "Zed"}});
    m_frame->LoadLiveWithData("filename=" + drawing + ",database=" + table + ",table=,link=PARCEL");
    EXPECT_EQ(Live().ObjectCount(), 2);
    ASSERT_NE(Live().LiveTable(), nullptr);
    // The live table's own columns stay, OWNER is added; B matched b, Z came as unmatched.
    EXPECT_EQ(Live().LiveTable()->ColumnIndex("ID"), 0);
    const int owner = Live().LiveTable()->ColumnIndex("OWNER");
    ASSERT_GE(owner, 0);
    const int32_t b = Live().LiveTable()->FindRecord(0, "B");
    ASSERT_GE(b, 0);
    std::string text;
    Live().LiveTable()->GetText(owner, b, text);
    EXPECT_EQ(text, "Bob");
    EXPECT_GE(Live().LiveTable()->FindRecord(0, "Z"), 0);
    // A and B for the two objects plus Z from the table make 3; a "b" that failed to match would
    // have made a fourth.
    EXPECT_EQ(Live().LiveTable()->RecordCount(), 3);
}

TEST_F(MapFrameLiveDataTest, ADrawingLayerWithItsTableMovesInWithItsData) {
    const std::string drawing = Drawing("parcels.dra", {"A"});
    const std::string table = Owners("owners.dbf", {{"A", "Ann"}});
    const std::string project = m_frame->workingCopy;
    // One layer is described by hand: "Map" holds the count, "Map-layer 1" the file, its table and
    // the link column.
    IniWriteText(project, "Map", "layers", "1");
    IniWriteText(project, "Map-layer 1", "file type", "DRA");
    IniWriteText(project, "Map-layer 1", "files", "1");
    IniWriteText(project, "Map-layer 1", "directory", path(""));
    IniWriteText(project, "Map-layer 1", "file 1", "parcels.dra");
    IniWriteText(project, "Map-layer 1", "database", table);
    IniWriteText(project, "Map-layer 1", "link column", "PARCEL");
    m_frame->MoveLayerToLive(1);
    EXPECT_TRUE(Live().HasContent());
    EXPECT_EQ(OwnerOf("A"), "Ann");
    std::string layers;
    IniText(project, "Map", "layers", layers);
    // The move takes the layer out of the project, so the count falls from 1 to 0.
    EXPECT_EQ(layers, "0");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

} // namespace
