// SPDX-License-Identifier: GPL-3.0-or-later
// The find action: the objects of a vector file that meet the step's criteria, written to a
// drawing file or listed in the report.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/npWait.h"
#include "live/nFind.h"

namespace {

bool ProgressAborted() {
    return ProgressWindow() != nullptr && ProgressWindow()->aborted;
}

int FindObjects(TactionStep& step) {
    // Without a target of its own the step lists what it found in its section of the report.
    const std::string output = step.targetGiven ? step.target : ReportFile;
    if (FindByActionStep(step.scriptFile, step.section, output, step.section))
        return kActionDone;
    if (ProgressAborted()) {
        step.failure = "Find objects: cancelled";
        return kActionFailed;
    }
    ProgressClose();
    ShowFailedFind(step.scriptFile, step.section);
    step.failure = FailedFindText(step.scriptFile, step.section);
    return kActionFailed;
}

constexpr TactionEntry kRows[] = {
    {.code = 3610,
     .title = "Find objects",
     .updated = "18/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !optional\ncriteria=  !required\ncombination=  !default=and\n"
         "files=1  !optional\nfile 1=  !optional",
     .run = FindObjects},
};

} // namespace

std::span<const TactionEntry> FindActions() {
    return kRows;
}
