// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDrawQBB.h"

#include "base/af_Base.h"
#include "base/af_OS.h"
#include "styles/au_styleLayer.h"
#include "styles/au_styleMan.h"

// Draws a data-library file as a map layer, with one shared painter that DrawQuarrybookFile sets
// up anew for each drawing. The view fields determine the box, Open swaps the file, and Draw
// passes the scale and the box's lower left corner to the style layer, which gets its object
// styles through the onObject callback. HitTest keeps an index into the layer's hit areas, and
// HitArea looks it up again. The destructor is defined here because unique_ptr needs the complete
// TstyleLayer to delete it.
TDrawQBB::~TDrawQBB() = default;

TDrawQBB::TDrawQBB() : styleLayer(std::make_unique<TstyleLayer>()) {
    SharedBase();
    pixelsPerMM = StyleMan().pixelsPerMM;
    // Capturing this is sound because the painter owns the layer and can be neither copied nor
    // moved.
    styleLayer->onObject = [this](TstyleLayerObject& object, av_file::TvectorFile& front) {
        StyleForObject(object, front);
    };
    UpdateBox();
}

void TDrawQBB::UpdateBox() {
    // With centre 1000, width 200 and 5 metres per pixel the box runs from 500 to 1500.
    leftX = centreX - width * metresPerPixel / 2;
    rightX = centreX + width * metresPerPixel / 2;
    bottomY = centreY - height * metresPerPixel / 2;
    topY = centreY + height * metresPerPixel / 2;
}

void TDrawQBB::SetCentreX(double x) {
    centreX = x;
    UpdateBox();
}

void TDrawQBB::SetCentreY(double y) {
    centreY = y;
    UpdateBox();
}

void TDrawQBB::SetMetresPerPixel(double metres) {
    metresPerPixel = metres;
    UpdateBox();
}

void TDrawQBB::SetRect(const platform::CanvasRect& newRect) {
    rect = newRect;
    width = rect.Width();
    height = rect.Height();
    UpdateBox();
}

void TDrawQBB::Open(const std::string& path) {
    // The open file is not looked for on disk again. A path that was missing is never stored, so
    // asking for it again repeats the check.
    if (path == file)
        return;
    styleLayer->Clear();
    // Forgotten with the layer's file, so that opening it again later reopens it.
    file.clear();
    if (OsFileIsThere(path)) {
        file = path;
        styleLayer->AddFile(path);
    }
}

void TDrawQBB::Draw(platform::DeviceContext& canvas) {
    styleLayer->hits = hitAble;
    styleLayer->Draw(canvas, rect, pixelsPerMM, metresPerPixel, bottomY, leftX);
}

void TDrawQBB::StyleForObject(TstyleLayerObject& object, av_file::TvectorFile& front) {
    switch (object.kind) {
    case VecKind::Line:
        // A line's type number is its style number.
        object.styleName =
            std::string("generated=") + (object.styleNumber == 1 ? "line.colour=blue" : "line.colour=green");
        break;
    case VecKind::Polygon:
        object.styleName = front.CurrentObject().GetCaption() == "DARFUR" ? "generated=fill.colour=red"
                                                                          : "generated=fill.colour=gray:40";
        break;
    default:
        break;
    }
}

bool TDrawQBB::HitTest(int x, int y) {
    TscreenHit& areas = styleLayer->ScreenHit();
    hitIndex = areas.HitTest(x, y);
    hitText = hitIndex >= 0 ? areas.Item(hitIndex).idText : std::string();
    return hitIndex >= 0;
}

const TpolyRec* TDrawQBB::HitArea() const {
    // The index may come from an earlier drawing, so it is checked against the present count. The
    // pointer leads into the layer's own areas and should not be kept across a drawing.
    if (hitIndex < 0 || !styleLayer || hitIndex >= styleLayer->ScreenHit().Count())
        return nullptr;
    return &styleLayer->ScreenHit().Item(hitIndex);
}

TDrawQBB& QuarrybookPainter() {
    static TDrawQBB painter;
    return painter;
}

void DrawQuarrybookFile(platform::DeviceContext& canvas, const platform::CanvasRect& rect,
                        const std::string& path, double leftX, double bottomY, double rightX, double topY,
                        double metresPerPixel, double pixelsPerMM, bool hitAble) {
    TDrawQBB& painter = QuarrybookPainter();
    // The fields are set directly and SetRect comes after them, so its one UpdateBox sees the new
    // centre and scale. The corners passed in count only through their centre.
    painter.centreX = (leftX + rightX) / 2;
    painter.centreY = (bottomY + topY) / 2;
    painter.metresPerPixel = metresPerPixel;
    painter.SetRect(rect);
    painter.pixelsPerMM = pixelsPerMM;
    painter.hitAble = hitAble;
    painter.Open(path);
    painter.Draw(canvas);
}
