// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the open project from the map frame: the working copy written out sorted (and with
// relative paths when the preference asks) to the project file, with its style set beside it.
#include "app/nMapFrame.h"

#include "base/ToolCaptions.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nFilePick.h"
#include "layout/nEasyPick.h"
#include "layout/nPageTemplates.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "prefs/ngProject.h"
#include "project/nNavigate.h"

namespace {

constexpr int kProjectPickerSlot = 4;
constexpr int kPageTemplateKind = 1;
constexpr int kNoTool = 13;

std::string WithStlExtension(const std::string& file) {
    if (file.size() < 3)
        return file;
    return file.substr(0, file.size() - 3) + "stl";
}

std::string NameWithoutFolder(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

void TMapFrame::SaveProject(const std::string& file) {
    SaveProjectTo(file, true);
}

void TMapFrame::CopyStyleSetTo(const std::string& target) {
    const std::string own = WithStlExtension(workingCopy);
    const std::string styles = WithStlExtension(target);
    // The copy replaces the target's style set in one step, so a failed copy leaves the old one.
    if (platform::CopyFileReplacing(own, styles))
        IniWriteText(target, "Map", "style set", NameWithoutFolder(styles));
}

bool TMapFrame::WriteSortedProject(const std::string& target) {
    if (SaveProjectSorted(workingCopy, target, "project"))
        return true;
    // The old project is still there as it was; the working copy keeps the changes.
    ShowError("Cannot save to \"" + target + "\"");
    return false;
}

void TMapFrame::SaveProjectTo(const std::string& file, bool warn) {
    FlushIniCache();
    std::string type;
    IniLower(workingCopy, "project", "type", type);
    const bool page = type == "page";
    std::string target = file;
    if (target.empty()) {
        IniText(workingCopy, "project", "filename", target);
        if (target == "none")
            target.clear();
    }
    if (!target.empty() && platform::IsReadOnlyFile(target)) {
        if (warn)
            ShowError("Cannot save to \"" + target + "\". This is a read only file");
        return;
    }
    if (target.empty() || !PathIsUsable(target)) {
        SaveProjectAs(page ? kPageTemplateKind : -1);
        return;
    }
    if (!file.empty())
        AddRecentProject(ProjectKind(workingCopy), file);
    if (TMapPanel* panel = MapPanel()) {
        IniWriteInteger(workingCopy, "map", "width", panel->width());
        IniWriteInteger(workingCopy, "map", "height", panel->height());
    }
    if (!WriteSortedProject(target))
        return;
    SaveViews(target, savedViewNames, savedViews);
    if (FileIsThere(WithStlExtension(workingCopy)) &&
        ReadPreference("Editing:Suppress project style sets") != "yes")
        CopyStyleSetTo(target);
    // The manager stays on the working copy, which now equals the target: its changes must
    // reach the map that is drawn from the working copy, not the saved file.
    RebuildLayerManager();
    modified = false;
    SetMetresPerPixel(MetresPerPixel());
    KeepViewAsSaved();
}

void TMapFrame::SaveProjectAs(int kind) {
    std::string name;
    if (kind == kPageTemplateKind) {
        bool browse = true;
        if (!PickOrTypeFileName("Save page template as", PageTemplatesFolder(), "geo|ptp,geo", browse, name))
            return;
    } else if (!ChooseSaveFile(kProjectPickerSlot, name, "geo")) {
        return;
    }
    IniWriteText(workingCopy, "project", "filename", name);
    const int tool = MapPanel() && MapPanel()->tool > 0 ? MapPanel()->tool : kNoTool;
    const std::string caption = ToolCaption(tool);
    IniWriteText(workingCopy, "project", "tool", caption.empty() ? ToolCaption(kNoTool) : caption);
    if (TMapPanel* panel = MapPanel()) {
        IniWriteInteger(workingCopy, "map", "width", panel->width());
        IniWriteInteger(workingCopy, "map", "height", panel->height());
    }
    FlushIniCache();
    AddRecentProject(ProjectKind(workingCopy), name);
    if (!WriteSortedProject(name))
        return;
    SaveViews(name, savedViewNames, savedViews);
    if (FileIsThere(WithStlExtension(workingCopy)))
        CopyStyleSetTo(name);
    RebuildLayerManager();
    modified = false;
    KeepViewAsSaved();
}

bool TMapFrame::ConfirmClear() {
    bool result = ConfirmClearLive();
    if (!modified || ReadPreference("Editing:Prompt to save project on clear and exit") == "no")
        return result;
    platform::MessageBoxRequest request;
    request.caption = "Confirm";
    request.text = "Do you want to save the project?";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNoCancel;
    switch (platform::ShowMessageBox(request)) {
    case platform::AnswerYes:
        // Only a save that completed lets the caller drop the project: a read-only target, a
        // failed write or a cancelled name question keep it open with its changes.
        SaveProject("");
        result = result && !modified;
        break;
    case platform::AnswerCancel:
        result = false;
        break;
    default:
        modified = false;
        break;
    }
    return result;
}
