// SPDX-License-Identifier: GPL-3.0-or-later
// The file-to-file actions on objects: attribute and geometry edits of category 3200, the unit
// conversions and the squeeze of category 3400, the id and label actions of category 3500, the
// bounding box repair and basic tidy of category 3700 and squaring of category 3800. Each reads
// its keys and calls one routine of the vector tools with the step's source and target.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "vectortools/nCoordLabel.h"
#include "vectortools/nDataToObjects.h"
#include "vectortools/nFilePasses.h"
#include "vectortools/nIdList.h"
#include "vectortools/nMergeFiles.h"
#include "vectortools/nObjectEdits.h"
#include "vectortools/nSquare.h"
#include "vectortools/nTransformFile.h"

#include <sstream>

namespace {

// Turns the plain bool of a vector tool into the step's result code. On failure the message starts
// with the action's number, as in "3201: a.dra could not be turned into b.dra"; on success
// step.failure is left alone.
int Outcome(TactionStep& step, bool worked) {
    if (worked)
        return kActionDone;
    step.failure =
        std::to_string(step.code) + ": " + step.namedSource + " could not be turned into " + step.target;
    return kActionFailed;
}

// A further file a step names: refused when a confinement in force keeps it out.
bool FileAllowed(TactionStep& step, const std::string& path) {
    // The failure text is set here, so a caller that gets false only has to return kActionFailed.
    // Call it before the path is handed to a routine that opens the file.
    if (ActionPathAllowed(path))
        return true;
    step.failure = path + " lies outside the folders this request may use";
    return false;
}

// A yes/no key read straight and compared in lower case.
bool StraightYes(const TactionStep& step, const std::string& key) {
    return LowerText(step.Straight(key)) == "yes";
}

// The routine is a template argument, so each use becomes an ordinary function of the type that
// .run expects and can stand in a constexpr table. It fits routines that take just a source and a
// target and return bool; one that needs another key gets its own function below.
template <bool (*Routine)(const std::string&, const std::string&)> int Plain(TactionStep& step) {
    return Outcome(step, Routine(step.source, step.target));
}

int SetStyle(TactionStep& step) {
    return Outcome(step, SetAllObjectsStyle(step.source, step.target, step.Integer("style")));
}

// FilterObjects takes two limits side by side: the line length in fourth place and the polygon
// size in fifth. Here only the size is set. The compiler would accept the two swapped, and the
// action would then act on lines instead of polygons.
int RemoveSmall(TactionStep& step) {
    return Outcome(step, FilterObjects(step.source, step.target, false, 0, step.Real("min"), false, false,
                                       false, false, false));
}

// The counterpart of RemoveSmall: "min" goes in fourth place as the line length, the polygon size
// stays 0 and all the kind switches are off.
int RemoveShort(TactionStep& step) {
    return Outcome(step, FilterObjects(step.source, step.target, false, step.Real("min"), 0, false, false,
                                       false, false, false));
}

// Uses the same filter with both limits at 0 and only the kind switches set. Their order is not
// that of the parameter list: polygons stands before the limits, then come arrows, notes, text,
// points and lines. All are bools, so a mix-up would compile.
int RemoveKinds(TactionStep& step) {
    return Outcome(step,
                   FilterObjects(step.source, step.target, step.Yes("polygons"), 0, 0, step.Yes("arrows"),
                                 step.Yes("notes"), step.Yes("text"), step.Yes("points"), step.Yes("lines")));
}

int TextHeights(TactionStep& step) {
    return Outcome(step, SetTextHeights(step.source, step.target, step.Real("height")));
}

int DeleteStyleObjects(TactionStep& step) {
    return Outcome(step, DeleteStyle(step.source, step.target, step.Integer("style")));
}

// The inputs come from numbered keys and not from step.source: files=2 reads "file 1" and "file
// 2". A count below 1 answers done without touching the target.
int MergeFiles(TactionStep& step) {
    const int32_t count = step.Integer("files");
    if (count < 1)
        return kActionDone;
    std::vector<std::string> files;
    // Every name is checked before the merge starts, so one refused file ends the step with
    // nothing merged.
    for (int32_t k = 1; k <= count; ++k) {
        files.push_back(step.Text("file " + std::to_string(k)));
        if (!FileAllowed(step, files.back()))
            return kActionFailed;
    }
    MergeVectorFileList(files, step.target);
    return kActionDone;
}

// The names of 3213: the step's own keys, a text file, or a step section of the report file.
bool ExtractionNames(TactionStep& step, std::vector<std::string>& names, bool& listMissing) {
    // Cleared on entry because it is a second answer beside the return value: false means a file
    // was refused and step.failure is set, while true with listMissing set means there was no list
    // to read.
    listMissing = false;
    const int32_t count = step.Integer("objects");
    // A count of 1 or more wins over the other two origins: objects=2 takes "object 1" and "object
    // 2" from the step, and neither the list nor the report is looked at.
    if (count >= 1) {
        for (int32_t k = 1; k <= count; ++k)
            names.push_back(step.Text("object " + std::to_string(k)));
        return true;
    }
    // The same key is read again as text, since it may hold a section name instead of a count.
    const std::string objects = step.Straight("objects");
    // Only text that starts with a lower-case "s" is taken as a section name. An empty value, "0"
    // or the "none" of a missing key leads to the list file.
    if (objects.empty() || objects[0] != 's') {
        const std::string list = step.Text("list");
        if (!FileAllowed(step, list))
            return false;
        // A list that cannot be read is not reported as a failure here; the flag lets
        // ExtractObjects end the step quietly.
        const auto text = platform::ReadWholeFile(list);
        if (!text) {
            listMissing = true;
            return true;
        }
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            // getline splits at the line feed and leaves the carriage return of a Windows text
            // file in place, so "A12\r" would not match the name "A12". Blank lines stay in the
            // list as empty names.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            names.push_back(line);
        }
        return true;
    }
    // Keeps what stands before the first comma, so "step 3,objects" gives "step 3". Without a
    // comma find returns npos and substr takes the whole text.
    const std::string section = BasicTrimBlanks(objects.substr(0, objects.find(',')));
    // The report section is expected to have the same layout as a step: a count under "objects"
    // and the names under "object 1", "object 2" and so on. A count of 0 adds no names.
    const int32_t listed = IniColour(ReportFile, section, "objects");
    for (int32_t k = 1; k <= listed; ++k) {
        // Declared inside the loop, so each key starts from an empty string and not from the name
        // before it.
        std::string name;
        IniText(ReportFile, section, "object " + std::to_string(k), name);
        names.push_back(name);
    }
    return true;
}

// Collects the names first and extracts afterwards, so a refused list file fails the step before
// the source or the target is touched.
int ExtractObjects(TactionStep& step) {
    std::vector<std::string> names;
    bool listMissing = false;
    if (!ExtractionNames(step, names, listMissing))
        return kActionFailed;
    // Must come before the extraction: names is empty here, and going on would run the routine
    // with nothing to look for. The step answers done and no target is written.
    if (listMissing)
        return kActionDone;
    bool extracted = false;
    return Outcome(step, ExtractByCaptionList(step.source, step.target, names,
                                              LowerText(step.Text("invalidate")) == "yes", extracted));
}

// A key read straight, empty when missing.
std::string StraightOrEmpty(const TactionStep& step, const std::string& key) {
    // A missing key reads as "none". Turning it into an empty string keeps that word from being
    // used as a file, table or field name; a key that really says "none" is treated the same way.
    const std::string value = step.Straight(key);
    return value == "none" ? std::string() : value;
}

// The file, table, link and field are all optional, and each reaches StylesFromData as an empty
// string when it is left out.
int StylesByData(TactionStep& step) {
    std::string dataFile = StraightOrEmpty(step, "data file");
    if (!dataFile.empty()) {
        // The name is resolved against the source folder before the check, so the path that is
        // checked is the very one passed on. With no data file both steps are skipped.
        dataFile = ResolveStepPath(SourceDir, dataFile);
        if (!FileAllowed(step, dataFile))
            return kActionFailed;
    }
    if (StylesFromData(step.source, step.target, dataFile, StraightOrEmpty(step, "table"),
                       StraightOrEmpty(step, "link"), StraightOrEmpty(step, "data field")))
        return kActionDone;
    // Has its own message instead of the one from Outcome, because the data is what yielded
    // nothing.
    step.failure = "3217: no styles were set from the data";
    return kActionFailed;
}

// The angle is in degrees clockwise, as the dialogue puts it. Without "absolute" set to yes the
// switch passed on is false.
int TurnTexts(TactionStep& step) {
    return Outcome(step,
                   RotateText(step.source, step.target, step.Real("rotate"), StraightYes(step, "absolute")));
}

// Reads the height straight from the script so that a fallback can be given: a step without the
// key uses 5, the same value PointsToTextDialogue offers. Change the two together.
int TextsFromPoints(TactionStep& step) {
    return Outcome(step, PointsToText(step.source, step.target,
                                      IniDoubleOr(step.scriptFile, step.section, "height", 5)));
}

// The style file is a third file beside source and target, so it has to pass the folder check
// before the routine gets it.
int LinesFromTexts(TactionStep& step) {
    const std::string styles = step.Straight("styles");
    if (!FileAllowed(step, styles))
        return kActionFailed;
    return Outcome(step, TextToLines(step.source, step.target, styles));
}

int Arrows(TactionStep& step) {
    return Outcome(step, PointsToArrows(step.source, step.target, step.Real("stem length")));
}

// The box goes in as its lower corner and then its upper one, x before y in each. All four are
// plain numbers, so the order is not checked by the compiler.
int Squeeze(TactionStep& step) {
    return Outcome(step, SqueezeToBox(step.source, step.target, step.Real("min x"), step.Real("min y"),
                                      step.Real("max x"), step.Real("max y")));
}

int RemakeIds(TactionStep& step) {
    return Outcome(step, RemakeObjectIds(step.source, step.target, step.Text("format"),
                                         StraightYes(step, "set captions"), step.Integer("first")));
}

// Like Plain, but for routines that also take a text list. The list is checked first, so a refused
// one leaves source and target untouched. Rows 3505 and 3506 share it with different routines.
template <bool (*Routine)(const std::string&, const std::string&, const std::string&)>
int WithList(TactionStep& step) {
    const std::string list = step.Text("list");
    if (!FileAllowed(step, list))
        return kActionFailed;
    return Outcome(step, Routine(step.source, step.target, list));
}

// In this and the following dialogue functions the second field of a line is the key the action's
// run function reads, here "style" for SetStyle. A key spelt differently in the two places would
// leave the user's entry unread.
void StyleDialogue() {
    WriteDialogueSpecLine("Style number,style,I,0");
}
void RemoveSmallDialogue() {
    WriteDialogueSpecLine("Remove polygons smaller than,min,R,0");
}
void RemoveShortDialogue() {
    WriteDialogueSpecLine("Remove lines shorter than,min,R,0");
}
// All six switches start at "no", so the user picks what is to go, although the parameter lines of
// row 3204 show them as "yes". The order here is free, because RemoveKinds looks the keys up by
// name.
void RemoveKindsDialogue() {
    for (const char* line :
         {"Remove polygons,polygons,B,no", "Remove lines,lines,B,no", "Remove points,points,B,no",
          "Remove text,text,B,no", "Remove notes,notes,B,no", "Remove arrows,arrows,B,no"})
        WriteDialogueSpecLine(line);
}
void TextHeightDialogue() {
    WriteDialogueSpecLine("Set all text objects to,height,R,2,metres");
}
void DeleteStyleDialogue() {
    WriteDialogueSpecLine("Delete all objects of style,style,I,0");
}
// Offers only the list file, which is the second of the three origins ExtractionNames knows.
// Single object names or a report section have to be written into the script by hand.
void ExtractDialogue() {
    WriteDialogueSpecLine("Invalidate extracted objects in original,invalidate,B,no");
    WriteDialogueSpecLine("Choose text file listing object IDs,list,F,txt");
}
void RotateTextDialogue() {
    WriteDialogueSpecLine("Clockwise rotation,rotate,R,0,degrees");
    WriteDialogueSpecLine("Absolute angle,absolute,B,no");
}
void PointsToTextDialogue() {
    WriteDialogueSpecLine("Text height,height,R,5,metres");
}
void TextToLinesDialogue() {
    WriteDialogueSpecLine("Style file,styles,F,stl");
}
void ArrowsDialogue() {
    WriteDialogueSpecLine("Initial stem length,stem length,R,10,metres");
}
// The four keys must match those in Squeeze; each starts at 0, so the box has no extent until the
// user fills it in.
void SqueezeDialogue() {
    for (const char* line : {"Minimum x,min x,R,0,metres", "Minimum y,min y,R,0,metres",
                             "Maximum x,max x,R,0,metres", "Maximum y,max y,R,0,metres"})
        WriteDialogueSpecLine(line);
}
void RemakeIdsDialogue() {
    WriteDialogueSpecLine("Format,format,S,#");
    WriteDialogueSpecLine("First,first,I,0");
    WriteDialogueSpecLine("Set display label to be the same as the ID,set captions,B,no");
}
// Used by row 3505 alone. Row 3506 reads the same "list" key through WithList but has no dialogue
// of its own.
void CaptionListDialogue() {
    WriteDialogueSpecLine("Choose text file containing new captions,list,F,txt");
}

// The two texts name the same keys and differ only in their blanks. Rows whose action needs
// nothing beyond source and target share one of them.
constexpr const char* kSourceTarget = "source=    !required\ntarget=   !required";
constexpr const char* kPlainSourceTarget = "source=  !required\ntarget=  !required";

// The rows stand in rising order of code, and each joins a code to its run function and, where
// there are more keys to ask for, often a dialogue. Members must be named in the order
// TactionEntry declares them; those left out take their defaults. Row 3212 lists no source,
// because MergeFiles takes its inputs from the numbered file keys.
constexpr TactionEntry kRows[] = {
    {.code = 3201,
     .title = "Set all objects to one style",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nstyle=   !required",
     .run = SetStyle,
     .dialogue = StyleDialogue},
    {.code = 3202,
     .title = "Remove polygons smaller than..",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nmin=    !required",
     .run = RemoveSmall,
     .dialogue = RemoveSmallDialogue},
    {.code = 3203,
     .title = "Remove lines shorter than",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nmin=    !required",
     .run = RemoveShort,
     .dialogue = RemoveShortDialogue},
    {.code = 3204,
     .title = "Remove selected object types",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=    !required\ntarget=   !required\npolygons=yes  !optional\nlines=yes  !optional\n"
         "points=yes  !optional\ntext=yes  !optional\nnotes=yes  !optional\narrows=yes  !optional",
     .run = RemoveKinds,
     .dialogue = RemoveKindsDialogue},
    {.code = 3205,
     .title = "Set all text objects to one height",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nheight=   !required",
     .run = TextHeights,
     .dialogue = TextHeightDialogue},
    {.code = 3207,
     .title = "Explode lines and polygons into points",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Plain<ExplodeToPoints>},
    {.code = 3210,
     .title = "Delete all objects of specified style",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntarget=   !required\nstyle=   !required",
     .run = DeleteStyleObjects,
     .dialogue = DeleteStyleDialogue},
    {.code = 3212,
     .title = "Merge vector files",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\nfiles=1   !required\nfile 1=   !required",
     .run = MergeFiles},
    {.code = 3213,
     .title = "Extract specified objects",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines =
         "source=    !required\ntarget=   !required\nobjects=1  !required\nobject 1=  !required\n"
         "invalidate=yes  !optional",
     .run = ExtractObjects,
     .dialogue = ExtractDialogue},
    {.code = 3217,
     .title = "Set styles by data",
     .updated = "29/12/2001",
     .appliesTo = "lv",
     .parameterLines =
         "source=    !required\ntarget=   !required\ndata file=   !optional\ntable=   !optional\n"
         "link=   !optional\ndata field=   !optional",
     .run = StylesByData},
    {.code = 3218,
     .title = "Create mid points from lines",
     .updated = "10/8/2011",
     .appliesTo = "lv",
     .parameterLines = kSourceTarget,
     .run = Plain<LineMidPoints>},
    {.code = 3221,
     .title = "Rotate text",
     .updated = "11/2/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nrotate=  !required\nabsolute=",
     .run = TurnTexts,
     .dialogue = RotateTextDialogue},
    {.code = 3222,
     .title = "Convert text to points",
     .updated = "28/5/2001",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<TextToPoints>},
    {.code = 3224,
     .title = "Points to line",
     .updated = "16/8/2001",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<PointsToLine>},
    {.code = 3226,
     .title = "Convert points to text",
     .updated = "5/8/2003",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nheight=  !required",
     .run = TextsFromPoints,
     .dialogue = PointsToTextDialogue},
    {.code = 3227,
     .title = "Convert text to lines",
     .updated = "20/11/2003",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nstyles=  !required",
     .run = LinesFromTexts,
     .dialogue = TextToLinesDialogue},
    {.code = 3228,
     .title = "Points to circles (radius=display label in metres)",
     .updated = "2/5/2005",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<PointsToCircles>},
    {.code = 3229,
     .title = "Points to arrows",
     .updated = "24/7/2008",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nstem length=  !required",
     .run = Arrows,
     .dialogue = ArrowsDialogue},
    {.code = 3401,
     .title = "Convert metres to yards",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<MetresToYards>},
    {.code = 3402,
     .title = "Convert metres to feet",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<MetresToFeet>},
    {.code = 3403,
     .title = "Convert yards to metres",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<YardsToMetres>},
    {.code = 3404,
     .title = "Convert feet to metres",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<FeetToMetres>},
    {.code = 3408,
     .title = "Squeeze vectors to a box",
     .updated = "24/3/2001",
     .appliesTo = "lv",
     .parameterLines = "source=  !required\ntarget=  !required\nmin x=  !required\nmin y=  !required\n"
                       "max x=  !required\nmax y=  !required",
     .run = Squeeze,
     .dialogue = SqueezeDialogue},
    {.code = 3501,
     .title = "Re-make object IDs",
     .updated = "23/3/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !required\nformat=  !required\nfirst=  !required\n"
                       "set captions=no  !optional, default=no",
     .run = RemakeIds,
     .dialogue = RemakeIdsDialogue},
    {.code = 3504,
     .title = "Generate a list of IDs",
     .updated = "5/2/2001",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<WriteObjectIdList>},
    {.code = 3505,
     .title = "Set captions from a text list",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !required\nlist=  !required",
     .run = WithList<CaptionsFromTextList>,
     .dialogue = CaptionListDialogue},
    {.code = 3506,
     .title = "Make an extract based on a list",
     .updated = "5/2/2001",
     .appliesTo = "v",
     .parameterLines = "source=  !required\ntarget=  !required\nlist=  !required",
     .run = WithList<ExtractByIdList>},
    {.code = 3508,
     .title = "Set line labels to follow direction of line",
     .updated = "15/5/2003",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<LineLabelsAlongLines>},
    {.code = 3509,
     .title = "Swap captions and IDs",
     .updated = "9/5/2005",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<SwapCaptionsAndIds>},
    {.code = 3510,
     .title = "Set point labels to item count",
     .updated = "19/9/2007",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<PointCountLabels>},
    {.code = 3712,
     .title = "Repair bounding box",
     .updated = "25/3/2001",
     .appliesTo = "v",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<RepairBoundingBox>},
    {.code = 3715,
     .title = "Basic tidy",
     .updated = "23/3/2001",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<BasicTidy>},
    {.code = 3814,
     .title = "Make square",
     .updated = "12/2/2001",
     .appliesTo = "lv",
     .parameterLines = kPlainSourceTarget,
     .run = Plain<SquarePolygons>},
};

} // namespace

// Hands out a view of the static table and not a copy. The rows live as long as the program, so
// the caller may keep the span.
std::span<const TactionEntry> ObjectEditActions() {
    return kRows;
}
