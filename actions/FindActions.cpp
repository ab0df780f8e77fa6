// SPDX-License-Identifier: GPL-3.0-or-later
// The find actions: the objects of a vector file that meet the step's criteria, lie near a point
// or lie in the polygons of another file, written to a drawing file or listed in the report.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "app/nqHit.h"
#include "base/aError.h"
#include "base/npWait.h"
#include "live/nFind.h"

#include <algorithm>
#include <cctype>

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

// The step's own target, else its section of the report file.
std::string QueryOutput(const TactionStep& step) {
    return step.targetGiven ? step.target : ReportFile;
}

bool StepSaysYes(const TactionStep& step, const std::string& key) {
    std::string value = step.Text(key);
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "yes";
}

int HitVectorFileAtPoint(TactionStep& step) {
    const std::string range = step.Text("range");
    if (HitVectorFile(step.source, QueryOutput(step), step.section, step.Real("x"), step.Real("y"),
                      range == "none" ? 0.0 : step.Real("range")))
        return kActionDone;
    // Nothing near the point: the step fails without a message.
    step.failure = "Hit vector file: nothing found";
    return kActionFailed;
}

int FindInPolygons(TactionStep& step) {
    const std::string polygonFile = step.Text("polygon file");
    const std::string polygons =
        polygonFile == "none" ? std::string() : ResolveStepPath(SourceDir, polygonFile);
    // The polygon file is one more file the step names: held to the same folders as its source.
    if (!polygons.empty() && !ActionPathAllowed(polygons)) {
        step.failure = polygons + " lies outside the folders this request may use";
        return kActionFailed;
    }
    if (FindObjectsInPolygons(step.source, polygons, StepSaysYes(step, "all inside"), step.section,
                              QueryOutput(step), StepSaysYes(step, "seed inside")))
        return kActionDone;
    ProgressClose();
    ShowError("Nothing found");
    step.failure = "Find objects in polygons: nothing found";
    return kActionFailed;
}

constexpr TactionEntry kRows[] = {
    {.code = 3602,
     .title = "Hit vector file",
     .updated = "5/2/2001",
     .parameterLines =
         "source=  !required\ntarget=  !optional\nx=  !required\ny=  !required\nrange=  !optional",
     .run = HitVectorFileAtPoint},
    {.code = 3603,
     .title = "Find objects in polygons",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !optional\npolygon file=  !required\n"
                       "all inside=no  !optional\nseed inside=no  !optional",
     .run = FindInPolygons},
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
