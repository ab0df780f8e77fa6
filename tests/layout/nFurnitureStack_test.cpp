// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFurnitureStack.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One message as the main window got it, with both parameters widened to plain integers so that
// tests can compare them directly.
struct Received {
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

// Several rounds are run because handling one posted message may post another. It does not wait,
// so a timer that is not yet due stays pending.
void Drain() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A map view of 400 x 300 pixels at 4 screen pixels per millimetre, 2 metres per pixel, with a
// main window that records what is posted to it.
class FurnitureStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The folders, the calibration and FurnitureState are globals shared with other tests.
        // They are saved before anything is changed and put back in TearDown.
        m_savedTemp = TempDataFolder;
        m_savedConfig = ConfigFolder;
        TempDataFolder = folder.path();
        ConfigFolder = folder.path();
        m_savedCalibration = {ScreenCalibrationOn, ScreenCalibrationMM, static_cast<double>(ScreenCalibrationPixels)};
        ScreenCalibrationOn = 1;
        ScreenCalibrationMM = 1;
        ScreenCalibrationPixels = 4;
        m_savedState = FurnitureState;
        RegisterCommandMessages();
        // The window stands in for the application's main window: its handler stores each message
        // in received and answers 0. The handle is then registered so that the stack's posts
        // arrive here.
        m_mainForm = std::make_unique<platform::MessageWindow>(
            "", [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
                received.push_back({message, static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam)});
                return platform::MessageLong(0);
            });
        SetMainFormWindow(m_mainForm->Handle());
        panel.resize(400, 300);
        stack.panel = &panel;
        // The tool is read at the moment the stack asks, so a test may change it after loading the
        // boxes.
        stack.currentTool = [this] { return tool; };
        stack.setClickedPoint = [this](double x, double y) { clicked = {x, y}; };
        platform::ClearRecordedMessages();
    }
    // The order matters: the boxes go first, then messages still queued are delivered while the
    // window exists, then the handle is withdrawn before the window is destroyed. The globals come
    // last, since clearing the stack may still use them.
    void TearDown() override {
        stack.Clear();
        Drain();
        SetMainFormWindow(0);
        m_mainForm.reset();
        FurnitureState = m_savedState;
        ScreenCalibrationOn = m_savedCalibration[0];
        ScreenCalibrationMM = m_savedCalibration[1];
        ScreenCalibrationPixels = static_cast<int32_t>(m_savedCalibration[2]);
        TempDataFolder = m_savedTemp;
        ConfigFolder = m_savedConfig;
    }

    // The count is passed apart from the sections so that a test can make them disagree. With 400
    // x 300 pixels at 2 metres each, the view covers x 600 to 1400 and y 1700 to 2300.
    std::string View(int boxes, const std::string& sections) {
        return folder.write("view.geo", "[project]\ntype=map\n[Map]\nboxes=" + std::to_string(boxes) +
                                            "\nmetres per pixel=2\ncentre x=1000\ncentre y=2000\n" + sections);
    }
    // At 4 pixels per millimetre this box is 80 x 40 pixels with its top at 20. The text ends with
    // a line break, so a test can append further keys to the last section.
    static std::string Title(int n, const std::string& text, int leftMM) {
        return "[Map-box " + std::to_string(n) + "]\ntype=title\ntitle=" + text + "\nanchor=top left\nleft mm=" +
               std::to_string(leftMM) + "\ntop mm=5\nwidth mm=20\nheight mm=10\n";
    }
    // Reads the file instead of the box in memory, which shows whether a change has really been
    // saved.
    std::string Key(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }
    // The internal commands posted to the main window, as (command, argument).
    std::vector<std::pair<intptr_t, intptr_t>> Commands() {
        // Commands are posted, not sent, so the queue must be emptied before looking. The list
        // covers everything since SetUp or the last received.clear().
        Drain();
        std::vector<std::pair<intptr_t, intptr_t>> commands;
        for (const Received& each : received)
            if (each.message == InternalCommandMessage)
                commands.emplace_back(each.wParam, each.lParam);
        return commands;
    }
    // Delivers the event straight to the widget, in its own coordinates, and returns once it is
    // handled. No hit test takes place, so a drag may run past the edge of the box. A release
    // reports no button held, and a move with NoButton is plain hovering.
    void Mouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }

    bool m_application = (testsupport::QtTestApp(), true); // before any widget
    testsupport::TempFolder folder;
    QWidget panel;
    // Declared after the panel it points to, so it is destroyed before it.
    TfurnitureStack stack;
    // With 9 the boxes can be moved and resized by mouse; the tests that set 2 expect a press to
    // act on the map instead.
    int tool = 9;
    // Empty until the stack reports a point, which tells "no click" apart from a click at 0, 0.
    std::optional<std::pair<double, double>> clicked;
    std::vector<Received> received;

private:
    std::unique_ptr<platform::MessageWindow> m_mainForm;
    std::string m_savedTemp;
    std::string m_savedConfig;
    std::array<double, 3> m_savedCalibration{};
    TfurnitureState m_savedState;
};

TEST_F(FurnitureStackTest, LoadedBoxesBecomeReadyTogetherAHundredMillisecondsLater) {
    const std::string file = View(2, Title(1, "One", 5) + Title(2, "Two", 40));
    stack.Load(file);
    ASSERT_EQ(stack.Boxes().size(), 2u);
    EXPECT_FALSE(stack.Boxes()[0]->ready);
    EXPECT_FALSE(stack.Boxes()[1]->ready);
    EXPECT_EQ(FurnitureState.viewMetresPerPixel, 2);
    // The second title lies 40 mm from the left and 5 mm from the top: 40 x 4 = 160 and 5 x 4 = 20
    // pixels.
    EXPECT_EQ(stack.Boxes()[1]->geometry(), QRect(160, 20, 80, 40));

    QElapsedTimer clock;
    clock.start();
    // The limit of two seconds turns a timer that never fires into a failed check instead of an
    // endless loop.
    while (!stack.Boxes()[0]->ready && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The clock starts after Load has started the timer, so slightly less than 100 ms may be
    // measured.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_TRUE(stack.Boxes()[0]->ready);
    EXPECT_TRUE(stack.Boxes()[1]->ready);
    EXPECT_FALSE(stack.TimerActive());
}

// The count in the file is not to be relied on: two billion boxes are asked for, but the number of
// sections caps what is created.
TEST_F(FurnitureStackTest, ADamagedCountMakesNoMoreBoxesThanTheFileHasSections) {
    stack.Load(View(2000000000, Title(1, "One", 5)));
    // [project], [Map] and one box section.
    EXPECT_LE(stack.Boxes().size(), 3u);
    EXPECT_EQ(stack.Boxes()[0]->title, "One");
}

TEST_F(FurnitureStackTest, HidingMarksEveryBoxReadyAndHidesItWithItsLocationBox) {
    stack.Load(View(1, Title(1, "One", 5)));
    stack.SetHidden(true);
    EXPECT_TRUE(stack.Boxes()[0]->ready);
    // isHidden is asked, not isVisible, because the fixture does not show the panel and a box on
    // an unshown parent is not visible in any case.
    EXPECT_TRUE(stack.Boxes()[0]->isHidden());
    EXPECT_TRUE(FurnitureState.hidden);
    stack.SetHidden(false);
    EXPECT_FALSE(stack.Boxes()[0]->isHidden());
}

TEST_F(FurnitureStackTest, DeletingTheSecondOfFourBoxesRenumbersTheLaterSections) {
    const std::string file =
        View(4, Title(1, "One", 5) + Title(2, "Two", 30) + Title(3, "Three", 55) + Title(4, "Four", 80));
    stack.Load(file);
    Tfurniture* second = stack.Boxes()[1].get();
    // The pointer must not be used after this call, as the box it points to is removed from the
    // stack. Draining lets whatever the deletion leaves to the event loop finish first.
    second->onDelete();
    Drain();
    EXPECT_EQ(Key(file, "Map", "boxes"), "3");
    EXPECT_EQ(Key(file, "Map-box 2", "title"), "Three");
    EXPECT_EQ(Key(file, "Map-box 3", "title"), "Four");
    // Sections 3 and 4 moved down by one, so the old last section must no longer hold "Four".
    EXPECT_EQ(Key(file, "Map-box 4", "title"), "none");
    ASSERT_EQ(stack.Boxes().size(), 3u);
    EXPECT_EQ(stack.Boxes()[1]->number, 2);
    EXPECT_EQ(stack.Boxes()[2]->number, 3);
    // A later box saves into its new section.
    stack.Boxes()[2]->title = "Four again";
    // The save has to go by the new number 3; the number from loading would write to section 4,
    // outside the count.
    stack.Boxes()[2]->onSave();
    EXPECT_EQ(Key(file, "Map-box 3", "title"), "Four again");
    EXPECT_EQ(Key(file, "Map-box 2", "title"), "Three");
}

struct EdgeCase {
    const char* label;
    QPoint at;
    // 0 moves the box; 1, 2, 3 and 4 drag the top, right, bottom and left edge.
    int mode;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.label;
}

class FurnitureEdges : public FurnitureStackTest, public ::testing::WithParamInterface<EdgeCase> {};

// Near a corner two edges match and one must win. In a box of 80 x 40 pixels the point 78, 38 is
// close to the right and the bottom edge and gives 3, and 1, 1 gives the top edge, 1.
TEST_P(FurnitureEdges, TheLaterEdgeTestWins) {
    stack.Load(View(1, Title(1, "One", 5))); // 80 x 40 pixels
    EXPECT_EQ(stack.Boxes()[0]->DragModeAt(GetParam().at.x(), GetParam().at.y()), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, FurnitureEdges,
                         ::testing::Values(EdgeCase{"middle moves", {40, 20}, 0}, EdgeCase{"left", {2, 20}, 4},
                                           EdgeCase{"right", {78, 20}, 2}, EdgeCase{"top", {40, 1}, 1},
                                           EdgeCase{"bottom", {40, 38}, 3},
                                           EdgeCase{"bottom beats right", {78, 38}, 3},
                                           EdgeCase{"top beats left", {1, 1}, 1}));

TEST_F(FurnitureStackTest, DraggingTheRightEdgeKeepsABitmapsShapeButNotATitles) {
    // The picture is twice as wide as high, which is where the aspect ratio of 2 comes from.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("wide.bmp"))));
    const std::string file = View(2, Title(1, "One", 5) +
                                         "[Map-box 2]\ntype=bmp\nfilename=" + folder.file("wide.bmp") +
                                         "\nleft mm=5\ntop mm=30\nwidth mm=20\nheight mm=10\n");
    stack.Load(file);
    Tfurniture& title = *stack.Boxes()[0];
    Tfurniture& bitmap = *stack.Boxes()[1];
    ASSERT_EQ(bitmap.aspectRatio, 2);

    stack.EnableBoxes(true);
    for (Tfurniture* box : {&title, &bitmap}) {
        // Hovering picks the drag mode from the pointer's place, so this move has to come before
        // the press.
        Mouse(*box, QEvent::MouseMove, {78, 20}, Qt::NoButton);
        EXPECT_EQ(box->dragMode, 2);
        Mouse(*box, QEvent::MouseButtonPress, {78, 20}, Qt::LeftButton);
        Mouse(*box, QEvent::MouseMove, {118, 20}, Qt::LeftButton);
        Mouse(*box, QEvent::MouseButtonRelease, {118, 20}, Qt::LeftButton);
    }
    // Both boxes grow from 80 to 120 pixels. The title keeps its 40 pixels of height; the bitmap
    // gets 120 / 2 = 60, saved as 120 / 4 = 30 mm by 60 / 4 = 15 mm.
    EXPECT_EQ(title.size(), QSize(120, 40));
    EXPECT_EQ(bitmap.size(), QSize(120, 60));
    EXPECT_EQ(Key(file, "Map-box 1", "height mm"), "10.000000");
    EXPECT_EQ(Key(file, "Map-box 2", "width mm"), "30.000000");
    EXPECT_EQ(Key(file, "Map-box 2", "height mm"), "15.000000");
    // The left edge moves the box as well.
    bitmap.dragMode = 4;
    const int left = bitmap.x();
    // In mode 4 a positive step moves the left edge to the right: the width falls from 120 to 100
    // and the height follows to 100 / 2 = 50.
    bitmap.ResizeWidth(20);
    EXPECT_EQ(bitmap.x(), left + 20);
    EXPECT_EQ(bitmap.size(), QSize(100, 50));
}

// Adds one zoom box of 80 x 80 pixels to the view. Its window is the extent divided by the zoom:
// 400 / 2 = 200 metres round the centre, so x 900 to 1100 and y 1900 to 2100.
class ZoomBoxTest : public FurnitureStackTest {
protected:
    void SetUp() override {
        FurnitureStackTest::SetUp();
        detail = folder.write("detail.geo", "[project]\ntype=map\n[Map]\nx min limit=0\ny min limit=0\n"
                                            "x max limit=4000\ny max limit=4000\n");
        file = View(1, "[Map-box 1]\ntype=zoom\nfilename=" + detail +
                           "\nleft mm=5\ntop mm=5\nwidth mm=20\nheight mm=20\ncentre x=1000\ncentre y=2000\n"
                           "x extent=400\ny extent=400\nzoom=2\n");
        stack.Load(file);
        box = stack.Boxes()[0].get();
        // The tests use locBox without checking it. A fatal failure in SetUp keeps GoogleTest from
        // running their bodies.
        ASSERT_NE(box->locBox, nullptr);
    }
    std::string detail;
    std::string file;
    Tfurniture* box = nullptr;
};

TEST_F(ZoomBoxTest, WideningByHalfRaisesTheZoomByHalfAndWritesItAtOnce) {
    box->dragMode = 2;
    // The zoom grows with the width: 2 x 120 / 80 = 3, so the ground shown stays the same.
    box->ResizeWidth(40); // 80 -> 120 pixels
    EXPECT_DOUBLE_EQ(box->locBox->zoom, 3);
    EXPECT_EQ(Key(file, "Map-box 1", "zoom"), "3.000000");
    EXPECT_EQ(box->height(), 80) << "a zoom box keeps its height";

    // Taller raises it too, written when the mouse is let go.
    box->dragMode = 3;
    // Again 80 to 120 pixels: 3 x 1.5 = 4.5. The file still holds 3 until onSave, called here in
    // place of a mouse release.
    box->ResizeHeight(40);
    EXPECT_DOUBLE_EQ(box->locBox->zoom, 4.5);
    EXPECT_EQ(Key(file, "Map-box 1", "zoom"), "3.000000");
    stack.Boxes()[0]->onSave();
    EXPECT_EQ(Key(file, "Map-box 1", "zoom"), "4.500000");
}

TEST_F(ZoomBoxTest, LocationBoxClicksDoubleAndRightClicksHalveTheZoom) {
    TlocBox& location = *box->locBox;
    // A press and release on the same spot count as a click, not a drag: 2 becomes 4. The right
    // button acts on the press alone and halves it again.
    Mouse(location, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    Mouse(location, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(location.zoom, 4);
    EXPECT_FALSE(FurnitureState.boxDragging);
    Mouse(location, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    EXPECT_DOUBLE_EQ(location.zoom, 2);
    EXPECT_EQ(Key(file, "Map-box 1", "zoom"), "2.000000");
}

TEST_F(ZoomBoxTest, DraggingTheLocationBoxMovesTheAreaByTheGroundDistanceOfTheViewNow) {
    // The view was zoomed in after the load: 0.5 metres per pixel.
    stack.SetView(2000, 1000, 0.5);
    TlocBox& location = *box->locBox;
    const double xMin = location.xMin;
    const double yMin = location.yMin;
    Mouse(location, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    Mouse(location, QEvent::MouseMove, {25, 15}, Qt::LeftButton);
    EXPECT_EQ(location.dragOffset, QPoint(20, 10));
    Mouse(location, QEvent::MouseButtonRelease, {25, 15}, Qt::LeftButton);
    // 20 pixels at 0.5 metres are 10 metres east. The 10 pixels down are 5 metres south, taken off
    // because ground y grows upwards. The scale at loading, 2 metres, would have given 40 and 20.
    EXPECT_DOUBLE_EQ(location.xMin, xMin + 10);
    EXPECT_DOUBLE_EQ(location.yMin, yMin - 5);
    EXPECT_DOUBLE_EQ(location.zoom, 2);
    EXPECT_EQ(Key(file, "Map-box 1", "centre x"), "1010.000000");
}

TEST_F(ZoomBoxTest, TheViewKeepsTheZoomWindowInside) {
    // The view is 400 x 300 pixels at 1 metre: x 800..1200, y 1850..2150; the window spans
    // 900..1100 by 1900..2100 at zoom 2 and fits; moving the view right pushes it along.
    stack.SetView(2000, 1200, 1);
    double left = 0, bottom = 0, right = 0, top = 0;
    box->locBox->ZoomWindow(left, bottom, right, top);
    EXPECT_DOUBLE_EQ(left, 1000);
    EXPECT_DOUBLE_EQ(right, 1200);
}

TEST_F(ZoomBoxTest, ScalingTheViewShrinksTheZoomWhileItStaysAboveOne) {
    // The zoom is divided by the factor: 2 / 0.5 = 4. The next call would give 4 / 4 = 1 and is
    // therefore ignored.
    stack.ScaleZoomBoxes(0.5); // zoomed out: the detail magnifies more
    EXPECT_DOUBLE_EQ(box->locBox->zoom, 4);
    stack.ScaleZoomBoxes(4);
    EXPECT_DOUBLE_EQ(box->locBox->zoom, 4) << "a zoom of 1 would be no detail";
}

TEST_F(ZoomBoxTest, OtherToolsQueryThePointUnderThePointer) {
    tool = 2;
    Mouse(*box, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton);
    ASSERT_TRUE(clicked.has_value());
    // The window at zoom 2 is 200 m across 80 pixels: its middle is the centre of the extent.
    EXPECT_DOUBLE_EQ(clicked->first, 1000);
    EXPECT_DOUBLE_EQ(clicked->second, 2000);
    // The command carries no coordinates; the point has already gone through setClickedPoint.
    EXPECT_EQ(Commands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1146, 0}}));
}

TEST_F(FurnitureStackTest, PressingALocationMapWithAnotherToolCentresTheMapThere) {
    const std::string world = folder.write("world.geo", "[project]\ntype=map\n[Map]\nx min limit=0\ny min limit=0\n"
                                                        "x max limit=8000\ny max limit=4000\n");
    stack.Load(View(1, "[Map-box 1]\ntype=location map\nfilename=" + world +
                           "\nleft mm=5\ntop mm=5\nwidth mm=20\nheight mm=10\n"));
    tool = 2;
    Mouse(*stack.Boxes()[0], QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
    // 8000 m over 80 pixels: 100 m a pixel from the top left corner (0, 4000).
    EXPECT_EQ(Commands(), (std::vector<std::pair<intptr_t, intptr_t>>{{9681, 2000}, {9682, 3000}, {1108, 0}}));
}

TEST_F(FurnitureStackTest, DraggingWithTheFurnitureToolMovesTheBoxAndWritesItsSection) {
    const std::string file = View(1, Title(1, "One", 5));
    stack.Load(file);
    stack.EnableBoxes(true);
    Tfurniture& box = *stack.Boxes()[0];
    Mouse(box, QEvent::MouseMove, {40, 20}, Qt::NoButton);
    EXPECT_EQ(box.dragMode, 0);
    Mouse(box, QEvent::MouseButtonPress, {40, 20}, Qt::LeftButton);
    EXPECT_TRUE(FurnitureState.boxDragging);
    Mouse(box, QEvent::MouseMove, {60, 40}, Qt::LeftButton);
    Mouse(box, QEvent::MouseButtonRelease, {60, 40}, Qt::LeftButton);
    EXPECT_FALSE(FurnitureState.boxDragging);
    // The box starts at 20, 20 and is dragged by 20 pixels each way; 40 / 4 = 10 mm is what the
    // section must hold. The release at the same point adds no second step.
    EXPECT_EQ(box.pos(), QPoint(40, 40));
    EXPECT_EQ(Key(file, "Map-box 1", "left mm"), "10.000000");
    EXPECT_EQ(Key(file, "Map-box 1", "top mm"), "10.000000");
}

TEST_F(FurnitureStackTest, ALockedBoxRefusesEditing) {
    stack.Load(View(1, Title(1, "One", 5) + "locked=yes\n"));
    // Edit answers 0 and explains itself with a message.
    EXPECT_EQ(stack.Boxes()[0]->Edit(&panel), 0);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "This box is locked");
}

class ButtonBoxTest : public FurnitureStackTest {
protected:
    void Run(const std::string& command) {
        const std::string file =
            View(1, "[Map-box 1]\ntype=button\ntitle=Go\nleft mm=5\ntop mm=5\nwidth mm=30\nheight mm=20\n"
                    "buttons=1\nbutton 1-name=Open\nbutton 1-command=" +
                        command + "\n");
        stack.Load(file);
        ASSERT_EQ(stack.Boxes()[0]->buttons.size(), 1u);
        // Whatever loading posted is dropped, so Requests sees just what the button caused.
        received.clear();
        stack.Boxes()[0]->RunButton(0);
        Drain();
    }
    // The open requests: wParam and the file in the atom.
    std::vector<std::pair<intptr_t, std::string>> Requests() {
        const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
        std::vector<std::pair<intptr_t, std::string>> requests;
        for (const Received& each : received)
            if (each.message == message) {
                // The message has room for a number only, so the file name travels as a global
                // atom. The receiver frees it after reading, which means a second call could no
                // longer resolve the same names.
                const auto atom = static_cast<uint16_t>(each.lParam);
                requests.emplace_back(each.wParam, platform::GlobalGetAtomName(atom).value_or("?"));
                platform::GlobalDeleteAtom(atom);
            }
        return requests;
    }
};

TEST_F(ButtonBoxTest, AProjectOpensThroughRequestEight) {
    Run(folder.file("other.geo"));
    EXPECT_EQ(Requests(), (std::vector<std::pair<intptr_t, std::string>>{{8, folder.file("other.geo")}}));
}

TEST_F(ButtonBoxTest, ADocumentUnderTheFolderMacroOpensThroughRequestNine) {
    const std::string saved = BaseFolder;
    // The macro is replaced by this global, which is restored as soon as the button has run.
    BaseFolder = folder.path();
    Run("<base>notes.pdf");
    BaseFolder = saved;
    EXPECT_EQ(Requests(), (std::vector<std::pair<intptr_t, std::string>>{{9, folder.file("notes.pdf")}}));
}

TEST_F(ButtonBoxTest, AWebAddressOpensThroughRequestNine) {
    // The capitals show that the scheme is recognised whatever its case and that the address is
    // passed on unchanged.
    Run("HTTP://example.org/map.html");
    EXPECT_EQ(Requests(), (std::vector<std::pair<intptr_t, std::string>>{{9, "HTTP://example.org/map.html"}}));
}

TEST_F(ButtonBoxTest, ACommandWithoutExtensionDoesNothing) {
    Run("notepad");
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ButtonBoxTest, AProgramRunsOnlyOnceTheUserAgreedToIt) {
    // The program would leave a file behind; refused, it never runs.
    const std::string marker = folder.file("ran.txt");
    // The script writes to the path in its first argument, so the marker file proves both that it
    // ran and that the argument reached it.
    const std::string program = folder.write("touch.exe", "#!/bin/sh\necho ran > \"$1\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Run(program + " " + marker);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string& asked = platform::RecordedMessages()[0].request.text;
    EXPECT_NE(asked.find(program), std::string::npos) << asked;
    EXPECT_NE(asked.find(marker), std::string::npos) << asked;
    EXPECT_TRUE(Requests().empty());
    QElapsedTimer clock;
    clock.start();
    // A program would start in the background, so its absence can be judged only after giving it
    // some time.
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents();
    EXPECT_FALSE(FileIsThere(marker));

    platform::ClearRecordedMessages();
    platform::SetNextMessageAnswer(platform::AnswerYes);
    // RunButton is called directly because Run would rewrite the view file and load the boxes
    // afresh.
    stack.Boxes()[0]->RunButton(0);
    clock.restart();
    while (!FileIsThere(marker) && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(FileIsThere(marker));
    // Agreed once, it is not asked again.
    platform::ClearRecordedMessages();
    // The marker already exists by now, so this run is judged by the lack of a question alone.
    stack.Boxes()[0]->RunButton(0);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

} // namespace
