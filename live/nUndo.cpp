// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nUndo.h"

#include "base/bbase.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <QAction>

#include <array>
#include <optional>
#include <vector>

namespace {

// Keeps a stack of changes to the live drawing and takes back the newest one. Callers note the
// header with UndoKeepHeader before they change the file, then record the change with UndoRecord
// or gather patches for a group; both ways end in AddEntry, which takes over the noted header.
// UndoLast has three ways back: patch and cut the file, put a snapshot in its place, or remove the
// file. The functions share the one Journal behind State(), where the patches of the entries lie
// end to end in entry order.
constexpr int32_t kHeaderBytes = 24;
constexpr int16_t kSnapshotType = 9;

using FileHeader = std::array<uint8_t, kHeaderBytes>;

struct Patch {
    int32_t position = -1;
    uint8_t byte = 0;
};

struct Entry {
    int32_t savedLength = 0;
    int16_t type = 0;
    size_t first = 0; // into the patch store
    size_t last = 0;  // first - 1 for an entry without patches
    // The header before the change; none when the file had none to keep.
    std::optional<FileHeader> header;
};

struct Journal {
    std::vector<Entry> entries;
    std::vector<Patch> store;
    std::vector<Patch> pending;
    // Length of the drawing at which the open run began; 0 means that no run is open.
    int32_t runStart = 0;
    int16_t runType = 0;
    // Also true when the file had no header to note; notedHeader is then empty.
    bool headerNoted = false;
    std::optional<FileHeader> notedHeader;
    std::vector<std::string> captions;
};

Journal& State() {
    static Journal journal;
    return journal;
}

std::string SnapshotPath(size_t k) {
    return TempFolder() + "undo" + std::to_string(k) + "dra";
}

// The noted header goes with the entry being made; the next change notes its own.
std::optional<FileHeader> TakeNotedHeader() {
    Journal& journal = State();
    std::optional<FileHeader> header = journal.notedHeader;
    journal.notedHeader.reset();
    journal.headerNoted = false;
    return header;
}

void AddEntry(int32_t savedLength, int16_t type, const std::vector<Patch>& patches) {
    Journal& journal = State();
    Entry entry;
    entry.savedLength = savedLength;
    entry.type = type;
    // Has to be read before the insert below: with 5 patches stored and 3 new ones, first is 5 and
    // last is 7.
    entry.first = journal.store.size();
    entry.last = entry.first + patches.size() - 1;
    entry.header = TakeNotedHeader();
    journal.store.insert(journal.store.end(), patches.begin(), patches.end());
    journal.entries.push_back(entry);
}

void DropEntry() {
    Journal& journal = State();
    // Cutting the store is enough because the newest entry's patches are its tail. The caller
    // makes sure that there is an entry.
    journal.store.resize(journal.entries.back().first);
    journal.entries.pop_back();
}

size_t PatchCount(const Entry& entry) {
    // Adding 1 before subtracting keeps the count right for an entry without patches at first = 0:
    // its last is the largest size_t, which wraps to 0.
    return entry.last + 1 - entry.first;
}

// Writes the patches back, cuts the file at the saved length and puts the header back; false
// when the file cannot be opened or a write fails.
bool PatchFile(const std::string& file, const Entry& entry) {
    const platform::FileHandle handle(file, platform::OpenMode::ReadWrite);
    if (!handle)
        return false;
    const Journal& journal = State();
    for (size_t index = entry.first; index <= entry.last && index < journal.store.size(); ++index) {
        const Patch& patch = journal.store[index];
        // Positions inside the header belong to no record, such as the -1 that stands for none.
        if (patch.position < kHeaderBytes)
            continue;
        if (!platform::WriteHandleAt(handle.Get(), &patch.byte, 1, patch.position + 1))
            return false;
    }
    // The cut follows the patches, because a patch written beyond the new end afterwards would
    // make the file grow again. Positions and values are fixed, so another try after a failure
    // writes the same bytes.
    if (entry.savedLength > 0 && !platform::TruncateHandle(handle.Get(), entry.savedLength))
        return false;
    if (entry.header && !platform::WriteHandleAt(handle.Get(), entry.header->data(), kHeaderBytes, 0))
        return false;
    return platform::FlushToDisk(handle.Get());
}

// The snapshot takes the file's place whole: copied beside it and renamed over it, so that a
// failed restore leaves the file as it was.
bool RestoreSnapshot(const std::string& snapshot, const std::string& file) {
    if (!FileIsThere(snapshot))
        return false;
    // The staged copy lies in the target's own folder, so the rename does not have to cross to
    // another volume.
    const std::string staged = file + ".restore";
    if (!platform::CopyFileReplacing(snapshot, staged))
        return false;
    if (!platform::ReplaceByRename(staged, file)) {
        platform::RemoveFileAsWritten(staged);
        return false;
    }
    return true;
}

} // namespace

void UndoRecord(int32_t position, uint8_t byte, int32_t savedLength, int16_t type) {
    Journal& journal = State();
    // An open typed run sets length and type, and the arguments for them are ignored. With a run
    // of type 2 opened at 1000 and one patch pending, a call with length 1500 and type 5 makes one
    // entry of two patches, length 1000 and type 2.
    if (journal.runStart > 0 && journal.runType != 0) {
        journal.pending.push_back({position, byte});
        UndoCloseGroup(journal.runStart, journal.runType);
        journal.runStart = 0;
        journal.runType = 0;
        return;
    }
    // A plain run lends only its start; the type is the caller's. Either way the run ends with
    // this record.
    const int32_t length = journal.runStart > 0 ? journal.runStart : savedLength;
    journal.runStart = 0;
    journal.runType = 0;
    AddEntry(length, type, {Patch{position, byte}});
}

void UndoOpenGroup(int32_t savedLength, int16_t type) {
    Journal& journal = State();
    // Opened at 1000 and again at 1200, the run still starts at 1000, so the undo cuts off all of
    // it. The type is that of the latest call.
    if (journal.runStart <= 0)
        journal.runStart = savedLength;
    journal.runType = type;
}

// The run's start and type are left alone here; UndoRecord clears them itself after its call.
void UndoCloseGroup(int32_t savedLength, int16_t type) {
    Journal& journal = State();
    if (journal.pending.empty())
        return;
    const std::vector<Patch> patches = std::move(journal.pending);
    journal.pending.clear();
    AddEntry(savedLength, type, patches);
}

void UndoAddPending(int32_t position, uint8_t byte) {
    State().pending.push_back({position, byte});
}

void UndoSetPending(int32_t position, uint8_t byte) {
    State().pending.assign(1, Patch{position, byte});
}

// The noted header goes too: if it stayed, it would count as the first note of the next change and
// UndoKeepHeader would not read the file again.
void UndoClearPending() {
    Journal& journal = State();
    journal.pending.clear();
    journal.notedHeader.reset();
    journal.headerNoted = false;
}

void UndoKeepHeader(const std::string& file) {
    Journal& journal = State();
    if (journal.headerNoted)
        return;
    // Set before the read, so that a missing file counts as noted. A later call in the same
    // change, when the file may exist, must not take the new header for the old one.
    journal.headerNoted = true;
    journal.notedHeader.reset();
    const platform::FileHandle handle(file, platform::OpenMode::Read);
    FileHeader header{};
    if (handle && platform::ReadHandleAt(handle.Get(), header.data(), kHeaderBytes, 0) == kHeaderBytes)
        journal.notedHeader = header;
}

bool UndoSnapshot(const std::string& file, const std::string& caption) {
    Journal& journal = State();
    // The number follows from the captions held: with two of them the next file is "undo3dra". The
    // caption is added only once the copy has been made.
    const std::string snapshot = SnapshotPath(journal.captions.size() + 1);
    platform::RemoveFileAsWritten(snapshot);
    if (!FileIsThere(file) || !platform::CopyFileReplacing(file, snapshot))
        return false;
    journal.captions.push_back(caption);
    // A snapshot restores the whole file, header and all.
    journal.notedHeader.reset();
    journal.headerNoted = false;
    // With no run open the entry gets length 0, which takes UndoLast past patching to its snapshot
    // branch.
    UndoRecord(0, 0, 0, kSnapshotType);
    return true;
}

bool UndoLast(const std::string& file) {
    Journal& journal = State();
    if (journal.entries.empty())
        return false;
    // This refers into the vector, so it must not be used after DropEntry.
    const Entry& entry = journal.entries.back();
    // Only a length above the 24 header bytes leaves room for objects. An entry of length 1000 is
    // patched and cut back; one of length 24 and type 1 started without objects, so the file is
    // removed.
    if (entry.savedLength > kHeaderBytes) {
        if (!PatchFile(file, entry))
            return false;
    } else if (entry.type == kSnapshotType) {
        const size_t k = journal.captions.size();
        const std::string snapshot = SnapshotPath(k);
        if (k == 0 || !RestoreSnapshot(snapshot, file))
            return false;
        // The snapshot goes only after the restore has worked; until then a further try still
        // needs it.
        platform::RemoveFileAsWritten(snapshot);
        journal.captions.pop_back();
    } else {
        // The change started from an empty live drawing.
        if (FileIsThere(file) && !platform::RemoveFileAsWritten(file))
            return false;
    }
    DropEntry();
    return true;
}

void UndoDropLast() {
    if (!State().entries.empty())
        DropEntry();
}

void UndoClear() {
    Journal& journal = State();
    journal.entries.clear();
    journal.pending.clear();
    journal.store.clear();
    journal.runStart = 0;
    journal.runType = 0;
    journal.notedHeader.reset();
    journal.headerNoted = false;
    // Comes before the captions are cleared, since their count says which files to delete.
    for (size_t k = 1; k <= journal.captions.size(); ++k)
        platform::RemoveFileAsWritten(SnapshotPath(k));
    journal.captions.clear();
}

void UndoCaption(std::string& text) {
    const Journal& journal = State();
    if (journal.entries.empty()) {
        text = "none";
        return;
    }
    const Entry& entry = journal.entries.back();
    // Used by types 1 and 2 alone: a type 2 entry with two patches reads "delete group", with one
    // "delete object".
    const bool several = PatchCount(entry) > 1;
    switch (entry.type) {
    case 1:
        text = several ? "add group" : "add object";
        break;
    case 2:
        text = several ? "delete group" : "delete object";
        break;
    case 3:
        text = "add file";
        break;
    case 4:
        text = "cut";
        break;
    case 5:
        text = "edit object";
        break;
    case 6:
        text = "join";
        break;
    case 7:
        text = "vertex edit";
        break;
    case 8:
        text = "snap";
        break;
    case kSnapshotType:
        text = journal.captions.empty() ? std::string("unknown operation") : journal.captions.back();
        break;
    default:
        text = "unknown operation";
        break;
    }
}

void UndoMenuItem(QAction* item) {
    if (item == nullptr)
        return;
    if (State().entries.empty()) {
        item->setVisible(false);
        return;
    }
    std::string caption;
    UndoCaption(caption);
    item->setText(QString::fromStdString("Undo last \"" + caption + "\""));
    item->setVisible(true);
}

int UndoEntryCount() {
    return static_cast<int>(State().entries.size());
}

int UndoPendingCount() {
    return static_cast<int>(State().pending.size());
}

int UndoSnapshotCount() {
    return static_cast<int>(State().captions.size());
}

int16_t UndoLastType() {
    const Journal& journal = State();
    // 0 means an empty journal and is none of the types that UndoCaption has a text for.
    return journal.entries.empty() ? 0 : journal.entries.back().type;
}
