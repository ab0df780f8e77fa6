// SPDX-License-Identifier: GPL-3.0-or-later
// The button pictures: 14 x 14 pixels, transparent where the button face shows through, drawn
// with a few strokes each so that they stay legible when the face is scaled.
#include "app/nMapBut.h"

#include "platform/TextCodec.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <functional>

namespace {

// Draws the small button pictures on demand, each from a table entry that pairs a name with a
// drawing routine. ButtonBitmap looks the name up, clears an image and hands a new painter to the
// routine, which sets the pens and brushes its strokes need. As the painter is new, a routine
// starts without a brush and inherits nothing from an earlier picture. Coordinates run from 0 to
// 13 with y growing downwards. Nothing drawn is kept: a second request for a name draws it again.
constexpr int kSide = 14;
const QColor kInk(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kFill(255, 255, 220);

using Drawing = std::function<void(QPainter&)>;

// An arrow head pointing in direction (dx, dy) with its tip at (x, y).
void ArrowHead(QPainter& p, int x, int y, int dx, int dy) {
    // For a direction along one axis, back is the middle of the base, three pixels behind the tip,
    // and swapping dx and dy gives side at a right angle to the direction. Tip (7, 0) with
    // direction (0, -1) gives back (7, 3) and side (-3, 0), hence the corners (7, 0), (4, 3) and
    // (10, 3).
    const QPoint tip(x, y);
    const QPoint back(x - 3 * dx, y - 3 * dy);
    const QPoint side(dy * 3, dx * 3);
    // Only the brush is set here, so the outline takes the caller's pen, and the navy brush stays
    // set for whatever the caller draws next.
    p.setBrush(kNavy);
    p.drawPolygon(QPolygon({tip, back + side, back - side}));
}

// One head (20 %) or two (80 %) pointing the way of (dx, dy).
Drawing Pan(int dx, int dy, bool far) {
    // The captures have to be copies, since the routine runs from the table after this call's
    // parameters have gone.
    return [=](QPainter& p) {
        p.setPen(kNavy);
        // The leading tip lies three pixels from the middle (7, 7), and a second head follows four
        // pixels behind it. For "left80", direction (-1, 0), the tips are at (4, 7) and (8, 7);
        // "left20" has the first one alone.
        const int cx = 7 + 3 * dx;
        const int cy = 7 + 3 * dy;
        ArrowHead(p, cx, cy, dx, dy);
        if (far)
            ArrowHead(p, cx - 4 * dx, cy - 4 * dy, dx, dy);
    };
}

// Also the base of "INSPECTBM2", which adds its mark on top. It leaves the wide round pen and the
// pale brush set, so a caller that goes on drawing has to choose its own pen first.
void Magnifier(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kFill);
    p.drawEllipse(QRectF(1.5, 1.5, 7, 7));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 8.5), QPointF(12, 12));
}

struct NamedDrawing {
    const char* name;
    Drawing draw;
};

// The table is built on the first call and shared by reference from then on. The search takes the
// first entry whose name matches without regard to case, so of two names that differ in case alone
// the later one would not be found.
const std::vector<NamedDrawing>& Drawings() {
    static const std::vector<NamedDrawing> drawings = {
        {"zoomtool", Magnifier},
        {"pantool",
         [](QPainter& p) {
             p.setPen(kNavy);
             p.drawLine(7, 2, 7, 11);
             p.drawLine(2, 7, 11, 7);
             ArrowHead(p, 7, 0, 0, -1);
             ArrowHead(p, 7, 13, 0, 1);
             ArrowHead(p, 0, 7, -1, 0);
             ArrowHead(p, 13, 7, 1, 0);
         }},
        {"datatool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawRect(1, 1, 11, 11);
             p.drawLine(1, 5, 12, 5);
             p.drawLine(1, 9, 12, 9);
             p.drawLine(5, 1, 5, 12);
         }},
        {"tapetool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawRect(0, 4, 13, 5);
             // Ticks come every two pixels, and every second one is longer: those at 4, 8 and 12
             // reach down to y 7, those at 2, 6 and 10 to y 6.
             for (int x = 2; x < 13; x += 2)
                 p.drawLine(x, 4, x, x % 4 == 0 ? 7 : 6);
         }},
        {"areatool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QBrush(kNavy, Qt::BDiagPattern));
             p.drawPolygon(
                 QPolygon({QPoint(1, 12), QPoint(3, 2), QPoint(11, 1), QPoint(12, 9), QPoint(6, 12)}));
         }},
        {"angletool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.drawLine(1, 12, 12, 12);
             p.drawLine(1, 12, 10, 2);
             // Angles count in sixteenths of a degree, anticlockwise from three o'clock. The
             // rectangle puts the centre at (1, 12), where both lines start, and 48 degrees is the
             // slope of the second line, 10 up for 9 across.
             p.drawArc(QRect(-4, 7, 10, 10), 0, 48 * 16);
         }},
        {"calibtool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.drawEllipse(QRect(2, 2, 9, 9));
             p.drawLine(6, 0, 6, 13);
             p.drawLine(0, 6, 13, 6);
         }},
        {"linetool",
         [](QPainter& p) {
             p.setPen(QPen(kNavy, 1.5));
             p.drawPolyline(QPolygon({QPoint(1, 11), QPoint(5, 3), QPoint(8, 9), QPoint(12, 2)}));
         }},
        {"polytool",
         [](QPainter& p) {
             p.setPen(kNavy);
             p.setBrush(QColor(128, 160, 255));
             p.drawPolygon(
                 QPolygon({QPoint(1, 11), QPoint(2, 3), QPoint(9, 1), QPoint(12, 8), QPoint(6, 12)}));
         }},
        {"symbtool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(255, 0, 0));
             p.drawEllipse(QRect(3, 3, 7, 7));
         }},
        {"texttool",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.drawLine(QPointF(2, 12), QPointF(7, 1));
             p.drawLine(QPointF(7, 1), QPointF(12, 12));
             p.drawLine(QPointF(4, 8), QPointF(10, 8));
         }},
        {"arrtool",
         [](QPainter& p) {
             p.setPen(QPen(kNavy, 1.5));
             p.drawLine(1, 12, 10, 3);
             p.setPen(kNavy);
             p.setBrush(kNavy);
             p.drawPolygon(QPolygon({QPoint(12, 1), QPoint(6, 3), QPoint(10, 7)}));
         }},
        {"floodtool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(0, 160, 0));
             p.drawRect(1, 5, 9, 7);
             p.setBrush(kNavy);
             p.drawEllipse(QRect(10, 1, 3, 5));
         }},
        {"notetool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(255, 255, 128));
             p.drawPolygon(
                 QPolygon({QPoint(2, 1), QPoint(12, 1), QPoint(12, 9), QPoint(8, 12), QPoint(2, 12)}));
             p.drawLine(4, 4, 10, 4);
             p.drawLine(4, 7, 10, 7);
         }},
        {"edittool",
         [](QPainter& p) {
             p.setPen(kNavy);
             p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(6, 6), QPoint(12, 9)}));
             p.setPen(kInk);
             p.setBrush(Qt::white);
             p.drawRect(4, 4, 4, 4);
         }},
        {"cuttool",
         [](QPainter& p) {
             p.setPen(kInk);
             p.drawEllipse(QRect(1, 9, 4, 4));
             p.drawEllipse(QRect(8, 9, 4, 4));
             p.drawLine(4, 9, 10, 1);
             p.drawLine(9, 9, 3, 1);
         }},
        {"jointool",
         [](QPainter& p) {
             p.setPen(QPen(kNavy, 1.5));
             p.drawLine(1, 3, 7, 7);
             p.drawLine(7, 7, 12, 3);
             p.setPen(kInk);
             p.setBrush(kInk);
             p.drawEllipse(QRect(5, 5, 4, 4));
         }},
        {"snaptool",
         [](QPainter& p) {
             p.setPen(QPen(QColor(200, 0, 0), 3));
             // Starting at nine o'clock and turning 180 degrees anticlockwise gives the lower half
             // of the circle; the two lines carry its ends at x 2 and x 11 upwards, which makes a
             // U open at the top.
             p.drawArc(QRect(2, 2, 9, 9), 180 * 16, 180 * 16);
             p.drawLine(2, 7, 2, 2);
             p.drawLine(11, 7, 11, 2);
         }},
        {"selecttool",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1, Qt::DotLine));
             p.drawRect(1, 1, 11, 11);
             p.setPen(kInk);
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygon({QPoint(5, 4), QPoint(5, 12), QPoint(7, 10), QPoint(10, 10)}));
         }},
        {"exit",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(3, 3, 10, 10);
             p.drawLine(3, 10, 10, 3);
         }},
        {"INSPECTBM2",
         [](QPainter& p) {
             Magnifier(p);
             p.setPen(kNavy);
             p.drawLine(5, 4, 5, 6);
         }},
        {"left80", Pan(-1, 0, true)},
        {"left20", Pan(-1, 0, false)},
        {"right20", Pan(1, 0, false)},
        {"right80", Pan(1, 0, true)},
        {"up80", Pan(0, -1, true)},
        {"up20", Pan(0, -1, false)},
        {"down20", Pan(0, 1, false)},
        {"down80", Pan(0, 1, true)},
        {"rat",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(128, 128, 128));
             p.drawEllipse(QRect(3, 4, 8, 9));
             p.drawLine(7, 4, 7, 8);
             p.drawArc(QRect(7, -2, 6, 6), 180 * 16, 90 * 16);
         }},
        {"showall",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawRect(3, 3, 7, 7);
             p.drawLine(0, 0, 2, 2);
             p.drawLine(13, 0, 11, 2);
             p.drawLine(0, 13, 2, 11);
             p.drawLine(13, 13, 11, 11);
         }},
        {"extract",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawRect(1, 4, 8, 8);
             p.setPen(kNavy);
             p.drawLine(5, 8, 12, 1);
             ArrowHead(p, 13, 0, 1, -1);
         }},
        {"natural",
         [](QPainter& p) {
             QFont font("Arial");
             // A size in pixels keeps the text matched to the 14-pixel picture whatever the
             // screen's resolution.
             font.setPixelSize(9);
             p.setFont(font);
             p.setPen(kInk);
             p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, "1:1");
         }},
        {"minimize",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(3, 11, 10, 11);
         }},
        {"PLUS",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(3, 7, 11, 7);
             p.drawLine(7, 3, 7, 11);
         }},
        {"MINUS",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.drawLine(3, 7, 11, 7);
         }},
        {"INSPECTBM",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawEllipse(1, 1, 11, 11);
             p.setPen(QPen(kNavy, 2));
             p.drawPoint(7, 4);
             p.drawLine(7, 6, 7, 10);
         }},
        {"EXTENT",
         [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kFill);
             p.drawRect(2, 2, 9, 9);
             p.setBrush(Qt::NoBrush);
             p.setPen(kNavy);
             p.drawRect(4, 4, 5, 5);
         }},
    };
    return drawings;
}

} // namespace

QImage ButtonBitmap(const std::string& name) {
    const std::string lowered = platform::LowerAscii(name);
    for (const NamedDrawing& drawing : Drawings()) {
        // Both sides are lowered because the table holds names in either case, such as "zoomtool"
        // and "PLUS".
        if (platform::LowerAscii(drawing.name) != lowered)
            continue;
        QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before the strokes are
        // drawn; what they leave untouched stays transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawing.draw(painter);
        return image;
    }
    return {};
}
