// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/nsInterpolate.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Triangulated networks: triangles over scattered points, read from triangle files (".tri") and
// asked for heights. Nothing here writes or builds a network.
//
// A ".tri" file is little-endian: a 68-byte header (at 4 an i32, 0 when triangle records follow;
// at 20 six doubles: x minimum, y minimum, x maximum, y maximum, z minimum, z maximum) and then
// triangle records of 72 bytes (x, y, z of each of the three vertices) to the end of the file. The
// record count comes from the file's length; a partial record at the end is not read.

struct TtinEdge {
    int32_t first = 0;
    int32_t second = 0;
    double length = 0;
};

// A triangle keeps its three vertices as well as its edges: an edge longer than the span of the
// points is not entered (its index is -1), and the triangle stays findable by its vertices.
struct TtinTriangle {
    std::array<int32_t, 3> edges{-1, -1, -1};   // (first, second), (second, third), (third, first)
    std::array<int32_t, 3> vertices{0, 0, 0};   // first, second, third
};

// The network in memory. Its points live in the `TsInterpolate` it is given (which must outlive
// it); each vertex is stored once, shared by every triangle that uses a point of the same x and y.
class TsTin {
public:
    explicit TsTin(TsInterpolate& points) : m_points(points) {}

    // The edge joining the two vertices in either order, else a new one; -1 (and nothing stored)
    // when it is longer than the span of the points.
    int32_t AddEdge(int32_t first, int32_t second, double length);
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    // The first triangle, in the order added, that holds the point (on its edges included); its
    // vertices become the triangle last found. Triangles of three points on one line are never
    // found. -1 when none holds it.
    int32_t FindTriangle(double x, double y);
    // The height of the plane through the triangle that holds the point; false when none does.
    bool HeightAt(double& height, double x, double y);

    const std::vector<TtinEdge>& Edges() const { return m_edges; }
    const std::vector<TtinTriangle>& Triangles() const { return m_triangles; }
    double LongestEdge() const { return m_longestEdge; }
    // The larger of the points' width and height, taken when first needed and kept.
    double Span();
    const std::array<TspotPoint, 3>& LastFound() const { return m_lastFound; }

private:
    TsInterpolate& m_points;
    std::vector<TtinEdge> m_edges;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_edgeIndex;
    std::vector<TtinTriangle> m_triangles;
    double m_longestEdge = 0;
    double m_span = -1;
    std::array<TspotPoint, 3> m_lastFound{};
};

// Reads a triangle file into a network. A file shorter than its header does not open; a header
// that says no triangles follow opens as an empty network.
class TsTinFile {
public:
    TsTinFile() = default;
    TsTinFile(const TsTinFile&) = delete;
    TsTinFile& operator=(const TsTinFile&) = delete;

    // False, with a message in `Error()`, when the file cannot be read or is shorter than 68 bytes.
    bool Open(const std::string& name);

    bool TrianglesFollow() const { return m_trianglesFollow == 0; }
    double XMin() const { return m_xMin; }
    double YMin() const { return m_yMin; }
    double XMax() const { return m_xMax; }
    double YMax() const { return m_yMax; }
    double ZMin() const { return m_zMin; }
    double ZMax() const { return m_zMax; }
    const std::array<uint8_t, 68>& Header() const { return m_header; }
    // The network; empty (every query finds nothing) when no triangles follow.
    TsTin& Tin() { return *m_tin; }
    // The vertex store; nullptr when no triangles follow.
    TsInterpolate* Points() { return m_points.get(); }
    const std::string& Error() const { return m_error; }

private:
    int32_t m_trianglesFollow = 1;
    std::array<uint8_t, 68> m_header{};
    double m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0, m_zMin = 0, m_zMax = 0;
    std::unique_ptr<TsInterpolate> m_points;
    // Stands in for the vertex store of a network without triangles, so `Tin()` always answers.
    TsInterpolate m_noPoints;
    std::unique_ptr<TsTin> m_tin = std::make_unique<TsTin>(m_noPoints);
    std::string m_error;
};
