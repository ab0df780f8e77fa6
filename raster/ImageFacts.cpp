// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageFacts.h"

#include "base/nTypes.h"
#include "platform/FileHandle.h"
#include "raster/TiffFile.h"
#include "raster/ab_BMP.h"
#include "raster/ab_Tiff2.h"
#include "raster/ab_jpeg.h"
#include "raster/nbRead.h"

#include <tiffio.h>

#include <cstdlib>

int32_t ImageSizeAndKind(const std::string& fileName, int32_t& width, int32_t& height,
                         int32_t& bitsPerPixel) {
    const int32_t kind = FileTypeOf(fileName);
    switch (kind) {
    case FileTypeBitmap: {
        ab_BMP::Tbmp bitmap;
        bitmap.Open(fileName);
        if (bitmap.IsOpen()) {
            width = bitmap.Width();
            height = std::abs(bitmap.Height());
            bitsPerPixel = bitmap.BitCount();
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
        }
        break;
    }
    default:
        break;
    }
    return kind;
}

int32_t ImageBitDepth(const std::string& fileName) {
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(fileName, width, height, bits);
    return bits;
}

bool TiffCompressionSupported(const std::string& fileName) {
    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file)
        return true;
    std::string fault;
    const auto tiff = tifffile::TiffFile::OpenHandle(file.Get(), fileName, "r", fault);
    if (!tiff)
        return true;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff->Get(), TIFFTAG_COMPRESSION, &compression);
    return TIFFIsCODECConfigured(compression) != 0;
}
