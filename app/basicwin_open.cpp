// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nUtils.h"
#include "platform/LoginName.h"
#include "platform/Profile.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace {

constexpr int kDefaultUserListKey = 287;
constexpr int kMapKind = 0;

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
    if (forgetBackList) {
        m_backList.clear();
    } else if (m_mapFrame && !m_mapFrame->workingCopy.empty()) {
        m_backList.push_back(
            platform::GetPrivateProfileString("project", "filename", "", m_mapFrame->workingCopy));
    }
    if (!m_mapFrame)
        return;
    m_mapFrame->OpenProject(file, 1, m_mapFrame->configurationCode);
    // The open pumps events: a close among them has let the frame go.
    if (!m_mapFrame)
        return;
    RefreshCaption();
    if (!(m_mapFrame->MetresPerPixel() > 0))
        m_mapFrame->SetMetresPerPixel(1);
    m_redrawPending = true;
    if (m_timer2Tag != CommandTextTag)
        m_timer2Tag = 0;
    if (!m_timer2.isActive())
        m_timer2.start();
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
