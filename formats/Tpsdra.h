// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The path lines of a PostScript or EPS file written by a drawing program as the line objects
// of a drawing file (the older variant, through the newer vector file front).
//
// The text is read line by line; everything up to and with the first line beginning
// "%%BeginDocument" is passed over (a file without one has no paths). After it only lines
// ending in " m", " l" or " c" are read: the numbers before the operator are taken two at a
// time as x, y vertices in the file's own coordinates, and a curve's control points become
// plain vertices. Each " m" ends the path being collected; a path of more than one vertex
// becomes a line object with the id "1".
//
// The drawing is written in a work file and put in place of the target only when it holds at
// least one line, so a file without paths leaves an existing target as it was.
class Tpsdra {
public:
    // Makes sure the environment object and the newer layer's base object exist.
    Tpsdra();

    std::string source;
    std::string target;

    // True when at least one path was written and the target replaced. False, with `Message`
    // naming the file, when the source cannot be read or the target cannot be written; false
    // with an empty message when the source holds no path line.
    bool Convert();
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

// The Import files item "PostScript lines": asks for a ".ps" or ".eps" file and a drawing to
// write, converts under the wait cursor and tells the user "done" or "no lines found".
void ImportPostScriptLines();
