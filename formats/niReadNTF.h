// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Ordnance Survey NTF files (the National Transfer Format): the inspections other units make
// of a file without opening a reader on it.
//
// An NTF file is a text file of records, one a line; its second line is the database header,
// whose characters 3 to 22 name the data set ("LAND-LINE..." for Land-Line data).

// The data-set name of the file: characters 3 to 22 of its second line, trimmed of blanks and
// lower-cased. No failure is reported: a missing, short or unreadable file gives an empty or
// partial text. Only the first two lines are read, however long the file.
std::string NtfDataSetName(const std::string& path);

// The product of a data-set name (lower case), the first test that holds deciding: 12 OSCAR
// asset, 11 OSCAR traffic, 5 Code-Point, 4 Address-Point, 10 Boundary-Line, 6 Strategi,
// 7 Meridian, 3 terrain model ("_dtm"), 9 contours ("_con"), 13 large-scale data, 8 Land-Line,
// else 0. These numbers are the converter's own; the product recognition (breadNTF) numbers the
// products differently.
int NtfProductOfName(const std::string& name);
int NtfProductOfFile(const std::string& path);

// The built-in style number of an NTF feature code.
int DefaultNtfStyle(int featureCode);
