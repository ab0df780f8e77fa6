// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file-to-file tools that are one assignment per object, each a pass of the one-pass frame
// (nFileToFile.h) over a drawing file, and the extraction by names. An empty or "none" target of
// a pass writes back onto the source. Each answers false when the source cannot be read or the
// target not written; the old target then stays whole.

// Every object's style number becomes the style.
bool SetAllObjectsStyle(const std::string& source, const std::string& target, int32_t style);
// Every text's height becomes the height (ground units).
bool SetTextHeights(const std::string& source, const std::string& target, double height);
// Drops the objects of the style; a negative style drops nothing.
bool DeleteStyle(const std::string& source, const std::string& target, int32_t style);
// Each text becomes a point at its first vertex, its other attributes kept.
bool TextToPoints(const std::string& source, const std::string& target);
// The objects take the lines of the list file as names, in order; an empty name once the list
// is used up. False also when the list cannot be read.
bool CaptionsFromTextList(const std::string& source, const std::string& target, const std::string& listFile);
// Only the objects whose id is a line of the list file (letter case ignored), in any order.
bool ExtractByIdList(const std::string& source, const std::string& target, const std::string& listFile);
// Name and id exchanged.
bool SwapCaptionsAndIds(const std::string& source, const std::string& target);
// Every object copied as read: the target's header extents and count follow the objects.
bool RepairBoundingBox(const std::string& source, const std::string& target);
// Every object's extents and part-end marks worked out afresh from its vertices.
bool BasicTidy(const std::string& source, const std::string& target);

// The objects whose name is one of the names (letter case ignored) go to the target (any vector
// format, by its extension). With `invalidate` the source keeps only the other objects: it is
// rewritten beside itself and renamed into place, so that a failed or killed run leaves the old
// source whole. `extracted` tells whether at least one object went to the target. False when
// the source cannot be read or a file not written.
bool ExtractByCaptionList(const std::string& source, const std::string& target,
                          const std::vector<std::string>& names, bool invalidate, bool& extracted);
