// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileMif.h"
#include "formats/ObjectBounds.h"

#include <algorithm>

namespace av_file {

// Connects one MIF class to both directions of the vector file front. The reader fixes its extent
// at opening and then delivers objects by box. The writer takes columns and first bounds at
// Create, then geometries with id and caption, and the final bounds at Close.
bool TmifReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_file.Open(path))
        return false;
    if (!m_file.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY))
        m_file.ScanExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return true;
}

bool TmifReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_file, current.geometry, x1, y1, x2, y2))
        return false;
    current.idText = m_file.IdText();
    current.SetCaption(m_file.CaptionText());
    return true;
}

bool TmifWriter::Create(const std::string& path, const Tcolumns* columns, int32_t /*shapeType*/,
                        const Textent& extent) {
    if (!m_file.CreateFile(path, columns, ""))
        return false;
    m_file.SetBounds(extent.minX, extent.minY, extent.maxX, extent.maxY);
    return true;
}

void TmifWriter::WriteGeometry(shapeRec& geometry, const TvecObject& current) {
    m_file.WriteGeometry(geometry, current.idText, current.GetCaption());
}

bool TmifWriter::Close(const Textent& extent) {
    // The extent can have grown since Create, so the bounds are set again, and before Finish,
    // which completes the file.
    m_file.SetBounds(extent.minX, extent.minY, extent.maxX, extent.maxY);
    return m_file.Finish();
}

} // namespace av_file
