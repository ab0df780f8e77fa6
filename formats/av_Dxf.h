// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/DxfCommon.h"
#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"

#include <memory>
#include <string>
#include <vector>

// Writes R12 ASCII DXF for the newer vector layer from the `shapeRec` its owner points it at
// (`geometry`, not owned): a point as POINT, every chain of a line or polygon as LINE (two
// points) or POLYLINE, on the layer `layerName` ("0"; blanks written as "_"). Other kinds write
// nothing. Coordinates have `decimals` decimals (2) with a point as separator whatever the
// locale. The header extents are those of every point written (9.9e32 and -9.9e32 when none
// was), so that a reader that filters by them keeps every entity. The file is written beside
// its target and put in place by `Finish` (or the destructor) after the trailer.
class Tdxf {
public:
    static std::unique_ptr<Tdxf> CreateWriter(const std::string& path, int decimals = 2);
    ~Tdxf();
    Tdxf(const Tdxf&) = delete;
    Tdxf& operator=(const Tdxf&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    bool WriteObject();
    // Trailer, extents and the file put in place; false when a write failed.
    bool Finish();

    shapeRec* geometry = nullptr;
    std::string layerName = "0";
    std::vector<std::string> layers;
    double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;

private:
    explicit Tdxf(int decimals) : m_lines(decimals) {}
    void Flush();

    af_Read::Tread m_file;
    dxf::TdxfR12Writer m_lines;
    bool m_writing = false;
    bool m_failed = false;
};
