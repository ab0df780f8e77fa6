// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_base.h"
#include "data/af_strings.h"
#include "geometry/ag_Trig.h"
#include "platform/Canvas.h"
#include "platform/Region.h"
#include "raster/ab_Draw.h"
#include "render/au_DotLine.h"
#include "render/au_TextW.h"
#include "styles/Ttrans.h"
#include "styles/au_styleMan.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Key=value styles: a style is a list of key=value settings instead of a fixed record. A style
// set file (".uxl") names styles, one line each ("name=key=value,key=value,..."; dotted names
// make a tree), and `TstyleSet2` selects one by name or takes one written out whole in its name
// ("generated=fill.colour=red,fill.type=solid"). The painter `TstyleDraw2` routes each key of
// the selected style to one of its parts: the fill `Tfill2`, the line `TLine2` (simple lines
// `TsimpleLine2`, line ends `TlineEnd`, line symbols `Tsymbol2`), the point symbol, the caption
// `Tcaption2` with its font `Tfont2` and panel `Tpanel2`, the text font, the legend settings and
// the column definitions. `Ttranslucent` paints translucent colours for all of them.
//
// Keys and words are compared exactly (case and blanks count). Unknown keys are ignored and
// unknown words read as their table's default. Switches are on for "yes" or "1". Colours are
// colour texts of the style manager. Sizes are in the style's size units and become pixels
// through each part's size conversion (the painter's, or the manager's millimetres until a
// painter wires its own); symbol sizes are always millimetres on paper. Integers read their
// leading digits ("12.7" is 12, a text without digits 0), reals their leading number.
//
// Drawing works on pixel points of a canvas whose y grows downwards. Everything here runs on
// the user-interface thread.

using TpixelPoints = std::vector<platform::CanvasPoint>;
// A size in the style's units to whole pixels.
using TsizeConversion = std::function<int(double)>;
// Called by a part after it changed the canvas clip, so that the painter's drawing rectangle
// still holds.
using TclipHook = std::function<void()>;

// The translucency painter: lays a colour over a rectangle at an opacity. Mode 0 blends a one-
// pixel bitmap of the colour stretched over the rectangle through the blender (`TbDraw`), at a
// constant alpha of opacity x 255 / 100; mode 1 ANDs the colour into the target over the same rectangle (a
// mask pen brush without a pen, its box grown by the pixel a null pen leaves out); other modes paint nothing.
// One is shared (`Translucent`).
class Ttranslucent {
public:
    Ttranslucent();
    // Sets the opacity (percent) and paints the rectangle, its width and height as absolutes.
    void FillRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, int opacityPercent,
                  TColour colour);
    void Paint(platform::DeviceContext& canvas, TColour colour, int height, int width, int top, int left);

    int opacity = 65;
    int mode = 0;

private:
    QImage m_pixel;
    std::unique_ptr<platform::PainterCanvas> m_pixelCanvas;
    TbDraw m_blender;
};

Ttranslucent& Translucent();

// A symbol of a style: the point symbol, a line symbol or a fill symbol. The type names a
// symbol: "none" (index -1), "font" (-2, the character of the font), a built-in symbol name (its
// code + 1000000); other names are symbols of the symbol collection.
class Tsymbol2 {
public:
    Tsymbol2();
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    // A colour of -1 becomes black.
    void Prepare();
    // The size in pixels at the manager's pixels per millimetre, not rounded.
    double PixelSize() const;
    // Draws the symbol centred on (x, y) through the symbol collection at its pixel size (kept
    // as the last drawn pixel size) and rotation, in its colour when coloured, else in the
    // symbol's own colours. Type "none" draws nothing; "font" draws the character in the font.
    void Draw(platform::DeviceContext& canvas, int x, int y);

    std::string name = "basic.solid circle";
    int index = -1;
    double size = 4;     // millimetres on paper
    double rotation = 0; // degrees
    TColour colour = 0;
    bool coloured = false;
    std::string fontName = "Arial";
    std::string character = "?";
    double lastPixelSize = 0;
    TsizeConversion sizeToPixels;
    TclipHook clipHook;
};

// A simple line: a pen with a dash pattern, an optional white underlay and an effect. Edges,
// the centre line, hatch lines and panel borders are simple lines too.
class TsimpleLine2 {
public:
    TsimpleLine2();
    void Reset();
    // "effect.<key>" sets an effect key; any other key (a head before "." other than "effect"
    // is cut off) is a line key, and a known line key turns a line of type none into solid.
    void SetKey(const std::string& key, const std::string& value);

    // Sets the pen from the line: the colour; a width of 0 makes the line type none; the pen
    // width is the manager's override, else the converted width, else 1; clear for type none.
    // True when the line is drawn as a plain pen line (every type but the patterned 21 to 24).
    bool ApplyPen(platform::PenSpec& pen);
    // Nothing for type none; a plain polyline for the plain types (symbol, wavy, custom and
    // arrow lines draw solid here); the pattern of types 21 to 24, over a white underlay when
    // asked, starting `startPhase` pixels into the pattern.
    void Draw(platform::DeviceContext& canvas, const TpixelPoints& points, double startPhase);
    void DrawSegment(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2);
    // Draws each figure of the canvas's current path with the line. A canvas that keeps no
    // points of its paths strokes the path with the line's plain pen instead.
    void StrokePath(platform::DeviceContext& canvas);
    // The length of one dash pattern in the style's units; 0 for unpatterned types.
    double PatternLength() const;

    // Bands, variable bands and dot rings along the line; false (nothing drawn) for other
    // effects and for fewer than two points.
    bool DrawEffect(platform::DeviceContext& canvas, const TpixelPoints& points);
    // Embankments, variable embankments, lines, random lines and dots as marks across the line
    // at the effect spacing (at least 3 pixels), the first half a spacing from the start.
    void DrawTickEffect(platform::DeviceContext& canvas, const Txyvalues& line);

    int type = 20;
    double width = 0.2;
    double gap = 1.0;
    double dot = 0.4;
    double dash = 1.5;
    double phase = 0; // percent of the pattern length
    TColour colour = 0;
    TColour dotColour = kNoColour;
    bool whiteBackground = false;
    std::string effectWord = "none";
    int effect = 0;
    double effectWidth = 8.0;
    double effectSpacing = 8.0;
    TColour effectColour = kLightGrey;
    TColour effectColour2 = kLightGrey;
    int effectTranslucency = 50;
    // Set on a left edge: its marks point to the other side.
    bool leftSide = false;
    TsizeConversion sizeToPixels;

private:
    void Mark(platform::DeviceContext& canvas, const TdotLine& walker, double baseOffset);
    int Pixels(double size) const;

    TdotLine m_dashes;
};

class TLine2;

// A line end: a blob, ring, arrow, junction cut or hammerhead drawn at the first or last
// point of a line. The canvas square under the end is saved before the line is drawn; drawing
// the end cuts the line back (the saved background returns inside a circle round the end) and
// lays the shape on it, turned along the line. A canvas that cannot be read back gets the
// shape without the cut.
class TlineEnd {
public:
    TlineEnd(TLine2& owner, bool isStart);
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    void SaveBackground(platform::DeviceContext& canvas, int x, int y);
    void Draw(platform::DeviceContext& canvas, int endX, int endY, int nextX, int nextY);
    // The radius by which the line is cut back: a quarter of the size for a squat arrow,
    // half of it for the others (pixels).
    int CutBack() const;

    int type = 0;
    double size = 3.0;
    TsizeConversion sizeToPixels;

private:
    int Pixels(double value) const;
    void DrawShape(platform::DeviceContext& work, int centre, double angle);

    TLine2& m_owner;
    bool m_isStart;
    QImage m_work;
    bool m_saved = false;
    platform::CanvasRect m_square; // on the canvas
    Ttrans m_trans;
};

// The line of a style: a main line with left and right edges, a centre line, an effect,
// symbols along the line and two line ends.
class TLine2 {
public:
    TLine2();
    TLine2(const TLine2&) = delete;
    TLine2& operator=(const TLine2&) = delete;
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    void SetSizeConversion(const TsizeConversion& conversion);

    // Ends saved, edges (or one cased line when both edges are solid), the centre line, the
    // main line's effect, and the ends when the ends switch is on.
    void Draw(platform::DeviceContext& canvas, const TpixelPoints& points);
    // Marks every `spacing` pixels from the start: "zigzag", "diamonds", "zipper", "beads",
    // "crosses", "diagonal crosses", "hedge", "symbols" (the line symbols); other words draw nothing.
    void DrawSymbolsAlong(platform::DeviceContext& canvas, const TpixelPoints& points, int spacing,
                          int markWidth, int penWidth, TColour colour, const std::string& markWord);
    // The line symbols at the places (a point and its segment's direction), by the symbol
    // alignment; the second symbol at odd places when it is set.
    void DrawLineSymbols(platform::DeviceContext& canvas, size_t count,
                         const std::function<void(size_t, double&, double&, double&)>& place);
    // The main line's pen width in pixels.
    int MainPixelWidth();

    TsimpleLine2 main;
    TsimpleLine2 leftEdge;
    TsimpleLine2 rightEdge;
    TsimpleLine2 centreLine;
    Tsymbol2 symbol;
    Tsymbol2 secondSymbol;
    int symbolAlignment = 0;
    TlineEnd start;
    TlineEnd finish;
    // Ends are drawn only while this is on: the painter turns it on for line styles and off
    // for the others.
    bool endsOn = false;
    TsizeConversion sizeToPixels;

private:
    void DrawEdge(platform::DeviceContext& canvas, TsimpleLine2& edge, const TpixelPoints& points,
                  int offset);
    void DrawLineOf(platform::DeviceContext& canvas, TsimpleLine2& line, const TpixelPoints& points);
};

// The fill of a polygon: a translucent or opaque colour, hatches of one or two alternating
// hatch lines, grids of symbols and dot screens, over the polygon's bounding box on a canvas
// already clipped to the polygon.
class Tfill2 {
public:
    Tfill2();
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    // Gives the size conversion to the hatch lines (and the fill symbols of a symbol fill) and
    // lightens the colour by the fade (not for empty and solid fills).
    void Prepare();
    // Paints the fill over the box. The pseudo-random generator is reseeded with 1 first, so
    // every redraw is alike. A hatch or grid whose spacing comes to no pixel is left out after
    // the colour.
    void Draw(platform::DeviceContext& canvas, platform::CanvasRect box);

    int type = 1;
    TColour colour = kLightGrey;
    bool colourGiven = false;
    int translucency = 40;
    double hatchSpacing = 2.0;
    double secondHatchSpacing = 0;
    double symbolSpacing = 5.0;
    bool symbolsSpillOut = false;
    double randomness = 0;
    double dotSize = 0.5;
    double dotSizeRange = 0;
    TColour dotColour = 0;
    int fade = 0;
    bool alternate = false;
    TsimpleLine2 hatchLine;
    TsimpleLine2 secondHatchLine;
    Tsymbol2 fillSymbol;
    Tsymbol2 secondFillSymbol;
    TsizeConversion sizeToPixels;
    TclipHook clipHook;
    // The polygon's region while a symbol fill that spills out is drawn (the painter makes and
    // frees it): symbols are kept whole and kept when their centres lie in it.
    const platform::Region* spillRegion = nullptr;

private:
    void DrawSymbolGrid(platform::DeviceContext& canvas, const platform::CanvasRect& box);
    void DrawDots(platform::DeviceContext& canvas, const platform::CanvasRect& box);
    void DrawHatches(platform::DeviceContext& canvas, platform::CanvasRect box);
    int Pixels(double size) const;
};

// A font of a style: the font record with its keys, prepared into a font of the canvas and
// drawn line by line.
//
// Alignments: horizontal 0 left (at x), 2 right (ending at x), 6 centred on x; vertical 0 the
// point is the top, 6 the middle, 8 the bottom. The font's own alignments come from its
// "justifyh" and "justifyv" words: "left" 0, "right" 2, "centre" 6 (the default), "stretched"
// left; "top" 0, "bottom" 8, "centre" 6 (the default).
class Tfont2 : public Tfontrec {
public:
    Tfont2();
    void Reset();
    void SetKey(const std::string& key, const std::string& value);

    // The canvas font (character height the converted height), the outline pen (outline percent
    // in tenths of a percent of the height, at least 1 pixel), the letter spacing (looseness in
    // half-percents of the height) and the line step (1.4 heights times the line space).
    void Prepare();
    // Lays out the font's lines at (x, y) by the alignments and gives their box; draws them when
    // `draw` is set: a shadow (black, at half the shadow intensity, shifted down and right), the
    // text (through a clip of its letters when translucent), an outline. A rotation turns the
    // lines about (x, y) (the box stays unturned). A height below 1 (the style's units) draws
    // nothing and measures 1 x 1; no lines draw nothing.
    void Draw(platform::DeviceContext& canvas, int x, platform::CanvasRect& box, bool draw, int y);
    void DrawAligned(platform::DeviceContext& canvas, int x, platform::CanvasRect& box, bool draw, int y,
                     int horizontal, int vertical);
    // One line as the line list, drawn or measured.
    void DrawText(platform::DeviceContext& canvas, int x, const std::string& text, int y);
    void DrawTextAligned(platform::DeviceContext& canvas, int x, const std::string& text, int y,
                         int horizontal, int vertical);
    void MeasureText(platform::DeviceContext& canvas, int x, platform::CanvasRect& box,
                     const std::string& text, int y);
    int TextWidth(platform::DeviceContext& canvas, const std::string& text);
    int TextHeight(platform::DeviceContext& canvas, const std::string& text);
    int HorizontalAlignment() const;
    int VerticalAlignment() const;

    platform::FontSpec font;
    platform::PenSpec outlinePen;
    std::vector<std::string> lines;
    int letterSpacing = 0;
    int secondLetterSpacing = 0;
    int lineStep = 0;
    TtextW writer;
    TsizeConversion sizeToPixels;
    TclipHook clipHook;

private:
    void WriteLines(platform::DeviceContext& canvas, int x, int top, int horizontal);
};

// The background panel of a caption: an elliptical bubble, a square or round cornered panel with
// a translucent fill, a shadow and a border, and a pointer from the panel to an anchor outside
// it.
class Tpanel2 {
public:
    Tpanel2();
    // Keeps the pointer type.
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    // The brush takes the panel colour, solid.
    void ApplyBrush();
    // The panel round the box (grown by the margin), with the pointer to the anchor when the
    // anchor lies outside it; `pointerWidth` is the width of a bubble pointer's base (pixels).
    void Draw(platform::DeviceContext& canvas, const platform::CanvasPoint& anchor, int pointerWidth,
              const platform::CanvasRect& box);
    // Builds the panel's outline as the canvas's path (winding fill), moved by `shift` down and
    // right; as a polygon (for stroking), a bubble pointer runs out to the anchor in one outline.
    // Uses the anchor and pointer width of the last `Draw`; answers the rectangle the outline
    // covers.
    platform::CanvasRect OutlinePath(platform::DeviceContext& canvas, platform::CanvasRect rectangle,
                                     int shift, bool asPolygon);
    // The pointer from the panel's centre to the anchor, by the pointer type.
    void DrawPointer(platform::DeviceContext& canvas, const platform::CanvasPoint& from,
                     const platform::CanvasPoint& to);

    TColour colour = platform::RgbColour(255, 255, 255);
    int type = 0;
    int arrowType = 2;
    double cornerRadius = 2.0;
    double margin = 0.6;
    double shadowWidth = 0;
    int translucency = 0;
    TsimpleLine2 border;
    platform::PenSpec pen;
    platform::BrushSpec brush;
    TsizeConversion sizeToPixels;

private:
    int Pixels(double size) const;
    bool PointerWanted(const platform::CanvasRect& panel) const;

    platform::CanvasPoint m_anchor;
    int m_pointerWidth = 0;
    bool m_pointerWanted = false;
};

class Tcaption2 {
public:
    Tcaption2();
    void Reset();
    void SetKey(const std::string& key, const std::string& value);
    // Prepares the font and, for a panel, its brush.
    void Prepare();

    int type = 1;
    int labelChoice = 1;
    bool visible = true;
    int verticalAlignment = 50;
    std::string words;
    Tfont2 font;
    Tpanel2 panel;
    platform::PenSpec pen;
    platform::BrushSpec brush;
    TsizeConversion sizeToPixels;
};

class TstyleSet2;

// One key=value style loaded into its parts. The painter owns its parts and wires their size
// conversions to `SizeToPixels` (the panel border keeps the manager's millimetres) and the
// clip hooks of the fill and the caption font to `ApplyClip`. The canvas is the caller's.
class TstyleDraw2 {
public:
    TstyleDraw2();
    TstyleDraw2(const TstyleDraw2&) = delete;
    TstyleDraw2& operator=(const TstyleDraw2&) = delete;

    // Every part reset, no kind yet, units millimetres, the legend settings and the column
    // definitions cleared, and the caption values of the word dictionary cleared.
    void Reset();
    void LoadFromSet(TstyleSet2& set);
    // Reset, each line applied in order, a polygon when no "type" gave a kind, then Prepare.
    void LoadKeys(const std::vector<std::string>& lines);
    // A line key=value (cut at the first "="); a line without "=" is ignored.
    void SetKeyText(const std::string& line);
    void SetKey(const std::string& key, const std::string& value);
    // The real written with four decimals and a point.
    void SetKeyReal(const std::string& key, double value);
    // Prepares the parts the kind draws with; line styles draw their line ends.
    void Prepare();

    // A size of the style in pixels by the size units: metres on the ground and feet by the
    // metres per pixel, millimetres (and any other unit), inches and points by the manager;
    // a size above 0 gives at least 1 pixel.
    int SizeToPixels(double size) const;
    // Intersects the canvas clip with the drawing rectangle when that is set.
    void ApplyClip();

    // ---- drawing: points are pixels of `canvas` (y down), which the caller sets first. Every
    // operation gives the canvas's clip back as it found it; drawing with no points draws
    // nothing.

    // The parts one after another, the point count of each in `partCounts`. An empty fill is
    // only outlined; an opaque solid fill is one polygon call (the canvas's pen draws too);
    // every other fill paints its part over the parts' bounding box cut to the drawing
    // rectangle, inside a clip to the parts. Then each part is outlined by the line (a part
    // handed over open is closed for its outline).
    void DrawPolygon(const TpixelPoints& points, const std::vector<int>& partCounts);
    void DrawPolygonPoints(const TpixelPoints& points);
    void DrawRectangle(const platform::CanvasRect& rectangle);
    // Each part as a line of its own.
    void DrawOutline(const TpixelPoints& points, const std::vector<int>& partCounts);
    void DrawLine(const TpixelPoints& points);
    // Answers (and keeps) the drop of a caption below a point symbol at (x, y): the caption
    // font's height as millimetres plus half the symbol's size, in pixels. The symbol itself is
    // drawn by the symbol collection, which is not part of the program yet.
    int DrawSymbol(int x, int y);
    // The legend sample of the style in the rectangle, which becomes the drawing rectangle
    // (and stays so).
    void DrawSample(const platform::CanvasRect& rectangle);

    // Captions: placements vertical 0 (the point is the top), 6 (middle), 8 (bottom); horizontal
    // 0 (left end), 2 (right end), 6 (centre). The lines are translated (caption placeholders
    // expanded) first; a hidden caption, no lines or an empty first line give an empty box. The
    // panel's pointer points at the anchor when that lies outside the panel.
    void DrawCaptionLines(int x, int y, platform::CanvasRect& box, bool draw, int vertical, int horizontal,
                          const std::vector<std::string>& lines, int anchorX, int anchorY);
    // One line anchored at its own point.
    void DrawCaption(int x, int y, platform::CanvasRect& box, int vertical, int horizontal,
                     const std::string& text);
    // The text cut into lines at its line breaks.
    void DrawCaptionText(int x, int y, platform::CanvasRect& box, int vertical, int horizontal,
                         const std::string& text, int anchorX, int anchorY);
    // A circle round (x, y) with the caption (bold) above its diameter and the area text below.
    void DrawSplitCircle(int x, int y, platform::CanvasRect& box, bool draw, const std::string& areaText,
                         const std::string& caption, int anchorX, int anchorY);

    // Texts in the text font. Horizontal values 0 left, 2 right, 6 centre, 32 spread over the line
    // (64 is read as 32); vertical 0 top, 6 middle, 24 baseline (8 is read as 24). A text at a
    // point runs along the text font's rotation (degrees anticlockwise).
    void DrawTextAt(int x, int y, int vertical, int horizontal, const std::string& text);
    // Straight along a two-point baseline, else character by character along the line (spread
    // over it when asked); with the font's shadow, translucency and outline. Heights of 5 pixels
    // or less draw nothing. `region`, when given, receives the outline of the letters (logical
    // units of the canvas, one figure per closed outline; empty where the canvas keeps no points
    // of its paths).
    void DrawTextAlong(const TpixelPoints& points, const std::string& text, int vertical, int horizontal,
                       int pixelHeight, std::vector<TpixelPoints>* region = nullptr);

    std::string base = "default";
    int kind = 0; // 1 point symbol, 2 line, 6 polygon, 20 text, 53 compound
    int units = 2;
    bool hasSymbol = false;
    bool legendHide = false;
    std::string legendCaption;
    std::string legendDescription;
    bool straightLine = false;
    bool symbolGroup = false;
    bool rectangular = true;
    Tfill2 fill;
    TLine2 line;
    Tsymbol2 symbol;
    Tcaption2 caption;
    Tfont2 textFont;
    Tcolumns columns;
    platform::DeviceContext* canvas = nullptr;
    double metresPerPixel = 1.0;
    platform::CanvasRect drawingRect;
    int captionDrop = 0;
    std::vector<std::string> captionLines;

private:
    bool HasDrawingRect() const { return drawingRect.Width() > 0 && drawingRect.Height() > 0; }
    void DrawSampleOf(int sampleKind, const platform::CanvasRect& area);
    void DrawRings(const TpixelPoints& points, const std::vector<int>& counts);
};

// A set of key=value styles read from a style set file. Every set has the style "default"
// (at least type=compound) first and an empty style "singleedit" last. Nothing here writes a
// style set file.
class TstyleSet2 {
public:
    // Also makes, when they do not exist yet, the base object, the style manager and the
    // shared clip stack.
    TstyleSet2();
    TstyleSet2(const TstyleSet2&) = delete;
    TstyleSet2& operator=(const TstyleSet2&) = delete;

    // Reads the file (a missing one gives the two styles alone): a first line beginning with
    // "[" is dropped, "default=type=compound" is put first unless it is there, "singleedit="
    // is added last.
    void Load(const std::string& path);
    // Makes the named style current and calls `onSelect`. A name beginning with "generated"
    // is a style written out whole after its first ten characters; any other name is the
    // style of that dotted name, or none.
    void Select(const std::string& name);
    // The names of the top-level styles, in file order (what a style picker offers).
    std::vector<std::string> StyleNames() const;

    const std::string& Path() const { return m_path; }
    const std::string& CurrentName() const { return m_currentName; }
    // The current style's keys; nullptr when the name selected nothing.
    const TstringKeys* CurrentKeys() const { return m_keys; }
    TstringTree& Tree() { return m_tree; }

    std::function<void(TstyleSet2&)> onSelect;

private:
    std::string m_path;
    TstringTree m_tree;
    std::string m_currentName;
    const TstringKeys* m_keys = nullptr;
    std::unique_ptr<TstringKeys> m_ownedKeys;
};
