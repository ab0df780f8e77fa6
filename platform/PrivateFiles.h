// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Work folders and work files that no other process can predict or reach into. A shared folder
// such as the system temporary folder lets anyone plant a file or a symbolic link under a name
// that is known in advance and wait for the program to write through it; these routines make
// every name fresh and refuse to follow a link that is already there.
namespace platform {

// A folder of the program's own, made with an unpredictable name ("<prefix>XXXXXX") inside the
// parent and readable by this user alone (mode 0700). When the object goes, the folder is removed
// with everything in it (links inside are removed, never followed), unless it was released.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder() { Remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes a new folder (an earlier one is removed first); false when none can be made there.
    bool Make(const std::string& parent, const std::string& prefix);
    bool IsMade() const { return !m_path.empty(); }
    // The folder with a trailing "/"; empty before `Make` and after `Remove` or `Release`.
    const std::string& Path() const { return m_path; }
    // Removes the folder and everything in it now.
    void Remove();
    // Gives the folder up (it stays, for example once it was renamed into its place) and answers
    // its path.
    std::string Release();

private:
    std::string m_path;
};

// This user's private runtime folder, ending with a slash: "ktx/" in XDG_RUNTIME_DIR, else
// "ktx-<uid>/" in the system temporary folder; made with mode 0700 when missing. Empty when it
// cannot be made or is not safe (a link, owned by someone else, or open to other users). Files
// under fixed names that outlive one instance of the program live here.
std::string PrivateRuntimeFolder();

// Makes a new file that must not exist yet, under no link (O_EXCL, mode 0600), holding the
// content; false when the name is taken or the file cannot be written (a part written is removed).
bool CreateExclusiveFile(const std::string& path, const std::string& content);

// Makes a new file named "<stem>XXXXXX<suffix>" with unpredictable letters in the folder (mode
// 0600), holding the content, and answers its path; empty when none can be made.
std::string CreateUniqueFile(const std::string& folder, const std::string& stem, const std::string& suffix,
                             const std::string& content);

// Removes the file, or the folder with everything in it, without following any symbolic link (a
// link is removed itself). True when nothing is left at the path.
bool RemoveTree(const std::string& path);

} // namespace platform
