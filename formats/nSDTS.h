// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The SDTS DEM (file type 63): a transfer of ISO 8211 module files named by its first four
// characters, the module and ".ddf" ("1234IDEN.DDF", "1234CEL0.DDF"; the module names take the
// case of the opened file's extension). Any module of the transfer may be opened.
//
// Each record is its 5-digit length and the rest of the record, split at the field and unit
// terminators (bytes 30 and 31) into items. In the first, descriptive record a field whose text
// holds ";&" is followed by its subfield labels, separated by "!"; in a data record the value of
// the i-th label is item i + 2. "iden" gives the title ("TITL") and the data type ("DAST",
// "DEM" for a DEM); "xref" the reference system ("RSNM", "UTM") and zone ("ZONE"); "iref" the
// cell width and height ("XHRS", "YHRS"); "rsdf" the rows ("RWXT"), columns ("CLXT"), x minimum
// ("X") and the y of the northern row ("Y"); "ddsh" the height unit ("UNIT", "FEET") and the cell
// format ("FMT"); "ddom" the first and second null markers and the height range (the "DVAL" of
// the records whose "RCID" is 1 to 4). The cells of "cel0" are the last columns x width bytes of
// each row record before its terminator (width 2 for "BI16", 4 for "BI32" and "BFP32"), the first
// row record holding the northern row.
//
// Cells are big-endian: 16-bit signed integers ("BI16") or 32-bit floats ("BFP32"); a transfer of
// any other cell format, a record that runs past the end of its file, and fewer row records than
// rows refuse to open. A cell equal to the second null marker reads as the first (the surface's
// null value); other cells are turned from feet into metres when the heights are in feet.
class Tsdts : public niRead::Tread, public TsurfaceGrid {
public:
    Tsdts();
    ~Tsdts() override;

    bool Open(const std::string& name);
    // Reads only "iden" when set before opening (for the DEM test).
    bool onlyIdentification = false;
    void ReadHeader() override;
    bool ReadCell(double& value, int32_t column, int32_t row) override;

    std::string title;
    std::string dataType;
    bool isDem = false;
    bool utm = false;
    int32_t zone = 0;
    bool feet = false;
    std::string cellFormat;
    double secondNull = 0;

private:
    bool ReadTransfer();
    std::string ModuleName(const std::string& module) const;

    std::string m_fault;
    std::unique_ptr<niRead::Tread> m_cells;
    // Where each row record of the cells ends its cell bytes (the offset of its terminator).
    std::vector<int64_t> m_rowEnds;
    int m_cellWidth = 2;
};

// The code of an SDTS cell format name: "BI8" 8, "BI16" 16, "BI24" 24, "BI32" 32, "BI64" 64,
// "BUI8" 108, "BUI16" 116, "BUI24" 124, "BUI32" 132, "BUI64" 164, "BFP32" 232, "BFP64" 264;
// any other -1.
int32_t SdtsFormatCode(const std::string& name);

// True when the transfer of the module file is a DEM: only its "iden" module is read.
bool TerIsSDTSDem(const std::string& name);
