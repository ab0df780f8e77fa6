// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The id of every object of a vector file (any format the vector front reads), one per line in
// file order, as a text file: the key list that extracts and look-ups are made from. The list
// follows the open progress window and ends early, still written, when the user aborts it.
// False when the source cannot be read or the list cannot be written (the old list then stays).
bool WriteObjectIdList(const std::string& sourceFile, const std::string& targetFile);
