// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "platform/Workbook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The reading side of a worksheet as a table, for the table import: as the workbook table of
// nExcel2.h, except that the used range is taken whole (empty trailing columns and rows stay),
// number formats are read with a point as decimal separator whatever the locale, a sheet can
// be found or added by name, and a workbook the spreadsheet application already held open is
// left open when the reader closes. Columns and data rows count from 0 within the used range,
// whose first row holds the column names.
namespace ad_Excel {

class Txls {
public:
    Txls();
    ~Txls();
    Txls(const Txls&) = delete;
    Txls& operator=(const Txls&) = delete;

    // A missing file is made as an empty workbook of one sheet; false when nothing could be opened.
    bool OpenWorkbook(const std::string& fileName);
    // The index of the sheet of that name; a missing one is added unless the workbook is read
    // only; -1 when there is no workbook or no sheet could be added.
    int FindOrAddSheet(const std::string& name);
    void SelectSheet(int index);
    void Close();

    int ColumnCount() const { return m_columnCount; }
    int32_t RowCount() const { return m_rowCount; }
    int ColumnType(int column) const;
    int ColumnDecimals(int column) const;
    int ColumnWidth(int column) const;
    void ColumnName(int column, std::string& name) const;
    bool ColumnIsCalculated(int column) const;
    // Empty outside the columns and data rows.
    void CellText(int column, int32_t row, std::string& text) const;
    // An empty text outside them.
    void CellValue(int column, int32_t row, TVariant& value) const;

    bool ExcelAvailable = false;
    bool AlreadyOpen = false;
    std::string FileName;
    std::string LastError;

private:
    const platform::WorkbookCell* CellOf(int column, int32_t row) const;
    const platform::WorkbookSheet* Sheet() const;

    std::shared_ptr<platform::SpreadsheetApplication> m_application;
    std::shared_ptr<platform::Workbook> m_workbook;
    platform::WorkbookSheet::Range m_range;
    int m_sheetIndex = -1;
    int m_columnCount = 0;
    int32_t m_rowCount = 0;
    std::vector<int> m_types;
    std::vector<int> m_decimals;
    std::vector<int> m_widths;
};

} // namespace ad_Excel
