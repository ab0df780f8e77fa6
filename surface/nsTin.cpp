// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTin.h"

#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int64_t kHeaderSize = 68;
constexpr int64_t kRecordSize = 72;
constexpr int64_t kRecordsPerRead = 4096;

// The bearing-free angle of the vector from (x1, y1) to (x2, y2); only differences are used.
double Direction(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1);
}

// Twice the signed area of the triangle.
double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The point lies on one of the triangle's sides (ends included).
bool OnTriangleSide(double x, double y, const TspotPoint& a, const TspotPoint& b, const TspotPoint& c) {
    const auto onSide = [&](const TspotPoint& p, const TspotPoint& q) {
        return Cross(p.x, p.y, q.x, q.y, x, y) == 0 && x >= std::min(p.x, q.x) && x <= std::max(p.x, q.x) &&
               y >= std::min(p.y, q.y) && y <= std::max(p.y, q.y);
    };
    return onSide(a, b) || onSide(b, c) || onSide(c, a);
}

// Three points on one line (or two of them equal): the height formula would divide by zero.
bool Degenerate(const TspotPoint& a, const TspotPoint& b, const TspotPoint& c) {
    const double cross = Cross(a.x, a.y, b.x, b.y, c.x, c.y);
    const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - a.x, c.y - a.y);
    return !(std::fabs(cross) > 1e-12 * scale);
}

// A key that finds a vertex again by its exact x and y (0 and -0 are one point).
struct VertexKey {
    uint64_t x;
    uint64_t y;
    bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
    size_t operator()(const VertexKey& key) const { return std::hash<uint64_t>()(key.x * 0x9E3779B97F4A7C15ull ^ key.y); }
};

} // namespace

double TsTin::Span() {
    if (m_span < 0)
        m_span = m_points.Span();
    return m_span;
}

int32_t TsTin::AddEdge(int32_t first, int32_t second, double length) {
    const auto key = std::minmax(first, second);
    const auto found = m_edgeIndex.find(key);
    if (found != m_edgeIndex.end())
        return found->second;
    if (length > Span())
        return -1;
    m_edges.push_back({first, second, length});
    m_longestEdge = std::max(m_longestEdge, length);
    const auto index = static_cast<int32_t>(m_edges.size() - 1);
    m_edgeIndex.emplace(key, index);
    return index;
}

void TsTin::AddTriangle(int32_t a, int32_t b, int32_t c) {
    const std::vector<TspotPoint>& points = m_points.Points();
    const auto length = [&](int32_t p, int32_t q) {
        const TspotPoint& from = points[static_cast<size_t>(p)];
        const TspotPoint& to = points[static_cast<size_t>(q)];
        return std::hypot(to.x - from.x, to.y - from.y);
    };
    TtinTriangle triangle;
    triangle.vertices = {a, b, c};
    triangle.edges = {AddEdge(a, b, length(a, b)), AddEdge(b, c, length(b, c)), AddEdge(c, a, length(c, a))};
    m_triangles.push_back(triangle);
}

int32_t TsTin::FindTriangle(double x, double y) {
    const std::vector<TspotPoint>& points = m_points.Points();
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        const TtinTriangle& triangle = m_triangles[i];
        const TspotPoint& a = points[static_cast<size_t>(triangle.vertices[0])];
        const TspotPoint& b = points[static_cast<size_t>(triangle.vertices[1])];
        const TspotPoint& c = points[static_cast<size_t>(triangle.vertices[2])];
        if (Degenerate(a, b, c))
            continue;
        // The angle-sum test leaves a point on a side outside; a side belongs to its triangle here.
        if (PointInTriangle(x, y, a.x, a.y, b.x, b.y, c.x, c.y) || OnTriangleSide(x, y, a, b, c)) {
            m_lastFound = {a, b, c};
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool TsTin::HeightAt(double& height, double x, double y) {
    if (FindTriangle(x, y) < 0)
        return false;
    const TspotPoint& v1 = m_lastFound[0];
    const TspotPoint& v2 = m_lastFound[1];
    const TspotPoint& v3 = m_lastFound[2];
    // In a frame turned so that V2 lies on an axis through V1: the point's share along V1V2 and
    // along V1V3.
    const double d = std::hypot(v2.x - v1.x, v2.y - v1.y);
    const double e = std::hypot(v3.x - v1.x, v3.y - v1.y);
    const double f = std::hypot(x - v1.x, y - v1.y);
    const double alpha = Direction(v1.x, v1.y, v2.x, v2.y);
    const double theta3 = Direction(v1.x, v1.y, v3.x, v3.y) - alpha;
    const double thetaP = f == 0 ? 0 : Direction(v1.x, v1.y, x, y) - alpha;
    const double a = (f * std::cos(thetaP) - f * std::sin(thetaP) / std::tan(theta3)) / d;
    const double b = f * std::sin(thetaP) / (e * std::sin(theta3));
    height = v1.z + a * (v2.z - v1.z) + b * (v3.z - v1.z);
    return true;
}

bool TsTinFile::Open(const std::string& name) {
    platform::FileHandle file(name, platform::OpenMode::Read);
    if (!file) {
        m_error = name + ": the triangle file cannot be opened";
        return false;
    }
    const int64_t length = platform::HandleLength(file.Get());
    if (length < kHeaderSize || platform::ReadHandleAt(file.Get(), m_header.data(), kHeaderSize, 0) != kHeaderSize) {
        m_error = name + ": the file is too short for a triangle file header";
        return false;
    }
    const uint8_t* header = m_header.data();
    m_trianglesFollow = platform::ReadI32LE(header + 4);
    m_xMin = platform::ReadF64LE(header + 20);
    m_yMin = platform::ReadF64LE(header + 28);
    m_xMax = platform::ReadF64LE(header + 36);
    m_yMax = platform::ReadF64LE(header + 44);
    m_zMin = platform::ReadF64LE(header + 52);
    m_zMax = platform::ReadF64LE(header + 60);
    m_tin = std::make_unique<TsTin>(m_noPoints);
    m_points.reset();
    if (m_trianglesFollow != 0)
        return true;

    auto points = std::make_unique<TsInterpolate>();
    const int64_t records = (length - kHeaderSize) / kRecordSize;
    std::vector<std::array<int32_t, 3>> triangles;
    triangles.reserve(static_cast<size_t>(records));
    std::unordered_map<VertexKey, int32_t, VertexKeyHash> vertexIndex;
    const auto vertexOf = [&](double x, double y, double z) {
        // NaN equals nothing, so such a vertex is never shared, as an exact comparison finds it.
        if (std::isnan(x) || std::isnan(y))
            return points->AddPoint(x, y, z);
        const VertexKey key{std::bit_cast<uint64_t>(x + 0.0), std::bit_cast<uint64_t>(y + 0.0)};
        const auto [place, added] = vertexIndex.try_emplace(key, 0);
        if (added)
            place->second = points->AddPoint(x, y, z);
        return place->second;
    };
    std::vector<uint8_t> buffer;
    for (int64_t first = 0; first < records; first += kRecordsPerRead) {
        const int64_t count = std::min(kRecordsPerRead, records - first);
        buffer.resize(static_cast<size_t>(count * kRecordSize));
        const int64_t offset = kHeaderSize + first * kRecordSize;
        if (platform::ReadHandleAt(file.Get(), buffer.data(), count * kRecordSize, offset) != count * kRecordSize) {
            m_error = name + ": the triangle records cannot be read";
            return false;
        }
        for (int64_t r = 0; r < count; ++r) {
            const uint8_t* record = buffer.data() + r * kRecordSize;
            std::array<int32_t, 3> triangle{};
            for (int v = 0; v < 3; ++v)
                triangle[static_cast<size_t>(v)] = vertexOf(platform::ReadF64LE(record + 24 * v),
                                                            platform::ReadF64LE(record + 24 * v + 8),
                                                            platform::ReadF64LE(record + 24 * v + 16));
            triangles.push_back(triangle);
        }
    }
    // Every vertex is stored before the edges are entered, so the edge limit is the span of all
    // the points, not of those read so far.
    m_points = std::move(points);
    m_tin = std::make_unique<TsTin>(*m_points);
    for (const auto& [a, b, c] : triangles)
        m_tin->AddTriangle(a, b, c);
    return true;
}
