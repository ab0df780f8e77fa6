// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/MainMenuFixture.h"

#include "app/nMapPanel.h"
#include "base/nKTdlg.h"
#include "layout/nEasyPick.h"
#include "platform/NetworkState.h"
#include "prefs/nLfnBook.h"
#include "prefs/nLfnPage.h"
#include "tests/prefs/LfnFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnvironment.h"

#include <QComboBox>

namespace {

using menutest::MainMenuTest;

// The tools the map panel carries out are enabled and give their numbers to the map frame; the
// measuring, query, drawing and editing tools wait, disabled, for their subsystems.
TEST_F(MainMenuTest, ToolItemsGiveTheirToolNumbersToTheMapFrameOrWait) {
    // A row with works set to false belongs to an item that must be disabled, unchecked and
    // without effect on the current tool. In this table that is SurfaceQuery alone.
    struct Row {
        const char* name;
        int tool;
        bool works;
    };
    // The items of the reduced menu give the same numbers as their partners in the full menu, Pan
    // and babyPan both 2, except for the pointers: Pointer is 13 and babyPointer is 0.
    const Row rows[] = {
        {"ZoomToBox", 1, true},
        {"Pan", 2, true},
        {"DataQuery", 3, true},
        {"SurfaceQuery", 4, false},
        {"TapeMeasure", 5, true},
        {"AreaMeasurer", 6, true},
        {"AngleMeasurer", 7, true},
        {"ColourValue", 8, true},
        {"MapFurniture", 9, true},
        {"MakeExtract", 11, true},
        {"StarTapeMeasure", 12, true},
        {"Pointer", 13, true},
        {"FloodFillAreaMeasurer", 14, true},
        {"Line", 20, true},
        {"Polygon", 21, true},
        {"Symbol", 22, true},
        {"Text", 23, true},
        {"Circle", 24, true},
        {"Arrow", 25, true},
        {"FloodFillPolygon", 26, true},
        {"Pencil", 27, true},
        {"Note", 31, true},
        {"Rectangle", 32, true},
        {"Simple", 43, true},
        {"Chain", 44, true},
        {"Star", 45, true},
        {"EditObject", 60, true},
        {"Cutter", 61, true},
        {"Join", 62, true},
        {"MoveLiveLayer", 63, true},
        {"Snap", 64, true},
        {"Select", 66, true},
        {"babyPointer", 0, true},
        {"babyPan", 2, true},
        {"babyZoomToBox", 1, true},
        {"babyTapeMeasure", 5, true},
        {"babyAreaMeasurer", 6, true},
        {"babyDataQuery", 3, true},
        {"babyMakeExtract", 11, true},
        {"babySelect", 66, true},
        {"babySymbol", 22, true},
        {"babyLine", 20, true},
        {"babyPolygon", 21, true},
        {"babyArrow", 25, true},
        {"babyNote", 31, true},
        {"babyEditObject", 60, true},
    };
    for (const Row& row : rows) {
        QAction* item = Item(row.name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), row.works) << row.name;
        // Another tool is taken first, so that the click has something to change: 13 for every row
        // but Pointer, which is 13 itself and starts from 2. An item that waits must leave this
        // tool in place, so the SurfaceQuery row ends at 13.
        const int before = row.tool == 13 ? 2 : 13;
        m_window->MapFrame()->DoCommand(before, 0);
        item->trigger();
        EXPECT_EQ(Tool(), row.works ? row.tool : before) << row.name;
        EXPECT_EQ(MenuChecked(item), row.works) << row.name;
    }
    EXPECT_TRUE(PostedCommands().empty()) << "tools are chosen directly, not posted";
}

// The copies in the pop-up carry the name of their item with an "a" added, so Pan becomes Pana. A
// click on a copy has to act like a click on the item, and the check mark has to appear in the
// pop-up and in the main menu alike.
TEST_F(MainMenuTest, PopUpCopiesOfToolItemsWorkOrWaitAsTheirItems) {
    QAction* waiting = PopupItem("SurfaceQuerya");
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->isEnabled());
    waiting->trigger();
    // No tool has been chosen in this test so far, so 13 is the one the window starts with.
    EXPECT_EQ(Tool(), 13);
    QAction* pan = PopupItem("Pana");
    ASSERT_TRUE(pan);
    ASSERT_TRUE(pan->isEnabled());
    pan->trigger();
    EXPECT_EQ(Tool(), 2);
    EXPECT_TRUE(MenuChecked(pan));
    EXPECT_TRUE(MenuChecked(Item("Pan")));
    EXPECT_FALSE(MenuChecked(Item("Pointer")));
}

// Clicks items one by one and compares the commands that reach the recording main form. The list
// is emptied before each click, so a row sees only its own commands. A pair is the command number
// and its argument, and an empty list, as for UseEdgeEditing, means that nothing may be posted.
TEST_F(MainMenuTest, CommandItemsPostTheirCommandAndArgument) {
    struct Row {
        const char* name;
        std::vector<std::pair<intptr_t, intptr_t>> posted;
    };
    // No quit lock is set: the hidden exit closes at once.
    SetQuitLockFileForTests(path("quitlock.ini"));
    // Several items may share a command: SaveProjectAs and CurrentProjectSaveProjectAs both post
    // 1005 with 0. Where an item has a value of its own, that value is the argument, so
    // ZoomToScale2500 posts 1141 with 2500.
    const Row rows[] = {
        {"AddLayer", {{1003, 0}}},
        {"SaveProject", {{1004, 0}}},
        {"SaveProjectAs", {{1005, 0}}},
        {"CurrentProjectSaveProjectAs", {{1005, 0}}},
        {"ZoomToExtent", {{1144, 2}}},
        {"EditDatabase", {{8501, 8491}}},
        {"GenerateDatabaseFromDRA", {{8501, 6027}}},
        {"ZoomToScale2500", {{1141, 2500}}},
        {"ZoomToScale63360", {{1141, 63360}}},
        {"Exit", {{1001, 0}}},
        {"babyExit", {{1001, 0}}},
        {"babyHiddenExit", {{1001, 0}}},
        {"ShowLiveSpots", {{8637, 0}}},
        {"ShowLiveVertices", {{8637, 0}}},
        {"UseEdgeEditing", {}},
        {"GoToCoOrdinate", {{8603, 0}}},
        {"ByGuideMap", {{8612, 0}}},
        {"babyGazetteer", {{8602, 0}}},
        {"GoToSavedView", {{6029, 0}}},
        // Save screen image: map command 1014 with the image kind.
        {"AsEnhancedMetafileEmf", {{1014, 1}}},
        {"babyAsEnhancedMetafileEmf", {{1014, 1}}},
        {"ToClipboardEmfFormat", {{1014, 6}}},
    };
    for (const Row& row : rows) {
        m_mainForm->received.clear();
        QAction* item = Item(row.name);
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_EQ(PostedCommands(), row.posted) << row.name;
    }
    // A page shown in the map view is saved as a page template.
    m_window->MapFrame()->MapPanel()->Furniture().Load(m_folder.write("sheet.geo", "[Project]\ntype=page\n"));
    m_mainForm->received.clear();
    Item("SaveProjectAs")->trigger();
    // The same item posted 1005 with 0 in the table above. With a page loaded into the furniture,
    // the argument changes to 1.
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1005, 1}})) << "a page";
    // The lock file's path is no part of the fixture, so the test has to undo its own setting.
    SetQuitLockFileForTests("");
}

// The item can be clicked even without layers and then answers with a message instead of a
// command. The number of layers must be read from the working copy at the click itself, since the
// menu is not refreshed between the two clicks here. With one layer the same item posts 1014 with
// 7.
TEST_F(MainMenuTest, VectorLayersToADrawingNeedLayers) {
    const std::string working = m_window->MapFrame()->workingCopy;
    IniWriteText(working, "Map", "layers", "0");
    platform::ClearRecordedMessages();
    m_mainForm->received.clear();
    Item("SaveVectorLayersAsADRAFile")->trigger();
    EXPECT_TRUE(PostedCommands().empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "No layers present");
    IniWriteText(working, "Map", "layers", "1");
    Item("SaveVectorLayersAsADRAFile")->trigger();
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1014, 7}}));
}

// A click has to change the switch in memory and write the same state to the configuration file as
// "yes" or "no". Live spots are clicked twice so that both words are seen whatever the state was
// at the start: if they begin switched on, the first click writes "no" and the second "yes".
TEST_F(MainMenuTest, OptionItemsFlipTheirSwitchAndWriteIt) {
    const bool spots = PreferenceSwitches.liveSpots;
    Item("ShowLiveSpots")->trigger();
    EXPECT_EQ(PreferenceSwitches.liveSpots, !spots);
    EXPECT_EQ(platform::GetPrivateProfileString("editing", "live spots", "", PathOfConfigFile()),
              spots ? "no" : "yes");
    Item("ShowLiveSpots")->trigger();
    EXPECT_EQ(platform::GetPrivateProfileString("editing", "live spots", "", PathOfConfigFile()),
              spots ? "yes" : "no");

    const bool edges = PreferenceSwitches.useEdgeEditing;
    Item("UseEdgeEditing")->trigger();
    EXPECT_EQ(platform::GetPrivateProfileString("editing", "use edge editing", "", PathOfConfigFile()),
              edges ? "no" : "yes");
    Item("UseLiveData")->trigger();
    // The expected word comes from the switch after the click, so this compares the file with the
    // memory and not with the earlier state.
    EXPECT_EQ(platform::GetPrivateProfileString("live fields", "use live data", "", PathOfConfigFile()),
              PreferenceSwitches.useLiveData ? "yes" : "no");

    // Sends the signal that a real opening sends. Its handlers bring the check marks up to date
    // without the menu having to appear on the screen.
    Item("LiveLayerOptions")->menu()->aboutToShow();
    EXPECT_EQ(MenuChecked(Item("ShowLiveSpots")), PreferenceSwitches.liveSpots);
    EXPECT_EQ(MenuChecked(Item("UseEdgeEditing")), PreferenceSwitches.useEdgeEditing);
}

TEST_F(MainMenuTest, CustomScaleAsksFromTheCurrentScaleAndPostsTheNumberEntered) {
    // The answer is queued first because the input box is asked for inside trigger(). The blanks
    // around the digits have to be dropped, so that 1141 goes out with the number 25000.
    platform::SetNextInputAnswer(" 25000 ");
    Item("ZoomToScaleCustom")->trigger();
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    const platform::InputRequest& asked = platform::RecordedInputs()[0];
    EXPECT_EQ(asked.caption, "Enter new scale");
    EXPECT_EQ(asked.prompt, "scale 1:");
    EXPECT_EQ(asked.value, std::to_string(m_window->MapFrame()->ScaleBoxValue()));
    EXPECT_EQ(asked.value.find_first_not_of("0123456789"), std::string::npos) << "no thousands separators";
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1141, 25000}}));

    // Three answers that give no scale: a text that is not a plain number, a zero, and an empty
    // optional, which stands for a cancelled box. None of them may post a command.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>("1:500"), std::optional<std::string>("0"),
          std::optional<std::string>()}) {
        m_mainForm->received.clear();
        platform::SetNextInputAnswer(answer);
        Item("ZoomToScaleCustom")->trigger();
        EXPECT_TRUE(PostedCommands().empty()) << answer.value_or("cancelled");
    }
}

// A project marked as modified makes Exit ask before it posts anything. Cancel has to stop the
// exit, so the list stays empty, while No lets 1001 go out as it does for an unchanged project.
TEST_F(MainMenuTest, ExitAsksAboutAChangedProjectBeforeClosing) {
    m_window->MapFrame()->modified = true;
    platform::SetNextMessageAnswer(platform::AnswerCancel);
    Item("Exit")->trigger();
    EXPECT_TRUE(PostedCommands().empty()) << "cancelled";
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you want to save the project?");

    platform::SetNextMessageAnswer(platform::AnswerNo);
    Item("Exit")->trigger();
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1001, 0}}));
}

// The enabled state and MenuItemRuns have to agree for an item without its work: disabled and not
// runnable. The second list holds items that do run, and for these a hidden item is judged by
// MenuItemRuns alone.
TEST_F(MainMenuTest, ItemsWhoseWorkIsNotBuiltWaitDisabled) {
    for (const char* name : {"Print", "PrintPreview", "SaveVectorPolygonsAsDRAFile", "LibraryManager"}) {
        QAction* item = m_window->MenuItem(name);
        if (!item) {
            // A missing item is reported without leaving the loop, so that the names after it are
            // still checked and no null pointer is used.
            ADD_FAILURE() << name;
            continue;
        }
        EXPECT_FALSE(item->isEnabled()) << name;
        EXPECT_FALSE(m_window->MenuItemRuns(name)) << name;
    }
    for (const char* name : {"AddLayer",
                             "OpenProject",
                             "babyOpenProject",
                             "ImportArchivedProject",
                             "BasedOnDirectoryOfFiles",
                             "SaveProject",
                             "ClearProject",
                             "Exit",
                             "ReturnToFirstView",
                             "ReturnToPreviousView",
                             "GoToObjectID",
                             "RefreshProject",
                             "HiddenRefresh",
                             "ToClipboardBmpFormat",
                             "ZoomToExtent",
                             "QueryOptions",
                             "ZoomToScaleCustom",
                             "ShowLiveSpots",
                             "babyExit",
                             "babyHiddenExit",
                             "Pan",
                             "MapFurniture",
                             "babyPointer",
                             "ClearLiveLayer",
                             "LoadFileIntoLiveLayer",
                             "SaveLiveLayer",
                             "AddLiveLayerTo",
                             "SaveMarkersAs",
                             "ClearMarkers",
                             "LoadPointsAsMarkers",
                             "babyUndo",
                             "ProjectManager",
                             "CurrentProjectProjectManager",
                             "AboutKartolo",
                             "babyAboutAbout"}) {
        // Qt counts hidden items as disabled.
        EXPECT_TRUE(Item(name)->isEnabled() || !Item(name)->isVisible()) << name;
        EXPECT_TRUE(m_window->MenuItemRuns(name)) << name;
    }
    // Parents of running items stay open.
    EXPECT_TRUE(Item("SaveScreenImage")->isEnabled());
}

// One reduced menu serves two choices: 1002 cuts it down to seven tools without Settings and Edit,
// and 1001 shows it whole. Going from 1002 to 1001 therefore has to make the hidden items visible
// again. Choice 0 brings the full menu back, and a number the window does not know leaves the
// current menu in place.
TEST_F(MainMenuTest, ViewingChoiceShowsTheFirstSevenToolsOfTheReducedMenu) {
    m_window->SetMenuChoice(1002);
    EXPECT_EQ(m_window->CurrentMainMenu(), m_window->BabyMenu());
    const std::vector<QAction*> shown = VisibleItems("babyTools");
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown.front()->objectName(), "babyPointer");
    EXPECT_EQ(shown[5]->objectName(), "babyDataQuery");
    EXPECT_FALSE(Item("babyMakeExtract")->isVisible());
    EXPECT_FALSE(Item("babySettings")->isVisible());
    EXPECT_FALSE(Item("babyEdit")->isVisible());

    m_window->SetMenuChoice(1001);
    // Compares the visible tools with all children of the menu, so that not a single one may stay
    // hidden from the choice before.
    EXPECT_EQ(VisibleItems("babyTools").size(), MenuChildren(Item("babyTools")).size());
    EXPECT_TRUE(Item("babySettings")->isVisible());
    EXPECT_TRUE(Item("babyEdit")->isVisible());

    m_window->SetMenuChoice(7);
    EXPECT_EQ(m_window->CurrentMainMenu(), m_window->BabyMenu()) << "another choice changes nothing";
    m_window->SetMenuChoice(0);
    EXPECT_EQ(m_window->CurrentMainMenu(), m_window->MainMenu());
    // The map frame holds a menu pointer of its own, which has to follow the window's current
    // menu.
    EXPECT_EQ(m_window->MapFrame()->mainMenu, m_window->MainMenu());
}

// The preference is written before the menu is chosen, since the choice is the moment at which the
// items are shown or hidden. The item babyN1 has to disappear together with the exit.
TEST_F(MainMenuTest, ExitOfTheReducedMenuGoesWhenTheConfigurationWithholdsIt) {
    Preference("Screen:No exit", "boolean,yes");
    m_window->SetMenuChoice(1003);
    EXPECT_FALSE(Item("babyExit")->isVisible());
    EXPECT_FALSE(Item("babyN1")->isVisible());
}

// The tool is chosen through the map frame and not by a click, so the marks have to follow the
// frame. The item, the parent it lies under and the copy in the pop-up all get a mark, and the
// pointer loses its mark in both menus.
TEST_F(MainMenuTest, SelectingATapeMeasureChecksItInToolsAndThePanelPopUp) {
    m_window->MapFrame()->DoCommand(5, 0);
    EXPECT_TRUE(MenuChecked(Item("TapeMeasure")));
    EXPECT_TRUE(MenuChecked(Item("Measurement"))) << "its sub-menu item with it";
    EXPECT_FALSE(MenuChecked(Item("Pointer")));
    ASSERT_TRUE(PopupItem("TapeMeasurea"));
    EXPECT_TRUE(MenuChecked(PopupItem("TapeMeasurea")));
    EXPECT_FALSE(MenuChecked(PopupItem("Pointera")));
    EXPECT_EQ(m_window->MapFrame()->MapPanel()->popupMenu, m_window->PanelPopup());
}

// A second argument of -1 makes DoCommand click the menu item, whereas 0 selects the tool without
// a click. The click selects the tool in its turn, so a count of exactly 1 also shows that this
// selection does not click the item again.
TEST_F(MainMenuTest, ZoomToBoxFromTheMenuSideClicksTheItem) {
    QSignalSpy clicks(Item("ZoomToBox"), &QAction::triggered);
    m_window->MapFrame()->DoCommand(1, -1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Tool(), 1);
    EXPECT_TRUE(MenuChecked(Item("ZoomToBox")));
    TmapBut* button = m_window->MapFrame()->ToolButton(1);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->pressedOffset, 1) << "the item's click pressed the button";
    m_window->MapFrame()->DoCommand(1, 0);
    EXPECT_EQ(clicks.count(), 1) << "an ordinary selection presses the button only";
}

// Command 1140 carries the tag to be checked and has to work on both menus, whichever of them is
// shown. It is sent and not posted, so the marks can be read right after the call.
TEST_F(MainMenuTest, ToolCheckCommandChecksTheTagInBothMenus) {
    platform::SendMessage(m_window->MessageHandle(), InternalCommandMessage, 1140, 5);
    EXPECT_TRUE(MenuChecked(Item("TapeMeasure")));
    EXPECT_TRUE(MenuChecked(Item("babyTapeMeasure")));
    EXPECT_FALSE(MenuChecked(Item("babyPointer")));
}

// The pop-up is a set of copies made from the Tools menu, each named after its item with an "a"
// added. ToolsProjectManagera is present although the main menu no longer has ToolsProjectManager,
// so the copies have to be made before that item is taken out of the menu.
TEST_F(MainMenuTest, PopUpMenusAreCopiesWithoutExtractAndFurniture) {
    ASSERT_TRUE(m_window->PanelPopup());
    EXPECT_FALSE(PopupItem("MakeExtracta"));
    EXPECT_FALSE(PopupItem("HideFurniturea"));
    ASSERT_TRUE(PopupItem("Undoa"));
    EXPECT_FALSE(PopupItem("Undoa")->isVisible()) << "the copy is hidden like its item";
    EXPECT_TRUE(PopupItem("ToolsProjectManagera")) << "the pop-up keeps the items the Tools menu lost";
    EXPECT_EQ(m_window->MenuItem("ToolsProjectManager"), nullptr);
    EXPECT_EQ(MenuChildren(FindToolMenu(m_window->MainMenu())).front()->objectName(), "Pointer");
    ASSERT_TRUE(m_window->FilePopup());
    EXPECT_EQ(m_window->FilePopup()->actions().size(), Item("File")->menu()->actions().size());
}

// The item stays visible until the Utilities menu opens, and the handler of that opening is what
// hides it. The test sends the signal by hand and needs no menu on the screen.
TEST_F(MainMenuTest, OpeningUtilitiesHidesActionScripts) {
    EXPECT_TRUE(Item("ActionScripts")->isVisible()) << "shown by the start window";
    emit Item("Utilities")->menu()->aboutToShow();
    EXPECT_FALSE(Item("ActionScripts")->isVisible());
}

// Ctrl+R belongs to two items. Both are watched: the sum of the counts proves that one press runs
// one item, and the single count tells which of them it was. The key is sent to the map panel, so
// it also has to find its way from there to the menu.
TEST_F(MainMenuTest, SharedShortcutRunsOneItemAndHiddenItemsKeepTheirs) {
    QSignalSpy hidden(Item("HiddenRefresh"), &QAction::triggered);
    QSignalSpy shown(Item("RefreshProject"), &QAction::triggered);
    QTest::keyClick(m_window->MapFrame()->MapPanel(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(hidden.count() + shown.count(), 1);
    EXPECT_EQ(hidden.count(), 1) << "the first in menu order, although hidden";
    EXPECT_TRUE(m_window->Timer2().isActive()) << "the after-load cycle runs";
}

TEST_F(MainMenuTest, ShortcutsFireBeforeTheWindowsKeyHandler) {
    // Ctrl+Del is the Pointer's; the map frame's keys never see it.
    m_window->MapFrame()->DoCommand(2, 0);
    QTest::keyClick(m_window->MapFrame()->MapPanel(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Tool(), 13);
    // Ctrl+A is the key of Add layer and has to post what a click on that item posts, 1003 with 0.
    // This time the window itself gets the key, not the map panel.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1003, 0}}));
    // A disabled item's shortcut does nothing.
    m_mainForm->received.clear();
    QTest::keyClick(m_window.get(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(PostedCommands().empty());
}

// A shortcut finds its item as the open menu would show it: "Edit object" comes alive with the
// live layer's first object although the Tools menu was never opened since.
TEST_F(MainMenuTest, CtrlETakesTheEditToolOnceTheLiveLayerHasAnObject) {
    QTest::keyClick(m_window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_NE(Tool(), 60) << "nothing to edit yet";
    ASSERT_NE(LiveLayerWithAPoint(), nullptr);
    QTest::keyClick(m_window->MapFrame()->MapPanel(), Qt::Key_E, Qt::ControlModifier);
    apptest::Drain();
    EXPECT_EQ(Tool(), 60);
}

// Delete has two uses: the item of the Edit menu and the points of a line being drawn. With tool
// 20 active and two points down, the key must take away one point, from 2 to 1, and the menu item
// must not be triggered at all.
TEST_F(MainMenuTest, DeleteWhilePointsAreDigitisedIsTheMapsNotTheEditMenus) {
    QSignalSpy menuDelete(Item("Delete"), &QAction::triggered);
    m_window->MapFrame()->DoCommand(20, 0);
    Tlive& editing = *m_window->MapFrame()->EditingState();
    editing.AddPoint(0, 100, 100);
    editing.AddPoint(0, 200, 100);
    QTest::keyClick(m_window->MapFrame()->MapPanel(), Qt::Key_Delete);
    EXPECT_EQ(editing.PointCount(), 1);
    EXPECT_EQ(menuDelete.count(), 0);
    // Takes away the remaining point, so that no half-drawn line is left in the editing state when
    // the window is torn down.
    editing.ClearPoints();
}

// Any Escape pressed earlier (to close a menu or a dialog) once counted as an abort of the next
// progress window, which the selecting then never closed.
TEST_F(MainMenuTest, SelectAllClosesItsProgressWindowAfterAnEarlierEscape) {
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    // The key goes down and up again before the selecting starts. It is not held any more, so only
    // a remembered press could be mistaken for an abort.
    platform::SetKeyDown(platform::KeyEscape, true);
    platform::SetKeyDown(platform::KeyEscape, false);
    m_window->RefreshMenu("Edit");
    Item("SelectAll")->trigger();
    apptest::Drain();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(live->selection.size(), 1u);
    // The manager belongs to this live layer, so it is closed while the layer still exists.
    CloseSelectionManager(*live);
}

// Stops Select all half way with the abort button of its progress window. What was selected up to
// then stays selected, so the number has to lie above 0 and below 600; the full 600 would mean
// that the abort was not noticed in time.
TEST_F(MainMenuTest, AbortWhileSelectingStopsAndClosesTheProgressWindow) {
    TliveLay* live = m_window->MapFrame()->LiveLayer();
    ASSERT_NE(live, nullptr);
    // There have to be enough objects for the selecting to serve the event loop before it is done.
    // With only a few of them the click on the abort button would come too late.
    constexpr int kObjects = 600;
    for (int n = 0; n < kObjects; ++n) {
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        AddObjectNode(point.get(), 10 + n, 20);
        live->AddObject(point.get());
    }
    // A timer of 0 runs as soon as the event loop is served again. That has to happen inside the
    // selecting, while the progress window exists; if there is none, the check skips the click and
    // the count below fails.
    QTimer::singleShot(0, [] {
        if (TpWait* wait = ProgressWindow())
            wait->AbortButton->click();
    });
    m_window->RefreshMenu("Edit");
    Item("SelectAll")->trigger();
    apptest::Drain();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_GT(live->selection.size(), 0u);
    EXPECT_LT(live->selection.size(), static_cast<size_t>(kObjects)) << "the abort stopped it";
    CloseSelectionManager(*live);
}

// The application's event loop runs in a process of its own: once it has ended, the process
// is done with it.
TEST_F(MainMenuTest, ClosingTheMainWindowEndsTheProgramWithOtherWindowsOpen) {
    // In this style gtest starts the test program anew for the child and runs only this test in
    // it. A plain fork would copy a process in which Qt is already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process only. It leaves with 0 only if exec() returned 0, the
    // guard did not fire and the window reports itself closed. The _Exit is needed because gtest
    // counts a block that simply reaches its end as a failure, and it skips the clean-up of static
    // objects.
    EXPECT_EXIT(
        {
            QWidget leftOpen;
            leftOpen.show();
            m_window->show();
            bool timedOut = false;
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
                // By default Qt ends a program when its last window closes, and leftOpen is still
                // there. If closing the main window does not end the loop, this guard does so
                // after 10 seconds, so the test fails instead of hanging.
                timedOut = true;
                QCoreApplication::exit(1);
            });
            guard.start(10000);
            QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
            const int code = QApplication::exec();
            std::_Exit(code == 0 && !timedOut && m_window->Closed() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The two flags are Shift and Ctrl, in this order: 'A' with false and true is Ctrl+A, which finds
// Add layer. The result tells whether the key was used, so it is false when Shift is held as well,
// and nothing more may be done with the key.
TEST_F(MainMenuTest, KeysTheMapFrameLeavesAreOfferedToTheMenu) {
    EXPECT_TRUE(m_window->FormKeyDown('A', false, true));
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1003, 0}}));
    EXPECT_FALSE(m_window->FormKeyDown('A', true, true)) << "Ctrl+Shift+A is nobody's";
}

// Shortcuts are looked up in the current menu only. Ctrl+A and Ctrl+Del both work while the full
// menu is shown; under the reduced one they find no item, and RunShortcut has to return false.
TEST_F(MainMenuTest, ReducedMenuKeepsItsOwnShortcuts) {
    m_window->SetMenuChoice(1001);
    EXPECT_FALSE(m_window->RunShortcut(QKeySequence("Ctrl+A"))) << "Add layer is the full menu's";
    m_window->MapFrame()->DoCommand(13, 0);
    EXPECT_FALSE(m_window->RunShortcut(QKeySequence("Ctrl+Del")));
}

// The captions with their numbers and the list of recent projects are made when the File menu
// opens, so the test sends the opening signal before it reads them, and sends it again to see that
// the list is replaced.
TEST_F(MainMenuTest, FileMenuShowsTheProjectsNumbersAndItsRecentProjects) {
    // The project is entered in the list here and opened afterwards as well, and it must still
    // appear only once.
    AddRecentProject(0, m_roads);
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    emit Item("File")->menu()->aboutToShow();
    EXPECT_EQ(Item("ProjectManager")->text(), "Project Manager [0 layers]");
    EXPECT_EQ(Item("CurrentProject")->text(), "Current project [0 layers]");
    EXPECT_EQ(Item("SaveProject")->text(), "Save project");
    // The printer differs from machine to machine, so the expected caption is built from the name
    // the platform gives. Without a printer it is the plain word.
    const std::string printer = platform::CurrentPrinterName();
    EXPECT_EQ(Item("Print")->text().toStdString(), printer.empty() ? "Print" : "Print   |" + printer);
    const QList<QAction*> items = Item("File")->menu()->actions();
    // The index counts from 0, so a menu that ends with Exit has exitAt + 1 items, and one recent
    // project makes it exitAt + 2. With Exit at 20 that is 22 items.
    const qsizetype exitAt = items.indexOf(Item("Exit"));
    ASSERT_EQ(items.size(), exitAt + 2) << "one recent project after Exit";
    EXPECT_EQ(MenuHint(items.back()), m_roads);
    emit Item("File")->menu()->aboutToShow();
    EXPECT_EQ(Item("File")->menu()->actions().size(), exitAt + 2) << "rebuilt, not added to";
}

// The sub-menu has one item for each scale of the list and the custom item at its end, hence the
// size plus 1. The caption groups the digits of the scale for reading, while the posted command
// carries the number itself.
TEST_F(MainMenuTest, ZoomToScaleListsTheProgramsScales) {
    m_window->RefreshMenu("Navigate");
    // The fixed part of the caption is 20 characters long. The current scale comes after it and is
    // cut off here, since it depends on the map.
    EXPECT_EQ(Item("ZoomToScale")->text().left(20).toStdString(), "Zoom to scale.. [1: ");
    emit Item("ZoomToScale")->menu()->aboutToShow();
    const QList<QAction*> items = Item("ZoomToScale")->menu()->actions();
    const std::vector<std::string> scales = ScaleList();
    ASSERT_EQ(static_cast<size_t>(items.size()), scales.size() + 1);
    EXPECT_EQ(items.back(), Item("ZoomToScaleCustom"));
    EXPECT_EQ(items.front()->text().toStdString(), "1: " + IntegerWithThousands(std::stoi(scales.front())));
    items.front()->trigger();
    EXPECT_EQ(PostedCommands(),
              (std::vector<std::pair<intptr_t, intptr_t>>{{1141, std::stoi(scales.front())}}));
}

// Menu items come from command texts of other programs, so an item may only name this
// program's own main window.
TEST_F(MainMenuTest, LibraryItemNamingTheMainWindowPostsItsCommandThere) {
    apptest::RecordingWindow other;
    TmenuClick click;
    // The hint is the number of a window, ".win", a comma and the command. This same text is
    // refused while the number is not that of the main window and accepted once SetMainFormWindow
    // has made it so. A hint without a number in front is refused as well.
    click.hint = std::to_string(other.Handle()) + ".win,1108";
    EXPECT_FALSE(m_window->libraryClick(click)) << "another window is refused";
    apptest::Drain();
    EXPECT_TRUE(other.Commands(InternalCommandMessage).empty());
    SetMainFormWindow(other.Handle());
    EXPECT_TRUE(m_window->libraryClick(click));
    // The command is posted, so it reaches the recording window only when the queue is worked off.
    apptest::Drain();
    EXPECT_EQ(other.Commands(InternalCommandMessage), (std::vector<intptr_t>{1108}));
    click.hasItems = true;
    EXPECT_FALSE(m_window->libraryClick(click)) << "an item with sub-items opens nothing";
    click.hasItems = false;
    click.hint = "notanumber.win,1108";
    EXPECT_FALSE(m_window->libraryClick(click));
}

// An ini section adds a menu item: location picks the menu, item is the caption, dll names the
// receiving window by its number and id is the command. A click on Report therefore posts 5 with
// 0. The section is carried out twice, and the menu must still hold one item of that name.
TEST_F(MainMenuTest, MenuWordsAddAnItemWhoseClickReachesTheMainWindow) {
    const std::string file =
        m_folder.write("menu.ini", "[command]\ncommand=add submenu\nlocation=&File\nitem=Report\ndll=" +
                                       std::to_string(m_mainForm->Handle()) + ".win\nid=5\n");
    ASSERT_TRUE(ExecuteCommandSection(*m_window->MapFrame(), file, "command"));
    ASSERT_TRUE(ExecuteCommandSection(*m_window->MapFrame(), file, "command"));
    const QList<QAction*> items = Item("File")->menu()->actions();
    ASSERT_EQ(items.back()->text().toStdString(), "Report");
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](QAction* each) { return each->text() == "Report"; }), 1)
        << "the repeat replaced the item";
    m_mainForm->received.clear();
    items.back()->trigger();
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{5, 0}}));
}

// The menu lies in the window's own top margin, so the map frame has to begin where the margin
// ends. isVisibleTo tells whether a menu would show once the window does, so it also works on a
// window that was never shown. Window mode 3 has no menu, and the margin has to fall to 0 with it.
TEST_F(MainMenuTest, FormShowsTheCurrentMenuAboveTheMap) {
    EXPECT_TRUE(m_window->MainMenu()->isVisibleTo(m_window.get()));
    EXPECT_FALSE(m_window->BabyMenu()->isVisibleTo(m_window.get()));
    EXPECT_GT(m_window->contentsMargins().top(), 0);
    EXPECT_EQ(m_window->MapFrame()->y(), m_window->contentsMargins().top());
    m_window->SetMenuChoice(1001);
    EXPECT_TRUE(m_window->BabyMenu()->isVisibleTo(m_window.get()));
    EXPECT_FALSE(m_window->MainMenu()->isVisibleTo(m_window.get()));
    m_window->SetWindowMode(3);
    EXPECT_FALSE(m_window->BabyMenu()->isVisibleTo(m_window.get()));
    EXPECT_EQ(m_window->contentsMargins().top(), 0);
}

TEST_F(MainMenuTest, FilePopUpShowsTheRefreshedFileMenuAtThePoint) {
    // Both coordinates of the point travel in one argument, 40 in the upper 16 bits and 30 in the
    // lower ones: 40 * 65536 + 30 = 2621470.
    platform::SendMessage(m_window->MessageHandle(), InternalCommandMessage, 1142, (40 << 16) | 30);
    TOwnerDrawMenu* popup = m_window->FilePopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    // The checks on the item sit inside the loop and would be passed over without a word if it
    // were missing. This flag turns that case into a failure.
    bool sawProjectManager = false;
    for (QAction* item : popup->actions()) {
        if (item->objectName() == "HiddenRefresha") {
            EXPECT_FALSE(item->isVisible());
        }
        if (item->objectName() == "ProjectManagera") {
            sawProjectManager = true;
            EXPECT_EQ(item->text(), "Project Manager [0 layers]") << "refreshed before it was copied";
            EXPECT_TRUE(item->isEnabled()) << "the copy runs as its item";
        }
    }
    EXPECT_TRUE(sawProjectManager);
    popup->hide();
}

// The address comes from the configuration, so the window is started again after it is written. An
// ftp address is enough to enable the item and to appear as its hint, but the click must refuse it
// with a message and not open it.
TEST_F(MainMenuTest, WebSiteItemOpensOnlyAnAddressItIsGiven) {
    EXPECT_FALSE(Item("KartoloWebSite")->isEnabled()) << "no address set";
    platform::WritePrivateProfileString("application", "web site", "ftp://maker.example/",
                                        PathOfConfigFile());
    Start();
    QAction* site = Item("KartoloWebSite");
    EXPECT_TRUE(site->isEnabled());
    EXPECT_EQ(MenuHint(site), "ftp://maker.example/");
    platform::ClearRecordedMessages();
    site->trigger();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("ftp"), std::string::npos)
        << "refused, naming the scheme";
    // Off line the address is not even looked at.
    platform::OverrideNetworkState(platform::NetworkState::Offline);
    platform::ClearRecordedMessages();
    site->trigger();
    // The override holds for the whole process, so it is lifted as soon as the click is done.
    platform::OverrideNetworkState(std::nullopt);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// The same book is written under two names that the Help menu looks for, and the window is started
// again to find them. One item opens a book window, the other shows the page in a modal dialog,
// and command 1167 shows the manual in a help window. The last part adds a document to the library
// folder and has the menu filled again.
TEST_F(MainMenuTest, HelpBooksOpenFromTheHelpMenuAndTheLibraryIsRefilledOnCommand) {
    testsupport::ScopedEnvironment environment;
    // Programs that follow the XDG rules keep user data below this folder. Pointing it into the
    // test's own folder keeps the user's data out of the test.
    environment.set("XDG_DATA_HOME", m_folder.path() + "data");
    const std::string page = lfntest::PageMetafile(m_folder.path() + "page.emf", 100, 150, 200, 0, 0);
    const std::string book = lfntest::Book(lfntest::kTwoPageSettings, {}, {lfntest::Page{page, {}}});
    // The inner call creates an empty file, with its folders, and returns its path; the outer one
    // then fills it with the bytes of the book.
    lfntest::WriteFile(m_folder.write("program/getting started.lfn", ""), book);
    lfntest::WriteFile(m_folder.write("program/shortcuts.lfn", ""), book);
    m_folder.write("program/library/guide.txt", "text");
    Start();
    QAction* start = nullptr;
    QAction* shortcuts = nullptr;
    for (QAction* item : MenuChildren(Item("Help"))) {
        if (item->text() == "Getting started")
            start = item;
        if (item->text() == "Shortcuts etc")
            shortcuts = item;
    }
    ASSERT_TRUE(start && shortcuts);
    EXPECT_TRUE(start->isEnabled());
    start->trigger();
    ASSERT_EQ(OpenBookWindows().size(), 1u) << "a book opens in its window";
    EXPECT_EQ(OpenBookWindows().begin()->second->windowTitle().toStdString(), "Kartolo Leafnote: Field guide");
    QString caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    shortcuts->trigger();
    EXPECT_EQ(caption.toStdString(), "Shortcuts etc") << "tag 2 shows the book's page in a dialog";
    // Deleting the window has to take its entry out of the list of open books as well, as the next
    // check shows. An entry left behind would point to a window that is gone.
    delete OpenBookWindows().begin()->second;
    EXPECT_TRUE(OpenBookWindows().empty());

    // Command 1167: the manual in the help window.
    lfntest::WriteFile(m_folder.write("program/manual/manual.lfn", ""), book);
    DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 1167, 0, 0, "");
    // The command does not hand back the window it opens, so it is looked for by its type among
    // all top-level windows.
    THelpDoc* help = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<THelpDoc*>(window))
            help = found;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle().toStdString(), "Help:  Field guide");
    EXPECT_TRUE(help->isVisible());
    delete help;

    ASSERT_EQ(MenuChildren(Item("Library")).size(), 3u) << "manager, separator, one document";
    m_folder.write("program/library/notes.txt", "text");
    platform::SendMessage(m_window->MessageHandle(), InternalCommandMessage, 8506, 0);
    EXPECT_EQ(MenuChildren(Item("Library")).size(), 4u);
    EXPECT_EQ(MenuChildren(Item("Library")).front(), Item("LibraryManager"));
}

// A text box inside the map frame keeps the keys it edits with, while the others still go to the
// menu. Tool 2 is taken first because Ctrl+C is also the key of the Cutter: had the menu taken it,
// the tool would be 61.
TEST_F(MainMenuTest, TextBoxesKeepTheirEditingKeys) {
    // The map frame is the parent and deletes the box along with itself.
    auto* box = new QLineEdit(m_window->MapFrame());
    m_window->MapFrame()->DoCommand(2, 0);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Tool(), 2) << "Ctrl+C copies in the box, the Cutter is not chosen";
    QSignalSpy refresh(Item("HiddenRefresh"), &QAction::triggered);
    QTest::keyClick(box, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(refresh.count(), 1) << "a key the box does not edit with is the menu's";
}

// Opening the New project menu lists the recent layer files after three other items, so one file
// makes four items. The menu is opened twice to see that the list is replaced and not made longer.
// A click on the file does not change the project at once but leaves the path as the window's
// pending layer file.
TEST_F(MainMenuTest, NewProjectListsRecentLayerFilesThatMakeANewMap) {
    const std::string drawing = m_folder.write("maps/wells.dra", "x");
    AddRecentLayer(drawing);
    emit Item("NewProject")->menu()->aboutToShow();
    const std::vector<QAction*> items = MenuChildren(Item("NewProject"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(MenuHint(items.back()), drawing);
    // Opening again rebuilds the list: the items of the first opening are gone.
    emit Item("NewProject")->menu()->aboutToShow();
    // The items are fetched once more because the second opening made new ones; the pointers in
    // the first list must not be used any longer.
    const std::vector<QAction*> again = MenuChildren(Item("NewProject"));
    ASSERT_EQ(again.size(), 4u);
    again.back()->trigger();
    EXPECT_EQ(m_window->PendingLayerFile(), drawing);
}

// Redraw is what enters a view in the history. After clearing it, the first Redraw leaves one
// view, which gives nothing to return to, so the item has to be disabled. A changed scale and
// another Redraw make the second view.
TEST_F(MainMenuTest, ViewItemsReturnThroughTheZoomHistory) {
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    TMapFrame* frame = m_window->MapFrame();
    frame->zoomHistory.clear();
    frame->Redraw();
    const double first = frame->MetresPerPixel();
    m_window->RefreshMenu("Navigate");
    EXPECT_FALSE(Item("ReturnToPreviousView")->isEnabled()) << "one view only";
    // If first is 2.5 metres per pixel, the scale goes to 10 and Return to previous view brings
    // back 2.5. It then goes to 20, and Return to first view has to lead to 2.5 again.
    frame->SetMetresPerPixel(first * 4);
    frame->Redraw();
    ASSERT_GE(frame->zoomHistory.size(), 2u);
    m_window->RefreshMenu("Navigate");
    ASSERT_TRUE(Item("ReturnToPreviousView")->isEnabled());
    Item("ReturnToPreviousView")->trigger();
    EXPECT_DOUBLE_EQ(frame->MetresPerPixel(), first);
    frame->SetMetresPerPixel(first * 8);
    frame->Redraw();
    Item("ReturnToFirstView")->trigger();
    EXPECT_DOUBLE_EQ(frame->MetresPerPixel(), first);
}

// Clearing has to do two things: give the map a new project file, KT1.geo in the temporary folder,
// and give it a working copy in which the title of the old project is gone.
TEST_F(MainMenuTest, ClearMakesABlankProject) {
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    Item("ClearProject")->trigger();
    apptest::Drain();
    EXPECT_EQ(m_window->MapFrame()->projectFile, TempFolder() + "KT1.geo");
    EXPECT_NE(platform::GetPrivateProfileString("project", "title", "", m_window->MapFrame()->workingCopy),
              "Roads of the valley");
}

// The clipboard is emptied first, so an image found there afterwards must come from this click. It
// has the size of the map panel, which means that it shows the map alone, without menus and tool
// column.
TEST_F(MainMenuTest, ClipboardItemPutsTheMapPanelsPictureThere) {
    QGuiApplication::clipboard()->clear();
    Item("ToClipboardBmpFormat")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), m_window->MapFrame()->MapPanel()->size());
}

TEST_F(MainMenuTest, FloodFillOptionsOpenTheirDialog) {
    QAction* item = Item("FloodFillOptions");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    std::string caption;
    // The dialog holds trigger() until it is closed, so the callback has to be in place before the
    // click. Its cast is unchecked and relies on the item opening a TKTdlg.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    item->trigger();
    EXPECT_EQ(caption, "Flood fill options");
}

// Preferences opens the set-up on the main configuration file: there the user lets other
// programs in.
TEST_F(MainMenuTest, EditingOptionItemsOpenTheirDialogs) {
    const std::pair<const char*, const char*> rows[] = {{"NewObjectOptions", "New object options"},
                                                        {"CutterOptions", "Cutter options"},
                                                        {"SaveOptions", "Live layer save options"}};
    for (const auto& row : rows) {
        QAction* item = Item(row.first);
        ASSERT_TRUE(item) << row.first;
        ASSERT_TRUE(item->isEnabled()) << row.first;
        // Declared inside the loop, so it is empty again for each row. An item that opens nothing
        // then fails, instead of passing with the caption of the row before.
        std::string caption;
        testsupport::WhenModalShows([&caption](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            static_cast<TKTdlg*>(modal)->OKBut->click();
        });
        item->trigger();
        EXPECT_EQ(caption, row.second);
    }
}

// Four items open the same kind of dialog, and the caption tells which shape it was opened for.
// Each one has to offer the button that adds the cells to the live layer. The dialog is left with
// Cancel, so the test asks for nothing to be generated.
TEST_F(MainMenuTest, GenerateItemsOpenTheCellsDialogOfTheirType) {
    const std::pair<const char*, const char*> rows[] = {{"SquareCells", "Generate square cells"},
                                                        {"SquareGrid", "Generate square grid"},
                                                        {"HexagonalCells", "Generate hexagonal cells"},
                                                        {"CircularBands", "Generate circular bands"}};
    for (const auto& row : rows) {
        QAction* item = Item(row.first);
        ASSERT_TRUE(item) << row.first;
        ASSERT_TRUE(item->isEnabled()) << row.first;
        std::string caption, right;
        testsupport::WhenModalShows([&caption, &right](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            caption = modal->windowTitle().toStdString();
            // This is read while the dialog is on the screen, since isVisible() is false for a
            // button of a closed dialog. A hidden button gives an empty text and so fails the
            // check on its caption.
            right = shell->rightBut->isVisible() ? shell->rightBut->text().toStdString() : "";
            shell->CancelBut->click();
        });
        item->trigger();
        EXPECT_EQ(caption, row.second);
        EXPECT_EQ(right, "Add to live layer");
    }
}

// Marks go by the number of the tool and not by the tag of the item. SurfaceQuery has tag 0 but is
// tool 4, so taking tool 0 with babyPointer must not mark it, while tool 4 must. In the same way
// FloodFillPolygon is marked for 26.
TEST_F(MainMenuTest, ToolsWhoseTagsDoNotSayTheirNumberAreCheckedByTheirNumber) {
    Item("babyPointer")->trigger();
    EXPECT_TRUE(MenuChecked(Item("babyPointer")));
    EXPECT_FALSE(MenuChecked(Item("SurfaceQuery"))) << "tag 0 in the full menu is not tool 0";
    EXPECT_FALSE(MenuChecked(Item("FloodFillPolygon")));
    m_window->MapFrame()->DoCommand(26, 0);
    EXPECT_TRUE(MenuChecked(Item("FloodFillPolygon")));
    EXPECT_TRUE(MenuChecked(PopupItem("FloodFillPolygona")));
    // The tool is set through the map frame because SurfaceQuery is disabled and cannot be chosen
    // by a click.
    m_window->MapFrame()->DoCommand(4, 0);
    EXPECT_TRUE(MenuChecked(Item("SurfaceQuery")));
    EXPECT_FALSE(MenuChecked(Item("FloodFillPolygon")));
}

namespace {

// The actions the menu items below ran, with their parameter texts.
std::vector<std::pair<int32_t, std::string>>& RanActions() {
    // The list is made at the first call and lives until the program ends, so whoever counts its
    // entries has to empty it first.
    static std::vector<std::pair<int32_t, std::string>> ran;
    return ran;
}

// Stands behind all three sample actions. It notes the code of the step and its separator, which
// comes out as "tab" for tab separated text and as "none" for the charts, and then reports the
// step as done.
int NoteAction(TactionStep& step) {
    RanActions().emplace_back(step.code, step.Straight("separator"));
    return kActionDone;
}

// The same table is handed to RegisterActions and later to UnregisterActions, so it must exist for
// as long as it is registered. At this scope it does.
constexpr TactionEntry kMenuActions[] = {
    {.code = 100, .title = "Sample chart manager", .run = NoteAction},
    {.code = 3117, .title = "Sample GPS text import", .run = NoteAction},
    {.code = 3199, .title = "Sample vector conversion", .run = NoteAction},
};

} // namespace

// The world map item runs the globe dialogue's action, which first needs the world map.
TEST_F(MainMenuTest, WorldMapItemAsksForTheWorldMapFile) {
    ASSERT_TRUE(Item("WorldMap")->isEnabled());
    Item("WorldMap")->trigger();
    // Lets queued work finish before the messages are counted. Without the world map the click has
    // to end in exactly one message that names the file.
    apptest::Drain();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("\"llworld.dra\""), std::string::npos);
}

// Items that run a numbered action wait while the program lacks the action and run it through
// the engine, with the item's parameters, once its group registers it.
TEST_F(MainMenuTest, ActionItemsRunTheirActionOnceTheProgramHasIt) {
    EXPECT_TRUE(m_window->MenuItemRuns("DataCharts")) << "the chart manager is part of the program";
    for (const char* name : {"CommaSeparatedText", "LiveGPSData"})
        EXPECT_FALSE(m_window->MenuItemRuns(name)) << name;
    // DataCharts could run before this, but from now on its click has to arrive in NoteAction, so
    // the entry registered for 100 comes before the one the program brings along.
    RegisterActions(kMenuActions);
    RanActions().clear();
    // The window is started again because the items get their enabled state at the start. Actions
    // registered later would leave them disabled.
    Start();
    EXPECT_TRUE(Item("DataCharts")->isEnabled());
    EXPECT_FALSE(Item("LiveGPSData")->isEnabled()) << "action 5420 is not part of the program";
    Item("DataCharts")->trigger();
    Item("TabSeparatedText")->trigger();
    apptest::Drain();
    // 1 asks for an image to transform first: cancelled here.
    bool picked = false;
    testsupport::WhenModalShows([&picked](QWidget* modal) {
        picked = true;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    m_window->HandleCommand(1999, 1, 0, "");
    EXPECT_TRUE(picked);
    m_window->HandleCommand(1999, 2, 0, "");
    // The list is in the order of the calls: the charts, the tab separated text, and 3199 for
    // command 1999 with 2. The cancelled call with 1 must not have added an entry.
    EXPECT_EQ(RanActions(),
              (std::vector<std::pair<int32_t, std::string>>{{100, "none"}, {3117, "tab"}, {3199, "none"}}))
        << "1999 runs the vector conversion action with 2 only";
    // The registered table and the two texts below are no part of the fixture and would still be
    // there for the next test.
    UnregisterActions(kMenuActions);
    LastTarget.clear();
    ReportFile.clear();
}

// Every item of both main menus that runs in this build is clicked once on the started window
// with a project open, the commands it posts carried out by the window itself: none may bring
// the window down or leave it without its map frame.
TEST_F(MainMenuTest, EveryRunningItemOfBothMenusCanBeClicked) {
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    // From here on the posted commands go to the window itself and take their real effect, not
    // just to the recording form. That form is put back after the round.
    SetMainFormWindow(m_window->MessageHandle());
    // Pickers and dialogs an item opens are cancelled as they come up, as a user would.
    QTimer canceller;
    // A modal dialog runs an event loop of its own that serves timers too, so this works even
    // while trigger() is held up by a dialog. Without it the first dialog would stop the round for
    // good.
    QObject::connect(&canceller, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    canceller.start(20);
    // Leaving the program is tested on its own; here it would end the round.
    const std::set<std::string> leaving = {"Exit", "babyExit", "babyHiddenExit"};
    int clicked = 0;
    for (QMenuBar* bar :
         {static_cast<QMenuBar*>(m_window->MainMenu()), static_cast<QMenuBar*>(m_window->BabyMenu())}) {
        ASSERT_NE(bar, nullptr);
        std::vector<std::string> names;
        for (QAction* top : bar->actions())
            for (QAction* item : MenuItemsBelow(top))
                if (MenuChildren(item).empty() && !IsMenuSeparator(item) && !item->objectName().isEmpty())
                    names.push_back(item->objectName().toStdString());
        // By name, since an item's click may rebuild the menus it lies in.
        for (const std::string& name : names) {
            // The state is asked for right before the click, since an earlier click may have
            // removed the item, disabled it or changed whether it runs.
            QAction* item = m_window->MenuItem(name);
            if (!item || !item->isEnabled() || !m_window->MenuItemRuns(name) || leaving.count(name))
                continue;
            SCOPED_TRACE(name);
            item->trigger();
            apptest::Drain();
            ++clicked;
            // The round ends at once if the map frame is gone or the window is closed, since the
            // following clicks would work on objects that no longer exist.
            ASSERT_NE(m_window->MapFrame(), nullptr) << name;
            ASSERT_FALSE(m_window->Closed()) << name;
        }
    }
    SetMainFormWindow(m_mainForm->Handle());
    EXPECT_GT(clicked, 40) << "most running items were reached";
}

} // namespace

namespace {

// Pixels of text (black, grey or blue strokes and their smoothed edges), not of the lighter
// backgrounds, light copies and frames of the items.
bool IsTextInk(QColor colour) {
    // The brightest of the three channels decides. A grey of 128, 128, 128 is ink, and so is a
    // dark blue of 0, 0, 160; a light 200, 210, 230 is not, because 230 is above the limit.
    return std::max({colour.red(), colour.green(), colour.blue()}) < 180;
}

struct InkColumns {
    // Stays at -1 if no ink is found, which keeps an empty item apart from ink in column 0.
    int right = -1;
    std::vector<int> rows; // rows holding ink
};

// Looks at every pixel of the item except its first column. The right and bottom of a QRect are
// the last pixels inside it, hence the <= in both loops. The results are positions in the whole
// picture, not in the item, and the rows rise from top to bottom, so the last one is the lowest.
InkColumns InkIn(const QImage& image, const QRect& rectangle) {
    InkColumns ink;
    // The item's own left edge may hold a frame line.
    for (int y = rectangle.top(); y <= rectangle.bottom(); ++y) {
        bool row = false;
        for (int x = rectangle.left() + 1; x <= rectangle.right(); ++x)
            if (IsTextInk(image.pixelColor(x, y))) {
                ink.right = std::max(ink.right, x);
                row = true;
            }
        if (row)
            ink.rows.push_back(y);
    }
    return ink;
}

} // namespace

// As a user sees them on the started window: every caption of the menu bars and of every
// drop-down ends inside its item, and no item shows an empty line under its text.
TEST_F(MainMenuTest, EveryCaptionFitsItsItemAndNoItemHasAnEmptyLine) {
    m_window->show();
    apptest::Drain();
    int items = 0;
    // Takes one picture of the menu and measures the ink of each visible item in it. The first
    // loop finds the smallest item height, which serves as the height of one row; the second needs
    // it to tell which items are two rows high.
    const auto check = [&](QWidget& menu, const QList<QAction*>& actions, const QString& where) {
        const QImage image = menu.grab().toImage();
        // Far above the height of an item, so the first visible item replaces it.
        int lowest = 1 << 20;
        for (QAction* item : actions)
            if (item->isVisible() && !IsMenuSeparator(item)) {
                // QWidget has no actionGeometry, and QMenu and QMenuBar each declare their own, so
                // the menu has to be cast to what it is.
                const QRect place = qobject_cast<QMenu*>(&menu)
                                        ? static_cast<QMenu&>(menu).actionGeometry(item)
                                        : static_cast<QMenuBar&>(menu).actionGeometry(item);
                lowest = std::min(lowest, place.height());
            }
        for (QAction* item : actions) {
            if (!item->isVisible() || IsMenuSeparator(item))
                continue;
            const QRect place = qobject_cast<QMenu*>(&menu)
                                    ? static_cast<QMenu&>(menu).actionGeometry(item)
                                    : static_cast<QMenuBar&>(menu).actionGeometry(item);
            const QString label = where + " / " + item->text();
            ASSERT_FALSE(place.isEmpty()) << label.toStdString();
            const InkColumns ink = InkIn(image, place);
            // This has to come before rows.back() below, which must not be called on an empty
            // list. A failure leaves only this function, so the menus that follow are still
            // checked.
            ASSERT_GE(ink.right, 0) << label.toStdString() << ": nothing written";
            // Shortcuts end 2 pixels from the edge; a cut caption runs into it.
            EXPECT_LE(ink.right, place.right() - 2) << label.toStdString() << ": the caption is cut";
            // An item two rows high writes in its lower row too.
            if (place.height() >= 2 * lowest) {
                // With a smallest height of 20, an item 40 high counts as two rows, and its lowest
                // ink must lie at least 20 pixels below its top. Text in the upper row alone would
                // fail.
                EXPECT_GE(ink.rows.back(), place.top() + lowest) << label.toStdString() << ": an empty line";
            }
            ++items;
        }
    };
    for (QMenuBar* bar :
         {static_cast<QMenuBar*>(m_window->MainMenu()), static_cast<QMenuBar*>(m_window->BabyMenu())}) {
        // One of the two bars is hidden at this point, so each is shown and given its size before
        // its picture is taken.
        bar->show();
        bar->adjustSize();
        apptest::Drain();
        check(*bar, bar->actions(), "bar");
        std::vector<QMenu*> menus;
        for (QAction* top : bar->actions())
            if (top->isVisible() && top->menu())
                menus.push_back(top->menu());
        // The list holds the menus still to be visited. Sub-menus are added only after their
        // parent was opened and checked, since the opening may fill the menu or hide items. The
        // loop ends when no visible item with a menu is left.
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            emit menu->aboutToShow();
            menu->popup(QPoint(20, 20));
            apptest::Drain();
            check(*menu, menu->actions(), menu->title());
            menu->hide();
            for (QAction* item : menu->actions())
                if (item->isVisible() && item->menu())
                    menus.push_back(item->menu());
        }
    }
    EXPECT_GT(items, 200);
}

namespace {

// A file with the text "old" plays the part of the user's layer. Saving has to replace it with a
// drawing that holds the one point of the live layer. Deleting asks first: No keeps the file, and
// after Yes it is gone, the label is back to "My layer" and 1020 has been posted.
TEST_F(MainMenuTest, TheUserLayerItemsSaveDeleteAndForgetTheCurrentUserLayer) {
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    const std::string layer = m_folder.write("mine.dra", "old");
    SetCurrentUserLayer(layer);

    Item("babySaveMyLayer")->trigger();
    // A file that cannot be read gives an empty text, which also differs from "old". The Open
    // below catches that case.
    EXPECT_NE(platform::ReadWholeFile(layer).value_or(""), "old");
    Tvector saved;
    ASSERT_TRUE(saved.Open(layer));
    EXPECT_EQ(saved.CountKind(ObjectPoint), 1);
    saved.Close();

    platform::SetNextMessageAnswer(platform::AnswerNo);
    Item("babyDeleteMyLayer")->trigger();
    EXPECT_TRUE(FileIsThere(layer));
    platform::SetNextMessageAnswer(platform::AnswerYes);
    Item("babyDeleteMyLayer")->trigger();
    EXPECT_FALSE(FileIsThere(layer));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "Do you really want to delete \"mine");
    EXPECT_EQ(UserLayerLabel(), "My layer");
    const auto posted = PostedCommands();
    // Other commands may have been posted on the way, so the pair is searched for in the list and
    // not compared with the whole of it.
    EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<intptr_t, intptr_t>{1020, 0}), posted.end());
    SetCurrentUserLayer("");
}

} // namespace

namespace {

// However much the live layer holds, the opening rules enable only items whose work is built;
// the checks they set follow the switches.
TEST_F(MainMenuTest, OpeningRulesEnableNoItemThatWaitsAndCheckFromTheSwitches) {
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    // The selection is filled directly with one record, without Select all, so the menu rules see
    // a selection while no item has been clicked.
    ThitRec selected;
    selected.selected = 1;
    live->selection.push_back(selected);
    m_window->MapFrame()->savedViews.push_back({500, 500, 1});
    platform::WritePrivateProfileString("Navigate", "gazetteers", "2", m_window->MapFrame()->workingCopy);
    for (const char* menu : {"Edit", "Tools", "Navigate", "NewProject", "AsScaleableVectorGraphicSVG"})
        Item(menu)->menu()->aboutToShow();
    EXPECT_FALSE(Item("BasedOnCopiedSelection")->isEnabled());
    for (const char* name : {"PassiveSVG", "ActiveSVG"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name << " is offered while the frame shows a map";
    for (const char* name : {"Join", "Snap", "MoveLiveLayer"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name << " works on a live layer with content";
    EXPECT_TRUE(Item("ByGazetteer")->isEnabled()) << "the project has gazetteers";
    EXPECT_TRUE(Item("GoToSavedView")->isEnabled()) << "the frame has a saved view";
    // The selection items follow the selection; Select all waits for an empty one, Paste for a
    // copied group.
    for (const char* name : {"Cut", "Copy", "Delete", "CancelSelection", "SaveSelection"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
    EXPECT_FALSE(Item("SelectAll")->isEnabled());
    std::string copyGroup;
    CopyGroupFileName(copyGroup);
    // A copied group may or may not be left from earlier use, so the expectation is taken from the
    // file itself and not fixed.
    EXPECT_EQ(Item("Paste")->isEnabled(), FileIsThere(copyGroup));
    EXPECT_TRUE(Item("ClearLiveLayer")->isEnabled()) << "a running item follows its rule";
    EXPECT_TRUE(Item("EditObject")->isEnabled()) << "the live layer has content";

    PreferenceSwitches.useLiveData = true;
    // Setting the switch does not touch the menu, so it is opened again before the mark is read,
    // here and once more after the switch is turned off.
    Item("Edit")->menu()->aboutToShow();
    EXPECT_TRUE(MenuChecked(Item("LiveLayerData")));
    EXPECT_FALSE(MenuChecked(Item("ShowSelectionManager"))) << "the manager is hidden by default";
    PreferenceSwitches.useLiveData = false;
    Item("Edit")->menu()->aboutToShow();
    EXPECT_FALSE(MenuChecked(Item("LiveLayerData")));
}

// The Edit menu's selection items work on the live layer's selection through the manager.
TEST_F(MainMenuTest, SelectionItemsCopyPasteAndShowTheManager) {
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    std::string copyGroup;
    CopyGroupFileName(copyGroup);
    // A group left over from earlier would let the check after Copy pass without Copy having done
    // anything.
    DeleteFileIfThere(copyGroup);
    Item("SelectAll")->trigger();
    ASSERT_EQ(live->selection.size(), 1u);
    Item("Copy")->trigger();
    EXPECT_TRUE(FileIsThere(copyGroup));
    // Copy left the point in a file, and Paste adds it to the live layer from there: 1 object
    // becomes 2, with both of them selected.
    Item("Paste")->trigger();
    EXPECT_EQ(live->ObjectCount(), 2);
    EXPECT_EQ(live->selection.size(), 2u) << "the pasted object joins the selection";
    Item("CancelSelection")->trigger();
    EXPECT_TRUE(live->selection.empty());
    DeleteFileIfThere(copyGroup);

    // The item is a toggle, and its setting is stored the other way round, as hiding. Showing the
    // manager therefore writes "no", and the second click, which closes its window, writes "yes".
    Item("ShowSelectionManager")->trigger();
    EXPECT_TRUE(MenuChecked(Item("ShowSelectionManager")));
    EXPECT_EQ(platform::GetPrivateProfileString("Select", "Hide selection manager", "", PathOfConfigFile()),
              "no");
    ASSERT_NE(SelectionWindowOf(*live), nullptr);
    EXPECT_TRUE(SelectionWindowOf(*live)->isVisible());
    Item("ShowSelectionManager")->trigger();
    EXPECT_EQ(SelectionWindowOf(*live), nullptr);
    EXPECT_EQ(platform::GetPrivateProfileString("Select", "Hide selection manager", "", PathOfConfigFile()),
              "yes");
}

// Opening the snapping menu shows the choices made: radio checks from the snap code, the grid's
// spacing and the snap range in the captions, the "how" items only while the code has units.
TEST_F(MainMenuTest, TheSnappingMenuShowsTheCodeTheGridAndTheRange) {
    // Two menus are opened because the grid spacings lie in a sub-menu with its own opening rule.
    // It is called again after each choice, before marks and captions are read.
    const auto open = [this] {
        Item("WhenDrawingSnapVerticesTo")->menu()->aboutToShow();
        Item("SnapToGrid")->menu()->aboutToShow();
    };
    Item("LiveLayer")->trigger();
    Item("InfillVerticesBetweenClicks")->trigger();
    open();
    // The two clicks make one code together: what to snap to and how gives 33. Choosing the grid
    // spacing of 5 further down replaces it with 10, which has no "how" part, so those items and
    // the snap range become disabled.
    EXPECT_EQ(m_window->MapFrame()->EditingState()->SnapMode(), 33);
    EXPECT_TRUE(MenuChecked(Item("LiveLayer")));
    EXPECT_FALSE(MenuChecked(Item("PassiveVectorLayers")));
    EXPECT_TRUE(MenuChecked(Item("InfillVerticesBetweenClicks")));
    EXPECT_FALSE(MenuChecked(Item("VerticesOnClick")));
    EXPECT_FALSE(MenuChecked(Item("WhenDrawingSnapVerticesToNone")));
    EXPECT_TRUE(Item("SnapRange")->isEnabled());
    EXPECT_EQ(Item("SnapRange")->text().toStdString(), "Snap distance [3.0 pixels]");
    EXPECT_EQ(Item("SnapToGrid")->text().toStdString(), "Snap to grid [none]");
    // The unit depends on the settings, so the expected text is put together from
    // LengthUnitName().
    EXPECT_EQ(Item("SnapToGrid5")->text().toStdString(), "5 " + LengthUnitName());

    Item("SnapToGrid5")->trigger();
    open();
    EXPECT_EQ(m_window->MapFrame()->EditingState()->SnapMode(), 10);
    EXPECT_EQ(Item("SnapToGrid")->text().toStdString(), "Snap to grid [5 " + LengthUnitName() + "]");
    EXPECT_FALSE(Item("VerticesOnClick")->isEnabled()) << "grid snapping has no \"how\"";
    EXPECT_FALSE(Item("SnapRange")->isEnabled());
    EXPECT_FALSE(MenuChecked(Item("LiveLayer")));

    Item("WhenDrawingSnapVerticesToNone")->trigger();
    open();
    EXPECT_TRUE(MenuChecked(Item("WhenDrawingSnapVerticesToNone")));
    Item("SnapToGridNone")->trigger();
}

// "Apply snap rules to dimensions" flips the live layer's switch, keeps it for the next start
// and repaints the live layer; the Dimensions menu shows it checked.
TEST_F(MainMenuTest, SnapRulesForDimensionsFlipTheLiveLayersSwitch) {
    TliveLay* live = m_window->MapFrame()->LiveLayer();
    ASSERT_NE(live, nullptr);
    // The words and marks expected below are worked out from this value, so the test holds for
    // either start. If the switch begins on, the first click has to write "no" and take the mark
    // away.
    const bool before = live->snapDimensions;
    Item("ApplySnapRulesToDimensions")->trigger();
    EXPECT_EQ(live->snapDimensions, !before);
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "snap dimensions", "", PathOfConfigFile()),
              before ? "no" : "yes");
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{8637, 0}}));
    Item("Dimensions")->menu()->aboutToShow();
    EXPECT_EQ(MenuChecked(Item("ApplySnapRulesToDimensions")), !before);
    // The second click puts the switch and its stored setting back to what they were at the start.
    Item("ApplySnapRulesToDimensions")->trigger();
    Item("Dimensions")->menu()->aboutToShow();
    EXPECT_EQ(MenuChecked(Item("ApplySnapRulesToDimensions")), before);
}

} // namespace

namespace {

// The hidden exit goes through the quit lock and then, as Exit does, asks about a changed
// project; a lock that stays shut asks nothing.
TEST_F(MainMenuTest, HiddenExitOpensTheLockThenAsksAboutChanges) {
    // The lock file has not been written yet, so no lock is set and the click goes straight on to
    // the question about the changed project.
    SetQuitLockFileForTests(path("quitlock.ini"));
    m_window->MapFrame()->modified = true;
    platform::SetNextMessageAnswer(platform::AnswerNo);
    Item("babyHiddenExit")->trigger();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Do you want to save the project?");
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1001, 0}}));

    // Now the file holds an exit key, so the item has to show its lock dialog first. That dialog
    // is cancelled below, and the lock stays shut.
    m_folder.write("quitlock.ini", "[defaults]\nexit key=" + QuitLockHash(77) + "\n");
    m_mainForm->received.clear();
    platform::ClearRecordedMessages();
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    Item("babyHiddenExit")->trigger();
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "nothing asked while the lock stays shut";
    // Other commands would be allowed here; only 1001, the exit itself, must not be among them.
    for (const auto& command : PostedCommands())
        EXPECT_NE(command.first, 1001);
    SetQuitLockFileForTests("");
}

} // namespace

// The reduced menu's Settings items ask for the quick style of a kind through 1151, which opens
// the quick style editor without an object.
TEST_F(MainMenuTest, SettingsItemsEditTheQuickStyleOfTheirKind) {
    // The argument of 1151 is the kind of style: 3 for symbols, 1 for lines, 2 for polygons and 5
    // for arrows. The list of received commands is emptied after each row, so each click has to
    // add exactly one.
    for (const auto& [name, kind] :
         {std::pair{"babySettingsSymbol", 3}, std::pair{"babySettingsLine", 1},
          std::pair{"babySettingsPolygon", 2}, std::pair{"babySettingsArrow", 5}}) {
        QAction* item = Item(name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled()) << name;
        item->trigger();
        const auto posted = PostedCommands();
        ASSERT_EQ(posted.size(), 1u) << name;
        EXPECT_EQ(posted[0], std::make_pair(intptr_t{1151}, intptr_t{kind})) << name;
        m_mainForm->received.clear();
    }
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    // The recording form carries nothing out, so the command is run directly here. Kind 1 has to
    // open the editor for line styles.
    DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 1151, 1, 0, "");
    EXPECT_EQ(caption, "Edit line style");
    // The default is a text no style would hold, so any other result proves that OK has written a
    // line width to the file.
    EXPECT_NE(platform::GetPrivateProfileString("ombrin", "line width", "<missing>", PathOfConfigFile()),
              "<missing>");
}

// Edit project style set asks the map frame through 1134; 8512 opens the style set its atom
// names, and only an existing style set file.
TEST_F(MainMenuTest, StyleSetItemsAndTheEditCommandReachTheStyleSetEditor) {
    QAction* project = Item("EditProjectStyleSet");
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->isEnabled());
    project->trigger();
    const auto posted = PostedCommands();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(intptr_t{1134}, intptr_t{0}));
    ASSERT_TRUE(Item("EditAStyleFile"));
    EXPECT_TRUE(Item("EditAStyleFile")->isEnabled());

    const std::string set = m_folder.path() + "parks.stl";
    {
        TStyleRec style;
        DefaultStyle(3, style);
        // Writes a style set of a single record, the bytes of a default style of kind 3. The file
        // is opened as binary so that no byte is changed on the way.
        std::ofstream(set, std::ios::binary)
            .write(reinterpret_cast<const char*>(style.bytes.data()), kStyleRecordOnly);
    }
    m_folder.write("notes.txt", "not a set");
    std::vector<std::string> opened;
    QTimer watcher;
    watcher.setInterval(5);
    // Looks for a dialog every 5 milliseconds and does not count on one appearing, since three of
    // the four requests must open nothing. It notes the title and, for a style editor, the file it
    // holds, then cancels so that DoMenuCommand can return.
    QObject::connect(&watcher, &QTimer::timeout, [&opened] {
        auto* modal = dynamic_cast<TKTdlg*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible())
            return;
        opened.push_back(modal->windowTitle().toStdString());
        if (auto* editor = dynamic_cast<TStyles*>(modal->HostedFrame))
            opened.push_back(editor->List->Path());
        modal->CancelBut->click();
    });
    watcher.start();
    // The four requests are a file of another kind, a file that is missing, a folder and a real
    // style set. Only the last may open the editor, so the notes must hold one title and one path.
    for (const std::string& requested :
         {m_folder.path() + "notes.txt", m_folder.path() + "missing.stl", m_folder.path(), set}) {
        // A command carries numbers only, so the path is stored as a global atom and its number is
        // sent. An atom of 0 means that storing failed. The command only reads it, and the sender
        // deletes it afterwards.
        const uint16_t atom = platform::GlobalAddAtom(requested);
        ASSERT_NE(atom, 0);
        DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 8512, atom, 0, "");
        // The atom stays for its sender.
        EXPECT_EQ(platform::GlobalGetAtomName(atom).value_or(""), requested);
        platform::GlobalDeleteAtom(atom);
    }
    watcher.stop();
    // canonical() resolves links in the path of the temporary folder, which gives the form in
    // which the editor holds the file name.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"Style set editor", std::filesystem::canonical(set).string()}));
}

namespace {

// The two inherit items of the live layer's data menu need live records and a data layer.
TEST_F(MainMenuTest, InheritItemsNeedLiveRecordsAndADataLayer) {
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    TMapFrame* frame = m_window->MapFrame();
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    live->SetLiveTable(OpenLiveTable());
    ASSERT_NE(live->LiveTable(), nullptr);
    PreferenceSwitches.useLiveData = true;
    // Opens the data menu to have its rule applied, then returns the state of one inherit item
    // after checking that the other has the same. Both follow one rule: live data in use, a record
    // in the live table and a data layer in the project.
    const auto enabled = [&] {
        Item("LiveLayerData")->menu()->aboutToShow();
        const bool from = Item("LiveLayerInheritDataFromLayers")->isEnabled();
        EXPECT_EQ(Item("LayersInheritDataFromLiveLayer")->isEnabled(), from);
        return from;
    };
    // Two of the three conditions are now met. The data layer is still missing, so both items have
    // to stay disabled.
    live->LiveTable()->AppendRecord();
    EXPECT_FALSE(enabled()) << "no data layer in the project";
    // The layer is written straight into the working copy, and the next opening of the menu has to
    // find it there without the project being loaded again.
    platform::WritePrivateProfileString("Map", "layers", "1", frame->workingCopy);
    platform::WritePrivateProfileString("Map-layer 1", "file type", "DRA", frame->workingCopy);
    platform::WritePrivateProfileString("Map-layer 1", "name", "fields", frame->workingCopy);
    EXPECT_TRUE(enabled());
    // Opening the menu also writes a list of the data layers it found to the configuration folder,
    // here with a count of 1.
    EXPECT_EQ(IniDoubleOr(ConfigFolder + "data layers.txt", "layers", "layers", 0), 1);
    PreferenceSwitches.useLiveData = false;
    EXPECT_FALSE(enabled()) << "live data not in use";
}

// The live layer's data items: enabled with live records; Clear data empties the live table,
// Save fields as data template writes its columns into the template named, and Live layer label
// options opens the label dialogue of the live layer's project.
TEST_F(MainMenuTest, LiveDataItemsActOnTheLiveTable) {
    m_window->OpenProject(m_roads, true);
    apptest::Drain();
    TliveLay* live = LiveLayerWithAPoint();
    ASSERT_NE(live, nullptr);
    live->SetLiveTable(OpenLiveTable());
    ASSERT_NE(live->LiveTable(), nullptr);
    ASSERT_GT(live->LiveTable()->ColumnCount(), 0);
    PreferenceSwitches.useLiveData = true;
    const std::vector<const char*> items = {"SaveData", "ClearData", "SaveFieldsAsDataTemplate"};
    // Opens the data menu and returns the states in the order of the names, so that a whole list
    // can be compared with three equal values.
    const auto opened = [&] {
        Item("LiveLayerData")->menu()->aboutToShow();
        std::vector<bool> enabled;
        for (const char* name : items)
            enabled.push_back(Item(name)->isEnabled());
        return enabled;
    };
    EXPECT_EQ(opened(), std::vector<bool>(3, false)) << "no records yet";
    live->LiveTable()->AppendRecord();
    EXPECT_EQ(opened(), std::vector<bool>(3, true));

    // The template exists before the picker opens, so its name is offered there, and saving has to
    // fill this very file.
    const std::string templateFile = m_folder.write("parish.dtp", "");
    // The name is picked from the templates of the configuration folder.
    testsupport::ModalScript picker({[](QWidget* modal) {
        auto* pick = testsupport::HostedFrameOf<TEasyPick>(modal);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(modal->windowTitle().toStdString(), "Name data template");
        EXPECT_EQ(pick->Names(), std::vector<std::string>{"parish"});
        pick->Combo->setEditText("parish");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    Item("SaveFieldsAsDataTemplate")->trigger();
    apptest::Drain();
    const int columns = live->LiveTable()->ColumnCount();
    EXPECT_EQ(IniDoubleOr(templateFile, "fields", "fields", 0), columns);
    std::string first;
    IniTextOr(templateFile, "fields", "field 1", first, "");
    std::string name;
    live->LiveTable()->ColumnName(0, name);
    // The text of a field starts with the name of its column and goes on after a comma, so only
    // the part before the first comma is compared. Fields are numbered from 1 and columns from 0,
    // which is why "field 1" belongs to column 0.
    EXPECT_EQ(first.substr(0, first.find(',')), name);

    Item("ClearData")->trigger();
    apptest::Drain();
    EXPECT_EQ(live->LiveTable()->RecordCount(), 0);
    EXPECT_EQ(live->LiveTable()->ColumnCount(), columns) << "the fields stay";

    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        // Cancel is enough, since only the dialogue's caption matters here and no label setting is
        // to be changed.
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    Item("LiveLayerLabelOptions")->trigger();
    apptest::Drain();
    EXPECT_EQ(caption, "Live layer labels");
    PreferenceSwitches.useLiveData = false;
}

// Make database extract for DRA asks the data-table commands for the extract of a drawing,
// which starts by choosing the drawing.
TEST_F(MainMenuTest, DatabaseExtractForADrawingStartsWithTheDrawingPicker) {
    ASSERT_TRUE(Item("MakeDatabaseExtractForDRA")->isEnabled());
    Item("MakeDatabaseExtractForDRA")->trigger();
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{8501, 6028}}));
    bool picked = false;
    testsupport::WhenModalShows([&picked](QWidget* modal) {
        picked = testsupport::PickerFrameOf(modal) != nullptr;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    // The click above only reached the recording form, so the command is run directly to see which
    // dialog it starts with. Cancelling the picker ends the command.
    DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 8501, 6028, 0, "");
    EXPECT_TRUE(picked);
}

// Two items hide the same boxes in different ways. Hide furniture turns the state of the stack
// over at each click. Draft mode has a flag of its own, hides the boxes as long as it is on and
// then puts back the earlier state, which here is shown.
TEST_F(MainMenuTest, HideFurnitureAndDraftModeHideTheBoxes) {
    TfurnitureStack& furniture = m_window->MapFrame()->MapPanel()->Furniture();
    ASSERT_FALSE(furniture.Hidden());
    Item("HideFurniture")->trigger();
    EXPECT_TRUE(furniture.Hidden());
    Item("HideFurniture")->trigger();
    EXPECT_FALSE(furniture.Hidden());

    Item("DraftMode")->trigger();
    EXPECT_TRUE(DraftMode);
    EXPECT_TRUE(furniture.Hidden());
    Item("DraftMode")->trigger();
    EXPECT_FALSE(DraftMode);
    EXPECT_FALSE(furniture.Hidden()) << "the state before draft mode comes back";
}

} // namespace
