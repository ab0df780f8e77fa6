// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileIdrisi.h"
#include "formats/ObjectBounds.h"

#include <algorithm>

namespace av_file {

// Reads and writes through the same Idrisi class: the reader keeps the extents found at opening
// and hands out objects by box, while the writer passes whole objects on until Close finishes the
// file.
bool TidrisiReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_file.Open(path))
        return false;
    m_file.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return true;
}

bool TidrisiReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_file, current.geometry, x1, y1, x2, y2))
        return false;
    current.idText = m_file.IdText();
    current.SetCaption(m_file.IdText());
    return true;
}

bool TidrisiWriter::Create(const std::string& path, const Tcolumns* /*columns*/, int32_t shapeType,
                           const Textent& /*extent*/) {
    m_file.CreateWriter(path);
    // Set before the header goes out, so that header and objects are written under the same kind.
    m_file.kind = shapeType;
    m_file.WriteHeader();
    return true;
}

void TidrisiWriter::WriteObject(TvecObject& source) {
    m_file.WriteObject(source);
}

bool TidrisiWriter::Close(const Textent& /*extent*/) {
    // This result, not that of Create, tells whether the writing succeeded.
    return m_file.Finish();
}

} // namespace av_file
