// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the table reader: the first byte picks a dBase table (".dbf") or a CSV file
// (".csv"); the rest is the file. It is opened, its columns described and every field of its
// first records read as text, display text, number, integer, yes/no and date. A bad table must
// give false or odd values, never a crash, a hang or a huge allocation.
#include "FuzzScratch.h"
#include "data/nDataRead.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string path =
        (fuzzscratch::Folder("dataread") / (data[0] % 2 == 0 ? "table.dbf" : "table.csv")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    {
        nDataRead::TdataRead table;
        if (table.Open(path)) {
            const int columns = std::min(table.ColumnCount(), 64);
            const int32_t records = std::min<int32_t>(table.RecordCount(), 200);
            std::string text;
            for (int column = 0; column < columns; ++column) {
                table.ColumnName(column, text);
                table.ColumnDefinition(column, text);
                table.ColumnKind(column);
                table.ColumnLetter(column);
                for (int32_t record = 0; record < records; ++record) {
                    table.GetText(column, record, text);
                    table.GetDisplayText(column, record, text);
                    table.GetNumber(column, record);
                    table.GetInteger(column, record);
                    table.GetBoolean(column, record);
                    table.GetDate(column, record);
                }
            }
            table.ColumnIndex("NAME");
        }
        table.Close();
    }
    platform::ClearRecordedMessages();
    return 0;
}
