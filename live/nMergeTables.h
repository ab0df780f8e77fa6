// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class TliveLay;
namespace nDataRead {
class TdataRead;
}

// The column merge: a second attribute table joined into a first one by a key, written as a new
// dBase table. Every record of the first table is kept in its order with all its columns; the
// second table's columns that the first lacks are added after them; a first record whose key
// equals a second record's key (display texts compared without regard to case, the first match
// winning) takes that record's values; optionally the second table's records without a partner
// are appended. Tables are read through `TdataRead`, so the second one may be any source it
// opens (dBase, CSV, desktop database, workbook).
//
// Column names are compared in their normal form: the first 11 characters, lower-cased, every
// blank turned into "_" (the form a dBase field name takes).

// The normal form of a column name.
void NormalColumnName(const std::string& name, std::string& normal);
// The first column of the reader whose normal name equals the name's; -1 when none.
int FindNormalColumn(const nDataRead::TdataRead& reader, const std::string& name);

// The merge into `outputFile` (replaced). `addUnmatched` appends the second table's records
// whose key the output does not hold yet; `skipColumns` adds no column, so only columns both
// tables have are copied; `preferImported` lets matched values overwrite the first table's own
// columns (else only the added columns are filled); `columnList` names the second table's
// columns to bring (comma-separated, empty for all). The work files "cols1.txt" and
// "cols2.txt" of the temporary folder are removed again. False, with the output not made, when
// a table cannot be opened, a key column is missing or the output cannot be written.
bool MergeTables(const std::string& firstFile, const std::string& firstTable, const std::string& firstKey,
                 bool addUnmatched, bool skipColumns, bool preferImported, const std::string& columnList,
                 const std::string& outputFile, const std::string& secondKey, const std::string& secondTable,
                 const std::string& secondFile);

// The merge of a table into the live layer's table: the live table is closed, merged with the
// table through "merge.dbf" of the temporary folder (the live table's key column, the table's
// key column), and on success
// replaced by the result; "merge.dbf" is removed in every case and the live table opened again.
// False when the merge failed (the old live table is kept, and opened again).
bool MergeLiveData(TliveLay& live, const std::string& liveKey, const std::string& tableKey, bool addUnmatched,
                   bool preferImported, const std::string& columnList, const std::string& table,
                   const std::string& file);

// "Merge data table with live data": a table with its link column and the columns to import
// are asked for (the link column goes in front of them unless picked), then the table is merged
// into the live table with [live fields] "allow redundant" and "prefer imported" (each on
// unless "no"). Nothing happens when a question is refused.
void MergeTableIntoLiveData(TliveLay& live);
