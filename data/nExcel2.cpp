// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nExcel2.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"

#include <algorithm>
#include <cmath>

namespace nExcel2 {

namespace {

std::string Lower(const std::string& text) {
    return LowerText(text);
}

} // namespace

// The tests run in order and a later match wins, so a percent format with decimals ends as a
// decimal number, not an integer. With "." as separator, "0.00%" first gets kind 3 from the "%";
// then the separator at index 1 gives one decimal, the "0" at index 3 adds a second, "%" stops the
// loop, and the result is kind 6 with 2 decimals.
ColumnShape ShapeOfFormat(const std::string& format, char decimalSeparator) {
    // Without a ";" find gives npos and substr keeps the whole format.
    const std::string cut = format.substr(0, format.find(';'));
    ColumnShape shape;
    if (cut == "0" || cut.find('%') != std::string::npos)
        shape.kind = 3;
    if (cut.find("-m") != std::string::npos || cut.find(':') != std::string::npos)
        shape.kind = 9;
    const size_t separator = cut.find(decimalSeparator);
    if (separator != std::string::npos) {
        shape.kind = 3;
        shape.decimals = 1; // the character right after the separator counts, whatever it is
        for (size_t i = separator + 2; i < cut.size() && cut[i] == '0'; ++i)
            ++shape.decimals;
        shape.kind = 6;
    }
    return shape;
}

std::string UnnamedColumnName(int column) {
    return "COL" + std::to_string(column);
}

int WidthOfShape(const ColumnShape& shape, double columnWidth) {
    switch (shape.kind) {
    case 3:
        return 4;
    case 5:
        return 1;
    case 6:
    case 9:
        return 8;
    // Text columns take the sheet's own width, cut down to a whole number: 8.43 becomes 8.
    default:
        return static_cast<int>(columnWidth);
    }
}

// The number format plays no part here, so a date comes out as its plain serial number. GetReal
// and GetDate depend on that when they parse this text back.
std::string CellText(const platform::WorkbookCell* cell) {
    if (!cell)
        return {};
    switch (cell->type) {
    case platform::WorkbookCell::Type::Number:
        return platform::WorkbookNumberText(cell->number);
    case platform::WorkbookCell::Type::Boolean:
        return cell->number != 0 ? "True" : "False";
    case platform::WorkbookCell::Type::Text:
    case platform::WorkbookCell::Type::Error:
        return BasicTrimBlanks(cell->text);
    case platform::WorkbookCell::Type::Empty:
        break;
    }
    return {};
}

// Unlike CellText, this keeps the type and leaves the blanks around a text in place. A missing
// cell and an empty one both give a default TVariant.
TVariant CellValue(const platform::WorkbookCell* cell) {
    if (!cell)
        return TVariant();
    switch (cell->type) {
    case platform::WorkbookCell::Type::Number:
        return platform::IsDateFormat(cell->format) ? TVariant::Date(cell->number)
                                                    : TVariant::Real(cell->number);
    case platform::WorkbookCell::Type::Boolean:
        return TVariant::Boolean(cell->number != 0);
    case platform::WorkbookCell::Type::Text:
    case platform::WorkbookCell::Type::Error:
        return TVariant::Text(cell->text);
    case platform::WorkbookCell::Type::Empty:
        break;
    }
    return TVariant();
}

void PutCellText(platform::WorkbookCell& cell, const std::string& text) {
    // Everything but the number format is reset first, so no old formula, text or number survives
    // under the new type. The format stays, which is why a number put into a date cell is still
    // read as a date by CellValue.
    cell.formula.clear();
    cell.text.clear();
    cell.number = 0;
    const std::string upper = UpperText(text);
    double number = 0;
    if (text.empty()) {
        cell.type = platform::WorkbookCell::Type::Empty;
    } else if (ParseReal(text, number) && std::isfinite(number)) {
        cell.type = platform::WorkbookCell::Type::Number;
        cell.number = number;
    } else if (upper == "TRUE" || upper == "FALSE") {
        cell.type = platform::WorkbookCell::Type::Boolean;
        cell.number = upper == "TRUE" ? 1 : 0;
    } else {
        cell.type = platform::WorkbookCell::Type::Text;
        cell.text = text;
    }
}

Txls::Txls() {
    Connect();
}

Txls::~Txls() {
    if (ExcelAvailable)
        CloseWorkbook();
    m_application.reset();
}

void Txls::Connect() {
    CloseWorkbook();
    m_application = platform::SpreadsheetApplication::Active();
    ExcelAvailable = m_application != nullptr;
}

bool Txls::OpenWorkbook(const std::string& fileName) {
    LastError.clear();
    if (!m_application)
        return false;
    // File names keep their case: this file system tells names apart by it. They are compared
    // in lower case, as the spreadsheet application does.
    const bool named = !fileName.empty();
    const bool exists = named && FileIsThere(fileName);
    const auto& open = m_application->Workbooks();
    const bool firstIsSaved = !open.empty() && !open.front()->fullName.empty();
    const bool close = named ? (!exists || !m_application->FindOpen(fileName)) : firstIsSaved;
    if (close || (named && m_workbook && Lower(m_workbook->fullName) != Lower(fileName)))
        CloseWorkbook();

    std::shared_ptr<platform::Workbook> workbook;
    std::string error;
    if (!named) {
        workbook = !open.empty() && !firstIsSaved ? open.front() : m_application->Add();
    } else if (exists) {
        workbook = m_application->FindOpen(fileName);
        if (!workbook)
            workbook = m_application->Open(fileName, error);
    } else {
        workbook = m_application->CreateAndOpen(fileName, error);
    }
    if (!workbook) {
        LastError = error;
        m_workbook.reset();
        return false;
    }
    m_workbook = workbook;
    FileName = fileName;
    SelectSheet(0);
    return true;
}

bool Txls::CloseWorkbook() {
    if (!m_workbook)
        return true;
    if (m_workbook->readOnly)
        m_workbook->saved = true;
    std::string error;
    const bool saved = !m_application || m_application->Close(m_workbook, true, error);
    if (!saved)
        LastError = error;
    m_workbook.reset();
    m_decimals.clear();
    m_kinds.clear();
    m_widths.clear();
    m_columnCount = 0;
    m_recordCount = 0;
    m_sheetIndex = -1;
    return saved;
}

bool Txls::IsReadOnly() const {
    return m_workbook && m_workbook->readOnly;
}

bool Txls::Writable() const {
    return m_workbook && !m_workbook->readOnly && Sheet();
}

void Txls::Changed() {
    if (m_workbook)
        m_workbook->saved = false;
}

int Txls::SheetCount() const {
    return m_workbook ? static_cast<int>(m_workbook->sheets.size()) : 0;
}

void Txls::SheetName(int index, std::string& name) const {
    name.clear();
    if (m_workbook && index >= 0 && index < SheetCount())
        name = m_workbook->sheets[static_cast<size_t>(index)].name;
}

const platform::WorkbookSheet* Txls::Sheet() const {
    if (!m_workbook || m_sheetIndex < 0 || m_sheetIndex >= SheetCount())
        return nullptr;
    return &m_workbook->sheets[static_cast<size_t>(m_sheetIndex)];
}

platform::WorkbookSheet* Txls::Sheet() {
    return const_cast<platform::WorkbookSheet*>(static_cast<const Txls*>(this)->Sheet());
}

void Txls::SelectSheet(int index) {
    if (index < 0 || index >= SheetCount())
        return;
    m_sheetIndex = index;
    const platform::WorkbookSheet& sheet = *Sheet();
    m_range = sheet.UsedRange();
    // Only columns that hold nothing are dropped: a column without a name cell still holds
    // data (a sheet whose name row is shorter than its records, or opens with a title line).
    int lastFilled = m_range.firstColumn;
    for (const auto& [address, cell] : sheet.Cells())
        if (!CellText(&cell).empty() || !cell.formula.empty())
            lastFilled = std::max(lastFilled, address.second);
    DefineColumns(std::min(m_range.columns, lastFilled - m_range.firstColumn + 1));
    m_recordCount = m_range.rows - 1;
    while (m_recordCount > 0) {
        bool empty = true;
        std::string text;
        for (int column = 0; column < m_columnCount && empty; ++column) {
            GetText(column, m_recordCount - 1, text);
            empty = text.empty();
        }
        if (!empty)
            break;
        --m_recordCount;
    }
}

void Txls::DefineColumns(int count) {
    m_columnCount = std::max(0, count);
    m_decimals.assign(static_cast<size_t>(m_columnCount), 0);
    m_kinds.assign(static_cast<size_t>(m_columnCount), 1);
    m_widths.assign(static_cast<size_t>(m_columnCount), 0);
    const platform::WorkbookSheet* sheet = Sheet();
    if (!sheet)
        return;
    const char separator = nOS::EnsureOS().DecimalSeparator;
    for (int column = 0; column < m_columnCount; ++column) {
        const platform::WorkbookCell* first = sheet->Cell(AbsoluteRow(0), AbsoluteColumn(column));
        const ColumnShape shape = ShapeOfFormat(first ? first->format : std::string(), separator);
        m_kinds[static_cast<size_t>(column)] = shape.kind;
        m_decimals[static_cast<size_t>(column)] = shape.decimals;
        m_widths[static_cast<size_t>(column)] =
            WidthOfShape(shape, sheet->ColumnWidth(AbsoluteColumn(column)));
    }
}

bool Txls::IsCell(int column, int32_t record) const {
    return Sheet() && column >= 0 && column < m_columnCount && record >= 0 && record < m_recordCount;
}

const platform::WorkbookCell* Txls::CellOf(int column, int32_t record) const {
    return IsCell(column, record) ? Sheet()->Cell(AbsoluteRow(record), AbsoluteColumn(column)) : nullptr;
}

void Txls::ColumnName(int column, std::string& name) const {
    name.clear();
    if (Sheet() && column >= 0 && column < m_columnCount) {
        name = CellText(Sheet()->Cell(m_range.firstRow, AbsoluteColumn(column)));
        if (name.empty())
            name = UnnamedColumnName(column);
    }
}

void Txls::SetColumnName(int column, const std::string& name) {
    if (!Writable() || column < 0 || column >= m_columnCount)
        return;
    platform::WorkbookCell& cell = Sheet()->CellAt(m_range.firstRow, AbsoluteColumn(column));
    cell.type = platform::WorkbookCell::Type::Text;
    cell.text = name;
    cell.formula.clear();
    Changed();
}

int Txls::ColumnIndex(const std::string& name) const {
    const std::string wanted = Lower(name);
    std::string candidate;
    for (int column = 0; column < m_columnCount; ++column) {
        ColumnName(column, candidate);
        if (Lower(candidate) == wanted)
            return column;
    }
    return -1;
}

int Txls::ColumnKind(int column) const {
    return column >= 0 && column < m_columnCount ? m_kinds[static_cast<size_t>(column)] : 0;
}

int Txls::ColumnWidth(int column) const {
    return column >= 0 && column < m_columnCount ? m_widths[static_cast<size_t>(column)] : 0;
}

int Txls::ColumnDecimals(int column) const {
    return column >= 0 && column < static_cast<int>(m_decimals.size())
               ? m_decimals[static_cast<size_t>(column)]
               : 0;
}

void Txls::SetColumnDecimals(int column, int count) {
    if (!Writable() || column < 0 || column >= m_columnCount)
        return;
    count = std::clamp(count, 0, 30);
    m_decimals[static_cast<size_t>(column)] = count;
    Sheet()->SetColumnFormat(AbsoluteColumn(column),
                             count == 0 ? "0" : "0." + std::string(static_cast<size_t>(count), '0'));
    Changed();
}

bool Txls::ColumnHasFormula(int column) const {
    const platform::WorkbookCell* cell = CellOf(column, 0);
    return cell && !cell->formula.empty();
}

bool Txls::ColumnIsPercent(int column) const {
    const platform::WorkbookCell* cell = CellOf(column, 0);
    return cell && cell->format.find('%') != std::string::npos;
}

void Txls::GetText(int column, int32_t record, std::string& text) const {
    text = CellText(CellOf(column, record));
}

void Txls::GetValue(int column, int32_t record, TVariant& value) const {
    value = IsCell(column, record) ? CellValue(CellOf(column, record)) : TVariant::Text("");
}

void Txls::SetText(int column, int32_t record, const std::string& text) {
    if (!Writable() || !IsCell(column, record))
        return;
    PutCellText(Sheet()->CellAt(AbsoluteRow(record), AbsoluteColumn(column)), text);
    Changed();
}

double Txls::GetReal(int column, int32_t record) const {
    std::string text;
    GetText(column, record, text);
    double value = 0;
    return ParseReal(text, value) ? value : 0;
}

void Txls::SetNumber(int column, int32_t record, double value) {
    const int decimals = ColumnDecimals(column);
    // A date cut to the column's decimals loses part of its time, never its day: rounding
    // would move an afternoon to the next day.
    if (ColumnKind(column) == 9 && std::isfinite(value)) {
        const double scale = std::pow(10.0, decimals);
        value = std::floor(value * scale + 1e-9) / scale;
    }
    SetText(column, record, FormatFixed(value, decimals));
}

void Txls::SetRowCount(int32_t count) {
    if (Writable() && count >= 0)
        m_recordCount = count;
}

bool Txls::DeleteRow(int32_t record) {
    if (!Writable() || record < 0 || record >= m_recordCount)
        return false;
    Sheet()->DeleteRow(AbsoluteRow(record));
    --m_recordCount;
    Changed();
    return true;
}

void Txls::InsertRow(int32_t record) {
    if (!Writable() || record < 0)
        return;
    Sheet()->InsertRow(AbsoluteRow(record));
    ++m_recordCount;
    Changed();
}

bool Txls::DeleteColumn(int column) {
    if (!Writable() || column < 0 || column >= m_columnCount)
        return false;
    Sheet()->DeleteColumn(AbsoluteColumn(column));
    DefineColumns(m_columnCount - 1);
    Changed();
    return true;
}

int Txls::InsertColumn(int position, const std::string& name) {
    if (!Writable() || position < 0)
        return position;
    position = std::min(position, m_columnCount);
    Sheet()->InsertColumn(AbsoluteColumn(position));
    DefineColumns(m_columnCount + 1);
    SetColumnName(position, name);
    return position;
}

bool Txls::MoveColumnRight(int column) {
    if (!Writable() || column < 0 || column + 1 >= m_columnCount)
        return false;
    platform::WorkbookSheet& sheet = *Sheet();
    const int left = AbsoluteColumn(column);
    // Taken out, the neighbour moved left, and put back on its right.
    sheet.InsertColumn(left + 2);
    for (const auto& [address, cell] : std::map(sheet.Cells()))
        if (address.second == left)
            sheet.CellAt(address.first, left + 2) = cell;
    sheet.SetColumnWidth(left + 2, sheet.ColumnWidth(left));
    sheet.DeleteColumn(left);
    DefineColumns(m_columnCount);
    Changed();
    return true;
}

bool Txls::SwapRows(int32_t first, int32_t second) {
    if (!Writable() || first == second || !IsCell(0, first) || !IsCell(0, second))
        return false;
    platform::WorkbookSheet& sheet = *Sheet();
    for (int column = 0; column < m_columnCount; ++column) {
        platform::WorkbookCell a = sheet.CellAt(AbsoluteRow(first), AbsoluteColumn(column));
        platform::WorkbookCell b = sheet.CellAt(AbsoluteRow(second), AbsoluteColumn(column));
        sheet.CellAt(AbsoluteRow(first), AbsoluteColumn(column)) = b;
        sheet.CellAt(AbsoluteRow(second), AbsoluteColumn(column)) = a;
    }
    Changed();
    return true;
}

} // namespace nExcel2
