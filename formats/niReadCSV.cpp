// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadCSV.h"

#include "vector/bPoly.h"

#include <algorithm>

// Serves the rows of a table loaded whole at opening as point objects, one per call, through a row
// counter that ReadHeader and GetExtents set back to 0. A table already loaded for the same path
// is kept, while a failed load is tried again at the next opening.
void TreadCSV::ReadHeader() {
    m_row = 0;
    if (m_loaded && m_table.path == Path())
        return;
    m_loaded = m_table.LoadFile(Path());
    if (!m_loaded)
        Report("the file could not be read");
    else if (m_table.xColumn < 0 || m_table.yColumn < 0)
        Report("no x and y columns (named x, long, longitude or easting and y, lat, latitude or northing)");
}

bool TreadCSV::ReadObject(gobRec* obj) {
    if (obj == nullptr || !m_loaded || InOutputMode())
        return false;
    ResetObjectRecord(obj);
    while (m_row < m_table.RowCount()) {
        // Stepped on before the row is tested, so a row without a point is passed over only once.
        const int32_t row = m_row++;
        double x = 0, y = 0;
        if (!m_table.Point(row, x, y))
            continue;
        obj->kind = ObjectPoint;
        AddObjectNode(obj, x, y);
        SetObjectString(obj->id, m_table.Cell(0, row));
        SetObjectString(obj->name, m_table.captionColumn >= 0 ? m_table.Cell(m_table.captionColumn, row)
                                                              : m_table.RowText(row));
        RecalcObjectExtents(obj);
        // Progress follows the rows: the file was read whole at opening.
        Seek(FileSize() * m_row / std::max(m_table.RowCount(), 1));
        return true;
    }
    return false;
}

void TreadCSV::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    m_row = 0;
    Rewind();
    bool any = false;
    // One row with a point is enough to make the table's own extents usable; without one, the
    // inverted no-extent values are given.
    for (int32_t row = 0; row < m_table.RowCount() && !any; ++row) {
        double x = 0, y = 0;
        any = m_table.Point(row, x, y);
    }
    if (!any) {
        minX = minY = niRead::NoExtentMin;
        maxX = maxY = niRead::NoExtentMax;
        return;
    }
    minX = m_table.minX;
    minY = m_table.minY;
    maxX = m_table.maxX;
    maxY = m_table.maxY;
}
