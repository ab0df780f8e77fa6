// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Joins the first two objects of a drawing file, two polygons, into one polygon written alone
// to the target: their union when they touch or overlap (rebuilt by the polygon cell builder,
// with the first polygon's kind, name, id, style and flags), else one polygon of two parts, or
// the first with the second as its island when the second lies inside it (or the other way
// round: the outer one receives). The source is rewritten first, split at its own crossings.
// The union's work file is "joinpair.dra" in the temporary folder.
//
// False, with no target written, when the source does not start with two polygons or cannot
// be read, or the target cannot be written.
bool JoinPolygonPair(const std::string& source, const std::string& target);
