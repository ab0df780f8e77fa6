// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageFacts.h"

#include "base/nTypes.h"
#include "formats/bTile.h"
#include "platform/FileHandle.h"
#include "raster/ImageCalibration.h"
#include "raster/TiffFile.h"
#include "raster/ab_BMP.h"
#include "raster/ab_ECW.h"
#include "raster/ab_MrSid.h"
#include "raster/ab_Tiff2.h"
#include "raster/ab_jpeg.h"
#include "raster/nbRead.h"

#include <tiffio.h>

#include <cstdlib>

// Answers questions about an image file by opening it with the reader its file-type code selects,
// taking the facts and closing it again. `ImageSizeAndKind` does the reading; `ImageBitDepth` and
// `ImageExtent` build on it. Header edges travel from it to `ImageExtent` through the file-local
// `ReaderEdges`, not through parameters. That cache, `ImageTopDown` and `ImageCalibrationSource`
// are plain globals without locking, so they describe the image read last and must be used before
// another is asked about.
bool ImageTopDown = false;

namespace {

// The edges the last TIFF, Idrisi or orthophoto header gave, and whose they are.
struct EdgeCache {
    std::string fileName;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int32_t source = CalibrationNone;
};
// Holds one image. Bitmap and JPEG reads leave it alone, so it can still belong to an earlier
// file; compare the name before using the edges.
EdgeCache ReaderEdges;

void KeepReaderEdges(const std::string& fileName, double xmin, double ymin, double xmax, double ymax,
                     int32_t source) {
    ReaderEdges = EdgeCache{fileName, xmin, ymin, xmax, ymax, source};
}

} // namespace

// The kind comes from the name alone and is returned even when opening fails, so it is no sign of
// success. Callers set the three values to 0 first and test them afterwards.
int32_t ImageSizeAndKind(const std::string& fileName, int32_t& width, int32_t& height,
                         int32_t& bitsPerPixel) {
    const int32_t kind = FileTypeOf(fileName);
    switch (kind) {
    case FileTypeBitmap: {
        ab_BMP::Tbmp bitmap;
        bitmap.Open(fileName);
        if (bitmap.IsOpen()) {
            width = bitmap.Width();
            // A height of -600 gives 600 rows and sets `ImageTopDown`.
            height = std::abs(bitmap.Height());
            bitsPerPixel = bitmap.BitCount();
            ImageTopDown = bitmap.Height() < 0;
        }
        break;
    }
    case FileTypeTiff: {
        ab_Tiff2::TreadTiff tiff;
        tiff.Open(fileName);
        if (tiff.IsOpen()) {
            width = tiff.Width();
            height = tiff.Height();
            bitsPerPixel = tiff.BitsPerPixel();
            if (tiff.IsGeoTiff())
                KeepReaderEdges(fileName, tiff.LeftX(), tiff.LowerY(), tiff.RightX(), tiff.UpperY(),
                                CalibrationHeader);
            else
                KeepReaderEdges(fileName, 0, 0, width, height, CalibrationNone);
        }
        break;
    }
    case FileTypeJpeg: {
        ab_jpeg::Tjpeg jpeg;
        if (jpeg.Open(fileName)) {
            width = jpeg.Width();
            height = jpeg.Height();
            bitsPerPixel = 24;
        }
        break;
    }
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
    case FileTypeOrthoquad: {
        TbmRead reader;
        if (reader.OpenFile(fileName) && reader.OpenKind()) {
            width = reader.Width();
            height = reader.Height();
            bitsPerPixel = reader.BitsPerPixel();
            double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
            // The source is copied into the cache because `ImageExtent` resets
            // `ImageCalibrationSource` before it takes the cached edges.
            if (reader.GetExtent(xmin, ymin, xmax, ymax))
                KeepReaderEdges(fileName, xmin, ymin, xmax, ymax, ImageCalibrationSource);
        }
        break;
    }
    case FileTypeEcw:
    case FileTypeJpeg2000: {
        ab_ECW::Tecw ecw;
        if (ecw.Open(fileName)) {
            width = ecw.Width();
            height = ecw.Height();
            bitsPerPixel = 24;
            KeepReaderEdges(fileName, ecw.Xmin(), ecw.Ymin(), ecw.Xmax(), ecw.Ymax(), CalibrationHeader);
        }
        break;
    }
    case FileTypeMrSid: {
        TMrSid sid;
        if (sid.Open(fileName)) {
            width = sid.Width();
            height = sid.Height();
            bitsPerPixel = 24;
            KeepReaderEdges(fileName, sid.LeftX(), sid.LowerY(), sid.RightX(), sid.UpperY(),
                            CalibrationHeader);
        }
        break;
    }
    default:
        break;
    }
    return kind;
}

// Has the side effects of `ImageSizeAndKind`: it can replace the cached edges and `ImageTopDown`.
int32_t ImageBitDepth(const std::string& fileName) {
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(fileName, width, height, bits);
    return bits;
}

double ImageExtent(const std::string& fileName, double& xmin, double& ymin, double& xmax, double& ymax) {
    int32_t width = 0, height = 0, bits = 0;
    // Emptied first, so that edges kept from an earlier read of the same name cannot pass for this
    // one's.
    ReaderEdges = EdgeCache{};
    const int32_t kind = ImageSizeAndKind(fileName, width, height, bits);
    if (width <= 0 || height <= 0)
        return 0;
    // Worked out in locals, so the caller's edges stay untouched on the early return above.
    double left = 0, bottom = 0, right = width, top = height;
    const bool hasWorldFiles = kind == FileTypeBitmap || kind == FileTypeTiff || kind == FileTypeJpeg;
    // A world file, trailer or tile name first; `ReadImageCalibration` leaves the source.
    if (!hasWorldFiles || !ReadImageCalibration(fileName, left, bottom, right, top, width, height)) {
        ImageCalibrationSource = CalibrationNone;
        // ECW, JPEG 2000 and MrSID images are placed by their own headers, never by a tile name.
        const bool placedByHeader = kind == FileTypeEcw || kind == FileTypeJpeg2000 || kind == FileTypeMrSid;
        // The tile name is tried before the cache, so for a square TIFF it wins over the GeoTIFF
        // edges.
        if (!placedByHeader && width == height && SheetExtentsOfFile(fileName, left, bottom, right, top)) {
            ImageCalibrationSource = CalibrationTileName;
        } else if (ReaderEdges.fileName == fileName) {
            left = ReaderEdges.xmin;
            bottom = ReaderEdges.ymin;
            right = ReaderEdges.xmax;
            top = ReaderEdges.ymax;
            ImageCalibrationSource = ReaderEdges.source;
        } else {
            // Set again because the calls above received these variables by reference.
            left = 0;
            bottom = 0;
            right = width;
            top = height;
        }
    }
    xmin = left;
    ymin = bottom;
    xmax = right;
    ymax = top;
    // Only x counts: edges 400000 and 405000 over 5000 pixels give 1. A bare pixel extent also
    // gives 1, so tell the two apart by `ImageCalibrationSource`.
    return (xmax - xmin) / width;
}

// The source is tested last, after `GetExtent` has succeeded.
bool ImageExtentViaReader(const std::string& fileName) {
    TbmRead reader;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    return reader.OpenFile(fileName) && reader.GetExtent(xmin, ymin, xmax, ymax) &&
           ImageCalibrationSource != CalibrationNone;
}

bool TiffCompressionSupported(const std::string& fileName) {
    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file)
        return true;
    std::string fault;
    const auto tiff = tifffile::TiffFile::OpenHandle(file.Get(), fileName, "r", fault);
    if (!tiff)
        return true;
    // Must be 16 bits wide, as libtiff writes this tag through an untyped pointer.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff->Get(), TIFFTAG_COMPRESSION, &compression);
    // Depends on the codecs built into the libtiff in use, so the same file can get another answer
    // with another build.
    return TIFFIsCODECConfigured(compression) != 0;
}
