// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Merging vector files object by object into one target of any type the vector file front
// writes (the target's extension decides). One merge runs at a time: `MergeBegin` or
// `MergeBeginInBox`, any number of `MergeAddSourceFile`, then `MergeFinish`. The objects are
// written to "temptarget" plus the target's extension in the temporary folder, and the target is
// replaced by that file only at the end, so a source may also be the target.

// Starts a merge that keeps only objects whose extents overlap the box strictly (touching its
// edge is not enough).
void MergeBeginInBox(const std::string& target, double xmin, double ymin, double xmax, double ymax);
// Starts a merge that keeps every object.
void MergeBegin(const std::string& target);
// How many sources the caller will add, so that the progress bar runs once from 0 to 100.
void MergeSetSourceCount(int count);
// Copies the objects of the file in file order; a missing file (also "" and "none") is skipped
// and not counted.
void MergeAddSourceFile(const std::string& path);
// Ends the merge: the target is replaced by what was merged, also when nothing was written.
// True when at least one object was written.
bool MergeFinish();
// The work file the running (or last) merge writes.
std::string MergeTemporaryPath();

// Every object of the listed files, in list order, into the target.
void MergeVectorFileList(const std::vector<std::string>& paths, const std::string& target);
// The objects of the first file followed by those of the second; the target may be either.
void MergeTwoVectorFiles(const std::string& first, const std::string& second, const std::string& target);
