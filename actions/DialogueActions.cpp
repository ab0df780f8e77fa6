// SPDX-License-Identifier: GPL-3.0-or-later
// The generic dialogue actions (category 1200): the file and folder pickers, the colour dialogue
// and a message box. What the user chose goes into the step's section of the report file; a
// cancelled picker gives 2 and reports nothing.
#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "layout/nEasyPick.h"
#include "platform/MessageService.h"
#include "styles/nDlgColour.h"

namespace {

using TpickRoutine = bool (*)(int slot, std::string& name, const std::string& types);
using TfolderRoutine = bool (*)(int slot, std::string& folder);

// The folder the picker starts in, and which picker is used from now on: exactly "yes" selects
// the desktop's dialogues, anything else the program's own picker.
void SetUpPicker(const TactionStep& step) {
    // Has to run before the picker opens: the pick routines are given an empty name and no folder
    // to start from.
    StepChangeDirectory(step.scriptFile, step.section);
    // Assigned on every call, so a step without the key switches back to the program's own picker,
    // even after a step that chose the desktop's.
    PreferenceSwitches.useWindowsFilePicker = step.Text("use windows") == "yes";
}

// Values are filed under the step's own section, so two steps in different sections can both
// report a "filename" without overwriting each other.
void Report(const TactionStep& step, const std::string& key, const std::string& value) {
    IniWriteText(ReportFile, step.section, key, value);
}

// Common body of 1201 and 1202. The picker comes in as a function pointer, so the set-up, the
// cancel rule and the report are the same for both.
int PickFile(TactionStep& step, TpickRoutine pick) {
    SetUpPicker(step);
    std::string types = step.Text("filter");
    // A step without a filter gets "*", which lets every file through.
    if (types == "none")
        types = "*";
    std::string name;
    // A picker that returns true with an empty name is treated as cancelled, so an empty
    // "filename" is never reported.
    if (!pick(kGeneralPickSlot, name, types) || name.empty()) {
        step.failure = "no file was chosen";
        return kActionFailed;
    }
    Report(step, "filename", name);
    return kActionDone;
}

// The folder counterpart of PickFile: no file types are involved, and the choice is reported under
// "directory" instead of "filename".
int PickFolder(TactionStep& step, TfolderRoutine pick) {
    SetUpPicker(step);
    std::string folder;
    if (!pick(kGeneralPickSlot, folder) || folder.empty()) {
        step.failure = "no folder was chosen";
        return kActionFailed;
    }
    Report(step, "directory", folder);
    return kActionDone;
}

// This action and the next three only join a table entry to one of the two common bodies, naming
// the picker to use.
int ChooseFileAction(TactionStep& step) {
    return PickFile(step, ChooseFile);
}

int SaveFileAsAction(TactionStep& step) {
    return PickFile(step, ChooseOrNameFile);
}

int ChooseDirectoryAction(TactionStep& step) {
    return PickFolder(step, ChooseFolder);
}

int SaveToDirectoryAction(TactionStep& step) {
    return PickFolder(step, ChooseSaveFolder);
}

// The named-file pickers over one folder and extension, both required; a typed name of 1204
// must be a legal file name.
int EasyPickAction(TactionStep& step, bool typing) {
    // The macro is expanded before the test below, so a folder that expands to nothing is refused
    // as well.
    const std::string folder = ExpandFolderMacro(step.Text("directory"));
    const std::string extension = step.Text("extension");
    // Checked before any dialogue appears. A missing key shows up as "none" and a key without a
    // value as an empty text; both end the step.
    if (folder == "none" || folder.empty() || extension == "none" || extension.empty()) {
        step.failure = "the directory and the extension are required";
        return kActionFailed;
    }
    std::string name;
    // RunEasyPick requires this argument, but its value is not looked at afterwards.
    bool browse = false;
    // `typing` selects the dialogue: a typed name for 1204, a pick from the files for 1203. "with
    // delete" is read only for the pick, and only the exact word "yes" turns it on.
    const bool chosen = typing ? TypeFileName("Choose", folder, extension, name)
                               : RunEasyPick("Choose", folder, extension, name, true, step.Text("with delete") == "yes",
                                             false, browse);
    if (!chosen || name.empty()) {
        step.failure = "no file was chosen";
        return kActionFailed;
    }
    // The same key as PickFile uses, so a script reads the answer alike after any of the four file
    // actions.
    Report(step, "filename", name);
    return kActionDone;
}

int EasyChooseFileAction(TactionStep& step) {
    return EasyPickAction(step, false);
}

int EasySaveFileAction(TactionStep& step) {
    return EasyPickAction(step, true);
}

int SelectColourAction(TactionStep& step) {
    // A negative number is replaced by 0, which is black. This is done before the cast, so that no
    // negative value is turned into a colour.
    int32_t start = step.Integer("colour");
    if (start < 0)
        start = 0;
    // PickColour gives back a colour and no sign of a cancel, so this action always reports a
    // value and ends as done.
    const TColorRef chosen = PickColour(static_cast<TColorRef>(start), "Select colour");
    // Written as a decimal number, the form in which "colour" is read above, so the reported value
    // can serve as the start colour of another step.
    Report(step, "colour", std::to_string(chosen));
    return kActionDone;
}

// With an OK button alone there is no choice to report: the box's answer is dropped and the report
// file is not touched.
int ShowMessageAction(TactionStep& step) {
    platform::MessageBoxRequest request;
    request.caption = step.Text("caption");
    request.text = step.Text("message");
    request.buttons = platform::MessageButtons::Ok;
    // Zero means that the box has no owner window.
    request.owner = 0;
    platform::ShowMessageBox(request);
    return kActionDone;
}

// Where two entries list the same keys, as 1201 and 1202 do, the difference lies in `run` alone.
// "with delete" stands only under 1203, because the typing dialogue of 1204 does not use it.
constexpr TactionEntry kDialogueActions[] = {
    {.code = 1201,
     .title = "Choose file",
     .updated = "5/2/2001",
     .parameterLines = "directory=    !optional\nuse windows=yes   !optional\nfilter=   !required",
     .run = ChooseFileAction},
    {.code = 1202,
     .title = "Save file as",
     .updated = "5/2/2001",
     .parameterLines = "directory=    !optional\nuse windows=yes   !optional\nfilter=   !required",
     .run = SaveFileAsAction},
    {.code = 1203,
     .title = "Easy choose file",
     .updated = "5/2/2001",
     .parameterLines = "directory=   !required\nextension=   !required\nwith delete=   !optional",
     .run = EasyChooseFileAction},
    {.code = 1204,
     .title = "Easy save file",
     .updated = "5/2/2001",
     .parameterLines = "directory=   !required\nextension=   !required",
     .run = EasySaveFileAction},
    {.code = 1210,
     .title = "Choose directory",
     .updated = "5/2/2001",
     .parameterLines = "directory=    !optional\nuse windows=yes   !optional",
     .run = ChooseDirectoryAction},
    {.code = 1211,
     .title = "Get save to directory",
     .updated = "5/2/2001",
     .parameterLines = "directory=    !optional\nuse windows=yes   !optional\nfilter=   !required",
     .run = SaveToDirectoryAction},
    {.code = 1220,
     .title = "Select colour",
     .updated = "5/2/2001",
     .parameterLines = "colour=    !optional",
     .run = SelectColourAction},
    {.code = 1230,
     .title = "Show message",
     .updated = "5/2/2001",
     .parameterLines = "caption=    !required\nmessage=    !required",
     .run = ShowMessageAction},
};

} // namespace

// The view stays valid as long as the program runs, since the table is static.
std::span<const TactionEntry> DialogueActions() {
    return kDialogueActions;
}
