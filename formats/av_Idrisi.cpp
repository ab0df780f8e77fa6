// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Idrisi.h"

#include "base/bbase.h"
#include "formats/ObjectBounds.h"
#include "platform/FileSystem.h"
#include "vector/nVectorFile.h"

#include <algorithm>

namespace av_Idrisi {

namespace {

// Reads the features of an Idrisi vector layer one by one into a shape record and, in the other
// direction, gathers objects as text lines that are saved in one go. Reading takes the layer kind
// from the header first, since each feature is parsed by that kind. Writing goes in the order
// CreateWriter, WriteHeader, WriteObject, Finish; the line list is empty until the header is made,
// and that emptiness switches WriteObject and Finish off. Both directions share the kind and the
// feature counter.
idrisi::Layer LayerOf(int32_t kind) {
    if (kind == VecKind::Point)
        return idrisi::Layer::Point;
    if (kind == VecKind::Line)
        return idrisi::Layer::Line;
    return idrisi::Layer::Polygon;
}

// A value outside the three layers also ends as a line, whereas LayerOf turns an unlisted kind
// into a polygon.
int32_t KindOf(idrisi::Layer layer) {
    switch (layer) {
    case idrisi::Layer::Point:
        return VecKind::Point;
    case idrisi::Layer::Polygon:
        return VecKind::Polygon;
    case idrisi::Layer::Line:
        break;
    }
    return VecKind::Line;
}

// Bounds over every vertex of every chain; false when there is none.
bool ChainBounds(const TpolyXyValues& chains, double& minX, double& minY, double& maxX, double& maxY) {
    // The outputs are first set from a vertex, so without one the caller's values stay.
    bool any = false;
    for (const Txyvalues& chain : chains) {
        for (const TxyRec& p : chain) {
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return any;
}

} // namespace

Tidrisi::~Tidrisi() {
    Finish();
}

void Tidrisi::OnOpen() {
    featureCounter = 0;
    kind = KindOf(m_reader.ReadHeader());
    m_startPosition = Position();
}

bool Tidrisi::ReadObject(shapeRec& geometry) {
    Tutil util;
    util.ClearShape(geometry);
    geometry.kind = kind;
    if (!IsOpen())
        return false;
    TpolyXyValues parts;
    const bool found = m_reader.ReadFeature(LayerOf(kind), parts);
    // Once a file: the extents and the reading after them meet the same end.
    if (!m_reader.fault.empty() && m_reader.fault != m_reportedFault)
        LogVectorLine(FileNameOf(FileName()) + ": reading stopped: " + m_reader.fault);
    // An empty fault keeps the last one reported, so that the same stop met on a second pass is
    // not logged twice.
    m_reportedFault = m_reader.fault.empty() ? m_reportedFault : m_reader.fault;
    if (parts.empty() && !found)
        return false;
    ++featureCounter;
    for (size_t i = 0; i < parts.size(); ++i)
        for (const TxyRec& p : parts[i])
            util.AddXyToChain(geometry.chains, static_cast<int32_t>(i), p.x, p.y);
    ChainBounds(geometry.chains, geometry.minX, geometry.minY, geometry.maxX, geometry.maxY);
    return found;
}

bool Tidrisi::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

void Tidrisi::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    if (!IsOpen())
        return;
    const int64_t start = Position();
    shapeRec geometry;
    bool first = true;
    while (ReadObject(geometry)) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!ChainBounds(geometry.chains, x1, y1, x2, y2))
            continue;
        // The first feature with vertices replaces the caller's values instead of widening them: x
        // from 2 to 5 against a caller's 0 and 0 gives 2 to 5, not 0 to 5.
        if (first) {
            minX = x1, minY = y1, maxX = x2, maxY = y2;
            first = false;
        }
        minX = std::min(minX, x1);
        minY = std::min(minY, y1);
        maxX = std::max(maxX, x2);
        maxY = std::max(maxY, y2);
    }
    Seek(start);
    featureCounter = 0;
}

void Tidrisi::CreateWriter(const std::string& outputPath) {
    m_outputPath = outputPath;
    decimals = 6;
    m_lines.clear();
}

void Tidrisi::WriteHeader() {
    // Settled before the first object, because WriteObject compares each object's kind with it.
    if (kind != VecKind::Point && kind != VecKind::Line)
        kind = VecKind::Polygon;
    m_lines = idrisi::HeaderLines(idrisi::LayerNameOf(m_outputPath), LayerOf(kind), "");
    featureCounter = 0;
}

void Tidrisi::WriteObject(TvecObject& object) {
    if (m_lines.empty() || object.GetKind() != kind)
        return;
    idrisi::Feature feature;
    feature.number = ++featureCounter;
    feature.id = object.GetIdText();
    const TpolyXyValues& chains = object.geometry.chains;
    // The bounds of every vertex written, holes and further parts included.
    ChainBounds(chains, feature.minX, feature.minY, feature.maxX, feature.maxY);
    if (kind == VecKind::Polygon)
        feature.parts = chains;
    else if (!chains.empty())
        feature.parts.push_back(chains[0]);
    idrisi::AppendFeatureLines(feature, LayerOf(kind), decimals, m_lines);
}

bool Tidrisi::Finish() {
    if (m_lines.empty())
        return true;
    // The count is known only now, so the line kept for it in the header is overwritten here.
    m_lines[idrisi::FeatureCountLineIndex] = idrisi::FeatureCountLine(std::to_string(featureCounter));
    // Two bytes more per line for its end: lines of 10 and 5 characters need 12 + 7 = 19.
    size_t length = 0;
    for (const std::string& line : m_lines)
        length += line.size() + 2;
    std::string content;
    content.reserve(length);
    for (const std::string& line : m_lines)
        content.append(line).append("\r\n");
    // Emptied before the save, so a further call, such as the destructor's, writes nothing and
    // returns true even when this save fails.
    m_lines.clear();
    return platform::ReplaceFileContent(m_outputPath, content);
}

} // namespace av_Idrisi
