// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

#include <string>

// The instance of the running program: its number, its own temporary sub-folder under the
// temporary-data folder, and the notify file through which other programs find its main
// window and the number of the "wm_kartolo" message.
//
// The number is the lowest whose sub-folder no running copy holds: each copy keeps an
// exclusive lock on "<number>.lock" beside its sub-folder for the whole run, so two copies that
// start at the same moment never share a number, and a number freed by a copy that closed is
// taken again by the next one.

// -1 until `CountInstances` has run.
int InstanceNumber();

// Remembers the main configuration file, takes the lowest free instance number, makes and
// selects the instance sub-folder and returns the number. Throws std::runtime_error when no
// number could be taken.
int CountInstances(const std::string& mainConfigFile);

// Appends the instance number and the separator to the temporary-data folder, creates that
// folder (a failure is ignored: the folder is selected all the same) and makes it the current
// temporary folder.
void MakeInstanceFolder();

// For a module that runs inside another copy's process: takes that copy's number, with the
// temporary-data folder the current temporary folder followed by the number. Creates nothing;
// the same number changes nothing.
void SetInstanceNumber(int number);

// [application] "user file" of the main configuration file (a bare name lies in the program
// folder), or "notify.ini" in the configuration folder when that is "none" or not usable.
std::string NotifyFileName();

// Writes [instance] <number> = handle into the main configuration file and [Kartolo]
// "window handle" and "command" (the number of "wm_kartolo") into the notify file.
void PublishInstance(platform::WindowId mainWindow);

// Deletes the files of the instance folder and removes it when it is then empty; a folder that
// keeps sub-folders or files stays, silently.
void RemoveInstanceFolder();

// Program end: forgets the main configuration file and gives the instance number free.
void ForgetInstance();
