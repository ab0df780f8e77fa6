// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nSurfDraw.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nUtils.h"
#include "platform/GradientFill.h"
#include "render/ProjectFile.h"
#include "styles/TStyleRec.h"
#include "surface/nGradient.h"
#include "surface/nSurface.h"
#include "surface/nsBase.h"
#include "vector/bgeom.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using platform::ColourRef;
using platform::RgbColour;

// Draws a height surface, either a grid or a triangle network, in plan: shaded triangles in one
// pass, contour lines in the next. `DrawSurfaceLayer` fills a `TsurfPlan` from the project's keys
// and calls `Draw`, which prepares pen, light and target canvases and hands over to `DrawGrid` or
// `DrawNetwork`. Those two break the surface into triangles for the shared fill and contour
// methods, which rely on the canvas pointers and flags set by `Draw`. `TSurfLayer` is separate: it
// keeps a layer's surfaces open to answer height, slope and aspect at a point.
constexpr ColourRef kBlack = RgbColour(0, 0, 0);
constexpr ColourRef kWhite = RgbColour(255, 255, 255);
constexpr ColourRef kYellow = RgbColour(255, 255, 0);
// Far beyond any canvas, yet well inside the range of a pixel coordinate.
constexpr double kFarthestPixel = 1e8;
// More contour levels than this across a surface would take longer than anyone waits and draw
// nothing that could be seen: such a spacing draws no contours.
constexpr double kMostLevels = 100000;

// The value is limited before the cast, because converting a double outside the range of int is
// undefined in C++. Fractions are cut toward zero, so 12.9 and 12.1 both give 12.
int PixelOf(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -kFarthestPixel, kFarthestPixel)));
}

// A crossing of the level on the edge from a to b.
TplanCorner Crossing(const TplanCorner& a, const TplanCorner& b, double level) {
    // Equal heights would divide by zero below; either end will do, so the first is taken.
    if (a.z == b.z)
        return a;
    // Between heights 10 and 20 a level of 15 gives a share of 0.5, the middle of the edge.
    const double share = (level - a.z) / (b.z - a.z);
    return {a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share, level};
}

} // namespace

platform::PenSpec MakeContourPen(ColourRef colour) {
    platform::PenSpec pen;
    pen.style = platform::PenStyle::Solid;
    pen.width = 1;
    pen.colour = colour;
    pen.cap = platform::PenCap::Flat;
    return pen;
}

// The surface object exists from the start, even before `Open`, so the other methods use it
// without a null test.
TsurfPlan::TsurfPlan() : m_surface(std::make_unique<Tsurface>()) {}

TsurfPlan::~TsurfPlan() = default;

bool TsurfPlan::Open(const std::string& surfaceFile) {
    return m_surface->Open(surfaceFile);
}

ColourRef TsurfPlan::HeightColour(double z) const {
    const double low = m_surface->ZMin();
    const double high = m_surface->ZMax();
    // Tested ahead of the flat surface, so that missing heights show yellow there too.
    if (z == m_surface->NullValue())
        return kYellow;
    // Without a height range the custom blend would divide by zero.
    if (high - low == 0)
        return kBlack;
    switch (colourMode) {
    case kColourCustom:
        // With heights from 100 to 300, a z of 150 lies 25 percent of the way from the low to the
        // high colour.
        return BlendColours(lowColour, highColour, (z - low) / (high - low) * 100);
    case kColourLocalDefault:
        if (high == 0)
            return kBlack;
        // Stretches the altitude scale so that the highest point takes the colour of 6000: with a
        // maximum of 1500, a z of 750 is coloured as 3000.
        return AltitudeColour(z * 6000 / high);
    case kColourGlobalDefault:
        // Uses the height as it is, so equal heights get equal colours on different surfaces.
        return AltitudeColour(z);
    default:
        return kBlack;
    }
}

ColourRef TsurfPlan::SlopeColour(double gradient) const {
    return BlendColours(lowColour, highColour, 100 * gradient);
}

// The sign selects the manner: a positive fade blends toward white, a negative one turns the
// colour grey first. With -40, the colour (90, 120, 150) becomes grey 120 and is then blended 40
// percent toward white.
ColourRef TsurfPlan::FadeColour(ColourRef colour) const {
    if (fade == 0)
        return colour;
    if (fade > 0)
        return BlendColours(colour, kWhite, fade);
    const int grey = (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
    return BlendColours(RgbColour(grey, grey, grey), kWhite, -static_cast<double>(fade));
}

// Needs `metresPerPixel` above 0. Ground heights on the map grow upward and pixel rows downward,
// hence the flip: with the view's bottom at 1000, 10 metres per pixel and a rectangle bottom of
// 400, y = 1500 gives 50 and then 350.
void TsurfPlan::GroundToPixel(double x, double y, int& px, int& py) const {
    px = PixelOf((x - viewLeftX) / metresPerPixel);
    py = PixelOf((y - viewBottomY) / metresPerPixel);
    if (flip)
        py = pixelRect.bottom - py;
}

// The steps build on one another: base colour, shadow, paleness, fade. Shading comes before the
// paling, so that the shadow is paled along with the colour. Without a colour mode the base is
// white and the shadow alone shows.
ColourRef TsurfPlan::CornerColour(double x, double y, double z) {
    ColourRef colour = kWhite;
    // The range test relies on the three height modes having neighbouring values, with custom
    // first and global default last.
    if (colourMode >= kColourCustom && colourMode <= kColourGlobalDefault)
        colour = HeightColour(z);
    else if (colourMode == kColourSlope && m_light)
        colour = SlopeColour(m_light->SlopeAt(*m_surface, x, y));
    if (withShadow && m_light) {
        // A face turned a right angle from the light darkens by the whole strength, one turned
        // away by twice that.
        const double share = m_light->IllumAngle(*m_surface, x, y) * 2 / std::numbers::pi;
        colour = BlendColours(colour, kBlack, shadowStrength * share);
    }
    if (paleness != 0)
        colour = BlendColours(colour, kWhite, paleness);
    return FadeColour(colour);
}

void TsurfPlan::FillColoured(const TplanCorner* corners, const ColourRef* colours) {
    platform::CanvasPoint pixels[4];
    for (int i = 0; i < 3; ++i)
        GroundToPixel(corners[i].x, corners[i].y, pixels[i].x, pixels[i].y);
    // With fills switched off the triangle can still be outlined. The two go to different canvases
    // when `Draw` collects the fills in an image.
    if (m_fills)
        GradientTriangle(*m_fillCanvas, pixels[0].x, pixels[0].y, colours[0], pixels[1].x, pixels[1].y, colours[1],
                         pixels[2].x, pixels[2].y, colours[2]);
    if (triangleOutlines)
        m_lineCanvas->Polyline(pixels, 3);
}

void TsurfPlan::FillTriangle(const TplanCorner& a, const TplanCorner& b, const TplanCorner& c) {
    const TplanCorner corners[3] = {a, b, c};
    ColourRef colours[3] = {kWhite, kWhite, kWhite};
    // Corner colours may need slope and light from the surface, so they are worked out only when
    // something will be filled.
    if (m_fills)
        for (int i = 0; i < 3; ++i)
            colours[i] = CornerColour(corners[i].x, corners[i].y, corners[i].z);
    FillColoured(corners, colours);
}

void TsurfPlan::Segment(const TplanCorner& from, const TplanCorner& to) {
    int x1, y1, x2, y2;
    GroundToPixel(from.x, from.y, x1, y1);
    GroundToPixel(to.x, to.y, x2, y2);
    // Both ends in one pixel leave nothing to draw, as happens where a contour just touches a
    // corner.
    if (x1 == x2 && y1 == y2)
        return;
    m_lineCanvas->MoveTo(x1, y1);
    m_lineCanvas->LineTo(x2, y2);
}

void TsurfPlan::ContourTriangle(const TplanCorner& a, const TplanCorner& b, const TplanCorner& c) {
    // Written as a negation so that a spacing that is not a number is refused together with 0 and
    // negative ones.
    if (!(contourSpacing > 0) || m_lineCanvas == nullptr)
        return;
    const double nullValue = m_surface->NullValue();
    // A corner without a height would draw every level between it and its neighbours.
    if (a.z == nullValue || b.z == nullValue || c.z == nullValue)
        return;
    TplanCorner corners[3] = {a, b, c};
    // Once sorted by height, the edge from low to high is crossed by any level inside the
    // triangle, which leaves just the second crossing to be looked for.
    std::sort(corners, corners + 3, [](const TplanCorner& p, const TplanCorner& q) { return p.z < q.z; });
    const TplanCorner& low = corners[0];
    const TplanCorner& middle = corners[1];
    const TplanCorner& high = corners[2];
    const double lowLevels = low.z / contourSpacing;
    const double highLevels = high.z / contourSpacing;
    // Checked before the loop, whose length is the number of levels: heights or spacings that give
    // infinite quotients, or too many levels, end here.
    if (!std::isfinite(lowLevels) || !std::isfinite(highLevels) || highLevels - lowLevels > kMostLevels)
        return;
    // Rounds up to the first multiple not below the lowest corner. Cutting toward zero already
    // rounds a negative value up: -2.3 gives -2, while 2.3 gives 2 and needs the extra 1.
    double first = std::trunc(lowLevels);
    if (lowLevels > 0 && lowLevels != first)
        first += 1;
    const double last = std::trunc(highLevels);
    for (double k = first; k <= last; ++k) {
        // Just below the exact multiple, so that a corner on a level is crossed once.
        const double level = k * contourSpacing - contourSpacing / 10000;
        // Drops levels outside the triangle at either end: a lowest corner at exactly 20 lies
        // above its level of 19.999, and a negative highest quotient such as -1.5 is cut to -1, a
        // level above the triangle.
        if (level < low.z || level > high.z)
            continue;
        const TplanCorner one = Crossing(low, high, level);
        // The second crossing is on the edge that spans the level. For corners at 12, 25 and 35
        // and a spacing of 10, the level 19.999 crosses low to middle and 29.999 crosses middle to
        // high.
        const TplanCorner other = level >= middle.z ? Crossing(middle, high, level) : Crossing(low, middle, level);
        Segment(one, other);
    }
}

// Gives smoother contours than the bare triangle by reading the surface's height at extra points
// and contouring the n * n small triangles between them. The heights of all points, the three
// corners included, are read anew from the surface.
void TsurfPlan::ContourSubdivided(const TplanCorner& p0, const TplanCorner& p1, const TplanCorner& p2) {
    const int n = std::max(1, subdivision);
    if (n == 1) {
        ContourTriangle(p0, p1, p2);
        return;
    }
    // Row i runs from the point i / n of the way from p0 to p2 to the point i / n of the way from
    // p1 to p2, in n - i parts: row 0 is the edge p0-p1, row n the far corner p2.
    m_vertexBuffer.clear();
    // Index of each row's first point in the buffer, as the rows shrink by one: for n = 2 they
    // hold 3, 2 and 1 points and start at 0, 3 and 5.
    std::vector<size_t> rowStart;
    for (int i = 0; i <= n; ++i) {
        rowStart.push_back(m_vertexBuffer.size());
        const double t = static_cast<double>(i) / n;
        const double startX = p0.x + (p2.x - p0.x) * t, startY = p0.y + (p2.y - p0.y) * t;
        const double endX = p1.x + (p2.x - p1.x) * t, endY = p1.y + (p2.y - p1.y) * t;
        const int parts = n - i;
        for (int j = 0; j <= parts; ++j) {
            // The last row is the single point p2 and has no parts to divide by.
            const double s = parts == 0 ? 0 : static_cast<double>(j) / parts;
            const double x = startX + (endX - startX) * s;
            const double y = startY + (endY - startY) * s;
            m_vertexBuffer.push_back({x, y, m_surface->HeightAt(x, y)});
        }
    }
    const auto at = [&](int row, int j) { return m_vertexBuffer[rowStart[static_cast<size_t>(row)] + j]; };
    for (int i = 0; i < n; ++i) {
        const int parts = n - i;
        // Each part carries one triangle pointing toward p2, and between neighbouring parts lies a
        // reversed one. Row i thus has n - i of the first sort and one fewer of the second; for n
        // = 3 the rows give 5, 3 and 1, nine in all.
        for (int j = 0; j < parts; ++j) {
            ContourTriangle(at(i, j), at(i, j + 1), at(i + 1, j));
            if (j + 1 < parts)
                ContourTriangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

// Fills all triangles before tracing any contour, so that the fill of a later triangle cannot
// cover a line of an earlier one. Contours use the network's own triangles without subdivision.
void TsurfPlan::DrawNetwork() {
    TsTinFile* file = m_surface->TinFile();
    if (file == nullptr)
        return;
    TsTin& tin = file->Tin();
    const TsInterpolate* store = file->Points();
    if (store == nullptr)
        return;
    const std::vector<TspotPoint>& points = store->Points();
    // Answers false for a triangle that refers to a point outside the store, and it is skipped. A
    // negative index turns into a huge unsigned one and is caught by the same test.
    const auto cornersOf = [&](const TtinTriangle& triangle, TplanCorner* corners) {
        for (int i = 0; i < 3; ++i) {
            const auto index = static_cast<size_t>(triangle.vertices[static_cast<size_t>(i)]);
            if (index >= points.size())
                return false;
            corners[i] = {points[index].x, points[index].y, points[index].z};
        }
        return true;
    };
    TplanCorner corners[3];
    for (const TtinTriangle& triangle : tin.Triangles())
        if (cornersOf(triangle, corners))
            FillTriangle(corners[0], corners[1], corners[2]);
    if (contourSpacing == 0)
        return;
    // A triangle with three equal heights has no slope for a contour to cross.
    for (const TtinTriangle& triangle : tin.Triangles())
        if (cornersOf(triangle, corners) && !(corners[0].z == corners[1].z && corners[1].z == corners[2].z))
            ContourTriangle(corners[0], corners[1], corners[2]);
}

void TsurfPlan::DrawGrid() {
    Tsurface& surface = *m_surface;
    const int columns = surface.Columns();
    const int rows = surface.Rows();
    const double width = surface.CellWidth();
    const double height = surface.CellHeight();
    // At least one cell is needed, and the cell sizes are divided by below.
    if (columns < 2 || rows < 2 || !(width > 0) || !(height > 0))
        return;
    const double left = surface.XMin();
    const double bottom = surface.YMin();
    // The rows whose cells reach into the view: the rest are passed over before any height is
    // read (a cell touching the view only along an edge does not overlap it).
    const auto firstIndex = [](double from, double size, int count) {
        // Goes one row below the computed one as a margin, and limits the value while it is still
        // a double so that the cast stays in range. With cells of 100, a view starting 250 above
        // the grid's bottom gives floor(2.5) - 1 = 1.
        return static_cast<int>(std::clamp(std::floor(from / size) - 1, 0.0, static_cast<double>(count)));
    };
    const int firstRow = firstIndex(viewBottomY - bottom, height, rows - 1);
    // The 2 makes up for the margin and adds a row beyond the view: a top 620 above the bottom
    // gives 5 + 2 = 7, while the last row of cells, rows - 2, is the limit. `cellInView` then
    // makes the exact decision.
    const int lastRow = std::min(rows - 2, firstIndex(viewTopY - bottom, height, rows - 1) + 2);
    const auto cellInView = [&](int c, int r) {
        const double x = left + c * width;
        const double y = bottom + r * height;
        return BoxesOverlap(x, y, x + width, y + height, viewLeftX, viewBottomY, viewRightX, viewTopY);
    };
    const auto corner = [&](int c, int r) {
        return TplanCorner{left + c * width, bottom + r * height, surface.CellValue(c, r)};
    };

    // The colours of the lattice points of the column pair being filled, each worked out once.
    std::vector<ColourRef> thisColumn, nextColumn;
    std::vector<char> thisKnown, nextKnown;
    // Cells firstRow to lastRow have one more row of lattice points than of cells: rows 3 to 7
    // need 6 slots.
    const size_t span = static_cast<size_t>(std::max(0, lastRow - firstRow + 2));
    // A slot is filled when a visible cell first asks for it; points of cells outside the view
    // cost no surface or light work.
    const auto colourAt = [&](std::vector<ColourRef>& colours, std::vector<char>& known, const TplanCorner& point,
                              int r) {
        const size_t slot = static_cast<size_t>(r - firstRow);
        if (!known[slot]) {
            colours[slot] = m_fills ? CornerColour(point.x, point.y, point.z) : kWhite;
            known[slot] = 1;
        }
        return colours[slot];
    };
    thisColumn.assign(span, kWhite);
    thisKnown.assign(span, 0);
    for (int c = 0; c <= columns - 2; ++c) {
        // After the swap these vectors hold the column before last, so the known marks must be
        // cleared before the new right-hand column is filled.
        nextColumn.assign(span, kWhite);
        nextKnown.assign(span, 0);
        for (int r = firstRow; r <= lastRow; ++r) {
            if (!cellInView(c, r))
                continue;
            const TplanCorner a = corner(c, r), b = corner(c + 1, r), d = corner(c, r + 1), e = corner(c + 1, r + 1);
            const ColourRef ca = colourAt(thisColumn, thisKnown, a, r);
            const ColourRef cb = colourAt(nextColumn, nextKnown, b, r);
            const ColourRef cd = colourAt(thisColumn, thisKnown, d, r + 1);
            const ColourRef ce = colourAt(nextColumn, nextKnown, e, r + 1);
            // Split along the diagonal from (c + 1, r) to (c, r + 1).
            const TplanCorner first[3] = {a, b, d};
            const ColourRef firstColours[3] = {ca, cb, cd};
            FillColoured(first, firstColours);
            const TplanCorner second[3] = {b, e, d};
            const ColourRef secondColours[3] = {cb, ce, cd};
            FillColoured(second, secondColours);
        }
        // The right-hand points of this column are the left-hand points of the next, so their
        // colours are handed on.
        thisColumn.swap(nextColumn);
        thisKnown.swap(nextKnown);
        if (progress)
            progress();
    }
    if (!(contourSpacing > 0))
        return;
    // A second pass over the same cells, after the fills are complete, with the same diagonal so
    // that the contours follow the triangles that were coloured.
    for (int c = 0; c <= columns - 2; ++c) {
        for (int r = firstRow; r <= lastRow; ++r) {
            if (!cellInView(c, r))
                continue;
            const TplanCorner a = corner(c, r), b = corner(c + 1, r), d = corner(c, r + 1), e = corner(c + 1, r + 1);
            ContourSubdivided(a, b, d);
            ContourSubdivided(b, e, d);
        }
        if (progress)
            progress();
    }
}

void TsurfPlan::Draw(platform::DeviceContext& canvas) {
    Tsurface& surface = *m_surface;
    // `SelectPen` answers the pen it replaces, so a plain pen is put in for a moment to learn the
    // current one, which is restored on each way out.
    const platform::PenSpec savedPen = canvas.SelectPen(platform::PenSpec{});
    canvas.SelectPen(savedPen);
    if (contourSpacing != 0) {
        // The contour colour goes through the same paling and fading as the fills.
        ColourRef colour = contourColour;
        if (paleness != 0)
            colour = BlendColours(colour, kWhite, paleness);
        canvas.SelectPen(MakeContourPen(FadeColour(colour)));
    }
    m_light.reset();
    // The slope colours need the light object for `SlopeAt`, even without a shadow; its direction
    // is set just for the shadow.
    if (colourMode == kColourSlope || withShadow) {
        m_light = std::make_unique<Tlight>();
        if (withShadow)
            m_light->SetDirection(lightBearing, lightElevation);
    }
    const bool drawable = surface.Kind() == Tsurface::kGrid || surface.Kind() == Tsurface::kNetwork;
    if (!drawable || !BoxesOverlap(surface.XMin(), surface.YMin(), surface.XMax(), surface.YMax(), viewLeftX,
                                   viewBottomY, viewRightX, viewTopY)) {
        canvas.SelectPen(savedPen);
        return;
    }
    // A shadow without colours still needs fills: it darkens a white base.
    m_fills = colourMode != kColourNone || withShadow;
    m_lineCanvas = &canvas;
    m_fillCanvas = &canvas;
    // A canvas whose pixels the gradient fill cannot set (a recording, a printer) gets the fills
    // as one image of the surface's pixels instead of a rectangle for every run of a colour.
    QImage frame;
    std::unique_ptr<platform::PainterCanvas> frameCanvas;
    QRect frameBox;
    if (m_fills && !platform::GradientFillWritesPixels(canvas)) {
        int x1, y1, x2, y2;
        GroundToPixel(surface.XMin(), surface.YMin(), x1, y1);
        GroundToPixel(surface.XMax(), surface.YMax(), x2, y2);
        const QRect pixels(QPoint(pixelRect.left, pixelRect.top), QPoint(pixelRect.right, pixelRect.bottom));
        // The flip exchanges top and bottom, so the corners are put in order first. Cutting the
        // box to the pixel rectangle keeps the image no larger than the visible part.
        frameBox = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                       .intersected(pixels);
        if (!frameBox.isEmpty()) {
            frame = QImage(frameBox.size(), QImage::Format_ARGB32_Premultiplied);
            // Pixels that no triangle touches stay transparent.
            frame.fill(Qt::transparent);
            frameCanvas = std::make_unique<platform::PainterCanvas>(&frame);
            // Shifts the origin so that the fill methods keep using canvas coordinates: the box's
            // top left corner lands on pixel (0, 0) of the image.
            frameCanvas->SetWindowOrigin(frameBox.left(), frameBox.top());
            m_fillCanvas = frameCanvas.get();
        } else {
            // None of the surface's box is inside the pixel rectangle, so the fills are left out.
            m_fills = false;
        }
    }
    if (surface.Kind() == Tsurface::kNetwork)
        DrawNetwork();
    else
        DrawGrid();
    if (frameCanvas) {
        // The canvas on the image is given up before the image itself is read and possibly
        // replaced.
        frameCanvas.reset();
        // What cannot show transparency sees the gaps between triangles as white, not black.
        if (dynamic_cast<platform::PainterCanvas*>(&canvas) == nullptr) {
            QImage opaque(frame.size(), QImage::Format_RGB32);
            opaque.fill(Qt::white);
            QPainter painter(&opaque);
            painter.drawImage(0, 0, frame);
            painter.end();
            frame = opaque;
        }
        // A QRect's right and bottom are its last pixels, so 1 is added for the outer edge: a box
        // 10 wide starting at 5 has right 14 and ends at 15.
        canvas.StretchImage(frameBox.left(), frameBox.top(), frameBox.right() + 1, frameBox.bottom() + 1, frame);
    }
    // The pointers refer to the caller's canvas or to the image canvas already destroyed, and must
    // not outlast this call.
    m_fillCanvas = m_lineCanvas = nullptr;
    canvas.SelectPen(savedPen);
}

void DrawSurfaceLayer(platform::DeviceContext& canvas, const std::string& surfaceFile,
                      const platform::CanvasRect& pixelRect, const std::string& section, const TmyIniFile& project,
                      double leftX, double bottomY, double rightX, double topY, double metresPerPixel) {
    // Refuses 0, negative values and a value that is not a number, as `GroundToPixel` divides by
    // it.
    if (!(metresPerPixel > 0))
        return;
    // Settings not assigned below, such as the light's direction and the subdivision, keep the
    // plan's initial values.
    TsurfPlan plan;
    if (!plan.Open(surfaceFile))
        return;
    plan.viewLeftX = leftX;
    plan.viewBottomY = bottomY;
    plan.viewRightX = rightX;
    plan.viewTopY = topY;
    plan.metresPerPixel = metresPerPixel;
    plan.pixelRect = pixelRect;
    plan.flip = true;
    plan.fade = StyleTint;
    if (ProjectYesNo(project, section, "with contours", false))
        plan.contourSpacing = ProjectDoubleOr(project, section, "contour spacing", 100);
    std::string colours;
    // A word that matches none of the names below leaves the plan's initial colour mode.
    ProjectLowerOr(project, section, "colours", colours, "none");
    if (colours == "custom")
        plan.colourMode = TsurfPlan::kColourCustom;
    else if (colours == "local default")
        plan.colourMode = TsurfPlan::kColourLocalDefault;
    else if (colours == "global default")
        plan.colourMode = TsurfPlan::kColourGlobalDefault;
    else if (colours == "slope")
        plan.colourMode = TsurfPlan::kColourSlope;
    // A negative value counts as not given and yields the fallback; the mask keeps the 24 colour
    // bits.
    const auto colourKey = [&](const char* key, int32_t fallback) {
        const int32_t value = ProjectColourOr(project, section, key, fallback);
        return static_cast<ColourRef>(value < 0 ? fallback : value) & 0xFFFFFFu;
    };
    plan.lowColour = colourKey("low colour", 0);
    plan.highColour = colourKey("high colour", 0xFFFFFF);
    plan.withShadow = ProjectYesNo(project, section, "with shadow", false);
    // Kept to 0 to 100, as it is used as a blending percentage.
    plan.paleness = std::clamp(ProjectColourOr(project, section, "paleness", 0), 0, 100);
    plan.contourColour = colourKey("contour colour", 128);
    plan.Draw(canvas);
}

TSurfLayer::TSurfLayer(const std::string& projectFile, int layerNumber) : m_layerNumber(layerNumber) {
    const std::string section = "Map-layer " + std::to_string(layerNumber);
    IniTextOr(projectFile, section, "name", m_name, "");
    const int files = IniColourOr(projectFile, section, "files", 0);
    for (int n = 1; n <= files; ++n) {
        const std::string path = ProjectListFile(projectFile, section, n);
        std::unique_ptr<Tsurface> surface;
        if (FileIsThere(path)) {
            surface = std::make_unique<Tsurface>();
            if (!surface->Open(path))
                surface.reset();
        }
        // A file that is absent or cannot be opened still gets a null entry, so file n stays at
        // index n - 1; users of the list have to test for null.
        m_surfaces.push_back(std::move(surface));
    }
}

TSurfLayer::~TSurfLayer() = default;

// The layer keeps ownership of the surface. The answer is null when no file could be opened.
Tsurface* TSurfLayer::FirstSurface() const {
    for (const auto& surface : m_surfaces)
        if (surface)
            return surface.get();
    return nullptr;
}

// The first surface in file order that contains the point answers, even where others overlap it.
// When none does, the slope is 0, while `height` and the stored aspect keep their former values.
bool TSurfLayer::HeightAt(double& height, double x, double y) {
    m_slope = 0;
    for (const auto& surface : m_surfaces) {
        if (!surface || !surface->Contains(x, y))
            continue;
        height = surface->HeightAt(x, y);
        // Changed from radians to degrees, as is the aspect below.
        m_slope = m_light.SlopeAt(*surface, x, y) * 180 / std::numbers::pi;
        double aspect = KeptAspect * 180 / std::numbers::pi;
        // The remainder keeps the sign of its input, so negative results are moved up by a full
        // turn: 450 becomes 90, and -90 becomes 270.
        aspect = std::fmod(aspect, 360.0);
        if (aspect < 0)
            aspect += 360;
        m_aspect = aspect;
        return true;
    }
    return false;
}
