// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The table of numbered actions the dispatcher answers from. Each action group registers its
// rows (one per code); the built-in groups are registered on the first look-up. A row gives what
// the catalogue asks (title, date, letters, parameter lines, dialogue lines, progress
// steps) and the routine that runs the action.

// What a running action is handed: its step and the files the dispatcher worked out.
struct TactionStep {
    int32_t code = 0;
    std::string scriptFile;
    std::string section;
    // Full paths ("none" for no file); `source` may be the copy of a source that is also the
    // target, `namedSource` is the file the step named.
    std::string source;
    std::string target;
    std::string namedSource;
    bool targetGiven = false;
    // Set by an action that fails: the text the dispatcher leaves in `MessageText`.
    std::string failure;

    // The step's keys through the step readers (references to earlier steps resolved).
    std::string Text(const std::string& key) const;
    int32_t Integer(const std::string& key) const;
    double Real(const std::string& key) const;
    // Switch keys: `Yes` is on only when the value is exactly "yes"; `NotNo` is on unless the
    // value is exactly "no", so a missing key turns it on.
    bool Yes(const std::string& key) const;
    bool NotNo(const std::string& key) const;
    // Keys read straight from the step section, without references ("none" when missing).
    std::string Straight(const std::string& key) const;
};

// Runs the action; answers 1 done, 2 cancelled or failed, or the value the action passes on.
using TactionRun = int (*)(TactionStep& step);
// Adds the action's dialogue lines to the catalogue (`WriteDialogueSpecLine`, `WriteCatalogueKey`).
using TactionDialogue = void (*)();

struct TactionEntry {
    int32_t code = 0;
    const char* title = "";
    // Last-updated date "d/m/yyyy"; nullptr when the action has none (kind 3 leaves `DateText`).
    const char* updated = nullptr;
    // Applicability letters ("lv", "mc"); "" for none.
    const char* appliesTo = "";
    // The parameter lines, separated by "\n"; nullptr for an action that writes none.
    const char* parameterLines = nullptr;
    TactionRun run = nullptr;
    TactionDialogue dialogue = nullptr;
    // Progress steps (kind 7).
    int subSteps = 1;
    // For an action whose routine this build does not have yet: that routine's name. Such an
    // action answers every catalogue kind, and a run is refused as not carried out, naming it.
    const char* waitsFor = nullptr;
};

// The text of a refused run of an action that waits: "<code> not carried out: waits for <routine>".
std::string NotCarriedOutText(const TactionEntry& entry);

// Every code the table holds, in ascending order.
std::vector<int32_t> ListedActionCodes();

// The row of the code, or nullptr for a code no action has.
const TactionEntry* FindAction(int32_t code);
bool ActionIsKnown(int32_t code);
// Known and not waiting for its routine.
bool ActionRuns(int32_t code);
// Adds rows (a later row of a code replaces an earlier one) and removes them again; a removed
// row that replaced a built-in row gives the code back to it. The rows must outlive their
// registration.
void RegisterActions(std::span<const TactionEntry> rows);
void UnregisterActions(std::span<const TactionEntry> rows);

// The built-in action groups (one unit each).
std::span<const TactionEntry> EngineActions();
std::span<const TactionEntry> StyleActions();
std::span<const TactionEntry> MediaActions();
std::span<const TactionEntry> DataQueryActions();
std::span<const TactionEntry> DatabaseActions();
std::span<const TactionEntry> InheritActions();
std::span<const TactionEntry> SystemActions();
std::span<const TactionEntry> CommunicationActions();
std::span<const TactionEntry> DialogueActions();
std::span<const TactionEntry> FileActions();
std::span<const TactionEntry> FrontEndActions();
std::span<const TactionEntry> PrintActions();
std::span<const TactionEntry> VectorActions();
std::span<const TactionEntry> CellActions();
std::span<const TactionEntry> NetworkActions();
std::span<const TactionEntry> PolygonActions();
std::span<const TactionEntry> PolygonBuildActions();
std::span<const TactionEntry> PolygonTidyActions();
std::span<const TactionEntry> TransformActions();
std::span<const TactionEntry> ExtentActions();
std::span<const TactionEntry> ObjectEditActions();
std::span<const TactionEntry> FindActions();
std::span<const TactionEntry> ProjectionActions();
std::span<const TactionEntry> TrackerActions();
std::span<const TactionEntry> BitmapActions();
