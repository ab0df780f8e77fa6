// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/LineToolFiles.h"

#include "base/LogBook.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "vector/bReadDRA.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// The depths taken by open runs, per tool; user-interface thread only, like every caller.
std::map<std::string, std::vector<bool>>& OpenRuns() {
    // Built on first use and handed out by reference, so taking and releasing a depth change the
    // same lists. The lists grow but do not shrink, which keeps the depth held by an open run a
    // valid index.
    static std::map<std::string, std::vector<bool>> runs;
    return runs;
}

// The lowest depth no open run of the tool holds, taken for the caller. Runs need not end in
// the order they began (two builders of one command may be freed either way round), so a count
// of open runs could hand a new run the folder of one still open.
int TakeDepth(const std::string& tool) {
    // A tool seen for the first time gets an empty list here and so depth 0.
    std::vector<bool>& taken = OpenRuns()[tool];
    size_t depth = 0;
    // With depths 0 and 2 in use and 1 released, the search stops at 1. When all are in use it
    // runs off the end and a new slot is added.
    while (depth < taken.size() && taken[depth])
        ++depth;
    if (depth == taken.size())
        taken.push_back(false);
    taken[depth] = true;
    return static_cast<int>(depth);
}

TlogBook& Log() {
    static TlogBook book;
    return book;
}

std::string NormalisedPath(const std::string& path) {
    // The error code form does not throw. If the path cannot be made absolute, it is compared as
    // given. Normalising works on the text alone, so "a/../b" becomes "b" without following links.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

namespace {

// Overwritten whenever a `TpassCount` ends, nested runs included, so it must be read before
// another run finishes.
TdrawingPassCounts g_lastToolCounts;

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Noting the sequence number here lets the destructor ask for the passes since this point without
// being told of them.
TpassCount::TpassCount(std::string tool) : m_tool(std::move(tool)), m_start(DrawingPassSequence()) {}

TpassCount::~TpassCount() {
    // A file read more than once (for its extents, then for its objects) counts once: its
    // largest pass.
    std::vector<std::pair<std::string, TdrawingPassCounts>> files;
    for (const TdrawingPassRecord& record : DrawingPassesSince(m_start)) {
        // Compared as files and not as text, so two spellings of one path share an entry. The
        // first spelling seen is the one logged.
        auto found = std::find_if(files.begin(), files.end(),
                                  [&](const auto& file) { return SameFileOnDisk(file.first, record.path); });
        if (found == files.end()) {
            files.emplace_back(record.path, record.counts);
            continue;
        }
        TdrawingPassCounts& counts = found->second;
        // Each count takes its own maximum: passes with 3 and 3 deleted records give 3, not 6, and
        // the largest values may come from different passes.
        counts.deleted = std::max(counts.deleted, record.counts.deleted);
        counts.unreadKinds = std::max(counts.unreadKinds, record.counts.unreadKinds);
        counts.damaged = std::max(counts.damaged, record.counts.damaged);
        counts.refused = std::max(counts.refused, record.counts.refused);
    }
    TdrawingPassCounts total;
    for (const auto& [path, counts] : files) {
        std::vector<std::string> parts;
        if (counts.deleted > 0)
            parts.push_back(Counted(counts.deleted, "deleted record", "deleted records"));
        if (counts.unreadKinds > 0)
            parts.push_back(Counted(counts.unreadKinds, "record of a kind not read", "records of kinds not read"));
        if (counts.damaged > 0)
            parts.push_back(Counted(counts.damaged, "damaged record", "damaged records"));
        std::string text;
        // Joins the parts as a sentence: "passed over 2 deleted records, 1 record of a kind not
        // read and 1 damaged record". The first part brings the opening words and the last one the
        // "and".
        for (size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "passed over " : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        // The semicolon is added only when something was passed over as well.
        if (counts.refused > 0)
            text += (text.empty() ? "" : "; ") + std::string("the writer refused ") +
                    Counted(counts.refused, "object", "objects");
        LineToolLog(path, m_tool, text);
        total.deleted += counts.deleted;
        total.unreadKinds += counts.unreadKinds;
        total.damaged += counts.damaged;
        total.refused += counts.refused;
    }
    // Assigned even when no file was read, so an empty run resets the result to zeros.
    g_lastToolCounts = total;
}

TdrawingPassCounts LastToolPassCounts() {
    return g_lastToolCounts;
}

TlineToolRun::TlineToolRun(const std::string& tool) : m_tool(tool), m_passes(tool) {
    m_depth = TakeDepth(tool);
    const int depth = m_depth;
    // The folder number is the depth plus one: depth 0 uses the bare tool name and depth 1 the
    // sub-folder "2", so there is no "1".
    m_folder = ToolWorkFolder(depth == 0 ? tool : tool + "/" + std::to_string(depth + 1));
}

TlineToolRun::~TlineToolRun() {
    // This body runs before the members are destroyed, so the work files are already gone when
    // `m_passes` compares paths. Their names are then matched by normalised path instead of by
    // inode.
    for (const std::string& file : m_files) {
        DeleteFileIfThere(file);
    }
    // Released only after the deletions, so a new run cannot be given this folder while its files
    // are still being removed.
    OpenRuns()[m_tool][static_cast<size_t>(m_depth)] = false;
}

std::string TlineToolRun::File(const std::string& name) {
    if (m_folder.empty()) {
        return {};
    }
    // The name is noted before anything is written, so a run that stops early still cleans up. A
    // name that never became a file does no harm, as deletion tests for it first.
    m_files.push_back(m_folder + name);
    return m_files.back();
}

bool TfaultWatch::Check() {
    // Once a fault is held, the service is not asked again, so a later message cannot replace the
    // first. Nothing here clears it, so each pass needs a fresh watch.
    if (m_fault.empty()) {
        m_fault = LastDrawingFileError();
    }
    return m_fault.empty();
}

bool SameFileOnDisk(const std::string& first, const std::string& second) {
    const platform::FileStatus a = platform::StatPath(first);
    const platform::FileStatus b = platform::StatPath(second);
    if (a.exists && b.exists) {
        // The device is compared too, because inode numbers repeat between file systems.
        return a.device == b.device && a.inode == b.inode;
    }
    return NormalisedPath(first) == NormalisedPath(second);
}

bool ReplaceFileByCopy(const std::string& file, const std::string& target) {
    return platform::CopyFileReplacing(file, target);
}

bool ReadingStoppedEarly() {
    return platform::IsKeyDown(platform::KeyEscape);
}

void LineToolLog(const std::string& file, const std::string& step, const std::string& fault) {
    // Only the file name is kept, without its folder, as in "roads.dra: intersect: disk full".
    Log().Add(FileNameOf(file) + ": " + step + ": " + fault);
}

const std::vector<std::string>& LineToolLogLines() {
    return Log().Lines();
}

void ClearLineToolLogLines() {
    Log().Clear();
}
