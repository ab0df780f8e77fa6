// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export actions (category 3100): foreign vector files into drawing files and
// back, through the import and export routines of the vector tools.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "vectortools/TDlgVmap.h"
#include "vectortools/nActParam.h"
#include "vectortools/nConvert.h"
#include "vectortools/nNTFdlg.h"
#include "vectortools/niImport.h"

#include <fstream>
#include <iterator>

namespace {

using niImport::TimportEnd;

// Runs the vector conversions, each action code being tied to a run function by the table at the
// end. The usual path is TargetIsGiven, then TableOf or OutputAllowed where a step names further
// files, then a niImport routine, whose TimportEnd ResultOf turns into kActionDone or
// kActionFailed. Checks that refuse a step write step.failure themselves, so the run function only
// has to return. The dialogue actions open windows instead, and 3199 works from keys that
// ConversionDialogueKeys puts into the catalogue.
std::string FileText(const std::string& path) {
    // Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
    // not an error, so the caller looks first whether the file is there.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty text and "none" both mean that nothing was named. The comparison is exact, so only the
// lower-case word counts.
bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// A conversion without a target would write over its own source.
bool TargetIsGiven(TactionStep& step) {
    // The flag is tested, not the text of step.target. Run functions call this before any routine
    // that writes, and the reason is already set when it returns false.
    if (step.targetGiven)
        return true;
    step.failure = std::to_string(step.code) + ": no target was given";
    return false;
}

// Stopped or failed conversions give 2 with the routine's reason; only a whole conversion is done.
int ResultOf(TactionStep& step, TimportEnd end) {
    if (end == TimportEnd::Done)
        return kActionDone;
    // ImportFaultText takes no argument, so the reason comes from what niImport itself keeps; it
    // is fetched here directly after the routine has ended.
    step.failure = niImport::ImportFaultText();
    return kActionFailed;
}

// The attribute table of an import: "default" is the source's own ".dbf". A request of another
// program may name a table only inside its own folders.
bool TableOf(TactionStep& step, std::string& table) {
    // "default" is accepted in any letter case. The last three characters of the source name are
    // taken as its extension: "roads.shp" is cut to "roads." and becomes "roads.dbf". A name
    // shorter than three characters is used whole, because size() - 3 is unsigned and would wrap
    // round to a huge length.
    table = step.Text("database");
    if (LowerText(table) == "default")
        table = step.namedSource.size() < 3 ? step.namedSource
                                            : step.namedSource.substr(0, step.namedSource.size() - 3) + "dbf";
    // This follows the "default" step so that a derived name is tested as well as a written one.
    // Empty and "none" skip the test and go on to the routine unchanged.
    if (!IsNone(table) && !ActionPathAllowed(table)) {
        step.failure = table + " lies outside the folders this request may use";
        return false;
    }
    return true;
}

int ImportDxfAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::ImportDxf(step.source, step.target, step.Text("filter")));
}

// The whole layer list is written to the target first, and with pick=yes the user then narrows it
// down. If the choice is cancelled the step fails, but this function does not touch the target
// again.
int ListDxfLayersAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // This routine returns a bool rather than a TimportEnd, so ResultOf cannot be used and the
    // reason is fetched by hand.
    if (!niImport::ListDxfLayers(step.source, step.target)) {
        step.failure = niImport::ImportFaultText();
        return kActionFailed;
    }
    if (step.Text("pick") == "yes") {
        // The chooser deletes its result file first, so it picks into a file of its own: with
        // every layer or none picked there is no filter and the target keeps the whole list.
        const std::string picked = TempFolder() + "picked layers.txt";
        if (!SelectListLines("Select layers", step.target, picked)) {
            DeleteFileIfThere(picked);
            step.failure = "List DXF layers: no layers were chosen";
            return kActionFailed;
        }
        // Copied, not renamed: the temporary folder may lie on another file system.
        const bool kept = !FileIsThere(picked) || platform::ReplaceFileContent(step.target, FileText(picked));
        // The picked file goes before the outcome of the copy is tested, so both the good and the
        // failed path leave the temporary folder without it.
        DeleteFileIfThere(picked);
        // Without a picked file, kept is true and nothing was written, since the || stops at its
        // first half. Only a selection that exists and could not be written ends here.
        if (!kept) {
            step.failure = "List DXF layers: " + step.target + " could not be written";
            return kActionFailed;
        }
    }
    return kActionDone;
}

int ImportShapeAction(TactionStep& step) {
    std::string table;
    // The order matters: || stops at the first refusal, so step.failure holds the reason of the
    // check that failed, and table is filled only once a target is known. The other actions with a
    // table use the same test.
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    return ResultOf(step, niImport::ImportShape(step.source, step.target, table));
}

int ImportMifAction(TactionStep& step) {
    std::string table;
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    return ResultOf(step, niImport::ImportMif(step.source, step.target, table));
}

int ImportDbfPointsAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::ImportDbfPoints(step.source, step.target, step.Text("id column")));
}

int ImportNtfAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // The options are read as written in the step section, the feature list up to 2047 characters.
    std::string features;
    // The list goes through IniLongText into a string of its own, from the same script file and
    // section in which 3109 stores the choices of its dialogue.
    IniLongText(step.scriptFile, step.section, "features", features);
    // Only "as polygons" is a switch, on for "yes" in any letter case; the two address point texts
    // are handed on as they stand in the section.
    return ResultOf(step, niImport::ImportNtf(step.source, step.target, features,
                                              step.Straight("address point label"),
                                              step.Straight("address point id"),
                                              LowerText(step.Straight("as polygons")) == "yes"));
}

// The choices go into the step section, where 3108 on the same section reads them, and the
// section into the report file.
int NtfParametersAction(TactionStep& step) {
    // A cancelled dialogue ends the step before the report file is touched, so an earlier report
    // stays as it was.
    if (!EditNtfParameters(step.scriptFile, step.section)) {
        step.failure = "NTF parameters: cancelled";
        return kActionFailed;
    }
    // The password entry is kept out of the report. The key is the text before the first "=",
    // trimmed and in lower case, so " Password = x" is dropped too. In a line without "=", find
    // gives npos and substr takes the whole line as the key.
    std::vector<std::string> lines;
    for (const std::string& line : platform::GetPrivateProfileSection(step.section, step.scriptFile))
        if (LowerText(BasicTrimBlanks(line.substr(0, line.find('=')))) != "password")
            lines.push_back(line);
    // The section keeps its name in the report file, so a reader of the report has to look under
    // the name of the step's own section.
    if (!platform::WritePrivateProfileSection(step.section, lines, ReportFile)) {
        step.failure = "NTF parameters: " + ReportFile + " could not be written";
        return kActionFailed;
    }
    return kActionDone;
}

int ImportE00Action(TactionStep& step) {
    std::string table;
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    return ResultOf(step, niImport::ImportE00(step.source, step.target, table));
}

int ImportDlgAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // Points, lines and polygons are three separate switches, so one step can take any mix of them
    // from the source.
    return ResultOf(step, niImport::ImportDlg(step.source, step.target, step.NotNo("points"),
                                              step.NotNo("lines"), step.NotNo("polygons")));
}

// The report and the style set are files this step writes: a request of another program may
// write them only inside its own folders.
bool OutputAllowed(TactionStep& step, const std::string& path) {
    // An empty path or "none" passes, because then there is no file to write. Unlike TableOf, this
    // gives "default" no special meaning and leaves the path unchanged.
    if (IsNone(path) || ActionPathAllowed(path))
        return true;
    step.failure = path + " lies outside the folders this request may use";
    return false;
}

int ImportLulcAction(TactionStep& step) {
    const std::string report = step.Text("report");
    const std::string styleFile = step.Text("style file");
    // Both paths are tested before the conversion starts, so a refused style file cannot leave a
    // finished target or report behind.
    if (!TargetIsGiven(step) || !OutputAllowed(step, report) || !OutputAllowed(step, styleFile))
        return kActionFailed;
    return ResultOf(step,
                    niImport::ImportLulc(step.source, step.target, report, styleFile, step.Yes("imperial")));
}

int ImportTigerAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // The text "none" is replaced by "tract" before the import; any other text, even an empty one,
    // is passed on as it is.
    std::string dataType = step.Text("data type");
    if (dataType == "none")
        dataType = "tract";
    // The import has two stages, and the second works on the target that the first has written. If
    // the first fails or is stopped, the polygon step is left out and the reason reported is that
    // of the import.
    const TimportEnd end = niImport::ImportTiger(step.source, step.target, dataType);
    if (end != TimportEnd::Done)
        return ResultOf(step, end);
    // This is called after every import that worked, whatever "as polygons" says: the text itself
    // is passed on, so the choice is left to the routine.
    return ResultOf(step, niImport::TigerPolygonStep(step.target, step.Text("as polygons")));
}

// Serves the actions that need nothing but a source and a target: 3111, 3113, 3115, 3118 and 3151.
// The routine is a template argument, so each instance fits the run member of a table row. A
// routine that needs a further option has to get a function of its own.
template <TimportEnd (*Routine)(const std::string&, const std::string&)> int PlainCopy(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, Routine(step.source, step.target));
}

int ImportKteAction(TactionStep& step) {
    std::string table;
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    return ResultOf(step, niImport::ImportKte(step.source, step.target, table));
}

// The keys 3154 reads straight from the step section; "none" and missing mean none.
std::string StraightOrEmpty(const TactionStep& step, const std::string& key) {
    // Folding "none" into the empty string gives ExportMif a single form of "not given". TableOf
    // differs here, as it lets "none" through.
    const std::string value = step.Straight(key);
    return IsNone(value) ? std::string() : value;
}

int ExportMifAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // The database is read with StraightOrEmpty and not with TableOf, so "default" is not expanded
    // to the source's ".dbf" in this action.
    const std::string database = StraightOrEmpty(step, "database");
    // An empty database means an export without a table, so there is no path to test.
    if (!database.empty() && !ActionPathAllowed(database)) {
        step.failure = database + " lies outside the folders this request may use";
        return kActionFailed;
    }
    return ResultOf(step, niImport::ExportMif(step.source, step.target, database,
                                              StraightOrEmpty(step, "table"), StraightOrEmpty(step, "link"),
                                              step.Text("coordSys"), step.Integer("decimal places")));
}

int ExportKteAction(TactionStep& step) {
    std::string table;
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    return ResultOf(step,
                    niImport::ExportKte(step.source, step.target, table, step.Integer("decimal places")));
}

int ExportDbfAction(TactionStep& step) {
    std::string table;
    if (!TargetIsGiven(step) || !TableOf(step, table))
        return kActionFailed;
    // A negative number stands for "not chosen" and becomes 6, the default named in the table row:
    // -1 gives 6, while 0 stays 0 and asks for whole numbers.
    int32_t decimals = step.Integer("decimal places");
    return ResultOf(step, niImport::ExportDbfPoints(step.source, step.target, table, step.Text("link column"),
                                                    decimals < 0 ? 6 : decimals));
}

int ConvertBySectionAction(TactionStep& step) {
    // The routine reads the section as written; a request of another program may still name
    // only files of its own folders there.
    for (const char* key : {"source", "target", "source data"}) {
        // The text is read as it stands in the section, since that is what the routine will read;
        // testing step.source or step.target could test something else than the names used later.
        const std::string path = step.Straight(key);
        if (!IsNone(path) && !ActionPathAllowed(path)) {
            step.failure = path + " lies outside the folders this request may use";
            return kActionFailed;
        }
    }
    // The routine gets only the script file and the section and finds source, target and options
    // there itself. This is why the function has no TargetIsGiven test.
    return ResultOf(step, niImport::ConvertVectorBySection(step.scriptFile, step.section));
}

int ExportShapeAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::ExportShape(step.source, step.target, step.Text("type")));
}

// The source is a drawing file already, so it is copied and not converted. No niImport routine
// runs, so the reasons are written here and ResultOf is not used.
int ExportDraAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    // The old target goes only when its replacement is there: the copy is renamed over it.
    if (step.source == "none" || !FileIsThere(step.source)) {
        step.failure =
            "Export DRA: " + step.namedSource + " does not exist; " + step.target + " was left as it was";
        return kActionFailed;
    }
    // The failure text names the target alone, because the test above has already ruled out a
    // missing source.
    if (!platform::CopyFileReplacing(step.source, step.target)) {
        step.failure = "Export DRA: " + step.target + " cannot be written";
        return kActionFailed;
    }
    return kActionDone;
}

int ExportIdrisiAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::ExportIdrisiVector(step.source, step.target, step.Text("type")));
}

int ExportLocationsAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::CopyVectorFile(step.source, step.target, step.Integer("decimal places")));
}

int ExportUngenAction(TactionStep& step) {
    if (!TargetIsGiven(step))
        return kActionFailed;
    return ResultOf(step, niImport::ExportUngen(step.source, step.target, step.Text("type"),
                                                step.Integer("decimal places")));
}

// Closing the dialogue without its OK button (or finding no disc) cancels the step.
int VmapDialogueAction(TactionStep&) {
    // The step is left unnamed because this action reads no parameters, and a cancelled dialogue
    // ends it without a reason text.
    return OpenVmapDialog() ? kActionDone : kActionFailed;
}

// The dialogue builds its scripts from the catalogue keys of this action; a catalogue written
// before they existed gets them first.
int ConversionDialogueAction(TactionStep& /*step*/) {
    constexpr const char* section = "Action 3199";
    std::string extensions;
    // One key stands for the whole set: ConversionDialogueKeys writes all its keys in one go,
    // "import filter" first, so if this one reads as "none" the others are taken to be missing
    // too.
    IniText(CatalogueIniPath(), section, "import filter", extensions);
    // Dispatching this same action in dialogue mode, not in run mode, leads to
    // ConversionDialogueKeys instead of back into this function. It has to happen before the
    // window opens, which reads the keys.
    if (extensions == "none")
        DispatchAction(3199, "", "", kActionDialogue);
    // The lambda makes a fresh TscriptRun each time the dialogue calls it. The results of those
    // scripts are not looked at, so this step counts as done once the window has closed.
    ShowVectorConversion(CatalogueIniPath(), section, [] { TscriptRun().Run(); });
    return kActionDone;
}

void ExportTypeDialogue() {
    // Shared by 3152, 3155 and 3159. The second item, "type", is the key their run functions read,
    // so it has to keep that name.
    WriteDialogueSpecLine("Export object type,type,L,0,polygon,line,point");
}

// The conversion dialogue builds its scripts from these keys: per format an action code, whether
// the format carries a table and, for exports, whether it takes decimal places.
void ConversionDialogueKeys() {
    // Example: "export kte" holds "3156,yes,yes", that is action 3156, with a table and with
    // decimal places, matching the "database" and "decimal places" keys of that row. Each format
    // listed in a filter has its own "import" or "export" key here, so a new format needs both
    // entries. The codes have to follow the rows of kVectorActions, except 1302, which is not in
    // that table.
    static constexpr const char* keys[][2] = {
        {"import filter", "dra,loc,kte,xy,shp,dxf,mif,vxp,e00,dlg,grs,ntf,rt1,dbf"},
        {"with database", "shp,mif,e00,kte"},
        {"import dra", "1302,no,no"},
        {"import shp", "3103,yes,no"},
        {"import dxf", "3101,no,yes"},
        {"import mif", "3104,yes,yes"},
        {"import vxp", "3111,no,yes"},
        {"import e00", "3105,yes,no"},
        {"import dlg", "3106,no,no"},
        {"import grs", "3107,no,no"},
        {"import ntf", "3108,no,no"},
        {"import rt1", "3110,no,no"},
        {"import kte", "3112,yes,yes"},
        {"import loc", "3113,no,no"},
        {"import dbf", "3114,yes,no"},
        {"import xy", "3115,no,no"},
        {"export filter", "dra,loc,kte,shp,dxf,mif,vxp,dbf"},
        {"export dra", "1302,no,no"},
        {"export loc", "3157,no,no"},
        {"export kte", "3156,yes,yes"},
        {"export shp", "3152,yes,no"},
        {"export dxf", "3151,no,yes"},
        {"export mif", "3154,yes,yes"},
        {"export vxp", "3155,no,no"},
        {"export dbf", "3158,yes,no"},
    };
    for (const auto& [key, value] : keys)
        WriteCatalogueKey(key, value);
}

// For the rows whose only parameters are a source and a target.
constexpr const char* kSourceTarget = "source=    !required\ntarget=   !required";

// The keys in parameterLines are those that users write into a step, and the run functions look
// them up by the same spelling, so the two change together. Designated initialisers have to follow
// the order in which TactionEntry declares its members; a member left out, such as dialogue in
// many rows, takes its default.
constexpr TactionEntry kVectorActions[] = {
    {.code = 3101,
     .title = "Import DXF",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\nfilter=   !optional",
     .run = ImportDxfAction},
    {.code = 3102,
     .title = "List DXF layers",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\npick=yes   !optional",
     .run = ListDxfLayersAction},
    {.code = 3103,
     .title = "Import ArcView Shape file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ndatabase=  !optional",
     .run = ImportShapeAction},
    {.code = 3104,
     .title = "Import MapInfo MIF file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ndatabase=  !optional",
     .run = ImportMifAction},
    {.code = 3105,
     .title = "Import ArcInfo E00 file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ndatabase=  !optional",
     .run = ImportE00Action},
    {.code = 3106,
     .title = "Import USGS - DLG file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\npoints=no  !optional\nlines=no  "
                       "!optional\npolygons=no  !optional",
     .run = ImportDlgAction},
    {.code = 3107,
     .title = "Import USGS - LULC file",
     .updated = "5/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\nreport=   !optional\nstyle file=  !optional\n"
         "imperial=yes  !optional",
     .run = ImportLulcAction},
    {.code = 3108,
     .title = "Import Ordnance Survey NTF vector file",
     .updated = "5/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\nfeatures=  !optional\naddress point label\n"
         "address point id",
     .run = ImportNtfAction},
    {.code = 3109,
     .title = "NTF parameters",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ndata as=dem  !optional",
     .run = NtfParametersAction},
    {.code = 3110,
     .title = "Import US Bureau of Census Tiger file",
     .updated = "15/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\ndata type=county   !optional\nas polygons=no  !optional",
     .run = ImportTigerAction},
    {.code = 3111,
     .title = "Import Idrisi Vector file",
     .updated = "5/2/2001",
     .parameterLines = kSourceTarget,
     .run = PlainCopy<niImport::ImportIdrisiVector>},
    {.code = 3112,
     .title = "Import Kartolo Export file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ndatabase= !required",
     .run = ImportKteAction},
    {.code = 3113,
     .title = "Import Kartolo Location file",
     .updated = "15/2/2001",
     .parameterLines = kSourceTarget,
     .run = PlainCopy<niImport::ImportLocations>},
    {.code = 3114,
     .title = "Import DBF file (with X,Y fields)",
     .updated = "18/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\nid column=   !optional",
     .run = ImportDbfPointsAction},
    {.code = 3115,
     .title = "Import Kartolo survey XY file",
     .updated = "18/2/2001",
     .parameterLines = kSourceTarget,
     .run = PlainCopy<niImport::ImportSurveyXY>},
    {.code = 3118,
     .title = "Import ArcInfo UNGEN file",
     .updated = "17/8/2001",
     .parameterLines = kSourceTarget,
     .run = PlainCopy<niImport::ImportUngen>},
    {.code = 3140, .title = "Import VMAP0", .updated = "18/2/2001", .run = VmapDialogueAction},
    {.code = 3151,
     .title = "Export DXF",
     .updated = "5/2/2001",
     .parameterLines = kSourceTarget,
     .run = PlainCopy<niImport::ExportDxf>},
    {.code = 3152,
     .title = "Export ArcView Shape file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ntype=    !required",
     .run = ExportShapeAction,
     .dialogue = ExportTypeDialogue},
    {.code = 3153,
     .title = "Export DRA",
     .updated = "5/2/2001",
     .parameterLines = kSourceTarget,
     .run = ExportDraAction},
    {.code = 3154,
     .title = "Export MapInfo MIF file",
     .updated = "5/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\ndatabase=  !optional\ncoordSys=  !optional\n"
         "decimal places=  !optional",
     .run = ExportMifAction},
    {.code = 3155,
     .title = "Export Idrisi Vector file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ntype=   !required",
     .run = ExportIdrisiAction,
     .dialogue = ExportTypeDialogue},
    {.code = 3156,
     .title = "Export Kartolo Export file",
     .updated = "5/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\ndatabase=  !optional\ndecimal places=  !optional",
     .run = ExportKteAction},
    {.code = 3157,
     .title = "Export Kartolo Location file",
     .updated = "15/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ndecimal places=   !optional",
     .run = ExportLocationsAction},
    {.code = 3158,
     .title = "Export DBF file",
     .updated = "18/2/2001",
     .parameterLines =
         "source=    !required\ntarget=   !required\ndatabase=   !optional\nlink column=   !optional\n"
         "decimal places=   !optional default=6",
     .run = ExportDbfAction},
    {.code = 3159,
     .title = "Export ArcInfo UNGEN file",
     .updated = "17/8/2001",
     .parameterLines = "source=    !required\ntarget=   !required\ntype=    !required\n"
                       "decimal places=   !optional default=6",
     .run = ExportUngenAction,
     .dialogue = ExportTypeDialogue},
    {.code = 3198,
     .title = "Convert vector format",
     .updated = "18/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required\nsource data=    !optional",
     .run = ConvertBySectionAction},
    {.code = 3199,
     .title = "Vector import and export dialogue",
     .updated = "5/2/2001",
     .parameterLines = "! no parameters",
     .run = ConversionDialogueAction,
     .dialogue = ConversionDialogueKeys},
};

} // namespace

// Hands out a view of the static table, not a copy, so the entries remain valid as long as the
// program runs.
std::span<const TactionEntry> VectorActions() {
    return kVectorActions;
}
