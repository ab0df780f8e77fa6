// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymbGen.h"

#include "base/bbase_drawing.h"
#include "platform/CanvasFont.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

using platform::CanvasPoint;
using platform::DeviceContext;

// Draws a symbol code through device-context calls and, on request, records the drawing in a
// metafile. DrawFigure is the hub: it picks the shape by code, sends its points through
// FigurePlace to whole device points, and calls itself for the parts of a group. Lines and fills
// use the pen and brush already in the device, which GenerateSymbol selects first when asked to
// set up. BuiltInSymbolMetafile runs the same drawing on a recording canvas and keeps the results
// per thread for codes below 1000.
constexpr int kFontCodeBase = 1000;
constexpr int kCircleRingPoints = 25; // the last equal to the first
constexpr int kStarPoints = 10;
constexpr int kAirfieldRingSegments = 44;
// The picture of a symbol metafile: 100 x 100 screen pixels, the symbol at its centre.
constexpr int kPicturePixels = 100;
constexpr int kPictureCentre = 50;
constexpr double kPictureSymbolSize = 40.0;

bool IsOutlineCode(int code) {
    return code == 0 || code == 2 || code == 4 || code == 6 || code == 35;
}

// Where a figure point lands: the device is y down, the figure v up, so v is added as it is and
// the figure comes out upside down.
struct FigurePlace {
    int centreX;
    int centreY;
    double size;

    CanvasPoint At(double u, double v) const {
        // The offset is rounded before the centre is added, so a figure keeps its shape wherever
        // it stands. With centre (50, 50) and size 40, the point (0.25, 0.5) lands on (60, 70).
        return {centreX + static_cast<int>(std::nearbyint(size * u)),
                centreY + static_cast<int>(std::nearbyint(size * v))};
    }
    CanvasPoint AtThousandths(int16_t u, int16_t v) const { return At(u / 1000.0, v / 1000.0); }
    FigurePlace Part(double u, double v, double factor) const {
        const CanvasPoint centre = At(u, v);
        return {centre.x, centre.y, size * factor};
    }
};

// A kFigureMove value takes the next pair as a new start; any other value begins a pair to draw a
// line to. A run has to begin with the marker, or its first line would start wherever the device's
// position happened to be. A run cut off inside a pair ends the drawing instead of reading past
// the data.
void DrawStrokes(DeviceContext& dc, const FigurePlace& place, std::span<const int16_t> run) {
    size_t i = 0;
    while (i < run.size()) {
        if (run[i] == kFigureMove) {
            ++i;
            if (i + 1 >= run.size())
                break;
            const CanvasPoint start = place.AtThousandths(run[i], run[i + 1]);
            dc.MoveTo(start.x, start.y);
            i += 2;
            continue;
        }
        if (i + 1 >= run.size())
            break;
        const CanvasPoint next = place.AtThousandths(run[i], run[i + 1]);
        dc.LineTo(next.x, next.y);
        i += 2;
    }
}

void DrawPolygon(DeviceContext& dc, const FigurePlace& place, std::span<const int16_t> pairs, bool flipV) {
    std::vector<CanvasPoint> points;
    points.reserve(pairs.size() / 2);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        points.push_back(
            place.AtThousandths(pairs[i], static_cast<int16_t>(flipV ? -pairs[i + 1] : pairs[i + 1])));
    dc.Polygon(points.data(), static_cast<int>(points.size()));
}

// Point i at i/24 of a turn from (0, 0.5), radius 0.5.
void DrawCircleRing(DeviceContext& dc, const FigurePlace& place) {
    std::vector<CanvasPoint> points;
    for (int i = 0; i < kCircleRingPoints; ++i) {
        const double turn = 2 * std::numbers::pi * i / (kCircleRingPoints - 1);
        points.push_back(place.At(0.5 * std::sin(turn), 0.5 * std::cos(turn)));
    }
    dc.Polygon(points.data(), static_cast<int>(points.size()));
}

// A ring of pen strokes round the figure, radius 0.5, from straight up.
void DrawStrokedRing(DeviceContext& dc, const FigurePlace& place, int segments) {
    // Counting up to and including segments gives 45 points for 44 segments, so the last line
    // closes the ring.
    for (int i = 0; i <= segments; ++i) {
        const double turn = 2 * std::numbers::pi * i / segments;
        const CanvasPoint point = place.At(0.5 * std::sin(turn), 0.5 * std::cos(turn));
        if (i == 0)
            dc.MoveTo(point.x, point.y);
        else
            dc.LineTo(point.x, point.y);
    }
}

// Point i at i/10 of a turn from straight up, radius 0.5 for even i and 0.25 for odd i.
void DrawStar(DeviceContext& dc, const FigurePlace& place) {
    std::vector<CanvasPoint> points;
    for (int i = 0; i < kStarPoints; ++i) {
        const double turn = 2 * std::numbers::pi * i / kStarPoints;
        // At size 40 the tip i = 0 has the offset (0, 20), and the notch i = 1 has (5.88, 8.09),
        // rounded to (6, 8).
        const double radius = i % 2 == 0 ? 0.5 : 0.25;
        points.push_back(place.At(radius * std::sin(turn), radius * std::cos(turn)));
    }
    dc.Polygon(points.data(), static_cast<int>(points.size()));
}

// The character of a font code, upright, standing on the line centre y - size and 2 x size high,
// centred on centre x; written without a background.
void DrawGlyph(DeviceContext& dc, int centreX, int centreY, int code, platform::ColourRef colour,
               double size) {
    // Code 2065 gives font index 1 and character 65, the A of the second family in the list. A
    // code below 1000 gives index -1 and draws nothing.
    const int fontIndex = code / kFontCodeBase - 1;
    const int character = code % kFontCodeBase;
    const std::vector<std::string>& families = platform::InstalledFontFamilies();
    if (fontIndex < 0 || fontIndex >= static_cast<int>(families.size()) || character > 255)
        return;
    const int height = static_cast<int>(std::nearbyint(2 * size));
    if (height <= 0)
        return;
    platform::FontSpec font;
    font.height = height;
    font.face = families[static_cast<size_t>(fontIndex)];
    // The four text settings are kept here and put back in reverse order below. Transparent mode
    // matters because GenerateSymbol makes the background opaque, which would paint a box behind
    // the character.
    const platform::FontSpec oldFont = dc.SelectFont(font);
    const platform::ColourRef oldColour = dc.SetTextColour(colour);
    const unsigned oldAlign = dc.SetTextAlign(platform::AlignCentre | platform::AlignBottom);
    const platform::BackgroundMode oldBackground =
        dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const char byte = static_cast<char>(character);
    dc.TextOut(centreX, centreY - static_cast<int>(std::nearbyint(size)),
               platform::Windows1252ToUtf8(std::string_view(&byte, 1)));
    dc.SetBackgroundMode(oldBackground);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColour(oldColour);
    dc.SelectFont(oldFont);
}

// The order of the tests decides the result: the listed cases, then font codes, then codes with
// stroke data, and a circle for what remains. The colour matters just for characters. Groups call
// this with codes 8, 10, 12, 14 and 16, none of them a group, so the recursion is one level deep.
void DrawFigure(DeviceContext& dc, const FigurePlace& place, int code, platform::ColourRef colour) {
    // The group symbols: three figures of 0.4 x the size, at these offsets.
    const auto drawGroup = [&](int partCode) {
        // At (50, 50) and size 40 the parts have size 16 and centres (40, 50), (55, 60) and (60,
        // 40). The pen stays the same, so their lines are as thick as those of a full-size figure.
        DrawFigure(dc, place.Part(-0.25, 0, 0.4), partCode, colour);
        DrawFigure(dc, place.Part(0.125, 0.25, 0.4), partCode, colour);
        DrawFigure(dc, place.Part(0.25, -0.25, 0.4), partCode, colour);
    };
    switch (code) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 22:
    case 100:
    case 101:
        DrawPolygon(dc, place, FigurePolygon(code), false);
        return;
    case 103:
        DrawPolygon(dc, place, FigurePolygon(101), true);
        return;
    case 2:
    case 3:
        DrawCircleRing(dc, place);
        return;
    case 6:
    case 7:
        DrawStar(dc, place);
        return;
    case 9:
        drawGroup(8);
        return;
    case 11:
        drawGroup(10);
        return;
    case 13:
        drawGroup(12);
        return;
    case 15:
        drawGroup(14);
        return;
    case 14:
    case 16:
        // Rock and marsh are drawn half as large again as the size says.
        DrawStrokes(dc, FigurePlace{place.centreX, place.centreY, place.size * 1.5}, FigureStrokes(code));
        return;
    case 17:
        // Code 16 enlarges by 1.5 in its turn, so the parts come out at 0.75, 1.2 and 0.9 of the
        // size: 30, 48 and 36 for size 40.
        DrawFigure(dc, place.Part(-0.25, 0, 0.5), 16, colour);
        DrawFigure(dc, place.Part(0.125, 1.0 / 3.0, 0.8), 16, colour);
        DrawFigure(dc, place.Part(0.25, -0.25, 0.6), 16, colour);
        return;
    case 23:
    case 24:
        // The ring has to be pen strokes: GenerateSymbol gives these codes a solid brush of the
        // pen's colour, and a polygon filled with it would hide the strokes inside.
        DrawStrokedRing(dc, place, kAirfieldRingSegments);
        DrawStrokes(dc, place, FigureStrokes(code));
        return;
    case 35:
        // The ring goes first, since its white fill under hollowWhite would cover strokes drawn
        // before it.
        DrawCircleRing(dc, place);
        DrawStrokes(dc, place, FigureStrokes(35));
        return;
    default:
        break;
    }
    // Returns even when DrawGlyph finds no such font or character, so that such a code does not
    // fall through to the circle.
    if (code >= kFontCodeBase) {
        DrawGlyph(dc, place.centreX, place.centreY, code, colour, place.size);
        return;
    }
    const std::span<const int16_t> strokes = FigureStrokes(code);
    if (!strokes.empty()) {
        DrawStrokes(dc, place, strokes);
        return;
    }
    // Each edge of the box is rounded separately: around 50, size 40 runs from 30 to 70, while
    // size 5 gives 47.5 and 52.5, which the default rounding to even turns into 48 and 52.
    const double half = place.size / 2;
    DrawSafeEllipse(dc, static_cast<int>(std::nearbyint(place.centreX - half)),
                    static_cast<int>(std::nearbyint(place.centreY - half)),
                    static_cast<int>(std::nearbyint(place.centreX + half)),
                    static_cast<int>(std::nearbyint(place.centreY + half)));
}

// Size 40 gives 2, or 4 for codes 34 and 35; size 9 gives 0.45, rounded to 0 and raised to 1.
// Infinite and NaN sizes also give 1, and the cap keeps the conversion to int in range.
int SymbolPenWidth(int code, double size) {
    const double divisor = code == 34 || code == 35 ? 10 : 20;
    const double width = std::nearbyint(size / divisor);
    return width < 1 || !std::isfinite(width) ? 1 : static_cast<int>(std::fmin(width, 1e6));
}

} // namespace

void GenerateSymbol(platform::DeviceContext& dc, int centreX, int centreY, uint16_t code,
                    platform::ColourRef colour, double size, bool hollowWhite, double& hotX, double& hotY,
                    bool setUp) {
    if (!setUp) {
        DrawFigure(dc, FigurePlace{centreX, centreY, size}, code, colour);
        return;
    }
    hotX = 50;
    hotY = 50;
    dc.SetBackgroundMode(platform::BackgroundMode::Opaque);
    dc.SetMixMode(platform::MixCopyPen);
    if (IsOutlineCode(code))
        dc.SelectBrush(hollowWhite ? DeviceContext::WhiteBrush()
                                   : platform::BrushSpec{platform::BrushStyle::Null, colour});
    else
        dc.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
    platform::PenSpec pen;
    pen.style = code == 102 ? platform::PenStyle::Dot : platform::PenStyle::Solid;
    pen.width = SymbolPenWidth(code, size);
    pen.colour = colour;
    pen.join = platform::PenJoin::Miter;
    dc.SelectPen(pen);
    DrawFigure(dc, FigurePlace{centreX, centreY, size}, code, colour);
    // The caller's own pen, brush and background mode are not kept, and the mixing mode stays
    // copy-pen. Whoever goes on drawing after a set-up call has to select its own objects again.
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SelectPen(DeviceContext::BlackPen());
    dc.SelectBrush(DeviceContext::WhiteBrush());
}

void DrawBuiltInSymbol(platform::DeviceContext& dc, int centreX, int centreY, uint16_t code,
                       platform::ColourRef colour, double size, bool hollowWhite, double& hotX,
                       double& hotY) {
    GenerateSymbol(dc, centreX, centreY, code, colour, size, hollowWhite, hotX, hotY, true);
}

void DrawGlyphSymbol(platform::DeviceContext& dc, int code, platform::ColourRef colour) {
    DrawGlyph(dc, kPictureCentre, kPictureCentre, code, colour, kPictureSymbolSize);
}

namespace {

// A recorded figure with the hot spot its drawing gave.
struct RecordedFigure {
    platform::EnhancedMetafile metafile;
    double hotX = 50;
    double hotY = 50;
};

// The figures recorded so far, by everything the recording depends on. A layer of point
// symbols draws the same few figures over and over; recording each again costs more than
// drawing it. Figures of font codes are not kept: the fonts they are drawn in can change.
struct FigureKey {
    uint16_t code;
    platform::ColourRef colour;
    bool hollowWhite;
    platform::DeviceCapabilities screen;
    // Two keys that differ just in a field left out here would count as equal to the map, and a
    // figure recorded for one would be handed out for the other.
    bool operator<(const FigureKey& other) const {
        const auto tie = [](const FigureKey& key) {
            return std::tuple(key.code, key.colour, key.hollowWhite, key.screen.pixelWidth,
                              key.screen.pixelHeight, key.screen.mmWidth, key.screen.mmHeight,
                              key.screen.logicalDpiX, key.screen.logicalDpiY, key.screen.bitsPerPixel);
        };
        return tie(*this) < tie(other);
    }
};
// Enough for every figure in a few hundred colours; past it the store starts again.
constexpr size_t kMostRecordedFigures = 4096;

RecordedFigure RecordFigure(uint16_t code, platform::ColourRef colour, bool hollowWhite,
                            const platform::DeviceCapabilities& screen) {
    RecordedFigure figure;
    const double pixelsPerMm = static_cast<double>(screen.pixelWidth) / screen.mmWidth;
    // A screen of 1920 pixels over 480 mm has 4 pixels per mm, so 100 pixels are 25 mm and side is
    // 2500. The horizontal resolution sets both sides, which keeps the page square.
    const int side = static_cast<int>(std::nearbyint(kPicturePixels * 100 / pixelsPerMm));
    figure.metafile.SetHundredthMmWidth(side);
    figure.metafile.SetHundredthMmHeight(side);
    {
        // The inner scope ends the canvas before the pixel size is set and the figure is returned.
        platform::MetafileCanvas canvas(figure.metafile, screen);
        if (code < kFontCodeBase) {
            DrawBuiltInSymbol(canvas, kPictureCentre, kPictureCentre, code, colour, kPictureSymbolSize,
                              hollowWhite, figure.hotX, figure.hotY);
        } else {
            DrawGlyphSymbol(canvas, code, colour);
            figure.hotX = 50;
            figure.hotY = 50;
        }
        canvas.Close();
    }
    figure.metafile.SetPixelWidth(kPicturePixels);
    figure.metafile.SetPixelHeight(kPicturePixels);
    return figure;
}

} // namespace

std::unique_ptr<platform::EnhancedMetafile> BuiltInSymbolMetafile(uint16_t code, platform::ColourRef colour,
                                                                  bool hollowWhite, double& hotX,
                                                                  double& hotY) {
    // Asked afresh on each call and made part of the key, so a changed screen leads to a new
    // recording instead of a picture of the old size.
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    if (code >= kFontCodeBase) {
        RecordedFigure figure = RecordFigure(code, colour, hollowWhite, screen);
        hotX = figure.hotX;
        hotY = figure.hotY;
        return std::make_unique<platform::EnhancedMetafile>(std::move(figure.metafile));
    }
    // One store per thread: metafiles may be played on several threads at once.
    thread_local std::map<FigureKey, RecordedFigure> recorded;
    const FigureKey key{code, colour, hollowWhite, screen};
    auto found = recorded.find(key);
    if (found == recorded.end()) {
        // Tested just when a figure is missing, so a hit does not empty the store. Clearing
        // invalidates iterators, but found is assigned anew from emplace.
        if (recorded.size() >= kMostRecordedFigures)
            recorded.clear();
        found = recorded.emplace(key, RecordFigure(code, colour, hollowWhite, screen)).first;
    }
    hotX = found->second.hotX;
    hotY = found->second.hotY;
    // The stored figure has to stay for later calls, so the caller gets a new object built from
    // it; the font branch can move its figure out because no store holds it.
    return std::make_unique<platform::EnhancedMetafile>(found->second.metafile);
}
