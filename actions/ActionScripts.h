// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Action scripts: ini files (".act") whose [script] section says "type=action" and the number
// of "steps", and whose sections [step 1] .. [step N] each name an action "code", its "source"
// and "target" and the action's own keys. The runner runs the steps in order through the
// dispatcher under the progress window; each step's keys and results are gathered in the report
// file, so that a later step can take what an earlier one produced.
//
// Step values with a meaning of their own:
//   "step 2, target"            that key of [step 2] of the report file (all three readers);
//   "step parent, target"       the same for the step before ("grandparent" two before,
//                               "greatgrandparent" three before; `ReadStepText` only);
//   "param 3"                   the key "param 3" of [script] of the script file (`ReadStepText`
//                               only).

// The key of the step section: "none" when missing; references resolved as above.
void ReadStepText(const std::string& scriptFile, const std::string& stepSection, const std::string& key,
                  std::string& value);
// A whole number, red, green and blue separated by commas, or a colour name; -1 when missing,
// 0 for other text.
int32_t ReadStepInteger(const std::string& scriptFile, const std::string& stepSection,
                        const std::string& key);
// A real; 0 when missing or not a number.
double ReadStepReal(const std::string& scriptFile, const std::string& stepSection, const std::string& key);

// Runs the script: 1 when every step ran, 2 when a step was cancelled or failed or the user
// aborted, 0 when the file is no action script, a step's code was unknown or a step answered 0
// (the reason is shown in a message box). Other values are what the last step answered.
int RunActionScript(const std::string& scriptPath);

// The vector conversion dialogue runs the scripts it builds through this object: it stores the
// script's path in `PendingWizardScript`, calls `Run`, and reads `WizardScriptResult`.
extern std::string PendingWizardScript;
extern int WizardScriptResult;

class TscriptRun {
public:
    void Run();
};
