// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"
#include "surface/SurfaceGrid.h"
#include "surface/nsTer.h"

#include <cstdint>
#include <memory>
#include <string>

// The Idrisi raster as a height grid (file type 12): the data file ".rst" and its documentation
// file (the name with its last four characters replaced by ".rdc"), whose lines "key : value"
// give "columns", "rows", "min. X", "min. Y", "max. X", "max. Y", "min. value", "max. value",
// "file type" (binary unless it says otherwise) and "data type" ("integer" 16-bit signed, "real"
// 32-bit float, else bytes). Lattice points run from min. X to max. X: cell width =
// (max. X - min. X) / (columns - 1), cell height likewise. The first row of the data is the
// northern row. Null value -999.
//
// A binary raster is read in place; a text raster (one value a line) is converted at opening
// into a ".ter" grid of its own in the temporary folder, removed when the object goes. A raster
// without its ".rdc", without a size, or whose data file is shorter than its cells refuses to
// open.
//
// `Create` makes a binary raster of real cells, all 0, and writes its ".rdc" at once and again
// at `Finish` with the range of the cells written; the data file is written under a temporary
// name and takes its own at `Finish`.
class Trst : public TsurfaceGrid {
public:
    Trst() = default;
    ~Trst() override;

    bool Open(const std::string& name);
    bool Create(const TsurfaceGridSpec& spec);

    bool ReadCell(double& value, int32_t column, int32_t row) override;
    bool WriteCell(int32_t column, int32_t row, double value) override;
    bool Finish() override;

    // The documentation file's text for the raster as it stands.
    std::string DocumentationText() const;
    static std::string DocumentationName(const std::string& name);
    const std::string& TextGrid() const { return m_textGrid; }

private:
    bool ReadDocumentation(const std::string& name, bool& binary, int& cellBytes);
    bool ConvertText(const std::string& name);

    std::string m_name;
    platform::FileHandle m_file;
    platform::StagedFile m_staged;
    int m_cellBytes = 4; // 1 byte, 2 integer, 4 real
    int64_t m_rowLength = 0;
    int64_t m_cellLength = 0;
    std::unique_ptr<nsTer::Tter> m_ter;
    std::string m_textGrid;
};
