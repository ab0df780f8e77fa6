// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/MapKeys.h"
#include "base/bPolyIni.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "links/TCursorOver.h"
#include "links/TInformant.h"
#include "links/ThitManager.h"
#include "links/nWebLayer.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalDialog.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Closes every modal dialog that opens while it lives, keeping each one's caption and, for the
// query report, its text.
class ModalCloser {
public:
    // A modal dialog keeps the command that opened it from returning, so the test cannot close it
    // with its next statement. A timer still fires in the dialog's own event loop and closes it
    // from there.
    ModalCloser() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A dialog that is not visible yet is left for a later tick.
            if (modal == nullptr || !modal->isVisible())
                return;
            captions.push_back(modal->windowTitle().toStdString());
            // Only dialogs with a child named "Memo" add a text, so the entries of texts need not
            // line up with those of captions.
            if (auto* memo = modal->findChild<QPlainTextEdit*>("Memo"))
                texts.push_back(memo->toPlainText().toStdString());
            modal->close();
        });
        m_timer.start();
    }
    std::vector<std::string> captions;
    std::vector<std::string> texts;

private:
    // Declared after the lists, so it is destroyed before them and cannot fire into lists that are
    // gone.
    QTimer m_timer;
};

// The panel shows ground (4600 + column, 5300 - row) at 1 metre per pixel.
class MapFrameQueryTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        // Snapping is turned off so that a click counts at its exact pixel. The two settings below
        // are put into a known state for the same reason: the tests must not depend on what the
        // configuration held.
        SnapGridSpacing = 0;
        IniWriteYesNo(PathOfConfigFile(), "New object", "show parameters", false);
        IniDeleteKey(PathOfConfigFile(), "Select", "search from bottom");
        // One hit-able layer: a square under the panel's pixels 100..200 and a line further right.
        const std::string drawing = path("parcels.dra");
        Tvector writer;
        ASSERT_TRUE(writer.CreateFile(drawing));
        // By the rule above, the square from 4700 to 4800 and 5100 to 5200 covers columns and rows
        // 100 to 200. The line at y 5150 runs along row 150 from column 400 to 500.
        for (const auto& [kind, text, id] :
             {std::tuple<uint8_t, const char*, const char*>{
                  ObjectPolygon, "4700 5200, 4700 5100, 4800 5100, 4800 5200, 4700 5200", "parcel 7"},
              {ObjectLine, "5000 5150, 5100 5150", "fence 2"}}) {
            gobRecPtr object = ObjectFromText(kind, text);
            SetObjectString(object->id, id);
            RecalcObjectExtents(object.get());
            ASSERT_TRUE(writer.WriteObject(object.get()));
        }
        ASSERT_TRUE(writer.Close());
        IniWriteText(m_workingCopy, "Map", "layers", "1");
        IniWriteText(m_workingCopy, "Map-layer 1", "file type", "dra");
        IniWriteText(m_workingCopy, "Map-layer 1", "files", "1");
        IniWriteText(m_workingCopy, "Map-layer 1", "file 1", drawing);
        IniWriteText(m_workingCopy, "Map-layer 1", "hit-able", "yes");
    }
    TMapPanel& Panel() { return *m_frame->MapPanel(); }
    void Tool(int tool) { m_frame->DoCommand(tool, 0); }
    // Leaves the panel as it is after a press and release at one place: the drag starts where it
    // ends, so the command takes it as a click and not as a box.
    void Click(int column, int row, int shift = 0) {
        Panel().lastPointX = Panel().mouseX = Panel().dragStartX = column;
        Panel().lastPointY = Panel().mouseY = Panel().dragStartY = row;
        Panel().shiftState = shift;
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelClickCommand, 0);
    }
    // Collected in a set, so neither the order of the hits nor a repeated id matters to the
    // comparisons.
    std::set<std::string> Found() {
        std::set<std::string> ids;
        for (const ThitRec& hit : m_frame->HitManager().hits)
            ids.insert(hit.id);
        return ids;
    }
};

TEST_F(MapFrameQueryTest, DataQueryClicksDragsAndDrawnShapesFindTheLayersObjects) {
    // Five reports open in this test: for the first click, the Shift click, the box, the drawn
    // polygon and command 1146.
    ModalCloser reports;
    Tool(LiveToolDataQuery);
    Click(150, 150);
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7"}));
    // The default range of 4 pixels marks a search circle of 4 pixels on the panel.
    EXPECT_EQ(Panel().calloutRadius, 4);
    // Row 152 is 2 pixels off the line at row 150, within the range of 4. Shift adds to the hits
    // instead of replacing them.
    Click(450, 152, ssShift);
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7", "fence 2"}));
    // Nothing lies here, and without Shift the earlier hits are dropped.
    Click(300, 300);
    EXPECT_TRUE(Found().empty());

    // A dragged box from (90, 90) to (460, 160).
    Panel().lastPointX = Panel().mouseX = 460;
    // Set by hand because Click makes the start and the end equal, and a box needs them apart.
    Panel().lastPointY = Panel().mouseY = 160;
    Panel().dragStartX = 90;
    Panel().dragStartY = 90;
    Panel().shiftState = 0;
    Panel().toolAtEvent = Panel().tool;
    m_frame->DoCommand(kPanelClickCommand, 0);
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7", "fence 2"}));

    // With Ctrl held the clicks draw a query polygon, which the right press ends.
    Click(420, 100, ssCtrl);
    Click(480, 100, ssCtrl);
    Click(480, 200, ssCtrl);
    Click(420, 200, ssCtrl);
    // The clicks have only gathered points so far. The shape spans columns 420 to 480 and rows 100
    // to 200, so the fence crosses it and the parcel, which ends at column 200, stays outside.
    ASSERT_EQ(m_frame->EditingState()->PointCount(), 4);
    Panel().eventKind = kRightButtonDownEvent;
    Panel().toolAtEvent = Panel().tool;
    m_frame->DoCommand(kPanelMouseCommand, 0);
    EXPECT_FALSE(m_frame->EditingState()->HasPoints());
    EXPECT_EQ(Found(), std::set<std::string>({"fence 2"}));

    // Command 1146 queries the point the frame holds.
    m_frame->zoomQueryX1 = m_frame->zoomQueryX2 = 4750;
    // Both corners are the same point, 4750, 5150, in the middle of the parcel.
    m_frame->zoomQueryY1 = m_frame->zoomQueryY2 = 5150;
    m_frame->DoCommand(kZoomWindowQuery, 0);
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7"}));
    // Every query that found something showed its report; the empty click showed none.
    EXPECT_EQ(reports.captions, std::vector<std::string>(5, "Data query"));
}

TEST_F(MapFrameQueryTest, AClickOnADocumentLayersObjectOpensItsLinkedDocument) {
    IniWriteText(m_workingCopy, "Map-layer 1", "on hit", "document");
    // The key is "link-" followed by the object's id, and the value names the document with a
    // page.
    IniWriteText(m_workingCopy, "Map-layer 1", "link-parcel 7", "deeds.txt page 2");
    const std::string deeds = path("deeds.txt");
    platform::ReplaceFileContent(deeds, "Sold in 1921.");
    // The link gives deeds.txt without a folder; this project name lies in the same folder as the
    // document.
    IniWriteText(m_workingCopy, "Project", "filename", path("parcels.geo"));
    ModalCloser windows;
    Tool(LiveToolDataQuery);
    Click(150, 150);
    // The single window bears the object's id, so no "Data query" report opened beside it.
    EXPECT_EQ(windows.captions, std::vector<std::string>{"parcel 7"});
    EXPECT_EQ(m_frame->HitManager().level, 0);
}

TEST_F(MapFrameQueryTest, PointerMovesNameTheObjectUnderThePointerOnTheCursorOverPanel) {
    IniWriteText(m_workingCopy, "Map-layer 1", "name", "Parcels");
    IniWriteText(m_workingCopy, "Map-layer 1", "show cursor over", "yes");
    // What a project opening does.
    m_frame->Informant().SetProject(m_workingCopy);
    EXPECT_TRUE(m_frame->CursorOver().isVisible());
    Panel().mouseX = 150;
    Panel().mouseY = 150;
    Panel().eventKind = kMouseMoveEvent;
    Panel().toolAtEvent = Panel().tool;
    m_frame->DoCommand(kPanelMouseCommand, 0);
    const std::string row = m_frame->Informant().layers->item(0)->text().toStdString();
    // rfind from position 0 tests the start of the row only, so the area's figure and its format
    // stay out of the check.
    EXPECT_EQ(row.rfind("Parcels: parcel 7,  Area: ", 0), 0u) << row;
    // An empty place. The event kind and the tool still stand from the first move, and the row
    // must fall back to the layer's bare name.
    Panel().mouseX = 300;
    Panel().mouseY = 300;
    m_frame->DoCommand(kPanelMouseCommand, 0);
    EXPECT_EQ(m_frame->Informant().layers->item(0)->text().toStdString(), "Parcels");
}

TEST_F(MapFrameQueryTest, ADataQueryClickOnALiveNoteShowsTheNoteInsteadOfSearching) {
    ModalCloser reports;
    // The point 4750, 5000 is column 150, row 300, well below the square, which ends at row 200.
    gobRecPtr note = ObjectFromText(ObjectNote, "4750 5000");
    note->styleNumber = 0;
    SetObjectString(note->id, "reminder");
    SetObjectString(note->name, "Fence to be mended");
    RecalcObjectExtents(note.get());
    m_frame->LiveLayer()->AddObject(note.get());
    Tool(LiveToolDataQuery);
    Click(150, 150);
    ASSERT_EQ(Found(), std::set<std::string>({"parcel 7"}));
    Click(150, 300);
    EXPECT_EQ(reports.captions, (std::vector<std::string>{"Data query", "reminder"}));
    // The hits of the last search stay as they were.
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7"}));
}

TEST_F(MapFrameQueryTest, ADataQueryClickOnANewsPageMarkShowsThePageInsteadOfSearching) {
    const std::string news = path("news/");
    std::filesystem::create_directories(news);
    // The page carries its place and time in META tags. The point 4750, 5150 is the middle of
    // parcel 7, so a click there could reach either the page or the parcel.
    std::ofstream(news + "flood.htm") << "<HTML><HEAD><TITLE>Flood</TITLE>"
                                         "<META NAME=\"GEO REFERENCE\" CONTENT=\"4750, 5150\">"
                                         "<META NAME=\"GEO DATETIME\" CONTENT=\"2026-12-17T15:30\">"
                                         "</HEAD><BODY>Water on the road</BODY></HTML>\n";
    IniWriteText(PathOfConfigFile(), "Configuration 1", "web directory", news);
    IniWriteText(PathOfConfigFile(), "Configuration 1", "web interval", "0");
    IniWriteText(PathOfConfigFile(), "Configuration 1", "web discard", "no");
    OpenWebLayerWindow(PathOfConfigFile(), "Configuration 1");
    // The wait runs the event loop, so that timers and events of the web layer's window get their
    // turn before the refresh.
    QTest::qWait(150);
    Tool(LiveToolDataQuery);
    m_frame->RefreshLive();
    // The mark is drawn over the parcel: white inside its circle.
    EXPECT_EQ(Panel().DisplayPicture().pixelColor(150, 150), QColor(Qt::white));
    ModalCloser dialogs;
    Click(152, 149); // within 4 pixels of the page
    // The caption joins the title with the page's time, day first, and 15:30 becomes 3:30 pm.
    EXPECT_EQ(dialogs.captions, (std::vector<std::string>{"Flood  17/12/2026  3:30 pm"}));
    EXPECT_TRUE(Found().empty()) << "the click ends at the page";
    // With the window closed the mark no longer takes the click, and the same pixel finds the
    // parcel beneath.
    CloseWebLayerWindow();
    Click(152, 149);
    EXPECT_EQ(Found(), std::set<std::string>({"parcel 7"}));
    EXPECT_EQ(dialogs.captions.back(), "Data query");
}

TEST_F(MapFrameQueryTest, SelectToolFillsTheLiveSelection) {
    TliveLay& live = *m_frame->LiveLayer();
    // The polygon covers columns 100 to 200 and rows 300 to 400, clear of the project's square, so
    // each click can reach only one of the two layers.
    gobRecPtr object = ObjectFromText(ObjectPolygon, "4700 5000, 4700 4900, 4800 4900, 4800 5000, 4700 5000");
    SetObjectString(object->id, "drawn");
    RecalcObjectExtents(object.get());
    live.AddObject(object.get());
    Tool(LiveToolSelect);
    Click(150, 350);
    ASSERT_EQ(live.selection.size(), 1u);
    EXPECT_EQ(live.selection[0].id, "drawn");
    EXPECT_EQ(live.selection[0].source, 0);
    // Shift works as a switch here: the object is already selected, so the click takes it out.
    Click(150, 350, ssShift);
    EXPECT_TRUE(live.selection.empty());
    // The project's layers are not part of a selection.
    Click(150, 150);
    EXPECT_TRUE(live.selection.empty());
}

TEST_F(MapFrameQueryTest, QueryOptionsCommandOpensTheDialogOnTheWorkingCopy) {
    std::string caption;
    // Set up before the command, which does not return until the modal dialog is closed.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    m_frame->DoCommand(kQueryOptions, 0);
    EXPECT_EQ(caption, "Data query options");
    std::string range;
    IniText(m_workingCopy, "Data query", "range", range);
    // OK on an untouched dialog writes the default into the working copy, the same 4 pixels that
    // the click test relies on.
    EXPECT_EQ(range, "4");
}

} // namespace
