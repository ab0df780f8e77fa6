// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the gazetteer reader: the input is read as a place table, its names sorted and
// each entry read again from where the list says it starts; that entry must carry the same name.
#include "FuzzInput.h"
#include "project/nNavGaz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-gaz.ap_csv", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<TgazetteerName> names = ReadGazetteerNames(path);
    Tgaz reader;
    if (!reader.Open(path))
        return 0;
    for (const TgazetteerName& name : names) {
        reader.Seek(name.position);
        if (!reader.ReadEntry(reader.Object()) || GetObjectLongString(reader.Object()->name) != name.name)
            std::abort();
    }
    reader.Close();
    return 0;
}
