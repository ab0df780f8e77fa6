// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Dxf.h"

#include <algorithm>

namespace {

// Turns one geometry at a time into DXF text that gathers in m_lines and goes to the file in large
// blocks. CreateWriter puts the header first, WriteObject adds entities and widens the extents,
// and Finish adds the trailer before it goes back to fill in the extents. m_writing is true only
// between a successful create and Finish; m_failed, once set, stays set.
constexpr int32_t KindPoint = 1;
constexpr int32_t KindLine = 2;
constexpr int32_t KindPolygon = 6;
constexpr size_t FlushBytes = 1 << 20;

} // namespace

std::unique_ptr<Tdxf> Tdxf::CreateWriter(const std::string& path, int decimals) {
    std::unique_ptr<Tdxf> writer(new Tdxf(decimals));
    // The writer is returned even when the file cannot be created; m_writing then stays false, and
    // WriteObject and Finish return false.
    if (writer->m_file.CreateFile(path)) {
        writer->m_writing = true;
        writer->m_lines.Header(writer->layers);
    }
    return writer;
}

Tdxf::~Tdxf() {
    // Finish clears m_writing, so a file already finished is not finished again here.
    if (m_writing) {
        Finish();
    }
}

void Tdxf::Flush() {
    const std::string text = m_lines.TakeText();
    if (!m_file.WriteBytes(text.data(), static_cast<int64_t>(text.size()))) {
        m_failed = true;
    }
}

bool Tdxf::WriteObject() {
    if (!m_writing || geometry == nullptr) {
        return false;
    }
    const auto widen = [&](const TxyRec& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    bool wrote = false;
    if (geometry->kind == KindPoint) {
        if (!geometry->chains.empty() && !geometry->chains[0].empty()) {
            const TxyRec p = geometry->chains[0][0];
            m_lines.Point(layerName, p.x, p.y);
            widen(p);
            wrote = true;
        }
    } else if (geometry->kind == KindLine || geometry->kind == KindPolygon) {
        std::vector<std::pair<double, double>> points;
        for (const Txyvalues& chain : geometry->chains) {
            // A chain of fewer than two points makes no entity, so it must not widen the extents
            // either.
            if (chain.size() < 2) {
                continue;
            }
            points.clear();
            for (const TxyRec& p : chain) {
                points.emplace_back(p.x, p.y);
                widen(p);
            }
            m_lines.Chain(layerName, points);
            wrote = true;
        }
    }
    if (m_lines.Pending() >= FlushBytes) {
        Flush();
    }
    return wrote && !m_failed;
}

bool Tdxf::Finish() {
    if (!m_writing) {
        return false;
    }
    m_writing = false;
    m_lines.Trailer();
    // Pending text has to go out before the seek, or it would be written over the start of the
    // file.
    Flush();
    const std::string extents = m_lines.ExtentsText(minX, minY, maxX, maxY);
    m_file.Seek(m_lines.ExtentsOffset());
    if (!m_file.WriteBytes(extents.data(), static_cast<int64_t>(extents.size()))) {
        m_failed = true;
    }
    if (m_failed) {
        m_file.Abandon();
        return false;
    }
    return m_file.Close();
}
