// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileKtVector.h"

#include "vector/nVectorFile.h"

namespace av_file {

// Passes objects between the front and a project vector object, with m_text choosing the text or
// the binary form. Opening loads the file, copies its log lines to the vector log and fails when
// no object came out of it. Writing needs Create first, which makes a fresh file object; Close
// saves, logs and then drops it.
bool TprojectVectorReader::Open(const std::string& path, TvecObject& /*current*/) {
    m_file.Load(path, m_text);
    for (const std::string& line : m_file.LogLines())
        LogVectorLine(line);
    return m_file.ObjectCount() > 0;
}

Textent TprojectVectorReader::Extent() const {
    return Textent{m_file.minX, m_file.minY, m_file.maxX, m_file.maxY};
}

bool TprojectVectorReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    return m_file.ReadObjectInBox(current, x1, y1, x2, y2);
}

bool TprojectVectorWriter::Create(const std::string& path, const Tcolumns* /*columns*/, int32_t /*shapeType*/,
                                  const Textent& /*extent*/) {
    m_file = std::make_unique<TktVector>();
    if (m_text)
        m_file->CreateText(path);
    else
        m_file->CreateBinary(path);
    return true;
}

void TprojectVectorWriter::WriteObject(TvecObject& source) {
    m_file->WriteObject(source);
}

bool TprojectVectorWriter::Close(const Textent& /*extent*/) {
    // Copied first, since the next step empties the member that holds the path.
    const std::string path = m_file->fileName;
    // Saved here rather than by the object's destructor, so that a failure is told.
    m_file->fileName.clear();
    const bool saved = m_file->Save(path, m_text);
    for (const std::string& line : m_file->LogLines())
        LogVectorLine(line);
    // Dropped only now, after its log lines have been passed on.
    m_file.reset();
    return saved;
}

} // namespace av_file
