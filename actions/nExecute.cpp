// SPDX-License-Identifier: GPL-3.0-or-later
// The command executor: the word of a section and the words that move the view, find and mark
// objects, edit the live layer and ask the main window for work.
#include "actions/nExecute.h"

#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "actions/CommandEntry.h"
#include "actions/nCommandWords.h"
#include "actions/nConvertFile.h"
#include "actions/nExecute_parts.h"
#include "actions/nLaunch.h"
#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "layout/nDlgLeg.h"
#include "links/Telk.h"
#include "links/nDataTableCommand.h"
#include "links/nFTP.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nFind.h"
#include "platform/PlainText.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "prefs/nLfnPage.h"
#include "project/nManage.h"
#include "styles/nStyles.h"

#include <QWidget>

#include <cmath>
#include <string>

namespace {

// Carries out one section of a commands file: the section's word becomes a code, and a single
// switch runs the matching case with arguments read from the same section. View words check their
// numbers first, then set centre or scale, update the extent and redraw. Others find objects,
// change the live layer or its markers, or pass work to the main window, with texts travelling as
// global atoms. Words that save to a named file ask CommandMayWrite before they touch it. The
// result tells the caller whether to go on: a missing layer counts as done, a refused path or
// failed save does not.
constexpr int32_t kLayerSetUpCommand = 1131;
constexpr int32_t kPanUpByPercent = 1160;
constexpr int32_t kPanRightByPercent = 1161;
constexpr int32_t kAddDrawingWithData = 1029;
constexpr int32_t kAddLayerWithKeys = 1042;
constexpr int32_t kRunActionScript = 1104;
constexpr int kOpenTableCommand = 101;
// "wm_kartolo_command" wParams that open a file and a media file.
constexpr intptr_t kOpenFileRequest = 8;
constexpr intptr_t kOpenMediaRequest = 9;
// The words that put a file name into an atom pass at most this many characters of it.
constexpr size_t kAtomFileName = 254;

// A scale of 1 to n means one millimetre of screen shows n millimetres of ground, and the 1000
// turns millimetres into metres. With 4 pixels per millimetre, 10000 gives 10000 / (4 * 1000) =
// 2.5 metres per pixel.
double ScaleToMetresPerPixel(double scale) {
    return scale / (PixelsPerMM() * 1000);
}

// The scale denominators the view takes from its own scale question: whole numbers from 1 to
// the largest it can hold.
constexpr double kSmallestScale = 1;
// Stays below 2^63 (about 9.22e18), so a scale that passes still fits a signed 64-bit integer.
constexpr double kLargestScale = 9.0e18;

// Refuses NaN, infinities, zero and negative numbers. Only the bounds are tested, so a fraction
// such as 2500.5 passes.
bool ScaleInViewRange(double scale) {
    return std::isfinite(scale) && scale >= kSmallestScale && scale <= kLargestScale;
}

// The metres per pixel of the scale, or false (with the reason) when the view takes no such scale.
bool CommandScale(const std::string& word, double scale, double& metresPerPixel, std::string* error) {
    if (ScaleInViewRange(scale)) {
        metresPerPixel = ScaleToMetresPerPixel(scale);
        return true;
    }
    // The reason is optional, and metresPerPixel keeps the caller's value on refusal.
    if (error)
        *error = "command \"" + word + "\" refused: the scale is not a number from 1 to 9e18";
    return false;
}

// Multiplies the current metres per pixel, so a factor above 1 zooms out. The result is turned
// back into a scale to hold it to the same bounds as an absolute zoom: at 4 pixels per millimetre,
// 2.5 metres per pixel times 2 is 5, which is scale 5 * 4 * 1000 = 20000.
bool CommandFactor(TMapFrame& frame, double factor, double& metresPerPixel, std::string* error) {
    const double result = frame.MetresPerPixel() * factor;
    if (std::isfinite(factor) && factor > 0 && ScaleInViewRange(result * PixelsPerMM() * 1000)) {
        metresPerPixel = result;
        return true;
    }
    if (error)
        *error = "command \"zoom relative\" refused: the factor is not a positive number that leaves a "
                 "scale from 1 to 9e18";
    return false;
}

// Takes the position from the frame, so the new centre must be set before this is called. An empty
// name, which is what a missing "marker" key gives, adds nothing.
void AddMarkerAtCentre(TMapFrame& frame, const std::string& name) {
    if (name.empty() || !frame.LiveLayer())
        return;
    std::string given;
    frame.LiveLayer()->AddMarker(name, given, frame.CentreX(), frame.CentreY());
}

// Changes the centre only; the caller still has to update the extent and redraw.
void CentreOn(TMapFrame& frame, const TcommandSection& keys) {
    frame.SetCentreX(keys.Real("x"));
    frame.SetCentreY(keys.Real("y"));
}

// The found objects' extents: the centre goes to their middle, and with an "autoscale" above 0
// the view takes in their longer side (relative to the panel's shape) times the factor.
void ZoomToFound(TMapFrame& frame, const TcommandSection& keys, const Tfind& find) {
    const double w = find.maxX - find.minX;
    const double h = find.maxY - find.minY;
    frame.SetCentreX((find.minX + find.maxX) / 2);
    frame.SetCentreY((find.minY + find.maxY) / 2);
    // A single point has neither width nor height, so there is nothing to fit and the view moves
    // at its present scale.
    if (w > 0 || h > 0) {
        const double autoscale = keys.Real("autoscale");
        const TMapPanel* panel = frame.MapPanel();
        if (autoscale > 0 && panel && panel->width() > 0 && panel->height() > 0) {
            // The side that fills the panel first decides. With a panel of 800 by 400 (shape 2)
            // and a factor of 1.2, objects 3000 by 1000 have ratio 3, so the width gives 3000 *
            // 1.2 / 800 = 4.5 metres per pixel; objects 1000 by 1000 have ratio 1, so the height
            // gives 1000 * 1.2 / 400 = 3. Testing for a zero height first keeps it out of the
            // division.
            const double panelShape = static_cast<double>(panel->width()) / panel->height();
            if (!(h > 0) || w / h >= panelShape)
                frame.SetMetresPerPixel(w * autoscale / panel->width());
            else
                frame.SetMetresPerPixel(h * autoscale / panel->height());
        }
    }
    // Comes after both centre and scale have their final values, and before the redraw that shows
    // them.
    frame.UpdateViewExtent();
    AddMarkerAtCentre(frame, keys.TextOrEmpty("marker"));
    frame.Redraw();
}

// Finds in the first layer of the working copy whose name matches without regard to case.
void FindAndFrame(TMapFrame& frame, const TcommandSection& keys, const std::string& criteria) {
    // Layers count from 1, so anything lower means no match. The view then stays where it is and
    // the command word still succeeds, as it does when the search below finds no object.
    const int layer = Tfind::FindLayerByName(frame.workingCopy, keys.Text("layer"));
    if (layer < 1)
        return;
    Tfind find;
    find.AddLayerFiles(frame.workingCopy, layer, true);
    find.SetCriteria(criteria);
    if (!find.Find(CombineAnd, true))
        return;
    ZoomToFound(frame, keys, find);
}

// Works on the marker added last. "delete" is a reserved name here: it removes that marker instead
// of naming it.
void RenameLastMarker(TMapFrame& frame, const std::string& name) {
    TliveLay* live = frame.LiveLayer();
    if (!live || live->markers.empty())
        return;
    if (name == "delete") {
        live->markers.pop_back();
        if (!live->markerNames.empty())
            live->markerNames.pop_back();
        return;
    }
    // Names are matched to markers by position, and there may be fewer names than markers. With 3
    // markers and 1 name the list first grows to 3, so that back() is the name of the last marker
    // and not of an earlier one.
    live->markerNames.resize(live->markers.size());
    live->markerNames.back() = name;
}

// Posts a command whose argument is a text, cut to the longest an atom can hold. After a
// successful post the atom must stay alive for the receiver, so it is deleted here only when the
// post fails. An atom of 0 means none was made, and nothing is posted.
void PostWithAtom(int32_t command, const std::string& text) {
    const uint16_t atom = platform::GlobalAddAtom(text.substr(0, platform::kMaxAtomText));
    if (atom != 0 && !PostCommand(command, atom))
        platform::GlobalDeleteAtom(atom);
}

// The same hand-over of an atom as in PostWithAtom, but through the registered outside-command
// message: the request number says what to open and the atom carries the file name.
void PostOpenRequest(intptr_t request, const std::string& file) {
    const uint16_t atom = platform::GlobalAddAtom(file.substr(0, kAtomFileName));
    if (atom == 0 || OutsideCommandMessage == 0)
        return;
    if (!platform::PostMessage(MainFormWindow(), OutsideCommandMessage,
                               static_cast<platform::MessageParam>(request), atom))
        platform::GlobalDeleteAtom(atom);
}

// Every key of the section but "command", in file order, as key=value items.
std::string SectionKeyList(const TcommandSection& keys) {
    std::string list;
    for (const std::string& line : platform::GetPrivateProfileSection(keys.section, keys.file)) {
        // A line without an equals sign counts as a key in full, because substr with npos takes
        // the whole line.
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        // Trimmed and lower-cased for the comparison only; the line is appended as it was read. A
        // section with command=add layer, filename=a.dra and name=Roads gives
        // "filename=a.dra,name=Roads".
        if (LowerText(platform::Trim(key, " \t")) == "command")
            continue;
        if (!list.empty())
            list += ',';
        list += line;
    }
    return list;
}

// Without a database the atom holds the bare file name; with one it holds a list of key=value
// items under a different command, so each receiver must be given its own form. The link column is
// "ID" unless the section names another.
void LoadLiveLayer(const TcommandSection& keys) {
    const std::string file = keys.Text("filename");
    const std::string database = keys.TextOrEmpty("database");
    if (database.empty()) {
        PostWithAtom(kAddFileToLive, file.substr(0, kAtomFileName));
        return;
    }
    std::string link;
    IniTextOr(keys.file, keys.section, "link", link, "ID");
    PostWithAtom(kAddDrawingWithData, "filename=" + file + ",database=" + database +
                                          ",table=" + keys.TextOrEmpty("table") + ",link=" + link);
}

void BringToFront(TMapFrame& frame) {
    QWidget* window = frame.window();
    if (!window)
        return;
    // Only a minimised window is restored, since showNormal would also take a maximised one out of
    // that state.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// Runs "pending macros.txt" line by line, then deletes it.
void ApplyPending(TMapFrame& frame) {
    // The file is deleted after the run whatever came of it, so the same commands are not carried
    // out again at the next call.
    const std::string file = PendingMacrosFile();
    if (!FileIsThere(file))
        return;
    RunCommandText(frame, file);
    DeleteFileIfThere(file);
}

} // namespace

// Gives no default of its own, so IniText decides what a missing key yields. Callers that test for
// a missing argument by emptiness use TextOrEmpty instead.
std::string TcommandSection::Text(const std::string& key) const {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

std::string TcommandSection::TextOrEmpty(const std::string& key) const {
    std::string value;
    IniTextOr(file, section, key, value, "");
    return value;
}

// For comparisons without regard to case; the other side must be lower-cased too, as the layer
// names in "layer set up" are by IniLower.
std::string TcommandSection::Lower(const std::string& key) const {
    std::string value;
    IniLowerOr(file, section, key, value, "");
    return value;
}

double TcommandSection::Real(const std::string& key) const {
    return IniReal(file, section, key);
}

double TcommandSection::RealOr(const std::string& key, double defaultValue) const {
    return IniDoubleOr(file, section, key, defaultValue);
}

// Whole numbers go through the reader for colours, so they are parsed by the same rules as a
// colour key.
int32_t TcommandSection::Integer(const std::string& key) const {
    return IniColour(file, section, key);
}

int32_t TcommandSection::IntegerOr(const std::string& key, int32_t defaultValue) const {
    return IniColourOr(file, section, key, defaultValue);
}

// Has to be asked before the target is deleted or opened, since it only answers and undoes
// nothing. On refusal the caller returns false, which ends the commands file.
bool CommandMayWrite(const std::string& path, std::string* error) {
    if (ActionPathAllowed(path))
        return true;
    if (error)
        *error = path + " lies outside the folders this request may use";
    return false;
}

// Each case returns its own result. Having nothing to act on, such as no layer manager, no live
// layer or an unknown layer name, counts as success, so a script goes on; refused numbers, refused
// paths and failed writes return false. The manager and the live layer can be null, and a new case
// must test them before use.
bool ExecuteCommandSection(TMapFrame& frame, const std::string& file, const std::string& section,
                           std::string* error) {
    const TcommandSection keys{file, section};
    // Lower-cased before the lookup, so the spelling "Zoom" in a file finds the same code as
    // "zoom".
    const int32_t code = CommandCodeOfWord(LowerText(keys.Text("command")));
    Tmanager* manager = frame.LayerManager();
    switch (code) {
    case CommandGoto:
        CentreOn(frame, keys);
        AddMarkerAtCentre(frame, keys.TextOrEmpty("marker"));
        frame.UpdateViewExtent();
        frame.Redraw();
        return true;
    case CommandZoomAndGoto: {
        double metresPerPixel = 0;
        // Checked before the centre moves, so a refused scale leaves the whole view as it was.
        if (!CommandScale("zoom and goto", keys.Real("scale"), metresPerPixel, error))
            return false;
        CentreOn(frame, keys);
        frame.SetMetresPerPixel(metresPerPixel);
        frame.UpdateViewExtent();
        AddMarkerAtCentre(frame, keys.TextOrEmpty("marker"));
        frame.Redraw();
        return true;
    }
    case CommandZoom: {
        double metresPerPixel = 0;
        if (!CommandScale("zoom", keys.Real("scale"), metresPerPixel, error))
            return false;
        frame.SetMetresPerPixel(metresPerPixel);
        frame.UpdateViewExtent();
        frame.Redraw();
        return true;
    }
    case CommandZoomRelative: {
        double metresPerPixel = 0;
        if (!CommandFactor(frame, keys.Real("factor"), metresPerPixel, error))
            return false;
        frame.SetMetresPerPixel(metresPerPixel);
        frame.UpdateViewExtent();
        frame.Redraw();
        return true;
    }
    case CommandTrack:
        frame.TrackPoint(keys.Real("x"), keys.Real("y"));
        return true;
    case CommandGotoId:
        // The id becomes an ordinary criterion, for example "id=17", so that both find words share
        // one search.
        FindAndFrame(frame, keys, "id=" + keys.Text("id"));
        return true;
    case CommandGotoFind:
        FindAndFrame(frame, keys, keys.Text("criteria"));
        return true;
    case CommandClearResults:
        // The file goes first, because update() only schedules a repaint, which then runs without
        // it.
        DeleteFileIfThere(TempFolder() + "found.dra");
        if (frame.MapPanel())
            frame.MapPanel()->update();
        return true;
    case CommandRenameMarker:
        RenameLastMarker(frame, keys.Text("name"));
        return true;
    case CommandAddVertex:
        if (frame.EditingState())
            frame.EditingState()->AddPoint(0, keys.Real("x"), keys.Real("y"));
        // The link is told of the vertex even when there is no editing state to add it to.
        frame.SendLinkEvent(kElkAddVertex,
                            "x=" + FormatReal(3, keys.Real("x")) + ",y=" + FormatReal(3, keys.Real("y")));
        return true;
    case CommandExit:
        // Posted and not sent, so this section returns before the main window begins to close.
        PostCommand(kCloseProgram, 0);
        return true;
    case CommandClearLiveLayer:
        SendCommand(kClearLive, 0);
        return true;
    case CommandRedraw:
        frame.Redraw();
        return true;
    case CommandRefresh:
        SendCommand(kLiveRepaint, 3);
        return true;
    case CommandTool:
        // The number in the section is itself the command code sent to the main window.
        SendCommand(keys.Integer("tool"), 0);
        return true;
    case CommandLoadProject:
        PostOpenRequest(kOpenFileRequest, keys.Text("filename"));
        return true;
    case CommandMedia:
        PostOpenRequest(kOpenMediaRequest, keys.Text("filename"));
        return true;
    case CommandPanRight:
        // The command takes a whole number, so fractions are rounded with halves away from zero:
        // 12.5 becomes 13 and -12.5 becomes -13. A missing key pans by 0.
        frame.DoCommand(kPanRightByPercent, static_cast<int32_t>(std::lround(keys.RealOr("pan", 0))));
        return true;
    case CommandPanUp:
        frame.DoCommand(kPanUpByPercent, static_cast<int32_t>(std::lround(keys.RealOr("pan", 0))));
        return true;
    case CommandActionScript:
        RunActionCode(kRunActionScript, "source=" + keys.Text("filename"));
        return true;
    case CommandLayerSetUp: {
        const std::string wanted = keys.Lower("layer");
        const int layers = IniColourOr(frame.workingCopy, "Map", "layers", 0);
        // Stays at -1 when no name matches, and then no set-up is opened. The loop runs to the
        // end, so of several layers with the same name the last one is taken.
        int found = -1;
        for (int n = 1; n <= layers; ++n) {
            std::string name;
            IniLower(frame.workingCopy, "Map-layer " + std::to_string(n), "name", name);
            if (name == wanted)
                found = n;
        }
        if (found > 0)
            frame.DoCommand(kLayerSetUpCommand, found);
        return true;
    }
    case CommandLaunchProgram:
        LaunchProgramForCommand(keys.Text("filename"), keys.TextOrEmpty("command line"));
        return true;
    case CommandBringToFront:
        BringToFront(frame);
        return true;
    case CommandAddLayer:
        PostWithAtom(kAddLayerWithKeys, SectionKeyList(keys));
        return true;
    case CommandRemoveLayer: {
        if (!manager)
            return true;
        const std::string name = keys.TextOrEmpty("name");
        // A missing or empty name removes every layer, not none. With a name, only the layer found
        // is cleared, and an unknown name changes nothing.
        if (name.empty()) {
            manager->LayerAction(0, LayerActionRemoveAll);
            return true;
        }
        const int layer = manager->FindLayer(name);
        if (layer > 0)
            manager->LayerAction(layer, LayerActionClear);
        return true;
    }
    case CommandSaveProject: {
        // Without a file name the project is saved to its own file.
        const std::string named = keys.Text("filename");
        // "none" stands for no file name, both in the section and in the frame's own project file,
        // so either spelling of an absent name leads to the refusal below.
        const bool ownFile = named.empty() || named == "none";
        const std::string target = ownFile ? frame.projectFile : named;
        if (ownFile && (target.empty() || target == "none")) {
            if (error)
                *error = "command \"save project\": no project is open to save";
            return false;
        }
        // Applies to the project's own file as well as to a named one, and comes before the post
        // because the saving itself happens later in the main window.
        if (!CommandMayWrite(target, error))
            return false;
        // The parameter tells the two forms apart: 0 means the project's own file, and a named
        // target arrives as an atom, which PostWithAtom never posts as 0.
        if (ownFile)
            PostCommand(kSaveProject, 0);
        else
            PostWithAtom(kSaveProject, target.substr(0, kAtomFileName));
        return true;
    }
    case CommandMoveLayerToLive:
    case CommandMoveLayerUp:
    case CommandMoveLayerDown:
    case CommandHideLayer: {
        if (!manager)
            return true;
        const int layer = manager->FindLayer(keys.Text("name"));
        if (layer < 1)
            return true;
        // Hiding is what remains when the other three codes do not match, so a further case label
        // in this group needs a branch of its own here.
        const int action = code == CommandMoveLayerToLive ? LayerActionCopyToLive
                           : code == CommandMoveLayerUp   ? LayerActionMoveUp
                           : code == CommandMoveLayerDown ? LayerActionMoveDown
                                                          : LayerActionHide;
        manager->LayerAction(layer, action);
        return true;
    }
    case CommandLoadLiveLayer:
        LoadLiveLayer(keys);
        return true;
    case CommandClearMarkers:
        if (frame.LiveLayer())
            frame.LiveLayer()->ClearMarkers();
        SendCommand(kLiveRepaint, 3);
        return true;
    case CommandSaveMarkers: {
        const std::string target = keys.TextOrEmpty("filename");
        if (!CommandMayWrite(target, error))
            return false;
        TliveLay* live = frame.LiveLayer();
        // With no live layer or no markers nothing is written and the word succeeds, so a file
        // already at the target stays as it is.
        if (live && !live->markers.empty() && !live->SaveMarkers(target)) {
            if (error)
                *error = target + ": the markers could not be saved";
            return false;
        }
        return true;
    }
    case CommandSaveLiveLayer: {
        const std::string target = keys.Text("filename");
        if (!CommandMayWrite(target, error))
            return false;
        // The drawing is written before the table; if it fails, the table is not attempted.
        if (frame.LiveLayer() && !frame.LiveLayer()->SaveToFile(target)) {
            if (error)
                *error = target + ": the live layer could not be saved";
            return false;
        }
        const std::string database = keys.TextOrEmpty("database");
        // The table is written only when a database is named, and its result then becomes the
        // result of the whole word.
        return database.empty() || SaveLiveTable(frame, database, keys.TextOrEmpty("table"), error);
    }
    case CommandSaveScreen: {
        // Without a "width" key the picture is as wide as the panel. The 0 used when there is no
        // panel never becomes a picture, because SaveScreenImage refuses a missing panel.
        const int width = keys.IntegerOr("width", frame.MapPanel() ? frame.MapPanel()->width() : 0);
        return SaveScreenImage(frame, keys.Text("filename"), width, error);
    }
    case CommandIdsToLabels:
        // An empty target makes EditDrawingNames rewrite the source in place, so leaving out the
        // key changes the original drawing.
        return EditDrawingNames(keys.TextOrEmpty("source"), keys.TextOrEmpty("target"),
                                TnameEdit::IdsFromCaptions, error);
    case CommandLabelsToIds:
        return EditDrawingNames(keys.Text("source"), keys.Text("target"), TnameEdit::CaptionsFromIds, error);
    case CommandInheritAttributes:
        return InheritForCommand(keys, error);
    case CommandGetCalibration:
        return WriteImageCalibration(keys.TextOrEmpty("source"), keys.TextOrEmpty("target"), error);
    case CommandEditStyles:
        // The name as it is spelt: on this system two spellings are two files.
        EditStyleSet(keys.Text("filename"));
        return true;
    case CommandEditDatabase: {
        const std::string table = keys.TextOrEmpty("table");
        const std::string name = keys.TextOrEmpty("filename");
        // File and table travel in one text, for example "roads.db|streets"; without a table the
        // file name goes alone, with no bar.
        RunDataTableCommand(kOpenTableCommand, 0, table.empty() ? name : name + "|" + table);
        return true;
    }
    case CommandWebSite:
        if (!EnsureInternetConnection()) {
            if (error)
                *error = "web site: the computer is not on line";
            return false;
        }
        OpenWebSite(keys.TextOrEmpty("url"));
        return true;
    case CommandConvertFile:
        return ConvertFile(keys.TextOrEmpty("source"), keys.TextOrEmpty("target"),
                           keys.TextOrEmpty("options"), error);
    case CommandApplyPending:
        ApplyPending(frame);
        return true;
    case CommandAddMenu:
    case CommandAddSubmenu:
    case CommandDeleteMenu:
    case CommandClearMenu:
    case CommandAddSpecialistMenu:
        // The five menu words share this call and are told apart by the code passed along.
        ExecuteMenuWord(frame, code, keys);
        return true;
    case CommandRemoveDuplicates:
        return EditDrawingNames(keys.TextOrEmpty("source"), keys.TextOrEmpty("target"),
                                TnameEdit::RemoveDuplicateObjects, error);
    case CommandSaveLegend: {
        const std::string target = keys.TextOrEmpty("filename");
        if (!CommandMayWrite(target, error))
            return false;
        std::string styleSet;
        IniText(frame.projectFile, "map", "style set", styleSet);
        // "none" means the project has no style set, so the legend is given an empty name instead
        // of looking for a set called "none".
        if (styleSet == "none")
            styleSet.clear();
        return MakeLegendEmf(frame.projectFile, "legend", styleSet, target, error);
    }
    case CommandPrint:
        // Printing is not part of the program yet: the section fails, so that a script does
        // not go on as if the work had been done.
        if (error)
            *error = "the command \"" + LowerText(keys.Text("command")) +
                     "\" cannot be carried out by this version of the program";
        return false;
    default:
        // Unknown words and the words without an action do nothing.
        return true;
    }
}
