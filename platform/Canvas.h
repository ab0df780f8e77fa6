// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StretchPixels.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QPainterPath;
class QPointF;
class QPolygonF;
class QRect;
class QRectF;
class QString;
class QTransform;

// A device context: the drawing state the older drawing code expects (selected pen, brush and
// font, a mixing mode, a current position, a mapping from logical to device units, a world
// transform, a clip region, a path being recorded, saved states) and the drawing calls over it.
//
// `DeviceContext` keeps the state and defines every call as virtual, so that a target other than
// a painter (a recording metafile, platform/MetafileCanvas.h) can stand behind the same calls.
// `PainterCanvas` draws with QPainter on a QImage or on a widget being painted.
//
// Coordinates are logical units; a logical point reaches the device through the world transform
// first and the mapping second. Colours are colour references (red in the lowest byte, green in
// the second, blue in the third). Pens, brushes and fonts are values: selecting one answers the
// one it replaces, and nothing has to be deleted.
namespace platform {

class LoadedFont;
class PolygonFill;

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

// A rectangle by its edges; right and bottom lie just outside it, as in every drawing call here.
struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const CanvasRect&) const = default;
};

struct CanvasSize {
    int width = 0;
    int height = 0;
    bool operator==(const CanvasSize&) const = default;
};

// Pens. A plain pen has round ends and round joins; other ends or joins, and a user style, make
// an extended pen (metafiles record the two kinds as different records). Width 0 is one device
// pixel whatever the mapping; other widths are logical units, drawn at least one pixel wide. A
// user-style pen draws and leaves out in turn the lengths of `dashes` (logical units, the first
// drawn); without lengths it draws solid.
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null, User };
enum class PenCap { Round, Square, Flat };
enum class PenJoin { Round, Bevel, Miter };
struct PenSpec {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    ColourRef colour = 0;
    PenCap cap = PenCap::Round;
    PenJoin join = PenJoin::Round;
    std::vector<uint32_t> dashes = {}; // of a user style
    bool operator==(const PenSpec&) const = default;
};

// A pattern brush tiles its image in device pixels from the device's origin, whatever the
// mapping; brushes of one image compare equal only when they share it.
enum class BrushStyle { Solid, Null, Hatched, Pattern };
enum class HatchStyle { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Cross, DiagonalCross };
struct BrushSpec {
    BrushStyle style = BrushStyle::Solid;
    ColourRef colour = RgbColour(255, 255, 255);
    HatchStyle hatch = HatchStyle::Horizontal;
    std::shared_ptr<const QImage> pattern = {}; // of a pattern brush
    bool operator==(const BrushSpec&) const = default;
};
// A pattern brush of the image (a solid white brush for a null image).
BrushSpec PatternBrush(const QImage& image);

// A logical font. A negative height is the character height (without internal leading), a
// positive one the cell height; 0 is the default size. Escapement is in tenths of a degree,
// anticlockwise as seen on the device.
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

// Mixing modes, numbered as the binary raster operations callers pass. They act on image
// targets (pen or brush colour against the pixels below); other targets paint plainly, and a
// recording keeps them as records that act when played onto an image.
enum MixMode : int { MixNot = 6, MixXorPen = 7, MixMaskPen = 9, MixCopyPen = 13, MixMergePen = 15 };

// How polygons, poly-polygons and paths decide what is inside: alternate (a point inside an
// even number of rings is outside) or winding (inside when the rings wind round it).
enum class PolyFillMode { Alternate = 1, Winding = 2 };

enum class MapMode { Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic };

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// Text alignment flags: one horizontal part, one vertical part, and whether text is written at
// (and moves) the current position instead of the point given.
enum TextAlignFlags : unsigned {
    AlignNoUpdatePosition = 0,
    AlignUpdatePosition = 1,
    AlignLeft = 0,
    AlignRight = 2,
    AlignCentre = 6,
    AlignTop = 0,
    AlignBottom = 8,
    AlignBaseline = 24,
};
constexpr unsigned kHorizontalAlignMask = 6;
constexpr unsigned kVerticalAlignMask = 24;

// World transforms take effect in either mode here; the mode is kept for callers that switch it
// and set it back, as metafiles record no graphics mode.
enum class GraphicsMode { Compatible = 1, Advanced = 2 };

// A world transform: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy. The fields are
// 4-byte reals, as metafiles store them.
struct WorldTransform {
    float m11 = 1;
    float m12 = 0;
    float m21 = 0;
    float m22 = 1;
    float dx = 0;
    float dy = 0;
    bool operator==(const WorldTransform&) const = default;
    // The transform that applies `first`, then `then`.
    static WorldTransform Combined(const WorldTransform& first, const WorldTransform& then);
    // False for transforms that cannot be undone (determinant 0) or hold non-finite numbers.
    bool Usable() const;
};
enum class TransformCombine { Identity = 1, LeftMultiply = 2, RightMultiply = 3 };

// How a new clip combines with the clip in force.
enum class ClipCombine { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// The logical coordinate system of a context: the mapping mode with its window and viewport.
struct CanvasMapping {
    MapMode mode = MapMode::Text;
    CanvasPoint windowOrigin;
    CanvasPoint windowExtent{1, 1};
    CanvasPoint viewportOrigin;
    CanvasPoint viewportExtent{1, 1};
    bool operator==(const CanvasMapping&) const = default;
};
// The scale and offset of a mapping (device = logical * scale + offset) on a device of the
// given resolution, which the fixed modes (metric, English, twips) depend on.
void MappingScaleAndOffset(const CanvasMapping& mapping, double pixelsPerMmX, double pixelsPerMmY,
                           double& scaleX, double& scaleY, double& offsetX, double& offsetY);

class DeviceContext {
public:
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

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
    // The colour behind opaque text and between the lines of opaque hatches.
    virtual ColourRef SetBackgroundColour(ColourRef colour);
    ColourRef BackgroundColour() const { return m_backgroundColour; }
    virtual BackgroundMode SetBackgroundMode(BackgroundMode mode);
    BackgroundMode Background() const { return m_background; }
    virtual unsigned SetTextAlign(unsigned flags);
    unsigned TextAlign() const { return m_textAlign; }
    virtual PolyFillMode SetPolyFillMode(PolyFillMode mode);
    PolyFillMode PolyFill() const { return m_polyFill; }
    // How `StretchBits` stretches; a new context stretches in half-tone mode, as
    // `StretchImage` always does.
    virtual StretchMode SetStretchMode(StretchMode mode);
    StretchMode StretchModeNow() const { return m_stretchMode; }

    virtual void SetMapMode(MapMode mode);
    MapMode Mapping() const { return m_mapping.mode; }
    const CanvasMapping& MappingState() const { return m_mapping; }
    virtual void SetWindowOrigin(int x, int y);
    // Zero extents are refused, as a mapping by them could not be undone.
    virtual void SetWindowExtent(int x, int y);
    virtual void SetViewportOrigin(int x, int y);
    virtual void SetViewportExtent(int x, int y);
    // Logical point to device point under the current world transform and mapping.
    void LogicalToDevice(double x, double y, double& deviceX, double& deviceY) const;
    // The scale and offset of the mapping alone: device = logical * scale + offset.
    void MappingOf(double& scaleX, double& scaleY, double& offsetX, double& offsetY) const;

    virtual GraphicsMode SetGraphicsMode(GraphicsMode mode);
    GraphicsMode GraphicsModeNow() const { return m_graphicsMode; }
    // False (and nothing changes) for a transform that is not `Usable`.
    virtual bool SetWorldTransform(const WorldTransform& transform);
    // Left multiply applies the given transform before the present one, right multiply after it.
    virtual bool ModifyWorldTransform(const WorldTransform& transform, TransformCombine combine);
    const WorldTransform& WorldTransformNow() const { return m_world; }

    virtual void MoveTo(int x, int y);
    CanvasPoint Position() const { return m_position; }
    virtual void LineTo(int x, int y);
    virtual void Polyline(const CanvasPoint* points, int count) = 0;
    virtual void Polygon(const CanvasPoint* points, int count) = 0;
    // Several rings filled as one shape by the poly fill mode (alternate: a ring inside another
    // is a hole).
    virtual void PolyPolygon(const CanvasPoint* points, const int* counts, int rings) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // Writes the text in the selected font and text colour, placed by the text alignment.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The width of the text in the selected font, in logical units.
    virtual int TextWidth(const std::string& text) = 0;
    // The width and the cell height of the text in the selected font, in logical units.
    virtual CanvasSize TextExtent(const std::string& text) = 0;
    // Draws the whole image stretched onto the box, smoothed (half-tone stretching).
    virtual void StretchImage(int x1, int y1, int x2, int y2, const QImage& image) = 0;
    // The same at a constant opacity of alpha / 255 over what lies below (0 leaves it unchanged,
    // 255 is `StretchImage`); alpha outside 0 to 255 is clamped.
    virtual void AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) = 0;
    // Draws the whole image onto the box (x2 left of x1, or y2 above y1, mirrors it), stretched
    // by the stretch mode to the box's size on the device, and combined with what lies below by
    // the raster operation (the copy, AND, OR and brush-mask operations of StretchPixels.h; any
    // other copies). The operations act on image targets; other targets copy. The default, for
    // targets that know no stretch modes, is `StretchImage`.
    virtual void StretchBits(int x1, int y1, int x2, int y2, const QImage& image, uint32_t rasterOperation);
    // Sets the pixel at the logical point to the colour, within the clip; the mixing mode does
    // not apply. The default fills the one-pixel box with a null pen and a brush of the colour
    // (a recording keeps it as a rectangle); the pen and brush selected stay selected.
    virtual void SetPixel(int x, int y, ColourRef colour);
    // Paints the rectangle of the logical point and size with the selected brush by a raster
    // operation of three operands whose outcome does not depend on a source: pattern copy
    // (0xF00021), pattern invert (0x5A0049), destination invert (0x550009), blackness (0x42),
    // whiteness (0xFF0062) and the others of that kind by their mixing mode (which acts on image
    // targets, as mixing modes do). An operation that needs a source paints nothing. The
    // default fills the rectangle with a null pen; pen, brush and mixing mode stay as they were.
    virtual void PatBlt(int x, int y, int width, int height, uint32_t rasterOperation);
    // Copies the pixels of the target under the rectangle of device pixels into the image,
    // stretched to the image's size without smoothing (parts outside the target come out
    // white). False, the image untouched, where the target cannot be read back (a recording).
    virtual bool CopyDeviceArea(const CanvasRect& deviceArea, QImage& image) const;

    // Paths: between BeginPath and EndPath figures and text go into the path, not onto the
    // target; the path is then stroked with the pen, filled with the brush, or both, or made
    // the clip. Each of these uses the path up.
    virtual void BeginPath();
    virtual void EndPath();
    // Closes the figure being built with a line back to its first point.
    virtual void CloseFigure() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void StrokeAndFillPath() = 0;
    // Replaces the path last built (after EndPath) by the outline of its stroke with the
    // selected pen: its width, ends and joins. Filling it then paints the area the stroke would
    // cover; filled by winding (`PolyFillMode::Winding`), its overlaps leave no gaps.
    virtual void WidenPath() = 0;
    bool RecordingPath() const { return m_inPath; }
    // The path last built (between BeginPath and EndPath, not yet used up) with its curves
    // flattened into lines: one list of logical points per figure, a closed figure ending on
    // its first point. The path stays for a later stroke, fill or clip. False where the target
    // keeps no points of its paths (a recording), or when there is no path.
    virtual bool FlattenedPath(std::vector<std::vector<CanvasPoint>>& figures) const;

    // Clipping. The path (or rectangle) is taken in the logical units in force when it was
    // built and stays where it then lay on the device. The meta region bounds every clip: it is
    // what a metafile player leaves a played metafile to clip within.
    virtual void SelectClipPath(ClipCombine combine) = 0;
    virtual void IntersectClipRect(int left, int top, int right, int bottom) = 0;
    // No clip region (the meta region stays).
    virtual void RemoveClip() = 0;
    // The clip in force joins the meta region and the clip region is removed.
    virtual void SetMetaRegion() = 0;

    // Saves the whole state (objects, modes, mapping, world transform, clip, position) and
    // answers how many states are saved. Restoring takes -n for the n-th most recent state or
    // a positive number for that saved state counted from the first; the state restored and
    // every later one are dropped. False when there is no such state.
    virtual int SaveState();
    virtual bool RestoreState(int which);
    int SavedStates() const;

    // Writes a comment into a recording; on other targets it has no effect.
    virtual void Comment(const uint8_t* data, size_t size);

    // The target's colour depth and logical resolution.
    virtual int BitsPerPixel() const = 0;
    virtual int LogicalPixelsPerInchY() const = 0;
    // Device pixels per millimetre, which the fixed mapping modes use; from the logical
    // resolution unless the target knows better.
    virtual void PixelsPerMillimetre(double& x, double& y) const;

    // The stock objects.
    static PenSpec BlackPen() { return PenSpec{}; }
    static BrushSpec WhiteBrush() { return BrushSpec{}; }

protected:
    // The logical-to-device transform in force (world transform, then mapping).
    void DeviceTransform(QTransform& transform) const;
    // Where text goes: the transform from glyph space (the text's own origin at its reference
    // point, y down, in logical units of the font) to the device, and where the current
    // position moves when the alignment says so. Text keeps reading upright and unmirrored
    // whatever the mapping; the world transform turns and scales it.
    struct TextPlacement {
        double glyph[6] = {1, 0, 0, 1, 0, 0}; // m11, m12, m21, m22, dx, dy of glyph-to-device
        CanvasPoint newPosition;
        bool movesPosition = false;
        bool drawable = false;                  // false for sizes no device can show (they are skipped)
        std::shared_ptr<const LoadedFont> font; // the selected font, as the text is measured in it
        double width = 0;                       // the text's advance in logical units of the font
    };
    TextPlacement PlaceText(int x, int y, const std::string& text) const;
    // The index of the saved state `RestoreState` would restore; -1 when there is none.
    int SavedIndex(int which) const;

    PenSpec m_pen;
    BrushSpec m_brush;
    FontSpec m_font;
    int m_mix = MixCopyPen;
    ColourRef m_textColour = 0;
    ColourRef m_backgroundColour = RgbColour(255, 255, 255);
    BackgroundMode m_background = BackgroundMode::Opaque;
    unsigned m_textAlign = AlignLeft | AlignTop;
    PolyFillMode m_polyFill = PolyFillMode::Alternate;
    StretchMode m_stretchMode = StretchMode::Halftone;
    CanvasMapping m_mapping;
    GraphicsMode m_graphicsMode = GraphicsMode::Compatible;
    WorldTransform m_world;
    CanvasPoint m_position;
    bool m_inPath = false;

private:
    struct SavedState;
    std::vector<SavedState> m_saved;
    // The logical-to-device transform last worked out (m11, m12, m21, m22, dx, dy), kept until
    // the mapping or the world transform changes.
    mutable double m_deviceTransform[6] = {1, 0, 0, 1, 0, 0};
    mutable bool m_deviceTransformKnown = false;
};

// Draws with QPainter on a paint device (a QImage, or a widget inside its paint event).
class PainterCanvas : public DeviceContext {
public:
    explicit PainterCanvas(QPaintDevice* device);
    ~PainterCanvas() override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const CanvasPoint* points, int count) override;
    void Polygon(const CanvasPoint* points, int count) override;
    void PolyPolygon(const CanvasPoint* points, const int* counts, int rings) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    CanvasSize TextExtent(const std::string& text) override;
    void StretchImage(int x1, int y1, int x2, int y2, const QImage& image) override;
    void AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) override;
    void StretchBits(int x1, int y1, int x2, int y2, const QImage& image, uint32_t rasterOperation) override;
    bool CopyDeviceArea(const CanvasRect& deviceArea, QImage& image) const override;
    void SetPixel(int x, int y, ColourRef colour) override;
    bool FlattenedPath(std::vector<std::vector<CanvasPoint>>& figures) const override;
    void BeginPath() override;
    void CloseFigure() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;
    void WidenPath() override;
    void SelectClipPath(ClipCombine combine) override;
    void IntersectClipRect(int left, int top, int right, int bottom) override;
    void RemoveClip() override;
    void SetMetaRegion() override;
    int SaveState() override;
    bool RestoreState(int which) override;
    int BitsPerPixel() const override;
    int LogicalPixelsPerInchY() const override;

    QPainter& Painter();
    // The clip in force on the device (meta region and clip region together); false when
    // drawing is not clipped.
    bool DeviceClip(QPainterPath& clip) const;

    // The image the canvas paints on; null for another device.
    QImage* TargetImage() const { return m_targetImage; }
    // Whether a path is being built, or waits to be stroked, filled or made the clip.
    bool HoldsPath() const { return m_inPath || m_path != nullptr; }
    // Whether the clip in force is made of rectangles of whole pixels only (or there is none).
    bool ClipOfRectangles() const;
    // A canvas over another image of this canvas's image's size and format that shares its
    // pixels, for drawing the rows from `top` to `bottom` only: it starts from this canvas's
    // mapping, world transform, graphics mode, position and clip, the clip kept to those rows.
    // Null when the canvas paints on no image, holds a path or has a clip of other shapes.
    std::unique_ptr<PainterCanvas> RowsCanvas(QImage& image, int top, int bottom) const;

private:
    struct Clip;
    struct PainterState;
    void Prepare(bool withPen, bool withBrush);
    // Hands the transform to the painter unless it is the one the painter has.
    void SetPainterTransform(const QTransform& transform);
    // The painter's state as last handed to it is no longer known.
    void ForgetPainterState();
    // `Prepare` for a text of the advance drawn with the glyph transform; `EndText` after it.
    void PrepareText(const QTransform& glyph, const LoadedFont& font, const QString& line, double width);
    void EndText();
    // Draws a text of plain characters as its glyphs, with the pen set; false for another text,
    // which is then left to be drawn.
    bool DrawPlainText(const QTransform& glyph, const LoadedFont& font, const QString& line);
    // Blends a text of plain characters that is only moved into the image from its glyphs'
    // masks, as the painter would draw it, when nothing of the painter's state but the text
    // colour bears on it and the clip takes none of its pixels; false, with nothing drawn, for
    // any other text.
    bool BlendPlainText(const QTransform& glyph, const LoadedFont& font, const QString& line);
    // Draws a polyline of a pen of one pixel as the painter would, when nothing of the painter's
    // state but the pen's colour and caps bears on it; false, with nothing drawn, otherwise.
    bool DrawHairline(const CanvasPoint* points, int count);
    // Fills the path (device units) as the painter would with the brush, when nothing of the
    // painter's state but the brush's colour bears on it; false, with nothing drawn, otherwise.
    bool FillDirectly(const QPainterPath& path);
    // The pixels that drawing done without the painter may set: the device's, cut to a clip of
    // rectangles of whole pixels; false for a clip of another shape unless what is drawn, reaching
    // no further than `reach` (device units), keeps to the pixels it leaves whole.
    bool DirectClip(QRect& clip, const QRectF& reach) const;
    // Asks for the image's pixels of a small area to be fetched from memory ahead of drawing
    // there; nothing for a large area, which is read in order.
    void PrefetchPixels(const QRect& area) const;
    // Whether drawing sets the image's pixels as they are, with nothing of the painter's state
    // but the colour bearing on them: an image of 32-bit pixels without a device pixel ratio, no
    // raster operation and no opacity.
    bool SetsPixelsPlainly() const;
    // The whole device pixels the clip in force leaves to be drawn, when the clip is made of
    // rectangles along the axes (or there is none); false for a clip of another shape.
    bool UnclippedPixels(QRect& pixels) const;
    void ApplyClip();
    void CombineClip(const QPainterPath& deviceShape, ClipCombine combine);
    void AddToPath(const QPainterPath& logicalShape);
    // Adds figures of points (figures of fewer than 2 points are left out) to the path.
    void AddFigures(const CanvasPoint* points, const int* counts, int figures, bool closed);
    // The points as the painter takes them, in a buffer kept between calls.
    const QPointF* ScratchPoints(const CanvasPoint* points, int count);
    void DrawPath(bool stroke, bool fill);
    // Ends the path, keeping its room for the next.
    void DropPath();

    QPaintDevice* m_device;
    std::unique_ptr<QPainter> m_painter;
    // The path being built, already in device coordinates (as each figure was added).
    std::unique_ptr<QPainterPath> m_path;
    // The last path used up, kept empty for the next: a path's room is then made once.
    std::unique_ptr<QPainterPath> m_sparePath;
    // A figure being added to the path, kept between figures.
    std::unique_ptr<QPolygonF> m_figure;
    // Fills paths without the painter, its room kept between paths.
    std::unique_ptr<PolygonFill> m_polygonFill;
    std::unique_ptr<Clip> m_clip;
    std::vector<Clip> m_savedClips;
    // The clip last handed to the painter.
    std::unique_ptr<Clip> m_appliedClip;
    // What `Prepare` last handed to the painter, so that it is handed over again only when it
    // changes.
    std::unique_ptr<PainterState> m_painterState;
    bool m_onImage = false;          // raster operations act on the device
    QImage* m_targetImage = nullptr; // the device, when it is an image
    // The device rows a canvas of some rows is kept to (`RowsCanvas`).
    bool m_keptToRows = false;
    int m_rowsTop = 0;
    int m_rowsBottom = 0;
    // The painter's state kept across a text drawn with a clip of its own (`PrepareText`).
    struct SavedPainter;
    std::unique_ptr<SavedPainter> m_textSave;
    bool m_clipDirty = true;
    bool m_figureOpen = false; // the path's last figure may be continued by LineTo
    // The glyphs of the plain text being drawn, kept between texts.
    std::vector<uint32_t> m_glyphs;
    std::vector<QPointF> m_glyphPositions;
    // Where each glyph of the text being blended goes.
    struct GlyphPlace;
    std::vector<GlyphPlace> m_glyphPlaces;
    std::vector<QPointF> m_points;
};

// A canvas over a device that is only measured against (a reference device of a recording):
// drawing lands on a scratch image of one pixel, text is measured at the device's resolution.
class MeasuringCanvas : public PainterCanvas {
public:
    // The logical resolution in pixels per inch.
    explicit MeasuringCanvas(int pixelsPerInch, int bitsPerPixel = 24);
    ~MeasuringCanvas() override;
    int BitsPerPixel() const override { return m_bitsPerPixel; }

private:
    MeasuringCanvas(std::unique_ptr<QImage> image, int bitsPerPixel);
    std::unique_ptr<QImage> m_image;
    int m_bitsPerPixel;
};

} // namespace platform
