// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared body of the terrain grid fuzz targets: the input is written under a name of the
// format and opened through the surface object with the format's file type. A grid that opens
// must have a sane lattice, and its cells are read (up to a bound), outside ones included, and
// its range scanned when small. A bad file must give an error or nulls, never a crash, a hang or
// a huge allocation.
#include "FuzzInput.h"
#include "surface/nSurface.h"

#include <cstdlib>
#include <string>

namespace surfacefuzz {

inline void OpenAndRead(const std::string& path, int32_t fileType) {
    Tsurface surface;
    surface.forcedType = fileType;
    if (!surface.Open(path)) {
        if (surface.Error().empty())
            std::abort();
        return;
    }
    if (surface.Kind() != Tsurface::kGrid || surface.Columns() < 1 || surface.Rows() < 1)
        std::abort();
    int64_t read = 0;
    for (int32_t row = -1; row <= surface.Rows() && read < 20000; ++row)
        for (int32_t column = -1; column <= surface.Columns() && read < 20000; ++column, ++read)
            surface.CellValue(column, row);
    surface.HeightAt(surface.XMin() + surface.CellWidth() / 3, surface.YMin() + surface.CellHeight() / 3);
    if (int64_t{surface.Columns()} * surface.Rows() <= 20000)
        surface.ScanRange();
    surface.Close();
}

inline void Run(const uint8_t* data, size_t size, const std::string& name, int32_t fileType) {
    const std::string path =
        fuzzinput::WriteFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
    OpenAndRead(path, fileType);
}

} // namespace surfacefuzz
