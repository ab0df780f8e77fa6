// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using livetest::MakeObject;

// Walks the vertex chain through raw pointers, so the object keeps ownership of its nodes. An
// object without vertices gives an empty vector, so a caller must know the count is above zero
// before it calls front() or back() on the result.
std::vector<uint8_t> VertexFlags(const gobRec& object) {
    std::vector<uint8_t> flags;
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get())
        flags.push_back(v->flag);
    return flags;
}

// A live layer and an editing state on a 200 x 100 panel whose view has its top left at
// (0, 100), one metre per pixel, snap range 3 pixels.
class Editing : public livetest::LiveTest {
protected:
    // The layer and the editing state share one panel by raw pointer, and the state also points to
    // the layer; the fixture owns all three. Both pointers have to be in place before a test calls
    // AddPoint or BuildObject. SnapGridSpacing is a global that outlives the fixture, so it is
    // zeroed here as well as in TearDown.
    void SetUp() override {
        LiveTest::SetUp();
        panel = std::make_unique<TMapPanel>(nullptr);
        panel->resize(200, 100);
        live.SetNumber(4);
        live.panel = panel.get();
        state.panel = panel.get();
        state.live = &live;
        state.viewLeft = 0;
        state.viewTop = 100;
        state.metresPerPixel = 1;
        state.snapRange = 3;
        // Counts notifications from the state, which is how the closing tests tell a completed
        // ring from an ordinary click.
        state.changeEvent = [this](int) { ++changes; };
        SnapGridSpacing = 0;
    }
    // The snap mode is reset while the panel still exists. After panel.reset() the raw pointers in
    // the layer and the state dangle, so nothing that draws or measures through them may follow.
    void TearDown() override {
        state.SetSnapMode(0);
        SnapGridSpacing = 0;
        panel.reset();
        LiveTest::TearDown();
    }
    void Tool(int tool) { panel->tool = tool; }
    // Passes 0, the value for a plain click; tests that need a part end (0x80) or a mouse move
    // (-1) call AddPoint themselves. The answer is dropped, so a test that cares about a refused
    // point has to look at PointCount().
    void Click(double x, double y) { state.AddPoint(0, x, y); }
    // Returns the offset at which the new record starts, for use with ReadObjectAt. New records go
    // to the end of the drawing, so the offset is the file size before the append and must be
    // taken before AddObject; with no file yet the first record starts at 24.
    int64_t AddLive(const std::string& id, const std::string& coordinates, uint8_t kind) {
        const int64_t position = FileIsThere(live.LiveDrawing())
                                     ? static_cast<int64_t>(std::filesystem::file_size(live.LiveDrawing()))
                                     : 24;
        gobRecPtr object = MakeObject(kind, id, coordinates);
        live.AddObject(object.get());
        return position;
    }

    std::unique_ptr<TMapPanel> panel;
    TliveLay live;
    // Declared after the layer it points to, so it is destroyed first.
    Tlive state;
    int changes = 0;
};

// One tool with its clicks and the object expected from them. The vertex count can differ from the
// number of clicks: a rectangle turns two corners into five vertices, four corners and the first
// one repeated. The two flags are compared only when vertices are expected.
struct BuildCase {
    const char* label;
    int tool;
    std::vector<std::pair<double, double>> clicks;
    uint8_t kind;
    int vertices;
    uint8_t firstFlag, lastFlag;
};

TEST_F(Editing, EachToolBuildsItsKindOfObjectFromThePoints) {
    const BuildCase cases[] = {
        {"line", LiveToolLine, {{10, 10}, {50, 10}, {50, 40}}, ObjectLine, 3, 0x10, 0},
        {"circle: 91 vertices, the last a key vertex",
         LiveToolCircle,
         {{50, 50}, {60, 50}},
         ObjectPolygon,
         91,
         0,
         0x10},
        {"circle with both clicks on one point",
         LiveToolCircle,
         {{50, 50}, {50, 50}},
         ObjectPolygon,
         0,
         0,
         0},
        {"rectangle", LiveToolRectangle, {{10, 10}, {40, 30}}, ObjectPolygon, 5, 0x10, 0x10},
        {"symbol", LiveToolSymbol, {{70, 20}}, ObjectPoint, 1, 0x10, 0x10},
        {"arrow", LiveToolArrow, {{10, 10}, {90, 10}}, ObjectArrow, 2, 0x10, 0},
        {"pencil stroke left open is a line",
         LiveToolPencil,
         {{10, 10}, {30, 10}, {30, 30}},
         ObjectLine,
         3,
         0x10,
         0},
        {"simple dimension", LiveToolSimpleDimension, {{10, 10}, {30, 10}}, 24, 2, 0x10, 0},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.label);
        Tool(c.tool);
        state.points.clear();
        // The points go straight into the list, past AddPoint, because AddPoint would refuse the
        // second of two equal clicks and the degenerate circle needs both. The first point gets
        // 0x10 by hand, as AddPoint would give it.
        for (const auto& [x, y] : c.clicks)
            state.points.push_back({x, y, static_cast<uint16_t>(state.points.empty() ? 0x10 : 0)});
        gobRecPtr made;
        // The new object belongs to the smart pointer passed in, and the returned raw pointer is
        // the same object. The data query tool differs: it answers with the layer's current object
        // and leaves the argument null.
        gobRec* object = state.BuildObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object, made.get());
        EXPECT_EQ(object->kind, c.kind);
        EXPECT_EQ(object->count, c.vertices);
        EXPECT_TRUE(object->flags & ObjectWritten);
        // The circle with radius zero yields an object with no vertices, and front() on an empty
        // vector is undefined.
        if (c.vertices > 0) {
            const auto flags = VertexFlags(*object);
            EXPECT_EQ(flags.front(), c.firstFlag);
            EXPECT_EQ(flags.back(), c.lastFlag);
        }
        EXPECT_EQ(live.current->kind, c.kind);
    }
    // The circle's vertices lie on it, clockwise from north.
    Tool(LiveToolCircle);
    // The first point is the centre and the second lies on the rim, so the radius is 10 and the
    // northernmost vertex is (50, 60). Vertices follow every 4 degrees: 360 / 4 = 90, plus the
    // repeated start, makes the 91 expected above. The second vertex therefore has x = 50 + 10 *
    // sin(4°), about 50.70.
    state.points = {{50, 50, 0x10}, {60, 50, 0}};
    gobRecPtr circle;
    state.BuildObject(circle);
    EXPECT_NEAR(circle->first->x.ToDouble(), 50, 1e-6);
    EXPECT_NEAR(circle->first->y.ToDouble(), 60, 1e-6);
    EXPECT_NEAR(circle->first->next->x.ToDouble(), 50 + 10 * std::sin(4 * M_PI / 180), 1e-6);
}

TEST_F(Editing, NewObjectsTakeTheirIdAndLabelFromTheRules) {
    IniWriteText(Config(), "New object", "name equals ID", "yes");
    Tool(LiveToolNote);
    state.points = {{10, 10, 0x10}};
    gobRecPtr note;
    state.BuildObject(note);
    EXPECT_EQ(GetObjectString(note->id), "id");
    EXPECT_EQ(GetObjectString(note->name), "id");

    // The point list still holds the single point set for the note, and both the symbol and the
    // text below are built from it.
    Tool(LiveToolSymbol);
    gobRecPtr symbol;
    state.BuildObject(symbol);
    const std::string id = GetObjectString(symbol->id);
    EXPECT_FALSE(id.empty());
    EXPECT_NE(id, "id");
    EXPECT_EQ(GetObjectString(symbol->name), id);
    EXPECT_EQ(symbol->labelDy.ToDouble(), -5);

    IniWriteText(Config(), "New object", "name equals ID", "no");
    IniWriteText(Config(), "new object", "name", "Field");
    Tool(LiveToolText);
    // The scale is doubled before the text is built, and the 50 expected in its first parameter
    // belongs to this scale.
    state.metresPerPixel = 2;
    gobRecPtr text;
    state.BuildObject(text);
    EXPECT_EQ(GetObjectString(text->name), "Field");
    // Unlike the objects in the table test above, a text comes out of BuildObject without the
    // written mark.
    EXPECT_EQ(text->flags & (ObjectWritten | ObjectSeveralParts), 0);
    EXPECT_EQ(Real48::FromBytes(text->params.data()).ToDouble(), 50);
    // Building a text also fills the shared tool settings, so they change as a side effect of
    // BuildObject.
    EXPECT_EQ(TextToolSettings.text, "Field");
    EXPECT_EQ(TextToolSettings.justification, 1);
}

TEST_F(Editing, ALineStartedOnAPolygonsVertexMakesItAKeyVertexWhileSnapping) {
    gobRecPtr polygon = MakeObject(ObjectPolygon, "P", "10 10, 50 10, 50 50, 10 10");
    // Cleared by hand so that the test starts from a plain vertex whatever flags MakeObject gave
    // it.
    polygon->first->next->flag = 0; // (50, 10): a plain vertex
    live.AddObject(polygon.get());
    // Reads the flag back from the layer instead of from the local polygon, since the mark has to
    // reach the stored object. The start value 0xFF has bit 0x10 set, so if no polygon were found
    // the first assertion would fail instead of passing by accident.
    auto flagOfShared = [&] {
        uint8_t flag = 0xFF;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            if (object.kind == ObjectPolygon)
                flag = object.first->next->flag;
        });
        return flag;
    };
    ASSERT_EQ(flagOfShared() & 0x10, 0);
    Tool(LiveToolLine);
    state.points = {{50, 10, 0x10}, {90, 10, 0}};
    gobRecPtr line;
    state.BuildObject(line);
    EXPECT_EQ(flagOfShared() & 0x10, 0) << "no snapping, no mark";
    // The same points are built again with nothing but the snap mode changed, so the mark on the
    // polygon can come from snapping alone. BuildObject thus alters a stored neighbour as well as
    // making the new line.
    state.SetSnapMode(31);
    state.BuildObject(line);
    EXPECT_EQ(flagOfShared() & 0x10, 0x10);
}

TEST_F(Editing, ARepeatedClickIsRefusedAndTheFirstPointIsAKeyVertex) {
    Tool(LiveToolLine);
    EXPECT_TRUE(state.AddPoint(0, 10, 10));
    EXPECT_FALSE(state.AddPoint(0, 10, 10));
    // Half a metre is enough to count as another place. The 0x80 is stored as the point's flags
    // and sets multiPart.
    EXPECT_TRUE(state.AddPoint(0x80, 10.5, 10));
    EXPECT_TRUE(state.AddPoint(0, 40, 10));
    ASSERT_EQ(state.PointCount(), 3);
    EXPECT_EQ(state.points[0].flags, 0x10);
    EXPECT_EQ(state.points[1].flags, 0x80);
    EXPECT_TRUE(state.multiPart);
    // The length runs over the stored points and on to the given position: 10 to 10.5 is 0.5, 10.5
    // to 40 is 29.5, and (40, 10) to (40, 20) is 10, together 40. The part end at the second point
    // does not interrupt the sum.
    EXPECT_NEAR(state.PathLength(40, 20), 0.5 + 29.5 + 10, 1e-9);
    EXPECT_NEAR(state.DistanceFromLast(40, 20), 10, 1e-9);
    state.ClearPoints();
    // With no points there is nothing to measure from, so the answer is 0 and not the distance 5
    // from the origin.
    EXPECT_EQ(state.PathLength(3, 4), 0);
    EXPECT_TRUE(state.AddPoint(0, 1, 1));
    EXPECT_FALSE(state.multiPart);
}

TEST_F(Editing, APolygonClosesOnItsFirstPointOnceWithinTheSnapRange) {
    Tool(LiveToolPolygon);
    state.SetSnapMode(31);
    Click(10, 10);
    Click(60, 10);
    // Ordinary clicks do not raise the change event, so the single count further down belongs to
    // the closing click.
    EXPECT_EQ(changes, 0);
    Click(12, 11); // inside the 3-pixel square round the newest point
    ASSERT_EQ(state.PointCount(), 3);
    EXPECT_EQ(state.points[2].x, 10);
    EXPECT_EQ(state.points[2].y, 10);
    EXPECT_EQ(state.points[2].flags & 0x10, 0x10);
    EXPECT_EQ(changes, 1);
    // The last point already equals the first, so closing again must not append a second copy.
    state.CloseRing();
    EXPECT_EQ(state.PointCount(), 3);
}

TEST_F(Editing, OnlyTheOwnerClosesAnAreaMeasurement) {
    Tool(LiveToolAreaMeasurer);
    Click(10, 10);
    Click(60, 10);
    // This click is one pixel from the start, yet it stays a plain third point: for an area
    // measurement closing is left to an explicit CloseRing(), which appends a copy of the first
    // point.
    Click(11, 11);
    EXPECT_EQ(state.PointCount(), 3);
    EXPECT_EQ(changes, 0);
    state.CloseRing();
    ASSERT_EQ(state.PointCount(), 4);
    EXPECT_EQ(state.points[3].x, 10);
    EXPECT_EQ(state.points[3].flags, 0x10);
    state.CloseRing();
    EXPECT_EQ(state.PointCount(), 4);
    // The second CloseRing() adds no point but still raises the event, so two calls give two
    // changes.
    EXPECT_EQ(changes, 2);
}

TEST_F(Editing, APencilStrokeEndingWithinFivePixelsOfItsStartCloses) {
    Tool(LiveToolPencil);
    const struct {
        double endX;
        int added;
    } cases[] = {{10, 0}, {14.9, 1}, {15, 1}, {15.1, 0}};
    // The start is at x = 10 and a pixel is one metre. An end at 10 is already closed and adds
    // nothing; 14.9 and 15 are 4.9 and 5 pixels away and add the closing point, so the limit
    // itself counts as inside; 15.1 is too far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endX);
        state.points = {{10, 10, 0x10}, {30, 30, 0}, {c.endX, 10, 0}};
        state.CloseRing();
        EXPECT_EQ(state.PointCount(), 3 + c.added);
    }
    state.points = {{10, 10, 0x10}, {30, 30, 0}, {10, 10, 0}};
    gobRecPtr ring;
    // BuildObject decides the kind by comparing the ends: this stroke ends where it began and
    // becomes a polygon, whereas an open one stays a line.
    state.BuildObject(ring);
    EXPECT_EQ(ring->kind, ObjectPolygon);
}

TEST_F(Editing, GridSnappingRoundsToTheSpacingHalvesToEven) {
    Tool(LiveToolLine);
    state.SetSnapMode(10);
    const struct {
        double spacing;
        int tool;
        double x, y, expectX, expectY;
    } cases[] = {
        {10, LiveToolLine, 14, 25, 10, 20},
        {10, LiveToolLine, 16, 35, 20, 40},
        {0, LiveToolLine, 14, 25, 14, 25},
        {10, LiveToolSelect, 14, 25, 14, 25},
    };
    // Even with selection snapping on, the select tool's point must not be pulled to the grid,
    // which the last case shows.
    live.selectSnap = true;
    for (const auto& c : cases) {
        SnapGridSpacing = c.spacing;
        Tool(c.tool);
        double x = c.x, y = c.y;
        // An arbitrary marker. Grid snapping moves the coordinates but finds no vertex, so it has
        // no flags to hand back and 7 must survive. The halves are 25 / 10 = 2.5, which goes to 2
        // and gives 20, and 35 / 10 = 3.5, which goes to 4 and gives 40.
        uint16_t kind = 7;
        state.Snap(x, y, kind);
        EXPECT_EQ(x, c.expectX);
        EXPECT_EQ(y, c.expectY);
        EXPECT_EQ(kind, 7);
    }
}

TEST_F(Editing, SnappingAppliesToTheToolsItIsMeantFor) {
    AddLive("A", "20 20, 80 20, 80 60", ObjectLine);
    state.SetSnapMode(31);
    const struct {
        int tool;
        bool snaps;
    } cases[] = {{LiveToolLine, true},           {LiveToolPolygon, true}, {LiveToolDataQuery, true},
                 {LiveToolAreaMeasurer, false},  {LiveToolPencil, false}, {LiveToolSymbol, true},
                 {LiveToolSimpleDimension, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        Tool(c.tool);
        // One pixel off the line's end (80, 60) in both directions, well inside the range of 3, so
        // a refusal can come from the tool and not from the distance.
        double x = 81, y = 59;
        uint16_t kind = 0;
        EXPECT_EQ(state.Snap(x, y, kind), c.snaps);
        EXPECT_EQ(x, c.snaps ? 80 : 81);
    }
    live.snapDimensions = false;
    Tool(LiveToolSimpleDimension);
    double x = 81, y = 59;
    uint16_t kind = 0;
    EXPECT_FALSE(state.Snap(x, y, kind));
    // forceSnap overrides both the tool and the dimension setting; the vertex editing code relies
    // on this, since its tool does not snap by itself.
    state.forceSnap = true;
    EXPECT_TRUE(state.Snap(x, y, kind));
    EXPECT_EQ(kind, 0x10); // the line's last vertex, marked when it was written
}

TEST_F(Editing, FindingVerticesWhileMovingTakesOnlyATargetWithinTwiceTheRange) {
    AddLive("A", "20 20, 80 20, 80 60", ObjectLine);
    Tool(LiveToolLine);
    state.SetSnapMode(32);
    // An ordinary click supplies the first point; the calls with -1 after it stand for mouse
    // moves, which may add points by themselves in mode 32.
    Click(10, 80);
    EXPECT_FALSE(state.AddPoint(-1, 40, 40));
    EXPECT_EQ(state.PointCount(), 1);
    EXPECT_TRUE(state.AddPoint(-1, 85, 20)); // 5 pixels off: within 6
    ASSERT_EQ(state.PointCount(), 2);
    EXPECT_EQ(state.points[1].x, 80);
    EXPECT_EQ(state.points[1].y, 20);
    EXPECT_FALSE(state.AddPoint(-1, 84, 19)); // the same vertex again is the last point
    // In mode 31 a move adds nothing, even exactly on a vertex.
    state.SetSnapMode(31);
    EXPECT_FALSE(state.AddPoint(-1, 20, 20));
}

TEST_F(Editing, InfillBetweenClicksCopiesTheLiveLinesVertices) {
    AddLive("A", "10 10, 20 10, 30 15, 40 10, 50 10", ObjectLine);
    Tool(LiveToolLine);
    state.SetSnapMode(33);
    // The two clicks snap to the line's ends, (10, 10) and (50, 10), and the three vertices
    // between them are filled in, which makes five points.
    Click(11, 11);
    Click(49, 9);
    ASSERT_EQ(state.PointCount(), 5);
    const double xs[] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state.points[static_cast<size_t>(i)].x, xs[i]);
}

TEST_F(Editing, ADataQueryRingBecomesAPolygonQueryInTheObjectInEdit) {
    Tool(LiveToolDataQuery);
    state.points = {{10, 10, 0x10}, {50, 10, 0}, {50, 50, 0}, {10, 10, 0x10}};
    gobRecPtr made;
    gobRec* query = state.BuildObject(made);
    EXPECT_EQ(query, live.current.get());
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(query->kind, ObjectPolygon);
    EXPECT_EQ(query->count, 4);
    // Without its last point the ring is open, and the same tool then yields a line.
    state.points.pop_back();
    EXPECT_EQ(state.BuildObject(made)->kind, ObjectLine);
}

TEST_F(Editing, EndingAnEditCommitsRestoresOrDeletesTheObjectAndUndoTakesItBack) {
    const int64_t position = AddLive("A", "10 10, 50 10, 50 50", ObjectLine);
    // The edits below are judged byte for byte against this copy. The offset in position stays
    // usable between the rounds because cancelling and undoing put the file back exactly.
    const std::string before = platform::ReadWholeFile(live.LiveDrawing()).value_or("");
    Tool(LiveToolEditObject);

    // The order matters: the record and its offset must be set before BeginEditObject, which takes
    // the object out of the drawing, and the points are then loaded from that record. That is why
    // the count is 0 during an edit.
    auto beginEdit = [&] {
        live.current = live.ReadObjectAt(position);
        live.currentPosition = position;
        live.BeginEditObject();
        state.LoadEditedObjectPoints();
    };
    beginEdit();
    ASSERT_EQ(state.PointCount(), 3);
    EXPECT_EQ(live.ObjectCount(), 0);
    state.CancelEdit();
    EXPECT_FALSE(state.HasPoints());
    EXPECT_EQ(platform::ReadWholeFile(live.LiveDrawing()).value_or(""), before);

    beginEdit();
    state.points[1].x = 60;
    state.CommitEdit();
    EXPECT_FALSE(state.HasPoints());
    EXPECT_EQ(live.ObjectCount(), 1);
    ASSERT_NE(live.current, nullptr);
    EXPECT_EQ(live.current->first->next->x.ToDouble(), 60);
    EXPECT_EQ(GetObjectString(live.current->id), "A");
    ASSERT_TRUE(UndoLast(live.LiveDrawing()));
    EXPECT_EQ(platform::ReadWholeFile(live.LiveDrawing()).value_or(""), before);

    beginEdit();
    state.DeleteEditedObject();
    EXPECT_EQ(live.ObjectCount(), 0);
    // After a deletion the current record still exists but is empty, with kind 0 and offset 0, so
    // callers can read it without a null check.
    EXPECT_EQ(live.current->kind, 0);
    EXPECT_EQ(live.currentPosition, 0);
    ASSERT_TRUE(UndoLast(live.LiveDrawing()));
    EXPECT_EQ(platform::ReadWholeFile(live.LiveDrawing()).value_or(""), before);
}

TEST_F(Editing, TheLayersOwnObjectInEditCanBeWrittenBack) {
    const int64_t position = AddLive("A", "10 10, 50 10", ObjectLine);
    live.current = live.ReadObjectAt(position);
    live.currentPosition = position;
    live.BeginEditObject();
    // The write replaces the current record by the one it wrote, and still names the object.
    live.WriteObject(live.current.get(), 5);
    EXPECT_EQ(GetObjectString(live.current->id), "A");
    const std::string history = platform::ReadWholeFile(live.HistoryFile()).value_or("");
    // The space after the A keeps a longer id that begins with A from matching.
    EXPECT_NE(history.find("object A "), std::string::npos) << history;
}

TEST_F(Editing, AnEditCanBeStoredAsANewObjectBesideTheOriginal) {
    const int64_t position = AddLive("A", "10 10, 50 10", ObjectLine);
    Tool(LiveToolEditObject);
    live.current = live.ReadObjectAt(position);
    live.currentPosition = position;
    // BeginEditObject is left out on purpose here, so the object stays in the drawing and storing
    // the edit gives two.
    state.LoadEditedObjectPoints();
    state.points[1].y = 30;
    state.AddAsNewObject();
    EXPECT_EQ(live.ObjectCount(), 2);
    EXPECT_EQ(live.currentPosition, static_cast<int64_t>(std::filesystem::file_size(live.LiveDrawing())));
}

TEST_F(Editing, PointsArePickedInsideTheSnapSquare) {
    state.points = {{10, 10, 0x10}, {50, 10, 0}};
    EXPECT_EQ(state.PointIndexAt(52, 12), 1);
    // Exactly 3 pixels away is already outside, while 2 in both directions is inside.
    EXPECT_EQ(state.PointIndexAt(53, 10), -1);
    EXPECT_TRUE(state.PickPointAt(9, 9));
    EXPECT_EQ(state.pickedPoint, 0);
    EXPECT_FALSE(state.PickPointAt(30, 30));
    EXPECT_EQ(state.pickedPoint, -1);
}

TEST_F(Editing, PassiveSnapModesAskForThePassiveLines) {
    EXPECT_FALSE(state.SetSnapMode(34));
    EXPECT_TRUE(state.SetSnapMode(40));
    EXPECT_TRUE(state.SetSnapMode(69));
    EXPECT_FALSE(state.SetSnapMode(70));
    // A false answer is no refusal: mode 70 was answered with false and is in force all the same.
    EXPECT_EQ(state.SnapMode(), 70);
}

} // namespace
