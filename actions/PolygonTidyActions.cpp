// SPDX-License-Identifier: GPL-3.0-or-later
// The file-to-file actions that cut, trim, tidy, join and snap line and polygon work: each reads
// its keys and calls one routine of the vector tools with the step's source and target.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "vectortools/PolygonTidyRoutines.h"

#include <string>

namespace {

// The third file a step names, resolved against the source folder; empty (with the step's
// failure set) when none is given or it lies outside the folders the request may use.
std::string StepFile(TactionStep& step, const std::string& key) {
    // Returns an empty string as the sole sign of trouble, and in both such cases step.failure is
    // already filled, so a caller only has to return kActionFailed. With key "cutter" in step 3225
    // and nothing named, the text becomes "3225: no cutter was given".
    const std::string named = step.Text(key);
    // The word "none" counts as not given, just like an empty value, so a file cannot be passed
    // under that bare name.
    if (named.empty() || named == "none") {
        step.failure = std::to_string(step.code) + ": no " + key + " was given";
        return {};
    }
    // The name is resolved before the check, so ActionPathAllowed judges the very path that the
    // routine will open and not the shorter text written in the step.
    const std::string path = ResolveStepPath(SourceDir, named);
    if (!ActionPathAllowed(path)) {
        step.failure = path + " lies outside the folders this request may use";
        return {};
    }
    return path;
}

// Cuts the source with a second file. StepFile runs first, so a missing or disallowed cutter ends
// the step before the target is touched.
int CutWithFileAction(TactionStep& step) {
    const std::string cutter = StepFile(step, "cutter");
    if (cutter.empty())
        return kActionFailed;
    CutWithFile(step.source, cutter, step.target);
    return kActionDone;
}

// The key holds a space, "polygon file", and must be spelled the same here, in PolygonFileDialogue
// and in the parameter lines of row 3304.
int TrimToPolygonsAction(TactionStep& step) {
    const std::string polygons = StepFile(step, "polygon file");
    if (polygons.empty())
        return kActionFailed;
    TrimToPolygons(step.source, polygons, step.target);
    return kActionDone;
}

int MakeCutAction(TactionStep& step) {
    const std::string cutter = StepFile(step, "cutter");
    if (cutter.empty())
        return kActionFailed;
    // The flag is compared as text: "Yes" and "YES" pass through LowerText and switch it on, and
    // anything else leaves it off, in keeping with the default=no of row 3813.
    MakeCut(step.source, cutter, step.target, LowerText(step.Text("allow new polygons")) == "yes");
    return kActionDone;
}

// The routine's result decides the outcome here: false is reported as an unreadable source, with
// the step's code in front of the text.
int RemoveDuplicatesAction(TactionStep& step) {
    if (RemoveDuplicateObjects(step.source, step.target))
        return kActionDone;
    step.failure = std::to_string(step.code) + ": " + step.source + " could not be read";
    return kActionFailed;
}

// Angle and length go to MakeCorners as the step gives them; no range is checked here, so any
// limit on them has to be kept by the routine.
int MakeCornersAction(TactionStep& step) {
    MakeCorners(step.source, step.target, step.Real("min angle"), step.Real("min length"),
                step.Yes("preserve"));
    return kActionDone;
}

int TidyBoundariesAction(TactionStep& step) {
    // The third argument is fixed to true and cannot be set from the step; only the saving of
    // unused lines and the snap distance come from its keys.
    TidyCommonBoundaries(step.source, step.target, true, step.Yes("save unused lines"), step.Real("snap"));
    return kActionDone;
}

int RepairGapsAction(TactionStep& step) {
    // Snap distance comes before search angle. Both are plain real numbers, so swapping them would
    // still compile and only show in the result.
    if (!RepairLineGaps(step.source, step.target, step.Real("snap"), step.Real("search angle"))) {
        step.failure =
            std::to_string(step.code) + ": no line work could be read from or written to the files";
        return kActionFailed;
    }
    return kActionDone;
}

// The tolerance of the smoothing is read from the key "snap", the same key that the snapping
// actions use for their distance.
int SmoothLinesAction(TactionStep& step) {
    SmoothLines(step.source, step.target, step.Real("snap"));
    return kActionDone;
}

// The fixed file is the second argument and the target the third; the source's changed work goes
// to the target, while the fixed file is what it is snapped to.
int SnapToFileAction(TactionStep& step) {
    const std::string fixed = StepFile(step, "fixed file");
    if (fixed.empty())
        return kActionFailed;
    SnapToFile(step.source, fixed, step.target, step.Real("snap"));
    return kActionDone;
}

// Takes the same keys as SnapToFileAction and differs only in the routine called, which is why
// both rows can share SnapDialogue.
int SnapLineEndsAction(TactionStep& step) {
    const std::string fixed = StepFile(step, "fixed file");
    if (fixed.empty())
        return kActionFailed;
    SnapLineEndsToFile(step.source, fixed, step.target, step.Real("snap"));
    return kActionDone;
}

int IntersectionPointsAction(TactionStep& step) {
    LineIntersectionsAsPoints(step.source, step.target, step.Yes("retain lines"));
    return kActionDone;
}

// In a dialogue line the second field is the key the answer is stored under, so "cutter" must
// match what CutWithFileAction asks StepFile for. The first field is only the label.
void CutterDialogue() {
    WriteDialogueSpecLine("Cutter file,cutter,F,dra");
}
void PolygonFileDialogue() {
    WriteDialogueSpecLine("Polygon file,polygon file,F,dra");
}
void CornersDialogue() {
    WriteDialogueSpecLine("Minimum angle,min angle,R,0");
    WriteDialogueSpecLine("Minimum length,min length,R,0");
    WriteDialogueSpecLine("Preserve corners,preserve,B,yes");
}
void TidyBoundariesDialogue() {
    WriteDialogueSpecLine("Snap distance,snap,R,0,metres");
    WriteDialogueSpecLine("Save unused lines,save unused lines,B,no");
}
void RepairGapsDialogue() {
    WriteDialogueSpecLine("Snap distance,snap,R,0,metres");
    WriteDialogueSpecLine("Search angle,search angle,R,0,degrees");
}
// The label says Tolerance but the key stays "snap", because that is what SmoothLinesAction reads;
// renaming one without the other would lose the user's value.
void SmoothDialogue() {
    WriteDialogueSpecLine("Tolerance,snap,R,0");
}
// Serves both 3707 and 3719, so a change to its keys has to suit SnapToFileAction and
// SnapLineEndsAction alike.
void SnapDialogue() {
    WriteDialogueSpecLine("Snap distance,snap,R,0");
    WriteDialogueSpecLine("File to snap to,fixed file,F,dra");
}
void IntersectionPointsDialogue() {
    WriteDialogueSpecLine("Retain original lines,retain lines,B,yes");
}
// Repeats the cutter line of CutterDialogue because 3813 needs one question more, which 3225 does
// not have.
void MakeCutDialogue() {
    WriteDialogueSpecLine("Cutter file,cutter,F,dra");
    WriteDialogueSpecLine("Allow new polygons,allow new polygons,B,yes");
}

// Shared by rows 3701 and 3720. Parameters are separated by line breaks, and the text after each
// exclamation mark tells whether the key is needed.
constexpr const char* kSourceTarget = "source=  !required\ntarget=  !required";

// Each row ties a code to the function that runs it. The designated initialisers must keep the
// order in which TactionEntry declares its members, and a row without .dialogue, such as 3701,
// gets that member's default.
const TactionEntry kRows[] = {
    {.code = 3225,
     .title = "Cut with file",
     .updated = "30/9/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ncutter=  !required\ntarget=  !required",
     .run = CutWithFileAction,
     .dialogue = CutterDialogue},
    {.code = 3304,
     .title = "Trim vectors to polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\npolygon file=  !required",
     .run = TrimToPolygonsAction,
     .dialogue = PolygonFileDialogue},
    {.code = 3701,
     .title = "Remove any duplicate objects",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = RemoveDuplicatesAction},
    {.code = 3702,
     .title = "Make corners in lines and polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nmin angle=  !required\nmin length=  !required\n"
         "preserve=yes  !optional",
     .run = MakeCornersAction,
     .dialogue = CornersDialogue},
    {.code = 3704,
     .title = "Tidy common boundaries",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nsnap=  !required\nsave unused lines=yes  !optional",
     .run = TidyBoundariesAction,
     .dialogue = TidyBoundariesDialogue},
    {.code = 3705,
     .title = "Repair gaps in broken lines",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsnap=  !required\nsearch angle=  !required",
     .run = RepairGapsAction,
     .dialogue = RepairGapsDialogue},
    {.code = 3706,
     .title = "Smoothen lines",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsnap=  !required",
     .run = SmoothLinesAction,
     .dialogue = SmoothDialogue},
    {.code = 3707,
     .title = "Snap to another file",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsnap=  !required\nfixed file=  !required",
     .run = SnapToFileAction,
     .dialogue = SnapDialogue},
    {.code = 3719,
     .title = "Snap ends of lines to another file",
     .updated = "21/11/2002",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsnap=  !required\nfixed file=  !required",
     .run = SnapLineEndsAction,
     .dialogue = SnapDialogue},
    {.code = 3720,
     .title = "Line intersections as points",
     .updated = "16/5/2008",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = IntersectionPointsAction,
     .dialogue = IntersectionPointsDialogue},
    {.code = 3813,
     .title = "Make cut",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\ncutter=  !required\n"
                       "allow new polygons=yes  !optional default=no",
     .run = MakeCutAction,
     .dialogue = MakeCutDialogue},
};

} // namespace

// The span only points at kRows, which lives as long as the program, so callers may keep it. Its
// length follows the array, so a new row needs no change here.
std::span<const TactionEntry> PolygonTidyActions() {
    return kRows;
}
