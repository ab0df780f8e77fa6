// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the table reader's whole-table writes: the input is a dBase table, then a line
// "--MID--", then a key list. The table is extracted by index and by the key list, saved as
// CSV and described in a field list, and another table is updated from it by key. A bad table
// or key list must give false or odd extracts, never a crash, a hang or a huge allocation.
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzScratch.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string& Scratch() {
    static const std::string folder = [] {
        std::string path = fuzzscratch::Folder("table-export").string() + "/";
        SetTempFolder(path);
        return path;
    }();
    return folder;
}

// A small table of our own with the key in its first column, updated from the input table.
void WriteOwnTable(const std::string& path) {
    ndDBF::TdbfMake make;
    make.AddField("KEY", 'C', 10, 0);
    make.AddField("N", 'N', 8, 2);
    make.AddField("D", 'D', 8, 0);
    make.MakeTable(path);
    ndDBF::Tdbf table;
    if (!table.OpenTable(path))
        return;
    for (const char* key : {"a", "1", "x"}) {
        const int32_t record = table.AppendBlankRecord();
        table.WriteText(0, record, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = Scratch();
    const fuzzinput::Pair input = fuzzinput::SplitPair(data, size);
    const std::string source = folder + "source.dbf";
    const std::string keys = folder + "keys.txt";
    platform::ReplaceFileContent(source, std::string(input.first));
    platform::ReplaceFileContent(keys, std::string(input.second));
    {
        nDataRead::TdataRead reader;
        if (reader.Open(source) && reader.ColumnCount() > 0) {
            reader.SaveFieldList(folder + "fields.txt");
            reader.RecordLength();
            std::vector<int32_t> records;
            for (int32_t r = std::min<int32_t>(reader.RecordCount(), 64) - 1; r >= -1; --r)
                records.push_back(r);
            reader.ExtractRecords(folder + "extract.dbf", records);
            reader.ExtractByKeyListAll(folder + "all.dbf", keys, 0);
            std::string first;
            std::string last;
            reader.ColumnName(0, first);
            reader.ColumnName(reader.ColumnCount() - 1, last);
            reader.ExtractByKeyList(folder + "some.dbf", keys, last + "," + first, 0);
            std::vector<uint8_t> image;
            reader.FormattedRecordImage(0, image);
            reader.SaveAs(folder + "copy.csv", "default");
        }
    }
    const std::string own = folder + "own.dbf";
    WriteOwnTable(own);
    nDataRead::TdataRead target;
    if (target.Open(own))
        target.UpdateFromTable(source);
    return 0;
}
