// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dSpot.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

namespace {

// Draws small marker symbols, with an optional cross or dot on top. DrawSpotMark picks the outline
// by shape, then adds the mark, placing the dot at the height the shape left in markY. The star
// and half disc come from RoundedPoints, which walks counterclockwise from the right, switching
// between two radii at even and odd points.
QPolygon RoundedPoints(int count, double step, double radiusEven, double radiusOdd, int x, int y,
                       int shiftX) {
    QPolygon points;
    for (int i = 0; i < count; ++i) {
        const double angle = i * step;
        const double radius = i % 2 == 0 ? radiusEven : radiusOdd;
        points << QPoint(static_cast<int>(std::lround(x + radius * std::cos(angle) + shiftX)),
                         static_cast<int>(std::lround(y - radius * std::sin(angle))));
    }
    return points;
}

} // namespace

void DrawSpotMark(QPainter& painter, int x, int y, int mark, int shape) {
    int markY = y;
    switch (shape) {
    case 0:
        // With a one pixel pen, a box of 10 covers 11 pixels, x - 5 to x + 5.
        painter.drawEllipse(QRect(x - 5, y - 5, 10, 10));
        break;
    case 1:
        painter.drawRect(QRect(x - 5, y - 5, 10, 10));
        break;
    case 2:
        painter.drawPolygon(
            QPolygon({QPoint(x - 5, y), QPoint(x, y - 5), QPoint(x + 5, y), QPoint(x, y + 5)}));
        break;
    case 3:
        painter.drawPolygon(QPolygon({QPoint(x - 5, y + 5), QPoint(x, y - 3), QPoint(x + 5, y + 5)}));
        markY = y + 2;
        break;
    case 4:
        // Steps of 36 degrees give five tips and five notches; the eleventh point repeats the
        // first.
        painter.drawPolygon(RoundedPoints(11, 2 * std::numbers::pi / 10, 5, 2.5, x, y, 0));
        break;
    case 5:
        // Steps of 18 degrees run over the upper half, and the shift puts the flat side from x - 7
        // to x + 3.
        painter.drawPolygon(RoundedPoints(11, std::numbers::pi / 10, 5, 5, x, y, -2));
        break;
    default:
        // Shape 6 (and any other) draws nothing.
        break;
    }
    if (mark == 1 && shape >= 0 && shape <= 2) {
        // The end points are left out, as a line drawn to a point stops short of it.
        painter.drawLine(x - 5, y, x + 4, y);
        painter.drawLine(x, y - 5, x, y + 4);
    } else if (mark == 2) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        for (const QPoint& point : {QPoint(x, markY), QPoint(x - 1, markY), QPoint(x + 1, markY),
                                    QPoint(x, markY - 1), QPoint(x, markY + 1)})
            painter.drawPoint(point);
        painter.restore();
    }
}
