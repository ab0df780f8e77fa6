// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <string>

class TstyleLayer;
struct TpolyRec;
struct TstyleLayerObject;
namespace av_file {
class TvectorFile;
}

// Draws data-library files (".qbb") as map layers through a key=value style layer whose style
// for each object is made from the object itself: lines blue when their type number is 1, else
// green; polygons red when their caption is exactly "DARFUR", else 40 % grey. It holds the view
// (centre and metres per pixel in ground units, the pixel rectangle) and keeps the view box in
// step: left x = centre x - width x metres per pixel / 2, and so on. The file stays open
// between drawings and is opened again only when another file is drawn; the hit areas of the
// last drawing answer `HitTest`.
class TDrawQBB {
public:
    TDrawQBB();
    ~TDrawQBB();
    TDrawQBB(const TDrawQBB&) = delete;
    TDrawQBB& operator=(const TDrawQBB&) = delete;

    void SetCentreX(double x);
    void SetCentreY(double y);
    void SetMetresPerPixel(double metres);
    void SetRect(const platform::CanvasRect& rect);
    // Closes the open file when this is another one, and opens it when it exists.
    void Open(const std::string& file);
    void Draw(platform::DeviceContext& canvas);
    // The style of the layer's current object (its record's style name).
    void StyleForObject(TstyleLayerObject& object, av_file::TvectorFile& front);
    // The hit area under the pixel of the last drawing: its index and id text are kept (-1 and
    // empty when none); true when one was found.
    bool HitTest(int x, int y);
    // The hit area `HitTest` found last (its kind, shape in pixels and texts); nil when none.
    const TpolyRec* HitArea() const;

    double centreX = 0, centreY = 0;
    double metresPerPixel = 1;
    double leftX = 0, bottomY = 0, rightX = 0, topY = 0;
    double pixelsPerMM = 0;
    platform::CanvasRect rect;
    int width = 0, height = 0;
    int hitIndex = -1;
    std::string hitText;
    std::string file;
    std::unique_ptr<TstyleLayer> styleLayer;
    bool hitAble = false;

private:
    void UpdateBox();
};

// The one painter of the program's data-library layers, made on first use.
TDrawQBB& QuarrybookPainter();

// Draws the file into the rectangle of the canvas (y down) for the view box: the shared painter
// takes the view's centre, scale, rectangle, pixels per millimetre and hit-able, opens the file
// and draws it.
void DrawQuarrybookFile(platform::DeviceContext& canvas, const platform::CanvasRect& rect,
                        const std::string& file, double leftX, double bottomY, double rightX, double topY,
                        double metresPerPixel, double pixelsPerMM, bool hitAble);
