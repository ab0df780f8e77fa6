// SPDX-License-Identifier: GPL-3.0-or-later
// The spatial query action that lets the objects of a drawing inherit style, label and table
// values from the polygons (or seeds) of another drawing file.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "data/nInherit.h"
#include "data/nInheritDialogs.h"

namespace {

int InheritFromOther(TactionStep& step) {
    if (!nInherit::InheritFromOtherFile(step.source, step.target, step.scriptFile, step.section)) {
        step.failure =
            "Inherit attributes: " + step.target + " could not inherit from " + step.Straight("other file");
        return kActionFailed;
    }
    return kActionDone;
}

// The two dialogues on a layers file: 1 when the user confirmed and the attributes were passed
// on, 0 when not (cancelled, nothing to pass on, or a run that did not complete, which the
// dialogue has reported).
int LayersDialog(TactionStep& step, bool (*dialog)(const std::string&)) {
    const std::string layers = step.Straight("layers file");
    if (!FileIsThere(layers)) {
        step.failure = "Inherit data: the layers file " + layers + " is not there";
        return kActionFailed;
    }
    return dialog(layers) ? kActionDone : kActionUnknown;
}

int InheritFromLayer(TactionStep& step) {
    return LayersDialog(step, ShowInheritDialog);
}

int BequeathToLayer(TactionStep& step) {
    return LayersDialog(step, ShowBequeathDialog);
}

void InheritDialogue() {
    WriteDialogueSpecLine("Polygons file,other file,F,dra");
    WriteDialogueSpecLine("Inherit styles,inherit style,B,yes");
    WriteDialogueSpecLine("Inherit label,inherit label,B,no");
}

constexpr TactionEntry kInheritActions[] = {
    {.code = 50,
     .title = "Objects inherit attributes from layer",
     .parameterLines = "layers file=",
     .run = InheritFromLayer},
    {.code = 51,
     .title = "Objects bequeath attributes to layer",
     .parameterLines = "layers file=",
     .run = BequeathToLayer},
    {.code = 3631,
     .title = "Inherit attributes from other file",
     .updated = "29/3/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nother file=  !required\n"
                       "inherit style=  !optional, default=yes\ninherit label=  !optional, default=no\n"
                       "inherit data=  !optional, default=no\nsource database=\nsource table=\nsource ID=\n"
                       "fields=\nother database=\nother table=\nother ID=\n"
                       "polygon seeds in source=no  !optional, default=no",
     .run = InheritFromOther,
     .dialogue = InheritDialogue},
};

} // namespace

std::span<const TactionEntry> InheritActions() {
    return kInheritActions;
}
