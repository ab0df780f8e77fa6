// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// The owner of the running program file; root when it cannot be told.
uid_t ProgramOwner() {
    struct stat status {};
    if (::stat("/proc/self/exe", &status) != 0)
        return 0;
    return status.st_uid;
}

bool OwnedSafely(const struct stat& status) {
    const bool ownerTrusted = status.st_uid == 0 || status.st_uid == ProgramOwner();
    return ownerTrusted && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string PluginFileName(const std::string& name) {
    if (EndsWithNoCase(name, ".dll"))
        return "lib" + name.substr(0, name.size() - 4) + ".so";
    if (EndsWithNoCase(name, ".exe"))
        return name.substr(0, name.size() - 4);
    return name;
}

std::string TrustedPluginPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder[0] != '/' || name.empty() || name.find('/') != std::string::npos)
        return {};
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    struct stat folderStatus {};
    if (::lstat(base.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode) ||
        !OwnedSafely(folderStatus))
        return {};
    const std::string path = base + "/" + PluginFileName(name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !OwnedSafely(status))
        return {};
    if (EndsWithNoCase(name, ".exe") && ::access(path.c_str(), X_OK) != 0)
        return {};
    return path;
}

PluginLibrary::~PluginLibrary() {
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& folder, const std::string& name) {
    const std::string path = TrustedPluginPath(folder, name);
    if (path.empty())
        return nullptr;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, path));
}

void* PluginLibrary::Entry(const char* name) const {
    return ::dlsym(m_handle, name);
}

} // namespace platform
