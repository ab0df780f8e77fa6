// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmfRotate.h"

#include "platform/ByteOrder.h"
#include "platform/EmfRecords.h"
#include "platform/MetafilePlayer.h"
#include "styles/nMeta.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::EmfRecordView;

// Turns points about a centre of the page where the picture is being played: each point of the
// record is taken onto the page through the transform the player set on the canvas (the
// metafile's own mapping and transforms and its placement), turned there, and brought back.
class TpointTurner {
public:
    TpointTurner(double centreX, double centreY, double angle)
        : m_cx(centreX), m_cy(centreY), m_angle(angle) {}

    // False when the canvas's transform cannot be undone: the record is then played as it is.
    bool Prepare(const platform::WorldTransform& onPage) {
        m_a = onPage.m11;
        m_b = onPage.m21;
        m_c = onPage.m12;
        m_d = onPage.m22;
        m_dx = onPage.dx;
        m_dy = onPage.dy;
        m_determinant = m_a * m_d - m_b * m_c;
        return std::isfinite(m_determinant) && m_determinant != 0;
    }

    CanvasPoint Turn(CanvasPoint point) const {
        const double x = m_a * point.x + m_b * point.y + m_dx;
        const double y = m_c * point.x + m_d * point.y + m_dy;
        // The bearing is measured from the y axis, as the plane geometry measures it.
        const long double radius = Distance(m_cx, m_cy, x, y);
        const long double bearing = ArcTanYX(x - m_cx, y - m_cy) + m_angle;
        const double turnedX = m_cx + static_cast<double>(radius * std::sin(bearing)) - m_dx;
        const double turnedY = m_cy + static_cast<double>(radius * std::cos(bearing)) - m_dy;
        const double logicalX = (m_d * turnedX - m_b * turnedY) / m_determinant;
        const double logicalY = (-m_c * turnedX + m_a * turnedY) / m_determinant;
        constexpr double kLimit = INT_MAX;
        return {static_cast<int>(std::nearbyint(std::clamp(logicalX, -kLimit, kLimit))),
                static_cast<int>(std::nearbyint(std::clamp(logicalY, -kLimit, kLimit)))};
    }

private:
    double m_cx, m_cy, m_angle;
    double m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_dx = 0, m_dy = 0, m_determinant = 1;
};

bool Fits16Bits(const std::vector<CanvasPoint>& points) {
    for (const CanvasPoint& point : points) {
        if (point.x < INT16_MIN || point.x > INT16_MAX || point.y < INT16_MIN || point.y > INT16_MAX)
            return false;
    }
    return true;
}

// The box whose corners are the turned corners of the box.
platform::CanvasRect TurnedBox(const platform::CanvasRect& box, const TpointTurner& turner) {
    const CanvasPoint corners[4] = {turner.Turn({box.left, box.top}), turner.Turn({box.right, box.top}),
                                    turner.Turn({box.right, box.bottom}),
                                    turner.Turn({box.left, box.bottom})};
    platform::CanvasRect turned{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const CanvasPoint& corner : corners) {
        turned.left = std::min(turned.left, corner.x);
        turned.top = std::min(turned.top, corner.y);
        turned.right = std::max(turned.right, corner.x);
        turned.bottom = std::max(turned.bottom, corner.y);
    }
    return turned;
}

// The record with its points turned, in the same kind (the 32-bit form when a turned point no
// longer fits 16 bits); nothing for a record that is not turned or does not read. Rectangles
// become polygons of their turned corners; ellipses, rounded rectangles and arcs turn their
// boxes only by whole quarter turns, which take a box onto a box, and keep their place for other
// angles.
std::optional<std::vector<uint8_t>> TurnedRecord(const EmfRecordView& record, const TpointTurner& turner,
                                                 bool quarterTurns) {
    using namespace platform;
    const auto turnAll = [&](std::vector<CanvasPoint>& points) {
        for (CanvasPoint& point : points)
            point = turner.Turn(point);
    };
    ByteWriter out;
    if (IsPolyRecord(record.type)) {
        std::optional<EmrPoly> poly = EmrPoly::Read(record);
        if (!poly)
            return std::nullopt;
        turnAll(poly->points);
        if (poly->type >= EmrPolyBezier16 && !Fits16Bits(poly->points))
            poly->type -= EmrPolyBezier16 - EmrPolyBezier;
        poly->Write(out);
    } else if (IsPolyPolyRecord(record.type)) {
        std::optional<EmrPolyPoly> poly = EmrPolyPoly::Read(record);
        if (!poly)
            return std::nullopt;
        turnAll(poly->points);
        if (poly->type >= EmrPolyPolyline16 && !Fits16Bits(poly->points))
            poly->type -= EmrPolyPolyline16 - EmrPolyPolyline;
        poly->Write(out);
    } else if (record.type == EmrPolyDraw || record.type == EmrPolyDraw16) {
        std::optional<EmrPolyDrawRecord> draw = EmrPolyDrawRecord::Read(record);
        if (!draw)
            return std::nullopt;
        turnAll(draw->points);
        if (draw->type == EmrPolyDraw16 && !Fits16Bits(draw->points))
            draw->type = EmrPolyDraw;
        draw->Write(out);
    } else if (record.type == EmrMoveToEx || record.type == EmrLineTo) {
        std::optional<EmrPair> pair = EmrPair::Read(record);
        if (!pair)
            return std::nullopt;
        const CanvasPoint turned = turner.Turn({pair->x, pair->y});
        pair->x = turned.x;
        pair->y = turned.y;
        pair->Write(out);
    } else if (record.type == EmrRectangle) {
        const std::optional<EmrBox> box = EmrBox::Read(record);
        if (!box)
            return std::nullopt;
        if (quarterTurns) {
            EmrBox turned{EmrRectangle, TurnedBox(box->box, turner)};
            turned.Write(out);
        } else {
            const CanvasRect& b = box->box;
            EmrPoly polygon;
            polygon.type = EmrPolygon;
            polygon.points = {turner.Turn({b.left, b.top}), turner.Turn({b.right, b.top}),
                              turner.Turn({b.right, b.bottom}), turner.Turn({b.left, b.bottom})};
            polygon.bounds = TurnedBox(b, turner);
            polygon.Write(out);
        }
    } else if (record.type == EmrEllipse && quarterTurns) {
        const std::optional<EmrBox> box = EmrBox::Read(record);
        if (!box)
            return std::nullopt;
        EmrBox{EmrEllipse, TurnedBox(box->box, turner)}.Write(out);
    } else if (record.type == EmrRoundRect && quarterTurns) {
        std::optional<EmrRoundRectRecord> round = EmrRoundRectRecord::Read(record);
        if (!round)
            return std::nullopt;
        // A quarter turn exchanges the corner's width and height.
        const CanvasPoint across = turner.Turn({round->corner.width, 0});
        const CanvasPoint origin = turner.Turn({0, 0});
        if (across.x == origin.x)
            std::swap(round->corner.width, round->corner.height);
        round->box = TurnedBox(round->box, turner);
        round->Write(out);
    } else if ((record.type == EmrArc || record.type == EmrArcTo || record.type == EmrChord ||
                record.type == EmrPie) &&
               quarterTurns) {
        std::optional<EmrArcRecord> arc = EmrArcRecord::Read(record);
        if (!arc)
            return std::nullopt;
        arc->box = TurnedBox(arc->box, turner);
        arc->start = turner.Turn(arc->start);
        arc->end = turner.Turn(arc->end);
        arc->Write(out);
    } else {
        return std::nullopt;
    }
    return out.Bytes();
}

} // namespace

void RotateMetafile(platform::EnhancedMetafile& metafile, double centreXPercent, double centreYPercent,
                    double angle) {
    const int width = metafile.PixelWidth();
    const int height = metafile.PixelHeight();
    if (width <= 0 || height <= 0 || width > INT_MAX / 10 || height > INT_MAX / 10)
        return;
    const std::unique_ptr<Tmeta> page = Tmeta::CreateForScreen();
    page->Scale = 10;
    page->MappingKind = 1;
    page->Width = width;
    page->Height = height;
    platform::DeviceContext& canvas = page->PageCanvas();
    const double filterAngle = -angle;
    // A centre other than the middle keeps the filter at work for a zero angle: it still moves
    // nothing, but every point is rebuilt as the other angles rebuild them.
    const bool turning = filterAngle != 0 || centreXPercent != 50 || centreYPercent != 50;
    TpointTurner turner(10.0 * width * centreXPercent / 100, 10.0 * height * centreYPercent / 100,
                        filterAngle);
    const double quarters = filterAngle / (std::numbers::pi / 2);
    const bool quarterTurns = std::fabs(quarters - std::nearbyint(quarters)) < 1e-9;
    platform::EnumerateMetafile(canvas, metafile, platform::CanvasRect{0, 0, 10 * width, 10 * height},
                                [&](platform::MetafilePlayback& playback, const EmfRecordView& record) {
                                    if (record.type == platform::EmrEof)
                                        return false;
                                    if (turning && turner.Prepare(playback.Canvas().WorldTransformNow())) {
                                        if (const auto turned = TurnedRecord(record, turner, quarterTurns)) {
                                            const auto view = platform::RecordViewOf(*turned);
                                            if (view)
                                                playback.Play(*view);
                                            return true;
                                        }
                                    }
                                    playback.Play(record);
                                    return true;
                                });
    page->EndPage();
    metafile = page->Metafile();
}
