// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"
#include "data/DataVariant.h"
#include "data/nCSV.h"
#include "data/ndDBF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one reader and editor of attribute tables: fields addressed by column and record, both
// counted from 0, whatever kind of file holds the table.
//
// The file-type code of the name (`FileTypeOf`, nTypes) picks the source: 15 dBase tables and
// 27 CSV files (worked on as a dBase work table, written back when the reader is closed after a
// change), 16 desktop databases (ad_Access: read only, their tables by name) and 24 and 134
// workbooks (nExcel2: the sheets by name; ".xls" workbooks are read only, changes to ".xlsx"
// workbooks are saved when the reader is closed). With nothing open, or a file of another
// kind, every operation does nothing and gives its neutral result: 0, an empty text, false, or
// -1 where a record or column index is asked for. What a source cannot do (a write to a
// database, a structure edit of a read-only workbook) answers false or -1 and changes nothing.
//
// Record -3 stands for the current record, `CurrentRecord`: -1 before the first, set by every
// read of a record (a read of -3 leaves it), by `NextRecord` and by the appends. It is the
// reader's own field, handed to the table as a record number.
class Tado;
namespace nExcel2 {
class Txls;
}
namespace ad_Access {
class TAccess;
}

namespace nDataRead {

class TdataRead {
public:
    TdataRead();
    ~TdataRead();
    TdataRead(const TdataRead&) = delete;
    TdataRead& operator=(const TdataRead&) = delete;

    // Closes what is open and opens the file by its kind; true when a table is open. An empty
    // name opens nothing.
    bool Open(const std::string& fileName);
    // dBase and CSV files have the one table "default"; selecting changes only the name.
    void SelectTable(const std::string& tableName);
    // Frees the source; a CSV file is written back when changed (a failure is logged and the
    // work table kept).
    void Close();
    bool IsReadOnly() const;
    void SetKeyColumn(int column);
    // Accepts -2 and above.
    void SetCurrentRecord(int32_t record);

    int ColumnCount() const;
    int32_t RecordCount() const;
    // The name is left alone when nothing is open.
    void ColumnName(int column, std::string& name) const;
    // Names compared upper-cased; -1 when absent or nothing is open.
    int ColumnIndex(const std::string& name) const;
    // The kind code (1 text, 3 integer, 5 yes/no, 6 decimal number, 9 date); -1 when nothing
    // is open.
    int ColumnKind(int column) const;
    // "N", "L", "D" or "C" by the kind.
    std::string ColumnLetter(int column) const;
    int ColumnWidth(int column) const;
    int ColumnDecimals(int column) const;
    // The field-list line name,width,letter,decimals; empty when there is no such column.
    void ColumnDefinition(int column, std::string& text) const;
    bool ColumnHasFormula(int column) const;
    bool ColumnIsPercent(int column) const;

    void GetText(int column, int32_t record, std::string& text);
    void GetValue(int column, int32_t record, TVariant& value);
    int32_t GetInteger(int column, int32_t record);
    double GetReal(int column, int32_t record);
    bool GetBoolean(int column, int32_t record);
    TDateTime GetDate(int column, int32_t record);
    // Writes report failure only through a false result.
    bool SetValue(int column, int32_t record, const TVariant& value);
    bool SetText(int column, int32_t record, const std::string& text);
    bool SetInteger(int column, int32_t record, int64_t value);
    bool SetReal(int column, int32_t record, double value);
    bool SetBoolean(int column, int32_t record, bool value);
    bool SetDate(int column, int32_t record, TDateTime date);
    // dBase tables only: the field set to its kind's blank value; true when written.
    bool ClearField(int column, int32_t record);

    // By the column's letter: "C" the text, "D" the date as d/m/yyyy, "L" "Yes" or "No", "N"
    // the number with the column's decimals and the locale's decimal separator.
    void GetDisplayText(int column, int32_t record, std::string& text);
    // "C" the text read with a point (0 when no number), "D" the date serial, "L" 0 or 1, "N"
    // the real when the column has decimals, else the integer.
    double GetNumber(int column, int32_t record);

    // The record after the current one, made current; at the last record the last again; -1
    // when there is none.
    int32_t NextRecord();
    // The new record's index (made current); -1 when none was added.
    int32_t AppendRecord();
    int32_t AppendRecordWithText(int column, const std::string& text);
    bool InsertRecord(int32_t record);
    bool DeleteRecord(int32_t record);
    bool SwapRecords(int32_t first, int32_t second);
    // The first record whose field matches: numbers ("N") by value, other columns by text
    // without regard to the case of A to Z. The record after the current one is tried first;
    // otherwise all are scanned from 0. -1 when none matches (the last record is then
    // current) or when a number is sought by a text that is no number (nothing is read).
    int32_t FindRecord(int column, const std::string& text);

    bool InsertColumn(int position, int kind, const std::string& name, int decimals, int width);
    bool ChangeColumn(int column, int kind, const std::string& name, int decimals, int width);
    bool DeleteColumn(int column);
    bool MoveColumnLeft(int column);
    bool MoveColumnRight(int column);

    // Whole-table writes (nDataRead_export.cpp). Each new or replaced file is written beside its
    // target and renamed over it, so that a failed or killed run leaves the old file whole. Names
    // of wanted columns are one comma-separated text. Desktop databases cannot be written: a
    // save into one, or a database source's `ReplaceFromDbf`, logs a line saying so and answers
    // false.
    //
    // The table into the target by the target's kind: a dBase copy (the table file itself for
    // dBase and CSV sources), comma-separated text (a line of column names first from a dBase
    // source, and from a CSV source exactly when its file has one), or the sheet of that name in
    // an ".xlsx" workbook (made when missing; other sheets kept), filled from a dBase copy with a
    // first row of column names. A workbook target that is the open file itself is left alone.
    // A target that cannot be replaced is left as it was.
    bool SaveAs(const std::string& target, const std::string& tableName);
    // A field list of all columns, or of the wanted ones: a column is written when the list is
    // empty or holds its name exactly (case counts). Names are cut to 11 characters, blanks
    // become "_", "COL" and the column number name a column without a name, and a name equal
    // (ignoring case) to one written before has its last character replaced by "A", "B", ...
    bool WriteFieldList(const std::string& file, const std::string& wantedNames) const;
    bool SaveFieldList(const std::string& file) const;
    bool SaveFieldListOf(const std::string& file, const std::string& wantedNames) const;
    // dBase tables only: the table becomes an empty table with the same columns and is opened
    // again. A read-only table is left alone.
    bool EmptyTable();
    // A new dBase table with all columns and the records of the indexes that are 0 or more, in
    // the order given; a record that cannot be read is skipped. The count at byte 4 is the
    // number of records written.
    bool ExtractRecords(const std::string& target, const std::vector<int32_t>& records);
    // A new dBase table with the wanted columns (in the table's order) and one record per line of
    // the key list: the fields of the record whose key column holds the line, or, when none
    // does, only the line's text in the key column's field when that column is wanted. No
    // wanted names: `ExtractByKeyListAll`.
    bool ExtractByKeyList(const std::string& target, const std::string& keyListFile,
                          const std::string& wantedNames, int keyColumn);
    // A new dBase table with all columns and the record of each line's key that is found, with
    // progress by lines; lines after the user aborts add nothing.
    bool ExtractByKeyListAll(const std::string& target, const std::string& keyListFile, int keyColumn);
    // For each record of the other dBase table, the record of ours whose `KeyColumn` holds its
    // key gets the other record's values, column by column by position. False when the other
    // table cannot be opened.
    bool UpdateFromTable(const std::string& dbfFile);
    // Database sources only: their rows replaced by the dBase table's (not available: databases
    // are read only).
    bool ReplaceFromDbf(const std::string& dbfFile);
    // 1 (the delete flag) and the export width of each column.
    int RecordLength() const;
    // The record as the extracts write it for sources without a dBase table: blanks, then each
    // field at its export width by kind: text cut to one less than its width, whole numbers and
    // decimal numbers right-aligned (a number too wide for its field is left blank), "Y" or "N",
    // dates as eight digits; other kinds blank. Text is stored as Windows-1252.
    bool FormattedRecordImage(int32_t record, std::vector<uint8_t>& image);

    std::string FileName;
    std::string TableName;
    int32_t CurrentRecord = -1;
    int KeyColumn = 0;
    // The file-type code of the open file; 0 when nothing is open.
    int32_t SourceKind = 0;
    std::vector<std::string> Tables;
    // Handed to an Access reader before opening.
    std::string Password;

private:
    // The dBase table of a dBase or CSV source, when one is open.
    ndDBF::Tdbf* Table() const;
    int32_t RecordOf(int32_t record) const;
    void Touched(int32_t record);
    int ExportWidth(int column) const;
    // The record's bytes for an extract: the stored record of a dBase or CSV source, else
    // `FormattedRecordImage`.
    bool RecordImage(int32_t record, std::vector<uint8_t>& image);
    // The code page of the bytes that `RecordImage` gives.
    TableCodePage ImageCodePage() const;
    // The dBase header of the field list of all columns (count 0), made through work files.
    bool ExportHeader(std::string& header, std::string& error) const;
    // Writes a copy of the table as a dBase table (see `SaveAs`).
    bool WriteDbaseCopy(const std::string& target);
    // True, with a line in the log, when the target is the open table's own file, which an
    // extract must not replace while it reads it.
    bool IsOwnTarget(const std::string& target) const;
    // The lines of a key list; nothing, with a line in the log, when it cannot be read.
    static std::optional<std::vector<std::string>> ReadKeyList(const std::string& file);
    // A line in the reader's log.
    static void LogLine(const std::string& text);
    // Logs that the work on the file is not available, with the reason, and answers false.
    static bool NotAvailable(const std::string& file, const std::string& what, const std::string& reason);
    // The source readers of the open file, when it is of their kind and open.
    nExcel2::Txls* Xls() const;
    Tado* Ado() const;
    ad_Access::TAccess* Access() const;
    bool SaveIntoAccess(const std::string& target, const std::string& tableName);
    bool SaveIntoWorkbook(const std::string& target, const std::string& sheetName);

    std::unique_ptr<ndDBF::Tdbf> m_dbf;
    std::unique_ptr<nExcel2::Txls> m_xls;
    std::vector<std::string> m_sheetNames;
    std::unique_ptr<Tado> m_ado;
    // Used only while `SaveAs` writes into a database.
    std::unique_ptr<ad_Access::TAccess> m_saveAccess;
    std::unique_ptr<ad_Access::TAccess> m_access;
    std::unique_ptr<nCSV::Tcsv> m_csv;
};

} // namespace nDataRead

// The width a column gets in field lists and extracts: the stored width for "N" columns of a
// source with a dBase table (dBase and CSV files), 12 for other sources' whole numbers (kind 3)
// and number columns without decimals, decimals + 12 for their other number columns; every
// other letter keeps its width.
int ExportFieldWidth(int kind, int width, int decimals, bool dbaseSource);

// The tables of the file: "default" for dBase and CSV files, the plain tables of a database, the
// sheets of a workbook. When a file cannot be opened, "Cannot open database" is shown and the
// list is empty.
std::vector<std::string> ListDataTables(const std::string& file, const std::string& password);
// dBase files only: an empty table from the field list; true when written.
bool CreateDataTable(const std::string& file, const std::string& table, const std::string& fieldListFile);
// dBase files: the columns of a field-list file or of one field-list line added; databases and
// workbooks: the columns of a field-list file (`AddColumnsByAdox`, nAdo.h).
bool AddTableColumns(const std::string& file, const std::string& table, const std::string& definition);
// The password state of a database file: empty when it opens without one, "invalid" when it
// needs one; empty for every other kind.
void AccessPassword(const std::string& file, std::string& password);

// Owner-draws one item of a column list whose items carry a column kind in their tag: the
// kind's name, then the column name in the kind's colour (red text, blue decimal numbers,
// green dates, black others). A "TListBox" control that allows multiple selection is drawn in
// the check-box layout, every other control in the plain one. The reader is not consulted.
void DrawColumnListItem(const nDataRead::TdataRead* reader, TDC& dc, const std::string& controlClass,
                        const TListItemInfo& item, int state, const TRect& rectangle);

// The lines logged for work that is not available on a file and for files that could not be
// written back, oldest first.
const std::vector<std::string>& DataReadLogLines();
void ClearDataReadLogLines();
