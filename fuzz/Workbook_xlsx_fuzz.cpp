// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for ".xlsx" workbooks: the input is taken as the zip package, read whole, and each
// sheet is walked as the sheet reader walks it.
#include "data/nExcel2.h"
#include "platform/Workbook.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto book =
        platform::LoadXlsxBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xlsx", error);
    if (!book) {
        if (error.empty())
            std::abort();
        return 0;
    }
    for (const platform::WorkbookSheet& sheet : book->sheets) {
        const auto range = sheet.UsedRange();
        if (range.rows < 1 || range.columns < 1)
            std::abort();
        for (const auto& [address, cell] : sheet.Cells()) {
            nExcel2::CellText(&cell);
            nExcel2::CellValue(&cell);
            nExcel2::ShapeOfFormat(cell.format, '.');
            platform::IsDateFormat(cell.format);
        }
    }
    return 0;
}
