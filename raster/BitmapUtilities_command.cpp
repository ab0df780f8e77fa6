// SPDX-License-Identifier: GPL-3.0-or-later
// The utility commands as the user runs them: the pickers and questions before the work.
#include "raster/BitmapUtilities.h"

#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nTypes.h"
#include "raster/BitmapCorners.h"
#include "raster/DlgBitmap.h"
#include "raster/ImageFacts.h"
#include "raster/TDlgRMS.h"
#include "raster/TransformTarget.h"
#include "raster/ab_ECW.h"
#include "raster/eECW.h"
#include "surface/nDlgCalib.h"

namespace {

// Runs one utility command from the file picker to its result. The chosen image is checked, an
// 8-bit Idrisi image gets its palette file, and the code then leads to the form, to a calibration
// by corners or control points, to a format conversion, or to a rotation or multiplication through
// BitmapOperation. Cancelling a picker ends the command without a message, while refusals and
// failed writes are shown.
constexpr int kImageSlot = 5;
constexpr int32_t kCornerCalibration = 3;
constexpr int32_t kControlPointGeoreference = 6;

bool EcwCompressionAvailable() {
    return ab_ECW::EcwCompressor() != nullptr;
}

void ConvertImage(const std::string& image, const std::string& palette) {
    std::string target;
    if (!ChooseSaveFile(kImageSlot, target,
                        ConversionTargetTypes(FileTypeOf(image), EcwCompressionAvailable())))
        return;
    const int32_t targetKind = FileTypeOf(target);
    const int32_t operation = ConversionOperation(targetKind);
    double value = 1;
    // Operation 23 has no choice of calibration mode, so the question is skipped and the 1 above
    // is passed on.
    if (operation != 23) {
        const int option = AskCalibrationOption(targetKind);
        // A negative option means the question was cancelled; 0 is a valid answer and goes on.
        if (option < 0)
            return;
        value = option;
        // A whole ECW image is read row by row by its own converter, not loaded as a bitmap; it
        // tells of its own failures.
        if (FileTypeOf(image) == FileTypeEcw) {
            ConvertEcwImage(image, target, option);
            return;
        }
    }
    // A Cancelled result stays silent, because the user caused it; the same holds for the call at
    // the end of BitmapUtilities.
    if (BitmapOperation(image, target, operation, value, palette) == TbitmapResult::Failed)
        ShowError(target + " could not be written");
}

} // namespace

void BitmapUtilities(int32_t code) {
    std::string image;
    if (!ChooseFile(kImageSlot, image, UtilityFileTypes(code)))
        return;
    // Must follow the picker: UtilityFileTypes needs the last two digits, which this call drops
    // from the codes 200 to 399.
    code = UtilityCodeAfterChoice(code);
    const std::string refusal = ImageRefusal(image);
    if (!refusal.empty()) {
        ShowError(refusal);
        return;
    }
    std::string palette;
    const int32_t kind = FileTypeOf(image);
    // The conditions run from left to right, so the palette picker opens just for an 8-bit Idrisi
    // image.
    if ((kind == FileTypeIdrisiRaster || kind == FileTypeIdrisiImage) && ImageBitDepth(image) == 8 &&
        !ChooseFile(kImageSlot, palette, "smp"))
        return;
    if (code == 0 || code == 1 || code == 2 || code == 5 || code == 9) {
        TDlgBitmap form(code, palette);
        form.SetFile(image);
        form.exec();
        return;
    }
    if (code == kCornerCalibration) {
        CalibrateBitmapByCorners(image);
        return;
    }
    if (code == kControlPointGeoreference) {
        GeoreferenceByControlPoints(image);
        return;
    }
    if (code >= 100 && code <= 104) {
        ConvertImage(image, palette);
        return;
    }
    std::string types = "*.bmp,*.tif,*.jpg,*.rst";
    if (EcwCompressionAvailable())
        types += ",*.ecw,*.jp2";
    const std::string target = ChooseTransformTarget(image, types, "");
    if (target.empty())
        return;
    // The value 0 makes a multiplication ask for its factor; a rotation asks for its angle
    // whatever the value.
    if (BitmapOperation(image, target, code, 0, palette) == TbitmapResult::Failed)
        ShowError(target + " could not be written");
}
