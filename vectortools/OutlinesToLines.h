// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Copies the source to a new target with every polygon turned into lines, one line per ring
// (outline and islands), keeping kind-independent attributes (name, id, style, flags). With
// `split` lines are turned too, and each part is cut further at its kept vertices (flag bit 4):
// one line per stretch between them, a stretch of a single vertex dropped. Other objects, and
// lines without `split`, are copied unchanged.
void OutlinesToLines(const std::string& source, const std::string& target, bool split);
