// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the binary form of attribute trees: the input is read as a document stream,
// then written back in both forms and read again. A bad stream must leave nodes empty, never
// crash, hang or allocate without bound; what was read must write and read back to the same
// size.
#include "data/ad_base.h"
#include "vector/af_Att.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    TattFile file;
    file.LoadFromStream(stream);

    platform::MemoryStream written;
    if (!file.document.WriteToStream(written))
        __builtin_trap();
    if (written.Size() != file.document.StreamSize())
        __builtin_trap();
    written.Seek(0);
    Tatt again;
    again.ReadFromStream(written);
    if (again.StreamSize() != file.document.StreamSize())
        __builtin_trap();

    std::vector<std::string> lines;
    for (int i = 0; i < file.document.Count(); ++i)
        file.textWriter.WriteNode(file.document.Child(i), lines);
    Tcolumns columns;
    TattFile::ReadColumns(file.document, "", columns);
    TpolyXyValues chains;
    TattFile::ReadChains(file.document, "xy", chains);
    return 0;
}
