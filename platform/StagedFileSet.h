// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Files that are replaced together, as a shapefile's ".shp", ".shx" and ".dbf" or a MIF file and
// its ".mid": a reader must never see the new main file with the old index or table.
//
// Each member is written under a temporary name beside its target (a `StagedFile`). `Commit`
// flushes them all, writes the list of the renames still to do into ".<stem>.set.part" beside
// them (the stem is the first target's name without its extension; the members of a set share
// it), renames every member over its target and then removes the list. A run killed after the
// list was written and before it was removed leaves it behind: the next open or save of any
// file of that stem completes the renames first (`CompleteFileSetOf`), so that every reader sees
// the whole old set or the whole new one. A run killed before the list was written changed no
// target; its temporary files are removed as those of any killed writer.
//
// Without `Commit` every member's temporary file is removed when the set goes.
class StagedFileSet {
public:
    StagedFileSet() = default;
    ~StagedFileSet() { Abandon(); }
    StagedFileSet(const StagedFileSet&) = delete;
    StagedFileSet& operator=(const StagedFileSet&) = delete;

    // Makes the temporary file of one more member: its number, -1 when it cannot be made.
    int Add(const std::string& target);
    int Count() const { return static_cast<int>(m_members.size()); }
    bool IsOpen() const { return !m_members.empty(); }
    // The member's temporary file, open for reading and writing; -1 for a member not there.
    int Handle(int member) const;
    // The member's temporary file by name, for writers that write files by name. Such a writer
    // may replace the temporary file by another one of that name: `Commit` takes whatever the
    // name holds then.
    std::string TemporaryPath(int member) const;
    std::string TargetPath(int member) const;
    // Puts every member in place of its target; false when that could not be done: when it
    // failed before the first rename every target is as it was.
    bool Commit();
    // Removes every temporary file; the targets stay as they were.
    void Abandon();

private:
    std::vector<std::unique_ptr<StagedFile>> m_members;
};

// Puts files written in full under hidden names (starting with ".") in their targets' places as
// one set, the way `StagedFileSet::Commit` does: each is flushed, the list of renames written,
// the renames made in the order given and the list removed. All paths lie in one folder, and the
// targets share the stem of the first. False when it failed; before the first rename nothing
// was changed.
bool ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& renames);

// When a replace of the set that the file belongs to was cut short (its list of renames is still
// there), completes the renames and removes the list. Cheap when there is none (one status call).
void CompleteFileSetOf(const std::string& path);

} // namespace platform
