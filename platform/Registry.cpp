// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Registry.h"

#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <filesystem>

namespace platform {
namespace {

// Keeps registry keys as sections of ini files, with each key path reduced to one section name
// before the profile functions see it. User keys can be read, created and deleted; machine keys
// are read from the first file found along the configuration folders. The root has the section
// name "\", which no other path can produce because outer backslashes are stripped. No state is
// held here: each call works out its file and section again.
constexpr const char* kRootSection = "\\";

// One spelling per key: backslashes only, none doubled, none at either end.
std::string SectionOf(const std::string& keyPath) {
    // "/Software//Kartolo/" becomes "Software\Kartolo": leading and repeated separators are
    // skipped in the loop, and the one left at the end is removed after it.
    std::string section;
    for (char c : keyPath) {
        if (c == '/')
            c = '\\';
        if (c == '\\' && (section.empty() || section.back() == '\\'))
            continue;
        section += c;
    }
    while (!section.empty() && section.back() == '\\')
        section.pop_back();
    return section.empty() ? kRootSection : section;
}

// Bytes outside A to Z stay as they are, which leaves UTF-8 sequences whole and agrees with the
// ASCII matching of the profile functions.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string UserRegistryFile() {
    return UserConfigFolder() + "Kartolo/registry.ini";
}

std::string MachineRegistryFile() {
    const std::string folders = EnvironmentValue("XDG_CONFIG_DIRS").value_or("/etc/xdg");
    size_t start = 0;
    // The last entry has no colon after it; its end is set to the text's size, and the step past
    // that ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // Empty and relative entries are passed over.
        if (!folder.empty() && folder[0] == '/') {
            if (folder.back() != '/')
                folder += '/';
            const std::string file = folder + "Kartolo/machine-registry.ini";
            const FileStatus status = StatPath(file);
            if (status.exists && !status.isFolder)
                return file;
        }
        start = end + 1;
    }
    return {};
}

bool OpenUserRegistryKey(const std::string& keyPath, bool create) {
    const std::string file = UserRegistryFile();
    const std::string section = SectionOf(keyPath);
    // This test must come before the write below, which replaces a section's entries: creating a
    // key that exists would otherwise empty it.
    if (ProfileSectionExists(file, section))
        return true;
    if (!create)
        return false;
    std::error_code ignored;
    // An error here is not reported separately; without the folder the write below fails and gives
    // false.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    return WritePrivateProfileSection(section, {}, file) && ProfileSectionExists(file, section);
}

bool WriteUserRegistryText(const std::string& keyPath, const std::string& valueName,
                           const std::string& value) {
    // Checked before the key is opened, so a refused value leaves no new key behind. A name
    // holding "=" would be cut at that sign when read.
    if (value.find_first_of("\r\n") != std::string::npos || valueName.empty() ||
        valueName.find_first_of("=\r\n") != std::string::npos)
        return false;
    if (!OpenUserRegistryKey(keyPath, true))
        return false;
    // Quoted, so that blanks at either end and quotes of the value itself survive the reading.
    return WritePrivateProfileString(SectionOf(keyPath), valueName, "\"" + value + "\"", UserRegistryFile());
}

std::optional<std::string> ReadUserRegistryText(const std::string& keyPath, const std::string& valueName) {
    return ReadProfileValue(UserRegistryFile(), SectionOf(keyPath), valueName);
}

bool DeleteUserRegistryValue(const std::string& keyPath, const std::string& valueName) {
    // A value that is already missing counts as success and causes no write.
    if (!ReadUserRegistryText(keyPath, valueName))
        return true;
    return DeleteProfileKey(UserRegistryFile(), SectionOf(keyPath), valueName) &&
           !ReadUserRegistryText(keyPath, valueName);
}

bool DeleteUserRegistryKey(const std::string& keyPath) {
    const std::string file = UserRegistryFile();
    const std::string section = SectionOf(keyPath);
    // The root is refused, so an empty path cannot clear the registry.
    if (section == kRootSection)
        return false;
    const std::string lowerKey = LowerAscii(section);
    bool removed = true;
    // The names are a list of their own, so deleting sections does not disturb the loop. One
    // failure makes the result false but the remaining sections are still tried.
    for (const std::string& name : GetPrivateProfileSectionNames(file)) {
        const std::string lower = LowerAscii(name);
        // The backslash after the prefix marks a subkey: "Software\Kartolo" takes
        // "Software\Kartolo\Verdane" with it but not "Software\Kartolo2".
        const bool under = lower == lowerKey ||
                           (lower.size() > lowerKey.size() && lower.compare(0, lowerKey.size(), lowerKey) == 0 &&
                            lower[lowerKey.size()] == '\\');
        if (under && !DeleteProfileSection(file, name))
            removed = false;
    }
    return removed;
}

bool MachineRegistryKeyExists(const std::string& keyPath) {
    const std::string file = MachineRegistryFile();
    if (file.empty())
        return false;
    const std::string section = SectionOf(keyPath);
    // The root exists as soon as a machine file is found, even when the file has no section for
    // it.
    return section == kRootSection || ProfileSectionExists(file, section);
}

std::optional<std::string> ReadMachineRegistryText(const std::string& keyPath, const std::string& valueName) {
    const std::string file = MachineRegistryFile();
    if (file.empty())
        return std::nullopt;
    return ReadProfileValue(file, SectionOf(keyPath), valueName);
}

} // namespace platform
