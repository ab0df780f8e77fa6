// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/WindowMessages.h"
#include "project/nLayMan.h"
#include "tests/app/MapFrameCommands.h"

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtGlobal>

#include <string>
#include <vector>

namespace {

using apptest::MapFrameCommandTest;

// Checks the live layer, the content a map frame keeps over its map apart from the project's
// layers. Commands given to DoCommand or calls on Live() fill, undo and clear it, and the view,
// the composed picture and the recorded messages show the outcome. The frame passes its view on to
// the live layer, and a file added to a map without layers also sets the map's limits. Answers to
// message boxes must be set before the call that asks. TempDataFolder is a global that the fixture
// points at the test's own folder and puts back.
class MapFrameLiveTest : public MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        m_savedTempData = TempDataFolder;
        // An empty name gives the folder with its closing separator, so a file name can be
        // appended directly. This keeps recover.dra inside the test's own folder.
        TempDataFolder = path("");
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        platform::ClearRecordedMessages();
        TempDataFolder = m_savedTempData;
        MapFrameCommandTest::TearDown();
    }
    TliveLay& Live() { return *m_frame->LiveLayer(); }
    // A drawing of one polygon, the box (x1, y1)-(x2, y2).
    std::string Box(const std::string& name, double x1, double y1, double x2, double y2) {
        const std::string file = path(name);
        apptest::WriteDrawing(file, ObjectPolygon, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
        return file;
    }
    // A command's argument is a number, so a file name travels as a global atom that stands for
    // the text.
    int32_t Atom(const std::string& text) { return platform::GlobalAddAtom(text); }

private:
    std::string m_savedTempData;
};

// The frame's number, 1, is part of both temporary file names, which keeps the files of several
// frames apart. The name of the line drawing is also written to process.ini, and the map panel
// must use that same name.
TEST_F(MapFrameLiveTest, TheFrameOwnsANumberedLiveLayerThatFollowsTheView) {
    ASSERT_NE(m_frame->LiveLayer(), nullptr);
    EXPECT_EQ(Live().LiveDrawing(), TempFolder() + "KTlive1.dra");
    std::string lines;
    IniText(TempFolder() + "process.ini", "process", "lines", lines);
    EXPECT_EQ(lines, TempFolder() + "KTline1.dra");
    EXPECT_EQ(m_frame->MapPanel()->lineDrawing, lines);
    ASSERT_NE(Live().LiveTable(), nullptr);
    EXPECT_EQ(Live().LiveTable()->ColumnCount(), 3);

    View(1234, 4321, 2.5);
    EXPECT_DOUBLE_EQ(Live().centreX, 1234);
    EXPECT_DOUBLE_EQ(Live().centreY, 4321);
    EXPECT_DOUBLE_EQ(Live().metresPerPixel, 2.5);
    // The view goes to the live layer's fields and also to its project file, so whatever reads the
    // file sees the same view.
    EXPECT_DOUBLE_EQ(IniReal(Live().ProjectFile(), "Map", "centre x"), 1234);
    EXPECT_DOUBLE_EQ(IniReal(Live().ProjectFile(), "Map", "metres per pixel"), 2.5);
}

TEST_F(MapFrameLiveTest, AddedFilesAreDrawnOverTheMapAndTheViewFitsThem) {
    const std::string file = Box("site.dra", 3000, 3000, 3100, 3050);
    m_frame->DoCommand(kAddFileToLive, Atom(file));
    ASSERT_TRUE(Live().HasContent());
    m_frame->ZoomToExtent(1);
    EXPECT_NEAR(m_frame->CentreX(), 3050, 1e-6);
    EXPECT_NEAR(m_frame->CentreY(), 3025, 1e-6);
    // The wider side fills the panel less a margin of 30 pixels each side.
    EXPECT_NEAR(m_frame->MetresPerPixel(), 100.0 / (kPanelWidth - 60) * 1.001, 1e-9);

    m_frame->RefreshLive();
    const QImage& composed = m_frame->MapPanel()->LivePicture();
    ASSERT_EQ(composed.size(), QSize(kPanelWidth, kPanelHeight));
    // The box's own style draws something other than the white of the empty map.
    int drawn = 0;
    // Looks at every second pixel in both directions, which is plenty for a box that nearly fills
    // the width and takes a quarter of the reads.
    for (int x = 0; x < composed.width(); x += 2)
        for (int y = 0; y < composed.height(); y += 2)
            drawn += composed.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(drawn, 100);

    // Added to a map without layers, the file's extent became the limits; both together fit
    // the panel without the margin.
    EXPECT_DOUBLE_EQ(m_frame->XMinLimit(), 3000);
    m_frame->ZoomToExtent(2);
    EXPECT_NEAR(m_frame->CentreX(), 3050, 1e-6);
    EXPECT_NEAR(m_frame->MetresPerPixel(), 100.0 / kPanelWidth * 1.001, 1e-9);

    m_frame->DoCommand(kClearLive, 0);
    EXPECT_FALSE(Live().HasContent());
    // Clearing drops the undo entries as well, so a cleared layer cannot be brought back by undo.
    EXPECT_EQ(UndoEntryCount(), 0);
}

// Qt's message handler is a plain function that cannot capture anything, so the list is a static
// that both the handler and the test can reach.
std::vector<std::string>& PainterWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

// Keeps warnings that begin with QPainter, such as those given when a second painter is started on
// the same image. Other messages are dropped while this handler is installed.
void NotePainterWarnings(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.startsWith("QPainter"))
        PainterWarnings().push_back(text.toStdString());
}

TEST_F(MapFrameLiveTest, ARedrawAskedForDuringADrawingFollowsIt) {
    Live().AddFile(Box("site.dra", 3000, 3000, 3100, 3050));
    m_frame->ZoomToExtent(1);
    // The drawing lets events run; this one, as the tracker's timer does, adds a marker and
    // asks for the live layer again before the first drawing has ended.
    bool asked = false;
    // A timer of 0 ms fires as soon as events are run, which here happens inside RefreshLive.
    // Redraw is then called in the middle of a drawing and has to wait for its end, since two
    // painters cannot work on one image.
    QTimer::singleShot(0, [&] {
        std::string given;
        Live().AddMarker("", given, 3050, 3025);
        asked = true;
        Live().Redraw();
    });
    PainterWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(NotePainterWarnings);
    m_frame->RefreshLive();
    qInstallMessageHandler(previous);
    // Shows that the timer really fired inside RefreshLive; without that, the checks below would
    // prove nothing about overlapping drawings.
    ASSERT_TRUE(asked);
    // The text after the check is evaluated only on failure, when the list has a first entry to
    // show.
    EXPECT_TRUE(PainterWarnings().empty()) << PainterWarnings().front();
    // The second drawing came after the first and shows the marker's red balloon.
    int column = 0, row = 0;
    // The marker's ground point is turned into a pixel; the one tested lies 6 to the left and 20
    // above it, within the balloon.
    Live().GroundToScreen(3050, 3025, column, row);
    const QImage& composed = m_frame->MapPanel()->LivePicture();
    ASSERT_TRUE(composed.valid(column - 6, row - 20));
    EXPECT_EQ(composed.pixel(column - 6, row - 20), qRgb(255, 0, 0));
}

TEST_F(MapFrameLiveTest, UndoAndMarkerCommandsReachTheLiveLayer) {
    gobRecPtr point = NewObjectRecord();
    point->kind = ObjectPoint;
    AddObjectNode(point.get(), 10, 10);
    Live().AddObject(point.get());
    ASSERT_TRUE(Live().HasContent());
    // The point was the layer's single object, so one undo step has to leave it empty.
    m_frame->DoCommand(kUndoLive, 0);
    EXPECT_FALSE(Live().HasContent());

    std::string given;
    Live().AddMarker("here", given, 5000, 5000);
    m_frame->DoCommand(kClearMarkers, 0);
    EXPECT_FALSE(Live().HasMarkers());
}

TEST_F(MapFrameLiveTest, ConfirmClearAsksForALiveLayerWithContent) {
    // With the map itself unmodified, the live layer is the one reason left to ask. An empty layer
    // raises no question.
    m_frame->modified = false;
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_TRUE(platform::RecordedMessages().empty());

    const std::string file = Box("site.dra", 10, 10, 20, 20);
    Live().AddFile(file);
    platform::SetNextMessageAnswer(platform::AnswerCancel);
    // Cancel returns false and keeps the content, so the caller must not go on. No returns true
    // and clears the layer without saving.
    EXPECT_FALSE(m_frame->ConfirmClear());
    EXPECT_TRUE(Live().HasContent());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you want to save the live layer?");
    EXPECT_FALSE(FileIsThere(TempFolder() + "clear.dra"));

    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_TRUE(m_frame->ConfirmClear());
    EXPECT_FALSE(Live().HasContent());
}

TEST_F(MapFrameLiveTest, TheProjectManagersLayersPageNotesALiveLayerWithContent) {
    TLayMan empty;
    empty.SetMapFrame(m_frame.get());
    EXPECT_EQ(empty.Label3->text().toStdString(), "");
    Live().AddFile(Box("site.dra", 10, 10, 20, 20));
    // A second page is made because the text is checked as SetMapFrame leaves it; the first page
    // was given the frame while the layer was empty.
    TLayMan page;
    page.SetMapFrame(m_frame.get());
    EXPECT_EQ(page.Label3->text().toStdString(), "Live layer present");
}

TEST_F(MapFrameLiveTest, OpeningOffersToRecoverALiveLayerLeftBefore) {
    const std::string recover = Box("recover.dra", 100, 100, 200, 200);
    // Makes sure the file lies exactly where OpenProject looks for it; elsewhere no question would
    // come.
    ASSERT_EQ(recover, TempDataFolder + "recover.dra");
    platform::SetNextMessageAnswer(platform::AnswerYes);
    m_frame->OpenProject("", 1, 0);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "Previous live layer found, do you want to recover it?");
    EXPECT_TRUE(Live().HasContent());
    EXPECT_FALSE(FileIsThere(recover));

    // Answered No, the file goes all the same and the layer stays as it was.
    Live().Clear();
    Box("recover.dra", 100, 100, 200, 200);
    platform::SetNextMessageAnswer(platform::AnswerNo);
    m_frame->OpenProject("", 1, 0);
    EXPECT_FALSE(Live().HasContent());
    EXPECT_FALSE(FileIsThere(recover));
}

// Argument -1 means the whole selection, and other values pick an object by its index from 0. With
// nothing selected or an index that is too high, the view stays put.
TEST_F(MapFrameLiveTest, ZoomsToTheSelectionOrCentresOnOneOfItsObjects) {
    m_frame->DoCommand(kAddFileToLive, Atom(Box("a.dra", 1000, 1000, 1100, 1040)));
    m_frame->DoCommand(kAddFileToLive, Atom(Box("b.dra", 1300, 1000, 1400, 1200)));
    View(0, 0, 7);
    m_frame->DoCommand(kZoomToLiveObjects, -1);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 7) << "nothing selected, nothing to zoom to";
    SelectAllLiveObjects(Live());
    m_frame->DoCommand(kZoomToLiveObjects, -1);
    // Together the boxes span x 1000 to 1400 and y 1000 to 1200, so the centre is (1200, 1100). On
    // a panel of 800 by 600 the width needs 400 / 640 = 0.625 metres per pixel and the height 200
    // / 480 = 0.417, and the larger wins.
    EXPECT_NEAR(m_frame->CentreX(), 1200, 1e-3);
    EXPECT_NEAR(m_frame->CentreY(), 1100, 1e-3);
    // The larger of the two fits, the selection taking 80% of the panel.
    EXPECT_NEAR(m_frame->MetresPerPixel(),
                std::max(400.0 / (kPanelWidth * 0.8), 200.0 / (kPanelHeight * 0.8)), 1e-6);
    // Index 1 is the second box, x 1300 to 1400, whose middle is 1350.
    m_frame->DoCommand(kZoomToLiveObjects, 1);
    EXPECT_NEAR(m_frame->CentreX(), 1350, 1e-3);
    EXPECT_NEAR(m_frame->CentreY(), 1100, 1e-3);
    m_frame->DoCommand(kZoomToLiveObjects, 5);
    EXPECT_NEAR(m_frame->CentreX(), 1350, 1e-3) << "no such object: nothing happens";
    CloseSelectionManager(Live());
}

} // namespace
