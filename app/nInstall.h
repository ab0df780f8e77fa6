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

// A path without a drive or a leading separator counts from the program folder.
std::string FromProgramFolder(const std::string& path);

// Every "*.zzz" archive of the program folder is unpacked into it and every "*.zzd" one into
// its "Library/"; each is deleted once unpacked, except on a read-only installation.
void UnpackProgramArchives(bool readOnly);

// The first-run instructions of the program folder's "install.ini": [move] copies files of the
// program folder to their folders, [projects] unpacks (an archive) or copies each project into
// its folder under the configuration folder, then deletes it from the program folder unless
// the installation is read-only; [Style library] and [Templates] copy files into the
// configuration folder's folders of those names. Names that are not plain file names are
// passed over.
void RunFirstRunInstructions(bool readOnly);

// The parameter "unpack": the projects of the main configuration file's [unpack] are unpacked
// from "<name>.zip" in the program folder into "Projects/<name>/" of the configuration folder
// and added to the recent projects (the archive deleted unless read-only), its "library"
// archive goes into the configuration folder's "Library/", and every key of the program
// folder's "update.ini" is written into the main configuration file. Nothing is opened.
void UnpackParameter(const std::string& mainIni, bool readOnly);

// Copies every file of the folder into the program folder's "Manual/" (made first) when the
// copy there is missing or older.
void CopyManualsFrom(const std::string& folder);

// When the user's key "SOFTWARE\Kartolo\3.0" (not created here) has a value "Run" naming an
// existing program file that may be run, the value is deleted and that program started without
// arguments, never through a shell. True when it was started.
bool RunPendingProgram();

// Start-up's hand-off for a parameter holding "=": the text after the first "=" names a folder
// whose "Manual/" is copied in when it holds the help book "ktxhelp.lfn"; the add-on installer
// "ktxaddon" is started when it lies in the program folder beside "ktxaddon.ini"; then a
// pending program is run. True when that was started and this program must end; otherwise the
// parameter is forgotten. Without "=" nothing happens.
bool InstallerHandOff(std::string& parameter);

// The installation check at start-up over the program folder. An ".ini" parameter names the
// main configuration file for the run (copied into the program folder); the folders come from
// the main configuration file's [directories], "tempdir.txt" or the user's data folder; the
// program's folders are made; "restore" starts the user's copy afresh; archives are unpacked;
// the file types registered; "ktd.in_" copied for a fresh user and merged into an existing
// user's copy (or "install.ini" run on the first run); a read-only installation takes its
// start-up parameter from the user's copy and starts that copy afresh; the style library and
// the action, projection and code lists are copied when missing; symbol sets registered; a
// new configuration added; then "unpack" or a configuration parameter applied. `mainIni`
// becomes the user's copy in the configuration folder. Throws when the configuration or
// temporary folder cannot be made.
void CheckInstallation(std::string& mainIni, std::string& parameter, const std::string& programFile,
                       bool showStepMessages);

// Rebuilds the action catalogue ("codes.ini" and "codes.txt" of the configuration folder) when
// it was written by another build of the program (its [version] is the program file's date).
// Runs once the instance's temporary folder exists: the actions it asks may note files there,
// and nothing of the rebuild is left for the rest of the run (the report file among them).
void RebuildActionCatalogue(const std::string& programFile, bool showStepMessages);
