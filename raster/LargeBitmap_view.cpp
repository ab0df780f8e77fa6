// SPDX-License-Identifier: GPL-3.0-or-later
// Views of images in rectangles of a device context, and images fitted into canvases.
#include "raster/LargeBitmap.h"

#include "base/aError.h"
#include "platform/FileSystem.h"
#include "raster/ImageFacts.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <exception>

std::unique_ptr<TLargeBitmap> BeginImageView(platform::DeviceContext& dc, const std::string& file,
                                             const platform::CanvasRect& rectangle, double viewXMin,
                                             double viewYMin, double viewXMax, double viewYMax,
                                             double viewMetresPerPixel) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    const double metresPerPixel = ImageExtent(file, xmin, ymin, xmax, ymax);
    if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel)) {
        ShowErrorValues4("Prepare bitmap view:\r" + file, xmin, ymin, xmax, ymax);
        return nullptr;
    }
    if (!(xmin < viewXMax && xmax > viewXMin && ymin < viewYMax && ymax > viewYMin) ||
        !(viewMetresPerPixel > 0))
        return nullptr;
    auto view = std::make_unique<TLargeBitmap>();
    view->Open(file);
    if (!view->IsOpen())
        return nullptr;
    view->CentreX = (viewXMin + viewXMax) / 2;
    view->CentreY = (viewYMin + viewYMax) / 2;
    view->Zoom = metresPerPixel / viewMetresPerPixel;
    view->Rectangle = rectangle;
    dc.SaveState();
    dc.SelectBrush(platform::DeviceContext::WhiteBrush());
    return view;
}

bool EndImageView(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view) {
    if (!view)
        return false;
    bool drawn = false;
    try {
        drawn = view->DrawView(dc, view->Rectangle.Width(), view->Rectangle.Height());
    } catch (const std::exception&) {
        drawn = false;
    }
    if (!drawn)
        ShowError("Bitmap refresh failed");
    dc.RestoreState(-1);
    view.reset();
    return drawn;
}

void DrawImageView(platform::DeviceContext& dc, const std::string& file,
                   const platform::CanvasRect& rectangle, double viewXMin, double viewYMin, double viewXMax,
                   double viewYMax, double viewMetresPerPixel, double opacityPercent) {
    std::unique_ptr<TLargeBitmap> view =
        BeginImageView(dc, file, rectangle, viewXMin, viewYMin, viewXMax, viewYMax, viewMetresPerPixel);
    if (!view)
        return;
    view->Opacity = opacityPercent;
    EndImageView(dc, view);
}

std::unique_ptr<TLargeBitmap> OpenBitmapLayer(platform::DeviceContext& dc, const std::string& file,
                                              const platform::CanvasRect& rectangle, double leftX,
                                              double bottomY, double rightX, double topY,
                                              double metresPerPixel) {
    return BeginImageView(dc, file, rectangle, leftX, bottomY, rightX, topY, metresPerPixel);
}

bool DrawBitmapLayer(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view) {
    return EndImageView(dc, view);
}

namespace {

void DrawFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height,
                bool opaque) {
    if (width <= 0 || height <= 0)
        return;
    TLargeBitmap image;
    image.Open(file);
    if (!image.IsOpen())
        return;
    const double extentWidth = image.ImageWidth() * image.MetresPerPixel();
    const double extentHeight = image.ImageHeight() * image.MetresPerPixel();
    const double viewMetresPerPixel = std::max(extentHeight / height, extentWidth / width);
    image.CentreX = image.XMin() + extentWidth / 2;
    image.CentreY = image.YMax() - extentHeight / 2;
    image.Zoom = image.MetresPerPixel() / viewMetresPerPixel;
    image.OpaqueCopy = opaque;
    image.DrawView(canvas, width, height);
}

} // namespace

void DrawImageFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height) {
    DrawFitted(canvas, file, width, height, false);
}

void DrawImageFittedOpaque(platform::DeviceContext& canvas, const std::string& file, int width, int height) {
    DrawFitted(canvas, file, width, height, true);
}

void DrawBmpFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height) {
    QImageReader reader(QString::fromStdString(platform::NativePath(file)), "BMP");
    const QImage image = reader.read();
    if (image.isNull() || width <= 0 || height <= 0)
        return;
    const double aspect = static_cast<double>(image.width()) / image.height();
    if (static_cast<double>(width) / height >= aspect) {
        const int margin = static_cast<int>(std::nearbyint((width - height * aspect) / 2));
        canvas.StretchImage(margin, 0, width - margin, height, image);
    } else {
        const int margin = static_cast<int>(std::nearbyint((height - width / aspect) / 2));
        canvas.StretchImage(0, margin, width, height - margin, image);
    }
}
