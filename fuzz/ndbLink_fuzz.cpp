// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the look-up files of data layers and the feature keys of layers: the input is
// taken as a look-up file, styled from a small table through a link, and as a layer section
// whose feature table is loaded and asked for a few features. A bad file must give a look-up
// file of what it holds, never crash, hang or allocate without bound.
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/Profile.h"
#include "render/nLayFeat.h"
#include "render/ndbLink.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

std::string MakeTable(const std::string& path) {
    ndDBF::TdbfMake make;
    make.AddField("PID", 'C', 8, 0);
    make.AddField("KIND", 'N', 4, 0);
    make.MakeTable(path);
    ndDBF::Tdbf table;
    if (table.OpenTable(path)) {
        for (const char* id : {"A", "b", "1", "undefined"}) {
            const int32_t record = table.AppendBlankRecord();
            table.WriteText(0, record, id);
            table.WriteText(1, record, "3");
        }
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto folder = fuzzscratch::Folder("dblink");
    static const std::string table = MakeTable((folder / "ids.dbf").string());
    const std::string path = (folder / "1.txt").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    LoadFeatureTable(path, "layer");
    for (const char* name : {"A", "none", "0012", ""})
        FeatureStyle(name);
    ClearFeatureTable();

    nDataRead::TdataRead reader;
    reader.Open(table);
    TdbLink link(&reader);
    link.SetLinkColumn("PID");
    link.SetDataColumn("KIND");
    link.WriteLookUp(path);
    link.FindKey("b");
    return 0;
}
