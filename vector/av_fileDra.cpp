// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileDra.h"

namespace av_file {

// Carries records between a drawing file object and the front's current object. Reader and writer
// each own one file object and lend it a pointer to the caller's geometry, so coordinates pass
// through that pointer while texts and label settings are copied field by field. Reading an
// object, writing one and closing dereference the file object and so need Open or Create first;
// Extent alone copes without it and answers an empty extent.
bool TdrawingReader::Open(const std::string& path, TvecObject& current) {
    m_file = ToldDra::CreateReader(path);
    m_file->geometry = &current.geometry;
    return m_file->IsOpen();
}

Textent TdrawingReader::Extent() const {
    if (!m_file)
        return {};
    return Textent{m_file->fileMinX, m_file->fileMinY, m_file->fileMaxX, m_file->fileMaxY};
}

bool TdrawingReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    ToldDra& file = *m_file;
    // Bound anew on each call, because the caller may pass another object than the one given to
    // Open.
    file.geometry = &current.geometry;
    if (!file.ReadObject(x1, y1, x2, y2))
        return false;
    current.idText = file.id;
    current.SetCaption(file.name);
    current.SetBase(std::to_string(file.styleNumber));
    current.baseNumber = file.styleNumber;
    current.labelRotation = file.rotation;
    current.labelX = file.labelDx;
    current.labelY = file.labelDy;
    current.textHeight = file.textHeight;
    current.horizontalAlignment = file.Alignment();
    current.verticalAlignment = VecAlign::BaseLine;
    return true;
}

bool TdrawingWriter::Create(const std::string& path, const Tcolumns* /*columns*/, int32_t /*shapeType*/,
                            const Textent& /*extent*/) {
    m_file = ToldDra::CreateWriter(path);
    return m_file->IsOpen();
}

void TdrawingWriter::WriteGeometry(shapeRec& geometry, const TvecObject& current) {
    ToldDra& file = *m_file;
    // The geometry pointer and the fields below must all be set before WriteObject, which takes
    // the record from them.
    file.geometry = &geometry;
    file.id = current.idText;
    file.name = current.GetCaption();
    file.styleNumber = current.baseNumber;
    file.labelDx = current.labelX;
    file.labelDy = current.labelY;
    file.rotation = current.labelRotation;
    file.textHeight = current.textHeight;
    file.SetAlignment(current.horizontalAlignment);
    file.WriteObject();
}

bool TdrawingWriter::Close(const Textent& /*extent*/) {
    // The drawing file keeps its own extents, grown over the records it wrote.
    return m_file->Finish();
}

} // namespace av_file
