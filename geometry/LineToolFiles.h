// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/bReadDRA.h"

#include <cstdint>
#include <string>
#include <vector>

// What the file routines of the line tools (the line intersector, junction marking) share: work
// folders that nested runs do not share, the test whether two names are one file, the final
// replacement of a target and the log of failed runs.
//
// A line tool writes its whole result into work files and replaces its target only at the end,
// by a temporary file beside the target renamed over it: a run that fails or is aborted leaves
// the old target whole, and a source that is also the target has been read completely before it
// is replaced.

// The drawing-file passes of one run of a file-to-file tool, from its start to its end: what they
// left out (deleted records, records of kinds not read, damaged records, objects the writer
// refused) is told in the tool log when the run ends, one line per file (a file read more than
// once counts once), and kept as the result of the last run that ended (`LastToolPassCounts`).
class TpassCount {
public:
    explicit TpassCount(std::string tool);
    ~TpassCount();
    TpassCount(const TpassCount&) = delete;
    TpassCount& operator=(const TpassCount&) = delete;

private:
    std::string m_tool;
    uint64_t m_start = 0;
};
// What the last tool run that ended left out, over all its files.
TdrawingPassCounts LastToolPassCounts();

// The work folder of one run of a tool. The progress routines handle pending window messages,
// so a redraw can run a line tool (or the same one again) while another run is still open: each
// run takes the tool's sub-folder of the temporary folder at the lowest depth no other open run
// of the tool holds ("intersect/", "intersect/2/", ...), whatever order earlier runs ended in. Objects live
// on the stack of the run; the work files it named are deleted when it ends.
class TlineToolRun {
public:
    explicit TlineToolRun(const std::string& tool);
    ~TlineToolRun();
    TlineToolRun(const TlineToolRun&) = delete;
    TlineToolRun& operator=(const TlineToolRun&) = delete;

    // Ends with the separator; empty when the folder could not be made.
    const std::string& Folder() const { return m_folder; }
    // A work file of the run (empty when there is no folder).
    std::string File(const std::string& name);

private:
    std::string m_tool;
    int m_depth = 0;
    std::string m_folder;
    std::vector<std::string> m_files;
    // Ends with the run, after the files the run's routines opened were closed.
    TpassCount m_passes;
};

// The fault record of the drawing-file services over a pass. Opening a file (a linked drawing
// too) starts a new record, so it is read after every call that may note a fault; the first
// fault seen stays.
class TfaultWatch {
public:
    // True while no fault was seen.
    bool Check();
    bool Whole() const { return m_fault.empty(); }
    const std::string& Fault() const { return m_fault; }

private:
    std::string m_fault;
};

// True when both names lead to one file on disk (same device and inode, also through links or
// another spelling); when either does not exist yet, when their normalised absolute paths are
// equal.
bool SameFileOnDisk(const std::string& first, const std::string& second);

// Replaces the target by a copy of the file (temporary file beside the target, then a rename);
// false, with the target as it was, when the copy cannot be made.
bool ReplaceFileByCopy(const std::string& file, const std::string& target);

// The vector file front ends a read when Escape is held; right after a read loop, a held Escape
// means that the loop ended before the end of the file.
bool ReadingStoppedEarly();

// Lines naming the file, the step and the fault of each failed run, oldest first; also written
// to the standard log stream.
void LineToolLog(const std::string& file, const std::string& step, const std::string& fault);
const std::vector<std::string>& LineToolLogLines();
void ClearLineToolLogLines();
