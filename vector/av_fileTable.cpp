// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileTable.h"

#include <algorithm>

namespace av_file {

// Turns table rows into point objects: each call pulls rows from the table until one passes the
// box test, and the table itself keeps the position between calls.
bool TtablePointReader::Open(const std::string& path, TvecObject& /*current*/) {
    return m_table.Open(path, "");
}

bool TtablePointReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    const Ttrig& trig = SharedTrig();
    while (m_table.NextRow()) {
        // The corners are sorted for the test, so a box given from right to left selects the same
        // rows.
        if (x1 != x2 && !trig.PointInBox(m_table.x, m_table.y, std::min(x1, x2), std::min(y1, y2),
                                         std::max(x1, x2), std::max(y1, y2)))
            continue;
        current.SetKind(VecKind::Point);
        current.AddPoint(m_table.x, m_table.y);
        current.idText = std::to_string(m_table.row);
        current.SetCaption(m_table.idText);
        return true;
    }
    return false;
}

} // namespace av_file
