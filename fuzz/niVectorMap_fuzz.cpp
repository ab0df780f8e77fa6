// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the VectorMap reader: the input is loaded as an XML document and read member by
// member, twice (a rewind between).
#include "ConverterFuzz.h"
#include "formats/niVectorMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFolder() + "ktx-fuzz-vectormap.vml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    niVectorMap::TvectorMap reader;
    if (reader.Create(path)) {
        gobRecPtr obj = NewObjectRecord();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 4096 && reader.ReadObject(obj.get()); ++i)
                reader.PercentRead();
            reader.Rewind();
        }
    }
    return 0;
}
