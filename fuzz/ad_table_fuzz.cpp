// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for ini-style table files (".uxd"): the input is written as the file and imported
// as the table import does; every field is then read as text.
#include "FuzzInput.h"
#include "data/ad_table.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-table.uxd", std::string_view(reinterpret_cast<const char*>(data), size));
    TtableIE import;
    import.SetFile(path);
    import.SetTable("");
    import.ReadRecords();
    const Ttable& table = import.Table;
    std::string text;
    for (int row = 0; row < table.Count(); ++row)
        for (int column = 0; column < table.Columns.Count(); ++column)
            table.GetText(column, row, text);
    return 0;
}
