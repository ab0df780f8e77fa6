// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that lay regular cells over a box and write them to the step's target.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "live/nCells.h"

#include <string>

namespace {

// Lays out cells by reducing each kind of request to the same few values: a type name, a box, one
// or two side lengths and a gutter. The three run routines read these from the step and pass them
// to Generate, which insists on a given target, calls GenerateCells and turns its reply into the
// dispatcher's answer. The box always names its edges as minimum and maximum x and y; only
// Generate knows the order GenerateCells wants them in.
struct TcellBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// `second` is the height of a rectangle and 0 for every other type; `edge` then carries the width
// or the common side. The target is checked first, so without one nothing is generated.
int Generate(TactionStep& step, const std::string& type, const TcellBox& box, double second, double edge,
             double gutter) {
    if (!step.targetGiven) {
        step.failure = std::to_string(step.code) + ": no target was given";
        return kActionFailed;
    }
    std::string message;
    // The edges go in as top, right, bottom, left, the reverse of the order of the box's members.
    // All are doubles, so the compiler would not notice a swap.
    if (!GenerateCells(step.target, type, gutter, box.maxY, box.maxX, box.minY, box.minX, second, edge,
                       message)) {
        step.failure = std::to_string(step.code) + ": " + message;
        return kActionFailed;
    }
    return kActionDone;
}

TcellBox StepBox(const TactionStep& step) {
    return {step.Real("min x"), step.Real("min y"), step.Real("max x"), step.Real("max y")};
}

int GenerateCellsAction(TactionStep& step) {
    // Lower case makes "Rectangle" match the test below, and GenerateCells receives the lowered
    // name too.
    const std::string type = LowerText(step.Text("type"));
    // Rectangles take their sides from width and height, every other type from the edge.
    if (type == "rectangle")
        return Generate(step, type, StepBox(step), step.Real("height"), step.Real("width"),
                        step.Real("gutter"));
    return Generate(step, type, StepBox(step), 0, step.Real("edge"), step.Real("gutter"));
}

// The type is fixed and the gutter is 0, so neither key is read from the step.
int GenerateGridAction(TactionStep& step) {
    return Generate(step, "grid", StepBox(step), 0, step.Real("edge"), 0);
}

int GenerateBandsAction(TactionStep& step) {
    const double x = step.Real("x"), y = step.Real("y"), radius = step.Real("radius");
    // The box is the square around the circle: x 1000, y 2000 and radius 300 give 700 to 1300 by
    // 1700 to 2300. The band width goes in the place of the edge.
    return Generate(step, "circular bands", {x - radius, y - radius, x + radius, y + radius}, 0,
                    step.Real("width"), 0);
}

const TactionEntry kRows[] = {
    {.code = 3214,
     .title = "Generate cells",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\ntype=   !required\nedge=   !required\nwidth=   !optional\n"
                       "height=   !optional\nmin x=   !required\nmin y=   !required\nmax x=   !required\n"
                       "max y=   !required\ngutter=   !optional",
     .run = GenerateCellsAction},
    {.code = 3215,
     .title = "Generate grid",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\nedge=   !required\nmin x=   !required\nmin y=   !required\n"
                       "max x=   !required\nmax y=   !required",
     .run = GenerateGridAction},
    {.code = 3216,
     .title = "Generate circular bands",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\nx=   !required\ny=   !required\nwidth=   !required\n"
                       "radius=   !required",
     .run = GenerateBandsAction},
};

} // namespace

std::span<const TactionEntry> CellActions() {
    return kRows;
}
