// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QListWidget;

// One-step action scripts: a tool that runs one numbered action on one file writes the script
// "script.txt" in the temporary folder ([script] type=action, steps=1; [step 1] code, source,
// target), adds the action's own keys to [step 1] and runs it as if the user had run a script
// file. [step 1] is erased before each write, so no key of an earlier run survives.

// The path of the script written last (empty before the first).
extern std::string OneStepScriptPath;
// The title looked up last by `ActionTitle`.
extern std::string ActionTitleCache;

void WriteOneStepScript(int32_t code, const std::string& source, const std::string& target);
// Keys of [step 1] of the current script (reals with 6 decimals).
void SetScriptStepReal(const std::string& key, double value);
void SetScriptStepInteger(const std::string& key, int64_t value);
void SetScriptStepText(const std::string& key, const std::string& text);
// Runs the current script through action 1104 and answers its result (1 success).
int RunOneStepScript();
// Lets the user fill [step <step>] of the current script in the action's parameter dialogue
// (action 1105); true after OK, and when the action asks nothing.
bool ShowActionParameters(int32_t code, int step);
// Runs the action with the parameter text as the main window runs a posted command, and answers
// the action's own result (0 unknown code, 1 done, 2 cancelled or failed). Inside the program the
// action is called directly, so a text of any length arrives whole.
int PostCommandToMainWindow(int32_t code, const std::string& parameters);

// The catalogue's title of the code ("codes.ini" [Titles]); "none" when it has none.
std::string ActionTitle(int32_t code);

// The actions the catalogue offers for a kind of layer, as (code, title) in catalogue order:
// -1 the live layer (cached in "liveaction.txt" of the configuration folder on first use),
// 1 drawing files, 3 to 5 images ("mono bitmap" for bitmap type 1, "colour bitmap" for 2).
// Any other kind gets none.
std::vector<std::pair<int32_t, std::string>> FillActionList(int layerKind, int bitmapType);
// Adds an item showing the title, its code kept as the item's data (Qt::UserRole).
void AddActionToList(QListWidget* list, int32_t code, const std::string& title);
