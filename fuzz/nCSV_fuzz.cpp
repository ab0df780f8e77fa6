// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the CSV table loader: the input is taken as a CSV file, loaded into its work
// table and every field of its first records read. A bad file must give an error, never a
// crash, a hang or a huge allocation.
#include "data/nCSV.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() / "ktx-fuzz-table.csv").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    nCSV::Tcsv table;
    if (table.OpenCsv(path)) {
        const int32_t records = std::min<int32_t>(table.RecordCount(), 64);
        for (int32_t r = 0; r < records; ++r)
            for (int c = 0; c < table.ColumnCount(); ++c)
                table.ReadText(c, r);
        table.CloseCsv();
    }
    return 0;
}
