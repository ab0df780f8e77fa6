// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for ".ter" terrain grids: the header's rows and columns against the file's length,
// every cell through the full accessor, the extended reads round the edges, the record reader's
// bicubic heights, and an update that writes one cell and closes.
#include "FuzzScratch.h"
#include "surface/as_Ter.h"
#include "surface/breadTER.h"
#include "surface/nsTer.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("nsTer") / "input.ter").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        nsTer::Tter grid;
        // A grid of no columns may still claim a billion rows: nothing to read in it.
        if (grid.Open(path) && grid.Columns() > 0) {
            double value = 0;
            for (int32_t r = 0; r < grid.Rows(); ++r)
                for (int32_t c = 0; c < grid.Columns(); ++c)
                    grid.ReadCell(value, c, r);
        }
    }
    {
        as_Ter::Tter grid;
        if (grid.Open(path)) {
            double value = 0;
            for (int32_t c : {-1, 0, grid.Columns()})
                for (int32_t r : {-1, 0, grid.Rows()})
                    grid.ReadCellExtended(value, c, r);
        }
    }
    {
        TterRecord record;
        if (TerOpen(record, path)) {
            const nsTer::TterHeader& header = record.header;
            for (double f : {0.0, 0.5, 1.75})
                TerHeightAt(record, header.xOrigin + f * header.cellWidth,
                            header.yOrigin + f * header.cellHeight);
            TerCellExtended(record, header.columns, header.rows);
            TerClose(record);
        }
    }
    {
        nsTer::Tter grid;
        if (grid.OpenForUpdate(path)) {
            grid.WriteCell(0, 0, 1234.5);
            grid.Close();
        }
    }
    return 0;
}
