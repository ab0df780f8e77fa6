// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Region.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>

namespace platform {

namespace {

// Builds outlines from integer device points and answers pixel questions about them by testing
// pixel centres. Polygon corners stay on the integer grid, while a widened line is first moved
// onto the centres, so one containment test serves both. Each region owns its path alone; after a
// move the source holds none and may only be assigned to or destroyed.
QPolygonF RingOf(const CanvasPoint* points, int count) {
    QPolygonF ring;
    ring.reserve(count);
    for (int i = 0; i < count; ++i)
        ring.append(QPointF(points[i].x, points[i].y));
    return ring;
}

} // namespace

Region::Region() : m_shape(std::make_unique<QPainterPath>()) {}
// Defined here because the header only declares QPainterPath, and destroying the pointer needs the
// complete type.
Region::~Region() = default;
Region::Region(Region&&) noexcept = default;
Region& Region::operator=(Region&&) noexcept = default;

Region Region::Polygon(const CanvasPoint* points, int count, PolyFillMode mode) {
    return PolyPolygon(points, &count, 1, mode);
}

Region Region::PolyPolygon(const CanvasPoint* points, const int* counts, int rings, PolyFillMode mode) {
    Region region;
    region.m_shape->setFillRule(mode == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    int first = 0;
    for (int ring = 0; ring < rings; ++ring) {
        // A ring of fewer than three points adds no area, yet its points are still counted: with
        // counts 4, 2, 3 the third ring starts at point 6.
        if (counts[ring] >= 3)
            region.m_shape->addPolygon(RingOf(points + first, counts[ring]));
        region.m_shape->closeSubpath();
        first += counts[ring];
    }
    return region;
}

Region Region::WidenedPolyline(const CanvasPoint* points, int count, int width) {
    Region region;
    if (count < 1 || width < 1)
        return region;
    // Through the pixels' centres; each end reaches half a pixel on so that the end pixels
    // themselves belong to the line.
    QPolygonF line;
    line.reserve(count);
    for (int i = 0; i < count; ++i)
        line.append(QPointF(points[i].x + 0.5, points[i].y + 0.5));
    // Moves an end outwards by half a pixel: a line from pixel 2 to pixel 5 has centres 2.5 and
    // 5.5 and becomes 2.0 to 6.0. Coinciding points give no direction and stay put.
    const auto extend = [](QPointF& end, const QPointF& towards) {
        const QPointF direction = end - towards;
        const double length = std::hypot(direction.x(), direction.y());
        if (length > 0)
            end += direction * (0.5 / length);
    };
    if (line.size() >= 2) {
        extend(line.first(), line[1]);
        extend(line.last(), line[line.size() - 2]);
    } else {
        // A single point becomes a level stretch one pixel long: x = 4 gives 4.0 to 5.0. The right
        // end is appended first, while the centre is still unmoved.
        line.append(line.first() + QPointF(0.5, 0));
        line.first() -= QPointF(0.5, 0);
    }
    QPainterPath path;
    path.addPolygon(line);
    QPainterPathStroker stroker;
    // The centre line's own pixel and width / 2 either side.
    stroker.setWidth(width + 1);
    // The ends were extended above, so the caps must add nothing.
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    *region.m_shape = stroker.createStroke(path);
    // The outline can overlap itself at joins and crossings; odd-even filling would leave holes
    // there.
    region.m_shape->setFillRule(Qt::WindingFill);
    return region;
}

bool Region::Empty() const {
    return m_shape->isEmpty();
}

bool Region::Contains(int x, int y) const {
    return m_shape->contains(QPointF(x + 0.5, y + 0.5));
}

CanvasRect Region::Box() const {
    if (m_shape->isEmpty())
        return CanvasRect{};
    const QRectF box = m_shape->boundingRect();
    // Rounds outwards, so a shape from 2.3 to 6.2 gives 2 to 7.
    return CanvasRect{static_cast<int>(std::floor(box.left())), static_cast<int>(std::floor(box.top())),
                      static_cast<int>(std::ceil(box.right())), static_cast<int>(std::ceil(box.bottom()))};
}

} // namespace platform
