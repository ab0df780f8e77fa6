// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the point tables of the older vector front: the first byte picks a dBase table
// (".dbf"), an Access database (".mdb") or an Excel workbook (".xls"); the rest is the file. It
// is opened through `Tvector` with coordinate, id and style columns named, read to its end and
// read again after a rewind. A bad table must give false or odd points, never a crash, a hang or
// a huge allocation.
#include "FuzzScratch.h"
#include "platform/MessageService.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const extensions[] = {"dbf", "mdb", "xls"};
    const std::string path =
        (fuzzscratch::Folder("datatables") / (std::string("points.") + extensions[data[0] % 3])).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    {
        Tvector front;
        front.tableName = "points";
        front.xColumnName = "X";
        front.yColumnName = "Y";
        front.idColumnName = "NAME";
        front.styleColumnName = "STYLE";
        if (front.Open(path)) {
            for (int pass = 0; pass < 2; ++pass) {
                gobRecPtr obj = NewObjectRecord();
                for (int i = 0; i < 2000 && front.ReadObject(obj.get()); ++i)
                    front.PercentDone();
                front.Rewind();
            }
        }
    }
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    return 0;
}
