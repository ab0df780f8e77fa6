// SPDX-License-Identifier: GPL-3.0-or-later
// The edit box transforms of the editing state: stretching, revolving and dragging every point
// by a handle of the on-map edit box, and the label values a label handle writes.
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/nCursors.h"
#include "base/nUtils.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "vector/bPoly.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kHandleCursor = 80;
// Pixels between the pointer and the box corner it moves. They are taken off before the conversion
// to ground units, so the corner doesn't jump to the pointer.
constexpr int kHandleMargin = 8;

// A missing box reads as BoxNone, which makes TransformPoint leave coordinates unchanged.
int BoxMode(const TliveBox* box) {
    return box ? box->Mode() : BoxNone;
}

} // namespace

// Fixes the extent of the points as they are before the edit. DragEditBox and TransformPoint
// measure against this box, so it must be taken before the first drag and stay the same during it.
void Tlive::BeginTransform() {
    double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;
    for (const TlivePoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    boxLeft = drawnMinX = minX;
    boxBottom = drawnMinY = minY;
    boxRight = drawnMaxX = maxX;
    boxTop = drawnMaxY = maxY;
    if (BoxMode(editBox) == BoxRevolveObject) {
        // The revolve starts from the bearing of the top-left corner seen from the centre.
        parameter1 = 0;
        // The full width and height give the same bearing as their halves would. A square box
        // gives -pi/4, which is north-west.
        parameter2 = std::atan2(boxLeft - boxRight, boxTop - boxBottom);
    } else {
        // A factor of 1 leaves the points of a stretch where they are until the pointer has moved.
        parameter1 = 1;
        parameter2 = 1;
    }
    if (panel)
        panel->setCursor(ScreenCursor(kHandleCursor));
}

// Turns the pointer position into the two parameters of the current mode and repaints. The points
// themselves stay untouched until ApplyTransform; the label and symbol modes write straight into
// the edited object.
void Tlive::DragEditBox(int x, int y) {
    if (!editBox)
        return;
    if (QLabel* hint = editBox->Hint())
        hint->move(x, y + 10);
    const bool lockX = editBox->lockX;
    const bool lockY = editBox->lockY;
    auto groundX = [&](int px) { return px * metresPerPixel + viewLeft; };
    // Pixel rows grow downwards and ground y upwards, hence the subtraction: with viewTop 100 and
    // 2 metres per pixel, row 10 lies at 80.
    auto groundY = [&](int py) { return viewTop - py * metresPerPixel; };
    const double width = boxRight - boxLeft;
    const double height = boxTop - boxBottom;
    gobRec* edited = live ? live->current.get() : nullptr;
    switch (editBox->Mode()) {
    case BoxLabelPoint:
        if (edited) {
            long double lx = 0, ly = 0;
            if (LabelPoint(edited, lx, ly, true)) {
                // Taking the stored offset off the label's position gives the anchor. For a line's
                // label at 50 with offset 10 the anchor is 40, and a pointer at 65 makes the new
                // offset 25.
                const double anchorX = static_cast<double>(lx) - edited->labelDx.ToDouble();
                const double anchorY = static_cast<double>(ly) - edited->labelDy.ToDouble();
                double dx = groundX(x) - anchorX;
                double dy = groundY(y) - anchorY;
                if (edited->kind == ObjectPoint) {
                    // A symbol's label offsets are millimetres on paper.
                    const double metresPerMM = PixelsPerMM() * metresPerPixel;
                    dx /= metresPerMM;
                    dy /= metresPerMM;
                }
                edited->labelDx = dx;
                edited->labelDy = dy;
            }
        }
        break;
    case BoxRevolveLabel:
        if (edited)
            edited->angle = editBox->LabelAngleAt(x, y);
        break;
    case BoxStretchTopRight: {
        const double wx = groundX(x - kHandleMargin);
        const double wy = groundY(y + kHandleMargin);
        // A side of no length has no factor to find: it stays 1.
        if (!lockX && width != 0)
            parameter1 = (wx - boxLeft) / width;
        if (!lockY && height != 0)
            parameter2 = (wy - boxBottom) / height;
        break;
    }
    case BoxStretchBottomLeft: {
        const double wx = groundX(x + kHandleMargin);
        const double wy = groundY(y - kHandleMargin);
        // Here the right and top sides stay fixed, so the distance is measured back from them.
        if (!lockX && width != 0)
            parameter1 = (boxRight - wx) / width;
        if (!lockY && height != 0)
            parameter2 = (boxTop - wy) / height;
        break;
    }
    case BoxRevolveObject: {
        const double cx = (boxLeft + boxRight) / 2;
        const double cy = (boxBottom + boxTop) / 2;
        // With x as the first argument the angle runs clockwise from north. Taking off the
        // starting bearing leaves only the turn made since.
        parameter1 = std::atan2(groundX(x) - cx, groundY(y) - cy) - parameter2;
        break;
    }
    case BoxDragObject:
        // The shift is measured at the bottom-right corner of the box.
        parameter1 = groundX(x - kHandleMargin) - boxRight;
        parameter2 = groundY(y - kHandleMargin) - boxBottom;
        break;
    case BoxRotateSymbol:
        if (edited && !points.empty()) {
            double angle =
                std::atan2(-(groundY(y) - points[0].y), groundX(x) - points[0].x) * 180 / std::numbers::pi;
            // Brings the -180 to 180 of atan2 into 0 to 360. The remainder below then catches
            // rounding: 359.97 degrees becomes 3600 tenths and is stored as 0.
            if (angle < 0)
                angle += 360;
            // Kept in the field the symbol painter turns by (tenths of a degree).
            edited->angle = static_cast<int16_t>(std::lround(angle * 10) % 3600);
        }
        break;
    default:
        break;
    }
    Paint();
}

// Used both for the preview and for the final change, so the stored result equals what was last
// drawn.
void Tlive::TransformPoint(double& x, double& y) const {
    const bool lockX = editBox && editBox->lockX;
    const bool lockY = editBox && editBox->lockY;
    switch (BoxMode(editBox)) {
    case BoxStretchTopRight:
        if (!lockX)
            x = boxLeft + (x - boxLeft) * parameter1;
        if (!lockY)
            y = boxBottom + (y - boxBottom) * parameter2;
        break;
    case BoxStretchBottomLeft:
        if (!lockX)
            x = boxRight - parameter1 * (boxRight - x);
        if (!lockY)
            y = boxTop - (boxTop - y) * parameter2;
        break;
    case BoxRevolveObject: {
        const double cx = (boxLeft + boxRight) / 2;
        const double cy = (boxBottom + boxTop) / 2;
        // Polar form around the centre of the box, with the angle as a bearing, hence sine for x
        // and cosine for y. A point 10 north of the centre turned by pi/2 lands 10 east of it.
        const double r = std::hypot(x - cx, y - cy);
        const double b = std::atan2(x - cx, y - cy) + parameter1;
        x = cx + r * std::sin(b);
        y = cy + r * std::cos(b);
        break;
    }
    case BoxDragObject:
        x += parameter1;
        y += parameter2;
        break;
    default:
        break;
    }
}

// The points are changed before the mode is reset, because TransformPoint reads the mode and would
// do nothing under BoxNone.
void Tlive::ApplyTransform() {
    for (TlivePoint& p : points)
        TransformPoint(p.x, p.y);
    if (editBox)
        editBox->SetMode(BoxNone);
    if (panel)
        panel->setCursor(Qt::ArrowCursor);
    parameter1 = 1;
    parameter2 = 1;
}
