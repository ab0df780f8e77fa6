// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class TMapFrame;

// The entry of the command language: every command string and commands file that other
// programs, add-on modules, menu entries and DDE conversations hand to the main window passes
// through `RunCommandText` or `RunCommandsFile`.
//
// A command string is a list of key=value items separated by commas. A single quote counts as a
// double quote and an item in quotes may hold commas; commas between "(" and the next ")" do not
// separate; every "|" of an item becomes a comma. The item "silent=yes" is not written: it keeps
// the main window minimised. A text that begins "pending " is queued in "pending macros.txt" of
// the temporary folder instead of being run, and a text without "=" is the path of a list file
// whose lines are command strings. Any other text becomes the commands file "macro.ini" of one
// section [command] in the temporary folder, is run and deleted.
//
// A commands file holds [commands] "commands" = N and the sections [command 1] to [command N],
// or, when N is missing or below 1, the one section [command]. Its sections are carried out in
// order by the command executor, which this build does not have yet: a commands file is read
// and its window step done, but no section is carried out.
//
// User-interface thread only.

// Shared by both routines: set by a command text holding "silent=yes", cleared by every other
// command text; a commands file run directly sees the value the last text left.
extern bool CommandSilent;

// The items of a command string, quotes and protected commas resolved, "|" turned to commas,
// "silent=yes" taken out (`silent` tells whether it was there).
std::vector<std::string> CommandTextItems(const std::string& text, bool& silent);

// Writes the commands file of one section [command] for the text (CR LF line ends), the items
// one a line; false when the file could not be written.
bool WriteCommandTextFile(const std::string& text, const std::string& file, bool& silent);

// The sections of a commands file in the order they are carried out.
std::vector<std::string> CommandSectionNames(const std::string& file);

// Runs, queues or follows the command text (above). False when "macro.ini" or "pending
// macros.txt" could not be written (then nothing of the text ran); `error` names the file.
bool RunCommandText(TMapFrame& frame, const std::string& text, std::string* error = nullptr);

// Restores the main window from its minimised state unless the silent flag is set, then hands
// the sections of the file to the command executor (not part of this build).
void RunCommandsFile(TMapFrame& frame, const std::string& file);

// The files of the temporary folder the command entry uses.
std::string MacroFile();
std::string PendingMacrosFile();
std::string DdeCommandsFile();
