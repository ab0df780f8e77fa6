// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileDxf.h"

#include "vector/nVectorFile.h"

#include <algorithm>

namespace av_file {

// Connects the DXF reader and writer to the vector file front. The reader fills the current
// object's geometry through a pointer, and the other values are copied over after a successful
// read. Open and Create must come first, as they make the reader and writer that the other methods
// go through.
void TdxfReader::PassLogLines() {
    const std::vector<std::string>& lines = m_reader->LogLines();
    // The index outlives the call: with 3 of 5 lines already passed, only indexes 3 and 4 go out.
    for (; m_logged < lines.size(); ++m_logged) {
        LogVectorLine(lines[m_logged]);
    }
}

bool TdxfReader::Open(const std::string& path, TvecObject& current) {
    m_reader = TdxfIn::CreateReader(path);
    m_reader->geometry = &current.geometry;
    // Opening reads the file through once: what it met there (a drawing cut short) is told at once.
    PassLogLines();
    return m_reader->IsOpen();
}

Textent TdxfReader::Extent() const {
    Textent extent;
    m_reader->GetExtents(extent.minX, extent.minY, extent.maxX, extent.maxY);
    return extent;
}

bool TdxfReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    // The object may be another one than Open was given, so the pointer is set again before each
    // read.
    m_reader->geometry = &current.geometry;
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    const bool read = m_reader->ReadObject(x1, y1, x2, y2);
    // Done before the result is tested, so that lines met by a read that delivers no object reach
    // the log too.
    PassLogLines();
    if (!read) {
        return false;
    }
    current.idText = m_reader->idText;
    current.SetCaption(m_reader->caption);
    current.SetBase(m_reader->base);
    current.textHeight = m_reader->textHeight;
    current.labelRotation = m_reader->textAngle;
    return true;
}

TtextSettings TdxfReader::TextSettings(const TvecObject& current) const {
    return TextSettingsOf(current, false);
}

bool TdxfWriter::Create(const std::string& path, const Tcolumns* /*columns*/, int32_t /*shapeType*/,
                        const Textent& /*extent*/) {
    m_writer = Tdxf::CreateWriter(path);
    return m_writer->IsOpen();
}

void TdxfWriter::WriteGeometry(shapeRec& geometry, const TvecObject& /*current*/) {
    m_writer->geometry = &geometry;
    m_writer->WriteObject();
}

bool TdxfWriter::Close(const Textent& /*extent*/) {
    return m_writer->Finish();
}

} // namespace av_file
