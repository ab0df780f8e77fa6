// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GradientFill.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace platform {

namespace {

struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};

Rgb ColourOfVertex(const TriVertex& vertex) {
    return {vertex.red / 256.0, vertex.green / 256.0, vertex.blue / 256.0};
}

int Channel(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// Where pixels go: a run of a row is handed over with the colour of each of its pixels.
class SpanWriter {
public:
    virtual ~SpanWriter() = default;
    // Pixels x0 .. x1 (inclusive) of row y, the colour of pixel x given by `colourAt`.
    virtual void Span(int y, int x0, int x1, const std::function<ColourRef(int)>& colourAt) = 0;
    // The logical pixels that can be drawn: rows and columns beyond them are never visited.
    virtual QRect Limits() const = 0;
};

// Far enough for any page a canvas of its own calls is drawn on (a metre of paper at 600 dots an
// inch), near enough that a triangle reaching far beyond it is not walked row by row out there.
constexpr int kFarthestLogical = 1 << 15;

// Straight into the pixels of the canvas's image, within the clip rectangle.
class ImageWriter : public SpanWriter {
public:
    ImageWriter(QImage& image, const QRect& clip, int offsetX, int offsetY)
        : m_image(image), m_clip(clip), m_offsetX(offsetX), m_offsetY(offsetY) {}
    QRect Limits() const override { return m_clip.translated(-m_offsetX, -m_offsetY); }
    void Span(int y, int x0, int x1, const std::function<ColourRef(int)>& colourAt) override {
        const int row = y + m_offsetY;
        if (row < m_clip.top() || row > m_clip.bottom())
            return;
        const int first = std::max(x0 + m_offsetX, m_clip.left());
        const int last = std::min(x1 + m_offsetX, m_clip.right());
        auto* line = reinterpret_cast<uint32_t*>(m_image.scanLine(row));
        for (int x = first; x <= last; ++x) {
            const ColourRef colour = colourAt(x - m_offsetX);
            line[x] = 0xFF000000u | (uint32_t(RedOf(colour)) << 16) | (uint32_t(GreenOf(colour)) << 8) |
                      uint32_t(BlueOf(colour));
        }
    }

private:
    QImage& m_image;
    QRect m_clip;
    int m_offsetX;
    int m_offsetY;
};

// Through the canvas's own calls: each run of one colour becomes a rectangle of that brush.
class CanvasWriter : public SpanWriter {
public:
    explicit CanvasWriter(DeviceContext& canvas) : m_canvas(canvas) {
        m_savedPen = m_canvas.SelectPen(PenSpec{PenStyle::Null});
        m_savedBrush = m_canvas.SelectBrush(BrushSpec{});
    }
    ~CanvasWriter() override {
        m_canvas.SelectPen(m_savedPen);
        m_canvas.SelectBrush(m_savedBrush);
    }
    QRect Limits() const override {
        return QRect(QPoint(-kFarthestLogical, -kFarthestLogical), QPoint(kFarthestLogical, kFarthestLogical));
    }
    void Span(int y, int x0, int x1, const std::function<ColourRef(int)>& colourAt) override {
        int runStart = x0;
        ColourRef runColour = colourAt(x0);
        for (int x = x0 + 1; x <= x1 + 1; ++x) {
            const ColourRef colour = x <= x1 ? colourAt(x) : ~runColour;
            if (colour == runColour)
                continue;
            BrushSpec brush;
            brush.colour = runColour;
            m_canvas.SelectBrush(brush);
            // A rectangle of a null pen covers its box less the right and bottom edges.
            m_canvas.Rectangle(runStart, y, x + 1, y + 2);
            runStart = x;
            runColour = colour;
        }
    }

private:
    DeviceContext& m_canvas;
    PenSpec m_savedPen;
    BrushSpec m_savedBrush;
};

// The writer for the canvas: its image when the canvas maps logical units to pixels one to one.
std::unique_ptr<SpanWriter> WriterFor(DeviceContext& canvas) {
    auto* painter = dynamic_cast<PainterCanvas*>(&canvas);
    QImage* image = painter != nullptr ? painter->TargetImage() : nullptr;
    const CanvasMapping& mapping = canvas.MappingState();
    // Text mode, or a scaling mode whose window and viewport are of one size: logical units
    // are pixels, only moved.
    const bool unscaled = mapping.mode == MapMode::Text ||
                          ((mapping.mode == MapMode::Anisotropic || mapping.mode == MapMode::Isotropic) &&
                           mapping.windowExtent == mapping.viewportExtent && mapping.windowExtent.x > 0 &&
                           mapping.windowExtent.y > 0);
    const bool plainMapping = unscaled && canvas.WorldTransformNow() == WorldTransform{};
    const bool plainImage = image != nullptr && image->depth() == 32 && image->devicePixelRatio() == 1 &&
                            (image->format() == QImage::Format_RGB32 ||
                             image->format() == QImage::Format_ARGB32 ||
                             image->format() == QImage::Format_ARGB32_Premultiplied);
    if (!plainImage || !plainMapping || painter->HoldsPath() || !painter->ClipOfRectangles() ||
        canvas.MixModeNow() != MixCopyPen)
        return std::make_unique<CanvasWriter>(canvas);
    QRect clip = image->rect();
    QPainterPath clipPath;
    if (painter->DeviceClip(clipPath))
        clip = clip.intersected(clipPath.boundingRect().toAlignedRect());
    return std::make_unique<ImageWriter>(*image, clip, mapping.viewportOrigin.x - mapping.windowOrigin.x,
                                         mapping.viewportOrigin.y - mapping.windowOrigin.y);
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

void FillTriangle(SpanWriter& writer, const TriVertex& v0, const TriVertex& v1, const TriVertex& v2) {
    const double area = Cross(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
    if (area == 0)
        return;
    const Rgb c[3] = {ColourOfVertex(v0), ColourOfVertex(v1), ColourOfVertex(v2)};
    // Weight i is the share of vertex i: the area of the triangle the point makes with the
    // opposite edge, over the whole area; linear in x along a row: weight = slope x + offset.
    const TriVertex* edges[3][2] = {{&v1, &v2}, {&v2, &v0}, {&v0, &v1}};
    const QRect limits = writer.Limits();
    const int top = std::max(limits.top(), static_cast<int>(std::ceil(std::min({v0.y, v1.y, v2.y}) - 0.5)));
    const int bottom = std::min(limits.bottom(), static_cast<int>(std::floor(std::max({v0.y, v1.y, v2.y}) - 0.5)));
    constexpr double kOnEdge = 1e-9;
    for (int y = top; y <= bottom; ++y) {
        const double centreY = y + 0.5;
        double slope[3], offset[3];
        double low = -1e300, high = 1e300;
        for (int i = 0; i < 3; ++i) {
            const TriVertex& a = *edges[i][0];
            const TriVertex& b = *edges[i][1];
            // Cross(a, b, p) = (b.x - a.x)(p.y - a.y) - (b.y - a.y)(p.x - a.x)
            const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
            slope[i] = -(by - ay) / area;
            offset[i] = ((bx - ax) * (centreY - ay) + (by - ay) * ax) / area;
            if (slope[i] > 0)
                low = std::max(low, (-kOnEdge - offset[i]) / slope[i]);
            else if (slope[i] < 0)
                high = std::min(high, (-kOnEdge - offset[i]) / slope[i]);
            else if (offset[i] < -kOnEdge)
                high = low - 1;
        }
        if (high < low)
            continue;
        const int x0 = static_cast<int>(std::ceil(std::max(low, limits.left() - 1.0) - 0.5));
        const int x1 = static_cast<int>(std::floor(std::min(high, limits.right() + 2.0) - 0.5));
        if (x1 < x0)
            continue;
        writer.Span(y, x0, x1, [&](int x) {
            const double centreX = x + 0.5;
            double red = 0, green = 0, blue = 0;
            for (int i = 0; i < 3; ++i) {
                const double weight = std::clamp(slope[i] * centreX + offset[i], 0.0, 1.0);
                red += weight * c[i].red;
                green += weight * c[i].green;
                blue += weight * c[i].blue;
            }
            return RgbColour(Channel(red), Channel(green), Channel(blue));
        });
    }
}

void FillRectangle(SpanWriter& writer, const TriVertex& first, const TriVertex& second, bool vertical) {
    const int left = std::min(first.x, second.x);
    const int right = std::max(first.x, second.x);
    const int top = std::min(first.y, second.y);
    const int bottom = std::max(first.y, second.y);
    if (right <= left || bottom <= top)
        return;
    const Rgb from = ColourOfVertex(first);
    const Rgb to = ColourOfVertex(second);
    const auto blend = [&](double share) {
        return RgbColour(Channel(from.red + (to.red - from.red) * share),
                         Channel(from.green + (to.green - from.green) * share),
                         Channel(from.blue + (to.blue - from.blue) * share));
    };
    const double length = vertical ? static_cast<double>(bottom) - top : static_cast<double>(right) - left;
    const QRect limits = writer.Limits();
    const int firstColumn = std::max(left, limits.left());
    const int lastColumn = std::min(right - 1, limits.right());
    if (lastColumn < firstColumn)
        return;
    for (int y = std::max(top, limits.top()); y < bottom && y <= limits.bottom(); ++y) {
        if (vertical) {
            const ColourRef colour = blend((static_cast<double>(y) - top) / length);
            writer.Span(y, firstColumn, lastColumn, [colour](int) { return colour; });
        } else {
            writer.Span(y, firstColumn, lastColumn, [&](int x) { return blend((static_cast<double>(x) - left) / length); });
        }
    }
}

} // namespace

bool GradientFillWritesPixels(DeviceContext& canvas) {
    return dynamic_cast<ImageWriter*>(WriterFor(canvas).get()) != nullptr;
}

TriVertex VertexOf(int x, int y, ColourRef colour) {
    TriVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.red = static_cast<uint16_t>(RedOf(colour) << 8);
    vertex.green = static_cast<uint16_t>(GreenOf(colour) << 8);
    vertex.blue = static_cast<uint16_t>(BlueOf(colour) << 8);
    vertex.alpha = 0xFF00;
    return vertex;
}

bool GradientFill(DeviceContext& canvas, const TriVertex* vertices, uint32_t vertexCount, const void* mesh,
                  uint32_t meshCount, uint32_t mode) {
    if (vertices == nullptr || vertexCount == 0 || (mesh == nullptr && meshCount > 0))
        return false;
    if (mode == kGradientFillTriangle) {
        const auto* triangles = static_cast<const GradientTriangleMesh*>(mesh);
        for (uint32_t i = 0; i < meshCount; ++i)
            if (triangles[i].vertex1 >= vertexCount || triangles[i].vertex2 >= vertexCount ||
                triangles[i].vertex3 >= vertexCount)
                return false;
        const auto writer = WriterFor(canvas);
        for (uint32_t i = 0; i < meshCount; ++i)
            FillTriangle(*writer, vertices[triangles[i].vertex1], vertices[triangles[i].vertex2],
                         vertices[triangles[i].vertex3]);
        return true;
    }
    if (mode == kGradientFillRectH || mode == kGradientFillRectV) {
        const auto* rectangles = static_cast<const GradientRectMesh*>(mesh);
        for (uint32_t i = 0; i < meshCount; ++i)
            if (rectangles[i].upperLeft >= vertexCount || rectangles[i].lowerRight >= vertexCount)
                return false;
        const auto writer = WriterFor(canvas);
        for (uint32_t i = 0; i < meshCount; ++i)
            FillRectangle(*writer, vertices[rectangles[i].upperLeft], vertices[rectangles[i].lowerRight],
                          mode == kGradientFillRectV);
        return true;
    }
    return false;
}

} // namespace platform
