// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the metafile fixtures of this folder with an outside metafile writer, libEMF (Debian
// package libemf-dev), which records the drawing calls of the desktop graphics interface as
// records of the public format on its own; nothing of ours is involved. Not built with the
// program. Made by:
//   g++ -I/usr/include/libEMF make_fixtures.cpp -lEMF -o make_fixtures && ./make_fixtures
// in this folder. The reference device of libEMF is 1024 x 768 pixels on 320 x 240 mm (3.2
// pixels per millimetre); each picture is given its frame in hundredths of a millimetre, so
// that a picture of 100 x 100 reference pixels has the frame 0, 0, 3125, 3125.
#include <libEMF/emf.h>

namespace {

// Hundredths of a millimetre of a length in reference pixels.
LONG Frame(LONG pixels) {
    return pixels * 100 * 10 / 32;
}

HDC Start(const char* name, LONG width, LONG height) {
    RECT frame = {0, 0, Frame(width), Frame(height)};
    return CreateEnhMetaFileA(0, name, &frame, nullptr);
}

void Finish(HDC dc) {
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

} // namespace

int main() {
    {
        // One polyline with 16-bit points, before any mapping-mode record.
        HDC dc = Start("one_polyline.emf", 100, 100);
        POINT line[3] = {{50, 20}, {80, 60}, {10, 90}};
        Polyline(dc, line, 3);
        Finish(dc);
    }
    {
        // A Bézier curve (no object), then a polygon and a polyline.
        HDC dc = Start("bezier_then_polygon.emf", 100, 100);
        POINT curve[4] = {{0, 0}, {30, 40}, {60, 40}, {90, 0}};
        PolyBezier(dc, curve, 4);
        POINT triangle[3] = {{10, 90}, {90, 90}, {50, 50}};
        Polygon(dc, triangle, 3);
        POINT line[2] = {{5, 5}, {95, 5}};
        Polyline(dc, line, 2);
        Finish(dc);
    }
    {
        // A poly-polygon of two rings: a square with a square hole.
        HDC dc = Start("two_rings.emf", 100, 100);
        POINT rings[8] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {30, 30}, {30, 70}, {70, 70}, {70, 30}};
        INT counts[2] = {4, 4};
        PolyPolygon(dc, rings, counts, 2);
        Finish(dc);
    }
    {
        // The same short line in the text mode (y down), in an anisotropic mapping whose y axis
        // points up from the bottom edge, and in tenths of a millimetre (y up from the top edge).
        HDC dc = Start("mapping_modes.emf", 100, 100);
        POINT line[2] = {{50, 20}, {60, 20}};
        SetMapMode(dc, MM_TEXT);
        Polyline(dc, line, 2);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SetViewportExtEx(dc, 100, -100, nullptr);
        SetViewportOrgEx(dc, 0, 100, nullptr);
        Polyline(dc, line, 2);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetMapMode(dc, MM_LOMETRIC);
        POINT metric[2] = {{125, -250}, {250, -250}};
        Polyline(dc, metric, 2);
        Finish(dc);
    }
    {
        // Points beyond 16 bits: libEMF writes the 32-bit polyline, polygon and poly-polygon.
        HDC dc = Start("wide_points.emf", 40000, 20000);
        POINT line[2] = {{0, 0}, {40000, 20000}};
        Polyline(dc, line, 2);
        POINT triangle[3] = {{35000, 1000}, {39000, 1000}, {37000, 5000}};
        Polygon(dc, triangle, 3);
        POINT rings[6] = {{33000, 10000}, {39000, 10000}, {36000, 19000},
                          {35000, 12000}, {37000, 12000}, {36000, 14000}};
        INT counts[2] = {3, 3};
        PolyPolygon(dc, rings, counts, 2);
        Finish(dc);
    }
    return 0;
}
