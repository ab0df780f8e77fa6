// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

struct gobRec;
namespace nDataRead {
class TdataRead;
}

// The live table: one record per line, polygon or point of the live layer in the dBase table
// "KTlive.dbf" of the temporary folder, found through its link column, whose text is the
// object's id. The columns come from [live fields] of the main configuration file ("fields" and
// "field 1" ... "field N", each "name,width,letter,decimals"), or, when it names none, from the
// defaults "ID,15,C,0", "AREA,10,N,2" and "SPARE,10,N,0". Up to three columns named there
// ("automatic area", "automatic length", "automatic style") are kept up to date from the object:
// its area in the current area unit, its length in the current linear unit and its style number.
//
// Every record operation does nothing when it is given no reader. The indexes of the automatic
// columns are looked up on first use and kept until `ResetLiveColumns`.

// [live fields] "link" (default "ID"), "automatic area", "automatic length", "automatic style"
// (empty when missing).
void LiveLinkColumnName(std::string& name);
void LiveAreaColumnName(std::string& name);
void LiveLengthColumnName(std::string& name);
void LiveStyleColumnName(std::string& name);
// The column index of each automatic column; -1 when it has no name or no such column.
int LiveAreaColumn(nDataRead::TdataRead* reader);
int LiveLengthColumn(nDataRead::TdataRead* reader);
int LiveStyleColumn(nDataRead::TdataRead* reader);

// The column that holds the objects' ids (0 at program start); set by the callers that use the
// live table for hits and before a record is selected.
int LiveLinkColumn();
void SetLiveLinkColumn(int column);
// The current live record (the last made or selected) and the last selected one; -1 for none.
int32_t CurrentLiveRecord();
int32_t LastSelectedLiveRecord();

// The live table's path, "KTlive.dbf" in the temporary folder.
std::string LiveTablePath();
// Writes the field list "temp.txt" in the temporary folder, makes an empty live table from it
// (replacing the old one) and deletes the list; false when the table was not made.
bool MakeLiveTable();
// `MakeLiveTable`, then a new reader on the fresh table (nullptr when it cannot be opened).
nDataRead::TdataRead* OpenLiveTable();
// Empties the table when a reader is given, and forgets the automatic column indexes.
void ResetLiveColumns(nDataRead::TdataRead* reader);

// A record for a line, polygon or point (its index, made current); -1 for other kinds.
int32_t NewLiveRecord(nDataRead::TdataRead* reader, const gobRec* object);
// Writes the automatic columns of the object's record (made when missing).
void UpdateLiveRecord(nDataRead::TdataRead* reader, const gobRec* object);
// Makes the object's record current (made when missing) and keeps it as the last selected one.
void SelectLiveRecord(nDataRead::TdataRead* reader, const gobRec* object);
bool RenameLiveRecord(nDataRead::TdataRead* reader, const std::string& oldId, const std::string& newId);
void DeleteLiveRecord(nDataRead::TdataRead* reader);
// For every object of the vector file: its record deleted, or a record made.
void DeleteLiveRecordsOf(nDataRead::TdataRead* reader, const std::string& file);
void AddLiveRecordsOf(nDataRead::TdataRead* reader, const std::string& file);
// When both records exist, the first takes the sum of every numeric column but the link; the
// second is then deleted (when it exists).
void JoinLiveRecords(nDataRead::TdataRead* reader, const std::string& firstId, const std::string& secondId);
// A record for the new id with the other columns copied from the source's record (when it exists).
void CopyLiveRecord(nDataRead::TdataRead* reader, const std::string& sourceId, const std::string& newId);
// Saves the live table beside a saved drawing (its path with "dbf" for its last three
// characters) as [screen] "save live data" says: 1 (default) asks with the save picker, 2 saves
// without asking, anything else saves nothing. The table file is empty when nothing was saved.
void SaveLiveTableBeside(const std::string& drawingFile, nDataRead::TdataRead* reader,
                         std::string& tableFile);
