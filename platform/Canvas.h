// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QImage;
class QPaintDevice;
class QPainter;
class QPainterPath;

// A device context: the drawing state the older drawing code expects (selected pen, brush and
// font, a mixing mode, a current position, a mapping from logical to device units, a path being
// recorded) and the drawing calls over it.
//
// `DeviceContext` keeps the state and defines every call as virtual, so that a target other than
// a painter (a recording metafile) can stand behind the same calls. `PainterCanvas` draws with
// QPainter on a QImage or on a widget being painted.
//
// Coordinates are logical units; colours are colour references (red in the lowest byte, green
// in the second, blue in the third). Pens, brushes and fonts are values: selecting one answers
// the one it replaces, and nothing has to be deleted.
namespace platform {

using ColourRef = uint32_t;

constexpr ColourRef RgbColour(int red, int green, int blue) {
    return static_cast<ColourRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(ColourRef colour) {
    return colour & 0xFF;
}
constexpr int GreenOf(ColourRef colour) {
    return (colour >> 8) & 0xFF;
}
constexpr int BlueOf(ColourRef colour) {
    return (colour >> 16) & 0xFF;
}
// The colour reference as a colour of the widget toolkit.
QColor QColorOf(ColourRef colour);

struct CanvasPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct PenSpec {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    ColourRef colour = 0;
    bool operator==(const PenSpec&) const = default;
};

enum class BrushStyle { Solid, Null, Hatched };
enum class HatchStyle { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };
struct BrushSpec {
    BrushStyle style = BrushStyle::Solid;
    ColourRef colour = RgbColour(255, 255, 255);
    HatchStyle hatch = HatchStyle::Horizontal;
    bool operator==(const BrushSpec&) const = default;
};

// A logical font. A negative height is the character height (without internal leading), a
// positive one the cell height; escapement is in tenths of a degree, anticlockwise.
constexpr int kClipLhAngles = 16;
struct FontSpec {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1; // the default character set
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string face;
    bool operator==(const FontSpec&) const = default;
};

// Mixing modes, numbered as the binary raster operations callers pass.
enum MixMode : int { MixNot = 6, MixMaskPen = 9, MixCopyPen = 13 };

enum class MapMode { Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic };

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

class DeviceContext {
public:
    DeviceContext();
    virtual ~DeviceContext();

    virtual PenSpec SelectPen(const PenSpec& pen);
    virtual BrushSpec SelectBrush(const BrushSpec& brush);
    virtual FontSpec SelectFont(const FontSpec& font);
    const PenSpec& Pen() const { return m_pen; }
    const BrushSpec& Brush() const { return m_brush; }
    const FontSpec& Font() const { return m_font; }

    // Answers the previous value.
    virtual int SetMixMode(int mode);
    int MixModeNow() const { return m_mix; }
    virtual ColourRef SetTextColour(ColourRef colour);
    ColourRef TextColour() const { return m_textColour; }
    virtual BackgroundMode SetBackgroundMode(BackgroundMode mode);
    BackgroundMode Background() const { return m_background; }

    virtual void SetMapMode(MapMode mode);
    MapMode Mapping() const { return m_mapMode; }
    virtual void SetWindowOrigin(int x, int y);
    virtual void SetWindowExtent(int x, int y);
    virtual void SetViewportOrigin(int x, int y);
    virtual void SetViewportExtent(int x, int y);
    // Logical point to device point under the current mapping.
    void LogicalToDevice(double x, double y, double& deviceX, double& deviceY) const;
    // The scale and offset of that mapping: device = logical * scale + offset.
    void MappingOf(double& scaleX, double& scaleY, double& offsetX, double& offsetY) const;

    virtual void MoveTo(int x, int y);
    CanvasPoint Position() const { return m_position; }
    virtual void LineTo(int x, int y);
    virtual void Polyline(const CanvasPoint* points, int count) = 0;
    virtual void Polygon(const CanvasPoint* points, int count) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The width of the text in the selected font, in logical units.
    virtual int TextWidth(const std::string& text) = 0;
    // Draws the whole image stretched onto the box, smoothed (half-tone stretching).
    virtual void StretchImage(int x1, int y1, int x2, int y2, const QImage& image) = 0;

    // Paths: between BeginPath and EndPath figures and text go into the path, not onto the
    // target; the path is then stroked with the pen, filled with the brush, or both.
    virtual void BeginPath();
    virtual void EndPath();
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void StrokeAndFillPath() = 0;
    bool RecordingPath() const { return m_inPath; }

    // The target's colour depth and logical resolution.
    virtual int BitsPerPixel() const = 0;
    virtual int LogicalPixelsPerInchY() const = 0;

    // The stock objects.
    static PenSpec BlackPen() { return PenSpec{}; }
    static BrushSpec WhiteBrush() { return BrushSpec{}; }

protected:
    PenSpec m_pen;
    BrushSpec m_brush;
    FontSpec m_font;
    int m_mix = MixCopyPen;
    ColourRef m_textColour = 0;
    BackgroundMode m_background = BackgroundMode::Opaque;
    MapMode m_mapMode = MapMode::Text;
    CanvasPoint m_windowOrigin;
    CanvasPoint m_windowExtent{1, 1};
    CanvasPoint m_viewportOrigin;
    CanvasPoint m_viewportExtent{1, 1};
    CanvasPoint m_position;
    bool m_inPath = false;
};

// Draws with QPainter on a paint device (a QImage, or a widget inside its paint event).
class PainterCanvas : public DeviceContext {
public:
    explicit PainterCanvas(QPaintDevice* device);
    ~PainterCanvas() override;

    void Polyline(const CanvasPoint* points, int count) override;
    void Polygon(const CanvasPoint* points, int count) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    void StretchImage(int x1, int y1, int x2, int y2, const QImage& image) override;
    void BeginPath() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;
    int BitsPerPixel() const override;
    int LogicalPixelsPerInchY() const override;

    QPainter& Painter();

private:
    void Prepare(bool withPen, bool withBrush);
    void DrawPath(bool stroke, bool fill);

    QPaintDevice* m_device;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPainterPath> m_path;
};

} // namespace platform
