// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for ".tri" triangle files: the header, the record count from the file's length, the
// sharing of vertices and edges, and height queries through the network and the surface object.
#include "FuzzScratch.h"
#include "surface/nSurface.h"
#include "surface/nsTin.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("nsTin") / "input.tri").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        TsTinFile file;
        if (file.Open(path) && file.Points() != nullptr) {
            double height = 0;
            for (const TspotPoint& point : file.Points()->Points())
                file.Tin().HeightAt(height, point.x + 0.25, point.y + 0.25);
        }
    }
    {
        Tsurface surface;
        if (surface.Open(path)) {
            const double x = (surface.XMin() + surface.XMax()) / 2;
            const double y = (surface.YMin() + surface.YMax()) / 2;
            double height = 0, gradient = 0, aspect = 0;
            surface.TryHeightAt(height, x, y);
            surface.Slope(gradient, aspect, x, y, 0.5);
        }
    }
    return 0;
}
