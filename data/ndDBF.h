// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/DbfFile.h"
#include "data/nAmend.h"
#include "data/ndColumn.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// dBase III tables: the empty-table writer, the older table builder and the older table class,
// which most of the program uses to read and write attribute fields.
//
// Text on disk: a table that names its code page is read and written in that one: a ".cpg"
// file beside it ("CP1252", "UTF-8", "850" and their usual spellings, as other programs write
// them), else the header's language driver (87 or 3 for Windows-1252, 2 for OEM 850); any other
// table in the code page of the preference that every table reader reads
// (`PreferredTableCodePage`, Windows-1252 unless the user chose another). A UTF-8 table's fields are cut to
// their width between characters. In memory text is UTF-8.

// Creates (replacing) the table file with the header, descriptors and terminator for the lines
// of the field list; the result is the record length, 0 when nothing was written. A list
// whose width does not fit a byte (above 255), or whose names are equal once stored, is
// refused with the fault in the error text and the target left as it was.
int WriteDbfHeader(const std::string& tableFile, const std::string& fieldListFile,
                   std::string* error = nullptr);

// A fresh name "def" + a random number + ".txt" in the folder for a builder's field list.
std::string DbfWorkFieldListName(const std::string& folder);

// The date as the eight digits of a date field (year as plain number, month, day).
std::string DbfDateText(TDateTime date);
// The field text of a value of the kind without writing it; false when the value does not
// convert or a number does not fit the width.
bool VariantToDbfText(const TVariant& value, int kind, int width, int decimals, std::string& text);

// Opens the table and adds the columns of the text: a field-list file when the text holds no
// comma and names one, else one field-list line.
bool AddColumnsToDbf(const std::string& tableFile, const std::string& text);

namespace ndDBF {

// Collects a field list in a work file of its own and writes an empty table from it.
class TdbfMake {
public:
    TdbfMake();
    ~TdbfMake();
    TdbfMake(const TdbfMake&) = delete;
    TdbfMake& operator=(const TdbfMake&) = delete;

    // Appends the line name,width,letter,decimals unchanged.
    void AddField(const std::string& name, char letter, int width, int decimals);
    // Writes the table when lines were added; the field list is deleted in every case.
    bool MakeTable(const std::string& tableFile);
    const std::string& FieldListName() const { return m_fieldList; }
    const std::string& LastError() const { return m_error; }

private:
    std::string m_fieldList;
    std::string m_lines;
    int m_lineCount = 0;
    std::string m_error;
};

// The older table class. Records and columns count from 0; record -3 is the current record,
// worked out from the file position, and every field access leaves the position just after
// the field. Reads fail soft: neutral values and ReadValid false.
class Tdbf : public Tamend {
public:
    Tdbf();
    ~Tdbf() override;

    // Opens the table; an empty name, "none", a missing or empty file leaves the object without
    // file, columns or records. A read-only file is worked on through a copy in the temporary
    // folder. False, with LastError naming the fault, when the file is no readable table.
    bool OpenTable(const std::string& fileName);
    const std::string& LastError() const { return m_error; }
    // The code page of the open table's text: the one it names, else the switch's.
    TableCodePage CodePage() const;

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    int ColumnIndex(const std::string& name) const;
    int ColumnKind(int column) const;
    const columnSet& Columns() const { return m_records.Columns(); }
    int32_t RecordCount() const;
    int32_t CurrentRecord() const;
    bool GoToRecord(int32_t record);
    int32_t NextRecord();
    bool RecordIsLive(int32_t record);
    int32_t HeaderRecordCount() const { return m_records.HeaderRecordCount(); }

    bool ReadValid() const { return m_readValid; }
    std::string ReadText(int column, int32_t record);
    int32_t ReadInteger(int column, int32_t record);
    double ReadReal(int column, int32_t record);
    bool ReadLogical(int column, int32_t record);
    // Today when the field is empty or no date (ReadValid false).
    TDateTime ReadDate(int column, int32_t record);
    TDateTime DateOfText(const std::string& text);
    // The value by kind; a date that does not read gives a null value rather than today, so
    // that copies never turn an empty date into a real one. Other kinds leave the value.
    void ReadVariant(int column, int32_t record, TVariant& value);
    int32_t FindRecord(int column, const std::string& value);

    bool WriteText(int column, int32_t record, const std::string& text);
    // Numbers that do not fit the width are refused: nothing is written and the result is false.
    bool WriteInteger(int column, int32_t record, int64_t value);
    bool WriteReal(int column, int32_t record, double value);
    bool WriteLogical(int column, int32_t record, bool flag);
    bool WriteDate(int column, int32_t record, TDateTime date);
    // A value that does not convert writes nothing; the result tells.
    bool WriteVariant(int column, int32_t record, const TVariant& value);
    // The field bytes (of the column's width) that `WriteVariant` would write; false, with
    // nothing made, when the value does not convert.
    bool EncodeField(int column, const TVariant& value, std::string& bytes) const;
    bool WriteDefault(int column, int32_t record);

    // The stored bytes of the record, its delete flag first; false outside the records.
    bool ReadRecord(int32_t record, std::vector<uint8_t>& buffer);
    int32_t AppendRecord(std::vector<uint8_t>& buffer);
    int32_t AppendBlankRecord();
    // Whole records (each `RecordLength` bytes, delete flag first) written after the last one
    // in one write, the header's count once; the index of the first, -1 when nothing was written.
    int32_t AppendRecords(const std::vector<uint8_t>& records);
    int32_t RecordLength() const { return m_records.RecordLength(); }
    bool InsertBlankRecord(int32_t record);
    bool DeleteRecord(int32_t record);
    bool SwapRecords(int32_t first, int32_t second);

    // Writes (replacing) a comma-separated text of the whole table, lines ending CR LF.
    bool ExportCsv(const std::string& fileName, bool withHeader);

    // Column changes; each marks the table changed. The rebuilding ones copy the live records
    // into a new table and replace the file with it whole; a failure leaves the table as it was.
    bool InsertColumn(int position, int kind, int width, int decimals, const std::string& name);
    bool DeleteColumn(int column);
    bool ChangeColumn(int column, int kind, int width, int decimals, const std::string& name);
    bool MoveColumnLeft(int column);
    bool MoveColumnRight(int column);
    // The table's field list with one column inserted (kind not -1), replaced (position
    // 10000 + p) or left out (kind -1); the result is the width written for the new column,
    // -1 when the file cannot be written.
    int WriteFieldList(const std::string& fileName, int position, int kind, int width, int decimals,
                       const std::string& name);
    bool AddColumnsFromList(const std::string& fieldListFile);

private:
    int KindOf(int column) const;
    // Builds the table of the field list beside the old one, each record by `build`, lets
    // `finish` change the built table while it is still apart, then puts it in the old one's place.
    bool RebuildFrom(const std::string& fieldList,
                     const std::function<void(const std::vector<uint8_t>&, std::vector<uint8_t>&)>& build,
                     const std::function<bool(Tdbf& built)>& finish = {});
    bool ReplaceTableWith(const std::string& builtTable);

    TdbfRecords m_records{*this};
    bool m_readValid = false;
    std::string m_error;
    std::optional<TableCodePage> m_namedCodePage;
    // Read when the table is opened, so that no field read looks up the preference.
    TableCodePage m_preferredCodePage = TableCodePage::Windows1252;
};

} // namespace ndDBF
