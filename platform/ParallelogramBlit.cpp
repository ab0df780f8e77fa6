// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ParallelogramBlit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Pixel centres this close to a clip edge count as on it, so that two clip regions sharing an
// edge leave no pixel out between them.
constexpr double kEdgeSlack = 1e-7;

// Every format but Format_MonoLSB gives true, which matters only at depth 1, the one depth whose
// copy below uses the answer.
bool MostSignificantFirst(QImage::Format format) {
    return format != QImage::Format_MonoLSB;
}

// The stretch of the row at height y that a convex polygon covers; false when it covers none.
bool RowSpan(std::span<const QPointF> polygon, double y, double& left, double& right) {
    // The span starts inside out, so that a height no edge reaches leaves left above right and the
    // last line gives false.
    left = INFINITY;
    right = -INFINITY;
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % count];
        const double low = std::min(p.y(), q.y()) - kEdgeSlack;
        const double high = std::max(p.y(), q.y()) + kEdgeSlack;
        if (y < low || y > high)
            continue;
        // A level edge has no single crossing and would divide by nearly zero below, so both its
        // ends widen the span.
        if (std::fabs(q.y() - p.y()) <= kEdgeSlack) {
            left = std::min({left, p.x(), q.x()});
            right = std::max({right, p.x(), q.x()});
            continue;
        }
        // The height may lie beyond the edge's ends by the slack; the clamp keeps the crossing on
        // the edge.
        const double t = std::clamp((y - p.y()) / (q.y() - p.y()), 0.0, 1.0);
        const double x = p.x() + t * (q.x() - p.x());
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return left <= right;
}

} // namespace

bool ParallelogramBlit(QImage& target, const QPointF (&corners)[3], const QImage& source,
                       const QRect& sourceRect, std::span<const QPointF> clip) {
    if (target.isNull() || source.isNull() || target.depth() != source.depth() || sourceRect.isEmpty() ||
        !source.rect().contains(sourceRect))
        return false;
    const int depth = source.depth();
    if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32 && depth != 64)
        return false;
    // The copy works out the shift of both images from the source's bit order alone, so the two
    // must agree.
    if (depth == 1 && MostSignificantFirst(source.format()) != MostSignificantFirst(target.format()))
        return false;

    // Target point p = c0 + a (c1 - c0) / w + b (c2 - c0) / h for a source point (a, b) of the
    // rectangle; the inverse gives a and b of a target point.
    const double w = sourceRect.width(), h = sourceRect.height();
    // The target steps for one source pixel to the right (u) and one down (v). A 10 by 10
    // rectangle sent to (0,0), (20,0), (0,20) has u = (2,0), v = (0,2) and determinant 4.
    const double ux = (corners[1].x() - corners[0].x()) / w, uy = (corners[1].y() - corners[0].y()) / w;
    const double vx = (corners[2].x() - corners[0].x()) / h, vy = (corners[2].y() - corners[0].y()) / h;
    const double determinant = ux * vy - uy * vx;
    // Corners on one line bring the determinant to zero, and then no inverse exists.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12)
        return false;
    // In the same example aOfX is 2 / 4 = 0.5, so target column 5, centre 5.5, maps back to a =
    // 2.75 and takes source column 2.
    const double aOfX = vy / determinant, aOfY = -vx / determinant;
    const double bOfX = -uy / determinant, bOfY = ux / determinant;

    // The corners go round the outline in turn, because RowSpan joins each to the next.
    const std::array<QPointF, 4> outline{corners[0], corners[1], corners[1] + corners[2] - corners[0],
                                         corners[2]};
    // With a clip, the rows and columns to visit come from the clip alone; the test of a and b in
    // the loop keeps them inside the parallelogram.
    const std::span<const QPointF> region = clip.empty() ? std::span<const QPointF>(outline) : clip;
    double top = INFINITY, bottom = -INFINITY;
    for (const QPointF& point : region) {
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // The first row whose centre is not above the top: 3.2 gives ceil(2.7) = 3, while 3.6 gives
    // ceil(3.1) = 4.
    const int firstRow = std::max(0, static_cast<int>(std::ceil(top - 0.5 - kEdgeSlack)));
    const int lastRow =
        std::min(target.height() - 1, static_cast<int>(std::floor(bottom - 0.5 + kEdgeSlack)));
    const int bytes = depth / 8;
    const bool msbFirst = MostSignificantFirst(source.format());
    const int originX = sourceRect.x(), originY = sourceRect.y();

    for (int row = firstRow; row <= lastRow; ++row) {
        const double y = row + 0.5;
        double left = 0, right = 0;
        if (!RowSpan(region, y, left, right))
            continue;
        const int firstColumn = std::max(0, static_cast<int>(std::ceil(left - 0.5 - kEdgeSlack)));
        const int lastColumn =
            std::min(target.width() - 1, static_cast<int>(std::floor(right - 0.5 + kEdgeSlack)));
        if (firstColumn > lastColumn)
            continue;
        // The non-const scanLine detaches the target first when it shares its pixels with another
        // QImage.
        uchar* line = target.scanLine(row);
        const double dy = y - corners[0].y();
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double dx = column + 0.5 - corners[0].x();
            const double a = aOfX * dx + aOfY * dy;
            const double b = bOfX * dx + bOfY * dy;
            // The far sides are left out, so that sx and sy stay within the source rectangle and a
            // centre on the near sides is still taken.
            if (!(a >= 0 && a < w && b >= 0 && b < h))
                continue;
            const int sx = originX + static_cast<int>(a), sy = originY + static_cast<int>(b);
            const uchar* from = source.constScanLine(sy);
            if (depth == 1) {
                // Most significant first, pixel 10 is bit 7 - 2 = 5 of byte 1.
                const int shift = msbFirst ? 7 - sx % 8 : sx % 8;
                const int bit = (from[sx / 8] >> shift) & 1;
                const int targetShift = msbFirst ? 7 - column % 8 : column % 8;
                uchar& into = line[column / 8];
                // A zero bit is written too, and the other seven pixels of the byte keep their
                // values.
                into = static_cast<uchar>(bit ? into | (1 << targetShift) : into & ~(1 << targetShift));
            } else {
                std::memcpy(line + static_cast<size_t>(column) * bytes,
                            from + static_cast<size_t>(sx) * bytes, static_cast<size_t>(bytes));
            }
        }
    }
    return true;
}

} // namespace platform
