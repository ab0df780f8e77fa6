// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The names of the map tools, by tool code (1 zoom to box ... 80 3D viewpoint; 13 is no tool).
// Projects store the current tool under these names, and tool lists name their tools so.

// "Zoom to box" for 1, "None" for 13 and so on; empty for a code that is no tool.
std::string ToolCaption(int32_t toolCode);

// The tool code of a name, compared without regard to case with the names of `ToolCaption`;
// "color value measurer" also gives 8. "none" and any unknown name give 13.
int32_t ToolModeOfCaption(const std::string& caption);
