// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Canvas.h"

#include "platform/CanvasFont.h"
#include "platform/Hairlines.h"
#include "platform/PolygonFill.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform {

// ---- the painter target

namespace {

Qt::BrushStyle HatchOf(HatchStyle hatch) {
    switch (hatch) {
    case HatchStyle::Horizontal:
        return Qt::HorPattern;
    case HatchStyle::Vertical:
        return Qt::VerPattern;
    case HatchStyle::ForwardDiagonal:
        return Qt::FDiagPattern;
    case HatchStyle::BackwardDiagonal:
        return Qt::BDiagPattern;
    case HatchStyle::Cross:
        return Qt::CrossPattern;
    case HatchStyle::DiagonalCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::HorPattern;
}

Qt::PenStyle PenStyleOf(PenStyle style) {
    switch (style) {
    case PenStyle::Solid:
        return Qt::SolidLine;
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case PenStyle::Null:
        return Qt::NoPen;
    case PenStyle::User:
        return Qt::CustomDashLine;
    }
    return Qt::SolidLine;
}

// Qt measures dashes in pen widths, a hairline's in device pixels; the pen's lengths are logical
// units. A pattern with no length drawn, or none left out, is drawn solid.
void ApplyUserDashes(QPen& pen, const std::vector<uint32_t>& dashes, double width, double scale) {
    QList<qreal> pattern;
    bool drawn = false, gap = false;
    const double unit = pen.isCosmetic() ? 1.0 / std::max(scale, 1e-9) : width;
    for (size_t i = 0; i < dashes.size(); ++i) {
        const double length = dashes[i] / unit;
        pattern.push_back(length);
        if (length > 0) {
            if (i % 2 == 0)
                drawn = true;
            else
                gap = true;
        }
    }
    if (pattern.size() % 2 == 1)
        pattern.push_back(pattern.back());
    if (!drawn || !gap) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    pen.setDashPattern(pattern);
}

Qt::PenCapStyle CapOf(PenCap cap) {
    switch (cap) {
    case PenCap::Round:
        return Qt::RoundCap;
    case PenCap::Square:
        return Qt::SquareCap;
    case PenCap::Flat:
        return Qt::FlatCap;
    }
    return Qt::RoundCap;
}

Qt::PenJoinStyle JoinOf(PenJoin join) {
    switch (join) {
    case PenJoin::Round:
        return Qt::RoundJoin;
    case PenJoin::Bevel:
        return Qt::BevelJoin;
    case PenJoin::Miter:
        return Qt::MiterJoin;
    }
    return Qt::RoundJoin;
}

Qt::FillRule FillRuleOf(PolyFillMode mode) {
    return mode == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill;
}

QPolygonF PolygonOf(const CanvasPoint* points, int count) {
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].x, points[i].y);
    return polygon;
}

QRectF BoxOf(int x1, int y1, int x2, int y2) {
    return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

double ScaleOf(const QTransform& transform) {
    return std::sqrt(std::fabs(transform.determinant()));
}

// A turn and an even scale (and a move): both axes stay as long as each other and square.
bool SimilarityOf(const QTransform& transform) {
    const double across = std::hypot(transform.m11(), transform.m12());
    const double down = std::hypot(transform.m21(), transform.m22());
    const double skew = transform.m11() * transform.m21() + transform.m12() * transform.m22();
    return across > 0 && down > 0 && std::fabs(across - down) <= 0.01 * std::max(across, down) &&
           std::fabs(skew) <= 0.01 * across * down;
}

} // namespace

struct PainterCanvas::Clip {
    std::optional<QPainterPath> meta;
    // As `regionRect`, for the meta region.
    std::optional<QRectF> metaRect;
    std::optional<QPainterPath> region;
    // Set while the region is exactly this rectangle of whole device pixels: the painter then
    // clips by the rectangle, which costs nothing like a clip by a path on a tall device.
    std::optional<QRectF> regionRect;
};

namespace {

// Equal to the last bit (the painter's own comparisons allow for rounding).
bool SamePath(const std::optional<QPainterPath>& a, const std::optional<QPainterPath>& b) {
    if (!a || !b)
        return !a && !b;
    if (a->fillRule() != b->fillRule() || a->elementCount() != b->elementCount())
        return false;
    for (int i = 0; i < a->elementCount(); ++i) {
        const QPainterPath::Element& x = a->elementAt(i);
        const QPainterPath::Element& y = b->elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}

bool SameRect(const std::optional<QRectF>& a, const std::optional<QRectF>& b) {
    if (!a || !b)
        return !a && !b;
    return a->x() == b->x() && a->y() == b->y() && a->width() == b->width() && a->height() == b->height();
}

// The rectangle the path is, when it is one with its sides along the axes.
std::optional<QRectF> AxisRectangleOf(const QPainterPath& path) {
    const int count = path.elementCount();
    if (count < 4 || count > 5)
        return std::nullopt;
    const QRectF box = path.boundingRect();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& point = path.elementAt(i);
        if ((point.x != box.left() && point.x != box.right()) ||
            (point.y != box.top() && point.y != box.bottom()))
            return std::nullopt;
    }
    return box;
}

// Drawing done without the painter keeps to this many pixels from the origin, the range of the
// painter's own fixed-point numbers: what reaches further is left to the painter.
constexpr double kFarthestDrawn = 1 << 23;

bool WithinFarthestDrawn(double left, double top, double right, double bottom) {
    return left > -kFarthestDrawn && right < kFarthestDrawn && top > -kFarthestDrawn &&
           bottom < kFarthestDrawn;
}

// The painter draws a text's underline, overline and strike-out by ways of their own.
bool HasLines(const QFont& font) {
    return font.underline() || font.strikeOut() || font.overline();
}

// Whether the painter takes the glyphs of a text of the size under the transform from its cache
// of glyph masks: above some size it draws them from their outlines instead.
bool GlyphsFromCache(double pixelSize, const QTransform& glyph) {
    static const double largestCachedGlyph = []() {
        const int size = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return size > 0 ? size : 64;
    }();
    constexpr double kWithinCachedSize = 0.75;
    return pixelSize * pixelSize * std::fabs(glyph.determinant()) <
           std::pow(kWithinCachedSize * largestCachedGlyph, 2);
}

bool OnlyMoves(const QTransform& transform) {
    return transform.m11() == 1 && transform.m12() == 0 && transform.m21() == 0 && transform.m22() == 1;
}

// Raster operations work on images; other targets fall back to plain painting.
QPainter::CompositionMode CompositionOf(bool onImage, int mix) {
    if (onImage && mix == MixNot)
        return QPainter::RasterOp_NotDestination;
    if (onImage && mix == MixMaskPen)
        return QPainter::RasterOp_SourceAndDestination;
    if (onImage && mix == MixXorPen)
        return QPainter::RasterOp_SourceXorDestination;
    if (onImage && mix == MixMergePen)
        return QPainter::RasterOp_SourceOrDestination;
    return QPainter::CompositionMode_SourceOver;
}

bool WholePixels(const QRectF& rect) {
    const auto whole = [](double value) { return value == std::floor(value) && std::abs(value) < 1e9; };
    return whole(rect.left()) && whole(rect.top()) && whole(rect.right()) && whole(rect.bottom());
}

QPainterPath RectanglePath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

} // namespace

// The painter's transform, pen, brush, background and composition as `Prepare` handed them over:
// building pens and brushes, and handing over a transform, cost more than comparing what they
// are made of. Nothing is known about a part after anything else set it.
struct PainterCanvas::PainterState {
    struct Pen {
        bool drawn = false; // false: no pen
        PenSpec spec;
        bool hairline = false;
        double scale = 0; // of the device transform, which user dashes depend on
        bool operator==(const Pen&) const = default;
    };
    struct Brush {
        BrushSpec spec;           // a null brush when not filled
        double transform[6] = {}; // the device transform, which a pattern's tiles undo
        bool operator==(const Brush& other) const {
            return spec == other.spec &&
                   std::equal(std::begin(transform), std::end(transform), std::begin(other.transform));
        }
    };
    std::optional<std::array<double, 6>> transform;
    std::optional<Pen> pen;
    std::optional<Brush> brush;
    std::optional<BackgroundMode> background;
    std::optional<ColourRef> backgroundColour;
    std::optional<QPainter::CompositionMode> composition;
};

struct PainterCanvas::GlyphPlace {
    const GlyphMasks::Mask* mask;
    int left;
    int top;
};

struct PainterCanvas::SavedPainter {
    PainterState state;
    std::unique_ptr<Clip> appliedClip;
    bool clipDirty = true;
};

namespace {

std::array<double, 6> AffineOf(const QTransform& transform) {
    return {transform.m11(), transform.m12(), transform.m21(),
            transform.m22(), transform.dx(),  transform.dy()};
}

} // namespace

PainterCanvas::PainterCanvas(QPaintDevice* device)
    : m_device(device), m_painter(std::make_unique<QPainter>(device)), m_clip(std::make_unique<Clip>()),
      m_painterState(std::make_unique<PainterState>()), m_onImage(dynamic_cast<QImage*>(device) != nullptr),
      m_targetImage(dynamic_cast<QImage*>(device)) {}

PainterCanvas::~PainterCanvas() = default;

QPainter& PainterCanvas::Painter() {
    // The caller may change the painter's state.
    ForgetPainterState();
    return *m_painter;
}

void PainterCanvas::ForgetPainterState() {
    *m_painterState = PainterState{};
}

void PainterCanvas::SetPainterTransform(const QTransform& transform) {
    const std::array<double, 6> affine = AffineOf(transform);
    if (transform.type() != QTransform::TxProject && m_painterState->transform == affine)
        return;
    m_painter->setTransform(transform);
    if (transform.type() != QTransform::TxProject)
        m_painterState->transform = affine;
    else
        m_painterState->transform.reset();
}

void PainterCanvas::ApplyClip() {
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    // A clip taken away and set again as it was (a recording does so around each of its texts)
    // is still the painter's: setting it again would make the painter work it out anew.
    const Clip& clip = *m_clip;
    if (m_appliedClip && SamePath(m_appliedClip->meta, clip.meta) &&
        SameRect(m_appliedClip->metaRect, clip.metaRect) && SamePath(m_appliedClip->region, clip.region) &&
        SameRect(m_appliedClip->regionRect, clip.regionRect))
        return;
    m_appliedClip = std::make_unique<Clip>(clip);
    SetPainterTransform(QTransform());
    // Rectangles of whole pixels clip as rectangles: the painter applies a clip path afresh each
    // time the antialiasing changes, as it does around every text it draws.
    const auto clipMeta = [this]() {
        if (m_clip->metaRect)
            m_painter->setClipRect(*m_clip->metaRect, Qt::ReplaceClip);
        else
            m_painter->setClipPath(*m_clip->meta, Qt::ReplaceClip);
    };
    if (m_clip->meta && m_clip->region) {
        clipMeta();
        if (m_clip->regionRect)
            m_painter->setClipRect(*m_clip->regionRect, Qt::IntersectClip);
        else
            m_painter->setClipPath(*m_clip->region, Qt::IntersectClip);
    } else if (m_clip->meta) {
        clipMeta();
    } else if (m_clip->regionRect) {
        m_painter->setClipRect(*m_clip->regionRect, Qt::ReplaceClip);
    } else if (m_clip->region) {
        m_painter->setClipPath(*m_clip->region, Qt::ReplaceClip);
    } else if (!m_keptToRows) {
        m_painter->setClipping(false);
    }
    // A canvas of some rows keeps every clip to them.
    if (m_keptToRows)
        m_painter->setClipRect(QRectF(0, m_rowsTop, m_device->width(), m_rowsBottom - m_rowsTop),
                               m_clip->meta || m_clip->region ? Qt::IntersectClip : Qt::ReplaceClip);
}

bool PainterCanvas::ClipOfRectangles() const {
    return (!m_clip->meta || m_clip->metaRect) && (!m_clip->region || m_clip->regionRect);
}

std::unique_ptr<PainterCanvas> PainterCanvas::RowsCanvas(QImage& image, int top, int bottom) const {
    if (m_targetImage == nullptr || HoldsPath() || !ClipOfRectangles() ||
        image.size() != m_targetImage->size() || image.format() != m_targetImage->format())
        return nullptr;
    auto rows = std::make_unique<PainterCanvas>(&image);
    rows->m_mapping = m_mapping;
    rows->m_world = m_world;
    rows->m_graphicsMode = m_graphicsMode;
    rows->m_position = m_position;
    *rows->m_clip = *m_clip;
    // The rows bound every clip the drawing makes, but take no part in what the clips are: the
    // canvas decides everything else as this one would.
    rows->m_keptToRows = true;
    rows->m_rowsTop = top;
    rows->m_rowsBottom = bottom;
    rows->m_clipDirty = true;
    return rows;
}

bool PainterCanvas::DeviceClip(QPainterPath& clip) const {
    if (m_clip->meta && m_clip->region)
        clip = m_clip->meta->intersected(*m_clip->region);
    else if (m_clip->meta)
        clip = *m_clip->meta;
    else if (m_clip->region)
        clip = *m_clip->region;
    else
        return false;
    return true;
}

void PainterCanvas::Prepare(bool withPen, bool withBrush) {
    ApplyClip();
    QTransform device;
    DeviceTransform(device);
    SetPainterTransform(device);
    PainterState& state = *m_painterState;
    PainterState::Pen wantedPen;
    if (withPen && m_pen.style != PenStyle::Null) {
        wantedPen.drawn = true;
        wantedPen.spec = m_pen;
        wantedPen.hairline = m_pen.width <= 0 || m_pen.width * ScaleOf(device) <= 1.0;
        if (m_pen.style == PenStyle::User)
            wantedPen.scale = ScaleOf(device);
    }
    if (state.pen != wantedPen) {
        if (wantedPen.drawn) {
            QPen pen(QColorOf(m_pen.colour));
            pen.setStyle(PenStyleOf(m_pen.style));
            pen.setCapStyle(CapOf(m_pen.cap));
            pen.setJoinStyle(JoinOf(m_pen.join));
            const bool hairline = wantedPen.hairline;
            if (hairline) {
                pen.setWidth(1);
                pen.setCosmetic(true);
            } else {
                pen.setWidthF(m_pen.width);
                pen.setCosmetic(false);
            }
            if (m_pen.style == PenStyle::User)
                ApplyUserDashes(pen, m_pen.dashes, hairline ? 1.0 : m_pen.width, ScaleOf(device));
            m_painter->setPen(pen);
        } else {
            m_painter->setPen(Qt::NoPen);
        }
        state.pen = wantedPen;
    }
    PainterState::Brush wantedBrush;
    wantedBrush.spec = BrushSpec{BrushStyle::Null, 0};
    if (withBrush && m_brush.style == BrushStyle::Pattern && m_brush.pattern) {
        wantedBrush.spec = m_brush;
        const std::array<double, 6> affine = AffineOf(device);
        std::copy(affine.begin(), affine.end(), wantedBrush.transform);
    } else if (withBrush && m_brush.style != BrushStyle::Null) {
        wantedBrush.spec = BrushSpec{m_brush.style, m_brush.colour, m_brush.hatch};
    }
    if (state.brush != wantedBrush) {
        if (withBrush && m_brush.style == BrushStyle::Pattern && m_brush.pattern) {
            // The tiles stay in device pixels: the brush undoes the painter's transform.
            QBrush brush(*m_brush.pattern);
            brush.setTransform(device.inverted());
            m_painter->setBrush(brush);
        } else if (withBrush && m_brush.style != BrushStyle::Null)
            m_painter->setBrush(QBrush(QColorOf(m_brush.colour), m_brush.style == BrushStyle::Hatched
                                                                     ? HatchOf(m_brush.hatch)
                                                                     : Qt::SolidPattern));
        else
            m_painter->setBrush(Qt::NoBrush);
        state.brush = wantedBrush;
    }
    if (state.background != m_background) {
        m_painter->setBackgroundMode(m_background == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                            : Qt::TransparentMode);
        state.background = m_background;
    }
    if (state.backgroundColour != m_backgroundColour) {
        m_painter->setBackground(QBrush(QColorOf(m_backgroundColour)));
        state.backgroundColour = m_backgroundColour;
    }
    const QPainter::CompositionMode composition = CompositionOf(m_onImage, m_mix);
    if (state.composition != composition) {
        m_painter->setCompositionMode(composition);
        state.composition = composition;
    }
}

void PainterCanvas::AddToPath(const QPainterPath& logicalShape) {
    QTransform device;
    DeviceTransform(device);
    m_path->addPath(device.map(logicalShape));
}

void PainterCanvas::MoveTo(int x, int y) {
    DeviceContext::MoveTo(x, y);
    if (m_inPath && m_path) {
        double deviceX, deviceY;
        LogicalToDevice(x, y, deviceX, deviceY);
        m_path->moveTo(deviceX, deviceY);
        m_figureOpen = true;
    }
}

void PainterCanvas::LineTo(int x, int y) {
    if (!(m_inPath && m_path)) {
        DeviceContext::LineTo(x, y);
        return;
    }
    double deviceX, deviceY;
    if (!m_figureOpen) {
        LogicalToDevice(m_position.x, m_position.y, deviceX, deviceY);
        m_path->moveTo(deviceX, deviceY);
        m_figureOpen = true;
    }
    LogicalToDevice(x, y, deviceX, deviceY);
    m_path->lineTo(deviceX, deviceY);
    m_position = {x, y};
}

void PainterCanvas::Polyline(const CanvasPoint* points, int count) {
    if (count < 2)
        return;
    if (m_inPath && m_path) {
        AddFigures(points, &count, 1, false);
        m_figureOpen = false;
        return;
    }
    if (DrawHairline(points, count))
        return;
    Prepare(true, false);
    m_painter->drawPolyline(ScratchPoints(points, count), count);
}

bool PainterCanvas::SetsPixelsPlainly() const {
    if (m_targetImage == nullptr)
        return false;
    const QImage::Format format = m_targetImage->format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) &&
           m_targetImage->devicePixelRatio() == 1.0 &&
           CompositionOf(m_onImage, m_mix) == QPainter::CompositionMode_SourceOver &&
           m_painter->opacity() == 1.0;
}

bool PainterCanvas::DrawHairline(const CanvasPoint* points, int count) {
    // The painter draws a solid pen of one pixel without antialiasing by stepping from pixel to
    // pixel and setting each to the pen's colour, when nothing else of its state bears on the
    // pixels (`SetsPixelsPlainly`) and the clip is one rectangle of whole pixels, if any. That is
    // done here (platform/Hairlines.h), without the painter's work around every line.
    if (m_pen.style != PenStyle::Solid || !SetsPixelsPlainly() ||
        m_painter->testRenderHint(QPainter::Antialiasing))
        return false;
    QTransform device;
    DeviceTransform(device);
    if (!(m_pen.width <= 0 || m_pen.width * ScaleOf(device) <= 1.0) || device.type() == QTransform::TxProject)
        return false;
    const QRgb colour = QColorOf(m_pen.colour).rgba();
    if (qAlpha(colour) != 255)
        return false;
    HairlineTarget target;
    target.device = QRect(0, 0, m_device->width(), m_device->height());
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        double x, y;
        device.map(static_cast<double>(points[i].x), static_cast<double>(points[i].y), &x, &y);
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    if (!WithinFarthestDrawn(left, top, right, bottom) ||
        !DirectClip(target.clip, QRectF(QPointF(left, top), QPointF(right, bottom))))
        return false;
    // The pixels are written where the painter writes them (never through a copy of the image).
    target.pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(m_targetImage->constBits()));
    target.pixelsPerLine = m_targetImage->bytesPerLine() / 4;
    target.colour = colour;
    target.caps = m_pen.cap != PenCap::Flat;
    DrawHairlinePolyline(target, ScratchPoints(points, count), count, device);
    return true;
}

void PainterCanvas::Polygon(const CanvasPoint* points, int count) {
    if (count < 2)
        return;
    if (m_inPath && m_path) {
        AddFigures(points, &count, 1, true);
        m_figureOpen = false;
        return;
    }
    Prepare(true, true);
    m_painter->drawPolygon(ScratchPoints(points, count), count, FillRuleOf(m_polyFill));
}

void PainterCanvas::PolyPolygon(const CanvasPoint* points, const int* counts, int rings) {
    if (m_inPath && m_path) {
        AddFigures(points, counts, rings, true);
        m_figureOpen = false;
        return;
    }
    QPainterPath shape;
    shape.setFillRule(FillRuleOf(m_polyFill));
    int first = 0;
    for (int ring = 0; ring < rings; ++ring) {
        if (counts[ring] >= 2) {
            shape.addPolygon(PolygonOf(points + first, counts[ring]));
            shape.closeSubpath();
        }
        first += std::max(0, counts[ring]);
    }
    Prepare(true, true);
    m_painter->drawPath(shape);
}

const QPointF* PainterCanvas::ScratchPoints(const CanvasPoint* points, int count) {
    m_points.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_points[static_cast<size_t>(i)] = QPointF(points[i].x, points[i].y);
    return m_points.data();
}

void PainterCanvas::AddFigures(const CanvasPoint* points, const int* counts, int figures, bool closed) {
    // The figures go into the path in device units, each point mapped as the transform maps a
    // path. A figure closed in logical units gets a line back to its start when it ends
    // elsewhere (whole units are never near enough to be joined instead): that closing point is
    // added before the figure is mapped, so that closing it in device units adds nothing more.
    // The figures go straight into the path: adding a path of them would copy them once more
    // and end in the same elements.
    QTransform device;
    DeviceTransform(device);
    if (!m_figure)
        m_figure = std::make_unique<QPolygonF>();
    QPolygonF& mapped = *m_figure;
    int first = 0;
    for (int figure = 0; figure < figures; ++figure) {
        const int count = counts[figure];
        if (count >= 2) {
            mapped.clear();
            mapped.reserve(count + 1);
            for (int i = first; i < first + count; ++i) {
                double x, y;
                device.map(static_cast<double>(points[i].x), static_cast<double>(points[i].y), &x, &y);
                mapped.append(QPointF(x, y));
            }
            if (closed && !(points[first] == points[first + count - 1]))
                mapped.append(mapped.constFirst());
            m_path->addPolygon(mapped);
            if (closed)
                m_path->closeSubpath();
        }
        first += std::max(0, count);
    }
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRectF box = BoxOf(x1, y1, x2, y2);
    if (m_inPath && m_path) {
        QPainterPath figure;
        figure.addEllipse(box);
        AddToPath(figure);
        m_figureOpen = false;
        return;
    }
    Prepare(true, true);
    m_painter->drawEllipse(box);
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRectF box = BoxOf(x1, y1, x2, y2);
    if (m_inPath && m_path) {
        QPainterPath figure;
        figure.addRect(box);
        AddToPath(figure);
        m_figureOpen = false;
        return;
    }
    Prepare(true, true);
    m_painter->drawRect(box.adjusted(0, 0, -1, -1));
}

void PainterCanvas::TextOut(int x, int y, const std::string& text) {
    const TextPlacement placement = PlaceText(x, y, text);
    if (placement.movesPosition)
        m_position = placement.newPosition;
    if (!placement.drawable || text.empty())
        return;
    const QTransform glyph(placement.glyph[0], placement.glyph[1], placement.glyph[2], placement.glyph[3],
                           placement.glyph[4], placement.glyph[5]);
    const LoadedFont& loaded = *placement.font;
    const QFont& font = loaded.Font();
    const QString line = QString::fromStdString(text);
    if (m_inPath && m_path) {
        QPainterPath glyphs;
        glyphs.addText(0, 0, font, line);
        m_path->addPath(glyph.map(glyphs));
        m_figureOpen = false;
        return;
    }
    if (SimilarityOf(glyph)) {
        if (BlendPlainText(glyph, loaded, line))
            return;
        PrepareText(glyph, loaded, line, placement.width);
        m_painter->setPen(QColorOf(m_textColour));
        m_painterState->pen.reset();
        if (!DrawPlainText(glyph, loaded, line)) {
            SetPainterTransform(glyph);
            m_painter->setFont(font);
            m_painter->drawText(QPointF(0, 0), line);
        }
        EndText();
        return;
    }
    // Glyphs stretched more one way than the other are filled as outlines: the glyph cache is
    // made for turned and evenly scaled glyphs only.
    Prepare(false, false);
    QPainterPath glyphs;
    glyphs.addText(0, 0, font, line);
    SetPainterTransform(QTransform());
    if (m_background == BackgroundMode::Opaque) {
        const QFontMetricsF& metrics = loaded.Metrics();
        QPainterPath cell;
        cell.addRect(QRectF(0, -metrics.ascent(), placement.width, metrics.height()));
        m_painter->fillPath(glyph.map(cell), QColorOf(m_backgroundColour));
    }
    m_painter->fillPath(glyph.map(glyphs), QColorOf(m_textColour));
}

bool PainterCanvas::DrawPlainText(const QTransform& glyph, const LoadedFont& font, const QString& line) {
    // The painter lays a text out afresh for every text it draws. A text of characters the font
    // lays out plainly is drawn as its glyphs instead, at the positions the painter's own layout
    // gives them, which draws the same pixels. The painter fills an opaque text's cell and draws
    // its lines, and draws large glyphs as outlines, by other ways: those texts are left to it.
    if (m_background == BackgroundMode::Opaque || HasLines(font.Font()) ||
        !GlyphsFromCache(font.Font().pixelSize(), glyph))
        return false;
    double advance = 0;
    if (!font.PlainGlyphs(line, m_glyphs, m_glyphPositions, advance))
        return false;
    if (OnlyMoves(glyph)) {
        // The painter's layout puts the move into 1/64 pixel steps first, dropping the rest
        // towards zero, and adds the glyphs' advances to that: the positions are given so.
        const double x = std::trunc(glyph.dx() * 64), y = std::trunc(glyph.dy() * 64);
        for (QPointF& position : m_glyphPositions)
            position = QPointF((x + position.x() * 64) / 64, y / 64);
        SetPainterTransform(QTransform());
    } else {
        SetPainterTransform(glyph);
    }
    // The painter's layout antialiases the clip while it draws a text it scales or turns (by
    // anything but a quarter turn); so is it done here.
    const auto near = [](double value, double to) { return qFuzzyIsNull(value - to); };
    const bool quarterTurn =
        glyph.type() < QTransform::TxShear &&
        ((near(glyph.m11(), 0) && near(glyph.m12(), 1) && near(glyph.m21(), -1) && near(glyph.m22(), 0)) ||
         (near(glyph.m11(), -1) && near(glyph.m12(), 0) && near(glyph.m21(), 0) && near(glyph.m22(), -1)) ||
         (near(glyph.m11(), 0) && near(glyph.m12(), -1) && near(glyph.m21(), 1) && near(glyph.m22(), 0)));
    const bool antialiased = !m_painter->testRenderHint(QPainter::Antialiasing) &&
                             glyph.type() >= QTransform::TxScale && !quarterTurn;
    if (antialiased)
        m_painter->setRenderHint(QPainter::Antialiasing, true);
    QGlyphRun run;
    run.setRawFont(font.RawFont());
    run.setRawData(m_glyphs.data(), m_glyphPositions.data(), static_cast<int>(m_glyphs.size()));
    m_painter->drawGlyphRun(QPointF(0, 0), run);
    if (antialiased)
        m_painter->setRenderHint(QPainter::Antialiasing, false);
    return true;
}

bool PainterCanvas::BlendPlainText(const QTransform& glyph, const LoadedFont& font, const QString& line) {
    // The painter draws the glyphs of such a text from its cache of their masks, blending the pen
    // colour through each mask into the pixels; the clip only bounds which pixels. Here the masks
    // are those the painter draws (platform/GlyphMasks.h) and are blended alike, without the
    // painter's work around every glyph, for a pen that hides nothing below it and nothing else
    // of the painter's state bearing on the pixels (`SetsPixelsPlainly`).
    if (m_background == BackgroundMode::Opaque || HasLines(font.Font()) || !SetsPixelsPlainly())
        return false;
    // Moved, or scaled along the axes (as a picture recorded in other units is played): turned
    // texts are left to the painter, since each angle would need masks of its own.
    const bool moveOnly = OnlyMoves(glyph);
    if (!moveOnly && !(glyph.m12() == 0 && glyph.m21() == 0 && glyph.m11() > 0 && glyph.m22() > 0))
        return false;
    const QRgb colour = QColorOf(m_textColour).rgba();
    if (qAlpha(colour) != 255)
        return false;
    const double pixelSize = font.Font().pixelSize();
    if (!(pixelSize > 0 && GlyphsFromCache(pixelSize, glyph)))
        return false;
    // Pen positions in 64ths of a pixel must stay well within the painter's integers.
    constexpr double kFarthest = 1 << 20;
    if (!(std::fabs(glyph.dx()) < kFarthest && std::fabs(glyph.dy()) < kFarthest))
        return false;
    QRect kept;
    if (!UnclippedPixels(kept))
        return false;
    double advance = 0;
    if (!font.PlainGlyphs(line, m_glyphs, m_glyphPositions, advance) || m_glyphs.empty())
        return false;
    // A scaled text is drawn with antialiasing on (`DrawPlainText`).
    QPainter::RenderHints hints = m_painter->renderHints();
    if (!moveOnly)
        hints |= QPainter::Antialiasing;
    GlyphMasks& masks = font.Masks();
    if (!masks.Usable(hints, glyph.m11(), glyph.m22(), m_glyphs.data(), m_glyphs.size()))
        return false;
    // The pen positions as `DrawPlainText` hands them to the painter, and as the painter takes
    // them: on the device, in 64ths of a pixel cut towards zero; a mask goes at the pen's whole
    // pixel across and at the baseline rounded to the nearest row. A text only moved has its
    // move put into 64ths first; a scaled one has its positions in glyph space mapped by the
    // glyph transform.
    const double x = std::trunc(glyph.dx() * 64), y = std::trunc(glyph.dy() * 64);
    m_glyphPlaces.clear();
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const QPointF device = moveOnly ? QPointF((x + m_glyphPositions[i].x() * 64) / 64, y / 64)
                                        : glyph.map(QPointF(0, 0) + m_glyphPositions[i]);
        if (!(std::fabs(device.x()) < kFarthest && std::fabs(device.y()) < kFarthest))
            return false;
        const int pen64 = static_cast<int>(device.x() * 64);
        const int baseline64 = static_cast<int>(device.y() * 64);
        const GlyphMasks::Mask* mask = masks.Find(m_glyphs[i], pen64 & 63);
        if (mask == nullptr)
            return false;
        if (mask->width == 0)
            continue;
        const int left = (pen64 >> 6) + mask->left, top = ((baseline64 + 32) >> 6) + mask->top;
        if (left < kept.left() || top < kept.top() || left + mask->width - 1 > kept.right() ||
            top + mask->height - 1 > kept.bottom())
            return false;
        m_glyphPlaces.push_back(GlyphPlace{mask, left, top});
    }
    // The pixels are written where the painter writes them (never through a copy of the image).
    uint8_t* const pixels = const_cast<uint8_t*>(m_targetImage->constBits());
    const qsizetype bytesPerLine = m_targetImage->bytesPerLine();
    // The glyphs' rows are asked for all at once: they lie apart in memory, and waiting for
    // each in turn would take longer than blending.
    QRect reach;
    for (const GlyphPlace& place : m_glyphPlaces)
        reach |= QRect(place.left, place.top, place.mask->width, place.mask->height);
    PrefetchPixels(reach);
    for (const GlyphPlace& place : m_glyphPlaces) {
        // The columns of a mask's rows past the glyph cover nothing and leave the pixels as they
        // are: they are blended too where the clip keeps them, in whole steps.
        const GlyphMasks::Mask& mask = *place.mask;
        const int width = place.left + mask.stride - 1 <= kept.right() ? mask.stride : mask.width;
        BlendCoverage(pixels + place.top * bytesPerLine + place.left * 4, bytesPerLine, masks.Coverage(mask),
                      mask.stride, width, mask.height, colour);
    }
    return true;
}

bool PainterCanvas::UnclippedPixels(QRect& pixels) const {
    double left = 0, top = 0, right = m_device->width(), bottom = m_device->height();
    // A clip rectangle keeps every pixel it covers whole, whatever way the painter rounds it.
    const auto within = [&](const std::optional<QPainterPath>& path, const std::optional<QRectF>& rect) {
        if (!path)
            return true;
        const std::optional<QRectF> box = rect ? rect : AxisRectangleOf(*path);
        if (!box)
            return false;
        left = std::max(left, std::ceil(box->left()));
        top = std::max(top, std::ceil(box->top()));
        right = std::min(right, std::floor(box->right()));
        bottom = std::min(bottom, std::floor(box->bottom()));
        return true;
    };
    if (!within(m_clip->meta, m_clip->metaRect) || !within(m_clip->region, m_clip->regionRect))
        return false;
    if (m_keptToRows) {
        top = std::max<double>(top, m_rowsTop);
        bottom = std::min<double>(bottom, m_rowsBottom);
    }
    if (!(right > left && bottom > top))
        return false;
    pixels = QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                   QPoint(static_cast<int>(right) - 1, static_cast<int>(bottom) - 1));
    return true;
}

void PainterCanvas::PrepareText(const QTransform& glyph, const LoadedFont& font, const QString& line,
                                double width) {
    // The painter draws text with antialiasing, and works a clip path out anew each time the
    // antialiasing changes, twice for every text. A text that lies wholly within the pixels a
    // clip rectangle covers in full is drawn clipped by those pixels instead, which take away
    // nothing the clip path would not.
    const bool clipPath = (m_clip->meta && !m_clip->metaRect) || (m_clip->region && !m_clip->regionRect);
    std::optional<QRectF> clipBox;
    if (clipPath) {
        // Where both the meta region and the clip region are rectangles along the axes, the
        // clip is the rectangle they share.
        const auto boxOf = [](const std::optional<QPainterPath>& path, const std::optional<QRectF>& rect) {
            return rect ? rect : AxisRectangleOf(*path);
        };
        if (m_clip->meta && m_clip->region) {
            const std::optional<QRectF> meta = boxOf(m_clip->meta, m_clip->metaRect);
            const std::optional<QRectF> region = boxOf(m_clip->region, m_clip->regionRect);
            if (meta && region)
                clipBox = meta->intersected(*region);
        } else if (m_clip->meta) {
            clipBox = boxOf(m_clip->meta, m_clip->metaRect);
        } else if (m_clip->region) {
            clipBox = boxOf(m_clip->region, m_clip->regionRect);
        }
    }
    if (!clipBox || clipBox->isEmpty()) {
        Prepare(false, false);
        return;
    }
    // A side of the clip at or past the device's edge takes nothing away that the device keeps:
    // the text may reach past it, and the device's edge bounds the rectangle there. Only the
    // other sides must keep clear of the text.
    const double deviceRight = m_device->width(), deviceBottom = m_device->height();
    constexpr double kUnbounded = 1e9;
    const double left = clipBox->left() <= 0 ? -kUnbounded : std::ceil(clipBox->left());
    const double top = clipBox->top() <= 0 ? -kUnbounded : std::ceil(clipBox->top());
    const double right = clipBox->right() >= deviceRight ? kUnbounded : std::floor(clipBox->right());
    const double bottom = clipBox->bottom() >= deviceBottom ? kUnbounded : std::floor(clipBox->bottom());
    const QRectF reach(QPointF(left, top), QPointF(right, bottom));
    const QRectF inside(QPointF(std::max(left, 0.0), std::max(top, 0.0)),
                        QPointF(std::min(right, deviceRight), std::min(bottom, deviceBottom)));
    const QFontMetricsF& metrics = font.Metrics();
    // The glyphs' ink and the cell an opaque background fills, with room for antialiased edges.
    constexpr double kMargin = 3;
    const QRectF cell(0, -metrics.ascent(), width, metrics.height());
    const QRectF text =
        glyph.mapRect(font.InkBox(line).united(cell)).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    const bool withinWholePixels = inside.isValid() && reach.contains(text);
    // A text over a side that cuts pixels is clipped by the clip's rectangle cut down to the
    // whole pixels around the text: within them it covers each pixel as the whole rectangle
    // does, and the painter works out a clip of a few rows instead of one of the device's
    // height. That holds for one rectangle; two clips of which one cuts pixels are combined by
    // the painter in a way of its own, and are left to it.
    const bool oneRectangle = !m_clip->meta != !m_clip->region;
    if (!withinWholePixels && !oneRectangle) {
        Prepare(false, false);
        return;
    }
    // The painter's state is kept across the text, so that the clip comes back without being
    // worked out again.
    m_textSave = std::make_unique<SavedPainter>(SavedPainter{
        *m_painterState, m_appliedClip ? std::make_unique<Clip>(*m_appliedClip) : nullptr, m_clipDirty});
    m_painter->save();
    Clip wanted = *m_clip;
    m_clip->meta.reset();
    m_clip->metaRect.reset();
    if (withinWholePixels) {
        m_clip->region = RectanglePath(inside);
        m_clip->regionRect = inside;
    } else {
        const QRectF around(QPointF(std::floor(text.left()), std::floor(text.top())),
                            QPointF(std::ceil(text.right()), std::ceil(text.bottom())));
        // The clip's own corners in their own order, each moved within the pixels around the
        // text: the painter takes the cut rectangle as it took the whole one, and a side that
        // cuts pixels stays where it was to the last bit.
        const QPainterPath& whole = wanted.meta ? *wanted.meta : *wanted.region;
        QPainterPath cut;
        cut.setFillRule(whole.fillRule());
        for (int i = 0; i < whole.elementCount(); ++i) {
            const QPainterPath::Element& corner = whole.elementAt(i);
            const QPointF moved(std::clamp(corner.x, around.left(), around.right()),
                                std::clamp(corner.y, around.top(), around.bottom()));
            if (corner.isMoveTo())
                cut.moveTo(moved);
            else
                cut.lineTo(moved);
        }
        m_clip->region = cut;
        m_clip->regionRect.reset();
    }
    m_clipDirty = true;
    Prepare(false, false);
    *m_clip = std::move(wanted);
    m_clipDirty = true;
}

void PainterCanvas::EndText() {
    if (!m_textSave)
        return;
    m_painter->restore();
    *m_painterState = m_textSave->state;
    m_appliedClip = std::move(m_textSave->appliedClip);
    m_clipDirty = m_textSave->clipDirty;
    m_textSave.reset();
}

int PainterCanvas::TextWidth(const std::string& text) {
    return MeasureText(m_font, text).width;
}

CanvasSize PainterCanvas::TextExtent(const std::string& text) {
    return MeasureText(m_font, text);
}

void PainterCanvas::StretchImage(int x1, int y1, int x2, int y2, const QImage& image) {
    Prepare(false, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(BoxOf(x1, y1, x2, y2), image);
}

void PainterCanvas::AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) {
    Prepare(false, false);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painterState->composition = QPainter::CompositionMode_SourceOver;
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    m_painter->drawImage(BoxOf(x1, y1, x2, y2), image);
    m_painter->setOpacity(1.0);
}

void PainterCanvas::StretchBits(int x1, int y1, int x2, int y2, const QImage& image,
                                uint32_t rasterOperation) {
    if (image.isNull())
        return;
    Prepare(false, false);
    double left, top, right, bottom;
    LogicalToDevice(x1, y1, left, top);
    LogicalToDevice(x2, y2, right, bottom);
    // Far outside any device, positions are held where their differences still fit an int.
    const auto pixel = [](double value) {
        return static_cast<int>(std::lround(std::clamp(value, -double(1 << 29), double(1 << 29))));
    };
    const int deviceLeft = std::min(pixel(left), pixel(right));
    const int deviceTop = std::min(pixel(top), pixel(bottom));
    const int width = std::abs(pixel(right) - pixel(left));
    const int height = std::abs(pixel(bottom) - pixel(top));
    if (width == 0 || height == 0)
        return;
    // The picture is stretched to the device pixels it covers before it is combined, as the
    // older system stretched, so that the stretch mode decides which pixels survive. Only the
    // part on the device is made.
    const QRect box(deviceLeft, deviceTop, width, height);
    QRect shown = box;
    if (m_device->width() > 0 && m_device->height() > 0)
        shown = box.intersected(QRect(0, 0, m_device->width(), m_device->height()));
    if (shown.isEmpty())
        return;
    // The part in the stretched picture's own pixels, which a mirrored box turns round.
    QRect part = shown.translated(-deviceLeft, -deviceTop);
    const bool mirrorX = right < left;
    const bool mirrorY = bottom < top;
    if (mirrorX)
        part.moveLeft(width - part.left() - part.width());
    if (mirrorY)
        part.moveTop(height - part.top() - part.height());
    QImage pixels = StretchedPixels(image, width, height, m_stretchMode, part);
    if (pixels.isNull())
        return;
    if (mirrorX || mirrorY)
        pixels = pixels.mirrored(mirrorX, mirrorY);
    const bool onImage = m_onImage;
    QPainter::CompositionMode combine = QPainter::CompositionMode_SourceOver;
    if (onImage && rasterOperation == RopSourceAnd) {
        combine = QPainter::RasterOp_SourceAndDestination;
    } else if (onImage && rasterOperation == RopSourcePaint) {
        combine = QPainter::RasterOp_SourceOrDestination;
    } else if (onImage && rasterOperation == RopMaskBrush) {
        OrWithColour(pixels, QColorOf(m_brush.colour).rgb());
        combine = QPainter::RasterOp_SourceAndDestination;
    }
    SetPainterTransform(QTransform());
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setCompositionMode(combine);
    m_painter->drawImage(shown.topLeft(), pixels);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painterState->composition = QPainter::CompositionMode_SourceOver;
}

bool PainterCanvas::CopyDeviceArea(const CanvasRect& deviceArea, QImage& image) const {
    if (m_device->devType() != QInternal::Image || image.isNull() || deviceArea.Width() <= 0 ||
        deviceArea.Height() <= 0)
        return false;
    const QImage& source = *static_cast<const QImage*>(m_device);
    QImage area(deviceArea.Width(), deviceArea.Height(), image.format());
    area.fill(Qt::white);
    {
        QPainter copier(&area);
        copier.drawImage(QPoint(0, 0), source,
                         QRect(deviceArea.left, deviceArea.top, deviceArea.Width(), deviceArea.Height()));
    }
    image = area.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return true;
}

void PainterCanvas::SetPixel(int x, int y, ColourRef colour) {
    Prepare(false, false);
    double deviceX, deviceY;
    LogicalToDevice(x, y, deviceX, deviceY);
    SetPainterTransform(QTransform());
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painterState->composition = QPainter::CompositionMode_SourceOver;
    m_painter->fillRect(
        QRect(static_cast<int>(std::floor(deviceX)), static_cast<int>(std::floor(deviceY)), 1, 1),
        QColorOf(colour));
}

bool PainterCanvas::FlattenedPath(std::vector<std::vector<CanvasPoint>>& figures) const {
    figures.clear();
    if (!m_path || m_inPath)
        return false;
    QTransform device;
    DeviceTransform(device);
    bool invertible = false;
    const QTransform toLogical = device.inverted(&invertible);
    if (!invertible)
        return false;
    for (const QPolygonF& polygon : m_path->toSubpathPolygons(toLogical)) {
        std::vector<CanvasPoint> figure;
        figure.reserve(polygon.size());
        for (const QPointF& point : polygon)
            figure.push_back(
                {static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y()))});
        if (!figure.empty())
            figures.push_back(std::move(figure));
    }
    return true;
}

void PainterCanvas::BeginPath() {
    DeviceContext::BeginPath();
    m_path = m_sparePath ? std::move(m_sparePath) : std::make_unique<QPainterPath>();
    m_path->setFillRule(Qt::OddEvenFill);
    m_figureOpen = false;
}

void PainterCanvas::CloseFigure() {
    if (m_inPath && m_path) {
        m_path->closeSubpath();
        m_figureOpen = false;
    }
}

void PainterCanvas::DrawPath(bool stroke, bool fill) {
    if (!m_path)
        return;
    m_path->setFillRule(FillRuleOf(m_polyFill));
    if (fill && !stroke && FillDirectly(*m_path)) {
        DropPath();
        m_inPath = false;
        return;
    }
    // The path is in device units already; the pen keeps its logical width.
    QTransform device;
    DeviceTransform(device);
    const double scale = ScaleOf(device);
    Prepare(stroke, fill);
    SetPainterTransform(QTransform());
    if (stroke && m_pen.style != PenStyle::Null && m_pen.width > 0 && m_pen.width * scale > 1.0) {
        QPen pen = m_painter->pen();
        pen.setWidthF(m_pen.width * scale);
        m_painter->setPen(pen);
        m_painterState->pen.reset();
    }
    m_painter->drawPath(*m_path);
    DropPath();
    m_inPath = false;
}

bool PainterCanvas::FillDirectly(const QPainterPath& path) {
    // The painter fills a path of straight lines with a solid brush and no antialiasing by
    // setting the pixels whose centres lie inside it to the brush's colour, when nothing else of
    // its state bears on the pixels (`SetsPixelsPlainly`). That is done here
    // (platform/PolygonFill.h), without the painter's work around every path.
    if (m_brush.style != BrushStyle::Solid || !SetsPixelsPlainly() ||
        m_painter->testRenderHint(QPainter::Antialiasing))
        return false;
    const QRgb colour = QColorOf(m_brush.colour).rgba();
    if (qAlpha(colour) != 255)
        return false;
    FillTarget target;
    target.device = QRect(0, 0, m_device->width(), m_device->height());
    const QRectF reach = path.controlPointRect();
    if (!DirectClip(target.clip, reach))
        return false;
    // The rows of a small path are asked for at once, while its edges are worked out: the
    // pixels of shapes strewn over an image lie apart in memory.
    if (WithinFarthestDrawn(reach.left(), reach.top(), reach.right(), reach.bottom()))
        PrefetchPixels(QRect(QPoint(static_cast<int>(std::floor(reach.left())) - 1,
                                    static_cast<int>(std::floor(reach.top())) - 1),
                             QPoint(static_cast<int>(std::ceil(reach.right())) + 1,
                                    static_cast<int>(std::ceil(reach.bottom())) + 1)) &
                       target.clip);
    target.pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(m_targetImage->constBits()));
    target.pixelsPerLine = m_targetImage->bytesPerLine() / 4;
    target.colour = colour;
    if (!m_polygonFill)
        m_polygonFill = std::make_unique<PolygonFill>();
    return m_polygonFill->FillPath(target, path);
}

void PainterCanvas::PrefetchPixels(const QRect& area) const {
    constexpr int kMostRows = 64, kMostColumns = 128, kCacheLine = 64;
    const QRect pixels = area & QRect(0, 0, m_device->width(), m_device->height());
    if (pixels.isEmpty() || pixels.height() > kMostRows || pixels.width() > kMostColumns)
        return;
    const uint8_t* const first = m_targetImage->constBits();
    const qsizetype bytesPerLine = m_targetImage->bytesPerLine();
    for (int row = pixels.top(); row <= pixels.bottom(); ++row) {
        const uint8_t* const line = first + row * bytesPerLine;
        for (int at = pixels.left() * 4 & ~(kCacheLine - 1); at <= pixels.right() * 4; at += kCacheLine)
            __builtin_prefetch(line + at, 1);
    }
}

bool PainterCanvas::DirectClip(QRect& clip, const QRectF& reach) const {
    clip = QRect(0, 0, m_device->width(), m_device->height());
    bool rectangles = true;
    const auto within = [&](const std::optional<QPainterPath>& path, const std::optional<QRectF>& rect) {
        if (path && rect && WholePixels(*rect))
            clip &= rect->toRect();
        else if (path)
            rectangles = false;
    };
    within(m_clip->meta, m_clip->metaRect);
    within(m_clip->region, m_clip->regionRect);
    if (m_keptToRows)
        clip &= QRect(0, m_rowsTop, m_device->width(), m_rowsBottom - m_rowsTop);
    if (rectangles)
        return true;
    // A clip of another shape is taken pixel by pixel in a way of the painter's own: the drawing
    // is done here only when it keeps to the pixels the clip leaves whole, which it then takes
    // nothing from. Strokes and rounding reach a pixel or so beyond what they are drawn from.
    QRect kept;
    if (!UnclippedPixels(kept))
        return false;
    constexpr double kReach = 2;
    return reach.left() - kReach >= kept.left() && reach.right() + kReach <= kept.right() &&
           reach.top() - kReach >= kept.top() && reach.bottom() + kReach <= kept.bottom();
}

void PainterCanvas::DropPath() {
    if (!m_path)
        return;
    m_path->clear();
    m_sparePath = std::move(m_path);
}

void PainterCanvas::StrokePath() {
    DrawPath(true, false);
}

void PainterCanvas::FillPath() {
    DrawPath(false, true);
}

void PainterCanvas::StrokeAndFillPath() {
    DrawPath(true, true);
}

void PainterCanvas::WidenPath() {
    if (!m_path || m_inPath)
        return;
    // The path is in device units: the pen's logical width is scaled as a stroke would scale it.
    QTransform device;
    DeviceTransform(device);
    const double width = m_pen.style == PenStyle::Null ? 0 : m_pen.width * ScaleOf(device);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(width, 1.0));
    stroker.setCapStyle(CapOf(m_pen.cap));
    stroker.setJoinStyle(JoinOf(m_pen.join));
    stroker.setMiterLimit(10);
    *m_path = stroker.createStroke(*m_path);
    m_figureOpen = false;
}

void PainterCanvas::CombineClip(const QPainterPath& deviceShape, ClipCombine combine) {
    QPainterPath whole;
    whole.addRect(QRectF(0, 0, m_device->width(), m_device->height()));
    std::optional<QPainterPath>& region = m_clip->region;
    const std::optional<QRectF> rect = m_clip->regionRect;
    m_clip->regionRect.reset();
    switch (combine) {
    case ClipCombine::And:
        // A shape wholly inside a rectangular clip is the intersection itself.
        if (rect && rect->contains(deviceShape.boundingRect()))
            region = deviceShape;
        else
            region = region ? region->intersected(deviceShape) : deviceShape;
        break;
    case ClipCombine::Or:
        if (region)
            region = region->united(deviceShape);
        break;
    case ClipCombine::Xor: {
        const QPainterPath base = region ? *region : whole;
        region = base.united(deviceShape).subtracted(base.intersected(deviceShape));
        break;
    }
    case ClipCombine::Diff:
        region = (region ? *region : whole).subtracted(deviceShape);
        break;
    case ClipCombine::Copy:
        region = deviceShape;
        break;
    }
    m_clipDirty = true;
}

void PainterCanvas::SelectClipPath(ClipCombine combine) {
    if (!m_path)
        return;
    QPainterPath shape = *m_path;
    shape.setFillRule(FillRuleOf(m_polyFill));
    DropPath();
    m_inPath = false;
    CombineClip(shape, combine);
}

void PainterCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
    QTransform device;
    DeviceTransform(device);
    if (device.m12() == 0 && device.m21() == 0) {
        // Not turned: the clip stays a rectangle when it is one (or there is none).
        const QRectF box = device.mapRect(QRectF(BoxOf(left, top, right, bottom))).normalized();
        if (WholePixels(box) && (!m_clip->region || m_clip->regionRect)) {
            const QRectF cut = m_clip->regionRect ? m_clip->regionRect->intersected(box) : box;
            m_clip->region = RectanglePath(cut);
            m_clip->regionRect = cut;
            m_clipDirty = true;
            return;
        }
        if (m_clip->region && box.contains(m_clip->region->boundingRect()))
            return; // the rectangle takes nothing away
    }
    QPainterPath shape;
    shape.addPolygon(device.map(QPolygonF(BoxOf(left, top, right, bottom))));
    shape.closeSubpath();
    CombineClip(shape, ClipCombine::And);
}

void PainterCanvas::RemoveClip() {
    m_clip->region.reset();
    m_clip->regionRect.reset();
    m_clipDirty = true;
}

void PainterCanvas::SetMetaRegion() {
    if (!m_clip->region)
        return;
    if (m_clip->regionRect && (!m_clip->meta || m_clip->metaRect))
        m_clip->metaRect =
            m_clip->metaRect ? m_clip->metaRect->intersected(*m_clip->regionRect) : *m_clip->regionRect;
    else
        m_clip->metaRect.reset();
    m_clip->meta = m_clip->meta ? m_clip->meta->intersected(*m_clip->region) : *m_clip->region;
    m_clip->region.reset();
    m_clip->regionRect.reset();
    m_clipDirty = true;
}

int PainterCanvas::SaveState() {
    m_savedClips.push_back(*m_clip);
    return DeviceContext::SaveState();
}

bool PainterCanvas::RestoreState(int which) {
    const int index = SavedIndex(which);
    if (index < 0)
        return false;
    *m_clip = std::move(m_savedClips[index]);
    m_savedClips.resize(index);
    m_clipDirty = true;
    return DeviceContext::RestoreState(which);
}

int PainterCanvas::BitsPerPixel() const {
    return m_device->depth();
}

int PainterCanvas::LogicalPixelsPerInchY() const {
    return m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : 96;
}

// ---- measuring only

namespace {

std::unique_ptr<QImage> ScratchImage(int pixelsPerInch) {
    auto image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    const int perMetre = static_cast<int>(std::lround(std::max(1, pixelsPerInch) / 0.0254));
    image->setDotsPerMeterX(perMetre);
    image->setDotsPerMeterY(perMetre);
    return image;
}

} // namespace

MeasuringCanvas::MeasuringCanvas(int pixelsPerInch, int bitsPerPixel)
    : MeasuringCanvas(ScratchImage(pixelsPerInch), bitsPerPixel) {}

MeasuringCanvas::MeasuringCanvas(std::unique_ptr<QImage> image, int bitsPerPixel)
    : PainterCanvas(image.get()), m_image(std::move(image)), m_bitsPerPixel(bitsPerPixel) {}

MeasuringCanvas::~MeasuringCanvas() {
    // The painter must let go of the scratch image before the image goes.
    Painter().end();
}

QColor QColorOf(ColourRef colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace platform
