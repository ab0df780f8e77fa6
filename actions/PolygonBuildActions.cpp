// SPDX-License-Identifier: GPL-3.0-or-later
// The actions that build polygons from line work, trim it to boxes, carry attributes through
// seed points, tidy line junctions and dissolve polygons (codes of the categories 3200, 3300,
// 3600, 3700, 3800 and 7202). Each reads its keys and calls one vector tool; a source that
// cannot be read fails the action, an empty result (no closed area, nothing in the box) does not.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npCorner.h"
#include "geometry/npPolyCell.h"
#include "geometry/npTidyPoly.h"
#include "vectortools/DissolvePolygons.h"
#include "vectortools/LinePolygonRoutines.h"
#include "vectortools/TPolyMerge.h"
#include "vectortools/Tinherit.h"
#include "vectortools/Tpolymake.h"

namespace {

// Runs actions that turn line work into polygons and back, trim it, tidy it and dissolve it, and
// describes their dialogues. The table near the end binds each code to a run function and, for
// some, to a dialogue function whose keys the run function reads. Apart from the one that only
// opens a dialog, the run functions check the source before any tool touches it, and leave the
// reason for a failure in step.failure. Functions that differ in one rule, mode or tool share a
// template. Empty text and "none" in any letter case count here as no value.
bool IsNone(const std::string& text) {
    return text.empty() || LowerText(text) == "none";
}

// Fails the step when the source is not there; true to go on.
bool SourceIsThere(TactionStep& step) {
    // The name is tested before the disk, so an empty source or "none" fails without a file
    // lookup.
    if (!IsNone(step.source) && FileIsThere(step.source))
        return true;
    // The message quotes namedSource, while the test above used source.
    step.failure = std::to_string(step.code) + ": the source " + step.namedSource + " is not there";
    return false;
}

// A tool that answers whether it wrote: its false is a failure only when it could not read.
int Done(TactionStep& step, bool ran, const char* what) {
    // Callers pass the tool call itself as the argument, so the work is already over when this
    // function starts; it only turns the answer into a result code.
    if (ran)
        return kActionDone;
    // Code 3208 with the target out.dra gives "3208: the tidied file out.dra could not be
    // written". The middle words come from the caller, so they should read well before a file
    // name.
    step.failure = std::to_string(step.code) + ": " + what + " " + step.target + " could not be written";
    return kActionFailed;
}

// The target as a copy of the source, unless they are one file (compared in lower case).
bool CopySourceToTarget(const TactionStep& step) {
    // When both names match, the copy is skipped and the answer is true, so the tool that follows
    // changes the source itself. Otherwise the tool works on the fresh copy and the source keeps
    // its content.
    return LowerText(step.source) == LowerText(step.target) || ReplaceFileByCopy(step.source, step.target);
}

int MakeSeedPoints(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    seedpoints::Tinherit seeds;
    // The seeds are held in the object between the two calls, so loading must come first; if it
    // answers false, the copy is not tried and the target is not written.
    return Done(step, seeds.LoadSeeds(step.source) && seeds.CopySeeds(step.target), "the seed file");
}

int MakePolygonsClockwise(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    // CloseRingsInFile is given the target alone and works on it in place. The copy therefore has
    // to come first, and a false from it stops the rings from being closed in whatever the target
    // held before.
    TtidyPoly tidy;
    // Closing the rings orients them: outer rings clockwise, islands the other way.
    return Done(step, CopySourceToTarget(step) && tidy.CloseRingsInFile(step.target), "the tidied file");
}

int PolygonsToLines(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    Tpolycell cells;
    // Both switches are set before the lines are loaded, unlike in WriteCells, where the settings
    // come after the load.
    cells.SaveUnusedLines = true;
    cells.PairIds = true;
    if (!cells.LoadLines(step.source))
        return Done(step, false, "the line file");
    // The writer is handed the path of a work file and not the target's own name. A failed load
    // has already returned above, so it never gets as far as replacing the target.
    WriteTargetThroughWorkFile(step.target, [&](const std::string& work) { return cells.WriteLinks(work); });
    return kActionDone;
}

// The four reals of a box.
void ReadBox(const TactionStep& step, double box[4]) {
    // The order is min x, min y, max x, max y. Callers pass the four on to SetClipBox by position,
    // and AddBoundingBox compares places 0 and 2 as the two x values, so a change of order here
    // must be made there too.
    box[0] = step.Real("min x");
    box[1] = step.Real("min y");
    box[2] = step.Real("max x");
    box[3] = step.Real("max y");
}

int AddBoundingBox(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    double box[4];
    ReadBox(step, box);
    Tpolymake maker;
    // The frame is what sets this action apart from TrimToBox, which turns it off.
    maker.writeFrame = true;
    maker.AddLineFile(step.source);
    // Equal x values mean that no box was given, and the trim then runs without a clip box. With
    // the four zeros the dialogue starts from, 0 != 0 is false and the box is left unset; with min
    // x 100 and max x 500 it is set. Only the x values decide this, the y values are not compared.
    if (box[0] != box[2])
        maker.SetClipBox(box[0], box[1], box[2], box[3]);
    return Done(step, maker.Trim(step.target), "the trimmed file");
}

int TrimToBox(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    double box[4];
    ReadBox(step, box);
    Tpolymake maker;
    maker.writeFrame = false;
    maker.AddLineFile(step.source);
    // The box is set whatever its values are; the shortcut for equal x values belongs to
    // AddBoundingBox alone.
    maker.SetClipBox(box[0], box[1], box[2], box[3]);
    return Done(step, maker.Trim(step.target), "the trimmed file");
}

int TrimToTiles(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    const double width = step.Real("width"), height = step.Real("height");
    // The dialogue starts both sizes at 0, so a form left as it opens ends here with its own
    // message and not inside the trimming. One size at 0 or below is enough to fail: 500 by 0 is
    // refused.
    if (width <= 0 || height <= 0) {
        step.failure = std::to_string(step.code) + ": the tile width and height must be above 0";
        return kActionFailed;
    }
    Tpolymake maker;
    maker.writeFrame = false;
    maker.AddLineFile(step.source);
    // The tile size goes straight to TrimToCell, so no clip box is set on the maker.
    return Done(step, maker.TrimToCell(step.target, width, height), "the trimmed file");
}

int InheritFromSeeds(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    // SourceIsThere covers only the source, so the second input needs its own test. It stands
    // before the copy, so that a missing seeds file leaves the target as it was.
    const std::string seedFile = step.Text("seeds");
    if (IsNone(seedFile) || !FileIsThere(seedFile)) {
        step.failure = std::to_string(step.code) + ": the seeds file " + seedFile + " is not there";
        return kActionFailed;
    }
    // Inherit changes the target in place, so the target must hold the source's polygons first.
    if (!CopySourceToTarget(step))
        return Done(step, false, "the target");
    seedpoints::Tinherit seeds;
    // The seeds have to be loaded before Inherit can use them. If the load answers false, Inherit
    // is skipped and the target stays a plain copy of the source.
    return Done(step, seeds.LoadSeeds(seedFile) && seeds.Inherit(step.target, step.NotNo("discard")),
                "the polygon file");
}

int TidyJunctions(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    // Only a missing value falls back to 1. An explicit 0 is not "none", so it is passed on as 0,
    // and 0.5 as 0.5.
    const double snap = IsNone(step.Text("snap")) ? 1 : step.Real("snap");
    // Nothing but "yes", in any letter case, turns this on; a missing key or any other word leaves
    // it off.
    const bool preserve = LowerText(step.Straight("preserve polygons")) == "yes";
    TidyLineJunctions(step.source, step.target, preserve, snap, step.Real("gap"));
    return kActionDone;
}

// The tool is a template argument, so each instance is an ordinary function with the signature the
// table's run field takes. A further tool that takes a source and a target and answers a bool
// needs only a new row.
template <bool (*Rebuild)(const std::string&, const std::string&)> int RebuildLines(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    Rebuild(step.source, step.target);
    return kActionDone;
}

int TidyTopology(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    return Done(step, TidyPolygonTopology(step.source, step.target), "the tidied file");
}

int LabelsInside(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    return Done(step, EnsurePolygonLabelsInside(step.source, step.target), "the drawing");
}

// A key read straight, empty when missing.
std::string StraightOrEmpty(const TactionStep& step, const std::string& key) {
    const std::string value = step.Straight(key);
    // The match is exact, unlike the one in IsNone: "none" becomes empty, while "None" is kept as
    // a value.
    return value == "none" ? std::string() : value;
}

int JoinByDataValue(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    std::string dataFile = StraightOrEmpty(step, "data file");
    // The data file is optional. Without one, both the path lookup and the folder check are
    // skipped and the join gets an empty name.
    if (!dataFile.empty()) {
        // The path is resolved before it is checked, so the check judges the same path that the
        // join is given, not the text as typed.
        dataFile = ResolveStepPath(SourceDir, dataFile);
        if (!ActionPathAllowed(dataFile)) {
            step.failure = dataFile + " lies outside the folders this request may use";
            return kActionFailed;
        }
    }
    if (JoinSameDataValue(step.source, step.target, dataFile, StraightOrEmpty(step, "table"),
                          StraightOrEmpty(step, "link"), StraightOrEmpty(step, "data field")))
        return kActionDone;
    // A false from the join fails the step with wording of its own, since Done would speak of a
    // file that could not be written.
    step.failure = "3807: no polygons were joined by the data";
    return kActionFailed;
}

// The rule is fixed at compile time, so the four joining actions, by style, ID, display label and
// always, share this body and differ only in the table row that names the rule.
template <int32_t Rule> int Dissolve(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    DissolvePolygons(step.source, step.target, Rule);
    return kActionDone;
}

// A fresh builder loads the source's line work, takes the settings and writes the mode.
template <typename Settings> int WriteCells(TactionStep& step, int32_t mode, Settings settings) {
    if (!SourceIsThere(step))
        return kActionFailed;
    Tpolycell cells;
    if (!cells.LoadLines(step.source))
        return Done(step, false, "the polygon file");
    // The load is over by now, so a caller's settings can affect only what is written, not how the
    // lines are read. A setting that the load depends on would have to be made before LoadLines.
    settings(cells);
    WriteTargetThroughWorkFile(step.target,
                               [&](const std::string& work) { return cells.WritePolygons(work, mode); });
    return kActionDone;
}

int DisaggregateNestedPolygons(TactionStep& step) {
    // Mode 1 is also what PolygonsFromLinesAndSeeds writes when islands are not to be subtracted.
    return WriteCells(step, 1, [](Tpolycell& cells) { cells.SaveUnusedLines = true; });
}

int DistinctNeighbourStyles(TactionStep& step) {
    const std::string first = step.Straight("first style");
    // A missing first style gives 0, which is the default named in the table row.
    const int32_t firstStyle = IsNone(first) ? 0 : LeadingInteger(first);
    // The lambda holds firstStyle by reference. That holds good because WriteCells calls it before
    // returning; it must not be stored for later use.
    return WriteCells(step, 5, [&](Tpolycell& cells) {
        cells.FourColour = true;
        cells.FirstStyle = firstStyle;
    });
}

// "none" reads as -1 through the integer reader; the styles take 0 then.
int32_t StyleKey(const TactionStep& step, const char* key) {
    const int32_t style = step.Integer(key);
    // Every negative number becomes 0, not just -1: -4 gives 0, while 7 stays 7.
    return style < 0 ? 0 : style;
}

int AlternateStyles(TactionStep& step) {
    const int32_t foreground = StyleKey(step, "foreground"), background = StyleKey(step, "background");
    return WriteCells(step, 8, [&](Tpolycell& cells) {
        cells.SaveUnusedLines = true;
        cells.ForegroundStyle = foreground;
        cells.BackgroundStyle = background;
    });
}

int IntersectFiles(TactionStep&) {
    // Neither source nor target is used, so there is no source check and the table row lists no
    // parameters. The step counts as done once the call returns, whatever was chosen in the
    // dialog.
    OpenPolyMergeDialog();
    return kActionDone;
}

int ContoursToPolygons(TactionStep& step) {
    // Each band is named by the lowest contour round it; links named by their source ids keep
    // the new-object naming from writing over that height.
    return WriteCells(step, 6, [](Tpolycell& cells) { cells.PairIds = true; });
}

int ConvertLinesToPolygons(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    // The switches read with Yes are those the dialogue offers as "no", and the ones read with
    // NotNo are those it offers as "yes". Keep the two in step when a default changes.
    TlinesToPolygonsSettings settings;
    settings.foreground = StyleKey(step, "foreground");
    settings.background = StyleKey(step, "background");
    settings.saveUnusedLines = step.Yes("save unused lines");
    settings.removeRedundantCorners = step.NotNo("remove redundant corners");
    settings.leftRightNaming = step.Yes("use left right naming");
    settings.allowSelfContact = step.Yes("allow self contact");
    const std::string snap = step.Straight("snap");
    // A missing snap means 0 here, whereas TidyJunctions falls back to 1.
    settings.snap = IsNone(snap) ? 0 : static_cast<double>(NumberOrZero(snap));
    settings.islands = step.NotNo("islands");
    LinesToPolygons(step.source, step.target, settings);
    return kActionDone;
}

int PolygonsFromLinesAndSeeds(TactionStep& step) {
    if (!SourceIsThere(step))
        return kActionFailed;
    const std::string seedFile = step.Text("seeds");
    // The seeds file is tested before anything is loaded, so a wrong name costs no reading of the
    // line work.
    if (IsNone(seedFile) || !FileIsThere(seedFile)) {
        step.failure = std::to_string(step.code) + ": the seeds file " + seedFile + " is not there";
        return kActionFailed;
    }
    const bool islands = step.NotNo("islands");
    Tpolycell cells;
    // The lines are loaded first and the labels second, into the same object. If the lines fail,
    // the labels are not tried, and either failure returns before the target is written.
    if (!cells.LoadLines(step.source) || !cells.LoadLabelSources(seedFile))
        return Done(step, false, "the polygon file");
    cells.SaveUnusedLines = step.Yes("save unused lines");
    // Mode 3 is written when islands are subtracted and mode 1 when they are not.
    WriteTargetThroughWorkFile(
        step.target, [&](const std::string& work) { return cells.WritePolygons(work, islands ? 3 : 1); });
    return kActionDone;
}

void BreakAtCornersDialogue() {
    WriteDialogueSpecLine("Break lines at corners,break at corners,B,no");
}

void BoxDialogue() {
    // The fields are the label, the key, a kind letter, the starting value and the unit. The key
    // must match what ReadBox asks for, letter for letter; the label can be reworded freely. Both
    // box actions use this dialogue.
    WriteDialogueSpecLine("Minimum x,min x,R,0,metres");
    WriteDialogueSpecLine("Minimum y,min y,R,0,metres");
    WriteDialogueSpecLine("Maximum x,max x,R,0,metres");
    WriteDialogueSpecLine("Maximum y,max y,R,0,metres");
}

void TileDialogue() {
    WriteDialogueSpecLine("Width,width,R,0,metres");
    WriteDialogueSpecLine("Height,height,R,0,metres");
}

void InheritDialogue() {
    WriteDialogueSpecLine("Seeds file,seeds,F,dra");
    WriteDialogueSpecLine("Discard unseeded polygons,discard,B,yes");
}

void JunctionDialogue() {
    // The starting value 1 equals the fallback in TidyJunctions, so the form and a step without
    // the key give the same snap.
    WriteDialogueSpecLine("Snap distance,snap,R,1,metres");
    WriteDialogueSpecLine("Close gaps,gap,R,0,metres");
    WriteDialogueSpecLine("Preserve existing polygons,Preserve polygons,B,no");
}

void LinesToPolygonsDialogue() {
    WriteDialogueSpecLine("Save unused lines,save unused lines,B,no");
    WriteDialogueSpecLine("Subtract islands,islands,B,yes");
    WriteDialogueSpecLine("Remove redundant corners,remove redundant corners,B,yes");
    WriteDialogueSpecLine("Use left/right hand naming convention,use left right naming,B,no");
    WriteDialogueSpecLine("Allow a polygon to have a boundary with itself,allow self contact,B,no");
    // The 0 here and for the two styles below matches what ConvertLinesToPolygons takes when these
    // keys are missing.
    WriteDialogueSpecLine("Snap,snap,R,0");
    WriteDialogueSpecLine("Style for foreground,foreground,I,0");
    WriteDialogueSpecLine("Style for background,background,I,0");
}

void SeedPolygonsDialogue() {
    WriteDialogueSpecLine("Select file containing seed points,seeds,F,dra");
    WriteDialogueSpecLine("Save unused lines,save unused lines,B,no");
    WriteDialogueSpecLine("Subtract islands,islands,B,yes");
}

void ForegroundDialogue() {
    // These two keys are also offered by LinesToPolygonsDialogue, and both run functions read them
    // through StyleKey, where a missing style becomes 0 as well.
    WriteDialogueSpecLine("Style for foreground,foreground,I,0");
    WriteDialogueSpecLine("Style for background,background,I,0");
}

// Shared by the rows that take nothing but a source and a target, so an edit here changes the
// parameter text of all of them.
constexpr const char* kSourceTarget = "source=  !required\ntarget=  !required";
constexpr const char* kBoxLines =
    "source=  !required\ntarget=  !required\nmin x=  !required\nmin y=  !required\nmax x=  !required\n"
    "max y=  !required";

// Designated initialisers must follow the order in which TactionEntry declares its members, and a
// member left out takes its default, as dialogue does in rows without one. The values in
// parameterLines are not the fallbacks: row 3810 shows islands=no, while its dialogue starts from
// yes. The fallbacks live in the run functions, so changing the text alone does not change what an
// action does.
constexpr TactionEntry kPolygonBuildActions[] = {
    {.code = 3206,
     .title = "Create seed points from polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = MakeSeedPoints},
    {.code = 3208,
     .title = "Ensure all polygons are clockwise",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = MakePolygonsClockwise},
    {.code = 3209,
     .title = "Ensure polygon labels are inside",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = LabelsInside},
    {.code = 3211,
     .title = "Convert polygons to lines",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nbreak at corners=yes   !optional",
     .run = PolygonsToLines,
     .dialogue = BreakAtCornersDialogue},
    {.code = 3301,
     .title = "Add a bounding box",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kBoxLines,
     .run = AddBoundingBox,
     .dialogue = BoxDialogue},
    {.code = 3302,
     .title = "Trim vectors to a box",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kBoxLines,
     .run = TrimToBox,
     .dialogue = BoxDialogue},
    {.code = 3303,
     .title = "Trim vectors to tile boundaries",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nwidth=  !required\nheight=  !required",
     .run = TrimToTiles,
     .dialogue = TileDialogue},
    {.code = 3630,
     .title = "Polygons inherit attributes from seed points",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nseeds=  !required\ndiscard=yes  !optional",
     .run = InheritFromSeeds,
     .dialogue = InheritDialogue},
    {.code = 3703,
     .title = "Tidy line junctions (spaghetti processing)",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsnap=  !optional, default=1\n"
                       "gap=  !optional, default=0\npreserve polygons=  !optional, default=no",
     .run = TidyJunctions,
     .dialogue = JunctionDialogue},
    {.code = 3708,
     .title = "Remove redundant line junctions",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = RebuildLines<RemoveRedundantJunctions>},
    {.code = 3717,
     .title = "Tidy polygon topology",
     .updated = "15/12/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = TidyTopology},
    {.code = 3718,
     .title = "Remove first generation line dangles",
     .updated = "30/9/2002",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = RebuildLines<RemoveFirstDangles>},
    {.code = 3801,
     .title = "Join adjacent polygons of the same style",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Dissolve<DissolveRuleStyle>},
    {.code = 3802,
     .title = "Join adjacent polygons of the same ID",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Dissolve<DissolveRuleId>},
    {.code = 3803,
     .title = "Join adjacent polygons of the same display label",
     .updated = "23/3/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Dissolve<DissolveRuleName>},
    {.code = 3804,
     .title = "Remove all internal boundaries",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Dissolve<DissolveRuleAlways>},
    {.code = 3805,
     .title = "Dis-aggregate nested polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = DisaggregateNestedPolygons},
    {.code = 3806,
     .title = "Ensure adjacent polygons have different styles",
     .updated = "13/9/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nfirst style=  !optional, default=0",
     .run = DistinctNeighbourStyles},
    {.code = 3807,
     .title = "Join adjacent polygons with the same data value",
     .updated = "3/12/2003",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = JoinByDataValue},
    {.code = 3810,
     .title = "Convert lines to polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nsave unused lines=yes  !optional\n"
                       "islands=no  !optional\nremove redundant corners=no  !optional\n"
                       "use left right naming=yes  !optional\nallow self contact=yes  !optional\n"
                       "snap=0  !optional\nforeground=  !optional\nbackground=  !optional",
     .run = ConvertLinesToPolygons,
     .dialogue = LinesToPolygonsDialogue,
     .subSteps = 6},
    {.code = 3811,
     .title = "Generate polygons from lines and seeds",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nseeds=  !required\n"
                       "save unused lines=yes  !optional\nislands=no  !optional",
     .run = PolygonsFromLinesAndSeeds,
     .dialogue = SeedPolygonsDialogue},
    {.code = 3820,
     .title = "Alternate styles between \"foreground\" and \"background\"",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=  !required\ntarget=  !required\nforeground=  !required\nbackground=  !required",
     .run = AlternateStyles,
     .dialogue = ForegroundDialogue},
    {.code = 3830, .title = "Intersect files", .updated = "29/5/2001", .run = IntersectFiles},
    {.code = 7202,
     .title = "Save contours as polygons",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = ContoursToPolygons},
};

} // namespace

// The table is local to this source file, and this function is the way to it from outside. The
// span points at static storage, so it can be kept without copying the rows.
std::span<const TactionEntry> PolygonBuildActions() {
    return kPolygonBuildActions;
}
