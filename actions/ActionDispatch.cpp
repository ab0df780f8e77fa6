// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionDispatch.h"

#include "actions/ActionCatalogue.h"
#include "actions/ActionScripts.h"
#include "actions/ActionTable.h"
#include "actions/SurfaceActionEntry.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "geometry/ag_Trig.h"
#include "platform/Profile.h"

#include <filesystem>
#include <sstream>

// Puts one question to one numbered action, or runs it. DispatchAction fills a step, lets
// PrepareRun settle the files when the kind is a run, and passes the step to the surface action
// entry (7000 to 7999 without 7202) or to the action's row in the table. Answers are left in the
// globals below, so a caller must read or copy them before the next dispatch. Exceptions end here
// as a failed result with a message. Runs are also held to the folder list that
// TconfinedActionPaths sets and gives back.
std::string TitleText;
std::string DateText;
std::string AppliesTo;
std::string MessageText;
std::string ReportFile;
std::string LastTarget;
std::string SourceDir;
std::string TargetDir;
std::string ParamListFile;
std::vector<std::string> ParamListLines;
int DialogueCounter = 0;
// Put back at the end of a dispatch, so an action that dispatches another one finds its own code
// here again.
int32_t DispatchCode = 0;

namespace {

// This action is given its real file even when source and target are the same; PrepareRun makes no
// copy for it.
constexpr int32_t kReadsItsTargetInPlace = 4206;
constexpr int32_t kFirstSurfaceAction = 7000;
constexpr int32_t kLastSurfaceAction = 7999;
constexpr int32_t kContoursToPolygons = 7202;

// The folders of the confinement in force; empty for none.
std::vector<std::string> g_confinedFolders;
// The report file the program chose when none was named.
std::string g_ownReportFile;

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// "maps" becomes "maps/". An empty folder stays empty, since a lone "/" would turn relative paths
// into paths from the root.
std::string FolderWithSeparator(std::string folder) {
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '/';
    return folder;
}

// BaseFolder is returned as it stands, so it must already end in a separator for ResolveStepPath
// to join it.
std::string FolderOrProgramFolder(const std::string& scriptFile, const char* key) {
    std::string folder;
    IniText(scriptFile, "script", key, folder);
    return folder == "none" ? BaseFolder : FolderWithSeparator(folder);
}

// The step section copied into the report file, without a password.
void CopyStepToReport(const std::string& scriptFile, const std::string& section) {
    std::vector<std::string> lines;
    for (const std::string& line : platform::GetPrivateProfileSection(section, scriptFile)) {
        // The key is trimmed and put in lower case first, so " Password =x" is recognised and left
        // out as well.
        const std::string key = LowerText(BasicTrimBlanks(line.substr(0, line.find('='))));
        if (key != "password")
            lines.push_back(line);
    }
    platform::WritePrivateProfileSection(section, lines, ReportFile);
}

// The path need not exist yet, as with a new target: links are resolved in the part that exists
// and ".." is removed from the rest. An error gives an empty text, which Inside treats as not
// inside.
std::string Canonical(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error ? std::string() : canonical.lexically_normal().string();
}

bool Inside(const std::string& path, const std::string& folder) {
    const std::string file = Canonical(path);
    std::string root = Canonical(folder);
    if (file.empty() || root.empty())
        return false;
    // Without the closing separator, "/data/maps2/a.dra" would count as inside "/data/maps".
    if (root.back() != '/')
        root += '/';
    return file.compare(0, root.size(), root) == 0;
}

// Works out the run's source and target (as the step and the previous run give them), makes the
// target's folder, copies a source that is also the target, and starts the step's report entry.
// False when the confinement in force refuses a file.
bool PrepareRun(TactionStep& step) {
    SourceDir = FolderOrProgramFolder(step.scriptFile, "source dir");
    TargetDir = FolderOrProgramFolder(step.scriptFile, "target dir");
    // A source that is empty or "none" is replaced by LastTarget, and by "none" when that is empty
    // too, so the code below has a single word for no source.
    std::string source = step.Text("source");
    if (IsNone(source))
        source = LastTarget;
    if (source.empty())
        source = "none";
    std::string target = step.Text("target");
    step.targetGiven = !IsNone(target);
    if (!step.targetGiven)
        target = source;
    if (source == "none") {
        if (target != "none") {
            target = ExpandFolderMacro(target);
            CreateFolderPath(WithoutTrailingSeparator(FolderPart(target)));
        }
        step.namedSource = source;
    } else {
        source = ResolveStepPath(SourceDir, source);
        // A target that was not given is the resolved source, not a name below the target folder.
        // With source dir "/a" and source "x.dra", both become "/a/x.dra".
        target = step.targetGiven ? ResolveStepPath(TargetDir, target) : source;
        // Kept apart because step.source may become the temporary copy below; this still names the
        // file the step meant.
        step.namedSource = source;
        CreateFolderPath(WithoutTrailingSeparator(FolderPart(target)));
    }
    // Remembering the chosen path lets the check below tell the program's own report file from one
    // that was named.
    if (ReportFile.empty()) {
        ReportFile = TempDataFolder + "reportback.ini";
        g_ownReportFile = ReportFile;
    }
    // The report file the program picked itself is its own, wherever the temporary folder was
    // when it was picked; one a script or a caller named is held to the folders as the rest.
    const bool ownReport = ReportFile == g_ownReportFile;
    // The check comes before the copy and the report entry, so a refused step makes neither.
    // "none" is no path and passes; the report file is recognised by its address, so only it can
    // use the exemption.
    for (const std::string* file : {&source, &target, &ReportFile}) {
        if (*file != "none" && !(file == &ReportFile && ownReport) && !ActionPathAllowed(*file)) {
            step.failure = *file + " lies outside the folders this request may use";
            return false;
        }
    }
    // The whole range 7000 to 7999 is left out, 7202 included, although that code is run from the
    // action table.
    const bool copiesSource = step.code != kReadsItsTargetInPlace &&
                              (step.code < kFirstSurfaceAction || step.code > kLastSurfaceAction);
    // For "/a/x.dra" as both source and target, the action reads "source.dra" in the temporary
    // folder while it writes "/a/x.dra". Otherwise it could overwrite data it has still to read.
    if (source != "none" && source == target && copiesSource) {
        // The action reads the copy and writes the real file.
        const std::string copy = TempFolder() + "source." + ExtensionOf(source);
        DeleteFileIfThere(copy);
        std::error_code error;
        if (std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing,
                                       error))
            source = copy;
    }
    step.source = source;
    step.target = target;
    CopyStepToReport(step.scriptFile, step.section);
    // Written after the section was copied, so the report holds the paths really used and not the
    // step's text. Later steps can refer to them.
    IniWriteText(ReportFile, step.section, "source", step.source);
    IniWriteText(ReportFile, step.section, "target", step.target);
    return true;
}

// Adds to the list without clearing it, which is left to the caller. "a\nb\n" gives two lines; the
// last line break adds no empty one.
void AddParameterLines(const char* parameterLines) {
    std::istringstream lines{std::string(parameterLines)};
    for (std::string line; std::getline(lines, line);)
        ParamListLines.push_back(line);
}

bool ProgressAborted() {
    return ProgressWindow() != nullptr && ProgressWindow()->aborted;
}

// An action the user stopped in the progress window is cancelled, whatever its routine made of
// the abort.
int RunAction(const TactionEntry& entry, TactionStep& step) {
    // A row without a routine counts as done, with nothing carried out.
    if (!entry.run)
        return kActionDone;
    // Only an abort made during this routine turns its result into a failure; a flag that was
    // already set does not.
    const bool abortedBefore = ProgressAborted();
    const int result = entry.run(step);
    if (result == kActionDone && !abortedBefore && ProgressAborted()) {
        step.failure = std::to_string(step.code) + ": cancelled";
        return kActionFailed;
    }
    return result;
}

int Answer(const TactionEntry& entry, int kind, TactionStep& step) {
    switch (kind) {
    case kActionRun:
        // Only running is refused. The title, date and other questions are still answered, so the
        // action appears in the catalogue.
        if (entry.waitsFor) {
            // Never answered as done: the user learns what the program still lacks.
            step.failure = NotCarriedOutText(entry);
            ShowError(step.failure);
            return kActionFailed;
        }
        return RunAction(entry, step);
    case kActionTitle:
        TitleText = entry.title;
        return kActionDone;
    case kActionDate:
        if (entry.updated)
            DateText = entry.updated;
        return kActionDone;
    case kActionParameterLines:
        if (entry.parameterLines)
            AddParameterLines(entry.parameterLines);
        return kActionDone;
    case kActionAppliesTo:
        AppliesTo = entry.appliesTo;
        return kActionDone;
    case kActionDialogue:
        if (entry.dialogue)
            entry.dialogue();
        return kActionDone;
    case kActionSubSteps:
        // This is a count, not a result code: 2 means two progress steps here, not kActionFailed.
        return entry.subSteps;
    default:
        return kActionDone;
    }
}

bool IsSurfaceEntryCode(int32_t code) {
    return code >= kFirstSurfaceAction && code <= kLastSurfaceAction && code != kContoursToPolygons;
}

// Hands the kind to the surface action entry and turns its text answer into the result. The
// entry learns the report file from the script; a parameter list goes to `ParamListFile`.
int SurfaceActionCall(TactionStep& step, int kind) {
    // The entry gets the script file but no report path as an argument, so the path must be in the
    // script before the call.
    if (kind == kActionRun)
        IniWriteText(step.scriptFile, "script", "report file", ReportFile);
    const std::string& target = kind == kActionParameterLines ? ParamListFile : step.target;
    std::string answer;
    SurfaceActionEntry(answer, MainFormWindow(), step.code, kind, step.source, target, step.scriptFile,
                       step.section, ProgressWindow());
    switch (kind) {
    case kActionRun:
        if (answer == "yes")
            return kActionDone;
        // An unknown code gives kActionFailed for a run, so DispatchAction takes its message from
        // step.failure. For a title question it gives kActionUnknown instead.
        step.failure = SurfaceActionIsKnown(step.code)
                           ? std::to_string(step.code) + ": the surface action answered \"" + answer + "\""
                           : std::to_string(step.code) + " is not a recognised action code";
        return kActionFailed;
    case kActionTitle:
        TitleText = answer;
        // This is how the catalogue learns which codes to skip: an empty title or "no" means there
        // is no such action.
        return answer.empty() || answer == "no" ? kActionUnknown : kActionDone;
    case kActionDate:
        DateText = answer;
        return kActionDone;
    case kActionAppliesTo:
        AppliesTo = answer;
        return kActionDone;
    // A question for sub-steps ends here too, and the value 1 of kActionDone then counts as one
    // progress step.
    default:
        return kActionDone;
    }
}

} // namespace

int DispatchAction(int32_t code, const std::string& scriptFile, const std::string& stepSection, int kind) {
    SharedUtil();
    // Code 1200 is answered from the category table and leaves before any state but TitleText is
    // set; 10100 goes on as an action.
    if (kind == kActionTitle && code % 100 == 0 && code <= 10000)
        return ActionCategoryName(code) ? kActionDone : kActionUnknown;
    const int32_t outerCode = DispatchCode;
    DispatchCode = code;
    TactionStep step;
    step.code = code;
    step.scriptFile = scriptFile;
    step.section = stepSection;
    int result = kActionUnknown;
    bool known = true;
    try {
        if (kind == kActionRun && !PrepareRun(step)) {
            result = kActionFailed;
        } else {
            LastTarget = kind == kActionRun ? step.target : std::string();
            result = kActionDone;
            // Both are reset for each question, so letters or a line count from one action cannot
            // be taken for another's.
            AppliesTo.clear();
            DialogueCounter = 0;
            if (IsSurfaceEntryCode(code)) {
                result = SurfaceActionCall(step, kind);
                known = result != kActionUnknown;
            } else {
                const TactionEntry* entry = FindAction(code);
                known = entry != nullptr;
                result = known ? Answer(*entry, kind, step) : kActionUnknown;
            }
        }
    } catch (const std::exception& error) {
        // A crashed action never counts as done: the script stops and the user is told.
        result = kActionFailed;
        step.failure = "action failed: " + std::to_string(code) + " (" + error.what() + ")";
        ShowError(step.failure);
    } catch (...) {
        result = kActionFailed;
        step.failure = "action failed: " + std::to_string(code);
        ShowError(step.failure);
    }
    // Placed after the handlers, so the outer code also comes back when the action threw.
    DispatchCode = outerCode;
    // Written last, so a message left by a nested dispatch is replaced by the outcome of this one.
    if (!known)
        MessageText = std::to_string(code) + " is not a recognised action code";
    else
        MessageText = result == kActionDone ? std::string() : step.failure;
    return result;
}

int ActionSubStepCount(int32_t code) {
    return DispatchAction(code, "", "", kActionSubSteps);
}

std::string ResolveStepPath(const std::string& folder, const std::string& path) {
    if (path.size() < 2 || path[1] == ':')
        return path;
    // Tested before the single backslash below, which would otherwise cost a network path its
    // first character.
    if (IsSeparator(path[0]) && IsSeparator(path[1]))
        return path;
    if (path[0] == '/')
        return path;
    // With folder "/a/", both "in.dra" and "\in.dra" become "/a/in.dra".
    return folder + (path[0] == '\\' ? path.substr(1) : path);
}

// The value may be a reference, which ReadStepText follows before the comparison. A missing or
// unfamiliar value counts as 1.
int StepCalibrationType(const std::string& scriptFile, const std::string& stepSection) {
    std::string value;
    ReadStepText(scriptFile, stepSection, "calibration", value);
    value = LowerText(value);
    if (value == "no calibration")
        return 0;
    if (value == "world file")
        return 2;
    if (value == "geotiff")
        return 3;
    return 1;
}

bool StepIsDoq(const std::string& scriptFile, const std::string& stepSection) {
    std::string value;
    ReadStepText(scriptFile, stepSection, "source format", value);
    return LowerText(value) == "doq";
}

int StepDistanceUnit(const std::string& scriptFile, const std::string& stepSection) {
    std::string value;
    ReadStepText(scriptFile, stepSection, "units", value);
    value = LowerText(value);
    if (value == "kilometres")
        return 1;
    if (value == "yards")
        return 2;
    if (value == "feet")
        return 3;
    if (value == "miles")
        return 4;
    return 0;
}

void StepChangeDirectory(const std::string& scriptFile, const std::string& stepSection) {
    std::string value;
    ReadStepText(scriptFile, stepSection, "directory", value);
    if (value == "none")
        return;
    std::error_code error;
    // The error form does not throw: a folder that cannot be entered leaves the current one in
    // place. The change holds for the whole process, not just this step.
    std::filesystem::current_path(value, error);
}

// The list in force is moved to m_saved before the new one replaces it. Nested objects must
// therefore end in reverse order, as local variables do, or an older list would be put back too
// early.
TconfinedActionPaths::TconfinedActionPaths(std::vector<std::string> folders)
    : m_saved(std::move(g_confinedFolders)) {
    g_confinedFolders = std::move(folders);
    // An empty list would allow everything: a confinement always allows at least nothing.
    if (g_confinedFolders.empty())
        g_confinedFolders.push_back(std::string());
}

TconfinedActionPaths::~TconfinedActionPaths() {
    g_confinedFolders = std::move(m_saved);
}

bool ActionPathAllowed(const std::string& path) {
    if (g_confinedFolders.empty())
        return true;
    // An empty entry matches no path, so the placeholder set for an empty list refuses every file
    // instead of lifting the confinement.
    for (const std::string& folder : g_confinedFolders)
        if (!folder.empty() && Inside(path, folder))
            return true;
    return false;
}
