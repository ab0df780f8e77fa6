// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

class QAction;

// The undo journal of the live drawing. The live layer only ever appends records and marks
// superseded ones deleted (kind byte 0), so an entry needs no copy of any object: it keeps the
// length the drawing had before the change (the file is cut back to it) and one-byte patches
// (a record position and the kind byte that was overwritten, written back at position + 1).
// Changes that touch every object are kept as whole-file snapshots "undo<k>dra" in the
// temporary folder instead (k from 1, no dot before "dra").
//
// Each entry also keeps the drawing's 24-byte file header as it was before the change (object
// count and extents), noted by `UndoKeepHeader` before the change starts: patching kind bytes
// and cutting the file alone would leave the count and the extents of the changed file behind,
// and the file would not be the one it was.
//
// Entry types: 1 add, 2 delete, 3 add file, 4 cut, 5 edit, 6 join, 7 vertex edit, 8 snap,
// 9 snapshot. The journal is one service for the program with state of its own; every call
// names the live drawing it works on.

// Records a change with one patch (position -1: no record), or closes an open typed run with it.
void UndoRecord(int32_t position, uint8_t byte, int32_t savedLength, int16_t type);
// Opens a run at the saved length (the earliest start wins) of the type (0 a plain run).
void UndoOpenGroup(int32_t savedLength, int16_t type);
// Turns the pending patches into one entry; nothing when none is pending.
void UndoCloseGroup(int32_t savedLength, int16_t type);
// The pending patches that callers collect before their entry exists.
void UndoAddPending(int32_t position, uint8_t byte);
void UndoSetPending(int32_t position, uint8_t byte);
void UndoClearPending();
// Notes the file's header as the one the next entry restores, unless one is noted already (the
// first note of a change wins). A missing or shorter file notes that there was no header.
void UndoKeepHeader(const std::string& file);
// Copies the file to the next snapshot and records a type-9 entry with the caption; false (and
// nothing recorded) when the copy cannot be made.
bool UndoSnapshot(const std::string& file, const std::string& caption);
// Takes back the last entry. False when the journal is empty, and when the file cannot be
// patched, cut or restored: the entry then stays, so that nothing is reported undone that was not.
bool UndoLast(const std::string& file);
// Drops the last entry and its patches without touching any file.
void UndoDropLast();
// Empties the journal and deletes its snapshot files.
void UndoClear();
// The caption of the last entry, "none" when the journal is empty.
void UndoCaption(std::string& text);
// Hides the item while the journal is empty; else captions it "Undo last "<caption>"" and shows it.
void UndoMenuItem(QAction* item);

// What the journal holds, for its callers' checks.
int UndoEntryCount();
int UndoPendingCount();
int UndoSnapshotCount();
int16_t UndoLastType();
