// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nTypes.h"
#include "formats/niRead.h"
#include "platform/Canvas.h"
#include "raster/ab_DOQ.h"
#include "raster/ab_ECW.h"
#include "raster/ab_RST.h"
#include "raster/ab_jpeg.h"
#include "raster/af_Tiff.h"
#include "raster/nReadBMP.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// `TbmRead`: the raster reader front of the older raster code. One object opens one image file
// (TIFF, JPEG, Idrisi raster ".rst" with ".rdc" or ".img" with ".doc", a DOQ with its keyword
// header, ECW and JPEG 2000 through raster/ab_ECW.h), tells its size, depth, palette and ground
// edges, reads it row by row, loads it whole into a bitmap, answers pixel queries, and writes
// any bitmap as BMP, TIFF, JPEG, Idrisi or (with the ECW compression plugin) ECW and JPEG 2000
// by the extension of the target, with its calibration.
//
// It derives from the converter base only for its buffered reading: set the file with
// `OpenFile` (the base's), then `OpenKind` opens the format once; a second file needs a new
// object. Saving needs no open file.
//
// Rows are numbered from the top and delivered in the device-independent layouts: palette
// indices packed from the most significant bit (1 and 4 bits), one index a byte (8 bits),
// blue, green, red (24 bits), blue, green, red, alpha (32 bits). Ground edges are metres of the
// project's grid; the y axis points north.
//
// Idrisi cells become palette indices of an 8-bit image (see ab_RST `PaletteIndexOf`) or, for
// RGB24 data, the three bytes as stored (blue, green, red); text images hold one value a line.
// Integer cells are 16-bit, or 32-bit where a row of the file is four bytes a cell long (images
// the program once wrote so). DOQ rows of colour images are stored red, green, blue and are
// delivered turned to blue, green, red.
//
// Sizes read from a file are checked against the bytes it holds before anything is allocated
// for them: an image whose rows would run past the end of its file does not open.
class TbmRead : public niRead::Tread {
public:
    // Calibration modes of `SaveBitmap`.
    enum SaveCalibration : int { SaveUncalibrated = 0, SaveTrailer = 1, SaveWorldFile = 2, SaveGeoTiff = 3 };

    TbmRead();
    ~TbmRead() override;

    // The kind of an extension, lower-cased: "doq" 13, anything else the code of "test." plus
    // the extension; true when that is not 0 (the kind is then set).
    bool SetKindFromExtension(const std::string& extension);
    // Takes the kind from the file name (keeping the kind set before when the extension names
    // no kind this front reads) and, the first time, opens the format; later calls answer the stored result.
    // False for a kind this front does not read and a file that does not open as its kind.
    bool OpenKind();
    // Resets the calibration source to none, opens when needed and gives the ground edges: those
    // the format read for TIFF, Idrisi and DOQ (a TIFF without GeoTIFF position takes its world
    // file, trailer or tile name, else the pixel extent 0, 0, width, height); for JPEG those of
    // `ReadImageCalibration`, or the pixel extent when it finds none, and true. False for other
    // kinds and a failed open.
    bool GetExtent(double& xmin, double& ymin, double& xmax, double& ymax);
    // Row `row` into the buffer, which must hold `RowLength` bytes. False, the buffer unchanged,
    // for a row outside 0 .. height - 1, a buffer too small, a kind without rows here, or a row
    // that cannot be read.
    bool ReadRow(int row, std::span<uint8_t> buffer);
    // Limits the rows `ReadRow` fills to the columns first .. last (both included): TIFF and
    // JPEG rows are decoded and copied for those columns only (a TIFF's whole tiles), and the
    // bytes of other columns are left as the buffer held them. A first column below 0 reads whole
    // rows again.
    void SetColumnWindow(int firstColumn, int lastColumn);
    // The TIFF reader of a TIFF image, for callers that take its stored rows as they are; null
    // for other kinds.
    af_Tiff::TreadTiff* TiffReader() const { return m_kind == FileTypeTiff ? m_tiff.get() : nullptr; }
    // Loads the whole image into the bitmap, top row first, reporting each row to the progress
    // window ("Loading image"). False when the progress window was aborted before the start, the
    // file does not open, a row could not be read, or an abort stopped the load between rows (the
    // bitmap keeps the rows copied). 1-bit images become monochrome, 4- and 8-bit images 8-bit
    // indexed, all with the image's palette; 16-bit 5-5-5, 24-bit and 32-bit colours their own.
    // The files are closed afterwards.
    bool LoadInto(QImage& bitmap);
    // The compression of the open TIFF by name (af_Tiff `CompressionName`).
    std::string CompressionName() const;
    // Gives the bitmap the palette of the kind: TIFF and Idrisi their own (`SetPalette`), DOQ a
    // grey ramp (`SetGreyPalette`); nothing for other kinds.
    void ApplyPalette(QImage& bitmap) const;
    // The palette bytes as the colour table of a 1-bit (2 entries) or 8-bit (256 entries) bitmap;
    // nothing when there are no palette bytes or for other depths.
    void SetPalette(QImage& bitmap) const;
    void SetGreyPalette(QImage& bitmap) const;
    // 768 bytes at offset 18 of the file become the palette (256 red, green, blue triplets);
    // when the file is missing or shorter, the palette is a grey ramp.
    void LoadPaletteFile(const std::string& file);
    // The device-independent header of the open image: 40 bytes (width, positive height, 1
    // plane, the bit depth, no compression, 10000 pixels per metre both ways), then for 1, 4 and
    // 8 bits 2, 16 or 256 palette entries (blue, green, red, 0), filled from the palette bytes for
    // TIFF and Idrisi images and zero for others: 48, 104 or 1064 bytes, 40 for deeper images.
    std::vector<uint8_t> MakeBitmapInfo() const;
    // The colour of a pixel (x to the right, y down from the top-left); white outside the image
    // and for depths other than 1, 8 and 24 bits. The row asked last is kept, so a scan along a
    // row reads it once.
    platform::ColourRef PixelColour(int x, int y);
    // The colour at a real position, mixed from the 3 x 3 pixels round it (white outside) by
    // their distances (raster/PixelSampling `SampleNearestPixel`).
    platform::ColourRef SampleSmooth(double x, double y);
    // Writes the bitmap as the file its extension names (".bmp", ".tif", ".jpg", ".rst") with
    // the calibration of the mode: the trailer (1) or a world file (2) beside BMP, TIFF and JPEG
    // images, GeoTIFF tags (3) in a TIFF; an Idrisi image carries its edges in its ".rdc" in every
    // mode. False, nothing written, when the progress window was aborted, for an extension of no
    // kind written here, and when the image or its calibration could not be stored (a new image
    // may then stand without its calibration). Each image file replaces the old one whole.
    bool SaveBitmap(const QImage& bitmap, const std::string& fileName, double xmin, double ymin, double xmax,
                    double ymax, double metresPerPixel, int mode);

    int32_t Kind() const { return m_kind; }
    bool Opened() const { return m_opened; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    // Bytes of one delivered row.
    int64_t RowLength() const { return m_rowLength; }
    double Resolution() const { return m_resolution; }
    double MetresPerPixel() const { return m_metresPerPixel; }
    // Red, green, blue triplets.
    const std::vector<uint8_t>& Palette() const { return m_palette; }
    // Rows read from the file since the object was made (the pixel queries' cache spares reads).
    int64_t RowsRead() const { return m_rowsRead; }
    // What went wrong with the last open or save, naming the file; empty when nothing did.
    const std::string& ErrorText() const { return m_error; }

    // Set by the calibrated bitmap and passed to the BMP writer: a 1-bit file gets the palette
    // black, then white.
    bool InvertOneBit = false;

private:
    bool OpenTiff();
    bool OpenJpeg();
    bool OpenEcw();
    bool OpenIdrisi();
    bool OpenDoq();
    bool ReadIdrisiRow(int row, std::span<uint8_t> buffer);
    bool ReadDoqRow(int row, std::span<uint8_t> buffer);
    bool Refuse(const std::string& fault);
    bool SaveTiff(const QImage& bitmap, const std::string& fileName, int mode);
    bool SaveIdrisi(const QImage& bitmap, const std::string& fileName);
    bool SaveEcw(const QImage& bitmap, const std::string& fileName);
    void CloseFormat();

    int32_t m_kind = 0;
    bool m_opened = false;
    bool m_openTried = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitsPerPixel = 0;
    int64_t m_rowLength = 0;
    double m_resolution = 300;
    double m_xmin = 0;
    double m_ymin = 0;
    double m_xmax = 0;
    double m_ymax = 0;
    double m_metresPerPixel = 0;
    // Where the edges came from (raster/ImageCalibration.h), as found when the image was opened.
    int32_t m_source = 0;
    std::vector<uint8_t> m_palette;
    bool m_paletteLoaded = false;

    // Idrisi.
    ab_RST::TidrisiDoc m_idrisi;
    int64_t m_recordLength = 0;
    int m_integerBytes = 2;
    int m_nextTextRow = 0;
    // DOQ.
    ab_DOQ::TdoqHeader m_doq;

    int32_t m_windowFirst = -1;
    int32_t m_windowLast = -1;
    int32_t m_cachedRow = -99;
    std::vector<uint8_t> m_rowCache;
    QImage m_work;
    int64_t m_rowsRead = 0;
    std::vector<uint8_t> m_record;

    std::unique_ptr<TbmpWrite> m_bmpWriter;
    std::unique_ptr<af_Tiff::TreadTiff> m_tiff;
    std::unique_ptr<ab_jpeg::Tjpeg> m_jpeg;
    std::unique_ptr<ab_ECW::Tecw> m_ecw;
    std::string m_error;
};
