// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nMergeFiles.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <memory>

namespace {

constexpr double kEverywhere = 9.9e32;

// The state of the one merge under way.
struct MergeState {
    std::unique_ptr<Tvector> writer;
    std::unique_ptr<Tvector> reader;
    std::string target;
    std::string temporary;
    double xmin = -kEverywhere, ymin = -kEverywhere, xmax = kEverywhere, ymax = kEverywhere;
    int sourceCount = 1;
    int sourcesDone = 0;
    bool nothingWritten = true;
};

MergeState& State() {
    static MergeState state;
    return state;
}

// "temptarget" plus the extension of the target's file name, its point included; a name without
// a point gives "temptarget" alone (a point in a folder name is no extension).
std::string TemporaryFor(const std::string& target) {
    const std::string name = FileNameOf(target);
    const size_t dot = name.rfind('.');
    return TempFolder() + "temptarget" + (dot == std::string::npos ? std::string() : name.substr(dot));
}

bool Missing(const std::string& path) {
    return path.empty() || LowerText(path) == "none" || !FileIsThere(path);
}

} // namespace

void MergeBeginInBox(const std::string& target, double xmin, double ymin, double xmax, double ymax) {
    MergeState& state = State();
    state.sourcesDone = 0;
    state.sourceCount = 1;
    state.nothingWritten = true;
    state.target = target;
    state.temporary = TemporaryFor(target);
    state.writer = std::make_unique<Tvector>();
    state.writer->CreateFile(state.temporary);
    state.reader = std::make_unique<Tvector>();
    state.xmin = xmin;
    state.ymin = ymin;
    state.xmax = xmax;
    state.ymax = ymax;
}

void MergeBegin(const std::string& target) {
    MergeBeginInBox(target, -kEverywhere, -kEverywhere, kEverywhere, kEverywhere);
}

void MergeSetSourceCount(int count) {
    State().sourceCount = count > 0 ? count : 1;
}

void MergeAddSourceFile(const std::string& path) {
    MergeState& state = State();
    if (!state.writer || !state.reader || Missing(path))
        return;
    if (state.reader->Open(path)) {
        gobRecPtr object = NewObjectRecord();
        while (state.reader->ReadObject(object.get())) {
            ProgressBarPosition(state.reader->PercentDone() / state.sourceCount +
                                state.sourcesDone * 100.0 / state.sourceCount);
            if (!BoxesOverlap(object->xmin.ToDouble(), object->ymin.ToDouble(), object->xmax.ToDouble(),
                              object->ymax.ToDouble(), state.xmin, state.ymin, state.xmax, state.ymax))
                continue;
            if (state.writer->WriteObject(object.get()))
                state.nothingWritten = false;
        }
        state.reader->Close();
    }
    ++state.sourcesDone;
}

bool MergeFinish() {
    MergeState& state = State();
    if (!state.writer)
        return false;
    state.writer->Close();
    state.writer.reset();
    state.reader.reset();
    // The merged file takes the target's place through a staged replacement, so the target is
    // the old one or the new one, never a torn copy; a target that cannot be replaced keeps the
    // old one and nothing counts as written.
    const bool replaced = ReplaceFileByCopy(state.temporary, state.target);
    platform::RemoveFileAsWritten(state.temporary);
    return replaced && !state.nothingWritten;
}

std::string MergeTemporaryPath() {
    return State().temporary;
}

void MergeVectorFileList(const std::vector<std::string>& paths, const std::string& target) {
    MergeBegin(target);
    MergeSetSourceCount(static_cast<int>(paths.size()));
    for (const std::string& path : paths)
        MergeAddSourceFile(path);
    MergeFinish();
}

void MergeTwoVectorFiles(const std::string& first, const std::string& second, const std::string& target) {
    MergeBegin(target);
    MergeSetSourceCount(2);
    MergeAddSourceFile(first);
    MergeAddSourceFile(second);
    MergeFinish();
}
