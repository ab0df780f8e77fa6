// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The attribute-table commands by number, through which the menus, the command executor and the
// hit display reach the table editor and the tools on tables. The argument names a table: a
// file, or a file, "|" and a table (or sheet) name; it is cut to 255 characters.
//
//   0    nothing; true
//   100  the user chooses a data file (and, for databases and workbooks, a table), which opens
//        in the table editor; false
//   101  with "|": a CSV file after the bar has its working dBase table (before the bar) edited
//        and written back to it; otherwise the file and table open in the table editor.
//        Without "|": the file opens in the editor, captioned with its name; false
//   102  the table opens as an extract: mode -1 one that can be saved under another name, other
//        modes captioned "Data extract"; the editor's result
//   103  the user chooses a drawing file, for which "Generate database for" opens; false
//   104  the user chooses a drawing file, a data file with its table and link column, and a
//        dBase file to write; the records of the drawing's objects are extracted into it (a
//        failure is shown); false
// Every other code does nothing and answers false.
bool RunDataTableCommand(int code, int mode, const std::string& argument);
