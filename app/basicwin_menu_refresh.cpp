// SPDX-License-Identifier: GPL-3.0-or-later
// What the main menus show when they open: captions with the project's numbers, the lists of
// recent files and scales, and the items only some states allow.
#include "app/basicwin.h"

#include "app/GridMenu.h"
#include "app/MapCommands.h"
#include "app/SnapChoice.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "app/nScreenConfig.h"
#include "app/nTracker.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "live/nDlgSelect.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/FileSystem.h"
#include "platform/PrinterList.h"
#include "platform/Profile.h"
#include "raster/TDlgRubber.h"
#include "raster/TRubber.h"

#include <QAction>

#include <algorithm>

namespace {

// Brings a menu up to date when its name is passed to RefreshMenu, which picks the method for that
// menu. That method reads the state afresh from the map frame, its live layer, the preferences and
// the project file, then writes it into captions, checks, visibility and enabled flags. The recent
// and scale lists are rebuilt instead: old items are deleted, then new ones are added that borrow
// the draw and measure handlers of a fixed item in the same menu. The frame and its live layer can
// both be null, and the handlers that need them on a click look them up again then.
constexpr int kMostRecentItems = 5;
constexpr int kRecentLayers = -2;
constexpr int kRecentLiveFiles = -1;
constexpr int kMapProjects = 0;
constexpr int kPageProjects = 4;
// The list of recent files, layers and scales after these items is rebuilt on opening.
constexpr const char* kScaleItemPrefix = "scale";

// The count is read from the frame's working copy with "0" as the default, so a null frame, a
// project without the key and a count of zero all give false.
bool ProjectHasGazetteers(const TMapFrame* frame) {
    return frame && ParseInteger(platform::GetPrivateProfileString("Navigate", "gazetteers", "0",
                                                                   frame->workingCopy)) > 0;
}

// The file that holds the objects the live layer copied.
std::string CopyGroupFile() {
    std::string file;
    CopyGroupFileName(file);
    return file;
}

// The sub-items of the item's menu after the named one are deleted.
void DeleteItemsAfter(QAction* menuItem, QAction* last) {
    if (!menuItem || !menuItem->menu())
        return;
    // The list is a copy, so deleting an action, which also takes it out of the menu, does not
    // shift the positions still to be visited. With items A, Exit, r1, r2 and Exit as the last to
    // keep, from is 1 and the loop deletes r1 and r2.
    const QList<QAction*> items = menuItem->menu()->actions();
    const qsizetype from = items.indexOf(last);
    // indexOf gives -1 when the item is not in this menu. Without this return the loop would start
    // at 0 and delete the whole menu.
    if (from < 0)
        return;
    for (qsizetype i = from + 1; i < items.size(); ++i)
        delete items[i];
}

void SetCaption(QAction* item, const std::string& caption) {
    if (item)
        item->setText(QString::fromStdString(caption));
}

void Show(QAction* item, bool shown) {
    if (item)
        item->setVisible(shown);
}

// A missing key counts as 0 layers and a negative number is raised to 0, so captions never show a
// count below zero.
int LayerCount(const std::string& project) {
    if (project.empty())
        return 0;
    return std::max(0, ParseInteger(platform::GetPrivateProfileString("Map", "layers", "0", project)));
}

// "Print", then on a second line the printer it prints on. With no printer known there is no
// second line, so the item is one row high, not a row with an empty line under it.
std::string PrintCaption() {
    const std::string printer = platform::CurrentPrinterName();
    return printer.empty() ? "Print" : "Print   |" + printer;
}

} // namespace

// Names are matched exactly and an unknown one changes nothing. A submenu is refreshed under its
// own name, apart from its parent: "Navigate" sets the caption of the ZoomToScale item, while
// "ZoomToScale" rebuilds the scales inside it. Some branches serve several names, so their methods
// must cope with items that are absent from the menu in use.
void TKartolo::RefreshMenu(const std::string& name) {
    if (name == "File")
        RefreshFileMenu();
    else if (name == "babyFile")
        RefreshBabyFileMenu();
    else if (name == "NewProject")
        RefreshNewProjectMenu();
    else if (name == "SendAsEMail")
        RefreshMailMenu();
    else if (name == "LiveLayerOptions")
        RefreshLiveOptionsMenu();
    else if (name == "Edit")
        RefreshEditMenu();
    else if (name == "Markers")
        RefreshMarkersMenu();
    else if (name == "LiveLayerData")
        RefreshLiveDataMenu();
    else if (name == "Tools" || name == "babyTools")
        RefreshToolsMenu();
    else if (name == "Dimensions")
        RefreshDimensionsMenu();
    else if (name == "WhenDrawingSnapVerticesTo")
        RefreshSnapMenu();
    else if (name == "SnapToGrid")
        RefreshSnapGridMenu();
    else if (name == "Navigate")
        RefreshNavigateMenu();
    else if (name == "babyNavigate")
        AllowItem("babyGazetteer", ProjectHasGazetteers(m_mapFrame));
    else if (name == "AsScaleableVectorGraphicSVG")
        RefreshSvgMenu();
    else if (name == "ZoomToScale")
        RefreshScaleMenu();
    else if (name == "Utilities")
        RefreshUtilitiesMenu();
    else if (name == "ViewBitmap" || name == "ConvertFileFormat" || name == "BitmapUtilitiesMakeExtract")
        RefreshBitmapMenus();
}

void TKartolo::RefreshFileMenu() {
    // With no frame the name stays empty, which LayerCount turns into 0 layers and the template
    // test below turns into the "project" wording.
    const std::string project = m_mapFrame ? m_mapFrame->workingCopy : std::string();
    const std::string layers = " [" + std::to_string(LayerCount(project)) + " layers]";
    SetCaption(MenuItem("CurrentProject"), "Current project" + layers);
    SetCaption(MenuItem("ProjectManager"), "Project Manager" + layers);
    // The empty name is ruled out first, so ProjectKind is asked only about a named project.
    const bool isTemplate = !project.empty() && ProjectKind(project) == kPageProjects;
    SetCaption(MenuItem("SaveProject"), isTemplate ? "Save template" : "Save project");
    SetCaption(MenuItem("SaveProjectAs"), isTemplate ? "Save template as" : "Save project as");
    SetCaption(MenuItem("RefreshProject"), isTemplate ? "Refresh template" : "Refresh project");
    SetCaption(MenuItem("Print"), PrintCaption());
    // The page preview follows the screen template's shape.
    Show(MenuItem("PrintPreview"), MapAspectRatio != 0);
    QAction* file = MenuItem("File");
    QAction* exitItem = MenuItem("Exit");
    // Exit is the last fixed item and the recent projects follow it. The old ones have to go
    // before the new ones are added, or the list would grow at each opening.
    DeleteItemsAfter(file, exitItem);
    // The new items reuse Exit's draw and measure handlers. A click passes on the item's hint, not
    // its caption, as the project to open.
    AddRecentItems(kMapProjects, file->menu(), kMostRecentItems, MenuDrawHandler(exitItem),
                   MenuMeasureHandler(exitItem),
                   [this](QAction* item) { OpenProjectFromMenu(MenuHint(item)); });
}

void TKartolo::RefreshBabyFileMenu() {
    const std::string label = UserLayerLabel();
    SetCaption(MenuItem("babyClearMyLayer"), "Clear " + label);
    SetCaption(MenuItem("babySaveMyLayer"), "Save " + label);
    SetCaption(MenuItem("babyDeleteMyLayer"), "Delete " + label);
    SetCaption(MenuItem("babySaveMyLayerAs"), "Save " + label + " as..");
    // Without a frame the configuration comes from the screen settings, so the right items can
    // still be shown or hidden before a map is open.
    const int configuration = m_mapFrame ? m_mapFrame->configurationCode : ScreenConfiguration();
    const bool editing = configuration == kEditingConfiguration;
    // Editing includes printing. The editing configuration shows the delete, save, print and image
    // items, view-and-print shows just the print and image items, and other configurations show
    // none of them.
    const bool printing = editing || configuration == kViewAndPrintConfiguration;
    for (const char* name : {"babyDeleteMyLayer", "babySaveMyLayer", "babySaveMyLayerAs"})
        Show(MenuItem(name), editing);
    const bool content = m_mapFrame && m_mapFrame->LiveLayer() && m_mapFrame->LiveLayer()->HasContent();
    const bool current = !CurrentUserLayer().empty();
    if (QAction* clear = MenuItem("babyClearMyLayer"))
        clear->setEnabled(content);
    // Saving and deleting need a current user layer as well as content, whereas clearing needs
    // content alone.
    for (const char* name : {"babySaveMyLayer", "babyDeleteMyLayer"})
        if (QAction* item = MenuItem(name))
            item->setEnabled(content && current);
    for (const char* name : {"babyPrint", "babySaveScreenImage"})
        Show(MenuItem(name), printing);
    if (printing)
        SetCaption(MenuItem("babyPrint"), PrintCaption());
    // The frame and live layer are fetched again inside the handler, because it runs on a later
    // click and not while the menu is being filled.
    if (QAction* openLayer = MenuItem("babyOpenLayer"); openLayer && m_mapFrame)
        FillUserLayerMenu(openLayer, m_mapFrame->projectFile, [this](QAction* item) {
            TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
            if (!live)
                return;
            const std::string file = MenuHint(item);
            // Clearing first makes the chosen layer replace what is on the live layer. The recent
            // live files in RefreshEditMenu leave this step out and are added to what is there.
            live->Clear();
            SetCurrentUserLayer(file);
            live->AddFile(file);
            m_mapFrame->TakeInFileExtent(file, false);
            PostCommand(kLiveRepaint, 0);
        });
}

// An item is enabled only if the caller allows it and MenuItemRuns agrees, so passing true is not
// enough by itself. Code here that calls setEnabled directly skips the second test. A name without
// an item is ignored.
void TKartolo::AllowItem(const std::string& name, bool allowed) {
    if (QAction* item = MenuItem(name))
        item->setEnabled(allowed && MenuItemRuns(name));
}

void TKartolo::RefreshNewProjectMenu() {
    // The existence of the copy file decides this item, by the same test that enables Paste in
    // RefreshEditMenu.
    AllowItem("BasedOnCopiedSelection", FileIsThere(CopyGroupFile()));
    QAction* newProject = MenuItem("NewProject");
    QAction* last = MenuItem("ImportArchivedProject");
    DeleteItemsAfter(newProject, last);
    // Recent layers follow the import item, and a click starts a new map from the layer file held
    // in the item's hint.
    AddRecentItems(kRecentLayers, newProject->menu(), kMostRecentItems, MenuDrawHandler(last),
                   MenuMeasureHandler(last), [this](QAction* item) { NewMapFromLayerFile(MenuHint(item)); });
}

void TKartolo::RefreshEditMenu() {
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    const bool content = live && live->HasContent();
    // The entries' flags are searched, since a list with entries does not by itself mean a
    // selection: flags 0, 0, 1 give true, while 0, 0 or an empty list give false.
    const bool selection = live && std::any_of(live->selection.begin(), live->selection.end(),
                                               [](const ThitRec& entry) { return entry.selected != 0; });
    // The same rules for the reduced menu's copies of the first items.
    const bool full = m_menuChoice == kFullMenuChoice;
    // The reduced menu's items have the same names with "baby" in front, so "Paste" becomes
    // "babyPaste" and one set of rules serves both menus.
    const std::string prefix = full ? "" : "baby";
    AllowItem(prefix + "Paste", FileIsThere(CopyGroupFile()));
    // As soon as anything is selected this is disabled, even if other objects are still
    // unselected.
    AllowItem(prefix + "SelectAll", !selection && content);
    for (const char* name : {"Cut", "Copy", "Delete", "CancelSelection"})
        AllowItem(prefix + name, selection);
    // The items from here on are refreshed for the full menu alone, including the list of recent
    // live files.
    if (!full)
        return;
    AllowItem("SaveSelection", selection);
    if (QAction* manager = MenuItem("ShowSelectionManager"))
        SetMenuChecked(manager, !SelectionManagerHidden);
    if (QAction* data = MenuItem("LiveLayerData"))
        SetMenuChecked(data, PreferenceSwitches.useLiveData);
    for (const char* name : {"SaveLiveLayer", "AddLiveLayerTo", "ClearLiveLayer"})
        if (QAction* item = MenuItem(name))
            item->setEnabled(content);
    // Each rubber-sheet item is checked while its window is open and usable only while the
    // other one's is not.
    const TDlgRubber* rubber = RubberSheetWindow();
    // Both flags come from one window, so at most one is true. A window without an image checks
    // the vector item and disables the bitmap one; with no window both are unchecked and enabled.
    const bool vectorOpen = rubber && rubber->Frame()->withoutImage;
    const bool bitmapOpen = rubber && !rubber->Frame()->withoutImage;
    if (QAction* vector = MenuItem("ShowVectorRubberSheet")) {
        SetMenuChecked(vector, vectorOpen);
        vector->setEnabled(!bitmapOpen);
    }
    if (QAction* bitmap = MenuItem("ShowBitmapRubberSheet")) {
        SetMenuChecked(bitmap, bitmapOpen);
        bitmap->setEnabled(!vectorOpen);
    }
    if (QAction* rules = MenuItem("UseDataInheritanceRules"))
        SetMenuChecked(rules, live && live->RulesOn());
    QAction* edit = MenuItem("Edit");
    QAction* last = MenuItem("DraftMode");
    // The old list is deleted before the live layer is tested, so without a live layer the menu
    // shows no recent files instead of stale ones.
    DeleteItemsAfter(edit, last);
    if (!edit || !edit->menu() || !live)
        return;
    AddRecentItems(kRecentLiveFiles, edit->menu(), kMostRecentItems, MenuDrawHandler(last),
                   MenuMeasureHandler(last), [this](QAction* item) {
                       if (!m_mapFrame || !m_mapFrame->LiveLayer())
                           return;
                       const std::string file = MenuHint(item);
                       m_mapFrame->LiveLayer()->AddFile(file);
                       m_mapFrame->TakeInFileExtent(file, false);
                       PostCommand(kLiveRepaint, 0);
                   });
}

void TKartolo::RefreshLiveDataMenu() {
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    // The tests run from left to right, so the table is asked for its count only once the live
    // layer and the table are known to exist.
    const bool records =
        PreferenceSwitches.useLiveData && live && live->LiveTable() && live->LiveTable()->RecordCount() > 0;
    // Writing the layers file counts the project's data layers as the dialogues will see them.
    const bool inherit = records && m_mapFrame->WriteDataLayers() > 0;
    AllowItem("LiveLayerInheritDataFromLayers", inherit);
    AllowItem("LayersInheritDataFromLiveLayer", inherit);
    for (const char* name :
         {"MergeDataTableWithLiveData", "EditData", "SaveData", "ClearData", "SaveFieldsAsDataTemplate"})
        AllowItem(name, records);
    // Defining fields is the opposite case: it is offered while live data is switched on and there
    // are no records, which includes having no live layer or no table yet.
    AllowItem("DefineDataFields", PreferenceSwitches.useLiveData && !records);
}

void TKartolo::RefreshMarkersMenu() {
    const bool markers = m_mapFrame && m_mapFrame->LiveLayer() && m_mapFrame->LiveLayer()->HasMarkers();
    for (const char* name : {"SaveMarkersAs", "ClearMarkers"})
        if (QAction* item = MenuItem(name))
            item->setEnabled(markers);
}

void TKartolo::RefreshToolsMenu() {
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    const bool content = live && live->HasContent();
    const bool markers = live && live->HasMarkers();
    for (const char* name : {"Join", "MoveLiveLayer", "Snap", "Select", "babySelect"})
        AllowItem(name, content);
    // Markers alone are enough for editing an object, while the items above need live layer
    // content.
    for (const char* name : {"EditObject", "babyEditObject"})
        AllowItem(name, content || markers);
    if (QAction* hide = MenuItem("HideFurniture")) {
        TMapPanel* panel = m_mapFrame ? m_mapFrame->MapPanel() : nullptr;
        // The item appears only when the panel has furniture boxes, and its check tells whether
        // they are hidden at present.
        hide->setVisible(panel && !panel->Furniture().Boxes().empty());
        SetMenuChecked(hide, panel && panel->Furniture().Hidden());
    }
    // The Undo item of the menu in use shows the journal's last change.
    UndoMenuItem(MenuItem(m_menuChoice == kFullMenuChoice ? "Undo" : "babyUndo"));
}

void TKartolo::RefreshLiveOptionsMenu() {
    const TpreferenceSwitches& s = PreferenceSwitches;
    // Each row pairs an item with the preference its check shows, so a further switch needs only
    // another row.
    const std::pair<const char*, bool> checks[] = {
        {"ShowLiveSpots", s.liveSpots},       {"ShowLiveCorners", s.showCorners},
        {"ShowLiveVertices", s.showVertices}, {"ShowLabelLocatorsWhenEditing", s.showLabelLocators},
        {"UseEdgeEditing", s.useEdgeEditing},
    };
    for (const auto& [name, on] : checks)
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, on);
}

void TKartolo::RefreshNavigateMenu() {
    // Without a frame the items keep the state they had.
    if (!m_mapFrame)
        return;
    AllowItem("ByGazetteer", ProjectHasGazetteers(m_mapFrame));
    AllowItem("GoToSavedView", !m_mapFrame->savedViews.empty());
    SetCaption(MenuItem("ZoomToScale"),
               "Zoom to scale.. [1: " + ScaleText(m_mapFrame->MetresPerPixel()) + "]");
    // A single entry in the history does not enable the item; it takes two or more.
    if (QAction* previous = MenuItem("ReturnToPreviousView"))
        previous->setEnabled(m_mapFrame->zoomHistory.size() > 1);
    RefreshGridMenu([this](const std::string& name) { return MenuItem(name); });
    if (QAction* tracker = MenuItem("UseTracker")) {
        // A check takes effect only on a checkable action, so this comes before setChecked.
        tracker->setCheckable(true);
        tracker->setChecked(Tracker().tracking);
    }
}

void TKartolo::RefreshScaleMenu() {
    QAction* zoomToScale = MenuItem("ZoomToScale");
    QAction* custom = MenuItem("ZoomToScaleCustom");
    if (!zoomToScale || !custom)
        return;
    QMenu* menu = zoomToScale->menu();
    for (QAction* item : menu->actions())
        if (item != custom) {
            // The entry is erased while the object name can still be read. Left in place, it would
            // keep a pointer to a deleted action.
            m_menuItems.erase(item->objectName().toStdString());
            delete item;
        }
    int index = 0;
    for (const std::string& text : ScaleList()) {
        const int32_t scale = ParseInteger(text);
        // Scales that are not positive are skipped without using up an index, so the names stay
        // consecutive: 5000, 0, 10000 give scale0 and scale1.
        if (scale <= 0)
            continue;
        auto* item = new QAction(QString::fromStdString("1: " + IntegerWithThousands(scale)), menu);
        const std::string name = kScaleItemPrefix + std::to_string(index++);
        item->setObjectName(QString::fromStdString(name));
        // The scale is kept as a number in the tag, because the caption holds it formatted for
        // reading.
        SetMenuTag(item, scale);
        SetMenuDrawHandler(item, MenuDrawHandler(custom));
        SetMenuMeasureHandler(item, MenuMeasureHandler(custom));
        SetMenuClickHandler(item, [this](QAction* sender) { MenuActionClicked(sender); });
        // Inserting before the custom item keeps the scales in the order of ScaleList and the
        // custom item at the end.
        menu->insertAction(custom, item);
        m_menuItems[name] = item;
    }
}

void TKartolo::RefreshSnapMenu() {
    const Tlive* editing = m_mapFrame ? m_mapFrame->EditingState() : nullptr;
    if (!editing)
        return;
    // This one code holds both the snap target and the snap behaviour. The two item names derived
    // from it below decide which item in each group is checked.
    const int32_t code = editing->SnapMode();
    if (QAction* grid = MenuItem("SnapToGrid"))
        grid->setText(QString::fromStdString(SnapToGridCaption(SnapGridSpacing, LengthUnitName())));
    if (QAction* range = MenuItem("SnapRange")) {
        range->setText(QString::fromStdString(SnapDistanceCaption(editing->snapRange)));
        AllowItem("SnapRange", SnapBehaviourApplies(code));
    }
    const std::string target = SnapTargetItemName(code);
    const std::string behaviour = SnapBehaviourItemName(code);
    if (QAction* none = MenuItem("WhenDrawingSnapVerticesToNone"))
        SetMenuChecked(none, code == kNoSnap);
    for (const char* name : {"SelectedObjects", "LiveLayer", "PassiveVectorLayers", "SelectionAndPassiveLayers",
                             "LiveAndPassiveLayers"})
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, target == name);
    for (const char* name :
         {"VerticesOnClick", "FindVerticesWhenMoving", "InfillVerticesBetweenClicks", "VerticesOrLinesOnClick"}) {
        // When the current mode has no use for a behaviour, these items are disabled together with
        // the snap range.
        AllowItem(name, SnapBehaviourApplies(code));
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, behaviour == name);
    }
}

void TKartolo::RefreshSnapGridMenu() {
    QAction* grid = MenuItem("SnapToGrid");
    if (!grid || !grid->menu())
        return;
    for (QAction* item : grid->menu()->actions()) {
        const std::string name = item->objectName().toStdString();
        // The none and custom items, and those without a positive tag, keep their captions. The
        // others are rewritten from their tag, so they follow the current length unit.
        if (name == "SnapToGridNone" || name == "SnapToGridCustom" || MenuTag(item) <= 0)
            continue;
        item->setText(QString::fromStdString(GridSizeCaption(MenuTag(item), LengthUnitName())));
    }
}

void TKartolo::RefreshDimensionsMenu() {
    // Without a frame or live layer the item is shown unchecked.
    if (QAction* item = MenuItem("ApplySnapRulesToDimensions"))
        SetMenuChecked(item,
                       m_mapFrame && m_mapFrame->LiveLayer() && m_mapFrame->LiveLayer()->snapDimensions);
}

void TKartolo::RefreshSvgMenu() {
    // Pictures of a page are saved as the page, not as a web map.
    const bool page = m_mapFrame && m_mapFrame->furnitureMode;
    AllowItem("PassiveSVG", !page);
    AllowItem("ActiveSVG", !page);
}

void TKartolo::RefreshUtilitiesMenu() {
    Show(MenuItem("ActionScripts"), false);
}

// The outcome is the same for whichever of the three bitmap menus is opening, and it depends on no
// state.
void TKartolo::RefreshBitmapMenus() {
    Show(MenuItem("ECW"), false);
    Show(MenuItem("BitmapUtilitiesMakeExtractECW"), false);
    Show(MenuItem("FromECW"), true);
}
