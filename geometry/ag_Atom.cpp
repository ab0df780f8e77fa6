// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Atom.h"

#include <algorithm>

// Measures a list of chains one by one and combines the results into a kind, bounds, lengths and
// area for the whole. The loaders choose which list m_parts points at and measure it at once; the
// measuring getters go through MeasureIfDirty, so they do work only after construction or Clear.
// Measure calls MeasurePart for the dirty parts. Polygon area is worked out separately in
// AreaOfPolygon, with the same m_measurer, and kept while m_areaValid holds.
Tatom::Tatom() : m_parts(&m_ownParts) {}

void Tatom::Clear() {
    // Dropping the shape here keeps a later Measure from writing into the one loaded before.
    m_shape = nullptr;
    m_ownParts.clear();
    m_parts = &m_ownParts;
    m_partInfo.clear();
    m_kind = NoParts;
    m_pointCount = 0;
    m_minX = m_minY = m_maxX = m_maxY = 0;
    m_length = 0;
    m_signedArea = 0;
    m_area = 0;
    m_areaValid = false;
    m_pointParts = m_lineParts = m_polygonParts = 0;
    m_dirty = true;
}

void Tatom::LoadChain(const Txyvalues& chain) {
    Clear();
    m_ownParts.emplace_back();
    SharedUtil().CopyXyList(chain, m_ownParts.back());
    SetParts(&m_ownParts);
}

void Tatom::LoadShape(shapeRec* shape) {
    Clear();
    if (!shape)
        return;
    // Must be set before SetParts, whose Measure then writes bounds, midY and area into the shape;
    // the area read back below is that fresh value.
    m_shape = shape;
    SetParts(&shape->chains);
    m_area = shape->area;
    m_areaValid = true;
}

void Tatom::SetParts(TpolyXyValues* parts) {
    m_parts = parts ? parts : &m_ownParts;
    // New records start dirty, so the Measure below visits each part.
    m_partInfo.assign(m_parts->size(), TatomPartRec{});
    for (size_t i = 0; i < m_parts->size(); ++i)
        m_partInfo[i].pointCount = static_cast<int32_t>((*m_parts)[i].size());
    m_dirty = true;
    m_areaValid = false;
    Measure();
}

int32_t Tatom::PartCount() const {
    return static_cast<int32_t>(m_parts->size());
}

bool Tatom::IsClosedPart(int32_t i) {
    if (i < 0 || i >= PartCount())
        return false;
    MeasureIfDirty();
    return m_partInfo[static_cast<size_t>(i)].closed;
}

int32_t Tatom::Kind() {
    MeasureIfDirty();
    return m_kind;
}

double Tatom::MinX() {
    MeasureIfDirty();
    return m_minX;
}

double Tatom::MinY() {
    MeasureIfDirty();
    return m_minY;
}

double Tatom::MaxX() {
    MeasureIfDirty();
    return m_maxX;
}

double Tatom::MaxY() {
    MeasureIfDirty();
    return m_maxY;
}

double Tatom::Area() {
    MeasureIfDirty();
    return AreaOfPolygon();
}

double Tatom::Length() {
    MeasureIfDirty();
    return m_length;
}

double Tatom::SignedArea() {
    MeasureIfDirty();
    return m_signedArea;
}

int32_t Tatom::PointCount() {
    MeasureIfDirty();
    return m_pointCount;
}

int32_t Tatom::PointParts() {
    MeasureIfDirty();
    return m_pointParts;
}

int32_t Tatom::LineParts() {
    MeasureIfDirty();
    return m_lineParts;
}

int32_t Tatom::PolygonParts() {
    MeasureIfDirty();
    return m_polygonParts;
}

Txyvalues& Tatom::Part(int32_t i) {
    return (*m_parts)[static_cast<size_t>(i)];
}

const TatomPartRec& Tatom::PartInfo(int32_t i) {
    MeasureIfDirty();
    return m_partInfo[static_cast<size_t>(i)];
}

void Tatom::MeasureIfDirty() {
    if (m_dirty)
        Measure();
}

double Tatom::AreaOfPolygon() {
    if (m_kind != PolygonKind && m_kind != PolygonsKind)
        return 0;
    if (!m_areaValid) {
        // SetChains takes the later chains' areas from the first: an outer ring of 100 with a hole
        // of 4 gives 96. The two kinds let through above rule out empty chains, so Area comes from
        // this scan and not from an earlier one.
        m_measurer.SetChains(m_parts);
        m_area = m_measurer.Area;
        m_measurer.Clear();
        m_areaValid = true;
    }
    return m_area;
}

void Tatom::MeasurePart(int32_t i) {
    TatomPartRec& info = m_partInfo[static_cast<size_t>(i)];
    info = TatomPartRec{};
    Txyvalues& chain = (*m_parts)[static_cast<size_t>(i)];
    info.pointCount = static_cast<int32_t>(chain.size());
    info.dirty = false;
    // The measurer skips an empty chain and would still hold the measures of the one before, so
    // the part stops here with zeros.
    if (chain.empty()) {
        info.partKind = EmptyPart;
        return;
    }
    m_measurer.SetChain(&chain);
    info.minX = m_measurer.MinX;
    info.minY = m_measurer.MinY;
    info.maxX = m_measurer.MaxX;
    info.maxY = m_measurer.MaxY;
    info.clockwise = m_measurer.Clockwise;
    info.length = m_measurer.Perimeter;
    info.closed = chain.front().x == chain.back().x && chain.front().y == chain.back().y;
    if (info.closed)
        info.area = m_measurer.Area;
    m_measurer.Clear();
    // A single point also counts as closed, so it is sorted out first. Two equal points are closed
    // as well, but make a line.
    if (chain.size() == 1)
        info.partKind = PointKind;
    else if (info.closed && chain.size() > 2)
        info.partKind = PolygonKind;
    else
        info.partKind = LineKind;
}

void Tatom::Measure() {
    // True when the list has gained or lost chains since the records were made; all parts are then
    // measured anew.
    if (m_partInfo.size() != m_parts->size()) {
        m_partInfo.assign(m_parts->size(), TatomPartRec{});
    }
    m_pointCount = 0;
    m_length = 0;
    m_signedArea = 0;
    m_minX = m_minY = m_maxX = m_maxY = 0;
    m_pointParts = m_lineParts = m_polygonParts = 0;
    bool first = true;
    for (size_t i = 0; i < m_parts->size(); ++i) {
        if (m_partInfo[i].dirty)
            MeasurePart(static_cast<int32_t>(i));
        const TatomPartRec& info = m_partInfo[i];
        m_pointCount += info.pointCount;
        m_length += info.length;
        // Clockwise rings add and the others subtract: 100 clockwise with a hole of 4 running the
        // other way gives 96, but 104 if both run clockwise.
        if (info.closed)
            m_signedArea += info.clockwise ? info.area : -info.area;
        if (info.partKind != EmptyPart) {
            // The first part with points sets the bounds; growing them from the zeros above would
            // stretch them to the origin.
            if (first) {
                m_minX = info.minX;
                m_minY = info.minY;
                m_maxX = info.maxX;
                m_maxY = info.maxY;
                first = false;
            } else {
                m_minX = std::min(m_minX, info.minX);
                m_minY = std::min(m_minY, info.minY);
                m_maxX = std::max(m_maxX, info.maxX);
                m_maxY = std::max(m_maxY, info.maxY);
            }
        }
        if (info.partKind == PointKind)
            ++m_pointParts;
        else if (info.partKind == LineKind)
            ++m_lineParts;
        else if (info.partKind == PolygonKind)
            ++m_polygonParts;
    }
    const int32_t count = PartCount();
    if (count == 0)
        m_kind = NoParts;
    else if (count == 1)
        m_kind = m_partInfo[0].partKind;
    else if (m_pointParts == count)
        m_kind = PointsKind;
    else if (m_lineParts == count)
        m_kind = LinesKind;
    else if (m_polygonParts == count)
        m_kind = PolygonsKind;
    else
        m_kind = MixedKind;

    if (m_shape) {
        m_shape->minX = m_minX;
        m_shape->minY = m_minY;
        m_shape->maxX = m_maxX;
        m_shape->maxY = m_maxY;
        m_shape->midY = (m_minY + m_maxY) / 2;
        // AreaOfPolygon needs the m_kind set above. A repeated Measure of a clean atom leaves the
        // shape's area alone.
        if (m_dirty)
            m_shape->area = AreaOfPolygon();
    }
    m_dirty = false;
}
