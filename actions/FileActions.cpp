// SPDX-License-Identifier: GPL-3.0-or-later
// The file management actions (category 1300): deleting, copying and renaming files, and
// zipping and unzipping them.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/nZip.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"

namespace {

bool IsNone(const std::string& text) {
    return text.empty() || text == "none";
}

// The actions that read a source fail plainly when it is not there, rather than answering done
// for work that never happened.
bool SourceIsThere(TactionStep& step, const char* action) {
    if (step.source != "none" && FileIsThere(step.source))
        return true;
    step.failure = std::string(action) + ": " + step.namedSource + " does not exist";
    return false;
}

bool TargetIsGiven(TactionStep& step, const char* action) {
    if (step.targetGiven)
        return true;
    step.failure = std::string(action) + ": no target was given";
    return false;
}

int DeleteFile(TactionStep& step) {
    if (step.namedSource != "none" && FileIsThere(step.namedSource) && !DeleteFileIfThere(step.namedSource)) {
        step.failure = "Delete file: " + step.namedSource + " cannot be deleted";
        return kActionFailed;
    }
    return kActionDone;
}

int CopyFile(TactionStep& step) {
    if (!TargetIsGiven(step, "Copy file") || !SourceIsThere(step, "Copy file"))
        return kActionFailed;
    if (step.Straight("always") == "yes") {
        // The copy is written beside the target and renamed over it, so a failed copy leaves the
        // old target whole instead of deleting it first.
        if (!platform::CopyFileReplacing(step.source, step.target)) {
            step.failure = "Copy file: " + step.source + " cannot be copied to " + step.target;
            return kActionFailed;
        }
        return kActionDone;
    }
    // A target as new as the source or newer is left alone: that is not a failure; a copy that
    // could not be made at all is.
    if (!CopyIfNewer(step.source, step.target) && !FileIsThere(step.target)) {
        step.failure = "Copy file: " + step.source + " cannot be copied to " + step.target;
        return kActionFailed;
    }
    return kActionDone;
}

int RenameFile(TactionStep& step) {
    if (!TargetIsGiven(step, "Rename file") || !SourceIsThere(step, "Rename file"))
        return kActionFailed;
    if (platform::RenamePath(step.namedSource, step.target))
        return kActionDone;
    // Across file systems a rename cannot work: the file is copied whole, then the source goes.
    if (platform::CopyFileReplacing(step.namedSource, step.target) && DeleteFileIfThere(step.namedSource))
        return kActionDone;
    step.failure = "Rename file: " + step.namedSource + " cannot be moved to " + step.target;
    return kActionFailed;
}

int ZipListedFiles(TactionStep& step) {
    if (IsNone(step.target) || !step.targetGiven) {
        step.failure = "Zip files: no target was given";
        return kActionFailed;
    }
    std::vector<std::string> files;
    const int32_t count = step.Integer("files");
    for (int32_t k = 1; k <= count; ++k) {
        const std::string file = ExpandFolderMacro(step.Text("file " + std::to_string(k)));
        if (!IsNone(file) && FileIsThere(file))
            files.push_back(file);
    }
    if (files.empty()) {
        step.failure = "Zip files: none of the listed files exists";
        return kActionUnknown;
    }
    if (!ZipFiles(files, step.target)) {
        step.failure = ZipErrorText();
        return kActionFailed;
    }
    return kActionDone;
}

int ZipWholeFolder(TactionStep& step) {
    if (!TargetIsGiven(step, "Zip directory of files"))
        return kActionFailed;
    const std::string folder = step.namedSource;
    if (folder == "none" || !IsFolder(folder)) {
        step.failure = "Zip directory of files: " + folder + " is not a folder";
        return kActionFailed;
    }
    // The files of the folder itself, under their names alone; its sub-folders stay out.
    std::vector<std::string> files;
    TSearchRec search;
    const std::string pattern = platform::WithTrailingSlash(folder) + "*.*";
    const std::string archive = platform::ResolvedPath(step.target);
    for (int found = FindFirstAny(pattern, search); found == 0; found = FindNextAny(search)) {
        const std::string file = platform::WithTrailingSlash(folder) + search.Name;
        // An archive made inside the folder is never packed into itself.
        if (!search.IsFolder && search.Name.front() != '.' && platform::ResolvedPath(file) != archive)
            files.push_back(file);
    }
    FindCloseAny(search);
    if (files.empty()) {
        step.failure = "Zip directory of files: " + folder + " holds no files";
        return kActionFailed;
    }
    if (!ZipFiles(files, step.target)) {
        step.failure = ZipErrorText();
        return kActionFailed;
    }
    return kActionDone;
}

int UnzipFiles(TactionStep& step) {
    if (!TargetIsGiven(step, "Unzip files") || !SourceIsThere(step, "Unzip files"))
        return kActionFailed;
    // The unpacking refuses an archive whose entries would land outside the target folder
    // (absolute names, "..", links) before it writes anything.
    if (!UnzipAll(step.source, step.target)) {
        step.failure = ZipErrorText();
        return kActionFailed;
    }
    return kActionDone;
}

constexpr TactionEntry kFileActions[] = {
    {.code = 1301,
     .title = "Delete file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required",
     .run = DeleteFile},
    {.code = 1302,
     .title = "Copy file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = CopyFile},
    {.code = 1303,
     .title = "Rename file",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = RenameFile},
    {.code = 1310,
     .title = "Zip files",
     .updated = "5/2/2001",
     .parameterLines = "target=   !required\nfiles=1    !required\nfile 1=    !required",
     .run = ZipListedFiles},
    {.code = 1311,
     .title = "Zip directory of files",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = ZipWholeFolder},
    {.code = 1312,
     .title = "Unzip files",
     .updated = "5/2/2001",
     .parameterLines = "source=    !required\ntarget=   !required",
     .run = UnzipFiles},
};

} // namespace

std::span<const TactionEntry> FileActions() {
    return kFileActions;
}
