// SPDX-License-Identifier: GPL-3.0-or-later
// The rubber sheet as the user reaches it: command 8636 opens the manager over the live layer,
// the grid is dragged on the map panel, Apply rewrites the live drawing once, and command 1169
// closes the window.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/nMenuCommand.h"
#include "base/bbase.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "raster/TDlgRubber.h"
#include "raster/TRubber.h"
#include "raster/TrubberData.h"
#include "tests/app/MapFrameCommands.h"
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// Runs the rubber sheet through the frame's own commands and reads the result back from the
// drawing files. Command opens the manager, which puts a sheet on the live layer; Mouse or DragTo
// then moves a grid node, and FirstVertex shows where the drawing's first point ended up. The
// manager window and the undo list are reached through free functions and outlive a single call,
// so SetUp and TearDown clear them around each test.
class RubberSheetCommandTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        platform::ClearRecordedMessages();
        UndoClear();
    }
    void TearDown() override {
        // The manager works on the frame's live layer, so it is closed while the frame still
        // exists; the base TearDown destroys the frame. Some tests arrive here with the window
        // already closed.
        CloseRubberSheetManager();
        UndoClear();
        platform::ClearRecordedMessages();
        MapFrameCommandTest::TearDown();
    }
    // Valid only while m_frame is set, so it must not be called after a test has reset the frame.
    TliveLay& Live() { return *m_frame->LiveLayer(); }
    void Command(int32_t command, int32_t argument) {
        DoMenuCommand(nullptr, m_frame.get(), "", command, argument, 0, "");
    }
    // Fills in the panel's mouse fields and runs the panel's mouse command directly, so no Qt
    // mouse event is needed and the frame need not be shown. Column and row are panel pixels, with
    // (400, 300) at the centre of the 800 x 600 panel.
    void Mouse(int kind, int column, int row, bool leftDown) {
        TMapPanel& panel = *m_frame->MapPanel();
        panel.mouseX = column;
        panel.mouseY = row;
        panel.eventKind = kind;
        panel.leftDown = leftDown;
        panel.toolAtEvent = panel.tool;
        m_frame->DoCommand(kPanelMouseCommand, 0);
    }
    // The first vertex of the first object of a drawing.
    static bool FirstVertex(const std::string& file, double& x, double& y) {
        draFileRecPtr in;
        if (!OpenDrawingFile(in, file))
            return false;
        gobRecPtr object = NewObjectRecord();
        // An object without vertices counts as not read. x and y are then left as they were, and
        // the file is closed in either case.
        const bool read = ReadDrawingObject(in.get(), object.get()) && object->first;
        if (read) {
            x = object->first->x.ToDouble();
            y = object->first->y.ToDouble();
        }
        CloseDrawingFile(in);
        return read;
    }
};

TEST_F(RubberSheetCommandTest, OpensOnceOverTheViewAndCommand1169ClosesIt) {
    View(5000, 5000, 0.5);
    Command(kOpenRubberSheet, 1);
    TDlgRubber* window = RubberSheetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Rubber sheet manager");
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(Live().Rubber(), nullptr);
    EXPECT_TRUE(Live().StretchActive());
    // 50 view pixels in whole ground units.
    EXPECT_DOUBLE_EQ(Live().Rubber()->cell, 25);
    EXPECT_DOUBLE_EQ(Live().Rubber()->centreX, 5000);
    EXPECT_FALSE(Live().HasContent()) << "an active sheet is no content";

    // A second open must give a message and keep the same window, not replace it or its sheet.
    Command(kOpenRubberSheet, 1);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "The Rubber sheet manager is already open");
    EXPECT_EQ(RubberSheetWindow(), window);

    Command(1169, 0);
    EXPECT_EQ(RubberSheetWindow(), nullptr);
    EXPECT_EQ(Live().Rubber(), nullptr);
}

TEST_F(RubberSheetCommandTest, ANodeDraggedOnTheMapBendsTheDrawingAndApplyRewritesItOnce) {
    const std::string source = path("site.dra");
    apptest::WriteDrawing(source, ObjectLine, {{5000, 5000}, {5050, 5000}});
    // The command's argument is a number, so the file's path travels as a global atom.
    m_frame->DoCommand(kAddFileToLive, platform::GlobalAddAtom(source));
    ASSERT_TRUE(Live().HasContent());
    View(5000, 5000, 0.5);
    // The bytes before the drag serve twice: to show that dragging leaves the live drawing alone,
    // and that one undo brings it back exactly.
    const std::string before = *platform::ReadWholeFile(Live().LiveDrawing());
    Command(kOpenRubberSheet, 1);
    TDlgRubber* window = RubberSheetWindow();
    ASSERT_NE(window, nullptr);
    TrubberData& sheet = *Live().Rubber();
    sheet.fineGridFirst = true;

    // The node at the centre sits at the panel's centre; it is dragged 10 pixels (5 m) east.
    Mouse(kLeftButtonDownEvent, 400, 300, true);
    ASSERT_TRUE(sheet.dragging);
    EXPECT_EQ(sheet.selected, sheet.FineIndex(5, 5));
    // No move event is sent, so the release itself must carry the node to its new place: 10 pixels
    // at 0.5 metres each take x from 5000 to 5005.
    Mouse(kLeftButtonUpEvent, 410, 300, false);
    EXPECT_FALSE(sheet.dragging);
    double x = 0, y = 0;
    ASSERT_TRUE(FirstVertex(Live().RubberDrawing(), x, y)) << "the display copy is drawn";
    EXPECT_NEAR(x, 5005, 1e-3);
    EXPECT_NEAR(y, 5000, 1e-3);
    EXPECT_EQ(*platform::ReadWholeFile(Live().LiveDrawing()), before) << "display only";

    const int entries = UndoEntryCount();
    window->Button3->click();
    // Deletions queued with deleteLater wait for the event loop, so they are delivered here by
    // hand. The window pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RubberSheetWindow(), nullptr) << "the done event closes the window";
    EXPECT_EQ(Live().Rubber(), nullptr);
    ASSERT_TRUE(FirstVertex(Live().LiveDrawing(), x, y));
    EXPECT_NEAR(x, 5005, 1e-3);
    EXPECT_EQ(UndoEntryCount(), entries + 1) << "the rewrite is one entry";
    Live().Undo();
    EXPECT_EQ(*platform::ReadWholeFile(Live().LiveDrawing()), before);
}

TEST_F(RubberSheetCommandTest, ApplyWithAnUnsavedImageLeavesTheSheetOff) {
    const std::string source = path("site.dra");
    apptest::WriteDrawing(source, ObjectLine, {{5000, 5000}, {5050, 5000}});
    m_frame->DoCommand(kAddFileToLive, platform::GlobalAddAtom(source));
    View(5000, 5000, 0.5);
    Command(kOpenRubberSheet, 1);
    TDlgRubber* window = RubberSheetWindow();
    ASSERT_NE(window, nullptr);
    TrubberData& sheet = *Live().Rubber();
    // The node is selected directly instead of by a mouse press, and DragTo takes ground
    // coordinates, so the vertex at x = 5000 should end at 5004.
    sheet.selected = sheet.FineIndex(5, 5);
    sheet.coarseSelected = false;
    sheet.DragTo(5004, 5000);
    // A live bitmap, and the target choice cancelled: the drawing is bent, the sheet is off.
    const std::string image = path("scan.bmp");
    QImage scan(20, 20, QImage::Format_RGB32);
    scan.fill(Qt::gray);
    ASSERT_TRUE(scan.save(QString::fromStdString(image)));
    ASSERT_TRUE(sheet.SetBitmap(image));
    // Stands in for the file choice; false means that the user cancelled.
    window->Frame()->chooseTarget = [](std::string&) { return false; };
    // False here does not mean that nothing happened: the drawing has already been rewritten when
    // the image's target is refused. The sheet must therefore be inactive, or the next Apply would
    // move the vertex a second time.
    EXPECT_FALSE(window->Frame()->ApplyPermanently());
    EXPECT_FALSE(sheet.active);
    double x = 0, y = 0;
    ASSERT_TRUE(FirstVertex(Live().LiveDrawing(), x, y));
    EXPECT_NEAR(x, 5004, 1e-3);
    const std::string once = *platform::ReadWholeFile(Live().LiveDrawing());
    EXPECT_FALSE(window->Frame()->ApplyPermanently()) << "a second Apply does not bend it again";
    EXPECT_EQ(*platform::ReadWholeFile(Live().LiveDrawing()), once);
    EXPECT_EQ(RubberSheetWindow(), window);
}

TEST_F(RubberSheetCommandTest, ALoadedTransformationMovesTheMapToItsCentre) {
    View(5000, 5000, 0.5);
    Command(kOpenRubberSheet, 1);
    TDlgRubber* window = RubberSheetWindow();
    ASSERT_NE(window, nullptr);
    TrubberData other;
    other.cell = 30;
    other.centreX = 6200.4;
    other.centreY = 7100.6;
    other.BuildGrid(true);
    std::string error;
    ASSERT_TRUE(WriteRubberFile(other, path("moved.rub"), error));
    // Drops what opening the manager posted, so that commands[0] below is the first command of the
    // load.
    PostedCommands();
    m_mainForm->received.clear();
    ASSERT_TRUE(window->Frame()->LoadTransformationFrom(path("moved.rub")));
    EXPECT_DOUBLE_EQ(Live().Rubber()->centreX, 6200.4);
    EXPECT_TRUE(Live().Rubber()->active);
    const auto commands = PostedCommands();
    ASSERT_GE(commands.size(), 3u);
    // The commands carry whole numbers, rounded to the nearest: 6200.4 becomes 6200 and 7100.6
    // becomes 7101. The sheet itself keeps the exact centre.
    EXPECT_EQ(commands[0], (std::pair<intptr_t, intptr_t>{9681, 6200}));
    EXPECT_EQ(commands[1], (std::pair<intptr_t, intptr_t>{9682, 7101}));
    EXPECT_EQ(commands[2].first, 1108);
    // A foreign file is refused with a message and changes nothing.
    platform::ReplaceFileContent(path("foreign.rub"), std::string(100, 'x'));
    EXPECT_FALSE(window->Frame()->LoadTransformationFrom(path("foreign.rub")));
    EXPECT_DOUBLE_EQ(Live().Rubber()->centreX, 6200.4);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("foreign.rub"), std::string::npos);
}

TEST_F(RubberSheetCommandTest, TheWindowClosesWithItsFrame) {
    Command(kOpenRubberSheet, 1);
    ASSERT_NE(RubberSheetWindow(), nullptr);
    // Destroys the frame ahead of TearDown, with the manager still open.
    m_frame.reset();
    EXPECT_EQ(RubberSheetWindow(), nullptr);
}

TEST_F(RubberSheetCommandTest, TheVectorSheetShowsItsCentreAndHidesTheBitmapChoices) {
    Command(kOpenRubberSheet, 1);
    ASSERT_NE(RubberSheetWindow(), nullptr);
    EXPECT_TRUE(RubberSheetWindow()->Frame()->withoutImage);
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents,
    // which suits a check of single controls.
    EXPECT_TRUE(RubberSheetWindow()->Frame()->BitmapGroup->isHidden());
    EXPECT_FALSE(RubberSheetWindow()->Frame()->xedit->isHidden());
}

} // namespace
