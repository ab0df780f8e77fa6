// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nFast.h"

#include <vector>

using platform::CanvasPoint;
using platform::DeviceContext;

// Fills polygons of several rings, either as one canvas path or by combining each ring with the
// pixels below, and tells which way a ring runs. Rings are found by a running offset into one
// point array, so that array must hold as many points as the ring sizes add up to.
bool RingOrientation(const CanvasPoint* points, int count) {
    double sum = 0;
    for (int i = 0; i + 1 < count; ++i) {
        // Each product in 32 bits, as pixel coordinates stay far below its range.
        const int32_t product = (points[i + 1].x - points[i].x) * (points[i].y + points[i + 1].y);
        sum += product;
    }
    // The points (0,0), (0,10), (10,10), (10,0) sum to 200, true; run the other way they give
    // -200, false. Fewer than two points give false.
    return sum > 0;
}

void FillRingsPath(DeviceContext& dc, const CanvasPoint* points, const int32_t* ringSizes, int ringCount) {
    if (ringCount <= 0)
        return;
    dc.BeginPath();
    int first = 0;
    for (int ring = 0; ring < ringCount; ++ring) {
        dc.Polyline(points + first, ringSizes[ring]);
        first += ringSizes[ring];
    }
    dc.EndPath();
    dc.FillPath();
}

void FillRingsInverting(DeviceContext& dc, const CanvasPoint* points, const int32_t* ringSizes,
                        int ringCount) {
    if (ringCount <= 0)
        return;
    const int saved = dc.SaveState();
    // Without a null pen, Polygon would also draw its edges under the mix modes.
    dc.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    std::vector<int> firsts(ringCount);
    std::vector<bool> orientation(ringCount);
    int first = 0;
    for (int ring = 0; ring < ringCount; ++ring) {
        firsts[ring] = first;
        orientation[ring] = RingOrientation(points + first, ringSizes[ring]);
        first += ringSizes[ring];
    }
    const auto fill = [&](bool which, int mix) {
        dc.SetMixMode(mix);
        for (int ring = 0; ring < ringCount; ++ring) {
            if (orientation[ring] == which)
                dc.Polygon(points + firsts[ring], ringSizes[ring]);
        }
    };
    // On a channel of 0xFF with brush 0x30, one ring gives 0xCF and then 0x30; a second ring over
    // it leads back to 0xFF.
    fill(false, platform::MixXorPen);
    fill(true, platform::MixNot);
    fill(true, platform::MixXorPen);
    fill(false, platform::MixNot);
    dc.RestoreState(saved);
}

void FillRingsInvertingOutlined(DeviceContext& canvas, const CanvasPoint* points, const int32_t* ringSizes,
                                int ringCount) {
    // The fill restores the caller's pen and mix mode, which the outlines then use.
    FillRingsInverting(canvas, points, ringSizes, ringCount);
    int first = 0;
    for (int ring = 0; ring < ringCount; ++ring) {
        canvas.Polyline(points + first, ringSizes[ring]);
        first += ringSizes[ring];
    }
}
