// SPDX-License-Identifier: GPL-3.0-or-later
// Flood fill: the tinted preview with its paint drip, and the boundary trace that turns an area
// of the map picture into a polygon.
#include "live/nFlood.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <algorithm>
#include <string>
#include <vector>

int64_t FloodPreviewColour = -1;
int FloodSeedX = -999;
int FloodSeedY = 0;
int FloodDripX = -999;
int FloodDripTop = 0;
int FloodDripBottom = 0;
int FloodPanelHeight = 0;
bool FloodPreviewShown = false;
bool FloodSuppressPreview = false;
int32_t FloodDrawingState = 0;

namespace {

constexpr int kNone = -999;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kGrey = 0xC0C0C0;
constexpr int32_t kRedrawCommand = 8637;

QRgb Colour(const QImage& picture, int x, int y) {
    return picture.pixel(x, y) & 0xFFFFFF;
}

bool Inside(const QImage& picture, int x, int y) {
    return x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
}

void MakeWritable(QImage& picture) {
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
}

// The first pixel from `from` up to `to` whose colour is (`wanted`) or is not the surface colour,
// `to + 1` when there is none. Eight pixels are looked at together, so that long spans of one
// colour cost about one look per eight pixels.
int FindSurfaceEdge(const QRgb* row, int from, int to, QRgb surface, bool wanted) {
    constexpr int kBlock = 8;
    int i = from;
    for (; i + kBlock - 1 <= to; i += kBlock) {
        unsigned found = 0;
        for (int k = 0; k < kBlock; ++k)
            found |= static_cast<unsigned>(((row[i + k] & 0xFFFFFF) == surface) == wanted);
        if (found)
            break;
    }
    for (; i <= to; ++i)
        if (((row[i] & 0xFFFFFF) == surface) == wanted)
            return i;
    return to + 1;
}

// The same looking down towards `to` (to <= from): the last pixel whose colour is or is not the
// surface colour, `to - 1` when there is none.
int FindSurfaceEdgeLeft(const QRgb* row, int from, int to, QRgb surface, bool wanted) {
    constexpr int kBlock = 8;
    int i = from;
    for (; i - kBlock + 1 >= to; i -= kBlock) {
        unsigned found = 0;
        for (int k = 0; k < kBlock; ++k)
            found |= static_cast<unsigned>(((row[i - k] & 0xFFFFFF) == surface) == wanted);
        if (found)
            break;
    }
    for (; i >= to; --i)
        if (((row[i] & 0xFFFFFF) == surface) == wanted)
            return i;
    return to - 1;
}

// The 4-connected region of the colour round (x, y) painted in the new colour, row span by row
// span (what a surface flood fill does).
void FillSurface(QImage& picture, int x, int y, QRgb surface, QRgb colour) {
    if (!Inside(picture, x, y) || surface == colour || Colour(picture, x, y) != surface)
        return;
    MakeWritable(picture);
    const QRgb painted = 0xFF000000u | colour;
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width(), height = picture.height();
    auto row = [bits, stride](int at) { return reinterpret_cast<QRgb*>(bits + at * stride); };
    // A seed, the direction it was reached in and its parent's span: the parent's row need only
    // be looked at beyond that span, where the new span runs past it.
    struct Seed {
        int x, y, direction, parentFirst, parentLast;
    };
    std::vector<Seed> seeds{{x, y, 0, 1, 0}};
    auto scan = [&](int ny, int from, int to, int direction, int first, int last) {
        if (ny < 0 || ny >= height || from > to)
            return;
        const QRgb* next = row(ny);
        // A seed at the start of each run of the surface colour.
        for (int i = FindSurfaceEdge(next, from, to, surface, true); i <= to;
             i = FindSurfaceEdge(next, i, to, surface, true)) {
            seeds.push_back({i, ny, direction, first, last});
            i = FindSurfaceEdge(next, i + 1, to, surface, false);
        }
    };
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        QRgb* line = row(seed.y);
        if ((line[seed.x] & 0xFFFFFF) != surface)
            continue;
        const int first = seed.x > 0 ? FindSurfaceEdgeLeft(line, seed.x - 1, 0, surface, false) + 1 : 0;
        const int last = FindSurfaceEdge(line, seed.x + 1, width - 1, surface, false) - 1;
        std::fill(line + first, line + last + 1, painted);
        if (seed.direction == 0) {
            scan(seed.y - 1, first, last, -1, first, last);
            scan(seed.y + 1, first, last, 1, first, last);
            continue;
        }
        scan(seed.y + seed.direction, first, last, seed.direction, first, last);
        // Back towards the parent only where this span reaches beyond the parent's.
        scan(seed.y - seed.direction, first, std::min(last, seed.parentFirst - 1), -seed.direction, first,
             last);
        scan(seed.y - seed.direction, std::max(first, seed.parentLast + 1), last, -seed.direction, first,
             last);
    }
}

// The dotted drip line drawn with the inverting pen: drawn twice it is gone.
void InvertDottedLine(QImage& picture, int x, int top, int bottom) {
    if (x < 0 || x >= picture.width())
        return;
    MakeWritable(picture);
    for (int y = std::max(top, 0); y <= bottom && y < picture.height(); ++y) {
        if ((y - top) % 2 != 0)
            continue;
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        row[x] = (row[x] & 0xFF000000u) | (~row[x] & 0x00FFFFFFu);
    }
}

void RemoveTint(QImage& picture) {
    if (FloodSeedX == kNone || FloodSuppressPreview)
        return;
    if (FloodPreviewFill())
        FillSurface(picture, FloodSeedX, FloodSeedY, kGrey, kWhite);
    FloodSeedX = kNone;
    FloodPreviewShown = false;
}

// The neighbour of (x, y) in direction d: 0 down, then round anticlockwise on the screen:
// 1 down right, 2 right, 3 up right, 4 up, 5 up left, 6 left, 7 down left.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// The back direction after a step in direction d.
constexpr int kBackAfter[8] = {6, 6, 0, 0, 2, 2, 4, 4};

struct Cell {
    int x = 0, y = 0;
    bool operator==(const Cell&) const = default;
};

class BoundaryWalk {
public:
    BoundaryWalk(const QImage& picture, QRgb colour)
        : m_picture(picture), m_colour(colour), m_width(picture.width()), m_height(picture.height()) {}

    // The cell has the area's colour and lies clear of the picture's edge; one of the colour on
    // the edge fails the trace.
    bool InsideArea(int x, int y) {
        if (!Inside(m_picture, x, y) || Colour(m_picture, x, y) != m_colour)
            return false;
        if (x > 0 && x < m_width - 1 && y > 0 && y < m_height - 1)
            return true;
        failure = FloodOutsideEdge;
        return false;
    }

    // The direction of the next step from the cell, -1 when there is none.
    int NextDirection(const Cell& cell, int back) {
        for (int turn = 1; turn <= 8 && failure == FloodTraced; ++turn) {
            const int d = (back + turn) % 8;
            const int nx = cell.x + kStepX[d], ny = cell.y + kStepY[d];
            if (!InsideArea(nx, ny))
                continue;
            // A diagonal step only where the area also holds the cell beside it, so that a
            // passage is never crossed at a corner.
            if ((d == 1 || d == 5) && !InsideArea(nx, cell.y))
                continue;
            if ((d == 3 || d == 7) && !InsideArea(cell.x, ny))
                continue;
            return d;
        }
        return -1;
    }

    TfloodFailure failure = FloodTraced;

private:
    const QImage& m_picture;
    QRgb m_colour;
    int m_width, m_height;
};

// The trace's corner points: a point is left out where it lies on the line from the last kept
// point to the next one.
std::vector<Cell> Simplify(const std::vector<Cell>& list) {
    std::vector<Cell> kept;
    if (list.empty())
        return kept;
    Cell k = list.front();
    kept.push_back(k);
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        const Cell& a = list[i];
        const Cell& b = list[i + 1];
        bool drop = (a.x == k.x && b.x == k.x) || (a.y == k.y && b.y == k.y);
        if (!drop && k.x != a.x && k.x != b.x) {
            // Equal slopes from k, compared without division.
            const long long left = static_cast<long long>(k.y - a.y) * (k.x - b.x);
            const long long right = static_cast<long long>(k.y - b.y) * (k.x - a.x);
            drop = left == right;
        }
        if (!drop) {
            kept.push_back(a);
            k = a;
        }
    }
    if (list.size() > 1)
        kept.push_back(list.back());
    kept.push_back(list.front());
    return kept;
}

} // namespace

bool FloodShowsPaintDrip() {
    return PreferenceSwitches.showPaintDrip;
}

bool FloodPreviewFill() {
    return PreferenceSwitches.previewFloodFill;
}

void ShowFloodPreview(QImage& picture, int x, int y, int panelHeight) {
    if (FloodSuppressPreview)
        return;
    FloodPanelHeight = panelHeight;
    if (!Inside(picture, x, y))
        return;
    const QRgb pixel = Colour(picture, x, y);
    const bool needsTint =
        pixel != kBlack && (FloodPreviewColour < 0 || pixel != static_cast<QRgb>(FloodPreviewColour));
    if (FloodDripX != kNone) {
        InvertDottedLine(picture, FloodDripX, FloodDripTop, FloodDripBottom);
        FloodDripX = kNone;
    }
    if (needsTint) {
        RemoveTint(picture);
        const QRgb brush = FloodPreviewColour < 0 ? kGrey : static_cast<QRgb>(FloodPreviewColour);
        if (Colour(picture, x, y) == kWhite && FloodPreviewFill()) {
            FillSurface(picture, x, y, kWhite, brush);
            if (FloodPreviewColour < 0)
                FloodPreviewColour = Colour(picture, x, y);
        }
        FloodSeedX = x;
        FloodSeedY = y;
    }
    const QRgb here = Colour(picture, x, y);
    const QRgb below = Inside(picture, x, y + 1) ? Colour(picture, x, y + 1) : here;
    const int limit = std::min(panelHeight, picture.height());
    int end = limit;
    for (int row = y + 1; row < limit; ++row) {
        const QRgb colour = Colour(picture, x, row);
        if (colour != here && colour != below) {
            end = row;
            break;
        }
    }
    InvertDottedLine(picture, x, y, end);
    FloodDripX = x;
    FloodDripTop = y;
    FloodDripBottom = end;
    FloodPreviewShown = true;
}

void EraseFloodPreview(QImage& picture) {
    if (FloodDripX == kNone)
        return;
    InvertDottedLine(picture, FloodDripX, FloodDripTop, FloodDripBottom);
    RemoveTint(picture);
    FloodDripX = kNone;
}

TfloodFailure TraceFloodPixels(const QImage& picture, int x, int y, gobRecPtr& polygon, double metresPerPixel,
                               double left, double bottom) {
    polygon.reset();
    if (!Inside(picture, x, y))
        return FloodOutsideEdge;
    const int height = picture.height();
    const QRgb colour = Colour(picture, x, y);
    int row = y;
    while (row < height && Colour(picture, x, row) == colour)
        ++row;
    if (row >= height)
        return FloodOutsideEdge;
    const Cell start{x, row - 1};
    BoundaryWalk walk(picture, colour);
    if (!walk.InsideArea(start.x, start.y))
        return walk.failure == FloodTraced ? FloodOutsideEdge : walk.failure;

    std::vector<Cell> list;
    Cell current = start;
    Cell held;
    int boundaryPoints = 0;
    int back = 0;
    while (true) {
        const int d = walk.NextDirection(current, back);
        if (walk.failure != FloodTraced)
            return walk.failure;
        // An area of one pixel has no neighbour to walk to.
        if (d < 0)
            return FloodTooSmall;
        const Cell boundary{current.x + kStepX[back], current.y + kStepY[back]};
        ++boundaryPoints;
        if (boundaryPoints == 1) {
            list.push_back(boundary);
        } else if (boundaryPoints == 2) {
            held = boundary;
        } else {
            list.push_back(held);
            list.push_back(boundary);
            held = boundary;
        }
        current = {current.x + kStepX[d], current.y + kStepY[d]};
        back = kBackAfter[d];
        if (current == start)
            break;
        if (static_cast<int>(list.size()) > kFloodTraceLimit)
            return FloodExcessive;
    }

    const std::vector<Cell> corners = Simplify(list);
    gobRecPtr made = NewObjectRecord();
    made->kind = ObjectPolygon;
    for (size_t i = 0; i < corners.size(); ++i) {
        const bool end = i == 0 || i + 1 == corners.size();
        AddObjectNodeFlagged(made.get(), end ? 16 : 0, corners[i].x * metresPerPixel + left,
                             (height - corners[i].y) * metresPerPixel + bottom);
    }
    made->flags |= ObjectWritten;
    RecalcObjectExtents(made.get());
    polygon = std::move(made);
    return FloodTraced;
}

bool TraceFloodBoundary(const QImage& picture, int x, int y, gobRecPtr& polygon, double metresPerPixel,
                        double left, double bottom) {
    const TfloodFailure failure = TraceFloodPixels(picture, x, y, polygon, metresPerPixel, left, bottom);
    if (failure != FloodTraced) {
        switch (failure) {
        case FloodOutsideEdge:
            TellUser("The flood fill must not touch the outside edge");
            break;
        case FloodExcessive:
            TellUser("excessive flood");
            break;
        case FloodTooSmall:
            TellUser("The flood fill area is too small");
            break;
        default:
            TellUser(std::to_string(static_cast<int>(failure)));
            break;
        }
        PostCommand(kRedrawCommand, 1);
        return false;
    }
    const std::string rule = NewObjectLabel();
    const std::string id = NewObjectId();
    SetObjectString(polygon->id, id);
    SetObjectString(polygon->name, LowerText(rule) == "id" ? id : rule);
    CentreLabelInPolygon(polygon.get());
    return true;
}
