// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QTreeWidgetItem;

// File information in the program's lists of files (the file picker's file list): a file's
// top-level node expands into lines of information about the file.

// Adds the information lines under a top-level file node, whose text is the file's name in
// the folder (which ends with a separator), and expands the node:
//   "File size: 1,234,567 bytes"
//   "Date: 05/03/2025" (the last-write date, dd/mm/yyyy)
//   "File type: <kind>" when the name's text after its first "." is a known kind.
// The words are the built-in interface texts. A file that is no longer there gets no lines.
void AddFileInfo(const std::string& folder, QTreeWidgetItem* node);

// The kind of file that the text after the first "." of a name names ("dra" gives "Kartolo
// vector file"), compared in lower case; empty for a kind the list does not know.
std::string FileKindText(const std::string& name);
