// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of furniture boxes: one box onto any canvas, and every box of a page or map
// project at the end of its drawing.
#include "layout/nFurniture.h"

#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nUtils.h"
#include "layout/nDlgLeg.h"
#include "layout/nFrame.h"
#include "layout/nMeta98.h"
#include "layout/nNorth.h"
#include "layout/nRTF.h"
#include "layout/nScale.h"
#include "layout/nShadow.h"
#include "layout/nWordImage.h"
#include "links/nToken.h"
#include "platform/KeyState.h"
#include "platform/MetafilePlayer.h"
#include "platform/Screen.h"
#include "render/dPaint.h"
#include "styles/nEmf.h"
#include "styles/nMeta.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Draws furniture boxes (titles, legends, scale bars, pictures, text, nested maps) onto a canvas.
// DrawProjectFurniture calls DrawPageFurniture, which loads each box section of a project into one
// reused Tfurniture and calls Draw on it. Draw paints background, content and border in that
// order; most content is first made as a metafile and then played into the box. This global
// carries the project being drawn and the map bounds in view, so a step that draws another project
// has to put the old values back. Nested maps go through an ini file and a render command, and
// their image file is kept until DropMapImage.
TfurnitureState FurnitureState;

namespace {

constexpr int kProcessRender = 1139;
// Draw code compares p with this value exactly. At 10 pixels per millimetre the guide around
// borderless boxes and the buttons are left out, and scale bars take TokenMapScale instead of the
// box's own scale.
constexpr double kPagePixelsPerMM = 10;
constexpr int kMostNestedPages = 3;

// The lower bound of 1 keeps thin lines from rounding away: 0.2 mm at 2 pixels per millimetre is
// 0.4, which rounds to 0 and is raised to 1, while 0.7 mm at 10 gives 7.
int Px(double mm, double pixelsPerMM) {
    return std::max(1, static_cast<int>(std::lround(mm * pixelsPerMM)));
}

// QRect::right() is left + width - 1, so the far edges are computed from the size instead. A QRect
// at 10 with width 100 ends at 110 here, not at 109.
platform::CanvasRect ToCanvas(const QRect& r) {
    return platform::CanvasRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The result is not checked for crossed edges: an inset of more than half the box turns it inside
// out, and PlayMetafileFitted then draws nothing in it.
platform::CanvasRect Inset(const platform::CanvasRect& r, int by) {
    return platform::CanvasRect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Uses whatever pen, brush and mix mode the canvas has at the moment. Callers select a null pen
// first, so that no outline is added to the fill.
void FillPolygon(platform::DeviceContext& canvas, const platform::CanvasRect& r) {
    const platform::CanvasPoint corners[] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    canvas.Polygon(corners, 4);
}

std::string Lower(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniLower(file, section, key, value);
    return value;
}

// Cached map images get names no other box of this run holds and no file of the temporary
// folder has: two boxes never render into one file.
std::string NewMapImageName() {
    // The counter outlives the call, so a name already handed out is not offered again even if its
    // file has not been written yet or has been deleted since.
    static unsigned next = 0;
    for (;;) {
        const std::string name = TempFolder() + "temp" + std::to_string(next++) + ".emf";
        if (!FileIsThere(name))
            return name;
    }
}

// An empty first name matches nothing, not even another empty name, so a box without a file is not
// taken for the view's project.
bool SameFileIgnoringCase(const std::string& a, const std::string& b) {
    return !a.empty() && LowerText(a) == LowerText(b);
}

// A file's picture in the rectangle: a bitmap fitted on white, anything else played as a
// metafile fitted into the rectangle.
void DrawPictureFile(platform::DeviceContext& canvas, const std::string& file, bool bitmap,
                     const platform::CanvasRect& rectangle) {
    // A missing file leaves the rectangle untouched and is no failure: Draw goes on to the border
    // and still returns true. The same goes for a metafile that cannot be loaded, whose message is
    // dropped.
    if (file.empty() || !FileIsThere(file))
        return;
    if (bitmap) {
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
        FillPolygon(canvas, rectangle);
        TRect used{};
        ShowBitmapFile(file, canvas, TRect{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom},
                       used);
        return;
    }
    platform::EnhancedMetafile metafile;
    std::string message;
    if (!metafile.LoadFromFile(file, message))
        return;
    PlayMetafileFitted(canvas, rectangle, metafile);
}

} // namespace

// Hands the rectangle on as it is, without regard to the metafile's proportions. Use it when the
// metafile was made to the size of its target, as for framed maps; PlayMetafileFitted keeps the
// proportions.
void PlayMetafileInto(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                      const platform::EnhancedMetafile& metafile) {
    platform::EnumerateMetafile(canvas, metafile, rectangle, LightMetafileFilter);
}

// Shrinks the rectangle to the metafile's proportions and centres it. A 100 x 50 mm metafile in a
// 300 x 300 rectangle has r = 2 and q = 1, so it keeps the full width, gets a height of 150 and
// starts 75 below the top.
void PlayMetafileFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                        const platform::EnhancedMetafile& metafile) {
    const double mmWidth = metafile.HundredthMmWidth();
    const double mmHeight = metafile.HundredthMmHeight();
    // The sizes are divided by below, so zero must not pass; written as a negated comparison, the
    // test turns away NaN as well.
    if (!(mmWidth > 0) || !(mmHeight > 0) || rectangle.Width() <= 0 || rectangle.Height() <= 0)
        return;
    const double r = mmWidth / mmHeight;
    const double q = static_cast<double>(rectangle.Width()) / rectangle.Height();
    platform::CanvasRect fitted = rectangle;
    if (r > q) {
        const int height = static_cast<int>(std::lround(rectangle.Width() / r));
        fitted.top = rectangle.top + (rectangle.Height() - height) / 2;
        fitted.bottom = fitted.top + height;
    } else {
        const int width = static_cast<int>(std::lround(rectangle.Height() * r));
        fitted.left = rectangle.left + (rectangle.Width() - width) / 2;
        fitted.right = fitted.left + width;
    }
    PlayMetafileInto(canvas, fitted, metafile);
}

// Style 0 means no border: on a page it still gets a dotted grey guide, except at exactly 10
// pixels per millimetre. Styles 4 and 5 add a thin inner line. At p = 10, style 5 has an outer pen
// of 4 pixels and a 2-pixel rectangle 7 pixels further in.
void DrawBoxBorder(platform::DeviceContext& canvas, const platform::CanvasRect& r, int borderStyle,
                   int32_t borderColour, double p, bool onPage) {
    const platform::BrushSpec clear{platform::BrushStyle::Null};
    if (borderStyle == 0) {
        if (!onPage || p == kPagePixelsPerMM)
            return;
        const platform::ColourRef grey = platform::ScreenBitsPerPixel() <= 8
                                             ? platform::RgbColour(192, 192, 192)
                                             : platform::RgbColour(220, 220, 220);
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dot, Px(0.2, p), grey});
        canvas.SelectBrush(clear);
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
        return;
    }
    const auto colour = static_cast<platform::ColourRef>(borderColour);
    double widthMM = 0.2; // narrow, double and shadow
    if (borderStyle == 2 || borderStyle == 5)
        widthMM = 0.4;
    else if (borderStyle == 3)
        widthMM = 0.7;
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, Px(widthMM, p), colour});
    canvas.SelectBrush(clear);
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    if (borderStyle == 4 || borderStyle == 5) {
        const platform::CanvasRect inner = Inset(r, Px(0.7, p));
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, Px(0.2, p), colour});
        canvas.Rectangle(inner.left, inner.top, inner.right, inner.bottom);
    }
}

// Paints an L of two strips, 4 mm wide (40 pixels at p = 10), right of and below the box and
// shifted by the same amount. The right strip includes the corner.
void DrawBoxShadow(platform::DeviceContext& canvas, const platform::CanvasRect& r, double p) {
    const int s = static_cast<int>(std::lround(4 * p));
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(192, 192, 192)});
    // Masking ANDs the grey with what is there, so the map shows through the shadow. It also lets
    // the lower strip overlap the right one by a pixel to close the seam: 192 AND 192 is still
    // 192, so the overlap gets no darker.
    const int mix = canvas.SetMixMode(platform::MixMaskPen);
    FillPolygon(canvas, platform::CanvasRect{r.right, r.top + s, r.right + s, r.bottom + s});
    FillPolygon(canvas, platform::CanvasRect{r.left + s, r.bottom, r.right + 1, r.bottom + s});
    canvas.SetMixMode(mix);
}

// Makes the content of the kinds drawn by code, at 10 units per millimetre whatever the target's
// resolution; the caller scales it by playing it fitted. Other kinds give null. Titles and legends
// read the project in FurnitureState.currentFile, so that must be set first.
std::unique_ptr<platform::EnhancedMetafile> Tfurniture::MakeContentMetafile() {
    const std::string& file = FurnitureState.currentFile;
    if (kind == FurnitureLegend) {
        const std::unique_ptr<Tmeta> page = Tmeta::CreateForPrinter();
        page->Scale = 10;
        page->Width = widthMM;
        page->Height = heightMM;
        page->MappingKind = 0;
        DrawLegendBox(page->PageCanvas(), file, "legend", StyleSetOfProject(file), widthMM, heightMM);
        // The page is ended before its metafile is taken, just as CloseCanvas comes before
        // Metafile for the other kinds below.
        page->EndPage();
        return std::make_unique<platform::EnhancedMetafile>(page->Metafile());
    }
    if (kind != FurnitureTitle && kind != FurnitureScaleBar && kind != FurnitureNorth &&
        kind != FurnitureBullsEye)
        return nullptr;
    Temf emf;
    emf.SetWidthMm(widthMM);
    emf.SetHeightMm(heightMM);
    TmyCanvas& canvas = emf.Canvas();
    const int W = static_cast<int>(std::lround(widthMM * 10));
    const int H = static_cast<int>(std::lround(heightMM * 10));
    if (kind == FurnitureTitle) {
        platform::FontSpec font;
        // A trial height of 100 for measuring only. The final size is derived from the measured
        // width by proportion, so both fonts must use the same sign and the same face, weight and
        // slant.
        font.height = -100;
        font.weight = bold ? 700 : 400;
        font.italic = italic;
        font.face = fontName;
        canvas.SelectFont(font);
        canvas.SetTextColour(static_cast<platform::ColourRef>(std::max(0, fontColour)));
        const std::string text = ExpandTokens(file, "tokens", title);
        platform::CanvasSize extent{};
        EmfTextExtent(canvas, text, extent);
        // The size is 80 % of the box height unless the text is too wide for that. With W = 1000
        // and H = 200 it starts at 160; a text measuring 1000 x 115 has a ratio of 0.115, below
        // 0.24, so the width decides and the size becomes 85. A text measuring 200 x 115 has 0.575
        // and stays at 160.
        int size = static_cast<int>(std::lround(H * 0.8));
        if (extent.width > 0 && W > 0 && static_cast<double>(extent.height) / extent.width <= H * 1.2 / W)
            size = static_cast<int>(std::lround(static_cast<double>(W) / extent.width * 100 * 0.85));
        font.height = -size;
        canvas.SelectFont(font);
        EmfSetTextAlign(canvas, platform::AlignCentre | platform::AlignBaseline);
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        if (textEffect == 0)
            EmfTextOutSpaced(canvas, W / 2, H / 2 + size / 2, text);
        else
            DrawEffectText(canvas, 0, 0, text, textEffect, size, H, W);
    } else if (kind == FurnitureScaleBar) {
        TScaleBarParams params;
        params.fontName = "Arial";
        params.fontHeight = 25;
        params.height = H;
        params.width = W;
        params.unitsPerMM = 10;
        // Draw copies a usable box scale into TokenMapScale before it asks for the content, so
        // both choices normally agree; a box scale of 1, or of zero or less, leaves the earlier
        // TokenMapScale to be used here.
        params.scale = !page || pixelsPerMM == kPagePixelsPerMM ? TokenMapScale : scale;
        DrawScaleBar(canvas, choice, 0, params);
    } else if (kind == FurnitureBullsEye) {
        // The rings are measured in the metafile's own units (10 a millimetre), which the box
        // plays fitted into its rectangle whatever the target's resolution.
        DrawBullsEye(canvas, choice, W / 2, H / 2, std::min(W, H) / 2, 10,
                     !page || pixelsPerMM == kPagePixelsPerMM ? TokenMapScale : scale);
    } else {
        DrawNorthPoint(canvas, choice, false, W / 2.0, H / 2.0, std::min(W, H) / 2.0, 0, false, "Arial",
                       "North", "NESW");
    }
    emf.CloseCanvas();
    return std::make_unique<platform::EnhancedMetafile>(emf.Metafile());
}

// Writes a red outline of the current view, in the location map's coordinates, to the given file.
// Returns false, with nothing written, when there is no location box, no size or no overlap;
// ranges that merely touch do not overlap.
bool Tfurniture::MakeViewRectangle(const std::string& file, int w, int h) {
    if (!locBox || w <= 0 || h <= 0)
        return false;
    const TfurnitureState& view = FurnitureState;
    const bool overlap = view.viewXMin < locBox->xMax && view.viewXMax > locBox->xMin &&
                         view.viewYMin < locBox->yMax && view.viewYMax > locBox->yMin;
    if (!overlap || !(locBox->xMax > locBox->xMin))
        return false;
    // One scale serves both directions, and y is flipped because map north is up. For a location
    // box of 0 to 1000 both ways and w = h = 200, m is 5; a view of x 200 to 400 and y 500 to 700
    // becomes left 40, right 80, top 60, bottom 100.
    const double m = (locBox->xMax - locBox->xMin) / w;
    Temf emf;
    // A tenth of a millimetre per pixel makes one metafile unit equal one pixel, so the
    // coordinates below can be pixels.
    emf.SetWidthMm(w / 10.0);
    emf.SetHeightMm(h / 10.0);
    TmyCanvas& canvas = emf.Canvas();
    canvas.SelectPen(
        platform::PenSpec{platform::PenStyle::Solid, Px(w / 150.0, 1), platform::RgbColour(255, 0, 0)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null});
    const auto at = [](double v) { return static_cast<int>(std::lround(v)); };
    canvas.Rectangle(at((view.viewXMin - locBox->xMin) / m), at((locBox->yMax - view.viewYMax) / m),
                     at((view.viewXMax - locBox->xMin) / m), at((locBox->yMax - view.viewYMin) / m));
    emf.CloseCanvas();
    return emf.SaveToFile(file);
}

// Outlines on the map the area a zoom box shows and joins each box corner to the matching corner
// of the outline. The parameter width is the drawing's and hides the widget's own, which is
// therefore written this->width().
void Tfurniture::DrawZoomLinks(platform::DeviceContext& dc, int left, int width, int top) {
    if (!locBox || kind != FurnitureZoom || width <= 0 || this->width() <= 0)
        return;
    const TfurnitureState& view = FurnitureState;
    const double cx = (locBox->xMin + locBox->xMax) / 2;
    const double cy = (locBox->yMin + locBox->yMax) / 2;
    const double zoom = locBox->zoom > 0 ? locBox->zoom : 1;
    // z is metres per pixel inside the box and v the same for the map. A box 200 pixels wide
    // showing 1000 m at zoom 5 has z = 1; a view of 4000 m over 800 pixels has v = 5, so the
    // outline is 40 pixels wide.
    const double z = (locBox->xMax - locBox->xMin) / (this->width() * zoom);
    const double v = (view.viewXMax - view.viewXMin) / width;
    if (!(v > 0))
        return;
    const int boxLeft = x(), boxTop = y(), boxWidth = this->width(), boxHeight = height();
    const platform::CanvasPoint corners[] = {{boxLeft, boxTop},
                                             {boxLeft + boxWidth, boxTop},
                                             {boxLeft + boxWidth, boxTop + boxHeight},
                                             {boxLeft, boxTop + boxHeight}};
    platform::CanvasPoint mapped[5];
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SelectPen(platform::PenSpec{platform::PenStyle::Dot, 1, platform::RgbColour(255, 0, 0)});
    for (int k = 0; k < 4; ++k) {
        const double X = corners[k].x, Y = corners[k].y;
        mapped[k].x =
            static_cast<int>(std::lround(((X - boxLeft - boxWidth / 2.0) * z + cx - view.viewXMin) / v)) +
            left;
        mapped[k].y =
            static_cast<int>(std::lround((view.viewYMax - (cy - z * (Y - boxTop - boxHeight / 2.0))) / v)) +
            top;
        dc.MoveTo(corners[k].x, corners[k].y);
        dc.LineTo(mapped[k].x, mapped[k].y);
    }
    // The first corner is repeated so that the polyline closes.
    mapped[4] = mapped[0];
    dc.SelectPen(
        platform::PenSpec{platform::PenStyle::Solid, Px(width / 500.0, 1), platform::RgbColour(255, 0, 0)});
    dc.Polyline(mapped, 5);
    // The location box control is laid over the outline just drawn, so it follows each redraw of
    // the links. normalized() keeps the rectangle valid if the corners come out in reverse order.
    locBox->setGeometry(
        QRect(QPoint(mapped[0].x, mapped[0].y), QPoint(mapped[2].x, mapped[2].y)).normalized());
}

// An empty mapImage is what makes Draw render the map again, so this must be called whenever the
// picture is out of date. The file is deleted before its name is forgotten.
void Tfurniture::DropMapImage() {
    if (!mapImage.empty())
        DeleteFileIfThere(mapImage);
    mapImage.clear();
}

// Returns false only when drawing threw; a box that is skipped counts as success. isHidden() is
// also true for a widget that was never shown, so the attribute is tested too: a box hidden on
// purpose is skipped, while the never-shown box of DrawPageFurniture is drawn. p is pixels per
// millimetre, with 0 for the box's zoomed value.
bool Tfurniture::Draw(platform::DeviceContext& canvas, bool atOwnPosition, double p) {
    // Draft mode hides the boxes over the map; a page is still drawn in full.
    if (!ready || (DraftMode && !page) || FurnitureState.scaleChangePending || width() <= 0 ||
        (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return true;
    if (p == 0)
        p = ZoomedPixelsPerMM();
    // Must come before the content is made, because MakeContentMetafile may take its scale from
    // TokenMapScale.
    if (scale != 1 && scale > 0)
        TokenMapScale = scale;
    const int left = atOwnPosition ? x() : 0;
    const int top = atOwnPosition ? y() : 0;
    const platform::CanvasRect box{left, top, left + width(), top + height()};
    const std::string& file = FurnitureState.currentFile;
    // Undone after the try block, so the clip is also removed when a step throws.
    if (hasClipRect)
        PushClipRect(canvas, ToCanvas(clipRect));
    bool drawn = true;
    try {
        // Background.
        if (background == 1 || background == 2) {
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
            canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
            const int mix = canvas.MixModeNow();
            // Style 2 fades what lies below before tinting it: merging ORs in 190, so black rises
            // to 190 and white stays 255. The masking that follows, shared with style 1, lets the
            // faded picture show through the fill colour.
            if (background == 2) {
                canvas.SelectBrush(
                    platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(190, 190, 190)});
                canvas.SetMixMode(platform::MixMergePen);
                FillPolygon(canvas, box);
            }
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                                   static_cast<platform::ColourRef>(fillColour)});
            canvas.SetMixMode(platform::MixMaskPen);
            FillPolygon(canvas, box);
            canvas.SetMixMode(mix);
        } else if (background == 3) {
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                                   static_cast<platform::ColourRef>(fillColour)});
            // Copy mode makes this background opaque whatever mode the canvas arrived with; the
            // earlier mode is put back for later drawing.
            const int mix = canvas.SetMixMode(platform::MixCopyPen);
            FillPolygon(canvas, box);
            canvas.SetMixMode(mix);
        }
        const int b = static_cast<int>(std::lround(borderWidthMM * p));
        const platform::CanvasRect inner = Inset(box, b);
        // Pictures of a page box fill the box the page gave, less the border.
        const platform::CanvasRect pictureRect = hasClipRect ? Inset(ToCanvas(boxRect), b) : inner;
        // Bitmaps fill the box's own rectangle, metafiles the one the page gave. A metafile can
        // carry clipping records of its own, so the base clip is set again after each picture.
        const auto picture = [&](const std::string& f, bool bitmap) {
            DrawPictureFile(canvas, f, bitmap, bitmap ? inner : pictureRect);
            if (hasClipRect)
                RestoreBaseClip(canvas);
        };
        const auto richTextFile = [&](const std::string& f) {
            if (f.empty() || !FileIsThere(f))
                return;
            const std::string emfFile = TempFolder() + "rtf.emf";
            // The renderer takes its tokens from this global, so it points at the project being
            // drawn for the length of the call.
            const std::string savedTokens = RtfTokenFile;
            RtfTokenFile = file;
            RenderRtfToFile(f, emfFile, "", static_cast<int>(std::lround(heightMM * 100 - 20 * b)),
                            static_cast<int>(std::lround(widthMM * 100 - 20 * b)));
            RtfTokenFile = savedTokens;
            picture(emfFile, false);
            // The name is the same for every text box. Left in place, the file would be shown
            // again by a later box whose own rendering wrote nothing.
            DeleteFileIfThere(emfFile);
        };
        const auto mapImageStep = [&](std::string f) {
            if (FileNamePart(f).empty())
                return;
            // A box that refers to the project open in the view shows the file now being drawn
            // instead.
            if (SameFileIgnoringCase(f, FurnitureState.viewProjectFile))
                f = file;
            const int w = box.Width(), h = box.Height();
            // The map is rendered only while no image is kept; later draws replay the file, fitted
            // to the box, until DropMapImage is called.
            if (mapImage.empty() && locBox) {
                const std::string process = TempFolder() + "process.ini";
                double x1 = locBox->xMin, x2 = locBox->xMax, y1 = locBox->yMin, y2 = locBox->yMax;
                // A zoom box keeps the centre of its location box but takes its height from the
                // shape of the control. With an extent of 1000 m, zoom 5 and 400 x 200 pixels, x
                // spans 200 m and y runs 50 m either side of the centre.
                if (kind == FurnitureZoom) {
                    const double cx = (locBox->xMin + locBox->xMax) / 2;
                    const double cy = (locBox->yMin + locBox->yMax) / 2;
                    const double ex = locBox->xMax - locBox->xMin;
                    const double zoom = locBox->zoom > 0 ? locBox->zoom : 1;
                    x1 = cx - ex / (2 * zoom);
                    x2 = cx + ex / (2 * zoom);
                    const double half = w > 0 ? ex * (static_cast<double>(h) / w) / (2 * zoom) : 0;
                    y1 = cy - half;
                    y2 = cy + half;
                }
                mapImage = NewMapImageName();
                IniWriteInteger(process, "process", "width", w - 2 * b);
                IniWriteInteger(process, "process", "height", h - 2 * b);
                IniWriteText(process, "process", "source", f);
                IniWriteText(process, "process", "target", mapImage);
                IniWriteText(process, "process", "with labels", kind == FurnitureZoom ? "yes" : "no");
                IniWriteReal(process, "process", "res", p);
                IniWriteReal(process, "process", "x1", x1);
                IniWriteReal(process, "process", "x2", x2);
                IniWriteReal(process, "process", "y1", y1);
                IniWriteReal(process, "process", "y2", y2);
                // The job is passed through the file, so the cached values must be written out
                // before the command is sent. The image is played straight afterwards.
                FlushIniCache();
                // The render draws another project: what it replaces is put back afterwards.
                const std::string savedProject = PaintProjectFile;
                // file is a reference into FurnitureState, and the view bounds there are needed
                // for the outline below, so the whole state is restored before anything else is
                // drawn.
                const TfurnitureState savedState = FurnitureState;
                SendCommand(kProcessRender, 0);
                PaintProjectFile = savedProject;
                FurnitureState = savedState;
            }
            picture(mapImage, false);
            if (kind == FurnitureLocationMap) {
                const std::string boxFile = TempFolder() + "box.emf";
                // Made to the same inner size as the map image, so that the outline lands on the
                // right place when both are fitted into the same rectangle.
                if (MakeViewRectangle(boxFile, w - 2 * b, h - 2 * b))
                    picture(boxFile, false);
            }
        };

        // A map with its frame (a frame type or a preview scale): drawn into a metafile of the
        // box's pixels at the box's own resolution, then played into the box.
        const auto framedMap = [&] {
            const int w = box.Width(), h = box.Height();
            if (w <= 0 || h <= 0 || !(widthMM > 0))
                return;
            // The default is stored in the location box, not just used for this drawing. The
            // caller has already checked that locBox exists.
            if (locBox->previewScale == 0)
                locBox->previewScale = TframeSettings{}.previewScale;
            const std::unique_ptr<Tmeta> framed = Tmeta::CreateForPrinter();
            framed->Scale = 10;
            framed->Width = w / 10.0;
            framed->Height = h / 10.0;
            framed->MappingKind = 0;
            // A box of 400 x 200 pixels that is 80 mm wide gives 5 pixels per millimetre, so the
            // call gets 40 for the height and 80 for the width, height first.
            const double boxPixelsPerMM = w / widthMM;
            const std::string section = SectionName();
            DrawFramedMapBox(framed->PageCanvas(), file, section, false, true, true, boxPixelsPerMM,
                             h / boxPixelsPerMM, w / boxPixelsPerMM, 0, 0, locBox->previewScale,
                             IniDoubleOr(file, section, "frame-preview y", 0),
                             IniDoubleOr(file, section, "frame-preview x", 0));
            framed->EndPage();
            const platform::EnhancedMetafile metafile(framed->Metafile());
            PlayMetafileInto(canvas, box, metafile);
            if (hasClipRect)
                RestoreBaseClip(canvas);
        };

        switch (kind) {
        case FurnitureTitle:
            if (title.empty())
                break;
            [[fallthrough]];
        case FurnitureScaleBar:
        case FurnitureNorth:
        case FurnitureBullsEye:
        case FurnitureLegend:
            if (auto content = MakeContentMetafile())
                PlayMetafileFitted(canvas, inner, *content);
            break;
        case FurnitureBitmap:
            picture(fileName, true);
            break;
        case FurnitureEmf:
            picture(fileName, false);
            break;
        case FurnitureRtfPanel:
            // Text typed into the panel is saved to a temporary file, so it takes the same path as
            // a box with an RTF file.
            if (richText && richText->Size() > 0) {
                const std::string panel = TempFolder() + "panel.rtf";
                if (richText->SaveToFile(panel))
                    richTextFile(panel);
                DeleteFileIfThere(panel);
            }
            break;
        case FurnitureLocationMap:
        case FurnitureZoom:
            mapImageStep(fileName);
            break;
        case FurnitureButton:
            if (!title.empty()) {
                platform::FontSpec font;
                // The font height and the offset of 4 are fixed and do not grow with p, unlike the
                // other kinds of content.
                font.height = 16;
                font.weight = 700;
                font.face = "Arial";
                canvas.SelectFont(font);
                canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
                canvas.SetTextColour(0);
                const unsigned align = canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
                canvas.TextOut(box.left + box.Width() / 2, box.top + 4, title);
                canvas.SetTextAlign(align);
            }
            break;
        case FurnitureGeo:
        case FurnitureMap:
            if (locBox && (locBox->frameType > 0 || locBox->previewScale != 0))
                framedMap();
            else if (locBox)
                mapImageStep(fileName);
            break;
        case FurnitureRtf:
            richTextFile(fileName);
            break;
        case FurnitureDoc:
            if (!fileName.empty() && FileIsThere(fileName)) {
                const std::string docEmf = TempFolder() + "doc.emf";
                // The converter may change the ratio; the box adopts it only when the conversion
                // succeeded.
                double ratio = aspectRatio;
                std::string message;
                if (DocumentToEmf(fileName, docEmf, ratio, message)) {
                    aspectRatio = ratio;
                    picture(docEmf, false);
                }
                DeleteFileIfThere(docEmf);
            }
            break;
        default:
            break;
        }
        // The border comes last so that no content covers it. A step that throws skips it.
        DrawBoxBorder(canvas, box, borderStyle, borderColour, p, page);
    } catch (const std::exception&) {
        drawn = false;
    }
    if (hasClipRect)
        PopClipRect(canvas);
    return drawn;
}

// Loads and draws the boxes in number order, so later ones lie on top. Draft mode and the hidden
// flag suppress them on maps but not on pages. Of kind, only whether it is above zero matters.
void DrawPageFurniture(platform::DeviceContext& dc, const std::string& projectFile,
                       const platform::CanvasRect& R, int kind, double p, double scale) {
    const bool isPage = Lower(projectFile, "project", "type") == "page";
    if ((DraftMode || FurnitureState.hidden) && !isPage)
        return;
    // A map box may show a page whose boxes show pages in turn, or the page itself: the
    // nesting is cut off instead of recursing without end.
    static int depth = 0;
    // Calls at depth 0, 1 and 2 draw; a fourth level returns at once and leaves its boxes out. The
    // guard object lowers the count again on every way out, exceptions included.
    if (depth >= kMostNestedPages)
        return;
    struct Nesting {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    // While this flag is set Draw skips every box. It is cleared before the copy is taken and
    // stays cleared afterwards.
    FurnitureState.scaleChangePending = false;
    const TfurnitureState saved = FurnitureState;
    FurnitureState.currentFile = projectFile;
    const int boxes = IniColourOr(projectFile, "Map", "boxes", 0);
    if (kind > 0 && boxes > 0 && p > 0) {
        Tfurniture box;
        box.ready = true;
        box.scale = scale;
        box.page = isPage;
        box.pixelsPerMM = p;
        // Metres per pixel: at 1:25000 and 10 pixels per millimetre m is 2.5, so a drawing 2000
        // pixels wide reaches 2500 m either side of the centre.
        const double m = scale / 1000 / p;
        const double centreX = IniReal(projectFile, "Map", "centre x");
        const double centreY = IniReal(projectFile, "Map", "centre y");
        FurnitureState.viewXMin = centreX - R.Width() * m / 2;
        FurnitureState.viewXMax = centreX + R.Width() * m / 2;
        FurnitureState.viewYMin = centreY - R.Height() * m / 2;
        FurnitureState.viewYMax = centreY + R.Height() * m / 2;
        const QRect drawing(R.left, R.top, R.Width(), R.Height());
        for (int n = 1; n <= boxes; ++n) {
            // Skips a box instead of leaving the loop. The key is tested for each box, so drawing
            // resumes with the next one once it is released.
            if (platform::IsKeyDown(platform::KeyEscape))
                continue;
            box.number = n;
            // One bad box is reported and passed over. Its file name and image are cleared because
            // the same object is loaded with the next section.
            if (!box.LoadFromSection(projectFile, drawing, p)) {
                ShowErrorValues2("* " + box.fileName, 1, p);
                box.fileName.clear();
                box.DropMapImage();
                continue;
            }
            if (box.kind == FurnitureButton && p == kPagePixelsPerMM) {
                box.fileName.clear();
                continue;
            }
            // Drawn before the shadow and the box itself, so the box is painted over the ends of
            // the lines that start at its corners.
            if (box.kind == FurnitureZoom)
                box.DrawZoomLinks(dc, R.left, R.Width(), R.top);
            const platform::CanvasRect own{box.x(), box.y(), box.x() + box.width(), box.y() + box.height()};
            if (box.borderStyle == 6)
                DrawBoxShadow(dc, own, p);
            // Turns on the clipping in Draw, which keeps content inside the drawing, and makes
            // metafiles fill boxRect. It is set after loading because boxRect is the geometry the
            // section gave.
            box.hasClipRect = true;
            box.clipRect = drawing;
            box.boxRect = box.geometry();
            if (!box.Draw(dc, true, p))
                ShowError("Redraw failed [5]: Furniture box " + std::to_string(n) +
                          ", type: " + Lower(projectFile, box.SectionName(), "type"));
            box.fileName.clear();
            // Every box of the page renders its own map: the shared box keeps no image.
            box.DropMapImage();
        }
    }
    // When this call came from a map box on another page, the outer drawing still needs its own
    // bounds and file for the boxes that follow.
    FurnitureState.viewXMin = saved.viewXMin;
    FurnitureState.viewYMin = saved.viewYMin;
    FurnitureState.viewXMax = saved.viewXMax;
    FurnitureState.viewYMax = saved.viewYMax;
    FurnitureState.currentFile = saved.currentFile;
}

void DrawProjectFurniture(platform::DeviceContext& dc, const std::string& projectFile,
                          const platform::CanvasRect& rectangle, double scale, double pixelsPerMM, int mode) {
    try {
        // The last three arguments go on in another order: mode becomes kind, followed by pixels
        // per millimetre and then scale.
        DrawPageFurniture(dc, projectFile, rectangle, mode, pixelsPerMM, scale);
    } catch (const std::exception&) {
        // A box reports its own failures; the drawing of the project goes on.
    }
}
