// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "platform/Canvas.h"
#include "render/ap_StandardSymbols.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Point symbols described in text. A symbol is a list of numbered drawing elements (line,
// polygon, text, circle, rectangle with an optional bitmap, ellipse, or another symbol), each
// given as comma-separated key=value settings:
//
//   [marker]
//   colour=red
//   anchor=0 -100
//   1=type=circle,radius=50,fill colour=red
//   2=type=line,line width=8,xy=-100 0,100 0
//
// Design space: a square of 200 x 200 units centred on 0, y upwards; a symbol drawn at a size
// of h pixels is rendered at h / 210 pixels a unit (a small margin round the square). The
// anchor (design units) is the point of the square that lands on the symbol's point: 0 0 the
// centre, 100 100 the top-left corner, -100 100 the top-right corner.
//
// Unknown keys and element types are ignored, numbers that do not read count as 0, and keys of
// an element given before its "type" are ignored (except "rotation" and "repeats").

class Tsymbol;

// One drawing element of a symbol.
class Telement {
public:
    enum Type {
        None = -1,
        Line = 0,
        Polygon = 1,
        Text = 3,
        Circle = 4,
        Rectangle = 6,
        Ellipse = 7,
        Symbol = 8
    };

    explicit Telement(Tsymbol& owner) : owner(&owner) {}
    void SetKey(const std::string& key, const std::string& value);

    double rotation = 0; // radians
    Tsymbol* owner;
    const Tsymbol* referenced = nullptr;
    std::unique_ptr<QImage> bitmap;
    int type = None;
    std::string text;
    std::string font = "Arial";
    double lineWidth = 10;
    double fontHeight = 100;
    double width = 200;
    double height = 200;
    double cx = 0, cy = 0;
    bool bold = false, italic = false, outline = false;
    bool transparent = false;
    int64_t lineColour = -1, fillColour = -1, textColour = -1, symbolColour = -1; // -1 not fixed
    int repeats = 1;
    std::vector<std::vector<TxyRec>> points;
};

// A symbol: its elements (numbered from 1), colour (-1 none), anchor, name, hidden flag, and
// the bitmaps its drawings are cached in. Every definition gets an id of its own, so that a
// picture cached for one definition is never taken for another.
class Tsymbol {
public:
    Tsymbol();
    // Clears the elements (colour back to -1) and reads the lines: "key=value" lines go to
    // `SetLine`, a line opening with "[" names the symbol.
    void Define(const std::vector<std::string>& lines);
    // "colour", "hidden", "anchor" (two numbers), or an element number with the element's
    // comma-separated settings. Element numbers past `kMostElements` are ignored.
    void SetLine(const std::string& key, const std::string& value);

    static constexpr int kMostElements = 1000;

    uint64_t id;
    QImage master;
    QImage mask;
    std::vector<std::unique_ptr<Telement>> elements;
    int64_t colour = -1;
    double anchorX = 0, anchorY = 0;
    std::string name;
    bool hidden = false;
};

// Draws symbols: defined ones through cached bitmaps, built-in codes through the built-in
// painter. Keeps the size it last drew (pixels), which the styled layer reads to drop captions
// below point symbols.
class TsymbolRender {
public:
    // Draws the current symbol centred (by its anchor) on (x, y), `size` pixels square, turned
    // by `rotation` radians (clockwise on the map) about the point. A colour of -1 keeps the
    // symbol's own colours; another colour paints every drawn pixel of it in that colour.
    void Draw(platform::DeviceContext& canvas, int x, int y, double size, double rotation, int64_t colour);
    // Draws the symbol's elements onto the canvas, the design square filling `height` pixels
    // (over 210 units) about the canvas's (width / 2, height / 2).
    static void DrawElements(platform::DeviceContext& canvas, const Tsymbol& symbol, int width, int height,
                             int64_t colour);

    TstandardSymbol builtIn;
    Tsymbol* current = nullptr;
    double lastDrawnSize = 0;
    bool flip = false;

private:
    int64_t m_lastColour = -2;
    uint64_t m_lastSymbolId = 0;
    QImage m_recoloured;
    QImage m_small;
    // What the small bitmap was made from: symbol id, colour, size.
    uint64_t m_smallId = 0;
    int64_t m_smallColour = -2;
    int m_smallSize = -1;
};

// The one collection of defined symbols: a scratch symbol, the renderer and the list.
class Tsymbols {
public:
    Tsymbols();
    // "font" -2, "none" -1, a defined symbol of that name (without regard to case) its index, a
    // built-in symbol name its code + 1000000, anything else -1.
    int Find(const std::string& name) const;
    // The defined symbol, the scratch symbol for an index out of range.
    Tsymbol& Get(int index);
    // Defines the scratch symbol from one line ("1=type=text,...").
    void DefineScratch(const std::string& line);
    // Index 1000000 and above: built-in code index - 1000000 in the colour (black for -1);
    // a negative index: the scratch symbol; 0 to count - 1: that symbol; others draw nothing.
    void Draw(platform::DeviceContext& canvas, int index, int x, int y, double size, double rotation,
              int64_t colour);
    void Clear() { symbols.clear(); }

    std::vector<std::unique_ptr<Tsymbol>> symbols;
    Tsymbol scratch;
    TsymbolRender renderer;
    std::string name = "new";
};

// The collection, made on first use.
Tsymbols& SharedSymbols();
