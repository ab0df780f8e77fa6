// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that move, stretch or turn all coordinates of a drawing file (category 3400) and
// those that set objects' ids and captions (category 3500) whose rows stand here; the others of
// both categories are in ObjectEditActions.cpp.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "vectortools/nCoordLabel.h"
#include "vectortools/nNameCopy.h"
#include "vectortools/nTransformFile.h"

namespace {

// Offers six file operations on drawings and ties each to an action code. A run function takes its
// parameters from the step, passes source and target to one routine of the vector tools, and turns
// the routine's bool into kActionDone or kActionFailed with a reason in step.failure. The three
// geometric actions also have a function that writes their input fields as dialogue lines. A key
// such as "factor" therefore stands in the dialogue line, in the table row and in the run
// function, and has to be spelled alike in all three.
void StretchDialogue() {
    WriteDialogueSpecLine("Centre x,x,R,0");
    WriteDialogueSpecLine("Centre y,y,R,0");
    WriteDialogueSpecLine("Factor,factor,R,1");
}

void ShiftDialogue() {
    WriteDialogueSpecLine("Shift x,x,R,0");
    WriteDialogueSpecLine("Shift y,y,R,0");
}

void RotateDialogue() {
    WriteDialogueSpecLine("Centre x,x,R,0");
    WriteDialogueSpecLine("Centre y,y,R,0");
    WriteDialogueSpecLine("Clockwise rotation,angle,R,0");
}

// The two name copies; a source that cannot be read or a target that cannot be written fails.
template <bool (*Copy)(const std::string&, const std::string&)> int NameCopy(TactionStep& step) {
    // The copy routine is a template argument, so each instance has the plain signature that a
    // row's run member takes.
    if (Copy(step.source, step.target))
        return kActionDone;
    step.failure =
        std::to_string(step.code) + ": " + step.namedSource + " could not be copied to " + step.target;
    return kActionFailed;
}

// The conversion has already run when this is entered, because its result is the argument. A
// failed shift reads, for example, "3406: a could not be turned into b".
int Transformed(TactionStep& step, bool worked) {
    if (worked)
        return kActionDone;
    step.failure =
        std::to_string(step.code) + ": " + step.namedSource + " could not be turned into " + step.target;
    return kActionFailed;
}

int Stretch(TactionStep& step) {
    // The literal zeros fill arguments for which this action has no parameter; only the centre and
    // the factor come from the step.
    return Transformed(step, TransformVectorFile(step.source, step.target, 0, 0, step.Real("x"),
                                                 step.Real("y"), 0, step.Real("factor")));
}

int Shift(TactionStep& step) {
    return Transformed(step, ShiftVectorFile(step.source, step.target, step.Real("x"), step.Real("y")));
}

int Rotate(TactionStep& step) {
    return Transformed(
        step, RotateVectorFile(step.source, step.target, step.Real("x"), step.Real("y"), step.Real("angle")));
}

int LabelsFromCoordinates(TactionStep& step) {
    // The rounding switch is compared in lower case, so "Yes" and "YES" count too, and any other
    // text leaves it off.
    return Transformed(step, CoordinateLabels(step.source, step.target, step.Text("separator"),
                                              LowerText(step.Straight("rounded to closest")) == "yes",
                                              step.Integer("format")));
}

constexpr TactionEntry kTransformActions[] = {
    {.code = 3405,
     .title = "Multiply coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nx=  !required\ny=  !required\nfactor=  !required",
     .run = Stretch,
     .dialogue = StretchDialogue},
    {.code = 3406,
     .title = "Shift coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nx=  !required\ny=  !required",
     .run = Shift,
     .dialogue = ShiftDialogue},
    {.code = 3407,
     .title = "Rotate coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nx=  !required\ny=  !required\nangle=  !required",
     .run = Rotate,
     .dialogue = RotateDialogue},
    {.code = 3502,
     .title = "Set IDs equal to captions",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !required",
     .run = NameCopy<IdsFromCaptions>},
    {.code = 3503,
     .title = "Set captions equal to IDs",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !required",
     .run = NameCopy<CaptionsFromIds>},
    {.code = 3507,
     .title = "Generate Display labels based on coordinate",
     .updated = "11/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nformat=  !required\nseparator=  !optional\n"
                       "rounded to closest=  !optional",
     .run = LabelsFromCoordinates},
};

} // namespace

// The span points at a constant table with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const TactionEntry> TransformActions() {
    return kTransformActions;
}
