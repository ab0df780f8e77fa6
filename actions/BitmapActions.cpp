// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap actions (categories 4100 to 4600): format conversion, calibration, resizing and
// rotation, trimming and clipping, cleaning, sharpening and tracing of images. All but the
// sharpening, the tracing and the two interactive dialogues (the mosaic, 4404, and the
// four-corner stretch, 4405) run through the raster driver with their code and values.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "raster/TMergeDlg.h"
#include "raster/TbStretchDlg.h"
#include "vectortools/RasterOperation.h"
#include "vectortools/Trasvec.h"

namespace {

// Each table row ties a code to a run routine and, for some codes, to a dialogue routine. A run
// routine reads its keys from the step and packs them into up to four numbers and one text, whose
// meaning depends on the step's code; Operate hands them to RasterOperation, and Outcome turns the
// reply into the dispatcher's answer and failure text. Routines that take a further file from a
// key pass it through FileAllowed before any work starts. The dialogue routines take no part in a
// run: they only write lines for the catalogue.
constexpr const char* kCalibrationLine =
    "Calibration type,calibration,L,1,no calibration,Kartolo,world file,geotiff";

int CalibrationOf(const TactionStep& step) {
    return StepCalibrationType(step.scriptFile, step.section);
}

bool DoqOf(const TactionStep& step) {
    return StepIsDoq(step.scriptFile, step.section);
}

// A file named in a key (not the step's source or target) may lie only where the request may
// reach.
bool FileAllowed(TactionStep& step, const std::string& file) {
    if (ActionPathAllowed(file))
        return true;
    step.failure = file + " lies outside the folders this request may use";
    return false;
}

// Success leaves `step.failure` as it was and ignores the fault text. A failure puts the code in
// front, so fault "no memory" in action 4301 reads "4301: no memory".
int Outcome(TactionStep& step, bool done, const std::string& fault) {
    if (done)
        return kActionDone;
    step.failure = std::to_string(step.code) + ": " + fault;
    return kActionFailed;
}

// The action's identity travels only in `step.code`, so one routine can serve several codes and
// the four numbers mean something different for each. Unused places are passed as 0. The doq
// switch is read here for every raster operation, including those whose parameter lines do not
// mention it.
int Operate(TactionStep& step, int calibration, double r1, double r2, double r3, double r4,
            const std::string& text = std::string()) {
    std::string fault;
    const bool done = RasterOperation(step.code, step.source, step.target, DoqOf(step), calibration, r1, r2,
                                      r3, r4, text, fault);
    return Outcome(step, done, fault);
}

int ConvertBitmapFile(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, 0, 0, 0);
}

// The criteria go on as plain text without any check here; a missing key arrives as the word
// "none", not as an empty text.
int ColourToMonoBitmap(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, 0, 0, 0, step.Text("criteria"));
}

// The second number is the pixel size here, while 4202 puts the east edge in the same place; the
// raster driver can tell them apart only by the code. South and west keep the third and fourth
// places in both. A missing key reads as 0 and is passed on like a given 0.
int CalibrateBitmap(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, step.Real("metres per pixel"), step.Real("south"),
                   step.Real("west"));
}

int CalibrateBitmapByWidth(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, step.Real("east"), step.Real("south"), step.Real("west"));
}

// Passes a fixed 0 instead of the step's calibration type, so a "calibration" key in the step has
// no influence.
int ClearBitmapCalibration(TactionStep& step) {
    return Operate(step, 0, 0, 0, 0, 0);
}

// The calibration file is the step's "target" as written there.
int SaveBitmapCalibration(TactionStep& step) {
    const std::string file = step.Text("target");
    // Text has already resolved a reference such as "step 2, target", so the check sees the path
    // that will really be used. It has to stay ahead of Operate: a refused path then ends the
    // action before the raster driver is called, with the reason already in `step.failure`.
    if (!FileAllowed(step, file))
        return kActionFailed;
    return Operate(step, 0, 0, 0, 0, 0, file);
}

// The named file travels in the text argument, since source and target are taken by the images.
// Unlike saving, restoring also passes the step's calibration type.
int RestoreBitmapCalibration(TactionStep& step) {
    const std::string file = step.Text("calibration file");
    if (!FileAllowed(step, file))
        return kActionFailed;
    return Operate(step, CalibrationOf(step), 0, 0, 0, 0, file);
}

// Sends exactly the same values as ClearBitmapCalibration; the code alone selects the operation.
int CreateWorldFile(TactionStep& step) {
    return Operate(step, 0, 0, 0, 0, 0);
}

// The factor goes in the fourth place, whereas RotateBitmap puts its factor in the third and uses
// the fourth for the angle.
int ResizeBitmap(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, 0, 0, step.Real("factor"));
}

int RotateBitmap(TactionStep& step) {
    const double factor = step.Real("factor");
    // A missing factor reads as 0, and so does the dialogue's starting value; both become 1 here,
    // as does a negative one. A factor of 0.5 passes unchanged.
    return Operate(step, CalibrationOf(step), 0, 0, factor <= 0 ? 1 : factor, step.Real("angle"));
}

// The one routine that fills all four places, in the order north, east, south, west. East, south
// and west sit where CalibrateBitmapByWidth puts them.
int TrimBitmap(TactionStep& step) {
    return Operate(step, CalibrationOf(step), step.Real("north"), step.Real("east"), step.Real("south"),
                   step.Real("west"));
}

// Serves both 4402 and 4403: the values are the same, and clipping or masking is decided by the
// code that Operate passes on.
int PolygonOperation(TactionStep& step) {
    const std::string file = step.Text("polygon file");
    if (!FileAllowed(step, file))
        return kActionFailed;
    return Operate(step, CalibrationOf(step), 0, 0, 0, 0, file);
}

// The smallest pixel count goes in the fourth place and the smallest dimension in the second, the
// reverse of their order in the dialogue. The corner switch travels as 1 or 0 and is on only for
// exactly "yes". A missing whole number reads as -1, so leaving out the optional "min dimension"
// passes -1 and not 0.
int CleanMonoBitmap(TactionStep& step) {
    return Operate(step, CalibrationOf(step), 0, step.Integer("min dimension"), step.Yes("corners") ? 1 : 0,
                   step.Integer("min"));
}

// Calls its own routine instead of going through Operate, but reports through Outcome, so its
// failure text has the same form as the others.
int SharpenMonoBitmap(TactionStep& step) {
    std::string fault;
    const bool done = SharpenBitmap(step.source, step.target, DoqOf(step), CalibrationOf(step), fault);
    return Outcome(step, done, fault);
}

// "snap" is read by the catalogue's dialogue but plays no part in the tracing.
int MonoBitmapToVector(TactionStep& step) {
    std::string fault;
    // Straight does not resolve references, and a missing key reads as "none". As only exactly
    // "no" switches it off, sharpening is on unless the step refuses it.
    const bool sharpen = step.Straight("sharpen") != "no";
    const bool done = BitmapToVector(step.source, step.target, DoqOf(step), sharpen, fault);
    return Outcome(step, done, fault);
}

int CleanBitmapDots(TactionStep& step) {
    const bool blocks = step.Straight("remove 2 x 2 dots") != "no";
    // The switch takes the third place, the same one CleanMonoBitmap uses for its corner switch.
    return Operate(step, CalibrationOf(step), 0, 0, blocks ? 1 : 0, 0);
}

// The mosaic dialogue, shown again after each OK until its mosaic is saved or it is cancelled;
// either end is the action done.
int MosaicDialog(TactionStep&) {
    OpenMosaicDialog();
    return kActionDone;
}

// The stretch dialogue for the step's source (chosen first when the source is "none" or empty).
int FourCornerStretchDialog(TactionStep& step) {
    OpenStretchDialog(step.source);
    return kActionDone;
}

// The second comma field of a line is the key ColourToMonoBitmap reads, so renaming it in one
// place alone would cut the dialogue off from the run.
void CriteriaDialogue() {
    WriteDialogueSpecLine("Colour conversion criteria (see manual),criteria,S");
}

void RestoreDialogue() {
    WriteDialogueSpecLine("Calibraton file,calibration file,F,txt");
    WriteDialogueSpecLine(kCalibrationLine);
}

void ResizeDialogue() {
    WriteDialogueSpecLine("Multiplication factor,factor,R,1");
    WriteDialogueSpecLine(kCalibrationLine);
}

// The factor starts at 0, which RotateBitmap takes as 1, so a user who only wants to turn the
// image can leave it alone.
void RotateDialogue() {
    WriteDialogueSpecLine("Multiplication factor,factor,R,0");
    WriteDialogueSpecLine("Clockwise rotation,angle,R,0");
    WriteDialogueSpecLine(kCalibrationLine);
}

// The order of the lines does not matter to the run: TrimBitmap looks the four edges up by key.
void TrimDialogue() {
    WriteDialogueSpecLine("North,north,R,0,metres");
    WriteDialogueSpecLine("East,east,R,0,metres");
    WriteDialogueSpecLine("South,south,R,0,metres");
    WriteDialogueSpecLine("West,west,R,0,metres");
    WriteDialogueSpecLine(kCalibrationLine);
}

void ClipDialogue() {
    WriteDialogueSpecLine("Polygon file,polygon file,F,dra");
    WriteDialogueSpecLine(kCalibrationLine);
}

void MaskDialogue() {
    WriteDialogueSpecLine("Polygon file,polygon file,F,dra");
}

void CleanDialogue() {
    WriteDialogueSpecLine("Minimum number of pixels in a group,min,I,8");
    WriteDialogueSpecLine("Minimum largest dimension in pixels of a group,min dimension,I,8");
    WriteDialogueSpecLine("Allow joins on corners,corners,B,yes");
    WriteDialogueSpecLine(kCalibrationLine);
}

void VectorDialogue() {
    WriteDialogueSpecLine("Snap distance,snap,R,3");
    WriteDialogueSpecLine("Sharpen bitmap first,sharpen,B,yes");
}

void DotsDialogue() {
    WriteDialogueSpecLine("remove 2 x 2 dots,remove 2 x 2 dots,B,yes");
}

// These are macros because only neighbouring string literals are joined at compile time; named
// constants could not be glued into a row's text. The image pair ends with a line break and the
// other two do not, so the rows put "\n" between those themselves. The pair followed by the doq
// line gives three parameter lines.
#define KTX_IMAGE_PAIR "source=  !required\ntarget=  !required\n"
#define KTX_DOQ_LINE "source format=  !required for doq"
#define KTX_CALIBRATION_LINE "calibration=  !required"

// Designated initialisers have to follow the member order of TactionEntry, or the row does not
// compile. Members left out keep their defaults: the mosaic row has no parameter lines and counts
// one progress step. No row sets `waitsFor`, so ActionRuns answers true for all of these codes
// while the rows are in force.
constexpr TactionEntry kBitmapActions[] = {
    {.code = 4101,
     .title = "Convert bitmap from one format to another",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR KTX_CALIBRATION_LINE "\n" KTX_DOQ_LINE,
     .run = ConvertBitmapFile},
    {.code = 4102,
     .title = "Convert colour bitmap to mono",
     .updated = "5/2/2001",
     .appliesTo = "c",
     .parameterLines = KTX_IMAGE_PAIR KTX_CALIBRATION_LINE "\n" KTX_DOQ_LINE "\ncriteria=  !required",
     .run = ColourToMonoBitmap,
     .dialogue = CriteriaDialogue},
    {.code = 4201,
     .title = "Calibrate a bitmap",
     .updated = "5/2/2001",
     .parameterLines = KTX_IMAGE_PAIR KTX_CALIBRATION_LINE
     "\n" KTX_DOQ_LINE "\nwest=  !required\nsouth=  !required\nmetres per pixel=  !required",
     .run = CalibrateBitmap},
    {.code = 4202,
     .title = "Calibrate a bitmap from its width",
     .updated = "5/2/2001",
     .parameterLines = KTX_IMAGE_PAIR KTX_CALIBRATION_LINE
     "\n" KTX_DOQ_LINE "\nwest=  !required\nsouth=  !required\neast=  !required",
     .run = CalibrateBitmapByWidth},
    {.code = 4203,
     .title = "Clear bitmap calibration",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE,
     .run = ClearBitmapCalibration},
    {.code = 4204,
     .title = "Save bitmap calibration data",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = "source=  !required\ncalibration file=  !required",
     .run = SaveBitmapCalibration},
    {.code = 4205,
     .title = "Restore bitmap calibration",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR "calibration file=  !required\n" KTX_CALIBRATION_LINE "\n" KTX_DOQ_LINE,
     .run = RestoreBitmapCalibration,
     .dialogue = RestoreDialogue},
    {.code = 4206,
     .title = "Create world file",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = "source=  !required",
     .run = CreateWorldFile},
    {.code = 4301,
     .title = "Enlarge or reduce a bitmap image",
     .updated = "5/2/2001",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE "\nfactor=  !required",
     .run = ResizeBitmap,
     .dialogue = ResizeDialogue},
    {.code = 4302,
     .title = "Rotate bitmap image",
     .updated = "5/2/2001",
     .parameterLines =
         KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE "\nfactor=  !required\nangle=  !required",
     .run = RotateBitmap,
     .dialogue = RotateDialogue},
    {.code = 4401,
     .title = "Trim bitmap image",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE
     "\n" KTX_CALIBRATION_LINE "\nnorth=  !required\nwest=  !required\nsouth=  !required\neast=  !required",
     .run = TrimBitmap,
     .dialogue = TrimDialogue},
    {.code = 4402,
     .title = "Clip bitmap to vector polygons",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE "\npolygon file=  !required",
     .run = PolygonOperation,
     .dialogue = ClipDialogue},
    {.code = 4403,
     .title = "Mask out vector polygons from bitmap",
     .updated = "5/2/2001",
     .appliesTo = "mc",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE "\npolygon file=  !required",
     .run = PolygonOperation,
     .dialogue = MaskDialogue},
    {.code = 4404, .title = "Mosaic and clip bitmaps", .updated = "9/7/2002", .run = MosaicDialog},
    {.code = 4405, .title = "Stretch bitmap corners", .updated = "27/10/2002", .run = FourCornerStretchDialog},
    {.code = 4601,
     .title = "Clean mono bitmap",
     .updated = "5/2/2001",
     .appliesTo = "m",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE
     "\n" KTX_CALIBRATION_LINE
     "\nmin=  !required\nmin dimension=  !optional\ncorners=yes  !optional default=no",
     .run = CleanMonoBitmap,
     .dialogue = CleanDialogue},
    {.code = 4602,
     .title = "Sharpen monochrome bitmap image",
     .updated = "5/2/2001",
     .appliesTo = "m",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE,
     .run = SharpenMonoBitmap},
    {.code = 4603,
     .title = "Convert monochrome bitmap to vector",
     .updated = "5/2/2001",
     .appliesTo = "m",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\nsnap=  !required\nsharpen=  !required",
     .run = MonoBitmapToVector,
     .dialogue = VectorDialogue},
    {.code = 4604,
     .title = "Clean dots",
     .updated = "10/10/2001",
     .appliesTo = "m",
     .parameterLines = KTX_IMAGE_PAIR KTX_DOQ_LINE "\n" KTX_CALIBRATION_LINE
                                                   "\nremove 2 x 2 dots=yes  !optional default=no",
     .run = CleanBitmapDots,
     .dialogue = DotsDialogue},
};

#undef KTX_IMAGE_PAIR
#undef KTX_DOQ_LINE
#undef KTX_CALIBRATION_LINE

} // namespace

// The span views the array itself, and the action table keeps pointers to its rows, so the array
// must stay at namespace scope and not become a local.
std::span<const TactionEntry> BitmapActions() {
    return kBitmapActions;
}
