// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the reader of both drawing variants into newer objects: the input is taken as
// a drawing file, read object by object with and without a box (the rows of rasters and the
// cells of grids are read where the objects place them), then converted to the old variant and
// the result read again. A bad file must end the reading, never crash, hang or read past a
// record.
#include "platform/FileSystem.h"
#include "vector/av_Dra.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void ReadThrough(const std::string& path, bool inBox) {
    auto reader = av_Dra::Tdra::CreateReader(path);
    TvecObject& object = reader->Object();
    for (int i = 0; i < 100000; ++i) {
        const bool read = inBox ? reader->ReadObject(object, -50, -50, 50, 50) : reader->ReadNextObject();
        if (!read)
            break;
        object.Recompute();
        const TvecRaster& raster = object.raster;
        // The rows or cells lie where the object says, inside its record.
        if (object.GetKind() == VecKind::Raster) {
            std::vector<uint8_t> rows(static_cast<size_t>(raster.rowLength) *
                                      static_cast<size_t>(raster.height));
            platform::ReadHandleAt(raster.bitmapFile, rows.data(), static_cast<int64_t>(rows.size()),
                                   raster.bitmapPosition);
        } else if (object.GetKind() == VecKind::Grid) {
            std::vector<uint8_t> cells(static_cast<size_t>(raster.columns) *
                                       static_cast<size_t>(raster.rows) *
                                       static_cast<size_t>(std::abs(raster.cellSize)));
            platform::ReadHandleAt(raster.gridFile, cells.data(), static_cast<int64_t>(cells.size()),
                                   raster.gridPosition);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-avdra.dra").string();
    const std::string converted = (folder / "ktx-fuzz-avdra-old.dra").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReadThrough(path, false);
    ReadThrough(path, true);
    if (av_Dra::Tdra::ConvertToOld(path, converted))
        ReadThrough(converted, false);
    return 0;
}
