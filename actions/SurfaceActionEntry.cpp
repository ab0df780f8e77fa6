// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SurfaceActionEntry.h"

#include "actions/ActionDispatch.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace {

const char* const kYes = "yes";
const char* const kNo = "no";
// The rows separate their parameter lines with a bare "\n"; ParameterList replaces each with this
// pair when it builds the list file.
const char* const kLineEnd = "\r\n";

// Maps each code to the address of its row, so the group arrays must live as long as the table. On
// a duplicate code the later group wins. Codes outside these three groups, such as 7203 or 7402,
// become known only through RegisterSurfaceActions.
std::map<int32_t, const TsurfaceAction*> BuiltInSurfaceRows() {
    std::map<int32_t, const TsurfaceAction*> rows;
    for (const TsurfaceAction& row : SurfaceCreationActions())
        rows[row.code] = &row;
    for (const TsurfaceAction& row : SurfaceEditActions())
        rows[row.code] = &row;
    for (const TsurfaceAction& row : SurfaceBitmapActions())
        rows[row.code] = &row;
    return rows;
}

// The map is built on the first call, so a registration made during another unit's static
// initialisation still finds the built-in rows in place.
std::map<int32_t, const TsurfaceAction*>& Table() {
    static std::map<int32_t, const TsurfaceAction*> table = BuiltInSurfaceRows();
    return table;
}

const TsurfaceAction* FindSurfaceAction(int32_t code) {
    const auto found = Table().find(code);
    return found == Table().end() ? nullptr : found->second;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string ScriptFolder(const std::string& scriptFile, const char* key) {
    std::string folder;
    IniTextOr(scriptFile, "script", key, folder, BaseFolder);
    return folder;
}

// The run's set-up: the preferences afresh and the folders of the script. The entry runs inside
// the program, whose configuration folder is already the one of its environment.
void PrepareRun(TsurfaceCall& call) {
    LoadPreferences();
    IniTextOr(call.scriptFile, "script", "report file", call.reportFile,
              platform::SystemTempFolder() + "report.txt");
    call.sourceDir = ScriptFolder(call.scriptFile, "source dir");
    call.targetDir = ScriptFolder(call.scriptFile, "target dir");
}

// Row 7602 gives "Last updated: 25/4/2002\r\ntarget=  !required\r\n".
std::string ParameterList(const TsurfaceAction& action) {
    std::string text = std::string("Last updated: ") + action.updated + kLineEnd;
    // A std::string must not be built from a null pointer; a row without parameter lines, such as
    // 7520, yields the date line alone.
    if (action.parameterLines) {
        std::istringstream lines{std::string(action.parameterLines)};
        for (std::string line; std::getline(lines, line);)
            text += line + kLineEnd;
    }
    return text;
}

std::string Answer(const TsurfaceAction& action, TsurfaceCall& call) {
    switch (call.kind) {
    case kActionRun:
        // A row without a run function counts as done.
        return action.run ? action.run(call) : kYes;
    case kActionTitle:
        return action.title;
    case kActionDate:
        return action.updated;
    case kActionParameterLines:
        // With no target nothing is written and the answer is still "yes". A failed write throws
        // through SurfaceActionEntry before its assignment, so the caller's answer string keeps
        // its old value.
        if (!call.target.empty() && !platform::ReplaceFileContent(call.target, ParameterList(action)))
            throw std::runtime_error(call.target + " cannot be written");
        return kYes;
    default:
        return kYes;
    }
}

} // namespace

double TsurfaceCall::Real(const std::string& key, double defaultValue) const {
    return IniDoubleOr(scriptFile, section, key, defaultValue);
}

int32_t TsurfaceCall::Integer(const std::string& key, int32_t defaultValue) const {
    return IniColourOr(scriptFile, section, key, defaultValue);
}

std::string TsurfaceCall::Text(const std::string& key, const std::string& defaultValue) const {
    std::string value;
    IniTextOr(scriptFile, section, key, value, defaultValue);
    return value;
}

std::string TsurfaceCall::Lower(const std::string& key, const std::string& defaultValue) const {
    std::string value;
    IniLowerOr(scriptFile, section, key, value, defaultValue);
    return value;
}

// Relies on sourceDir, which only PrepareRun fills. A missing key gives an empty path, not the
// bare folder, because PrefixRelativePath returns empty paths unchanged.
std::string TsurfaceCall::File(const std::string& key) const {
    std::string path;
    PrefixRelativePath(sourceDir, Text(key, ""), path);
    return path;
}

void RegisterSurfaceActions(std::span<const TsurfaceAction> rows) {
    for (const TsurfaceAction& row : rows)
        Table()[row.code] = &row;
}

void UnregisterSurfaceActions(std::span<const TsurfaceAction> rows) {
    for (const TsurfaceAction& row : rows) {
        const auto found = Table().find(row.code);
        // Removes a code only while it still points to this very row, so a row registered later by
        // someone else survives.
        if (found == Table().end() || found->second != &row)
            continue;
        Table().erase(found);
        // A separate copy is needed because a registration overwrites the built-in pointer in
        // Table(). No stack of registrations is kept: if A and then B take 7602, removing B brings
        // back the built-in row, not A.
        static const std::map<int32_t, const TsurfaceAction*> builtIn = BuiltInSurfaceRows();
        const auto original = builtIn.find(row.code);
        if (original != builtIn.end())
            Table()[row.code] = original->second;
    }
}

bool SurfaceActionIsKnown(int32_t code) {
    return FindSurfaceAction(code) != nullptr;
}

void SurfaceActionEntry(std::string& answer, platform::WindowId window, int32_t code, int kind,
                        const std::string& source, const std::string& target, const std::string& scriptFile,
                        const std::string& section, TpWait* progress) {
    // The entry runs inside the program: the application's window stays the one it has.
    TsurfaceCall call{.code = code,
                      .kind = kind,
                      .source = source,
                      .target = target,
                      .scriptFile = scriptFile,
                      .section = section,
                      .window = window,
                      .progress = progress};
    const TsurfaceAction* action = FindSurfaceAction(code);
    if (!action) {
        answer = kNo;
        return;
    }
    // Must come before Answer, since actions use the report file and folders set here; 7301, for
    // one, writes its results to call.reportFile. The other kinds leave these fields empty.
    if (kind == kActionRun)
        PrepareRun(call);
    answer = Answer(*action, call);
    if (answer.size() > kSurfaceAnswerLength)
        answer.resize(kSurfaceAnswerLength);
}

void PrefixRelativePath(const std::string& folder, const std::string& path, std::string& result) {
    // The length test guards path[1]. The colon alone decides, so "c:in.ter" also counts as having
    // a drive.
    const bool hasDrive = path.size() > 1 && path[1] == ':';
    const bool isNetworkPath = path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]);
    // The empty test comes first so that path[0] is valid, and the folder test keeps folder.back()
    // below from meeting an empty string.
    if (path.empty() || hasDrive || isNetworkPath || path[0] == '/' || folder.empty()) {
        result = path;
        return;
    }
    // A stored path from the root of a drive ("\in.ter") goes below the folder, as the
    // dispatcher resolves such source and target paths.
    const std::string relative = path[0] == '\\' ? path.substr(1) : path;
    // Folder "c:/data" with "\in.ter" or "in.ter" gives "c:/data/in.ter"; a folder already ending
    // in either slash gets no second one.
    result = (IsSeparator(folder.back()) ? folder : folder + "/") + relative;
}
