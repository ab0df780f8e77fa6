// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapUtilities.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "layout/nValue.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/LargeBitmap.h"
#include "raster/nbBitmap.h"

#include <QString>

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Maps utility codes and file kinds to picker filters and operation codes, and does the
// file-to-file work of rotating, multiplying and converting. BitmapOperation settles its questions
// first, then picks the file to load: the source itself or a BMP copy in the temporary folder.
// That file is loaded into a Tmapbits, turned or rescaled there if asked, and saved to the target.
// g_lastFactor outlives the call, so a batch can read the factor back afterwards.
constexpr int32_t kRotate = 10;
constexpr int32_t kMultiply = 11;
constexpr int32_t kToBmp = 20;
constexpr int32_t kToTiff = 21;
constexpr int32_t kToJpeg = 22;
constexpr int32_t kToOtherKind = 23;

double g_lastFactor = 0;

// The copy of the source an operation reads, in the temporary folder; removed however the
// operation ends.
class TworkCopy {
public:
    TworkCopy() : m_path(TempFolder() + "image.bmp") {}
    ~TworkCopy() {
        if (m_used) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    TworkCopy(const TworkCopy&) = delete;
    TworkCopy& operator=(const TworkCopy&) = delete;
    // Marks the file for removal before the caller writes it, so a copy or conversion that stops
    // halfway is cleaned up as well.
    const std::string& Take() {
        m_used = true;
        return m_path;
    }

private:
    std::string m_path;
    bool m_used = false;
};

// Compares the two names as text without regard to case, so "Map.BMP" and "map.bmp" count as one
// file.
bool SameFile(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Turns the place a calibration was read from into the mode for saving it, so a rotated or
// multiplied image keeps its position in the same way as its source. A tile name is passed on as
// it is; a source without calibration gives 0.
int32_t SaveModeOfSource(int32_t source) {
    switch (source) {
    case CalibrationTrailer:
    case CalibrationWorldFile:
    case CalibrationTileName:
        return source;
    default:
        return 0;
    }
}

} // namespace

std::string UtilityFileTypes(int32_t code) {
    if (code == 1)
        return "*.bmp,*.tif,*.jpg";
    if (code >= 100 && code <= 399) {
        // The hundreds select the command and the rest the source kind, so 102, 202 and 302 all
        // offer "*.jpg". A remainder above 5 drops through to the general list at the end.
        switch (code % 100) {
        case 0:
            return "*.bmp";
        case 1:
            return "*.tif";
        case 2:
            return "*.jpg";
        case 3:
            return "*.rst,*.img";
        case 4:
            return "*.ecw";
        case 5:
            return "doq,nes,ses,sws,nws";
        default:
            break;
        }
    }
    return "*.bmp,*.tif,*.jpg,*.rst,*.doq";
}

// Folds the ranges into the two codes the form knows: 203 becomes 0 and 302 becomes 9, while 104
// stays 104. The source kind is lost in this step, so the file types must be looked up beforehand.
int32_t UtilityCodeAfterChoice(int32_t code) {
    if (code >= 200 && code <= 299)
        return 0;
    if (code >= 300 && code <= 399)
        return 9;
    return code;
}

std::string ConversionTargetTypes(int32_t sourceKind, bool ecwAvailable) {
    std::string types;
    switch (sourceKind) {
    case FileTypeBitmap:
        types = "*.tif,*.jpg,*.rst";
        break;
    case FileTypeTiff:
        types = "*.bmp,*.jpg,*.rst";
        break;
    case FileTypeJpeg:
        types = "*.bmp,*.tif,*.rst";
        break;
    default:
        types = "*.bmp,*.tif,*.jpg";
        break;
    }
    // An ECW source is not offered its own kind again, nor JPEG 2000, which is added together with
    // it.
    if (ecwAvailable && sourceKind != FileTypeEcw)
        types += ",*.ecw,*.jp2";
    return types;
}

int32_t ConversionOperation(int32_t targetKind) {
    switch (targetKind) {
    case FileTypeBitmap:
        return kToBmp;
    case FileTypeTiff:
        return kToTiff;
    case FileTypeJpeg:
        return kToJpeg;
    default:
        return kToOtherKind;
    }
}

std::string ImageRefusal(const std::string& image) {
    if (!TiffCompressionSupported(image))
        return "This TIFF compression not supported";
    const int32_t depth = ImageBitDepth(image);
    // Depth 0 stands for a file that could not be read, so it is told apart from a depth that is
    // known but refused, such as 16.
    if (depth == 0)
        return image + " could not be read";
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return std::to_string(depth) + " bit bitmaps not supported";
    return {};
}

double LastMultiplicationFactor() {
    return g_lastFactor;
}

TbitmapResult BitmapOperation(const std::string& source, const std::string& target, int32_t operation,
                              double value, const std::string& palette, bool ownProgress) {
    g_lastFactor = value;
    double angle = 0;
    double factor = 1;
    // For a conversion the value is the calibration mode; a rotation or multiplication replaces it
    // below with the mode of its source.
    int32_t saveMode = static_cast<int32_t>(std::lround(value));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    double metresPerPixel = 0;
    if (operation == kRotate || operation == kMultiply) {
        if (operation == kRotate) {
            if (!AskNumber(angle, "Enter clockwise rotation in degrees", "rotation", 2))
                return TbitmapResult::Cancelled;
        } else if (value != 0) {
            factor = value;
        } else {
            if (!AskNumber(factor, "Enter multiplication factor", "factor", 4))
                return TbitmapResult::Cancelled;
            // Stores the typed factor over the 0 that was passed in, so the next file of a batch
            // can be given the same factor without a question.
            g_lastFactor = factor;
        }
        metresPerPixel = ImageExtent(source, xmin, ymin, xmax, ymax);
        // Each calibration read overwrites ImageCalibrationSource, so it is taken here, before the
        // loading below can read another file.
        saveMode = SaveModeOfSource(ImageCalibrationSource);
    }

    // Started after the questions, so a cancelled one returns before any progress window opens.
    // The optional keeps the scope alive to the end of the function.
    std::optional<TprogressScope> progress;
    if (ownProgress) {
        progress.emplace("Processing", 0);
        ProgressSetParts(2);
        ProgressStage("Creating bitmap");
    }

    // Declared ahead of `bits`, so it is destroyed after it: the temporary file is removed once
    // the bitmap loaded from it is gone.
    TworkCopy copy;
    std::string input = source;
    bool placeFromExtent = false;
    const int32_t kind = FileTypeOf(source);
    if (kind == FileTypeBitmap) {
        if (SameFile(source, target)) {
            std::error_code failed;
            std::filesystem::copy_file(source, copy.Take(), std::filesystem::copy_options::overwrite_existing,
                                       failed);
            if (failed)
                return TbitmapResult::Failed;
            input = copy.Take();
        }
    } else if (kind == FileTypeTiff || kind == FileTypeJpeg) {
        metresPerPixel = ImageExtent(source, xmin, ymin, xmax, ymax);
        // The converted BMP lies in another folder under another name, so the extent read from the
        // source is written into it as a trailer before it is loaded.
        if (!ConvertImageToBmp(source, copy.Take()) ||
            !SaveImageCalibration(copy.Take(), false, xmin, ymin, xmax, ymax, metresPerPixel))
            return TbitmapResult::Failed;
        input = copy.Take();
        placeFromExtent = true;
    }
    // A rotation turns the image about its own ground centre; only the other operations take
    // the position of the extent read above.
    if (operation == kRotate)
        placeFromExtent = false;

    Tmapbits bits;
    bits.LoadImage(input);
    if (bits.LoadFailed())
        return TbitmapResult::Failed;
    if (!palette.empty() && (kind == FileTypeIdrisiRaster || kind == FileTypeIdrisiImage)) {
        bits.Reader().LoadPaletteFile(palette);
        bits.Reader().SetPalette(bits);
    }
    // Without a positive pixel size there is no ground position to give, and the bitmap keeps what
    // LoadImage set.
    if (placeFromExtent && metresPerPixel > 0) {
        bits.SetMetresPerPixel(metresPerPixel);
        bits.SetLeft(xmin);
        bits.SetBottom(ymin);
    }
    if (operation == kRotate && !bits.Rotate(1, angle))
        return TbitmapResult::Failed;
    if (operation == kMultiply && !bits.Rescale(factor))
        return TbitmapResult::Failed;
    return bits.SaveImage(target, saveMode) ? TbitmapResult::Written : TbitmapResult::Failed;
}
