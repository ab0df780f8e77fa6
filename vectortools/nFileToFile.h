// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>

// The one-pass frame of the file-to-file tools: a drawing file is read object by object, each
// object kept (after its change) is appended to a staged drawing file "xxx.dra" in the temporary
// folder, and at the end the staged file replaces the target. One object record is in memory at
// a time, owned by the pass.
//
// A pass runs
//     FileToFileBegin (source); while (FileToFileNext ()) { change; FileToFileWrite (); }
//     FileToFileEnd (target);
// and `FileToFileObject` is the object just read. The pass state is program-wide: one pass at a
// time, user-interface thread only; a pass left open (a routine that gave up half way) is
// dropped, the target untouched, when the next pass begins.
//
// The frame shows no messages: every routine answers whether it worked, and the caller (the
// action dispatcher) reports a failure. Abort in the progress window does not end a pass: the
// bar follows the reader's position, and the pass runs to the end of the source.
//
// The target is replaced by the staged content as a whole: written beside the target under a
// temporary name and renamed over it, so that a failed or killed run leaves the old target as it
// was, never a torn one.

// Starts a pass: creates "xxx.dra" in the temporary folder (replacing an old one), opens the
// source and remembers its path. False when the source cannot be read as a drawing file or the
// staged file cannot be made (no pass is then open).
bool FileToFileBegin(const std::string& source);
// Reads the next object of the source into the pass's object and moves the progress bar; false
// at the end of the source (and when no pass is open).
bool FileToFileNext();
// The object just read; changes to it are what `FileToFileWrite` writes.
gobRec& FileToFileObject();
// Appends the pass's object, or another object, to the staged file (the staged header's
// extents and count grow with it); false when the write failed or no pass is open. A failed
// write makes `FileToFileEnd` fail.
bool FileToFileWrite();
bool FileToFileWriteObject(gobRec* object);
// Ends the pass: frees the object, closes the source and the staged file, and replaces the
// target by the staged content. An empty or "none" target means the remembered source. False
// (the target as it was, the staged file removed) when any write of the pass failed or the
// target could not be replaced.
bool FileToFileEnd(const std::string& target);
// Ends the pass without touching the target (a routine that found it cannot finish).
void FileToFileAbandon();
// True between `FileToFileBegin` and `FileToFileEnd`.
bool FileToFilePassOpen();
// The source of the last pass begun; empty before the first.
const std::string& FileToFileRememberedSource();

// Puts a copy of a whole file (a tool's staged output) in the target's place: written beside the
// target under a temporary name, flushed and renamed over it. False when that failed: the
// target then holds what it held before. The staged file itself stays.
bool ReplaceFileWithStaged(const std::string& staged, const std::string& target);

// Sets the object's extents to the box of its vertices (nothing changes for an object without
// vertices); vertex flags stay as they are.
void SetExtentsFromVertices(gobRec& object);
