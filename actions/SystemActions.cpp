// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of the engine's own settings and the data chart manager (category 0), and the
// communication actions that show an action's parameter dialogue and manage custom actions
// (category 1100).
#include "actions/ActionCatalogue.h"
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "data/nDlgChart.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "vectortools/nActParam.h"

namespace {

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// A folder an action is to make the engine use: made when missing; refused when it lies outside
// the folders a request of another program may name.
bool UsableFolder(TactionStep& step, const std::string& folder) {
    if (!ActionPathAllowed(folder)) {
        step.failure = folder + " lies outside the folders this request may use";
        return false;
    }
    if (!IsFolder(folder) && !CreateFolderPath(folder)) {
        step.failure = "Initialize: the folder " + folder + " cannot be made";
        return false;
    }
    return true;
}

int Initialize(TactionStep& step) {
    const std::string configFolder = step.Text("configdir");
    const std::string tempFolder = step.Text("tempdir");
    for (const std::string* folder : {&configFolder, &tempFolder})
        if (!IsNone(*folder) && !UsableFolder(step, *folder))
            return kActionFailed;
    if (!IsNone(configFolder))
        ConfigFolder = platform::WithTrailingSlash(configFolder);
    if (!IsNone(tempFolder))
        SetTempFolder(platform::WithTrailingSlash(tempFolder));
    return kActionDone;
}

std::string CustomCodesFile() {
    return ConfigFolder + "custom codes.ini";
}

// The section of the custom action `number`; empty (with the failure set) when the number is
// missing or not above 0.
std::string CustomSection(TactionStep& step, const char* action) {
    const int32_t number = step.Integer("number");
    if (number < 1) {
        step.failure = std::string(action) + ": no action number was given";
        return {};
    }
    return "Action " + std::to_string(number);
}

int RegisterCustomAction(TactionStep& step) {
    const std::string section = CustomSection(step, "Register custom action");
    if (section.empty())
        return kActionFailed;
    const std::string name = step.Text("name");
    if (IsNone(name) || step.namedSource == "none") {
        step.failure = "Register custom action: the action needs a name and a source";
        return kActionFailed;
    }
    const std::string file = CustomCodesFile();
    const bool written = platform::WritePrivateProfileString(section, "name", name, file) &&
                         platform::WritePrivateProfileString(section, "source", step.namedSource, file) &&
                         platform::WritePrivateProfileString(section, "type", step.Text("type"), file);
    if (!written) {
        step.failure = "Register custom action: " + file + " cannot be written";
        return kActionFailed;
    }
    return kActionDone;
}

int DeregisterCustomAction(TactionStep& step) {
    const std::string section = CustomSection(step, "De-register custom action");
    if (section.empty())
        return kActionFailed;
    const std::string file = CustomCodesFile();
    if (FileIsThere(file) && platform::ProfileSectionExists(file, section) &&
        !platform::DeleteProfileSection(file, section)) {
        step.failure = "De-register custom action: " + file + " cannot be written";
        return kActionFailed;
    }
    return kActionDone;
}

int DataChartManager(TactionStep&) {
    OpenChartSetUp();
    return kActionDone;
}

// The parameter dialogue of the action `action`, built from the catalogue, its answers written
// into section `target group` ("results" when missing) of the target; 1 after OK, else 0.
int ActionParametersDialogue(TactionStep& step) {
    const int32_t code = step.Integer("action");
    std::string group = step.Text("target group");
    if (group.empty() || group == "none")
        group = "results";
    std::string title;
    UserActionTitle(code, title);
    return EditActionParameters(code, title, CatalogueIniPath(), step.target, group) ? kActionDone
                                                                                     : kActionUnknown;
}

constexpr TactionEntry kSystemActions[] = {
    {.code = 0, .title = "Initialize", .run = Initialize},
    {.code = 100, .title = "Data chart manager", .run = DataChartManager},
    {.code = 1105,
     .title = "Action parameters dialogue",
     .updated = "5/2/2001",
     .parameterLines = "action=  !required\ntarget=  !required\ngroup=  !optional",
     .run = ActionParametersDialogue},
    {.code = 1106,
     .title = "Register custom action",
     .updated = "5/2/2001",
     .parameterLines = "number=  !required\nname=   !required\nsource=  !required",
     .run = RegisterCustomAction},
    {.code = 1107,
     .title = "De-register custom action",
     .updated = "11/2/2001",
     .run = DeregisterCustomAction},
};

} // namespace

std::span<const TactionEntry> SystemActions() {
    return kSystemActions;
}
