// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// TIFF and GeoTIFF images for the raster reader front: `TreadTiff` opens a TIFF, describes it
// and delivers its rows; `TwriteTiff` writes a bitmap row by row as an LZW-compressed TIFF;
// `TgeoTiff` reads and writes the GeoTIFF position (ModelPixelScale 33550, ModelTiepoint
// 33922) by its own walk over the file's image file directories (IFDs).
//
// Ground positions are metres of the project grid; the pixel size is metres per pixel, the same
// both ways; top y is the upper edge of the image, left x its left edge.
namespace af_Tiff {

// The name of a TIFF compression code for display: 1 "uncompressed", 2 "CCITT group 3",
// 3 "Facsimile compatible CCITT group 3", 4 "Facsimile compatible CCITT group 4", 5 "LZW",
// 32773 "PackBits", any other "compressed".
std::string CompressionName(int code);

// The GeoTIFF position of a TIFF file (classic TIFF of either byte order; BigTIFF files carry
// none for this reader).
class TgeoTiff {
public:
    // True when an IFD of the file holds ModelPixelScale: the pixel size is its x scale (the
    // x scale serves both directions) and the tie point (I, J, K, X, Y) of the same IFD gives
    // left x = X - I x pixel size and top y = Y + J x pixel size. Without the tags, or for a
    // file that is not a TIFF, false with pixel size 1, top y 0 and left x 0. The walk stops
    // at a directory that runs past the end of the file or that the chain reached before.
    bool ReadTags(const std::string& fileName, double& pixelSize, double& topY, double& leftX);

    // Gives the file's first image directory the position: a copy of that directory with
    // ModelPixelScale (pixel size three times), ModelTiepoint (0, 0, 0, left x, top y, 0) and a
    // GeoKeyDirectory (projected model, pixels as areas) in place of any position it held is
    // appended to the file, and the file header is pointed at it. The copy is written and
    // flushed before the header is changed, so a run cut short leaves the file as it was, with
    // unreferenced bytes at its end. False, with `ErrorText`, for a file that is not a classic
    // TIFF or that cannot be written.
    bool AppendTags(const std::string& fileName, double topY, double leftX, double pixelSize);
    // The same on a file open for reading and writing.
    bool AppendTagsTo(int handle, double topY, double leftX, double pixelSize);
    // Bytes `AppendTags` adds to a file whose first directory holds that many entries, none of
    // them a position tag (plus one byte when the file's size is odd).
    static int64_t AppendedBytes(int entries);

    const std::string& ErrorText() const { return m_error; }

private:
    std::string m_error;
};

struct TiffPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    bool operator==(const TiffPaletteEntry&) const = default;
};

// One opened TIFF image and its rows.
//
// Rows are delivered, numbered from the top, as: 1, 4 and 8 bits a pixel, palette indices (or
// grey levels) as stored; 24 bits, blue, green, red (images of three 8-bit samples, of three
// 16-bit samples scaled by the largest sample of the image, and 16-bit grey images scaled the
// same way, all three bytes grey); 32 bits, four 8-bit samples with the first and third
// exchanged as for 24 bits, or one 32-bit sample as stored. Grey levels with an alpha sample
// (two 8-bit samples) come as 8-bit grey levels, floating-point grey levels (32 or 64 bits) as
// 24-bit grey scaled from the smallest to the largest finite sample of the image. Any other
// layout (CIELab colour among them) is refused at open with a message naming it. Images stored
// as separate planes are delivered interleaved.
//
// The image is read a block at a time (a strip, or a row of tiles) and the last block is kept,
// so reading the rows in order decodes each block once. A file libtiff cannot open leaves the
// reader empty (width and height 0); a block whose size the file cannot account for, a stored
// block that runs past the end of the file, and a compressed image whose pixels would be more
// than 1,000 times its file's bytes (and over 64 MB) are refused at open, before anything is
// allocated for them. `ErrorText` names the file and the fault (after a block that cannot be
// decoded, its rows and libtiff's complaint).
class TreadTiff {
public:
    TreadTiff();
    virtual ~TreadTiff();
    TreadTiff(const TreadTiff&) = delete;
    TreadTiff& operator=(const TreadTiff&) = delete;

    void Open(const std::string& fileName);
    void Close();

    // 48 for an image of three 16-bit samples; else bits per sample times samples, except that
    // 16-bit images count as the 24-bit rows they are delivered as.
    int BitsPerPixel() const { return m_is48Bit ? 48 : m_bitsPerPixel; }
    // Bits per pixel of the delivered rows; 0 when the image's rows are not delivered.
    int DeliveredBits() const { return m_deliveredBits; }
    // One row in the delivered layout, `LineSize` bytes; empty for a row outside the image, an
    // image whose rows are not delivered, or a block that cannot be decoded.
    std::span<const uint8_t> ReadLine(int row);
    // The same for images stored as separate planes (`ReadLine` calls it for them).
    std::span<const uint8_t> ReadPlanarLine(int row);
    // Limits the rows delivered to the columns first .. last (both included, kept within the
    // image): only the tiles holding them are decoded and only their pixels are turned into the
    // delivered layout, so a view of a wide image costs its own width. Outside the window a row
    // holds no defined samples. A first column below 0 delivers whole rows again.
    void SetColumnWindow(int firstColumn, int lastColumn);
    // Whether rows are stored in one plane as three or four 8-bit samples a pixel (red, green,
    // blue and a fourth), so that `VisitStoredRow` can serve them as they are.
    bool StoresColourBytes() const;
    // The samples of a row as stored, for the columns of the window, straight from the decoded
    // block without gathering them into a row first: `run` is called with the first column,
    // the number of columns and the bytes of each run held together (a tile's share of the row,
    // or the window's columns of a strip), from left to right. False when the block cannot be
    // decoded, the row lies outside the image or the image is stored as separate planes.
    bool VisitStoredRow(
        int row, const std::function<void(int32_t firstColumn, int32_t columns, const uint8_t* bytes)>& run);
    // The largest 16-bit sample of a 16-bit grey or 48-bit image (0 for other images), leaving
    // out the first two rows, the last row, the first and last sample of each row, and the
    // values 32000 to 33000. Found once per image and kept in the temporary folder under the
    // image's name with ".max", keyed by the image's full path, size and modification time, so
    // that another image of the same name, or the image changed, is measured anew. The search
    // keeps an open progress window answering; its Abort ends the search, which is then not
    // kept, and an open that measures refuses the image ("reading the image was aborted").
    uint16_t MaxSampleValue();

    bool IsOpen() const;
    const std::string& FileName() const { return m_fileName; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int Compression() const { return m_compression; }
    uint32_t TileWidth() const { return m_tileWidth; }
    // 0 for a striped image.
    uint32_t TileLength() const { return m_tileLength; }
    int PlanarConfiguration() const { return m_planar; }
    // 2 when the file does not say.
    int Photometric() const { return m_photometric; }
    int BitsPerSample() const { return m_bitsPerSample; }
    int SamplesPerPixel() const { return m_samplesPerPixel; }

    bool IsGeoTiff() const { return m_isGeoTiff; }
    double LeftX() const { return m_leftX; }
    double LowerY() const { return m_lowerY; }
    double RightX() const { return m_rightX; }
    double UpperY() const { return m_upperY; }
    double PixelSize() const { return m_pixelSize; }

    bool Is48Bit() const { return m_is48Bit; }
    bool Is16BitGrey() const { return m_is16BitGrey; }
    // Two bits a pixel or more, and photometric 0 or 1.
    bool IsGrey() const { return m_isGrey; }
    // Photometric 0 for an image of palette indices: index 0 is white.
    bool WhiteIsZero() const { return m_whiteIsZero; }
    // 2, 16 or 256 entries for images of 1, 4 and 8 bits a pixel; empty for others.
    const std::vector<TiffPaletteEntry>& Palette() const { return m_palette; }

    // Bytes of one delivered row.
    int64_t LineSize() const { return m_lineSize; }
    // Rows of one block (a strip or a row of tiles), tiles across, the block in the buffers
    // (-1 for none) and how many blocks were decoded since the open.
    uint32_t RowsPerBlock() const { return m_rowsPerBlock; }
    uint32_t TilesAcross() const { return m_tilesAcross; }
    int64_t LoadedBlock() const { return m_block; }
    int64_t BlocksDecoded() const { return m_blocksDecoded; }

    const std::string& ErrorText() const { return m_error; }

protected:
    // Whether `Open` finds the largest sample of 16-bit and 48-bit images at once (otherwise the
    // first row that needs it does).
    explicit TreadTiff(bool largestSampleAtOpen);

private:
    struct Codec;
    void ResetDescription();
    bool Refuse(const std::string& fault);
    bool DescribeLayout(int64_t fileSize);
    void ReadPalette();
    // Decodes the block; on failure `ErrorText` names its rows and libtiff's complaint.
    bool LoadBlock(int64_t block);
    bool DecodeBlock(int64_t block);
    // "images of 4 samples of 16 bits a pixel", for a layout that is not shown.
    std::string LayoutName(int sampleFormat) const;
    // Floating-point grey: a sample, the smallest and largest finite sample of the image (found
    // once, at the first row delivered), and a sample on the 8-bit scale of that range (0 for
    // samples that are not finite).
    double FloatSample(const uint8_t* raw, size_t x) const;
    void FindFloatRange();
    uint8_t ScaledFloat(double value) const;
    // The row's samples as stored, interleaved; null when its block cannot be decoded.
    const uint8_t* RawRow(int row);
    std::span<const uint8_t> Deliver(const uint8_t* raw);
    std::string MaxCacheFile() const;

    bool m_largestSampleAtOpen = true;
    bool m_isGreyAlpha = false;
    bool m_isFloatGrey = false;
    // The progress window's Abort ended a measurement of the image's samples.
    bool m_measureAborted = false;
    bool m_floatRangeKnown = false;
    double m_floatLow = 0;
    double m_floatHigh = 0;
    std::unique_ptr<Codec> m_codec;
    std::string m_fileName;
    std::string m_error;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitsPerPixel = 0;
    int m_deliveredBits = 0;
    int m_bitsPerSample = 0;
    int m_samplesPerPixel = 0;
    int m_compression = 0;
    uint32_t m_tileWidth = 0;
    uint32_t m_tileLength = 0;
    int m_planar = 1;
    int m_photometric = 2;
    bool m_isGeoTiff = false;
    double m_leftX = 0;
    double m_lowerY = 0;
    double m_rightX = 0;
    double m_upperY = 0;
    double m_pixelSize = 1;
    bool m_is48Bit = false;
    bool m_is16BitGrey = false;
    bool m_isGrey = false;
    bool m_whiteIsZero = false;
    std::vector<TiffPaletteEntry> m_palette;
    int64_t m_lineSize = 0;
    uint32_t m_rowsPerBlock = 0;
    uint32_t m_tilesAcross = 0;
    int64_t m_block = -1;
    int64_t m_blocksDecoded = 0;
    // The column window: tiles first .. last across and the delivered columns first .. end - 1.
    uint32_t m_firstTile = 0;
    uint32_t m_lastTile = UINT32_MAX;
    int32_t m_firstColumn = 0;
    int32_t m_endColumn = INT32_MAX;
    bool m_maxKnown = false;
    uint16_t m_maxSample = 0;
};

// Writes a bitmap row by row as a TIFF: LZW, 300 dots per inch, 8 rows a strip. Set the fields,
// `SetPalette` for palette bitmaps, then `Begin`, `WriteLine` for every row from the top, and
// `Finish`. The file is written under a temporary name beside its target and put in place by
// `Finish`, so the old file stays until the new one is whole, and whenever writing failed.
//
// Rows come in the device-independent layouts of `bitCount` (platform/DibRows.h), top row
// first: 1 and 4 bits palette indices, 8 bits indices (or grey levels without a palette), 24
// bits blue, green, red; 16- and 32-bit rows are written as 24-bit red, green, blue.
class TwriteTiff {
public:
    TwriteTiff();
    virtual ~TwriteTiff();
    TwriteTiff(const TwriteTiff&) = delete;
    TwriteTiff& operator=(const TwriteTiff&) = delete;

    // The palette of the source bitmap; empty for none.
    void SetPalette(const std::vector<QRgb>& palette) { m_palette = palette; }
    // Starts the file; `photometric` is used for 4-bit rows without a palette. False, nothing
    // written, for a bit count it does not write or a file it cannot create.
    bool Begin(const std::string& fileName, int photometric);
    // False when the row is shorter than a row of the bitmap or cannot be written.
    bool WriteLine(std::span<const uint8_t> row, int rowNumber);
    // Completes the file, gives it the GeoTIFF position unless the pixel size is 1 and the top
    // left corner 0, 0, and puts it in place. False, the old file kept, when any step failed or
    // rows are missing.
    bool Finish();
    // A whole bitmap: size, pixel format and palette (palette bitmaps only; grey bytes are
    // written as grey) from the bitmap, formats without a bit count of their own as 24-bit
    // colour, then every row from the top and `Finish`. `beforeRow` is called with each row's
    // number first; its false stops the save. False, the old file kept, when it was stopped or
    // could not be written.
    bool WriteBitmap(const std::string& fileName, const QImage& bitmap,
                     const std::function<bool(int row)>& beforeRow = {});
    // Bytes of one row of the file.
    int64_t LineSize() const { return m_lineSize; }
    const std::string& ErrorText() const { return m_error; }

    int32_t width = 500;
    int32_t height = 500;
    int bitCount = 24;
    double pixelSize = 1;
    double leftX = 0;
    double topY = 0;

private:
    struct Codec;
    bool Fail(const std::string& fault);

    std::vector<QRgb> m_palette;
    std::string m_fileName;
    std::unique_ptr<Codec> m_codec;
    platform::StagedFile m_file;
    int64_t m_lineSize = 0;
    int32_t m_rowsWritten = 0;
    bool m_failed = false;
    std::vector<uint8_t> m_line;
    std::string m_error;
};

} // namespace af_Tiff
