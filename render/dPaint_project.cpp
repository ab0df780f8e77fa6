// SPDX-License-Identifier: GPL-3.0-or-later
// The project painter: one project (or a bare drawing file) for one view.
#include "render/dPaint.h"

#include "base/bbase.h"
#include "base/nDefault_recent.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "layout/nFurniture.h"
#include "layout/nMeta98.h"
#include "platform/Screen.h"
#include "render/ProjectFile.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "styles/nStyleFile.h"

#include <algorithm>
#include <cmath>
#include <exception>

// Shared by all drawing code that reads the current scale. DrawProject sets it for one drawing and
// then puts the former values back.
TdrawingScale DrawingScale;

namespace {

constexpr int kPageProject = 4;
// The fallback scale used when the layers cannot be drawn at the scale asked for.
constexpr double kRetryMetresPerPixel = 1.0;
// The furniture mode that leaves out the background and the layers.
constexpr int kFurnitureOnly = 3;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Edges in ground metres with y growing upwards, unlike the pixel rectangle it is worked out from.
struct ViewBox {
    double leftX, bottomY, rightX, topY;
};

// A view of 800 by 600 pixels at 0.5 metres per pixel reaches 200 m to either side of the centre
// and 150 m above and below it.
ViewBox BoxAround(double centreX, double centreY, double metresPerPixel, const platform::CanvasRect& rect) {
    const double halfWidth = metresPerPixel * rect.Width() / 2;
    const double halfHeight = metresPerPixel * rect.Height() / 2;
    return {centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight};
}

// The scale state of the caller comes back however the drawing ends.
class ScaleStateKept {
public:
    ScaleStateKept() : m_saved(DrawingScale) {}
    ~ScaleStateKept() { DrawingScale = m_saved; }

private:
    TdrawingScale m_saved;
};

void FillWithColour(platform::DeviceContext& dc, const platform::CanvasRect& rect, int32_t colour) {
    // SelectBrush hands back the brush that was selected before, which is selected again after the
    // fill so that the caller's context is left as it was.
    const platform::BrushSpec brush = dc.SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Solid, static_cast<platform::ColourRef>(colour)});
    FillRect(dc, rect);
    dc.SelectBrush(brush);
}

} // namespace

// One logical unit is one pixel, with the origin at the bottom left and y upwards. The negative
// viewport height makes the flip: for a rectangle from top 0 to bottom 600, logical y 0 lands on
// device y 600 and logical y 600 on device y 0.
void MapViewUp(platform::DeviceContext& dc, const platform::CanvasRect& rect) {
    dc.SetMapMode(platform::MapMode::Anisotropic);
    dc.SetWindowOrigin(0, 0);
    dc.SetWindowExtent(rect.Width(), rect.Height());
    dc.SetViewportOrigin(rect.left, rect.bottom);
    dc.SetViewportExtent(rect.Width(), -rect.Height());
}

// The counterpart of MapViewUp with the origin at the top left and y downwards; the scale is again
// one unit to a pixel.
void MapViewDown(platform::DeviceContext& dc, const platform::CanvasRect& rect) {
    dc.SetMapMode(platform::MapMode::Anisotropic);
    dc.SetWindowOrigin(0, 0);
    dc.SetWindowExtent(rect.Width(), rect.Height());
    dc.SetViewportOrigin(rect.left, rect.top);
    dc.SetViewportExtent(rect.Width(), rect.Height());
}

namespace {

// The size of the last layer recorded: a layer is mostly drawn again as it was, and its
// recording is given that much room at once. Room is only reserved, not filled.
size_t LastLayerRecordingBytes = 0;
// 256 MiB. The cap keeps one huge recording from making the next one reserve as much.
constexpr size_t kMostLayerRoom = size_t(256) << 20;

} // namespace

TpixelMetafile::TpixelMetafile(const platform::CanvasRect& local) : m_local(local) {
    // On a screen 1920 pixels and 480 mm wide, a view 800 pixels wide gets a frame of 800 * 480 *
    // 100 / 1920 = 20000 hundredths of a millimetre, which is 200 mm.
    const platform::DeviceCapabilities reference = platform::ScreenCapabilities();
    // The picture frame covers the view's pixels as the reference device measures its pixels, so
    // that the recording plays back pixel for pixel.
    m_metafile.SetHundredthMmWidth(Rounded(local.Width() * reference.mmWidth * 100.0 / reference.pixelWidth));
    m_metafile.SetHundredthMmHeight(
        Rounded(local.Height() * reference.mmHeight * 100.0 / reference.pixelHeight));
    m_metafile.SetPixelWidth(local.Width());
    m_metafile.SetPixelHeight(local.Height());
    m_canvas = std::make_unique<platform::MetafileCanvas>(m_metafile, reference);
    m_canvas->ReserveBytes(std::min(LastLayerRecordingBytes, kMostLayerRoom));
    MapViewUp(*m_canvas, local);
}

TpixelMetafile::~TpixelMetafile() {
    // The canvas was made on m_metafile, so it has to go before the recording is taken out; the
    // released buffer is then handed to KeepRoom.
    m_canvas.reset();
    platform::MetafileCanvas::KeepRoom(m_metafile.ReleaseRecording());
}

// Call this when all drawing on the canvas is done. The size is read after closing, when the
// recording is complete, and sets the room for the next one. The result refers to a member, so it
// must not be used after this object is gone.
platform::EnhancedMetafile& TpixelMetafile::Close() {
    m_canvas->Close();
    LastLayerRecordingBytes = m_metafile.ByteSize();
    return m_metafile;
}

// Works out the ground box from centre and scale, then paints from back to front: page sheet or
// background, layers, furniture. A drawing file takes a short path through DrawDrawingFile
// instead. Furniture modes 1 and 3 place the furniture by the view and 2 by the last page; other
// values draw none.
void DrawProject(platform::DeviceContext& dc, const std::string& projectFile,
                 const platform::CanvasRect& rect, double centreX, double centreY, double scale,
                 double pixelsPerMM, platform::WindowId ownerWindow, int furnitureMode, bool drawDirect,
                 const std::string& lineFile, const TafterLayer& afterLayer) {
    // Only negative values are replaced. Zero makes metresPerPixel infinite or not a number, and
    // the check below then ends the drawing.
    if (pixelsPerMM < 0)
        pixelsPerMM = 10;
    PaintProjectFile = projectFile;
    PaintLineFile = nullptr;
    // Must stand before the first write to DrawingScale, because it copies the state when
    // constructed. The two Paint variables above are not part of it and keep their new values.
    const ScaleStateKept kept;
    DrawingScale.pixelsPerMM = pixelsPerMM;
    DrawingScale.mmPerPixel = 1 / pixelsPerMM;
    // One millimetre of the view covers scale / 1000 metres: at 1:25000 that is 25 m, and with 10
    // pixels per mm each pixel covers 2.5 m.
    double metresPerPixel = (scale / 1000) / pixelsPerMM;
    if (metresPerPixel == 0 || !std::isfinite(metresPerPixel))
        return;
    DrawingScale.metresPerPixel = metresPerPixel;
    ViewBox box = BoxAround(centreX, centreY, metresPerPixel, rect);

    const std::string lower = LowerText(projectFile);
    if (lower.find(".dra") != std::string::npos) {
        DrawDrawingFile(dc, projectFile, rect, box.leftX, box.bottomY, box.rightX, box.topY, metresPerPixel,
                        pixelsPerMM, "", "", 0, 0, 100, ownerWindow);
    }
    // A plain drawing file, already drawn above, stops here, as does any name without a project
    // extension.
    if (lower.find(".geo") == std::string::npos && lower.find(".ptp") == std::string::npos)
        return;

    const TmyIniFile project(projectFile);
    // The left edge, bottom edge and metres per pixel are enough to turn a pixel of the recording
    // back into ground coordinates.
    if (!drawDirect) {
        WriteEmfTag(dc, "calibration=" + FormatReal(2, box.leftX) + "," + FormatReal(2, box.bottomY) + "," +
                            FormatReal(8, metresPerPixel));
    }
    if (ProjectKind(projectFile) == kPageProject) {
        // Without an owner window a page project gets neither a sheet nor a background fill.
        if (ownerWindow != 0) {
            DrawPageSheet(dc, 0, ProjectDoubleOr(project, "project", "paper width", 0),
                          ProjectDoubleOr(project, "project", "paper height", 0), box.leftX, box.topY,
                          metresPerPixel);
        }
    } else {
        const int32_t background = ProjectColour(project, "map", "background colour");
        // A negative colour means no fill. With furniture only, the fill is skipped so that the
        // picture already there is not covered.
        if (background >= 0 && furnitureMode != kFurnitureOnly)
            FillWithColour(dc, rect, background);
    }
    SetBaseClipRect(&rect);
    if (furnitureMode != kFurnitureOnly) {
        if (!DrawProjectLayers(dc, projectFile, rect, box.leftX, box.bottomY, box.rightX, box.topY,
                               metresPerPixel, pixelsPerMM, ownerWindow, drawDirect, lineFile, afterLayer)) {
            // The second try keeps the centre but shows 1 m per pixel, so 800 pixels span 800 m.
            // The local value, DrawingScale and the box must change together, as the layers depend
            // on all three. If this fails too, the user is told and the furniture is still drawn.
            metresPerPixel = kRetryMetresPerPixel;
            DrawingScale.metresPerPixel = metresPerPixel;
            box = BoxAround(centreX, centreY, metresPerPixel, rect);
            if (!DrawProjectLayers(dc, projectFile, rect, box.leftX, box.bottomY, box.rightX, box.topY,
                                   metresPerPixel, pixelsPerMM, ownerWindow, drawDirect, lineFile,
                                   afterLayer))
                InformUser("Redraw failed [4]");
        }
    }
    if (furnitureMode == 1 || furnitureMode == kFurnitureOnly) {
        DrawProjectFurniture(dc, projectFile, rect, scale, pixelsPerMM, furnitureMode);
    } else if (furnitureMode == 2) {
        DrawProjectFurniture(dc, projectFile, PageSheet.lastPageRect, scale, PageSheet.pixelsPerMm,
                             furnitureMode);
    }
    // The base clip was set with the address of the caller's rectangle, so it is taken back before
    // returning. The returns further up all come before it is set.
    SetBaseClipRect(nullptr);
    RestoreBaseClip(dc);
}

// Records the drawing into a metafile, saves that to the temporary folder and plays the saved file
// into rect.
void DrawDrawingFile(platform::DeviceContext& dc, const std::string& drawingFile,
                     const platform::CanvasRect& rect, double leftX, double bottomY, double rightX,
                     double topY, double metresPerPixel, double pixelsPerMM, const std::string& styleSet,
                     const std::string& database, int32_t styleNumber, double progressFrom, double progressTo,
                     platform::WindowId ownerWindow) {
    // The recording starts at 0,0 wherever the view lies; rect sets the position only at playback.
    const platform::CanvasRect local{0, 0, rect.Width(), rect.Height()};
    TpixelMetafile recording(local);
    recording.Canvas().IntersectClipRect(local.left, local.top, local.right, local.bottom);

    TvectorFileDrawing drawing;
    // The template style comes from the style set if that file exists, otherwise from the built-in
    // default for the same number.
    if (FileIsThere(styleSet))
        ReadStyle(drawing.templateStyle, styleSet, styleNumber);
    else
        DefaultStyle(styleNumber, drawing.templateStyle);
    drawing.file = drawingFile;
    drawing.leftX = leftX;
    drawing.bottomY = bottomY;
    drawing.rightX = rightX;
    drawing.topY = topY;
    drawing.metresPerPixel = metresPerPixel;
    drawing.pixelsPerMM = pixelsPerMM;
    drawing.rectHeight = rect.Height();
    drawing.styleSet = styleSet;
    drawing.database = database;
    drawing.styleNumber = styleNumber;
    drawing.progressFrom = progressFrom;
    drawing.progressTo = progressTo;
    drawing.showProgress = ownerWindow != 0;
    DrawVectorFile(recording.Canvas(), drawing);

    const std::string path = TempFolder() + "emf1.emf";
    std::string message;
    // Close has to come first so that a finished recording is saved. If saving fails, nothing is
    // drawn, which avoids playing a file left by an earlier call.
    if (recording.Close().SaveToFile(path, message))
        DrawEmfFile(dc, rect, path);
}
