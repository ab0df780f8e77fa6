// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class TMapFrame;

// The command executor: carries out one section of a commands file, which names a command word
// in its key "command" (see actions/nCommandWords.h) and gives the word's arguments as further
// keys. Most words act on the map frame the runner was given; the rest post or send internal
// commands to the main window. Words that post return before the main window handles them;
// "clear live layer", "refresh", "tool" and "clear markers" wait for it.
//
// While commands of another program run (`TotherProgramCommands`), every file a word writes or
// deletes must lie in the project's folder or the temporary folders, and starting programs or
// opening media and web pages asks the user first.
//
// User-interface thread only.

// Unknown words and words without an action do nothing. False when the word failed in a way
// that ends the commands file (a file could not be written, a path was refused); `error` then
// says why.
bool ExecuteCommandSection(TMapFrame& frame, const std::string& file, const std::string& section,
                           std::string* error = nullptr);
