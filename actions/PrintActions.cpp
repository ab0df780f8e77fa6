// SPDX-License-Identifier: GPL-3.0-or-later
// The image generation and printing actions (categories 2100 and 2200): data chart symbols and
// map images made from a project, paper sizes and the printers of the system.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "layout/PaperSize.h"
#include "layout/nPrintBase2.h"
#include "platform/PrinterList.h"
#include "platform/Profile.h"
#include "render/nChart.h"
#include "render/nScript.h"

namespace {

// Answers go to the report file under the step's own section name, so steps with different section
// names keep their results apart even when they use the same keys.
void Report(const TactionStep& step, const std::string& key, const std::string& value) {
    IniWriteText(ReportFile, step.section, key, value);
}

// Numeric keys of these actions are read straight from the step section, with their defaults.
double StraightReal(const TactionStep& step, const std::string& key, double fallback) {
    return IniDoubleOr(step.scriptFile, step.section, key, fallback);
}

// MakeChartFile is handed the script file and section instead of a path, so it finds the target
// there by itself. The check therefore has to look at the raw key through Straight; testing
// step.target could approve a different path from the one written.
int GenerateSymbol(TactionStep& step) {
    // The chart is saved to the step's "target" key as written; a request of another program
    // may still name only its own folders there.
    const std::string target = step.Straight("target");
    if (!ActionPathAllowed(target)) {
        step.failure = target + " lies outside the folders this request may use";
        return kActionFailed;
    }
    // A chart that could not be drawn gives kActionUnknown, while the refused target above gives
    // kActionFailed; keep the two apart when adding checks.
    if (!MakeChartFile(step.scriptFile, step.section)) {
        step.failure = "Generate symbol: no chart could be drawn from the step's values";
        return kActionUnknown;
    }
    return kActionDone;
}

// The calibration word of the action ("kt" the program's own trailer) in the words of the
// renderer ("mm" the trailer).
std::string RendererCalibration(const std::string& word) {
    // Case does not matter: "KT" becomes "mm" and "GeoTIFF" becomes "geotiff". The renderer's own
    // word "mm" is not accepted as input and ends up as "none", like any other unlisted word.
    const std::string lower = LowerText(word);
    if (lower == "kt")
        return "mm";
    if (lower == "world" || lower == "geotiff")
        return lower;
    return "none";
}

// The checks run from cheap to costly, and each returns with its own failure text before the
// renderer is called, so a refused step leaves the target alone.
int GenerateMapImage(TactionStep& step) {
    if (!step.targetGiven) {
        step.failure = "Generate map image: no target was given";
        return kActionFailed;
    }
    // The word "none" stands for a source that was not given. The message shows namedSource, the
    // name as the step gave it, and not the path used for reading.
    if (step.source == "none" || !FileIsThere(step.source)) {
        step.failure = "Generate map image: the project " + step.namedSource + " does not exist";
        return kActionFailed;
    }
    // A missing width or height gives 500, so a step with neither asks for an image of 500 by 500
    // pixels.
    const int width = IniColourOr(step.scriptFile, step.section, "width", 500);
    const int height = IniColourOr(step.scriptFile, step.section, "height", 500);
    // The defaults do not cover a written value of 0 or below, so such a size is stopped here; 1
    // by 1 is the smallest image let through.
    if (width < 1 || height < 1) {
        step.failure = "Generate map image: the image needs a width and a height of at least one pixel";
        return kActionFailed;
    }
    std::string withLabels;
    // Labels are drawn when the key is missing, as the fallback is "yes"; any word other than
    // "yes" turns them off.
    IniLowerOr(step.scriptFile, step.section, "with labels", withLabels, "yes");
    std::string calibration;
    IniTextOr(step.scriptFile, step.section, "calibration", calibration, "none");
    // The renderer keeps the old target until the new image is whole; a target of a type it
    // cannot write is left as it was.
    if (!RenderProjectToImage(step.source, step.target, width, StraightReal(step, "centre x", 0),
                              StraightReal(step, "centre y", 0), StraightReal(step, "metres per pixel", 1),
                              height, StraightReal(step, "pixels per mm", 3.5), withLabels == "yes",
                              RendererCalibration(calibration))) {
        step.failure = "Generate map image: " + step.target + " cannot be written as an image";
        return kActionUnknown;
    }
    return kActionDone;
}

// A missing paper key means A4 and a missing landscape key means upright.
int GetPaperSize(TactionStep& step) {
    std::string paper;
    IniTextOr(step.scriptFile, step.section, "paper", paper, "A4");
    std::string landscape;
    IniLowerOr(step.scriptFile, step.section, "landscape", landscape, "no");
    double width = 0, height = 0;
    const bool known = PaperSize(paper, landscape == "yes", width, height);
    // Both sizes are reported before the name is judged, so an unknown paper still leaves usable
    // numbers in the report, and the failure text then tells that they are those of A4.
    Report(step, "width", FormatReal(6, width));
    Report(step, "height", FormatReal(6, height));
    if (!known) {
        step.failure = "Get paper size: " + paper + " is not a known paper size (A4 was reported)";
        return kActionUnknown;
    }
    return kActionDone;
}

// Having no printer is an answer and not a failure: the report gets a fixed sentence in place of
// the name and the step is done.
int GetCurrentPrinter(TactionStep& step) {
    const std::string name = platform::CurrentPrinterName();
    Report(step, "printer", name.empty() ? "No printer available" : name);
    return kActionDone;
}

// The count goes under "printers" and the names under numbered keys. Two printers give printers=2,
// then "printer 1" and "printer 2"; with none installed only printers=0 is written.
int GetPrinters(TactionStep& step) {
    const std::vector<std::string> names = platform::InstalledPrinterNames();
    Report(step, "printers", std::to_string(names.size()));
    // The index starts at 0 but the keys start at 1, hence the k + 1.
    for (size_t k = 0; k < names.size(); ++k)
        Report(step, "printer " + std::to_string(k + 1), names[k]);
    return kActionDone;
}

// The metafile of the step printed once on the current printer.
int PrintSource(TactionStep& step, const char* title) {
    if (step.source == "none" || !FileIsThere(step.source)) {
        // The title is made a std::string first because two plain character pointers cannot be
        // joined with +. It only serves to show which of the two print actions failed.
        step.failure = std::string(title) + ": the metafile " + step.namedSource + " does not exist";
        return kActionFailed;
    }
    if (!ThePrintManager().PrintMetafileFile(step.source, 1)) {
        step.failure = std::string(title) + ": " + step.namedSource + " could not be printed";
        return kActionUnknown;
    }
    return kActionDone;
}

// Unlike PrintMetafile it reads no printer key and leaves printer.ini alone, so the printer
// already in force is used.
int PrintDialogue(TactionStep& step) {
    return PrintSource(step, "Print dialogue");
}

int PrintMetafile(TactionStep& step) {
    std::string printer = step.Straight("printer");
    // Without a printer in the step the current one is written back, so the file names a printer
    // in either case.
    if (printer == "none")
        printer = CurrentPrinterName();
    // The choice has to be stored before PrintSource runs, because PrintMetafileFile receives no
    // printer name. If it cannot be stored the step stops, as the page could otherwise come out of
    // another printer.
    if (!platform::WritePrivateProfileString("Default", "printer", printer, ConfigFolder + "printer.ini")) {
        step.failure = "Print: " + ConfigFolder + "printer.ini cannot be written";
        return kActionFailed;
    }
    return PrintSource(step, "Print");
}

// Actions that take no keys, such as 2220 and 2221, leave out .parameterLines and keep the
// member's default.
constexpr TactionEntry kPrintActions[] = {
    {.code = 2110,
     .title = "Generate symbol",
     .updated = "21/2/2001",
     .parameterLines = "target=    !required\ntype=      !required",
     .run = GenerateSymbol},
    {.code = 2111,
     .title = "Generate map image",
     .updated = "23/3/2001",
     .parameterLines =
         "source=    !required\ntarget=    !required\ncentre x=   !required\ncentre y=   !required\n"
         "metres per pixel=    !required\nwidth=  !required\nheight=  !required\n"
         "pixels per mm=3.5  !optional, default=3.5\nwith labels=   !optional, default=yes\n"
         "calibration=   !optional, default=none",
     .run = GenerateMapImage},
    {.code = 2210,
     .title = "Get paper size",
     .updated = "24/3/2001",
     .parameterLines = "paper=    !required\nlandscape=   !optional, default=no",
     .run = GetPaperSize},
    {.code = 2220, .title = "Get current printer", .updated = "24/3/2001", .run = GetCurrentPrinter},
    {.code = 2221, .title = "Get printers", .updated = "24/3/2001", .run = GetPrinters},
    {.code = 2230, .title = "Print dialogue", .updated = "24/3/2001", .run = PrintDialogue},
    {.code = 2231, .title = "Print", .updated = "24/3/2001", .run = PrintMetafile},
};

} // namespace

// The array has static storage, so the span stays valid after the return.
std::span<const TactionEntry> PrintActions() {
    return kPrintActions;
}
