// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

class TMapFrame;
class TconfinedActionPaths;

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
// order by the command executor (actions/nExecute.h); a section that fails ends the file.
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

// Whether the text holds a CR, LF or NUL character, which no value of a command text, a macro
// or an action call may hold: each would start a line of its own in the file the value is
// written to.
bool HoldsLineBreakOrNul(const std::string& text);
// The command word a command text names ("command=zoom,..." gives "zoom"), for messages.
std::string CommandWordOfText(const std::string& text);

// Runs, queues or follows the command text (above). A text holding a CR, LF or NUL is refused
// whole (false, `error` names its command word). False when "macro.ini" or "pending
// macros.txt" could not be written (then nothing of the text ran; `error` names the file) or
// when a section failed (`error` says why).
bool RunCommandText(TMapFrame& frame, const std::string& text, std::string* error = nullptr);

// Restores the main window from its minimised state unless the silent flag is set, then hands
// the sections of the file to the command executor in order. False when the file is not there
// or a section failed (the later ones did not run); `error` says why.
bool RunCommandsFile(TMapFrame& frame, const std::string& file, std::string* error = nullptr);

// Whether the commands being carried out came from another program.
bool CommandsFromOtherProgram();

// While an object lives, the commands carried out are those of another program: the files
// they write, delete or hand to actions must lie in the folder of the frame's project or in the
// temporary folders, and programs, media and web pages they open are confirmed by the user.
class TotherProgramCommands {
public:
    explicit TotherProgramCommands(const TMapFrame& frame);
    ~TotherProgramCommands();
    TotherProgramCommands(const TotherProgramCommands&) = delete;
    TotherProgramCommands& operator=(const TotherProgramCommands&) = delete;

private:
    bool m_saved;
    std::unique_ptr<TconfinedActionPaths> m_confined;
};

// The files of the temporary folder the command entry uses.
std::string MacroFile();
std::string PendingMacrosFile();
std::string DdeCommandsFile();
