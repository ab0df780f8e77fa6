// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the text form of attribute documents: the input is loaded as a document file,
// its column definitions and lists are read, and it is written back. A bad file must give
// false or an odd tree, never a crash, a hang or a huge allocation.
#include "data/ad_base.h"
#include "platform/MessageService.h"
#include "vector/af_Att.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "ktx-fuzz-attributes.ktxml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TattFile file;
    file.LoadXml(path);
    // The failure box is recorded, not shown: keep the record from growing run after run.
    platform::ClearRecordedMessages();

    Tcolumns columns;
    TattFile::ReadColumns(file.document, "", columns);
    TpolyIlist lists;
    TattFile::ReadIntLists(file.document, "chains", lists);
    std::vector<std::string> lines;
    for (int i = 0; i < file.document.Count(); ++i)
        file.textWriter.WriteNode(file.document.Child(i), lines);
    platform::MemoryStream stream;
    file.document.WriteToStream(stream);
    return 0;
}
