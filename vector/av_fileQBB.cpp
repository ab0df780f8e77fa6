// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileQBB.h"

#include "base/bbase.h"
#include "vector/nVectorFile.h"

#include <exception>

namespace av_file {

// Serves the objects of the first geometry of a data library, which keeps its own reading position
// and current object. Opening turns a load exception into a log line and a false answer. The other
// methods go through First, which is null without a file or a geometry, so a reader that failed to
// open gives an empty extent and no objects.
bool TdataLibraryReader::Open(const std::string& path, TvecObject& /*current*/) {
    m_file = std::make_unique<af_QBB::Tqbb>();
    bool loaded = false;
    try {
        loaded = m_file->Load(path);
    } catch (const std::exception& error) {
        LogVectorLine(FileNameOf(path) + ": " + error.what());
    }
    for (const std::string& line : m_file->LogLines())
        LogVectorLine(line);
    // The log lines are read before this point because the reset frees them with the file.
    if (!loaded || First() == nullptr || First()->empty) {
        m_file.reset();
        return false;
    }
    return true;
}

af_QBB::Tgeometry* TdataLibraryReader::First() const {
    return m_file && m_file->GeometryCount() > 0 ? &m_file->Geometry(0) : nullptr;
}

Textent TdataLibraryReader::Extent() const {
    const af_QBB::Tgeometry* first = First();
    if (first == nullptr)
        return {};
    return Textent{first->minX, first->minY, first->maxX, first->maxY};
}

bool TdataLibraryReader::NextObjectInBox(TvecObject& /*current*/, double x1, double y1, double x2,
                                         double y2) {
    af_QBB::Tgeometry* first = First();
    if (first == nullptr)
        return false;
    return x1 != x2 ? first->NextObjectInBox(x1, y1, x2, y2) : first->NextObject();
}

TvecObject* TdataLibraryReader::OwnObject() {
    af_QBB::Tgeometry* first = First();
    return first != nullptr ? &first->CurrentObject() : nullptr;
}

} // namespace av_file
