// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Parts of the installation check that runs before any window exists: the files the program
// cannot start without, keeping the user's main configuration file in step with the shipped
// default, and the start-up parameters that pick a screen configuration.

// The five files that must lie in the program folder. When one is missing the box "Kartolo -
// failed start" lists them and the answer is false; otherwise the program folder is recorded
// in the user's registry key as "InstallDir".
bool CheckRequiredFiles();

// Brings the shipped default into the user's file: sections the user lacks are added, and in
// [preferences] missing or empty keys take the default while keys the default no longer has
// are deleted. A value the user set is never overwritten. Holds the configuration folder's
// lock for its duration, so two starting copies do not merge at once.
void MergeDefaultConfiguration(const std::string& defaultFile, const std::string& userFile);

// Writes "Screen:Configuration" = "config,<number>" into the main configuration file.
void SelectConfiguration(int number);

// When the program folder holds "newconfig.ini", its [configuration] becomes the next user
// configuration of the main configuration file and is selected; the file is then deleted.
void AddNewConfiguration();

// A start-up parameter without "." may name a configuration: "standard", "ombrin", "veskal" and
// "veskal and print" the built-in ones, otherwise the user configuration whose name, in lower
// case, equals it (the last one wins).
void ApplyConfigurationParameter(const std::string& parameter);

// Registers projects (".geo") and drawings (".dra") to open with the program, once per user:
// the user's registry holds "associated" once done. Nothing on a read-only installation. A
// failure is shown only with the step messages on. True when the types were registered now.
bool AssociateFileTypes(const std::string& programPath, bool readOnlyInstallation, bool showStepMessages);

// The program folder is read-only (a read-only medium or folder) or holds "readonly.txt".
bool InstallationIsReadOnly();

// The two folders "tempdir.txt" of the program folder names: its first line the temporary
// folder, its second the configuration folder, each counted from the program folder when it
// holds no ":" or leading separator. True, with both set, only when both exist as folders.
bool FoldersFromTempDirFile(std::string& temporaryFolder, std::string& configFolder);

// The installation check at start-up over the program folder: the folders ("tempdir.txt" or
// the named environment's), "restore", the first-run copy of "ktd.in_" or its merge into the
// user's copy, the style library, file associations, a new configuration and the parameter's
// configuration. `mainIni` becomes the user's "ktd.ini". Throws when a folder cannot be made.
void CheckInstallation(std::string& mainIni, std::string& parameter, const std::string& programFile,
                       bool showStepMessages);
