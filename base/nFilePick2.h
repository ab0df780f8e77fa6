// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file picker behind every choice of a file or folder in the program (the entry points
// `ChooseFile` and its kin are in nFilePick.h).
//
// Each choice names a location slot: a small number under which the folder last used for that
// purpose is kept, as key "<slot>" of section [locations] of "files.ini" in the configuration
// folder. Slot 5 is the general one. A choice also names its file types: a comma-separated
// text of extensions ("dra"), patterns ("*.dra") or "*" for any file, optionally followed by
// "|" and a caption that replaces the one the program's own picker would choose.
//
// The program's own picker (the frame `TFilePickold` in the dialog shell) is shown unless the
// switch "Screen:use Windows file picker" is on; then the standard open and save dialogs of
// the desktop are shown, and for folders the folder form `TFilePick`.

// The kinds of choice.
enum TFilePickMode : int {
    kPickFile = 1,               // one existing file
    kPickSaveName = 2,           // a name to save to
    kPickFolder = 3,             // a folder
    kPickSaveFolder = 4,         // a folder, or a new one named under it
    kPickFiles = 5,              // several files
    kPickFilesOfFixedFolder = 7, // several files of one fixed folder, as the own picker knows mode 8
    kPickFilesIn = 8,            // several files of one fixed folder
    kPickSaveAsNamed = 9,        // a name to save to, starting from a given name
    kPickOrNameFile = 10,        // an existing file or a new name
    kPickFolderShowingFiles = 11 // a folder, its files shown but not choosable
};

// The general location slot.
constexpr int kGeneralPickSlot = 5;

// The file-type code of the type chosen last in the own picker's type list.
extern int32_t LastChosenFileType;

// Runs the choice. `folder` is the fixed folder of mode 8; `name` is the chosen name (modes 1,
// 2, 9, 10), folder (3, 4, 11; with a trailing separator) or, for several files (5, 8), the
// path of the list file that receives the chosen paths, one a line. True when the user
// confirmed a choice; a cancelled choice leaves `name` as it was. The frame's size is saved
// to [screen] "pick width" and "pick height" of the main configuration file either way.
bool RunFilePicker(int mode, int slot, const std::string& folder, const std::string& types,
                   std::string& name);

// The choice in the standard dialogs (modes 1 to 5 and 9 to 10; 11 is passed as 3). Any other
// mode answers false.
bool ChooseFileWindows(int mode, int slot, const std::string& folder, const std::string& types,
                       std::string& name);

// How a standard dialog is set up for a mode.
struct TStandardDialogSetup {
    bool save = false;         // a save dialog (else an open dialog)
    bool severalFiles = false; // several files may be chosen
    std::string caption;
    std::vector<std::string> nameFilters; // one per type, as the desktop's dialogs take them
    std::string defaultSuffix;            // added to a typed name without one (save dialogs)
    std::string folder;                   // where the dialog starts
    std::string fileName;                 // the name filled in (mode 9)
};
// False for the modes without a standard file dialog (the folder modes among them).
bool StandardDialogSetup(int mode, int slot, const std::string& types, const std::string& name,
                         TStandardDialogSetup& setup);

// Takes the caption part ("|" and what follows) off the types text and answers it; empty when
// the text has none.
std::string TakeTypesCaption(std::string& types);

// The filter text of the types for the standard dialogs: for each type a filter text and a
// pattern ("Kartolo Drawing file (*.dra)|*.dra"), all joined with "|". A type without "."
// stands for "*." and the type.
std::string TypesToFilter(const std::string& types);
// Each "text|pattern" pair of a filter text as one name filter of the desktop's dialogs: the
// text with the pattern in brackets ("*.*" becomes "*", which matches names without a dot too).
std::vector<std::string> NameFiltersOfFilter(const std::string& filter);

// The types a layer may be made of: [defaults] "layer types" of the main configuration file,
// or the built-in list when that is "none", and then the image, NTF, metafile, table and terrain
// types. The NTF kinds are separate types of the own picker; the standard dialogs get "*.ntf".
std::string LayerFileTypes();

// The folder remembered for the slot, without a trailing separator: the program folder when
// nothing is remembered or the folder can no longer be used (gone, or its drive not there).
std::string LocationFolder(int slot);
// The same with a trailing separator.
std::string LocationFolderSlashed(int slot);
// Stores the folder for the slot as it is; the second form adds a trailing separator first.
void RememberLocation(int slot, const std::string& folder);
void RememberLocationSlashed(int slot, const std::string& folder);
// Where a picker starts for the slot, with a trailing separator: the folder remembered for it
// while that can still be used, else the user's Documents folder (or home folder), and the
// program folder only when neither is there.
std::string PickerStartFolder(int slot);

// True when the file is missing or the user answers Yes to overwriting it.
bool ConfirmOverwrite(const std::string& name);
// As `ConfirmOverwrite` (the name shown without quotes); on Yes the old file is copied into the
// temporary folder under `BackupNameOf` (a backup of that name is replaced) before true is
// answered, and left in place for the save to replace. When the backup copy cannot be made, the
// user is told and the answer is false; a file that is its own backup name is not copied.
bool ConfirmOverwriteKeepOld(const std::string& name);
// The file's name without its last three characters, followed by "old" ("roads.dra" gives
// "roads.old"; a name of three characters or fewer gives "old").
std::string BackupNameOf(const std::string& name);

// Writes the lines to the list file, one a line, replacing it whole; false when it cannot be
// written.
bool WriteListFile(const std::string& path, const std::vector<std::string>& lines);
