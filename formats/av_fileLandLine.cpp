// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileLandLine.h"

#include <algorithm>

namespace av_file {

// Binds a Land-Line reader to the geometry of the object given here and hands out its objects one
// by one. Caption, base, feature code and text settings come from the reader's present state, so
// they belong to the object read last. Without a reader, reads return false and the queries give
// defaults.
bool TlandLineReader::Open(const std::string& path, TvecObject& current) {
    m_reader = std::make_unique<av_LandLine::TlandLine>(current.geometry);
    return m_reader->Open(path);
}

Textent TlandLineReader::Extent() const {
    Textent extent;
    if (m_reader) {
        m_reader->GetExtents(extent.minX, extent.minY, extent.maxX, extent.maxY);
    }
    return extent;
}

bool TlandLineReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    // The corners may come in either order: x1 = 30 and x2 = 10 are asked for as 10 to 30.
    if (!m_reader ||
        !m_reader->ReadObject(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) {
        return false;
    }
    current.SetCaption(m_reader->Text());
    current.SetBase(m_reader->FeatureText());
    return true;
}

std::string TlandLineReader::FeatureCode() const {
    return m_reader ? m_reader->FeatureText() : std::string();
}

TtextSettings TlandLineReader::TextSettings(const TvecObject& /*current*/) const {
    TtextSettings settings;
    if (m_reader) {
        settings.horizontalAlignment = m_reader->HorizontalCode();
        settings.verticalAlignment = m_reader->VerticalCode();
        settings.textHeight = m_reader->TextHeight();
        settings.labelRotation = m_reader->Rotation();
    }
    return settings;
}

} // namespace av_file
