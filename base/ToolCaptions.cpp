// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ToolCaptions.h"

#include "platform/TextCodec.h"

namespace {

constexpr int32_t kNoTool = 13;

struct ToolName {
    int32_t code;
    const char* caption;
};

constexpr ToolName kToolNames[] = {
    {1, "Zoom to box"},
    {2, "Pan by dragging"},
    {3, "Data query"},
    {4, "Surface query"},
    {5, "Tape measure"},
    {6, "Area measurer"},
    {7, "Angle measurer"},
    {8, "Colour value measurer"},
    {9, "Map furniture"},
    {10, "Calibrate scan"},
    {11, "Snapshot"},
    {12, "Star tape measure"},
    {13, "None"},
    {20, "Line"},
    {21, "Polygon"},
    {22, "Symbol"},
    {23, "Text"},
    {24, "Circle"},
    {25, "Arrow"},
    {26, "Flood-fill polygon"},
    {27, "Pencil"},
    {28, "Temporary pencil"},
    {29, "Temporary eraser"},
    {30, "Cells"},
    {31, "Note"},
    {36, "Local grid"},
    {40, "Node"},
    {41, "Link"},
    {42, "Link pencil"},
    {43, "Simple dimension"},
    {44, "Chain dimension"},
    {45, "Star dimension"},
    {60, "Edit object"},
    {61, "Cutter"},
    {62, "Join"},
    {63, "Move live layer"},
    {64, "Snap"},
    {66, "Select"},
    {80, "3D viewpoint"},
};

} // namespace

std::string ToolCaption(int32_t toolCode) {
    for (const ToolName& tool : kToolNames) {
        if (tool.code == toolCode)
            return tool.caption;
    }
    return {};
}

int32_t ToolModeOfCaption(const std::string& caption) {
    const std::string lowered = platform::LowerAscii(caption);
    if (lowered == "color value measurer")
        return 8;
    for (const ToolName& tool : kToolNames) {
        if (platform::LowerAscii(tool.caption) == lowered)
            return tool.code;
    }
    return kNoTool;
}
