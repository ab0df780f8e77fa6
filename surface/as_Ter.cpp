// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_Ter.h"

#include <algorithm>

namespace as_Ter {

namespace {

// The edge index for a position along one axis of `count` cells and its inward neighbour.
void EdgeAndInward(int32_t position, int32_t count, int32_t& edge, int32_t& inward) {
    edge = std::clamp(position, 0, std::max(count - 1, 0));
    inward = edge;
    if (position < 0 && count > 1)
        inward = edge + 1;
    else if (position >= count && count > 1)
        inward = edge - 1;
}

} // namespace

bool Tter::ReadCellExtended(double& value, int32_t column, int32_t row) {
    if (m_grid.ReadCell(value, column, row))
        return true;
    value = 0;
    if (Columns() <= 0 || Rows() <= 0)
        return false;
    int32_t edgeColumn, inwardColumn, edgeRow, inwardRow;
    EdgeAndInward(column, Columns(), edgeColumn, inwardColumn);
    EdgeAndInward(row, Rows(), edgeRow, inwardRow);
    double edge = 0, inward = 0;
    m_grid.ReadCell(edge, edgeColumn, edgeRow);
    m_grid.ReadCell(inward, inwardColumn, inwardRow);
    value = edge - (inward - edge);
    return false;
}

} // namespace as_Ter
