// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for ".xls" workbooks: the input is written as a file (the library reads files only)
// and read whole; every cell is asked for its text and value.
#include "FuzzInput.h"
#include "data/nExcel2.h"
#include "platform/IsolatedCall.h"
#include "platform/Workbook.h"

#include <chrono>
#include <cstdlib>

// The reader's child must be given up well inside the time one input may take (a child stuck on
// a damaged file is an answer, not a finding).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetIsolatedTimeCeiling(std::chrono::seconds(3));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-book.xls", std::string_view(reinterpret_cast<const char*>(data), size));
    std::string error;
    const auto book = platform::LoadWorkbook(path, error);
    if (!book) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!book->readOnly)
        std::abort(); // nothing writes the older format
    for (const platform::WorkbookSheet& sheet : book->sheets)
        for (const auto& [address, cell] : sheet.Cells()) {
            nExcel2::CellText(&cell);
            nExcel2::CellValue(&cell);
        }
    return 0;
}
