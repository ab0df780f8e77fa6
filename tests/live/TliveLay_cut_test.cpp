// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "live/Tinherit.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

using livetest::Bytes;

// Runs CutObjects on a layer and judges it by the drawing file itself. Add builds the layer and
// reports where each record starts, Live sums up what remains by id, and KindByte looks into the
// raw record. The tests keep a copy of the file's bytes before a cut and demand the same bytes
// after Undo, which also covers the header and any appended tail.
class LiveCutting : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(5);
        // Pieces keep their ids here, so that they can be told apart by where they came from.
        IniWriteText(Config(), "cutter", "retain ID", "yes");
    }
    int64_t Add(const std::string& id, const std::string& coordinates, uint8_t kind) {
        // Records are appended, so the file size before the add is where the new record will
        // start. With no file yet, the first record follows a header of 24 bytes.
        const int64_t position =
            FileIsThere(live.LiveDrawing()) ? std::filesystem::file_size(live.LiveDrawing()) : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates);
        live.AddObject(object.get());
        return position;
    }
    // Area (polygons) or vertex count (others) of the live objects by id.
    std::multimap<std::string, double> Live() {
        // A multimap, because the pieces of one object share its id while ids are retained.
        std::multimap<std::string, double> seen;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            seen.emplace(GetObjectString(object.id),
                         object.kind == ObjectPolygon ? PolygonArea(&object).ToDouble() : object.count);
        });
        return seen;
    }
    static uint8_t KindByte(const std::string& bytes, int64_t position) {
        // The kind is the second byte of a record. Zero there marks the record as deleted,
        // although its bytes stay in the file.
        return static_cast<uint8_t>(bytes[static_cast<size_t>(position) + 1]);
    }

    TliveLay live;
};

TEST_F(LiveCutting, ALineAcrossAPolygonAppendsItsPiecesAndOneUndoRestoresTheBytes) {
    const int64_t polygon = Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    Add("far", "50 50, 60 60", ObjectLine);
    const std::string before = Bytes(live.LiveDrawing());
    // Counted after the adds, which make undo entries of their own, so that the difference is due
    // to the cut alone.
    const int entries = UndoEntryCount();

    gobRecPtr cutter = MakeObject(ObjectLine, "cut", "-5 5, 15 5");
    live.CutObjects(*cutter, false, true);
    const std::string after = Bytes(live.LiveDrawing());
    EXPECT_EQ(KindByte(after, polygon), 0);
    ASSERT_GT(after.size(), before.size());
    // The polygon is the first record, so its kind is byte 25. The byte before it and everything
    // from 26 on must be unchanged. The header is left out of the comparison because its object
    // count changes.
    EXPECT_EQ(after[24], before[24]);
    EXPECT_EQ(after.substr(26, before.size() - 26), before.substr(26))
        << "only the kind byte changes in place";
    const std::multimap<std::string, double> pieces = Live();
    // The line at y = 5 halves the 10 x 10 square into two pieces of 50. With the untouched line
    // that makes three live objects. The file holds a fourth record, the deleted original, which
    // the header does not count.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces.count("A"), 2u);
    for (auto [piece, end] = pieces.equal_range("A"); piece != end; ++piece)
        EXPECT_NEAR(piece->second, 50, 1e-6);
    EXPECT_EQ(pieces.count("far"), 1u);
    EXPECT_EQ(HeaderCount(after), 3);
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    EXPECT_EQ(UndoLastType(), 4);
    for (const char* work : {"path.dra", "named.dra", "custom.dra"})
        EXPECT_FALSE(FileIsThere(TempFolder() + work)) << work;

    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
}

TEST_F(LiveCutting, AClipKeepsOnlyThePiecesInsideAndItsUndoRestoresTheDrawing) {
    Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    Add("far", "50 50, 60 60", ObjectLine);
    const std::string before = Bytes(live.LiveDrawing());

    // The clip overlaps A from (5, 5) to (10, 10), an area of 25. The line far away lies outside
    // and must go.
    gobRecPtr clip = MakeObject(ObjectPolygon, "clip", "5 5, 15 5, 15 15, 5 15, 5 5");
    live.CutObjects(*clip, true, false);
    // The piece of A inside, and the cutter's own cell over empty ground as a new polygon.
    std::multimap<std::string, double> kept = Live();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.count("A"), 1u);
    EXPECT_NEAR(kept.find("A")->second, 25, 1e-6);
    EXPECT_EQ(kept.count("far"), 0u);
    // A clip is logged as type 9, where the plain cut above gave type 4.
    EXPECT_EQ(UndoLastType(), 9);

    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // The same polygon without the clip flag cuts: both sides stay, and the cutter's own cell
    // over empty ground becomes a polygon.
    live.CutObjects(*clip, false, false);
    double area = 0;
    for (const auto& [id, value] : Live())
        if (id != "far")
            area += value;
    // A and the cutter cover 100 each and share 25, so the polygons add up to 100 + 100 - 25 = 175
    // with no overlap counted twice.
    EXPECT_NEAR(area, 175, 1e-6);
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
}

TEST_F(LiveCutting, ACutterThatHitsNothingAddsOnlyAClosedShape) {
    Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    const std::string before = Bytes(live.LiveDrawing());
    const int entries = UndoEntryCount();

    gobRecPtr open = MakeObject(ObjectLine, "c", "20 20, 30 30");
    live.CutObjects(*open, false, false);
    // An open line that meets nothing encloses nothing, so neither the file nor the undo list may
    // change.
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
    EXPECT_EQ(UndoEntryCount(), entries);

    // The kind is still a line, but the last vertex repeats the first. That is enough for it to
    // become a polygon, a triangle of 10 * 10 / 2 = 50.
    gobRecPtr closed = MakeObject(ObjectLine, "c", "20 20, 30 20, 30 30, 20 20");
    live.CutObjects(*closed, false, false);
    int polygons = 0;
    std::string newId;
    live.ForEachObject([&](const gobRec& object, int64_t) {
        if (object.kind != ObjectPolygon || GetObjectString(object.id) == "A")
            return;
        ++polygons;
        newId = GetObjectString(object.id);
        EXPECT_EQ(GetObjectString(object.name), newId);
        EXPECT_NEAR(PolygonArea(&object).ToDouble(), 50, 1e-9);
    });
    EXPECT_EQ(polygons, 1);
    EXPECT_FALSE(newId.empty());
    // The new polygon gets an id of its own even though pieces retain theirs. The cutter's id
    // never reaches the layer, and the name is set to the new id.
    EXPECT_NE(newId, "c");
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
}

TEST_F(LiveCutting, WithTheDataRulesTheFirstPieceKeepsTheRecordAndTheOthersBecomeItsChildren) {
    const std::string rules = BaseFolder + "data rules.ini";
    IniWriteText(rules, "default", "use", "yes");
    IniWriteInteger(Config(), "live fields", "fields", 2);
    IniWriteText(Config(), "live fields", "field 1", "ID,15,C,0");
    IniWriteText(Config(), "live fields", "field 2", "OWNER,20,C,0");
    // The column settings are written before this reset and before the layer is made, so that both
    // start from them. Column 0 is then ID and column 1 OWNER.
    ResetLiveColumns(nullptr);
    TliveLay ruled;
    ruled.SetNumber(6);
    ASSERT_TRUE(ruled.RulesOn());
    nDataRead::TdataRead* table = OpenLiveTable();
    ASSERT_NE(table, nullptr);
    table->SetText(1, table->AppendRecordWithText(0, "1a1"), "Ann");
    ruled.AddObject(MakeObject(ObjectPolygon, "1a1", "0 0, 10 0, 10 10, 0 10, 0 0").get());
    ruled.SetLiveTable(table);

    ruled.CutObjects(*MakeObject(ObjectLine, "cut", "-5 5, 15 5"), false, false);
    std::multiset<std::string> ids;
    ruled.ForEachObject([&](const gobRec& object, int64_t) { ids.insert(GetObjectString(object.id)); });
    // The first piece keeps "1a1" and its record. The second takes the next free number, "1a2",
    // and a record of its own, hence two records in the table.
    EXPECT_EQ(ids, (std::multiset<std::string>{"1a1", "1a2"}));
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_FALSE(FileIsThere(TempFolder() + "custom.dra"));
    // The layer lets go of the table before the columns are reset, and the rules file is removed
    // last.
    ruled.SetLiveTable(nullptr);
    ResetLiveColumns(nullptr);
    DeleteFileIfThere(rules);
}

} // namespace
