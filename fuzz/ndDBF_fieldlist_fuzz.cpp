// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for field-list files ("name,width,letter,decimals" lines): the input is taken as a
// field list, an empty table is made from it, and its columns are added to a small table. A bad
// list must be refused or give the columns it holds, never crash, hang or allocate without bound.
#include "data/ndDBF.h"

#include "FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::string& path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("fields");
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "fields.txt").string();
    const std::string made = (folder / "made.dbf").string();
    const std::string table = (folder / "table.dbf").string();
    Write(list, data, size);
    if (WriteDbfHeader(made, list, nullptr) > 0) {
        ndDBF::Tdbf opened;
        if (opened.OpenTable(made) && opened.IsOpen()) {
            const int32_t record = opened.AppendBlankRecord();
            for (int c = 0; c < std::min(opened.ColumnCount(), 32); ++c)
                opened.WriteDefault(c, record);
        }
    }
    // Two records of a name column, then the listed columns added to them.
    ndDBF::TdbfMake make;
    make.AddField("NAME", 'C', 10, 0);
    if (make.MakeTable(table)) {
        {
            ndDBF::Tdbf opened;
            if (opened.OpenTable(table)) {
                opened.WriteText(0, opened.AppendBlankRecord(), "one");
                opened.WriteText(0, opened.AppendBlankRecord(), "two");
            }
        }
        AddColumnsToDbf(table, list);
    }
    return 0;
}
