// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileCsv.h"

#include <algorithm>

namespace av_file {

// Walks a loaded table row by row and hands out the rows with a point as point objects. Opening
// loads the whole table and sets the row cursor back to 0; each call for the next object resumes
// at the cursor and stops at the first row that passes.
bool TcsvReader::Open(const std::string& path, TvecObject& /*current*/) {
    m_row = 0;
    return m_table.LoadFile(path);
}

Textent TcsvReader::Extent() const {
    return {m_table.minX, m_table.minY, m_table.maxX, m_table.maxY};
}

bool TcsvReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    while (m_row < m_table.RowCount()) {
        // The cursor moves on before the row is tested, so a skipped row is not met again, and
        // after a hit the row just read is m_row - 1, which FieldValue relies on.
        const int32_t row = m_row++;
        double x = 0, y = 0;
        if (!m_table.Point(row, x, y))
            continue;
        if (x1 != x2 && (x < minX || x > maxX || y < minY || y > maxY))
            continue;
        current.SetKind(VecKind::Point);
        current.geometry.chains = {{{x, y}}};
        current.idText = m_table.Cell(0, row);
        current.SetCaption(m_table.captionColumn >= 0 ? m_table.Cell(m_table.captionColumn, row)
                                                      : m_table.RowText(row));
        return true;
    }
    return false;
}

} // namespace av_file
