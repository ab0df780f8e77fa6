// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Temf;

// Raster images of a page metafile or a saved map view: Windows bitmaps and TIFF images drawn a
// band at a time (so images far larger than memory can be made), JPEG images drawn whole, and
// ECW images when the compression plugin is installed.
//
// The metafile's logical unit is 0.1 mm; its page size is kept in hundredths of a millimetre. A
// ground extent is in metres (left x, bottom y, right x); equal left and right mean none.
//
// Every file is written under a temporary name beside the target and renamed only once it is
// whole, so an abort, a failure or a killed run leaves the old file (or none), never a file whose
// header claims rows it does not hold. Sizes whose file would pass 4 GiB (the largest offset the
// BMP and TIFF headers can hold) are refused before anything is written.

// Bytes of one image row without padding: ceil(width / 8) for 1 bit, width for 8, 3 x width for 24.
int64_t RasterBytesPerRow(int bits, int width);
// Dots per inch of an image `width` pixels wide over a page `hundredthMmWidth` wide, kept to 16
// bits; 0 gives 100.
int RasterDpi(int width, int hundredthMmWidth);
// The 256 colours of 8-bit images (a 6 x 6 x 6 colour cube and 40 greys).
const std::vector<QRgb>& RasterPalette();

// The bytes of an uncompressed little-endian TIFF up to the first image row: the fixed block
// (software and description texts, resolutions, the 24-bit bits-per-sample), the directory in
// ascending tag order, the GeoTIFF block when metres per pixel is not 0 (pixel scale, tie point
// of the bottom-left corner, key directory), the strip offsets and byte counts (strips of 13
// rows; with one strip its offset and count stand in the entries) and the 8-bit colour map taken
// from the band bitmap's palette. `utmZone` -1 gives a user-defined projected system.
std::vector<uint8_t> TiffHeaderBytes(const std::string& description, const QImage& bandBitmap, int utmZone,
                                     double metresPerPixel, double bottomY, double leftX, int dpi, int bits,
                                     int height, int width);
// Writes those bytes to the open file and answers the bytes per row; -1 when the write failed.
int64_t WriteTiffHeader(int handle, const std::string& description, const QImage& bandBitmap, int utmZone,
                        double metresPerPixel, double bottomY, double leftX, int dpi, int bits, int height,
                        int width);

enum class TlargeBitmap {
    NotHandled, // another kind of file, a width of 1 or less, or a depth other than 1, 8 or 24
    Written,
    Aborted, // the progress window's Abort: nothing written
    Failed,  // `message` says why; nothing written
};
// The band writer for ".bmp" and ".tif" files: the image is `width` pixels wide and as high as
// the metafile's proportions give; bands of at most 40 MiB of drawing surface are drawn from the
// metafile and written row by row. TIFF images carry GeoTIFF tags when metres per pixel is not 0.
TlargeBitmap WriteLargeBitmap(const std::string& file, int bits, int width, double metresPerPixel,
                              double bottomY, double leftX, Temf& metafile, std::string& message);

// The image height for a width over the metafile's proportions.
int RasterHeightOf(const Temf& metafile, int width);

// The form "Save to raster file".
class TPrnRaster : public QDialog {
public:
    enum : int { FormatBmp = 0, FormatTiff = 1, FormatJpeg = 2, FormatEcw = 3 };

    explicit TPrnRaster(QWidget* parent = nullptr);
    ~TPrnRaster() override;

    // Loads the metafile (false with a message shown when it cannot be read); the width becomes
    // 10 pixels per millimetre of page.
    bool SetMetafile(const std::string& file);
    // Marks the form georeferenced and shows the calibration choice for the format.
    void SetExtent(double rightX, double bottomY, double leftX);
    void SetWidth(int pixels);

    // Writes the image of the chosen format; `format` is one of the Format codes. False when
    // nothing (or not all) was written; the fault has been shown.
    bool Export(const std::string& file, int format, int height, int width, int bits);

    // The format code of the `Format` item (ECW is listed only with its plugin).
    int FormatCode() const;
    int Bits() const;
    int HeightPixels() const { return m_height; }
    bool Georeferenced() const { return m_georeferenced; }
    // The chosen calibration item (0 none, 1 calibration trailer, 2 world file, 3 GeoTIFF).
    int CalibrationIndex() const;

    QLineEdit* Edit1 = nullptr;
    QLabel* HeightLabel = nullptr;
    QLabel* SizeLabel = nullptr;
    QComboBox* ColourBox = nullptr;
    QComboBox* Format = nullptr;
    QGroupBox* Calibration = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void OkClick();

private:
    void RefreshLabels();
    void FormatChange();
    void FillCalibration();
    bool ExportWhole(const std::string& file, int format, int height, int width, int bits);

    std::unique_ptr<Temf> m_metafile;
    double m_ratio = 1;
    int m_height = 0;
    bool m_georeferenced = false;
    double m_leftX = 0;
    double m_bottomY = 0;
    double m_rightX = 0;
    QButtonGroup* m_calibrationItems = nullptr;
    QVBoxLayout* m_calibrationLayout = nullptr;
};

// The screen-image entry: the map view's metafile with its ground extent (right x = left x +
// width x metres per pixel) and a width; shows the form modally. True when it ended with OK.
bool ShowRasterExport(const std::string& metafileFile, int width, double metresPerPixel, double bottomY,
                      double leftX);
// The print dialogue's entry: a page metafile without ground position. True when it ended with OK.
bool ShowPageRasterExport(const std::string& metafileFile);
