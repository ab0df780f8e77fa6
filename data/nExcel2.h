// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "platform/Workbook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One worksheet of a workbook read and edited as a table, through the spreadsheet application
// of platform/Workbook.h: the first row of the sheet's used range holds the column names, every
// later row is one record. Columns and records count from 0 (column c is used-range column
// c + 1, record r used-range row r + 2).
//
// Workbooks of the older ".xls" format, and files the user may not write, are read only: every
// edit then does nothing. Changes are saved into the file when the workbook is closed (as
// ".xlsx"); a save that fails leaves the file as it was and the reason in `LastError`.
// Reads fail soft: an address outside the sheet, or no workbook, gives an empty text, 0 or an
// empty value.
namespace nExcel2 {

// A column's kind, decimals and width from the number format of its first record cell (cut at
// the first ";"): "0" or "%" integer (3), "-m" or ":" date (9), and a format holding the decimal
// separator a decimal number (6) with one decimal for the character after the separator and
// one for each "0" straight after that; every other format text (1).
struct ColumnShape {
    int kind = 1;
    int decimals = 0;
};
ColumnShape ShapeOfFormat(const std::string& format, char decimalSeparator);
// 4 for integers, 1 for yes/no, 8 for decimal numbers and dates, the sheet's column width for
// text.
int WidthOfShape(const ColumnShape& shape, double columnWidth);
// The name of a column whose name cell is empty, as the table reader names such a column when
// it writes a table: "COL" and the column's number from 0.
std::string UnnamedColumnName(int column);
// A cell's raw value as text: numbers in their shortest form, "True" or "False", texts as they
// stand, error codes; trimmed.
std::string CellText(const platform::WorkbookCell* cell);
// A cell's value by its number format: dates for numbers in a date format.
TVariant CellValue(const platform::WorkbookCell* cell);
// A text put into a cell as typed: a number with a point becomes a number, "TRUE" and "FALSE"
// flags, an empty text clears the value, anything else is text (a leading "=" included: this
// service computes no formulas).
void PutCellText(platform::WorkbookCell& cell, const std::string& text);

class Txls {
public:
    // Connects to the spreadsheet application.
    Txls();
    // Closes the workbook (saving changes) and lets the application go.
    ~Txls();
    Txls(const Txls&) = delete;
    Txls& operator=(const Txls&) = delete;

    void Connect();
    // Opens, reuses or creates the workbook (an empty name: a new one) and selects sheet 0. A
    // missing file is created as an empty workbook of one sheet. False, with no workbook open,
    // when that fails.
    bool OpenWorkbook(const std::string& fileName);
    // Saves the changes and closes; false when the save failed.
    bool CloseWorkbook();
    bool IsReadOnly() const;
    bool HasWorkbook() const { return m_workbook != nullptr; }
    int SheetCount() const;
    void SheetName(int index, std::string& name) const;
    // Selects and measures the sheet: trailing columns that hold no value are dropped (never
    // the first), then trailing records whose cells are all empty; nothing that holds a value is
    // left out. A column without a name cell is named by `UnnamedColumnName`.
    void SelectSheet(int index);
    int SelectedSheet() const { return m_sheetIndex; }

    int ColumnCount() const { return m_columnCount; }
    int32_t RecordCount() const { return m_recordCount; }
    void ColumnName(int column, std::string& name) const;
    void SetColumnName(int column, const std::string& name);
    int ColumnIndex(const std::string& name) const;
    int ColumnKind(int column) const;
    int ColumnWidth(int column) const;
    int ColumnDecimals(int column) const;
    // Writes the number format "0" or "0." and that many "0" to the whole column.
    void SetColumnDecimals(int column, int count);
    bool ColumnHasFormula(int column) const;
    bool ColumnIsPercent(int column) const;
    void DefineColumns(int count);

    void GetText(int column, int32_t record, std::string& text) const;
    void GetValue(int column, int32_t record, TVariant& value) const;
    void SetText(int column, int32_t record, const std::string& text);
    // The text read as a number with a point; 0 when it is none.
    double GetReal(int column, int32_t record) const;
    double GetDate(int column, int32_t record) const { return GetReal(column, record); }
    // The real as text with the column's decimals.
    void SetNumber(int column, int32_t record, double value);

    void SetRowCount(int32_t count);
    bool DeleteRow(int32_t record);
    void InsertRow(int32_t record);
    bool DeleteColumn(int column);
    int InsertColumn(int position, const std::string& name);
    // The column changes places with its right-hand neighbour, with its name, number format,
    // width and cells.
    bool MoveColumnRight(int column);
    bool SwapRows(int32_t first, int32_t second);

    bool ExcelAvailable = false;
    std::string FileName;
    std::string LastError;

private:
    bool Writable() const;
    const platform::WorkbookSheet* Sheet() const;
    platform::WorkbookSheet* Sheet();
    int AbsoluteColumn(int column) const { return m_range.firstColumn + column; }
    int AbsoluteRow(int32_t record) const { return m_range.firstRow + 1 + record; }
    const platform::WorkbookCell* CellOf(int column, int32_t record) const;
    bool IsCell(int column, int32_t record) const;
    void Changed();

    std::shared_ptr<platform::SpreadsheetApplication> m_application;
    std::shared_ptr<platform::Workbook> m_workbook;
    platform::WorkbookSheet::Range m_range;
    std::vector<int> m_decimals;
    std::vector<int> m_kinds;
    std::vector<int> m_widths;
    int m_sheetIndex = -1;
    int m_columnCount = 0;
    int32_t m_recordCount = 0;
};

} // namespace nExcel2
