// SPDX-License-Identifier: GPL-3.0-or-later
// The vector tools that lay copies of a drawing out on a grid and divide a drawing by style
// (category 3200).
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "vectortools/GenerateDuplicates.h"
#include "vectortools/TSplit.h"

namespace {

// A key read from the step section as written; only "yes" (any case) is on.
bool StraightYes(const TactionStep& step, const std::string& key) {
    // A missing key, an empty one or any other word such as "true" or "1" counts as off; "Yes" and
    // "YES" are lowered first and count as on.
    return LowerText(step.Straight(key)) == "yes";
}

// Gathers the whole grid from the step's keys before one call does the work. The switches go
// through StraightYes, while the numbers and the units go through the step's own readers.
int GenerateDuplicatesAction(TactionStep& step) {
    TduplicateGrid grid;
    grid.columns = step.Integer("columns");
    grid.rows = step.Integer("rows");
    grid.columnSpacing = step.Real("column spacing");
    grid.rowSpacing = step.Real("row spacing");
    grid.unit = DuplicateUnitOfText(step.Text("units"));
    grid.horizontalLines = StraightYes(step, "with horizontal lines");
    grid.verticalLines = StraightYes(step, "with vertical lines");
    grid.labels = StraightYes(step, "with labels");
    // The height is read as text first, because a number alone cannot tell a missing key from a
    // written 0. Empty or "none" gives 10, the value the dialogue also offers; "0" or "2.5" goes
    // on to the numeric reading.
    const std::string height = step.Text("label height");
    grid.labelHeight = height.empty() || height == "none" ? 10 : step.Real("label height");
    grid.labelFrequency = step.Integer("label frequency");
    grid.zeroBasedLabels = StraightYes(step, "zero-based labels");
    grid.labelXOffset = step.Real("label x offset");
    grid.labelYOffset = step.Real("label y offset");
    if (!GenerateDuplicates(step.source, step.target, grid)) {
        step.failure =
            "Generate duplicate objects: " + step.target + " could not be written from " + step.source;
        return kActionFailed;
    }
    return kActionDone;
}

// Passes an empty folder when the step gave no target, so that whatever stands in step.target is
// not taken for a folder the user chose.
int SeparateStylesAction(TactionStep& step) {
    const std::string folder = step.targetGiven ? step.target : std::string();
    std::string format = step.Straight("format");
    // The fallback must be set before the call, since SeparateStyles gets the format as plain
    // text: without it a step that leaves the key out would ask for a format called "none".
    if (format.empty() || format == "none")
        format = "dra";
    if (!SeparateStyles(step.source, folder, step.Straight("styles"), format)) {
        step.failure = "Separate different styles: " + step.source + " was not divided";
        return kActionFailed;
    }
    return kActionDone;
}

// The second field of each line is the key that GenerateDuplicatesAction reads, for example
// "column spacing". Renaming a key means changing it here, in that function and in the parameter
// lines of row 3220.
void DuplicatesDialogue() {
    for (const char* line :
         {"Number of columns,columns,I,1", "Number of rows,rows,I,1", "Column spacing,column spacing,R,100",
          "Row spacing,row spacing,R,100", "Units,units,L,0,metres,kilometres,yards,feet,miles",
          "Generate horizontal lines,with horizontal lines,B,no",
          "Generate vertical lines,with vertical lines,B,no", "With labels,with labels,B,no",
          "Label height,label height,R,10,metres", "Label frequency,label frequency,L,0,1,2,3,4,5",
          "Zero-based labels,zero-based labels,B,no", "Label x offset,label x offset,R,0",
          "Label y offset,label y offset,R,0"})
        WriteDialogueSpecLine(line);
}

// Each row ties an action code to the function that runs it. Designated initialisers must follow
// the order in which TactionEntry declares its members, and a member left out takes its default,
// as the dialogue does in row 3223.
constexpr TactionEntry kFrontEndActions[] = {
    {.code = 3220,
     .title = "Generate duplicate objects",
     .updated = "11/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\ncolumns=  !required\nrows=  !required\n"
         "column spacing=  !required\nrow spacing=  !required\n"
         "units=  !optional, default = metres\nwith horizontal lines=  !optional, default = no\n"
         "with vertical lines=  !optional, default = no\nwith labels=  !optional, default = no\n"
         "label height=  !optional\nlabel frequency=  !optional\n"
         "zero-based labels=  !optional, default=no\nlabel x offset=  !optional\n"
         "label y offset=  !optional",
     .run = GenerateDuplicatesAction,
     .dialogue = DuplicatesDialogue},
    {.code = 3223,
     .title = "Separate different styles",
     .updated = "16/3/2001",
     .appliesTo = "v",
     .parameterLines =
         "source=  !required\ntarget=  !required\nstyles=  !optional\nformat=   !optional, default=dra",
     .run = SeparateStylesAction},
};

} // namespace

// The span points at an array with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const TactionEntry> FrontEndActions() {
    return kFrontEndActions;
}
