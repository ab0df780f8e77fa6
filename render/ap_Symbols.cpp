// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ap_Symbols.h"

#include "base/NumberFormat.h"
#include "base/nOS.h"
#include "data/af_strings.h"
#include "platform/Canvas.h"
#include "styles/PaintingSupport.h"
#include "styles/au_styleMan.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <sstream>

using platform::DeviceContext;
using platform::WorldTransform;

namespace {

// Reads symbol definitions from text and draws them. Define passes each line to SetLine, which
// hands the pairs of a numbered line to SetKey of that element. Find turns a name into an index,
// and the collection's Draw reads it: from 1000000 up it goes to the built-in symbols, below that
// to the renderer. The renderer draws a symbol once into a large white picture, then recolours,
// reduces and places copies of it until the id, size or colour calls for a new one. Define takes a
// new id, which is how those pictures notice a changed symbol.
constexpr double kPi = 3.14159265358979323846;
// The design square (200 units) is drawn at 210 units to the height: a margin round it.
constexpr double kDesignHeight = 210;
// Indices from here up carry a built-in code, so code 111 is index 1000111. Lower ones count the
// defined symbols, and negative ones stand for no listed symbol.
constexpr int kBuiltInBase = 1000000;
// Symbols inside symbols inside symbols: deeper nesting (a symbol naming itself) draws nothing.
constexpr int kDeepestNesting = 8;
// A bitmap of an element, and a symbol drawn, is at most this many pixels a side.
constexpr int kLargestBitmapSide = 2048;
const platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

double Number(const std::string& text) {
    return static_cast<double>(NumberOrZero(text));
}

// The wide signed type leaves room for -1, which elements and symbols use to say that they have no
// colour of their own.
int64_t ColourOf(const std::string& value) {
    return static_cast<int64_t>(StyleMan().ColourByName(Trimmed(value)));
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

int HexDigit(char c) {
    // Both cases read as digits: a row written in lower case is the same picture.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// "width height bits row row ...": rows of two hex digits a byte, high digit first, the first
// row the top one. 1 bit: ceil(width / 8) bytes a row (a set bit white); 8 bits: a grey level a
// byte; 24 bits: blue, green, red a pixel. Missing rows and bytes are 0.
std::unique_ptr<QImage> ReadBitmap(const std::string& value) {
    const std::vector<std::string> words = Words(value);
    if (words.size() < 3)
        return nullptr;
    const int width = static_cast<int>(Number(words[0]));
    const int height = static_cast<int>(Number(words[1]));
    const int bits = static_cast<int>(Number(words[2]));
    // A side outside 1 to 2048 or another depth gives no picture, and the rectangle is then drawn
    // as a plain one.
    if (width < 1 || height < 1 || width > kLargestBitmapSide || height > kLargestBitmapSide ||
        (bits != 1 && bits != 8 && bits != 24))
        return nullptr;
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    image->fill(Qt::black);
    for (int row = 0; row < height && static_cast<size_t>(row) + 3 < words.size() + 0; ++row) {
        const std::string& hex = words[static_cast<size_t>(row) + 3];
        // Past the end of the row a byte reads as 0. A lone last digit counts as the high one: a
        // row of just F starts with 240.
        const auto byteAt = [&hex](size_t index) {
            if (2 * index + 1 >= hex.size() + 1)
                return 0;
            const int high = HexDigit(hex[2 * index]);
            const int low = 2 * index + 1 < hex.size() ? HexDigit(hex[2 * index + 1]) : 0;
            return high * 16 + low;
        };
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(row));
        for (int x = 0; x < width; ++x) {
            if (bits == 1) {
                // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1, and the row
                // 80 at width 8 gives one white pixel followed by seven black ones.
                const bool set = (byteAt(static_cast<size_t>(x / 8)) >> (7 - x % 8)) & 1;
                line[x] = set ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else if (bits == 8) {
                const int grey = byteAt(static_cast<size_t>(x));
                line[x] = qRgb(grey, grey, grey);
            } else {
                const size_t at = static_cast<size_t>(x) * 3;
                line[x] = qRgb(byteAt(at + 2), byteAt(at + 1), byteAt(at));
            }
        }
    }
    return image;
}

// Each call gives a fresh number, starting at 1, and the atomic counter keeps that true between
// threads.
uint64_t NextSymbolId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

WorldTransform Rotation(double angle) {
    // Clockwise on a canvas whose y grows downwards.
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    return WorldTransform{c, s, -s, c, 0, 0};
}

WorldTransform Translation(double x, double y) {
    return WorldTransform{1, 0, 0, 1, static_cast<float>(x), static_cast<float>(y)};
}

WorldTransform Scaling(double scale) {
    const float s = static_cast<float>(scale);
    return WorldTransform{s, 0, 0, s, 0, 0};
}

// Applies `local` before what the canvas already does.
void Prepend(DeviceContext& canvas, const WorldTransform& local) {
    canvas.ModifyWorldTransform(local, platform::TransformCombine::LeftMultiply);
}

int Whole(double value) {
    return WholePixels(value);
}

void DrawElementsNested(DeviceContext& canvas, const Tsymbol& symbol, int64_t colour, int depth);

void DrawElement(DeviceContext& canvas, const Telement& element, const Tsymbol& symbol, int64_t colour,
                 int depth, bool& stop) {
    // The order of choice is the element's fixed colour, the colour asked for, the symbol's own
    // colour, then 0; a negative value means not set. With the element and the request at -1 and a
    // symbol colour of 255, the result is 255.
    const int64_t fallback = colour >= 0 ? colour : (symbol.colour >= 0 ? symbol.colour : 0);
    const auto chosen = [fallback](int64_t fixed) {
        return static_cast<platform::ColourRef>(fixed >= 0 ? fixed : fallback);
    };
    platform::PenSpec pen{platform::PenStyle::Solid, Whole(element.lineWidth), chosen(element.lineColour)};
    // Only a width of zero or less drops the outline; a thin positive width that comes to 0 pixels
    // keeps its solid pen.
    if (pen.width == 0 && element.lineWidth <= 0)
        pen.style = platform::PenStyle::Null;
    canvas.SelectPen(pen);
    canvas.SelectBrush(element.transparent
                           ? platform::BrushSpec{platform::BrushStyle::Null, 0}
                           : platform::BrushSpec{platform::BrushStyle::Solid, chosen(element.fillColour)});
    // Element y runs upwards and canvas y downwards, so cy changes sign: cy 50 and height 20 give
    // top -60 and bottom -40.
    const double left = element.cx - element.width / 2, right = element.cx + element.width / 2;
    const double top = -element.cy - element.height / 2, bottom = -element.cy + element.height / 2;
    // Takes the centre in canvas coordinates and must run before the drawing call. The turn stays
    // on the canvas until the state that DrawElementsNested keeps for each copy is restored.
    const auto turnAboutCentre = [&](double x, double y) {
        if (element.rotation != 0) {
            // The last transform put in front acts first.
            Prepend(canvas, Translation(x, y));
            Prepend(canvas, Rotation(element.rotation));
            Prepend(canvas, Translation(-x, -y));
        }
    };
    switch (element.type) {
    case Telement::Line:
    case Telement::Polygon:
        for (const auto& chain : element.points) {
            std::vector<platform::CanvasPoint> points;
            points.reserve(chain.size());
            for (const TxyRec& point : chain)
                points.push_back({Whole(point.x), Whole(-point.y)});
            if (points.empty())
                continue;
            if (element.type == Telement::Line)
                canvas.Polyline(points.data(), static_cast<int>(points.size()));
            else
                canvas.Polygon(points.data(), static_cast<int>(points.size()));
        }
        break;
    case Telement::Text: {
        const int size = Whole(element.fontHeight);
        platform::FontSpec font;
        font.height = -size;
        font.face = element.font;
        font.weight = element.bold ? 700 : 400;
        font.italic = element.italic;
        canvas.SelectFont(font);
        canvas.SetTextAlign(platform::AlignBaseline | platform::AlignCentre);
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        // Text without width ends the whole symbol: the caller returns at once, and the copies and
        // elements still to come are not drawn. A symbol nested in another ends only itself,
        // because each level has its own stop flag.
        if (canvas.TextWidth(element.text) == 0) {
            stop = true;
            break;
        }
        const platform::ColourRef textColour = chosen(element.textColour);
        // The baseline lies 0.3 of the height below the centre.
        const int x = Whole(element.cx), y = Whole(-element.cy + 0.3 * element.fontHeight);
        turnAboutCentre(element.cx, -element.cy);
        if (element.outline) {
            // The text is recorded as a path and only its edge is stroked, so the letters stay
            // hollow. The pen is a twentieth of the font height and at least 1: height 60 gives 3.
            canvas.SelectPen(
                platform::PenSpec{platform::PenStyle::Solid, std::max(1, Whole(size / 20.0)), textColour});
            canvas.BeginPath();
            canvas.TextOut(x, y, element.text);
            canvas.EndPath();
            canvas.StrokePath();
        } else {
            canvas.SetTextColour(textColour);
            canvas.TextOut(x, y, element.text);
        }
        break;
    }
    case Telement::Circle:
        canvas.Ellipse(Whole(element.cx - element.width / 2), Whole(-element.cy - element.width / 2),
                       Whole(element.cx + element.width / 2), Whole(-element.cy + element.width / 2));
        break;
    case Telement::Rectangle:
        turnAboutCentre(element.cx, -element.cy);
        if (element.bitmap && !element.bitmap->isNull()) {
            // Fitted into the box with its proportions kept, centred.
            const double scale =
                std::min(element.width / element.bitmap->width(), element.height / element.bitmap->height());
            // A 20 by 20 picture in a box of 100 by 50 gets the smaller scale, 2.5, and so covers
            // 50 by 50.
            const double w = element.bitmap->width() * scale, h = element.bitmap->height() * scale;
            canvas.StretchImage(Whole(element.cx - w / 2), Whole(-element.cy - h / 2),
                                Whole(element.cx + w / 2), Whole(-element.cy + h / 2), *element.bitmap);
        } else {
            canvas.Rectangle(Whole(left), Whole(top), Whole(right), Whole(bottom));
        }
        break;
    case Telement::Ellipse:
        turnAboutCentre(element.cx, -element.cy);
        canvas.Ellipse(Whole(left), Whole(top), Whole(right), Whole(bottom));
        break;
    case Telement::Symbol:
        if (element.referenced && depth < kDeepestNesting) {
            // The transforms act in the reverse order of these calls: the nested symbol is scaled,
            // then turned, then moved to its place. A multiply value of 0.5 sets width 100, hence
            // a scale of 100 / 210, about 0.476.
            Prepend(canvas, Translation(element.cx, -element.cy));
            if (element.rotation != 0)
                Prepend(canvas, Rotation(element.rotation));
            Prepend(canvas, Scaling(element.width / kDesignHeight));
            // The element's own symbol colour wins over the one passed down; with both at -1 the
            // nested symbol falls back on its own colours.
            DrawElementsNested(canvas, *element.referenced,
                               element.symbolColour >= 0 ? element.symbolColour : colour, depth + 1);
        }
        break;
    default:
        break;
    }
}

void DrawElementsNested(DeviceContext& canvas, const Tsymbol& symbol, int64_t colour, int depth) {
    for (const auto& element : symbol.elements) {
        if (!element)
            continue;
        // A count of 0 or less still draws the element once.
        const int repeats = std::clamp(element->repeats, 1, 360);
        for (int i = 0; i < repeats; ++i) {
            // Each copy needs its own kept state, because its angle is counted from the start and
            // not from the copy before. Four repeats stand at 0, 90, 180 and 270 degrees about the
            // symbol's centre.
            KeepCanvasState keep(canvas);
            if (i > 0)
                Prepend(canvas, Rotation(i * 2 * kPi / repeats));
            bool stop = false;
            DrawElement(canvas, *element, symbol, colour, depth, stop);
            if (stop)
                return;
        }
    }
}

} // namespace

// ---- elements

void Telement::SetKey(const std::string& rawKey, const std::string& rawValue) {
    // Many keys are accepted only for certain types, so the type has to be set before them; a key
    // that does not fit the current type is dropped without notice.
    const std::string key = Lower(Trimmed(rawKey));
    const std::string value = Trimmed(rawValue);
    if (key == "type") {
        static const std::pair<const char*, int> kTypes[] = {
            {"line", Line},           {"polygon", Polygon}, {"text", Text},    {"circle", Circle},
            {"rectangle", Rectangle}, {"ellipse", Ellipse}, {"symbol", Symbol}};
        for (const auto& [word, code] : kTypes)
            if (Lower(value) == word)
                type = code;
        return;
    }
    if (key == "rotation") {
        rotation = Number(value) * kPi / 180;
        return;
    }
    if (key == "repeats") {
        // Limited before the cast, because converting a double outside the range of int is
        // undefined. DrawElementsNested narrows the count further, to 1 to 360.
        repeats = static_cast<int>(std::clamp(Number(value), -1e6, 1e6));
        return;
    }
    const auto yes = [&value] { return Lower(value) != "no"; };
    // A true value leaves the colour alone and an untrue one sets -1, so that DrawElement picks
    // the colour. The key must follow the one that names the colour, which would otherwise fix it
    // again.
    const auto fixed = [&value](int64_t& colour) {
        if (!nOS::Tos::TextIsTrue(value))
            colour = -1;
    };
    const bool lineKeys =
        type == Line || type == Polygon || type == Circle || type == Rectangle || type == Ellipse;
    const bool areaKeys = type == Polygon || type == Circle || type == Rectangle || type == Ellipse;
    const bool boxKeys = type == Text || type == Rectangle || type == Ellipse;
    if (lineKeys && key == "line width") {
        lineWidth = Number(value);
    } else if (lineKeys && key == "line colour") {
        lineColour = ColourOf(value);
    } else if ((lineKeys || type == Text) && key == "fixed line colour") {
        fixed(lineColour);
    } else if (areaKeys && key == "fill colour") {
        fillColour = ColourOf(value);
    } else if ((areaKeys || type == Text) && key == "fixed fill colour") {
        fixed(fillColour);
    } else if (areaKeys && key == "transparent") {
        transparent = yes();
    } else if ((type == Line || type == Polygon) && key == "xy") {
        // The points go into the first chain, and a second xy key adds to it. The value 0 0, 10 5
        // gives two points; a missing y is 0 and empty pairs are skipped.
        if (points.empty())
            points.emplace_back();
        std::stringstream pairs(value);
        std::string pair;
        while (std::getline(pairs, pair, ',')) {
            const std::vector<std::string> words = Words(pair);
            if (words.empty())
                continue;
            points.front().push_back(TxyRec{Number(words[0]), words.size() > 1 ? Number(words[1]) : 0});
        }
    } else if (type == Text && key == "font height") {
        fontHeight = Number(value);
    } else if (type == Text && key == "font") {
        font = value;
    } else if (type == Text && key == "text") {
        text = value.size() >= 2 && value.front() == '"' && value.back() == '"'
                   ? value.substr(1, value.size() - 2)
                   : value;
    } else if (type == Text && (key == "bold" || key == "italic" || key == "outline")) {
        (key == "bold" ? bold : key == "italic" ? italic : outline) = yes();
    } else if (type == Text && key == "colour") {
        textColour = ColourOf(value);
    } else if (type == Text && key == "fixed font colour") {
        fixed(textColour);
    } else if ((boxKeys || type == Circle || type == Symbol) && (key == "cx" || key == "cy")) {
        (key == "cx" ? cx : cy) = Number(value);
    } else if (boxKeys && (key == "width" || key == "height")) {
        (key == "width" ? width : height) = Number(value);
    } else if (type == Circle && key == "radius") {
        width = 2 * Number(value);
        height = width;
    } else if (type == Rectangle && key == "bitmap") {
        bitmap = ReadBitmap(value);
    } else if (type == Symbol && key == "multiply") {
        lineWidth = Number(value);
        width = height = Number(value) * 200;
    } else if (type == Symbol && key == "name") {
        Tsymbols& symbols = SharedSymbols();
        // The name is looked up now, so the symbol has to be in the collection already. Built-in
        // codes, none and unknown names fall outside the list and leave null, which draws nothing.
        // The pointer is borrowed: the collection must keep the symbol as long as the element uses
        // it.
        const int index = symbols.Find(value);
        referenced = index >= 0 && index < static_cast<int>(symbols.symbols.size())
                         ? symbols.symbols[index].get()
                         : nullptr;
    } else if (type == Symbol && key == "fixed symbol colour") {
        fixed(symbolColour);
    }
}

// ---- symbols

Tsymbol::Tsymbol() : id(NextSymbolId()), master(40, 40, QImage::Format_RGB32) {
    master.fill(Qt::white);
}

void Tsymbol::Define(const std::vector<std::string>& lines) {
    // Only the elements and the colour start afresh; name, anchor and hidden keep their values
    // unless a line sets them.
    elements.clear();
    colour = -1;
    for (const std::string& raw : lines) {
        const std::string line = Trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            continue;
        }
        // The split is at the first equals sign, since the value holds pairs with equals signs of
        // their own.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            SetLine(line.substr(0, equals), line.substr(equals + 1));
    }
    // Without a new id the renderer would go on showing the picture made from the old definition.
    id = NextSymbolId();
}

void Tsymbol::SetLine(const std::string& rawKey, const std::string& value) {
    const std::string key = Lower(Trimmed(rawKey));
    if (key == "colour") {
        colour = ColourOf(value);
        return;
    }
    if (key == "hidden") {
        hidden = true;
        return;
    }
    if (key == "anchor") {
        const std::vector<std::string> words = Words(value);
        anchorX = words.size() > 0 ? Number(words[0]) : 0;
        anchorY = words.size() > 1 ? Number(words[1]) : 0;
        return;
    }
    // Any other key must be the number of an element, whole and from 1 to kMostElements. Keys that
    // read as 0 and fractions such as 2.5 are ignored.
    const double number = Number(key);
    if (number < 1 || number > kMostElements || number != std::floor(number))
        return;
    const size_t index = static_cast<size_t>(number) - 1;
    // Gaps are filled with default elements, so the key 3 on an empty list makes three. A number
    // given again changes the element already there.
    while (elements.size() <= index)
        elements.push_back(std::make_unique<Telement>(*this));
    TstringKeys pairs;
    pairs.SetCommaText(value);
    for (int i = 0; i < pairs.Count(); ++i)
        elements[index]->SetKey(pairs.KeyAt(i), pairs.ValueAt(i));
}

// ---- renderer

void TsymbolRender::DrawElements(DeviceContext& canvas, const Tsymbol& symbol, int width, int height,
                                 int64_t colour) {
    KeepCanvasState keep(canvas);
    Prepend(canvas, Translation(width / 2.0, height / 2.0));
    // Scaling comes last and so acts first, about the origin that now lies in the middle. A side
    // of 420 gives 2 pixels a unit: the square of 200 units covers 400 and leaves 10 on each side.
    Prepend(canvas, Scaling(height / kDesignHeight));
    DrawElementsNested(canvas, symbol, colour, 0);
}

void TsymbolRender::Draw(DeviceContext& canvas, int x, int y, double size, double rotation, int64_t colour) {
    if (!current || current->elements.empty())
        return;
    Tsymbol& symbol = *current;
    lastDrawnSize = size;
    // Refused sizes draw nothing but are already noted in lastDrawnSize. The upper limit also
    // bounds the memory used: the master is at most 4096 pixels a side.
    if (!std::isfinite(size) || size < 1 || size > kLargestBitmapSide)
        return;
    bool rebuilt = false;
    // The master is made at twice the size asked for and kept until a size exceeds twice its
    // width: built at size 20 it has 40 pixels and serves up to size 80. Only one id is
    // remembered, so drawing two symbols in turn rebuilds the master at each change.
    if (size > 2.0 * symbol.master.width() || symbol.id != m_lastSymbolId) {
        m_lastSymbolId = symbol.id;
        const int side = std::max(1, Whole(2 * size));
        symbol.master = QImage(side, side, QImage::Format_RGB32);
        symbol.master.fill(Qt::white);
        {
            // The canvas has a block of its own so that it is gone before the finished picture is
            // read below.
            platform::PainterCanvas masterCanvas(&symbol.master);
            // In the symbol's own colours: another colour is laid over the picture below.
            DrawElements(masterCanvas, symbol, side, side, -1);
        }
        symbol.mask = symbol.master.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor);
        rebuilt = true;
    }
    const int smallSide = std::max(1, Whole(size));
    // The reduced picture is good for one id, side and colour; a difference in one of them, or a
    // new master, makes it again.
    if (rebuilt || colour != m_lastColour || m_smallId != symbol.id || m_smallSize != smallSide ||
        m_smallColour != colour) {
        const QImage* source = &symbol.master;
        if (colour != -1) {
            // Every drawn pixel in the colour, on white.
            m_recoloured = QImage(symbol.master.size(), QImage::Format_RGB32);
            const QRgb painted = platform::QColorOf(static_cast<platform::ColourRef>(colour)).rgb();
            // Shades are lost here: whatever is not pure white takes the one colour, and parts
            // drawn in white count as background.
            for (int row = 0; row < symbol.master.height(); ++row) {
                const auto* from = reinterpret_cast<const QRgb*>(symbol.master.constScanLine(row));
                auto* to = reinterpret_cast<QRgb*>(m_recoloured.scanLine(row));
                for (int column = 0; column < symbol.master.width(); ++column)
                    to[column] = (from[column] & 0xFFFFFF) == 0xFFFFFF ? qRgb(255, 255, 255) : painted;
            }
            source = &m_recoloured;
        }
        // Half-tone reduction smooths the edges; white then becomes transparent.
        m_small = source->scaled(smallSide, smallSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
        // Only pure white becomes clear; edge pixels softened by the reduction stay opaque in
        // their mixed colour.
        for (int row = 0; row < m_small.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(m_small.scanLine(row));
            for (int column = 0; column < m_small.width(); ++column)
                if ((line[column] & 0xFFFFFF) == 0xFFFFFF)
                    line[column] = 0;
        }
        m_smallId = symbol.id;
        m_smallSize = smallSide;
        m_smallColour = colour;
    }
    m_lastColour = colour;
    const int w = m_small.width();
    // The picture is square, so w serves both ways. At w = 40 an anchor of 0 gives -20 and centres
    // the picture on the point, 100 gives 0 and puts its left edge there, and -100 gives -40 and
    // puts its right edge there.
    const int left = -Whole(w * (100 - symbol.anchorX) / 200);
    const int top = -Whole(w * (100 - symbol.anchorY) / 200);
    KeepCanvasState keep(canvas);
    if (rotation != 0) {
        Prepend(canvas, Translation(x, y));
        Prepend(canvas, Rotation(rotation));
        Prepend(canvas, Translation(-x, -y));
    }
    // A canvas turned over (y up on the device) would show the picture mirrored: it is turned
    // back, so the symbol stands as it does on a plain canvas.
    double deviceX = 0, topY = 0, bottomY = 0;
    canvas.LogicalToDevice(x, y, deviceX, topY);
    canvas.LogicalToDevice(x, y + 1, deviceX, bottomY);
    if (bottomY < topY)
        canvas.StretchImage(x + left, y + top, x + left + w, y + top + w, m_small.mirrored(false, true));
    else
        canvas.StretchImage(x + left, y + top, x + left + w, y + top + w, m_small);
}

// ---- the collection

Tsymbols::Tsymbols() {
    StyleMan();
    // Built-in symbols stand upright on the map, as the defined ones do.
    renderer.flip = true;
}

int Tsymbols::Find(const std::string& symbolName) const {
    const std::string lower = Lower(Trimmed(symbolName));
    if (lower == "font")
        return -2;
    if (lower == "none")
        return -1;
    // Defined symbols are searched first and the first match wins, so one of them hides a built-in
    // symbol of the same name.
    for (size_t i = 0; i < symbols.size(); ++i)
        if (Lower(symbols[i]->name) == lower)
            return static_cast<int>(i);
    TstyleMan& manager = StyleMan();
    // The found flag belongs to the lookup just made, so it has to be read before the manager is
    // asked again.
    const int code = manager.SymbolCode(lower);
    if (manager.found && code != 2000)
        return code + kBuiltInBase;
    return -1;
}

Tsymbol& Tsymbols::Get(int index) {
    // Negative, built-in and other indices outside the list get the scratch symbol, so the caller
    // always receives a valid reference.
    if (index >= 0 && index < static_cast<int>(symbols.size()))
        return *symbols[static_cast<size_t>(index)];
    return scratch;
}

void Tsymbols::DefineScratch(const std::string& line) {
    scratch.Define({line});
}

void Tsymbols::Draw(DeviceContext& canvas, int index, int x, int y, double size, double rotation,
                    int64_t colour) {
    if (index >= kBuiltInBase) {
        const platform::ColourRef painted = colour >= 0 ? static_cast<platform::ColourRef>(colour) : 0;
        // These fields are written at each draw, so flip is to be set on the renderer and the
        // colour given as the argument, not set on builtIn. A negative colour has become 0, as the
        // built-in shapes have no colour of their own to fall back on.
        renderer.builtIn.flip = renderer.flip;
        renderer.builtIn.penColour = painted;
        renderer.builtIn.fillColour = painted;
        renderer.lastDrawnSize = size;
        renderer.builtIn.Draw(canvas, x, y, size, rotation, index - kBuiltInBase);
        return;
    }
    // Negative indices, among them the -1 and -2 of Find, draw the scratch symbol; an index past
    // the list draws nothing.
    if (index < 0)
        renderer.current = &scratch;
    else if (index < static_cast<int>(symbols.size()))
        renderer.current = symbols[static_cast<size_t>(index)].get();
    else
        return;
    renderer.Draw(canvas, x, y, size, rotation, colour);
}

Tsymbols& SharedSymbols() {
    // Built on the first call. SetKey looks up the names of nested symbols in this instance,
    // whichever collection its own symbol belongs to.
    static Tsymbols symbols;
    return symbols;
}
