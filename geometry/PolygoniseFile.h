// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Replaces the drawing file by the polygons of its line work: the lines and polygons are loaded
// into a node network (`Tnet`), the boundaries shared by two input polygons are dissolved, the
// dangles removed, and every face written as one clockwise polygon, in place of the file's
// content. Its input must be noded (keep bits where lines meet).
//
// True when the file was replaced. False after the user's abort or a fault (logged in
// `LineToolLogLines`): the file is then left as it was.
bool PolygoniseFile(const std::string& path);
