// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MimeLookup.h"

#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <vector>

namespace platform {
namespace {

// The folders that hold desktop entries, most personal first.
std::vector<std::string> ApplicationFolders() {
    // The folder name is appended without a separator, so this relies on ApplicationDataFolder()
    // ending in a slash.
    std::vector<std::string> folders{ApplicationDataFolder() + "applications/"};
    const std::string shared = EnvironmentValue("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    size_t start = 0;
    // Splits the list at colons. For "/a:/b" the first pass takes "/a" and moves start to 3, the
    // second takes "/b" and moves start to 6, past the size of 5, which ends the loop.
    while (start <= shared.size()) {
        size_t end = shared.find(':', start);
        if (end == std::string::npos)
            end = shared.size();
        std::string folder = shared.substr(start, end - start);
        // Empty and relative items are dropped, and exactly one slash is put before
        // "applications/" whether or not the item ends in one.
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder + (folder.back() == '/' ? "" : "/") + "applications/");
        start = end + 1;
    }
    return folders;
}

// The first word of an Exec line, with the quoting of desktop entries undone.
std::string ExecProgram(const std::string& exec) {
    std::string word;
    size_t i = 0;
    while (i < exec.size() && exec[i] == ' ')
        ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            // A backslash is dropped and the character after it is taken as it is, so an escaped
            // quote does not end the word.
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            word += exec[i];
        }
        return word;
    }
    while (i < exec.size() && exec[i] != ' ')
        word += exec[i++];
    return word;
}

std::string ExecOfDesktopEntry(const std::string& path) {
    const auto content = ReadWholeFile(path);
    if (!content)
        return {};
    bool inEntry = false;
    for (const std::string& raw : SplitLines(*content)) {
        const std::string line = Trim(raw, kWhiteSpace);
        // Each group header switches the flag, so the Exec line of another group, such as a
        // desktop action, is not taken for the program.
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && line.rfind("Exec", 0) == 0) {
            const size_t equals = line.find('=');
            // The text between "Exec" and the equals sign must be blank: "Exec = app" matches,
            // while a longer key that begins with "Exec" does not.
            if (equals != std::string::npos && Trim(line.substr(4, equals - 4), kWhiteSpace).empty())
                return Trim(line.substr(equals + 1), kWhiteSpace);
        }
    }
    return {};
}

} // namespace

std::string ProgramOfDesktopEntry(const std::string& path) {
    return ExecProgram(ExecOfDesktopEntry(path));
}

std::string ProgramForMimeExtension(const std::string& extension) {
    if (extension.empty())
        return {};
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString("document." + extension),
                                                    QMimeDatabase::MatchExtension);
    // The default type is what the database gives for an extension it does not know, so it counts
    // as no answer.
    if (!type.isValid() || type.isDefault())
        return {};
    const auto answer = RunAndRead("xdg-mime", {"query", "default", type.name().toStdString()});
    if (!answer)
        return {};
    const std::string entry = Trim(*answer, kWhiteSpace);
    // A desktop entry id is a plain file name; anything else is no answer we can use.
    if (entry.empty() || entry.find('/') != std::string::npos || entry.find("..") != std::string::npos)
        return {};
    // The first folder that holds the entry decides, so a personal entry overrides a shared one.
    // The search ends there even if that entry yields no program.
    for (const auto& folder : ApplicationFolders()) {
        const FileStatus status = StatPath(folder + entry);
        if (!status.exists || status.isFolder)
            continue;
        return ResolveProgram(ProgramOfDesktopEntry(folder + entry));
    }
    return {};
}

bool OpenDocumentWithDesktop(const std::string& path) {
    if (path.empty())
        return false;
    return StartDetached("xdg-open", {NativePath(path)});
}

} // namespace platform
