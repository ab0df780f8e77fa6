// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/RasterOperation.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/nbBitmap.h"
#include "vector/bgeom.h"

namespace {

// Runs one numbered operation on a raster image: load it, give it the calibration found for the
// source, change it and save it. The switch in RasterOperation picks the change. Cases that break
// go on to the common SaveImage at the end, while successful cases that return have written their
// own output or shown a message instead. Failures leave through Refuse, which puts the reason into
// the caller's fault text and gives false.
constexpr const char* kOutsideText = "Area defined does not fall within the area of the calibrated bitmap";

void ShowOutsideMessage() {
    platform::MessageBoxRequest request;
    request.caption = ShowErrorCaption;
    request.text = kOutsideText;
    platform::ShowMessageBox(request);
}

// By its first bytes: a file named ".tif" may hold another kind of image.
bool IsTiffFile(const std::string& file) {
    platform::FileHandle handle(file, platform::OpenMode::Read);
    uint8_t magic[4] = {};
    // A file that cannot be opened or holds fewer than four bytes counts as not being a TIFF.
    if (!handle || platform::ReadHandleAt(handle.Get(), magic, 4, 0) != 4)
        return false;
    // A TIFF starts with II or MM for its byte order and then the 16-bit number 42 in that order,
    // so the 42 is the third byte after II and the fourth after MM.
    return (magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
           (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42);
}

bool Refuse(std::string& fault, const std::string& text) {
    fault = text;
    return false;
}

// Calibrating a TIFF target with a world file: a TIFF source keeps its bytes (copied through a
// temporary file when the target is another file) and gets only the world file.
bool CalibrateTiffInPlace(const Tmapbits& bitmap, const std::string& source, const std::string& target,
                          std::string& fault) {
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(source, width, height, bits);
    if (LowerText(source) != LowerText(target) && !platform::CopyFileReplacing(source, target))
        return Refuse(fault, target + " cannot be written");
    const double pixel = bitmap.MetresPerPixel();
    // The right and top edges follow from the left and bottom ones and the size in pixels: from a
    // left edge of 1000, 2000 pixels of 0.5 metres reach 2000. One pixel size serves both
    // directions.
    if (!WriteWorldFile(target, bitmap.Left(), bitmap.Bottom(), bitmap.Left() + width * pixel,
                        bitmap.Bottom() + height * pixel, pixel))
        return Refuse(fault, "the world file of " + target + " cannot be written");
    return true;
}

} // namespace

// The code decides what r1 to r4 and text mean: r4 is the left edge when calibrating or cropping
// but the factor when resizing, and text is a colour criterion for 4102 but a file name for 4204,
// 4205, 4402 and 4403. The fault text is set only when the result is false.
bool RasterOperation(int32_t code, const std::string& source, const std::string& target, bool sourceIsDoq,
                     int calibrationMode, double r1, double r2, double r3, double r4, const std::string& text,
                     std::string& fault) {
    Tmapbits bitmap;
    // Must come before LoadImage, so that the kind is known whatever extension the source has.
    if (sourceIsDoq)
        bitmap.SetKindFromExtension("doq");
    bitmap.LoadImage(source);
    if (bitmap.LoadFailed() || bitmap.isNull())
        return Refuse(fault, bitmap.ErrorText().empty() ? source + ": the image cannot be loaded"
                                                        : bitmap.ErrorText());

    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    const double metresPerPixel = ImageExtent(source, xmin, ymin, xmax, ymax);
    // A scale of 0 is taken as no calibration found, and the bitmap then keeps the values it had
    // after loading.
    if (metresPerPixel != 0) {
        bitmap.SetMetresPerPixel(metresPerPixel);
        bitmap.SetLeft(xmin);
        bitmap.SetBottom(ymin);
    }

    // A negative mode becomes 1; case 4203 below replaces the mode again.
    int mode = calibrationMode < 0 ? 1 : calibrationMode;
    switch (code) {
    // Nothing is changed here: the image is only saved again under the target name and mode.
    case 4101:
        break;
    case 4102:
        if (!bitmap.BandMaths(text))
            return Refuse(fault,
                          "the colour criteria \"" + text + "\" cannot be applied: " + bitmap.ErrorText());
        break;
    case 4201:
    case 4202:
        bitmap.SetLeft(r4);
        bitmap.SetBottom(r3);
        // For 4201, r2 is the pixel size itself; for 4202 it is the right edge, divided over the
        // width: r4 = 1000, r2 = 3000 and 4000 pixels give 0.5.
        bitmap.SetMetresPerPixel(code == 4201 ? r2 : (r2 - r4) / bitmap.width());
        // The source is tested by its content because its bytes would go unchanged into a file
        // named as a TIFF. When one of the tests fails, the image is saved anew at the end.
        if (mode == TbmRead::SaveWorldFile && FileTypeOf(target) == FileTypeTiff && IsTiffFile(source))
            return CalibrateTiffInPlace(bitmap, source, target, fault);
        break;
    case 4203:
        bitmap.ClearCalibration();
        // Overrides the caller's mode, so that the save does not ask for the calibration that has
        // just been cleared.
        mode = TbmRead::SaveUncalibrated;
        break;
    case 4204:
        if (!bitmap.SaveCalibrationIni(text))
            return Refuse(fault, "the calibration cannot be written to " + text);
        return true;
    case 4205:
        // A missing file would read as a calibration of 0 metres per pixel.
        if (!FileIsThere(text))
            return Refuse(fault, "the calibration file " + text + " does not exist");
        // Replaces the calibration taken from the source above; the image is then saved with the
        // new one.
        bitmap.LoadCalibrationIni(text);
        break;
    case 4206:
        // Returns without SaveImage, so no target image is written.
        if (!bitmap.SaveWorldFile())
            return Refuse(fault, "the world file of " + source + " cannot be written");
        return true;
    case 4301:
        if (!bitmap.Rescale(r4))
            return Refuse(fault, source + " cannot be resized by " + std::to_string(r4));
        break;
    case 4302:
        if (!bitmap.Rotate(r3 <= 0 ? 1 : r3, r4))
            return Refuse(fault, source + " cannot be rotated");
        break;
    case 4401:
        // The box is left, bottom, right, top, which is r4, r3, r2, r1: the parameters run
        // backwards, here and in Crop.
        if (!BoxesOverlap(r4, r3, r2, r1, bitmap.Left(), bitmap.Bottom(), bitmap.Right(), bitmap.Top())) {
            ShowOutsideMessage();
            // Counts as done although no target is written: the message has told the user, and the
            // fault text stays as it was.
            return true;
        }
        bitmap.Crop(r4, r3, r2, r1);
        break;
    case 4402:
    case 4403:
        // A missing polygon file would leave the image as it was and pass for done.
        if (!FileIsThere(text))
            return Refuse(fault, "the polygon file " + text + " does not exist");
        if (code == 4402)
            bitmap.ClipToPolygons(text);
        else
            bitmap.MaskPolygons(text);
        break;
    case 4601:
        // The casts cut off decimals, so 7.9 becomes 7; r3 is a switch that any value but 0 turns
        // on.
        bitmap.CleanSmallPatches(static_cast<int>(r4), r3 != 0, static_cast<int>(r2));
        break;
    case 4604:
        bitmap.CleanDots(r3 != 0);
        break;
    default:
        return Refuse(fault, std::to_string(code) + " is no bitmap operation");
    }
    if (!bitmap.SaveImage(target, mode))
        return Refuse(fault, bitmap.ErrorText().empty() ? target + " cannot be written" : bitmap.ErrorText());
    return true;
}
