// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobeMap.h"

#include "base/bPolyIni.h"
#include "geometry/nTrim.h"
#include "geometry/npThin.h"
#include "render/nGobFast.h"
#include "styles/nEmf.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <stdexcept>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// The box, centre and grid fields are in degrees, while SetCentre and SetUpPerspective take
// radians, so angles are multiplied by this on the way in.
constexpr long double kDegree = kPi / 180;
constexpr const char* kSection = "globe";
// FitView makes the larger side of the projected box this long, whether that side is the width or
// the height.
constexpr double kFittedWidthMm = 380;
// Passed to DensifyObject for pieces cut at the box. Projection moves vertices only, so a long cut
// edge with nothing but its two ends would come out as a straight chord where the projected box
// edge is curved.
constexpr double kDensifyDegrees = 1.0;

constexpr platform::ColourRef kCountryColour = platform::RgbColour(255, 255, 220);
constexpr platform::ColourRef kSeaColour = platform::RgbColour(220, 240, 255);
constexpr platform::ColourRef kSeaOutline = platform::RgbColour(0, 0, 255);
constexpr platform::ColourRef kGridColour = platform::RgbColour(0, 0, 128);
constexpr platform::ColourRef kBlack = platform::RgbColour(0, 0, 0);

// The comparison is exact, without tolerance: 180 / 15 gives 12 and is whole, 100 / 15 is not. The
// range functions use it to tell when a box edge falls on a grid line.
bool Whole(long double value) {
    return value == std::trunc(value);
}

// The kinds whose far-side points are hidden, and whose objects therefore start all hidden.
bool HidesFarSide(int kind) {
    return kind == GlobeOrthographic || kind == GlobePerspective || kind == GlobeLambert;
}

// Points from `from` to `to` in steps of `step`, then `to` itself.
template <typename Visit> void Steps(long double from, long double to, long double step, Visit visit) {
    // The step must be positive, since otherwise the value never reaches the end. Each value is
    // computed from the index instead of being added up, so rounding errors do not accumulate. The
    // 1e-9 margin keeps a value that lands almost on the end from being visited twice. From -90 to
    // 90 in steps of 1 this visits -90 to 89 in the loop and then 90, 181 points; with equal ends
    // it visits one.
    long i = 0;
    const long double direction = to >= from ? 1 : -1;
    for (long double value = from; direction * (to - value) > 1e-9L; value = from + direction * step * ++i)
        visit(value);
    visit(to);
}

std::string StageFailure(const char* stage, const std::exception& fault) {
    return std::string(stage) + ": " + fault.what();
}

} // namespace

TglobeMap::TglobeMap() : m_picture(std::make_unique<Temf>()) {}

// Defined in this file because unique_ptr needs the complete Temf type to delete the picture.
TglobeMap::~TglobeMap() = default;

// Sets the scale, in projected units per millimetre of page, from the current radius, so the
// radius has to be set first. With a radius of 6378137 the default case spreads 2 * pi * R, about
// 40075017, over 380 mm and gives about 105461. PrepareView calls this again and then replaces the
// scale for the fitted and perspective kinds.
void TglobeMap::SetKind(int kind) {
    projection.kind = kind;
    const long double R = projection.radius;
    switch (kind) {
    case GlobeOrthographic:
        scale = 2 * R / 300;
        break;
    case GlobeLambert:
        // The full disc of this kind has the radius sqrt(2) * R, as DrawSea draws it, so the
        // factor keeps its diameter at the same 300 mm as the orthographic disc.
        scale = 2 * R / 300 * std::sqrt(2.0L);
        break;
    case GlobeRaw:
        scale = 360.0L / 380;
        break;
    case GlobeZelvane:
        projection.SetUpZelvane();
        scale = 6 * R / 380;
        break;
    case GlobeBonne:
    case GlobeConic:
    case GlobePerspective:
        scale = 2 * R / 300;
        break;
    default:
        scale = 2 * kPi * R / 380;
        break;
    }
}

// Longitude comes first here. For the Bonne and conic kinds the centre set here lasts only until
// PrepareView replaces it with the middle of the box.
void TglobeMap::SetCentreDegrees(long double longitude, long double latitude) {
    projection.SetCentre(longitude * kDegree, latitude * kDegree);
}

// Has to run after the kind, box, radius and centre are set and before anything is projected,
// because it completes the projection's set-up as well as the scale and offsets used for drawing.
void TglobeMap::PrepareView(double pageWidthMm) {
    // The kind's own scale again, so that a radius changed since the kind was chosen counts.
    SetKind(projection.kind);
    // The orthographic, Lambert and perspective kinds keep these zeros, which puts projected (0,
    // 0) in the middle of the page; the other kinds get their offsets from FitView.
    offsetX = offsetY = 0;
    switch (projection.kind) {
    case GlobeBonne:
    case GlobeConic:
        // These kinds are centred on their box: one from 10 west to 30 east gets the central
        // meridian 10 east. This must precede FitView, which projects the box edges with that
        // centre.
        projection.SetCentre((east + west) / 2 * kDegree, (north + south) / 2 * kDegree);
        FitView();
        break;
    case GlobePerspective:
        projection.SetUpPerspective(observerLongitude * kDegree, observerLatitude * kDegree,
                                    observerAltitude * 1000, targetLongitude * kDegree,
                                    targetLatitude * kDegree);
        // The page width covers 2000 projected units whatever its size, so a 400 mm page gives 5
        // units per millimetre. A page without width falls back to 1 to avoid dividing by zero.
        scale = pageWidthMm > 0 ? 2000.0L / pageWidthMm : 1;
        break;
    case GlobeOrthographic:
    case GlobeLambert:
        // The stored centre is already in radians, so it is passed on without kDegree.
        projection.SetCentre(projection.centreLongitude, projection.centreLatitude);
        break;
    default:
        FitView();
        break;
    }
}

// Takes degrees. The call also updates the projection's marks, and DrawGrid reads pointHidden
// straight after it, so no other point may be projected in between.
TglobePoint TglobeMap::Projected(long double longitude, long double latitude) {
    TglobePoint point;
    projection.ProjectPoint(longitude, latitude, point.x, point.y);
    return point;
}

// Projects the outline of the box, takes the extremes, and derives from them the offsets that
// centre the view and the scale that fits it.
void TglobeMap::FitView() {
    long double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    auto take = [&](long double longitude, long double latitude) {
        const TglobePoint point = Projected(longitude, latitude);
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    };
    const int kind = projection.kind;
    projection.ResetMarks();
    if (kind == GlobeTimes || kind == GlobeCossin || kind == GlobeZelvane || kind == GlobeBonne ||
        kind == GlobeConic) {
        // Curved edges: their extremes may lie between the corners.
        for (int i = 0; i <= 90; ++i)
            take(west, south + (north - south) * i / 90);
        for (int i = 0; i <= 90; ++i)
            take(west + (east - west) * i / 90, north);
        for (int i = 0; i <= 90; ++i)
            take(east, north - (north - south) * i / 90);
        for (int i = 0; i <= 90; ++i)
            take(east - (east - west) * i / 90, south);
    } else {
        // The box edges stay straight in the remaining kinds, so the four corners already hold the
        // extremes.
        take(west, south);
        take(west, north);
        take(east, north);
        take(east, south);
    }
    offsetX = (minX + maxX) / 2;
    offsetY = (minY + maxY) / 2;
    scale = std::max(maxX - minX, maxY - minY) / kFittedWidthMm;
    // Written as a negated comparison so that a NaN is caught too. A box that projects to a single
    // point has a span of 0 and also gets 1, which keeps DrawObject from working with a zero
    // scale.
    if (!(scale > 0) || !std::isfinite(static_cast<double>(scale)))
        scale = 1;
}

// Without a settings file the fallback is returned directly. Calls can be nested to build a chain
// of fallbacks, as ProjectObject does.
platform::ColourRef TglobeMap::SettingColour(const std::string& key, platform::ColourRef fallback) const {
    if (settingsFile.empty())
        return fallback;
    return static_cast<platform::ColourRef>(
        IniColourOr(settingsFile, kSection, key, static_cast<int32_t>(fallback)));
}

// Draws with whatever brush and pen the caller has selected, and relies on the page size that
// Render stores.
void TglobeMap::DrawObject(const gobRec& object) {
    // 0.1 mm logical units, projected (0, 0) at the middle of the page, Y up; the centre offsets
    // move the fitted view there.
    const double metresPerUnit = static_cast<double>(scale) / 10;
    // The origin is the projected position of the page's top left corner. With a 400 mm page and a
    // scale of 5, one unit is 0.5 and the corner lies 4000 / 2 * 0.5 = 1000 to the left of the
    // offset. The height is added instead of subtracted because Y points up.
    const double originX = static_cast<double>(offsetX) - m_pageWidthMm * 10 / 2 * metresPerUnit;
    const double originY = static_cast<double>(offsetY) + m_pageHeightMm * 10 / 2 * metresPerUnit;
    DrawObjectFast(m_picture->Canvas(), object, originX, originY, metresPerUnit);
}

void TglobeMap::WriteAndDraw(gobRec& object, Tvector& writer, bool draw) {
    // A failed write is only remembered, so that drawing goes on. Callers clear m_writeFailed
    // before they start and look at it afterwards.
    if (!writer.WriteObject(&object))
        m_writeFailed = true;
    if (draw)
        DrawObject(object);
}

void TglobeMap::DrawSea(Tvector& writer, bool draw) {
    if (draw) {
        TmyCanvas& canvas = m_picture->Canvas();
        canvas.SelectBrush({platform::BrushStyle::Solid, SettingColour("sea", kSeaColour)});
        // The outline shares the "grid" setting with the graticule; only the fallback colour
        // differs.
        canvas.SelectPen({platform::PenStyle::Solid, 1, SettingColour("grid", kSeaOutline)});
    }
    gobRecPtr sea = NewObjectRecord();
    sea->kind = ObjectPolygon;
    sea->styleNumber = 1;
    auto add = [&](const TglobePoint& point) { AddObjectNode(sea.get(), Real48(point.x), Real48(point.y)); };
    auto projected = [&](long double longitude, long double latitude) {
        add(Projected(longitude, latitude));
    };
    auto edgeX = [&](int i) { return west + (east - west) * i / 90; };
    auto edgeY = [&](int i) { return south + (north - south) * i / 90; };

    projection.ResetMarks();
    projection.drawingSea = true;
    switch (projection.kind) {
    case GlobeOrthographic:
    case GlobeLambert: {
        // The disc is built directly in projected units around (0, 0), so it does not depend on
        // the centre. The steps run from 0 to 360 inclusive, and the last point closes the ring.
        const long double rim =
            projection.kind == GlobeLambert ? std::sqrt(2.0L) * projection.radius : projection.radius;
        for (int degree = 0; degree <= 360; ++degree)
            add({rim * std::sin(degree * kDegree), rim * std::cos(degree * kDegree)});
        break;
    }
    case GlobeTimes:
    case GlobeCossin:
        // Only the meridian sides need intermediate points, because parallels are straight in
        // these kinds. The outline runs up the west side, down the east side and back to the first
        // corner.
        for (int i = 0; i <= 90; ++i)
            projected(west, edgeY(i));
        for (int i = 90; i >= 0; --i)
            projected(east, edgeY(i));
        projected(west, south);
        break;
    case GlobeZelvane:
        // These points are already projected and are added as they are, unlike those of
        // HorizonCircle below, which are longitudes and latitudes and still go through the
        // projection.
        for (const TglobePoint& point : projection.ZelvaneOutline())
            add(point);
        break;
    case GlobeBonne:
        for (int i = 0; i <= 90; ++i)
            projected(west, edgeY(i));
        // Starting at 1 here, and at 89 in the two loops after it, skips the corner the previous
        // side has already added. The last loop ends at 0, the starting corner, so the ring is
        // closed with 91 + 3 * 90 = 361 points.
        for (int i = 1; i <= 90; ++i)
            projected(edgeX(i), north);
        for (int i = 89; i >= 0; --i)
            projected(east, edgeY(i));
        for (int i = 89; i >= 0; --i)
            projected(edgeX(i), south);
        break;
    case GlobeConic:
        projected(west, south);
        projected(west, north);
        // Meridians are straight in this kind, so the west and east sides need just their end
        // points, while the north and south sides are followed in 90 steps.
        for (int i = 1; i <= 89; ++i)
            projected(edgeX(i), north);
        projected(east, north);
        projected(east, south);
        for (int i = 89; i >= 0; --i)
            projected(edgeX(i), south);
        break;
    case GlobePerspective:
        for (const TglobePoint& point : projection.HorizonCircle())
            projected(point.x, point.y);
        break;
    default:
        projected(west, south);
        projected(west, north);
        projected(east, north);
        projected(east, south);
        projected(west, south);
        break;
    }
    projection.drawingSea = false;
    RecalcObjectExtents(sea.get());
    WriteAndDraw(*sea, writer, draw);
}

void TglobeMap::ProjectObject(gobRec& object, Tvector& writer, bool draw) {
    // The vertices are overwritten in place, so afterwards the record holds projected coordinates
    // and must not be projected again.
    for (gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
        long double x = 0, y = 0;
        projection.ProjectPoint(vertex->x, vertex->y, x, y);
        vertex->x = Real48(x);
        vertex->y = Real48(y);
    }
    // Tested after the whole loop because one visible vertex is enough to keep the object. The
    // caller must have reset the marks, or the answer would include earlier objects.
    if (projection.allHidden)
        return; // wholly on the far side
    // The extents still describe the object in degrees and have to match the new coordinates
    // before the record is written.
    RecalcObjectExtents(&object);
    if (!writer.WriteObject(&object))
        m_writeFailed = true;
    if (!draw || (projection.kind == GlobePerspective && object.kind == ObjectPoint))
        return;
    // The colour stored under the object's id wins, then the general "colour" setting, then
    // kCountryColour.
    const platform::ColourRef fill =
        SettingColour(GetObjectString(object.id), SettingColour("colour", kCountryColour));
    m_picture->Canvas().SelectBrush({platform::BrushStyle::Solid, fill});
    DrawObject(object);
}

bool TglobeMap::ProjectObjects(Tvector& writer, bool draw, const std::function<bool(double)>& progress,
                               std::string& error, bool& aborted) {
    // No source file counts as success with nothing to do, so a globe with just sea and graticule
    // can be rendered.
    if (sourceFile.empty())
        return true;
    if (draw) {
        TmyCanvas& canvas = m_picture->Canvas();
        canvas.SelectBrush({platform::BrushStyle::Solid, kCountryColour});
        canvas.SelectPen({platform::PenStyle::Solid, 1, kBlack});
    }
    auto reader = Tvector::CreateOpen(sourceFile);
    if (!reader->open) {
        error = sourceFile + ": the file could not be read";
        return false;
    }
    auto handle = [&](gobRec& object) {
        if (object.count == 0 || !object.first)
            return;
        // Done for each object, or each piece of a cut one, so that allHidden speaks of that one
        // alone.
        projection.ResetMarks();
        if (projection.kind == GlobeZelvane)
            projection.ApplyZelvaneObjectRules(&object);
        ProjectObject(object, writer, draw);
    };
    gobRecPtr object = NewObjectRecord();
    const double boxWest = static_cast<double>(west), boxSouth = static_cast<double>(south),
                 boxEast = static_cast<double>(east), boxNorth = static_cast<double>(north);
    while (reader->ReadObjectInBox(object.get(), boxWest, boxSouth, boxEast, boxNorth)) {
        // Asked after an object is read and before it is projected, so stopping drops that object
        // and keeps those already written. The function still returns true; the stop is reported
        // through aborted, and false is kept for a source that cannot be opened.
        if (progress && !progress(reader->PercentDone())) {
            aborted = true;
            break;
        }
        // Objects wholly inside the box skip the trimming. An object that reaches outside but is
        // not cut, because TrimObjectToBox returns false, is handled whole.
        const bool leaves = object->xmin.ToDouble() < boxWest || object->ymin.ToDouble() < boxSouth ||
                            object->xmax.ToDouble() > boxEast || object->ymax.ToDouble() > boxNorth;
        if (leaves && TrimObjectToBox(*object, boxWest, boxSouth, boxEast, boxNorth)) {
            std::vector<gobRecPtr> pieces = std::move(TrimPieces);
            // A moved-from vector has no guaranteed content, so the shared list is emptied
            // explicitly before the next object is trimmed.
            TrimPieces.clear();
            for (gobRecPtr& piece : pieces) {
                // The pieces carry the object's id, so that they take its colour.
                piece->id = object->id;
                piece->name = object->name;
                piece->styleNumber = object->styleNumber;
                DensifyObject(piece.get(), kDensifyDegrees);
                RecalcObjectExtents(piece.get());
                handle(*piece);
            }
        } else {
            handle(*object);
        }
    }
    return true;
}

// Gives the indices of the grid meridians, to be multiplied by the spacing. A line that falls on a
// box edge is left out: -180 to 180 at 15 gives -12 and 12 at first, then -11 and 11. A west edge
// of -100 truncates to -6, the line at -90, which is already inside and needs no step.
void TglobeMap::MeridianRange(int kind, long double west, long double east, long double spacing, long& first,
                              long& last) {
    first = static_cast<long>(std::trunc(west / spacing));
    if (west >= 0 || Whole(west / spacing))
        ++first;
    last = static_cast<long>(std::trunc(east / spacing));
    if (Whole(east / spacing))
        --last;
    // In these kinds the last index goes one further. For the whole world at 15 degrees the range
    // becomes -11 to 12, so the meridian at 180 is drawn once and its twin at -180 is not.
    if (kind == GlobeOrthographic || kind == GlobeZelvane || kind == GlobePerspective || kind == GlobeLambert)
        ++last;
}

// For -90 to 90 at 15 the range is -5 to 5, the lines from -75 to 75; the poles are left out.
void TglobeMap::ParallelRange(long double south, long double north, long double spacing, long& first,
                              long& last) {
    first = static_cast<long>(std::trunc(south / spacing));
    if (south >= 0 || Whole(south / spacing))
        ++first;
    last = static_cast<long>(std::trunc(north / spacing));
    if (Whole(north / spacing))
        last += north >= 0 ? -1 : 1;
}

void TglobeMap::DrawGrid(Tvector& writer, bool draw) {
    if (draw)
        m_picture->Canvas().SelectPen({platform::PenStyle::Solid, 1, SettingColour("grid", kGridColour)});
    const int kind = projection.kind;
    const long double spacing = gridSpacing > 0 ? gridSpacing : 15;
    // Curved lines get a point every fifteenth of the spacing, so 15 degrees gives one point per
    // degree. The fallback above keeps the step positive, as Steps requires.
    const long double step = spacing / 15;
    const bool hides = HidesFarSide(kind);

    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    projection.ResetMarks();
    // A line cut down to one point by hidden points on both sides draws nothing, and drawing
    // files hold no one-point line: it is dropped.
    auto endLine = [&]() {
        if (line->count > 1 && !projection.allHidden) {
            RecalcObjectExtents(line.get());
            WriteAndDraw(*line, writer, draw);
        }
        ClearObjectNodes(line.get());
        // The same record and marks serve the next piece, which has to start as hidden again in
        // the kinds that hide the far side.
        if (hides)
            projection.allHidden = true;
    };
    auto point = [&](long double longitude, long double latitude) {
        const TglobePoint projected = Projected(longitude, latitude);
        // A hidden point ends the current piece, so a line that passes behind the globe is split
        // and never joined across the gap. Two visible points, two hidden and two visible give two
        // lines of two points.
        if (projection.pointHidden) {
            endLine();
            return;
        }
        AddObjectNode(line.get(), Real48(projected.x), Real48(projected.y));
    };
    auto zelvaneLines = [&](const std::vector<TglobeLine>& lines) {
        // The pieces arrive already projected and split, so no marks change here, and endLine
        // relies on the ResetMarks call above having cleared allHidden for this kind.
        for (const TglobeLine& piece : lines) {
            for (const TglobePoint& vertex : piece)
                AddObjectNode(line.get(), Real48(vertex.x), Real48(vertex.y));
            endLine();
        }
    };

    long first = 0, last = 0;
    MeridianRange(kind, west, east, spacing, first, last);
    const bool curvedMeridians = kind == GlobeTimes || kind == GlobeOrthographic || kind == GlobeCossin ||
                                 kind == GlobeZelvane || kind == GlobeBonne || kind == GlobePerspective ||
                                 kind == GlobeLambert;
    for (long i = first; i <= last; ++i) {
        const long double longitude = i * spacing;
        if (kind == GlobeZelvane) {
            zelvaneLines(projection.ZelvaneMeridian(longitude, south, north, spacing));
            continue;
        }
        if (curvedMeridians)
            Steps(south, north, step, [&](long double latitude) { point(longitude, latitude); });
        else {
            point(longitude, south);
            point(longitude, north);
        }
        endLine();
    }

    ParallelRange(south, north, spacing, first, last);
    // The list differs from the one for meridians: the Times and Cossin kinds have curved
    // meridians but straight parallels, and the conic kind the reverse.
    const bool curvedParallels = kind == GlobeOrthographic || kind == GlobeZelvane || kind == GlobeBonne ||
                                 kind == GlobeConic || kind == GlobePerspective || kind == GlobeLambert;
    for (long i = first; i <= last; ++i) {
        const long double latitude = i * spacing;
        if (kind == GlobeZelvane) {
            zelvaneLines(projection.ZelvaneParallel(latitude, spacing));
            continue;
        }
        if (curvedParallels)
            Steps(west, east, step, [&](long double longitude) { point(longitude, latitude); });
        else {
            point(west, latitude);
            point(east, latitude);
        }
        endLine();
    }
}

TglobeMap::Outcome TglobeMap::Render(double widthMm, double heightMm, const std::string& folder,
                                     const std::function<bool(double)>& progress) {
    // Sea, objects and graticule are drawn in that order, each over the one before, into the
    // picture and the drawing file together. The folder is joined to the file names as it stands,
    // so it must end with a separator.
    Outcome outcome;
    m_pageWidthMm = widthMm;
    m_pageHeightMm = heightMm;
    m_picture->Clear();
    m_picture->SetWidthMm(widthMm);
    m_picture->SetHeightMm(heightMm);
    m_writeFailed = false;
    const std::string drawingPath = folder + "globe.dra";
    auto writer = Tvector::CreateOutput(drawingPath);
    // An output file that cannot be made is reported but does not end the render, since the
    // picture can still be drawn and saved.
    if (!writer->open) {
        outcome.complete = false;
        outcome.failures.push_back(drawingPath + ": the file could not be made");
    }
    // Must come before the stages, which all draw with the scale and offsets it sets.
    PrepareView(widthMm);
    // The page starts white, so that the preview and every player show the same picture.
    {
        TmyCanvas& canvas = m_picture->Canvas();
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
        // Without a pen the white page gets no border line.
        canvas.SelectPen({platform::PenStyle::Null, 1, 0});
        EmfRectangle(canvas, 0, 0, static_cast<int>(std::lround(widthMm * 10)),
                     static_cast<int>(std::lround(heightMm * 10)));
    }

    // Each stage runs under its own guard: a failure ends that stage only, the render goes on
    // with the next and saves what was drawn, and the outcome names the stage.
    auto stage = [&](const char* name, const std::function<void()>& work) {
        // The flag stays set once a write has failed, so comparing it with its earlier state
        // reports the failure once, under the stage where it first happened. A file that was never
        // opened has its own message already.
        const bool writeFailedBefore = m_writeFailed;
        try {
            work();
        } catch (const std::exception& fault) {
            outcome.complete = false;
            outcome.failures.push_back(StageFailure(name, fault));
        }
        if (m_writeFailed && !writeFailedBefore && writer->open) {
            outcome.complete = false;
            outcome.failures.push_back(std::string(name) + ": " + drawingPath + " could not be written");
        }
    };
    if (showSea)
        stage("the sea area", [&] { DrawSea(*writer, true); });
    stage("the map objects", [&] {
        std::string error;
        // A stop by the user sets only aborted and leaves complete as it was; the graticule is
        // still drawn and the picture saved.
        if (!ProjectObjects(*writer, true, progress, error, outcome.aborted)) {
            outcome.complete = false;
            outcome.failures.push_back("the map objects: " + error);
        }
    });
    if (showGrid)
        stage("the graticule", [&] { DrawGrid(*writer, true); });

    writer->Close();
    if (!m_picture->SaveToFile(folder + "globe.emf")) {
        outcome.complete = false;
        outcome.failures.push_back(m_picture->FileError());
    }
    return outcome;
}

namespace {

// Runs one write of the actions into the target: false with the reason when the target could
// not be made or written whole.
TglobeMap::Outcome WriteTarget(const std::string& target, const std::function<bool(Tvector&)>& work) {
    TglobeMap::Outcome outcome;
    auto writer = Tvector::CreateOutput(target);
    if (!writer->open) {
        outcome.complete = false;
        outcome.failures.push_back(target + ": the file could not be made");
        return outcome;
    }
    try {
        if (!work(*writer)) {
            outcome.complete = false;
            outcome.failures.push_back(target + ": not every object could be written");
        }
    } catch (const std::exception& fault) {
        outcome.complete = false;
        outcome.failures.push_back(target + ": " + fault.what());
    }
    // Reached after success, failure and exception alike, so the target is closed in each case.
    writer->Close();
    return outcome;
}

} // namespace

// Writes projected coordinates without drawing. Scale and offsets matter only to DrawObject and do
// not affect the file, but PrepareView must still have set up the projection.
TglobeMap::Outcome TglobeMap::ProjectFile(const std::string& target) {
    std::string error;
    bool aborted = false;
    m_writeFailed = false;
    Outcome outcome = WriteTarget(target, [&](Tvector& writer) {
        // Thrown so that WriteTarget's handler turns the reason into a failure and puts the
        // target's name before it.
        if (!ProjectObjects(writer, false, {}, error, aborted))
            throw std::runtime_error(error);
        return !m_writeFailed;
    });
    return outcome;
}

TglobeMap::Outcome TglobeMap::WriteSea(const std::string& target) {
    m_writeFailed = false;
    return WriteTarget(target, [&](Tvector& writer) {
        DrawSea(writer, false);
        return !m_writeFailed;
    });
}

TglobeMap::Outcome TglobeMap::WriteGrid(const std::string& target) {
    m_writeFailed = false;
    return WriteTarget(target, [&](Tvector& writer) {
        DrawGrid(writer, false);
        return !m_writeFailed;
    });
}

bool ProjectWithGlobe(const std::string& source, const std::string& target, const std::string& keyword,
                      double west, double south, double east, double north, double gridSpacing,
                      double centreLatitude, double centreLongitude, int type, std::string& error) {
    TglobeMap map;
    map.projection.radius = 6378137;
    map.SetKind(GlobeKindOfKeyword(keyword));
    map.west = west;
    map.south = south;
    map.east = east;
    map.north = north;
    // The parameters of this function list latitude before longitude, while SetCentreDegrees takes
    // longitude first.
    map.SetCentreDegrees(centreLongitude, centreLatitude);
    map.gridSpacing = gridSpacing > 0 ? gridSpacing : 15;
    map.sourceFile = source;
    // Nothing is drawn here, so the width of 400 has no effect on the target; the call is needed
    // for the centre and observer set-up.
    map.PrepareView(400);
    TglobeMap::Outcome outcome;
    switch (type) {
    case 0:
        outcome = map.ProjectFile(target);
        break;
    case 1:
        outcome = map.WriteSea(target);
        break;
    case 2:
        outcome = map.WriteGrid(target);
        break;
    default:
        // Returns before any target is created, so an existing file stays untouched.
        error = "unknown globe action type " + std::to_string(type);
        return false;
    }
    // Cleared first, so that success leaves an empty text; several failures are joined with "; ".
    error.clear();
    for (const std::string& failure : outcome.failures)
        error += (error.empty() ? "" : "; ") + failure;
    return outcome.complete;
}

bool ProjectWithGlobeBox(const std::string& source, const std::string& target, const std::string& keyword,
                         double west, double south, double east, double north, double gridSpacing, int type,
                         std::string& error) {
    // The centre is passed as 0, 0. The Bonne and conic kinds replace it with the middle of the
    // box.
    return ProjectWithGlobe(source, target, keyword, west, south, east, north, gridSpacing, 0, 0, type,
                            error);
}

bool ProjectWithOrthographic(const std::string& source, const std::string& target, int type,
                             double gridSpacing, double latitude, double longitude, std::string& error) {
    // The box is the whole world, so nothing is cut by it and the centre alone decides which half
    // is seen.
    return ProjectWithGlobe(source, target, "orthographic", -180, -90, 180, 90, gridSpacing, latitude,
                            longitude, type, error);
}
