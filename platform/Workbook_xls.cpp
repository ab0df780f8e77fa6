// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ".xls" workbooks (the older binary format) through the FreeXL library. It gives each
// cell's value and whether it is a date, a time or both, but no number formats and no formulas:
// a date cell gets a day-month-year format here so that it still reads as a date, and the other
// number cells of a column get the format their values need, "0" when all are whole and else
// "0." with as many zeros as the longest fraction, so that the column reads as numbers. Such workbooks are
// read only: nothing here writes the format.
#include "platform/Workbook.h"

#include "platform/IsolatedCall.h"

#include <freexl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace platform {

std::unique_ptr<Workbook> LoadXlsFile(const std::string& path, std::string& error);

namespace {

struct XlsCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" as a day number.
double SerialOfText(const char* text, unsigned char type) {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    if (type == FREEXL_CELL_TIME)
        std::sscanf(text, "%d:%d:%d", &hour, &minute, &second);
    else if (type == FREEXL_CELL_DATETIME)
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    else
        std::sscanf(text, "%d-%d-%d", &year, &month, &day);
    return WorkbookDateSerial(year, month, day, hour, minute, second);
}

// The digits after the point in the shortest text of the number, at most kMostDecimals.
constexpr int kMostDecimals = 10;

int DecimalsOf(double number) {
    const std::string text = WorkbookNumberText(number);
    if (text.find_first_of("Ee") != std::string::npos)
        return kMostDecimals;
    const size_t point = text.find('.');
    return point == std::string::npos ? 0
                                      : std::min(kMostDecimals, static_cast<int>(text.size() - point - 1));
}

// Gives the number cells without a format the format of their column (see above).
void FormatNumberColumns(WorkbookSheet& sheet) {
    std::map<int, int> decimals;
    auto plainNumber = [](const WorkbookCell& cell) {
        return cell.type == WorkbookCell::Type::Number && cell.format.empty();
    };
    for (const auto& [address, cell] : sheet.Cells())
        if (plainNumber(cell)) {
            int& most = decimals[address.second];
            most = std::max(most, DecimalsOf(cell.number));
        }
    std::map<int, std::string> formats;
    for (const auto& [column, places] : decimals)
        formats[column] = places == 0 ? "0" : "0." + std::string(static_cast<size_t>(places), '0');
    std::vector<std::pair<int, int>> addresses;
    for (const auto& [address, cell] : sheet.Cells())
        if (plainNumber(cell))
            addresses.push_back(address);
    for (const auto& [row, column] : addresses)
        sheet.CellAt(row, column).format = formats[column];
}

// In the child (see LoadXlsFile).
std::unique_ptr<Workbook> ReadXls(const std::string& path, std::string& error) {
    const std::string name = NameOf(path);
    const void* raw = nullptr;
    const int opened = freexl_open(path.c_str(), &raw);
    std::unique_ptr<const void, XlsCloser> handle(raw);
    if (opened != FREEXL_OK || !raw) {
        error = name + ": the file is no workbook that can be read (error " + std::to_string(opened) + ")";
        return nullptr;
    }
    unsigned int obfuscated = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &obfuscated) == FREEXL_OK &&
        obfuscated == FREEXL_BIFF_OBFUSCATED) {
        error = name + ": the workbook is protected by a password";
        return nullptr;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0) {
        error = name + ": the workbook names no sheet";
        return nullptr;
    }
    auto workbook = std::make_unique<Workbook>();
    workbook->kind = Workbook::FileKind::Xls;
    workbook->readOnly = true;
    size_t cells = 0;
    uint64_t placesAsked = 0;
    for (unsigned int index = 0; index < sheetCount && index < 0xFFFF; ++index) {
        const char* sheetName = nullptr;
        if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(index), &sheetName) != FREEXL_OK ||
            freexl_select_active_worksheet(raw, static_cast<unsigned short>(index)) != FREEXL_OK) {
            error = name + ": sheet " + std::to_string(index + 1) + " cannot be read";
            return nullptr;
        }
        workbook->sheets.emplace_back();
        WorkbookSheet& sheet = workbook->sheets.back();
        sheet.name = sheetName ? sheetName : "";
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK) {
            error = name + ": the size of sheet \"" + sheet.name + "\" cannot be read";
            return nullptr;
        }
        // Every place of the declared size is asked for, empty or not: the places of all sheets
        // together are bounded too, or a damaged file naming thousands of full-size sheets would
        // keep the reader busy for hours.
        const uint64_t places = static_cast<uint64_t>(rows) * columns;
        placesAsked += places;
        if (places > kMaxWorkbookCells * 4ull || placesAsked > kMaxWorkbookCells * 4ull) {
            error = name + ": sheet \"" + sheet.name + "\" holds more cells than can be read";
            return nullptr;
        }
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(raw, row, column, &value) != FREEXL_OK ||
                    value.type == FREEXL_CELL_NULL)
                    continue;
                if (++cells > kMaxWorkbookCells) {
                    error = name + ": the workbook holds more cells than can be read";
                    return nullptr;
                }
                WorkbookCell& cell = sheet.CellAt(static_cast<int>(row) + 1, column + 1);
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.type = WorkbookCell::Type::Number;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = WorkbookCell::Type::Number;
                    cell.number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.type = WorkbookCell::Type::Text;
                    cell.text = value.value.text_value ? value.value.text_value : "";
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.type = WorkbookCell::Type::Number;
                    cell.number =
                        SerialOfText(value.value.text_value ? value.value.text_value : "", value.type);
                    cell.format = value.type == FREEXL_CELL_DATE       ? "dd-mm-yyyy"
                                  : value.type == FREEXL_CELL_DATETIME ? "dd-mm-yyyy hh:mm:ss"
                                                                       : "hh:mm:ss";
                    break;
                default:
                    break;
                }
            }
        }
        FormatNumberColumns(sheet);
    }
    return workbook;
}

constexpr std::chrono::milliseconds kChildTime{120000};
constexpr size_t kMaxAnswer = size_t{1} << 30;

std::string Answer(const std::unique_ptr<Workbook>& workbook, const std::string& error) {
    IsolatedAnswer answer;
    answer.PutNumber(workbook ? 1 : 0);
    if (!workbook) {
        answer.PutText(error);
        return answer.Bytes();
    }
    answer.PutNumber(static_cast<int64_t>(workbook->sheets.size()));
    for (const WorkbookSheet& sheet : workbook->sheets) {
        answer.PutText(sheet.name);
        answer.PutNumber(static_cast<int64_t>(sheet.CellCount()));
        for (const auto& [address, cell] : sheet.Cells()) {
            answer.PutNumber(address.first);
            answer.PutNumber(address.second);
            answer.PutNumber(static_cast<int64_t>(cell.type));
            answer.PutReal(cell.number);
            answer.PutText(cell.text);
            answer.PutText(cell.format);
        }
    }
    return answer.Bytes();
}

} // namespace

// The library reads past its buffers on some damaged files: it reads in a child process, which
// answers the cells (platform/IsolatedCall.h).
std::unique_ptr<Workbook> LoadXlsFile(const std::string& path, std::string& error) {
    const auto answer = RunIsolated(
        [&] {
            std::string childError;
            const auto read = ReadXls(path, childError);
            return Answer(read, childError);
        },
        kChildTime, kMaxAnswer);
    if (!answer) {
        error = NameOf(path) + ": the file is no workbook that can be read (its reader failed on it)";
        return nullptr;
    }
    IsolatedReader reader(*answer);
    if (reader.Number() != 1) {
        error = reader.Text();
        return nullptr;
    }
    auto workbook = std::make_unique<Workbook>();
    workbook->kind = Workbook::FileKind::Xls;
    workbook->readOnly = true;
    const int64_t sheets = reader.Count(16);
    for (int64_t s = 0; s < sheets && reader.Good(); ++s) {
        workbook->sheets.emplace_back();
        WorkbookSheet& sheet = workbook->sheets.back();
        sheet.name = reader.Text();
        const int64_t cells = reader.Count(6 * 8);
        for (int64_t c = 0; c < cells && reader.Good(); ++c) {
            const int64_t row = reader.Number();
            const int64_t column = reader.Number();
            const int64_t type = reader.Number();
            const double number = reader.Real();
            std::string text = reader.Text();
            std::string format = reader.Text();
            if (row < 1 || row > 65536 || column < 1 || column > 256 || type < 0 ||
                type > static_cast<int64_t>(WorkbookCell::Type::Error))
                continue;
            WorkbookCell& cell = sheet.CellAt(static_cast<int>(row), static_cast<int>(column));
            cell.type = static_cast<WorkbookCell::Type>(type);
            cell.number = number;
            cell.text = std::move(text);
            cell.format = std::move(format);
        }
    }
    if (!reader.Good() || !reader.AtEnd() || workbook->sheets.empty()) {
        error = NameOf(path) + ": the file is no workbook that can be read";
        return nullptr;
    }
    return workbook;
}

} // namespace platform
