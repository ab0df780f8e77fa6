// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsNTF.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "formats/niReadNTF.h"
#include "platform/PrivateFiles.h"

#include <QApplication>

#include <optional>

namespace {

// Converts the whole terrain model into a work grid on disk while opening, then answers every cell
// from that grid, so the NTF reader lives only inside `Open`. The grid being filled stays in a
// local pointer and moves to the member only after it has been closed, reopened and its extent
// taken over. A first opening that fails therefore leaves `ReadCell` returning false. The
// destructor releases the grid before it removes the file.
constexpr float kNull = -999.0f;

} // namespace

Tntf::~Tntf() {
    m_ter.reset();
    if (!m_workGrid.empty())
        platform::RemoveFileAsWritten(m_workGrid);
}

bool Tntf::Open(const std::string& name) {
    TreadNTF reader;
    reader.OpenNtfFile(name);
    if (!reader.IsOpen()) {
        error = name + ": the file cannot be opened";
        return false;
    }
    // The negated comparison also refuses a cell width that is not a number.
    if (reader.gridColumns < 1 || reader.gridRows < 1 || !(reader.cellWidth > 0)) {
        error = name + ": the file holds no height grid";
        return false;
    }
    columns = reader.gridColumns;
    rows = reader.gridRows;
    cellWidth = cellHeight = reader.cellWidth;
    nullValue = kNull;
    // The name goes into the member before the grid exists, so a failed or aborted import still
    // leaves the destructor a file to remove.
    m_workGrid = platform::CreateUniqueFile(TempFolder(), "ntf", ".ter", "");
    auto grid = std::make_unique<nsTer::Tter>();
    if (m_workGrid.empty() || !grid->Create(m_workGrid, reader.form.originX, reader.form.originY, cellWidth,
                                            columns, rows, kNull)) {
        error = name + ": no work grid can be made for the heights";
        return false;
    }
    // The progress window needs the program's windows; a tool without them converts silently.
    std::optional<TprogressScope> progress;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        progress.emplace("Importing DEM", 1);
    int delivered = 0;
    int32_t column = 0;
    while (column < columns && reader.ReadGridColumn(delivered)) {
        for (int32_t row = 0; row < rows && row < static_cast<int32_t>(reader.heights.size()); ++row)
            grid->WriteCell(column, row, reader.heights[static_cast<size_t>(row)]);
        // Counting the column before reporting makes the last report columns of columns, a full
        // bar.
        ++column;
        if (!ProgressFraction(column, columns)) {
            error = name + ": the import was aborted";
            return false;
        }
    }
    if (!grid->Close() || !grid->Open(m_workGrid)) {
        error = name + ": the work grid of the heights cannot be written";
        return false;
    }
    xMin = grid->XMin();
    yMin = grid->YMin();
    xMax = grid->XMax();
    yMax = grid->YMax();
    zMin = grid->Header().minimum;
    zMax = grid->Header().maximum;
    m_ter = std::move(grid);
    return true;
}

bool Tntf::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    return Inside(column, row) && m_ter && m_ter->ReadCell(value, column, row);
}
