// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The spreadsheet service the table classes stand on: workbooks of worksheets of cells, read
// from ".xlsx" files (the zip package of XML parts) and ".xls" files (the older binary
// format), written as ".xlsx" only. Only data is read: formulas are kept as their text beside
// the value the file cached, and nothing a workbook holds is ever run.
//
// Rows and columns count from 1, as the spreadsheet's own addresses do ("B3" is row 3, column
// 2). Numbers are doubles; dates are day numbers since 30 December 1899 with the time of day as
// the fraction, told from other numbers only by their number format.
//
// Bad input: a file that is no workbook, or whose parts are damaged or would expand past the
// limits below, gives no workbook and an error naming the file and the fault.
namespace platform {

struct WorkbookCell {
    enum class Type { Empty, Number, Text, Boolean, Error };
    Type type = Type::Empty;
    double number = 0;   // numbers, and 0 or 1 for booleans
    std::string text;    // texts, and the code of an error ("#DIV/0!")
    std::string format;  // the number format code; empty means "General"
    std::string formula; // without its leading "="; empty when the cell holds none

    bool HasValue() const { return type != Type::Empty; }
};

class WorkbookSheet {
public:
    // The cells that hold a value, a formula or a number format: the first and last row and
    // column of them. A sheet without any has the one cell A1 as its used range.
    struct Range {
        int firstRow = 1;
        int firstColumn = 1;
        int rows = 1;
        int columns = 1;
    };

    std::string name;

    const WorkbookCell* Cell(int row, int column) const;
    // Made (empty, with the column's format) when missing.
    WorkbookCell& CellAt(int row, int column);
    void ClearCells();
    Range UsedRange() const;
    bool IsEmpty() const { return m_cells.empty(); }
    size_t CellCount() const { return m_cells.size(); }
    const std::map<std::pair<int, int>, WorkbookCell>& Cells() const { return m_cells; }

    // Whole rows and columns move up, down, left or right as in the spreadsheet.
    void DeleteRow(int row);
    void InsertRow(int row);
    void DeleteColumn(int column);
    void InsertColumn(int column);

    // In characters of the standard font; 8.43 unless set.
    double ColumnWidth(int column) const;
    void SetColumnWidth(int column, double width);
    const std::map<int, double>& ColumnWidths() const { return m_widths; }
    // The number format of a whole column: every cell of it now and every cell made later.
    void SetColumnFormat(int column, const std::string& format);

private:
    std::map<std::pair<int, int>, WorkbookCell> m_cells; // (row, column)
    std::map<int, double> m_widths;
    std::map<int, std::string> m_columnFormats;
};

class Workbook {
public:
    enum class FileKind { None, Xls, Xlsx };

    std::vector<WorkbookSheet> sheets;
    // The file the workbook was read from or last saved to; empty for one never saved.
    std::string fullName;
    FileKind kind = FileKind::None;
    // Changes cannot be saved: ".xls" files (no writer here) and files the user may not write.
    bool readOnly = false;
    // No change since it was read or saved.
    bool saved = true;

    // The index of the sheet of that name (exact), -1 when none.
    int SheetIndex(const std::string& sheetName) const;
    // A sheet after the last one, named "Sheet" and the first number that gives a new name.
    WorkbookSheet& AddSheet();
};

// Largest parts read: a sheet of more cells, or an XML part or string table bigger than this,
// refuses the file.
constexpr size_t kMaxWorkbookCells = 4'000'000;
constexpr uint64_t kMaxWorkbookPartBytes = 256ull << 20;

// Reads the file by its content (a zip package or the older compound file); the kind of name
// does not matter.
std::unique_ptr<Workbook> LoadWorkbook(const std::string& path, std::string& error);
// An ".xlsx" package held in memory (the fuzz targets read through this).
std::unique_ptr<Workbook> LoadXlsxBytes(const std::string& bytes, const std::string& name,
                                        std::string& error);
// Writes the workbook as an ".xlsx" package beside the target and renames it over the target,
// so that a failed or killed save leaves the old file whole. Targets named ".xls" are refused:
// there is no writer of the older format here.
bool SaveWorkbookAs(const Workbook& workbook, const std::string& path, std::string& error);

// Day number of a calendar date and time (no checks of the fields beyond the calendar's).
double WorkbookDateSerial(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
// True when the number format shows a date or a time (it holds d, m, y, h or s outside quotes
// and brackets, or is one of the built-in date formats).
bool IsDateFormat(const std::string& format);
// The text a number shows unformatted: the shortest text that reads back to it, "E" for
// exponents beyond 15 digits.
std::string WorkbookNumberText(double number);

// The program the table classes drive as their spreadsheet application: the workbooks it holds
// open, shared by every user in the process, as one running spreadsheet program is shared by
// all that talk to it. It starts with no workbooks and ends when its last user lets it go.
class SpreadsheetApplication {
public:
    // The running application, made when there is none.
    static std::shared_ptr<SpreadsheetApplication> Active();

    ~SpreadsheetApplication();

    const std::vector<std::shared_ptr<Workbook>>& Workbooks() const { return m_workbooks; }
    // The open workbook of that file (compared in lower case), or nothing.
    std::shared_ptr<Workbook> FindOpen(const std::string& path) const;
    // Reads the file and adds it to the open workbooks; nothing (and the error) when it fails.
    std::shared_ptr<Workbook> Open(const std::string& path, std::string& error);
    // A new workbook of one empty sheet "Sheet1", never saved.
    std::shared_ptr<Workbook> Add();
    // A file that is not there made as an empty workbook of one sheet and opened from the disk;
    // nothing (and the error) when it cannot be written.
    std::shared_ptr<Workbook> CreateAndOpen(const std::string& path, std::string& error);
    // Saves the changes when asked to and the workbook may be saved, then forgets it. False when
    // a wanted save failed (the workbook is forgotten all the same, its file left as it was).
    bool Close(const std::shared_ptr<Workbook>& workbook, bool saveChanges, std::string& error);
    // Saves under the name and takes it as the workbook's file.
    bool SaveAs(Workbook& workbook, const std::string& path, std::string& error);

private:
    std::vector<std::shared_ptr<Workbook>> m_workbooks;
};

} // namespace platform
