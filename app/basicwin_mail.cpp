// SPDX-License-Identifier: GPL-3.0-or-later
// The Send as e-mail items of the File menu: the open project or the live layer zipped and
// attached to a message for the user's mail program, with the system report when asked for.
#include "app/basicwin.h"

#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "app/nMenu.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "base/nZip.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "prefs/nMAPI.h"
#include "prefs/nSystem.h"
#include "project/nDlgFlist.h"

#include <QAction>

#include <filesystem>

namespace {

constexpr int32_t kSaveProjectCommand = 1004;

bool IncludeSystemData() {
    return IniYesNo(PathOfConfigFile(), "Miscellaneous", "include system data", true);
}

// The project file the open project was saved to; empty for a project never saved to a file of
// its own (a blank project lives only in its working copy).
std::string SavedProjectFile(const TMapFrame* frame) {
    if (frame == nullptr || frame->workingCopy.empty())
        return {};
    const std::string file = platform::GetPrivateProfileString("project", "filename", "", frame->workingCopy);
    if (file.empty() || file == "none" || !std::filesystem::is_regular_file(platform::NativePath(file)))
        return {};
    if (platform::NativePath(file) == platform::NativePath(frame->workingCopy))
        return {};
    return file;
}

// The message with the archive attached and, when asked for, the system report as its body.
// The mail program reads the attachment after the hand-over has returned, so the archive stays
// in the temporary folder (which goes when the program ends) unless the hand-over failed.
void SendArchive(const std::string& subject, const std::string& archive) {
    TsimpleMapi message;
    message.Subject = subject;
    message.Attachments.push_back(archive);
    const std::string report = TempFolder() + "system.txt";
    if (IncludeSystemData() && WriteSystemReport(report))
        message.AddBodyFile(report);
    platform::RemoveFile(report);
    if (!message.SendWithDialog()) {
        platform::RemoveFile(archive);
        TellUser("The message could not be handed to the mail program");
    }
}

} // namespace

bool TKartolo::IsMailItem(const std::string& name) {
    return name == "SendCurrentProject" || name == "SendLiveLayer" || name == "IncludeSystemData";
}

void TKartolo::RefreshMailMenu() {
    const bool project = !SavedProjectFile(m_mapFrame).empty();
    TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
    const bool content = live && live->HasContent();
    const bool mail = TsimpleMapi::Available();
    AllowItem("SendCurrentProject", mail && project);
    AllowItem("SendLiveLayer", mail && content);
    AllowItem("IncludeSystemData", mail && (project || content));
    if (QAction* include = MenuItem("IncludeSystemData"))
        SetMenuChecked(include, IncludeSystemData());
    if (!mail)
        for (const char* name : {"SendCurrentProject", "SendLiveLayer", "IncludeSystemData"})
            if (QAction* item = MenuItem(name))
                item->setStatusTip(QStringLiteral("No mail program (xdg-email) is installed"));
}

void TKartolo::Sendlivelayer1Click(const std::string& name) {
    if (!TsimpleMapi::Available())
        return;
    if (name == "IncludeSystemData") {
        const bool include = !IncludeSystemData();
        IniWriteYesNo(PathOfConfigFile(), "Miscellaneous", "include system data", include);
        if (QAction* item = MenuItem(name))
            SetMenuChecked(item, include);
        return;
    }
    SendCommand(kSaveProjectCommand, 0);
    if (name == "SendCurrentProject") {
        const std::string project = SavedProjectFile(m_mapFrame);
        if (project.empty())
            return;
        const std::string stem = std::filesystem::path(platform::NativePath(project)).stem().string();
        const std::string archive = TempFolder() + stem + ".zip";
        if (!ArchiveProject(project, archive)) {
            TellUser(ArchiveErrorText());
            return;
        }
        SendArchive("Kartolo project: " + stem, archive);
    } else if (name == "SendLiveLayer") {
        TliveLay* live = m_mapFrame ? m_mapFrame->LiveLayer() : nullptr;
        if (live == nullptr || !live->HasContent())
            return;
        const std::string drawing = TempFolder() + "Live layer.dra";
        const std::string archive = TempFolder() + "Live layer.zip";
        const bool zipped = live->SaveToFile(drawing) && ZipOneFile(drawing, archive);
        platform::RemoveFile(drawing);
        if (!zipped) {
            TellUser("The live layer could not be packed into " + archive);
            return;
        }
        SendArchive("Kartolo live layer", archive);
    }
}
