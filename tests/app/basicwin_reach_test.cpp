// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over everything a user can reach: every item of both main menus and every action of
// the catalogue. An enabled item must reach a handler that does its work; an item that waits
// must be listed below with the routine it waits for; an action either runs its routine or is
// refused as not carried out, naming the routine it waits for. The walk prints, one line each,
// what still waits.
#include "app/basicwin.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "app/nMenu.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/MessageService.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

namespace {

// The items built greyed because what they start is not part of the program yet, each with the
// routine it waits for.
const std::map<std::string, std::string> kWaitingItems = {
    {"BasedOnCopiedSelection", "Addlayer1Click (a blank project from the copied selection)"},
    {"EditTemplate", "Newtemplate1Click"},
    {"NewTemplate", "Newtemplate1Click"},
    {"ImportTemplate", "Newtemplate1Click"},
    {"ExportTemplate", "Newtemplate1Click"},
    {"ZipTemplateWithComponents", "Newtemplate1Click"},
    {"SaveVectorPolygonsAsDRAFile", "Tpolymake (map command 1014, kind 8)"},
    {"Print", "Print2Click (ShowPagePrintDialog, the print dialog)"},
    {"PrintPreview", "Print2Click (the page preview)"},
    {"Printing", "the page-template manager TDlgSheets (Set up page 6)"},
    {"ScreenCalibration", "the screen calibration"},
    {"MaterialsLibrary", "the surface tool"},
    {"ShowObjectDataLinker", "the object and data linker"},
    {"SaveView", "the saved views of the navigation frame"},
    {"SurfaceQuery", "the surface query tool (4)"},
    {"Raster", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"Terrain", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"XYFileToWGS84LatLongRaster", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"XYFileToWGS84LatLongTerrain", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"XYFileToAnotherProjectionRaster", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"XYFileToAnotherProjectionTerrain", "the image and surface reprojection (ProjectLatLongToXY, ConvertXYToLatLong, ConvertBetweenProjections)"},
    {"LiveGPSData", "action 5420"},
    {"NMEA0183", "action 5402"},
    {"GarminWaypointFilePCX5Wpt", "action 5402"},
    {"GarminTrackFilePCX5Trk", "action 5402"},
    {"MagellanWaypointFileMst", "action 5402"},
    {"MagellanTrackFileMtk", "action 5402"},
    {"CommaSeparatedText", "action 3117"},
    {"SpaceSeparatedText", "action 3117"},
    {"TabSeparatedText", "action 3117"},
    {"GPX", "action 5402"},
    {"DownloadWaypointsLandmarks", "action 5430"},
    {"DownloadRoutesTracks", "action 5435"},
    {"SetUpTracker", "action 5410"},
    {"FromSpotHeights", "the surface tool"},
    {"FromContours", "the surface tool"},
    {"DensitySurfaceFromSpotValues", "the surface tool"},
    {"BlankSurfaceForCalibratedBitmapOrDRA", "the surface tool"},
    {"BlankSurface", "the surface tool"},
    {"ViewSurface3DView", "the surface tool"},
    {"CrossSection", "the surface tool"},
    {"MergeAdjacentTrimAndResampleSurfaces", "the surface tool"},
    {"CombineDataSurfaces", "the surface tool"},
    {"ShiftAndOrMultiplySurface", "the surface tool"},
    {"RemoveSpikesAndOtherIregularities", "the surface tool"},
    {"ManuallyEditSurface", "the surface tool"},
    {"TrimToVectorFile", "the surface tool"},
    {"Altitude", "the surface tool"},
    {"Slope", "the surface tool"},
    {"RidgesAndValleys", "the surface tool"},
    {"DrapeBitmap", "the surface tool"},
    {"AreasAndDistancesOnTheSlopeAndVolumes", "the surface tool"},
    {"FindCatchmentArea", "the surface tool"},
    {"LinesOfSight", "the surface tool"},
    {"PolygonsForSingleContour", "the surface tool"},
    {"OrdnanceSurveyDTMNtf", "the surface tool"},
    {"OrdnanceSurveyTerrain5Asc", "the surface tool"},
    {"USGSSDTSDEMDdf", "the surface tool"},
    {"USGSOldStyleDEM", "the surface tool"},
    {"SurferXyz", "the surface tool"},
    {"ArcGridGrd", "the surface tool"},
    {"IdrisiRst", "the surface tool"},
    {"ShuttleRadarTopographyHgt", "the surface tool"},
    {"EDXUKDataAsc", "the surface tool"},
    {"ExportSurfaceSurferXyz", "the surface tool"},
    {"ExportSurfaceArcGridGrd", "the surface tool"},
    {"ExportSurfaceIdrisiRst", "the surface tool"},
    {"DatabaseDbf", "the surface tool"},
    {"CommaSeparatedTextCsv", "the surface tool"},
    {"AsContours", "the surface tool"},
    {"ScriptEditor", "ActivateOrRun (the script editor program)"},
    {"RunScript", "ActivateOrRun (the script editor program)"},
    {"Packager", "ActivateOrRun (the packager program)"},
    {"TextEditor", "the text editor"},
    {"PrintEnhancedMetafileEmf", "the metafile printing"},
    {"AddOnManager", "the add-on manager"},
    {"FileManager", "RunDataTableCommand 90 (the file manager)"},
    {"PackageProject", "RunDataTableCommand 90 (project packaging)"},
    {"DisseminateProgramAndData", "RunDataTableCommand 90 (dissemination)"},
    {"MakeANewInstallationDiskette", "RunDataTableCommand 90 (installation diskette)"},
    {"ImportZippedProject", "RunDataTableCommand 91 (zipped project import)"},
    {"manualdownloaditem", "menuWWWClick with an address from the library settings"},
    {"manual3Ditem", "menuWWWClick with an address from the library settings"},
    {"LibraryManager", "the library manager"},
    {"KartoloWebSite", "menuWWWClick with an address from the library settings"},
    {"babyOpenLayer", "FillUserLayerMenu"},
    {"babySaveMyLayerAs", "the user layer naming question"},
    {"babyPrint", "Print2Click"},
    {"babyHiddenScreenCalibration", "the screen calibration"},
};

// Runs the walk on a real TKartolo whose files lie in the test's own folder. SetUp redirects three
// process-wide things: PreferenceSwitches, BaseFolder and the main form window. TearDown puts the
// first two back once the window is gone, so a new test that changes other globals has to restore
// those itself.
class ReachWalk : public apptest::AppTest {
protected:
    void SetUp() override {
        // The base set-up comes first because m_folder and m_mainForm, used below, belong to the
        // base fixture.
        AppTest::SetUp();
        // The walk flips every option item once: the switches are put back afterwards.
        m_savedSwitches = PreferenceSwitches;
        platform::ClearRecordedMessages();
        m_savedBase = BaseFolder;
        // BaseFolder has to point into the test folder before the window is built, so that nothing
        // the window does on construction can use the previous value.
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder);
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        m_window->StartWindow("", "");
        apptest::Drain();
        // Commands posted from here on go to the handle of m_mainForm and not to the window under
        // test. It is set after StartWindow and the drain, so the window has finished starting
        // when the redirection begins.
        SetMainFormWindow(m_mainForm->Handle());
    }
    void TearDown() override {
        // Work still queued is run while the window exists, and the window is destroyed before the
        // globals are restored, so its destructor still sees the values it ran with.
        apptest::Drain();
        m_window.reset();
        platform::ClearRecordedMessages();
        BaseFolder = m_savedBase;
        PreferenceSwitches = m_savedSwitches;
        AppTest::TearDown();
    }

    // The leaf items of both menu bars, by name, with the captions of the menus above them.
    std::vector<std::pair<std::string, std::string>> LeafItems() {
        std::vector<std::pair<std::string, std::string>> items;
        // One set serves both bars: a name that occurs in the main menu and again in the baby menu
        // is walked once, under the path found first.
        std::set<std::string> seen;
        for (QMenuBar* bar :
             {static_cast<QMenuBar*>(m_window->MainMenu()), static_cast<QMenuBar*>(m_window->BabyMenu())}) {
            if (!bar)
                continue;
            for (QAction* top : bar->actions())
                AddLeaves(top, top->text().toStdString(), items, seen);
        }
        return items;
    }

    std::unique_ptr<TKartolo> m_window;
    std::string m_savedBase;
    TpreferenceSwitches m_savedSwitches;

private:
    static void AddLeaves(QAction* item, const std::string& path,
                          std::vector<std::pair<std::string, std::string>>& items,
                          std::set<std::string>& seen) {
        // An item without children counts as a leaf, so a submenu that is empty at this moment is
        // listed too if it has a name.
        const std::vector<QAction*> children = MenuChildren(item);
        if (children.empty()) {
            const std::string name = item->objectName().toStdString();
            // The insert stands last in the condition on purpose: separators and unnamed items are
            // turned away before they can enter the set, and a repeated name gives second == false
            // and is dropped.
            if (!IsMenuSeparator(item) && !name.empty() && seen.insert(name).second)
                items.emplace_back(name, path);
            return;
        }
        // The path grows by one caption per level: a child "B" under a top menu "A" is reported as
        // "A > B", and its own child "C" as "A > B > C".
        for (QAction* child : children)
            AddLeaves(child, path + " > " + child->text().toStdString(), items, seen);
    }
};

TEST_F(ReachWalk, EveryMenuItemRunsOrWaitsForANamedRoutine) {
    // Dialogs an item opens are cancelled as they come up; what an item posts goes to the
    // recorder, so that the walk tests the handlers, not the commands behind them.
    QTimer canceller;
    // A modal dialog runs its own event loop inside the click, and this timer fires in that loop,
    // which is how a click that blocks gets released. Popups are closed before the modal window. A
    // QDialog is rejected so that its caller sees a cancel; any other modal widget is simply
    // closed.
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
    // The timer repeats, so when cancelling one dialog brings up a second, the next tick 20 ms
    // later deals with that one as well.
    canceller.start(20);
    // These are checked for being enabled but are not clicked, since leaving the program would end
    // the walk before the remaining items.
    const std::set<std::string> leaving = {"Exit", "babyExit", "babyHiddenExit"};
    // Collects the waiting items actually met, for the comparison with the table after the loop.
    std::set<std::string> listed;
    // The list is gathered once before the first click and holds names, not QAction pointers. A
    // handler may therefore rebuild a menu without upsetting the loop, and each item is looked up
    // again by name when its turn comes.
    for (const auto& [name, path] : LeafItems()) {
        SCOPED_TRACE(name);
        const auto waiting = kWaitingItems.find(name);
        // A greyed item passes only if the table names its routine. An unknown one fails but the
        // walk goes on, so one run reports all such items.
        if (!m_window->MenuItemRuns(name)) {
            if (waiting == kWaitingItems.end()) {
                ADD_FAILURE() << path << " (" << name << ") waits without a routine it waits for";
                continue;
            }
            listed.insert(name);
            std::cout << "waits: " << path << " - " << waiting->second << "\n";
            continue;
        }
        // The streamed text is evaluated only when the check fails, and then the iterator points
        // at a real entry. On success it equals end() and is not dereferenced.
        EXPECT_EQ(waiting, kWaitingItems.end())
            << path << " runs: it no longer waits for " << waiting->second;
        QAction* item = m_window->MenuItem(name);
        ASSERT_NE(item, nullptr);
        if (leaving.count(name))
            continue;
        // The click carries the item's own tag, group and hint, because a handler may serve
        // several items and tell them apart by these values.
        TmenuClick click;
        click.name = name;
        click.tag = MenuTag(item);
        click.group = MenuGroupIndex(item);
        click.hint = MenuHint(item);
        EXPECT_TRUE(m_window->MenuItemClick(click)) << path << " is enabled but reaches no handler";
        apptest::Drain();
        // Later clicks work on the map frame, so the walk stops here if an item has left the
        // window without one.
        ASSERT_NE(m_window->MapFrame(), nullptr);
    }
    // The opposite direction: a table entry must match an item that really waits. A misspelt name,
    // a removed item or one that has begun to run is missing from the set and fails here, which
    // keeps the table from going stale.
    for (const auto& [name, routine] : kWaitingItems)
        EXPECT_TRUE(listed.count(name))
            << name << " is listed as waiting for " << routine << " but is no item that waits";
}

TEST_F(ReachWalk, EveryCatalogueActionRunsItsRoutineOrNamesTheOneItWaitsFor) {
    const std::vector<int32_t> codes = ListedActionCodes();
    ASSERT_FALSE(codes.empty());
    // Rows that have a routine are checked for completeness only; just the waiting ones are
    // dispatched, so no real action is carried out by this test.
    for (const int32_t code : codes) {
        SCOPED_TRACE(code);
        const TactionEntry* row = FindAction(code);
        ASSERT_NE(row, nullptr);
        // A row needs a routine or a reason for waiting. With neither, there would be nothing to
        // run and nothing to tell the user.
        EXPECT_TRUE(row->run || row->waitsFor) << code << " would answer done without doing anything";
        EXPECT_FALSE(std::string(row->title).empty()) << code;
        if (!row->waitsFor)
            continue;
        // Cleared for each code, so that the message box found below can only come from this
        // dispatch.
        platform::ClearRecordedMessages();
        EXPECT_EQ(DispatchAction(code, "", "", kActionRun), kActionFailed);
        // The text is built from the code and the row: a code 5420 waiting for "X" must give "5420
        // not carried out: waits for X".
        EXPECT_EQ(MessageText, std::to_string(code) + " not carried out: waits for " + row->waitsFor);
        const auto shown = platform::RecordedMessages();
        // One box with the text is enough; other boxes shown by the same dispatch do not fail the
        // test.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& box) {
            return box.request.text == MessageText;
        })) << "the user is told";
        std::cout << "waits: action " << code << " \"" << row->title << "\" - " << row->waitsFor << "\n";
    }
    // These globals are not covered by TearDown, so they are emptied here for the tests that run
    // later in the same process.
    LastTarget.clear();
    ReportFile.clear();
}

} // namespace
