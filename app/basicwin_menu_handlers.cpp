// SPDX-License-Identifier: GPL-3.0-or-later
// What the items of the main menus do when clicked. Most post an internal command, which runs
// after the menu has closed; the option items flip a switch and write it to the main
// configuration file; a few call the map frame or the window directly. An item without a
// handler here waits for the work it starts and is built disabled.
#include "app/basicwin.h"

#include "actions/nCommandMenu.h"

#include "actions/ActionCall.h"
#include "actions/ActionTable.h"
#include "actions/nCommandMenu.h"
#include "app/GridMenu.h"
#include "app/MapCommands.h"
#include "app/ScaleQuestion.h"
#include "app/dMouse.h"
#include "app/nCustom.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nFileUtils.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "data/nDlgLabel.h"
#include "data/ndDataPick.h"
#include "formats/Tpsdra.h"
#include "geodesy/ngLL.h"
#include "gps/nKTgps.h"
#include "links/nBrowser.h"
#include "links/nFTP.h"
#include "live/TFlood.h"
#include "live/Tinherit.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nCells.h"
#include "live/nDataTemplate.h"
#include "live/nDlgCutter.h"
#include "live/nDlgDLL2.h"
#include "live/nDlgDataUpdate.h"
#include "live/nDlgLive1.h"
#include "live/nDlgLive2.h"
#include "live/nDlgNew.h"
#include "live/nDlgSave.h"
#include "live/nDlgSelect.h"
#include "live/nEMFbanner.h"
#include "live/nGoToID.h"
#include "live/nGobActions.h"
#include "live/nLiveFields.h"
#include "live/nLiveReport.h"
#include "live/nMergeTables.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "prefs/nLfnBanner.h"
#include "prefs/nLfnBook.h"
#include "prefs/nbPrefer.h"
#include "prefs/nsymbMaker.h"
#include "project/nPackage.h"
#include "project/nProjMan.h"
#include "raster/BatchConversion.h"
#include "raster/BitmapUtilities.h"
#include "raster/TDlgRubber.h"
#include "raster/TRubber.h"
#include "styles/nStyles.h"
#include "vectortools/nEMF2dra.h"
#include "vectortools/nMergeFiles.h"
#include "vectortools/nVecImport.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The projection code of a latitude and longitude project.
constexpr int kDegreesProjection = 100;
// Zoom to extent of the limits and the live layer.
constexpr int32_t kExtentWithLive = 2;
// The data-table commands and the sub-command of the table editor.
constexpr int32_t kDataTableCommands = 8501;
// This value and the two below travel as the argument of kDataTableCommands and are not posted as
// commands themselves: "EditDatabase" posts command 8501 with argument 8491.
constexpr int32_t kEditDatabase = 8491;
constexpr int32_t kGenerateDatabase = 6027;
constexpr int32_t kDatabaseExtractForDrawing = 6028;
// The argument of this command is the kind of object whose quick style is edited, so one command
// serves the four babySettings items.
constexpr int32_t kQuickStyleCommand = 1151;
constexpr int32_t kEditProjectStyleSet = 1134;
// With 0 a drawing, with 1 an image is chosen and transformed by a catalogue action.
constexpr int32_t kTransformFile = 1999;
// Posted with the clicked item's tag as its argument, so the tag in the menu row decides which
// utility runs.
constexpr int32_t kBitmapUtilityCommand = 1137;
// The picker slot of the live layer's files.
constexpr int kSelectionPickerSlot = 5;
// The picker slot of data tables.
constexpr int kTablePickerSlot = 0;

// An item that posts a command with a fixed argument.
struct TpostingItem {
    // Compared with the object name of the menu item. A pop-up copy's trailing "a" has already
    // been taken off by ClickOf, so one entry serves the bar and the pop-up.
    const char* name;
    int32_t command;
    int32_t argument;
};

// An entry here is enough to make an item work: MenuItemHasHandler finds it and builds the item
// enabled, and MenuItemClick posts its command. The search stops at the first equal name, so a
// second entry with the same name would have no effect.
constexpr TpostingItem kPostingItems[] = {
    {"AddLayer", kAddLayers, 0},
    {"SaveProject", kSaveProject, 0},
    {"ZoomToExtent", kZoomToExtent, kExtentWithLive},
    {"LoadFileIntoLiveLayer", kAddFileToLive, 0},
    {"LoadFileIntoLiveLayerWithData", kLoadLiveWithData, 0},
    {"SaveLiveLayer", kSaveLiveAsLayer, 0},
    {"SaveLiveLayerAs", kSaveLiveAsLayer, 0},
    {"AddLiveLayerTo", kAppendLiveToFile, 0},
    {"ClearLiveLayer", kClearLive, 0},
    {"SaveMarkersAs", kSaveMarkers, 0},
    {"ClearMarkers", kClearMarkers, 0},
    {"LoadPointsAsMarkers", kLoadMarkers, 0},
    {"Undo", kUndoLive, 0},
    {"babyUndo", kUndoLive, 0},
    {"EditDatabase", kDataTableCommands, kEditDatabase},
    {"GenerateDatabaseFromDRA", kDataTableCommands, kGenerateDatabase},
    {"MakeDatabaseExtractForDRA", kDataTableCommands, kDatabaseExtractForDrawing},
    // The quick style of new objects of a kind: 3 symbols, 1 lines, 2 polygons, 5 arrows.
    {"babySettingsSymbol", kQuickStyleCommand, 3},
    {"babySettingsLine", kQuickStyleCommand, 1},
    {"babySettingsPolygon", kQuickStyleCommand, 2},
    {"babySettingsArrow", kQuickStyleCommand, 5},
    {"EditProjectStyleSet", kEditProjectStyleSet, 0},
    {"QueryOptions", kQueryOptions, 0},
    {"VectorUtilitiesActions", kTransformFile, 0},
    {"Actions", kTransformFile, 1},
    {"Navigation", 1111, 0},
    {"GoToCoOrdinate", 8603, 0},
    {"ByGuideMap", 8612, 0},
    {"ByGazetteer", 8602, 0},
    {"AboutKartolo", 1127, 0},
    {"babyAboutAbout", 1127, 0},
    {"GoToSavedView", 6029, 0},
    {"babyGuideMap", 8612, 0},
    {"babyGazetteer", 8602, 0},
};

// An option item: the program switch it flips and where the switch is kept.
struct ToptionItem {
    // FlipOption relies on this name being in the table, so the name is looked up before it is
    // called.
    const char* name;
    // A pointer to member: it names the switch without an object, and FlipOption applies it to the
    // global PreferenceSwitches.
    bool TpreferenceSwitches::*setting;
    // Section and key locate the switch in the main configuration file, where it is written as
    // "yes" or "no".
    const char* section;
    const char* key;
    // True when the switch changes what the live layer shows, so that a repaint is posted after
    // the flip.
    bool repaint;
};

// Example: with liveSpots on, a click on "ShowLiveSpots" turns it off, writes "no" to "live spots"
// under "editing" and posts a live repaint. "UseEdgeEditing" writes its key in the same way but
// posts no repaint.
constexpr ToptionItem kOptionItems[] = {
    {"ShowLiveSpots", &TpreferenceSwitches::liveSpots, "editing", "live spots", true},
    {"ShowLiveCorners", &TpreferenceSwitches::showCorners, "editing", "show corners", true},
    {"ShowLiveVertices", &TpreferenceSwitches::showVertices, "editing", "show vertices", true},
    {"ShowLabelLocatorsWhenEditing", &TpreferenceSwitches::showLabelLocators, "editing",
     "show label locators", true},
    {"UseEdgeEditing", &TpreferenceSwitches::useEdgeEditing, "editing", "use edge editing", false},
    {"UseLiveData", &TpreferenceSwitches::useLiveData, "live fields", "use live data", true},
    {"InitializeLiveLayerData", &TpreferenceSwitches::initializeLiveLayerData, "live fields",
     "initialize live layer data", true},
};

// An item that runs a numbered action with a parameter text. It is enabled once the program
// holds the action (its action group registers it) and the action does not wait for its routine.
struct TactionItem {
    const char* name;
    // Used twice: ActionRuns is asked about it while the menus are built, and RunActionCode gets
    // it on the click.
    int32_t code;
    // Handed unchanged to RunActionCode; empty for an action that needs no further choice from the
    // menu.
    const char* parameters;
};

// Items may share a code and differ only in the parameter text: 5402 serves six GPS formats and
// 3117 three separators. As ActionRuns is asked by code alone, such items get the same answer when
// the menus are built.
constexpr TactionItem kActionItems[] = {
    {"DataCharts", 100, ""},
    {"WorldMap", 5230, ""},
    {"DigitalChartOfTheWorldVMAP0", 3140, ""},
    {"IntersectUniteFiles", 3830, ""},
    {"MosaicAndClip", 4404, ""},
    {"StretchByTheFourCorners", 4405, ""},
    {"LiveGPSData", 5420, ""},
    {"NMEA0183", 5402, "format=nmea0183"},
    {"GarminWaypointFilePCX5Wpt", 5402, "format=wpt"},
    {"GarminTrackFilePCX5Trk", 5402, "format=trk"},
    {"MagellanWaypointFileMst", 5402, "format=mst"},
    {"MagellanTrackFileMtk", 5402, "format=mtk"},
    {"GPX", 5402, "format=gpx"},
    {"CommaSeparatedText", 3117, "separator=comma"},
    {"SpaceSeparatedText", 3117, "separator=space"},
    {"TabSeparatedText", 3117, "separator=tab"},
    {"DownloadWaypointsLandmarks", 5430, ""},
    {"DownloadRoutesTracks", 5435, ""},
};

// The items of "Import files" and "Export files" that open the import and export wizard with the
// file-type code of their format.
struct TwizardItem {
    const char* name;
    // Not unique in the table: 6 belongs to "ArcViewShapeFile" for import and to
    // "ToArcViewShapeFile" for export. An entry can therefore be found by name but not by code.
    int32_t code;
    // Chooses between RunExportWizard and RunImportWizard, which both take the code.
    bool exportMode;
};

constexpr TwizardItem kWizardItems[] = {
    {"ArcViewShapeFile", 6, false},
    {"DXFASCIIRel14", 7, false},
    {"MapInfoMIF", 8, false},
    {"IdrisiVectorFile", 53, false},
    {"KartoloExportFile", 54, false},
    {"KartoloSurveyXY", 22, false},
    {"ArcInfoASCIIExportE00", 48, false},
    {"ArcInfoUngenLin", 66, false},
    {"USGSDlgFile", 49, false},
    {"USGSLandUseAndLandCover", 50, false},
    {"OrdnanceSurveyNtf", 9, false},
    {"OrdnanceSurveyMasterMapGml", 73, false},
    {"OSVectorMapLocalVml", 101, false},
    {"TigerLine", 52, false},
    {"AtlasGISBna", 75, false},
    {"CommaSeparatedVariablesWithXYCsv", 27, false},
    {"DBaseFoxProDbfWithXY", 15, false},
    {"AccessTableWithXYMdb", 16, false},
    {"ExcelSpreadsheetWithXYXls", 24, false},
    {"ToDXFASCIIRel14", 7, true},
    {"ToKartoloExportFile", 54, true},
    {"ToKartoloLOCFile", 2, true},
    {"ToKartoloXYFile", 22, true},
    {"ToArcViewShapeFile", 6, true},
    {"ToMapInfoMIF", 8, true},
    {"ToGoogleEarthKMLFile", 133, true},
    {"ToIdrisiVectorFileVxp", 53, true},
    {"ToArcInfoUngenLin", 66, true},
    {"ToAtlasGISBna", 75, true},
    {"ToDBaseFoxProDbfWithXY", 15, true},
};

// Serves as test and lookup in one: null means the name is no wizard item, otherwise the pointer
// goes into the constant table and stays valid for the whole run. The other table lookups below
// work the same way.
const TwizardItem* WizardItem(const std::string& name) {
    for (const TwizardItem& item : kWizardItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

// "Directory of DRA files to single DRA file": the drawing files of a chosen folder, in name
// order, merged into a named target.
void MergeFolderOfDrawings() {
    // Each step may end the function: a cancelled folder choice and a cancelled target end it
    // silently, an empty folder with a message. Nothing is merged before all three have passed.
    std::string folder;
    if (!ChooseFolder(kGeneralPickSlot, folder))
        return;
    std::vector<std::string> files;
    ListFilePaths(folder, "dra", files);
    // Checked before the target is asked for, so that the user does not name a file that would
    // never be written.
    if (files.empty()) {
        InformUser("no files found");
        return;
    }
    // The order of the list is the order handed to the merge. The sort compares whole paths
    // character by character, so "a10.dra" comes before "a2.dra".
    std::sort(files.begin(), files.end());
    std::string target;
    if (!SaveAsNamedNoCheck(kGeneralPickSlot, target, "dra"))
        return;
    // Lives until the function returns, so its span covers the whole merge.
    TprogressScope progress("Merging files", 1);
    MergeVectorFileList(files, target);
}

// Null for names that run no numbered action; the caller then goes on to its next test.
const TactionItem* ActionItem(const std::string& name) {
    for (const TactionItem& item : kActionItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

const ToptionItem* OptionItem(const std::string& name) {
    for (const ToptionItem& item : kOptionItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

const TpostingItem* PostingItem(const std::string& name) {
    for (const TpostingItem& item : kPostingItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

// The items under Bitmap utilities that post the bitmap utility command with their tag (the
// utility code).
bool IsBitmapUtilityItem(const std::string& name) {
    // Items are stored by name in one map, so equal captions in different submenus need different
    // names: "ECW", "FromECW" and "BitmapUtilitiesMakeExtractECW" are three items. This list only
    // recognises them; their tags tell the utilities apart.
    static const char* const kItems[] = {
        "BMP",
        "TIFF",
        "JPEG",
        "IdrisiRSTOrIMG",
        "ECW",
        "USGSDOQ",
        "SinglePointKnownScale",
        "SinglePointKnownDistance",
        "KnownExtentOfImage",
        "TwoKnownPoints",
        "MultiplePoints",
        "FromBMP",
        "FromTIF",
        "FromJPG",
        "FromIdrisiRSTOrIMG",
        "FromECW",
        "FromUSGSDOQ",
        "Revolve",
        "ReduceSizeOfOneFile",
        "BitmapUtilitiesMakeExtractBMP",
        "TIF",
        "JPG",
        "BitmapUtilitiesMakeExtractIdrisiRSTOrIMG",
        "BitmapUtilitiesMakeExtractECW",
        "BitmapUtilitiesMakeExtractUSGSDOQ",
    };
    // Compares whole texts, not pointers or beginnings, so "FromBMP" is not taken for "BMP".
    return std::find_if(std::begin(kItems), std::end(kItems),
                        [&](const char* each) { return name == each; }) != std::end(kItems);
}

// The items of "Latitude and Longitude utilities" and the command tags they run. The raster and
// terrain items have none: the image and surface reprojection is not part of the program.
struct TgpsUtilityItem {
    const char* name;
    // This value, not the tag of the clicked menu item, is what RunGpsUtility receives.
    int32_t tag;
};

// A name missing here is neither run by MenuItemClick nor counted as handled when the menus are
// built, so leaving an item out is enough to keep it disabled at the start.
constexpr TgpsUtilityItem kGpsUtilityItems[] = {
    {"Vector", 200},
    {"XYFileToWGS84LatLongVector", 201},
    {"XYFileToAnotherProjectionVector", 208},
    {"CreateProjection", 202},
    {"EditProjection", 203},
    {"ConvertLatLongToWGS84LatLong", 204},
    {"ConvertWGS84LatLongToOtherDatum", 205},
    {"CreateDatum", 206},
    {"EditDatum", 207},
};

const TgpsUtilityItem* GpsUtilityItem(const std::string& name) {
    for (const TgpsUtilityItem& item : kGpsUtilityItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

// The items of System set up (their tags are the sub-commands of 1109) and the reduced menu's
// hidden preferences item.
constexpr int32_t kPreferencesSubCommand = 8605;

// This list only routes a click to SystemSetUpClick. Whether an item is enabled when the menus are
// built is decided by MenuItemHasHandler, which has its own list, so a new item has to be entered
// in both.
bool IsSystemSetUpItem(const std::string& name) {
    static const char* const kItems[] = {
        "Preferences",       "babyHiddenPreferences", "EditDefaultStyleSet",
        "EditDefaultLegend", "StylesLibrary",         "EditSymbolSets",
        "ToolColumn",        "UnitsAndScales",        "EditDefaultProjection",
        "Printing",
    };
    return std::find_if(std::begin(kItems), std::end(kItems),
                        [&](const char* each) { return name == each; }) != std::end(kItems);
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned. Upper and lower case differ.
bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

// The preset scale items and the ones rebuilt from the list of scales on opening.
bool IsScaleItem(const std::string& name) {
    // The two exclusions matter because MenuItemClick tests for scale items before it reaches
    // "ZoomToScaleCustom": without them the custom item would post its own tag as a scale and
    // AskScale would not be called.
    return (StartsWith(name, "ZoomToScale") && name != "ZoomToScale" && name != "ZoomToScaleCustom") ||
           StartsWith(name, "scale");
}

// Finds the part anywhere and minds the case, so callers pass lower-case text. A hint such as
// "guide.pdf#page=3" still counts as a PDF, and ".doc" also matches a name ending in ".docx".
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The actions of the two inherit items of the live layer's data menu.
constexpr int32_t kInheritFromLayersAction = 50;
constexpr int32_t kBequeathToLayersAction = 51;

// The live layer's objects take attributes from a data layer (50), or give theirs to one (51),
// through the dialogue on the project's data layers. The live table is closed while the
// dialogue may write into it and opened again afterwards.
void RunInheritItem(TMapFrame& frame, bool fromLayers) {
    // Without a live layer there is nothing to take or give attributes, and the click ends without
    // a message.
    TliveLay* live = frame.LiveLayer();
    if (!live)
        return;
    // Comes before the action because the action's parameter names the data layers file, which has
    // to reflect the project as it is now.
    frame.WriteDataLayers();
    const std::string parameters = "layers file=" + ConfigFolder + "data layers.txt";
    if (!fromLayers) {
        // A result of 1 leads to a full redraw, since the layers' own data may have changed. Any
        // other result only has the frame painted again.
        if (RunActionCode(kBequeathToLayersAction, parameters) == 1)
            PostCommand(kRedraw, 0);
        else
            frame.update();
        return;
    }
    // Remembered so that a layer which had no live table before the action is not given one
    // afterwards.
    const bool tableOpen = live->LiveTable() != nullptr;
    if (tableOpen)
        live->SetLiveTable(nullptr);
    // The result is not looked at: the table has to be opened again and the layer repainted
    // however the dialogue ended.
    RunActionCode(kInheritFromLayersAction, parameters);
    if (tableOpen) {
        // The reader stays owned here until the table has opened; release() then passes it to the
        // live layer. If opening fails, the reader is deleted on leaving the block, the layer
        // stays without a table and the user is told.
        auto reader = std::make_unique<nDataRead::TdataRead>();
        if (reader->Open(LiveTablePath()))
            live->SetLiveTable(reader.release());
        else
            InformUser("The live table " + LiveTablePath() + " could not be opened again");
    }
    PostCommand(kLiveRepaint, 0);
}

// Save data, Clear data and Save fields as data template of the live layer's data menu.
void LiveDataItemClick(const std::string& name, TliveLay& live) {
    // All three items work on the open live table. With none open the click does nothing and gives
    // no message.
    nDataRead::TdataRead* table = live.LiveTable();
    if (!table)
        return;
    if (name == "SaveData") {
        std::string file, tableName;
        // A cancelled choice stops the condition before SaveAs, so the message appears only when a
        // chosen table could not be written.
        if (ChooseTableToWrite(kTablePickerSlot, file, tableName) && !table->SaveAs(file, tableName))
            InformUser("The live data could not be saved to " + file);
    } else if (name == "ClearData") {
        // The object and data linker, which would be closed here, is not part of the program.
        if (!table->EmptyTable())
            InformUser("The live data could not be cleared");
        // Posted also after a failed clearing, so that the view matches whatever the table holds
        // now.
        PostCommand(kLiveRepaint, 0);
    } else {
        // The caller passes only three names, so this last branch is "SaveFieldsAsDataTemplate".
        SaveTableFieldsAsDataTemplate(*table);
    }
}

} // namespace

namespace {

// The tools the map panel carries out today: the reduced menu's pointer (0), zoom to box, pan,
// map furniture, the snapshot box (11), the full menu's pointer (13), and the drawing, measuring
// and whole-object tools of the live editing state.
bool ToolWorks(int32_t tool) {
    // A tool whose number is missing, such as 4 or 10, is built disabled and marked as waiting;
    // the mark also stops its shortcut while the item is hidden. Adding a number here makes the
    // tool selectable, so the map panel has to carry it out first.
    static constexpr int32_t kWorking[] = {0,  1,  2,  3,  5,  6,  7,  8,  9,  11, 12, 13, 14, 20, 21, 22,
                                           23, 24, 25, 26, 27, 31, 32, 43, 44, 45, 60, 61, 62, 63, 64, 66};
    return std::find(std::begin(kWorking), std::end(kWorking), tool) != std::end(kWorking);
}

} // namespace

// BuildMenuBar asks this for each item that is neither a submenu nor a separator; a false answer
// builds the item disabled and marks it as waiting. It has to agree with MenuItemClick: a name
// handled there but unknown here cannot be clicked, and a name known here but not handled there
// gives an item that does nothing.
bool TKartolo::MenuItemHasHandler(const std::string& name, int group, int32_t tag) {
    // Names that have their own branch in MenuItemClick, or in SelectionItemClick and
    // SaveImageItemClick which it calls. Names found through a table or a test function are not
    // repeated here.
    static const char* const kDirect[] = {
        "ClearProject",
        "babyWhatIsKartolo",
        "OpenProject",
        "babyOpenProject",
        "ImportArchivedProject",
        "BasedOnDirectoryOfFiles",
        "SaveProjectAs",
        "CurrentProjectSaveProjectAs",
        "ZoomToScaleCustom",
        "Exit",
        "babyExit",
        "babyHiddenExit",
        "ApplySnapRulesToDimensions",
        "ReturnToFirstView",
        "ReturnToPreviousView",
        "GoToObjectID",
        "LiveLayerActions",
        "FloodFillOptions",
        "RefreshProject",
        "HiddenRefresh",
        "HiddenScreenSave",
        "ToClipboardBmpFormat",
        "AsEnhancedMetafileEmf",
        "babyAsEnhancedMetafileEmf",
        "AsBitmap",
        "babyAsBitmap",
        "PassiveSVG",
        "ActiveSVG",
        "AsGoogleEarthOverlay",
        "ViewInGoogleEarth",
        "ToClipboardEmfFormat",
        "SaveVectorLayersAsADRAFile",
        "ProjectManager",
        "CurrentProjectProjectManager",
        "ToolsProjectManager",
        "Preferences",
        "babyHiddenPreferences",
        "EditDefaultStyleSet",
        "EditDefaultLegend",
        "StylesLibrary",
        "ToolColumn",
        "UnitsAndScales",
        "EditDefaultProjection",
        "EditSymbolSets",
        "AsSymbol",
        "babyClearMyLayer",
        "babySaveMyLayer",
        "babyDeleteMyLayer",
        "UseTracker",
        "UseDataInheritanceRules",
        "DraftMode",
        "HideFurniture",
        "EditAStyleFile",
        "LiveLayerInheritDataFromLayers",
        "LayersInheritDataFromLiveLayer",
        "LiveLayerReport",
        "MergeDataTableWithLiveData",
        "UpdateTableFromVectorFile",
        "EditData",
        "DefineDataFields",
        "UseAccessTableForLiveData",
        "SaveData",
        "ClearData",
        "SaveFieldsAsDataTemplate",
        "LiveLayerLabelOptions",
        "Cut",
        "Copy",
        "Paste",
        "Delete",
        "SelectAll",
        "CancelSelection",
        "SaveSelection",
        "ShowSelectionManager",
        "ShowVectorRubberSheet",
        "ShowBitmapRubberSheet",
        "babyCut",
        "babyCopy",
        "babyPaste",
        "babyDelete",
        "babySelectAll",
        "babyCancelSelection",
        "NewObjectOptions",
        "CutterOptions",
        "SaveOptions",
        "SquareCells",
        "SquareGrid",
        "HexagonalCells",
        "CircularBands",
        "ConvertMultipleFiles",
        "ReduceSizeConvertMultipleFiles",
        "EnhancedMetafileLinesAndPolygonsEmf",
        "PostScriptLinesPsEps",
        "DirectoryOfDRAFilesToSingleDRAFile",
    };
    // For the tool group the number alone decides. The name lists below are not consulted, so they
    // cannot enable a tool the panel does not carry out.
    if (group == kToolGroup)
        return ToolWorks(ToolNumberOfItem(name, tag));
    if (IsBitmapUtilityItem(name))
        return true;
    if (IsMailItem(name))
        return true;
    if (WizardItem(name))
        return true;
    if (PostingItem(name) || OptionItem(name) || GpsUtilityItem(name) || IsScaleItem(name) ||
        IsGridMenuItem(name) || TMapFrame::IsSnapMenuItem(name))
        return true;
    // The answer is final for these items, and it is taken while the menus are being built.
    // Actions must therefore be registered before BuildMenus runs if their items are to start
    // enabled.
    if (const TactionItem* item = ActionItem(name))
        return ActionRuns(item->code);
    return std::find_if(std::begin(kDirect), std::end(kDirect),
                        [&](const char* each) { return name == each; }) != std::end(kDirect);
}

// Tries one test after another and stops at the first that recognises the click. True means the
// name was recognised, not that something was done: many branches return true after finding no map
// frame or live layer. False means that no branch knew the name.
bool TKartolo::MenuItemClick(const TmenuClick& click) {
    const std::string& name = click.name;
    // Tested before the names, because a tool is identified by its group, with its number worked
    // out from name and tag in menuClick.
    if (click.group == kToolGroup) {
        menuClick(click);
        return true;
    }
    if (const TpostingItem* item = PostingItem(name)) {
        PostCommand(item->command, item->argument);
        return true;
    }
    // The pointer is only tested here; FlipOption looks the entry up again from the click.
    if (OptionItem(name)) {
        FlipOption(click);
        return true;
    }
    // Recognises and carries out the snap items in one call, so a true result needs nothing more.
    // Without a map frame the call is skipped and the name goes on through the later tests.
    if (m_mapFrame && m_mapFrame->SnapMenuChoice(name, click.tag))
        return true;
    if (const TactionItem* item = ActionItem(name)) {
        // Runs at once instead of being posted, and its result is not used.
        RunActionCode(item->code, item->parameters);
        return true;
    }
    if (IsScaleItem(name)) {
        // The tag is the scale itself: an item with tag 50000 posts kSetScale with 50000, the same
        // command AskScale uses for a typed scale.
        PostCommand(kSetScale, click.tag);
        return true;
    }
    if (const TwizardItem* item = WizardItem(name)) {
        if (item->exportMode)
            RunExportWizard(item->code);
        else
            RunImportWizard(item->code);
        return true;
    }
    // All three mail items go to one handler, which tells them apart by name; "IncludeSystemData"
    // only flips a setting there.
    if (IsMailItem(name)) {
        Sendlivelayer1Click(name);
        return true;
    }
    if (name == "DirectoryOfDRAFilesToSingleDRAFile") {
        MergeFolderOfDrawings();
        return true;
    }
    if (name == "EnhancedMetafileLinesAndPolygonsEmf") {
        ImportMetafileLines();
        return true;
    }
    if (name == "PostScriptLinesPsEps") {
        ImportPostScriptLines();
        return true;
    }
    if (name == "SaveProjectAs" || name == "CurrentProjectSaveProjectAs") {
        // The page value of the map panel's furniture stack: a page is saved as a template.
        TMapPanel* panel = m_mapFrame ? m_mapFrame->MapPanel() : nullptr;
        // The argument is 1 only when there is a panel whose furniture has a page. No map frame,
        // no panel and no page all give 0.
        PostCommand(kSaveProjectAs, panel && panel->Furniture().Page() ? 1 : 0);
        return true;
    }
    if (name == "babyClearMyLayer" || name == "babySaveMyLayer" || name == "babyDeleteMyLayer") {
        UserLayerClick(name);
        return true;
    }
    if (name == "ZoomToScaleCustom") {
        AskScale();
        return true;
    }
    if (IsGridMenuItem(name)) {
        GridMenuClick(name, click.tag);
        return true;
    }
    if (name == "UseTracker") {
        UseTrackerClick();
        return true;
    }
    if (name == "HideFurniture") {
        if (TMapPanel* panel = m_mapFrame ? m_mapFrame->MapPanel() : nullptr) {
            // Flips the state the furniture reports instead of a copy kept here, so the item also
            // works correctly after draft mode has changed it.
            panel->Furniture().SetHidden(!panel->Furniture().Hidden());
            panel->Paint();
        }
        return true;
    }
    if (name == "DraftMode") {
        // The switch flips before the panel is looked for, so the check mark and the redraw follow
        // it even when there is no panel.
        DraftMode = !DraftMode;
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, DraftMode);
        if (TMapPanel* panel = m_mapFrame ? m_mapFrame->MapPanel() : nullptr) {
            if (DraftMode) {
                // Kept so that leaving draft mode restores the earlier state. Furniture already
                // hidden on entering is remembered as true and stays hidden afterwards; furniture
                // that was showing is remembered as false and comes back.
                m_hiddenBeforeDraft = panel->Furniture().Hidden();
                panel->Furniture().SetHidden(true);
            } else {
                // Overrides whatever "HideFurniture" did while draft mode was on: the state from
                // before draft mode counts.
                panel->Furniture().SetHidden(m_hiddenBeforeDraft);
            }
        }
        PostCommand(kRedraw, 0);
        return true;
    }
    if (name == "UseDataInheritanceRules") {
        if (TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr) {
            // The new value is the opposite of what the layer reports, and the check mark is read
            // back from the layer afterwards, so the menu shows the state the layer really has.
            live->Rules().SetUse(!live->RulesOn());
            if (QAction* item = MenuItem(name))
                SetMenuChecked(item, live->RulesOn());
        }
        return true;
    }
    if (name == "EditAStyleFile") {
        // A new name opens a new set, written when the editor closes with OK.
        std::string file;
        if (ChooseOrNameFile(kGeneralPickSlot, file, "stl"))
            EditStyleSet(file);
        return true;
    }
    if (name == "LiveLayerInheritDataFromLayers" || name == "LayersInheritDataFromLiveLayer") {
        // One function serves both directions; true means that the live layer receives attributes,
        // false that it gives them.
        if (m_mapFrame)
            RunInheritItem(*m_mapFrame, name == "LiveLayerInheritDataFromLayers");
        return true;
    }
    // Recognises the names of both menus, with or without "baby" in front, and reports true for
    // them even when there is no live layer to work on.
    if (SelectionItemClick(name))
        return true;
    if (name == "ClearProject") {
        OpenBlankProject();
        return true;
    }
    if (name == "babyWhatIsKartolo") {
        // Tag 1 opens the book the hint names; otherwise the program's banner book is shown.
        if (click.tag == 1)
            OpenHelpBook(click.hint);
        else
            nEMFbanner::ShowBanner("Kartolo", BaseFolder + "banner.lfn");
        return true;
    }
    if (IsBitmapUtilityItem(name)) {
        // The tag is passed on untouched as the utility code; the name has only served to
        // recognise the item.
        PostCommand(kBitmapUtilityCommand, click.tag);
        return true;
    }
    if (name == "ConvertMultipleFiles") {
        ConvertMultipleImages();
        return true;
    }
    if (name == "ReduceSizeConvertMultipleFiles") {
        ReduceMultipleImages();
        return true;
    }
    if (name == "ShowVectorRubberSheet" || name == "ShowBitmapRubberSheet") {
        // The item opens its window, or closes it while it is the one open.
        const bool vector = name == "ShowVectorRubberSheet";
        // At most one rubber sheet window is handled here, and its frame's withoutImage tells the
        // vector kind from the bitmap kind.
        if (TDlgRubber* window = RubberSheetWindow()) {
            // Only the item of the open kind closes the window. With the vector sheet open, a
            // click on "ShowBitmapRubberSheet" compares true with false and changes nothing.
            if (window->Frame()->withoutImage == vector)
                CloseRubberSheetManager();
        } else {
            // Reached only when no such window is open; the argument is 1 for the vector sheet and
            // 0 for the bitmap sheet.
            PostCommand(kOpenRubberSheet, vector ? 1 : 0);
        }
        return true;
    }
    if (name == "LiveLayerReport" || name == "MergeDataTableWithLiveData") {
        if (TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr) {
            if (name == "LiveLayerReport")
                OpenLiveReport(*live, m_mapFrame->MapPanel(), true);
            else
                MergeTableIntoLiveData(*live);
        }
        return true;
    }
    if (name == "EditData" || name == "DefineDataFields") {
        if (Tlive* editing = m_mapFrame ? m_mapFrame->EditingState() : nullptr) {
            if (name == "EditData")
                OpenLiveDataDialog(*editing);
            else
                OpenLiveFieldsDialog(*editing);
        }
        return true;
    }
    if (name == "SaveData" || name == "ClearData" || name == "SaveFieldsAsDataTemplate") {
        if (TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr)
            LiveDataItemClick(name, *live);
        return true;
    }
    if (name == "LiveLayerLabelOptions") {
        if (TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr)
            OpenLiveLabelOptions(live->ProjectFile());
        return true;
    }
    if (name == "UseAccessTableForLiveData") {
        // The check mark follows what the call returns and not the click, so an attempt that does
        // not end with an active link leaves the item unchecked.
        const bool active = OpenAccessLink();
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, active);
        return true;
    }
    if (name == "UpdateTableFromVectorFile") {
        UpdateTableFromVectorFile();
        return true;
    }
    if (name == "OpenProject" || name == "babyOpenProject") {
        mOpenClick();
        return true;
    }
    if (name == "ImportArchivedProject") {
        Importarchivedproject1Click();
        return true;
    }
    if (name == "BasedOnDirectoryOfFiles") {
        Basedondirectoryoffiles1Click();
        return true;
    }
    if (name == kPackageAboutName) {
        PackageAboutClick(click.tag);
        return true;
    }
    if (name == "Exit" || name == "babyExit") {
        // The question comes before the command is posted, so a refusal leaves the program running
        // with nothing queued. Without a map frame there is nothing to ask about.
        if (!m_mapFrame || m_mapFrame->ConfirmClear())
            PostCommand(kCloseProgram, 0);
        return true;
    }
    if (name == "ApplySnapRulesToDimensions") {
        // The live layer's switch, kept for the next start as the layer reads it there.
        if (TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr) {
            // Flipped first and written second, so the file receives the new state. Without a live
            // layer neither happens and the stored value stays.
            live->snapDimensions = !live->snapDimensions;
            IniWriteText(PathOfConfigFile(), "defaults", "snap dimensions",
                         live->snapDimensions ? "yes" : "no");
            PostCommand(kLiveRepaint, 0);
        }
        return true;
    }
    if (name == "babyHiddenExit") {
        // As Exit does, a changed project or live layer is asked about, once the lock opened.
        if (QuitLockOpens() && (!m_mapFrame || m_mapFrame->ConfirmClear()))
            PostCommand(kCloseProgram, 0);
        return true;
    }
    if (name == "ReturnToFirstView" || name == "ReturnToPreviousView") {
        if (m_mapFrame) {
            if (name == "ReturnToFirstView")
                m_mapFrame->ReturnToFirstView();
            else
                m_mapFrame->ReturnToPreviousView();
        }
        return true;
    }
    if (name == "GoToObjectID") {
        if (m_mapFrame)
            GoToObjectId(*m_mapFrame);
        return true;
    }
    if (name == "LiveLayerActions") {
        // The repaint is posted only when the dialogue reports true, that is, not when there is no
        // live layer or the dialogue returns false.
        if (m_mapFrame && m_mapFrame->LiveLayer() && ShowLiveLayerActions(*m_mapFrame->LiveLayer()))
            PostCommand(kLiveRepaint, 0);
        return true;
    }
    if (name == "FloodFillOptions") {
        OpenFloodOptions();
        return true;
    }
    if (name == "NewObjectOptions" || name == "CutterOptions" || name == "SaveOptions") {
        if (name == "NewObjectOptions")
            OpenNewObjectOptions();
        else if (name == "CutterOptions")
            OpenCutterOptions();
        else
            OpenSaveOptions();
        return true;
    }
    if (name == "SquareCells" || name == "SquareGrid" || name == "HexagonalCells" ||
        name == "CircularBands") {
        // The item's tag is the cell type.
        if (m_mapFrame)
            OpenCellsDialog(click.tag, m_mapFrame->LiveLayer());
        return true;
    }
    if (name == "RefreshProject" || name == "HiddenRefresh") {
        // The cycle after a project loaded: the redraw follows once Ctrl is up.
        m_redrawPending = true;
        // The tag is left alone while it is CommandTextTag, so that a refresh does not displace a
        // command text the same timer is serving.
        if (m_timer2Tag != CommandTextTag)
            m_timer2Tag = 0;
        // A running timer is not started again, because that would begin its interval anew and put
        // off the work it already holds.
        if (!m_timer2.isActive())
            m_timer2.start();
        return true;
    }
    if (name == "ProjectManager" || name == "CurrentProjectProjectManager" || name == "ToolsProjectManager") {
        ProjectManagerClick();
        return true;
    }
    if (const TgpsUtilityItem* item = GpsUtilityItem(name)) {
        // Passes the tag from the table entry and not click.tag, unlike most of the branches that
        // use a number.
        RunGpsUtility(item->tag);
        return true;
    }
    if (IsSystemSetUpItem(name)) {
        // The hidden item of the reduced menu opens the preferences page.
        SystemSetUpClick(name == "babyHiddenPreferences" ? kPreferencesSubCommand : click.tag);
        return true;
    }
    if (name == "HiddenScreenSave") {
        GrabToTempFile(this, true);
        return true;
    }
    // Like the selection test above, this both recognises and handles the names; false only means
    // that the search goes on.
    if (SaveImageItemClick(name))
        return true;
    if (name == "ToClipboardBmpFormat") {
        if (m_mapFrame && m_mapFrame->MapPanel())
            GrabToClipboard(m_mapFrame->MapPanel());
        return true;
    }
    // Nothing recognised the name. MenuActionClicked does not look at the result, so for a click
    // in the menu this means that nothing happens.
    return false;
}

// Turns the save and clipboard items into one command, kSaveScreenImage, whose argument is the
// kind of image. "AsSymbol" is the exception that does its work here. False tells MenuItemClick
// that the name is not one of these.
bool TKartolo::SaveImageItemClick(const std::string& name) {
    constexpr int32_t kSaveScreenImage = 1014;
    // False also when the map frame or its layer manager is absent, so the two page kinds are used
    // only for a real page.
    const bool page = m_mapFrame && m_mapFrame->LayerManager() && m_mapFrame->LayerManager()->isPage;
    if (name == "AsEnhancedMetafileEmf" || name == "babyAsEnhancedMetafileEmf") {
        // The same item gives two kinds of output: the page as a metafile when the project is a
        // page, the map view otherwise. The bitmap item below chooses in the same way.
        PostCommand(kSaveScreenImage, page ? TMapFrame::kImagePageMetafile : TMapFrame::kImageMetafile);
        return true;
    }
    if (name == "AsBitmap" || name == "babyAsBitmap") {
        PostCommand(kSaveScreenImage, page ? TMapFrame::kImagePageBitmap : TMapFrame::kImageBitmap);
        return true;
    }
    if (name == "AsGoogleEarthOverlay" || name == "ViewInGoogleEarth") {
        PostCommand(kSaveScreenImage,
                    name == "ViewInGoogleEarth" ? TMapFrame::kImageEarthView : TMapFrame::kImageEarthOverlay);
        return true;
    }
    if (name == "ActiveSVG" || name == "PassiveSVG") {
        PostCommand(kSaveScreenImage, name == "ActiveSVG" ? TMapFrame::kImageActiveSvg : TMapFrame::kImagePassiveSvg);
        return true;
    }
    if (name == "ToClipboardEmfFormat") {
        PostCommand(kSaveScreenImage, TMapFrame::kImageClipboard);
        return true;
    }
    if (name == "AsSymbol") {
        // The view of the live layer's extent, without labels, is left as "preview.emf" and
        // stored as a symbol from there.
        SendCommand(kZoomToExtent, 1);
        // Sent and not posted: the lines below look for the file this command leaves, so it must
        // have finished before they run. The zoom comes first because it sets the extent that goes
        // into the picture.
        SendCommand(kSaveScreenImage, TMapFrame::kImageSymbol);
        const std::string preview = TempFolder() + "preview.emf";
        // A missing file means that no picture was made; nothing is then stored as a symbol.
        if (FileIsThere(preview))
            SaveAsSymbol(preview);
        // Removed whether or not a symbol was stored, so that a later click cannot pick up an old
        // picture.
        DeleteFileIfThere(preview);
        return true;
    }
    if (name == "SaveVectorLayersAsADRAFile") {
        // The number of layers is read from the working copy, where a missing entry counts as 0
        // and gives the message.
        if (m_mapFrame && IniDoubleOr(m_mapFrame->workingCopy, "Map", "layers", 0) <= 0)
            ShowError("No layers present");
        else
            PostCommand(kSaveScreenImage, TMapFrame::kImageDrawing);
        return true;
    }
    return false;
}

// Handles the selection items of both menus. False means that the name is not one of them; true
// means that it is, even if there was no live layer and nothing was done.
bool TKartolo::SelectionItemClick(const std::string& item) {
    // Takes the reduced menu's prefix off, so "babyCut" becomes "Cut" and one set of branches
    // serves both menus. A name without the prefix passes unchanged.
    const std::string name = item.rfind("baby", 0) == 0 ? item.substr(4) : item;
    static const char* const kItems[] = {"Cut",           "Copy",
                                         "Paste",         "Delete",
                                         "SelectAll",     "CancelSelection",
                                         "SaveSelection", "ShowSelectionManager"};
    if (std::find_if(std::begin(kItems), std::end(kItems), [&](const char* each) { return name == each; }) ==
        std::end(kItems))
        return false;
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    // Returns true because the name does belong here: the caller should stop searching although
    // there is nothing to work on.
    if (live == nullptr)
        return true;
    if (name == "Cut") {
        CutSelection(*live);
    } else if (name == "Copy") {
        CopySelection(*live);
    } else if (name == "Paste") {
        std::string file;
        // Supplies the name of the file the copied group is kept in; pasting loads from that file
        // and needs no selection.
        CopyGroupFileName(file);
        PasteSelection(*live, file);
    } else if (name == "Delete") {
        DeleteSelection(*live);
    } else if (name == "SelectAll") {
        SelectAllLiveObjects(*live);
    } else if (name == "CancelSelection") {
        // Clears as the manager's Clear button does, also while its Find page shows.
        if (TSelectionWindow* window = SelectionWindowOf(*live))
            window->Frame()->ClearSelection(true);
    } else if (name == "SaveSelection") {
        // Starts empty; a cancelled choice skips the save.
        std::string file;
        if (ChooseSaveFile(kSelectionPickerSlot, file, "dra"))
            SaveSelectionAs(*live, file);
    } else {
        // The list above leaves only "ShowSelectionManager" for this branch. The switch is flipped
        // first, and the window, the configuration file and the check mark then follow its new
        // value.
        SelectionManagerHidden = !SelectionManagerHidden;
        if (SelectionManagerHidden)
            CloseSelectionManager(*live);
        else
            ShowSelectionManager(*live, 0);
        // The key says "hide", so a manager now showing is stored as "no" while its menu item is
        // checked. SetMenuChoice reads the same key when the full menu is chosen.
        IniWriteText(PathOfConfigFile(), "Select", "Hide selection manager",
                     SelectionManagerHidden ? "yes" : "no");
        if (QAction* manager = MenuItem("ShowSelectionManager"))
            SetMenuChecked(manager, !SelectionManagerHidden);
    }
    return true;
}

// Runs one set-up page and applies what it changed: the relevant preferences are read before the
// page opens, read again after it closes, and compared, so that costly steps such as rearranging
// the window or switching the menu happen only when needed. Parts that can simply be refreshed are
// refreshed each time.
void TKartolo::SystemSetUpClick(int32_t tag) {
    const std::string mainIni = PathOfConfigFile();
    // Outside the full menu the set-up can be locked in the configuration file. Only "no" locks
    // it, in any case of letters; a missing entry reads as empty and leaves it open.
    if (ScreenConfiguration() != kFullMenuConfiguration &&
        LowerText(platform::GetPrivateProfileString("defaults", "setup enabled", "", mainIni)) == "no")
        return;
    // Gives the percentage really in force: text that is no number, or a number outside 100 to
    // 200, counts as 100. So 150 stays 150 and 250 becomes 100, and a change from 90 to 250 asks
    // for no restart, since both mean 100.
    const auto scaling = [] {
        int32_t factor = 100;
        if (!ParseInteger(ReadPreference("Screen:Scaling factor for fonts, dialog boxes etc (as percentage)"),
                          factor) ||
            factor < 100 || factor > 200)
            factor = 100;
        return factor;
    };
    // The menu choice in force at the moment of the call. Configurations other than the full menu
    // that lie below the editing one dictate their menu; otherwise the stored preference decides,
    // and an unreadable one means the full menu.
    const auto menuChoiceNow = [] {
        int32_t choice = kFullMenuChoice;
        if (ScreenConfiguration() != kFullMenuConfiguration && ScreenConfiguration() < kEditingConfiguration)
            return ConfigurationMenu();
        if (ParseInteger(ReadPreference("Screen:Configuration"), choice))
            return static_cast<int>(choice);
        return kFullMenuChoice;
    };
    // These values must be read before the command below, which may overwrite them; afterwards
    // there would be nothing left to compare with.
    const int scalingBefore = scaling();
    const std::string scrollBarsBefore = ReadPreference("Screen:Hide scroll bars");
    const std::string layerManagerBefore = ReadPreference("Screen:use on-screen layer manager");
    const std::string cleanScreenBefore = ReadPreference("Screen:clean screen");
    const int menuChoiceBefore = menuChoiceNow();
    const std::string screenTemplateBefore =
        platform::GetPrivateProfileString("default", "screen template", "", mainIni);

    // Called directly and not posted, because everything after it depends on the page having been
    // closed.
    HandleCommand(1109, tag, 0, {});

    if (scaling() != scalingBefore)
        InformUser("You must restart Kartolo for the new scaling factor to take effect");
    const int menuChoice = menuChoiceNow();
    if (m_mapFrame) {
        // Only three settings call for a new arrangement: the menu choice, the scroll bars and the
        // layer manager. If all are unchanged, the frame is just fitted again.
        if (menuChoice == menuChoiceBefore && ReadPreference("Screen:Hide scroll bars") == scrollBarsBefore &&
            ReadPreference("Screen:use on-screen layer manager") == layerManagerBefore) {
            m_mapFrame->FitToOwner();
        } else {
            m_mapFrame->hideBorders = ReadPreference("Screen:Hide scroll bars") == "yes";
            m_mapFrame->layerManagerOn =
                LowerText(ReadPreference("Screen:use on-screen layer manager")) == "yes";
            // The frame learns the choice before its controls are arranged. SetMenuChoice then
            // switches the window's menu bar and hands it to the frame, and last the current
            // window mode is applied again, unchanged, to the new arrangement.
            m_mapFrame->menuChoice = menuChoice;
            m_mapFrame->ArrangeControls(ScreenConfiguration());
            SetMenuChoice(menuChoice);
            SetWindowMode(m_windowMode);
        }
    }
    if (TMenuStrip* strip = MenuStrip()) {
        strip->clock = LowerText(ReadPreference("Screen:show clock on menu bar")) == "yes";
        strip->update();
    }
    // Only "yes" has an effect here; any other value leaves the switch as the session has set it.
    if (ScreenConfiguration() == kFullMenuConfiguration &&
        LowerText(ReadPreference("Editing:Hide selection manager")) == "yes")
        SelectionManagerHidden = true;
    if (m_mapFrame) {
        // Anything but "no" shows the scale bar, an empty preference included.
        if (LowerText(ReadPreference("Screen:show scale bar")) != "no")
            m_mapFrame->ShowScaleBar();
        // The window mode is set only when this preference itself changed, so a mode reached in
        // another way is kept when some other page was edited.
        if (ReadPreference("Screen:clean screen") != cleanScreenBefore)
            SetWindowMode(LowerText(ReadPreference("Screen:clean screen")) == "yes" ? 1 : 0);
        m_mapFrame->RebuildLayerManager();
    }
    RefreshCaption();
    if (!m_mapFrame)
        return;
    // The tool column may have been edited: the custom tool box is built again and runs down the
    // window's client height.
    if (TCustom* box = m_mapFrame->CustomBox())
        box->Load(m_mapFrame->workingCopy);
    // Comes after the tool box has been loaded, so that the fitting takes its new contents into
    // account.
    m_mapFrame->FitToOwner();
    // Any line option other than 1 is stored as 0 in the editing state.
    if (Tlive* editing = m_mapFrame->EditingState())
        editing->lineOption = LiveLineOptions() == 1 ? 1 : 0;
    // A project with its own style set is left alone. One without follows the default set, which
    // may just have been edited, and the global projection values are taken again from the frame's
    // converter.
    if (!m_mapFrame->HasOwnStyleSet()) {
        m_mapFrame->TakeDefaultStyleSet();
        ProjectionCode = m_mapFrame->Converter().ProjectionCode;
        // Depends on ProjectionCode and must be set whenever that changes. Code 100 gives true;
        // ProjectManagerClick keeps the same pair in step.
        MapInDegrees = ProjectionCode == kDegreesProjection;
    }
    // Done last, so that a newly chosen template is applied to the window as the steps above left
    // it. An unchanged setting does not apply the template again.
    if (platform::GetPrivateProfileString("default", "screen template", "", mainIni) != screenTemplateBefore)
        ApplyScreenTemplate();
}

void TKartolo::ProjectManagerClick() {
    if (!m_mapFrame)
        return;
    // The lines below rely on the manager having finished its work when this returns.
    OpenProjectManager(m_mapFrame);
    // Tested a second time because the frame may have gone while the manager was open; the lines
    // below would then use a null pointer.
    if (!m_mapFrame)
        return;
    // The project's projection may have been changed in the manager, so the converter is set up
    // again from the working copy before the two global values are taken from it.
    m_mapFrame->Converter().SetUp(m_mapFrame->workingCopy, "projection");
    ProjectionCode = m_mapFrame->Converter().ProjectionCode;
    MapInDegrees = ProjectionCode == kDegreesProjection;
    m_mapFrame->RebuildLayerManager();
}

// Must be called only with a name that is in kOptionItems: the entry found is used without a test
// for null. MenuItemClick makes that check first.
void TKartolo::FlipOption(const TmenuClick& click) {
    const ToptionItem* item = OptionItem(click.name);
    // A reference to the switch itself, so the flip below changes the program's setting and not a
    // copy.
    bool& setting = PreferenceSwitches.*(item->setting);
    setting = !setting;
    // Written after the flip, so the file holds the new state: a switch that was on is stored as
    // "no".
    IniWriteText(PathOfConfigFile(), item->section, item->key, setting ? "yes" : "no");
    if (item->repaint)
        PostCommand(kLiveRepaint, 0);
}

void TKartolo::AskScale() {
    if (!m_mapFrame)
        return;
    int64_t scale = 0;
    // The present scale of the view is passed so that the question can start from it. Nothing is
    // posted when no scale is given.
    if (AskNewScale(m_mapFrame->MetresPerPixel(), scale))
        PostCommand(kSetScale, static_cast<int32_t>(scale));
}

// The address opens only once the machine is on line.
void TKartolo::menuWWWClick(QAction* sender) {
    // The sender is tested first, so a call without an item does not start a connection check.
    if (sender && EnsureInternetConnection())
        OpenInBrowser(MenuHint(sender));
}

// Decides by the item's hint what to open: a web address, a document by its extension, a help
// book, or a command for the main window. The order matters, since the tests look for parts of the
// text: an address ending in ".pdf" is caught as an address first. False means that nothing
// suitable was found or opened.
bool TKartolo::libraryClick(const TmenuClick& click) {
    // Only for the tests. The hint itself is passed on as written, because file names can be
    // sensitive to case.
    const std::string hint = LowerText(click.hint);
    // Looks up the program for an extension and starts it with the hint. The quotation marks keep
    // a path with spaces together as one argument; without a program nothing is started and the
    // result is false.
    const auto openWith = [&](const char* extension) {
        const std::string program = ProgramForExtension(extension);
        if (program.empty())
            return false;
        ActivateOrRun("", program, "\"" + click.hint + "\"");
        return true;
    };
    // The maker's pages (the manual download) are web addresses.
    if (StartsWith(hint, "http://") || StartsWith(hint, "https://"))
        return OpenInBrowser(click.hint);
    // Counts as handled even without a program, since the user has been told. The other document
    // kinds pass the failure back to the caller without a message.
    if (Contains(hint, ".pdf")) {
        if (!openWith("pdf"))
            OsTellUser("Adobe Acrobat is not present");
        return true;
    }
    if (Contains(hint, ".doc"))
        return openWith("doc");
    // Pages ending in ".asp" are opened by the program registered for "htm".
    if (Contains(hint, ".htm") || Contains(hint, ".asp"))
        return openWith("htm");
    if (Contains(hint, ".txt"))
        return openWith("txt");
    if (Contains(hint, ".lfn")) {
        // Tag 2 shows a single page under the item's caption; other tags open the hint as a book.
        if (click.tag == 2)
            ShowHelpPage(click.caption, click.hint);
        else
            OpenHelpBook(click.hint);
        return true;
    }
    // Both are filled in by WindowCommandOfHint. Items with a submenu are left out, as a click on
    // them only opens their menu.
    uintptr_t window = 0;
    int32_t command = 0;
    if (!click.hasItems && WindowCommandOfHint(hint, window, command)) {
        // "<window>.win,<command>": the command goes to that window as "wm_kartolo". Items come
        // from command texts other programs may send, so only this program's own main window
        // is a target: a hint naming any other window is refused.
        if (window != MainFormWindow())
            return false;
        return platform::PostMessage(static_cast<platform::WindowId>(window), InternalCommandMessage,
                                     static_cast<platform::MessageParam>(command), 0);
    }
    return false;
}

// The result is dropped, so an item whose hint fits none of the known kinds does nothing and says
// nothing.
void TKartolo::AddedMenuItemClick(QAction* item) {
    libraryClick(ClickOf(item));
}

void TKartolo::UserLayerClick(const std::string& item) {
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    if (!live)
        return;
    // Empty when no user layer is chosen. Saving and deleting then do nothing, while clearing
    // still empties the live layer.
    const std::string file = CurrentUserLayer();
    if (item == "babyClearMyLayer") {
        // Clearing only lets go of the file and empties the live layer; the file itself stays on
        // disk. Forgetting the name keeps a later save from overwriting it with the cleared layer.
        SetCurrentUserLayer("");
        PostCommand(kClearLive, 0);
    } else if (item == "babySaveMyLayer") {
        // The saved layer replaces the file whole: the old one stays until the new one is written.
        if (!file.empty() && !live->SaveToFile(file) && live->ObjectCount() > 0) {
            // Shown only when writing failed and the layer holds objects; a failure with an empty
            // layer passes without a message.
            platform::MessageBoxRequest request;
            request.caption = "Save";
            request.text = file + " could not be written; the file stays as it was.";
            request.icon = platform::MessageIcon::Warning;
            platform::ShowMessageBox(request);
        }
    } else if (!file.empty()) {
        platform::MessageBoxRequest request;
        request.caption = "Confirm";
        const std::string name = FileNameOf(file);
        // The name is shown without its extension: "roads.dra" becomes "roads". In a name without
        // a dot, rfind gives npos and the whole name is kept.
        request.text = "Do you really want to delete \"" + name.substr(0, name.rfind('.'));
        request.icon = platform::MessageIcon::Question;
        request.buttons = platform::MessageButtons::YesNo;
        // Anything but a clear yes leaves the file, the current layer and the live objects as they
        // are.
        if (platform::ShowMessageBox(request) != platform::AnswerYes)
            return;
        // From here on the answer was yes: the file goes first, then the reference to it, and the
        // emptying of the live layer is posted to follow.
        DeleteFileIfThere(file);
        SetCurrentUserLayer("");
        PostCommand(kClearLive, 0);
    }
}
