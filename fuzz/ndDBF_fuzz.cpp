// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the dBase table readers: the input is taken as a table file, opened by both
// table classes and every field of its first records read. A bad file must give an error,
// never a crash, a hang or a huge allocation.
#include "data/ad_DBF.h"
#include "data/ndDBF.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ScratchTable() {
    static const std::string path = (std::filesystem::temp_directory_path() / "ktx-fuzz-table.dbf").string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchTable();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        ndDBF::Tdbf table;
        if (table.OpenTable(path) && table.IsOpen()) {
            const int32_t records = std::min<int32_t>(table.RecordCount(), 64);
            TVariant value;
            for (int32_t r = 0; r < records; ++r)
                for (int c = 0; c < table.ColumnCount(); ++c) {
                    table.ReadText(c, r);
                    table.ReadVariant(c, r, value);
                }
            table.ReadText(0, -3);
            table.NextRecord();
            if (table.RecordCount() > 0)
                table.WriteText(0, 0, "fuzz");
        }
    }
    {
        ad_DBF::Tdbf table;
        if (table.OpenTableFile(path) && table.IsOpen()) {
            const int32_t records = std::min<int32_t>(table.RecordTotal(), 64);
            TVariant value;
            for (int32_t r = 0; r < records; ++r)
                for (int c = 0; c < table.FieldTotal(); ++c)
                    table.FieldAsValue(c, r, value);
        }
    }
    return 0;
}
