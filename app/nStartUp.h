// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// Program start-up and close-down of `ktx`: the steps run in a fixed order, each guarded on its
// own; a failed step shows its text and takes its exit path.

// Where a failed step leaves the program.
enum class StartExit {
    GoOn,          // only reported; start-up goes on
    CloseDownPath, // only the last close-down steps run
    EndAtOnce,     // the process stops without any close-down step
    HandedOver,    // as EndAtOnce, but the work goes on in the program started in its place
};

// What the steps share for the whole run.
struct TstartState {
    std::string programFile;
    bool stepMessages = false; // the marker file beside the program is there
    std::string mainIni;       // the main configuration file
    std::string parameter;     // the first command-line parameter
    int cleanScreen = 0;
};

struct TstartStep {
    std::string number;      // "1", "1a", ...
    std::string failureText; // empty: the step cannot fail
    StartExit onFailure = StartExit::GoOn;
    std::function<std::vector<std::string>()> stepMessage; // its boxes in order; empty: none
    std::function<bool()> work;                            // false or an exception: the step failed
};

// How start-up ended: the message loop may run, or the exit path of the step that failed.
struct TstartResult {
    StartExit exit = StartExit::GoOn;
    std::string failedStep;
};

// The step-message marker beside the program file: its name with the extension "bug".
std::string StepMarkerOf(const std::string& programFile);

// The program's own steps over `state`; `window` is set by step 11 and used by the later ones.
class TKartolo;
std::vector<TstartStep> ProgramStartSteps(TstartState& state, TKartolo*& window);

// Runs the steps in order: step messages only with the marker, failure texts always; stops at
// the first failure that does not go on.
TstartResult RunStartSteps(const std::vector<TstartStep>& steps, bool stepMessages);

// Close-down after the message loop: frees the main window (when there is one), then removes
// "tempktd.ini" from the system temporary folder; with `pathOnly` only the last part runs.
void CloseDown(TKartolo*& window, bool pathOnly);

// The whole program: start-up, the message loop and close-down. Answers the process's exit code.
int RunProgram(int argc, char** argv);
