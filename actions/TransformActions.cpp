// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that move, stretch or turn all coordinates of a drawing file (category 3400) and
// those that set objects' ids and captions (category 3500). The coordinate routines and the
// coordinate labels are not part of this build: their rows answer the catalogue, and a run is
// refused naming the routine it waits for.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "vectortools/nNameCopy.h"

namespace {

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
    if (Copy(step.source, step.target))
        return kActionDone;
    step.failure =
        std::to_string(step.code) + ": " + step.namedSource + " could not be copied to " + step.target;
    return kActionFailed;
}

constexpr TactionEntry kTransformActions[] = {
    {.code = 3405,
     .title = "Multiply coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nx=  !required\ny=  !required\nfactor=  !required",
     .dialogue = StretchDialogue,
     .waitsFor = "TransformVectorFile"},
    {.code = 3406,
     .title = "Shift coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nx=  !required\ny=  !required",
     .dialogue = ShiftDialogue,
     .waitsFor = "ShiftVectorFile"},
    {.code = 3407,
     .title = "Rotate coordinates of vectors",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nx=  !required\ny=  !required\nangle=  !required",
     .dialogue = RotateDialogue,
     .waitsFor = "RotateVectorFile"},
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
     .waitsFor = "CoordinateLabels"},
};

} // namespace

std::span<const TactionEntry> TransformActions() {
    return kTransformActions;
}
