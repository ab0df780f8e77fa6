// SPDX-License-Identifier: GPL-3.0-or-later
// The editing state's overlay: the display picture composed from a stored map picture with the
// live selection, the digitised points, their marks and the edit box, and the rubber band drawn
// over a copy of it on every mouse move. Nothing here redraws the map.
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "links/nWebLayer.h"
#include "platform/Canvas.h"
#include "render/nDrawText.h"
#include "vector/bPoly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Beyond real coordinates, so the first point drawn replaces both the minimum and the maximum.
constexpr double kNoExtent = 9.9e32;
// Segments that are no longer than this on screen are drawn without their length, which would
// cover them.
constexpr int kShortestMeasuredPixels = 20;

platform::ColourRef Blue() {
    return platform::RgbColour(0, 0, 255);
}
platform::ColourRef Red() {
    return platform::RgbColour(255, 0, 0);
}

// The flag sits on the last point of a part, so a start is recognised by its predecessor. With the
// flag on point 2 of five, the parts are points 0 to 2 and 3 to 4.
bool StartsPart(const TliveList& points, size_t i) {
    return i == 0 || (points[i - 1].flags & LivePartEnd);
}

// With these tools the points are ends of separate rays to the pointer, so they are never joined
// to each other.
bool IsStarTool(int tool) {
    return tool == LiveToolStarTape || tool == LiveToolStarDimension;
}

// The pen is twice as wide as the given width, which therefore reaches to either side of the line.
platform::PenSpec BandPen(int width) {
    platform::PenSpec pen;
    pen.colour = platform::RgbColour(240, 240, 240);
    pen.width = 2 * width;
    return pen;
}

// The picture `source` copied into `target` without a new allocation when their sizes agree.
void CopyPicture(const QImage& source, QImage& target) {
    // Equal size and format let the existing memory be reused, which matters on a copy made at
    // each mouse move. A null source has no data to copy and takes the other way.
    if (source.size() == target.size() && source.format() == target.format() && !source.isNull()) {
        std::memcpy(target.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        return;
    }
    // A deep copy, so that drawing on the target can't change the source picture.
    target = source.copy();
}

} // namespace

// More than a conversion: it applies the running edit transform and widens the drawn extent, which
// DrawEditBox later uses as the box. Calling it for something that is not part of the edited
// object would enlarge that box.
void Tlive::WorldToPixel(double x, double y, int& px, int& py) {
    TransformPoint(x, y);
    drawnMinX = std::min(drawnMinX, x);
    drawnMaxX = std::max(drawnMaxX, x);
    drawnMinY = std::min(drawnMinY, y);
    drawnMaxY = std::max(drawnMaxY, y);
    // A scale not yet set counts as 1, which avoids a division by zero.
    const double m = metresPerPixel > 0 ? metresPerPixel : 1;
    // Rounded to the nearest pixel: with viewLeft 1000 and 2 metres per pixel, x 1101 lies at 50.5
    // and goes to column 51.
    px = static_cast<int>(std::lround((x - viewLeft) / m));
    py = static_cast<int>(std::lround((viewTop - y) / m));
}

// Builds the display picture from the bottom up: stored map, selection, web marks, split parts,
// points with their marks, edit box. Later layers cover earlier ones, so the order of the steps
// matters.
void Tlive::Paint() {
    // Emptied on each paint, so the edit box follows the points when they shrink or move back and
    // not only when they spread.
    drawnMinX = drawnMinY = kNoExtent;
    drawnMaxX = drawnMaxY = -kNoExtent;
    if (!panel)
        return;
    const bool liveContent = live && (live->HasContent() || live->HasMarkers() || live->HasFound());
    const bool grid = IniReal(PathOfConfigFile(), "defaults", "grid side") > 0;
    QImage& display = panel->DisplayPicture();
    // The panel keeps two stored pictures. The live one is taken when the layer has something to
    // show or a grid is switched on, and the plain one otherwise.
    CopyPicture(liveContent || grid ? panel->LivePicture() : panel->Picture(), display);
    {
        // The canvas lives only in this block, so drawing on the picture has ended before the
        // panel shows it.
        platform::PainterCanvas canvas(&display);
        if (live)
            live->DrawSelection(canvas);
        // The news pages' marks go over the map and the selection, under the digitised points.
        DrawWebLayer(canvas, display.width(), display.height(), viewLeft, viewTop, metresPerPixel);
        if (!m_splitParts.empty()) {
            // The lines split off the object in edit join the drawing with the edit; till then
            // they are shown here.
            platform::PenSpec pen;
            pen.colour = Blue();
            canvas.SelectPen(pen);
            // Converted here and not through WorldToPixel: split parts must neither follow the
            // running transform nor widen the extent of the edit box.
            const double m = metresPerPixel > 0 ? metresPerPixel : 1;
            for (const TsplitPart& part : m_splitParts) {
                std::vector<platform::CanvasPoint> line;
                for (const gobNodeRec* v = part.object->first.get(); v; v = v->next.get())
                    line.push_back({static_cast<int>(std::lround((v->x.ToDouble() - viewLeft) / m)),
                                    static_cast<int>(std::lround((viewTop - v->y.ToDouble()) / m))});
                if (line.size() > 1)
                    canvas.Polyline(line.data(), static_cast<int>(line.size()));
            }
        }
        if (!points.empty()) {
            const int tool = Tool();
            // Thick lines get marks 2 pixels larger on each side, so that the line doesn't hide
            // them.
            const int e = lineOption == 1 ? 2 : 0;
            if (tool == LiveToolDataQuery && queryBandWidth > 0) {
                canvas.SelectPen(BandPen(queryBandWidth));
                // The light grey is masked into the picture: a white pixel turns to 240 and a
                // black one stays black, so the map shows through the band. Masking twice changes
                // nothing more, so crossings are no darker.
                const int mix = canvas.SetMixMode(platform::MixMaskPen);
                for (size_t i = 0; i < points.size(); ++i) {
                    int px = 0, py = 0;
                    WorldToPixel(points[i].x, points[i].y, px, py);
                    if (StartsPart(points, i))
                        canvas.MoveTo(px, py);
                    else
                        canvas.LineTo(px, py);
                }
                // Put back before the lines and marks, which are to cover the map in their own
                // colour.
                canvas.SetMixMode(mix);
            }
            platform::PenSpec pen;
            pen.colour = Blue();
            pen.width = lineOption == 1 ? 3 : 1;
            canvas.SelectPen(pen);
            canvas.SelectBrush({platform::BrushStyle::Solid, Red()});
            if (!IsStarTool(tool)) {
                // Each part as one polyline: thousands of points drawn segment by segment would
                // not keep up with the mouse.
                std::vector<platform::CanvasPoint> part;
                part.reserve(points.size());
                for (size_t i = 0; i < points.size(); ++i) {
                    int px = 0, py = 0;
                    WorldToPixel(points[i].x, points[i].y, px, py);
                    if (StartsPart(points, i)) {
                        // A new start means the part before it is complete and can be drawn. A
                        // part of a single point has no line, only its mark.
                        if (part.size() > 1)
                            canvas.Polyline(part.data(), static_cast<int>(part.size()));
                        part.clear();
                    }
                    part.push_back({px, py});
                }
                // The last part has no start after it, so the loop leaves it undrawn.
                if (part.size() > 1)
                    canvas.Polyline(part.data(), static_cast<int>(part.size()));
                if (!part.empty())
                    canvas.MoveTo(part.back().x, part.back().y);
            }
            if (vertexMarkStyle > 0) {
                // Style 2 draws red outlines, a circle on the first point and squares on the
                // others. Other styles above 0 tell part starts and key vertices apart from plain
                // points.
                if (vertexMarkStyle == 2) {
                    pen.colour = Red();
                    canvas.SelectPen(pen);
                }
                // The plain marks, nearly all of them, go in one call as squares filled in the
                // brush colour.
                std::vector<platform::CanvasPoint> squares;
                std::vector<int> corners;
                for (size_t i = 0; i < points.size(); ++i) {
                    int px = 0, py = 0;
                    WorldToPixel(points[i].x, points[i].y, px, py);
                    if (vertexMarkStyle == 2) {
                        if (i == 0) {
                            const platform::BrushSpec brush =
                                canvas.SelectBrush({platform::BrushStyle::Null});
                            canvas.Ellipse(px - 4 - e, py - 4 - e, px + 4 + e, py + 4 + e);
                            canvas.SelectBrush(brush);
                        } else {
                            const platform::BrushSpec brush =
                                canvas.SelectBrush({platform::BrushStyle::Null});
                            canvas.Rectangle(px - 3 - e, py - 3 - e, px + 3 + e, py + 3 + e);
                            canvas.SelectBrush(brush);
                        }
                        continue;
                    }
                    // Part starts are filled circles and key vertices hollow squares. With the
                    // star tools no parts are drawn, so their points get no start circle.
                    if (StartsPart(points, i) && !IsStarTool(tool)) {
                        canvas.Ellipse(px - 4 - e, py - 4 - e, px + 4 + e, py + 4 + e);
                    } else if (points[i].flags & LiveKeyVertex) {
                        const platform::BrushSpec brush = canvas.SelectBrush({platform::BrushStyle::Null});
                        canvas.Rectangle(px - 3 - e, py - 3 - e, px + 3 + e, py + 3 + e);
                        canvas.SelectBrush(brush);
                    } else {
                        // As a rectangle from (px - 2 - e, py - 2 - e) to (px + 2 + e, py + 2 + e),
                        // its right and bottom edges outside.
                        const int low = -2 - e, high = 2 + e;
                        // Four corners per mark, matched by one count of 4 in the list of corners.
                        // At column 50 with e at 0 the square runs from 48 to 52.
                        squares.insert(squares.end(), {{px + low, py + low},
                                                       {px + high, py + low},
                                                       {px + high, py + high},
                                                       {px + low, py + high}});
                        corners.push_back(4);
                    }
                }
                if (!corners.empty()) {
                    // Filled without an edge: the fill covers the pixels from the low corner up
                    // to, not including, the high one, as the rectangle would.
                    const platform::PenSpec old = canvas.SelectPen({platform::PenStyle::Null});
                    // Squares of close vertices overlap. Under the winding rule the overlap stays
                    // filled, while the alternating rule would leave holes there.
                    const platform::PolyFillMode fill =
                        canvas.SetPolyFillMode(platform::PolyFillMode::Winding);
                    canvas.PolyPolygon(squares.data(), corners.data(), static_cast<int>(corners.size()));
                    canvas.SetPolyFillMode(fill);
                    canvas.SelectPen(old);
                }
            }
            if ((tool == LiveToolText || tool == LiveToolEditObject) && live && live->current) {
                // The edited object's nodes are rebuilt from the points on each paint, with the
                // transform applied. The object thus shows the preview, while the points keep the
                // untransformed positions.
                gobRec& edited = *live->current;
                // Without this, each paint would add another full set of nodes to the object.
                ClearObjectNodes(&edited);
                for (const TlivePoint& p : points) {
                    double x = p.x;
                    double y = p.y;
                    TransformPoint(x, y);
                    AddObjectNodeFlagged(&edited, static_cast<uint8_t>(p.flags), x, y);
                }
            }
            // Comes last because it needs both results from above: the drawn extent gathered by
            // WorldToPixel and the rebuilt nodes, from which the label position is found.
            if (tool == LiveToolEditObject)
                DrawEditBox(canvas);
        }
    }
    // Replaces a rubber band that may have been on show, so the band disappears with the next full
    // paint.
    panel->SetShownPicture(&display);
    panel->Paint();
}

// Gives the edit box what the edited kind needs: the drawn extent for lines and polygons, the
// single position for symbols. Without a current object nothing is drawn.
void Tlive::DrawEditBox(platform::DeviceContext& canvas) {
    if (!editBox || !live || !live->current)
        return;
    gobRec& edited = *live->current;
    const int width = panel ? panel->width() : 0;
    const int height = panel ? panel->height() : 0;
    if (edited.kind == ObjectLine || edited.kind == ObjectPolygon) {
        long double lx = 0, ly = 0;
        LabelPoint(&edited, lx, ly, true);
        editBox->Draw(canvas, width, height, edited.kind, viewLeft, viewTop, metresPerPixel, drawnMinX,
                      drawnMinY, drawnMaxX, drawnMaxY, 0, static_cast<double>(lx), static_cast<double>(ly));
    } else if (edited.kind == ObjectPoint && !points.empty()) {
        // Symbol label offsets are millimetres on paper. At 4 pixels per millimetre and 0.5 metres
        // per pixel, one millimetre is 2 metres, and an offset of 3 becomes 6 metres.
        const double metresPerMM = PixelsPerMM() * metresPerPixel;
        double x = points[0].x;
        double y = points[0].y;
        // The box must sit on the symbol as it is being dragged, so the first point gets the same
        // transform as in the drawing.
        TransformPoint(x, y);
        editBox->Draw(canvas, width, height, edited.kind, viewLeft, viewTop, metresPerPixel, x, y, x, y,
                      edited.angle / 10.0, x + edited.labelDx.ToDouble() * metresPerMM,
                      y + edited.labelDy.ToDouble() * metresPerMM);
    } else if (edited.kind == ObjectText) {
        // The box's own Draw is not called for texts, so the kind is set here by hand. The text is
        // drawn from the lower left corner of the view, whose y is viewTop less the height in
        // metres.
        editBox->kind = edited.kind;
        DrawTextObject(&canvas, edited, nullptr, viewLeft, viewTop - height * metresPerPixel, metresPerPixel,
                       height, nullptr);
    } else {
        editBox->kind = edited.kind;
    }
}

// The ends are drawn where the transform puts them, but the length is taken from the coordinates
// as given.
void Tlive::DrawMeasuredSegment(platform::DeviceContext& canvas, double ax, double ay, double bx, double by) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToPixel(ax, ay, x1, y1);
    WorldToPixel(bx, by, x2, y2);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
    const double length = std::hypot(bx - ax, by - ay);
    // At 0.5 metres per pixel a segment must be longer than 10 metres to get its text. The scale
    // is tested first because it divides.
    if (metresPerPixel > 0 && length / metresPerPixel > kShortestMeasuredPixels) {
        const unsigned align = canvas.SetTextAlign(platform::AlignCentre | platform::AlignBottom);
        const platform::BackgroundMode background =
            canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        // Centred on the middle of the segment, with the bottom of the text 6 pixels above it, so
        // the line doesn't run through the figures.
        canvas.TextOut((x1 + x2) / 2, (y1 + y2) / 2 - 6, GroundLengthTextWithUnit(length));
        canvas.SetBackgroundMode(background);
        canvas.SetTextAlign(align);
    }
}

// Needs at least one point to start from. It draws on its own picture, so a mouse move costs a
// picture copy and a few lines instead of a full Paint.
void Tlive::DrawRubberBand(double x, double y) {
    if (points.empty() || !panel)
        return;
    QImage& band = panel->BandPicture();
    const QImage* shown = panel->ShownPicture();
    // The copy must come from a picture without a band. If the band itself is on show, the display
    // picture is taken, or the bands of earlier moves would pile up.
    CopyPicture(shown && shown != &band ? *shown : panel->DisplayPicture(), band);
    {
        platform::PainterCanvas canvas(&band);
        const int tool = Tool();
        const TlivePoint& last = points.back();
        if (tool == LiveToolDataQuery && queryBandWidth > 0) {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            WorldToPixel(last.x, last.y, x1, y1);
            WorldToPixel(x, y, x2, y2);
            canvas.SelectPen(BandPen(queryBandWidth));
            const int mix = canvas.SetMixMode(platform::MixMaskPen);
            canvas.MoveTo(x1, y1);
            canvas.LineTo(x2, y2);
            canvas.SetMixMode(mix);
        }
        platform::PenSpec pen;
        pen.colour = Blue();
        pen.style = platform::PenStyle::Dot;
        canvas.SelectPen(pen);
        canvas.SelectBrush({platform::BrushStyle::Null});
        canvas.SetTextColour(Blue());
        // One measured segment from every point to the pointer, where the other tools start from
        // the last point or the first.
        if (IsStarTool(tool)) {
            for (const TlivePoint& p : points)
                DrawMeasuredSegment(canvas, p.x, p.y, x, y);
        } else if (tool == LiveToolCircle || tool == LiveToolQueryCircle || tool == LiveToolSelectCircle) {
            int cx = 0, cy = 0;
            WorldToPixel(points[0].x, points[0].y, cx, cy);
            // The first point is the centre. The radius is measured on the ground and then
            // converted, so it agrees with the length written on the segment.
            const int r =
                static_cast<int>(std::lround(std::hypot(x - points[0].x, y - points[0].y) / metresPerPixel));
            canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
            DrawMeasuredSegment(canvas, points[0].x, points[0].y, x, y);
        } else if (tool == LiveToolSimpleDimension || tool == LiveToolChainDimension) {
            DrawMeasuredSegment(canvas, last.x, last.y, x, y);
        } else {
            platform::PenSpec dashed;
            dashed.colour = Blue();
            dashed.style = platform::PenStyle::User;
            dashed.cap = platform::PenCap::Flat;
            dashed.width = lineOption == 1 ? 3 : 1;
            // The dashes grow with the width, or a thick line would look almost unbroken.
            const uint32_t dash = lineOption == 1 ? 6 : 3;
            dashed.dashes = {dash, dash};
            canvas.SelectPen(dashed);
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            WorldToPixel(last.x, last.y, x1, y1);
            WorldToPixel(x, y, x2, y2);
            canvas.MoveTo(x1, y1);
            canvas.LineTo(x2, y2);
        }
        pen.style = platform::PenStyle::Solid;
        canvas.SelectPen(pen);
    }
    // From now on the band is the shown picture, which is what the test at the copy above meets on
    // the next move.
    panel->SetShownPicture(&band);
    panel->Paint();
}
