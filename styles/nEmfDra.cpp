// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmfDra.h"

#include "geometry/LineToolFiles.h"
#include "platform/MetafilePlayer.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using platform::CanvasPoint;
using platform::EmfRecordView;

// The picture is played into a rectangle of this many units per pixel of its width, so that
// rounding the played points costs nothing a drawing can show.
constexpr double kUnitsPerPixel = 1000;

// Records that paint and change nothing else the walk needs: they are left out of the scratch
// replay, which only keeps the mapping, the transforms and the saved states.
bool OnlyPaints(uint32_t type) {
    using namespace platform;
    if (IsPolyRecord(type) || IsPolyPolyRecord(type))
        return true;
    switch (type) {
    case EmrPolyDraw:
    case EmrPolyDraw16:
    case EmrAngleArc:
    case EmrEllipse:
    case EmrRectangle:
    case EmrRoundRect:
    case EmrArc:
    case EmrArcTo:
    case EmrChord:
    case EmrPie:
    case EmrFillRgn:
    case EmrFrameRgn:
    case EmrInvertRgn:
    case EmrPaintRgn:
    case EmrFillPath:
    case EmrStrokePath:
    case EmrStrokeAndFillPath:
    case EmrStretchDIBits:
    case EmrAlphaBlend:
    case EmrExtTextOutA:
    case EmrExtTextOutW:
    case EmrSmallTextOut:
    case EmrGdiComment:
        return true;
    default:
        return false;
    }
}

// The poly records that number objects: Béziers, polygons, polylines and their "to" forms,
// poly-polygons and poly-draw, in either point width.
bool CountsAsObject(uint32_t type) {
    using namespace platform;
    return (type >= EmrPolyBezier && type <= EmrPolylineTo) || type == EmrPolyPolygon ||
           type == EmrPolyDraw || (type >= EmrPolyBezier16 && type <= EmrPolylineTo16) ||
           type == EmrPolyPolygon16 || type == EmrPolyDraw16;
}

// The records that give an object and its kind: polylines lines, polygons and poly-polygons
// polygons; 0 for the others.
uint8_t ObjectKindOf(uint32_t type) {
    using namespace platform;
    switch (type) {
    case EmrPolyline:
    case EmrPolyline16:
        return ObjectLine;
    case EmrPolygon:
    case EmrPolygon16:
    case EmrPolyPolygon:
    case EmrPolyPolygon16:
        return ObjectPolygon;
    default:
        return 0;
    }
}

class TemfWalk {
public:
    TemfWalk(Tvector& writer, double minX, double minY, double scale, double unitsPerPixel, int bottom)
        : m_writer(writer), m_minX(minX), m_minY(minY), m_scale(scale), m_units(unitsPerPixel),
          m_bottom(bottom), m_object(NewObjectRecord()) {}

    // Walks one record; false once a write failed.
    bool Take(platform::MetafilePlayback& playback, const EmfRecordView& record, size_t index) {
        if (!OnlyPaints(record.type))
            playback.Play(record);
        if (!CountsAsObject(record.type))
            return true;
        const int number = m_counter++;
        const uint8_t kind = ObjectKindOf(record.type);
        if (kind == 0 || !playback.Drawable())
            return true;
        std::vector<CanvasPoint> points;
        std::vector<uint32_t> counts;
        if (platform::IsPolyRecord(record.type)) {
            const std::optional<platform::EmrPoly> poly = platform::EmrPoly::Read(record);
            if (!poly)
                return Damaged(record, index);
            points = poly->points;
            counts = {static_cast<uint32_t>(points.size())};
        } else {
            const std::optional<platform::EmrPolyPoly> poly = platform::EmrPolyPoly::Read(record);
            if (!poly)
                return Damaged(record, index);
            points = poly->points;
            counts = poly->counts;
        }
        ResetObjectRecord(m_object.get());
        m_object->kind = kind;
        SetObjectString(m_object->id, std::to_string(number));
        // Rings without points end nothing; the last ring with points ends the object.
        size_t lastRing = counts.size();
        for (size_t ring = 0; ring < counts.size(); ++ring) {
            if (counts[ring] > 0)
                lastRing = ring;
        }
        size_t first = 0;
        int parts = 0;
        for (size_t ring = 0; ring < counts.size(); ++ring) {
            if (counts[ring] == 0)
                continue;
            ++parts;
            std::vector<CanvasPoint> ringPoints(points.begin() + first,
                                                points.begin() + first + counts[ring]);
            first += counts[ring];
            // A polygon's ring closes by itself on the picture; a drawing file's polygon repeats
            // its first vertex at the end.
            if (kind == ObjectPolygon && !(ringPoints.back() == ringPoints.front()))
                ringPoints.push_back(ringPoints.front());
            for (size_t i = 0; i < ringPoints.size(); ++i) {
                const bool endsPart = ring != lastRing && i + 1 == ringPoints.size();
                Add(playback.Canvas(), ringPoints[i], endsPart ? NodePenUp : 0);
            }
        }
        // Too few vertices for the kind (a polyline of one point, a ring of two): no object.
        if (m_object->count < (kind == ObjectPolygon ? 4 : 2))
            return true;
        if (parts > 1)
            m_object->flags |= ObjectSeveralParts;
        return m_writer.WriteObject(m_object.get());
    }

    const std::string& Faults() const { return m_faults; }

private:
    bool Damaged(const EmfRecordView& record, size_t index) {
        if (!m_faults.empty())
            m_faults += "; ";
        m_faults += "record " + std::to_string(index) + " (" + platform::EmfRecordName(record.type) +
                    ") holds more points than it has room for and was left out";
        return true;
    }

    // The point where the picture shows it: in units of the playing rectangle, y down from its
    // top edge, then to the ground with y up from its bottom edge.
    void Add(platform::DeviceContext& canvas, CanvasPoint point, uint8_t flag) {
        double deviceX = 0, deviceY = 0;
        canvas.LogicalToDevice(point.x, point.y, deviceX, deviceY);
        const double playedX = std::nearbyint(deviceX);
        const double playedY = std::nearbyint(deviceY);
        const double x = m_minX + m_scale * playedX / m_units;
        const double y = m_minY + m_scale * (m_bottom - playedY) / m_units;
        AddObjectNodeFlagged(m_object.get(), flag, x, y);
    }

    Tvector& m_writer;
    double m_minX, m_minY, m_scale, m_units;
    int m_bottom;
    gobRecPtr m_object;
    int m_counter = 0;
    std::string m_faults;
};

} // namespace

bool EmfToDrawingFile(const platform::EnhancedMetafile& metafile, const std::string& target, double minX,
                      double minY, double maxX, std::string& message) {
    message.clear();
    const int width = metafile.PixelWidth();
    const int height = metafile.PixelHeight();
    if (width <= 0 || height <= 0) {
        message = target + ": the metafile has no size, so its picture has no place on the ground";
        return false;
    }
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX)) {
        message = target + ": the extents are not numbers";
        return false;
    }
    // A very large picture gets fewer units per pixel, so that the rectangle stays in range.
    const double units = std::min(kUnitsPerPixel, std::floor(INT_MAX / 2.0 / std::max(width, height)));
    const int right = static_cast<int>(units * width);
    const int bottom =
        static_cast<int>(std::nearbyint(units * width / (static_cast<double>(width) / height)));
    const double scale = (maxX - minX) / width;

    TlineToolRun run("metafile");
    const std::string work = run.File("metafile.dra");
    if (work.empty()) {
        message = target + ": the work folder cannot be made";
        return false;
    }
    bool written = true;
    {
        const std::unique_ptr<Tvector> writer = Tvector::CreateOutput(work);
        if (!writer || !writer->open) {
            message = target + ": the work file cannot be created";
            return false;
        }
        TemfWalk walk(*writer, minX, minY, scale, units, bottom);
        // The walk never draws: a scratch device keeps the state of the records.
        platform::MeasuringCanvas scratch(96);
        size_t index = 0;
        platform::EnumerateMetafile(scratch, metafile, platform::CanvasRect{0, 0, right, bottom},
                                    [&](platform::MetafilePlayback& playback, const EmfRecordView& record) {
                                        if (record.type == platform::EmrEof)
                                            return false;
                                        written = walk.Take(playback, record, index++);
                                        return written;
                                    });
        writer->Close();
        message = walk.Faults().empty() ? std::string() : target + ": " + walk.Faults();
    }
    if (!written) {
        message = target + ": an object could not be written";
        return false;
    }
    if (!ReplaceFileByCopy(work, target)) {
        message = target + ": the drawing file cannot be written";
        return false;
    }
    return true;
}
