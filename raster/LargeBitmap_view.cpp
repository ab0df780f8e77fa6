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
#include <map>
#include <mutex>

namespace {

// The view opened on the image, or none: beside the view box (no fault), or a fault, which goes
// into `fault` when the caller takes it and is shown otherwise.
std::unique_ptr<TLargeBitmap> OpenView(platform::DeviceContext& dc, const std::string& file,
                                       const platform::CanvasRect& rectangle, double viewXMin,
                                       double viewYMin, double viewXMax, double viewYMax,
                                       double viewMetresPerPixel, std::string* fault) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    const double metresPerPixel = ImageExtent(file, xmin, ymin, xmax, ymax);
    // The negated test also catches NaN, which compares false with everything, so a size of zero,
    // a negative one, NaN or infinity ends here before it can reach the zoom division below.
    if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel)) {
        if (fault == nullptr) {
            ShowErrorValues4("Prepare bitmap view:\r" + file, xmin, ymin, xmax, ymax);
        } else {
            // The image's own reader says what is wrong with it.
            TLargeBitmap probe;
            // This second opening serves only to fetch the error text, and the fixed wording steps
            // in when the reader gives none. The probe is dropped at the end of the block.
            probe.Open(file);
            *fault = probe.ErrorText().empty() ? file + ": the image's size or position cannot be read"
                                               : probe.ErrorText();
        }
        return nullptr;
    }
    // An overlap needs a shared area, so touching edges do not count: an image from x 100 to 200
    // and a view from 200 to 300 fail on xmax > viewXMin. `fault` is left untouched here, because
    // an image beside the view is no error.
    if (!(xmin < viewXMax && xmax > viewXMin && ymin < viewYMax && ymax > viewYMin) ||
        !(viewMetresPerPixel > 0))
        return nullptr;
    auto view = std::make_unique<TLargeBitmap>();
    view->Open(file);
    if (!view->IsOpen()) {
        // An image can have a readable extent and still fail to open, so the fault is filled in at
        // this point too.
        if (fault != nullptr)
            *fault = view->ErrorText().empty() ? file + ": the image does not open" : view->ErrorText();
        return nullptr;
    }
    view->CentreX = (viewXMin + viewXMax) / 2;
    view->CentreY = (viewYMin + viewYMax) / 2;
    // Zoom is screen pixels per image pixel: an image of 0.5 m per pixel in a view of 2 m per
    // pixel gets 0.25. The test of viewMetresPerPixel above keeps the divisor positive.
    view->Zoom = metresPerPixel / viewMetresPerPixel;
    view->Rectangle = rectangle;
    // The state is saved only after the last early return, so a saved state exists exactly when a
    // view is returned. EndImageView relies on this: it restores the state for a view and leaves
    // the context alone for null.
    dc.SaveState();
    dc.SelectBrush(platform::DeviceContext::WhiteBrush());
    return view;
}

// The size and modification time of each image whose fault was reported, so that a file put
// right and broken again is reported anew.
struct ReportedFault {
    uint64_t size = 0;
    int64_t modified = 0;
};

// Guards the map of ReportedFaults. Both are statics inside functions, so they are built on first
// use and do not depend on the order in which other globals start.
std::mutex& ReportedFaultsLock() {
    static std::mutex lock;
    return lock;
}

// Hold ReportedFaultsLock for as long as the returned reference is in use.
std::map<std::string, ReportedFault>& ReportedFaults() {
    static std::map<std::string, ReportedFault> faults;
    return faults;
}

} // namespace

std::unique_ptr<TLargeBitmap> BeginImageView(platform::DeviceContext& dc, const std::string& file,
                                             const platform::CanvasRect& rectangle, double viewXMin,
                                             double viewYMin, double viewXMax, double viewYMax,
                                             double viewMetresPerPixel) {
    return OpenView(dc, file, rectangle, viewXMin, viewYMin, viewXMax, viewYMax, viewMetresPerPixel, nullptr);
}

// Shows the text unless a fault was already shown for this file in its present state. The key is
// the file name with its size and time, not the text, so a different message about the same
// unchanged file is held back as well. Returns whether the message was shown.
bool ShowImageFaultOnce(const std::string& file, const std::string& text) {
    const platform::FileStatus status = platform::StatPath(file);
    // A missing file is recorded as size 0 and time 0. It is thus reported once while missing, and
    // again if it appears with other values and still fails.
    const ReportedFault fault{status.exists ? status.size : 0,
                              status.exists ? status.modifiedNanoseconds : 0};
    {
        // The lock covers only the lookup and the update. ShowError runs after it is released, so
        // an open message does not block other threads, and a repeated call meanwhile finds the
        // entry already stored.
        std::lock_guard<std::mutex> hold(ReportedFaultsLock());
        auto& faults = ReportedFaults();
        const auto known = faults.find(file);
        if (known != faults.end() && known->second.size == fault.size &&
            known->second.modified == fault.modified)
            return false;
        faults[file] = fault;
    }
    ShowError(text);
    return true;
}

// Draws the view, undoes the state saved by OpenView and destroys the view, so each view can be
// ended only once. A null view, as returned for an image outside the rectangle, gives false and
// leaves the context as it was.
bool EndImageView(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view) {
    if (!view)
        return false;
    bool drawn = false;
    try {
        // An exception counts as a failed drawing. Were it to leave the function here, the context
        // would keep the saved state and the caller the spent view.
        drawn = view->DrawView(dc, view->Rectangle.Width(), view->Rectangle.Height());
    } catch (const std::exception&) {
        drawn = false;
    }
    // A block that could not be read has said what is wrong already.
    if (!drawn && view->ErrorText().empty())
        ShowImageFaultOnce(view->FileName(), "Bitmap refresh failed");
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
    // Must be set between the two calls, since the pixels are drawn only in EndImageView.
    view->Opacity = opacityPercent;
    EndImageView(dc, view);
}

std::unique_ptr<TLargeBitmap> OpenBitmapLayer(platform::DeviceContext& dc, const std::string& file,
                                              const platform::CanvasRect& rectangle, double leftX,
                                              double bottomY, double rightX, double topY,
                                              double metresPerPixel, std::string& fault) {
    // Clearing first lets the caller tell the two null results apart: a text means a fault, an
    // empty one that there was nothing to draw.
    fault.clear();
    return OpenView(dc, file, rectangle, leftX, bottomY, rightX, topY, metresPerPixel, &fault);
}

bool DrawBitmapLayer(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view) {
    return EndImageView(dc, view);
}

namespace {

void DrawFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height,
                bool opaque) {
    // Both sizes are divisors below.
    if (width <= 0 || height <= 0)
        return;
    TLargeBitmap image;
    image.Open(file);
    if (!image.IsOpen())
        return;
    const double extentWidth = image.ImageWidth() * image.MetresPerPixel();
    const double extentHeight = image.ImageHeight() * image.MetresPerPixel();
    // The larger of the two ratios makes the whole image fit. An image of 1000 x 500 m on a canvas
    // of 100 x 100 needs 10 m per pixel across and 5 down; 10 is taken, and the picture covers 100
    // x 50 pixels.
    const double viewMetresPerPixel = std::max(extentHeight / height, extentWidth / width);
    // The image's own centre becomes the view's centre, so the space left over is split evenly
    // between opposite sides.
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

// Fits a picture by its pixel counts alone, without the ground position and metres per pixel that
// DrawFitted works with.
void DrawBmpFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height) {
    QImageReader reader(QString::fromStdString(platform::NativePath(file)), "BMP");
    const QImage image = reader.read();
    if (image.isNull() || width <= 0 || height <= 0)
        return;
    const double aspect = static_cast<double>(image.width()) / image.height();
    // The canvas is at least as wide in proportion as the picture, so the full height is used and
    // the margins lie left and right. Aspect 2 on 300 x 100 gives (300 - 200) / 2 = 50, and the
    // picture spans columns 50 to 250.
    if (static_cast<double>(width) / height >= aspect) {
        const int margin = static_cast<int>(std::nearbyint((width - height * aspect) / 2));
        canvas.StretchImage(margin, 0, width - margin, height, image);
    } else {
        // Here the full width is used and the margins lie above and below: aspect 2 on 100 x 100
        // gives (100 - 50) / 2 = 25, so rows 25 to 75 are filled.
        const int margin = static_cast<int>(std::nearbyint((height - width / aspect) / 2));
        canvas.StretchImage(0, margin, width, height - margin, image);
    }
}
