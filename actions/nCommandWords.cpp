// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nCommandWords.h"

#include <string_view>

namespace {

// Translates command words into their numeric codes through one constant table. CommandCodeOfWord
// walks the rows from the top and returns the code of the first row whose text equals the whole
// word. The rows refer to string literals, which live as long as the program, so a string_view
// needs no copy here.
struct TwordRow {
    std::string_view word;
    TcommandWord code;
};

// Words are compared whole, so "zoom" does not catch "zoom and goto" and the order of the rows
// does not affect the result. Keep each word in lower case and unique: a capital letter would stop
// a lower-cased word from matching, and a second row for the same word would never be reached.
constexpr TwordRow kWords[] = {
    {"goto", CommandGoto},
    {"zoom and goto", CommandZoomAndGoto},
    {"zoom", CommandZoom},
    {"zoom relative", CommandZoomRelative},
    {"track", CommandTrack},
    {"restore", CommandRestore},
    {"goto id", CommandGotoId},
    {"goto find", CommandGotoFind},
    {"clear results", CommandClearResults},
    {"rename marker", CommandRenameMarker},
    {"add vertex", CommandAddVertex},
    {"exit", CommandExit},
    {"clear live layer", CommandClearLiveLayer},
    {"redraw", CommandRedraw},
    {"refresh", CommandRefresh},
    {"tool", CommandTool},
    {"load project", CommandLoadProject},
    {"media", CommandMedia},
    {"pan right", CommandPanRight},
    {"pan up", CommandPanUp},
    {"action script", CommandActionScript},
    {"layer set up", CommandLayerSetUp},
    {"edit styles", CommandEditStyles},
    {"edit database", CommandEditDatabase},
    {"web site", CommandWebSite},
    {"launch program", CommandLaunchProgram},
    {"bring to front", CommandBringToFront},
    {"add layer", CommandAddLayer},
    {"remove layer", CommandRemoveLayer},
    {"save project", CommandSaveProject},
    {"move layer to live layer", CommandMoveLayerToLive},
    {"load live layer", CommandLoadLiveLayer},
    {"move layer up", CommandMoveLayerUp},
    {"move layer down", CommandMoveLayerDown},
    {"hide layer", CommandHideLayer},
    {"print", CommandPrint},
    {"clear markers", CommandClearMarkers},
    {"save markers", CommandSaveMarkers},
    {"convert file", CommandConvertFile},
    {"save screen", CommandSaveScreen},
    {"save live layer", CommandSaveLiveLayer},
    {"ids to labels", CommandIdsToLabels},
    {"labels to ids", CommandLabelsToIds},
    {"remove duplicate objects", CommandRemoveDuplicates},
    {"inherit attributes", CommandInheritAttributes},
    {"apply pending", CommandApplyPending},
    {"get calibration", CommandGetCalibration},
    {"save legend", CommandSaveLegend},
    {"add menu", CommandAddMenu},
    {"add submenu", CommandAddSubmenu},
    {"delete menu", CommandDeleteMenu},
    {"clear menu", CommandClearMenu},
    {"add specialistmenu", CommandAddSpecialistMenu},
};

} // namespace

// A linear search; "add menu" runs down to its row and gives 101, while "Add Menu" gives -1.
int32_t CommandCodeOfWord(const std::string& word) {
    for (const TwordRow& row : kWords)
        if (row.word == word)
            return row.code;
    // Reached when no row matched, the empty word included.
    return CommandUnknown;
}
