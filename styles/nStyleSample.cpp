// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyleSample.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/StretchPixels.h"
#include "render/nArrow.h"
#include "render/nDimension.h"
#include "render/nDrawText.h"
#include "render/nLabelBox.h"
#include "render/npoly.h"
#include "styles/nSymb.h"
#include "vector/btypes.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws a specimen of a style by building a throwaway map object inside the given rectangle and
// handing it to the map's own painters. DrawStyleSample settles the target and scale first, lets
// SampleStyleOf prepare a copy of the style and caption, then branches on the kind to the helpers
// for outlines, lines, symbols, pictures and labels. The scale sits in one file-wide variable that
// TdirectSampleScale overwrites for its lifetime, so whether a sample is mapped or drawn directly
// depends on the live scope as well as on the canvas argument. The geometry helpers only compute
// points and boxes and touch no device.
constexpr double kDirectUnitsPerMM = 10;
constexpr double kDirectScaleMMPerUnit = 0.1; // below kSmallestMappedPixelsPerMM
constexpr double kSmallestMappedPixelsPerMM = 0.2;
constexpr double kPaperSizeMM = 3.0;
constexpr double kPaperLineWidthMM = 0.4;
// Counted in hundredths of a millimetre, so 500 is the 5 mm given in the header, unlike the two
// sizes above, which are in whole millimetres.
constexpr uint16_t kPaperEdgeEffectWidth = 500;
constexpr double kSampleTextHeight = 32.0;
constexpr int kDisplayLabel = 2;
constexpr int kCentred = 1;

// Zero means "not read yet"; SamplePixelsPerMM fills it on demand, and a reading of 0 would simply
// be asked for again at the next call.
double CachedPixelsPerMM = 0;

// y upwards from the rectangle's bottom, its left and top kept as logical coordinates (the
// dialog library's mapping mode 1, whose header cannot share a unit with the object painters').
void MapUpwards(TDC& dc, const TRect& r) {
    dc.SetMapMode(platform::MapMode::Anisotropic);
    dc.SetWindowOrigin(r.left, r.top);
    dc.SetWindowExtent(r.Width(), r.Height());
    // The viewport starts at the bottom and its height is negative, which flips y but leaves x
    // alone. For a rectangle with top 10 and bottom 50, logical y 10 lands on device y 50 and
    // logical y 50 on device y 10.
    dc.SetViewportOrigin(r.left, r.bottom);
    dc.SetViewportExtent(r.Width(), -r.Height());
}

// Nodes are stored in the order given and nothing is closed here, so a polygon's outline must
// arrive with its first point repeated.
gobRecPtr SampleObject(int kind, const std::vector<TsamplePoint>& points, const std::string& name) {
    gobRecPtr object = NewObjectRecord();
    object->kind = static_cast<uint8_t>(kind);
    for (const TsamplePoint& point : points)
        AddObjectNode(object.get(), Real48(point.x), Real48(point.y));
    SetObjectString(object->name, name);
    return object;
}

// Captions are written centred at a point in the style's label part, as map labels are.
void WriteCaption(TDC& dc, const std::string& caption, const TStyleRec& style, int objectKind, double ppmm,
                  double x, double y) {
    if (caption.empty())
        return;
    TlabelFrame frame;
    frame.pixelsPerMM = ppmm;
    frame.mirror = true;
    DrawObjectLabel(dc, caption, kDisplayLabel, style, objectKind, kCentred, 0, 0, true, x, y, frame);
}

// The point symbol of a sample: y-up, 1 metre a pixel, unturned; devices that cannot turn their
// coordinates take the symbol mirrored and half turned instead of y-up.
void DrawSampleSymbol(TDC& dc, const TStyleRec& style, double ppmm, double x, double y) {
    // DrawStyleSymbol is given y before x, the reverse of this function's own parameters; keep the
    // order when editing either call.
    if (DevicesTurnCoordinates())
        DrawStyleSymbol(dc, style, false, true, ppmm, 1, 0, 0, 0, y, x);
    else
        DrawStyleSymbol(dc, style, false, false, -ppmm, 1, 0, 0, 180, y, x);
}

void DrawPicture(TDC& dc, const std::string& path, const TRect& rectangle) {
    const QString file = QString::fromStdString(path);
    // The extension alone, in either letter case, decides whether the file is played as a metafile
    // or loaded as an image.
    const bool metafile = QFileInfo(file).suffix().compare(QStringLiteral("emf"), Qt::CaseInsensitive) == 0;
    platform::EnhancedMetafile picture;
    QImage image;
    int width = 0;
    int height = 0;
    if (metafile) {
        std::string message;
        if (!picture.LoadFromFile(path, message))
            return;
        width = picture.PixelWidth();
        height = picture.PixelHeight();
    } else {
        if (!image.load(file))
            return;
        width = image.width();
        height = image.height();
    }
    const TRect box = SamplePictureBox(width, height, rectangle);
    // Rounding can flatten an extreme picture to nothing: 1000 by 1 in a 100 by 100 rectangle
    // scales to 100 by 0, and nothing is painted.
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    const platform::BrushSpec oldBrush = dc.SelectBrush(platform::BrushSpec{});
    FillRect(dc, box);
    dc.SelectBrush(oldBrush);
    // Keeps whatever a metafile draws beyond its own frame from spilling over neighbouring
    // samples.
    dc.IntersectClipRect(box.left, box.top, box.right, box.bottom);
    if (metafile)
        platform::PlayMetafile(dc, picture, box);
    else
        dc.StretchBits(box.left, box.top, box.right, box.bottom, image, platform::RopSourceCopy);
    dc.RemoveClip();
}

} // namespace

void DrawTypeSampleRow(TDC& dc, const TRect& rectangle, int state, int kind, int type, TStyleRec sample) {
    SelectNewBrush(dc, (state & kItemSelected) != 0 ? BaseHighlight : BaseWhite);
    FillWholeRect(dc, rectangle);
    RestoreWhiteBrush(dc);
    // The type goes into both fields because the row's kind decides which one is shown: a line
    // sample uses the line type, a symbol sample the symbol code. The style came by value, so the
    // caller's record keeps its own.
    sample.SetLineType(static_cast<uint8_t>(type));
    sample.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(type));
    DrawStyleSample(&dc, dc, kind, 0, "Abc", sample, rectangle);
}

double SamplePixelsPerMM() {
    if (CachedPixelsPerMM == 0)
        CachedPixelsPerMM = PixelsPerMM();
    return CachedPixelsPerMM;
}

// Saves the current scale through SamplePixelsPerMM, so the screen is read now if it has not been
// before. A nested scope saves the outer one's 0.1 and puts it back, so scopes must end in reverse
// order of their start.
TdirectSampleScale::TdirectSampleScale() : m_saved(SamplePixelsPerMM()) {
    CachedPixelsPerMM = kDirectScaleMMPerUnit;
}

TdirectSampleScale::~TdirectSampleScale() {
    CachedPixelsPerMM = m_saved;
}

TStyleRec SampleStyleOf(int kind, const TStyleRec& style, std::string& caption) {
    TStyleRec copy = style;
    // The flags are read for these three kinds only. Other kinds keep their caption, which matters
    // for a picture, where it is the path to load.
    if ((kind == SampleLine && style.Byte(StyleOffset::LabelLines) == 0) ||
        (kind == SamplePolygon && style.Byte(StyleOffset::LabelPolygons) == 0) ||
        (kind == SamplePoint && (style.Byte(StyleOffset::SymbolLabelFlags) & 1) != 0))
        caption.clear();
    if (copy.LabelHeight() < 0)
        copy.SetLabelHeight(kPaperSizeMM);
    if (copy.LineWidth() < 0) {
        copy.SetLineWidth(kPaperLineWidthMM);
        copy.SetWord(StyleOffset::EdgeEffectWidth, kPaperEdgeEffectWidth);
    }
    if (copy.SymbolSize() < 0)
        copy.SetSymbolSize(kPaperSizeMM);
    return copy;
}

// Both curved shapes take 31 points at steps of 12 degrees, so the last one falls back on the
// first at 360 degrees and closes the outline.
std::vector<TsamplePoint> SampleOutline(int shape, const TRect& r) {
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom - 1) / 2.0;
    const double rx = cx - (r.left + 2);
    const double ry = cy - (r.top + 2);
    std::vector<TsamplePoint> points;
    if (shape == 1 || shape == 2) {
        for (int i = 0; i <= 30; ++i) {
            const double angle = i * std::numbers::pi / 15;
            if (shape == 1) {
                points.push_back({cx + rx * std::sin(angle), cy + ry * std::cos(angle)});
            } else {
                // m runs from 1 at the right tip to 0 at the left, and k changes the height along
                // the way, making the leaf fuller on the left. Halfway, m is 0.5 and k is -0.4, so
                // the half height there is 0.7 of ry.
                const double m = (std::cos(angle) + 1) / 2;
                const double k = 1.6 * (1.2 * std::fabs(std::cos(m * std::numbers::pi)) - 0.5 * m);
                points.push_back(
                    {cx + rx * std::cos(angle), cy + ry * std::sin(angle) * (1 + std::fabs(k)) / 2});
            }
        }
        return points;
    }
    const double left = r.left + 2, right = r.right - 2, top = r.top + 6, bottom = r.bottom - 6;
    return {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
}

std::vector<TsamplePoint> SampleLinePoints(const TRect& r) {
    // Whole-number division: a rectangle 30 high swings by 7, not 7.5. The eleven points cover one
    // full sine period, so the line starts and ends on the middle.
    const int amplitude = (r.bottom - r.top) / 4;
    const double middle = (r.top + r.bottom) / 2.0;
    std::vector<TsamplePoint> points;
    for (int i = 0; i <= 10; ++i)
        points.push_back({r.left + i * (r.right - r.left) / 10.0,
                          middle + std::sin(i * std::numbers::pi / 5) * amplitude});
    return points;
}

std::string SampleDataLabelText(const TStyleRec& style) {
    // Each answer carries its own trailing comma, which is why none is added between bold, italic
    // and the label colour below.
    const auto yesNo = [](uint8_t flag) { return flag != 0 ? std::string("yes,") : std::string("no,"); };
    return std::to_string(style.SymbolColour()) + "," + style.FontName() + "," +
           yesNo(style.Byte(StyleOffset::Bold)) + yesNo(style.Byte(StyleOffset::Italic)) +
           std::to_string(style.LabelColour()) + "," +
           FormatFixed(static_cast<double>(style.LabelHeight()), 1) + "," +
           std::to_string(style.LineColour());
}

TRect SamplePictureBox(int pictureWidth, int pictureHeight, const TRect& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0)
        return TRect{r.left, r.top, r.left, r.top};
    // The smaller ratio wins so that both sides fit: a 400 by 200 picture in a 100 by 100
    // rectangle gets 0.25 and becomes 100 by 50.
    const double scale =
        std::min(static_cast<double>(width) / pictureWidth, static_cast<double>(height) / pictureHeight);
    return TRect{r.left, r.top, r.left + static_cast<int>(std::lround(pictureWidth * scale)),
                 r.top + static_cast<int>(std::lround(pictureHeight * scale))};
}

void DrawStyleSample(TDC* canvas, TDC& dc, int kind, int shape, const std::string& caption,
                     const TStyleRec& style, const TRect& rectangle) {
    const double cached = SamplePixelsPerMM();
    // Both conditions are needed: without a canvas the sample is mapped onto dc even while a
    // TdirectSampleScale is alive.
    const bool direct = canvas != nullptr && cached > 0 && cached < kSmallestMappedPixelsPerMM;
    TDC& target = direct ? *canvas : dc;
    const double ppmm = direct ? kDirectUnitsPerMM : cached;
    std::string text = caption;
    TStyleRec copy = SampleStyleOf(kind, style, text);

    const int saved = direct ? 0 : target.SaveState();
    // A zero width or height would give the mapping an empty extent, so such rectangles stay
    // unmapped.
    if (!direct && kind != SamplePicture && rectangle.Width() != 0 && rectangle.Height() != 0)
        MapUpwards(target, rectangle);

    const double l = rectangle.left, t = rectangle.top, r = rectangle.right, b = rectangle.bottom;
    const platform::CanvasRect logical{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
    switch (kind) {
    case SamplePoint: {
        const double x = (l + r) / 2;
        // With y upwards this is two thirds of the way up, leaving room below for the caption.
        // That sits two symbol sizes lower: a 3 mm symbol at 4 pixels per millimetre puts it 24
        // units down.
        const double y = t + 2.0 / 3.0 * (b - t);
        DrawSampleSymbol(target, copy, ppmm, x, y);
        WriteCaption(target, text, copy, ObjectDeleted, ppmm, x, y - 2 * copy.SymbolSize() * ppmm);
        break;
    }
    case SampleText: {
        gobRecPtr object = SampleObject(ObjectText, {{l + 2, t + 5}, {r - 2, t + 5}}, text);
        object->placement = 0;
        // The text height travels as a Real48 in the first bytes of the object's parameters, not
        // in the style.
        Real48(kSampleTextHeight).ToBytes(object->params.data());
        DrawTextObject(&target, *object, &copy, 0, 0, 1, 0, nullptr);
        break;
    }
    case SampleArrow: {
        gobRecPtr object =
            SampleObject(ObjectArrow, {{l + 10, b - 10}, {l + (r - l) / 3, (t + b) / 2}}, text);
        DrawArrowObject(target, *object, copy, 0, 0, 1, cached, true);
        break;
    }
    case SamplePicture:
        DrawPicture(target, text, rectangle);
        break;
    case SampleDataLabel: {
        // The settings text is built from the prepared copy, so a label height held as a ground
        // size reads as 3.0 here.
        gobRecPtr object =
            SampleObject(SampleDataLabel, {{l + 40, b - 10}, {r - 10, b - 10}}, SampleDataLabelText(copy));
        DrawDimensionObject(target, -1, *object, 4.0, 1.0, 0, 0);
        break;
    }
    case SamplePolygonAndSymbol:
    case SamplePolygon: {
        gobRecPtr object = SampleObject(ObjectPolygon, SampleOutline(shape, rectangle), text);
        DrawMapObject(target, *object, copy, 0, 0, 1, ppmm, logical, 0, false);
        WriteCaption(target, text, copy, ObjectPolygon, ppmm, (l + r) / 2, (t + b) / 2);
        if (kind == SamplePolygonAndSymbol) {
            // Changed only after the polygon and its caption are drawn, and only on the copy;
            // codes from 34 up are shown as symbol 0.
            if (copy.SymbolCode() >= 34)
                copy.SetByte(StyleOffset::SymbolCode, 0);
            // Lies outside the rectangle on purpose: for one running from 0 to 40, x is 60.
            // Callers must leave that space free.
            DrawSampleSymbol(target, copy, ppmm, l + 1.5 * (r - l), t + 0.4 * (b - t));
        }
        break;
    }
    case SampleLine: {
        gobRecPtr object = SampleObject(ObjectLine, SampleLinePoints(rectangle), text);
        DrawMapObject(target, *object, copy, 0, 0, 1, ppmm, logical, 0, false);
        WriteCaption(target, text, copy, ObjectLine, ppmm, (l + r) / 2, (t + b) / 2);
        break;
    }
    default:
        break;
    }
    // In direct mode no state was saved, so the clip and text alignment a painter may have changed
    // are reset by hand.
    target.RemoveClip();
    target.SetTextAlign(platform::AlignLeft);
    if (!direct)
        target.RestoreState(saved);
}
