// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileBNA.h"
#include "formats/ObjectBounds.h"

#include <algorithm>

namespace av_file {

// Opening takes the file's extents once, so Extent answers from the stored copy, and each later
// call copies the id and caption only after an object's geometry was read.
bool TbnaReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_file.Open(path))
        return false;
    m_file.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return true;
}

bool TbnaReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    // When no object is delivered, the current id text and caption keep their previous values.
    if (!objectbounds::ReadObjectBetweenCorners(m_file, current.geometry, x1, y1, x2, y2))
        return false;
    current.idText = m_file.IdText();
    current.SetCaption(m_file.CaptionText());
    return true;
}

} // namespace av_file
