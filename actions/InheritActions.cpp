// SPDX-License-Identifier: GPL-3.0-or-later
// The spatial query action that lets the objects of a drawing inherit style, label and table
// values from the polygons (or seeds) of another drawing file.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "data/nInherit.h"

namespace {

int InheritFromOther(TactionStep& step) {
    if (!nInherit::InheritFromOtherFile(step.source, step.target, step.scriptFile, step.section)) {
        step.failure =
            "Inherit attributes: " + step.target + " could not inherit from " + step.Straight("other file");
        return kActionFailed;
    }
    return kActionDone;
}

void InheritDialogue() {
    WriteDialogueSpecLine("Polygons file,other file,F,dra");
    WriteDialogueSpecLine("Inherit styles,inherit style,B,yes");
    WriteDialogueSpecLine("Inherit label,inherit label,B,no");
}

constexpr TactionEntry kInheritActions[] = {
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
