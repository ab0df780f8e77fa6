// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing state every canvas keeps (pens, brushes, fonts, modes, world transforms and
// mappings, paths and text placement); the painter target that draws it is in Canvas.cpp.
#include "platform/Canvas.h"

#include "platform/CanvasFont.h"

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

// ---- world transforms and mappings

WorldTransform WorldTransform::Combined(const WorldTransform& first, const WorldTransform& then) {
    // Points are row vectors, so the product is first times then. Elements are widened to double,
    // and each sum is rounded to float just once.
    const double a11 = first.m11, a12 = first.m12, a21 = first.m21, a22 = first.m22;
    const double b11 = then.m11, b12 = then.m12, b21 = then.m21, b22 = then.m22;
    WorldTransform result;
    result.m11 = static_cast<float>(a11 * b11 + a12 * b21);
    result.m12 = static_cast<float>(a11 * b12 + a12 * b22);
    result.m21 = static_cast<float>(a21 * b11 + a22 * b21);
    result.m22 = static_cast<float>(a21 * b12 + a22 * b22);
    // The first translation passes through the second matrix: a shift of 10 followed by a scale of
    // 2 gives dx = 20, while the opposite order gives 10.
    result.dx = static_cast<float>(double(first.dx) * b11 + double(first.dy) * b21 + then.dx);
    result.dy = static_cast<float>(double(first.dx) * b12 + double(first.dy) * b22 + then.dy);
    return result;
}

bool WorldTransform::Usable() const {
    for (const float value : {m11, m12, m21, m22, dx, dy}) {
        if (!std::isfinite(value))
            return false;
    }
    // Near-singular matrices are refused as well as singular ones: scaling both axes by 0.001
    // gives 1e-6 and passes, by 1e-7 gives 1e-14 and fails.
    const double determinant = double(m11) * m22 - double(m12) * m21;
    return std::isfinite(determinant) && std::fabs(determinant) > 1e-12;
}

// Yields device = logical * scale + offset for each axis. The fixed modes negate the y scale
// because their y axis points up while the device's points down.
void MappingScaleAndOffset(const CanvasMapping& mapping, double pixelsPerMmX, double pixelsPerMmY,
                           double& scaleX, double& scaleY, double& offsetX, double& offsetY) {
    switch (mapping.mode) {
    case MapMode::Text:
        scaleX = scaleY = 1;
        break;
    case MapMode::LoMetric: // 0.1 mm, y upwards
        scaleX = pixelsPerMmX / 10.0;
        scaleY = -pixelsPerMmY / 10.0;
        break;
    case MapMode::HiMetric: // 0.01 mm
        scaleX = pixelsPerMmX / 100.0;
        scaleY = -pixelsPerMmY / 100.0;
        break;
    case MapMode::LoEnglish: // 0.01 inch
        scaleX = pixelsPerMmX * 0.254;
        scaleY = -pixelsPerMmY * 0.254;
        break;
    case MapMode::HiEnglish: // 0.001 inch
        scaleX = pixelsPerMmX * 0.0254;
        scaleY = -pixelsPerMmY * 0.0254;
        break;
    case MapMode::Twips: // 1/1440 inch
        // At 96 pixels per inch this is 96 / 1440, so 1440 units span 96 pixels.
        scaleX = pixelsPerMmX * 25.4 / 1440.0;
        scaleY = -pixelsPerMmY * 25.4 / 1440.0;
        break;
    case MapMode::Anisotropic:
    case MapMode::Isotropic:
        // The window extent is a divisor, so it must not be zero on either axis; SetWindowExtent
        // turns such values away. A viewport of 100 over a window of 200 scales by 0.5.
        scaleX = static_cast<double>(mapping.viewportExtent.x) / mapping.windowExtent.x;
        scaleY = static_cast<double>(mapping.viewportExtent.y) / mapping.windowExtent.y;
        if (mapping.mode == MapMode::Isotropic) {
            // Both axes take the smaller magnitude, each keeping its sign.
            const double magnitude = std::min(std::fabs(scaleX), std::fabs(scaleY));
            // Scales of 2 and -0.5 become 0.5 and -0.5, so a flipped axis stays flipped.
            scaleX = std::copysign(magnitude, scaleX);
            scaleY = std::copysign(magnitude, scaleY);
        }
        break;
    }
    // Chosen so that the window origin lands on the viewport origin: with window origin 100, scale
    // 0.5 and viewport origin 20 the offset is -30, and 100 maps to 50 - 30 = 20.
    offsetX = mapping.viewportOrigin.x - mapping.windowOrigin.x * scaleX;
    offsetY = mapping.viewportOrigin.y - mapping.windowOrigin.y * scaleY;
}

// ---- the drawing state

struct DeviceContext::SavedState {
    // SaveState fills this struct by position, so the order of the fields must match its
    // initialiser, and a new field also needs a line in RestoreState. The open-path flag is not
    // part of it.
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    int mix;
    ColourRef textColour;
    ColourRef backgroundColour;
    BackgroundMode background;
    unsigned textAlign;
    PolyFillMode polyFill;
    StretchMode stretchMode;
    CanvasMapping mapping;
    GraphicsMode graphicsMode;
    WorldTransform world;
    CanvasPoint position;
};

// Constructor and destructor are defined after SavedState because building and destroying the
// stack of saved states needs the complete type.
DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

// Like the setters below, this hands back the replaced value, which lets a caller change the state
// for a moment and put it back, as SetPixel and PatBlt do.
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

ColourRef DeviceContext::SetBackgroundColour(ColourRef colour) {
    const ColourRef previous = m_backgroundColour;
    m_backgroundColour = colour;
    return previous;
}

BackgroundMode DeviceContext::SetBackgroundMode(BackgroundMode mode) {
    const BackgroundMode previous = m_background;
    m_background = mode;
    return previous;
}

unsigned DeviceContext::SetTextAlign(unsigned flags) {
    const unsigned previous = m_textAlign;
    m_textAlign = flags;
    return previous;
}

PolyFillMode DeviceContext::SetPolyFillMode(PolyFillMode mode) {
    const PolyFillMode previous = m_polyFill;
    m_polyFill = mode;
    return previous;
}

StretchMode DeviceContext::SetStretchMode(StretchMode mode) {
    const StretchMode previous = m_stretchMode;
    m_stretchMode = mode;
    return previous;
}

// The last argument is ignored here and the image goes through StretchImage unchanged.
void DeviceContext::StretchBits(int x1, int y1, int x2, int y2, const QImage& image, uint32_t) {
    StretchImage(x1, y1, x2, y2, image);
}

void DeviceContext::SetMapMode(MapMode mode) {
    m_mapping.mode = mode;
    // Whatever changes the mapping or the world transform must clear this flag, or DeviceTransform
    // goes on answering with the matrix it kept before the change.
    m_deviceTransformKnown = false;
}

void DeviceContext::SetWindowOrigin(int x, int y) {
    m_mapping.windowOrigin = {x, y};
    m_deviceTransformKnown = false;
}

void DeviceContext::SetWindowExtent(int x, int y) {
    // A zero on either axis leaves both extents as they were, since the mapping divides by them.
    if (x != 0 && y != 0)
        m_mapping.windowExtent = {x, y};
    m_deviceTransformKnown = false;
}

void DeviceContext::SetViewportOrigin(int x, int y) {
    m_mapping.viewportOrigin = {x, y};
    m_deviceTransformKnown = false;
}

void DeviceContext::SetViewportExtent(int x, int y) {
    // A zero here would collapse an axis to a single device coordinate and leave the mapping
    // without an inverse, so the pair is ignored.
    if (x != 0 && y != 0)
        m_mapping.viewportExtent = {x, y};
    m_deviceTransformKnown = false;
}

void DeviceContext::PixelsPerMillimetre(double& x, double& y) const {
    // Both axes take the vertical resolution: 96 pixels per inch gives about 3.78 per millimetre.
    x = y = LogicalPixelsPerInchY() / 25.4;
}

void DeviceContext::MappingOf(double& scaleX, double& scaleY, double& offsetX, double& offsetY) const {
    double perMmX, perMmY;
    PixelsPerMillimetre(perMmX, perMmY);
    MappingScaleAndOffset(m_mapping, perMmX, perMmY, scaleX, scaleY, offsetX, offsetY);
}

// Logical to device matrix, rebuilt only when the kept one is stale or the mode is a fixed one.
// The kept values are written even though the method is const.
void DeviceContext::DeviceTransform(QTransform& transform) const {
    // The fixed mapping modes follow the device's resolution, which is asked for each time.
    const bool fixedMode = m_mapping.mode != MapMode::Text && m_mapping.mode != MapMode::Isotropic &&
                           m_mapping.mode != MapMode::Anisotropic;
    double* kept = m_deviceTransform;
    if (m_deviceTransformKnown && !fixedMode) {
        transform = QTransform(kept[0], kept[1], kept[2], kept[3], kept[4], kept[5]);
        return;
    }
    double scaleX, scaleY, offsetX, offsetY;
    MappingOf(scaleX, scaleY, offsetX, offsetY);
    // The left factor acts first: the world transform, then the mapping. With a world shift of 10
    // and a mapping scale of 2, x = 5 goes to 15 and then to 30.
    transform = QTransform(m_world.m11, m_world.m12, m_world.m21, m_world.m22, m_world.dx, m_world.dy) *
                QTransform(scaleX, 0, 0, scaleY, offsetX, offsetY);
    // Six numbers describe the matrix completely because both factors are affine; the order
    // matches the QTransform constructor used above.
    kept[0] = transform.m11();
    kept[1] = transform.m12();
    kept[2] = transform.m21();
    kept[3] = transform.m22();
    kept[4] = transform.dx();
    kept[5] = transform.dy();
    m_deviceTransformKnown = true;
}

void DeviceContext::LogicalToDevice(double x, double y, double& deviceX, double& deviceY) const {
    QTransform transform;
    DeviceTransform(transform);
    transform.map(x, y, &deviceX, &deviceY);
}

GraphicsMode DeviceContext::SetGraphicsMode(GraphicsMode mode) {
    const GraphicsMode previous = m_graphicsMode;
    // The mode is only recorded: DeviceTransform applies the world transform whatever its value.
    m_graphicsMode = mode;
    return previous;
}

bool DeviceContext::SetWorldTransform(const WorldTransform& transform) {
    if (!transform.Usable())
        return false;
    m_world = transform;
    m_deviceTransformKnown = false;
    return true;
}

bool DeviceContext::ModifyWorldTransform(const WorldTransform& transform, TransformCombine combine) {
    WorldTransform result;
    switch (combine) {
    case TransformCombine::Identity:
        break;
    case TransformCombine::LeftMultiply:
        // The new transform acts on points before the current one. With a world scale of 2 and a
        // new shift of 10, x becomes (x + 10) * 2 here, but 2x + 10 under RightMultiply.
        result = WorldTransform::Combined(transform, m_world);
        break;
    case TransformCombine::RightMultiply:
        result = WorldTransform::Combined(m_world, transform);
        break;
    }
    // Two usable transforms can combine into an unusable one: scaling by 1e-4 twice leaves a
    // determinant of 1e-16. The current world then stays as it was.
    if (!result.Usable())
        return false;
    m_world = result;
    m_deviceTransformKnown = false;
    return true;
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

int DeviceContext::SaveState() {
    m_saved.push_back(SavedState{m_pen, m_brush, m_font, m_mix, m_textColour, m_backgroundColour,
                                 m_background, m_textAlign, m_polyFill, m_stretchMode, m_mapping,
                                 m_graphicsMode, m_world, m_position});
    // The new depth doubles as the 1-based number that RestoreState accepts for this state.
    return static_cast<int>(m_saved.size());
}

int DeviceContext::SavedStates() const {
    return static_cast<int>(m_saved.size());
}

// Positive numbers count from the oldest state, negative ones back from the newest. With three
// saved, 1 gives index 0, -1 gives 2, and 0, 4 and -4 give -1.
int DeviceContext::SavedIndex(int which) const {
    const int count = static_cast<int>(m_saved.size());
    const int index = which < 0 ? count + which : which - 1;
    return which != 0 && index >= 0 && index < count ? index : -1;
}

bool DeviceContext::RestoreState(int which) {
    const int index = SavedIndex(which);
    if (index < 0)
        return false;
    // The state and every later one are dropped: it is taken over rather than copied.
    SavedState& state = m_saved[index];
    // Has to run before the members are overwritten below. When mapping and world are equal to the
    // saved ones the kept matrix still holds and is not rebuilt.
    if (!(m_mapping == state.mapping && m_world == state.world))
        m_deviceTransformKnown = false;
    m_pen = std::move(state.pen);
    m_brush = std::move(state.brush);
    m_font = std::move(state.font);
    m_mix = state.mix;
    m_textColour = state.textColour;
    m_backgroundColour = state.backgroundColour;
    m_background = state.background;
    m_textAlign = state.textAlign;
    m_polyFill = state.polyFill;
    m_stretchMode = state.stretchMode;
    m_mapping = state.mapping;
    m_graphicsMode = state.graphicsMode;
    m_world = state.world;
    m_position = state.position;
    // Comes last because state refers into this vector. Restoring the first of three states
    // empties the stack.
    m_saved.resize(index);
    return true;
}

void DeviceContext::Comment(const uint8_t*, size_t) {}

bool DeviceContext::CopyDeviceArea(const CanvasRect&, QImage&) const {
    return false;
}

void DeviceContext::SetPixel(int x, int y, ColourRef colour) {
    const PenSpec pen = SelectPen(PenSpec{PenStyle::Null, 0, 0});
    const BrushSpec brush = SelectBrush(BrushSpec{BrushStyle::Solid, colour});
    // Copying mode makes the pixel take the colour itself, whatever mixing mode the caller had
    // selected.
    const int mix = SetMixMode(MixCopyPen);
    // With a null pen a rectangle fills one unit less each way: this box is the one pixel.
    Rectangle(x, y, x + 2, y + 2);
    SetMixMode(mix);
    SelectBrush(brush);
    SelectPen(pen);
}

void DeviceContext::PatBlt(int x, int y, int width, int height, uint32_t rasterOperation) {
    // The operation's truth table is its third byte, bit (pattern x 4 + source x 2 + destination).
    const uint32_t table = (rasterOperation >> 16) & 0xFF;
    const auto bit = [table](int pattern, int source, int destination) {
        return (table >> (pattern * 4 + source * 2 + destination)) & 1;
    };
    // An operation that depends on the source cannot be done with a brush alone, so nothing is
    // drawn. Table 0xCC stops here, since its bits 0 and 2 differ.
    for (int pattern = 0; pattern < 2; ++pattern)
        for (int destination = 0; destination < 2; ++destination)
            if (bit(pattern, 0, destination) != bit(pattern, 1, destination))
                return;
    // The same table over pattern and destination is a mixing mode of pens: 1 + its four bits,
    // (pattern, destination) = (1, 1) the highest.
    const int mix =
        1 + static_cast<int>(bit(1, 0, 1) << 3 | bit(1, 0, 0) << 2 | bit(0, 0, 1) << 1 | bit(0, 0, 0));
    // Table 0xF0 (pattern only) gives bits 1100 and so mode 13; table 0x5A (pattern xor
    // destination) gives 0110 and so mode 7.
    const PenSpec pen = SelectPen(PenSpec{PenStyle::Null, 0, 0});
    // Starts as the current brush so that the restore at the end is right in both branches,
    // including the one that selects no other brush.
    BrushSpec brush = m_brush;
    int previousMix = m_mix;
    // Modes 1 and 16 come from tables of all zeros and all ones, whose result depends on neither
    // brush nor destination, so a solid black or white fill replaces the selected brush.
    if (mix == 1 || mix == 16) {
        brush = SelectBrush(
            BrushSpec{BrushStyle::Solid, mix == 1 ? RgbColour(0, 0, 0) : RgbColour(255, 255, 255)});
        previousMix = SetMixMode(MixCopyPen);
    } else {
        previousMix = SetMixMode(mix);
    }
    // With a null pen a rectangle fills one unit less each way.
    Rectangle(x, y, x + width + 1, y + height + 1);
    SetMixMode(previousMix);
    SelectBrush(brush);
    SelectPen(pen);
}

BrushSpec PatternBrush(const QImage& image) {
    if (image.isNull())
        return BrushSpec{};
    BrushSpec brush;
    brush.style = BrushStyle::Pattern;
    // The conversion drops any alpha channel. Copies of the brush share this one immutable image
    // rather than duplicating its pixels.
    brush.pattern = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB32));
    return brush;
}

bool DeviceContext::FlattenedPath(std::vector<std::vector<CanvasPoint>>&) const {
    return false;
}

// Works out the matrix from the text's own space (baseline start at the origin, y down) to device
// pixels, and where the current position would move. Nothing is changed here: the caller has to
// apply newPosition.
DeviceContext::TextPlacement DeviceContext::PlaceText(int x, int y, const std::string& text) const {
    // Text larger than this many device pixels is not drawn: nothing shows it whole.
    constexpr double kLargestDeviceEm = 20000;
    TextPlacement placement;
    QTransform device;
    DeviceTransform(device);
    const bool updates = (m_textAlign & AlignUpdatePosition) != 0;
    const CanvasPoint at = updates ? m_position : CanvasPoint{x, y};
    const QPointF origin = device.map(QPointF(at.x, at.y));
    // The translation is left out so that the flip and the turn below act about the reference
    // point, not about the device origin.
    QTransform linear(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    if (linear.determinant() < 0)
        linear = QTransform(1, 0, 0, -1, 0, 0) * linear; // a flipped axis must not mirror the text
    QTransform turn;
    // Escapement is in tenths of a degree, counter-clockwise, while a positive rotation turns
    // clockwise with y down: 900 becomes -90 and the text runs upwards.
    turn.rotate(-m_font.escapement / 10.0);
    const QTransform toDevice = turn * linear * QTransform::fromTranslate(origin.x(), origin.y());

    // The placement shares ownership of the font, so it stays valid even after LoadFont drops it
    // from its short list.
    placement.font = LoadFont(m_font);
    const LoadedFont& font = *placement.font;
    const double width = font.Advance(QString::fromStdString(text));
    placement.width = width;
    double offsetX = 0;
    if ((m_textAlign & kHorizontalAlignMask) == AlignRight)
        offsetX = -width;
    else if ((m_textAlign & kHorizontalAlignMask) == AlignCentre)
        offsetX = -width / 2;
    // Offsets are applied in the text's own space, before the turn, so alignment follows slanted
    // text. With ascent 9 and descent 3, the baseline lies 9 below the reference point for top
    // alignment, on it for baseline and 3 above it for bottom.
    double offsetY = font.Ascent();
    if ((m_textAlign & kVerticalAlignMask) == AlignBaseline)
        offsetY = 0;
    else if ((m_textAlign & kVerticalAlignMask) == AlignBottom)
        offsetY = -font.Descent();
    const QTransform glyph = QTransform::fromTranslate(offsetX, offsetY) * toDevice;
    placement.glyph[0] = glyph.m11();
    placement.glyph[1] = glyph.m12();
    placement.glyph[2] = glyph.m21();
    placement.glyph[3] = glyph.m22();
    placement.glyph[4] = glyph.dx();
    placement.glyph[5] = glyph.dy();
    // The longest a glyph's em can stretch to on the device, in either direction.
    const double deviceEm = font.Font().pixelSize() * std::max(std::hypot(linear.m11(), linear.m12()),
                                                               std::hypot(linear.m21(), linear.m22()));
    placement.drawable = std::isfinite(deviceEm) && deviceEm <= kLargestDeviceEm &&
                         std::isfinite(origin.x()) && std::isfinite(origin.y());

    if (updates) {
        placement.movesPosition = true;
        // Centred text keeps an advance of 0, so the position stays at the reference point.
        double advance = 0;
        if ((m_textAlign & kHorizontalAlignMask) == AlignLeft)
            advance = width;
        else if ((m_textAlign & kHorizontalAlignMask) == AlignRight)
            advance = -width;
        bool invertible = false;
        const QTransform back = device.inverted(&invertible);
        // The end of the text is found on the device, turn included, then taken back to logical
        // units. At x = 10 with scale 2 and an advance of 40, the end is device 100, which is
        // logical 50.
        const QPointF end = back.map(toDevice.map(QPointF(advance, 0)));
        // QTransform::inverted answers the identity when there is no inverse, so the flag must be
        // checked too. The 2e9 bound keeps the rounded values within a 32-bit int; otherwise the
        // position stays put.
        if (invertible && std::isfinite(end.x()) && std::isfinite(end.y()) && std::fabs(end.x()) < 2e9 &&
            std::fabs(end.y()) < 2e9)
            placement.newPosition = {static_cast<int>(std::lround(end.x())),
                                     static_cast<int>(std::lround(end.y()))};
        else
            placement.newPosition = at;
    }
    return placement;
}

} // namespace platform
