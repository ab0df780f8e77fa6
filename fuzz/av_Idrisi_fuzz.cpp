// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the newer Idrisi vector reader and writer: the input is taken as a ".vxp"
// file, its extents taken and every feature read, with and without a box; the features are
// written to a new file of the same kind that must read back feature for feature.
#include "FuzzInput.h"
#include "formats/av_Idrisi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-idrisi.vxp", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string copy = fuzzinput::WriteFile("ktx-fuzz-idrisi-copy.vxp", "");
    int written = 0;
    {
        av_Idrisi::Tidrisi reader;
        if (!reader.Open(path))
            return 0;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        reader.GetExtents(minX, minY, maxX, maxY);
        av_Idrisi::Tidrisi writer;
        writer.CreateWriter(copy);
        writer.kind = reader.kind;
        writer.WriteHeader();
        TvecObject object;
        for (int i = 0; i < 100000 && reader.ReadObject(object.geometry); ++i) {
            object.idText = reader.IdText();
            writer.WriteObject(object);
            ++written;
        }
        reader.Seek(0);
        reader.Open(path);
        shapeRec geometry;
        while (reader.ReadObjectInBox(geometry, -50, -50, 50, 50)) {
        }
    }
    av_Idrisi::Tidrisi again;
    if (!again.Open(copy))
        std::abort();
    shapeRec geometry;
    int read = 0;
    while (again.ReadObject(geometry))
        ++read;
    if (read != written)
        std::abort();
    return 0;
}
