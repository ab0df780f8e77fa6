// SPDX-License-Identifier: GPL-3.0-or-later
// Screen hit areas: 100,000 regions (half polygons of 4 to 8 corners up to 120 pixels across,
// a quarter lines of 3 to 5 points, a quarter points) added to a set over a 2000 x 2000 view,
// then 10,000 pixels looked up (the first look-up orders the regions by area). Beside it the
// same question put to a GEOS STRtree (the tree shapely's STRtree is): the regions built as
// geometries (lines as flat-ended buffers of the same width, points as their boxes), prepared,
// put in the tree; each pixel's centre queried, the candidates that contain it tested, the one
// of least area (of equal areas the later) taken. Prints both times, the ratio and how many
// look-ups agree.
//   au_ScreenHit_bench
#include "BestTime.h"
#include "RatioLine.h"

#include "render/au_ScreenHit.h"

#include <QGuiApplication>
#include <QImage>

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 2000;
constexpr int kRegions = 100000;
constexpr int kProbes = 10000;

// A linear congruential generator with a fixed seed, so every run gets the same regions. The
// 64-bit product wraps by design. Below uses the upper 31 bits, since the low bits of such a
// generator repeat after short periods, and returns 0 to n - 1; n must be above 0.
struct Generator {
    uint64_t state = 20240601;
    int Below(int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    }
};

struct Shape {
    int kind; // 1 point, 2 line, 6 polygon
    // In whole pixels. A polygon's list repeats its first corner at the end; a line has at least
    // three points and a point exactly one.
    std::vector<platform::CanvasPoint> points;
};

std::vector<Shape> MakeShapes() {
    Generator random;
    std::vector<Shape> shapes;
    shapes.reserve(kRegions);
    for (int i = 0; i < kRegions; ++i) {
        // 0 and 1 make a polygon, 2 a line and 3 a point, which gives the half and the two
        // quarters.
        const int pick = random.Below(4);
        // Centres lie from 70 to 1929, so a polygon of the largest radius, 60, stays inside the
        // view. A line can take four steps of 20 from its start and so pass the edge by up to 10
        // pixels.
        const int cx = 70 + random.Below(kSize - 140), cy = 70 + random.Below(kSize - 140);
        Shape shape{pick < 2 ? 6 : pick == 2 ? 2 : 1, {}};
        if (shape.kind == 6) {
            const int corners = 4 + random.Below(5);
            const int radius = 3 + random.Below(58);
            for (int k = 0; k < corners; ++k) {
                // Corners are spaced evenly on a circle and rounded to pixels: 4 corners of radius
                // 10 give (cx + 10, cy), (cx, cy + 10), (cx - 10, cy) and (cx, cy - 10).
                const double angle = 2 * 3.14159265358979 * k / corners;
                shape.points.push_back({cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                                        cy + static_cast<int>(std::lround(radius * std::sin(angle)))});
            }
            // GEOS accepts a linear ring only when its last point equals its first.
            shape.points.push_back(shape.points.front());
        } else if (shape.kind == 2) {
            const int count = 3 + random.Below(3);
            int x = cx, y = cy;
            for (int k = 0; k < count; ++k) {
                shape.points.push_back({x, y});
                // Each step is -20 to 20 on either axis; both can be 0, so neighbouring points of
                // a line may coincide.
                x += random.Below(41) - 20;
                y += random.Below(41) - 20;
            }
        } else {
            shape.points.push_back({cx, cy});
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Builds the whole set and looks up all probes, so a timed run covers both. The small image serves
// only to provide the canvas that AddLine takes.
std::vector<int> OurHits(const std::vector<Shape>& shapes, const std::vector<platform::CanvasPoint>& probes) {
    QImage image(4, 4, QImage::Format_RGB32);
    platform::PainterCanvas canvas(&image);
    TscreenHit hits;
    hits.SetClip(platform::CanvasRect{0, 0, kSize, kSize});
    // Regions go in by their order in shapes, because main compares the numbers HitTest returns
    // with the peer's, which are indexes into shapes. A polygon is passed as one ring whose length
    // counts the repeated corner.
    for (const Shape& shape : shapes) {
        if (shape.kind == 1)
            hits.AddPoint(shape.points[0].x, shape.points[0].y, "", "");
        else if (shape.kind == 2)
            hits.AddLine(canvas, shape.points, "", "");
        else
            hits.AddPolygon(shape.points, {static_cast<int>(shape.points.size())}, "", "");
    }
    std::vector<int> found;
    found.reserve(probes.size());
    for (const platform::CanvasPoint& probe : probes)
        found.push_back(hits.HitTest(probe.x, probe.y));
    return found;
}

// Owns the GEOS context that each call here needs, so it must outlive every geometry, prepared
// geometry and tree made with it.
struct GeosPeer {
    GEOSContextHandle_t context = GEOS_init_r();
    ~GeosPeer() { GEOS_finish_r(context); }

    // The corners must form a closed ring. The ring takes over the sequence and the polygon the
    // ring, so the caller has only the returned polygon to destroy.
    GEOSGeometry* Ring(const std::vector<std::pair<double, double>>& corners) const {
        GEOSCoordSequence* sequence =
            GEOSCoordSeq_create_r(context, static_cast<unsigned>(corners.size()), 2);
        for (unsigned k = 0; k < corners.size(); ++k)
            GEOSCoordSeq_setXY_r(context, sequence, k, corners[k].first, corners[k].second);
        return GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);
    }

    GEOSGeometry* Geometry(const Shape& shape) const {
        if (shape.kind == 1) {
            // The box reaches 4 to each side and is tested with pixel centres: for x = 100 it
            // spans 96 to 104 and holds the centres 96.5 to 103.5, that is pixels 96 to 103.
            const double x = shape.points[0].x, y = shape.points[0].y;
            return Ring({{x - 4, y - 4}, {x + 4, y - 4}, {x + 4, y + 4}, {x - 4, y + 4}, {x - 4, y - 4}});
        }
        if (shape.kind == 6) {
            std::vector<std::pair<double, double>> corners;
            for (const auto& point : shape.points)
                corners.emplace_back(point.x, point.y);
            return Ring(corners);
        }
        // Through the pixels' centres, half a pixel past each end, 3.5 either side.
        std::vector<std::pair<double, double>> line;
        for (const auto& point : shape.points)
            line.emplace_back(point.x + 0.5, point.y + 0.5);
        // Moves an end half a pixel away from its neighbour. An end at (10.5, 10.5) with its
        // neighbour at (7.5, 6.5) has a distance of 5 and goes to (10.8, 10.9). Coinciding points
        // give no direction, and the check on length avoids dividing by zero.
        const auto extend = [](std::pair<double, double>& end, const std::pair<double, double>& towards) {
            const double dx = end.first - towards.first, dy = end.second - towards.second;
            const double length = std::hypot(dx, dy);
            if (length > 0) {
                end.first += dx * 0.5 / length;
                end.second += dy * 0.5 / length;
            }
        };
        extend(line.front(), line[1]);
        extend(line.back(), line[line.size() - 2]);
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(line.size()), 2);
        for (unsigned k = 0; k < line.size(); ++k)
            GEOSCoordSeq_setXY_r(context, sequence, k, line[k].first, line[k].second);
        GEOSGeometry* path = GEOSGeom_createLineString_r(context, sequence);
        // Flat caps stop at the line's ends, so the half pixel added above is all that reaches
        // past them. The buffer is a new geometry, which is why the path can be destroyed right
        // after.
        GEOSGeometry* band =
            GEOSBufferWithStyle_r(context, path, 3.5, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_ROUND, 5);
        GEOSGeom_destroy_r(context, path);
        return band;
    }

    std::vector<int> Hits(const std::vector<Shape>& shapes,
                          const std::vector<platform::CanvasPoint>& probes) const {
        std::vector<GEOSGeometry*> geometries;
        std::vector<const GEOSPreparedGeometry*> prepared;
        std::vector<double> areas;
        // Sized before the loop because the tree keeps pointers to these elements; growing the
        // vector during the inserts would leave them dangling.
        std::vector<int> indexes(shapes.size());
        GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
        for (size_t i = 0; i < shapes.size(); ++i) {
            GEOSGeometry* geometry = Geometry(shapes[i]);
            geometries.push_back(geometry);
            prepared.push_back(GEOSPrepare_r(context, geometry));
            // Lines and points keep area 0 and therefore win over any polygon that contains the
            // same pixel, whatever the size of their own band or box.
            double area = 0;
            if (shapes[i].kind == 6)
                GEOSArea_r(context, geometry, &area);
            areas.push_back(area);
            indexes[i] = static_cast<int>(i);
            GEOSSTRtree_insert_r(context, tree, geometry, &indexes[i]);
        }
        // GEOS takes a plain function pointer, so the callback cannot capture anything; all it
        // needs travels through the data pointer in this struct.
        struct Query {
            const GeosPeer* peer;
            const std::vector<const GEOSPreparedGeometry*>* prepared;
            const std::vector<double>* areas;
            const GEOSGeometry* point;
            int best;
        };
        std::vector<int> found;
        found.reserve(probes.size());
        for (const auto& probe : probes) {
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(context, probe.x + 0.5, probe.y + 0.5);
            Query query{this, &prepared, &areas, point, -1};
            GEOSSTRtree_query_r(
                context, tree, point,
                [](void* item, void* data) {
                    Query& q = *static_cast<Query*>(data);
                    const int index = *static_cast<int*>(item);
                    // The tree compares bounding boxes only, so each candidate still needs the
                    // exact test. A point on the boundary does not count as contained.
                    if (!GEOSPreparedContains_r(q.peer->context, (*q.prepared)[static_cast<size_t>(index)],
                                                q.point))
                        return;
                    const double area = (*q.areas)[static_cast<size_t>(index)];
                    // The result does not depend on the order in which the tree reports
                    // candidates. With areas 50 (index 3), 0 (index 8) and 0 (index 5), index 8
                    // replaces 3 for its smaller area and then stays, as 5 is not later. Without a
                    // hit best remains -1.
                    if (q.best < 0 || area < (*q.areas)[static_cast<size_t>(q.best)] ||
                        (area == (*q.areas)[static_cast<size_t>(q.best)] && index > q.best))
                        q.best = index;
                },
                &query);
            found.push_back(query.best);
            GEOSGeom_destroy_r(context, point);
        }
        GEOSSTRtree_destroy_r(context, tree);
        // A prepared geometry refers to the geometry it was made from, so it is destroyed first.
        for (size_t i = 0; i < geometries.size(); ++i) {
            GEOSPreparedGeom_destroy_r(context, prepared[i]);
            GEOSGeom_destroy_r(context, geometries[i]);
        }
        return found;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this must be set
    // before; it lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::vector<Shape> shapes = MakeShapes();
    Generator random;
    // A seed other than that of MakeShapes keeps the probes from repeating the numbers that placed
    // the regions.
    random.state = 77;
    std::vector<platform::CanvasPoint> probes;
    for (int i = 0; i < kProbes; ++i)
        probes.push_back({random.Below(kSize), random.Below(kSize)});

    std::vector<int> ours, theirs;
    const double ourSeconds = benchtiming::BestSeconds(3, [&] { ours = OurHits(shapes, probes); });
    // Made outside the timed body, so setting up the context does not count against the peer.
    GeosPeer peer;
    const double peerSeconds = benchtiming::BestSeconds(3, [&] { theirs = peer.Hits(shapes, probes); });
    int agree = 0, hitsFound = 0;
    for (size_t i = 0; i < probes.size(); ++i) {
        // Two misses, -1 on both sides, count as agreement too. The figure is only printed and
        // does not change the exit code.
        agree += ours[i] == theirs[i];
        hitsFound += ours[i] >= 0;
    }
    std::printf("screen hit areas: %d regions, %d look-ups (%d hits)\n", kRegions, kProbes, hitsFound);
    std::printf("  TscreenHit (add, order, look up): %.3f s\n", ourSeconds);
    std::printf("  GEOS STRtree (build, prepare, query, contains): %.3f s\n", peerSeconds);
    std::printf("  ratio ours / peer: %.2f\n", ourSeconds / peerSeconds);
    std::printf("  look-ups agreeing: %d of %d (%.2f %%)\n", agree, kProbes, 100.0 * agree / kProbes);
    benchtiming::PrintRatio("screen-hit", ourSeconds, peerSeconds);
    return 0;
}
