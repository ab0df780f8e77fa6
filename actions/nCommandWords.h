// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The words of the command language and their codes. Codes 5 ("restore") and 48 to 100 name no
// action; -1 stands for a word the language does not know.
enum TcommandWord : int32_t {
    CommandUnknown = -1,
    CommandGoto = 0,
    CommandZoomAndGoto = 1,
    CommandZoom = 2,
    CommandZoomRelative = 3,
    CommandTrack = 4,
    CommandRestore = 5,
    CommandGotoId = 6,
    CommandGotoFind = 7,
    CommandClearResults = 8,
    CommandRenameMarker = 9,
    CommandAddVertex = 10,
    CommandExit = 11,
    CommandClearLiveLayer = 12,
    CommandRedraw = 13,
    CommandRefresh = 14,
    CommandTool = 15,
    CommandLoadProject = 16,
    CommandMedia = 17,
    CommandPanRight = 18,
    CommandPanUp = 19,
    CommandActionScript = 20,
    CommandLayerSetUp = 21,
    CommandEditStyles = 22,
    CommandEditDatabase = 23,
    CommandWebSite = 24,
    CommandLaunchProgram = 25,
    CommandBringToFront = 26,
    CommandAddLayer = 27,
    CommandRemoveLayer = 28,
    CommandSaveProject = 29,
    CommandMoveLayerToLive = 30,
    CommandLoadLiveLayer = 31,
    CommandMoveLayerUp = 32,
    CommandMoveLayerDown = 33,
    CommandHideLayer = 34,
    CommandPrint = 35,
    CommandClearMarkers = 36,
    CommandSaveMarkers = 37,
    CommandConvertFile = 38,
    CommandSaveScreen = 39,
    CommandSaveLiveLayer = 40,
    CommandIdsToLabels = 41,
    CommandLabelsToIds = 42,
    CommandRemoveDuplicates = 43,
    CommandInheritAttributes = 44,
    CommandApplyPending = 45,
    CommandGetCalibration = 46,
    CommandSaveLegend = 47,
    CommandAddMenu = 101,
    CommandAddSubmenu = 102,
    CommandDeleteMenu = 103,
    CommandClearMenu = 104,
    CommandAddSpecialistMenu = 105,
};

// The code of a lower-case command word; -1 for any other text. The comparison is exact: the
// caller lower-cases the word, nothing is trimmed.
int32_t CommandCodeOfWord(const std::string& word);
