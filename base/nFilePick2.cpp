// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFilePick2.h"

#include "base/aError.h"
#include "base/af_OS.h"
#include "base/au_filepick.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/ab_MrSid.h"

#include <QApplication>
#include <QFileDialog>

#include <QFrame>

#include <cmath>

// Runs one choice of a file, folder or save name from start to finish, in either the desktop's
// dialogs or the program's own frame. `RunFilePicker` branches on the mode and the preference
// switch: the standard route turns the types text into name filters and fills a setup structure
// before showing a `QFileDialog`, while the own route configures a `TFilePickold` inside a
// `TKTdlg`. Both start from the folder stored for the slot in the locations file and store the new
// one after a confirmed choice. The overwrite questions are separate functions, which
// `RunFilePicker` does not call, so they are left to the callers.
int32_t LastChosenFileType = 0;

namespace {

const char* const kLocationsSection = "locations";

std::string LocationsFile() {
    return ConfigFolder + "files.ini";
}

// The stored text "none" and an empty text both come back as empty, so callers have a single case
// to test for nothing remembered.
std::string RememberedFolder(int slot) {
    std::string folder;
    IniText(LocationsFile(), kLocationsSection, std::to_string(slot), folder);
    if (folder == "none")
        return {};
    // Folders remembered by older installations may be stored Windows paths.
    return folder.empty() ? folder : platform::NativePath(folder);
}

std::string ProgramFolderSlashed() {
    std::string folder = BaseFolder;
    AddBackslash(folder);
    return folder;
}

// Any answer other than Yes, including closing the box, counts as a refusal.
bool AskOverwrite(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Confirm";
    request.text = text;
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessageBox(request) == platform::AnswerYes;
}

std::string OverwriteQuestion(const std::string& shownName) {
    return shownName + " exists.\nDo you want to overwrite it?";
}

// The first type's extension: the text after its last ".", or the type itself.
std::string DefaultSuffixOf(const std::string& types) {
    // Works on a copy, because `TakeFirstField` removes the field it returns. "*.dra,*.loc" gives
    // "dra", and a bare "dra" is used whole. A wildcard left after the dot, as in "*.*", gives an
    // empty suffix, since it would otherwise be appended to a typed name.
    std::string remaining = types;
    const std::string first = BasicTrimBlanks(TakeFirstField(remaining));
    const size_t dot = first.rfind('.');
    const std::string suffix = dot == std::string::npos ? first : first.substr(dot + 1);
    return suffix.find_first_of("*?") == std::string::npos ? suffix : std::string();
}

QStringList QtList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// `name` is read before it is written: the setup may take a starting file name from it, and with
// several files it is the path of the list file and stays unchanged. Otherwise it is assigned only
// after the dialog was accepted with a selection, so each earlier return leaves it alone.
bool RunStandardDialog(int mode, int slot, const std::string& types, std::string& name) {
    TStandardDialogSetup setup;
    if (!StandardDialogSetup(mode, slot, types, name, setup))
        return false;
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(setup.caption),
                       QString::fromStdString(setup.folder));
    dialog.setNameFilters(QtList(setup.nameFilters));
    if (setup.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The callers ask about an existing file themselves.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QString::fromStdString(setup.defaultSuffix));
        if (!setup.fileName.empty())
            dialog.selectFile(QString::fromStdString(setup.fileName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(setup.severalFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    if (setup.severalFiles) {
        std::vector<std::string> paths;
        for (const QString& path : chosen)
            paths.push_back(path.toStdString());
        // The list is written before the slot is updated, so a failed write reports no choice and
        // keeps the folder remembered earlier.
        if (!WriteListFile(name, paths))
            return false;
        RememberLocation(slot, FolderPart(paths.front()));
        return true;
    }
    name = chosen.front().toStdString();
    RememberLocation(slot, FolderPart(name));
    return true;
}

int ReadScreenInteger(const std::string& key) {
    return IniColour(PathOfConfigFile(), "screen", key);
}

} // namespace

// ---- locations

std::string LocationFolder(int slot) {
    // Any trailing separator is taken off first so that the probe path gets exactly one. The probe
    // asks about a file name inside the folder, "x.x", rather than about the folder itself.
    const std::string folder = WithoutTrailingSeparator(RememberedFolder(slot));
    if (folder.empty() || !PathIsUsable(folder + "/x.x"))
        return WithoutTrailingSeparator(BaseFolder);
    return folder;
}

std::string LocationFolderSlashed(int slot) {
    std::string folder = RememberedFolder(slot);
    AddBackslash(folder);
    if (folder.empty() || !OsPathIsUsable(folder + "x.x"))
        return ProgramFolderSlashed();
    return folder;
}

// The section and the key, the slot number as text, must match those in `RememberedFolder`, which
// reads this entry back.
void RememberLocation(int slot, const std::string& folder) {
    IniWriteText(LocationsFile(), kLocationsSection, std::to_string(slot), folder);
}

void RememberLocationSlashed(int slot, const std::string& folder) {
    std::string slashed = folder;
    AddBackslash(slashed);
    RememberLocation(slot, slashed);
}

std::string PickerStartFolder(int slot) {
    std::string folder = RememberedFolder(slot);
    AddBackslash(folder);
    if (!folder.empty() && OsPathIsUsable(folder + "x.x"))
        return folder;
    // A purpose never chosen for yet: the user's own files, not the folder the program lies in.
    for (std::string place : {nOS::OS().DocumentsFolder, platform::HomeFolder()}) {
        // `place` is a copy of the list element, so the separator can be added to it without
        // touching the folder held by `nOS::OS()`. The empty test skips a place that is not known
        // before the file system is asked.
        if (!place.empty() && IsFolder(place)) {
            AddBackslash(place);
            return place;
        }
    }
    return ProgramFolderSlashed();
}

// ---- overwrite questions

bool ConfirmOverwrite(const std::string& name) {
    if (!FileIsThere(name))
        return true;
    return AskOverwrite(OverwriteQuestion("\"" + name + "\""));
}

std::string BackupNameOf(const std::string& name) {
    const std::string file = FileNameOf(name);
    // The length test comes first because the size is unsigned and subtracting 3 from a shorter
    // one would wrap round. Three characters are cut whatever the extension's length, so "a.jpeg"
    // becomes "a.jold".
    return (file.size() <= 3 ? std::string() : file.substr(0, file.size() - 3)) + "old";
}

bool ConfirmOverwriteKeepOld(const std::string& name) {
    if (!FileIsThere(name))
        return true;
    if (!AskOverwrite(OverwriteQuestion(name)))
        return false;
    // The copy replaces an older backup only once it is whole; a failed copy loses neither. The
    // file itself stays where it is: the save that follows replaces it in one step when its new
    // content is whole, so a save that fails leaves it as it was (a file deleted here would be
    // lost with the backup, which goes with the instance folder at close).
    const std::string backup = TempFolder() + BackupNameOf(name);
    const platform::FileStatus file = platform::StatPath(name);
    const platform::FileStatus kept = platform::StatPath(backup);
    // Equal inode and device mean that both paths lead to the same file, even if they are spelled
    // differently or linked, so there is nothing to copy. `exists` is tested first, as the numbers
    // mean nothing for a missing backup.
    if (kept.exists && kept.inode == file.inode && kept.device == file.device)
        return true;
    if (!platform::CopyFileReplacing(name, backup)) {
        ShowError(name + " could not be kept as " + backup + ", so it was not overwritten");
        return false;
    }
    return true;
}

// Every line ends with a line break, the last one too, and no lines at all give empty content. The
// text is built completely before the file is replaced in a single call.
bool WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines)
        content += line + "\n";
    return platform::ReplaceFileContent(path, content);
}

// ---- types

std::string TakeTypesCaption(std::string& types) {
    // The first bar splits the text: "dra,loc|Pick a map" leaves "dra,loc" in `types` and returns
    // "Pick a map". The caption is copied out before the erase removes it.
    const size_t bar = types.find('|');
    if (bar == std::string::npos)
        return {};
    const std::string caption = types.substr(bar + 1);
    types.erase(bar);
    return caption;
}

std::string TypesToFilter(const std::string& types) {
    std::string filter;
    std::string remaining = types;
    while (!remaining.empty()) {
        const std::string type = BasicTrimBlanks(TakeFirstField(remaining));
        // Blank fields, as from a doubled comma, are skipped; an empty pattern would otherwise
        // turn up as a file type of its own.
        if (type.empty())
            continue;
        // A lone "*" has no dot and so becomes "*.*", which `NameFiltersOfFilter` later turns back
        // into "*".
        const std::string pattern = type.find('.') == std::string::npos ? "*." + type : type;
        if (!filter.empty())
            filter += '|';
        filter += FileTypeFilter(FileTypeOf(pattern)) + "|" + pattern;
    }
    return filter;
}

std::vector<std::string> NameFiltersOfFilter(const std::string& filter) {
    std::vector<std::string> names;
    std::string remaining = filter;
    while (!remaining.empty()) {
        // Each pass takes two fields, so the text must keep strict text and pattern pairs, as
        // `TypesToFilter` builds them; one stray bar would shift all the pairs after it.
        std::string text = SplitFirstField(remaining, '|');
        std::string pattern = SplitFirstField(remaining, '|');
        const std::string bracketed = " (" + pattern + ")";
        // A text that already ends in its bracketed pattern loses it here, so that "Kartolo
        // Drawing file (*.dra)" does not end up with the brackets twice. This must happen before
        // the semicolons are replaced below, because the comparison needs the pattern as it was
        // written. The size test keeps the subtraction from wrapping.
        if (text.size() >= bracketed.size() &&
            text.compare(text.size() - bracketed.size(), bracketed.size(), bracketed) == 0)
            text.erase(text.size() - bracketed.size());
        // Qt separates the patterns within one name filter by spaces, so "*.tif;*.tiff" becomes
        // "*.tif *.tiff".
        for (char& c : pattern) {
            if (c == ';')
                c = ' ';
        }
        names.push_back(text + " (" + (pattern == "*.*" ? std::string("*") : pattern) + ")");
    }
    return names;
}

std::string LayerFileTypes() {
    std::string types;
    IniText(PathOfConfigFile(), "defaults", "layer types", types);
    if (types == "none")
        types = std::string("*.dra,*.loc,") + "*.shp,*.dxf,*.csv," + "*.bmp,*.tif,*.jpg";
    // From here on each piece begins with its own comma, so the list taken from the configuration
    // needs none at its end.
    types += ",*.ecw,*.jp2";
    if (MrSidAvailable())
        types += ",*.sid";
    types += PreferenceSwitches.useWindowsFilePicker ? ",*.ntf" : ",NTF_LL,NTF_Contours,NTF_oscar";
    types += ",*.emf";
    types += ",*.dbf,*.mdb,*.xls";
    types += ",*.ter";
    return types;
}

// ---- the standard dialogs

bool StandardDialogSetup(int mode, int slot, const std::string& types, const std::string& name,
                         TStandardDialogSetup& setup) {
    // Starts from the defaults, so nothing from an earlier use of the caller's structure survives,
    // even when the answer is false.
    setup = TStandardDialogSetup{};
    std::string typesText = types;
    // Without this the bar and the caption would stay attached to the last type and end up in its
    // pattern.
    TakeTypesCaption(typesText); // the standard dialogs keep their own captions
    setup.nameFilters = NameFiltersOfFilter(TypesToFilter(typesText));
    switch (mode) {
    case kPickFile:
    case kPickFiles:
        setup.caption = mode == kPickFile ? "Choose file" : "Choose file or files";
        setup.severalFiles = mode == kPickFiles;
        setup.folder = WithoutTrailingSeparator(PickerStartFolder(slot));
        return true;
    case kPickSaveName:
    case kPickSaveAsNamed:
    case kPickOrNameFile:
        setup.save = true;
        setup.caption = mode == kPickOrNameFile ? "Choose or name a file" : "Save as";
        setup.defaultSuffix = DefaultSuffixOf(typesText);
        setup.folder = WithoutTrailingSeparator(PickerStartFolder(slot));
        // A name given with a folder overrides the slot's folder; a bare name such as "roads.dra"
        // keeps the slot's folder and only fills in the file name.
        if (mode == kPickSaveAsNamed && !name.empty()) {
            const std::string given = platform::NativePath(name);
            if (!FolderPart(given).empty())
                setup.folder = WithoutTrailingSeparator(FolderPart(given));
            setup.fileName = FileNameOf(given);
        }
        return true;
    default:
        return false;
    }
}

bool ChooseFileWindows(int mode, int slot, const std::string& folder, const std::string& types,
                       std::string& name) {
    (void)folder; // the standard dialogs have no fixed-folder mode
    // Folder modes branch off here because `StandardDialogSetup` answers false for them.
    if (mode == kPickFolder || mode == kPickSaveFolder)
        return ChooseFolderWithShellTree(slot, name);
    return RunStandardDialog(mode, slot, types, name);
}

// ---- the program's own picker

bool RunFilePicker(int mode, int slot, const std::string& folder, const std::string& types,
                   std::string& name) {
    // Covers modes 1 to 5 and 9 to 11. The fixed-folder modes 7 and 8 fall outside both ranges, so
    // they use the own picker whatever the switch says.
    const bool standardMode = (mode >= kPickFile && mode <= kPickFiles) ||
                              (mode >= kPickSaveAsNamed && mode <= kPickFolderShowingFiles);
    if (PreferenceSwitches.useWindowsFilePicker && standardMode)
        return ChooseFileWindows(mode == kPickFolderShowingFiles ? kPickFolder : mode, slot, folder, types,
                                 name);

    TKTdlg dialog(QApplication::activeWindow());
    // The dialog is the frame's Qt parent and deletes it, so the frame must not be deleted here,
    // and its results have to be read before `dialog` goes out of scope.
    auto* frame = new TFilePickold(&dialog);
    // The frame knows fewer modes than the callers: 5 becomes 1 and 8 becomes 7, both with
    // `SeveralFiles` set, and 9 becomes 2 with a starting name. The other modes pass through
    // unchanged.
    int frameMode = mode;
    std::string givenFolder;
    switch (mode) {
    case kPickFiles:
        frameMode = kPickFile;
        frame->SeveralFiles = true;
        break;
    case kPickFilesIn:
        frameMode = kPickFilesOfFixedFolder;
        frame->SeveralFiles = true;
        givenFolder = folder;
        AddBackslash(givenFolder);
        break;
    case kPickSaveAsNamed:
        frameMode = kPickSaveName;
        if (!name.empty()) {
            const std::string given = platform::NativePath(name);
            givenFolder = FolderPart(given);
            // The last "." parts name and extension, so "plan.v2.dra" keeps its "plan.v2".
            const std::string file = FileNameOf(given);
            const size_t dot = file.rfind('.');
            // For a name without a dot `dot` is `npos`, so `substr` returns the whole name and the
            // extension is left empty.
            frame->BaseName = file.substr(0, dot);
            frame->DefaultExtension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
        }
        break;
    default:
        break;
    }
    frame->OkButton = dialog.OKBut;
    frame->Mode = frameMode;

    // A stored divider above zero is the condition for the whole block: without one the stored
    // width and height are ignored and the dialog is not made sizeable here. Folder modes skip it
    // too. A stored width without a usable height keeps the frame's present height.
    if (frameMode != kPickFolder && frameMode != kPickSaveFolder) {
        const int divider = ReadScreenInteger("divider");
        if (divider > 0) {
            frame->SetDivider(divider);
            const int width = ReadScreenInteger("pick width");
            const int height = ReadScreenInteger("pick height");
            if (width > 0)
                frame->resize(width, height > 0 ? height : frame->height());
            dialog.SetSizeable(true);
        }
    }

    std::string typesText = types;
    // The caption is split off before `SetTypes`, which gets the bare type list.
    frame->FixedCaption = TakeTypesCaption(typesText);
    frame->SetStartFolder(slot, givenFolder);
    frame->SetTypes(typesText);
    dialog.PlaceFrame(frame);
    // The shell's container differs from the frame it was sized round by a few pixels (its
    // margins are rounded apart from the frame); a sizeable dialog stretches the frame to it.
    // Taken off again before saving, so that the stored size does not creep each time the
    // picker opens.
    const QSize surplus = dialog.Container->size() - frame->size();
    frame->OpenFolderTree(frame->Folder);

    bool chosen = dialog.exec() == mrOk;
    // `name` changes only after OK. With several files it stays the list file's path, and a failed
    // write turns the answer to false, though the folder is still remembered.
    if (chosen) {
        if (frame->SeveralFiles)
            chosen = frame->WriteTickedFiles(name);
        else
            name = frame->ResultName();
        frame->RememberFolder(slot);
    }
    // Runs after a cancel as well, since the size is saved either way. If the container was 4
    // pixels wider than the frame at placing, those 4 are taken off before `SaveSize` stores the
    // width.
    if (dialog.Sizeable)
        frame->resize(frame->size() - surplus);
    frame->SaveSize();
    return chosen;
}
