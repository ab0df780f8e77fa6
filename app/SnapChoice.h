// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The arithmetic of the Edit menu's "When drawing, snap vertices to.." items. The live editor's
// snap code is two digits: tens what is snapped to (2 selected objects, 3 live layer, 4 passive
// vector layers, 5 selection and passive layers, 6 live and passive layers), units how (1
// vertices on click, 2 find vertices when moving, 3 infill vertices between clicks, 4 vertices
// or lines on click); 0 is no snapping and 10 snapping to the grid.

enum class TsnapItemKind { None, Grid, Target, Behaviour };
struct TsnapItem {
    TsnapItemKind kind = TsnapItemKind::None;
    int digit = 0;
};

constexpr int32_t kNoSnap = 0;
constexpr int32_t kGridSnap = 10;
// Tags of the grid sizes: tenths of the project's unit; a custom size is kept as this base plus
// ten times the size.
constexpr int32_t kCustomGridTagBase = 10000000;

// The choice an item of the snapping menu stands for (by its name); none for other items and
// for the grid sizes, which `GridSpacingOfTag` reads.
std::optional<TsnapItem> SnapItemOfName(const std::string& name);
// A target keeps the units (1 when there were none); a behaviour keeps the tens; None and the
// grid replace the code.
int32_t SnapCodeAfter(int32_t code, TsnapItem item);
// The command to post after a choice: 1108 (redraw) when the editor asks for one, else 8637
// (live repaint) when the old code snapped to the grid, whose dots then go; 0 for none.
int32_t SnapRepaintCommand(int32_t oldCode, bool editorAsksRedraw);
// Whether the behaviour items (and "Snap range") apply to the code.
bool SnapBehaviourApplies(int32_t code);
// The names of the target and behaviour items a code checks ("" for none).
std::string SnapTargetItemName(int32_t code);
std::string SnapBehaviourItemName(int32_t code);

// The tag a custom grid size is kept in (the size in project units, rounded to a tenth).
int32_t CustomGridTag(double size);
// The grid size of a size item's tag, in project units; 0 for a tag that is none.
double GridSpacingOfTag(int32_t tag);
// A size in the project's unit name ("5 metres"), one decimal when the tag is no whole unit.
std::string GridSizeCaption(int32_t tag, const std::string& unitName);
// "Snap to grid [2.5 metres]", or "Snap to grid [none]" without a spacing.
std::string SnapToGridCaption(double spacing, const std::string& unitName);
// "Snap distance [3.0 pixels]".
std::string SnapDistanceCaption(double pixels);
