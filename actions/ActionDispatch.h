// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The action dispatcher: every numbered action of the program is asked through `DispatchAction`
// for one thing (a kind): to run, or to give its title, last-updated date, parameter
// lines, applicability letters, dialogue lines or count of progress steps.
// Before a run the dispatcher works out the step's source and target files, makes the target's
// folder, protects a source that is also the target, and starts the step's entry in the report
// file. The actions themselves are rows of the action table (ActionTable.h).
//
// The engine state below is plain module state of the user-interface thread; a dispatch may run
// further dispatches (a script run by an action), which overwrite it.

// The kinds a caller may ask; the numbers are fixed, since scripts and catalogues use them.
enum TactionKind : int {
    kActionRun = 0,
    kActionTitle = 1,
    kActionDate = 3,
    kActionParameterLines = 4,
    kActionAppliesTo = 5,
    kActionDialogue = 6,
    kActionSubSteps = 7,
};

// Results: 0 code not known, 1 done, 2 cancelled or failed (or what an action passes on).
constexpr int kActionUnknown = 0;
constexpr int kActionDone = 1;
constexpr int kActionFailed = 2;

// The title of the last action or category asked.
extern std::string TitleText;
// The last-updated date of the last action asked ("d/m/yyyy").
extern std::string DateText;
// Applicability letters: "l" live layer, "v" vector file, "m" mono bitmap, "c" colour bitmap.
extern std::string AppliesTo;
// Why the last dispatch or script run failed; empty after success.
extern std::string MessageText;
// The report file of the steps; empty until a script, action 1103 or a run sets it.
extern std::string ReportFile;
// The target of the last run; a later run without a source works on it.
extern std::string LastTarget;
// The folders in front of relative source and target paths of the run in progress.
extern std::string SourceDir;
extern std::string TargetDir;
// The parameter list being written (kind 4): its path, and the lines the actions add to it.
extern std::string ParamListFile;
extern std::vector<std::string> ParamListLines;
// Dialogue lines written for the action being catalogued.
extern int DialogueCounter;
// The code of the dispatch in progress (the action whose catalogue entry is being written).
extern int32_t DispatchCode;

// Asks the action of the code for the kind. `scriptFile` is any ini file (an action script, or
// "scriptx.ini" of a single action) and `stepSection` the action's section in it ("step 3",
// "params"). An exception inside the set-up or the action gives 2 (failed) and the message
// "action failed: <code>".
int DispatchAction(int32_t code, const std::string& scriptFile, const std::string& stepSection, int kind);

// The count of progress steps the action takes (kind 7): 1 for most actions, 0 for unknown codes.
int ActionSubStepCount(int32_t code);

// A relative path with the folder in front; absolute paths come back unchanged. Absolute are
// paths with a drive ("c:..."), Windows network paths ("\\host..." or "//host..."), and, on this
// system, paths from the root ("/home/..."). A stored Windows path from the root of its drive
// ("\in.dra") loses its backslash and goes below the folder, as does any other relative path.
std::string ResolveStepPath(const std::string& folder, const std::string& path);

// Step keys with values of their own (each read with `ReadStepText`, compared in lower case):
// "calibration": "no calibration" 0, "world file" 2, "geotiff" 3, anything else 1;
int StepCalibrationType(const std::string& scriptFile, const std::string& stepSection);
// "source format": true only for "doq";
bool StepIsDoq(const std::string& scriptFile, const std::string& stepSection);
// "units": "kilometres" 1, "yards" 2, "feet" 3, "miles" 4, anything else 0;
int StepDistanceUnit(const std::string& scriptFile, const std::string& stepSection);
// "directory": made the current folder unless it is "none".
void StepChangeDirectory(const std::string& scriptFile, const std::string& stepSection);

// Requests that come from other programs may name files only inside the given folders. While an
// object of this class lives, every run refuses a source, a target or a report file that lies
// elsewhere once links and ".." are resolved (result 2, with the path named in `MessageText`).
class TconfinedActionPaths {
public:
    explicit TconfinedActionPaths(std::vector<std::string> folders);
    ~TconfinedActionPaths();
    TconfinedActionPaths(const TconfinedActionPaths&) = delete;
    TconfinedActionPaths& operator=(const TconfinedActionPaths&) = delete;

private:
    std::vector<std::string> m_saved;
};

// True when the path lies inside one of the folders of the confinement in force (always true
// without one).
bool ActionPathAllowed(const std::string& path);
