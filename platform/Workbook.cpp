// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Workbook.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

// Keeps workbooks in memory and runs the application object that lists the open ones. Opening
// reads a file's first four bytes, hands the file to the reader that fits them and puts the result
// on the list; closing takes a workbook off the list whether or not its save worked. Sheets hold
// their cells in a map sorted by row, then column, and range lookups and row or column moves build
// on that. Sheet edits do not touch the workbook's `saved` flag, so code that changes cells must
// set it to false itself, or `Close` skips the save.
std::unique_ptr<Workbook> LoadXlsxFile(const std::string& path, std::string& error);
std::unique_ptr<Workbook> LoadXlsFile(const std::string& path, std::string& error);

namespace {

// Only A to Z change; the bytes of other letters pass through as they are, so `FindOpen` tells "É"
// from "é".
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves every cell key at or past `from` by `by` along one axis; cells moved before `from`
// (a deletion) are dropped.
template <typename Map, typename Key> Map Shifted(const Map& cells, int from, int by, Key key) {
    // A map's keys cannot be changed in place, so the cells are copied into a new map. Pointers
    // and references from `Cell` and `CellAt` end when the caller assigns the result over the old
    // map.
    Map moved;
    for (const auto& [address, cell] : cells) {
        auto place = address;
        int& along = key(place);
        if (along >= from) {
            // Works for steps of one only: deleting row 3 drops its cells here and moves row 4
            // into 3, so no two cells land on one key and `emplace` loses nothing.
            if (by < 0 && along == from)
                continue;
            along += by;
        }
        moved.emplace(place, cell);
    }
    return moved;
}

// The same move for maps keyed by column alone. With values at 2, 3 and 4, deleting 3 keeps 2,
// drops 3 and puts the value of 4 at 3; inserting at 3 leaves 3 without a value, so its width
// falls back to the default.
template <typename Value>
std::map<int, Value> ShiftedColumns(const std::map<int, Value>& values, int from, int by) {
    std::map<int, Value> moved;
    for (const auto& [column, value] : values) {
        if (column < from)
            moved.emplace(column, value);
        else if (!(by < 0 && column == from))
            moved.emplace(column + by, value);
    }
    return moved;
}

} // namespace

const WorkbookCell* WorkbookSheet::Cell(int row, int column) const {
    const auto found = m_cells.find({row, column});
    return found == m_cells.end() ? nullptr : &found->second;
}

WorkbookCell& WorkbookSheet::CellAt(int row, int column) {
    auto [place, made] = m_cells.try_emplace({row, column});
    // Only a new cell takes the column's format; one that was there keeps its own, even if it
    // differs.
    if (made) {
        const auto format = m_columnFormats.find(column);
        if (format != m_columnFormats.end())
            place->second.format = format->second;
    }
    return place->second;
}

// Column widths stay, but the column formats go too, so a cell made afterwards starts without a
// format.
void WorkbookSheet::ClearCells() {
    m_cells.clear();
    m_columnFormats.clear();
}

WorkbookSheet::Range WorkbookSheet::UsedRange() const {
    Range range;
    if (m_cells.empty())
        return range;
    // Keys sort by row first, so the first and last entries give the rows at once, while the
    // columns need the scan below. Cells B3 and D5 alone give first row 3, first column 2, and 3
    // rows by 3 columns.
    int firstRow = m_cells.begin()->first.first;
    int lastRow = m_cells.rbegin()->first.first;
    int firstColumn = m_cells.begin()->first.second;
    int lastColumn = firstColumn;
    for (const auto& [address, cell] : m_cells) {
        firstColumn = std::min(firstColumn, address.second);
        lastColumn = std::max(lastColumn, address.second);
    }
    range.firstRow = firstRow;
    range.firstColumn = firstColumn;
    range.rows = lastRow - firstRow + 1;
    range.columns = lastColumn - firstColumn + 1;
    return range;
}

void WorkbookSheet::DeleteRow(int row) {
    m_cells = Shifted(m_cells, row, -1, [](std::pair<int, int>& a) -> int& { return a.first; });
}

void WorkbookSheet::InsertRow(int row) {
    m_cells = Shifted(m_cells, row, 1, [](std::pair<int, int>& a) -> int& { return a.first; });
}

// Widths and formats belong to columns, so all three maps move together; otherwise a width would
// end up on the neighbouring column.
void WorkbookSheet::DeleteColumn(int column) {
    m_cells = Shifted(m_cells, column, -1, [](std::pair<int, int>& a) -> int& { return a.second; });
    m_widths = ShiftedColumns(m_widths, column, -1);
    m_columnFormats = ShiftedColumns(m_columnFormats, column, -1);
}

void WorkbookSheet::InsertColumn(int column) {
    m_cells = Shifted(m_cells, column, 1, [](std::pair<int, int>& a) -> int& { return a.second; });
    m_widths = ShiftedColumns(m_widths, column, 1);
    m_columnFormats = ShiftedColumns(m_columnFormats, column, 1);
}

double WorkbookSheet::ColumnWidth(int column) const {
    const auto found = m_widths.find(column);
    return found == m_widths.end() ? 8.43 : found->second;
}

void WorkbookSheet::SetColumnWidth(int column, double width) {
    m_widths[column] = width;
}

// The format is stored for cells that `CellAt` makes later and written over the format of those
// already there.
void WorkbookSheet::SetColumnFormat(int column, const std::string& format) {
    m_columnFormats[column] = format;
    for (auto& [address, cell] : m_cells)
        if (address.second == column)
            cell.format = format;
}

int Workbook::SheetIndex(const std::string& sheetName) const {
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].name == sheetName)
            return static_cast<int>(i);
    return -1;
}

// Adding to the vector can move the sheets in memory, so references to sheets taken earlier,
// including one returned from here, must not be used after another sheet is added.
WorkbookSheet& Workbook::AddSheet() {
    std::string name;
    for (int number = 1;; ++number) {
        name = "Sheet" + std::to_string(number);
        if (SheetIndex(name) < 0)
            break;
    }
    sheets.emplace_back();
    sheets.back().name = name;
    saved = false;
    return sheets.back();
}

std::unique_ptr<Workbook> LoadWorkbook(const std::string& path, std::string& error) {
    error.clear();
    const std::string native = NativePath(path);
    char magic[4] = {};
    const int handle = OpenFileHandle(native, OpenMode::Read);
    if (handle < 0) {
        error = NameOf(path) + ": the file cannot be read";
        return nullptr;
    }
    // A file shorter than four bytes fails both tests below and is reported as no workbook.
    const int64_t got = ReadHandle(handle, magic, 4);
    CloseHandle(handle);
    std::unique_ptr<Workbook> workbook;
    if (got == 4 && magic[0] == 'P' && magic[1] == 'K')
        workbook = LoadXlsxFile(native, error);
    else if (got == 4 && static_cast<unsigned char>(magic[0]) == 0xD0 &&
             static_cast<unsigned char>(magic[1]) == 0xCF && static_cast<unsigned char>(magic[2]) == 0x11 &&
             static_cast<unsigned char>(magic[3]) == 0xE0)
        workbook = LoadXlsFile(native, error);
    else
        error = NameOf(path) + ": the file is no workbook";
    // Set after the reader returns: the name is the path as the caller gave it, not the native
    // one, because `FindOpen` compares against it. A read-only mark from the reader is kept even
    // when the file itself can be written.
    if (workbook) {
        workbook->fullName = path;
        workbook->readOnly = workbook->readOnly || IsReadOnlyFile(native);
        workbook->saved = true;
    }
    return workbook;
}

double WorkbookDateSerial(int year, int month, int day, int hour, int minute, double second) {
    // Days from the civil calendar (proleptic Gregorian), counted from 30 December 1899.
    const int y = month <= 2 ? year - 1 : year;
    // Years are counted from March, which puts the leap day last, and in eras of 400 years (146097
    // days). Subtracting 399 makes the division round down for negative years. For 1 January 1970,
    // y is 1969, era 4, year of era 369, day of year 306 and day of era 135080, which gives 0 days
    // and the serial 25569; noon of that day is 25569.5.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468; // since 1 January 1970
    return static_cast<double>(days + 25569) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Scans for the first date or time letter that is not literal text. "0.00", "[Red]0.00" and a
// quoted "day" give false; "yyyy-mm-dd" gives true at its first letter, and "[h]:mm" at the h that
// directly follows the bracket.
bool IsDateFormat(const std::string& format) {
    bool quoted = false;
    int bracket = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\' || c == '_' || c == '*')
            ++i; // the next character is shown as it is
        else if (c == '[')
            ++bracket;
        else if (c == ']')
            bracket = std::max(0, bracket - 1);
        else if (bracket == 0 && std::string("dmyhsDMYHS").find(c) != std::string::npos)
            return true;
        else if (bracket > 0 && std::string("hmsHMS").find(c) != std::string::npos && i > 0 &&
                 format[i - 1] == '[')
            return true; // elapsed time, "[h]:mm"
    }
    return false;
}

std::string WorkbookNumberText(double number) {
    if (!std::isfinite(number))
        return "#NUM!";
    // Whole numbers are printed in full here, since the shortest form below would turn 100000 into
    // "1e+05". Below 1e15 a double holds them exactly. Negative zero is shown as "0".
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.0f", number);
        return digits == std::string("-0") ? "0" : digits;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    // `to_chars` writes no terminating zero, so its end pointer sets the length. 1e20 becomes
    // "1E+20".
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    if (e != std::string::npos)
        text[e] = 'E';
    return text;
}

std::shared_ptr<SpreadsheetApplication> SpreadsheetApplication::Active() {
    // A weak pointer, so that this static does not keep the application alive: it ends with its
    // last user, and the next call makes a fresh one with no workbooks.
    static std::weak_ptr<SpreadsheetApplication> running;
    std::shared_ptr<SpreadsheetApplication> application = running.lock();
    if (!application) {
        application = std::make_shared<SpreadsheetApplication>();
        running = application;
    }
    return application;
}

// A spreadsheet program that quits under remote control drops its unsaved changes.
SpreadsheetApplication::~SpreadsheetApplication() = default;

std::shared_ptr<Workbook> SpreadsheetApplication::FindOpen(const std::string& path) const {
    const std::string wanted = Lower(path);
    // Unsaved workbooks have no name and are skipped, or an empty path would match them. Paths are
    // compared as spelled, without resolving links or relative parts.
    for (const auto& workbook : m_workbooks)
        if (!workbook->fullName.empty() && Lower(workbook->fullName) == wanted)
            return workbook;
    return nullptr;
}

// Does not look for a workbook already open: opening one path twice gives two separate workbooks,
// of which `FindOpen` answers the older.
std::shared_ptr<Workbook> SpreadsheetApplication::Open(const std::string& path, std::string& error) {
    std::shared_ptr<Workbook> workbook = LoadWorkbook(path, error);
    if (workbook)
        m_workbooks.push_back(workbook);
    return workbook;
}

std::shared_ptr<Workbook> SpreadsheetApplication::Add() {
    auto workbook = std::make_shared<Workbook>();
    workbook->kind = Workbook::FileKind::Xlsx;
    workbook->sheets.emplace_back();
    workbook->sheets.back().name = "Sheet1";
    m_workbooks.push_back(workbook);
    return workbook;
}

std::shared_ptr<Workbook> SpreadsheetApplication::CreateAndOpen(const std::string& path, std::string& error) {
    std::shared_ptr<Workbook> made = Add();
    const bool written = SaveAs(*made, path, error);
    // `Close` clears the error it is given, so it gets one of its own and the reason of a failed
    // `SaveAs` still reaches the caller.
    std::string ignored;
    Close(made, false, ignored);
    return written ? Open(path, error) : nullptr;
}

bool SpreadsheetApplication::Close(const std::shared_ptr<Workbook>& workbook, bool saveChanges,
                                   std::string& error) {
    error.clear();
    bool kept = true;
    if (workbook && saveChanges && !workbook->saved && !workbook->readOnly && !workbook->fullName.empty())
        kept = SaveAs(*workbook, workbook->fullName, error);
    // Runs after a failed save as well. Others who hold the shared pointer can go on using the
    // workbook; a null one removes nothing.
    m_workbooks.erase(std::remove(m_workbooks.begin(), m_workbooks.end(), workbook), m_workbooks.end());
    return kept;
}

bool SpreadsheetApplication::SaveAs(Workbook& workbook, const std::string& path, std::string& error) {
    if (!SaveWorkbookAs(workbook, path, error))
        return false;
    // Changed only after the write succeeded, so a failed save leaves the workbook with its old
    // name and flags. A workbook read from ".xls" becomes an ordinary writable ".xlsx" one here.
    workbook.fullName = path;
    workbook.kind = Workbook::FileKind::Xlsx;
    workbook.readOnly = false;
    workbook.saved = true;
    return true;
}

} // namespace platform
