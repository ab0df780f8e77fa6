// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "base/aError.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "layout/nPageTemplates.h"
#include "platform/FileSystem.h"
#include "platform/LoginName.h"
#include "platform/PrivateFiles.h"
#include "platform/Profile.h"
#include "project/nDlgFlist.h"
#include "project/nLayDir.h"
#include "project/nOpen.h"
#include "project/nPackage.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cctype>

namespace {

constexpr int kDefaultUserListKey = 287;
constexpr int kMapKind = 0;
constexpr int kPerspectiveKind = 5;
constexpr int kSectionKind = 6;
constexpr int kOpenProjectPage = 1;
constexpr int kGeneralSlot = 5;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string BlankProjectFile() {
    return TempFolder() + "KT1.geo";
}

} // namespace

std::string ScrambleUserList(const std::string& text, int key) {
    // Characters, not bytes: the stored form is text of the ini file like any other. A code
    // the key cannot mirror within 32 .. key - 32 stays as it is, so that the step still undoes
    // itself.
    std::u32string codes = QString::fromStdString(text).toStdU32String();
    for (char32_t& code : codes) {
        const auto value = static_cast<int64_t>(code);
        if (value >= 32 && value <= key - 32)
            code = static_cast<char32_t>(key - value);
    }
    return QString::fromStdU32String(codes).toStdString();
}

int UserListKey() {
    const std::string value =
        platform::GetPrivateProfileString("application", "user list key", "", PathOfConfigFile());
    try {
        size_t used = 0;
        const int key = std::stoi(value, &used);
        if (used == value.size())
            return key;
    } catch (...) {
    }
    return kDefaultUserListKey;
}

bool CheckProjectUser(const std::string& file) {
    // The running user's own login name is checked: a name typed into a box would prove
    // nothing about who is asking.
    return CheckProjectUserNamed(file, platform::LoginName());
}

bool CheckProjectUserNamed(const std::string& file, const std::string& name) {
    const std::string stored = platform::GetPrivateProfileString("project", "password", "", file);
    if (stored.empty())
        return true;
    if (name.empty())
        return false;
    const std::string list = "," + Lower(ScrambleUserList(stored, UserListKey())) + ",";
    if (list.find("," + Lower(name) + ",") != std::string::npos)
        return true;
    OsTellUser("\"" + name + "\" is not a permitted user");
    return false;
}

void TKartolo::OpenProject(const std::string& file, bool forgetBackList) {
    if (!CheckProjectUser(file))
        return;
    if (m_mapFrame && !m_mapFrame->ConfirmClear())
        return;
    // A packaged project opens as the viewing project it unpacks into; one that cannot be
    // unpacked leaves the open project as it is.
    std::string opened = file;
    if (FileTypeOf(file) == FileTypePortableMap) {
        opened = PackageTargetFile();
        if (!UnpackPackage(file, opened)) {
            ShowError(PackageErrorText());
            return;
        }
    }
    if (forgetBackList) {
        m_backList.clear();
    } else if (m_mapFrame && !m_mapFrame->workingCopy.empty()) {
        m_backList.push_back(
            platform::GetPrivateProfileString("project", "filename", "", m_mapFrame->workingCopy));
    }
    if (!m_mapFrame)
        return;
    AddPackageMenu(
        opened, CurrentMainMenu(), [this](QAction* item) { MenuActionClicked(item); }, PaintMainMenuItem,
        MeasureMainMenuItem);
    m_mapFrame->OpenProject(opened, 1, m_mapFrame->configurationCode);
    // The open pumps events: a close among them has let the frame go.
    if (!m_mapFrame)
        return;
    RefreshCaption();
    ApplyScreenTemplate();
    if (!(m_mapFrame->MetresPerPixel() > 0))
        m_mapFrame->SetMetresPerPixel(1);
    m_redrawPending = true;
    if (m_timer2Tag != CommandTextTag)
        m_timer2Tag = 0;
    if (!m_timer2.isActive())
        m_timer2.start();
}

void TKartolo::ApplyScreenTemplate() {
    MapAspectRatio = m_mapFrame && !m_mapFrame->workingCopy.empty() ? ProjectScreenAspect(m_mapFrame->workingCopy)
                                                                    : ScreenTemplateAspect();
    if (m_mapFrame)
        m_mapFrame->FitToOwner();
}

void TKartolo::OpenProjectFromMenu(const std::string& file) {
    // The question comes before the working copy is overwritten: a cancelled question, or a
    // save of the changes, needs the open project as it is.
    if (m_mapFrame && !m_mapFrame->ConfirmClear())
        return;
    SendCommand(1000, 0);
    if (m_mapFrame && !m_mapFrame->workingCopy.empty()) {
        CopyFileChecked(file, m_mapFrame->workingCopy);
        platform::WritePrivateProfileString("project", "filename", file, m_mapFrame->workingCopy);
    }
    AddRecentProject(kMapKind, file);
    OpenProject(file, true);
}

void TKartolo::OpenBlankProject() {
    if (m_mapFrame && !m_mapFrame->ConfirmClear())
        return;
    SendCommand(1000, 0);
    CreateBlankProject(BlankProjectFile(), kMapKind);
    OpenProject(BlankProjectFile(), true);
}

void TKartolo::NewMapFromLayerFile(const std::string& file) {
    if (m_mapFrame && !m_mapFrame->ConfirmClear())
        return;
    SendCommand(1000, 0);
    CreateBlankProject(BlankProjectFile(), kMapKind);
    m_pendingLayerFile = file;
    OpenProject(BlankProjectFile(), true);
}

void TKartolo::mOpenClick() {
    if (!m_mapFrame)
        return;
    // The choice goes into a work file of its own, not over the working copy: the working copy
    // keeps the open project's unsaved changes until the open has asked about them.
    platform::PrivateFolder work;
    if (!work.Make(TempFolder(), "open-")) {
        ShowError("No work folder can be made in " + TempFolder());
        return;
    }
    const std::string target = work.Path() + "open.geo";
    // A package chosen in the dialog is unpacked into the folder that the open package view
    // lives in, before the open asks about the view's changes: that question comes first here.
    const std::string openFile =
        platform::GetPrivateProfileString("project", "filename", "", m_mapFrame->workingCopy);
    if (!openFile.empty() && platform::NativePath(openFile) == platform::NativePath(PackageTargetFile()) &&
        !m_mapFrame->ConfirmClear())
        return;
    std::string other;
    if (!OpenProjectDialog(target, kOpenProjectPage, other))
        return;
    if (!other.empty()) {
        const int kind = ProjectKind(other);
        // Perspective views and cross-sections open in the 3D surface tool, which this version
        // of the program does not have; projects of other kinds are not opened here.
        if (kind == kPerspectiveKind || kind == kSectionKind)
            InformUser("\"" + other +
                       "\" is a 3D view: 3D views cannot be opened in this version of the program");
        return;
    }
    std::string file;
    IniText(target, "project", "filename", file);
    if (!file.empty() && file != "none")
        OpenProject(file, true);
}

void TKartolo::Importarchivedproject1Click() {
    std::string archive;
    if (!ChooseFile(kGeneralSlot, archive, "zip"))
        return;
    std::string folder;
    if (!ChooseFolder(kGeneralSlot, folder))
        return;
    AddBackslash(folder);
    const std::string name = FileNameOf(archive);
    const size_t dot = name.rfind('.');
    const std::string unpackFolder = folder + (dot == std::string::npos ? name : name.substr(0, dot));
    std::string project;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool unpacked = UnpackArchive(archive, unpackFolder, project);
    QGuiApplication::restoreOverrideCursor();
    if (!unpacked) {
        ShowError(ArchiveErrorText());
        return;
    }
    if (project.empty()) {
        InformUser("There is no single project to open in " + archive);
        return;
    }
    IniWriteText(project, "Project", "filename", project);
    OpenProject(project, true);
}

void TKartolo::Basedondirectoryoffiles1Click() {
    std::string folder;
    if (!ChooseFolder(kGeneralSlot, folder))
        return;
    // The project is made in a work file of its own: "KT1.geo" may be the open project, whose
    // changes are asked about only once there is a new project to open in its place.
    platform::PrivateFolder work;
    if (!work.Make(TempFolder(), "folder-")) {
        ShowError("No work folder can be made in " + TempFolder());
        return;
    }
    const std::string made = work.Path() + "KT1.geo";
    if (!NewLayerFromDirectory(folder, made))
        return;
    if (m_mapFrame && !m_mapFrame->ConfirmClear())
        return;
    if (CopyFileChecked(made, BlankProjectFile()))
        OpenProject(BlankProjectFile(), true);
}
