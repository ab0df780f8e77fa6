// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "actions/ActionDispatch.h"
#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/npWait.h"

#include <cstdlib>
#include <string_view>

// Runs action scripts: ini files whose [script] section gives the number of steps and whose
// sections "step 1", "step 2" and so on each name an action. RunActionScript adds up the progress
// parts, then asks each step's title and runs it through DispatchAction until a step is not done
// or the user aborts. The ReadStep functions fetch a step's values and follow references to the
// report file, where earlier steps left theirs. Scripts may run other scripts up to a fixed depth.
std::string PendingWizardScript;
int WizardScriptResult = 0;

namespace {

constexpr std::string_view kStepWord = "step ";
constexpr std::string_view kParamWord = "param ";
constexpr int kMaxNesting = 16;

int g_nesting = 0;

// Counts one running script for as long as it lives, so the depth is also lowered on an early
// return or an exception.
struct TnestingLevel {
    TnestingLevel() { ++g_nesting; }
    ~TnestingLevel() { --g_nesting; }
    TnestingLevel(const TnestingLevel&) = delete;
    TnestingLevel& operator=(const TnestingLevel&) = delete;
};

// Case counts: "Step 2,area" is not taken for a reference. A text shorter than the start simply
// does not match.
bool StartsWith(const std::string& text, std::string_view start) {
    return text.compare(0, start.size(), start) == 0;
}

// A whole number, or false.
bool WholeNumber(const std::string& text, int& number) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Anything left after the digits fails, so "3x" is no number and leaves the caller's value as
    // it was.
    if (*end != '\0')
        return false;
    number = static_cast<int>(value);
    return true;
}

// The number of the step section ("step 3" -> 3) lessened by the generation word.
int RelativeStep(const std::string& stepSection, const std::string& word) {
    // In "step 5", "parent" gives 4 and "grandparent" 3; any other word gives 5. A section without
    // a number, such as "params", counts as step 0.
    int current = 0;
    if (stepSection.size() > kStepWord.size())
        WholeNumber(BasicTrimBlanks(stepSection.substr(kStepWord.size())), current);
    if (word == "parent")
        return current - 1;
    if (word == "grandparent")
        return current - 2;
    if (word == "greatgrandparent")
        return current - 3;
    return current;
}

// "step X" and the key of a reference whose value starts with "step ": the text before the first
// comma and the text after it.
void SplitReference(std::string value, std::string& section, std::string& key) {
    // "step 2,area" is split into section "step 2" and key "area".
    SplitCommaField(value, section);
    key = value;
}

} // namespace

void ReadStepText(const std::string& scriptFile, const std::string& stepSection, const std::string& key,
                  std::string& value) {
    IniText(scriptFile, stepSection, key, value);
    // The comma is required, so a plain text such as "step back" is kept as it is.
    if (StartsWith(value, kStepWord) && value.find(',') != std::string::npos) {
        std::string step, reportKey;
        SplitReference(LowerText(value), step, reportKey);
        const std::string which = BasicTrimBlanks(step.substr(kStepWord.size()));
        int number = 0;
        // In section "step 3", "step parent,target" reads the key "target" of "step 2" in the
        // report file. What is found there is not followed any further.
        if (!WholeNumber(which, number))
            number = RelativeStep(stepSection, which);
        IniText(ReportFile, "step " + std::to_string(number), reportKey, value);
    } else if (StartsWith(value, kParamWord)) {
        // Copied because value is both the key to look up and the place for the answer.
        const std::string name = value;
        IniText(scriptFile, "script", name, value);
    }
}

int32_t ReadStepInteger(const std::string& scriptFile, const std::string& stepSection,
                        const std::string& key) {
    std::string raw;
    IniText(scriptFile, stepSection, key, raw);
    // The step must be given by number here; words such as "parent" are worked out only by
    // ReadStepText.
    if (StartsWith(raw, kStepWord)) {
        std::string section, reportKey;
        SplitReference(raw, section, reportKey);
        return IniColour(ReportFile, section, reportKey);
    }
    return IniColour(scriptFile, stepSection, key);
}

double ReadStepReal(const std::string& scriptFile, const std::string& stepSection, const std::string& key) {
    std::string raw;
    IniText(scriptFile, stepSection, key, raw);
    if (StartsWith(raw, kStepWord)) {
        std::string section, reportKey;
        SplitReference(raw, section, reportKey);
        return IniReal(ReportFile, section, reportKey);
    }
    return IniReal(scriptFile, stepSection, key);
}

int RunActionScript(const std::string& scriptPath) {
    // A script that runs itself (action 1104) would nest without end.
    if (g_nesting >= kMaxNesting) {
        MessageText = scriptPath + ": action scripts run one another more than " +
                      std::to_string(kMaxNesting) + " deep";
        ShowError(MessageText);
        return kActionUnknown;
    }
    // It needs a name: an unnamed object would be destroyed at once and the depth would not be
    // counted.
    const TnestingLevel level;
    LastTarget.clear();
    // A message of an earlier run must not be shown for this one.
    MessageText.clear();
    IniText(scriptPath, "script", "report file", ReportFile);
    // An empty path makes the first run choose a report file in the temporary data folder.
    if (ReportFile == "none")
        ReportFile.clear();
    int result = kActionUnknown;
    std::string type;
    IniLower(scriptPath, "script", "type", type);
    if (type != "action") {
        MessageText = "this is not an action script";
    } else {
        std::string waiting;
        IniLower(scriptPath, "script", "no waiting", waiting);
        const bool noWaiting = waiting == "yes";
        const int steps = ReadStepInteger(scriptPath, "script", "steps");
        if (steps < 1)
            MessageText = "the action script has no steps";
        int parts = 0;
        // Actions taking 1, 1 and 3 steps give 5 parts; an unknown code adds 0. The sum is needed
        // before the first step, when the progress window opens.
        for (int k = 1; k <= steps; ++k)
            parts += ActionSubStepCount(ReadStepInteger(scriptPath, "step " + std::to_string(k), "code"));
        if (parts <= 1)
            parts = 2;
        bool aborted = false;
        // The result starts as unknown, so the first step needs its own condition. After that, a
        // step runs only if the one before it was done.
        for (int k = 1; k <= steps && (k == 1 || result == kActionDone); ++k) {
            const std::string section = "step " + std::to_string(k);
            const int32_t code = ReadStepInteger(scriptPath, section, "code");
            DispatchAction(code, scriptPath, section, kActionTitle);
            if (!noWaiting) {
                if (k == 1) {
                    ProgressStart(nullptr, TitleText, parts);
                    ProgressPercent(1);
                } else {
                    ProgressTitle(TitleText);
                }
            }
            result = DispatchAction(code, scriptPath, section, kActionRun);
            // An abort between steps ends the script there.
            if (!ProgressPoll()) {
                aborted = true;
                break;
            }
        }
        // Overrides the last step's own result, which may well be done.
        if (aborted)
            result = kActionFailed;
        if (!noWaiting)
            ProgressClose();
    }
    // Shows why nothing could be run: no action script, no steps, or an unknown code. For a failed
    // step the text stays in MessageText for the caller.
    if (result == kActionUnknown && !MessageText.empty())
        ShowError(MessageText);
    return result;
}

// Takes no arguments, so the script path must be in PendingWizardScript beforehand and the result
// is read from WizardScriptResult afterwards.
void TscriptRun::Run() {
    WizardScriptResult = RunActionScript(PendingWizardScript);
}
