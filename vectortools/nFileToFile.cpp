// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nFileToFile.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"

#include <algorithm>
#include <vector>

namespace {

// Runs one pass at a time over a drawing file, its state held in file-level variables. Objects are
// read into a single record, changed there by the caller and written to a staged drawing in the
// temp folder. The calls go begin, then next and write in a loop, then end or abandon. The end
// copies the staged drawing over the target, but not if any write failed, and one shared cleanup
// closes every pass.
constexpr char kStagedName[] = "xxx.dra";
// Large enough that the copy of the staged file costs a few calls per megabyte.
constexpr int64_t kCopyBlock = int64_t{1} << 20;

struct TfileToFilePass {
    draFileRecPtr reader;
    draFileRecPtr staged;
    gobRecPtr object;
    std::string stagedPath;
    // Stays set until the pass is dropped: a later write that succeeds does not bring back the
    // object that is missing.
    bool writeFailed = false;
    // Matches no real percentage, so even a first reading of 0 counts as a change.
    int shownPercent = -1;
};

TfileToFilePass g_pass;
bool g_open = false;
// Kept outside the pass state, so it survives DropPass and can still be asked for after the end.
std::string g_rememberedSource;

// Closes whatever a pass holds; the staged file of a pass that did not end goes.
void DropPass() {
    // Each part is tested by itself, because a begin that failed halfway holds only some of them.
    // The staged drawing is closed before its file is removed.
    if (g_pass.reader)
        CloseDrawingFile(g_pass.reader);
    if (g_pass.staged)
        CloseDrawingFile(g_pass.staged);
    if (g_pass.object)
        FreeObjectRecord(g_pass.object);
    if (!g_pass.stagedPath.empty())
        platform::RemoveFileAsWritten(g_pass.stagedPath);
    g_pass = TfileToFilePass{};
    g_open = false;
}

} // namespace

bool FileToFileBegin(const std::string& source) {
    DropPass();
    // Stored before the open, so it names the latest source tried even when the begin fails.
    g_rememberedSource = source;
    g_pass.stagedPath = TempFolder() + kStagedName;
    // An old "xxx.dra" is another run's work file: the new pass starts it afresh.
    platform::RemoveFileAsWritten(g_pass.stagedPath);
    if (!OpenDrawingFile(g_pass.reader, source) || !CreateDrawingFile(g_pass.staged, g_pass.stagedPath)) {
        DropPass();
        return false;
    }
    g_pass.object = NewObjectRecord();
    g_open = true;
    return true;
}

bool FileToFileNext() {
    if (!g_open)
        return false;
    // Refills the same record each time; whatever the caller needs from the previous object must
    // be taken out before this call.
    const bool read = ReadDrawingObject(g_pass.reader.get(), g_pass.object.get());
    // The bar moves only when its figure changes: each move lets the window handle its messages.
    const int percent = DraReaderPercent(g_pass.reader.get());
    if (percent != g_pass.shownPercent) {
        g_pass.shownPercent = percent;
        ProgressPercent(percent);
    }
    return read;
}

gobRec& FileToFileObject() {
    // Before a pass and after it the object is a fresh record nobody writes.
    static gobRecPtr idle = NewObjectRecord();
    return g_pass.object ? *g_pass.object : *idle;
}

bool FileToFileWriteObject(gobRec* object) {
    if (!g_open || object == nullptr)
        return false;
    if (!WriteDrawingObject(g_pass.staged.get(), object)) {
        g_pass.writeFailed = true;
        return false;
    }
    return true;
}

bool FileToFileWrite() {
    return FileToFileWriteObject(g_pass.object.get());
}

bool FileToFileEnd(const std::string& target) {
    if (!g_open)
        return false;
    FreeObjectRecord(g_pass.object);
    // Closed before the replacement below, since the target may be the very file being read.
    CloseDrawingFile(g_pass.reader);
    // The close comes first in the condition, so it happens even after a failed write.
    const bool staged = CloseDrawingFile(g_pass.staged) && !g_pass.writeFailed;
    const std::string into = target.empty() || target == "none" ? g_rememberedSource : target;
    // Skipped when staging failed, which leaves the target alone; the cleanup after it removes the
    // staged file either way.
    const bool replaced = staged && ReplaceFileWithStaged(g_pass.stagedPath, into);
    DropPass();
    return replaced;
}

void FileToFileAbandon() {
    DropPass();
}

bool FileToFilePassOpen() {
    return g_open;
}

const std::string& FileToFileRememberedSource() {
    return g_rememberedSource;
}

bool ReplaceFileWithStaged(const std::string& staged, const std::string& target) {
    const platform::FileHandle in(staged, platform::OpenMode::Read);
    if (!in.IsOpen())
        return false;
    platform::StagedFile out;
    if (!out.Open(target))
        return false;
    std::vector<uint8_t> block(static_cast<size_t>(kCopyBlock));
    for (;;) {
        // Only the bytes actually read are written. With full reads, a file of 2.5 MiB goes over
        // as 1, 1 and 0.5 MiB, and the next read returns 0 and ends the loop.
        const int64_t got = platform::ReadHandle(in.Get(), block.data(), kCopyBlock);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!platform::WriteHandle(out.Handle(), block.data(), got))
            return false;
    }
    // Reached only after the whole file was copied; each failure above returns without committing.
    return out.Commit();
}

void SetExtentsFromVertices(gobRec& object) {
    const gobNodeRec* vertex = object.first.get();
    // An object without vertices keeps the extents it has.
    if (vertex == nullptr)
        return;
    // Starts from the first vertex, not from zero: (5, 5) and (7, 9) must give 5 to 7 and 5 to 9,
    // where a zero start would pull both minimums to 0.
    double minX = vertex->x.ToDouble(), maxX = minX;
    double minY = vertex->y.ToDouble(), maxY = minY;
    for (vertex = vertex->next.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const double x = vertex->x.ToDouble(), y = vertex->y.ToDouble();
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    object.xmin = minX;
    object.ymin = minY;
    object.xmax = maxX;
    object.ymax = maxY;
}
