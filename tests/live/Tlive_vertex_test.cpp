// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/aError.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using livetest::HeaderCount;
using livetest::MakeObject;

constexpr uint16_t K = LiveKeyVertex;

using livetest::Bytes;

// "x y flags" of every point.
std::string PointsText(const TliveList& points) {
    // Points are joined by commas, with k for a key vertex before e for a part end, so a point
    // that is both reads "0 0ke". The texts let one comparison check order, places and flags
    // together.
    std::string text;
    for (const TlivePoint& p : points)
        text += (text.empty() ? "" : ", ") + NumberText(p.x) + " " + NumberText(p.y) +
                (p.flags & K ? "k" : "") + (p.flags & LivePartEnd ? "e" : "");
    return text;
}

// "x y" of every point.
std::string Places(const TliveList& points) {
    // Leaves the flags out, for tests in which reading a record from the drawing or joining lines
    // also settles flags that are beside the point.
    std::string text;
    for (const TlivePoint& p : points)
        text += (text.empty() ? "" : ", ") + NumberText(p.x) + " " + NumberText(p.y);
    return text;
}

// A live layer and an editing state in "Edit object" on a 200 x 100 panel, top left (0, 100),
// one metre per pixel, snap range 3 pixels.
class VertexEditing : public livetest::LiveTest {
protected:
    // The tool is set before any test runs because "Edit object" does not snap by itself, which
    // the dragging test depends on. The left edge and the scale are not assigned here; the
    // distances in the tests count on the state's initial values for them.
    void SetUp() override {
        LiveTest::SetUp();
        panel = std::make_unique<TMapPanel>(nullptr);
        panel->resize(200, 100);
        panel->tool = LiveToolEditObject;
        live.SetNumber(4);
        live.panel = panel.get();
        state.panel = panel.get();
        state.live = &live;
        state.viewTop = 100;
        state.snapRange = 3;
        SnapGridSpacing = 0;
    }
    // The snap mode goes back to 0 while the panel the state points to is still alive.
    void TearDown() override {
        state.SetSnapMode(0);
        panel.reset();
        LiveTest::TearDown();
    }
    // The size is read before the append because that is where the new record will start. When B
    // is added before A, the value returned for A is the end of B's record.
    int64_t AddLive(const std::string& id, const std::string& coordinates, uint8_t kind) {
        const int64_t position = FileIsThere(live.LiveDrawing())
                                     ? static_cast<int64_t>(std::filesystem::file_size(live.LiveDrawing()))
                                     : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates);
        live.AddObject(object.get());
        return position;
    }
    // Record and offset come first, since BeginEditObject works on them and takes the object out
    // of the drawing. The points are then copied by hand from the record. An edit begun this way
    // is ended by CommitEdit or CancelEdit.
    void BeginEdit(int64_t position) {
        live.current = live.ReadObjectAt(position);
        live.currentPosition = position;
        live.BeginEditObject();
        state.points.clear();
        for (const gobNodeRec* v = live.current->first.get(); v; v = v->next.get())
            state.points.push_back({v->x.ToDouble(), v->y.ToDouble(), v->flag});
    }
    // An object in edit of the kind with the points as given (no file behind it).
    void Edit(uint8_t kind, TliveList points) {
        // The record has a kind but no vertices or offset, so this suits calls that work on the
        // point list in memory, not a commit or a cancel. pickedPoint keeps its value from before,
        // so a test that depends on it sets it afterwards.
        live.current = NewObjectRecord();
        live.current->kind = kind;
        state.points = std::move(points);
    }
    // Reads back from the drawing in file order, so an object that is in edit does not appear.
    std::vector<std::string> Objects() {
        std::vector<std::string> seen;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            std::string text = GetObjectString(object.id) + ":";
            for (const gobNodeRec* v = object.first.get(); v; v = v->next.get())
                text += " " + NumberText(v->x.ToDouble()) + " " + NumberText(v->y.ToDouble());
            seen.push_back(text);
        });
        return seen;
    }

    std::unique_ptr<TMapPanel> panel;
    TliveLay live;
    Tlive state;
};

// A ring repeats its start as its last point, so index 0 and index 4 are one corner. Index 2 is a
// key vertex; 1 and 3 are plain.
const TliveList kSquare = {{0, 0, K}, {40, 0, 0}, {40, 40, K}, {0, 40, 0}, {0, 0, K}};
// Indices 0 to 3 form the first ring and 4 to 7 the second. The part end flag sits on the first
// ring's last point; the last ring needs none because the list ends there.
const TliveList kTwoRings = {{0, 0, K},  {40, 0, 0}, {40, 40, 0}, {0, 0, K | LivePartEnd},
                             {60, 0, K}, {80, 0, 0}, {80, 20, 0}, {60, 0, K}};
const TliveList kLine = {{0, 0, K}, {20, 0, 0}, {40, 0, 0}, {60, 0, K}};

// One point of one shape, with the outcome of deleting it and of toggling it. The two actions are
// independent and do not follow one another.
struct RuleCase {
    const char* label;
    uint8_t kind;
    const TliveList* points;
    int index;
    bool deleted; // the answer of DeletePoint
    const char* afterDelete;
    const char* afterToggle; // the points after ToggleKeyVertex on a fresh copy
};

TEST_F(VertexEditing, DeleteAndToggleFollowTheRulesOfPartsAndKeyVertices) {
    const RuleCase cases[] = {
        {"polygon plain vertex", ObjectPolygon, &kSquare, 1, true, "0 0k, 40 40k, 0 40, 0 0k",
         "0 0k, 40 0k, 40 40k, 0 40, 0 0k"},
        {"polygon key vertex", ObjectPolygon, &kSquare, 2, false, "0 0k, 40 0, 40 40k, 0 40, 0 0k",
         "0 0k, 40 0, 40 40, 0 40, 0 0k"},
        {"polygon start", ObjectPolygon, &kSquare, 0, false, "0 0k, 40 0, 40 40k, 0 40, 0 0k",
         "0 0k, 40 0, 40 40k, 0 40, 0 0k"},
        {"polygon end", ObjectPolygon, &kSquare, 4, false, "0 0k, 40 0, 40 40k, 0 40, 0 0k",
         "0 0k, 40 0, 40 40k, 0 40, 0 0k"},
        {"second ring's start", ObjectPolygon, &kTwoRings, 4, false,
         "0 0k, 40 0, 40 40, 0 0ke, 60 0k, 80 0, 80 20, 60 0k",
         "0 0k, 40 0, 40 40, 0 0ke, 60 0k, 80 0, 80 20, 60 0k"},
        {"first ring's end", ObjectPolygon, &kTwoRings, 3, false,
         "0 0k, 40 0, 40 40, 0 0ke, 60 0k, 80 0, 80 20, 60 0k",
         "0 0k, 40 0, 40 40, 0 0ke, 60 0k, 80 0, 80 20, 60 0k"},
        {"line's last point", ObjectLine, &kLine, 3, true, "0 0k, 20 0, 40 0k", "0 0k, 20 0, 40 0, 60 0k"},
        {"line's first point", ObjectLine, &kLine, 0, true, "20 0, 40 0, 60 0k", "0 0k, 20 0, 40 0, 60 0k"},
        {"line's inner point", ObjectLine, &kLine, 1, true, "0 0k, 40 0, 60 0k", "0 0k, 20 0k, 40 0, 60 0k"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        Edit(c.kind, *c.points);
        // Set before the call to show both outcomes: a deletion drops the pick, because the index
        // no longer names that point, and a refused deletion leaves it alone. Deleting the last
        // point of the line also makes its new last point, (40, 0), a key vertex.
        state.pickedPoint = c.index;
        EXPECT_EQ(state.DeletePoint(c.index), c.deleted);
        EXPECT_EQ(PointsText(state.points), c.afterDelete);
        EXPECT_EQ(state.pickedPoint, c.deleted ? -1 : c.index);
        // DeletePoint may have changed the list, so the toggle starts from a new copy. Start and
        // end points of rings and lines are left untouched by the toggle; other points switch
        // between plain and key.
        Edit(c.kind, *c.points);
        state.ToggleKeyVertex(c.index);
        EXPECT_EQ(PointsText(state.points), c.afterToggle);
    }
}

TEST_F(VertexEditing, AKeyVertexToggledOffCanBeDeleted) {
    Edit(ObjectPolygon, kSquare);
    ASSERT_FALSE(state.DeletePoint(2));
    // Losing the key mark is what lifts the protection. A ring's start and end have no such way
    // round, since toggling does not change them.
    state.ToggleKeyVertex(2);
    EXPECT_TRUE(state.DeletePoint(2));
    EXPECT_EQ(PointsText(state.points), "0 0k, 40 0, 0 40, 0 0k");
}

TEST_F(VertexEditing, APickTakesTheLowerVertexOrInsertsTheClickOnASegment) {
    Edit(ObjectLine, {{10, 10, K}, {12, 10, 0}, {50, 10, K}});
    // x = 11 is one pixel from both vertices, so the tie goes to the lower index. The pick at 11.5
    // shows that it is the first vertex in range and not the nearest: (12, 10) is closer, yet
    // index 0 is taken.
    EXPECT_EQ(state.FindPointAt(11, 10), 0);
    EXPECT_TRUE(state.PickPointOrSegment(11.5, 10));
    EXPECT_EQ(state.pickedPoint, 0);
    // Off every vertex but within the tolerance of the second segment: the clicked place itself.
    EXPECT_TRUE(state.PickPointOrSegment(30, 12));
    // The new point goes between its neighbours at index 2 and is picked at once, ready to be
    // dragged. It keeps the clicked y of 12 and is not moved onto the segment at y = 10.
    EXPECT_EQ(state.pickedPoint, 2);
    EXPECT_EQ(PointsText(state.points), "10 10k, 12 10, 30 12, 50 10k");
    EXPECT_FALSE(state.PickPointOrSegment(30, 20));

    // An arrow consists of its two points, so a click one pixel from its shaft inserts nothing.
    Edit(ObjectArrow, {{10, 10, 0}, {50, 10, 0}});
    EXPECT_FALSE(state.PickPointOrSegment(30, 11));
    EXPECT_EQ(state.PointCount(), 2);
    // A segment from one part's end to the next part's start is no segment.
    Edit(ObjectPolygon, kTwoRings);
    EXPECT_FALSE(state.PickPointOrSegment(50, 0));
    Edit(ObjectLine, {});
    EXPECT_FALSE(state.PickPointOrSegment(0, 0));
}

TEST_F(VertexEditing, DraggingARingsStartMovesItsEndAndSnapsWhateverTheTool) {
    Edit(ObjectPolygon, kSquare);
    // Start and end are one corner, so moving index 0 moves index 4 too; otherwise the ring would
    // open.
    state.MovePoint(0, 5, 5);
    EXPECT_EQ(PointsText(state.points), "5 5k, 40 0, 40 40k, 0 40, 5 5k");
    // Of a second ring the start drags that ring's end.
    Edit(ObjectPolygon, kTwoRings);
    state.MovePoint(4, 62, 2);
    EXPECT_EQ(PointsText(state.points), "0 0k, 40 0, 40 40, 0 0ke, 62 2k, 80 0, 80 20, 62 2k");
    // A line's start moves alone.
    Edit(ObjectLine, kLine);
    state.MovePoint(0, 5, 5);
    EXPECT_EQ(PointsText(state.points), "5 5k, 20 0, 40 0, 60 0k");
    // An index of -1, the value for no picked point, is ignored.
    state.MovePoint(-1, 1, 1);
    EXPECT_EQ(PointsText(state.points), "5 5k, 20 0, 40 0, 60 0k");

    // Snapping onto a live vertex, though "Edit object" is no snapping tool; the flag is gone after.
    AddLive("B", "100 50, 150 50", ObjectLine);
    state.SetSnapMode(31);
    // (101, 51) lies one pixel from the vertex (100, 50) in both directions and lands on it. The
    // forced snapping lasts for this move; if it stayed on, later points would snap under tools
    // that should not.
    state.MovePoint(1, 101, 51);
    EXPECT_EQ(Places(state.points), "5 5, 100 50, 40 0, 60 0");
    EXPECT_FALSE(state.forceSnap);
}

TEST_F(VertexEditing, SplittingARingOpensItIntoALineStartingAtTheVertex) {
    Edit(ObjectPolygon, kSquare);
    // The ring is turned so that it starts at index 1: (40, 0), (40, 40), (0, 40), (0, 0), and
    // (40, 0) again as the end. The old start appears once, so there are still five points, and
    // both new ends become key vertices.
    ASSERT_TRUE(state.SplitAt(1));
    EXPECT_EQ(PointsText(state.points), "40 0k, 40 40k, 0 40, 0 0k, 40 0k");
    EXPECT_EQ(live.current->kind, ObjectLine);
    EXPECT_EQ(state.pickedPoint, 0);

    Edit(ObjectPolygon, kSquare);
    // Splitting at the start needs no turning, so the kind is the sole change.
    ASSERT_TRUE(state.SplitAt(0));
    EXPECT_EQ(PointsText(state.points), PointsText(kSquare));
    EXPECT_EQ(live.current->kind, ObjectLine);

    Edit(ObjectPolygon, kTwoRings);
    // A polygon of several rings cannot be opened into one line, and a line of two points is not
    // split at its last point, though the four-point line in the next test is.
    EXPECT_FALSE(state.SplitAt(1));
    Edit(ObjectLine, {{0, 0, K}, {10, 0, K}});
    EXPECT_FALSE(state.SplitAt(1));
}

TEST_F(VertexEditing, ALineSplitIsWrittenWithTheCommitAndLeavesNothingWhenCancelled) {
    const int64_t position = AddLive("A", "0 0, 20 0, 40 0, 60 0", ObjectLine);
    const std::string before = Bytes(live.LiveDrawing());

    BeginEdit(position);
    // The part before the vertex, (0, 0) to (40, 0), keeps the id A and waits as a pending split;
    // the rest stays in edit under a new id. Both parts contain (40, 0), so no gap opens between
    // them.
    ASSERT_TRUE(state.SplitAt(2));
    EXPECT_EQ(Places(state.points), "40 0, 60 0");
    EXPECT_TRUE(state.points[0].flags & K);
    EXPECT_NE(GetObjectString(live.current->id), "A");
    EXPECT_EQ(state.PendingSplitCount(), 1);
    state.CancelEdit();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
    EXPECT_EQ(GetObjectString(live.current->id), "A");
    EXPECT_EQ(state.PendingSplitCount(), 0);

    // Works with the same offset because the cancel above restored the file byte for byte.
    BeginEdit(position);
    ASSERT_TRUE(state.SplitAt(2));
    // Taken before the commit so that the id in the drawing can be compared with the one shown
    // during the edit. The waiting part A is written first, followed by the part in edit.
    const std::string newId = GetObjectString(live.current->id);
    state.CommitEdit();
    EXPECT_EQ(Objects(), (std::vector<std::string>{"A: 0 0 20 0 40 0", newId + ": 40 0 60 0"}));
    // One undo takes back the split with the edit.
    ASSERT_TRUE(UndoLast(live.LiveDrawing()));
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);

    // At the last point the whole line splits off and one point stays in edit.
    BeginEdit(position);
    ASSERT_TRUE(state.SplitAt(3));
    EXPECT_EQ(state.PointCount(), 1);
}

TEST_F(VertexEditing, SnappingALineEndOntoAnotherLinesStartJoinsItReversed) {
    AddLive("B", "0 0, 0 30, 0 60", ObjectLine);
    const int64_t edited = AddLive("A", "1 1, 30 0, 60 0", ObjectLine);
    const std::string before = Bytes(live.LiveDrawing());

    BeginEdit(edited);
    // A's start (1, 1) is within the snap range of B's start (0, 0). B's points are placed in
    // front of A's in reverse order, and (1, 1) gives way to (0, 0).
    ASSERT_TRUE(state.SnapVertex(0));
    // Extended at its start: B runs in reverse into the shared point, which is B's own.
    EXPECT_EQ(Places(state.points), "0 60, 0 30, 0 0, 30 0, 60 0");
    // Two points now stand before the shared one, so the pick has moved from index 0 to 2.
    EXPECT_EQ(state.pickedPoint, 2);
    // Both lines are out of the drawing while the edit lasts, B because its points now belong to
    // A. CancelEdit therefore has two objects to bring back, and the count in the file's header
    // must follow.
    EXPECT_EQ(Objects(), std::vector<std::string>{});
    // Cancelling keeps both lines as they were.
    state.CancelEdit();
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
    EXPECT_EQ(HeaderCount(Bytes(live.LiveDrawing())), 2);

    BeginEdit(edited);
    ASSERT_TRUE(state.SnapVertex(0));
    state.CommitEdit();
    // The joined line keeps A's id and B is gone as a separate object; one undo brings both back.
    EXPECT_EQ(Objects(), std::vector<std::string>{"A: 0 60 0 30 0 0 30 0 60 0"});
    ASSERT_TRUE(UndoLast(live.LiveDrawing()));
    EXPECT_EQ(Bytes(live.LiveDrawing()), before);
}

struct JoinCase {
    const char* label;
    const char* other;
    int index; // the end of A that is snapped
    const char* joined;
};

TEST_F(VertexEditing, AJoinedLineRunsOnFromTheSharedPointWhicheverEndsMeet) {
    // A runs from (0 0) to (60 0); B lies beyond one of A's ends.
    const JoinCase cases[] = {
        {"start onto start: reversed", "-1 1, -30 30", 0, "-30 30, -1 1, 30 0, 60 0"},
        {"start onto end", "-30 30, -1 1", 0, "-30 30, -1 1, 30 0, 60 0"},
        {"end onto end: reversed", "90 30, 61 1", 2, "0 0, 30 0, 61 1, 90 30"},
        {"end onto start", "61 1, 90 30", 2, "0 0, 30 0, 61 1, 90 30"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Lines left from the previous case would lie within the snap range too, so the drawing
        // and the undo list are emptied first.
        live.Clear();
        UndoClear();
        AddLive("B", c.other, ObjectLine);
        const int64_t edited = AddLive("A", "0 0, 30 0, 60 0", ObjectLine);
        BeginEdit(edited);
        ASSERT_TRUE(state.SnapVertex(c.index));
        EXPECT_EQ(Places(state.points), c.joined);
        state.CancelEdit();
    }
}

TEST_F(VertexEditing, SnapVertexClosesLinesMovesSharedCornersAndRefusesOtherKinds) {
    Edit(ObjectLine, {{0, 0, K}, {40, 0, 0}, {40, 40, 0}, {1, 1, K}});
    // The last point is one pixel from the line's own start, so it takes the start's place and the
    // line becomes a polygon without needing another object.
    ASSERT_TRUE(state.SnapVertex(3));
    EXPECT_EQ(PointsText(state.points), "0 0k, 40 0, 40 40, 0 0k");
    EXPECT_EQ(live.current->kind, ObjectPolygon);

    AddLive("C", "100 50, 150 50, 150 90, 100 50", ObjectPolygon);
    Edit(ObjectPolygon, {{101, 51, K}, {90, 0, 0}, {60, 0, 0}, {101, 51, K}});
    // The corner takes the place of C's vertex (100, 50), at both ends of the ring. Meeting a
    // polygon moves the point and joins nothing.
    ASSERT_TRUE(state.SnapVertex(0));
    EXPECT_EQ(PointsText(state.points), "100 50k, 90 0, 60 0, 100 50k");
    EXPECT_FALSE(state.SnapVertex(1));

    Edit(ObjectPoint, {{100, 50, 0}});
    // The point lies exactly on C's vertex, so the refusal comes from its kind and not from the
    // distance.
    EXPECT_FALSE(state.SnapVertex(0));
    EXPECT_EQ(PointsText(state.points), "100 50");
}

TEST_F(VertexEditing, AFlashInvertsTheBoxTwiceAndLeavesThePictureAsItWas) {
    panel->show();
    // A reference to the panel's own image, so the flash works on the pixels compared below. The
    // copy taken before the flash has to be a separate image, or the comparison would prove
    // nothing.
    QImage& shown = panel->DisplayPicture();
    shown = QImage(200, 100, QImage::Format_RGB32);
    shown.fill(Qt::white);
    panel->SetShownPicture(&shown);
    const QImage before = shown.copy();
    const QCursor cursor = panel->cursor();
    QElapsedTimer timer;
    timer.start();
    state.FlashPoint(50, 50);
    // FlashPoint does not return until the second inversion is done, so the caller is held up for
    // at least this long. Inverting the same box twice restores its pixels.
    EXPECT_GE(timer.elapsed(), 230);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(panel->cursor().shape(), cursor.shape());
}

TEST_F(VertexEditing, EndingADragLeavesNoPickedPoint) {
    Edit(ObjectLine, kLine);
    // Set by hand in place of a pick, so the -1 below must come from EndPointDrag.
    state.pickedPoint = 2;
    state.EndPointDrag();
    EXPECT_EQ(state.pickedPoint, -1);
}

} // namespace
