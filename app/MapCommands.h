// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Internal command numbers ("wm_kartolo") that more than one unit of the main window, its menus
// and the map frame post or carry out.
inline constexpr int32_t kCloseProgram = 1001;
inline constexpr int32_t kAddLayers = 1003;
inline constexpr int32_t kSaveProject = 1004;
inline constexpr int32_t kSaveProjectAs = 1005;
// The open project changed: clearing it or leaving the program asks whether to save it.
inline constexpr int32_t kProjectChanged = 1041;
inline constexpr int32_t kRedraw = 1108;
inline constexpr int32_t kSelectToolCommand = 1140;
inline constexpr int32_t kSetScale = 1141;
inline constexpr int32_t kZoomToExtent = 1144;
// The data query at the point a zoom window picked (the frame holds the corners).
inline constexpr int32_t kZoomWindowQuery = 1146;
// Zoom to the selection (-1) or centre on one of its objects (its index in the list).
inline constexpr int32_t kZoomToLiveObjects = 1165;
// The live layer's commands.
inline constexpr int32_t kClearLive = 1020;
inline constexpr int32_t kAddFileToLive = 1021;
inline constexpr int32_t kSaveLiveAsLayer = 1022;
inline constexpr int32_t kShowLiveManager = 1027;
inline constexpr int32_t kLoadLiveWithData = 1029;
inline constexpr int32_t kClearMarkers = 1030;
inline constexpr int32_t kSaveMarkers = 1031;
inline constexpr int32_t kLoadMarkers = 1032;
inline constexpr int32_t kUndoLive = 1150;
inline constexpr int32_t kAppendLiveToFile = 1168;
// The rubber-sheet manager (argument 1: without image) and its image save.
inline constexpr int32_t kOpenRubberSheet = 8636;
inline constexpr int32_t kLiveRepaint = 8637;
inline constexpr int32_t kMoveLayerToLive = 8690;
// The options of the "Data query" tool on the working copy.
inline constexpr int32_t kQueryOptions = 8494;
// The tag of the pop-up item that moves the one drawing layer into the live layer.
inline constexpr int32_t kMoveToLiveTag = 10;
