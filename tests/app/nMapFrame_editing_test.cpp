// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapKeys.h"
#include "app/nScreenConfig.h"
#include "links/TInformant.h"
#include "tests/support/ScopedEnvironment.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "layout/nValue.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nDlgGob.h"
#include "live/nFlood.h"
#include "live/nGobActions.h"
#include "live/nGobDlg.h"
#include "live/nLiveFields.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalDialog.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vectortools/Tedge.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The frame's panel shows ground (4600 + column, 5300 - row).
class MapFrameEditingTest : public apptest::MapFrameCommandTest {
protected:
    // The base fixture goes first, as the steps after it use its path(). The undo list, the grid
    // spacing and the recorded messages are global, so they are emptied here as well as in
    // TearDown.
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        m_savedTempData = TempDataFolder;
        TempDataFolder = path("");
        platform::ClearRecordedMessages();
        UndoClear();
        SnapGridSpacing = 0;
        // New objects are stored without the parameters dialog unless a test asks for it.
        IniWriteYesNo(PathOfConfigFile(), "New object", "show parameters", false);
    }
    // Google Test runs TearDown even after a fatal failure in SetUp, so the frame and its editing
    // state are tested for null. The base fixture's TearDown comes last, because the snap mode is
    // reset through the frame.
    void TearDown() override {
        if (m_frame && m_frame->EditingState())
            m_frame->EditingState()->SetSnapMode(0);
        SnapGridSpacing = 0;
        UndoClear();
        platform::ClearRecordedMessages();
        TempDataFolder = m_savedTempData;
        MapFrameCommandTest::TearDown();
    }
    // The short accessors dereference the frame's pointers on each call, so they may be used only
    // between SetUp and TearDown.
    TMapPanel& Panel() { return *m_frame->MapPanel(); }
    Tlive& Editing() { return *m_frame->EditingState(); }
    TliveLay& Live() { return *m_frame->LiveLayer(); }
    void Tool(int tool) { m_frame->DoCommand(tool, 0); }
    // Sends a single click as one command, with no press or release around it. The argument 0
    // marks a single click; the tests that need a double click send 1.
    void Click(int column, int row) {
        Panel().lastPointX = Panel().mouseX = column;
        Panel().lastPointY = Panel().mouseY = row;
        // The click records the tool it was made with, kept equal to the current one here.
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelClickCommand, 0);
    }
    // Sends one mouse event and returns when the frame has handled it, so a test can check the
    // result on the next line. It leaves lastPointX, lastPointY and shiftState as they were; a
    // test that needs them sets them itself.
    void Mouse(int kind, int column, int row, bool leftDown = false) {
        Panel().mouseX = column;
        Panel().mouseY = row;
        Panel().eventKind = kind;
        Panel().leftDown = leftDown;
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelMouseCommand, 0);
    }
    // The live objects in file order.
    std::vector<gobRecPtr> LiveObjects() {
        std::vector<gobRecPtr> objects;
        // The record handed to the visitor is not kept. Each object is read again at its position
        // into an owning pointer, and a position that cannot be read is skipped.
        Live().ForEachObject([&](const gobRec&, int64_t position) {
            if (gobRecPtr copy = Live().ReadObjectAt(position))
                objects.push_back(std::move(copy));
        });
        return objects;
    }

private:
    // TempDataFolder is global, so the value found by SetUp is kept here for TearDown to put back.
    std::string m_savedTempData;
};

// An open project's external link hears of each vertex a click adds and each one Delete takes back.
TEST_F(MapFrameEditingTest, DigitisedVerticesAreToldToTheExternalLink) {
    const std::string plugins = path("plugins/");
    std::filesystem::create_directories(plugins);
    ::chmod(plugins.c_str(), 0755);
    // The library is copied under its Linux name while the configuration below names maplink.dll,
    // so loading depends on the one name being turned into the other.
    std::filesystem::copy_file(ELK_FIXTURE, plugins + "libmaplink.so");
    testsupport::ScopedEnvironment environment;
    // The test library writes the messages it receives to the file named by this variable, and the
    // test reads them back from there.
    environment.set("KTX_ELK_RECORD", path("record.txt"));
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"external link", "yes"}, {"external method", "DLL"}, {"external", plugins + "maplink.dll"},
             {"on add vertex", "yes"}, {"on delete last vertex", "yes"}})
        IniWriteText(PathOfConfigFile(), ConfigurationSection(), key, value);
    // The link settings are already in the configuration when the project is set.
    m_frame->Informant().SetProject(m_workingCopy);
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 150);
    EXPECT_TRUE(m_frame->DeleteKey());
    EXPECT_EQ(Editing().PointCount(), 1);
    std::vector<std::string> messages;
    std::ifstream in(path("record.txt"));
    // What stands before the first '|' is dropped. A line without one is kept whole, since npos +
    // 1 wraps round to 0.
    for (std::string line; std::getline(in, line);)
        messages.push_back(line.substr(line.find('|') + 1));
    // Coordinates are sent in ground units with three decimals: column 200, row 150 is x = 4600 +
    // 200 and y = 5300 - 150.
    EXPECT_EQ(messages, (std::vector<std::string>{"project=0,command=addvertex,x=4700.000,y=5200.000",
                                                  "project=0,command=addvertex,x=4800.000,y=5150.000",
                                                  "project=0,command=deletelastvertex"}));
}

TEST_F(MapFrameEditingTest, ClickedPolygonClosesAndBecomesALiveObjectOnTheRightPress) {
    Tool(LiveToolPolygon);
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    EXPECT_EQ(Editing().PointCount(), 3);
    // While points are set, a pointer move puts the rubber band picture in place of the map
    // picture.
    Mouse(kMouseMoveEvent, 150, 250);
    EXPECT_EQ(Panel().ShownPicture(), &Panel().BandPicture());
    Mouse(kRightButtonDownEvent, 150, 250);
    EXPECT_FALSE(Editing().HasPoints());
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectPolygon);
    // Three clicks make four vertices: the first is repeated to close the ring, and the position
    // of the right press is not added.
    ASSERT_EQ(objects[0]->count, 4);
    EXPECT_EQ(objects[0]->first->x.ToDouble(), 4700);
    EXPECT_EQ(objects[0]->first->y.ToDouble(), 5200);
    EXPECT_EQ(objects[0]->last->x.ToDouble(), 4700);
    EXPECT_FALSE(GetObjectString(objects[0]->id).empty());
    EXPECT_EQ(UndoEntryCount(), 1);
}

TEST_F(MapFrameEditingTest, ParametersDialogDecidesWhetherTheNewObjectIsKept) {
    IniWriteYesNo(PathOfConfigFile(), "New object", "show parameters", true);
    IniWriteText(PathOfConfigFile(), "New object", "Next serial number", "40");
    // Draws the same line each time, answers the dialog with OK or Cancel and returns the caption
    // the dialog had.
    const auto drawLine = [&](bool accept) {
        std::string caption;
        // The handler must be set before the right press, because the dialog opens inside that
        // event and blocks until it is closed.
        testsupport::WhenModalShows([&caption, accept](QWidget* modal) {
            auto& form = static_cast<TDlgGob&>(*modal);
            caption = form.windowTitle().toStdString();
            (accept ? form.OKbut : form.CancelBut)->click();
        });
        Tool(LiveToolLine);
        Click(100, 100);
        Click(200, 100);
        Mouse(kRightButtonDownEvent, 200, 100);
        return caption;
    };
    EXPECT_EQ(drawLine(false), "Line");
    EXPECT_EQ(LiveObjects().size(), 0u) << "a cancelled dialog drops the object";
    // The mark for a new object must be cleared on Cancel too, or it would still be set for the
    // next dialog.
    EXPECT_FALSE(GobDialogMemory.newObject);
    EXPECT_EQ(drawLine(true), "Line");
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    // The cancelled object's serial number was given back.
    EXPECT_EQ(GetObjectString(objects[0]->id), "Object 40");
}

TEST_F(MapFrameEditingTest, AnActionThatWroteTheNewObjectKeepsItOnceWithItsRecordAndSerial) {
    IniWriteYesNo(PathOfConfigFile(), "New object", "show parameters", true);
    IniWriteText(PathOfConfigFile(), "New object", "Next serial number", "40");
    // The live layer gets a data table so that the test can follow the record of each object as
    // well as the drawing.
    Live().SetLiveTable(OpenLiveTable());
    ASSERT_NE(Live().LiveTable(), nullptr);
    // Draws a triangle and picks the action with the given code in the dialog before pressing OK.
    const auto drawPolygon = [&](int code) {
        testsupport::WhenModalShows([code](QWidget* modal) {
            auto& form = static_cast<TDlgGob&>(*modal);
            TGobDlg& frame = *form.Frame;
            // The page is looked up by the number stored in its tab, so the test does not depend
            // on the order of the tabs. It is brought to the front before ActionsPage() is asked
            // for.
            for (int tab = 0; tab < frame.Tabs->count(); ++tab)
                if (frame.Tabs->tabData(tab).toInt() == GobActionsPage)
                    frame.Tabs->setCurrentIndex(tab);
            // The action is found by the code stored in its row, not by its text or place in the
            // list.
            if (TGobActions* actions = frame.ActionsPage())
                for (int row = 0; row < actions->actions->count(); ++row)
                    if (actions->actions->item(row)->data(Qt::UserRole).toInt() == code)
                        actions->actions->setCurrentRow(row);
            form.OKbut->click();
        });
        Tool(LiveToolPolygon);
        Click(100, 100);
        Click(200, 100);
        Click(200, 200);
        Mouse(kRightButtonDownEvent, 150, 250);
    };
    // "Convert to line" writes the object itself: it is there once, as a line, with its record.
    drawPolygon(905);
    auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectLine);
    EXPECT_EQ(GetObjectString(objects[0]->id), "Object 40");
    EXPECT_GE(Live().LiveTable()->FindRecord(0, "Object 40"), 0);
    // "Convert vertices to points" replaces the object by points: the polygon goes with its
    // record, and as the points took serial numbers after its own, none is given back.
    drawPolygon(907);
    objects = LiveObjects();
    // The line from the first round stays, and the closed triangle has four vertices, which become
    // four points: 1 + 4 = 5.
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[1]->kind, ObjectPoint);
    // A negative result means that the table holds no such record.
    EXPECT_LT(Live().LiveTable()->FindRecord(0, "Object 41"), 0);
    // With code 0 the polygon is stored as drawn, behind the five objects already there.
    drawPolygon(0);
    objects = LiveObjects();
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects.back()->kind, ObjectPolygon);
    // A set drops duplicates, so equal sizes prove that no ID was given twice.
    std::set<std::string> ids;
    for (const gobRecPtr& object : objects)
        ids.insert(GetObjectString(object->id));
    EXPECT_EQ(ids.size(), objects.size()) << "every object keeps an ID of its own";
}

TEST_F(MapFrameEditingTest, RealMouseClicksDrawALine) {
    // Real mouse events go to the panel widget, so the window is shown first. The panel passes
    // them on as messages, and Drain has those handled before the next event.
    Show();
    Tool(LiveToolLine);
    QTest::mouseClick(&Panel(), Qt::LeftButton, {}, QPoint(100, 300));
    apptest::Drain();
    QTest::mouseClick(&Panel(), Qt::LeftButton, {}, QPoint(300, 300));
    apptest::Drain();
    ASSERT_EQ(Editing().PointCount(), 2);
    // The press of the right button ends the line at its two points; its own position, the same as
    // the last click's, adds no third.
    QTest::mousePress(&Panel(), Qt::RightButton, {}, QPoint(300, 300));
    apptest::Drain();
    QTest::mouseRelease(&Panel(), Qt::RightButton, {}, QPoint(300, 300));
    apptest::Drain();
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectLine);
    EXPECT_EQ(objects[0]->count, 2);
}

TEST_F(MapFrameEditingTest, TheAreaMeasurerReportsTheAreaAndStoresNothing) {
    // The four corners enclose 100 by 100 pixels at one metre per pixel, so 10000 square metres.
    // The right press closes the shape without a fifth click.
    Tool(LiveToolAreaMeasurer);
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    Click(100, 200);
    Mouse(kRightButtonDownEvent, 100, 200);
    const auto messages = platform::RecordedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Area");
    EXPECT_EQ(messages[0].request.text, AreaTextWithUnit(10000));
    EXPECT_FALSE(Live().HasContent());
    EXPECT_FALSE(Editing().HasPoints());
}

TEST_F(MapFrameEditingTest, MeasuringToolsLabelTheLengthAndBearingUpToThePointer) {
    const bool savedDecimal = DecimalDegreesForAngles;
    // The expected bearings go through BearingText under the same switch. It is global, so the old
    // value is put back at the end.
    DecimalDegreesForAngles = true;
    Tool(5); // tape measure: the length of the whole path up to the pointer
    Click(100, 100);
    Click(130, 140);
    Mouse(kMouseMoveEvent, 130, 240);
    std::vector<TmeasureLabel> labels = m_frame->MeasuringLabels();
    ASSERT_EQ(labels.size(), 1u);
    // The first leg is 30 across and 40 down, so 50; the second runs 100 straight down to the
    // pointer. Together they make 150.
    EXPECT_EQ(labels[0].text, GroundLengthTextWithUnit(150));
    // The label is anchored at the pointer in ground units, while its rise above that point is in
    // pixels.
    EXPECT_DOUBLE_EQ(labels[0].x, 4600 + 130);
    EXPECT_DOUBLE_EQ(labels[0].y, 5300 - 240);
    EXPECT_EQ(labels[0].rise, 20);
    EXPECT_FALSE(Live().HasContent()) << "a measure stores nothing";
    Editing().ClearPoints();

    // Angle measurer: bearings clockwise from north in every quadrant, the length above.
    struct {
        int column, row;
        double bearing;
    } const rows[] = {{100, 50, 0}, {150, 100, 90}, {100, 150, 180}, {50, 150, 225}, {50, 50, 315}};
    // Rows grow downwards, so a pointer below the start lies south: (100, 150) is 180 degrees, and
    // (50, 150), left and below, is 225.
    for (const auto& row : rows) {
        Tool(7);
        Click(100, 100);
        Mouse(kMouseMoveEvent, row.column, row.row);
        labels = m_frame->MeasuringLabels();
        ASSERT_EQ(labels.size(), 2u) << row.bearing;
        EXPECT_EQ(labels[0].text, BearingText(0, row.bearing)) << row.bearing;
        // The two labels share the anchor, and the length is set 16 pixels higher so that it does
        // not cover the bearing.
        EXPECT_EQ(labels[1].rise, labels[0].rise + 16);
        EXPECT_EQ(labels[1].text, GroundLengthTextWithUnit(std::hypot(row.column - 100, row.row - 100)));
        Click(row.column, row.row); // a second click clears the point
        EXPECT_TRUE(m_frame->MeasuringLabels().empty());
    }

    // A line shows its measures only when the preference asks for them.
    Tool(LiveToolLine);
    // The switch is tried both ways with the same point and pointer, so the labels can only come
    // from the preference. The move is sent again after it is turned on.
    Click(100, 100);
    Mouse(kMouseMoveEvent, 100, 130);
    EXPECT_TRUE(m_frame->MeasuringLabels().empty());
    PreferenceSwitches.showLineLengthAndAngle = true;
    Mouse(kMouseMoveEvent, 100, 130);
    labels = m_frame->MeasuringLabels();
    PreferenceSwitches.showLineLengthAndAngle = false;
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, BearingText(0, 180));
    // With one point set there is a single leg of 30, so both lengths in the text are the same.
    EXPECT_EQ(labels[1].text, GroundLengthTextWithUnit(30) + "  (" + GroundLengthTextWithUnit(30) + ")");
    Editing().ClearPoints();
    DecimalDegreesForAngles = savedDecimal;
}

TEST_F(MapFrameEditingTest, AMeasuringLabelIsDrawnOverTheRubberBandOnly) {
    Tool(5);
    Click(100, 100);
    Mouse(kMouseMoveEvent, 100, 200);
    const QImage* shown = Panel().ShownPicture();
    ASSERT_EQ(shown, &Panel().BandPicture());
    // The label's white box lies 20 pixels above the pointer, over the map picture.
    bool white = false;
    // The text may cover part of the box, so a single white pixel between columns 80 and 119, 24
    // rows above the pointer, is enough.
    for (int x = 80; x < 120 && !white; ++x)
        white = shown->pixel(x, 200 - 24) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    // The same pixel is compared in both pictures: the label must change the band picture and
    // leave the map picture alone.
    EXPECT_NE(Panel().DisplayPicture().pixel(100, 200 - 24), shown->pixel(100, 200 - 24))
        << "the map picture itself keeps no label";
    Editing().ClearPoints();
}

// The radius dragged is confirmed (or typed again) in the radius question; Cancel drops it.
TEST_F(MapFrameEditingTest, ACircleIsDraggedFromItsCentre) {
    // Drags from the centre (400, 300) and answers the radius question. A null text keeps the
    // radius offered; otherwise it is replaced before the button is pressed. The caption and the
    // offered radius come back through shown.
    const auto drag = [&](const char* typed, bool ok, std::string* shown) {
        // The handler is set before the drag, because the question opens during the mouse events
        // and holds them up until it is answered.
        testsupport::WhenModalShows([=](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            auto* frame = static_cast<TValue*>(shell->HostedFrame);
            *shown = shell->windowTitle().toStdString() + "|" + frame->Edit1->text().toStdString();
            if (typed != nullptr)
                frame->Edit1->setText(QString::fromUtf8(typed));
            (ok ? shell->OKBut : shell->CancelBut)->click();
        });
        Mouse(kLeftButtonDownEvent, 400, 300, true);
        Mouse(kMouseMoveEvent, 430, 340, true);
        Mouse(kLeftButtonUpEvent, 430, 340);
    };
    Tool(LiveToolCircle);
    std::string shown;
    drag(nullptr, true, &shown);
    // The drag goes 30 columns right and 40 rows down, which makes a radius of 50.
    EXPECT_EQ(shown, "Confirm radius|" + GroundLengthText(50));
    auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectPolygon);
    EXPECT_EQ(objects[0]->count, 91);
    // The radius is the distance dragged: 50 pixels.
    EXPECT_NEAR(objects[0]->first->y.ToDouble(), 5000 + 50, 1e-6);

    // Cancel must also clear the points of the drag, or the next drag would start with them.
    drag(nullptr, false, &shown);
    EXPECT_EQ(LiveObjects().size(), 1u) << "a cancelled radius makes nothing";
    EXPECT_FALSE(Editing().HasPoints());
    drag("80", true, &shown);
    objects = LiveObjects();
    ASSERT_EQ(objects.size(), 2u);
    // The typed text is read in the user's length unit, so the expected radius goes through the
    // same parser.
    EXPECT_NEAR(objects[1]->first->y.ToDouble(), 5000 + ParseGroundLength("80"), 1e-6) << "the radius typed";

    // A release where the press was makes nothing.
    Mouse(kLeftButtonDownEvent, 100, 100, true);
    Mouse(kLeftButtonUpEvent, 100, 100);
    EXPECT_EQ(LiveObjects().size(), 2u);
    EXPECT_FALSE(Editing().HasPoints());
}

TEST_F(MapFrameEditingTest, ThePencilAddsPointsEveryFewPixelsWhileTheButtonIsDown) {
    Tool(LiveToolPencil);
    Mouse(kLeftButtonDownEvent, 100, 100, true);
    // Moves come 2 pixels apart, so the distance first passes 5 at 6 pixels: columns 106, 112 and
    // on to 160 give ten points. The press and the release bring that to twelve at most.
    for (int column = 102; column <= 160; column += 2)
        Mouse(kMouseMoveEvent, column, 100, true);
    Mouse(kLeftButtonUpEvent, 161, 100);
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectLine);
    // A point for every move past 5 pixels from the last one, and the release.
    EXPECT_GE(objects[0]->count, 10);
    EXPECT_LE(objects[0]->count, 12);
}

TEST_F(MapFrameEditingTest, ClicksSnapToTheLiveLayerInTheChosenMode) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 100);
    Mouse(kRightButtonDownEvent, 200, 100);
    // SnapMenuChoice takes a menu item by name and returns whether it was one of the snap choices.
    ASSERT_TRUE(m_frame->SnapMenuChoice("LiveLayer", 0));
    EXPECT_EQ(Editing().SnapMode(), 31);
    ASSERT_TRUE(m_frame->SnapMenuChoice("InfillVerticesBetweenClicks", 0));
    EXPECT_EQ(Editing().SnapMode(), 33);
    ASSERT_TRUE(m_frame->SnapMenuChoice("VerticesOnClick", 0));
    // The click misses the line's end at (200, 100) by one column and two rows. The point stored
    // is the vertex itself, ground (4800, 5200).
    Click(201, 102);
    ASSERT_EQ(Editing().PointCount(), 1);
    EXPECT_EQ(Editing().points[0].x, 4800);
    EXPECT_EQ(Editing().points[0].y, 5200);

    // The second argument carries the grid size: 100 sets a spacing of 10.
    ASSERT_TRUE(m_frame->SnapMenuChoice("SnapToGrid10", 100));
    EXPECT_EQ(Editing().SnapMode(), 10);
    EXPECT_EQ(SnapGridSpacing, 10);
    ASSERT_TRUE(m_frame->SnapMenuChoice("WhenDrawingSnapVerticesToNone", 0));
    EXPECT_EQ(Editing().SnapMode(), 0);
    // An item that is not a snap choice is refused with false, so the caller can tell that it was
    // not handled.
    EXPECT_FALSE(m_frame->SnapMenuChoice("ClearLiveLayer", 0));
}

TEST_F(MapFrameEditingTest, ChoosingPassiveLayersRedrawsTheMap) {
    // The count is compared with its value before the choice, as setting up the test may already
    // have drawn the map.
    const int before = m_draws;
    ASSERT_TRUE(m_frame->SnapMenuChoice("PassiveVectorLayers", 0));
    EXPECT_EQ(Editing().SnapMode(), 41);
    EXPECT_GT(m_draws, before);
}

TEST_F(MapFrameEditingTest, AnObjectInEditIsDraggedByItsHandleAndCommitted) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 200);
    Mouse(kRightButtonDownEvent, 200, 200);
    ASSERT_EQ(LiveObjects().size(), 1u);
    // The edit begins as a pick of the object would begin it.
    Tool(LiveToolEditObject);
    // The order matters: the object is read afresh, put into edit, its points are loaded into the
    // editor, and the box and handles are painted from those points.
    Live().RereadCurrent();
    Live().BeginEditObject();
    Editing().LoadEditedObjectPoints();
    Editing().Paint();
    ASSERT_EQ(Editing().PointCount(), 2);

    // The drag handle lies 8 pixels out from the box's bottom right corner (200, 200).
    Mouse(kMouseMoveEvent, 208, 208);
    ASSERT_EQ(m_frame->EditBox()->Mode(), BoxDragObject);
    Mouse(kLeftButtonDownEvent, 208, 208, true);
    Mouse(kMouseMoveEvent, 258, 218, true);
    Mouse(kLeftButtonUpEvent, 258, 218);
    EXPECT_EQ(m_frame->EditBox()->Mode(), BoxNone);
    // The drag runs from (208, 208) to (258, 218), 50 columns and 10 rows: x grows from 4700 to
    // 4750 and y falls from 5200 to 5190.
    EXPECT_EQ(Editing().points[0].x, 4750);
    EXPECT_EQ(Editing().points[0].y, 5190);

    // Holding X while stretching from the top right keeps the heights.
    Mouse(kMouseMoveEvent, 258, 102);
    ASSERT_EQ(m_frame->EditBox()->Mode(), BoxStretchTopRight);
    Mouse(kLeftButtonDownEvent, 258, 102, true);
    EXPECT_TRUE(m_frame->KeyPress('X', true, false, false));
    Mouse(kMouseMoveEvent, 358, 50, true);
    Mouse(kLeftButtonUpEvent, 358, 50);
    // The lock set by X lasts for one drag and is cleared on the release.
    EXPECT_FALSE(m_frame->EditBox()->lockY);
    EXPECT_EQ(Editing().points[0].y, 5190);
    EXPECT_EQ(Editing().points[1].y, 5090);
    // The handle moved 100 columns, so the right end goes from 4850 to 4950 while the left end
    // stays at 4750. The 52 rows it also moved have no effect under the lock.
    EXPECT_EQ(Editing().points[1].x, 4950);

    // A click away from the object ends the edit and writes the object back to the drawing.
    Click(400, 400);
    EXPECT_FALSE(Editing().HasPoints());
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->first->x.ToDouble(), 4750);
    EXPECT_EQ(objects[0]->last->x.ToDouble(), 4950);
    EXPECT_EQ(objects[0]->last->y.ToDouble(), 5090);
}

TEST_F(MapFrameEditingTest, EditCommandsBeginStoreDropAndDeleteTheObjectInEdit) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 200);
    Mouse(kRightButtonDownEvent, 200, 200);
    const std::string drawing = Live().LiveDrawing();
    // The whole file is kept for comparison, so even a change of a few bytes in the stored object
    // would show.
    const std::string before = platform::ReadWholeFile(drawing).value_or("");
    Live().RereadCurrent();

    // 8598 takes the current object into edit and switches from the line tool to the edit tool.
    // Meanwhile the object is held out of the drawing, so the count is 0.
    m_frame->DoCommand(8598, 1);
    EXPECT_EQ(Panel().tool, LiveToolEditObject);
    ASSERT_EQ(Editing().PointCount(), 2);
    EXPECT_EQ(Live().ObjectCount(), 0);
    m_frame->DoCommand(8623, 0);
    EXPECT_FALSE(Editing().HasPoints());
    // Storing an object that was not changed must give the same file, byte for byte.
    EXPECT_EQ(platform::ReadWholeFile(drawing).value_or(""), before);

    m_frame->DoCommand(8598, 1);
    Editing().points[1].x += 10;
    // 8614 before the store keeps the original next to the changed object; a plain store, as
    // above, leaves one.
    m_frame->DoCommand(8614, 0);
    m_frame->DoCommand(8623, 0);
    EXPECT_EQ(Live().ObjectCount(), 2) << "the original and the copy";

    // 24 is the position of the first object in a live drawing. The object and its position are
    // set together, so that the edit takes out the record it was read from.
    Live().current = Live().ReadObjectAt(24);
    Live().currentPosition = 24;
    m_frame->DoCommand(8598, 1);
    // 8604 deletes the object in edit: it leaves the editor and is not written back, so one of the
    // two remains.
    m_frame->DoCommand(8604, 0);
    EXPECT_EQ(Live().ObjectCount(), 1);
    EXPECT_FALSE(Editing().HasPoints());
}

TEST_F(MapFrameEditingTest, ADoubleClickOnALiveObjectTakesItIntoEdit) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    Tool(LiveToolEditObject);
    // Does what Click does, but sends 1 as the argument, which marks a double click.
    auto doubleClick = [&](int column, int row) {
        Panel().lastPointX = Panel().mouseX = column;
        Panel().lastPointY = Panel().mouseY = row;
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelClickCommand, 1);
    };
    doubleClick(200, 300);
    EXPECT_FALSE(Editing().HasPoints()) << "nothing there";
    // One pixel below the line at row 100 is near enough to pick it; the first try, 200 rows
    // lower, was not.
    doubleClick(200, 101);
    ASSERT_EQ(Editing().PointCount(), 2);
    EXPECT_EQ(Live().ObjectCount(), 0) << "the object in edit is held out of the drawing";
    // The release of the double click does not end the edit; the next click does.
    Click(200, 101);
    EXPECT_TRUE(Editing().HasPoints());
    // This click is well away from the line, so it commits the edit and the object is counted
    // again.
    Click(600, 500);
    EXPECT_FALSE(Editing().HasPoints());
    EXPECT_EQ(Live().ObjectCount(), 1);
}

// Through the panel's own mouse path: the press, release, double click and release the
// desktop delivers.
TEST_F(MapFrameEditingTest, ARealDoubleClickShowsTheHandlesAndAClickElsewhereCommits) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    Tool(LiveToolEditObject);
    // The line is drawn with direct commands; from here on the panel must be visible to take real
    // events.
    Show();
    QTest::mouseDClick(&Panel(), Qt::LeftButton, {}, QPoint(200, 101));
    apptest::Drain();
    ASSERT_EQ(Editing().PointCount(), 2) << "the line is in edit";
    // The drag handle lies 8 pixels out from the box's bottom right corner.
    Mouse(kMouseMoveEvent, 308, 108);
    EXPECT_EQ(m_frame->EditBox()->Mode(), BoxDragObject) << "the handles are there";
    // Leaving the handle clears the box mode. Otherwise the press that follows could be taken as
    // the start of a drag.
    Mouse(kMouseMoveEvent, 600, 500);
    // The desktop lets the press through before the release comes.
    QTest::mousePress(&Panel(), Qt::LeftButton, {}, QPoint(600, 500));
    apptest::Drain();
    QTest::mouseRelease(&Panel(), Qt::LeftButton, {}, QPoint(600, 500));
    apptest::Drain();
    EXPECT_FALSE(Editing().HasPoints());
    EXPECT_EQ(Live().ObjectCount(), 1);
}

TEST_F(MapFrameEditingTest, DeleteTakesBackTheLastPointWhileDrawing) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 100);
    Click(300, 100);
    // Delete and Backspace do the same while drawing, and each takes one point from the end: three
    // points become two, then one.
    EXPECT_TRUE(m_frame->KeyPress(kKeyDelete, true, false, false));
    EXPECT_EQ(Editing().PointCount(), 2);
    EXPECT_TRUE(m_frame->KeyPress(kKeyBackspace, true, false, false));
    ASSERT_EQ(Editing().PointCount(), 1);
    EXPECT_EQ(Editing().points[0].x, 4700);
    Editing().ClearPoints();
    // False tells the caller that the key was not used.
    EXPECT_FALSE(m_frame->KeyPress(kKeyDelete, true, false, false)) << "nothing digitised";
}

TEST_F(MapFrameEditingTest, DeleteInEditRemovesTheVertexUnderThePointerOrAsksToDeleteTheObject) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    Tool(LiveToolEditObject);
    // The double click is set up by hand at the middle vertex, as Click would send a single click.
    Panel().lastPointX = 200;
    Panel().lastPointY = 100;
    Panel().toolAtEvent = Panel().tool;
    m_frame->DoCommand(kPanelClickCommand, 1);
    ASSERT_EQ(Editing().PointCount(), 3);

    Mouse(kMouseMoveEvent, 200, 100);
    EXPECT_TRUE(m_frame->KeyPress(kKeyDelete, true, false, false));
    ASSERT_EQ(Editing().PointCount(), 2) << "the middle vertex went";
    // The vertices were at 4700, 4800 and 4900, so with the middle one gone the second is at 4900.
    EXPECT_EQ(Editing().points[1].x, 4900);

    Mouse(kMouseMoveEvent, 600, 500);
    // The answer is set before the key press, because the question is asked and answered inside
    // it.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_TRUE(m_frame->KeyPress(kKeyDelete, true, false, false));
    // A single message so far shows that deleting a vertex asked nothing.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Delete current object?");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Delete");
    EXPECT_EQ(Editing().PointCount(), 2) << "No keeps the edit";

    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_TRUE(m_frame->KeyPress(kKeyDelete, true, false, false));
    EXPECT_FALSE(Editing().HasPoints());
    // The object count and a fresh walk through the drawing are both checked, as Yes must delete
    // the stored object as well as end the edit.
    EXPECT_EQ(Live().ObjectCount(), 0);
    EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(MapFrameEditingTest, AVertexIsDraggedAndCtrlPressOnAnEdgeInsertsOne) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    Tool(LiveToolEditObject);
    Live().RereadCurrent();
    // 8513 begins the edit of the current object, so the object is read again first.
    m_frame->DoCommand(8513, 0);
    ASSERT_EQ(Editing().PointCount(), 2);

    // Press on the end vertex, drag, release: the click between them does not end the edit.
    Mouse(kLeftButtonDownEvent, 301, 101, true);
    Mouse(kMouseMoveEvent, 320, 150, true);
    Click(320, 150);
    Mouse(kLeftButtonUpEvent, 320, 150);
    ASSERT_TRUE(Editing().HasPoints());
    EXPECT_EQ(Editing().points[1].x, 4920);
    EXPECT_EQ(Editing().points[1].y, 5150);
    // -1 means that no vertex is held, so later moves drag nothing.
    EXPECT_EQ(Editing().pickedPoint, -1);

    // A plain press on the edge drags nothing; with Ctrl a vertex is put there and dragged.
    Mouse(kLeftButtonDownEvent, 150, 111, true);
    EXPECT_FALSE(m_frame->draggingVertex);
    Panel().shiftState = ssCtrl;
    Panel().mouseX = 150;
    Panel().mouseY = 111;
    Panel().eventKind = kLeftButtonDownEvent;
    Panel().leftDown = true;
    Panel().toolAtEvent = Panel().tool;
    m_frame->DoCommand(kPanelMouseCommand, 0);
    ASSERT_EQ(Editing().PointCount(), 3);
    // The panel keeps the shift state until it is changed, so Ctrl is cleared before the next
    // events.
    Panel().shiftState = 0;
    Mouse(kMouseMoveEvent, 150, 80, true);
    Mouse(kLeftButtonUpEvent, 150, 80);
    // The new vertex is second in order, between the two ends, and follows the pointer to (150,
    // 80), ground (4750, 5220).
    EXPECT_EQ(Editing().points[1].x, 4750);
    EXPECT_EQ(Editing().points[1].y, 5220);

    Click(600, 500);
    EXPECT_FALSE(Editing().HasPoints());
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->count, 3);
}

TEST_F(MapFrameEditingTest, ARightPressOnAVertexOrAPressOnAMarkerOpensItsDialog) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    Tool(LiveToolEditObject);
    Live().RereadCurrent();
    m_frame->DoCommand(8513, 0);
    std::vector<std::string> captions;
    // Notes the caption before pressing OK. It is registered again ahead of each press, since both
    // dialogs open inside the mouse event.
    auto closeWithOk = [&](QWidget* modal) {
        captions.push_back(modal->windowTitle().toStdString());
        static_cast<TKTdlg*>(modal)->OKBut->click();
    };
    testsupport::WhenModalShows(closeWithOk);
    Mouse(kRightButtonDownEvent, 300, 100);
    EXPECT_EQ(captions, std::vector<std::string>{"Edit vertex"});
    EXPECT_TRUE(Editing().HasPoints()) << "the edit goes on";
    // The edit is ended first, so that the next press meets the marker and not the object in edit.
    Editing().CancelEdit();

    std::string given;
    // The ground point is the one shown at column 50, row 50, where the press below goes.
    Live().AddMarker("", given, 4600 + 50, 5300 - 50);
    testsupport::WhenModalShows(closeWithOk);
    Mouse(kLeftButtonDownEvent, 50, 50, true);
    EXPECT_EQ(captions, (std::vector<std::string>{"Edit vertex", "Edit marker 1"}));
}

TEST_F(MapFrameEditingTest, FloodFillTurnsTheAreaUnderTheClickIntoALivePolygonOrAnArea) {
    // A white square of 100 x 100 pixels in a black picture.
    QImage& picture = Panel().Picture();
    picture.fill(Qt::black);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, 0xFFFFFFFF);
    Panel().SetShownPicture(&picture);
    // The copy is taken before any preview, so comparing with it shows whether the preview wrote
    // into the picture itself.
    const QImage drawn = picture.copy();

    PreferenceSwitches.showPaintDrip = true;
    PreferenceSwitches.previewFloodFill = true;
    Tool(LiveToolFloodPolygon);
    // With both preferences on, a move over the area is enough to show the preview; no click is
    // needed.
    Mouse(kMouseMoveEvent, 150, 150);
    EXPECT_TRUE(FloodPreviewShown);
    EXPECT_EQ(Panel().ShownPicture()->pixel(120, 120), 0xFFC0C0C0);
    EXPECT_EQ(picture, drawn) << "the preview draws on a copy";
    // A dialog opening takes the preview away.
    m_frame->DoCommand(1163, 0);
    EXPECT_FALSE(FloodPreviewShown);
    // The pixel is white again, so the shown picture has lost the preview colour.
    EXPECT_EQ(Panel().ShownPicture()->pixel(120, 120), 0xFFFFFFFF);

    Mouse(kMouseMoveEvent, 150, 150);
    Click(150, 150);
    const auto objects = LiveObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->kind, ObjectPolygon);
    // The extents are worked out afresh from the vertices before they are read.
    RecalcObjectExtents(objects[0].get());
    // The ring of outside pixels round the square, in ground units.
    EXPECT_EQ(objects[0]->xmin.ToDouble(), 4600 + 99);
    // The white pixels are columns 100 to 199, so the ring round them runs from 99 to 200.
    EXPECT_EQ(objects[0]->xmax.ToDouble(), 4600 + 200);

    // The area measurer reports the area and stores nothing.
    Panel().SetShownPicture(&picture);
    Tool(LiveToolFloodArea);
    platform::ClearRecordedMessages();
    Click(150, 150);
    EXPECT_EQ(LiveObjects().size(), 1u);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.caption, "Area");

    // An area running off the panel is refused with its message.
    platform::ClearRecordedMessages();
    // The black area round the square reaches the borders of the panel, so this fill runs off it.
    Click(20, 20);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "The flood fill must not touch the outside edge");
}

TEST_F(MapFrameEditingTest, ResetForgetsTheCurrentObjectOnlyWhileNothingIsDigitised) {
    // The current object and the selection are set by hand to have something that the reset could
    // clear.
    Live().current->kind = ObjectLine;
    Live().selectionIndex = 4;
    Tool(LiveToolLine);
    Click(100, 100);
    m_frame->DoCommand(8622, 0);
    EXPECT_EQ(Live().current->kind, ObjectLine);
    // With the points gone, the same command goes through and clears both the object's kind and
    // the selection index.
    Editing().ClearPoints();
    m_frame->DoCommand(8622, 0);
    EXPECT_EQ(Live().current->kind, 0);
    EXPECT_EQ(Live().selectionIndex, 0);
}

TEST_F(MapFrameEditingTest, DataLayersListTheLiveLayerAndTheVectorLayers) {
    const std::string list = ConfigFolder + "data layers.txt";
    // The return value is the number of vector layers written. With none, the first layer still
    // gets an entry, whose files read "none".
    EXPECT_EQ(m_frame->WriteDataLayers(), 0);
    std::string value;
    IniText(list, "files", "source", value);
    EXPECT_EQ(value, Live().LiveDrawing());
    IniText(list, "files", "source ID", value);
    EXPECT_EQ(value, "ID");
    IniText(list, "layers", "layers", value);
    EXPECT_EQ(value, "0");
    IniText(list, "layer 1", "files", value);
    EXPECT_EQ(value, "none");

    const std::string workingCopy = m_frame->workingCopy;
    IniWriteText(workingCopy, "Map", "layers", "2");
    IniWriteText(workingCopy, "Map-layer 1", "file type", "BMP");
    IniWriteText(workingCopy, "Map-layer 2", "file type", "DRA");
    IniWriteText(workingCopy, "Map-layer 2", "name", "Roads");
    IniWriteText(workingCopy, "Map-layer 2", "files", "2");
    IniWriteText(workingCopy, "Map-layer 2", "file 1", "a.dra");
    IniWriteText(workingCopy, "Map-layer 2", "file 2", "b.dra");
    // The map settings are flushed before WriteDataLayers reads them.
    FlushIniCache();
    EXPECT_EQ(m_frame->WriteDataLayers(), 1);
    // The bitmap layer is left out and the numbering closes up: the map's layer 2 becomes layer 1
    // in the list.
    IniText(list, "layer 1", "name", value);
    EXPECT_EQ(value, "Roads");
    IniText(list, "layer 1", "file 2", value);
    EXPECT_EQ(value, "b.dra");
    IniText(list, "layers", "layers", value);
    EXPECT_EQ(value, "1");
}

// The whole-object tools on ground (4600 + column, 5300 - row): a square of 100 pixels with its
// left top corner at column 100, row 100, and a second one 2 pixels to its right.
class WholeObjectToolTest : public MapFrameEditingTest {
protected:
    // Adds a square of 100 by 100 metres whose left side is at column left, and returns the
    // position at which it is stored. The position is worked out before the object is added: the
    // end of the present file, or 24 when there is none yet.
    int64_t AddSquare(const std::string& id, double left) {
        const int64_t position =
            FileIsThere(Live().LiveDrawing())
                ? static_cast<int64_t>(platform::ReadWholeFile(Live().LiveDrawing()).value_or("").size())
                : 24;
        gobRecPtr square = ObjectFromText(ObjectPolygon, "0 0, 100 0, 100 100, 0 100, 0 0");
        for (gobNodeRec* vertex = square->first.get(); vertex; vertex = vertex->next.get()) {
            vertex->x = vertex->x.ToDouble() + 4600 + left;
            // Adding 5100 puts the square between ground 5100 and 5200, which is rows 200 to 100.
            vertex->y = vertex->y.ToDouble() + 5100;
            vertex->flag |= NodeKeep;
        }
        SetObjectString(square->id, id);
        // The vertices were moved after the object was made, so its extents are worked out again
        // before it is stored.
        RecalcObjectExtents(square.get());
        Live().AddObject(square.get());
        return position;
    }
    // Lists ID and area in file order, so a test can see both the shape and the place of an object
    // after it was rewritten.
    std::vector<std::pair<std::string, double>> Polygons() {
        std::vector<std::pair<std::string, double>> seen;
        for (const gobRecPtr& object : LiveObjects())
            seen.emplace_back(GetObjectString(object->id), PolygonArea(object.get()).ToDouble());
        return seen;
    }
};

TEST_F(WholeObjectToolTest, TheCutterCutsAlongItsLineOnTheRightPress) {
    AddSquare("A", 100);
    const std::string before = platform::ReadWholeFile(Live().LiveDrawing()).value_or("");
    Tool(LiveToolCutter);
    // The cut runs along row 150, halfway down, and sticks out 50 pixels on both sides. It leaves
    // two pieces of 100 by 50, 5000 each.
    Click(50, 150);
    Click(250, 150);
    Mouse(kRightButtonDownEvent, 250, 150);
    EXPECT_FALSE(Editing().HasPoints());
    const auto pieces = Polygons();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].second + pieces[1].second, 10000, 1e-6);
    EXPECT_NEAR(pieces[0].second, 5000, 1e-6);
    EXPECT_EQ(UndoLastType(), 4);
    // One undo has to take back the whole cut, both pieces and the removed original, so the file
    // is compared in full.
    Live().Undo();
    EXPECT_EQ(platform::ReadWholeFile(Live().LiveDrawing()).value_or(""), before);
}

TEST_F(WholeObjectToolTest, JoinAndSnapTakeTheFirstPolygonClickedThenTheSecond) {
    AddSquare("A", 100);
    // A covers columns 100 to 200 and B 202 to 302, which leaves a gap of 2 for the snap to close.
    AddSquare("B", 202);
    Tool(LiveToolSnap);
    // The first click is kept as a point and chooses the polygon to change; the second chooses its
    // partner and runs the tool.
    Click(150, 150);
    EXPECT_EQ(Editing().PointCount(), 1);
    Click(250, 150);
    EXPECT_FALSE(Editing().HasPoints());
    // The tolerance is the distance between the two clicks: A's right side meets B's left.
    auto shapes = Polygons();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].first, "A");
    // A grows by the gap of 2 to 102 by 100, so 10200. It is now last in the file, behind B.
    EXPECT_NEAR(shapes[1].second, 10200, 1e-6);
    EXPECT_EQ(UndoLastType(), 8);

    // Tool 62 joins the two. It works here because the snap has closed the gap, and the result is
    // 10200 + 10000 = 20200.
    Tool(62);
    Click(150, 150);
    Click(250, 150);
    shapes = Polygons();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].second, 20200, 1e-6);
    EXPECT_EQ(UndoLastType(), 6);
}

TEST_F(WholeObjectToolTest, MoveLiveLayerAsksFirstAndShiftClickTurnsItInstead) {
    AddSquare("A", 100);
    Tool(63);
    // The first click is the point to move from, the second the point to move to. The question
    // comes with the second, so its answer is set just before it.
    Click(100, 100);
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Click(110, 105);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Move live layer?");
    EXPECT_EQ(LiveObjects()[0]->first->x.ToDouble(), 4700);

    Click(100, 100);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    Click(110, 105);
    // The move is 10 columns right and 5 rows down: the first corner goes from (4700, 5100) to
    // (4710, 5095).
    EXPECT_EQ(LiveObjects()[0]->first->x.ToDouble(), 4710);
    EXPECT_EQ(LiveObjects()[0]->first->y.ToDouble(), 5095);
    EXPECT_FALSE(Editing().HasPoints());

    // Centre at the square's first corner (4710, 5095), a quarter turn clockwise.
    m_frame->rotateFlag = true;
    // The first click sets the centre and the second, straight above it, the direction to turn
    // from. The tool changes to 65 for the third click, to the right of the centre, and back to 63
    // when the turn is done.
    Click(110, 205);
    Click(110, 105);
    EXPECT_EQ(Panel().tool, 65);
    m_frame->rotateFlag = false;
    Click(210, 205);
    EXPECT_EQ(Panel().tool, 63);
    // LiveObjects returns a temporary vector, so the object is moved out of it to outlive the
    // statement.
    const gobRecPtr turned = std::move(LiveObjects()[0]);
    // The second corner was 100 to the right of the centre, at (4810, 5095). Turned a quarter
    // clockwise it lies 100 below, at (4710, 4995).
    EXPECT_NEAR(turned->first->next->x.ToDouble(), 4710, 1e-6);
    EXPECT_NEAR(turned->first->next->y.ToDouble(), 4995, 1e-6);
    EXPECT_EQ(UndoLastType(), 9);
}

} // namespace

namespace {

// Edge editing: two live polygons sharing the side from (4800, 5200) to (4800, 5100).
class MapFrameEdgeEditTest : public MapFrameEditingTest {
protected:
    // Draws two squares side by side with the polygon tool, the second starting at column 200
    // where the first ends. The base fixture has to run first, since the drawing needs its frame
    // and live layer.
    void SetUp() override {
        MapFrameEditingTest::SetUp();
        m_savedSwitch = PreferenceSwitches.useEdgeEditing;
        PreferenceSwitches.useEdgeEditing = true;
        for (const int left : {100, 200}) {
            Tool(LiveToolPolygon);
            Click(left, 100);
            Click(left + 100, 100);
            Click(left + 100, 200);
            Click(left, 200);
            Mouse(kRightButtonDownEvent, left, 200);
        }
        Tool(LiveToolEditObject);
    }
    // The preference is global and is put back whether or not the test changed it again.
    void TearDown() override {
        PreferenceSwitches.useEdgeEditing = m_savedSwitch;
        MapFrameEditingTest::TearDown();
    }
    // How many live objects have a vertex at the ground point.
    int ObjectsWithVertexAt(double x, double y) {
        int count = 0;
        for (const gobRecPtr& object : LiveObjects())
            for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr;
                 vertex = vertex->next.get())
                if (vertex->x.ToDouble() == x && vertex->y.ToDouble() == y) {
                    ++count;
                    // An object counts once, even at the corner where a closed polygon has both
                    // its first and its last vertex.
                    break;
                }
        return count;
    }
    bool m_savedSwitch = false;
};

TEST_F(MapFrameEdgeEditTest, DraggingASharedVertexMovesItInBothPolygonsAndOneUndoTakesItBack) {
    ASSERT_EQ(ObjectsWithVertexAt(4800, 5100), 2);
    const std::string before = platform::ReadWholeFile(Live().LiveDrawing()).value_or("");
    const int entries = UndoEntryCount();
    // The press is one pixel off the shared corner at (200, 200), and the release at (230, 240) is
    // ground (4830, 5060).
    Mouse(kLeftButtonDownEvent, 201, 201, true);
    Mouse(kMouseMoveEvent, 230, 240, true);
    EXPECT_EQ(Panel().ShownPicture(), &Panel().BandPicture()) << "the rubber band is drawn";
    Mouse(kLeftButtonUpEvent, 230, 240);
    EXPECT_FALSE(EdgeEditActive());
    EXPECT_EQ(ObjectsWithVertexAt(4800, 5100), 0);
    EXPECT_EQ(ObjectsWithVertexAt(4830, 5060), 2);
    // Two polygons change but a single undo entry is added, so one undo restores both.
    EXPECT_EQ(UndoEntryCount(), entries + 1);
    ASSERT_TRUE(UndoLast(Live().LiveDrawing()));
    EXPECT_TRUE(platform::ReadWholeFile(Live().LiveDrawing()).value_or("") == before);
}

TEST_F(MapFrameEdgeEditTest, AClickWithoutADragOrWithTheSwitchOffChangesNothing) {
    const std::string before = platform::ReadWholeFile(Live().LiveDrawing()).value_or("");
    // The press is on the shared side itself, halfway down. Released at the same place, it must
    // not leave a new vertex there.
    Mouse(kLeftButtonDownEvent, 200, 150, true);
    Mouse(kLeftButtonUpEvent, 200, 150);
    PreferenceSwitches.useEdgeEditing = false;
    Mouse(kLeftButtonDownEvent, 200, 150, true);
    EXPECT_FALSE(EdgeEditActive());
    // This time the pointer really moves by 30 pixels, so the unchanged file is due to the switch
    // and not to a missing drag.
    Mouse(kMouseMoveEvent, 230, 150, true);
    Mouse(kLeftButtonUpEvent, 230, 150);
    EXPECT_TRUE(platform::ReadWholeFile(Live().LiveDrawing()).value_or("") == before);
}

TEST_F(MapFrameEdgeEditTest, JAppliesTheEditAtTheCursorSnappedToTheLiveDrawing) {
    // A press inside the shared side, then J with the pointer by the far corner.
    Mouse(kLeftButtonDownEvent, 201, 150, true);
    ASSERT_TRUE(EdgeEditActive());
    // The pointer stops one pixel from the second square's corner at (300, 100), near enough to
    // snap to ground (4900, 5200).
    Mouse(kMouseMoveEvent, 299, 101, true);
    // J ends the edit with the button still down, so no release event is sent.
    EXPECT_TRUE(m_frame->KeyPress('J', true, false, false));
    EXPECT_FALSE(EdgeEditActive());
    // The corner belonged to the second square alone before the edit; a count of 2 means that the
    // first square now reaches it too.
    EXPECT_EQ(ObjectsWithVertexAt(4900, 5200), 2) << "a new vertex in each polygon, on the corner";
}

} // namespace
