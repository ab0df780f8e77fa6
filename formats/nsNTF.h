// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/SurfaceGrid.h"
#include "surface/nsTer.h"

#include <cstdint>
#include <memory>
#include <string>

// The NTF height grid (file type 9): opening converts the whole terrain model, read column by
// column through the NTF converter `TreadNTF`, into a ".ter" grid of the reader's own in the
// temporary folder (its origin, columns, rows and cell width; null value -999), under the
// progress window "Importing DEM" when the program has windows. Each column the converter
// delivers fills the next column of the grid from row 0 upwards; cells the file leaves out read
// as the null value. Cells are then read from that grid, which is removed when the object goes.
// A file that holds no height grid, and an import aborted by the user, refuse to open.
class Tntf : public TsurfaceGrid {
public:
    Tntf() = default;
    ~Tntf() override;

    bool Open(const std::string& name);
    bool ReadCell(double& value, int32_t column, int32_t row) override;
    const std::string& WorkGrid() const { return m_workGrid; }

private:
    std::unique_ptr<nsTer::Tter> m_ter;
    std::string m_workGrid;
};
