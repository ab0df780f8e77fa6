// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of the engine itself: the parameter list of one action, the catalogue, the report
// file and running a script.
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/nFileUtils.h"
#include "platform/FileSystem.h"

namespace {

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// A step whose target is "none" names no file: nothing may be written under that name.
bool NoTarget(TactionStep& step) {
    if (!IsNone(step.target))
        return false;
    step.failure = "no target file was given";
    return true;
}

int GetParameters(TactionStep& step) {
    if (NoTarget(step))
        return kActionFailed;
    if (!WriteActionParameterList(step.Integer("id"), step.target)) {
        step.failure = "the parameter list cannot be written to " + step.target;
        return kActionFailed;
    }
    return kActionDone;
}

int GetLibraryFunctions(TactionStep& step) {
    if (NoTarget(step))
        return kActionFailed;
    if (!WriteActionCatalogue(step.target)) {
        step.failure = "the action catalogue cannot be written to " + step.target;
        return kActionFailed;
    }
    // The catalogue now is this program's: without its version line the next start would take
    // it for another build's and rebuild it.
    IniWriteText(CatalogueIniPath(), "version", "version", FileDateText(platform::ProgramFilePath()));
    return kActionDone;
}

int SetReportFile(TactionStep& step) {
    if (IsNone(step.target)) {
        step.failure = "no report file was given";
        return kActionFailed;
    }
    ReportFile = step.target;
    return kActionDone;
}

int RunScript(TactionStep& step) {
    // The script's own failure was shown by the runner; its result passes on unchanged.
    return RunActionScript(step.source);
}

constexpr TactionEntry kEngineActions[] = {
    {.code = 998, .title = "Get parameters", .run = GetParameters},
    {.code = 999, .title = "Get library functions", .run = GetLibraryFunctions},
    {.code = 1103,
     .title = "Set report file",
     .updated = "5/2/2001",
     .parameterLines = "target=  !required",
     .run = SetReportFile},
    {.code = 1104,
     .title = "Run script",
     .updated = "5/2/2001",
     .parameterLines = "source=  !required",
     .run = RunScript},
};

} // namespace

std::span<const TactionEntry> EngineActions() {
    return kEngineActions;
}
