// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_Excel.h"

#include "base/bbase.h"
#include "data/nExcel2.h"

namespace ad_Excel {

// Reads a worksheet as a table through the running spreadsheet application: OpenWorkbook gets a
// workbook and selects its first sheet, SelectSheet measures the used range and settles a shape
// for its columns, and the cell methods then translate column and row numbers into places on the
// sheet. OpenWorkbook needs ExcelAvailable to be true. Counts and shapes date from the last
// SelectSheet, while cell contents are read at the time of asking. AlreadyOpen decides whether
// Close also closes the workbook in the application.
Txls::Txls() : m_application(platform::SpreadsheetApplication::Active()) {
    ExcelAvailable = m_application != nullptr;
}

Txls::~Txls() {
    Close();
}

bool Txls::OpenWorkbook(const std::string& fileName) {
    LastError.clear();
    const bool named = !fileName.empty();
    const bool exists = named && FileIsThere(fileName);
    // The lookup comes before Close, so that reopening the workbook this reader already holds
    // keeps it instead of closing it. AlreadyOpen then becomes true, and a later Close leaves that
    // workbook open.
    std::shared_ptr<platform::Workbook> held = named && exists ? m_application->FindOpen(fileName) : nullptr;
    const auto& open = m_application->Workbooks();
    const bool firstIsSaved = !open.empty() && !open.front()->fullName.empty();
    if (!(held && held == m_workbook))
        Close();

    std::shared_ptr<platform::Workbook> workbook;
    std::string error;
    AlreadyOpen = false;
    if (!named) {
        workbook = !open.empty() && !firstIsSaved ? open.front() : m_application->Add();
    } else if (held) {
        workbook = held;
        AlreadyOpen = true;
    } else if (exists) {
        workbook = m_application->Open(fileName, error);
    } else {
        workbook = m_application->CreateAndOpen(fileName, error);
    }
    // Close has run on this path, so a failure leaves the reader without a workbook; FileName
    // keeps its former text.
    if (!workbook) {
        LastError = error;
        return false;
    }
    m_workbook = workbook;
    FileName = fileName;
    SelectSheet(0);
    return true;
}

// The sheet is not selected here: the caller passes the index to SelectSheet to read it.
int Txls::FindOrAddSheet(const std::string& name) {
    if (!m_workbook)
        return -1;
    const int found = m_workbook->SheetIndex(name);
    if (found >= 0 || m_workbook->readOnly)
        return found;
    m_workbook->AddSheet().name = name;
    return static_cast<int>(m_workbook->sheets.size()) - 1;
}

const platform::WorkbookSheet* Txls::Sheet() const {
    if (!m_workbook || m_sheetIndex < 0 || m_sheetIndex >= static_cast<int>(m_workbook->sheets.size()))
        return nullptr;
    return &m_workbook->sheets[static_cast<size_t>(m_sheetIndex)];
}

// An index out of range leaves the former selection and its counts as they were.
void Txls::SelectSheet(int index) {
    if (!m_workbook || index < 0 || index >= static_cast<int>(m_workbook->sheets.size()))
        return;
    m_sheetIndex = index;
    const platform::WorkbookSheet& sheet = *Sheet();
    m_range = sheet.UsedRange();
    m_columnCount = m_range.columns;
    // The first row holds the names, so a used range of 5 rows gives 4 data rows.
    m_rowCount = m_range.rows - 1;
    m_types.assign(static_cast<size_t>(m_columnCount), 1);
    m_decimals.assign(static_cast<size_t>(m_columnCount), 0);
    m_widths.assign(static_cast<size_t>(m_columnCount), 0);
    for (int column = 0; column < m_columnCount; ++column) {
        // The number format in the first data row alone shapes the whole column; later rows have
        // no influence.
        const platform::WorkbookCell* first = sheet.Cell(m_range.firstRow + 1, m_range.firstColumn + column);
        const nExcel2::ColumnShape shape = nExcel2::ShapeOfFormat(first ? first->format : std::string(), '.');
        m_types[static_cast<size_t>(column)] = shape.kind;
        m_decimals[static_cast<size_t>(column)] = shape.decimals;
        m_widths[static_cast<size_t>(column)] =
            nExcel2::WidthOfShape(shape, sheet.ColumnWidth(m_range.firstColumn + column));
    }
}

void Txls::Close() {
    if (m_workbook && !AlreadyOpen) {
        if (m_workbook->readOnly)
            m_workbook->saved = true;
        std::string error;
        if (!m_application->Close(m_workbook, true, error))
            LastError = error;
    }
    // The reader lets go even when closing failed. A column count of 0 makes the column methods
    // answer as for a missing column, so the shape vectors need no clearing.
    m_workbook.reset();
    m_sheetIndex = -1;
    m_columnCount = 0;
    m_rowCount = 0;
}

int Txls::ColumnType(int column) const {
    return column >= 0 && column < m_columnCount ? m_types[static_cast<size_t>(column)] : 0;
}

int Txls::ColumnDecimals(int column) const {
    return column >= 0 && column < m_columnCount ? m_decimals[static_cast<size_t>(column)] : 0;
}

int Txls::ColumnWidth(int column) const {
    return column >= 0 && column < m_columnCount ? m_widths[static_cast<size_t>(column)] : 0;
}

void Txls::ColumnName(int column, std::string& name) const {
    name.clear();
    if (Sheet() && column >= 0 && column < m_columnCount)
        name = nExcel2::CellText(Sheet()->Cell(m_range.firstRow, m_range.firstColumn + column));
}

const platform::WorkbookCell* Txls::CellOf(int column, int32_t row) const {
    if (!Sheet() || column < 0 || column >= m_columnCount || row < 0 || row >= m_rowCount)
        return nullptr;
    // With a used range starting at sheet row 3, data row 0 lies in sheet row 4.
    return Sheet()->Cell(m_range.firstRow + 1 + row, m_range.firstColumn + column);
}

bool Txls::ColumnIsCalculated(int column) const {
    const platform::WorkbookCell* cell = CellOf(column, 0);
    return cell && !cell->formula.empty();
}

void Txls::CellText(int column, int32_t row, std::string& text) const {
    text = nExcel2::CellText(CellOf(column, row));
}

void Txls::CellValue(int column, int32_t row, TVariant& value) const {
    // The bounds are tested here too, because a null from CellOf does not tell an absent cell
    // inside the table from a place outside it.
    const bool inside = Sheet() && column >= 0 && column < m_columnCount && row >= 0 && row < m_rowCount;
    value = inside ? nExcel2::CellValue(CellOf(column, row)) : TVariant::Text("");
}

} // namespace ad_Excel
