// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_BMP.h"
#include "raster/ab_DOQ.h"
#include "raster/ab_Draw.h"
#include "raster/ab_ECW.h"
#include "raster/ab_MrSid.h"
#include "raster/ab_RST.h"
#include "raster/ab_Tiff2.h"
#include "raster/ab_jpeg.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

// `TbitmapFile`: the one front through which the newer raster code learns the size, depth and
// ground extent of a raster file of any supported kind, and saves a bitmap held in memory as a
// BMP, TIFF, JPEG, Idrisi or ECW file with its georeference.
//
// The reader is chosen by the file-type code of the name: BMP (3; also any kind not listed
// here, which counts as 3), TIFF (4), JPEG (5), Idrisi (12 ".rst", 78 ".img"), DOQ (13), ECW
// (14) and JPEG 2000 (100) through raster/ab_ECW.h, MrSID (131) through raster/ab_MrSid.h. BMP,
// JPEG and TIFF without GeoTIFF tags are placed by `FindCalibration`; the other kinds by their
// own headers (calibration source 3). Extents are the outer edges of the image in ground metres.
//
// A file that does not open leaves the width and height at 0 and sets `OpenFailed`; a TIFF also
// gets the kind 0.
class TbitmapFile {
public:
    // Calibration modes of `SaveImage`.
    enum : int { CalibrationTrailerMode = 1, WorldFileMode = 2, GeoTiffMode = 3, WorldOrGeoTiffMode = 5 };

    TbitmapFile();
    ~TbitmapFile();
    TbitmapFile(const TbitmapFile&) = delete;
    TbitmapFile& operator=(const TbitmapFile&) = delete;

    void OpenFile(const std::string& fileName);
    // Frees the readers and forgets the name and the calibration source.
    void Close();
    // The row buffer of the reader of the open kind; nullptr when none is open.
    const TbDraw* RowBuffer() const;
    // 48 for TIFF images of three 16-bit samples, else the bit count.
    int BitDepth() const { return Is48Bit ? 48 : BitCount; }
    // The search of BMP, JPEG and TIFF images without GeoTIFF tags: a world file of the kind (in
    // metres, whatever the feet preference), else the calibration trailer, else a British
    // National Grid tile name (a 20 km tile counts as 10 km for an 8-bit image; coordinate text
    // "ordnance survey"). Without any the extent is 0, 0 .. width, height at 1 metre a pixel.
    bool FindCalibration();

    // Writes the bitmap as the kind its name gives, with the georeference of the mode: for BMP
    // and JPEG a world file for modes 2 and 5, else the trailer; for TIFF a world file for mode
    // 2, GeoTIFF tags for modes 3 and 5, else the trailer; Idrisi and ECW images carry their
    // position themselves. The image and its world file are replaced as one set (a run killed
    // midway leaves the old pair or the new one). The image replaces the old file whole; only once it is
    // written are the old world files of the kind removed (for a trailer or tags: every name the readers
    // would take first) and the new georeference written, so a failed save leaves the old image with its old
    // georeference. False when the image or its georeference could not be written, or for a kind not written
    // here.
    bool SaveImage(const std::string& fileName, const QImage& bitmap, int mode, double metresPerPixel,
                   double lowerY, double leftX);
    // The world file ("bpw", "tfw", "jgw") of a BMP, TIFF or JPEG image: six lines, each number
    // right-aligned in 20 characters with 8 decimals: the pixel size, 0, 0, minus the pixel size,
    // left x, the top edge. False, nothing written, for other kinds or when it cannot be written.
    bool WriteWorldFile(const std::string& image, int width, double metresPerPixel, double lowerY,
                        double leftX, int height);
    // A version-4 calibration trailer at 300 dpi with the top edge lower y + height x metres per
    // pixel (raster/ImageCalibration.h).
    bool AppendTrailer(const std::string& image, int width, double metresPerPixel, double lowerY,
                       double leftX, int height);

    std::string FileName;
    int32_t Kind = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitCount = 0;
    bool Is48Bit = false;
    int64_t FileSize = 0;
    bool OpenFailed = false;
    double Resolution = 0; // dots per inch
    double Xmin = 0;
    double Ymin = 0;
    double Xmax = 0;
    double Ymax = 0;
    double PixelSizeX = 0;
    double PixelSizeY = 0;
    int32_t CalibrationSource = 0;
    std::string CoordinateSystem;

private:
    std::unique_ptr<ab_BMP::Tbmp> m_bmp;
    std::unique_ptr<ab_BMP::TbmpWrite> m_bmpWriter;
    std::unique_ptr<ab_jpeg::Tjpeg> m_jpeg;
    std::unique_ptr<ab_Tiff2::TreadTiff> m_readTiff;
    std::unique_ptr<ab_Tiff2::TwriteTiff> m_writeTiff;
    std::unique_ptr<ab_RST::Tidrisi> m_idrisi;
    std::unique_ptr<ab_DOQ::Tdoq> m_doq;
    std::unique_ptr<ab_ECW::Tecw> m_ecw;
    std::unique_ptr<TMrSid> m_mrSid;
    TbDraw m_mrSidRows;
};
