// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The path lines of a PostScript file as drawing programs write them after "%%BeginDocument":
// numbers separated by blanks, then a blank and a one-letter path operator ("m" moveto, "l"
// lineto, "c" curveto). Both PostScript readers split their lines here.
namespace postscriptline {

// The operator a line ends in ('m', 'l' or 'c'): the line holds at least 3 characters and its
// last two are a blank and the operator. 0 for any other line.
char PathOperator(const std::string& line);

// The blank-separated numbers of the text, in order; a word that is no number counts as 0.
std::vector<double> Numbers(const std::string& text);

} // namespace postscriptline
