// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nGobFast.h"

#include "base/bbase_drawing.h"
#include "render/nFast.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::CanvasPoint;
using platform::DeviceContext;

namespace {

// Reused between calls; grows to the largest vertex count seen.
Tpoints PixelBuffer;
// Holds the vertex count of each ring in vertex order, adding up to PixelBuffer's size; empty
// means that the object is a single ring.
Tintegers RingBuffer;

// Callers rule out mpp == 0 before dividing here. In the default rounding mode halves go to the
// even pixel: x = 105, originX = 100, mpp = 2 gives 2.5 and so pixel 2.
int PixelX(long double x, double originX, double mpp) {
    return static_cast<int>(std::nearbyint((static_cast<double>(x) - originX) / mpp));
}
// The subtraction is turned round because ground y grows upwards and pixel y downwards: originY =
// 200, y = 190, mpp = 2 gives 5.
int PixelY(long double y, double originY, double mpp) {
    return static_cast<int>(std::nearbyint((originY - static_cast<double>(y)) / mpp));
}

// Converts every vertex; collects the ring sizes when some vertex ends a ring.
void CollectPixels(const gobRec& object, double originX, double originY, double mpp) {
    PixelBuffer.clear();
    RingBuffer.clear();
    int ringStart = 0;
    for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
        PixelBuffer.push_back({PixelX(vertex->x, originX, mpp), PixelY(vertex->y, originY, mpp)});
        // The flag is ignored on the last vertex, since the closing step below would otherwise add
        // a ring of no vertices.
        if ((vertex->flag & NodePenUp) != 0 && vertex->next) {
            RingBuffer.push_back(static_cast<int32_t>(PixelBuffer.size()) - ringStart);
            ringStart = static_cast<int>(PixelBuffer.size());
        }
    }
    // The last ring has no end mark, so its size is what remains: 7 vertices with the flag on the
    // fourth give 4 and 3.
    if (!RingBuffer.empty())
        RingBuffer.push_back(static_cast<int32_t>(PixelBuffer.size()) - ringStart);
}

enum class Shape { Line, Polygon, Circle, Curve, Fan, Nothing };

Shape ShapeOf(const gobRec& object) {
    switch (object.kind) {
    case ObjectLine:
    case ObjectNodeLine:
        return Shape::Line;
    case ObjectPolygon:
        return Shape::Polygon;
    case ObjectPoint:
    case ObjectArrow:
        return Shape::Circle;
    case ObjectText:
        return object.placement < 4 ? Shape::Line : Shape::Curve;
    case ObjectDataLabel:
        return object.params[0] == 1 || object.params[0] == 2 ? Shape::Line : Shape::Fan;
    default:
        return Shape::Nothing;
    }
}

// Angle in ground coordinates, from -pi to pi, so two nearly equal directions can differ by almost
// a full turn; SmoothLineCurve corrects for that.
double Direction(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1);
}

} // namespace

void DrawObjectFast(DeviceContext& dc, const gobRec& object, double originX, double originY, double mpp) {
    if (!object.first || mpp == 0)
        return;
    switch (ShapeOf(object)) {
    case Shape::Line:
        CollectPixels(object, originX, originY, mpp);
        // Only the points are passed on, so a pen-up flag does not interrupt a line.
        DrawPolylineInRuns(dc, PixelBuffer.data(), static_cast<int>(PixelBuffer.size()));
        break;
    case Shape::Polygon:
        CollectPixels(object, originX, originY, mpp);
        // All rings go out in one call as one shape; separate Polygon calls would fill an inner
        // ring as well.
        if (RingBuffer.empty())
            dc.Polygon(PixelBuffer.data(), static_cast<int>(PixelBuffer.size()));
        else
            dc.PolyPolygon(PixelBuffer.data(), RingBuffer.data(), static_cast<int>(RingBuffer.size()));
        break;
    case Shape::Circle: {
        const int x = PixelX(object.first->x, originX, mpp);
        const int y = PixelY(object.first->y, originY, mpp);
        DrawSafeEllipse(dc, x - 2, y - 2, x + 2, y + 2);
        break;
    }
    case Shape::Curve: {
        // Five pixels expressed in ground units, so the sampling follows the zoom: mpp = 2 gives a
        // step of 10.
        const gobRecPtr curve = SmoothLineCurve(object, 5 * mpp);
        // Recurses once only, because the curve's kind is ObjectLine and takes the Line branch.
        DrawObjectFast(dc, *curve, originX, originY, mpp);
        break;
    }
    case Shape::Fan: {
        // Relies on `last` being set whenever `first` is.
        const CanvasPoint end{PixelX(object.last->x, originX, mpp), PixelY(object.last->y, originY, mpp)};
        for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
            const CanvasPoint spoke[2] = {{PixelX(vertex->x, originX, mpp), PixelY(vertex->y, originY, mpp)},
                                          end};
            dc.Polyline(spoke, 2);
        }
        break;
    }
    case Shape::Nothing:
        break;
    }
}

void DrawObjectFastSelected(DeviceContext& canvas, const gobRec& object, int halfSize, double originX,
                            double originY, double mpp) {
    // The mask-pen mix ANDs the pen with the canvas, so red marks show red on white but stay black
    // on black.
    canvas.SetMixMode(platform::MixMaskPen);
    DrawObjectFast(canvas, object, originX, originY, mpp);
    if (mpp == 0)
        return;
    // Starting from the current pen keeps its style and width; only the colour changes.
    platform::PenSpec pen = canvas.Pen();
    pen.colour = platform::RgbColour(255, 0, 0);
    canvas.SelectPen(pen);
    for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
        if ((vertex->flag & NodeKeep) == 0)
            continue;
        const int x = PixelX(vertex->x, originX, mpp);
        const int y = PixelY(vertex->y, originY, mpp);
        // A polyline does not close itself, so the first corner is repeated at the end.
        const CanvasPoint square[5] = {{x - halfSize, y - halfSize},
                                       {x + halfSize, y - halfSize},
                                       {x + halfSize, y + halfSize},
                                       {x - halfSize, y + halfSize},
                                       {x - halfSize, y - halfSize}};
        canvas.Polyline(square, 5);
    }
    pen.colour = platform::RgbColour(0, 0, 0);
    canvas.SelectPen(pen);
}

void DrawObjectBox(DeviceContext& dc, const gobRec& object, double originX, double originY, double mpp) {
    if (mpp == 0)
        return;
    // Uses the stored extent, not the vertices, so the extent must be up to date.
    const int left = PixelX(object.xmin, originX, mpp);
    const int right = PixelX(object.xmax, originX, mpp);
    const int low = PixelY(object.ymin, originY, mpp);
    const int high = PixelY(object.ymax, originY, mpp);
    const CanvasPoint box[5] = {{left, low}, {left, high}, {right, high}, {right, low}, {left, low}};
    dc.Polyline(box, 5);
}

// Gives each vertex a tangent angle, then samples one cubic Bezier piece per segment; neighbouring
// pieces share the tangent at their common vertex, which keeps the joint smooth.
gobRecPtr SmoothLineCurve(const gobRec& object, double step) {
    gobRecPtr curve = NewObjectRecord();
    curve->kind = ObjectLine;
    curve->params = object.params;
    std::vector<TpointD> vertices;
    for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get())
        vertices.push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
    const size_t count = vertices.size();
    if (count == 0)
        return curve;
    // A single vertex is added twice, so the result still has two nodes.
    if (count < 3) {
        AddObjectNode(curve.get(), Real48(vertices.front().x), Real48(vertices.front().y));
        AddObjectNode(curve.get(), Real48(vertices.back().x), Real48(vertices.back().y));
        return curve;
    }
    constexpr double kTurn = 2 * std::numbers::pi;
    std::vector<double> tangent(count);
    for (size_t i = 1; i + 1 < count; ++i) {
        const double incoming = Direction(vertices[i - 1].x, vertices[i - 1].y, vertices[i].x, vertices[i].y);
        double outgoing = Direction(vertices[i].x, vertices[i].y, vertices[i + 1].x, vertices[i + 1].y);
        // Averaging directions across the half turn would point the tangent backwards.
        if (outgoing - incoming > std::numbers::pi)
            outgoing -= kTurn;
        else if (incoming - outgoing > std::numbers::pi)
            outgoing += kTurn;
        // Incoming 170° and outgoing -170° become 170° and 190°, mean 180°; the plain mean would
        // be 0°.
        tangent[i] = (incoming + outgoing) / 2;
    }
    // End tangents mirror the neighbouring tangent about the end segment, so the inner ones must
    // be ready: segment 0° and tangent[1] 45° give -45°.
    tangent[0] = 2 * Direction(vertices[0].x, vertices[0].y, vertices[1].x, vertices[1].y) - tangent[1];
    tangent[count - 1] = 2 * Direction(vertices[count - 2].x, vertices[count - 2].y, vertices[count - 1].x,
                                       vertices[count - 1].y) -
                         tangent[count - 2];
    for (size_t i = 0; i + 1 < count; ++i) {
        const TpointD& from = vertices[i];
        const TpointD& to = vertices[i + 1];
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        // Both control points lie this far from their vertex along its tangent: a segment of 270
        // gives 100.
        const double reach = length / 2.7;
        const double x1 = from.x + reach * std::cos(tangent[i]);
        const double y1 = from.y + reach * std::sin(tangent[i]);
        const double x2 = to.x - reach * std::cos(tangent[i + 1]);
        const double y2 = to.y - reach * std::sin(tangent[i + 1]);
        const double steps = step > 0 ? std::nearbyint(length / step) : 0;
        // Clamped before the cast, because converting an out-of-range double to an integer is
        // undefined.
        const int pieces = static_cast<uint16_t>(std::clamp(steps, 0.0, 65535.0));
        // A segment under about one and a half steps adds no nodes, not even its start vertex:
        // length 12 at step 10 rounds to 1.
        if (pieces <= 1)
            continue;
        // The segment's end is left to the next segment's k = 0, avoiding a double node: 4 pieces
        // sample at 0, 0.25, 0.5 and 0.75.
        for (int k = 0; k < pieces; ++k) {
            double x = 0, y = 0;
            BezierPointDouble(x, y, static_cast<long double>(k) / pieces, from.x, from.y, x1, y1, x2, y2,
                              to.x, to.y);
            AddObjectNode(curve.get(), Real48(x), Real48(y));
        }
    }
    // No piece samples its own end, so the final vertex is added here.
    AddObjectNode(curve.get(), Real48(vertices.back().x), Real48(vertices.back().y));
    return curve;
}
