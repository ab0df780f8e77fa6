// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the file picker: each names its mode and hands the choice to
// `RunFilePicker`.
#include "base/nFilePick.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick2.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "formats/niReadNTF.h"

namespace {

// Puts thin wrappers round one picker call, which differ in the mode and slot they pass and in
// what they do once it succeeds. The chosen text travels through the string argument. Opening a
// file adds a size test, and opening a layer file adds a data-set test on top of that. Two of the
// saving calls finish with an overwrite question, which is reached after a successful pick because
// `&&` stops at the first false.
constexpr int32_t kLandLineType = 28;

} // namespace

bool ChooseFile(int slot, std::string& name, const std::string& types) {
    if (!RunFilePicker(kPickFile, slot, {}, types, name))
        return false;
    // `SizeOfFile` gives 0 for a missing file as well as an empty one, so both are refused here
    // and the name is cleared.
    if (SizeOfFile(name) > 0)
        return true;
    ShowError(name + " is an invalid file");
    name.clear();
    return false;
}

bool ChooseLayerFile(int slot, std::string& name) {
    if (!ChooseFile(slot, name, LayerFileTypes()))
        return false;
    // The NTF kinds are types of the program's own picker only; the standard dialogs offer
    // every NTF file as one type.
    if (PreferenceSwitches.useWindowsFilePicker || LastChosenFileType != kLandLineType)
        return true;
    // `rfind` with position 0 looks at the start of the text alone, so this is a prefix test.
    if (NtfDataSetName(name).rfind("land-line", 0) == 0)
        return true;
    InformUser(name + " is not of format\n\"" + FileTypeFilter(kLandLineType) + "\"");
    return false;
}

bool ChooseSaveFile(int slot, std::string& name, const std::string& types) {
    return RunFilePicker(kPickSaveName, slot, {}, types, name) && ConfirmOverwriteKeepOld(name);
}

bool ChooseFolder(int slot, std::string& folder) {
    return RunFilePicker(kPickFolder, slot, {}, "*.*", folder);
}

bool ChooseSaveFolder(int slot, std::string& folder) {
    return RunFilePicker(kPickSaveFolder, slot, {}, "*.*", folder);
}

bool ChooseFiles(int slot, const std::string& listFile, const std::string& types) {
    // The picker takes its last argument by non-const reference, so it gets a copy and the
    // caller's list file name stays as it was.
    std::string list = listFile;
    return RunFilePicker(kPickFiles, slot, {}, types, list);
}

bool ChooseFilesIn(const std::string& folder, const std::string& listFile, const std::string& types) {
    std::string fixedFolder = folder;
    AddBackslash(fixedFolder);
    std::string list = listFile;
    return RunFilePicker(kPickFilesIn, kGeneralPickSlot, fixedFolder, types, list);
}

bool SaveAsNamed(std::string& name, const std::string& types) {
    return RunFilePicker(kPickSaveAsNamed, kGeneralPickSlot, {}, types, name) &&
           ConfirmOverwriteKeepOld(name);
}

// Asks no overwrite question, so a caller must expect that the returned name may belong to an
// existing file.
bool SaveAsNamedNoCheck(int slot, std::string& name, const std::string& types) {
    return RunFilePicker(kPickSaveAsNamed, slot, {}, types, name);
}

bool ChooseOrNameFile(int slot, std::string& name, const std::string& types) {
    return RunFilePicker(kPickOrNameFile, slot, {}, types, name);
}

bool ChooseDirectoryShowingFiles(int slot, std::string& folder, const std::string& types) {
    return RunFilePicker(kPickFolderShowingFiles, slot, {}, types, folder);
}
