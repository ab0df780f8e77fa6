// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGobActions.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nValue.h"
#include "live/nUndo.h"

#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "actions/nAction.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nBufDlg.h"
#include "live/nDlgFind.h"
#include "live/nFind.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "raster/ImageCalibration.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/nActParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

using livetest::MakeObject;

// Keeps the order of the list, so a comparison with the result checks the sequence of the actions
// as well as which ones are present.
std::vector<int> Codes(const TactionEntries& list) {
    std::vector<int> codes;
    for (const auto& entry : list)
        codes.push_back(entry.first);
    return codes;
}

// Writes each vertex as "x y" in whole units, joined by ", ", with no mark where a new part
// begins. Rounding is by lround, halves away from zero: 5 0.5 reads "5 1", so offsets below half a
// unit do not show and exact positions need their own check.
std::string Shape(const gobRec& object) {
    std::string text;
    for (const PointXYF& vertex : VerticesOf(object))
        text += (text.empty() ? "" : ", ") + std::to_string(std::lround(static_cast<double>(vertex.x))) +
                " " + std::to_string(std::lround(static_cast<double>(vertex.y)));
    return text;
}

// Compares whole lists, order included. An end vertex of a line loses 301 and gains 308, while a
// polygon gets the same list as its row says even with the end flag set: the flag counts for
// lines.
TEST(LiveActionLists, VertexActionsDependOnTheKindAndTheEnd) {
    struct Row {
        const char* label;
        int kind;
        bool end;
        std::vector<int> codes;
    };
    const Row rows[] = {
        {"line, inner vertex", ObjectLine, false, {300, 301, 302, 306, 305, 304, 307}},
        {"line, end vertex", ObjectLine, true, {300, 302, 306, 305, 304, 307, 308}},
        {"polygon", ObjectPolygon, true, {300, 301, 306, 305, 304, 307}},
        {"marker", kMarkerActionKind, false, {320, 306, 305, 304, 307, 321}},
        {"point symbol", ObjectPoint, true, {306, 305, 304, 307}},
        {"text", ObjectText, false, {306, 305, 304, 307}},
    };
    for (const Row& row : rows) {
        // The entry left in the list has a code that no row expects, so the comparison fails if
        // FillVertexActions appends without emptying the list first.
        TactionEntries list{{1, "left from before"}};
        FillVertexActions(list, row.kind, row.end);
        EXPECT_EQ(Codes(list), row.codes) << row.label;
    }
}

// A caption depends on both the code and the kind: the same vertex action speaks of a point, a
// marker or a vertex. Code 3500 is looked up with kind 0, as it belongs to no kind of object.
TEST(LiveActionLists, TitlesNameThePointAsTheKindHasIt) {
    EXPECT_EQ(ActionCaption(304, ObjectPoint), "Snap point to nearest vertex");
    EXPECT_EQ(ActionCaption(305, kMarkerActionKind), "Draw a circle around the marker");
    EXPECT_EQ(ActionCaption(306, ObjectLine), "Draw a line in specified direction from the vertex");
    EXPECT_EQ(ActionCaption(917, ObjectLine), "Convert line to \"chain dimension line\"");
    EXPECT_EQ(ActionCaption(3500, 0), "Amend labels and IDs");
    EXPECT_EQ(ObjectActionCodes(ObjectLine), (std::vector<int>{900, 901, 902, 907, 906, 912, 914, 915, 917}));
    EXPECT_EQ(ObjectActionCodes(ObjectPoint), (std::vector<int>{900, 901, 902, 909, 908, 911, 910, 912}));
    EXPECT_EQ(ObjectActionCodes(ObjectPolygon).size(), 13u);
    EXPECT_TRUE(ObjectActionCodes(ObjectText).empty());
}

// A positive distance moves the end away from its neighbour, a negative one towards it. At the end
// 10 10, with its neighbour at 10 0, 5 gives 10 15 and -4 gives 10 6. At the start, 2.5 runs away
// from 10 0 and gives -2.5 0. A distance of -10 would put the end on its neighbour, so it is
// refused and the point stays.
TEST(LiveActionGeometry, ExtendingAnEndMovesItAlongItsLastSegment) {
    struct Row {
        const char* label;
        bool atStart;
        double distance;
        bool moved;
        double x, y; // the end afterwards
    };
    // The line 0 0 - 10 0 - 10 10: both end segments are 10 long.
    const Row rows[] = {
        {"longer at the end", false, 5, true, 10, 15},
        {"shorter at the end", false, -4, true, 10, 6},
        {"longer at the start", true, 2.5, true, -2.5, 0},
        {"zero distance", false, 0, false, 10, 10},
        {"shortened to nothing", false, -10, false, 10, 10},
        {"shortened past the neighbour", false, -15, false, 10, 10},
    };
    for (const Row& row : rows) {
        // Built anew for each row, because ExtendLineEnd changes the list in place and a moved end
        // would alter the segment lengths the next row counts on.
        TliveList points{{0, 0, 0x10}, {10, 0, 0}, {10, 10, 0x10}};
        EXPECT_EQ(ExtendLineEnd(points, row.atStart, row.distance), row.moved) << row.label;
        const TlivePoint& end = row.atStart ? points.front() : points.back();
        EXPECT_NEAR(end.x, row.x, 1e-9) << row.label;
        EXPECT_NEAR(end.y, row.y, 1e-9) << row.label;
        // The neighbour gives the direction but must not move itself, whichever end was extended.
        EXPECT_EQ(points[1].x, 10) << row.label;
    }
    // One point has no segment, so there is no direction to extend along.
    TliveList single{{3, 3, 0}};
    EXPECT_FALSE(ExtendLineEnd(single, false, 5));
}

TEST(LiveActionGeometry, TheCircleClosesOnItsFirstVertex) {
    gobRecPtr circle = CircleAround(100, 200, 10);
    // 90 steps of 4 degrees and a closing vertex that repeats the first make 91. It is an ASSERT
    // because the index 45 used below needs that many vertices.
    ASSERT_EQ(circle->count, 91);
    const auto vertices = VerticesOf(*circle);
    EXPECT_NEAR(static_cast<double>(vertices.front().x), 100, 1e-6);
    EXPECT_NEAR(static_cast<double>(vertices.front().y), 210, 1e-6);
    EXPECT_NEAR(static_cast<double>(vertices.back().x), 100, 1e-6);
    EXPECT_NEAR(static_cast<double>(vertices.back().y), 210, 1e-6);
    EXPECT_EQ(vertices.back().flag & NodeKeep, NodeKeep);
    // Bearing 90 (vertex 22 and a half) lies east: vertex 45 is due south.
    EXPECT_NEAR(static_cast<double>(vertices[45].y), 190, 1e-6);
    // Bearings count clockwise from north, so 90 runs along positive x and a length of 5 ends at 5
    // 0.
    gobRecPtr line = LineAlongBearing(0, 0, 90, 5);
    EXPECT_EQ(Shape(*line), "0 0, 5 0");
}

// Wires a live layer, the editing state and an action frame together the way the actions expect:
// the frame points at the editing state, which points at the layer. A test sets the object, calls
// Run with an action code, then looks at the object, at Objects() and at the frame's
// objectChanged.
class LiveActions : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        live.SetNumber(3);
        // The layer and the editing state each carry their own scale, so both are set to the same
        // value.
        live.metresPerPixel = 1;
        editing.live = &live;
        editing.metresPerPixel = 1;
        // Made here: the widget needs the application the set-up starts.
        m_frame = std::make_unique<TGobActions>();
        frame = m_frame.get();
        frame->editing = &editing;
    }
    // Rows a test registered are taken out again before the base class tears down, so that a later
    // test does not find actions it never registered.
    void TearDown() override {
        for (auto rows : m_registered)
            UnregisterActions(rows);
        LiveTest::TearDown();
    }
    // The span does not own its rows and is used again in TearDown, so pass rows that outlive the
    // test body, such as the constexpr tables below.
    void Register(std::span<const TactionEntry> rows) {
        RegisterActions(rows);
        m_registered.push_back(rows);
    }
    // Gives one text per object, "kind: vertices", in the order the layer visits them. In these
    // tests 1 is a line, 2 a polygon and 3 a point symbol, so a line reads like "1: 0 0, 5 0, 10
    // 0". Comparing the vector checks the order of the objects too.
    std::vector<std::string> Objects() {
        std::vector<std::string> seen;
        live.ForEachObject([&](const gobRec& object, int64_t) {
            seen.push_back(std::to_string(object.kind) + ": " + Shape(object));
        });
        return seen;
    }
    // Goes through the list as a user would: fill it for the object, choose the row whose UserRole
    // data is the code, run it. A code the list does not offer leaves the choice elsewhere and
    // fails the check on ChosenNumber, though the run still follows. The result is that of
    // RunChosenAction.
    bool Run(int code) {
        frame->FillActions(object.get());
        for (int row = 0; row < frame->actions->count(); ++row)
            if (frame->actions->item(row)->data(Qt::UserRole).toInt() == code)
                frame->actions->setCurrentRow(row);
        EXPECT_EQ(frame->ChosenNumber(), code);
        return frame->RunChosenAction();
    }

    TliveLay live;
    Tlive editing;
    std::unique_ptr<TGobActions> m_frame;
    TGobActions* frame = nullptr;
    // The record the action works on. The frame gets it as a plain pointer and changes it in
    // place, so the tests read the outcome from this same record.
    gobRecPtr object;
    std::vector<std::span<const TactionEntry>> m_registered;
};

// The polygon has two rings of four vertices. The record in hand keeps the first ring and loses
// its several-parts flag, while the layer receives both rings as lines, the further one first.
TEST_F(LiveActions, ConvertToLineMakesEachFurtherPartALineOfItsOwn) {
    object = MakeObject(ObjectPolygon, "P1", "0 0, 10 0, 10 10, 0 0; 20 20, 30 20, 30 30, 20 20");
    EXPECT_TRUE(Run(905));
    EXPECT_TRUE(frame->objectChanged);
    EXPECT_EQ(object->kind, ObjectLine);
    EXPECT_EQ(Shape(*object), "0 0, 10 0, 10 10, 0 0");
    EXPECT_EQ(object->flags & ObjectSeveralParts, 0);
    EXPECT_EQ(object->last->flag, NodeKeep);
    EXPECT_EQ(Objects(),
              (std::vector<std::string>{"1: 20 20, 30 20, 30 30, 20 20", "1: 0 0, 10 0, 10 10, 0 0"}));
    // The run leaves no row chosen, so another action has to be chosen again, which Run does each
    // time.
    EXPECT_EQ(frame->actions->currentItem(), nullptr);
}

TEST_F(LiveActions, DisaggregatingAsksWhetherToKeepTheFurtherParts) {
    struct Row {
        int answer;
        bool ran;
        size_t written;
    };
    for (const Row& row : {Row{platform::AnswerYes, true, 2}, Row{platform::AnswerNo, true, 1},
                           Row{platform::AnswerCancel, false, 0}}) {
        // Emptied for each answer, so that the count of written objects is that of this run alone.
        live.Clear();
        object = MakeObject(ObjectPolygon, "P1", "0 0, 10 0, 10 10, 0 0; 20 20, 30 20, 30 30, 20 20");
        // The answer has to be set before the run, as the question comes up inside it.
        platform::SetNextMessageAnswer(row.answer);
        EXPECT_EQ(Run(904), row.ran);
        EXPECT_EQ(Objects().size(), row.written) << row.answer;
        // After Yes or No the object is down to one ring of 4 vertices; after Cancel it still has
        // both, 8 in all.
        EXPECT_EQ(object->count, row.ran ? 4 : 8);
    }
    // An ASSERT, since the next line reads element 0.
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Save islands as polygons?");
}

// Reversing (914) and converting to a dimension line (917) change only the record in hand. The
// second run starts from the reversed line, and neither writes to the layer or sets objectChanged.
TEST_F(LiveActions, ObjectEditsInMemoryLeaveTheChangedFlagAlone) {
    object = MakeObject(ObjectLine, "L1", "0 0, 5 0, 5 5");
    EXPECT_TRUE(Run(914));
    EXPECT_EQ(Shape(*object), "5 5, 5 0, 0 0");
    EXPECT_TRUE(Run(917));
    EXPECT_EQ(object->kind, ObjectDataLabel);
    EXPECT_EQ(object->params[0], 1);
    EXPECT_FALSE(frame->objectChanged);
    EXPECT_TRUE(Objects().empty());
}

TEST_F(LiveActions, VerticesBecomePointSymbols) {
    object = MakeObject(ObjectLine, "L1", "0 0, 5 0, 5 5");
    EXPECT_TRUE(Run(907));
    EXPECT_TRUE(frame->objectChanged);
    // One point symbol per vertex, in the order of the line; the line itself is not written.
    EXPECT_EQ(Objects(), (std::vector<std::string>{"3: 0 0", "3: 5 0", "3: 5 5"}));
}

TEST_F(LiveActions, AnIslandInsideThePolygonIsCutOut) {
    gobRecPtr inner = MakeObject(ObjectPolygon, "I1", "40 40, 60 40, 60 60, 40 60, 40 40");
    // Lies wholly beyond the polygon under edit, so it must not become a part of it: its 4
    // vertices would raise the expected count of 10, which is 5 for the outer ring and 5 for the
    // island.
    gobRecPtr outside = MakeObject(ObjectPolygon, "O1", "200 200, 210 200, 210 210, 200 200");
    live.AddObject(inner.get());
    live.AddObject(outside.get());
    object = MakeObject(ObjectPolygon, "P1", "0 0, 100 0, 100 100, 0 100, 0 0");
    EXPECT_TRUE(Run(903));
    EXPECT_EQ(object->kind, ObjectPolygon);
    // The outer ring and the island, as two parts.
    EXPECT_EQ(object->flags & ObjectSeveralParts, ObjectSeveralParts);
    EXPECT_EQ(object->count, 10);
    EXPECT_FALSE(FileIsThere(TempFolder() + "island.dra"));
}

TEST_F(LiveActions, ActionsWhoseCalleesAreMissingRunNothing) {
    object = MakeObject(ObjectPolygon, "P1", "0 0, 10 0, 10 10, 0 0");
    EXPECT_FALSE(Run(915));
    EXPECT_FALSE(frame->objectChanged);
    EXPECT_EQ(Shape(*object), "0 0, 10 0, 10 10, 0 0");
}

TEST_F(LiveActions, ABufferZoneRoundTheObjectJoinsTheLiveLayerAfterOk) {
    object = MakeObject(ObjectPolygon, "P1", "0 0, 0 40, 40 40, 40 0, 0 0");
    // Set up before Run, because the dialog is modal and Run does not return until it is closed.
    // The handler fills the form and presses OK from inside that wait.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Buffer zone - polygon");
        // This frame is the one hosted in the dialog and hides the fixture's member of the same
        // name.
        auto* frame = static_cast<TBufFrame*>(shell->HostedFrame);
        frame->Edit1->setText("5");
        frame->OrientationBox->setCurrentIndex(0);
        frame->CheckBox1->setChecked(true);
        frame->CheckBox2->setChecked(false);
        frame->CheckBox3->setChecked(false);
        shell->OKBut->click();
    });
    EXPECT_TRUE(Run(912));
    EXPECT_TRUE(frame->objectChanged);
    // One external ring: the residual (the polygon itself) and the original are left out.
    const std::vector<std::string> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].substr(0, 3), "2: ");
    EXPECT_FALSE(FileIsThere(TempFolder() + "bufsource.dra"));
    EXPECT_FALSE(FileIsThere(TempFolder() + "buftarget.dra"));

    // Still true from the first run, so it is reset by hand; otherwise the check after the
    // cancelled run could tell nothing.
    frame->objectChanged = false;
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(Run(912));
    EXPECT_FALSE(frame->objectChanged);
    EXPECT_EQ(Objects().size(), 1u);
}

TEST_F(LiveActions, TheObjectCutsOrTrimsTheLiveLayer) {
    live.AddObject(MakeObject(ObjectPolygon, "A", "0 0, 10 0, 10 10, 0 10, 0 0").get());
    live.AddObject(MakeObject(ObjectLine, "far", "50 50, 60 60").get());
    // The cutter crosses the square A along y = 5, from beyond its left side to beyond its right,
    // which splits it into two pieces of 10 by 5.
    object = MakeObject(ObjectLine, "C", "-5 5, 15 5");
    EXPECT_TRUE(Run(906));
    EXPECT_EQ(live.ObjectCount(), 3) << "two pieces and the line";
    // The undo entry carries a type of its own for each action: 4 after the cut, 9 after the trim
    // below.
    EXPECT_EQ(UndoLastType(), 4);

    object = MakeObject(ObjectPolygon, "T", "-5 -5, 5 -5, 5 15, -5 15, -5 -5");
    EXPECT_TRUE(Run(913));
    // Worked out: T is 10 wide and 20 high, 200 in all. It covers A from x 0 to 5 over the full
    // height, 50, which leaves 150 of empty ground. The sum does not depend on how the earlier cut
    // divided A, and the line "far" must be gone.
    double area = 0;
    live.ForEachObject([&](const gobRec& kept, int64_t) {
        EXPECT_NE(GetObjectString(kept.id), "far");
        if (kept.kind == ObjectPolygon)
            area += PolygonArea(&kept).ToDouble();
    });
    // The quarter of A inside and the cutter's own cell over empty ground.
    EXPECT_NEAR(area, 200, 1e-6);
    EXPECT_EQ(UndoLastType(), 9);
}

TEST_F(LiveActions, TheObjectSnapsToTheLiveLayerWithinTheDistanceAsked) {
    live.AddObject(MakeObject(ObjectLine, "R", "0 0, 10 0").get());
    // Both settings are written before the dialog opens, so that pressing OK with nothing typed
    // snaps within 1 metre. The vertex 5 0.5 is half a metre from the line and moves; 5 9 is too
    // far and stays.
    IniWriteText(Config(), "defaults", "snap to distance", "yes");
    IniWriteText(Config(), "defaults", "snap metres", "1");
    object = MakeObject(ObjectLine, "L", "5 0.5, 5 9");
    // The digitised points mirror the object. After the snap they would hold the old position, and
    // the test expects them to be dropped.
    editing.points = {{5, 0.5, 0}, {5, 9, 0}};
    // Counted after the layer got its line, so the difference at the end is due to the snap and
    // the write that closes it.
    const int entries = UndoEntryCount();
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_TRUE(Run(900));
    // Not a matter of rounding: an unmoved 0.5 would read as 1 in this text.
    EXPECT_EQ(Shape(*object), "5 0, 5 9");
    // The live line takes the shared vertex: its record superseded by an appended copy.
    EXPECT_EQ(Objects(), std::vector<std::string>{"1: 0 0, 5 0, 10 0"});
    EXPECT_FALSE(editing.HasPoints());
    // The snap's entry closes with the write of the object that follows.
    live.WriteObject(object.get(), -1);
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    EXPECT_EQ(UndoLastType(), 8);

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(Run(901));
}

// The polygon under edit and its neighbour share the edge 10 0 - 10 5 - 10 10.
TEST_F(LiveActions, DeletingASharedVertexTakesItFromTheNeighbourToo) {
    gobRecPtr neighbour = MakeObject(ObjectPolygon, "N1", "10 0, 20 0, 20 10, 10 10, 10 5, 10 0");
    live.AddObject(neighbour.get());
    live.current = MakeObject(ObjectPolygon, "P1", "0 0, 10 0, 10 5, 10 10, 0 10, 0 0");
    // The points repeat the first vertex at the end, six entries for five places. Flag 0x10 stands
    // on the corners; 10 5 at index 2 has none and is the one that may be deleted.
    editing.points = {{0, 0, 0x10}, {10, 0, 0x10}, {10, 5, 0}, {10, 10, 0x10}, {0, 10, 0x10}, {0, 0, 0x10}};
    // A corner stays, in both polygons.
    EXPECT_FALSE(RunVertexAction(300, 1, ObjectPolygon, editing));
    EXPECT_EQ(editing.PointCount(), 6);
    EXPECT_EQ(Objects(), std::vector<std::string>{"2: 10 0, 20 0, 20 10, 10 10, 10 5, 10 0"});
    EXPECT_TRUE(RunVertexAction(300, 2, ObjectPolygon, editing));
    EXPECT_EQ(editing.PointCount(), 5);
    // One deletion changes both sides: if 10 5 stayed in the neighbour, the two polygons would no
    // longer have the same vertices on their common edge.
    EXPECT_EQ(Objects(), std::vector<std::string>{"2: 10 0, 20 0, 20 10, 10 10, 10 0"});
}

TEST_F(LiveActions, AMarkerIsDeletedByItsFlag) {
    std::string given;
    live.AddMarker("A", given, 5, 5);
    live.AddMarker("B", given, 9, 9);
    // Deleting sets bit 128 and leaves the marker in the vector, so the indexes of the other
    // markers still hold.
    EXPECT_TRUE(RunVertexAction(320, 1, kMarkerActionKind, editing));
    EXPECT_EQ(live.markers[1].flags, 128);
    EXPECT_EQ(live.markers[0].flags & 128, 0);
    // Only indexes 0 and 1 exist here, so 5 is refused rather than read.
    EXPECT_FALSE(RunVertexAction(320, 5, kMarkerActionKind, editing));
    EXPECT_FALSE(RunVertexAction(309, 0, ObjectLine, editing));
}

// Answers the value dialogs as they come up, in order; after the last one the next dialog is
// cancelled.
void AnswerValues(std::vector<std::string> answers) {
    // The list is captured by value, because the handler runs after AnswerValues has returned, and
    // mutable lets it take the used answer off its own copy. An empty list presses Cancel.
    testsupport::WhenModalShows([answers](QWidget* modal) mutable {
        auto* shell = static_cast<TKTdlg*>(modal);
        if (answers.empty()) {
            shell->CancelBut->click();
            return;
        }
        static_cast<TValue*>(shell->HostedFrame)->Edit1->setText(QString::fromStdString(answers.front()));
        answers.erase(answers.begin());
        // The handler for the next dialog has to be in place before OK is pressed, since the
        // action may open that dialog as soon as this one closes. With "90" and "10", the first
        // dialog gets 90 and sets up a handler holding only "10"; the second gets 10 and sets up
        // nothing more.
        if (!answers.empty())
            AnswerValues(answers);
        shell->OKBut->click();
    });
}

// The vertex actions that ask for a distance: a circle round the vertex (305), a line along a
// bearing from it (306) and a line end moved along the line (308).
TEST_F(LiveActions, DistanceVertexActionsAskAndDrawFromTheWorkingPoint) {
    // The unit is shared state outside the fixture, so the old value is kept and put back at the
    // end. With 0 the numbers typed are used as they stand.
    const int savedUnit = LinearUnit;
    LinearUnit = 0;
    editing.points = {{0, 0, 0x10}, {3, 4, 0x10}};
    // The bearing is asked first, then the length: 90 and 10 from 3 4 end at 13 4.
    AnswerValues({"90", "10"});
    ASSERT_TRUE(RunVertexAction(306, 1, ObjectLine, editing));
    EXPECT_EQ(Objects(), std::vector<std::string>{"1: 3 4, 13 4"}) << "bearing 90 runs east";

    // The segment from 0 0 to 3 4 is 5 long, so 5 more doubles it and the end lands on 6 8.
    AnswerValues({"5"});
    ASSERT_TRUE(RunVertexAction(308, 1, ObjectLine, editing));
    EXPECT_EQ(editing.points[1].x, 6);
    EXPECT_EQ(editing.points[1].y, 8);
    // Now the segment is 10 long. Taking 5 off at the start brings vertex 0 to the middle, 3 4,
    // which is also the centre of the circle drawn next.
    AnswerValues({"-5"});
    ASSERT_TRUE(RunVertexAction(308, 0, ObjectLine, editing)) << "a negative distance shortens";
    EXPECT_NEAR(editing.points[0].x, 3, 1e-12);
    EXPECT_NEAR(editing.points[0].y, 4, 1e-12);

    AnswerValues({"2"});
    ASSERT_TRUE(RunVertexAction(305, 0, ObjectLine, editing));
    ASSERT_EQ(Objects().size(), 2u);
    // rfind with position 0 tests for a prefix. With radius 2 the circle round 3 4 starts at 3 6.
    EXPECT_EQ(Objects()[1].rfind("1: 3 6, ", 0), 0u) << "the circle starts north of the vertex";

    // Cancelled, a length of 0 or a distance of 0 run nothing.
    AnswerValues({});
    EXPECT_FALSE(RunVertexAction(305, 0, ObjectLine, editing));
    AnswerValues({"45", "0"});
    EXPECT_FALSE(RunVertexAction(306, 0, ObjectLine, editing));
    AnswerValues({"0"});
    EXPECT_FALSE(RunVertexAction(308, 1, ObjectLine, editing));
    // Still the line and the circle: moving a line end changes the points and writes no object.
    EXPECT_EQ(Objects().size(), 2u);
    LinearUnit = savedUnit;
}

// Without digitised points the line end of the object in edit moves.
TEST_F(LiveActions, ExtendingTheObjectInEditMovesItsEndVertex) {
    // The fixture starts with no digitised points, so the action turns to this object, and the end
    // at 0 10 moves 10 further to 0 20.
    live.current = MakeObject(ObjectLine, "L1", "0 0, 0 10");
    AnswerValues({"10"});
    ASSERT_TRUE(RunVertexAction(308, 1, ObjectLine, editing));
    EXPECT_EQ(Shape(*live.current), "0 0, 0 20");
}

// Keeps the keys of the step it is run with.
std::map<std::string, std::string> KeptKeys;
// Works as an action that writes nothing: it only notes what the dialogue passed on. The keys go
// to a global, as the function receives the step and knows nothing of the test.
int KeepInheritKeys(TactionStep& step) {
    KeptKeys.clear();
    for (const char* key : {"code", "other file", "inherit style", "inherit label"})
        KeptKeys[key] = step.Straight(key);
    return kActionDone;
}
constexpr TactionEntry kInheritKeeper[] = {{.code = 3631, .title = "Inherit", .run = KeepInheritKeys}};

// An action that asks in its own parameter dialogue (3631 among them) shows the dialogue the
// catalogue describes, runs with the answers after OK and keeps them as the next defaults.
TEST_F(LiveActions, AnActionAsksInItsParameterDialogueAndRunsWithTheAnswers) {
    ASSERT_TRUE(WriteActionCatalogue(m_folder.file("codes.txt")));
    Register(kInheritKeeper);
    const std::string source = m_folder.write("parcels.dra", "drawing");
    // Set from inside the handler and checked again after the run, because an ASSERT in a lambda
    // leaves only the lambda. If the dialogue never shows, it stays 0.
    int rows = 0;
    testsupport::WhenModalShows([&rows](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        rows = static_cast<int>(frame->Rows.size());
        ASSERT_EQ(rows, 3);
        frame->Rows[0].fileLabel->setText("fields.dra");
        EXPECT_TRUE(frame->Rows[1].check->isChecked()) << "Inherit styles starts ticked";
        frame->Rows[2].check->setChecked(true);
        shell->OKBut->click();
    });
    EXPECT_TRUE(RunActionOnFile(3631, source, m_folder.file("out.dra"), nullptr, "dra"));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(KeptKeys, (std::map<std::string, std::string>{{"code", "3631"},
                                                            {"other file", "fields.dra"},
                                                            {"inherit style", "yes"},
                                                            {"inherit label", "yes"}}));
    // The last field is the answer kept as the next default: ticking the third row turned it to
    // "yes".
    std::string entry;
    IniText(CatalogueIniPath(), "Action 3631", "param 3", entry);
    EXPECT_EQ(entry, "Inherit label,inherit label,B,yes");

    // Emptied so that keys from the first run cannot pass for those of the cancelled one.
    KeptKeys.clear();
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(RunActionOnFile(3631, source, m_folder.file("out.dra"), nullptr, "dra"));
    EXPECT_TRUE(KeptKeys.empty()) << "a cancelled dialogue runs nothing";
}

TEST_F(LiveActions, TheVertexDialogHooksAnswerTheRefusal) {
    const TvertexActions hooks = LiveLayerVertexActions();
    std::string given;
    live.AddMarker("A", given, 5, 5);
    // The hook answers with a number, not with success: 0 when the action ran, and the action's
    // own code when it was refused, as 302 is here with no points to work on.
    EXPECT_EQ(hooks.run(editing, 320, 0, kMarkerActionKind), 0);
    EXPECT_EQ(hooks.run(editing, 302, 0, ObjectLine), 302);
    // The same six codes as in the polygon row of the first test.
    EXPECT_EQ(hooks.entries(ObjectPolygon, false).size(), 6u);
}

// A stand-in for a catalogue action: writes its target, with a world file beside it, and
// succeeds when its source is there.
std::string TargetWritten;
int WriteTarget(TactionStep& step) {
    // Noted before the source is looked at, so the name is known even when the action fails.
    TargetWritten = step.target;
    if (!FileIsThere(step.source))
        return kActionFailed;
    // replace_extension changes this path object in place, process.tif to process.tfw, and leaves
    // step.target as it was.
    std::filesystem::path target(step.target);
    platform::ReplaceFileContent(step.target, "image");
    platform::ReplaceFileContent(target.replace_extension(".tfw").string(), "world");
    return kActionDone;
}
constexpr TactionEntry kTargetWriter[] = {{.code = 3217, .title = "Write target", .run = WriteTarget}};

// Keeping carries over the world file under the new name, and clearing the work files removes
// both. The second attempt finds no process.tif, so it has to report failure without touching what
// the target already holds.
TEST_F(LiveActions, AResultIsKeptWithItsWorldFile) {
    const std::string process = TempFolder() + "process.tif";
    platform::ReplaceFileContent(process, "image");
    platform::ReplaceFileContent(TempFolder() + "process.tfw", "world");
    const std::string kept = m_folder.file("kept.tif");
    ASSERT_TRUE(KeepProcessResult(kept, "tif"));
    EXPECT_EQ(platform::ReadWholeFile(kept).value_or(""), "image");
    EXPECT_EQ(platform::ReadWholeFile(m_folder.file("kept.tfw")).value_or(""), "world");
    RemoveProcessFiles("tif");
    EXPECT_FALSE(FileIsThere(process));
    EXPECT_FALSE(FileIsThere(TempFolder() + "process.tfw"));
    // Nothing to keep: the target stays as it was.
    platform::ReplaceFileContent(kept, "older");
    EXPECT_FALSE(KeepProcessResult(kept, "tif"));
    EXPECT_EQ(platform::ReadWholeFile(kept).value_or(""), "older");
}

TEST_F(LiveActions, ARunReportsWhatTheActionReported) {
    Register(kTargetWriter);
    const std::string source = m_folder.file("in.tif");
    platform::ReplaceFileContent(source, "source");
    const std::string target = m_folder.file("out.tif");
    EXPECT_TRUE(RunActionOnFile(3217, source, target, nullptr, "tif"));
    EXPECT_EQ(platform::ReadWholeFile(target).value_or(""), "image");

    // Without a target the run writes "process.tif"; a cancelled choice keeps nothing, and the
    // work files go in every case.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // The action itself succeeds here; the run still returns false because its result was not kept
    // anywhere.
    EXPECT_FALSE(RunActionOnFile(3217, source, "", nullptr, "tif"));
    EXPECT_EQ(TargetWritten, TempFolder() + "process.tif");
    EXPECT_FALSE(FileIsThere(TempFolder() + "process.tif"));
    EXPECT_FALSE(FileIsThere(TempFolder() + "process.tfw"));
}

// The criteria dialog gets the statement and OK, or Cancel when the statement is empty.
void AnswerCriteria(const std::string& statement) {
    testsupport::WhenModalShows([statement](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDlgFind*>(dialog->HostedFrame);
        if (frame == nullptr || statement.empty()) {
            EXPECT_NE(frame, nullptr) << "the criteria dialog is asked";
            dialog->CancelBut->click();
            return;
        }
        frame->CriteriaEdit->setPlainText(QString::fromStdString(statement));
        dialog->OKBut->click();
    });
}

TEST_F(LiveActions, FindObjectsAsksItsCriteriaAndOnTheLiveLayerSelects) {
    // All three lie at the same place, so only the ID can tell them apart.
    for (const char* id : {"A1", "B1", "A2"}) {
        gobRecPtr point = MakeObject(ObjectPoint, id, "1 1");
        live.AddObject(point.get());
    }
    const std::string drawing = live.LiveDrawing();
    const std::string before = platform::ReadWholeFile(drawing).value_or("");

    // On the live layer the finds become the selection and the map is redrawn; the drawing
    // stays, and no success is reported, so nothing replaces it.
    RegisterCommandMessages();
    std::vector<intptr_t> commands;
    // Stands in as the main form and collects the command numbers sent to it.
    platform::MessageWindow mainForm(
        "", [&commands](uint32_t message, platform::MessageParam wParam, platform::MessageLong) {
            if (message == InternalCommandMessage)
                commands.push_back(static_cast<intptr_t>(wParam));
            return platform::MessageLong(0);
        });
    SetMainFormWindow(mainForm.Handle());
    AnswerCriteria("id=A*");
    EXPECT_FALSE(RunActionOnFile(3610, drawing, drawing, &live, "dra"));
    // Messages waiting in the queue reach the window only when events are processed, so this has
    // to come before the main form is unset and the commands are examined.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The window is local to this test, so its handle must not stay behind as the main form.
    SetMainFormWindow(0);
    EXPECT_NE(std::find(commands.begin(), commands.end(), 8637), commands.end()) << "the redraw is asked";
    std::vector<std::string> selected;
    for (const ThitRec& entry : live.selection)
        selected.push_back(entry.id);
    EXPECT_EQ(selected, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(platform::ReadWholeFile(drawing).value_or(""), before);
    EXPECT_FALSE(FileIsThere(TempFolder() + "hits.txt"));

    // On a file the found objects go to the target.
    const std::string source = m_folder.file("points.dra");
    // The same drawing as a file of its own, run without a layer, so the finds have to go to the
    // target instead of a selection.
    ASSERT_TRUE(platform::CopyFileReplacing(drawing, source));
    const std::string target = m_folder.file("found.dra");
    AnswerCriteria("id=B*");
    EXPECT_TRUE(RunActionOnFile(3610, source, target, nullptr, "dra"));
    Tvector found;
    ASSERT_TRUE(found.Open(target));
    std::vector<std::string> ids;
    // One record is reused for every read, and the loop ends when ReadObject finds no more, so the
    // ID is copied out on each pass.
    for (gobRecPtr object = NewObjectRecord(); found.ReadObject(object.get());)
        ids.push_back(GetObjectString(object->id));
    EXPECT_EQ(ids, (std::vector<std::string>{"B1"}));

    // A cancelled question runs nothing.
    AnswerCriteria("");
    EXPECT_FALSE(RunActionOnFile(3610, source, m_folder.file("never.dra"), nullptr, "dra"));
    EXPECT_FALSE(FileIsThere(m_folder.file("never.dra")));
}

TEST_F(LiveActions, ImagesOfferTheActionsOfTheirDepth) {
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(0);
    ASSERT_TRUE(mono.save(QString::fromStdString(m_folder.file("mono.bmp")), "BMP"));
    QImage colour(8, 8, QImage::Format_RGB888);
    colour.fill(Qt::red);
    ASSERT_TRUE(colour.save(QString::fromStdString(m_folder.file("colour.bmp")), "BMP"));
    EXPECT_EQ(ImageKindOfFile(m_folder.file("mono.bmp")), 1);
    EXPECT_EQ(ImageKindOfFile(m_folder.file("colour.bmp")), 2);
    // No such file is written here: a drawing's name gives 0, as neither kind of image.
    EXPECT_EQ(ImageKindOfFile(m_folder.file("roads.dra")), 0);
}

TEST_F(LiveActions, TheFrameReportsWhatACatalogueRunReported) {
    Register(kTargetWriter);
    std::filesystem::create_directories(ConfigFolder);
    // The same code stands in two sections: one gives the caption, the other puts the action among
    // those for vector data.
    platform::ReplaceFileContent(ConfigFolder + "codes.ini",
                                 "[Titles]\r\n3217=Write\r\n[vector]\r\n3217=Write\r\n");
    frame->FillActions(nullptr);
    frame->actions->setCurrentRow(0);
    ASSERT_EQ(frame->ChosenNumber(), 3217);
    // The live drawing is missing while the layer is empty: the run fails, and says so.
    EXPECT_FALSE(frame->RunChosenAction());
    gobRecPtr line = MakeObject(ObjectLine, "L1", "0 0, 5 5");
    live.AddObject(line.get());
    // Chosen again for the second run, as a run can leave the list without a choice.
    frame->actions->setCurrentRow(0);
    EXPECT_TRUE(frame->RunChosenAction());
    // The frame runs catalogue actions with the live drawing as their target.
    EXPECT_EQ(TargetWritten, live.LiveDrawing());
}

TEST_F(LiveActions, CatalogueActionsOfTheFrameEndWithAmendLabels) {
    std::filesystem::create_directories(ConfigFolder);
    platform::ReplaceFileContent(ConfigFolder + "codes.ini",
                                 "[Titles]\r\n3406=Shift\r\n[vector]\r\n3406=Shift\r\n");
    frame->FillActions(nullptr);
    // The one action from the ini and, after it, 3500, which the frame adds itself.
    ASSERT_EQ(frame->actions->count(), 2);
    EXPECT_EQ(frame->actions->item(0)->text(), "Shift");
    EXPECT_EQ(frame->actions->item(1)->data(Qt::UserRole).toInt(), 3500);
    // Filling the list chooses nothing, and -1 stands for that.
    EXPECT_EQ(frame->ChosenNumber(), -1);
    object = MakeObject(ObjectPoint, "S1", "1 1");
    frame->FillActions(object.get());
    // With an object the list holds the object's own actions instead: eight codes for a point
    // symbol.
    EXPECT_EQ(frame->actions->count(), 8);
    // A second frame, since the fixture's one belongs to a unique_ptr and would be freed twice.
    auto* shown = new TGobActions; // the shell frees it
    shown->FillActions(object.get());
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(shown, "Object actions"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/live_actions.png"),
              "");
}

// Utilities > Bitmap utilities > Actions on an image: the resize asks its factor and the
// calibration type, and its result is the image the user keeps.
TEST_F(LiveActions, ABitmapActionAsksItsValuesAndWritesTheImage) {
    ASSERT_TRUE(WriteActionCatalogue(m_folder.file("codes.txt")));
    QImage picture(8, 6, QImage::Format_RGB888);
    picture.fill(qRgb(10, 200, 30));
    const std::string source = m_folder.file("photo.bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "BMP"));
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->Rows.size(), 2u);
        // Half of 8 by 6 gives the 4 by 3 expected below.
        frame->Rows[0].edit->setText("0.5");
        // This choice is what makes the run leave a world file beside the target, checked at the
        // end.
        frame->Rows[1].list->setCurrentText("world file");
        shell->OKBut->click();
    });
    const std::string target = m_folder.file("half.bmp");
    ASSERT_TRUE(RunActionOnFile(4301, source, target, nullptr, "bmp")) << MessageText;
    const QImage half(QString::fromStdString(target));
    EXPECT_EQ(half.size(), QSize(4, 3));
    EXPECT_TRUE(WorldFileExists(target));
}

} // namespace
