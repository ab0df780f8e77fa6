// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

#include <cstdint>
#include <span>
#include <string>

class TpWait;

// The entry of the actions on terrain surfaces (codes 7000 to 7999 but 7202, which the
// dispatcher answers itself). The dispatcher hands every kind of those codes to the entry and
// turns the entry's short text answer into its result:
//   kind 0 run         "yes", or "no", "cancel" or "false" as the action says; 1 for "yes", else 2
//   kind 1 title       the title; result 0 when it is empty or "no"
//   kind 3 date        the last-updated date "d/m/yyyy"
//   kind 4 parameters  "yes"; the entry writes the list file (the call's target) itself
//   kind 5 letters     "yes", so the catalogue lists the actions in no layer section
//   other kinds        "yes"
// A code the entry does not know answers "no" for every kind.

// What one call hands a surface action. The action reads its keys straight from the step
// section with the default given: a value that names an earlier step's result is taken as it
// stands.
struct TsurfaceCall {
    int32_t code = 0;
    int kind = 0;
    std::string source;
    std::string target;
    std::string scriptFile;
    std::string section;
    platform::WindowId window = 0;
    TpWait* progress = nullptr;
    // From the script's [script] section, read at a run: "report file" (default "report.txt"
    // in the system temporary folder), "source dir" and "target dir" (default the program
    // folder).
    std::string reportFile;
    std::string sourceDir;
    std::string targetDir;

    double Real(const std::string& key, double defaultValue) const;
    int32_t Integer(const std::string& key, int32_t defaultValue) const;
    std::string Text(const std::string& key, const std::string& defaultValue) const;
    std::string Lower(const std::string& key, const std::string& defaultValue) const;
    // A file key other than source and target, made absolute against "source dir".
    std::string File(const std::string& key) const;
};

// Runs the action (kind 0) and gives its answer.
using TsurfaceRun = std::string (*)(TsurfaceCall& call);

struct TsurfaceAction {
    int32_t code = 0;
    const char* title = "";
    const char* updated = "";
    // The parameter lines, separated by "\n"; nullptr for none.
    const char* parameterLines = nullptr;
    TsurfaceRun run = nullptr;
};

// Adds rows to the entry and removes them again; the rows must outlive their registration.
void RegisterSurfaceActions(std::span<const TsurfaceAction> rows);
void UnregisterSurfaceActions(std::span<const TsurfaceAction> rows);
bool SurfaceActionIsKnown(int32_t code);

// The built-in surface action groups (one unit each), registered on the first look-up; a row
// registered later for one of their codes stands in for it until it is removed again.
std::span<const TsurfaceAction> SurfaceCreationActions();
std::span<const TsurfaceAction> SurfaceEditActions();
std::span<const TsurfaceAction> SurfaceBitmapActions();

// The longest answer the entry gives.
inline constexpr size_t kSurfaceAnswerLength = 255;

// One call of the entry (see above); only the dispatcher calls it.
void SurfaceActionEntry(std::string& answer, platform::WindowId window, int32_t code, int kind,
                        const std::string& source, const std::string& target, const std::string& scriptFile,
                        const std::string& section, TpWait* progress);

// The path with the folder in front when it is relative; a path with a drive ("c:..."), a
// network path ("//host...", "\\host..."), a path from the root ("/home/...") and an empty path
// come back unchanged.
void PrefixRelativePath(const std::string& folder, const std::string& path, std::string& result);
