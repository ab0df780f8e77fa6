// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileTopology.h"

#include "vector/nVectorFile.h"

#include <algorithm>

namespace av_file {

// Steps through the polygons of a topology, which the file object writes straight into the
// geometry it points at. Opening also fails when the file opens but yields no topology, and then
// logs the error text if there is one.
bool TtopologyReader::Open(const std::string& path, TvecObject& current) {
    m_file.Shape = &current.geometry;
    if (!m_file.Open(path) || !m_file.Spag) {
        if (!m_file.ErrorText.empty())
            LogVectorLine(m_file.ErrorText);
        return false;
    }
    return true;
}

Textent TtopologyReader::Extent() const {
    if (!m_file.Spag)
        return {};
    const Tspag2& spag = *m_file.Spag;
    return Textent{spag.MinX, spag.MinY, spag.MaxX, spag.MaxY};
}

bool TtopologyReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    // Must point at this object's geometry before Next runs, since the box test below reads the
    // rings from there.
    m_file.Shape = &current.geometry;
    const Ttrig& trig = SharedTrig();
    while (m_file.Next()) {
        if (x1 == x2)
            return true;
        const TpolyXyValues& rings = current.geometry.chains;
        // A polygon without rings has no extent to compare and is skipped; with x1 equal to x2 it
        // is still returned.
        if (rings.empty())
            continue;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        trig.ListBounds(minX, minY, maxX, maxY, rings.front());
        if (trig.BoxesOverlap(minX, minY, maxX, maxY, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                              std::max(y1, y2)))
            return true;
    }
    return false;
}

} // namespace av_file
