// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_File.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "platform/StagedFileSet.h"
#include "raster/ImageCalibration.h"

#include <cmath>
#include <cstdio>

namespace {

// The image's name up to and including the last "." of its file name, then the extension.
std::string WithExtension(const std::string& image, const char* extension) {
    // A dot in a folder name must not count as the extension's. For "maps.v2/sheet" the name
    // starts at 8 and the last dot is at 4, so the extension is appended; "a.b.tif" keeps "a.b."
    // and changes only its end.
    const size_t nameStart = image.size() - FileNameOf(image).size();
    const size_t dot = image.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return image + "." + extension;
    return image.substr(0, dot + 1) + extension;
}

// The world-file extension written beside an image of the kind; nullptr for kinds without one.
const char* WrittenWorldExtension(int32_t kind) {
    // `SaveImage` asks this only for the three kinds listed, so the null case concerns
    // `WriteWorldFile`, which returns false on it.
    switch (kind) {
    case FileTypeBitmap:
        return "bpw";
    case FileTypeTiff:
        return "tfw";
    case FileTypeJpeg:
        return "jgw";
    default:
        return nullptr;
    }
}

// Ground metres, used by `FindCalibration` to correct tiles placed by their name.
constexpr double kTileSide = 20000;
constexpr double kEightBitTileSide = 10000;

} // namespace

TbitmapFile::TbitmapFile() = default;

TbitmapFile::~TbitmapFile() {
    Close();
}

// Drops the readers but not the writers, and leaves `Kind`, the size and the extents as they were;
// `OpenFile` resets those itself.
void TbitmapFile::Close() {
    m_bmp.reset();
    m_jpeg.reset();
    m_readTiff.reset();
    m_idrisi.reset();
    m_doq.reset();
    m_ecw.reset();
    m_mrSid.reset();
    FileName.clear();
    CalibrationSource = CalibrationNone;
}

// `Kind` selects the reader and the pointer test covers a closed file, since `Close` leaves `Kind`
// set. The result points into the reader or this object, so it must not be kept across `Close` or
// another `OpenFile`.
const TbDraw* TbitmapFile::RowBuffer() const {
    switch (Kind) {
    case FileTypeBitmap:
        return m_bmp ? &m_bmp->RowBuffer() : nullptr;
    case FileTypeTiff:
        return m_readTiff ? &m_readTiff->RowBuffer() : nullptr;
    case FileTypeJpeg:
        return m_jpeg ? &m_jpeg->RowBuffer() : nullptr;
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
        return m_idrisi ? &m_idrisi->RowBuffer : nullptr;
    case FileTypeOrthoquad:
        return m_doq ? &m_doq->RowBuffer : nullptr;
    case FileTypeEcw:
    case FileTypeJpeg2000:
        return m_ecw ? &m_ecw->RowBuffer() : nullptr;
    case FileTypeMrSid:
        return m_mrSid ? &m_mrSidRows : nullptr;
    default:
        return nullptr;
    }
}

// Each branch creates one reader and takes its size, then its position either from the file's own
// header or through `FindCalibration`. The shared end takes the bit depth and decides whether the
// open failed.
void TbitmapFile::OpenFile(const std::string& fileName) {
    if (!FileName.empty())
        Close();
    FileName = fileName;
    Kind = FileTypeOf(fileName);
    const platform::FileStatus status = platform::StatPath(fileName);
    // A missing path or a folder counts as 0 bytes.
    FileSize = status.exists && !status.isFolder ? static_cast<int64_t>(status.size) : 0;
    // Cleared before the switch, because a reader that fails leaves these fields untouched and the
    // values of the previous image would otherwise show through.
    OpenFailed = false;
    Is48Bit = false;
    Width = Height = BitCount = 0;
    Resolution = 0;
    Xmin = Ymin = Xmax = Ymax = 0;
    PixelSizeX = PixelSizeY = 0;
    CoordinateSystem.clear();
    switch (Kind) {
    case FileTypeTiff: {
        m_readTiff = std::make_unique<ab_Tiff2::TreadTiff>();
        m_readTiff->Open(fileName);
        // Any file that does not open as a TIFF counts as a failed open, not only an empty name.
        if (!m_readTiff->IsOpen()) {
            OpenFailed = true;
            Kind = 0;
            // Skips the shared end; the size is still 0 from the reset above.
            return;
        }
        Width = m_readTiff->Width();
        Height = m_readTiff->Height();
        Resolution = m_readTiff->Resolution();
        Is48Bit = m_readTiff->Is48Bit();
        // Tags in the file win over a world file or trailer, which are looked for only when the
        // tags are absent.
        if (m_readTiff->IsGeoTiff()) {
            Xmin = m_readTiff->LeftX();
            Ymin = m_readTiff->LowerY();
            Xmax = m_readTiff->RightX();
            Ymax = m_readTiff->UpperY();
            PixelSizeX = PixelSizeY = m_readTiff->PixelSize();
            CalibrationSource = CalibrationHeader;
        } else {
            // Width and Height must already be set, as the search receives them and derives the
            // pixel size from the width.
            FindCalibration();
        }
        break;
    }
    case FileTypeJpeg:
        m_jpeg = std::make_unique<ab_jpeg::Tjpeg>();
        m_jpeg->Open(fileName);
        Width = m_jpeg->Width();
        Height = m_jpeg->Height();
        Resolution = m_jpeg->RowBuffer().Resolution;
        FindCalibration();
        break;
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
        m_idrisi = std::make_unique<ab_RST::Tidrisi>();
        m_idrisi->Open(fileName);
        Width = m_idrisi->Doc.columns;
        Height = m_idrisi->Doc.rows;
        Xmin = m_idrisi->Doc.minX;
        Ymin = m_idrisi->Doc.minY;
        Xmax = m_idrisi->Doc.maxX;
        Ymax = m_idrisi->Doc.maxY;
        // Guards the divisions; an image without a positive size is marked as failed after the
        // switch.
        if (Width > 0 && Height > 0) {
            PixelSizeX = (Xmax - Xmin) / Width;
            PixelSizeY = (Ymax - Ymin) / Height;
        }
        CalibrationSource = CalibrationHeader;
        break;
    case FileTypeOrthoquad:
        m_doq = std::make_unique<ab_DOQ::Tdoq>();
        m_doq->Open(fileName);
        Width = m_doq->Header.width;
        Height = m_doq->Header.height;
        Xmin = m_doq->Header.xmin;
        Ymin = m_doq->Header.ymin;
        Xmax = m_doq->Header.xmax;
        Ymax = m_doq->Header.ymax;
        if (Width > 0 && Height > 0) {
            PixelSizeX = (Xmax - Xmin) / Width;
            PixelSizeY = (Ymax - Ymin) / Height;
        }
        CalibrationSource = CalibrationHeader;
        break;
    case FileTypeEcw:
    case FileTypeJpeg2000:
        m_ecw = std::make_unique<ab_ECW::Tecw>();
        // On failure, such as an ECW file without its plugin, the size stays 0 and the shared end
        // sets `OpenFailed`.
        if (m_ecw->Open(fileName)) {
            Width = m_ecw->Width();
            Height = m_ecw->Height();
            Xmin = m_ecw->Xmin();
            Ymin = m_ecw->Ymin();
            Xmax = m_ecw->Xmax();
            Ymax = m_ecw->Ymax();
            PixelSizeX = PixelSizeY = m_ecw->PixelSize();
            CalibrationSource = CalibrationHeader;
        }
        break;
    case FileTypeMrSid:
        m_mrSid = std::make_unique<TMrSid>();
        if (m_mrSid->Open(fileName)) {
            Width = m_mrSid->Width();
            Height = m_mrSid->Height();
            Xmin = m_mrSid->LeftX();
            Ymin = m_mrSid->LowerY();
            Xmax = m_mrSid->RightX();
            Ymax = m_mrSid->UpperY();
            PixelSizeX = m_mrSid->MetresPerPixelX();
            PixelSizeY = m_mrSid->MetresPerPixelY();
            CalibrationSource = CalibrationHeader;
            // The row description is kept in this object and filled here, so `RowBuffer` can offer
            // it like those of the other kinds.
            m_mrSidRows.SetRowHeader(Width, Height, 24, static_cast<int32_t>(std::lround(300 / 0.0254)));
        }
        break;
    default:
        // Anything unrecognised is tried as a bitmap. `Kind` has to be changed with it, or
        // `RowBuffer` would not find `m_bmp`.
        Kind = FileTypeBitmap;
        m_bmp = std::make_unique<ab_BMP::Tbmp>();
        m_bmp->Open(fileName);
        if (m_bmp->IsOpen()) {
            Width = m_bmp->Width();
            // Rows stored from the top give a negative height; the header keeps its sign.
            Height = std::abs(m_bmp->Height());
            Resolution = m_bmp->RowBuffer().Resolution;
        }
        FindCalibration();
        break;
    }
    // This is the depth of the rows as delivered, which may differ from the file's: an ECW image
    // reports 24 whatever its bands.
    if (const TbDraw* rows = RowBuffer())
        BitCount = rows->BitCount;
    // For every kind but TIFF this is where a failed open is noticed. One bad dimension clears
    // both, so callers never see half a size.
    if (Width <= 0 || Height <= 0) {
        Width = Height = 0;
        OpenFailed = true;
    }
}

bool TbitmapFile::FindCalibration() {
    CalibrationSource = CalibrationNone;
    CoordinateSystem.clear();
    // The trailer and tile-name steps are those of every image; world files count as metres
    // here, whatever the feet preference says.
    const bool found = ReadImageCalibrationInUnits(FileName, Xmin, Ymin, Xmax, Ymax, Width, Height, false);
    CalibrationSource = found ? ImageCalibrationSource : CalibrationNone;
    // Without a position the image lies at the origin with one unit a pixel: 800 x 600 pixels span
    // 0, 0 to 800, 600. The return value tells this apart from a real position.
    if (!found) {
        Xmin = Ymin = 0;
        Xmax = Width;
        Ymax = Height;
        PixelSizeX = PixelSizeY = 1;
        return false;
    }
    if (CalibrationSource == CalibrationTileName) {
        // Taken from the row buffer because `OpenFile` sets `BitCount` only after this call.
        const int bits = RowBuffer() != nullptr ? RowBuffer()->BitCount : 0;
        // An 8-bit tile whose name gives 20 km is taken as 10 km from the same lower left corner:
        // Xmin 400000 gives Xmax 410000. At 4000 pixels wide, the pixel size becomes 2.5 m instead
        // of 5 m.
        if (std::fabs((Xmax - Xmin) - kTileSide) < 0.5 && bits == 8) {
            Xmax = Xmin + kEightBitTileSide;
            Ymax = Ymin + kEightBitTileSide;
        }
        CoordinateSystem = "ordnance survey";
    }
    // Has to follow the tile correction, which changes Xmax. The horizontal size serves for both
    // directions, so pixels are taken as square.
    PixelSizeX = PixelSizeY = Width > 0 ? (Xmax - Xmin) / Width : 1;
    return true;
}

namespace {

// The six lines of a world file: each number right-aligned in 20 columns with 8 decimals and a
// point whatever the user's locale; empty for a number that is not finite.
std::string WorldFileText(double metresPerPixel, double lowerY, double leftX, int height) {
    // The order is fixed by the format: x size, two rotation terms, negative y size as rows run
    // down, then x and y. With lowerY 1000, 500 rows and 2 m a pixel, the last value is 2000.
    const double values[6] = {metresPerPixel, 0, 0, -metresPerPixel, leftX, lowerY + height * metresPerPixel};
    std::string text;
    for (double value : values) {
        // One bad number empties the whole text, which both callers treat as failure before they
        // write anything.
        if (!std::isfinite(value))
            return {};
        const std::string number = FormatFixed(value, 8);
        // The test keeps the unsigned subtraction from wrapping when a number is 20 characters or
        // longer; such a number goes in unpadded.
        text += std::string(number.size() < 20 ? 20 - number.size() : 0, ' ') + number + "\r\n";
    }
    return text;
}

} // namespace

bool TbitmapFile::WriteWorldFile(const std::string& image, int, double metresPerPixel, double lowerY,
                                 double leftX, int height) {
    const char* extension = WrittenWorldExtension(FileTypeOf(image));
    const std::string text = WorldFileText(metresPerPixel, lowerY, leftX, height);
    // Refuses kinds without a world file and positions that are not finite, leaving an existing
    // world file as it is.
    if (extension == nullptr || text.empty())
        return false;
    return platform::ReplaceFileContent(WithExtension(image, extension), text);
}

bool TbitmapFile::AppendTrailer(const std::string& image, int, double metresPerPixel, double lowerY,
                                double leftX, int height) {
    constexpr int kDpi = 300;
    // Ground millimetres a pixel times pixels a paper millimetre give the scale at 300 dots per
    // inch: 2.54 m a pixel gives 30000. The position passed is the upper left corner, hence the
    // height added to lowerY.
    return AppendCalibrationTrailer(image, kDpi, metresPerPixel * 1000 * kDpi / 25.4, leftX,
                                    lowerY + height * metresPerPixel, 0);
}

bool TbitmapFile::SaveImage(const std::string& fileName, const QImage& bitmap, int mode,
                            double metresPerPixel, double lowerY, double leftX) {
    if (bitmap.isNull())
        return false;
    const int32_t kind = FileTypeOf(fileName);
    const int width = bitmap.width();
    const int height = bitmap.height();
    bool worldFile = mode == WorldFileMode || mode == WorldOrGeoTiffMode;
    // A TIFF with tags carries its own position. `WorldOrGeoTiffMode` therefore means tags for a
    // TIFF and a world file for bitmaps and JPEGs.
    if (kind == FileTypeTiff && (mode == GeoTiffMode || mode == WorldOrGeoTiffMode))
        worldFile = false;
    switch (kind) {
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage: {
        ab_RST::Tidrisi idrisi;
        // These kinds and the ECW ones below are written by their own classes straight to the
        // final name; the mode and the staged files play no part.
        return idrisi.SaveBitmap(fileName, bitmap, metresPerPixel, lowerY, leftX);
    }
    case FileTypeEcw:
    case FileTypeJpeg2000:
        if (!m_ecw)
            m_ecw = std::make_unique<ab_ECW::Tecw>();
        // `SaveBitmap` works through a compressor of its own, so an image open in `m_ecw` stays
        // open and keeps its view.
        return m_ecw->SaveBitmap(fileName, bitmap, metresPerPixel, lowerY, leftX);
    case FileTypeBitmap:
    case FileTypeTiff:
    case FileTypeJpeg:
        break;
    default:
        // Unlike `OpenFile`, saving does not fall back to a bitmap for an unknown kind.
        return false;
    }
    // Built before any file is staged, so a position that cannot be written fails the save at
    // once.
    const std::string worldText = worldFile ? WorldFileText(metresPerPixel, lowerY, leftX, height) : "";
    if (worldFile && worldText.empty())
        return false;

    // The image and its world file are one set: both are written under temporary names and put
    // in place together, so that a run killed midway leaves the old pair or the new one, never a
    // new image beside an old world file.
    platform::StagedFileSet files;
    const int imageMember = files.Add(fileName);
    // -1 here means no world file is wanted; the check below treats a negative number as an error
    // only when one is.
    const int worldMember = worldFile ? files.Add(WithExtension(fileName, WrittenWorldExtension(kind))) : -1;
    if (imageMember < 0 || (worldFile && worldMember < 0))
        return false;
    // The writers below receive this temporary name; the final name is touched only by `Commit`.
    const std::string staged = files.TemporaryPath(imageMember);
    bool written = false;
    switch (kind) {
    case FileTypeBitmap:
        if (!m_bmpWriter)
            m_bmpWriter = std::make_unique<ab_BMP::TbmpWrite>();
        m_bmpWriter->SetBitmap(bitmap);
        written = m_bmpWriter->SaveToFile(staged);
        break;
    case FileTypeTiff:
        if (!m_writeTiff)
            m_writeTiff = std::make_unique<ab_Tiff2::TwriteTiff>();
        if (mode == GeoTiffMode || mode == WorldOrGeoTiffMode)
            written = m_writeTiff->SaveGeoBitmap(staged, bitmap, metresPerPixel, lowerY, leftX);
        else
            written = m_writeTiff->SaveBitmap(staged, bitmap);
        break;
    default: {
        // A separate object, so a JPEG open for reading in `m_jpeg` is not disturbed.
        ab_jpeg::Tjpeg jpeg;
        written = jpeg.SaveBitmap(staged, bitmap);
        break;
    }
    }
    // The position travels in just one way: world file, TIFF tags or trailer. A bitmap saved in
    // `GeoTiffMode` thus gets a trailer, while a TIFF in `WorldFileMode` gets a world file.
    const bool trailer =
        !worldFile && !(kind == FileTypeTiff && (mode == GeoTiffMode || mode == WorldOrGeoTiffMode));
    if (written && worldFile)
        written = platform::WriteHandle(files.Handle(worldMember), worldText.data(),
                                        static_cast<int64_t>(worldText.size()));
    // Goes on the end of the finished image, so it must follow the writer, and it precedes
    // `Commit` so that the image appears with its position already in it.
    if (written && trailer)
        written = AppendTrailer(staged, width, metresPerPixel, lowerY, leftX, height);
    // Nothing put in place: the old image keeps its old world file and trailer.
    if (!written || !files.Commit())
        return false;
    // Every world file the readers would take before the new trailer or tags goes: the one of
    // the written name and the second name of bitmaps ("bmw") and JPEGs ("jpw").
    if (!worldFile) {
        if (const char* extension = WrittenWorldExtension(kind))
            DeleteFileIfThere(WithExtension(fileName, extension));
        if (kind == FileTypeBitmap)
            DeleteFileIfThere(WithExtension(fileName, "bmw"));
        if (kind == FileTypeJpeg)
            DeleteFileIfThere(WithExtension(fileName, "jpw"));
    }
    return true;
}
