// SPDX-License-Identifier: GPL-3.0-or-later
// Writing ".xlsx" packages through libxlsxwriter, into a temporary file beside the target that
// replaces the target only once it is whole.
#include "platform/Workbook.h"

#include "platform/DeadRunLeftovers.h"

#include "platform/FileSystem.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace platform {

namespace {

// Turns a workbook in memory into an ".xlsx" file in two stages. The library first builds the
// package in a scratch file in the temporary folder; its bytes are then read back and put in the
// target's place through a staged file. A helper writes the cells and shares one library format
// among cells with the same format code. A failure at any stage skips the later ones that would
// touch the target, and the first error text is the one the caller gets.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares the last four characters without regard to case: "a.XLS" matches, while "a.xlsx" ends
// in "xlsx" and does not.
bool EndsWithXls(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return end == ".xls";
}

// Usable only until `workbook_close`, which frees the book and the formats made from it.
class Writer {
public:
    explicit Writer(lxw_workbook* book) : m_book(book) {}

    // Null stands for the library's default format. Other codes are made once and looked up
    // afterwards, so a sheet with thousands of cells in one format adds a single format to the
    // file. If the library cannot make one, the null is remembered and those cells are written
    // without a format.
    lxw_format* Format(const std::string& code) {
        if (code.empty() || code == "General")
            return nullptr;
        auto [place, made] = m_formats.try_emplace(code, nullptr);
        if (made) {
            place->second = workbook_add_format(m_book);
            if (place->second)
                format_set_num_format(place->second, code.c_str());
        }
        return place->second;
    }

    lxw_error Cell(lxw_worksheet* sheet, int row, int column, const WorkbookCell& cell) {
        // Sheets count from 1 and the library from 0: B3 is row 3, column 2 here and row 2, column
        // 1 there.
        const auto r = static_cast<lxw_row_t>(row - 1);
        const auto c = static_cast<lxw_col_t>(column - 1);
        lxw_format* format = Format(cell.format);
        // Tested before the type, because a formula cell also carries the type of its cached value
        // and would otherwise be written as a plain value. The stored text lacks the leading "=",
        // so it is put back.
        if (!cell.formula.empty()) {
            const std::string formula = "=" + cell.formula;
            return worksheet_write_formula_num(sheet, r, c, formula.c_str(), format,
                                               cell.type == WorkbookCell::Type::Number ? cell.number : 0);
        }
        switch (cell.type) {
        case WorkbookCell::Type::Number:
            return worksheet_write_number(sheet, r, c, cell.number, format);
        case WorkbookCell::Type::Text:
        case WorkbookCell::Type::Error:
            return worksheet_write_string(sheet, r, c, cell.text.c_str(), format);
        case WorkbookCell::Type::Boolean:
            return worksheet_write_boolean(sheet, r, c, cell.number != 0, format);
        case WorkbookCell::Type::Empty:
            // A cell without a value is written only for its format; without one there is nothing
            // to keep.
            return format ? worksheet_write_blank(sheet, r, c, format) : LXW_NO_ERROR;
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_workbook* m_book;
    std::map<std::string, lxw_format*> m_formats;
};

} // namespace

bool SaveWorkbookAs(const Workbook& workbook, const std::string& path, std::string& error) {
    error.clear();
    const std::string target = NativePath(path);
    if (EndsWithXls(target)) {
        error = NameOf(path) + ": workbooks of the older format cannot be written; save as .xlsx";
        return false;
    }
    // The writer wants a file name of its own: it writes into the temporary folder, and the
    // whole package is then put in the target's place through a staged file, which keeps the
    // old file until the new one is complete and clears what a killed save left.
    // The name carries this run's id, so that a later run removes what a killed save left.
    RemoveWorkbookScratchOfDeadRuns();
    // `mkstemp` replaces the six X characters in place and creates the file, so from here on
    // `temporary` holds the real name. The handle is closed at once because the library opens the
    // file by name.
    std::string temporary = SystemTempFolder() + WorkbookScratchPrefix() + "XXXXXX";
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        error = NameOf(path) + ": the temporary folder cannot be written";
        return false;
    }
    ::close(handle);
    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book) {
        RemoveFile(temporary);
        error = NameOf(path) + ": the workbook cannot be made";
        return false;
    }
    Writer writer(book);
    lxw_error fault = LXW_NO_ERROR;
    for (const WorkbookSheet& sheet : workbook.sheets) {
        // A null name lets the library choose a default one. It answers null for a name it
        // refuses, such as a duplicate or one that is too long.
        lxw_worksheet* out = workbook_add_worksheet(book, sheet.name.empty() ? nullptr : sheet.name.c_str());
        if (!out) {
            error = NameOf(path) + ": the sheet name \"" + sheet.name + "\" cannot be written";
            // Serves only as a mark that differs from `LXW_NO_ERROR`, to stop the work below; the
            // caller sees the text set above.
            fault = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        for (const auto& [column, width] : sheet.ColumnWidths())
            worksheet_set_column(out, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1),
                                 width, nullptr);
        for (const auto& [address, cell] : sheet.Cells()) {
            fault = writer.Cell(out, address.first, address.second, cell);
            if (fault != LXW_NO_ERROR) {
                error = NameOf(path) + ": a cell of sheet \"" + sheet.name +
                        "\" cannot be written: " + lxw_strerror(fault);
                break;
            }
        }
        if (fault != LXW_NO_ERROR)
            break;
    }
    // Called after a fault too, because this is what frees the book. It also writes the package,
    // so errors of the disk show up only here; they are reported only if no earlier fault has set
    // the text.
    const lxw_error closed = workbook_close(book);
    if (fault == LXW_NO_ERROR && closed != LXW_NO_ERROR)
        error = NameOf(path) + ": the workbook cannot be written: " + lxw_strerror(closed);
    // Left empty after a fault, which sends the code into the failure branch below without opening
    // the target.
    const auto bytes = fault == LXW_NO_ERROR && closed == LXW_NO_ERROR ? ReadWholeFile(temporary)
                                                                       : std::optional<std::string>();
    RemoveFile(temporary);
    StagedFile staged;
    // The chain stops at the first step that fails, so `Commit` is reached only when the whole
    // package has been written to the staged file.
    if (!bytes || !staged.Open(target) ||
        !WriteHandle(staged.Handle(), bytes->data(), static_cast<int64_t>(bytes->size())) ||
        !staged.Commit()) {
        // Fills in a general text only when no earlier step has given a more exact one.
        if (error.empty())
            error = NameOf(path) + ": the workbook cannot be put in place";
        return false;
    }
    return true;
}

} // namespace platform
