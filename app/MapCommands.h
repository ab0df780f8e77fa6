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
