// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileShape.h"

#include "vector/nVectorFile.h"

#include <algorithm>

namespace av_file {

// Moves shapefile objects between a Tshp and the front's current object. The reader lends Tshp the
// geometry to fill and copies the id and caption after each successful read; the writer hands over
// geometry, id and caption before each WriteObject. Open or Create must come first, since it makes
// the Tshp the other methods use.
bool TshpReader::Open(const std::string& path, TvecObject& current) {
    m_reader = Tshp::CreateReader(path);
    m_reader->geometry = &current.geometry;
    if (!m_reader->LastError().empty()) {
        LogVectorLine(m_reader->LastError());
        return false;
    }
    return m_reader->IsOpen();
}

Textent TshpReader::Extent() const {
    const shape::Box& box = m_reader->Bounds();
    return {box.minX, box.minY, box.maxX, box.maxY};
}

bool TshpReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    // Set again on each call, so the geometry goes into the object passed now, which need not be
    // the one given to Open.
    m_reader->geometry = &current.geometry;
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (!m_reader->ReadObject(x1, y1, x2, y2)) {
        // A false without an error text is not logged, and m_logged keeps later failing calls from
        // adding further lines.
        if (!m_logged && !m_reader->LastError().empty()) {
            LogVectorLine(m_reader->LastError());
            m_logged = true;
        }
        return false;
    }
    current.idText = m_reader->idText;
    current.SetCaption(m_reader->caption);
    return true;
}

bool TshpWriter::Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                        const Textent& /*extent*/) {
    // Types 3 and 5 are folded into the line and polygon kinds; a value no branch matches goes on
    // as 0.
    int32_t kind = 0;
    if (shapeType == VecKind::Point) {
        kind = VecKind::Point;
    } else if (shapeType == VecKind::Line || shapeType == 3) {
        kind = VecKind::Line;
    } else if (shapeType == VecKind::Polygon || shapeType == 5) {
        kind = VecKind::Polygon;
    }
    m_writer = Tshp::CreateWriter(path, columns, kind);
    if (!m_writer->LastError().empty()) {
        LogVectorLine(m_writer->LastError());
    }
    return m_writer->IsOpen();
}

void TshpWriter::WriteGeometry(shapeRec& geometry, const TvecObject& current) {
    m_writer->geometry = &geometry;
    m_writer->idText = current.GetIdText();
    m_writer->caption = current.GetCaption();
    m_writer->WriteObject();
}

bool TshpWriter::Close(const Textent& /*extent*/) {
    const bool done = m_writer->Finish();
    if (!done && !m_writer->LastError().empty()) {
        LogVectorLine(m_writer->LastError());
    }
    return done;
}

} // namespace av_file
