// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

#include <cstdint>
#include <string>

// One action run by its code and a short parameter text of comma-separated key=value items
// ("source=roads.dra,list=1,2,3": an item without "=" belongs to the item before it, so a value
// may hold commas; an item in double quotes loses them). The text becomes the temporary
// parameter file "scriptx.ini" of the temporary folder, dispatched as a one-step script whose
// step section is [params]:
//   [params]
//   code=<code>
//   <one line per item>
// For action 1101 the file holds "command=" with the text after its own "command=" and
// "window=" with the caller's window instead.
//
// The file is rewritten for every call, also for an empty text, so an action run without
// parameters never takes the source and target of an earlier call. Texts are passed whole.

// The menus', the main window's and the command executor's entry: runs the action for the main
// form. Answers the action's result (0 unknown code, 1 done, 2 cancelled or failed).
int RunActionCode(int32_t code, const std::string& parameters);
// Sets the file picker and dialogue preferences for the action, then runs it. Start-up calls it
// with window 0 and action 999 to rebuild the catalogue.
int ActionLibraryEntry(platform::WindowId caller, int32_t code, const std::string& parameters);
// Writes "scriptx.ini" and dispatches it.
int RunOneAction(platform::WindowId caller, int32_t code, const std::string& parameters);

// The path of "scriptx.ini" in the temporary folder.
std::string SingleActionFile();
