// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/DbfFile.h"
#include "data/ad_base.h"
#include "data/nAmend.h"

#include <cstdint>
#include <string>
#include <vector>

// The newer dBase table class and builder: the same file format and record rules as the older
// class of ndDBF.h, with the columns described by the column model. Text is stored without the
// OEM conversion: in the code page the table names (its ".cpg", else its language driver byte),
// else Windows-1252; memory holds UTF-8.
// Only field and record access.
namespace ad_DBF {

class TdbfMake {
public:
    // The field list lies in the temporary-data folder.
    TdbfMake();
    ~TdbfMake();
    TdbfMake(const TdbfMake&) = delete;
    TdbfMake& operator=(const TdbfMake&) = delete;

    // The name is cut to 11 characters, upper-cased and its blanks made "_".
    void AddFieldLine(const std::string& name, char letter, int width, int decimals);
    // Writes the table when lines were added, keeping its record length; the field list is
    // deleted in every case.
    bool WriteTable(const std::string& tableFile);
    int RecordLength() const { return m_recordLength; }
    const std::string& LastError() const { return m_error; }
    const std::string& FieldListName() const { return m_fieldList; }

private:
    std::string m_fieldList;
    std::string m_lines;
    int m_lineCount = 0;
    uint16_t m_recordLength = 0;
    std::string m_error;
};

class Tdbf {
public:
    Tdbf();
    ~Tdbf();
    Tdbf(const Tdbf&) = delete;
    Tdbf& operator=(const Tdbf&) = delete;

    // As the older class: a missing or empty file leaves the table closed; a read-only one is
    // worked on through a copy in the temporary-data folder. False when the file is no table.
    bool OpenTableFile(const std::string& fileName);
    const std::string& LastError() const { return m_error; }
    const std::string& FileName() const { return m_fileName; }
    bool IsOpen() const { return m_file.IsOpen(); }
    void Close() { m_file.CloseFile(); }
    TableCodePage CodePage() const { return m_codePage; }
    const Tcolumns& Columns() const { return m_columns; }

    int FieldTotal() const { return m_columns.Count(); }
    std::string FieldName(int column) const { return m_columns.ColumnName(column); }
    int FieldIndex(const std::string& name) const { return m_columns.IndexOfName(name); }
    int FieldKind(int column) const;
    int32_t RecordTotal() const { return m_records.RecordCount(); }
    int32_t RecordAtPosition() const { return m_records.CurrentRecord(); }
    bool IsLiveRecord(int32_t record) { return m_records.RecordIsLive(record); }

    bool ReadValid() const { return m_readValid; }
    std::string FieldAsText(int column, int32_t record);
    int32_t FieldAsInteger(int column, int32_t record);
    double FieldAsReal(int column, int32_t record);
    bool FieldAsLogical(int column, int32_t record);
    TDateTime FieldAsDate(int column, int32_t record);
    TDateTime DateFromText(const std::string& text);
    // By kind; a date that does not read gives a null value.
    void FieldAsValue(int column, int32_t record, TVariant& value);

    bool PutText(int column, int32_t record, const std::string& text);
    bool PutInteger(int column, int32_t record, int64_t value);
    bool PutReal(int column, int32_t record, double value);
    bool PutLogical(int column, int32_t record, bool flag);
    bool PutDate(int column, int32_t record, TDateTime date);
    // Throws TVariantError when the value does not convert to the column's kind.
    bool PutValue(int column, int32_t record, const TVariant& value);
    static std::string DateToText(TDateTime date);

    int32_t AddRecord(std::vector<uint8_t>& buffer) { return m_records.AppendRecord(buffer); }
    int32_t AddBlankRecord();
    bool RemoveRecord(int32_t record) { return m_records.DeleteRecord(record); }

private:
    Tamend m_file;
    TdbfRecords m_records{m_file};
    std::string m_fileName;
    bool m_readValid = false;
    Tcolumns m_columns;
    std::string m_error;
    TableCodePage m_codePage = TableCodePage::Windows1252;
};

} // namespace ad_DBF
