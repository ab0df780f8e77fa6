// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_base.h"

#include "data/DataVariant.h"

#include <cmath>

namespace {

// Measures chains of points and the objects made of them, and keeps an object's caption and base
// text as children of its attribute tree. A request for a measure of the object walks its chains
// with the one walker it owns, which finds a chain's box, length and area in a single pass.
// Results are cached at two levels, each with its own stale flag: the walker's for the selected
// chain, the object's for the totals. The object's AddPoint marks both, but a change made directly
// in `geometry` marks neither, so Recompute must come before the measures are read again.
constexpr const char* CaptionName = "caption";
constexpr const char* BaseName = "base";

} // namespace

// The indices are checked against the geometry as it stands at each read, so an accessor whose
// chain has since shrunk gives null here and 0 from X and Y.
const TxyRec* TvecCoord::Point() const {
    if (chainIndex < 0 || pointIndex < 0 || static_cast<size_t>(chainIndex) >= m_geometry->chains.size())
        return nullptr;
    const Txyvalues& chain = m_geometry->chains[static_cast<size_t>(chainIndex)];
    if (static_cast<size_t>(pointIndex) >= chain.size())
        return nullptr;
    return &chain[static_cast<size_t>(pointIndex)];
}

double TvecCoord::X() const {
    const TxyRec* point = Point();
    return point ? point->x : 0.0;
}

double TvecCoord::Y() const {
    const TxyRec* point = Point();
    return point ? point->y : 0.0;
}

TvecChain& TvecChain::Select(int32_t n) {
    if (n < 0)
        n = -1;
    // Selecting the chain that is already selected keeps its cached measures.
    if (n != m_index)
        m_stale = true;
    m_index = n;
    if (n >= 0 && m_geometry->chains.size() < static_cast<size_t>(n) + 1)
        m_geometry->chains.resize(static_cast<size_t>(n) + 1);
    return *this;
}

int32_t TvecChain::PointCount() const {
    if (m_index < 0 || static_cast<size_t>(m_index) >= m_geometry->chains.size())
        return 0;
    return static_cast<int32_t>(m_geometry->chains[static_cast<size_t>(m_index)].size());
}

// One accessor serves all calls: Coord(1) moves the reference that Coord(0) returned, so read one
// point's values before asking for the next.
const TvecCoord& TvecChain::Coord(int32_t i) {
    m_coord.chainIndex = m_index;
    m_coord.pointIndex = i;
    return m_coord;
}

// Marks only the walker's cache; after adding points through SelectChain, the object's own
// measures need Recompute.
void TvecChain::AddPoint(double x, double y) {
    Select(m_index < 0 ? 0 : m_index);
    m_geometry->chains[static_cast<size_t>(m_index)].push_back({x, y});
    m_stale = true;
}

void TvecChain::Measure() {
    if (!m_stale)
        return;
    m_stale = false;
    // Zeroed before the early return, so an empty chain, or none selected, measures 0 throughout.
    m_minX = m_minY = m_maxX = m_maxY = 0;
    m_signedArea = m_length = 0;
    if (PointCount() == 0)
        return;
    const Txyvalues& chain = m_geometry->chains[static_cast<size_t>(m_index)];
    const Ttrig& trig = SharedTrig();
    m_minX = m_maxX = chain.front().x;
    m_minY = m_maxY = chain.front().y;
    // The closed ring (0,0), (0,2), (2,2), (2,0), (0,0) adds 0, 4, 0 and 0 to the area, giving 4,
    // positive because it runs clockwise. A single point never enters the loop: its box is the
    // point itself, its length and area 0.
    for (size_t i = 1; i < chain.size(); ++i) {
        const TxyRec& point = chain[i];
        const TxyRec& before = chain[i - 1];
        m_minX = std::min(m_minX, point.x);
        m_maxX = std::max(m_maxX, point.x);
        m_minY = std::min(m_minY, point.y);
        m_maxY = std::max(m_maxY, point.y);
        m_length += trig.Distance(before.x, before.y, point.x, point.y);
        // The trapezoid sum, without a closing segment: rings are stored closed.
        m_signedArea += (point.x - before.x) * (before.y + point.y) / 2.0;
    }
}

double TvecChain::MinX() {
    Measure();
    return m_minX;
}

double TvecChain::MinY() {
    Measure();
    return m_minY;
}

double TvecChain::MaxX() {
    Measure();
    return m_maxX;
}

double TvecChain::MaxY() {
    Measure();
    return m_maxY;
}

double TvecChain::Length() {
    Measure();
    return m_length;
}

double TvecChain::Area() {
    Measure();
    return std::fabs(m_signedArea);
}

double TvecChain::SignedArea() {
    Measure();
    return m_signedArea;
}

// The walker points at this object's own geometry; a copied walker would still point at the
// source's, so the deleted copy operations must stay deleted.
TvecObject::TvecObject() : m_chain(geometry) {}

void TvecObject::Clear() {
    geometry.chains.clear();
    geometry.minX = geometry.minY = geometry.maxX = geometry.maxY = 0;
    geometry.id = 0;
    idText.clear();
    attributes.Clear();
    raster = TvecRaster();
    edgeFlag = 0;
    edgeList.clear();
    baseNumber = 0;
    labelX = labelY = 0;
    labelRotation = 0;
    textHeight = 0;
    horizontalAlignment = VecAlign::Centre;
    verticalAlignment = VecAlign::BaseLine;
    // Select marks the walker stale only when the index changes; MarkStale covers the case where
    // no chain was selected before.
    m_chain.Select(-1);
    m_chain.MarkStale();
}

std::string TvecObject::GetIdText() const {
    return idText.empty() ? std::to_string(geometry.id) : idText;
}

std::string TvecObject::WideAttribute(const char* name) const {
    const Tatt* node = attributes.Find(name);
    return node ? VarToText(node->GetValue()) : std::string();
}

void TvecObject::SetWideAttribute(const char* name, const std::string& text) {
    Tatt* node = attributes.FindPath(name, true);
    // Through the node's own conversion: a wide-text node takes the text as UTF-16.
    node->type = AttType::WideText;
    node->SetValue(TVariant::Text(text));
}

std::string TvecObject::GetCaption() const {
    return WideAttribute(CaptionName);
}

void TvecObject::SetCaption(const std::string& caption) {
    SetWideAttribute(CaptionName, caption);
}

std::string TvecObject::GetBase() const {
    return WideAttribute(BaseName);
}

void TvecObject::SetBase(const std::string& base) {
    SetWideAttribute(BaseName, base);
}

int32_t TvecObject::ChainCount() const {
    if (geometry.kind == VecKind::Edge || geometry.kind == VecKind::EdgePolygon)
        return static_cast<int32_t>(edgeList.size());
    return static_cast<int32_t>(geometry.chains.size());
}

TvecChain& TvecObject::SelectChain(int32_t n) {
    return m_chain.Select(n);
}

// Moves the walker to chain 0, whichever chain the caller had selected.
void TvecObject::AddPoint(double x, double y) {
    m_chain.Select(0).AddPoint(x, y);
    m_stale = true;
}

void TvecObject::UpdateMeasures() {
    if (!m_stale)
        return;
    m_stale = false;
    m_area = m_length = 0;
    // Leaving here keeps the stored extent, and also keeps Select(0) from adding an empty chain to
    // a geometry that has none.
    if (geometry.chains.empty())
        return;
    TvecChain& first = m_chain.Select(0);
    geometry.minX = first.MinX();
    geometry.minY = first.MinY();
    geometry.maxX = first.MaxX();
    geometry.maxY = first.MaxY();
    m_area = first.Area();
    m_length = first.Length();
    // Absolute areas are subtracted, so the direction of a hole does not matter: an outer ring of
    // 10 by 10 with a hole of 2 by 2 gives 100 - 4 = 96. The walker is left on the last chain, so
    // select again after asking the object for a measure.
    for (int32_t n = 1; n < static_cast<int32_t>(geometry.chains.size()); ++n) {
        TvecChain& hole = m_chain.Select(n);
        m_area -= hole.Area();
        m_length += hole.Length();
    }
}

double TvecObject::MinX() {
    UpdateMeasures();
    return geometry.minX;
}

double TvecObject::MinY() {
    UpdateMeasures();
    return geometry.minY;
}

double TvecObject::MaxX() {
    UpdateMeasures();
    return geometry.maxX;
}

double TvecObject::MaxY() {
    UpdateMeasures();
    return geometry.maxY;
}

double TvecObject::Area() {
    UpdateMeasures();
    return m_area;
}

double TvecObject::Length() {
    UpdateMeasures();
    return m_length;
}

// Deselecting makes the following Select(0) a change of index, which drops the walker's cache even
// when chain 0 was the one selected.
void TvecObject::Recompute() {
    m_stale = true;
    // The chains may have been filled behind the walker's back.
    m_chain.Select(-1);
    UpdateMeasures();
}
