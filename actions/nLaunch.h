// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Programs, media files and web pages that command words open.
//
// A command may start only a program that the user listed in the preference "Miscellaneous:
// Programs commands may start" (absolute paths separated by ";"): a path given by the command
// must be one of them once links are resolved, a bare name is looked for among their file names
// only (never along the search path). The program gets its command line as an argument list,
// with no shell between. When the command came from another program the user is asked first.

// The entries of a list of names or paths separated by ";", trimmed, empty ones left out.
std::vector<std::string> SemicolonList(const std::string& list);

// The absolute path of the listed program the command's name stands for; empty when the list
// does not hold it.
std::string ListedProgramFor(const std::string& program, const std::string& list);

// Starts the listed program with the command line (quoted as one parameter unless it begins
// with a double quote); false when it is not listed, the user said no or it could not start.
bool LaunchProgramForCommand(const std::string& program, const std::string& commandLine);

// Opens a file or web address by its kind: web pages and "http..." addresses in the browser;
// other data files with the program the desktop opens their kind with, after the user agreed.
// Programs, libraries and scripts are never opened. Pictures (BMP, JPEG), metafiles and text open
// in the note window, titled with the file name. False when nothing was opened.
bool OpenMediaFile(const std::string& path);

// Whether the file may be handed to the desktop's opener: not a program, library, script or
// desktop entry by its name, and not an executable file.
bool MediaFileMayOpen(const std::string& path);
