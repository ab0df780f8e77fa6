// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLineStyle.h"

#include "geometry/SegmentGrid.h"
#include "geometry/npBuf.h"
#include "render/RenderLog.h"
#include "vector/btypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

using platform::CanvasPoint;

namespace {

// Pixel coordinates beyond this cannot be rounded into a drawing call.
constexpr double kFarthestPixel = 1e9;
// Vertices nearer the line than this share of the distance belong to loops of tight bends.
constexpr double kKeptShare = 0.98;
// Crossings this near a segment's end lie on its vertex already.
constexpr double kAtVertex = 1e-9;
// Distances this close are the same, for choosing a vertex's nearest segment.
constexpr double kSameDistance = 1e-6;
// Share of a segment's length at either end where its side says nothing.
constexpr double kAtEnd = 1e-6;

struct Vertex {
    double x;
    double y;
    uint8_t flag;
};

bool EndsPart(const Vertex& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

void CheckPixel(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFarthestPixel || std::fabs(y) > kFarthestPixel)
        throw std::range_error("coordinates beyond the pixel range");
}

// The parts of a vertex list: [first, end) index ranges, a part ending at a pen-up vertex.
std::vector<std::pair<size_t, size_t>> PartsOf(const std::vector<Vertex>& vertices) {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t first = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (EndsPart(vertices[i]) || i + 1 == vertices.size()) {
            parts.push_back({first, i + 1});
            first = i + 1;
        }
    }
    return parts;
}

double SegmentDistance(double x, double y, const TxyRec& a, const TxyRec& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// The segments of the given line in cells of twice the reach, each segment entered in the cells
// round the points sampled along it every half cell, so that a point within the reach of a
// segment finds it in its own cell. Segments keep the line's own direction.
class NearSegments {
public:
    NearSegments(std::vector<std::pair<TxyRec, TxyRec>> segments, double reach)
        : m_segments(std::move(segments)), m_cell(std::max(2 * reach, 1.0)) {
        for (size_t index = 0; index < m_segments.size(); ++index) {
            const auto& [a, b] = m_segments[index];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const int samples = static_cast<int>(std::ceil(length / (m_cell / 2))) + 1;
            int64_t lastColumn = INT64_MIN, lastRow = INT64_MIN;
            for (int s = 0; s <= samples; ++s) {
                const double t = static_cast<double>(s) / samples;
                const int64_t column = Cell(a.x + t * (b.x - a.x)), row = Cell(a.y + t * (b.y - a.y));
                if (column == lastColumn && row == lastRow)
                    continue;
                lastColumn = column;
                lastRow = row;
                for (int64_t dc = -1; dc <= 1; ++dc)
                    for (int64_t dr = -1; dr <= 1; ++dr) {
                        std::vector<int32_t>& cell = m_cells[Key(column + dc, row + dr)];
                        if (cell.empty() || cell.back() != static_cast<int32_t>(index))
                            cell.push_back(static_cast<int32_t>(index));
                    }
            }
        }
    }

    // True for a vertex of the offset that does not belong to it: one nearer the line than
    // `nearest`, or one whose nearest segments (within the reach) all have it on the other side
    // than `right`: the left of the course (y up) for `right` clear. Such vertices lie in the
    // loops a bend or a spike narrower than twice the distance leaves on the far side.
    bool Unwanted(double x, double y, double nearest, bool right) const {
        const auto found = m_cells.find(Key(Cell(x), Cell(y)));
        if (found == m_cells.end())
            return false;
        double best = std::numeric_limits<double>::max();
        bool wrongSide = false;
        for (const int32_t index : found->second) {
            const auto& [a, b] = m_segments[index];
            const double distance = SegmentDistance(x, y, a, b);
            if (distance < nearest)
                return true;
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (length == 0)
                continue;
            // Only a segment whose inside is nearest tells a side; near its ends the round joins
            // of either side may come close.
            const double along = ((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) / (length * length);
            const double across = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
            const bool onRight = across < 0;
            if (distance < best - kSameDistance) {
                best = distance;
                wrongSide = along > kAtEnd && along < 1 - kAtEnd && onRight != right;
            } else if (distance < best + kSameDistance && onRight == right) {
                wrongSide = false;
            }
        }
        return wrongSide;
    }

private:
    int64_t Cell(double value) const { return static_cast<int64_t>(std::floor(value / m_cell)); }
    static uint64_t Key(int64_t column, int64_t row) {
        return static_cast<uint64_t>(column) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(row);
    }

    std::vector<std::pair<TxyRec, TxyRec>> m_segments;
    double m_cell;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_cells;
};

// A vertex (flag: keep) wherever two segments of the outline cross, neighbours apart: the
// raw offset crosses itself in the loops of tight bends.
std::vector<Vertex> SplitAtOwnCrossings(const std::vector<Vertex>& vertices) {
    TpolyXyValues segments;
    std::vector<size_t> startOf; // vertex index of each segment's first point
    std::vector<int32_t> partOf;
    const auto parts = PartsOf(vertices);
    std::vector<std::pair<int32_t, int32_t>> partSegments; // first and last segment of each part
    for (size_t part = 0; part < parts.size(); ++part) {
        const auto [first, end] = parts[part];
        const int32_t firstSegment = static_cast<int32_t>(segments.size());
        for (size_t i = first; i + 1 < end; ++i) {
            segments.push_back({{vertices[i].x, vertices[i].y}, {vertices[i + 1].x, vertices[i + 1].y}});
            startOf.push_back(i);
            partOf.push_back(static_cast<int32_t>(part));
        }
        partSegments.push_back({firstSegment, static_cast<int32_t>(segments.size()) - 1});
    }
    if (segments.size() < 3)
        return vertices;
    const auto closed = [&](int32_t part) {
        const auto [first, end] = parts[part];
        return end - first > 2 && vertices[first].x == vertices[end - 1].x && vertices[first].y == vertices[end - 1].y;
    };
    const TsegmentGrid grid(segments);
    const std::vector<TlineCrossing> crossings = grid.Crossings([&](int32_t a, int32_t b) {
        if (partOf[a] != partOf[b])
            return true;
        if (b == a + 1)
            return false;
        const auto [firstSegment, lastSegment] = partSegments[partOf[a]];
        return !(a == firstSegment && b == lastSegment && closed(partOf[a]));
    });
    // The crossings of each segment by their place along it.
    std::vector<std::vector<std::pair<double, TxyRec>>> onSegment(segments.size());
    for (const TlineCrossing& crossing : crossings) {
        const TxyRec at{crossing.x, crossing.y};
        if (crossing.paramA > kAtVertex && crossing.paramA < 1 - kAtVertex)
            onSegment[crossing.lineA].push_back({crossing.paramA, at});
        if (crossing.paramB > kAtVertex && crossing.paramB < 1 - kAtVertex)
            onSegment[crossing.lineB].push_back({crossing.paramB, at});
    }
    std::vector<Vertex> split;
    split.reserve(vertices.size() + 2 * crossings.size());
    size_t segment = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        split.push_back(vertices[i]);
        if (segment < startOf.size() && startOf[segment] == i) {
            auto& found = onSegment[segment];
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [place, at] : found)
                split.push_back({at.x, at.y, NodeKeep});
            ++segment;
        }
    }
    return split;
}

} // namespace

bool OffsetLineSide(const TpointD* points, int count, const int32_t* ringSizes, int ringCount, double distance,
                    bool side, bool forwards, bool isPolygon, std::vector<CanvasPoint>& out,
                    std::vector<int32_t>& outRings) {
    out.clear();
    outRings.clear();
    if (points == nullptr || count < 2)
        return false;
    try {
        if (!std::isfinite(distance))
            throw std::range_error("no distance");
        if (distance < 0) {
            distance = -distance;
            side = !side;
        }
        for (int i = 0; i < count; ++i)
            CheckPixel(points[i].x, points[i].y);
        // The rings of a polygon, each offset on its own; a line is offset whole.
        std::vector<std::pair<int, int>> rings; // first point and count
        if (isPolygon && ringSizes != nullptr && ringCount > 1) {
            int first = 0;
            for (int ring = 0; ring < ringCount && first < count; ++ring) {
                const int size = std::min<int>(ringSizes[ring], count - first);
                if (size > 0)
                    rings.push_back({first, size});
                first += std::max(size, 0);
            }
        }
        if (rings.empty())
            rings.push_back({0, count});

        // The buffer builder offsets to the right of the course (y up); the other side is the
        // right of the reversed course.
        if (!side)
            std::reverse(rings.begin(), rings.end());
        gobRecPtr object = NewObjectRecord();
        object->kind = isPolygon ? ObjectPolygon : ObjectLine;
        if (rings.size() > 1)
            object->flags |= ObjectSeveralParts;
        std::vector<std::pair<TxyRec, TxyRec>> lineSegments;
        for (size_t ring = 0; ring < rings.size(); ++ring) {
            const auto [first, size] = rings[ring];
            for (int k = 0; k < size; ++k) {
                const TpointD& point = points[side ? first + k : first + size - 1 - k];
                uint8_t flag = k + 1 == size && ring + 1 < rings.size() ? NodePenUp : 0;
                if ((ring == 0 && k == 0) || (ring + 1 == rings.size() && k + 1 == size))
                    flag |= NodeKeep;
                AddObjectNodeFlagged(object.get(), flag, point.x, point.y);
                if (k > 0)
                    lineSegments.push_back({{points[first + k - 1].x, points[first + k - 1].y},
                                            {points[first + k].x, points[first + k].y}});
            }
        }
        gobRecPtr outline;
        if (distance != 0) {
            Tbuf buffer;
            outline = buffer.Buffer(object.get(), distance);
        } else {
            outline = std::move(object);
        }
        std::vector<Vertex> vertices;
        for (const gobNodeRec* vertex = outline->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            const double x = vertex->x.ToDouble(), y = vertex->y.ToDouble();
            CheckPixel(x, y);
            vertices.push_back({x, y, vertex->flag});
        }
        if (vertices.empty())
            return false;
        if (distance != 0) {
            vertices = SplitAtOwnCrossings(vertices);
            const NearSegments near(std::move(lineSegments), 1.5 * distance);
            std::erase_if(vertices, [&](const Vertex& vertex) {
                return !EndsPart(vertex) && near.Unwanted(vertex.x, vertex.y, kKeptShare * distance, side);
            });
        }
        // Pixels, part by part, repeats left out.
        std::vector<std::vector<CanvasPoint>> parts;
        for (const auto& [first, end] : PartsOf(vertices)) {
            std::vector<CanvasPoint> part;
            for (size_t i = first; i < end; ++i) {
                const CanvasPoint pixel{static_cast<int>(std::nearbyint(vertices[i].x)),
                                        static_cast<int>(std::nearbyint(vertices[i].y))};
                if (part.empty() || !(part.back() == pixel))
                    part.push_back(pixel);
            }
            if (part.size() >= 2)
                parts.push_back(std::move(part));
        }
        // The outline runs along the line on the right, against it on the left.
        if (side != forwards) {
            std::reverse(parts.begin(), parts.end());
            for (auto& part : parts)
                std::reverse(part.begin(), part.end());
        }
        for (const auto& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
            outRings.push_back(static_cast<int32_t>(part.size()));
        }
        return !out.empty();
    } catch (const std::exception&) {
        out.clear();
        outRings.clear();
        LogRenderFault("buffer failure");
        return false;
    }
}
