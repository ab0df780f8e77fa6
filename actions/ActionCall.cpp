// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "actions/ActionDispatch.h"
#include "actions/CommandEntry.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"

#include <cstdlib>

namespace {

constexpr int32_t kSendCommand = 1101;
constexpr size_t kCommandPrefix = 8; // "command="
const char* const kLineEnd = "\r\n";

// The dialogue scale of an action, from the preference; 100 when not a whole number from 100
// to 200.
int ScalePercentage() {
    const std::string text =
        BasicTrimBlanks(ReadPreference("Screen:Scaling factor for fonts, dialog boxes etc (as percentage)"));
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 100 || value > 200)
        return 100;
    return static_cast<int>(value);
}

std::string ParameterLines(int32_t code, std::string parameters) {
    std::string lines = "[params]" + std::string(kLineEnd);
    lines += "code=" + std::to_string(code) + kLineEnd;
    std::string item;
    std::string pending;
    bool havePending = false;
    while (!parameters.empty()) {
        SplitCommaField(parameters, item);
        if (havePending && item.find('=') == std::string::npos) {
            pending += "," + item;
            continue;
        }
        if (havePending)
            lines += pending + kLineEnd;
        pending = item;
        havePending = true;
    }
    if (havePending)
        lines += pending + kLineEnd;
    return lines;
}

} // namespace

std::string SingleActionFile() {
    return TempFolder() + "scriptx.ini";
}

int RunActionCode(int32_t code, const std::string& parameters) {
    return ActionLibraryEntry(MainFormWindow(), code, parameters);
}

int ActionLibraryEntry(platform::WindowId caller, int32_t code, const std::string& parameters) {
    af_OS::OS();
    PreferenceSwitches.useWindowsFilePicker = ReadPreference("Screen:use Windows file picker") == "yes";
    // The actions' dialogues share the program's dialog shell, whose forms are laid out at the
    // factor of the run: the preference only sets it while no form has been made.
    if (ScreenScalingFactor < 1)
        ScreenScalingFactor = ScalePercentage() / 100.0;
    return RunOneAction(caller, code, parameters);
}

int RunOneAction(platform::WindowId caller, int32_t code, const std::string& parameters) {
    // Each parameter becomes a line of the action's step file: a line break inside one would
    // add keys the caller never gave.
    if (HoldsLineBreakOrNul(parameters)) {
        MessageText = "action " + std::to_string(code) +
                      " refused: a value holds a line break or a NUL character; nothing of it ran";
        return kActionFailed;
    }
    FlushIniCache();
    std::string lines;
    if (code == kSendCommand) {
        lines = "[params]" + std::string(kLineEnd);
        lines += "command=" + (parameters.size() > kCommandPrefix ? parameters.substr(kCommandPrefix) : "") +
                 kLineEnd;
        lines += "window=" + std::to_string(caller) + kLineEnd;
    } else {
        lines = ParameterLines(code, parameters);
    }
    if (!platform::ReplaceFileContent(SingleActionFile(), lines)) {
        MessageText = SingleActionFile() + " cannot be written";
        return kActionFailed;
    }
    return DispatchAction(code, SingleActionFile(), "params", kActionRun);
}
