// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>

#include <cmath>
#include <cstdlib>

namespace platform {

DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

PenSpec DeviceContext::SelectPen(const PenSpec& pen) {
    PenSpec previous = m_pen;
    m_pen = pen;
    return previous;
}

BrushSpec DeviceContext::SelectBrush(const BrushSpec& brush) {
    BrushSpec previous = m_brush;
    m_brush = brush;
    return previous;
}

FontSpec DeviceContext::SelectFont(const FontSpec& font) {
    FontSpec previous = m_font;
    m_font = font;
    return previous;
}

int DeviceContext::SetMixMode(int mode) {
    const int previous = m_mix;
    m_mix = mode;
    return previous;
}

ColourRef DeviceContext::SetTextColour(ColourRef colour) {
    const ColourRef previous = m_textColour;
    m_textColour = colour;
    return previous;
}

BackgroundMode DeviceContext::SetBackgroundMode(BackgroundMode mode) {
    const BackgroundMode previous = m_background;
    m_background = mode;
    return previous;
}

void DeviceContext::SetMapMode(MapMode mode) {
    m_mapMode = mode;
}

void DeviceContext::SetWindowOrigin(int x, int y) {
    m_windowOrigin = {x, y};
}

void DeviceContext::SetWindowExtent(int x, int y) {
    if (x != 0 && y != 0)
        m_windowExtent = {x, y};
}

void DeviceContext::SetViewportOrigin(int x, int y) {
    m_viewportOrigin = {x, y};
}

void DeviceContext::SetViewportExtent(int x, int y) {
    if (x != 0 && y != 0)
        m_viewportExtent = {x, y};
}

void DeviceContext::MappingOf(double& scaleX, double& scaleY, double& offsetX, double& offsetY) const {
    const double dpi = LogicalPixelsPerInchY();
    switch (m_mapMode) {
    case MapMode::Text:
        scaleX = scaleY = 1;
        break;
    case MapMode::LoMetric: // 0.1 mm, y upwards
        scaleX = dpi / 254.0;
        scaleY = -scaleX;
        break;
    case MapMode::HiMetric: // 0.01 mm
        scaleX = dpi / 2540.0;
        scaleY = -scaleX;
        break;
    case MapMode::LoEnglish: // 0.01 inch
        scaleX = dpi / 100.0;
        scaleY = -scaleX;
        break;
    case MapMode::HiEnglish: // 0.001 inch
        scaleX = dpi / 1000.0;
        scaleY = -scaleX;
        break;
    case MapMode::Twips:
        scaleX = dpi / 1440.0;
        scaleY = -scaleX;
        break;
    case MapMode::Anisotropic:
    case MapMode::Isotropic:
        scaleX = static_cast<double>(m_viewportExtent.x) / m_windowExtent.x;
        scaleY = static_cast<double>(m_viewportExtent.y) / m_windowExtent.y;
        if (m_mapMode == MapMode::Isotropic) {
            // Both axes take the smaller magnitude, each keeping its sign.
            const double magnitude = std::min(std::fabs(scaleX), std::fabs(scaleY));
            scaleX = std::copysign(magnitude, scaleX);
            scaleY = std::copysign(magnitude, scaleY);
        }
        break;
    }
    offsetX = m_viewportOrigin.x - m_windowOrigin.x * scaleX;
    offsetY = m_viewportOrigin.y - m_windowOrigin.y * scaleY;
}

void DeviceContext::LogicalToDevice(double x, double y, double& deviceX, double& deviceY) const {
    double scaleX, scaleY, offsetX, offsetY;
    MappingOf(scaleX, scaleY, offsetX, offsetY);
    deviceX = x * scaleX + offsetX;
    deviceY = y * scaleY + offsetY;
}

void DeviceContext::MoveTo(int x, int y) {
    m_position = {x, y};
}

void DeviceContext::LineTo(int x, int y) {
    const CanvasPoint points[2] = {m_position, {x, y}};
    Polyline(points, 2);
    m_position = {x, y};
}

void DeviceContext::BeginPath() {
    m_inPath = true;
}

void DeviceContext::EndPath() {
    m_inPath = false;
}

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
    }
    return Qt::SolidLine;
}

QPolygon PolygonOf(const CanvasPoint* points, int count) {
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    return polygon;
}

QFont QtFontOf(const FontSpec& logical) {
    QFont font(QString::fromStdString(logical.face.empty() ? std::string("Arial") : logical.face));
    font.setPixelSize(logical.height == 0 ? 12 : std::max(1, std::abs(logical.height)));
    font.setWeight(logical.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    return font;
}

} // namespace

PainterCanvas::PainterCanvas(QPaintDevice* device)
    : m_device(device), m_painter(std::make_unique<QPainter>(device)) {}

PainterCanvas::~PainterCanvas() = default;

QPainter& PainterCanvas::Painter() {
    return *m_painter;
}

void PainterCanvas::Prepare(bool withPen, bool withBrush) {
    double scaleX, scaleY, offsetX, offsetY;
    MappingOf(scaleX, scaleY, offsetX, offsetY);
    m_painter->setTransform(QTransform(scaleX, 0, 0, scaleY, offsetX, offsetY));
    if (withPen && m_pen.style != PenStyle::Null) {
        QPen pen(QColorOf(m_pen.colour));
        pen.setStyle(PenStyleOf(m_pen.style));
        pen.setWidth(std::max(0, m_pen.width));
        pen.setCosmetic(m_pen.width <= 1);
        m_painter->setPen(pen);
    } else {
        m_painter->setPen(Qt::NoPen);
    }
    if (withBrush && m_brush.style != BrushStyle::Null)
        m_painter->setBrush(QBrush(QColorOf(m_brush.colour), m_brush.style == BrushStyle::Hatched
                                                                 ? HatchOf(m_brush.hatch)
                                                                 : Qt::SolidPattern));
    else
        m_painter->setBrush(Qt::NoBrush);
    m_painter->setBackgroundMode(m_background == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                        : Qt::TransparentMode);
    // Raster operations work on images; other targets fall back to plain painting.
    const bool image = dynamic_cast<QImage*>(m_device) != nullptr;
    if (image && m_mix == MixNot)
        m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    else if (image && m_mix == MixMaskPen)
        m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    else
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::Polyline(const CanvasPoint* points, int count) {
    if (count < 2)
        return;
    if (m_inPath && m_path) {
        m_path->moveTo(points[0].x, points[0].y);
        for (int i = 1; i < count; ++i)
            m_path->lineTo(points[i].x, points[i].y);
        return;
    }
    Prepare(true, false);
    m_painter->drawPolyline(PolygonOf(points, count));
}

void PainterCanvas::LineTo(int x, int y) {
    DeviceContext::LineTo(x, y);
}

void PainterCanvas::Polygon(const CanvasPoint* points, int count) {
    if (count < 2)
        return;
    if (m_inPath && m_path) {
        m_path->addPolygon(QPolygonF(PolygonOf(points, count)));
        m_path->closeSubpath();
        return;
    }
    Prepare(true, true);
    m_painter->drawPolygon(PolygonOf(points, count), Qt::OddEvenFill);
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                     QPointF(std::max(x1, x2), std::max(y1, y2)));
    if (m_inPath && m_path) {
        m_path->addEllipse(box);
        return;
    }
    Prepare(true, true);
    m_painter->drawEllipse(box);
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                     QPointF(std::max(x1, x2), std::max(y1, y2)));
    if (m_inPath && m_path) {
        m_path->addRect(box);
        return;
    }
    Prepare(true, true);
    m_painter->drawRect(box.adjusted(0, 0, -1, -1));
}

void PainterCanvas::TextOut(int x, int y, const std::string& text) {
    const QFont font = QtFontOf(m_font);
    const QString line = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    // The point is the top left of the text; escapement turns it round that point.
    QTransform turn;
    turn.translate(x, y);
    turn.rotate(-m_font.escapement / 10.0);
    if (m_inPath && m_path) {
        QPainterPath glyphs;
        glyphs.addText(0, metrics.ascent(), font, line);
        m_path->addPath(turn.map(glyphs));
        return;
    }
    Prepare(false, false);
    m_painter->setTransform(turn, true);
    m_painter->setFont(font);
    m_painter->setPen(QColorOf(m_textColour));
    if (m_background == BackgroundMode::Opaque)
        m_painter->setBackground(QBrush(Qt::white));
    m_painter->drawText(0, metrics.ascent(), line);
}

int PainterCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(QtFontOf(m_font)).horizontalAdvance(QString::fromStdString(text));
}

void PainterCanvas::StretchImage(int x1, int y1, int x2, int y2, const QImage& image) {
    Prepare(false, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                     QPointF(std::max(x1, x2), std::max(y1, y2)));
    m_painter->drawImage(box, image);
}

void PainterCanvas::BeginPath() {
    DeviceContext::BeginPath();
    m_path = std::make_unique<QPainterPath>();
}

void PainterCanvas::DrawPath(bool stroke, bool fill) {
    if (!m_path)
        return;
    Prepare(stroke, fill);
    m_painter->drawPath(*m_path);
    m_path.reset();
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

int PainterCanvas::BitsPerPixel() const {
    return m_device->depth();
}

int PainterCanvas::LogicalPixelsPerInchY() const {
    return m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : 96;
}

QColor QColorOf(ColourRef colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

} // namespace platform
