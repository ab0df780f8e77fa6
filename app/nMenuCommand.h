// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

class TKartolo;
class TMapFrame;

// The second stage of the internal commands: the main window hands every number it does not
// keep itself to `DoMenuCommand`, which opens the program-wide work that does not belong to the
// map frame and hands every other number, with its argument unchanged, to the map frame's
// dispatcher. `configuration` is the main window's configuration file path; `flag` and `text`
// are only handed on when the dispatcher calls itself. User-interface thread only.
void DoMenuCommand(TKartolo* mainWindow, TMapFrame* frame, const std::string& configuration, int32_t command,
                   int32_t argument, intptr_t flag, const std::string& text);

// The global atom's text through a 128-character buffer; the atom stays in the table.
void ReadAtomText(uint16_t atom, std::string& text);

// Calls `LoadPreferences`; program start-up calls it.
void LoadPreferencesAtStart();

// Drawing for an outside process from [process] of "process.ini" in the temporary folder:
// argument 0 renders "source" into the metafile "target"; argument 1 draws "source" on the live
// canvas whose handle "handle" names (nothing when no live canvas has that handle).
void DrawForOutsideProcess(int32_t argument);
