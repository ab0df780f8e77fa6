// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveLay.h"

#include "app/nTracker.h"
#include "base/bPolyIni.h"
#include "data/nDataRead.h"
#include "live/Tinherit.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "vector/nVector.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

using livetest::Bytes;

// The pick table below uses both kinds: a note can be hit near its point, while a node is not hit
// even exactly on it.
constexpr int kNote = 12;
constexpr int kNode = 20;

// Edits a small layer through picking, moving, joining and snapping, and checks the result in the
// drawing file. Objects are addressed by the file position that Add returns, which stays valid
// because edits either rewrite a record in place or append a new one, and Undo restores the old
// bytes. One pixel is one metre here, so the pick tolerance of 3 pixels is also 3 metres on the
// ground.
class LiveEditing : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(4);
        live.metresPerPixel = 1;
        live.pickTolerance = 3;
    }
    int64_t Add(const std::string& id, const std::string& coordinates, uint8_t kind, uint8_t testByte = 0) {
        const int64_t position =
            FileIsThere(live.LiveDrawing()) ? std::filesystem::file_size(live.LiveDrawing()) : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates);
        // Set before the object is written, since the pick reads the stored record. In the pick
        // table this byte chooses how a data label is tested.
        object->params[0] = testByte;
        live.AddObject(object.get());
        return position;
    }
    // Id and vertices of every live object, in file order.
    std::vector<std::string> Objects() {
        // Coordinates are rounded to whole metres to keep the expected texts short. Halves round
        // away from zero, so 10.5 shows as 11; tests that depend on fractions must check them
        // another way.
        std::vector<std::string> seen;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            std::string text = GetObjectString(object.id) + ":";
            for (const PointXYF& vertex : VerticesOf(object))
                text += " " +
                        std::to_string(static_cast<long long>(std::llround(static_cast<double>(vertex.x)))) +
                        "," +
                        std::to_string(static_cast<long long>(std::llround(static_cast<double>(vertex.y))));
            seen.push_back(text);
        });
        return seen;
    }
    void Select(int64_t position) {
        // The entry is built from the stored record, so the object must still be live when it is
        // selected. A failed ASSERT leaves this helper only, not the calling test, which would
        // carry on with an empty selection.
        gobRecPtr object = live.ReadObjectAt(position);
        ASSERT_NE(object, nullptr);
        ThitRec entry;
        entry.position = static_cast<int32_t>(position);
        entry.kind = object->kind;
        // The entry carries its own copy of the bounds, and moving the group has to keep it in
        // step with the record.
        entry.minX = object->xmin.ToDouble();
        entry.minY = object->ymin.ToDouble();
        entry.maxX = object->xmax.ToDouble();
        entry.maxY = object->ymax.ToDouble();
        entry.selected = 1;
        live.selection.push_back(entry);
    }

    TliveLay live;
};

// Tolerance 3 m (3 pixels of 1 m); each row alone in the layer.
TEST_F(LiveEditing, PickTestsFollowTheKindTable) {
    struct Row {
        const char* label;
        int kind;
        const char* coordinates;
        uint8_t testByte;
        int mode;
        double x, y;
        bool hit;
    };
    const char* square = "0 0, 10 0, 10 10, 0 10, 0 0";
    // Mode 1 takes a polygon by its edge: (5, 9) is 1 m from the top and hits, (5, 5) does not.
    // Mode 2 takes its inside and skips lines. The tolerance is exclusive: 2.9 m from a point
    // hits, 3 m misses. A polygon of three vertices is not hit even from inside. An arrow answers
    // near its end but not in the middle, and a data label with test byte 3 not at all.
    const Row rows[] = {
        {"line near", ObjectLine, "0 0, 10 0", 0, 0, 5, 2, true},
        {"line far", ObjectLine, "0 0, 10 0", 0, 0, 5, 4, false},
        {"line mode 1", ObjectLine, "0 0, 10 0", 0, 1, 5, 2, true},
        {"line mode 2", ObjectLine, "0 0, 10 0", 0, 2, 5, 2, false},
        {"polygon inside", ObjectPolygon, square, 0, 0, 5, 5, true},
        {"polygon inside mode 2", ObjectPolygon, square, 0, 2, 5, 5, true},
        {"polygon inside mode 1", ObjectPolygon, square, 0, 1, 5, 5, false},
        {"polygon edge mode 1", ObjectPolygon, square, 0, 1, 5, 9, true},
        {"polygon outside", ObjectPolygon, square, 0, 0, 5, 11, false},
        {"polygon of three vertices", ObjectPolygon, "0 0, 10 0, 5 10", 0, 0, 5, 3, false},
        {"point inside square", ObjectPoint, "5 5", 0, 0, 7.9, 5, true},
        {"point one tolerance off", ObjectPoint, "5 5", 0, 0, 8, 5, false},
        {"point below by a tolerance", ObjectPoint, "5 5", 0, 2, 5, 2, false},
        {"text", ObjectText, "5 5", 0, 1, 6, 6, true},
        {"note", kNote, "5 5", 0, 0, 4, 4, true},
        {"arrow end", ObjectArrow, "0 0, 20 0", 0, 0, 19, 1, true},
        {"arrow middle", ObjectArrow, "0 0, 20 0", 0, 0, 10, 0, false},
        {"data label as line", ObjectDataLabel, "0 0, 20 0, 20 10", 1, 0, 10, 1, true},
        {"data label by its end", ObjectDataLabel, "0 0, 20 0, 20 10", 2, 0, 10, 1, false},
        {"data label end", ObjectDataLabel, "0 0, 20 0, 20 10", 2, 0, 21, 9, true},
        {"data label of another test", ObjectDataLabel, "0 0, 20 0, 20 10", 3, 0, 21, 9, false},
        {"node", kNode, "5 5", 0, 0, 5, 5, false},
    };
    for (const Row& row : rows) {
        // The layer is emptied for each row, so a hit can come from that row's object alone.
        live.Clear();
        const int64_t position = Add("X", row.coordinates, static_cast<uint8_t>(row.kind), row.testByte);
        // Cleared so that the position checked below was set by the pick and is not left from an
        // earlier step.
        live.currentPosition = 0;
        EXPECT_EQ(live.PickAt(row.mode, row.x, row.y), row.hit) << row.label;
        if (row.hit) {
            EXPECT_EQ(live.currentPosition, position) << row.label;
            EXPECT_EQ(live.current->kind, row.kind) << row.label;
        }
    }
}

TEST_F(LiveEditing, PickingKeepsTheCurrentObjectOnAMissAndHonoursKindsAndExclusion) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    // B lies exactly on A, and a point stands at the same spot. The first match in file order
    // wins, so a plain pick gives A.
    const int64_t b = Add("B", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    const int64_t note = Add("N", "50 50", kNote);
    const int64_t point = Add("P", "5 5", ObjectPoint);

    EXPECT_TRUE(live.PickAnyAt(5, 5));
    EXPECT_TRUE(live.lastPickResult);
    EXPECT_EQ(live.currentPosition, a);
    EXPECT_EQ(live.lastPickedPosition, a);
    // The first argument is a position to pass over. With A excluded, the search goes on to B
    // beneath the same pointer.
    EXPECT_TRUE(live.PickPolygonAt(a, 5, 5));
    EXPECT_EQ(GetObjectString(live.current->id), "B");
    EXPECT_EQ(live.currentPosition, b);
    // Only notes count for the note pick; the point under the pointer does not.
    EXPECT_FALSE(live.PickNoteAt(5, 5));
    EXPECT_TRUE(live.PickNoteAt(51, 49));
    EXPECT_EQ(live.currentPosition, note);

    // A miss reports false but leaves the position and the loaded object as they were, so the note
    // from the last hit is still current.
    EXPECT_FALSE(live.PickAnyAt(500, 500));
    EXPECT_FALSE(live.lastPickResult);
    EXPECT_EQ(live.currentPosition, note);
    EXPECT_EQ(live.lastPickedPosition, note);
    EXPECT_EQ(GetObjectString(live.current->id), "N");
    // The kind list limits the search. Both polygons cover (5, 5) and come earlier in the file,
    // but the point is what is found.
    EXPECT_TRUE(live.FindObjectAt(0, 0, {ObjectPoint}, 5, 5));
    EXPECT_EQ(live.currentPosition, point);
}

TEST_F(LiveEditing, MovingAndTurningTheLayerShiftEveryVertexAndUndoRestoresTheBytes) {
    Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
    const int64_t gone = Add("G", "100 100, 110 100", ObjectLine);
    Add("B", "0 10", ObjectPoint);
    // The deleted record stays in the file with kind zero. The bytes are saved after this, so Undo
    // must bring the dead record back as well as the live ones.
    live.DeleteObjectAt(gone);
    const std::string before = Bytes(live.LiveDrawing());

    // The arguments are a start and an end point, and the layer moves by their difference, here
    // (10, 5).
    live.MoveBy(0, 0, 10, 5);
    EXPECT_EQ(Objects(), (std::vector<std::string>{"A: 10,5 20,5 20,15 10,5", "B: 10,15"}));
    EXPECT_EQ(HeaderCount(Bytes(live.LiveDrawing())), 2);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The extents come from the live objects after the move. The deleted line, which reached 110,
    // must not stretch them.
    ASSERT_TRUE(DrawingFileExtents(live.LiveDrawing(), minX, minY, maxX, maxY));
    EXPECT_DOUBLE_EQ(minX, 10);
    EXPECT_DOUBLE_EQ(maxY, 15);
    EXPECT_EQ(UndoLastType(), 9);
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // A quarter turn about the origin: north becomes east.
    live.Revolve(std::numbers::pi / 2, 0, 0);
    EXPECT_EQ(Objects(), (std::vector<std::string>{"A: 0,0 0,-10 10,-10 0,0", "B: 10,0"}));
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
}

TEST_F(LiveEditing, TheSelectedGroupMovesInPlaceOrIsDuplicated) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 0", ObjectPolygon);
    const int64_t b = Add("B", "20 20, 30 20", ObjectLine);
    const std::string before = Bytes(live.LiveDrawing());

    // With an empty selection both calls must do nothing, not even add an undo entry.
    live.MoveSelectedGroup(1, 2);
    live.DuplicateSelectedGroup();
    EXPECT_EQ(UndoEntryCount(), 2); // the two objects' adds only
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    Select(b);
    live.MoveSelectedGroup(1, 2);
    EXPECT_EQ(Objects(), (std::vector<std::string>{"A: 0,0 10,0 10,10 0,0", "B: 21,22 31,22"}));
    // A move rewrites the record where it stands, so the file keeps its length and the selected
    // position stays good. The entry's bounds follow the object: 20 + 1 = 21 and 20 + 2 = 22.
    EXPECT_EQ(Bytes(live.LiveDrawing()).size(), before.size());
    EXPECT_EQ(live.selection[0].position, b);
    EXPECT_FLOAT_EQ(live.selection[0].minX, 21);
    EXPECT_FLOAT_EQ(live.selection[0].maxY, 22);

    // The copy is appended with the same id and coordinates as its source, so it lies exactly on
    // top of it.
    live.DuplicateSelectedGroup();
    EXPECT_EQ(Objects(),
              (std::vector<std::string>{"A: 0,0 10,0 10,10 0,0", "B: 21,22 31,22", "B: 21,22 31,22"}));
    EXPECT_EQ(HeaderCount(Bytes(live.LiveDrawing())), 3);
    // The duplicate and the move are separate entries and are undone in reverse order, newest
    // first.
    live.Undo();
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // A selected record deleted since is left alone; the reader does not run on to the next one.
    live.selection.clear();
    Select(a);
    // Deleting after selecting leaves an entry that points at a dead record. The move must check
    // the record at that very position: B follows it in the file and must not move in its place.
    live.DeleteObjectAt(a);
    live.MoveSelectedGroup(5, 5);
    EXPECT_EQ(Objects(), (std::vector<std::string>{"B: 20,20 30,20"}));
}

TEST_F(LiveEditing, JoiningTwoPolygonsAppendsOneAndOneUndoRestoresTheBytes) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    const int64_t b = Add("B", "10 0, 20 0, 20 10, 10 10, 10 0", ObjectPolygon);
    Add("P", "50 50", ObjectPoint);
    const std::string before = Bytes(live.LiveDrawing());

    // The squares share the edge x = 10. The result is appended after P and takes the id of the
    // first argument, which is why A comes last in the list.
    live.JoinObjects(a, b);
    std::vector<std::string> ids;
    double area = 0;
    live.ForEachObject([&](const gobRec& object, int64_t) {
        ids.push_back(GetObjectString(object.id));
        if (object.kind == ObjectPolygon)
            area = PolygonArea(&object).ToDouble();
    });
    EXPECT_EQ(ids, (std::vector<std::string>{"P", "A"}));
    // Two squares of 100 without overlap or gap give 200.
    EXPECT_DOUBLE_EQ(area, 200);
    EXPECT_EQ(UndoLastType(), 6);
    EXPECT_FALSE(FileIsThere(TempFolder() + "join.dra"));
    EXPECT_FALSE(FileIsThere(TempFolder() + "join1.dra"));
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // A line cannot be joined: nothing changes and no entry is made.
    const int64_t line = Add("L", "30 30, 40 40", ObjectLine);
    const std::string withLine = Bytes(live.LiveDrawing());
    const int entries = UndoEntryCount();
    // After the undo, A is live again at its old position, so the refusal here comes from the
    // line.
    live.JoinObjects(a, line);
    EXPECT_EQ(Bytes(live.LiveDrawing()), withLine);
    EXPECT_EQ(UndoEntryCount(), entries);
    // A refused join must not leave a half-collected entry behind, or its parts would end up in
    // the next edit's undo.
    EXPECT_EQ(UndoPendingCount(), 0);
}

TEST_F(LiveEditing, AJoinWithAMismatchInAMatchColumnAsksFirst) {
    const std::string rules = BaseFolder + "data rules.ini";
    IniWriteText(rules, "default", "use", "yes");
    // The match rule on OWNER is what causes the question below, because the two records name
    // different owners.
    IniWriteText(rules, "default-join", "OWNER", "match");
    IniWriteText(rules, "default", "delete data", "yes");
    IniWriteInteger(Config(), "live fields", "fields", 2);
    IniWriteText(Config(), "live fields", "field 1", "ID,15,C,0");
    IniWriteText(Config(), "live fields", "field 2", "OWNER,20,C,0");
    ResetLiveColumns(nullptr);
    TliveLay ruled;
    ruled.SetNumber(5);
    ASSERT_TRUE(ruled.RulesOn());
    nDataRead::TdataRead* table = OpenLiveTable();
    ASSERT_NE(table, nullptr);
    // Each polygon gets a record with the same id in column 0 and its owner in column 1. The
    // append returns the record number that SetText then needs.
    for (const auto& [id, owner] : {std::pair{"1a1", "Ann"}, std::pair{"2a1", "Bob"}})
        table->SetText(1, table->AppendRecordWithText(0, id), owner);
    // The first record starts right behind the 24-byte header.
    const int64_t a = 24;
    gobRecPtr first = MakeObject(ObjectPolygon, "1a1", "0 0, 10 0, 10 10, 0 10, 0 0");
    ruled.AddObject(first.get());
    // The size has to be read between the two adds: it is the end of the first record and the
    // start of the second.
    const int64_t b = static_cast<int64_t>(std::filesystem::file_size(ruled.LiveDrawing()));
    ruled.AddObject(MakeObject(ObjectPolygon, "2a1", "10 0, 20 0, 20 10, 10 10, 10 0").get());
    ruled.SetLiveTable(table);
    const std::string before = Bytes(ruled.LiveDrawing());
    const int entries = UndoEntryCount();

    platform::ClearRecordedMessages();
    // The answer is set before the join, since the question is asked in the middle of it. The
    // recorded messages are cleared first so that exactly one can be expected.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    ruled.JoinObjects(a, b);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Mismatch found: Continue?");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "OWNER: \"Ann\"   \"Bob\"");
    // After a No the drawing, the undo list and the table must be as before, and the work file
    // must be gone.
    EXPECT_EQ(Bytes(ruled.LiveDrawing()), before);
    EXPECT_EQ(UndoEntryCount(), entries);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_FALSE(FileIsThere(TempFolder() + "join.dra"));

    platform::SetNextMessageAnswer(platform::AnswerYes);
    // The No changed nothing, so the same two positions are still valid for a second try.
    ruled.JoinObjects(a, b);
    EXPECT_EQ(ruled.ObjectCount(), 1);
    // The joined polygon keeps the first id, and the record of the second is removed because the
    // rules say to delete data. Drawing, table and id list must agree on what is left.
    ASSERT_EQ(table->RecordCount(), 1);
    std::string id;
    table->GetText(0, 0, id);
    EXPECT_EQ(id, "1a1");
    EXPECT_EQ(ruled.Rules().IdList(), (std::vector<std::string>{"1a1"}));
    ruled.SetLiveTable(nullptr);
    ResetLiveColumns(nullptr);
}

TEST_F(LiveEditing, SnappingTwoPolygonsSupersedesBothInOneUndoEntry) {
    const int64_t a = Add("A", "0 0, 10 0, 10 10, 0 10, 0 0", ObjectPolygon);
    // B starts at x = 10.5, which leaves a gap of half a metre to A's right edge at x = 10.
    const int64_t b = Add("B", "10.5 0, 20 0, 20 10, 10.5 10, 10.5 0", ObjectPolygon);
    const std::string before = Bytes(live.LiveDrawing());
    const int entries = UndoEntryCount();

    // The last four numbers are the ends of the snap vector. From (0, 0) to (1, 0) it reaches 1 m
    // to the right, enough to cross the gap of 0.5.
    live.SnapObject(a, b, 0, 0, 1, 0);
    const std::string after = Bytes(live.LiveDrawing());
    // Both originals are marked deleted and both are written anew, B first and then A, although
    // only A's shape changes.
    EXPECT_EQ(after[static_cast<size_t>(a) + 1], 0);
    EXPECT_EQ(after[static_cast<size_t>(b) + 1], 0);
    // The 11 in these texts is 10.5 rounded: B's edge has not moved, and A's right edge has come
    // to meet it.
    EXPECT_EQ(Objects(),
              (std::vector<std::string>{"B: 11,0 20,0 20,10 11,10 11,0", "A: 0,0 11,0 11,10 0,10 0,0"}));
    double area = 0;
    live.ForEachObject([&](const gobRec& object, int64_t) {
        if (GetObjectString(object.id) == "A")
            area = PolygonArea(&object).ToDouble();
    });
    // This is the exact check behind the rounded texts: 10.5 * 10 = 105, where a true edge at 11
    // would give 110.
    EXPECT_DOUBLE_EQ(area, 105);
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    EXPECT_EQ(UndoLastType(), 8);
    live.Undo();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // Out of reach: said so, and nothing changes.
    platform::ClearRecordedMessages();
    // A reach of 0.2 m is shorter than the gap of 0.5, so no edge is found.
    live.SnapObject(a, b, 0, 0, 0.2, 0);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Snap not found");
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
    EXPECT_EQ(UndoEntryCount(), entries);
    EXPECT_EQ(UndoPendingCount(), 0);
}

TEST_F(LiveEditing, ANoteIsPickedOrATrackedPointWhileTracking) {
    Add("N", "50 50", kNote);
    EXPECT_TRUE(live.PickNoteAt(51, 51));
    EXPECT_EQ(GetObjectString(live.current->id), "N");
    EXPECT_FALSE(live.PickNoteAt(10, 10));

    ASSERT_TRUE(UpdateTrackPoint("van", "x=10,y=10"));
    // The tracker state is shared by the whole program. It is copied here and put back at the end
    // so that tracking does not stay on for other tests.
    const TrackerState saved = Tracker();
    Tracker().tracking = true;
    // The pointer is 2 m and 1 m off the tracked point at (10, 10), within the tolerance of 3. At
    // (14, 10) it is 4 m off and misses.
    EXPECT_TRUE(live.PickNoteAt(12, 11));
    EXPECT_EQ(live.current->styleNumber, 100);
    EXPECT_FALSE(live.PickNoteAt(14, 10)) << "3 pixels of 1 m";
    Tracker() = saved;
}

// Checks how editing a vertex of one polygon carries over to a neighbour in the layer. The edited
// polygon exists only in memory and is passed in; the layer holds just the neighbours, so a change
// in the file is a change to one of them.
class SharedVertices : public LiveEditing {
protected:
    // The edited polygon: (10, 5) is its vertex 2, between (10, 0) and (10, 10).
    gobRecPtr Edited(uint8_t flag) {
        gobRecPtr object = MakeObject(ObjectPolygon, "A", "0 0, 10 0, 10 5, 10 10, 0 10, 0 0");
        // Flag 0x10 marks a vertex as a corner. Two steps from the first vertex is index 2, the
        // one the tests pass in.
        object->first->next->next->flag = flag;
        return object;
    }
    // The flag of the first vertex at (10, 5) of each object with the id, -1 when it has none.
    std::vector<int> SharedFlags(const std::string& id) {
        std::vector<int> flags;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            if (GetObjectString(object.id) != id)
                return;
            int flag = -1;
            // Comparing for equality is sound here because 10 and 5 are exact in floating point.
            // The search stops at the first match, so a ring that starts and ends on the vertex
            // gives one flag.
            for (const PointXYF& vertex : VerticesOf(object))
                if (vertex.x == 10 && vertex.y == 5) {
                    flag = vertex.flag;
                    break;
                }
            flags.push_back(flag);
        });
        return flags;
    }
};

TEST_F(SharedVertices, TheNeighbourFollowsTheCornerAndLosesTheVertex) {
    // B runs along the shared edge in the opposite direction, (10, 10), (10, 5), (10, 0), so the
    // vertices on both sides of the shared one match A's.
    Add("B", "10 0, 20 0, 20 10, 10 10, 10 5, 10 0", ObjectPolygon);
    Add("far", "100 100, 110 100, 110 110, 100 100", ObjectPolygon);
    ASSERT_EQ(SharedFlags("B"), (std::vector<int>{0}));

    // The polygon is passed with the flag it has before the change, and the neighbour receives the
    // opposite: 0 sets the corner in B, 0x10 clears it.
    EXPECT_TRUE(live.ToggleSharedCorner(2, *Edited(0)));
    EXPECT_EQ(SharedFlags("B"), (std::vector<int>{0x10}));
    EXPECT_TRUE(live.ToggleSharedCorner(2, *Edited(0x10)));
    EXPECT_EQ(SharedFlags("B"), (std::vector<int>{0}));

    EXPECT_TRUE(live.DeleteSharedVertex(2, *Edited(0)));
    EXPECT_EQ(SharedFlags("B"), (std::vector<int>{-1}));
    // B comes after the other polygon now, because the shortened ring is written as a new record
    // at the end. The live count stays 2.
    EXPECT_EQ(Objects().back(), "B: 10,0 20,0 20,10 10,10 10,0");
    EXPECT_EQ(HeaderCount(Bytes(live.LiveDrawing())), 2);
}

TEST_F(SharedVertices, TwoNeighboursOrUnmatchedEdgesRefuse) {
    Add("B", "10 0, 20 0, 20 10, 10 10, 10 5, 10 0", ObjectPolygon);
    Add("C", "10 5, 30 5, 30 -5, 10 5", ObjectPolygon);
    const std::string before = Bytes(live.LiveDrawing());
    // B alone would match, as in the test above. With C also holding (10, 5) there is no single
    // neighbour to follow, so both edits are refused and nothing is written.
    EXPECT_FALSE(live.ToggleSharedCorner(2, *Edited(0)));
    EXPECT_FALSE(live.DeleteSharedVertex(2, *Edited(0)));
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    live.Clear();
    Add("C", "10 5, 30 5, 30 -5, 10 5", ObjectPolygon);
    const std::string alone = Bytes(live.LiveDrawing());
    // C's copy of the vertex starts its ring: it has no previous vertex to match.
    EXPECT_FALSE(live.ToggleSharedCorner(2, *Edited(0)));
    EXPECT_EQ(Bytes(live.LiveDrawing()), alone);
    // Setting the corner asks no edge test.
    live.SetSharedCorner(*MakeObject(ObjectPolygon, "A", "10 5, 0 0, 0 10, 10 5"));
    EXPECT_EQ(SharedFlags("C"), (std::vector<int>{0x10}));

    // Lines are not asked about, nor vertices nobody shares.
    EXPECT_TRUE(live.ToggleSharedCorner(0, *MakeObject(ObjectLine, "L", "10 5, 20 5")));
    EXPECT_TRUE(live.ToggleSharedCorner(1, *Edited(0)));
}

} // namespace
